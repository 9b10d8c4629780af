/* The label widget. */
#ifndef LV_LABEL_H
#define LV_LABEL_H

#include "lv_obj.h"

#ifdef __cplusplus
extern "C" {
#endif

/* LV_LABEL_DOT_NUM is the number of dots used by the LV_LABEL_LONG_DOT mode. */
#define LV_LABEL_WAIT_CHAR_COUNT 3
#define LV_LABEL_DOT_NUM 3
/* 0xFFFF stands for a position at the end of the text, for example in lv_label_ins_text. */
#define LV_LABEL_POS_LAST 0xFFFF
#define LV_LABEL_TEXT_SELECTION_OFF LV_DRAW_LABEL_NO_TXT_SEL

enum {
    LV_LABEL_LONG_WRAP,
    LV_LABEL_LONG_DOT,
    LV_LABEL_LONG_SCROLL,
    LV_LABEL_LONG_SCROLL_CIRCULAR,
    LV_LABEL_LONG_CLIP,
};
typedef uint8_t lv_label_long_mode_t;

extern const lv_obj_class_t lv_label_class;

lv_obj_t *lv_label_create(lv_obj_t *parent);
void lv_label_set_text(lv_obj_t *obj, const char *text);
/* The GCC format attribute makes the compiler check the call as it would printf: argument 2 is the
   format string, and the checked variadic arguments start at argument 3. */
void lv_label_set_text_fmt(lv_obj_t *obj, const char *fmt, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;
/* Unlike lv_label_set_text, this call keeps the caller's pointer, so the string must stay alive
   and unchanged while the label uses it. */
void lv_label_set_text_static(lv_obj_t *obj, const char *text);
void lv_label_set_long_mode(lv_obj_t *obj, lv_label_long_mode_t long_mode);
void lv_label_set_recolor(lv_obj_t *obj, bool en);
char *lv_label_get_text(const lv_obj_t *obj);
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t *obj);
bool lv_label_get_recolor(const lv_obj_t *obj);
void lv_label_ins_text(lv_obj_t *obj, uint32_t pos, const char *txt);
void lv_label_cut_text(lv_obj_t *obj, uint32_t pos, uint32_t cnt);

#ifdef __cplusplus
}
#endif

#endif /* LV_LABEL_H */
