#!/usr/bin/env bash
# Glass to glass: from the moment a frame is ready in the simulated capture
# device (the time in its stripe, to the millisecond) to the moment
# Chromium's decoder hands the frame out, with the parts in between:
#   capture -> packet  until tavrin-view has the packet from the video socket
#                      (capture, conversion, encoding, socket)
#   packet -> page     tavrin-view's queue, the WebSocket and the page's
#                      message handler
#   page -> decoded    WebCodecs decoding (software, no GPU)
# The page reports every decoded frame with these times, all in the board's
# CLOCK_MONOTONIC (the page's clock is tied to it by round trips).
#
# While frames are counted, the processor time each part takes is measured
# (per cent of one core): tavrin-media with the encoder stand-in, tavrin-view,
# and Chromium with its software decoder.
#
# Every mode runs RUNS times (default 3), one after the other; each run's
# median and 99th percentile are printed, then the median of the runs and
# their spread (lowest..highest). The load average before each run says
# how busy the machine was: the encoder stand-in and Chromium's software
# decoder share the same cores with whatever else runs.
# With PRIORITY=N (a nice value; below 0 needs root) every run is followed
# by one with tavrin-media, tavrin-view and Chromium at that priority, and
# both are summed up side by side: what the pipeline gives when the other
# programs on the machine no longer take its processors, against what it
# gives beside them at the same moment.
# With REFRESH=MODE (periodic, rolling, on_request) the stream runs in that
# refresh mode, set once the product is up, before frames are counted.
# Usage: [RUNS=N] [PRIORITY=N] [REFRESH=MODE] bench/glass_to_glass.sh [SECONDS] [MODE...]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-10}
shift || true
modes=("$@")
((${#modes[@]})) || modes=(1920x1080p60 1280x720p60)
runs=${RUNS:-3}
priority=${PRIORITY:-}
refresh=${REFRESH:-}
variants=(shared)
[[ -n $priority ]] && variants+=("nice$priority")
bin=build/bin
results=$(mktemp -d /tmp/tavrin-g2g-results.XXXXXX)

# CPU time (clock ticks) of a process and all its descendants.
cpu_ticks() {
  local total=0 pid child
  for pid in "$@"; do
    [[ -r /proc/$pid/stat ]] || continue
    local stat
    stat=$(cat "/proc/$pid/stat" 2>/dev/null) || continue
    stat=${stat##*) }
    read -r -a f <<<"$stat"
    total=$((total + f[11] + f[12]))
    for child in $(cat /proc/"$pid"/task/*/children 2>/dev/null); do
      total=$((total + $(cpu_ticks "$child")))
    done
  done
  echo "$total"
}

run_once() {
  local mode=$1 run=$2 variant=$3 root
  local -a prefix=()
  [[ $variant == shared ]] || prefix=(nice -n "$priority")
  root=$(mktemp -d /tmp/tavrin-g2g.XXXXXX)
  # tavrin-view sends each line of its standard input as a request.
  mkfifo "$root/requests"
  "${prefix[@]}" "$bin/tavrin-view" --root "$root" --listen 127.0.0.1:0 <"$root/requests" \
    >"$root/view.log" 2>&1 &
  local view_pid=$! requests
  exec {requests}>"$root/requests"
  for _ in $(seq 100); do grep -q '^page: ' "$root/view.log" && break; sleep 0.1; done
  local url
  url=$(sed -n 's/^page: //p' "$root/view.log")
  "${prefix[@]}" "$bin/tavrin-sim" run --root "$root" --signal "$mode" -- "$bin/tavrin-media" \
    >"$root/media.log" 2>&1 &
  local media_pid=$!
  if [[ -n $refresh ]]; then
    for _ in $(seq 100); do grep -q '^video system inited' "$root/media.log" && break; sleep 0.1; done
    echo "{\"action\": \"set_video_refresh\", \"seq\": 1, \"params\": {\"mode\": \"$refresh\"}}" >&"$requests"
  fi
  "${prefix[@]}" chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
    --disable-background-networking --disable-component-update --disable-sync \
    --disable-background-timer-throttling --disable-renderer-backgrounding \
    --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' \
    --user-data-dir="$root/chromium" "$url&report=1" >"$root/chromium.log" 2>&1 &
  local chromium_pid=$!
  # The first seconds (start-up of the browser and the decoder) are not
  # counted: only frames decoded after the first report plus 2 s.
  # What each part took of the processors while frames were counted.
  sleep 4
  local media0 view0 chromium0 media1 view1 chromium1
  media0=$(cpu_ticks "$media_pid") view0=$(cpu_ticks "$view_pid") chromium0=$(cpu_ticks "$chromium_pid")
  sleep "$seconds"
  media1=$(cpu_ticks "$media_pid") view1=$(cpu_ticks "$view_pid") chromium1=$(cpu_ticks "$chromium_pid")
  local hz
  hz=$(getconf CLK_TCK)
  echo "$(((media1 - media0) * 100 / hz / seconds)) $(((view1 - view0) * 100 / hz / seconds))" \
    "$(((chromium1 - chromium0) * 100 / hz / seconds))" >"$results/$mode.$variant.$run.cpu"
  kill "$chromium_pid" 2>/dev/null || true
  wait "$chromium_pid" 2>/dev/null || true
  kill "$media_pid" "$view_pid" 2>/dev/null || true
  wait "$media_pid" "$view_pid" 2>/dev/null || true
  exec {requests}>&-
  grep '^report ' "$root/view.log" >"$results/$mode.$variant.$run.reports" || true
  echo "$load" >"$results/$mode.$variant.$run.load"
  rm -rf "$root"
}

for mode in "${modes[@]}"; do
  for run in $(seq "$runs"); do
    for variant in "${variants[@]}"; do
      load=$(cut -d' ' -f1-3 /proc/loadavg)
      run_once "$mode" "$run" "$variant"
    done
  done
done

python3 - "$results" "$runs" "$(nproc)" "${variants[*]}" "${modes[@]}" <<'PY'
import json, statistics, sys
results, runs, cpus = sys.argv[1], int(sys.argv[2]), sys.argv[3]
variants, modes = sys.argv[4].split(), sys.argv[5:]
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
summary = {}
for mode, variant in [(m, v) for m in modes for v in variants]:
    name = mode if variant == "shared" else f"{mode} {variant}"
    per_run = []
    for run in range(1, runs + 1):
        frames = []
        for line in open(f"{results}/{mode}.{variant}.{run}.reports", errors="replace"):
            r = json.loads(line[7:])
            if r.get("kind") == "frame" and r.get("capture") is not None and r.get("decoded") is not None:
                frames.append(r)
        load = open(f"{results}/{mode}.{variant}.{run}.load").read().strip()
        media, view, chromium = open(f"{results}/{mode}.{variant}.{run}.cpu").read().split()
        load += f"; % of one core: tavrin-media {media}, tavrin-view {view}, chromium {chromium}"
        if not frames:
            print(f"{name} run {run}: no frames reported (load {load})")
            status = 1
            continue
        start = frames[0]["decoded"] + 2000
        frames = [f for f in frames if f["decoded"] >= start]
        span = (frames[-1]["decoded"] - frames[0]["decoded"]) / 1000
        seqs = [f["seq"] for f in frames]
        figures = {name: (q([fn(f) for f in frames], 0.5), q([fn(f) for f in frames], 0.99))
                   for name, fn in parts}
        per_run.append(figures)
        print(f"{name} run {run}: {len(frames)} frames in {span:.1f} s ({len(frames) / span:.1f} fps), "
              f"{seqs[-1] - seqs[0] + 1 - len(frames)} not shown, load {load}")
        print("  " + "  ".join(f"{name}: {m:.1f}/{p:.1f}" for name, (m, p) in figures.items())
              + "  (median/p99 ms)")
    if not per_run:
        continue
    summary[(mode, variant)] = {n: (statistics.median(r[n][0] for r in per_run),
                                    statistics.median(r[n][1] for r in per_run))
                                for n, _ in parts}
    print(f"{name}: {len(per_run)} runs, median of the runs (lowest..highest)")
    print(f"  {'part':18} {'median ms':>22} {'p99 ms':>22}")
    for name, _ in parts:
        meds = [r[name][0] for r in per_run]
        p99s = [r[name][1] for r in per_run]
        print(f"  {name:18} {statistics.median(meds):7.1f} ({min(meds):5.1f}..{max(meds):6.1f})"
              f" {statistics.median(p99s):7.1f} ({min(p99s):5.1f}..{max(p99s):6.1f})")
for mode in modes:
    if len(variants) == 2 and all((mode, v) in summary for v in variants):
        shared, alone = (summary[(mode, v)] for v in variants)
        print(f"{mode}: beside the machine's other programs / at {variants[1]}, medians of the runs")
        for n, _ in parts:
            (m1, p1), (m2, p2) = shared[n], alone[n]
            ratio = lambda a, b: f"{a / b:5.1f}x" if b > 0.5 else "    -"
            print(f"  {n:18} median {m1:6.1f} / {m2:6.1f} ms ({ratio(m1, m2)})"
                  f"   p99 {p1:6.1f} / {p2:6.1f} ms ({ratio(p1, p2)})")
sys.exit(status)
PY
status=$?
rm -rf "$results"
exit $status
