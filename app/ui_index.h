// Name registries of the screen objects and images: the vocabulary the
// device manager uses to address the local screen.
#pragma once

#include <cstddef>

#include "lvgl.h"

struct ui_object_entry {
    const char *name;  // exactly the name of the handle variable
    lv_obj_t **obj;    // the handle variable; read at lookup time
};

struct ui_image_entry {
    const char *name;  // file name ending in ".png"
    const lv_img_dsc_t *img;
};

extern const ui_object_entry ui_objects[];
extern const size_t ui_objects_size;

extern const ui_image_entry ui_images[];
extern const size_t ui_images_size;
