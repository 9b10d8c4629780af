// Remote screen calls: the device manager drives named screen objects.
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ctrl.h"
#include "ctrl_handlers.h"
#include "json.h"
#include "lvgl.h"
#include "screen.h"

static void handle_rotation(int seq, const char *buf, int len) {
    char *text = nullptr;
    json_scanf(buf, len, "{params: {rotation: %Q}}", &text);
    if (text == nullptr) {
        write_json_error(ctrl_client_fd, seq, "missing rotation parameter", 0);
        return;
    }
    int rotation = -1;
    if (strcmp(text, "90") == 0) {
        rotation = LV_DISP_ROT_90;
    } else if (strcmp(text, "270") == 0) {
        rotation = LV_DISP_ROT_270;
    }
    free(text);
    if (rotation < 0) {
        write_json_error(ctrl_client_fd, seq, "illegal rotation value", 0);
        return;
    }
    lvgl_lock();
    lv_disp_set_rotation(nullptr, (lv_disp_rot_t)rotation);
    lvgl_unlock();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

// The registries do not record what kind an object is, so the kind is asked of
// the toolkit: a label or image operation on another kind of object would
// read its data as the wrong type.
static bool is_screen(lv_obj_t *obj) {
    return lv_obj_get_parent(obj) == nullptr;
}

// The methods below run with the toolkit lock held, from the object lookup to
// the last toolkit call, and return the error message of their reply, or
// nullptr for the success reply. The reply itself is written once the lock is
// released: a write may wait on a slow device manager, the UI thread must not.
static const char *load_screen(lv_obj_t *obj) {
    if (!is_screen(obj)) {
        return "object is not a screen";
    }
    if (obj != lv_scr_act()) {
        lv_scr_load(obj);
    }
    return nullptr;
}

static const char *set_label_text(lv_obj_t *obj, const char *buf, int len) {
    char *text = nullptr;
    json_scanf(buf, len, "{params: {text: %Q}}", &text);
    if (text == nullptr) {
        return "missing text parameter";
    }
    const char *error = nullptr;
    if (lv_obj_check_type(obj, &lv_label_class)) {
        lv_label_set_text(obj, text);
    } else {
        error = "object is not a label";
    }
    free(text);
    return error;
}

static const char *set_image_source(lv_obj_t *obj, const char *buf, int len) {
    char *name = nullptr;
    json_scanf(buf, len, "{params: {src: %Q}}", &name);
    if (name == nullptr) {
        return "missing src parameter";
    }
    const lv_img_dsc_t *image = ui_get_image(name);
    free(name);
    if (image == nullptr) {
        return "image source not found";
    }
    if (!lv_obj_check_type(obj, &lv_img_class)) {
        return "object is not an image";
    }
    lv_img_set_src(obj, image);
    return nullptr;
}

static const char *set_user_state(lv_obj_t *obj, const char *buf, int len) {
    char *text = nullptr;
    json_scanf(buf, len, "{params: {state: %Q}}", &text);
    if (text == nullptr) {
        return "missing state parameter";
    }
    lv_state_t state = 0;
    if (strcmp(text, "LV_STATE_USER_1") == 0) {
        state = LV_STATE_USER_1;
    } else if (strcmp(text, "LV_STATE_USER_2") == 0) {
        state = LV_STATE_USER_2;
    }
    free(text);
    lv_obj_add_state(obj, LV_STATE_USER_1);
    lv_obj_clear_state(obj, LV_STATE_USER_1 | LV_STATE_USER_2);
    lv_obj_add_state(obj, state);
    return nullptr;
}

void handle_lvgl_call(int seq, const char *method, const char *buf, int len) {
    if (strcmp(method, "lv_disp_set_rotation") == 0) {
        handle_rotation(seq, buf, len);
        return;
    }
    char *name = nullptr;
    json_scanf(buf, len, "{params: {obj: %Q}}", &name);
    if (name == nullptr) {
        printf("handle_lvgl_call: No object name provided for method %s\n", method);
        return;
    }
    bool reply = true;
    const char *error = nullptr;
    lvgl_lock();
    lv_obj_t *obj = ui_get_obj(name);
    if (obj == nullptr) {
        error = "object not found";
    } else if (strcmp(method, "lv_scr_load") == 0) {
        error = load_screen(obj);
    } else if (strcmp(method, "lv_label_set_text") == 0) {
        error = set_label_text(obj, buf, len);
    } else if (strcmp(method, "lv_img_set_src") == 0) {
        error = set_image_source(obj, buf, len);
    } else if (strcmp(method, "lv_obj_set_state") == 0) {
        error = set_user_state(obj, buf, len);
    } else {
        reply = false;
    }
    lvgl_unlock();
    free(name);
    if (!reply) {
        return;
    }
    if (error != nullptr) {
        write_json_error(ctrl_client_fd, seq, error, 0);
    } else {
        write_json(ctrl_client_fd, "{seq: %d}", seq);
    }
}
