#!/usr/bin/env python3
"""Sets the line metrics of a font written by lv_font_conv.

lv_font_conv derives line_height and base_line from the tallest and lowest
glyph of the subset; the screens are laid out for fixed metrics, so they are
written here exactly. Usage: fix_font_metrics.py FILE LINE_HEIGHT BASE_LINE
UNDERLINE_POSITION UNDERLINE_THICKNESS
"""
import re
import sys


def replace_field(text, field, value):
    pattern = re.compile(r"(\." + field + r"\s*=\s*)-?\d+")
    new_text, count = pattern.subn(lambda m: m.group(1) + str(value), text)
    if count != 1:
        sys.exit(f"{field}: expected one occurrence, found {count}")
    return new_text


def main():
    if len(sys.argv) != 6:
        sys.exit(__doc__)
    path = sys.argv[1]
    line_height, base_line, ul_pos, ul_thick = (int(v) for v in sys.argv[2:])
    with open(path, encoding="utf-8") as f:
        text = f.read()
    text = replace_field(text, "line_height", line_height)
    text = replace_field(text, "base_line", base_line)
    text = replace_field(text, "underline_position", ul_pos)
    text = replace_field(text, "underline_thickness", ul_thick)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


if __name__ == "__main__":
    main()
