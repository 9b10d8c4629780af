#!/bin/sh
# The four screen fonts and the toolkit's built-in default font.
# Run from the repository root (generate.sh does); paths in the generated
# headers stay relative so the output does not depend on the checkout.
set -eu

conv=${LV_FONT_CONV:-tools/assets/node_modules/.bin/lv_font_conv}
fix=tools/assets/fix_font_metrics.py
inter=/usr/share/fonts/opentype/inter
awesome=/usr/share/fonts/truetype/font-awesome/fontawesome-webfont.ttf

# name, typeface file, pixel size, line height, base line, underline position,
# thickness, glyph raise. The line metrics are fixed by the screen layouts;
# at these sizes Inter's letters and digits fit them (its tall bar, braces and
# dollar sign reach out by a pixel or two). At 18 px its descenders are one
# pixel too deep for a base line of 3, so the glyphs are raised by one.
screen_font() {
    out=ui/fonts/$1.c
    "$conv" --font "$inter/$2" -r 0x20-0x7E --size "$3" \
        --format lvgl --lv-include lvgl.h --no-compress --bpp 8 \
        --force-fast-kern-format -o "$out" >/dev/null
    python3 "$fix" "$out" "$4" "$5" "$6" "$7" "$8"
}

screen_font ui_font_Font_Book_16 Inter-Regular.otf 16 17 3 -2 1 0
screen_font ui_font_Font_Book_18 Inter-Regular.otf 18 19 3 -3 1 1
screen_font ui_font_Font_Book_20 Inter-Regular.otf 20 20 4 -3 2 0
screen_font ui_font_Font_Bold_30 Inter-Bold.otf 30 31 6 -5 2 0

# Built-in default font: Montserrat is not packaged by Debian, Inter Medium
# is the closest free geometric sans at hand. The symbols are LVGL's
# LV_SYMBOL_* code points taken from Font Awesome 4.7; the five symbols that
# only exist in Font Awesome 5 are mapped from their nearest 4.7 glyphs.
symbols=0xF001,0xF008,0xF00B,0xF00C,0xF00D,0xF011,0xF013,0xF015,0xF019,0xF01C,0xF021
symbols=$symbols,0xF026,0xF027,0xF028,0xF03E,0xF043,0xF048,0xF04B,0xF04C,0xF04D,0xF051
symbols=$symbols,0xF052,0xF053,0xF054,0xF067,0xF068,0xF06E,0xF070,0xF071,0xF074,0xF077
symbols=$symbols,0xF078,0xF079,0xF07B,0xF093,0xF095,0xF0C4,0xF0C5,0xF0C7,0xF0C9,0xF0E0
symbols=$symbols,0xF0E7,0xF0EA,0xF0F3,0xF11C,0xF124,0xF15B,0xF1EB,0xF240,0xF241,0xF242
symbols=$symbols,0xF243,0xF244,0xF287,0xF293
# trash, edit, backspace, SD card, new line
remapped=0xF1F8=\>0xF2ED,0xF040=\>0xF304,0xF060=\>0xF55A,0xF0A0=\>0xF7C2,0xF149=\>0xF8A2
out=platform/lvgl/src/font/lv_font_montserrat_14.c
mkdir -p "$(dirname "$out")"
"$conv" --font "$inter/Inter-Medium.otf" -r 0x20-0x7E,0xB0,0x2022 \
    --font "$awesome" -r "$symbols,$remapped" \
    --size 14 --bpp 4 --no-compress --format lvgl --lv-include lvgl.h \
    --force-fast-kern-format -o "$out" >/dev/null
