// Text: lines laid out as the label measures them, glyphs blended from font bitmaps.
#include <cstring>

#include "draw/blend.h"

namespace {

// Coverage for 2-bit and 1-bit glyph pixels, spread evenly from 0 to 255.
const uint8_t opa2_table[4] = {0, 85, 170, 255};
const uint8_t opa1_table[2] = {0, 255};

// Coverage of the glyph pixel at bit offset `bit` of an MSB-first stream.
inline uint8_t glyph_px(const uint8_t *bitmap, uint32_t bit, uint32_t bpp) {
    // Pixels are packed from the most significant bit, and shift brings the wanted one down to the
    // low bits. For example, with bpp 2 and bit 12, the code reads byte 1 with shift 2. At 4 bpp,
    // v*17 turns 15 into 255.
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

// A missing glyph shows as a 1 px frame of its box.
void draw_placeholder(lv_draw_ctx_t *ctx, const lv_draw_label_dsc_t *dsc, const lv_point_t *pos,
                      const lv_font_glyph_dsc_t &g) {
    // The frame spans box_w+1 by box_h+1 pixels from the glyph offset. Background, outline, shadow
    // and background image are off at LV_OPA_MIN, which leaves only the border in the text colour.
    lv_area_t a;
    a.x1 = (lv_coord_t)(pos->x + g.ofs_x);
    a.y1 = (lv_coord_t)(pos->y + g.ofs_y);
    a.x2 = (lv_coord_t)(a.x1 + g.box_w);
    a.y2 = (lv_coord_t)(a.y1 + g.box_h);
    lv_draw_rect_dsc_t rect;
    lv_draw_rect_dsc_init(&rect);
    rect.bg_opa = LV_OPA_MIN;
    rect.outline_opa = LV_OPA_MIN;
    rect.shadow_opa = LV_OPA_MIN;
    rect.bg_img_opa = LV_OPA_MIN;
    rect.border_color = dsc->color;
    rect.border_width = 1;
    lv_draw_rect(ctx, &rect, &a);
}

}  // namespace

extern "C" {

// Everything starts at zero; then opaque black text in the default font, left to right, is set.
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
    // When the font has no glyph, a printable letter gets a placeholder frame. Codes below 0x20
    // and the two excluded code points draw nothing.
    if (!lv_font_get_glyph_dsc(dsc->font, &g, letter, '\0')) {
        if (letter >= 0x20 && letter != 0xf8ff && letter != 0x200c)
            draw_placeholder(ctx, dsc, pos_p, g);
        return;
    }
    if (g.box_w == 0 || g.box_h == 0)
        return;

    // The baseline is placed by the label's font, also for glyphs from a fallback font.
    int32_t gx = pos_p->x + g.ofs_x;
    int32_t gy = pos_p->y + (dsc->font->line_height - dsc->font->base_line) - g.box_h - g.ofs_y;
    const lv_area_t &clip = *ctx->clip_area;
    // A box wholly outside the clip is skipped before its bitmap is fetched.
    if (gx + g.box_w < clip.x1 || gx > clip.x2 || gy + g.box_h < clip.y1 || gy > clip.y2)
        return;

    const uint8_t *bitmap = lv_font_get_glyph_bitmap(g.resolved_font, letter);
    if (bitmap == nullptr)
        return;
    // 3 bpp is read as 4. Any depth other than 1, 2, 4 or 8 draws nothing.
    uint32_t bpp = g.bpp == 3 ? 4 : g.bpp;
    if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8)
        return;

    // The visible part of the box, in glyph columns and rows, with the end excluded. For example,
    // with gx 5, box_w 10 and clip.x2 9, col_end is 5, so columns 0 to 4 are visible.
    int32_t col_start = gx >= clip.x1 ? 0 : clip.x1 - gx;
    int32_t col_end = gx + g.box_w <= clip.x2 ? g.box_w : clip.x2 - gx + 1;
    int32_t row_start = gy >= clip.y1 ? 0 : clip.y1 - gy;
    int32_t row_end = gy + g.box_h <= clip.y2 ? g.box_h : clip.y2 - gy + 1;
    if (col_end <= col_start || row_end <= row_start)
        return;

    int32_t w = col_end - col_start, h = row_end - row_start;
    // One coverage byte per visible pixel, with rows packed w bytes apart, kept in scratch slot 1.
    uint8_t *mask = draw::scratch_mask((size_t)(w * h), 1);
    lv_area_t area = {(lv_coord_t)(gx + col_start), (lv_coord_t)(gy + row_start),
                      (lv_coord_t)(gx + col_end - 1), (lv_coord_t)(gy + row_end - 1)};
    bool masked = draw::any_mask(&area);
    // Below full opacity the coverage is scaled by the opacity here and the blend applies the
    // opacity again, so a letter comes out at about the square of its opacity, as on the board.
    lv_opa_t opa = dsc->opa;
    bool scaled = opa < LV_OPA_MAX;
    for (int32_t row = row_start; row < row_end; row++) {
        uint8_t *line = mask + (row - row_start) * w;
        // Glyph rows have no padding, so pixel (row, col) starts at bit (row*box_w + col)*bpp.
        uint32_t bit = ((uint32_t)row * g.box_w + (uint32_t)col_start) * bpp;
        if (bpp == 8) {
            // At 8 bpp, bit is a multiple of 8, so the row is copied byte for byte.
            std::memcpy(line, bitmap + (bit >> 3), (size_t)w);
        } else {
            for (int32_t col = 0; col < w; col++, bit += bpp)
                line[col] = glyph_px(bitmap, bit, bpp);
        }
        // A fully covered pixel takes exactly opa, instead of the slightly lower (255*opa)>>8.
        if (scaled) {
            for (int32_t col = 0; col < w; col++)
                line[col] = line[col] == LV_OPA_COVER ? opa : (uint8_t)((line[col] * opa) >> 8);
        }
        // Only a fully transparent result clears the line. Any other result has already been cut
        // into the line in place.
        if (masked && draw::apply_masks(line, area.x1, gy + row, w) == draw::MaskRes::Transp)
            std::memset(line, 0, (size_t)w);
    }
    draw::Blend b;
    b.area = &area;
    b.color = dsc->color;
    b.opa = opa;
    b.mask = mask;
    b.mask_area = &area;
    // The whole glyph is blended in one call, with its coverage as the mask.
    b.mask_res = draw::MaskRes::Changed;
    draw::blend(ctx, b);
}

void lv_draw_label(lv_draw_ctx_t *ctx, const lv_draw_label_dsc_t *dsc, const lv_area_t *coords,
                   const char *txt, lv_draw_label_hint_t *hint) {
    (void)hint;
    // Nothing is drawn for a transparent label, empty text or a missing font.
    if (dsc->opa <= LV_OPA_MIN || txt == nullptr || txt[0] == '\0' || dsc->font == nullptr)
        return;
    lv_area_t clipped;
    if (!_lv_area_intersect(&clipped, coords, ctx->clip_area))
        return;

    const lv_font_t *font = dsc->font;
    lv_text_align_t align =
        dsc->align == LV_TEXT_ALIGN_AUTO ? (lv_text_align_t)LV_TEXT_ALIGN_LEFT : dsc->align;
    int32_t w;
    // Without the expand flag, lines break at the area's width. With it, the width is the text's
    // own width, measured with no limit.
    if ((dsc->flag & LV_TEXT_FLAG_EXPAND) == 0) {
        w = lv_area_get_width(coords);
    } else {
        lv_point_t p;
        lv_txt_get_size(&p, txt, font, dsc->letter_space, dsc->line_space, LV_COORD_MAX, dsc->flag);
        w = p.x;
    }
    int32_t line_height_font = lv_font_get_line_height(font);
    // Lines advance by the font height plus line_space, while the visibility tests use the font
    // height alone.
    int32_t line_height = line_height_font + dsc->line_space;

    lv_point_t pos;
    pos.x = coords->x1;
    pos.y = (lv_coord_t)(coords->y1 + dsc->ofs_y);

    uint32_t line_start = 0;
    // line_end is an absolute byte offset. Each call returns the length of the next line, which is
    // added to that line's start.
    uint32_t line_end =
        _lv_txt_get_next_line(txt, font, dsc->letter_space, (lv_coord_t)w, nullptr, dsc->flag);

    // Skip the lines above the clip area.
    while (pos.y + line_height_font < ctx->clip_area->y1) {
        line_start = line_end;
        line_end += _lv_txt_get_next_line(&txt[line_start], font, dsc->letter_space, (lv_coord_t)w,
                                          nullptr, dsc->flag);
        pos.y = (lv_coord_t)(pos.y + line_height);
        // Text that ends above the clip draws nothing.
        if (txt[line_start] == '\0')
            return;
    }

    lv_draw_label_dsc_t letter_dsc = *dsc;
    // The command state lasts across lines. With the recolour flag, each character that
    // _lv_txt_is_cmd claims is skipped and not drawn.
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    while (txt[line_start] != '\0') {
        pos.x = coords->x1;
        // Centring adds half the free width. For example, in an area 100 wide, a 40 px line starts
        // 30 px in.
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
            // i advances by one encoded character. letter_next is read only so the width lookup
            // can take the following letter into account.
            uint32_t letter = _lv_txt_encoded_next(line, &i);
            uint32_t tmp = i;
            uint32_t letter_next = _lv_txt_encoded_next(line, &tmp);
            if ((dsc->flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(&cmd_state, letter))
                continue;
            int32_t letter_w = lv_font_get_glyph_width(font, letter, letter_next);
            lv_draw_letter(ctx, &letter_dsc, &pos, letter);
            // A letter with no width does not move the pen, and letter_space is not added for it.
            if (letter_w > 0)
                pos.x = (lv_coord_t)(pos.x + letter_w + dsc->letter_space);
        }

        if (dsc->decor & LV_TEXT_DECOR_UNDERLINE) {
            lv_area_t ul;
            // The underline runs from the area's left edge to the pen's last column. It sits
            // underline_position from the baseline and is at least 1 px thick.
            int32_t base = pos.y + line_height_font - font->base_line - font->underline_position;
            lv_area_set(&ul, coords->x1, (lv_coord_t)base, (lv_coord_t)(pos.x - 1),
                        (lv_coord_t)(base + LV_MAX(1, font->underline_thickness) - 1));
            draw::Blend b;
            b.area = &ul;
            b.color = dsc->color;
            b.opa = dsc->opa;
            draw::blend(ctx, b);
        }

        line_start = line_end;
        line_end += _lv_txt_get_next_line(&txt[line_start], font, dsc->letter_space, (lv_coord_t)w,
                                          nullptr, dsc->flag);
        pos.y = (lv_coord_t)(pos.y + line_height);
        // Drawing stops once the next line starts below the clip.
        if (pos.y > ctx->clip_area->y2)
            return;
    }
}

}  // extern "C"
