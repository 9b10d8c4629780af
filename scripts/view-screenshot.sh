#!/usr/bin/env bash
# Takes the README's picture of the live view: tavrin-view and tavrin-media
# on a simulated board at 1280x720p60, the page in headless Chromium.
set -euo pipefail
cd "$(dirname "$0")/.."
out=${1:-docs/screenshots/live_view.png}
bin=build/bin
root=$(mktemp -d /tmp/tavrin-shot.XXXXXX)
cleanup() {
  [[ -n "${media_pid:-}" ]] && kill "$media_pid" 2>/dev/null || true
  [[ -n "${view_pid:-}" ]] && kill "$view_pid" 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$root"
}
trap cleanup EXIT

"$bin/tavrin-view" --root "$root" --listen 127.0.0.1:0 </dev/null >"$root/view.log" 2>&1 &
view_pid=$!
for _ in $(seq 100); do grep -q '^page: ' "$root/view.log" && break; sleep 0.1; done
url=$(sed -n 's/^page: //p' "$root/view.log")
"$bin/tavrin-sim" run --root "$root" --signal 1280x720p60 -- "$bin/tavrin-media" \
  >"$root/media.log" 2>&1 &
media_pid=$!
sleep 2
# --timeout ends the page's loading after that long; the picture is taken
# then, with the stream playing.
chromium --headless=new --no-sandbox --disable-gpu --disable-quic --no-first-run \
  --disable-background-networking --disable-component-update --disable-sync \
  --host-resolver-rules='MAP * ~NOTFOUND, EXCLUDE 127.0.0.1' \
  --user-data-dir="$root/chromium" --window-size=1280,960 --hide-scrollbars \
  --timeout=8000 --screenshot="$(realpath -m "$out")" "$url" >"$root/chromium.log" 2>&1
echo "wrote $out"
