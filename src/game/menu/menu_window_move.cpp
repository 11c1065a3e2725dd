// Opening, closing and sliding of menu windows, and the position and size
// look-ups in the 2D layouts that place layout windows and their parts.
#include <cstring>

#include "src/game/menu/menu_window.h"
#include "src/sys/s_dar.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

// Windows are animated by repeated calls: each call moves size or position one step towards a
// stored goal and returns 1 once the goal is reached, otherwise 0. The Sub functions handle a
// single window, the plain forms also its cursor windows and children, and the All forms every
// window in the top list; the Quickly forms jump to the goal at once. The layout look-ups either
// use one of two shared layouts, which must be loaded by the matching Init call before use and
// given up with the matching Quit, or load a temporary layout for a single question.
struct MenuWindowMoveWork {
    GCtrl2DObj ctrl2d[2];   // the first and second look-up layouts
};

MenuWindowMoveWork menu_window_move_work;

// One step of c towards t at speed s per vertical blank: true once c has
// reached or passed t (then c = t). A speed of 0 never arrives.
bool approach(float* c, float t, float s) {
    // The speed is a magnitude; the direction comes from comparing c with t. Scaling by the blanks
    // per frame keeps the pace the same when frames take longer.
    const float d = s * static_cast<float>(zuGraphicGetIPF());
    const bool below = *c < t;
    const float n = below ? *c + d : *c - d;
    // A change of side means the step went past the goal: from 90 towards 100 at speed 6 with 2
    // blanks, n is 102, so c is set to 100.
    if ((n < t) != below) {
        *c = t;
        return true;
    }
    *c = n;
    return false;
}

// The plain form: the window, then its cursor windows, then its children,
// each with the plain form; all are stepped whatever the earlier results.
int step_tree(MenuWindowData* wd, int (*sub)(MenuWindowData*), int (*plain)(MenuWindowData*)) {
    // A missing window counts as finished, so it never holds up the others.
    if (!wd) return 1;
    int done = sub(wd);
    // The results are combined bit by bit, so each step function must return exactly 0 or 1.
    for (MenuWindowData* c = wd->cursor_window_top; c; c = c->next_window) done &= plain(c);
    for (MenuWindowData* c = wd->child_window_top; c; c = c->next_window) done &= plain(c);
    return done;
}

int step_all(int (*plain)(MenuWindowData*)) {
    int done = 1;
    // Only the top list is walked here, because plain already goes down into each window's own
    // tree.
    for (MenuWindowData* wd = MenuWindowGetWindowTop(); wd; wd = wd->next_window) done &= plain(wd);
    return done;
}

// Fixes endflag at 1 so that the function fits the one-argument pointer step_tree expects.
int move_close_sub(MenuWindowData* wd) { return MenuWindowMoveCloseSub(wd, 1); }

bool parent_shown(const MenuWindowData* wd) { return wd->root_window && wd->root_window->disp_on; }

bool load(GCtrl2DObj* obj, int tex_type) {
    const void* data = MenuWindowCtrl2DData(tex_type);
    if (data && GCtrl2DDataInit(obj, data)) return true;
    // On failure the object is zeroed, so nothing of an earlier layout remains in it.
    std::memset(static_cast<void*>(obj), 0, sizeof *obj);
    return false;
}

// A temporary layout object for one look-up, in the engine heap.
GCtrl2DObj* temporary(int tex_type) {
    // The caller must hand the object to release_temporary.
    GCtrl2DObj* obj = static_cast<GCtrl2DObj*>(zuMalloc(sizeof(GCtrl2DObj)));
    load(obj, tex_type);
    return obj;
}

void release_temporary(GCtrl2DObj* obj) {
    // The layout is closed before its memory is freed, since closing it still needs the object.
    GCtrl2DDataQuit(obj);
    zuFree(obj);
}

}  // namespace

int MenuWindowOpenSub(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->disp_on = 1;
    if (wd->w == wd->w_end && wd->h == wd->h_end) {
        wd->ax = wd->ay = 0;
        return 1;
    }
    const bool aw = approach(&wd->w, wd->w_end, wd->w_speed);
    // Both steps are stored before they are tested. Joined directly with &&, the height would
    // stand still until the width had arrived.
    const bool ah = approach(&wd->h, wd->h_end, wd->h_speed);
    if (aw && ah) {
        wd->ax = wd->ay = 0;
        return 1;
    }
    // Half of the missing size, which keeps a growing window centred: an end width of 200 and a
    // present width of 80 give 60.
    wd->ax = (wd->w_end - wd->w) * 0.5f;
    wd->ay = (wd->h_end - wd->h) * 0.5f;
    return 0;
}

int MenuWindowCloseSub(MenuWindowData* wd) {
    if (!wd) return 1;
    if (wd->w == wd->w_start && wd->h == wd->h_start) {
        wd->disp_on = 0;
        return 1;
    }
    const bool aw = approach(&wd->w, wd->w_start, wd->w_speed);
    const bool ah = approach(&wd->h, wd->h_start, wd->h_speed);
    if (aw && ah) wd->disp_on = 0;
    // Still measured from the full size, so the window shrinks around its centre.
    wd->ax = (wd->w_end - wd->w) * 0.5f;
    wd->ay = (wd->h_end - wd->h) * 0.5f;
    return aw && ah ? 1 : 0;
}

int MenuWindowMoveOpenSub(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->disp_on = 1;
    if (wd->rx == wd->x_end && wd->ry == wd->y_end) return 1;
    const bool ax = approach(&wd->rx, wd->x_end, wd->x_speed);
    const bool ay = approach(&wd->ry, wd->y_end, wd->y_speed);
    if (ax && ay) return 1;
    // Counts the calls that left the window short of its goal.
    wd->timer = static_cast<s16>(wd->timer + 1);
    return 0;
}

int MenuWindowMoveCloseSub(MenuWindowData* wd, int endflag) {
    if (!wd) return 1;
    // A window already back at its start still waits until its root_window is hidden. step_tree
    // steps a window before its children, so a root hidden in this call is seen at once by those
    // stepped after it.
    if (wd->rx == wd->x_start && wd->ry == wd->y_start && !parent_shown(wd)) {
        if (endflag) wd->disp_on = 0;
        return 1;
    }
    const bool ax = approach(&wd->rx, wd->x_start, wd->x_speed);
    const bool ay = approach(&wd->ry, wd->y_start, wd->y_speed);
    if (!(ax && ay) || parent_shown(wd)) return 0;
    // With endflag 0 the window stays displayed after arriving.
    if (endflag) wd->disp_on = 0;
    return 1;
}

int MenuWindowMoveTargetSub(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->disp_on = 1;
    if (wd->rx == wd->x_target && wd->ry == wd->y_target) {
        // The timer is reset on arrival, ready for the next slide.
        wd->timer = 0;
        return 1;
    }
    const bool ax = approach(&wd->rx, wd->x_target, wd->x_speed);
    const bool ay = approach(&wd->ry, wd->y_target, wd->y_speed);
    if (!(ax && ay)) return 0;
    wd->timer = 0;
    return 1;
}

// Each plain form passes itself to step_tree, which is what carries the step down through all
// levels of the tree.
int MenuWindowOpen(MenuWindowData* wd) { return step_tree(wd, MenuWindowOpenSub, MenuWindowOpen); }
int MenuWindowClose(MenuWindowData* wd) { return step_tree(wd, MenuWindowCloseSub, MenuWindowClose); }
int MenuWindowMoveOpen(MenuWindowData* wd) { return step_tree(wd, MenuWindowMoveOpenSub, MenuWindowMoveOpen); }
int MenuWindowMoveClose(MenuWindowData* wd) { return step_tree(wd, move_close_sub, MenuWindowMoveClose); }
int MenuWindowMoveTarget(MenuWindowData* wd) { return step_tree(wd, MenuWindowMoveTargetSub, MenuWindowMoveTarget); }

int MenuWindowOpenSubQuickly(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->w = wd->w_end;
    wd->h = wd->h_end;
    wd->disp_on = 1;
    wd->timer = 0;
    wd->ax = wd->ay = 0;
    return 1;
}

int MenuWindowCloseSubQuickly(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->w = wd->w_start;
    wd->h = wd->h_start;
    wd->timer = 0;
    wd->disp_on = 0;
    return 1;
}

int MenuWindowMoveOpenSubQuickly(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->disp_on = 1;
    wd->rx = wd->x_end;
    wd->ry = wd->y_end;
    wd->timer = 0;
    return 1;
}

// Unlike MenuWindowMoveCloseSub, this hides the window without waiting for its root_window.
int MenuWindowMoveCloseSubQuickly(MenuWindowData* wd) {
    if (!wd) return 1;
    wd->rx = wd->x_start;
    wd->ry = wd->y_start;
    wd->disp_on = 0;
    wd->timer = 0;
    return 1;
}

int MenuWindowOpenQuickly(MenuWindowData* wd) { return step_tree(wd, MenuWindowOpenSubQuickly, MenuWindowOpenQuickly); }
int MenuWindowCloseQuickly(MenuWindowData* wd) { return step_tree(wd, MenuWindowCloseSubQuickly, MenuWindowCloseQuickly); }
int MenuWindowMoveOpenQuickly(MenuWindowData* wd) {
    return step_tree(wd, MenuWindowMoveOpenSubQuickly, MenuWindowMoveOpenQuickly);
}
int MenuWindowMoveCloseQuickly(MenuWindowData* wd) {
    return step_tree(wd, MenuWindowMoveCloseSubQuickly, MenuWindowMoveCloseQuickly);
}

// Call it once per frame until it returns 1; with no windows at all it does so immediately.
int MenuWindowMoveOpenAll() { return step_all(MenuWindowMoveOpen); }
int MenuWindowMoveCloseAll() { return step_all(MenuWindowMoveClose); }
// The result can be dropped, as the quick forms finish in one call.
void MenuWindowFullOpen() { step_all(MenuWindowMoveOpenQuickly); }
void MenuWindowFullClose() { step_all(MenuWindowMoveCloseQuickly); }

// Sets the present alpha only and leaves a_bk alone, so code that restores from a_bk brings the
// old value back. wd must not be null.
void MenuWindowSetAlphaAll(MenuWindowData* wd, int alpha) {
    const s16 a = static_cast<s16>(alpha);
    wd->a = a;
    for (MenuWindowDataTex* t = wd->tex_window_top; t; t = t->next_window) t->a = a;
    for (MenuWindowDataCur* c = wd->cursor_data_top; c; c = c->next_data) c->a = a;
    for (MenuWindowDataStr* s = wd->str_window_top; s; s = s->next_window) s->a = a;
    for (MenuWindowData* c = wd->cursor_window_top; c; c = c->next_window) MenuWindowSetAlphaAll(c, alpha);
    for (MenuWindowData* c = wd->child_window_top; c; c = c->next_window) MenuWindowSetAlphaAll(c, alpha);
}

// ---- layout look-ups ----

void MenuWindowGetPosClean() {
    // This only zeroes the memory of both layouts; closing them is left to the two Quit functions.
    std::memset(static_cast<void*>(&menu_window_move_work), 0, sizeof menu_window_move_work);
}

// Each Init fills its own slot, so two layouts can be open together. Loading again replaces the
// slot's contents, so call the matching Quit first.
void MenuWindowGetPosInit(int tex_type) { load(&menu_window_move_work.ctrl2d[0], tex_type); }
void MenuWindowGetPosInit2(int tex_type) { load(&menu_window_move_work.ctrl2d[1], tex_type); }

void MenuWindowGetPos(int grid_id, float* x, float* y) { GCtrl2DGetObjectTrans(&menu_window_move_work.ctrl2d[0], grid_id, x, y); }
void MenuWindowGetPos2(int grid_id, float* x, float* y) {
    GCtrl2DGetObjectTrans(&menu_window_move_work.ctrl2d[1], grid_id, x, y);
}
void MenuWindowGetSize(int grid_id, float* w, float* h) { GCtrl2DGetObjectSize(&menu_window_move_work.ctrl2d[0], grid_id, w, h); }
void MenuWindowGetSize2(int grid_id, float* w, float* h) {
    GCtrl2DGetObjectSize(&menu_window_move_work.ctrl2d[1], grid_id, w, h);
}
void MenuWindowGetPosQuit() { GCtrl2DDataQuit(&menu_window_move_work.ctrl2d[0]); }
void MenuWindowGetPosQuit2() { GCtrl2DDataQuit(&menu_window_move_work.ctrl2d[1]); }

// The layout belongs to the caller and is neither loaded nor released here.
void MenuWindowGetPosCtrl2DDirect(GCtrl2DObj* ctrl2d_window, int grid_id, float* x, float* y) {
    GCtrl2DGetObjectTrans(ctrl2d_window, grid_id, x, y);
}

// Loads and releases the layout on every call. For several look-ups in one layout,
// MenuWindowGetPosInit followed by MenuWindowGetPos loads it once.
void MenuWindowGetPosCtrl2D(int tex_type, int grid_id, float* x, float* y) {
    GCtrl2DObj* obj = temporary(tex_type);
    GCtrl2DGetObjectTrans(obj, grid_id, x, y);
    release_temporary(obj);
}

void MenuWindowGetSizeCtrl2D(int tex_type, int grid_id, float* w, float* h) {
    GCtrl2DObj* obj = temporary(tex_type);
    GCtrl2DGetObjectSize(obj, grid_id, w, h);
    release_temporary(obj);
}

int MenuWindowGetTextureCtrl2D(int tex_type, int grid_id) {
    GCtrl2DObj* obj = temporary(tex_type);
    // The id is kept in a local because the object is gone after the release.
    const int tex = GCtrl2DGetObjectTexID(obj, grid_id);
    release_temporary(obj);
    return tex;
}

int MenuWindowSetTextureCtrl2DData(int tex_type, int grid_id, int tex_id) {
    // The change goes to the layout data itself and not to one loaded object, hence the cast. With
    // no data nothing is changed, and tex_id is returned all the same.
    if (const void* data = MenuWindowCtrl2DData(tex_type)) GCtrl2DDataTextureChange(const_cast<void*>(data), grid_id, tex_id);
    return tex_id;
}
