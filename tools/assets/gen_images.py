#!/usr/bin/env python3
"""Draws the thirteen screen images and writes them as LVGL 8.3 descriptors.

Every picture is made of a few filled shapes (rounded rectangles, discs,
polygons and round-capped strokes) rasterised with 4 x 4 supersampling for
anti-aliased edges; the logos' wordmark is set in Inter Bold through
lv_font_conv. Output: one C file per descriptor, true colour with alpha at
16-bit depth: per pixel the RGB565 value low byte first, then the alpha.

Usage: gen_images.py --out DIR   (run from the repository root)
"""
import argparse
import math
import os
import re
import subprocess
import sys
import tempfile

SUPERSAMPLE = 4
WORDMARK = "tavrin"
BOLD_FACE = "/usr/share/fonts/opentype/inter/Inter-Bold.otf"

WHITE = 0xFFFFFF
LOGO_BLUE = 0x1D4ED8  # the blue of the page names
CROSS_RED = 0xEF4444  # RGB565 0xEA28


# ---------------------------------------------------------------- shapes
# A shape is a predicate inside(x, y) over image coordinates, where pixel
# (i, j) covers [i, i+1) x [j, j+1).


def disc(cx, cy, r):
    return lambda x, y: (x - cx) ** 2 + (y - cy) ** 2 <= r * r


def rrect(x0, y0, x1, y1, r):
    def inside(x, y):
        if x < x0 or x > x1 or y < y0 or y > y1:
            return False
        dx = max(x0 + r - x, 0, x - (x1 - r))
        dy = max(y0 + r - y, 0, y - (y1 - r))
        return dx * dx + dy * dy <= r * r

    return inside


def stroke(points, half_width):
    """Round-capped, round-joined polyline."""
    segs = list(zip(points, points[1:]))
    hw2 = half_width * half_width

    def inside(x, y):
        for (ax, ay), (bx, by) in segs:
            vx, vy = bx - ax, by - ay
            length2 = vx * vx + vy * vy
            t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((x - ax) * vx + (y - ay) * vy) / length2))
            dx, dy = x - (ax + t * vx), y - (ay + t * vy)
            if dx * dx + dy * dy <= hw2:
                return True
        return False

    return inside


def polygon(points):
    """Even-odd filled polygon."""

    def inside(x, y):
        result = False
        n = len(points)
        for k in range(n):
            (ax, ay), (bx, by) = points[k], points[(k + 1) % n]
            if (ay > y) != (by > y):
                if x < ax + (y - ay) * (bx - ax) / (by - ay):
                    result = not result
        return result

    return inside


def union(*shapes):
    return lambda x, y: any(s(x, y) for s in shapes)


def minus(a, b):
    return lambda x, y: a(x, y) and not b(x, y)


def coverage(shape, i, j):
    n = SUPERSAMPLE
    hits = 0
    for sy in range(n):
        for sx in range(n):
            if shape(i + (sx + 0.5) / n, j + (sy + 0.5) / n):
                hits += 1
    return hits / (n * n)


# ---------------------------------------------------------------- canvas


class Canvas:
    """Straight-alpha RGBA float canvas, composited with 'source over'."""

    def __init__(self, w, h):
        self.w, self.h = w, h
        self.px = [[(0.0, 0.0, 0.0, 0.0) for _ in range(w)] for _ in range(h)]

    def blend(self, i, j, rgb, a):
        if a <= 0:
            return
        r0, g0, b0, a0 = self.px[j][i]
        r, g, b = ((rgb >> 16) & 0xFF) / 255, ((rgb >> 8) & 0xFF) / 255, (rgb & 0xFF) / 255
        out_a = a + a0 * (1 - a)
        mix = lambda c, c0: (c * a + c0 * a0 * (1 - a)) / out_a
        self.px[j][i] = (mix(r, r0), mix(g, g0), mix(b, b0), out_a)

    def fill(self, shape, rgb):
        for j in range(self.h):
            for i in range(self.w):
                self.blend(i, j, rgb, coverage(shape, i, j))

    def cut(self, shape):
        """Removes coverage: what lies under the shape becomes transparent."""
        for j in range(self.h):
            for i in range(self.w):
                c = coverage(shape, i, j)
                if c > 0:
                    r, g, b, a = self.px[j][i]
                    self.px[j][i] = (r, g, b, a * (1 - c))

    def paint_mask(self, x0, y0, mask_w, mask_h, mask, rgb):
        for my in range(mask_h):
            for mx in range(mask_w):
                i, j = x0 + mx, y0 + my
                if 0 <= i < self.w and 0 <= j < self.h:
                    self.blend(i, j, rgb, mask[my * mask_w + mx] / 255)

    def to_lvgl_bytes(self):
        """RGB565 (truncated like lv_color_hex), low byte first, then alpha."""
        out = bytearray()
        for row in self.px:
            for r, g, b, a in row:
                alpha = round(a * 255)
                if alpha == 0:
                    out += bytes((0, 0, 0))
                    continue
                c = (int(r * 255 + 0.5) >> 3 << 11) | (int(g * 255 + 0.5) >> 2 << 5) | (
                    int(b * 255 + 0.5) >> 3)
                out += bytes((c & 0xFF, c >> 8, alpha))
        return bytes(out)


# ---------------------------------------------------------------- wordmark


def wordmark_glyphs(size):
    """Glyph boxes and 8-bit coverage of WORDMARK in Inter Bold at size px."""
    conv = os.environ.get("LV_FONT_CONV", "tools/assets/node_modules/.bin/lv_font_conv")
    with tempfile.TemporaryDirectory() as tmp:
        path = os.path.join(tmp, "wordmark.c")
        subprocess.run([conv, "--font", BOLD_FACE, "--symbols", WORDMARK, "--size", str(size),
                        "--format", "lvgl", "--bpp", "8", "--no-compress", "--no-kerning",
                        "-o", path], check=True, stdout=subprocess.DEVNULL)
        text = open(path, encoding="utf-8").read()
    bitmap_src = re.search(r"glyph_bitmap\[\] = \{(.*?)\};", text, re.S).group(1)
    bitmap_src = re.sub(r"/\*.*?\*/", "", bitmap_src, flags=re.S)
    bitmap = [int(v, 16) for v in re.findall(r"0x[0-9a-fA-F]+", bitmap_src)]
    dscs = re.findall(r"\{\.bitmap_index = (\d+), \.adv_w = (\d+), \.box_w = (\d+), "
                      r"\.box_h = (\d+), \.ofs_x = (-?\d+), \.ofs_y = (-?\d+)\}", text)[1:]
    chars = sorted(set(WORDMARK))  # lv_font_conv orders glyphs by code point
    glyphs = {}
    for ch, (idx, adv, bw, bh, ox, oy) in zip(chars, dscs):
        idx, adv, bw, bh, ox, oy = int(idx), int(adv), int(bw), int(bh), int(ox), int(oy)
        glyphs[ch] = dict(adv=adv / 16, w=bw, h=bh, ox=ox, oy=oy, mask=bitmap[idx:idx + bw * bh])
    return glyphs


def wordmark_extent(glyphs):
    pen = 0.0
    left, right, top, bottom = 1e9, -1e9, -1e9, 1e9
    for ch in WORDMARK:
        g = glyphs[ch]
        x = round(pen) + g["ox"]
        left, right = min(left, x), max(right, x + g["w"])
        top, bottom = max(top, g["oy"] + g["h"]), min(bottom, g["oy"])
        pen += g["adv"]
    return left, right, top, bottom


def draw_logo(w, h):
    """Blue rounded square with a white console prompt, then the wordmark."""
    c = Canvas(w, h)
    s = h
    c.fill(rrect(0, 0, s, s, s * 0.24), LOGO_BLUE)
    sw = s * 0.055
    c.fill(stroke([(s * 0.28, s * 0.32), (s * 0.46, s * 0.5), (s * 0.28, s * 0.68)], sw), WHITE)
    c.fill(stroke([(s * 0.54, s * 0.68), (s * 0.72, s * 0.68)], sw), WHITE)

    gap = round(s * 0.22)
    avail = w - s - gap
    size = round(s * 0.95)
    while True:
        glyphs = wordmark_glyphs(size)
        left, right, top, bottom = wordmark_extent(glyphs)
        if right - left <= avail and top - bottom <= s:
            break
        size -= 1
    x0 = s + gap + (avail - (right - left)) // 2 - left
    baseline = (h - (top - bottom)) // 2 + top  # centre the ink vertically
    pen = 0.0
    for ch in WORDMARK:
        g = glyphs[ch]
        gx = x0 + round(pen) + g["ox"]
        gy = baseline - g["oy"] - g["h"]
        c.paint_mask(gx, gy, g["w"], g["h"], g["mask"], WHITE)
        pen += g["adv"]
    return c


# ---------------------------------------------------------------- icons


def draw_back_caret():
    c = Canvas(8, 12)
    c.fill(stroke([(6.2, 1.6), (2.0, 6.0), (6.2, 10.4)], 1.15), LOGO_BLUE)
    return c


def cloud_shape(w, h, x0, y0, scale):
    """A cloud drawn on a 22-unit grid, placed at (x0, y0) and scaled."""
    p = lambda v: v * scale
    return union(
        disc(x0 + p(12.0), y0 + p(9.5), p(5.8)),
        disc(x0 + p(6.3), y0 + p(12.8), p(4.3)),
        disc(x0 + p(17.2), y0 + p(13.2), p(3.9)),
        rrect(x0 + p(6.3), y0 + p(11.0), x0 + p(17.2), y0 + p(17.1), 0.0),
    )


def draw_cloud():
    c = Canvas(23, 22)
    c.fill(cloud_shape(23, 22, 0.0, 0.5, 1.0), WHITE)
    return c


def draw_cloud_disconnected():
    c = Canvas(22, 22)
    c.fill(cloud_shape(22, 22, -0.4, 0.5, 0.97), WHITE)
    diagonal = [(3.0, 2.5), (19.0, 19.5)]
    c.cut(stroke(diagonal, 2.4))
    c.fill(stroke(diagonal, 1.1), WHITE)
    return c


def draw_usb():
    c = Canvas(20, 20)
    hw = 0.85
    shape = union(
        stroke([(10, 4.0), (10, 15.0)], hw),
        polygon([(10, 0.8), (12.6, 4.6), (7.4, 4.6)]),
        disc(10, 16.6, 2.1),
        stroke([(10, 13.0), (5.0, 10.2), (5.0, 7.6)], hw),
        disc(5.0, 6.6, 1.7),
        stroke([(10, 11.0), (15.0, 8.4), (15.0, 6.8)], hw),
        rrect(13.3, 3.7, 16.7, 7.1, 0.3),
    )
    c.fill(shape, WHITE)
    return c


def draw_hdmi():
    c = Canvas(20, 20)
    outer = polygon([(1.0, 5.5), (19.0, 5.5), (19.0, 11.0), (15.5, 14.5), (4.5, 14.5), (1.0, 11.0)])
    inner = polygon([(2.8, 7.3), (17.2, 7.3), (17.2, 10.3), (14.7, 12.7), (5.3, 12.7), (2.8, 10.3)])
    c.fill(minus(outer, inner), WHITE)
    c.fill(rrect(5.5, 9.0, 14.5, 10.6, 0.4), WHITE)
    return c


def draw_back_icon():
    c = Canvas(17, 17)
    hw = 1.1
    c.fill(union(stroke([(15.0, 8.5), (2.6, 8.5)], hw),
                 stroke([(8.2, 2.9), (2.6, 8.5), (8.2, 14.1)], hw)), WHITE)
    return c


def draw_x_icon():
    c = Canvas(25, 24)
    hw = 1.35
    c.fill(union(stroke([(6.0, 5.5), (19.0, 18.5)], hw),
                 stroke([(19.0, 5.5), (6.0, 18.5)], hw)), CROSS_RED)
    return c


def draw_check_icon():
    c = Canvas(19, 14)
    c.fill(stroke([(2.0, 7.2), (6.8, 11.8), (17.0, 2.0)], 1.3), WHITE)
    return c


def draw_arrow_icon():
    c = Canvas(21, 21)
    c.fill(disc(10.5, 10.5, 10.4), WHITE)
    hw = 1.2
    c.cut(union(stroke([(15.2, 10.5), (6.2, 10.5)], hw),
                stroke([(10.2, 6.5), (6.2, 10.5), (10.2, 14.5)], hw)))
    return c


def draw_ethernet():
    c = Canvas(32, 32)
    frame = minus(rrect(2.0, 2.0, 30.0, 30.0, 4.0), rrect(4.2, 4.2, 27.8, 27.8, 2.0))
    port = polygon([(8.0, 9.0), (24.0, 9.0), (24.0, 21.0), (20.0, 21.0), (20.0, 24.5),
                    (12.0, 24.5), (12.0, 21.0), (8.0, 21.0)])
    pins = union(*(rrect(10.6 + k * 3.0, 9.0, 12.0 + k * 3.0, 13.5, 0.0) for k in range(4)))
    c.fill(frame, WHITE)
    c.fill(minus(port, pins), WHITE)
    return c


# Registry order: (descriptor name, registry name, size, drawing function)
IMAGES = [
    ("ui_img_1796371062", "boot-logo-2.png", (153, 42), lambda: draw_logo(153, 42)),
    ("ui_img_352891484", "back-caret.png", (8, 12), draw_back_caret),
    ("ui_img_tavrin_png", "tavrin.png", (116, 32), lambda: draw_logo(116, 32)),
    ("ui_img_cloud_png", "cloud.png", (23, 22), draw_cloud),
    ("ui_img_usb_png", "usb.png", (20, 20), draw_usb),
    ("ui_img_hdmi_png", "hdmi.png", (20, 20), draw_hdmi),
    ("ui_img_1318103182", "back-icon.png", (17, 17), draw_back_icon),
    ("ui_img_2138704335", "x-icon.png", (25, 24), draw_x_icon),
    ("ui_img_536642073", "check-icon.png", (19, 14), draw_check_icon),
    ("ui_img_1582207408", "arrow-icon.png", (21, 21), draw_arrow_icon),
    ("ui_img_ethernet_png", "ethernet.png", (32, 32), draw_ethernet),
    ("ui_img_cloud_disconnected_png", "cloud_disconnected.png", (22, 22), draw_cloud_disconnected),
    ("ui_img_d2_png", "d2.png", (174, 49), lambda: draw_logo(174, 49)),
]


def write_descriptor(out_dir, name, registry_name, w, h, data):
    assert len(data) == w * h * 3
    lines = []
    for k in range(0, len(data), 24):
        lines.append("    " + ", ".join(f"0x{b:02x}" for b in data[k:k + 24]) + ",")
    body = "\n".join(lines)
    text = f"""/* {registry_name}: {w} x {h}, true colour with alpha (RGB565 low byte first, then alpha).
 * Generated by tools/assets/gen_images.py; do not edit. */

#include "lvgl.h"

#if LV_COLOR_DEPTH != 16 || LV_COLOR_16_SWAP != 0
#error "the image data is RGB565 with unswapped bytes"
#endif

#ifndef LV_ATTRIBUTE_MEM_ALIGN
#define LV_ATTRIBUTE_MEM_ALIGN
#endif

const LV_ATTRIBUTE_MEM_ALIGN LV_ATTRIBUTE_LARGE_CONST uint8_t {name}_data[{w * h * 3}] = {{
{body}
}};

const lv_img_dsc_t {name} = {{
    .header.cf = LV_IMG_CF_TRUE_COLOR_ALPHA,
    .header.always_zero = 0,
    .header.reserved = 0,
    .header.w = {w},
    .header.h = {h},
    .data_size = {w * h * 3},
    .data = {name}_data,
}};
"""
    with open(os.path.join(out_dir, name + ".c"), "w", encoding="utf-8") as f:
        f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", required=True)
    parser.add_argument("--only", help="draw only this descriptor")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    for name, registry_name, (w, h), draw in IMAGES:
        if args.only and args.only != name:
            continue
        canvas = draw()
        if (canvas.w, canvas.h) != (w, h):
            sys.exit(f"{name}: drawn {canvas.w} x {canvas.h}, expected {w} x {h}")
        write_descriptor(args.out, name, registry_name, w, h, canvas.to_lvgl_bytes())


if __name__ == "__main__":
    main()
