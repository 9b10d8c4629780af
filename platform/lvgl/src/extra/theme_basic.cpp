// The basic theme: grey screens, white plain objects and grey buttons; no padding,
// radius, border, font or state styles.
#include <cstring>

#include "priv/obj.h"

namespace {

struct Styles {
    lv_style_t scr;
    lv_style_t transp;
    lv_style_t white;
    lv_style_t light;
    lv_style_t dark;
    lv_style_t dim;
    lv_style_t scrollbar;
};

Styles styles;
bool inited = false;
lv_theme_t theme;

void reset_all() {
    lv_style_reset(&styles.scr);
    lv_style_reset(&styles.transp);
    lv_style_reset(&styles.white);
    lv_style_reset(&styles.light);
    lv_style_reset(&styles.dark);
    lv_style_reset(&styles.dim);
    lv_style_reset(&styles.scrollbar);
}

void style_init() {
    const lv_color_t color_scr = lv_palette_lighten(LV_PALETTE_GREY, 4);
    const lv_color_t color_white = lv_color_white();
    const lv_color_t color_light = lv_palette_lighten(LV_PALETTE_GREY, 2);
    const lv_color_t color_dark = lv_palette_main(LV_PALETTE_GREY);
    const lv_color_t color_dim = lv_palette_darken(LV_PALETTE_GREY, 2);

    reset_all();
    lv_style_set_bg_opa(&styles.scrollbar, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.scrollbar, color_dark);
    lv_style_set_width(&styles.scrollbar, lv_disp_dpx(theme.disp, 2));

    lv_style_set_bg_opa(&styles.scr, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.scr, color_scr);
    lv_style_set_text_color(&styles.scr, color_dim);

    lv_style_set_bg_opa(&styles.transp, LV_OPA_TRANSP);

    lv_style_set_bg_opa(&styles.white, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.white, color_white);
    lv_style_set_line_width(&styles.white, 1);
    lv_style_set_line_color(&styles.white, color_white);
    lv_style_set_arc_width(&styles.white, 2);
    lv_style_set_arc_color(&styles.white, color_white);

    lv_style_set_bg_opa(&styles.light, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.light, color_light);
    lv_style_set_line_width(&styles.light, 1);
    lv_style_set_line_color(&styles.light, color_light);
    lv_style_set_arc_width(&styles.light, 2);
    lv_style_set_arc_color(&styles.light, color_light);

    lv_style_set_bg_opa(&styles.dark, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.dark, color_dark);
    lv_style_set_line_width(&styles.dark, 1);
    lv_style_set_line_color(&styles.dark, color_dark);
    lv_style_set_arc_width(&styles.dark, 2);
    lv_style_set_arc_color(&styles.dark, color_dark);

    lv_style_set_bg_opa(&styles.dim, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.dim, color_dim);
    lv_style_set_line_width(&styles.dim, 1);
    lv_style_set_line_color(&styles.dim, color_dim);
    lv_style_set_arc_width(&styles.dim, 2);
    lv_style_set_arc_color(&styles.dim, color_dim);
}

void theme_apply(lv_theme_t *, lv_obj_t *obj) {
    if (lv_obj_get_parent(obj) == nullptr) {
        lv_obj_add_style(obj, &styles.scr, 0);
        lv_obj_add_style(obj, &styles.scrollbar, LV_PART_SCROLLBAR);
        return;
    }
    if (lv_obj_check_type(obj, &lv_obj_class)) {
        lv_obj_add_style(obj, &styles.white, 0);
        lv_obj_add_style(obj, &styles.scrollbar, LV_PART_SCROLLBAR);
    } else if (lv_obj_check_type(obj, &lv_btn_class)) {
        lv_obj_add_style(obj, &styles.dark, 0);
    }
}

}  // namespace

void lv_theme_basic_deinit(void) {
    if (!inited)
        return;
    reset_all();
    inited = false;
}

extern "C" {

lv_theme_t *lv_theme_basic_init(lv_disp_t *disp) {
    std::memset(&theme, 0, sizeof(theme));
    theme.disp = disp;
    theme.font_small = LV_FONT_DEFAULT;
    theme.font_normal = LV_FONT_DEFAULT;
    theme.font_large = LV_FONT_DEFAULT;
    theme.apply_cb = theme_apply;
    style_init();
    // Objects already using these styles pick up the new values.
    if (inited)
        lv_obj_report_style_change(nullptr);
    inited = true;
    return &theme;
}

bool lv_theme_basic_is_inited(void) {
    return inited;
}

}  // extern "C"
