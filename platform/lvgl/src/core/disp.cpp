// Screens of a display: the active screen, loading with and without animation, layers.
#include "priv/obj.h"

namespace {

// Matches the five types in which only the old screen moves or fades while the new one stays
// still. For these the old screen must be drawn above the new one, so lv_scr_load_anim copies the
// result into draw_prev_over_act.
bool is_out_anim(lv_scr_load_anim_t a) {
    return a == LV_SCR_LOAD_ANIM_FADE_OUT || a == LV_SCR_LOAD_ANIM_OUT_LEFT ||
           a == LV_SCR_LOAD_ANIM_OUT_RIGHT || a == LV_SCR_LOAD_ANIM_OUT_TOP ||
           a == LV_SCR_LOAD_ANIM_OUT_BOTTOM;
}

// Switches screens at once. Events go in this order: UNLOAD_START to the old screen, LOAD_START to
// the new one, then the switch, then LOADED to the new screen and UNLOADED to the old one. Any
// pending load is cleared.
void scr_load_internal(lv_obj_t *scr) {
    lv_disp_t *d = lv_obj_get_disp(scr);
    if (!d)
        return;
    lv_obj_t *old_scr = d->act_scr;
    if (d->act_scr)
        lv_event_send(old_scr, LV_EVENT_SCREEN_UNLOAD_START, nullptr);
    // act_scr is still the old screen here, so both START events are skipped when the display had
    // no screen before. The two later tests see the new screen instead.
    if (d->act_scr)
        lv_event_send(scr, LV_EVENT_SCREEN_LOAD_START, nullptr);
    d->act_scr = scr;
    d->scr_to_load = nullptr;
    if (d->act_scr)
        lv_event_send(scr, LV_EVENT_SCREEN_LOADED, nullptr);
    if (d->act_scr)
        lv_event_send(old_scr, LV_EVENT_SCREEN_UNLOADED, nullptr);
    lv_obj_invalidate(scr);
}

// First animation step: the new screen becomes active, the old one is drawn as previous.
void scr_load_anim_start(lv_anim_t *a) {
    // Runs as the start callback of the new screen's animation, so only after the delay has
    // passed. Until then the old screen stays active. From here on prev_scr keeps the old screen
    // for drawing and for scr_anim_ready.
    lv_disp_t *d = lv_obj_get_disp((lv_obj_t *)a->var);
    d->prev_scr = lv_scr_act();
    d->act_scr = (lv_obj_t *)a->var;
    lv_event_send(d->act_scr, LV_EVENT_SCREEN_LOAD_START, nullptr);
}

// Animation exec callbacks. Each writes a local style or position on the screen. lv_scr_load_anim
// and scr_anim_ready remove the opacity again.
void opa_scale_anim(void *obj, int32_t v) {
    lv_obj_set_style_opa((lv_obj_t *)obj, (lv_opa_t)v, 0);
}
void set_x_anim(void *obj, int32_t v) {
    lv_obj_set_x((lv_obj_t *)obj, (lv_coord_t)v);
}
void set_y_anim(void *obj, int32_t v) {
    lv_obj_set_y((lv_obj_t *)obj, (lv_coord_t)v);
}

// Ready callback of the new screen's animation only; the old screen's animation has none. It ends
// the transition by sending LOADED and UNLOADED and deleting the old screen when auto delete was
// asked for. It then clears every transition field.
void scr_anim_ready(lv_anim_t *a) {
    lv_disp_t *d = lv_obj_get_disp((lv_obj_t *)a->var);
    lv_event_send(d->act_scr, LV_EVENT_SCREEN_LOADED, nullptr);
    lv_event_send(d->prev_scr, LV_EVENT_SCREEN_UNLOADED, nullptr);
    if (d->prev_scr && d->del_prev)
        lv_obj_del(d->prev_scr);
    d->prev_scr = nullptr;
    d->draw_prev_over_act = false;
    d->scr_to_load = nullptr;
    // A fade-in leaves a local opacity on the new screen. Removing it lets the screen's styles
    // decide again.
    lv_obj_remove_local_style_prop((lv_obj_t *)a->var, LV_STYLE_OPA, 0);
    lv_obj_invalidate(d->act_scr);
}

}  // namespace

extern "C" {

// Like the other getters here, a null display means the default one. With no display at all it
// returns nullptr.
lv_obj_t *lv_disp_get_scr_act(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->act_scr : nullptr;
}

lv_obj_t *lv_disp_get_scr_prev(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->prev_scr : nullptr;
}

// Zero time and zero delay take the immediate path of lv_scr_load_anim, and the old screen is
// kept.
void lv_disp_load_scr(lv_obj_t *scr) {
    lv_scr_load_anim(scr, LV_SCR_LOAD_ANIM_NONE, 0, 0, false);
}

lv_obj_t *lv_disp_get_layer_top(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->top_layer : nullptr;
}

lv_obj_t *lv_disp_get_layer_sys(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->sys_layer : nullptr;
}

void lv_disp_set_theme(lv_disp_t *disp, lv_theme_t *th) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp)
        return;
    // The theme is stored in every case. Only the first screen is restyled, and only under the
    // check below; the top and system layers never are.
    disp->theme = th;
    // A display still as registered gets its first screen restyled; nothing else changes.
    if (disp->screen_cnt == 3 && lv_obj_get_child_cnt(disp->screens[0]) == 0 &&
        lv_obj_get_child_cnt(disp->screens[1]) == 0 && lv_obj_get_child_cnt(disp->screens[2]) == 0)
        lv_theme_apply(disp->screens[0]);
}

lv_theme_t *lv_disp_get_theme(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->theme : nullptr;
}

void lv_disp_set_bg_color(lv_disp_t *disp, lv_color_t color) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp)
        return;
    disp->bg_color = color;
    // Invalidates the whole display in rotated coordinates. For 320x240 the area is {0, 0, 319,
    // 239}.
    lv_area_t a = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(disp) - 1),
                   (lv_coord_t)(lv_disp_get_ver_res(disp) - 1)};
    _lv_inv_area(disp, &a);
}

void lv_disp_set_bg_image(lv_disp_t *disp, const void *img_src) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp)
        return;
    disp->bg_img = img_src;
    lv_area_t a = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(disp) - 1),
                   (lv_coord_t)(lv_disp_get_ver_res(disp) - 1)};
    _lv_inv_area(disp, &a);
}

void lv_disp_set_bg_opa(lv_disp_t *disp, lv_opa_t opa) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp)
        return;
    disp->bg_opa = opa;
    lv_area_t a = {0, 0, (lv_coord_t)(lv_disp_get_hor_res(disp) - 1),
                   (lv_coord_t)(lv_disp_get_ver_res(disp) - 1)};
    _lv_inv_area(disp, &a);
}

void lv_scr_load_anim(lv_obj_t *new_scr, lv_scr_load_anim_t anim_type, uint32_t time,
                      uint32_t delay, bool auto_del) {
    lv_disp_t *d = lv_obj_get_disp(new_scr);
    if (!d)
        return;
    lv_obj_t *act_scr = d->act_scr;
    // Loading the active screen, or the screen already being loaded, does nothing.
    if (act_scr == new_scr || d->scr_to_load == new_scr)
        return;

    // A load still animating is finished at once, as if its animation had ended.
    if (d->scr_to_load) {
        lv_obj_t *pending = d->scr_to_load;
        // Once the start callback has run, the old screen sits in prev_scr. While the delay is
        // still running it is still act_scr.
        lv_obj_t *old = d->prev_scr ? d->prev_scr : d->act_scr;
        lv_anim_del(pending, nullptr);
        if (old && old != pending)
            lv_anim_del(old, nullptr);
        lv_obj_set_pos(pending, 0, 0);
        lv_obj_remove_local_style_prop(pending, LV_STYLE_OPA, 0);
        d->act_scr = pending;
        d->prev_scr = nullptr;
        d->scr_to_load = nullptr;
        d->draw_prev_over_act = false;
        lv_event_send(pending, LV_EVENT_SCREEN_LOADED, nullptr);
        if (old && old != pending) {
            lv_event_send(old, LV_EVENT_SCREEN_UNLOADED, nullptr);
            if (d->del_prev)
                lv_obj_del(old);
        }
        lv_obj_invalidate(pending);
        act_scr = pending;
        if (act_scr == new_scr)
            return;
    }
    // Marked as pending first, so a call from an event handler sent below returns at once through
    // the check above.
    d->scr_to_load = new_scr;

    // An old screen that is still kept and was marked for auto delete is deleted now, before
    // del_prev is overwritten for this load.
    if (d->prev_scr && d->del_prev) {
        lv_obj_del(d->prev_scr);
        d->prev_scr = nullptr;
    }
    d->draw_prev_over_act = is_out_anim(anim_type);
    d->del_prev = auto_del;

    // Stops any animation on both screens and puts them back at the origin with their styled
    // opacity. Each transition then starts from the same state, whatever an earlier one left.
    lv_anim_del(new_scr, nullptr);
    if (act_scr)
        lv_anim_del(act_scr, nullptr);
    lv_obj_set_pos(new_scr, 0, 0);
    lv_obj_remove_local_style_prop(new_scr, LV_STYLE_OPA, 0);
    if (act_scr) {
        lv_obj_set_pos(act_scr, 0, 0);
        lv_obj_remove_local_style_prop(act_scr, LV_STYLE_OPA, 0);
    }

    // With no time and no delay the switch is immediate. auto_del then deletes the old screen
    // right after the UNLOADED event.
    if (time == 0 && delay == 0) {
        scr_load_internal(new_scr);
        if (auto_del && act_scr)
            lv_obj_del(act_scr);
        return;
    }

    lv_anim_t a_new;
    lv_anim_init(&a_new);
    lv_anim_set_var(&a_new, new_scr);
    lv_anim_set_start_cb(&a_new, scr_load_anim_start);
    lv_anim_set_ready_cb(&a_new, scr_anim_ready);
    lv_anim_set_time(&a_new, time);
    lv_anim_set_delay(&a_new, delay);

    lv_anim_t a_old;
    lv_anim_init(&a_old);
    // This is the same screen as act_scr here, which may be nullptr when the display had no screen
    // yet.
    lv_anim_set_var(&a_old, d->act_scr);
    lv_anim_set_time(&a_old, time);
    lv_anim_set_delay(&a_old, delay);

    // Values follow the rotated resolution. Example with MOVE_LEFT on a 320-wide display: the new
    // screen goes from x=320 to 0 while the old one goes from 0 to -320.
    lv_coord_t hor = lv_disp_get_hor_res(d), ver = lv_disp_get_ver_res(d);
    // OVER types move only the new screen over the old one. MOVE types move both screens. OUT
    // types move only the old screen away. FADE types change the opacity of one screen.
    switch (anim_type) {
        case LV_SCR_LOAD_ANIM_NONE:
            // A dummy animation carries the delay.
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, 0, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_LEFT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, hor, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_RIGHT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, -hor, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_TOP:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, ver, 0);
            break;
        case LV_SCR_LOAD_ANIM_OVER_BOTTOM:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, -ver, 0);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_LEFT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, hor, 0);
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, -hor);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_RIGHT:
            lv_anim_set_exec_cb(&a_new, set_x_anim);
            lv_anim_set_values(&a_new, -hor, 0);
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, hor);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_TOP:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, ver, 0);
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, -ver);
            break;
        case LV_SCR_LOAD_ANIM_MOVE_BOTTOM:
            lv_anim_set_exec_cb(&a_new, set_y_anim);
            lv_anim_set_values(&a_new, -ver, 0);
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, ver);
            break;
        case LV_SCR_LOAD_ANIM_FADE_IN:
            lv_anim_set_exec_cb(&a_new, opa_scale_anim);
            lv_anim_set_values(&a_new, LV_OPA_TRANSP, LV_OPA_COVER);
            break;
        case LV_SCR_LOAD_ANIM_FADE_OUT:
            lv_anim_set_exec_cb(&a_old, opa_scale_anim);
            lv_anim_set_values(&a_old, LV_OPA_COVER, LV_OPA_TRANSP);
            break;
        case LV_SCR_LOAD_ANIM_OUT_LEFT:
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, -hor);
            break;
        case LV_SCR_LOAD_ANIM_OUT_RIGHT:
            lv_anim_set_exec_cb(&a_old, set_x_anim);
            lv_anim_set_values(&a_old, 0, hor);
            break;
        case LV_SCR_LOAD_ANIM_OUT_TOP:
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, -ver);
            break;
        case LV_SCR_LOAD_ANIM_OUT_BOTTOM:
            lv_anim_set_exec_cb(&a_old, set_y_anim);
            lv_anim_set_values(&a_old, 0, ver);
            break;
    }
    // UNLOAD_START reaches the old screen at once, before the delay. LOAD_START reaches the new
    // screen only from the start callback.
    if (act_scr)
        lv_event_send(act_scr, LV_EVENT_SCREEN_UNLOAD_START, nullptr);
    lv_anim_start(&a_new);
    lv_anim_start(&a_old);
}

// For one display this is the time since its last activity. For nullptr it is the smallest such
// time over all displays, or UINT32_MAX when none is registered.
uint32_t lv_disp_get_inactive_time(const lv_disp_t *disp) {
    if (disp)
        return lv_tick_elaps(disp->last_activity_time);
    uint32_t t = UINT32_MAX;
    for (lv_disp_t *d = lv_disp_get_next(nullptr); d; d = lv_disp_get_next(d))
        t = LV_MIN(t, lv_tick_elaps(d->last_activity_time));
    return t;
}

void lv_disp_trig_activity(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    if (disp)
        disp->last_activity_time = lv_tick_get();
}

void lv_disp_clean_dcache(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    // Does nothing unless the driver provides a cache-clean callback.
    if (disp && disp->driver->clean_dcache_cb)
        disp->driver->clean_dcache_cb(disp->driver);
}

void lv_disp_enable_invalidation(lv_disp_t *disp, bool en) {
    if (!disp)
        disp = lv_disp_get_default();
    if (!disp)
        return;
    // A counter, not a flag, starting at 1 at registration. Example: two disables and one enable
    // leave 1-2+1 = 0, so invalidation is still off.
    disp->inv_en_cnt += en ? 1 : -1;
}

bool lv_disp_is_invalidation_enabled(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp && disp->inv_en_cnt > 0;
}

lv_timer_t *_lv_disp_get_refr_timer(lv_disp_t *disp) {
    if (!disp)
        disp = lv_disp_get_default();
    return disp ? disp->refr_timer : nullptr;
}

}  // extern "C"
