// Text: lines laid out as the label measures them, glyphs blended from font bitmaps.
#include <cstring>

#include "draw/blend.h"

namespace {

const uint8_t opa2_table[4] = {0, 85, 170, 255};
const uint8_t opa1_table[2] = {0, 255};

// Coverage of the glyph pixel at bit offset `bit` of an MSB-first stream.
inline uint8_t glyph_px(const uint8_t *bitmap, uint32_t bit, uint32_t bpp) {
    uint8_t byte = bitmap[bit >> 3];
    uint32_t shift = 8 - bpp - (bit & 7);
    uint32_t v = (byte >> shift) & ((1U << bpp) - 1);
    switch (bpp) {
        case 1:
            return opa1_table[v];
        case 2:
            return opa2_table[v];
        case 4:
            return (uint8_t)(v * 17);
        default:
            return (uint8_t)v;
    }
}

void draw_placeholder(lv_draw_ctx_t *ctx, const lv_draw_label_dsc_t *dsc, const lv_point_t *pos,
                      const lv_font_glyph_dsc_t &g) {
    lv_area_t a;
    a.x1 = (lv_coord_t)(pos->x + g.ofs_x);
    a.y1 = (lv_coord_t)(pos->y + g.ofs_y);
    a.x2 = (lv_coord_t)(a.x1 + g.box_w);
    a.y2 = (lv_coord_t)(a.y1 + g.box_h);
    lv_draw_rect_dsc_t rect;
    lv_draw_rect_dsc_init(&rect);
    rect.bg_opa = LV_OPA_TRANSP;
    rect.outline_opa = LV_OPA_TRANSP;
    rect.shadow_opa = LV_OPA_TRANSP;
    rect.bg_img_opa = LV_OPA_TRANSP;
    rect.border_color = dsc->color;
    rect.border_width = 1;
    rect.border_opa = dsc->opa;
    lv_draw_rect(ctx, &rect, &a);
}

}  // namespace

extern "C" {

void lv_draw_label_dsc_init(lv_draw_label_dsc_t *dsc) {
    std::memset(dsc, 0, sizeof(*dsc));
    dsc->opa = LV_OPA_COVER;
    dsc->color = lv_color_black();
    dsc->font = LV_FONT_DEFAULT;
    dsc->sel_start = 0xFFFF;
    dsc->sel_end = 0xFFFF;
    dsc->sel_color = lv_color_black();
    dsc->sel_bg_color = lv_palette_main(LV_PALETTE_BLUE);
    dsc->bidi_dir = LV_BASE_DIR_LTR;
}

void lv_draw_letter(lv_draw_ctx_t *ctx, const lv_draw_label_dsc_t *dsc, const lv_point_t *pos_p,
                    uint32_t letter) {
    lv_font_glyph_dsc_t g;
    if (!lv_font_get_glyph_dsc(dsc->font, &g, letter, '\0')) {
        if (letter >= 0x20 && letter != 0xf8ff && letter != 0x200c && g.box_w > 0)
            draw_placeholder(ctx, dsc, pos_p, g);
        return;
    }
    if (letter == '\t' || g.box_w == 0 || g.box_h == 0)
        return;

    const lv_font_t *font = g.resolved_font;
    int32_t gx = pos_p->x + g.ofs_x;
    int32_t gy = pos_p->y + (font->line_height - font->base_line) - g.box_h - g.ofs_y;
    lv_area_t glyph = {(lv_coord_t)gx, (lv_coord_t)gy, (lv_coord_t)(gx + g.box_w - 1),
                       (lv_coord_t)(gy + g.box_h - 1)};
    lv_area_t draw;
    if (!_lv_area_intersect(&draw, &glyph, ctx->clip_area))
        return;

    const uint8_t *bitmap = lv_font_get_glyph_bitmap(font, letter);
    if (bitmap == nullptr)
        return;
    uint32_t bpp = g.bpp == 3 ? 4 : g.bpp;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8)
        return;

    size_t n = (size_t)lv_area_get_width(&draw);
    uint8_t *m = draw::scratch_alpha(n);
    for (int32_t y = draw.y1; y <= draw.y2; y++) {
        uint32_t row = (uint32_t)(y - gy);
        bool any = false;
        for (int32_t x = draw.x1; x <= draw.x2; x++) {
            uint32_t col = (uint32_t)(x - gx);
            uint8_t v = glyph_px(bitmap, (row * g.box_w + col) * bpp, bpp);
            m[x - draw.x1] = v;
            any |= v != 0;
        }
        if (any)
            draw::blend_fill(ctx, y, draw.x1, draw.x2, dsc->color, dsc->opa, m);
    }
}

void lv_draw_label(lv_draw_ctx_t *ctx, const lv_draw_label_dsc_t *dsc, const lv_area_t *coords,
                   const char *txt, lv_draw_label_hint_t *hint) {
    (void)hint;
    if (dsc->opa <= LV_OPA_MIN || txt == nullptr || txt[0] == '\0' || dsc->font == nullptr)
        return;
    lv_area_t clipped;
    if (!_lv_area_intersect(&clipped, coords, ctx->clip_area))
        return;

    const lv_font_t *font = dsc->font;
    lv_text_align_t align =
        dsc->align == LV_TEXT_ALIGN_AUTO ? (lv_text_align_t)LV_TEXT_ALIGN_LEFT : dsc->align;
    int32_t w;
    if ((dsc->flag & LV_TEXT_FLAG_EXPAND) == 0) {
        w = lv_area_get_width(coords);
    } else {
        lv_point_t p;
        lv_txt_get_size(&p, txt, font, dsc->letter_space, dsc->line_space, LV_COORD_MAX, dsc->flag);
        w = p.x;
    }
    int32_t line_height_font = lv_font_get_line_height(font);
    int32_t line_height = line_height_font + dsc->line_space;

    lv_point_t pos;
    pos.x = coords->x1;
    pos.y = (lv_coord_t)(coords->y1 + dsc->ofs_y);

    uint32_t line_start = 0;
    uint32_t line_end =
        _lv_txt_get_next_line(txt, font, dsc->letter_space, (lv_coord_t)w, nullptr, dsc->flag);

    // Skip the lines above the clip area.
    while (pos.y + line_height_font < ctx->clip_area->y1) {
        line_start = line_end;
        line_end += _lv_txt_get_next_line(&txt[line_start], font, dsc->letter_space, (lv_coord_t)w,
                                          nullptr, dsc->flag);
        pos.y = (lv_coord_t)(pos.y + line_height);
        if (txt[line_start] == '\0')
            return;
    }

    lv_draw_label_dsc_t letter_dsc = *dsc;
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    while (txt[line_start] != '\0') {
        pos.x = coords->x1;
        if (align == LV_TEXT_ALIGN_CENTER || align == LV_TEXT_ALIGN_RIGHT) {
            lv_coord_t line_width = lv_txt_get_width(&txt[line_start], line_end - line_start, font,
                                                     dsc->letter_space, dsc->flag);
            if (align == LV_TEXT_ALIGN_CENTER)
                pos.x = (lv_coord_t)(pos.x + (lv_area_get_width(coords) - line_width) / 2);
            else
                pos.x = (lv_coord_t)(pos.x + lv_area_get_width(coords) - line_width);
        }
        pos.x = (lv_coord_t)(pos.x + dsc->ofs_x);

        uint32_t i = 0;
        const char *line = &txt[line_start];
        uint32_t len = line_end - line_start;
        while (i < len) {
            uint32_t letter = _lv_txt_encoded_next(line, &i);
            uint32_t tmp = i;
            uint32_t letter_next = _lv_txt_encoded_next(line, &tmp);
            if ((dsc->flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(&cmd_state, letter))
                continue;
            int32_t letter_w = lv_font_get_glyph_width(font, letter, letter_next);
            if (pos.x + letter_w >= ctx->clip_area->x1 && pos.x <= ctx->clip_area->x2)
                lv_draw_letter(ctx, &letter_dsc, &pos, letter);
            if (letter_w > 0)
                pos.x = (lv_coord_t)(pos.x + letter_w + dsc->letter_space);
        }

        if (dsc->decor & LV_TEXT_DECOR_UNDERLINE) {
            lv_area_t ul;
            int32_t base = pos.y + line_height_font - font->base_line - font->underline_position;
            lv_area_set(&ul, coords->x1, (lv_coord_t)base, (lv_coord_t)(pos.x - 1),
                        (lv_coord_t)(base + LV_MAX(1, font->underline_thickness) - 1));
            draw::fill_area(ctx, ul, 0, dsc->color, dsc->opa);
        }

        line_start = line_end;
        line_end += _lv_txt_get_next_line(&txt[line_start], font, dsc->letter_space, (lv_coord_t)w,
                                          nullptr, dsc->flag);
        pos.y = (lv_coord_t)(pos.y + line_height);
        if (pos.y > ctx->clip_area->y2)
            return;
    }
}

}  // extern "C"
