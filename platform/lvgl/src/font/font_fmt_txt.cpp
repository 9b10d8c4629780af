// The text-font format written by lv_font_conv: character maps, kerning and plain bitmaps.
#include <cstdlib>

#include "lvgl.h"

namespace {

// Glyph id of `letter`, 0 if the font has none. Id 0 is the reserved empty glyph.
uint32_t get_glyph_dsc_id(const lv_font_t *font, uint32_t letter) {
    // The terminator maps straight to the empty glyph without reading or writing the cache.
    if (letter == '\0')
        return 0;
    auto *fdsc = (const lv_font_fmt_txt_dsc_t *)font->dsc;
    // This is a one-entry cache of the last lookup. Not-found results are cached too, so repeating
    // an unknown letter returns 0 from here.
    if (fdsc->cache && letter == fdsc->cache->last_letter)
        return fdsc->cache->last_glyph_id;

    uint32_t glyph_id = 0;
    // The cmaps are tried in order, and the first one whose range holds the letter decides, even
    // if it yields 0. A later overlapping range is never consulted.
    for (uint16_t i = 0; i < fdsc->cmap_num; i++) {
        const lv_font_fmt_txt_cmap_t &cmap = fdsc->cmaps[i];
        // Unsigned: when letter < range_start this wraps to a huge value, which is why the range
        // test below checks letter < range_start explicitly.
        uint32_t rcp = letter - cmap.range_start;
        // The range holds range_length code points: rcp == range_length is outside it.
        if (letter < cmap.range_start || rcp >= cmap.range_length)
            continue;
        if (cmap.type == LV_FONT_FMT_TXT_CMAP_FORMAT0_TINY) {
            // Ids here are consecutive. For example, range_start 0x20 with glyph_id_start 1 gives
            // letter 0x41 rcp 33 and id 34.
            glyph_id = cmap.glyph_id_start + rcp;
        } else if (cmap.type == LV_FONT_FMT_TXT_CMAP_FORMAT0_FULL) {
            auto *ofs = (const uint8_t *)cmap.glyph_id_ofs_list;
            // Every code point in the range has its own 8-bit offset, indexed directly by rcp.
            glyph_id = cmap.glyph_id_start + ofs[rcp];
        } else {
            // Sparse maps: binary search of rcp in the sorted unicode list.
            int32_t lo = 0, hi = (int32_t)cmap.list_length - 1, found = -1;
            while (lo <= hi) {
                int32_t mid = (lo + hi) / 2;
                if (cmap.unicode_list[mid] == rcp) {
                    found = mid;
                    break;
                }
                if (cmap.unicode_list[mid] < rcp)
                    lo = mid + 1;
                else
                    hi = mid - 1;
            }
            if (found >= 0) {
                // For the tiny sparse form, the ids follow the list order. The full sparse form
                // stores a 16-bit offset for each list entry.
                if (cmap.type == LV_FONT_FMT_TXT_CMAP_SPARSE_TINY)
                    glyph_id = cmap.glyph_id_start + (uint32_t)found;
                else
                    glyph_id =
                        cmap.glyph_id_start + ((const uint16_t *)cmap.glyph_id_ofs_list)[found];
            }
        }
        break;
    }
    // The result is stored even when it is 0, so the next call for the same letter skips the
    // search.
    if (fdsc->cache) {
        fdsc->cache->last_letter = letter;
        fdsc->cache->last_glyph_id = glyph_id;
    }
    return glyph_id;
}

// Returns the raw kerning value for the pair, or 0 if none. The caller scales it by kern_scale.
// The kern_classes field chooses between a sorted pair list and a class table.
int8_t get_kern_value(const lv_font_t *font, uint32_t gid_left, uint32_t gid_right) {
    auto *fdsc = (const lv_font_fmt_txt_dsc_t *)font->dsc;
    if (fdsc->kern_classes == 0) {
        auto *kdsc = (const lv_font_fmt_txt_kern_pair_t *)fdsc->kern_dsc;
        // Pairs are sorted by left id, then right id.
        int32_t lo = 0, hi = (int32_t)kdsc->pair_cnt - 1;
        while (lo <= hi) {
            int32_t mid = (lo + hi) / 2;
            uint32_t l, r;
            // The pair ids are stored interleaved as left, right, left, right, and so on. Each id
            // is one byte or two, depending on glyph_ids_size.
            if (kdsc->glyph_ids_size == 0) {
                auto *ids = (const uint8_t *)kdsc->glyph_ids;
                l = ids[mid * 2];
                r = ids[mid * 2 + 1];
            } else {
                auto *ids = (const uint16_t *)kdsc->glyph_ids;
                l = ids[mid * 2];
                r = ids[mid * 2 + 1];
            }
            if (l == gid_left && r == gid_right)
                return kdsc->values[mid];
            // Compares the composite key (left, right), which matches the sort order of the pair
            // list.
            if (l < gid_left || (l == gid_left && r < gid_right))
                lo = mid + 1;
            else
                hi = mid - 1;
        }
        return 0;
    }
    auto *kdsc = (const lv_font_fmt_txt_kern_classes_t *)fdsc->kern_dsc;
    // Class 0 means the glyph has no kerning class. Classes are 1-based, so the table row is
    // left_class - 1 and the column is right_class - 1. For example, classes 2 and 3 with
    // right_class_cnt 5 read entry 1*5+2 = 7.
    uint8_t left_class = kdsc->left_class_mapping[gid_left];
    uint8_t right_class = kdsc->right_class_mapping[gid_right];
    if (left_class > 0 && right_class > 0)
        return kdsc
            ->class_pair_values[(left_class - 1) * kdsc->right_class_cnt + (right_class - 1)];
    return 0;
}

}  // namespace

extern "C" {

const uint8_t *lv_font_get_bitmap_fmt_txt(const lv_font_t *font, uint32_t unicode_letter) {
    // A tab is drawn with the space glyph's bitmap.
    if (unicode_letter == '\t')
        unicode_letter = ' ';
    auto *fdsc = (const lv_font_fmt_txt_dsc_t *)font->dsc;
    uint32_t gid = get_glyph_dsc_id(font, unicode_letter);
    if (!gid)
        return nullptr;
    // Compressed bitmaps are not supported by this build (LV_USE_FONT_COMPRESSED 0).
    if (fdsc->bitmap_format != LV_FONT_FMT_TXT_PLAIN)
        return nullptr;
    // bitmap_index is an offset into the single glyph_bitmap array that all glyphs share.
    return &fdsc->glyph_bitmap[fdsc->glyph_dsc[gid].bitmap_index];
}

bool lv_font_get_glyph_dsc_fmt_txt(const lv_font_t *font, lv_font_glyph_dsc_t *dsc_out,
                                   uint32_t unicode_letter, uint32_t unicode_letter_next) {
    bool is_tab = false;
    // A tab takes the space glyph with its advance and box doubled.
    if (unicode_letter == '\t') {
        unicode_letter = ' ';
        is_tab = true;
    }
    auto *fdsc = (const lv_font_fmt_txt_dsc_t *)font->dsc;
    uint32_t gid = get_glyph_dsc_id(font, unicode_letter);
    if (!gid)
        return false;

    int32_t kvalue = 0;
    if (fdsc->kern_dsc) {
        // Kerning applies only when the next letter also has a glyph in this same font. Looking it
        // up also replaces the cached entry.
        uint32_t gid_next = get_glyph_dsc_id(font, unicode_letter_next);
        if (gid_next)
            kvalue = get_kern_value(font, gid, gid_next);
    }

    const lv_font_fmt_txt_glyph_dsc_t *gdsc = &fdsc->glyph_dsc[gid];
    // adv_w and the scaled kerning are both in 1/16 px. For example, adv_w 120, kvalue -10 and
    // kern_scale 16 give kv -10, then 110, then (110+8)>>4 = 7 px. For a tab, the kerning is added
    // after the doubling, so it is not doubled.
    int32_t kv = (kvalue * (int32_t)fdsc->kern_scale) >> 4;
    int32_t adv_w = (int32_t)gdsc->adv_w;
    if (is_tab)
        adv_w *= 2;
    adv_w += kv;
    adv_w = (adv_w + (1 << 3)) >> 4;  // 1/16 px to whole px, rounded
    // Strong negative kerning can push the advance below zero, and the unsigned 16-bit field would
    // wrap, so it is clamped to 0.
    if (adv_w < 0)
        adv_w = 0;

    dsc_out->adv_w = (uint16_t)adv_w;
    dsc_out->box_h = gdsc->box_h;
    dsc_out->box_w = (uint16_t)(is_tab ? gdsc->box_w * 2 : gdsc->box_w);
    dsc_out->ofs_x = gdsc->ofs_x;
    dsc_out->ofs_y = gdsc->ofs_y;
    dsc_out->bpp = (uint8_t)fdsc->bpp;
    dsc_out->is_placeholder = false;
    return true;
}

// This file keeps no state of its own that would need releasing.
void _lv_font_clean_up_fmt_txt(void) {}

}  // extern "C"
