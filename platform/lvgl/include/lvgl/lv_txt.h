/* Text measuring and line breaking. */
#ifndef LV_TXT_H
#define LV_TXT_H

#include "lv_font.h"
#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LV_TXT_ENC_UTF8 1
#define LV_TXT_ENC_ASCII 2
#define LV_TXT_COLOR_CMD "#"
#define LV_TXT_ENC_UTF8 1

/* The flags are separate bits and can be ORed, for example 0x03 for recolor plus expand. */
enum {
    LV_TEXT_FLAG_NONE = 0x00,
    LV_TEXT_FLAG_RECOLOR = 0x01,
    LV_TEXT_FLAG_EXPAND = 0x02,
    LV_TEXT_FLAG_FIT = 0x04,
};
typedef uint8_t lv_text_flag_t;

/* _lv_txt_is_cmd takes this state through a non-const pointer, so it can change the state between
   calls on successive characters. */
enum {
    LV_TEXT_CMD_STATE_WAIT,
    LV_TEXT_CMD_STATE_PAR,
    LV_TEXT_CMD_STATE_IN,
};
typedef uint8_t lv_text_cmd_state_t;

void lv_txt_get_size(lv_point_t *size_res, const char *text, const lv_font_t *font,
                     lv_coord_t letter_space, lv_coord_t line_space, lv_coord_t max_width,
                     lv_text_flag_t flag);
/* used_width is an out parameter for the measured width, while the line result itself is returned
   as a uint32_t. */
uint32_t _lv_txt_get_next_line(const char *txt, const lv_font_t *font, lv_coord_t letter_space,
                               lv_coord_t max_width, lv_coord_t *used_width, lv_text_flag_t flag);
lv_coord_t lv_txt_get_width(const char *txt, uint32_t length, const lv_font_t *font,
                            lv_coord_t letter_space, lv_text_flag_t flag);
bool _lv_txt_is_cmd(lv_text_cmd_state_t *state, uint32_t c);
bool _lv_txt_is_break_char(uint32_t letter);

/* UTF-8 helpers. */
uint8_t _lv_txt_encoded_size(const char *txt);
/* The index is passed by pointer so the call can move it past the character it decodes. */
uint32_t _lv_txt_encoded_next(const char *txt, uint32_t *i);
uint32_t _lv_txt_encoded_prev(const char *txt, uint32_t *i_start);
uint32_t _lv_txt_get_encoded_length(const char *txt);

#ifdef __cplusplus
}
#endif

#endif /* LV_TXT_H */
