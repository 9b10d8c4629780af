// The screen set and its objects by name: building the screens, and the
// lookups the device manager's calls go through. Apart from the board
// bring-up (screen.cpp), so a host with its own display and tick can build
// the same screens.
#include <cstdio>
#include <cstring>

#include "screen.h"
#include "ui.h"
#include "ui_index.h"

void init_screens(void) {
    ui_init();
    // Until the device manager sends the real values.
    lv_label_set_text(ui_Home_Content_Ip, "...");
    lv_label_set_text(ui_Home_Header_Cloud_Status_Label, "0 active");
}

lv_obj_t *ui_get_obj(const char *name) {
    for (size_t i = 0; i < ui_objects_size; i++) {
        if (strcmp(ui_objects[i].name, name) == 0) {
            return *ui_objects[i].obj;
        }
    }
    return nullptr;
}

const lv_img_dsc_t *ui_get_image(const char *name) {
    for (size_t i = 0; i < ui_images_size; i++) {
        if (strcmp(ui_images[i].name, name) == 0) {
            return ui_images[i].img;
        }
    }
    return nullptr;
}

void ui_set_text(const char *name, const char *text) {
    lv_obj_t *obj = ui_get_obj(name);
    if (obj == nullptr) {
        printf("ui_set_text %s %s, obj not found\n", name, text);
        return;
    }
    // A label operation on another kind of object would treat its data as a
    // label's.
    if (!lv_obj_check_type(obj, &lv_label_class)) {
        printf("ui_set_text %s %s, obj is not a label\n", name, text);
        return;
    }
    lv_label_set_text(obj, text);
}
