// The board bring-up of the local screen: LVGL on the framebuffer and the
// touch device, the UI thread with its lock, and the monotonic tick.
#include "screen.h"

#include <pthread.h>
#include <unistd.h>

#include "clock.h"
#include "lv_drivers/display/fbdev.h"
#include "lv_drivers/indev/evdev.h"

// Panel as the framebuffer holds it: rows of 240 pixels, 300 rows. The
// screens are laid out turned by 270 degrees, on 300 x 240.
static const lv_coord_t PANEL_HOR_RES = 240;
static const lv_coord_t PANEL_VER_RES = 300;
// Twice the panel: a full redraw renders in one pass.
static const uint32_t DRAW_BUF_PIXELS = 144000;

static lv_color_t buf[DRAW_BUF_PIXELS];
static lv_disp_draw_buf_t disp_buf;
static lv_disp_drv_t disp_drv;
static lv_indev_drv_t indev_drv;

static pthread_mutex_t lvgl_mutex = PTHREAD_MUTEX_INITIALIZER;

static char touch_device[] = "/dev/input/event1";

void lvgl_lock(void) {
    pthread_mutex_lock(&lvgl_mutex);
}

void lvgl_unlock(void) {
    pthread_mutex_unlock(&lvgl_mutex);
}

void init_lvgl(void) {
    lv_init();
    fbdev_init();

    lv_disp_draw_buf_init(&disp_buf, buf, nullptr, DRAW_BUF_PIXELS);
    lv_disp_drv_init(&disp_drv);
    disp_drv.hor_res = PANEL_HOR_RES;
    disp_drv.ver_res = PANEL_VER_RES;
    disp_drv.draw_buf = &disp_buf;
    disp_drv.flush_cb = fbdev_flush;
    disp_drv.rotated = LV_DISP_ROT_270;
    disp_drv.sw_rotate = 1;
    lv_disp_drv_register(&disp_drv);

    evdev_init();
    evdev_set_file(touch_device);
    lv_indev_drv_init(&indev_drv);
    indev_drv.type = LV_INDEV_TYPE_POINTER;
    indev_drv.read_cb = evdev_read;
    lv_indev_drv_register(&indev_drv);

    init_screens();
}

void *run_lvgl_loop(void *) {
    for (;;) {
        lvgl_lock();
        lv_timer_handler();
        lvgl_unlock();
        usleep(5000);
    }
    return nullptr;
}

// The monotonic clock: a step of the wall clock (NTP, a date set by hand)
// never moves the screens' timers and animations.
extern "C" uint32_t custom_tick_get(void) {
    static const uint64_t start_ms = monotonic_ms();
    return (uint32_t)(monotonic_ms() - start_ms);
}
