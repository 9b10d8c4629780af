#!/usr/bin/env bash
# Screenshots of the ten screens for the README, taken from the simulated
# board's framebuffer while the device manager loads each screen by name,
# and the picture of the live view (scripts/view-screenshot.sh).
set -euo pipefail
cd "$(dirname "$0")/.."
bin=${BIN:-build/bin}
out=${OUT:-docs/screenshots}
mkdir -p "$out"
root=$(mktemp -d /tmp/tavrin-shots.XXXXXX)
trap 'exec 3>&- 2>/dev/null; kill $media_pid $peer_pid 2>/dev/null; wait 2>/dev/null; rm -rf "$root"' EXIT

mkfifo "$root/requests"
"$bin/tavrinctl" --root "$root" --quiet-video <"$root/requests" >"$root/peer.log" 2>&1 &
peer_pid=$!
exec 3>"$root/requests"
# No input: nothing but the screen is busy.
"$bin/tavrin-sim" run --root "$root" --signal none -- "$bin/tavrin-media" >"$root/media.log" 2>&1 &
media_pid=$!
for _ in $(seq 100); do
  grep -q video_input_state "$root/peer.log" 2>/dev/null && break
  sleep 0.1
done

seq=0
for screen in Boot Home Settings_Overview Status About Reset_Device Network Manual_Dhcp_Wizard \
  Network_Setup_Failed No_Network; do
  seq=$((seq + 1))
  printf '{"action": "lv_scr_load", "seq": %d, "params": {"obj": "ui_%s_Screen"}}\n' \
    "$seq" "$screen" >&3
  # Two refresh periods are plenty; wait a little more for a busy machine.
  sleep 0.5
  "$bin/tavrin-sim" screenshot --root "$root" "$out/$screen.png"
  echo "$out/$screen.png"
done

# The live view, with its own board.
scripts/view-screenshot.sh "$out/live_view.png"
