#!/usr/bin/env python3
"""Sets the line metrics of a font written by lv_font_conv.

lv_font_conv derives line_height and base_line from the tallest and lowest
glyph of the subset; the screens are laid out for fixed metrics, so they are
written here exactly. RAISE (optional, pixels) moves every glyph up against
the base line, for a typeface whose descenders would otherwise reach below
the line box.

Usage: fix_font_metrics.py FILE LINE_HEIGHT BASE_LINE UNDERLINE_POSITION
UNDERLINE_THICKNESS [RAISE]
"""
import re
import sys


def replace_field(text, field, value):
    pattern = re.compile(r"(\." + field + r"\s*=\s*)-?\d+")
    new_text, count = pattern.subn(lambda m: m.group(1) + str(value), text)
    if count != 1:
        sys.exit(f"{field}: expected one occurrence, found {count}")
    return new_text


def raise_glyphs(text, pixels):
    pattern = re.compile(r"(\.ofs_y = )(-?\d+)")
    return pattern.sub(lambda m: m.group(1) + str(int(m.group(2)) + pixels), text)


def main():
    if len(sys.argv) not in (6, 7):
        sys.exit(__doc__)
    path = sys.argv[1]
    line_height, base_line, ul_pos, ul_thick = (int(v) for v in sys.argv[2:6])
    glyph_raise = int(sys.argv[6]) if len(sys.argv) == 7 else 0
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = replace_field(text, "line_height", line_height)
    text = replace_field(text, "base_line", base_line)
    text = replace_field(text, "underline_position", ul_pos)
    text = replace_field(text, "underline_thickness", ul_thick)
    if glyph_raise:
        text = raise_glyphs(text, glyph_raise)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
