#!/usr/bin/env bash
# The demo: tavrin-media on a simulated board, streaming to a device-manager
# peer, with an input change, a quality change and an EDID read and write.
set -euo pipefail
cd "$(dirname "$0")/.."
bin=build/bin
root=$(mktemp -d /tmp/tavrin-demo.XXXXXX)
stream="$root/stream.h264"
peer_log="$root/peer.log"
media_log="$root/media.log"

say() { printf '\n\033[1m== %s\033[0m\n' "$*"; }
send() { printf '%s\n' "$1" >&3; printf 'peer> %s\n' "$1"; }

cleanup() {
  exec 3>&- 2>/dev/null || true
  [[ -n "${media_pid:-}" ]] && kill "$media_pid" 2>/dev/null || true
  [[ -n "${peer_pid:-}" ]] && kill "$peer_pid" 2>/dev/null || true
  wait 2>/dev/null || true
}
trap cleanup EXIT

say "board root: $root"
mkfifo "$root/requests"
# The device manager: tavrin-view, which also serves the live view.
"$bin/tavrin-view" --root "$root" --listen 127.0.0.1:${TAVRIN_VIEW_PORT:-0} --video "$stream" \
  <"$root/requests" >"$peer_log" 2>&1 &
peer_pid=$!
exec 3>"$root/requests"
for _ in $(seq 100); do grep -q '^page: ' "$peer_log" && break; sleep 0.1; done
page=$(sed -n 's/^page: //p' "$peer_log")
say "live view (Chromium): $page"
# Show what the device manager receives as it arrives.
tail --pid="$peer_pid" -n +1 -f "$peer_log" 2>/dev/null | sed -u 's/^/peer| /' &

say "starting tavrin-media on the simulated board (input 1920x1080p60)"
"$bin/tavrin-sim" run --root "$root" --signal 1920x1080p60 -- "$bin/tavrin-media" \
  >"$media_log" 2>&1 &
media_pid=$!
tail --pid="$media_pid" -n +1 -f "$media_log" 2>/dev/null | sed -u 's/^/media| /' &
start_time=$(date +%s.%N)
sleep 4

say "switching the input to 1280x720p60"
"$bin/tavrin-sim" signal --root "$root" 1280x720p60
sleep 3

say "changing the quality factor"
send '{"action": "set_video_quality_factor", "seq": 1, "params": {"quality_factor": 0.5}}'
sleep 3

say "reading and writing the EDID"
send '{"action": "get_edid", "seq": 2}'
sleep 1
edid=$(grep -o '"edid": "[0-9a-f]*"' "$peer_log" | head -n 1 | cut -d'"' -f4)
if [[ -n "$edid" ]]; then
  # Write back the first block alone; the process corrects its checksum.
  send "{\"action\": \"set_edid\", \"seq\": 3, \"params\": {\"edid\": \"${edid:0:256}\"}}"
  sleep 1
  send '{"action": "get_edid", "seq": 4}'
  sleep 1
fi

say "stopping tavrin-media with SIGTERM"
kill -TERM "$media_pid"
wait "$media_pid" && status=0 || status=$?
end_time=$(date +%s.%N)
sleep 0.5
exec 3>&-
kill -TERM "$peer_pid" 2>/dev/null || true
wait "$peer_pid" 2>/dev/null || true

say "summary"
bytes=$(stat -c %s "$stream" 2>/dev/null || echo 0)
packets=$(grep -o 'packets=[0-9]*' "$peer_log" | tail -n 1 | cut -d= -f2)
events=$(grep -c '"event": "video_input_state"' "$peer_log" || true)
frames=$(ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=nb_read_frames \
  -of csv=p=0 "$stream" 2>/dev/null || echo "?")
seconds=$(awk "BEGIN { printf \"%.1f\", $end_time - $start_time }")
kbps=$(awk "BEGIN { printf \"%d\", $bytes * 8 / ($end_time - $start_time) / 1000 }")
echo "exit status:          $status"
echo "video packets:        ${packets:-?}"
echo "video bytes:          $bytes"
echo "average bit rate:     ${kbps} kbit/s over ${seconds} s"
echo "frames decoded:       $frames (ffprobe)"
echo "input-state events:   $events"
echo "recorded stream:      $stream   (play it with: ffplay $stream)"
echo "logs:                 $media_log, $peer_log"
echo "live view was at:     $page (run tavrin-view by hand to keep it: see README)"
