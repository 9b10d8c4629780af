/* Hardware abstraction: display and input device drivers. */
#ifndef LV_HAL_H
#define LV_HAL_H

#include "lv_color.h"
#include "lv_draw.h"
#include "lv_obj.h"
#include "lv_timer.h"
#include "lv_types.h"

#ifdef __cplusplus
extern "C" {
#endif

struct _lv_disp_t;
struct _lv_disp_drv_t;
struct _lv_theme_t;

/* size counts pixels, not bytes, so the number of bytes behind buf1 and buf2 depends on the colour
   depth. */
typedef struct _lv_disp_draw_buf_t {
    void *buf1;
    void *buf2;
    void *buf_act;
    uint32_t size; /* In pixels */
    /* These fields are volatile, so each read goes back to memory; their values can change outside
       the normal flow of control. */
    volatile int flushing;
    volatile int flushing_last;
    volatile uint32_t last_area : 1;
    volatile uint32_t last_part : 1;
} lv_disp_draw_buf_t;

typedef enum {
    LV_DISP_ROT_NONE = 0,
    LV_DISP_ROT_90,
    LV_DISP_ROT_180,
    LV_DISP_ROT_270,
} lv_disp_rot_t;

/* The application fills this in after lv_disp_drv_init and passes it to lv_disp_drv_register.
   hor_res and ver_res are read back through lv_disp_get_hor_res and lv_disp_get_ver_res. */
typedef struct _lv_disp_drv_t {
    lv_coord_t hor_res;
    lv_coord_t ver_res;
    lv_coord_t physical_hor_res;
    lv_coord_t physical_ver_res;
    lv_coord_t offset_x;
    lv_coord_t offset_y;

    lv_disp_draw_buf_t *draw_buf;

    /* These bitfields are single-bit switches, except for two. rotated takes 2 bits, one per
       lv_disp_rot_t value 0 to 3, and dpi takes 10 bits, so it can be at most 1023. */
    uint32_t direct_mode : 1;
    uint32_t full_refresh : 1;
    uint32_t sw_rotate : 1;
    uint32_t antialiasing : 1;
    uint32_t rotated : 2;
    uint32_t screen_transp : 1;
    uint32_t dpi : 10;

    /* flush_cb sends a rendered area to the hardware. The driver reports completion through
       lv_disp_flush_ready, and until then the buffer is still in use. */
    void (*flush_cb)(struct _lv_disp_drv_t *disp_drv, const lv_area_t *area, lv_color_t *color_p);
    void (*rounder_cb)(struct _lv_disp_drv_t *disp_drv, lv_area_t *area);
    void (*set_px_cb)(struct _lv_disp_drv_t *disp_drv, uint8_t *buf, lv_coord_t buf_w, lv_coord_t x,
                      lv_coord_t y, lv_color_t color, lv_opa_t opa);
    void (*clear_cb)(struct _lv_disp_drv_t *disp_drv, uint8_t *buf, uint32_t size);
    void (*monitor_cb)(struct _lv_disp_drv_t *disp_drv, uint32_t time, uint32_t px);
    void (*wait_cb)(struct _lv_disp_drv_t *disp_drv);
    void (*clean_dcache_cb)(struct _lv_disp_drv_t *disp_drv);
    void (*drv_update_cb)(struct _lv_disp_drv_t *disp_drv);
    void (*render_start_cb)(struct _lv_disp_drv_t *disp_drv);

    lv_color_t color_chroma_key;

    /* draw_ctx_size sets how many bytes to reserve for draw_ctx. A driver can therefore use a
       larger context type that begins with lv_draw_ctx_t and set it up in draw_ctx_init, then
       release it in draw_ctx_deinit. */
    lv_draw_ctx_t *draw_ctx;
    void (*draw_ctx_init)(struct _lv_disp_drv_t *disp_drv, lv_draw_ctx_t *draw_ctx);
    void (*draw_ctx_deinit)(struct _lv_disp_drv_t *disp_drv, lv_draw_ctx_t *draw_ctx);
    size_t draw_ctx_size;
#if LV_USE_USER_DATA
    void *user_data;
#endif
} lv_disp_drv_t;

/* Holds the runtime state of one registered display. screens points to screen_cnt screen objects,
   and act_scr, top_layer and sys_layer are drawn from this state. */
typedef struct _lv_disp_t {
    struct _lv_disp_drv_t *driver;
    lv_timer_t *refr_timer;
    struct _lv_theme_t *theme;

    struct _lv_obj_t **screens;
    struct _lv_obj_t *act_scr;
    struct _lv_obj_t *prev_scr;
    struct _lv_obj_t *scr_to_load;
    struct _lv_obj_t *top_layer;
    struct _lv_obj_t *sys_layer;
    uint32_t screen_cnt;
    uint8_t draw_prev_over_act : 1;
    uint8_t del_prev : 1;
    uint8_t rendering_in_progress : 1;

    lv_opa_t bg_opa;
    lv_color_t bg_color;
    const void *bg_img;

    /* Invalidated areas are queued in a fixed array of LV_INV_BUF_SIZE entries. inv_p counts the
       entries in use, and inv_area_joined holds one flag byte per slot. */
    lv_area_t inv_areas[LV_INV_BUF_SIZE];
    uint8_t inv_area_joined[LV_INV_BUF_SIZE];
    uint16_t inv_p;
    int32_t inv_en_cnt;

    uint32_t last_activity_time;
} lv_disp_t;

void lv_disp_drv_init(lv_disp_drv_t *driver);
void lv_disp_draw_buf_init(lv_disp_draw_buf_t *draw_buf, void *buf1, void *buf2,
                           uint32_t size_in_px_cnt);
lv_disp_t *lv_disp_drv_register(lv_disp_drv_t *driver);
void lv_disp_drv_update(lv_disp_t *disp, lv_disp_drv_t *new_drv);
void lv_disp_remove(lv_disp_t *disp);
void lv_disp_set_default(lv_disp_t *disp);
lv_disp_t *lv_disp_get_default(void);
lv_coord_t lv_disp_get_hor_res(lv_disp_t *disp);
lv_coord_t lv_disp_get_ver_res(lv_disp_t *disp);
lv_coord_t lv_disp_get_physical_hor_res(lv_disp_t *disp);
lv_coord_t lv_disp_get_physical_ver_res(lv_disp_t *disp);
lv_coord_t lv_disp_get_offset_x(lv_disp_t *disp);
lv_coord_t lv_disp_get_offset_y(lv_disp_t *disp);
bool lv_disp_get_antialiasing(lv_disp_t *disp);
lv_coord_t lv_disp_get_dpi(const lv_disp_t *disp);
void lv_disp_set_rotation(lv_disp_t *disp, lv_disp_rot_t rotation);
lv_disp_rot_t lv_disp_get_rotation(lv_disp_t *disp);
LV_ATTRIBUTE_FLUSH_READY void lv_disp_flush_ready(lv_disp_drv_t *disp_drv);
LV_ATTRIBUTE_FLUSH_READY bool lv_disp_flush_is_last(lv_disp_drv_t *disp_drv);
lv_disp_t *lv_disp_get_next(lv_disp_t *disp);
lv_disp_draw_buf_t *lv_disp_get_draw_buf(lv_disp_t *disp);

/* Scales n from a 160 dpi reference with rounding, and a non-zero n never becomes 0. At 130 dpi, n
   = 10 gives (1300 + 80) / 160 = 8; at 50 dpi, n = 1 gives 130 / 160 = 0, which LV_MAX raises to
   1. */
#define _LV_DPX_CALC(dpi, n) ((n) == 0 ? 0 : LV_MAX((((dpi) * (n) + 80) / 160), 1))
#define LV_DPX(n) _LV_DPX_CALC(lv_disp_get_dpi(NULL), n)
static inline lv_coord_t lv_disp_dpx(const lv_disp_t *disp, lv_coord_t n) {
    return (lv_coord_t)_LV_DPX_CALC(lv_disp_get_dpi(disp), n);
}

/* ---- Input devices ---- */

struct _lv_indev_t;
struct _lv_indev_drv_t;

typedef enum {
    LV_INDEV_TYPE_NONE,
    LV_INDEV_TYPE_POINTER,
    LV_INDEV_TYPE_KEYPAD,
    LV_INDEV_TYPE_BUTTON,
    LV_INDEV_TYPE_ENCODER,
} lv_indev_type_t;

typedef enum {
    LV_INDEV_STATE_RELEASED = 0,
    LV_INDEV_STATE_PRESSED,
} lv_indev_state_t;

/* read_cb fills this in. point, key, btn_id and enc_diff each belong to one input device type, and
   state reports pressed or released. */
typedef struct {
    lv_point_t point;
    uint32_t key;
    uint32_t btn_id;
    int16_t enc_diff;
    lv_indev_state_t state;
    bool continue_reading;
} lv_indev_data_t;

/* The four uint8_t tuning fields cap at 255, while the two long-press times are 16-bit. */
typedef struct _lv_indev_drv_t {
    lv_indev_type_t type;
    void (*read_cb)(struct _lv_indev_drv_t *indev_drv, lv_indev_data_t *data);
    void (*feedback_cb)(struct _lv_indev_drv_t *, uint8_t);
#if LV_USE_USER_DATA
    void *user_data;
#endif
    struct _lv_disp_t *disp;
    lv_timer_t *read_timer;
    uint8_t scroll_limit;
    uint8_t scroll_throw;
    uint8_t gesture_min_velocity;
    uint8_t gesture_limit;
    uint16_t long_press_time;
    uint16_t long_press_repeat_time;
} lv_indev_drv_t;

/* Processing state kept per device. The types union overlays pointer and keypad data, so only the
   member that matches the driver's type holds meaningful values. */
typedef struct _lv_indev_proc_t {
    lv_indev_state_t state;
    uint8_t long_pr_sent : 1;
    uint8_t reset_query : 1;
    uint8_t disabled : 1;
    uint8_t wait_until_release : 1;
    union {
        struct {
            lv_point_t act_point;
            lv_point_t last_point;
            lv_point_t last_raw_point;
            lv_point_t vect;
            lv_point_t scroll_sum;
            lv_point_t scroll_throw_vect;
            lv_point_t scroll_throw_vect_ori;
            struct _lv_obj_t *act_obj;
            struct _lv_obj_t *last_obj;
            struct _lv_obj_t *scroll_obj;
            struct _lv_obj_t *last_pressed;
            lv_area_t scroll_area;
            lv_point_t gesture_sum;
            /* scroll_dir and gesture_dir each keep an lv_dir_t in 4 bits. */
            lv_dir_t scroll_dir : 4;
            lv_dir_t gesture_dir : 4;
            uint8_t gesture_sent : 1;
        } pointer;
        struct {
            lv_indev_state_t last_state;
            uint32_t last_key;
        } keypad;
    } types;
    uint32_t pr_timestamp;
    uint32_t longpr_rep_timestamp;
} _lv_indev_proc_t;

/* Ties a registered driver to its processing state in proc; cursor, group and btn_points are
   further per-device links. */
typedef struct _lv_indev_t {
    struct _lv_indev_drv_t *driver;
    _lv_indev_proc_t proc;
    struct _lv_obj_t *cursor;
    void *group;
    const lv_point_t *btn_points;
} lv_indev_t;

/* Call lv_indev_drv_init on the driver first, set its fields, and then pass it to
   lv_indev_drv_register, which returns the device handle. */
void lv_indev_drv_init(struct _lv_indev_drv_t *driver);
lv_indev_t *lv_indev_drv_register(struct _lv_indev_drv_t *driver);
void lv_indev_drv_update(lv_indev_t *indev, struct _lv_indev_drv_t *new_drv);
void lv_indev_delete(lv_indev_t *indev);
lv_indev_t *lv_indev_get_next(lv_indev_t *indev);
void _lv_indev_read(lv_indev_t *indev, lv_indev_data_t *data);

#ifdef __cplusplus
}
#endif

#endif /* LV_HAL_H */
