// Display drivers: registration, resolution and rotation.
#include <cstdlib>
#include <cstring>
#include <vector>

#include "priv/obj.h"

namespace {

// Never destroyed: the UI thread may still run while the process exits.
std::vector<lv_disp_t *> &displays =
    *new std::vector<lv_disp_t *>;  // Newest first, as LVGL lists them
lv_disp_t *disp_def = nullptr;

}  // namespace

// Returns the vector's own storage, newest display first. Registering or removing a display may
// move it, so the pointer is only good until then.
lv_disp_t **lv_disp_list(uint32_t *cnt) {
    *cnt = (uint32_t)displays.size();
    return displays.data();
}

// Appends the screen at the end of the list.
void lv_disp_add_screen(lv_disp_t *disp, lv_obj_t *scr) {
    disp->screen_cnt++;
    disp->screens = (lv_obj_t **)std::realloc(disp->screens, disp->screen_cnt * sizeof(lv_obj_t *));
    disp->screens[disp->screen_cnt - 1] = scr;
}

// Drops only the first match. Display pointers equal to scr are cleared even when scr was not in
// the list.
void lv_disp_remove_screen(lv_disp_t *disp, lv_obj_t *scr) {
    for (uint32_t i = 0; i < disp->screen_cnt; i++) {
        if (disp->screens[i] != scr)
            continue;
        std::memmove(&disp->screens[i], &disp->screens[i + 1],
                     (disp->screen_cnt - i - 1) * sizeof(lv_obj_t *));
        disp->screen_cnt--;
        break;
    }
    if (disp->screen_cnt == 0) {
        std::free(disp->screens);
        disp->screens = nullptr;
    }
    if (disp->act_scr == scr)
        disp->act_scr = nullptr;
    if (disp->prev_scr == scr)
        disp->prev_scr = nullptr;
    if (disp->scr_to_load == scr)
        disp->scr_to_load = nullptr;
    if (disp->top_layer == scr)
        disp->top_layer = nullptr;
    if (disp->sys_layer == scr)
        disp->sys_layer = nullptr;
}

void lv_disp_deinit_all(void) {
    // Removes from the back, so the oldest display goes first.
    while (!displays.empty())
        lv_disp_remove(displays.back());
    disp_def = nullptr;
}

extern "C" {

void lv_disp_drv_init(lv_disp_drv_t *driver) {
    std::memset(driver, 0, sizeof(*driver));
    // Defaults to be overwritten by the caller. Physical resolutions of -1 mean the physical size
    // follows the logical one.
    driver->hor_res = 320;
    driver->ver_res = 240;
    driver->physical_hor_res = -1;
    driver->physical_ver_res = -1;
    driver->antialiasing = 1;
    driver->screen_transp = 0;
    driver->dpi = LV_DPI_DEF;
    driver->color_chroma_key = LV_COLOR_CHROMA_KEY;
    driver->draw_ctx_size = sizeof(lv_draw_ctx_t);
}

void lv_disp_draw_buf_init(lv_disp_draw_buf_t *draw_buf, void *buf1, void *buf2,
                           uint32_t size_in_px_cnt) {
    std::memset(draw_buf, 0, sizeof(*draw_buf));
    draw_buf->buf1 = buf1;
    draw_buf->buf2 = buf2;
    draw_buf->buf_act = buf1;
    draw_buf->size = size_in_px_cnt;
}

lv_disp_t *lv_disp_drv_register(lv_disp_drv_t *driver) {
    auto *disp = (lv_disp_t *)std::calloc(1, sizeof(lv_disp_t));
    // Inserted at the front, so lv_disp_get_next reaches the newest display first.
    displays.insert(displays.begin(), disp);
    if (driver->draw_ctx == nullptr)
        driver->draw_ctx = (lv_draw_ctx_t *)std::calloc(1, sizeof(lv_draw_ctx_t));
    disp->driver = driver;
    disp->inv_en_cnt = 1;

    // The screens below are created on this display: make it the default meanwhile.
    lv_disp_t *disp_def_tmp = disp_def;
    disp_def = disp;
    disp->refr_timer = lv_timer_create(_lv_disp_refr_timer, LV_DISP_DEF_REFR_PERIOD, disp);
    // Full refresh needs a buffer holding the whole screen. Example: a 320x240 display needs 76800
    // pixels, so a 32000-pixel buffer turns the flag off.
    if (driver->full_refresh &&
        driver->draw_buf->size < (uint32_t)driver->hor_res * (uint32_t)driver->ver_res)
        driver->full_refresh = 0;
    disp->bg_color = lv_color_white();
    disp->bg_opa = LV_OPA_COVER;

    // The first display to register sets up the default theme, and later ones share it.
    if (!lv_theme_default_is_inited())
        disp->theme = lv_theme_default_init(disp, lv_palette_main(LV_PALETTE_BLUE),
                                            lv_palette_main(LV_PALETTE_RED), LV_THEME_DEFAULT_DARK,
                                            LV_FONT_DEFAULT);
    else
        disp->theme = lv_theme_default_get();

    disp->act_scr = lv_obj_create(nullptr);
    disp->top_layer = lv_obj_create(nullptr);
    disp->sys_layer = lv_obj_create(nullptr);
    lv_obj_remove_style_all(disp->top_layer);
    lv_obj_remove_style_all(disp->sys_layer);
    lv_obj_clear_flag(disp->top_layer, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_clear_flag(disp->sys_layer, LV_OBJ_FLAG_CLICKABLE);
    lv_obj_set_scrollbar_mode(disp->top_layer, LV_SCROLLBAR_MODE_OFF);
    lv_obj_set_scrollbar_mode(disp->sys_layer, LV_SCROLLBAR_MODE_OFF);
    lv_obj_invalidate(disp->act_scr);

    // The first display registered becomes the default. A later one leaves the earlier default in
    // place.
    disp_def = disp_def_tmp ? disp_def_tmp : disp;
    lv_timer_ready(disp->refr_timer);  // Draw at the first timer run
    return disp;
}

void lv_disp_drv_update(lv_disp_t *disp, lv_disp_drv_t *new_drv) {
    disp->driver = new_drv;
    if (new_drv->draw_ctx == nullptr)
        new_drv->draw_ctx = (lv_draw_ctx_t *)std::calloc(1, sizeof(lv_draw_ctx_t));
    if (disp->driver->full_refresh &&
        disp->driver->draw_buf->size <
            (uint32_t)disp->driver->hor_res * (uint32_t)disp->driver->ver_res)
        disp->driver->full_refresh = 0;

    lv_coord_t w = lv_disp_get_hor_res(disp);
    lv_coord_t h = lv_disp_get_ver_res(disp);
    for (uint32_t i = 0; i < disp->screen_cnt; i++) {
        // Each screen is resized to the rotated resolution and gets SIZE_CHANGED with its old area
        // as the parameter.
        lv_area_t prev_coords = disp->screens[i]->coords;
        lv_area_set_width(&disp->screens[i]->coords, w);
        lv_area_set_height(&disp->screens[i]->coords, h);
        lv_event_send(disp->screens[i], LV_EVENT_SIZE_CHANGED, &prev_coords);
    }
    // The old invalid areas may lie outside the new resolution: redraw the active screen.
    std::memset(disp->inv_areas, 0, sizeof(disp->inv_areas));
    std::memset(disp->inv_area_joined, 0, sizeof(disp->inv_area_joined));
    disp->inv_p = 0;
    if (disp->act_scr)
        lv_obj_invalidate(disp->act_scr);
    if (disp->driver->drv_update_cb)
        disp->driver->drv_update_cb(disp->driver);
}

void lv_disp_remove(lv_disp_t *disp) {
    // Input devices bound to this display are detached, not deleted.
    for (lv_indev_t *indev = lv_indev_get_next(nullptr); indev; indev = lv_indev_get_next(indev))
        if (indev->driver->disp == disp)
            indev->driver->disp = nullptr;

    // Deleting screens must not touch the display's timers or other displays.
    lv_disp_t *def_tmp = disp_def;
    disp_def = disp;
    // The loop relies on each deletion removing its screen from the list and lowering screen_cnt.
    while (disp->screen_cnt > 0)
        lv_obj_del(disp->screens[disp->screen_cnt - 1]);
    // If the removed display was the default, the default is chosen again at the end from the
    // remaining displays.
    disp_def = def_tmp == disp ? nullptr : def_tmp;

    for (size_t i = 0; i < displays.size(); i++)
        if (displays[i] == disp) {
            displays.erase(displays.begin() + (long)i);
            break;
        }
    if (disp->refr_timer)
        lv_timer_del(disp->refr_timer);
    if (disp->driver->draw_ctx) {
        std::free(disp->driver->draw_ctx);
        disp->driver->draw_ctx = nullptr;
    }
    std::free(disp->screens);
    std::free(disp);
    if (disp_def == nullptr && !displays.empty())
        disp_def = displays.back();
}

void lv_disp_set_default(lv_disp_t *disp) {
    disp_def = disp;
}
lv_disp_t *lv_disp_get_default(void) {
    return disp_def;
}

lv_coord_t lv_disp_get_hor_res(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return 0;
    // At 90 and 270 degrees the driver's width and height swap. Example: a 320x240 driver rotated
    // by 90 reports a horizontal resolution of 240.
    switch (disp->driver->rotated) {
        case LV_DISP_ROT_90:
        case LV_DISP_ROT_270:
            return disp->driver->ver_res;
        default:
            return disp->driver->hor_res;
    }
}

lv_coord_t lv_disp_get_ver_res(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return 0;
    switch (disp->driver->rotated) {
        case LV_DISP_ROT_90:
        case LV_DISP_ROT_270:
            return disp->driver->hor_res;
        default:
            return disp->driver->ver_res;
    }
}

lv_coord_t lv_disp_get_physical_hor_res(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return 0;
    return disp->driver->physical_hor_res > 0 ? disp->driver->physical_hor_res
                                              : lv_disp_get_hor_res(disp);
}

lv_coord_t lv_disp_get_physical_ver_res(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return 0;
    return disp->driver->physical_ver_res > 0 ? disp->driver->physical_ver_res
                                              : lv_disp_get_ver_res(disp);
}

lv_coord_t lv_disp_get_offset_x(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    return disp ? disp->driver->offset_x : 0;
}

lv_coord_t lv_disp_get_offset_y(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    return disp ? disp->driver->offset_y : 0;
}

bool lv_disp_get_antialiasing(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    return disp ? disp->driver->antialiasing : false;
}

lv_coord_t lv_disp_get_dpi(const lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return LV_DPI_DEF;
    return (lv_coord_t)disp->driver->dpi;
}

void lv_disp_set_rotation(lv_disp_t *disp, lv_disp_rot_t rotation) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return;
    disp->driver->rotated = rotation;
    // Reapplies the same driver so that every screen is resized to the swapped resolution and the
    // display is redrawn.
    lv_disp_drv_update(disp, disp->driver);
}

lv_disp_rot_t lv_disp_get_rotation(lv_disp_t *disp) {
    if (disp == nullptr)
        disp = lv_disp_get_default();
    if (disp == nullptr)
        return LV_DISP_ROT_NONE;
    return (lv_disp_rot_t)disp->driver->rotated;
}

void lv_disp_flush_ready(lv_disp_drv_t *disp_drv) {
    // Clears both flags, so the refresh can use the buffer again.
    disp_drv->draw_buf->flushing = 0;
    disp_drv->draw_buf->flushing_last = 0;
}

bool lv_disp_flush_is_last(lv_disp_drv_t *disp_drv) {
    return disp_drv->draw_buf->flushing_last;
}

lv_disp_t *lv_disp_get_next(lv_disp_t *disp) {
    // nullptr starts the walk at the newest display. The last display, or one not in the list,
    // gives nullptr.
    if (disp == nullptr)
        return displays.empty() ? nullptr : displays[0];
    for (size_t i = 0; i + 1 < displays.size(); i++)
        if (displays[i] == disp)
            return displays[i + 1];
    return nullptr;
}

lv_disp_draw_buf_t *lv_disp_get_draw_buf(lv_disp_t *disp) {
    return disp->driver->draw_buf;
}

}  // extern "C"
