#!/bin/sh
# Renders the simulator's desktop picture (desktop.html) with headless
# Chromium into sim/assets/desktop.png, 1920 x 1104 (see the page's comment).
# Needs: chromium, fonts-inter, fonts-dejavu-core.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
chromium=$(command -v chromium || command -v chromium-browser || true)
if [ -z "$chromium" ]; then
    echo "gen_desktop.sh: needs chromium (Debian: apt-get install chromium)" >&2
    exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$chromium" --headless --no-sandbox --disable-gpu --hide-scrollbars \
    --force-device-scale-factor=1 --window-size=1920,1104 \
    --user-data-dir="$work/profile" --screenshot="$work/desktop.png" \
    "file://$here/desktop.html" >"$work/log" 2>&1 || { cat "$work/log" >&2; exit 1; }
mkdir -p "$root/sim/assets"
mv "$work/desktop.png" "$root/sim/assets/desktop.png"
echo "sim/assets/desktop.png: $(wc -c <"$root/sim/assets/desktop.png") bytes"
