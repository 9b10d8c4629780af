#!/bin/sh
# Regenerates every font and image data file of the local screen from the
# fonts installed by Debian and the drawings in gen_images.py, and the
# simulator's desktop picture (gen_desktop.sh). The output is committed; run
# this after changing a generator and commit the result.
#
# Needs: node + npm (lv_font_conv is installed locally from package-lock.json),
# python3, chromium, fonts-inter, fonts-dejavu-core and fonts-font-awesome.
set -eu

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
cd "$root"

if ! command -v npm >/dev/null 2>&1; then
    echo "generate.sh: needs node and npm (Debian: apt-get install nodejs npm)" >&2
    exit 1
fi
if [ ! -x "$here/node_modules/.bin/lv_font_conv" ]; then
    (cd "$here" && npm ci --no-audit --no-fund)
fi

export LV_FONT_CONV="$here/node_modules/.bin/lv_font_conv"
"$here/gen_fonts.sh"
python3 "$here/gen_images.py" --out ui/images
"$here/gen_desktop.sh"
echo "assets generated"
