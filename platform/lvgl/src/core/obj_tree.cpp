// Object creation, deletion and the parent/child tree.
#include <cstdlib>
#include <cstring>

#include "priv/obj.h"

namespace {

// Walks from the class toward its ancestors and returns the first non-zero instance_size, so a
// subclass that declares none gets its nearest ancestor's size. If no class in the chain sets one,
// only a bare lv_obj_t is allocated.
uint32_t instance_size(const lv_obj_class_t *class_p) {
    for (const lv_obj_class_t *c = class_p; c; c = c->base_class)
        if (c->instance_size)
            return c->instance_size;
    return sizeof(lv_obj_t);
}

void construct(lv_obj_t *obj) {
    const lv_obj_class_t *original = obj->class_p;
    if (obj->class_p->base_class) {
        // The ancestors' constructors run first, and see their own class.
        obj->class_p = obj->class_p->base_class;
        construct(obj);
    }
    // Restores the class saved before recursing, so when the outermost call returns, obj->class_p
    // is again the class the object was created with.
    obj->class_p = original;
    if (obj->class_p->constructor_cb)
        obj->class_p->constructor_cb(obj->class_p, obj);
}

// Destructors run leaf to root, the reverse of construct. class_p is not restored, so it ends on
// the root class; del_core frees the object right after.
void destruct(lv_obj_t *obj) {
    if (obj->class_p->destructor_cb)
        obj->class_p->destructor_cb(obj->class_p, obj);
    if (obj->class_p->base_class) {
        obj->class_p = obj->class_p->base_class;
        destruct(obj);
    }
}

// Linear search; a child that is not listed leaves the array untouched. The memmove keeps sibling
// order: [A,B,C] minus B shifts C to index 1 and the count becomes 2.
void remove_child(lv_obj_t *parent, lv_obj_t *child) {
    for (uint32_t i = 0; i < parent->child_cnt; i++) {
        if (parent->children[i] != child)
            continue;
        std::memmove(&parent->children[i], &parent->children[i + 1],
                     (parent->child_cnt - i - 1) * sizeof(lv_obj_t *));
        parent->child_cnt--;
        // Freeing and nulling the array when it empties lets append_child's realloc start from
        // null again.
        if (parent->child_cnt == 0) {
            std::free(parent->children);
            parent->children = nullptr;
        }
        return;
    }
}

// Grows the array by one slot with realloc, where a null array acts as a fresh allocation. The new
// child goes last, and refresh draws children in index order, so it is drawn on top.
void append_child(lv_obj_t *parent, lv_obj_t *child) {
    parent->child_cnt++;
    parent->children =
        (lv_obj_t **)std::realloc(parent->children, parent->child_cnt * sizeof(lv_obj_t *));
    parent->children[parent->child_cnt - 1] = child;
}

void del_core(lv_obj_t *obj) {
    // A handler that answers LV_EVENT_DELETE with LV_RES_INV stops this object's deletion and
    // leaves it in the tree.
    if (lv_event_send(obj, LV_EVENT_DELETE, nullptr) == LV_RES_INV)
        return;
    // Set before the children go, so any lv_obj_del on this object from their handlers returns
    // early.
    obj->being_deleted = 1;
    // Always takes index 0, because each child's del_core removes it through remove_child and
    // shifts the next child down.
    while (obj->child_cnt > 0)
        del_core(obj->children[0]);

    lv_indev_obj_deleted(obj);
    destruct(obj);

    // A parentless object is a screen, so it is unlinked from its display's screen list rather
    // than from a parent.
    if (obj->parent == nullptr) {
        if (lv_disp_t *disp = lv_obj_get_disp(obj))
            lv_disp_remove_screen(disp, obj);
    } else {
        remove_child(obj->parent, obj);
    }
    std::free(obj);
}

// One-shot timer body for the delayed and async deletes; user_data holds the object passed at
// timer creation.
void async_del_cb(lv_timer_t *t) {
    lv_obj_del((lv_obj_t *)t->user_data);
}

}  // namespace

extern "C" {

// calloc zeroes every field not set here. The object is linked into the tree but not constructed;
// lv_obj_class_init_obj must follow. A root becomes a screen of the default display, sized to it:
// 320x240 gives (0,0)-(319,239). With no default display, the memory is freed and null returned.
lv_obj_t *lv_obj_class_create_obj(const lv_obj_class_t *class_p, lv_obj_t *parent) {
    uint32_t s = instance_size(class_p);
    auto *obj = (lv_obj_t *)std::calloc(1, s);
    obj->class_p = class_p;
    obj->parent = parent;
    obj->scroll_dir = LV_DIR_ALL;
    obj->scrollbar_mode = LV_SCROLLBAR_MODE_AUTO;

    if (parent == nullptr) {
        lv_disp_t *disp = lv_disp_get_default();
        if (!disp) {
            std::free(obj);
            return nullptr;
        }
        lv_disp_add_screen(disp, obj);
        obj->coords.x1 = 0;
        obj->coords.y1 = 0;
        obj->coords.x2 = (lv_coord_t)(lv_disp_get_hor_res(disp) - 1);
        obj->coords.y2 = (lv_coord_t)(lv_disp_get_ver_res(disp) - 1);
    } else {
        append_child(parent, obj);
    }
    return obj;
}

void lv_obj_class_init_obj(lv_obj_t *obj) {
    if (obj == nullptr)
        return;
    lv_obj_mark_layout_as_dirty(obj);
    // Style refresh is held off while the theme and the constructors set styles, and then one
    // refresh covers every part and property.
    lv_obj_enable_style_refresh(false);
    lv_theme_apply(obj);
    construct(obj);
    lv_obj_enable_style_refresh(true);
    lv_obj_refresh_style(obj, LV_PART_ANY, LV_STYLE_PROP_ANY);
    lv_obj_refresh_self_size(obj);

    if (lv_obj_t *parent = obj->parent) {
        // Tells the parent about its new child; this also triggers its layout.
        lv_event_send(parent, LV_EVENT_CHILD_CHANGED, obj);
        lv_event_send(parent, LV_EVENT_CHILD_CREATED, obj);
        lv_obj_invalidate(obj);
    }
}

// Null objects, and objects already inside del_core, are ignored.
void lv_obj_del(lv_obj_t *obj) {
    if (obj == nullptr || obj->being_deleted)
        return;
    // Invalidated first, while its coordinates and tree links still exist.
    lv_obj_invalidate(obj);
    lv_obj_t *par = obj->parent;
    if (par)
        lv_obj_scrollbar_invalidate(par);

    lv_disp_t *disp = nullptr;
    bool act_scr_del = false;
    // A screen's display and its active-screen status must be read before del_core unlinks it. A
    // screen found on no display is not deleted.
    if (par == nullptr) {
        disp = lv_obj_get_disp(obj);
        if (!disp)
            return;
        act_scr_del = disp->act_scr == obj;
    }

    del_core(obj);

    // The parent events carry null because the child is already freed.
    if (par) {
        lv_obj_readjust_scroll(par, LV_ANIM_OFF);
        lv_obj_scrollbar_invalidate(par);
        lv_event_send(par, LV_EVENT_CHILD_CHANGED, nullptr);
        lv_event_send(par, LV_EVENT_CHILD_DELETED, nullptr);
    }
    if (act_scr_del)
        disp->act_scr = nullptr;
}

// Goes through lv_obj_del so the parent gets the child events once per child; index 0 each time
// because each deletion shifts the rest down.
void lv_obj_clean(lv_obj_t *obj) {
    lv_obj_invalidate(obj);
    while (obj->child_cnt > 0)
        lv_obj_del(obj->children[0]);
}

// Deletion goes through lv_obj_del when the one-shot timer fires after delay_ms, not inside the
// caller.
void lv_obj_del_delayed(lv_obj_t *obj, uint32_t delay_ms) {
    lv_timer_t *t = lv_timer_create(async_del_cb, delay_ms, obj);
    lv_timer_set_repeat_count(t, 1);
}

void lv_obj_del_async(lv_obj_t *obj) {
    lv_timer_t *t = lv_timer_create(async_del_cb, 0, obj);
    lv_timer_set_repeat_count(t, 1);
}

// Only an object that already has a parent moves, and only to a different non-null parent. It
// becomes the new parent's last child. Invalidation before and after redraws both places.
void lv_obj_set_parent(lv_obj_t *obj, lv_obj_t *parent) {
    if (obj->parent == nullptr || parent == nullptr || parent == obj->parent)
        return;
    lv_obj_invalidate(obj);
    lv_obj_t *old_parent = obj->parent;
    remove_child(old_parent, obj);
    append_child(parent, obj);
    obj->parent = parent;
    lv_obj_mark_layout_as_dirty(obj);
    lv_event_send(old_parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_event_send(old_parent, LV_EVENT_CHILD_DELETED, nullptr);
    lv_event_send(parent, LV_EVENT_CHILD_CHANGED, obj);
    lv_event_send(parent, LV_EVENT_CHILD_CREATED, nullptr);
    lv_obj_invalidate(obj);
}

// Negative indexes count from the end: with 5 children, -1 is 4 and -5 is 0. The object is
// removed, appended, and the entries from index onward shift up. Moving D to 1 in [A,B,C,D] gives
// [A,B,B,C], then [A,D,B,C].
void lv_obj_move_to_index(lv_obj_t *obj, int32_t index) {
    lv_obj_t *parent = obj->parent;
    if (!parent)
        return;
    if (index < 0)
        index = (int32_t)parent->child_cnt + index;
    if (index < 0 || (uint32_t)index >= parent->child_cnt)
        return;
    remove_child(parent, obj);
    append_child(parent, obj);
    for (int32_t i = (int32_t)parent->child_cnt - 1; i > index; i--)
        parent->children[i] = parent->children[i - 1];
    parent->children[index] = obj;
    lv_event_send(parent, LV_EVENT_CHILD_CHANGED, nullptr);
    lv_obj_invalidate(parent);
}

void lv_obj_move_foreground(lv_obj_t *obj) {
    lv_obj_move_to_index(obj, -1);
}
void lv_obj_move_background(lv_obj_t *obj) {
    lv_obj_move_to_index(obj, 0);
}

// Climbs parent links to the root, which is a screen or layer.
lv_obj_t *lv_obj_get_screen(const lv_obj_t *obj) {
    const lv_obj_t *p = obj;
    while (p->parent)
        p = p->parent;
    return (lv_obj_t *)p;
}

// A root registered in no display's screen list gives null.
lv_disp_t *lv_obj_get_disp(const lv_obj_t *obj) {
    const lv_obj_t *scr = lv_obj_get_screen(obj);
    uint32_t cnt;
    lv_disp_t **list = lv_disp_list(&cnt);
    for (uint32_t d = 0; d < cnt; d++)
        for (uint32_t i = 0; i < list[d]->screen_cnt; i++)
            if (list[d]->screens[i] == scr)
                return list[d];
    return nullptr;
}

lv_obj_t *lv_obj_get_parent(const lv_obj_t *obj) {
    return obj ? obj->parent : nullptr;
}

lv_obj_t *lv_obj_get_child(const lv_obj_t *obj, int32_t id) {
    if (obj == nullptr)
        return nullptr;
    // Negative ids count from the end; with 3 children, -1 is index 2.
    int32_t idx = id < 0 ? (int32_t)obj->child_cnt + id : id;
    if (idx < 0 || (uint32_t)idx >= obj->child_cnt)
        return nullptr;
    return obj->children[idx];
}

uint32_t lv_obj_get_child_cnt(const lv_obj_t *obj) {
    return obj ? obj->child_cnt : 0;
}

uint32_t lv_obj_get_index(const lv_obj_t *obj) {
    // 0xFFFFFFFF is returned for roots and for objects their parent does not list.
    if (!obj->parent)
        return 0xFFFFFFFF;
    for (uint32_t i = 0; i < obj->parent->child_cnt; i++)
        if (obj->parent->children[i] == obj)
            return i;
    return 0xFFFFFFFF;
}

const lv_obj_class_t *lv_obj_get_class(const lv_obj_t *obj) {
    return obj->class_p;
}

// Exact class only; lv_obj_has_class also matches ancestors.
bool lv_obj_check_type(const lv_obj_t *obj, const lv_obj_class_t *class_p) {
    return obj != nullptr && obj->class_p == class_p;
}

bool lv_obj_has_class(const lv_obj_t *obj, const lv_obj_class_t *class_p) {
    if (obj == nullptr)
        return false;
    for (const lv_obj_class_t *c = obj->class_p; c; c = c->base_class)
        if (c == class_p)
            return true;
    return false;
}

// Compares addresses over every tree of every display's screens without dereferencing obj, so the
// cost grows with the object count. The lambda cannot stop a walk; found only ends the outer
// loops.
bool lv_obj_is_valid(const lv_obj_t *obj) {
    uint32_t cnt;
    lv_disp_t **list = lv_disp_list(&cnt);
    bool found = false;
    for (uint32_t d = 0; d < cnt && !found; d++) {
        for (uint32_t i = 0; i < list[d]->screen_cnt && !found; i++) {
            lv_obj_tree_walk_post(list[d]->screens[i], [&](lv_obj_t *o) {
                if (o == obj)
                    found = true;
            });
        }
    }
    return found;
}

}  // extern "C"
