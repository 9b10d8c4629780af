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
        write_json_error(ctrl_client_fd, seq, "missing rotation parameter");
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
        write_json_error(ctrl_client_fd, seq, "illegal rotation value");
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

static void load_screen(int seq, lv_obj_t *obj) {
    if (!is_screen(obj)) {
        write_json_error(ctrl_client_fd, seq, "object is not a screen");
        return;
    }
    lvgl_lock();
    if (obj != lv_scr_act()) {
        lv_scr_load(obj);
    }
    lvgl_unlock();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

static void set_label_text(int seq, lv_obj_t *obj, const char *buf, int len) {
    char *text = nullptr;
    json_scanf(buf, len, "{params: {text: %Q}}", &text);
    if (text == nullptr) {
        write_json_error(ctrl_client_fd, seq, "missing text parameter");
        return;
    }
    if (!lv_obj_check_type(obj, &lv_label_class)) {
        free(text);
        write_json_error(ctrl_client_fd, seq, "object is not a label");
        return;
    }
    lvgl_lock();
    lv_label_set_text(obj, text);
    lvgl_unlock();
    free(text);
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

static void set_image_source(int seq, lv_obj_t *obj, const char *buf, int len) {
    char *name = nullptr;
    json_scanf(buf, len, "{params: {src: %Q}}", &name);
    if (name == nullptr) {
        write_json_error(ctrl_client_fd, seq, "missing src parameter");
        return;
    }
    const lv_img_dsc_t *image = ui_get_image(name);
    free(name);
    if (image == nullptr) {
        write_json_error(ctrl_client_fd, seq, "image source not found");
        return;
    }
    if (!lv_obj_check_type(obj, &lv_img_class)) {
        write_json_error(ctrl_client_fd, seq, "object is not an image");
        return;
    }
    lvgl_lock();
    lv_img_set_src(obj, image);
    lvgl_unlock();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
}

static void set_user_state(int seq, lv_obj_t *obj, const char *buf, int len) {
    char *text = nullptr;
    json_scanf(buf, len, "{params: {state: %Q}}", &text);
    if (text == nullptr) {
        write_json_error(ctrl_client_fd, seq, "missing state parameter");
        return;
    }
    lv_state_t state = 0;
    if (strcmp(text, "LV_STATE_USER_1") == 0) {
        state = LV_STATE_USER_1;
    } else if (strcmp(text, "LV_STATE_USER_2") == 0) {
        state = LV_STATE_USER_2;
    }
    free(text);
    lvgl_lock();
    lv_obj_add_state(obj, LV_STATE_USER_1);
    lv_obj_clear_state(obj, LV_STATE_USER_1 | LV_STATE_USER_2);
    lv_obj_add_state(obj, state);
    lvgl_unlock();
    write_json(ctrl_client_fd, "{seq: %d}", seq);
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
    lv_obj_t *obj = ui_get_obj(name);
    free(name);
    if (obj == nullptr) {
        write_json_error(ctrl_client_fd, seq, "object not found");
        return;
    }
    if (strcmp(method, "lv_scr_load") == 0) {
        load_screen(seq, obj);
    } else if (strcmp(method, "lv_label_set_text") == 0) {
        set_label_text(seq, obj, buf, len);
    } else if (strcmp(method, "lv_img_set_src") == 0) {
        set_image_source(seq, obj, buf, len);
    } else if (strcmp(method, "lv_obj_set_state") == 0) {
        set_user_state(seq, obj, buf, len);
    }
}
