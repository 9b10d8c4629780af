#!/usr/bin/env bash
# Glass to glass: from the moment a frame is ready in the simulated capture
# device (the time in its stripe) to the moment Chromium's decoder hands the
# frame out, with the parts in between:
#   capture -> packet  until tavrin-view has the packet from the video socket
#                      (capture, conversion, encoding, socket)
#   packet -> page     tavrin-view's queue, the WebSocket and the page's
#                      message handler
#   page -> decoded    WebCodecs decoding (software, no GPU)
# The page reports every decoded frame with these times, all in the board's
# CLOCK_MONOTONIC (the page's clock is tied to it by round trips).
#
# Every mode runs RUNS times (default 3), one after the other; each run's
# median and 99th percentile are printed, then the median of the runs and
# their spread (lowest..highest). The load average before each run says
# how busy the machine was: the encoder stand-in and Chromium's software
# decoder share the same cores with whatever else runs.
# Usage: [RUNS=N] bench/glass_to_glass.sh [SECONDS] [MODE...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
modes=("$@")
((${#modes[@]})) || modes=(1920x1080p60 1280x720p60)
runs=${RUNS:-3}
bin=build/bin
results=$(mktemp -d /tmp/tavrin-g2g-results.XXXXXX)

run_once() {
  local mode=$1 run=$2 root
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
  grep '^report ' "$root/view.log" >"$results/$mode.$run.reports" || true
  echo "$load" >"$results/$mode.$run.load"
  rm -rf "$root"
}

for mode in "${modes[@]}"; do
  for run in $(seq "$runs"); do
    load=$(cut -d' ' -f1-3 /proc/loadavg)
    run_once "$mode" "$run"
  done
done

python3 - "$results" "$runs" "$(nproc)" "${modes[@]}" <<'PY'
import json, statistics, sys
results, runs, cpus, modes = sys.argv[1], int(sys.argv[2]), sys.argv[3], sys.argv[4:]
parts = [
    ("capture -> packet", lambda f: f["arrived"] - f["capture"]),
    ("packet -> page", lambda f: f["page"] - f["arrived"]),
    ("page -> decoded", lambda f: f["decoded"] - f["page"]),
    ("glass to glass", lambda f: f["decoded"] - f["capture"]),
]
def q(values, p):
    v = sorted(values)
    return v[min(len(v) - 1, int(p * (len(v) - 1) + 0.5))]
status = 0
print(f"{cpus} cores; load average (1, 5, 15 min) before each run")
for mode in modes:
    per_run = []
    for run in range(1, runs + 1):
        frames = []
        for line in open(f"{results}/{mode}.{run}.reports", errors="replace"):
            r = json.loads(line[7:])
            if r.get("kind") == "frame" and r.get("capture") is not None and r.get("decoded") is not None:
                frames.append(r)
        load = open(f"{results}/{mode}.{run}.load").read().strip()
        if not frames:
            print(f"{mode} run {run}: no frames reported (load {load})")
            status = 1
            continue
        start = frames[0]["decoded"] + 2000
        frames = [f for f in frames if f["decoded"] >= start]
        span = (frames[-1]["decoded"] - frames[0]["decoded"]) / 1000
        seqs = [f["seq"] for f in frames]
        figures = {name: (q([fn(f) for f in frames], 0.5), q([fn(f) for f in frames], 0.99))
                   for name, fn in parts}
        per_run.append(figures)
        print(f"{mode} run {run}: {len(frames)} frames in {span:.1f} s ({len(frames) / span:.1f} fps), "
              f"{seqs[-1] - seqs[0] + 1 - len(frames)} not shown, load {load}")
        print("  " + "  ".join(f"{name}: {m:.1f}/{p:.1f}" for name, (m, p) in figures.items())
              + "  (median/p99 ms)")
    if not per_run:
        continue
    print(f"{mode}: {len(per_run)} runs, median of the runs (lowest..highest)")
    print(f"  {'part':18} {'median ms':>22} {'p99 ms':>22}")
    for name, _ in parts:
        meds = [r[name][0] for r in per_run]
        p99s = [r[name][1] for r in per_run]
        print(f"  {name:18} {statistics.median(meds):7.1f} ({min(meds):5.1f}..{max(meds):6.1f})"
              f" {statistics.median(p99s):7.1f} ({min(p99s):5.1f}..{max(p99s):6.1f})")
sys.exit(status)
PY
status=$?
rm -rf "$results"
exit $status
