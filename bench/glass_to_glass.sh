#!/usr/bin/env bash
# Glass to glass: from the moment a frame is ready in the simulated capture
# device (the time in its stripe) to the moment Chromium's decoder hands the
# frame out, with the parts in between:
#   capture -> packet  until tavrin-view has the packet from the video socket
#                      (capture, conversion, encoding, socket)
#   packet -> page     WebSocket to the page's message handler
#   page -> decoded    WebCodecs decoding (software, no GPU)
# The page reports every decoded frame with these times, all in the board's
# CLOCK_MONOTONIC (the page's clock is tied to it by round trips).
# Usage: bench/glass_to_glass.sh [SECONDS] [MODE...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
modes=("$@")
((${#modes[@]})) || modes=(1920x1080p60 1280x720p60)
bin=build/bin

run_mode() {
  local mode=$1 root
  root=$(mktemp -d /tmp/tavrin-g2g.XXXXXX)
  "$bin/tavrin-view" --root "$root" --listen 127.0.0.1:0 </dev/null >"$root/view.log" 2>&1 &
  local view_pid=$!
  for _ in $(seq 100); do grep -q '^page: ' "$root/view.log" && break; sleep 0.1; done
  local url
  url=$(sed -n 's/^page: //p' "$root/view.log")
  "$bin/tavrin-sim" run --root "$root" --signal "$mode" -- "$bin/tavrin-media" \
    >"$root/media.log" 2>&1 &
  local media_pid=$!
  chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-background-timer-throttling --disable-renderer-backgrounding \
    --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' \
    --user-data-dir="$root/chromium" "$url&report=1" >"$root/chromium.log" 2>&1 &
  local chromium_pid=$!
  # The first seconds (start-up of the browser and the decoder) are not
  # counted: only frames decoded after the first report plus 2 s.
  sleep $((seconds + 4))
  kill "$chromium_pid" 2>/dev/null || true
  wait "$chromium_pid" 2>/dev/null || true
  kill "$media_pid" "$view_pid" 2>/dev/null || true
  wait "$media_pid" "$view_pid" 2>/dev/null || true
  python3 - "$mode" "$root/view.log" <<'PY'
import json, sys
mode, log = sys.argv[1], sys.argv[2]
frames = []
for line in open(log, errors="replace"):
    if line.startswith("report "):
        r = json.loads(line[7:])
        if r.get("kind") == "frame" and r.get("capture") is not None and r.get("decoded") is not None:
            frames.append(r)
if not frames:
    print(f"{mode}: no frames reported")
    sys.exit(1)
start = frames[0]["decoded"] + 2000
frames = [f for f in frames if f["decoded"] >= start]
def q(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(p * (len(v) - 1) + 0.5))]
parts = [
    ("capture -> packet", lambda f: f["arrived"] - f["capture"]),
    ("packet -> page", lambda f: f["page"] - f["arrived"]),
    ("page -> decoded", lambda f: f["decoded"] - f["page"]),
    ("glass to glass", lambda f: f["decoded"] - f["capture"]),
]
span = (frames[-1]["decoded"] - frames[0]["decoded"]) / 1000
seqs = [f["seq"] for f in frames]
print(f"{mode}: {len(frames)} frames decoded in {span:.1f} s ({len(frames) / span:.1f} fps), "
      f"stripe numbers {seqs[0]}..{seqs[-1]} ({seqs[-1] - seqs[0] + 1 - len(frames)} not shown)")
print(f"  {'part':18} {'median ms':>10} {'p99 ms':>8}")
for name, fn in parts:
    values = [fn(f) for f in frames]
    print(f"  {name:18} {q(values, 0.5):10.1f} {q(values, 0.99):8.1f}")
PY
  rm -rf "$root"
}

status=0
for mode in "${modes[@]}"; do
  run_mode "$mode" || status=1
done
exit $status
