// The default (light) theme, attached to every new display. Only the styles of the
// object kinds this build has are made: screens, plain objects ("cards") and buttons.
// Shadows, colour filters and transitions of the full theme are left out.
#include <cstring>

#include "priv/obj.h"

namespace {

struct Styles {
    lv_style_t scr;
    lv_style_t card;
    lv_style_t btn;
    lv_style_t scrollbar;
    lv_style_t pressed;
    lv_style_t disabled;
    lv_style_t outline_primary;
};

Styles styles;
bool inited = false;
lv_theme_t theme;

void reset_all() {
    lv_style_reset(&styles.scr);
    lv_style_reset(&styles.card);
    lv_style_reset(&styles.btn);
    lv_style_reset(&styles.scrollbar);
    lv_style_reset(&styles.pressed);
    lv_style_reset(&styles.disabled);
    lv_style_reset(&styles.outline_primary);
}

void style_init() {
    lv_disp_t *d = theme.disp;
    const lv_coord_t radius = lv_disp_dpx(d, 8);
    const lv_coord_t pad_def = lv_disp_dpx(d, 16);
    const lv_coord_t pad_small = lv_disp_dpx(d, 10);
    const lv_color_t color_scr = lv_palette_lighten(LV_PALETTE_GREY, 4);
    const lv_color_t color_text = lv_palette_darken(LV_PALETTE_GREY, 4);
    const lv_color_t color_grey = lv_palette_lighten(LV_PALETTE_GREY, 2);

    reset_all();
    lv_style_set_bg_color(&styles.scrollbar, lv_palette_darken(LV_PALETTE_GREY, 2));
    lv_style_set_bg_opa(&styles.scrollbar, LV_OPA_40);
    lv_style_set_radius(&styles.scrollbar, LV_RADIUS_CIRCLE);
    lv_style_set_pad_right(&styles.scrollbar, lv_disp_dpx(d, 7));
    lv_style_set_pad_top(&styles.scrollbar, lv_disp_dpx(d, 7));
    lv_style_set_width(&styles.scrollbar, lv_disp_dpx(d, 5));

    lv_style_set_bg_opa(&styles.scr, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.scr, color_scr);
    lv_style_set_text_color(&styles.scr, color_text);
    lv_style_set_pad_row(&styles.scr, pad_small);
    lv_style_set_pad_column(&styles.scr, pad_small);

    lv_style_set_radius(&styles.card, radius);
    lv_style_set_bg_opa(&styles.card, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.card, lv_color_white());
    lv_style_set_border_color(&styles.card, color_grey);
    lv_style_set_border_width(&styles.card, lv_disp_dpx(d, 2));
    lv_style_set_border_post(&styles.card, true);
    lv_style_set_text_color(&styles.card, color_text);
    lv_style_set_pad_all(&styles.card, pad_def);
    lv_style_set_pad_row(&styles.card, pad_small);
    lv_style_set_pad_column(&styles.card, pad_small);

    lv_style_set_radius(&styles.btn, radius);
    lv_style_set_bg_opa(&styles.btn, LV_OPA_COVER);
    lv_style_set_bg_color(&styles.btn, theme.color_primary);
    lv_style_set_text_color(&styles.btn, lv_color_white());
    lv_style_set_pad_hor(&styles.btn, pad_def);
    lv_style_set_pad_ver(&styles.btn, pad_small);

    lv_style_set_bg_color(&styles.pressed, lv_palette_darken(LV_PALETTE_BLUE, 2));

    lv_style_set_bg_color(&styles.disabled, color_grey);

    lv_style_set_outline_color(&styles.outline_primary, theme.color_primary);
    lv_style_set_outline_width(&styles.outline_primary, lv_disp_dpx(d, 3));
    lv_style_set_outline_pad(&styles.outline_primary, lv_disp_dpx(d, 3));
    lv_style_set_outline_opa(&styles.outline_primary, LV_OPA_50);
}

void theme_apply(lv_theme_t *, lv_obj_t *obj) {
    if (lv_obj_get_parent(obj) == nullptr) {
        lv_obj_add_style(obj, &styles.scr, 0);
        lv_obj_add_style(obj, &styles.scrollbar, LV_PART_SCROLLBAR);
        return;
    }
    if (lv_obj_check_type(obj, &lv_obj_class)) {
        lv_obj_add_style(obj, &styles.card, 0);
        lv_obj_add_style(obj, &styles.scrollbar, LV_PART_SCROLLBAR);
    } else if (lv_obj_check_type(obj, &lv_btn_class)) {
        lv_obj_add_style(obj, &styles.btn, 0);
        lv_obj_add_style(obj, &styles.pressed, LV_STATE_PRESSED);
        lv_obj_add_style(obj, &styles.disabled, LV_STATE_DISABLED);
        lv_obj_add_style(obj, &styles.outline_primary, LV_STATE_FOCUS_KEY);
    }
}

}  // namespace

void lv_theme_default_deinit(void) {
    if (!inited)
        return;
    reset_all();
    inited = false;
}

extern "C" {

lv_theme_t *lv_theme_default_init(lv_disp_t *disp, lv_color_t color_primary,
                                  lv_color_t color_secondary, bool dark, const lv_font_t *font) {
    (void)dark;
    std::memset(&theme, 0, sizeof(theme));
    theme.disp = disp;
    theme.color_primary = color_primary;
    theme.color_secondary = color_secondary;
    theme.font_small = font;
    theme.font_normal = font;
    theme.font_large = font;
    theme.apply_cb = theme_apply;
    style_init();
    if (inited)
        lv_obj_report_style_change(nullptr);
    inited = true;
    return &theme;
}

lv_theme_t *lv_theme_default_get(void) {
    return inited ? &theme : nullptr;
}
bool lv_theme_default_is_inited(void) {
    return inited;
}

}  // extern "C"
