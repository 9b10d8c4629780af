// The label: text laid out in its content box, wrapping unless it sizes to its text.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "priv/obj.h"

namespace {

lv_label_t *as_label(const lv_obj_t *obj) {
    return (lv_label_t *)obj;
}

// Builds the text flags from the label's state. FIT is added only when the caller asks for it and
// the style width is content-sized with no layout setting the width. GET_SELF_SIZE passes false
// and instead measures with an unlimited width under the same condition.
lv_text_flag_t text_flags(const lv_obj_t *obj, bool fit) {
    lv_label_t *label = as_label(obj);
    lv_text_flag_t flag = LV_TEXT_FLAG_NONE;
    if (label->recolor)
        flag |= LV_TEXT_FLAG_RECOLOR;
    if (label->expand)
        flag |= LV_TEXT_FLAG_EXPAND;
    if (fit && lv_obj_get_style_width(obj, LV_PART_MAIN) == LV_SIZE_CONTENT && !obj->w_layout)
        flag |= LV_TEXT_FLAG_FIT;
    return flag;
}

// The text's size may have changed: let the layout resize the label, and redraw it.
void refr_text(lv_obj_t *obj) {
    // With no text there is nothing to measure. The offset goes back to 0 so new text draws from
    // its origin. lv_obj_refresh_self_size makes LVGL ask for the size again through
    // LV_EVENT_GET_SELF_SIZE.
    lv_label_t *label = as_label(obj);
    if (label->text == nullptr)
        return;
    label->offset.x = 0;
    label->offset.y = 0;
    lv_obj_refresh_self_size(obj);
    lv_obj_invalidate(obj);
}

void label_constructor(const lv_obj_class_t *, lv_obj_t *obj) {
    lv_label_t *label = as_label(obj);
    // These fields are cleared before the setters below run, because lv_label_set_text reads text
    // and static_txt to decide what to free.
    label->text = nullptr;
    label->static_txt = 0;
    label->recolor = 0;
    label->long_mode = LV_LABEL_LONG_WRAP;
    label->offset.x = 0;
    label->offset.y = 0;
    lv_obj_clear_flag(obj, LV_OBJ_FLAG_CLICKABLE);
    // This also sets expand. Its refr_text returns at once, because text is still null until the
    // next line allocates the default.
    lv_label_set_long_mode(obj, LV_LABEL_LONG_WRAP);
    lv_label_set_text(obj, "Text");
}

void label_destructor(const lv_obj_class_t *, lv_obj_t *obj) {
    lv_label_t *label = as_label(obj);
    // Static text belongs to the caller and is never freed.
    if (!label->static_txt)
        std::free(label->text);
    label->text = nullptr;
}

void draw_main(lv_obj_t *obj, lv_draw_ctx_t *draw_ctx) {
    lv_label_t *label = as_label(obj);
    lv_area_t txt_coords;
    lv_obj_get_content_coords(obj, &txt_coords);

    lv_draw_label_dsc_t dsc;
    lv_draw_label_dsc_init(&dsc);
    dsc.ofs_x = label->offset.x;
    dsc.ofs_y = label->offset.y;
    dsc.flag = text_flags(obj, true);
    lv_obj_init_draw_label_dsc(obj, LV_PART_MAIN, &dsc);
    // Text at or below LV_OPA_MIN is not drawn at all.
    if (dsc.opa <= LV_OPA_MIN)
        return;

    lv_area_t txt_clip;
    // txt_clip serves twice: an empty intersection skips drawing, and the scrolling modes below
    // use it as their clip area.
    if (!_lv_area_intersect(&txt_clip, &txt_coords, draw_ctx->clip_area))
        return;
    // In wrap mode the text box moves up by the scroll amount, and its bottom is stretched to the
    // object's bottom edge. For example, with a scroll top of 20 both edges move up 20, then y2 is
    // set back to coords.y2.
    if (label->long_mode == LV_LABEL_LONG_WRAP) {
        lv_area_move(&txt_coords, 0, (lv_coord_t)-lv_obj_get_scroll_top(obj));
        txt_coords.y2 = obj->coords.y2;
    }
    // Scrolling text stays inside the content box; otherwise glyphs may reach into the extra
    // draw area around the label (an overhanging last letter, a tall accent).
    if (label->long_mode == LV_LABEL_LONG_SCROLL ||
        label->long_mode == LV_LABEL_LONG_SCROLL_CIRCULAR) {
        const lv_area_t *clip_ori = draw_ctx->clip_area;
        draw_ctx->clip_area = &txt_clip;
        lv_draw_label(draw_ctx, &dsc, &txt_coords, label->text, nullptr);
        // The caller's clip pointer is restored because txt_clip is a local and draw_ctx outlives
        // this call.
        draw_ctx->clip_area = clip_ori;
    } else {
        lv_draw_label(draw_ctx, &dsc, &txt_coords, label->text, nullptr);
    }
}

void label_event(const lv_obj_class_t *class_p, lv_event_t *e) {
    // The base class handles every event first; any result other than LV_RES_OK ends handling
    // here.
    if (lv_obj_event_base(class_p, e) != LV_RES_OK)
        return;
    lv_event_code_t code = lv_event_get_code(e);
    lv_obj_t *obj = lv_event_get_current_target(e);
    lv_label_t *label = as_label(obj);
    switch (code) {
        // A new font, spacing or width can change the wrapping, so the text is measured again.
        case LV_EVENT_STYLE_CHANGED:
        case LV_EVENT_SIZE_CHANGED:
            refr_text(obj);
            break;
        case LV_EVENT_GET_SELF_SIZE: {
            const lv_font_t *font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
            lv_coord_t letter_space = lv_obj_get_style_text_letter_space(obj, LV_PART_MAIN);
            lv_coord_t line_space = lv_obj_get_style_text_line_space(obj, LV_PART_MAIN);
            // A content-sized label is as wide as its longest line; others wrap at their width.
            lv_coord_t w = lv_obj_get_content_width(obj);
            if (lv_obj_get_style_width(obj, LV_PART_MAIN) == LV_SIZE_CONTENT && !obj->w_layout)
                w = LV_COORD_MAX;
            lv_point_t size;
            lv_txt_get_size(&size, label->text, font, letter_space, line_space, w,
                            text_flags(obj, false));
            auto *self_size = (lv_point_t *)lv_event_get_param(e);
            // Taking the maximum keeps a larger size already put in the parameter.
            self_size->x = LV_MAX(self_size->x, size.x);
            self_size->y = LV_MAX(self_size->y, size.y);
            break;
        }
        case LV_EVENT_REFR_EXT_DRAW_SIZE: {
            // Room for glyphs that reach past their advance; a quarter of the line height.
            const lv_font_t *font = lv_obj_get_style_text_font(obj, LV_PART_MAIN);
            // For example, a line height of 20 gives 5 pixels of extra draw area.
            lv_event_set_ext_draw_size(e, (lv_coord_t)(lv_font_get_line_height(font) / 4));
            break;
        }
        case LV_EVENT_DRAW_MAIN:
            draw_main(obj, lv_event_get_draw_ctx(e));
            break;
        default:
            break;
    }
}

}  // namespace

extern "C" {

// Width and height both default to content size, so a new label fits its text until it is given a
// width.
const lv_obj_class_t lv_label_class = {
    .base_class = &lv_obj_class,
    .constructor_cb = label_constructor,
    .destructor_cb = label_destructor,
    .user_data = nullptr,
    .event_cb = label_event,
    .width_def = LV_SIZE_CONTENT,
    .height_def = LV_SIZE_CONTENT,
    .editable = LV_OBJ_CLASS_EDITABLE_INHERIT,
    .group_def = LV_OBJ_CLASS_GROUP_DEF_INHERIT,
    .instance_size = sizeof(lv_label_t),
};

lv_obj_t *lv_label_create(lv_obj_t *parent) {
    lv_obj_t *obj = lv_obj_class_create_obj(&lv_label_class, parent);
    lv_obj_class_init_obj(obj);
    return obj;
}

void lv_label_set_text(lv_obj_t *obj, const char *text) {
    lv_label_t *label = as_label(obj);
    lv_obj_invalidate(obj);
    if (text == nullptr)
        text = label->text;  // Re-measure the current text
    if (text == nullptr)
        return;
    // A copy is made when the pointer differs from the current text, or when the current text is
    // static, which turns it into an owned buffer. The copy is made before the old buffer is
    // freed, so text that points into the old buffer is read while it is still valid.
    if (label->text != text || label->static_txt) {
        size_t len = std::strlen(text) + 1;
        char *copy = (char *)std::malloc(len);
        std::memcpy(copy, text, len);
        if (label->text && !label->static_txt)
            std::free(label->text);
        label->text = copy;
        label->static_txt = 0;
    }
    refr_text(obj);
}

void lv_label_set_text_fmt(lv_obj_t *obj, const char *fmt, ...) {
    va_list args;
    va_start(args, fmt);
    va_list args2;
    va_copy(args2, args);
    // This first pass only measures, with a null buffer. The first pass uses up args, so the
    // second pass formats from the copy args2. On a negative result the label is left unchanged.
    int len = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    if (len < 0) {
        va_end(args2);
        return;
    }
    char *text = (char *)std::malloc((size_t)len + 1);
    std::vsnprintf(text, (size_t)len + 1, fmt, args2);
    va_end(args2);
    lv_label_t *label = as_label(obj);
    lv_obj_invalidate(obj);
    if (label->text && !label->static_txt)
        std::free(label->text);
    label->text = text;
    label->static_txt = 0;
    refr_text(obj);
}

void lv_label_set_text_static(lv_obj_t *obj, const char *text) {
    lv_label_t *label = as_label(obj);
    lv_obj_invalidate(obj);
    if (label->text && !label->static_txt)
        std::free(label->text);
    if (text) {
        // The caller's string is stored without a copy. It must stay valid and unchanged while the
        // label shows it.
        label->text = (char *)text;
        label->static_txt = 1;
    }
    refr_text(obj);
}

// Dots and scrolling are not animated in this build: those modes clip instead.
void lv_label_set_long_mode(lv_obj_t *obj, lv_label_long_mode_t long_mode) {
    lv_label_t *label = as_label(obj);
    label->long_mode = long_mode;
    // EXPAND makes text measuring ignore the width, so scroll and clip keep lines unwrapped and
    // the content box clips them. DOT stays unexpanded and wraps like WRAP.
    label->expand = (long_mode == LV_LABEL_LONG_SCROLL ||
                     long_mode == LV_LABEL_LONG_SCROLL_CIRCULAR || long_mode == LV_LABEL_LONG_CLIP)
                        ? 1
                        : 0;
    refr_text(obj);
}

void lv_label_set_recolor(lv_obj_t *obj, bool en) {
    lv_label_t *label = as_label(obj);
    // An unchanged setting skips the re-measure and redraw.
    if (label->recolor == en)
        return;
    label->recolor = en ? 1 : 0;
    refr_text(obj);
}

char *lv_label_get_text(const lv_obj_t *obj) {
    // Returns the label's own buffer when it owns one, or the caller's string after
    // lv_label_set_text_static.
    return as_label(obj)->text;
}
lv_label_long_mode_t lv_label_get_long_mode(const lv_obj_t *obj) {
    return as_label(obj)->long_mode;
}
bool lv_label_get_recolor(const lv_obj_t *obj) {
    return as_label(obj)->recolor;
}

void lv_label_ins_text(lv_obj_t *obj, uint32_t pos, const char *txt) {
    lv_label_t *label = as_label(obj);
    if (txt == nullptr || label->text == nullptr)
        return;
    size_t old_len = std::strlen(label->text), ins_len = std::strlen(txt);
    // `pos` counts letters; find its byte offset.
    uint32_t byte_pos = 0, letters = 0;
    if (pos == LV_LABEL_POS_LAST) {
        byte_pos = (uint32_t)old_len;
    } else {
        // pos counts letters. For example, with UTF-8 text "aéb" and pos 2, byte_pos becomes 3. A
        // pos past the end stops at the terminator, so the text is appended.
        while (letters < pos && label->text[byte_pos] != '\0') {
            _lv_txt_encoded_next(label->text, &byte_pos);
            letters++;
        }
    }
    char *n = (char *)std::malloc(old_len + ins_len + 1);
    std::memcpy(n, label->text, byte_pos);
    std::memcpy(n + byte_pos, txt, ins_len);
    // The +1 copies the terminator along with the tail.
    std::memcpy(n + byte_pos + ins_len, label->text + byte_pos, old_len - byte_pos + 1);
    // n differs from label->text, so lv_label_set_text copies it, and the temporary buffer can be
    // freed afterwards.
    lv_label_set_text(obj, n);
    std::free(n);
}

void lv_label_cut_text(lv_obj_t *obj, uint32_t pos, uint32_t cnt) {
    lv_label_t *label = as_label(obj);
    if (label->text == nullptr)
        return;
    uint32_t start = 0, letters = 0;
    // Both pos and cnt are clamped at the end of the text. For example, "hello" with pos 1 and cnt
    // 3 gives start 1, end 4 and the result "ho".
    while (letters < pos && label->text[start] != '\0') {
        _lv_txt_encoded_next(label->text, &start);
        letters++;
    }
    uint32_t end = start;
    for (uint32_t i = 0; i < cnt && label->text[end] != '\0'; i++)
        _lv_txt_encoded_next(label->text, &end);
    size_t len = std::strlen(label->text);
    char *n = (char *)std::malloc(len + 1);
    std::memcpy(n, label->text, start);
    // This copies the tail after the cut, including the terminator.
    std::memcpy(n + start, label->text + end, len - end + 1);
    lv_label_set_text(obj, n);
    std::free(n);
}

}  // extern "C"
