// Text measuring and word wrapping, as the label and the text drawer use them.
#include <cstring>

#include "lvgl.h"

namespace {

// Marks that the word still fits; once set otherwise, break_index holds the byte index of the
// first letter that overflowed.
constexpr uint32_t kNoBreakFound = UINT32_MAX;

// Measures the next word of `txt`. Returns the bytes it spans, or 0 when it does not fit
// (a first word that does not fit is cut at the letter that overflows when `force`).
uint32_t get_next_word(const char *txt, const lv_font_t *font, lv_coord_t letter_space,
                       lv_coord_t max_width, lv_text_flag_t flag, uint32_t *word_w_ptr,
                       lv_text_cmd_state_t *cmd_state, bool force) {
    if (txt == nullptr || txt[0] == '\0')
        return 0;
    if (font == nullptr)
        return 0;
    if (flag & LV_TEXT_FLAG_EXPAND)
        max_width = LV_COORD_MAX;

    // i is the current letter's byte index, i_next the next letter's and i_next_next the one
    // after; letter and letter_next are the code points at i and i_next, which form the kerning
    // pair.
    uint32_t i = 0, i_next = 0, i_next_next = 0;
    uint32_t letter = 0, letter_next = 0;
    int32_t cur_w = 0;
    uint32_t word_len = 0;
    uint32_t break_index = kNoBreakFound;

    letter = _lv_txt_encoded_next(txt, &i_next);
    i_next_next = i_next;

    while (txt[i] != '\0') {
        letter_next = _lv_txt_encoded_next(txt, &i_next_next);
        word_len++;

        // Recolor command characters take no width and do not end the word.
        if ((flag & LV_TEXT_FLAG_RECOLOR) != 0) {
            if (_lv_txt_is_cmd(cmd_state, letter)) {
                i = i_next;
                i_next = i_next_next;
                letter = letter_next;
                continue;
            }
        }

        // letter_space is added only after visible glyphs; the overflow test below subtracts it
        // again because trailing spacing does not count.
        int32_t letter_w = lv_font_get_glyph_width(font, letter, letter_next);
        cur_w += letter_w;
        if (letter_w > 0)
            cur_w += letter_space;

        // Example: max_width 20, glyphs 8 wide and spacing 2: after the third letter cur_w is 30
        // and 28 > 20, so break_index becomes that letter's index.
        if (break_index == kNoBreakFound && (cur_w - letter_space) > max_width)
            break_index = i;

        if (letter == '\n' || letter == '\r' || _lv_txt_is_break_char(letter)) {
            // A break character alone is a word of its own; count its width if it fits.
            if (i == 0 && break_index == kNoBreakFound && word_w_ptr != nullptr)
                *word_w_ptr = (uint32_t)cur_w;
            // The break letter is not part of the word; word_len stays 0 when the word is only
            // that letter.
            word_len--;
            break;
        }

        // The width grows only while the word still fits, so after an overflow it keeps the width
        // up to the last letter that fitted.
        if (word_w_ptr != nullptr && break_index == kNoBreakFound)
            *word_w_ptr = (uint32_t)cur_w;

        i = i_next;
        i_next = i_next_next;
        letter = letter_next;
    }

    if (break_index == kNoBreakFound) {
        // A lone break character is consumed as a word of its own, and a CR that starts a CR LF
        // pair is stepped past, leaving the LF for the caller.
        if (word_len == 0 || (letter == '\r' && letter_next == '\n'))
            i = i_next;
        return i;
    }
    // Only a line's first word is cut mid-word; a later word that overflows returns 0 with zero
    // width, so the line ends before it.
    if (force)
        return break_index;
    if (word_w_ptr != nullptr)
        *word_w_ptr = 0;
    return 0;
}

}  // namespace

extern "C" {

// Compares the configured break characters one byte at a time, so only single-byte entries in
// LV_TXT_BREAK_CHARS can match.
bool _lv_txt_is_break_char(uint32_t letter) {
    for (const char *p = LV_TXT_BREAK_CHARS; *p; p++)
        if (letter == (uint32_t)(uint8_t)*p)
            return true;
    return letter >= 0x4E00 && letter <= 0x9FA5;  // CJK ideographs break anywhere
}

// Tracks recolor commands: in WAIT a '#' moves to PAR, where the colour parameter runs up to a
// space that moves to IN, and the next '#' goes back to WAIT. Returns true for characters that
// belong to a command and are not drawn.
bool _lv_txt_is_cmd(lv_text_cmd_state_t *state, uint32_t c) {
    bool ret = false;
    if (c == (uint32_t)LV_TXT_COLOR_CMD[0]) {
        if (*state == LV_TEXT_CMD_STATE_WAIT) {
            *state = LV_TEXT_CMD_STATE_PAR;
            ret = true;
        } else if (*state == LV_TEXT_CMD_STATE_PAR) {
            *state = LV_TEXT_CMD_STATE_WAIT;  // A doubled '#' is a literal '#'
        } else if (*state == LV_TEXT_CMD_STATE_IN) {
            *state = LV_TEXT_CMD_STATE_WAIT;
            ret = true;
        }
    }
    // In PAR every character, including the space that ends the parameter, is hidden.
    if (*state == LV_TEXT_CMD_STATE_PAR) {
        if (c == ' ')
            *state = LV_TEXT_CMD_STATE_IN;
        ret = true;
    }
    return ret;
}

uint32_t _lv_txt_get_next_line(const char *txt, const lv_font_t *font, lv_coord_t letter_space,
                               lv_coord_t max_width, lv_coord_t *used_width, lv_text_flag_t flag) {
    if (used_width)
        *used_width = 0;
    if (txt == nullptr || txt[0] == '\0' || font == nullptr)
        return 0;

    // Without wrapping a line runs to the next newline.
    if ((flag & LV_TEXT_FLAG_EXPAND) || (flag & LV_TEXT_FLAG_FIT)) {
        uint32_t i;
        for (i = 0; txt[i] != '\n' && txt[i] != '\r' && txt[i] != '\0'; i++) {
        }
        // The line ends after its newline, and CR LF counts as one two-byte ending.
        if (txt[i] != '\0') {
            if (txt[i] == '\r' && txt[i + 1] == '\n')
                i++;
            i++;
        }
        // -1 marks that no width was measured.
        if (used_width)
            *used_width = -1;
        return i;
    }

    int32_t line_w = 0;
    int32_t max_w = max_width;
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    uint32_t i = 0;
    // max_w shrinks by each word's width; the loop ends when nothing is left, at a word that does
    // not fit, or at a newline.
    while (txt[i] != '\0' && max_w > 0) {
        uint32_t word_w = 0;
        uint32_t advance = get_next_word(&txt[i], font, letter_space, (lv_coord_t)max_w, flag,
                                         &word_w, &cmd_state, i == 0);
        max_w -= (int32_t)word_w;
        line_w += (int32_t)word_w;
        if (advance == 0)
            break;
        i += advance;
        // A line that starts with a newline holds only that newline.
        if (txt[0] == '\n' || txt[0] == '\r')
            break;
        if (txt[i] == '\n' || txt[i] == '\r') {
            i++;  // The newline belongs to the line it ends
            break;
        }
    }

    if (i == 0) {  // Always consume at least one letter
        uint32_t letter = _lv_txt_encoded_next(txt, &i);
        if (used_width)
            line_w = lv_font_get_glyph_width(font, letter, '\0');
    }
    if (used_width)
        *used_width = (lv_coord_t)line_w;
    return i;
}

lv_coord_t lv_txt_get_width(const char *txt, uint32_t length, const lv_font_t *font,
                            lv_coord_t letter_space, lv_text_flag_t flag) {
    if (txt == nullptr || font == nullptr || txt[0] == '\0')
        return 0;
    uint32_t i = 0;
    int32_t width = 0;
    lv_text_cmd_state_t cmd_state = LV_TEXT_CMD_STATE_WAIT;
    // length is in bytes; a letter whose bytes run past it is still counted whole.
    while (i < length) {
        uint32_t letter = _lv_txt_encoded_next(txt, &i);
        uint32_t tmp = i;
        // Decodes ahead on a copy of the index only to get the kerning partner.
        uint32_t letter_next = _lv_txt_encoded_next(txt, &tmp);
        if ((flag & LV_TEXT_FLAG_RECOLOR) && _lv_txt_is_cmd(&cmd_state, letter))
            continue;
        int32_t w = lv_font_get_glyph_width(font, letter, letter_next);
        if (w > 0)
            width += w + letter_space;
    }
    if (width > 0)
        width -= letter_space;  // No spacing after the last letter
    return (lv_coord_t)width;
}

void lv_txt_get_size(lv_point_t *size_res, const char *text, const lv_font_t *font,
                     lv_coord_t letter_space, lv_coord_t line_space, lv_coord_t max_width,
                     lv_text_flag_t flag) {
    size_res->x = 0;
    size_res->y = 0;
    if (text == nullptr || font == nullptr)
        return;
    if (flag & LV_TEXT_FLAG_EXPAND)
        max_width = LV_COORD_MAX;

    uint32_t line_start = 0, new_line_start = 0;
    int32_t letter_height = lv_font_get_line_height(font);
    int32_t h = 0, w = 0;
    // Each step measures one wrapped line: _lv_txt_get_next_line gives its byte length,
    // lv_txt_get_width its width, and h grows by a line height plus line_space.
    while (text[line_start] != '\0') {
        new_line_start +=
            _lv_txt_get_next_line(&text[line_start], font, letter_space, max_width, nullptr, flag);
        // Stops before the height would pass INT16_MAX, so the remaining lines are left out of the
        // size.
        if (h + letter_height + line_space > INT16_MAX)
            break;
        h += letter_height + line_space;
        lv_coord_t lw = lv_txt_get_width(&text[line_start], new_line_start - line_start, font,
                                         letter_space, flag);
        w = LV_MAX(w, (int32_t)lw);
        line_start = new_line_start;
    }
    // A trailing newline opens one more (empty) line.
    if (line_start != 0 && (text[line_start - 1] == '\n' || text[line_start - 1] == '\r'))
        h += letter_height + line_space;
    // Empty text still takes one line's height; otherwise the line_space after the last line is
    // removed. Example: 3 lines of height 16 with line_space 4 give 3*20-4 = 56.
    if (h == 0)
        h = letter_height;
    else
        h -= line_space;
    size_res->x = (lv_coord_t)w;
    size_res->y = (lv_coord_t)h;
}

// Byte count of a UTF-8 letter read from its lead byte; a continuation byte or an invalid lead
// byte counts as 1.
uint8_t _lv_txt_encoded_size(const char *str) {
    uint8_t c = (uint8_t)str[0];
    if ((c & 0x80) == 0)
        return 1;
    if ((c & 0xE0) == 0xC0)
        return 2;
    if ((c & 0xF0) == 0xE0)
        return 3;
    if ((c & 0xF8) == 0xF0)
        return 4;
    return 1;
}

// Decodes the UTF-8 letter at *i and advances *i past it; invalid bytes decode as themselves.
uint32_t _lv_txt_encoded_next(const char *txt, uint32_t *i) {
    uint32_t i_tmp = 0;
    if (i == nullptr)
        i = &i_tmp;
    const uint8_t *s = (const uint8_t *)txt;
    uint32_t c = s[*i];
    if (c == 0)
        return 0;
    // True when the byte k after the lead is a continuation byte; the terminating 0 fails this
    // test, so the checks never read past the end of the string.
    auto cont = [&](uint32_t k) { return (s[*i + k] & 0xC0) == 0x80; };
    if ((c & 0x80) == 0) {
        (*i)++;
        return c;
    }
    if ((c & 0xE0) == 0xC0 && cont(1)) {
        // Example: bytes C3 A9 give (0x03 << 6) | 0x29 = 0xE9.
        uint32_t r = ((c & 0x1F) << 6) | (s[*i + 1] & 0x3F);
        *i += 2;
        return r;
    }
    if ((c & 0xF0) == 0xE0 && cont(1) && cont(2)) {
        uint32_t r = ((c & 0x0F) << 12) | ((s[*i + 1] & 0x3FU) << 6) | (s[*i + 2] & 0x3F);
        *i += 3;
        return r;
    }
    if ((c & 0xF8) == 0xF0 && cont(1) && cont(2) && cont(3)) {
        uint32_t r = ((c & 0x07) << 18) | ((s[*i + 1] & 0x3FU) << 12) | ((s[*i + 2] & 0x3FU) << 6) |
                     (s[*i + 3] & 0x3F);
        *i += 4;
        return r;
    }
    (*i)++;
    return c;
}

uint32_t _lv_txt_encoded_prev(const char *txt, uint32_t *i_start) {
    if (*i_start == 0)
        return 0;
    uint32_t i = *i_start;
    // Steps back over continuation bytes to the lead byte, stopping at index 0.
    do {
        i--;
    } while (i > 0 && ((uint8_t)txt[i] & 0xC0) == 0x80);
    uint32_t tmp = i;
    // Decodes forward on a copy so that *i_start ends on the letter's first byte.
    uint32_t letter = _lv_txt_encoded_next(txt, &tmp);
    *i_start = i;
    return letter;
}

// Counts letters, not bytes; each invalid byte counts as one letter.
uint32_t _lv_txt_get_encoded_length(const char *txt) {
    uint32_t len = 0, i = 0;
    while (txt[i] != '\0') {
        _lv_txt_encoded_next(txt, &i);
        len++;
    }
    return len;
}

}  // extern "C"
