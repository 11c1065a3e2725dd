/*
 * Builds, links, reorders and frees the records that describe menu windows and what they hold. A
 * creator takes a cleared record, fills in geometry and cursor grid, and appends it to one of
 * three doubly linked lists: the global one in menu_window_work, or the child or cursor list of a
 * parent window. The list is not stored in the record; freeing and swapping work it out again from
 * root_window and win_func, so those two have to agree with how the window was linked. A window
 * owns its cursor, texture and text records and its sub-windows, and they go when it is freed.
 * MenuWindowSystemInit registers the draw task, and MenuWindowSystemQuit removes it and empties
 * the global list.
 */
#include "src/game/menu/menu_window.h"

#include <cstring>
#include <utility>

#include "src/game/g_message.h"
#include "src/game/menu/menu_window_2d.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

// Speed given to both axes by the creators without "Full" in their name. layout_geometry writes
// the same value out for the size speeds, so a change here does not reach those.
constexpr float SHORT_SPEED = 32.0f;

// window_top is the head and window_now the tail of the global list. They are either both null or
// both set, and link_global relies on that when it follows window_now.
struct MenuWindowWork {
    MenuWindowData* window_top;
    MenuWindowData* window_now;
    // Not a list pointer: linking and freeing in this code leave it alone, and
    // MenuWindowCheckMainMenu only tests whether it is set.
    MenuWindowData* mback;
};

MenuWindowWork menu_window_work;

// Records come from the engine heap cleared, so that no field a creator does
// not name (the polled flag, the depth of a Full window, the drawing's
// offsets) holds what the block held before.
template <class T>
T* buffer_get() {
    T* p = static_cast<T*>(zuMalloc(sizeof(T)));
    // The clear is bytewise, so T has to stay a plain record; a member with its own constructor
    // would never be constructed.
    std::memset(static_cast<void*>(p), 0, sizeof(T));
    p->be = 1;
    return p;
}

// The fields every creator sets; `full` is false only for MenuWindowCreateFull,
// which leaves the depth and drawing offsets alone.
MenuWindowData* window_new(bool full) {
    // The record comes back unlinked and without position, size or win_func; the creator must
    // supply those before anyone can find or free it through a list.
    MenuWindowData* wd = MenuWindowDataBufferGet();
    wd->flag = 1;
    wd->disp_on = 0;
    wd->r = wd->g = wd->b = wd->a = wd->a_bk = 128;
    wd->timer = 0;
    wd->cursor_lock = 0;
    wd->current_cursor = 0;
    wd->cursor_data_top = wd->cursor_data = nullptr;
    wd->tex_window_top = wd->tex_window = nullptr;
    wd->str_window_top = wd->str_window = nullptr;
    wd->cursor_window_top = wd->cursor_window = nullptr;
    wd->child_window_top = wd->child_window = nullptr;
    if (full) {
        wd->z = static_cast<s16>(static_cast<int>(zuGraphicBufferZmax()) - 64);
        wd->cx = wd->cy = 0;
    }
    return wd;
}

// bases is false for MenuWindowCreateCursorWindowFull, which leaves menu_x_base and menu_y_base at
// the zero they got when the record was cleared.
void clear_grid(MenuWindowData* wd, bool bases) {
    wd->cursor_on = 0;
    wd->cursor_y = wd->cursor_x = 0;
    wd->cursor_y_num = wd->cursor_x_num = 0;
    wd->cursor_y_max = wd->cursor_x_max = 0;
    if (bases) wd->menu_x_base = wd->menu_y_base = 0;
}

// The s arguments are the starting rectangle and the e arguments the final one. The window begins
// at the start, and x_target is also the start, so nothing moves until a step function changes it.
// The x and y fields are not written and keep their cleared zero.
void plain_geometry(MenuWindowData* wd, s16 ex, s16 ey, s16 ew, s16 eh, s16 sx, s16 sy, s16 sw, s16 sh, float spdx, float spdy,
                    float spdw, float spdh) {
    // release_layout depends on this null: a texture cursor base keeps a texture id in win_type,
    // and an id of 5 would otherwise look like WINDOW_TYPE_CTRL2D.
    wd->ctrl2d_window = nullptr;
    wd->pos_type = 0;
    wd->rx = wd->x_start = wd->x_target = sx;
    wd->ry = wd->y_start = wd->y_target = sy;
    wd->x_end = ex;
    wd->y_end = ey;
    wd->w = wd->w_start = sw;
    wd->h = wd->h_start = sh;
    wd->w_end = ew;
    wd->h_end = eh;
    // Half the growth from start to end size. Opening from width 40 to 200 gives (200 - 40) * 0.5
    // = 80; equal sizes give 0.
    wd->ax = (static_cast<float>(ew) - static_cast<float>(sw)) * 0.5f;
    wd->ay = (static_cast<float>(eh) - static_cast<float>(sh)) * 0.5f;
    wd->x_speed = spdx;
    wd->y_speed = spdy;
    wd->w_speed = spdw;
    wd->h_speed = spdh;
}

// The part of plain_geometry that layout windows need. Sizes, size speeds and ax/ay are left out
// because layout_geometry has set them from the layout data.
void positions(MenuWindowData* wd, s16 ex, s16 ey, s16 sx, s16 sy, float spdx, float spdy) {
    wd->rx = wd->x_start = wd->x_target = sx;
    wd->ry = wd->y_start = wd->y_target = sy;
    wd->x_end = ex;
    wd->y_end = ey;
    wd->x_speed = spdx;
    wd->y_speed = spdy;
}

// Copies the bytes out instead of casting the pointer, so the layout data needs no particular
// alignment and no aliasing rule is broken.
s16 data_s16(const void* data, int at) {
    s16 v;
    std::memcpy(&v, static_cast<const u8*>(data) + at, sizeof v);
    return v;
}

// The layout object and the size of a layout window. A kind without usable
// data leaves an empty layout object and a 0 x 0 window.
void layout_geometry(MenuWindowData* wd, int tex_type) {
    // This object belongs to the window and is given back by release_layout, not by whoever
    // supplied the layout data.
    wd->ctrl2d_window = static_cast<GCtrl2DObj*>(zuMalloc(sizeof(GCtrl2DObj)));
    // Cleared first because GCtrl2DGetFrameNum below reads the object even when there was no data
    // to initialise it with.
    std::memset(static_cast<void*>(wd->ctrl2d_window), 0, sizeof(GCtrl2DObj));
    wd->pos_type = 1;
    // Set here and not by the creator, since release_layout recognises a layout window by this
    // value together with a non-null object.
    wd->win_type = WINDOW_TYPE_CTRL2D;
    wd->tex_type = tex_type;
    const void* data = MenuWindowCtrl2DData(tex_type);
    float w = 0, h = 0;
    // The null test has to come first, so GCtrl2DDataInit is not handed missing data. The size is
    // read only after it succeeds; otherwise w and h stay 0.
    if (data && GCtrl2DDataInit(wd->ctrl2d_window, data)) {
        w = data_s16(data, 16);
        h = data_s16(data, 18);
    }
    wd->obj_no = 0;
    wd->anime_flag = 1;
    wd->frame_counter = 0;
    wd->frame_num = GCtrl2DGetFrameNum(wd->ctrl2d_window);
    wd->frame_loop_flag = 1;
    wd->frame_timer = 0;
    // Start and end size are the same, so a layout window has no growth and ax and ay are 0.
    wd->w = wd->w_start = wd->w_end = w;
    wd->h = wd->h_start = wd->h_end = h;
    wd->w_speed = wd->h_speed = 32.0f;
    wd->ax = wd->ay = 0;
}

void link_global(MenuWindowData* wd) {
    // Appends at the tail. With an empty list the window becomes head and tail at once; with A, B
    // in the list it becomes A, B, wd. The null root_window is what later marks it as a global
    // window.
    MenuWindowWork& w = menu_window_work;
    wd->prev_window = w.window_now;
    wd->next_window = nullptr;
    if (!w.window_top) w.window_top = wd;
    else w.window_now->next_window = wd;
    w.window_now = wd;
    wd->root_window = nullptr;
}

// Takes the addresses of the parent's head and tail fields, so the same append serves the cursor
// list and the child list. The parent is dereferenced by the callers and must not be null.
void link_sub(MenuWindowData* wd, MenuWindowData* rwd, MenuWindowData** top, MenuWindowData** tail) {
    wd->prev_window = *tail;
    wd->next_window = nullptr;
    if (!*top) *top = wd;
    else (*tail)->next_window = wd;
    *tail = wd;
    wd->root_window = rwd;
}

void link_cursor(MenuWindowData* wd, MenuWindowData* rwd) {
    link_sub(wd, rwd, &rwd->cursor_window_top, &rwd->cursor_window);
}

void link_child(MenuWindowData* wd, MenuWindowData* rwd) {
    link_sub(wd, rwd, &rwd->child_window_top, &rwd->child_window);
}

void release_layout(MenuWindowData* wd) {
    // Both tests matter: plain windows have a null object, and a win_type that merely happens to
    // equal WINDOW_TYPE_CTRL2D must not lead to a free.
    if (wd->win_type != WINDOW_TYPE_CTRL2D || !wd->ctrl2d_window) return;
    GCtrl2DDataQuit(wd->ctrl2d_window);
    zuFree(wd->ctrl2d_window);
    wd->ctrl2d_window = nullptr;
}

// CurDataFree does not touch the owner, so the head and tail are cleared here. A second call then
// passes null and does nothing; the texture and text versions work the same way.
void free_cursors(MenuWindowData* wd) {
    CurDataFree(wd->cursor_data_top);
    wd->cursor_data_top = wd->cursor_data = nullptr;
}

void free_texs(MenuWindowData* wd) {
    TexMenuWindowFree(wd->tex_window_top);
    wd->tex_window_top = wd->tex_window = nullptr;
}

void free_strs(MenuWindowData* wd) {
    StrMenuWindowFree(wd->str_window_top);
    wd->str_window_top = wd->str_window = nullptr;
}

// Recurses through MenuWindowFreeNextAll and free_one, so sub-windows of sub-windows go too. A
// null head ends the descent.
void free_sub_windows(MenuWindowData* wd) {
    MenuWindowFreeNextAll(wd->cursor_window_top);
    wd->cursor_window_top = wd->cursor_window = wd->cursor_window_now = nullptr;
    MenuWindowFreeNextAll(wd->child_window_top);
    wd->child_window_top = wd->child_window = nullptr;
}

// Everything the window owns, and the window.
void free_one(MenuWindowData* wd) {
    // Does not unlink: it is for tearing down a run of windows, where the caller has already saved
    // the next pointer and resets the head and tail itself.
    free_cursors(wd);
    free_texs(wd);
    free_strs(wd);
    free_sub_windows(wd);
    release_layout(wd);
    MenuWindowDataBufferFree(wd);
}

// Takes one record out of a doubly linked list with a head and a tail.
template <class T, class L>
void unlink(T* p, T** top, T** tail, L links) {
    // links(p) returns the addresses of a record's previous and next pointers, which lets one
    // routine serve records whose link fields have different names. Taking B out of A, B, C makes
    // A's next point to C and C's previous point to A; removing the head A moves the head to B.
    T** prev_next = nullptr;
    T** next_prev = nullptr;
    T* prev = *links(p).first;
    T* next = *links(p).second;
    if (*top == p) *top = next;
    if (*tail == p) *tail = prev ? prev : next;
    if (prev) prev_next = links(prev).second;
    if (next) next_prev = links(next).first;
    if (prev_next) *prev_next = next;
    if (next_prev) *next_prev = prev;
}

// For texture and text records, which both name their links prev_window and next_window.
template <class T>
std::pair<T**, T**> window_links(T* p) {
    return {&p->prev_window, &p->next_window};
}

// Cursor records use prev_data and next_data, so they need their own accessor for unlink.
std::pair<MenuWindowDataCur**, MenuWindowDataCur**> cur_links(MenuWindowDataCur* p) {
    return {&p->prev_data, &p->next_data};
}

// Unlinks a window from its neighbours only.
void unlink_neighbours(MenuWindowData* wd) {
    // The head, the tail and the window's own links stay as they were; callers fix the head and
    // tail separately.
    if (wd->prev_window) wd->prev_window->next_window = wd->next_window;
    if (wd->next_window) wd->next_window->prev_window = wd->prev_window;
}

// The head and tail of the list the window is in.
void list_ends(MenuWindowData* wd, MenuWindowData*** top, MenuWindowData*** tail) {
    // No parent means the global list. Under a parent, WINDOW_FUNC_NORMAL means the child list and
    // the other kinds the cursor list. win_func may therefore change after linking only between
    // the cursor kinds, as the texture and window cursor creators do.
    MenuWindowData* r = wd->root_window;
    if (!r) {
        *top = &menu_window_work.window_top;
        *tail = &menu_window_work.window_now;
    } else if (wd->win_func == WINDOW_FUNC_NORMAL) {
        *top = &r->child_window_top;
        *tail = &r->child_window;
    } else {
        *top = &r->cursor_window_top;
        *tail = &r->cursor_window;
    }
}

}  // namespace

// ---- menu system ----

void MenuWindowSystemInit() {
    // The menu state is prepared before the draw task is added, so the task does not run ahead of
    // it. Windows still in the global list are not freed here.
    MenuWindowSystemClear();
    MenuWindow2d_InitWork();
    MenuWindowGetPosClean();
    MenuWindowSETypeSet(0);
    SlgMenu_InitTitlebar();
    gTaskAdd(TID_2D, TLV_2D_2, MenuWindowDispMain, nullptr);
    // Lets a reset run the same teardown as a normal exit.
    ResetFuncAttach(MenuWindowSystemQuit);
}

void MenuWindowSystemSet() { gMessageSetDarAddress(9, 60203); }

void MenuWindowSystemQuit() {
    // Detached first, so the teardown is no longer registered as a reset function once it has run.
    ResetFuncDetach(MenuWindowSystemQuit);
    MenuWindowFreeAll();
    // Takes the same group, level and function as the gTaskAdd call in MenuWindowSystemInit;
    // change them together.
    gTaskDel(TID_2D, TLV_2D_2, MenuWindowDispMain, nullptr);
}

// Clears only the menu back pointer; the window list is untouched.
void MenuWindowSystemClear() { menu_window_work.mback = nullptr; }

MenuWindowData* MenuWindowGetWindowTop() { return menu_window_work.window_top; }
MenuWindowData* MenuWindowGetWindowNow() { return menu_window_work.window_now; }
// Overwrites the head without relinking anything. The caller has to keep head and tail describing
// the same chain.
void MenuWindowSetWindowTop(MenuWindowData* wd) { menu_window_work.window_top = wd; }
void MenuWindowSetWindowNow(MenuWindowData* wd) { menu_window_work.window_now = wd; }
MenuWindowData* MenuWindowGetMenuBack() { return menu_window_work.mback; }
void MenuWindowSetMenuBack(MenuWindowData* buff) { menu_window_work.mback = buff; }
int MenuWindowCheckMainMenu() { return menu_window_work.mback ? 1 : 0; }

// ---- record storage ----

MenuWindowData* MenuWindowDataBufferGet() { return buffer_get<MenuWindowData>(); }
MenuWindowDataTex* MenuWindowDataTexBufferGet() { return buffer_get<MenuWindowDataTex>(); }
MenuWindowDataStr* MenuWindowDataStrBufferGet() { return buffer_get<MenuWindowDataStr>(); }
MenuWindowDataCur* MenuWindowDataCurBufferGet() { return buffer_get<MenuWindowDataCur>(); }
// Gives back the record alone. Contents still hanging from it, and neighbours still pointing at
// it, are the caller's business.
void MenuWindowDataBufferFree(MenuWindowData* wd) { if (wd) zuFree(wd); }
void MenuWindowDataTexBufferFree(MenuWindowDataTex* wdt) { if (wdt) zuFree(wdt); }
void MenuWindowDataStrBufferFree(MenuWindowDataStr* wds) { if (wds) zuFree(wds); }
void MenuWindowDataCurBufferFree(MenuWindowDataCur* wdc) { if (wdc) zuFree(wdc); }

// ---- creation ----

MenuWindowData* MenuWindowCreateFull(int win_type, int tex_type, s16 ex, s16 ey, s16 ew, s16 eh, s16 sx, s16 sy, s16 sw,
                                     s16 sh, float spdx, float spdy, float spdw, float spdh) {
    // With false, z, cx and cy keep the zeros of the cleared record until the caller sets them.
    MenuWindowData* wd = window_new(false);
    wd->win_func = WINDOW_FUNC_NORMAL;
    wd->win_type = win_type;
    wd->tex_type = tex_type;
    plain_geometry(wd, ex, ey, ew, eh, sx, sy, sw, sh, spdx, spdy, spdw, spdh);
    clear_grid(wd, true);
    link_global(wd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreate(int win_type, int tex_type, s16 x, s16 y, s16 w, s16 h) {
    // Passes the same rectangle as start and end, so the window is created at its final place and
    // size.
    MenuWindowData* wd = MenuWindowCreateFull(win_type, tex_type, x, y, w, h, x, y, w, h, SHORT_SPEED, SHORT_SPEED,
                                              SHORT_SPEED, SHORT_SPEED);
    // Fills in what window_new(false) skipped, which gives this window the same depth as those
    // from the other creators.
    wd->z = static_cast<s16>(static_cast<int>(zuGraphicBufferZmax()) - 64);
    wd->cx = wd->cy = 0;
    return wd;
}

MenuWindowData* MenuWindowCreateCtrl2DFull(int tex_type, float spdx, float spdy) {
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_NORMAL;
    layout_geometry(wd, tex_type);
    // Layout windows in the global list start and end at 0, 0.
    positions(wd, 0, 0, 0, 0, spdx, spdy);
    clear_grid(wd, true);
    link_global(wd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateCtrl2D(int tex_type) {
    // Kind 0 yields a plain 0 x 0 window instead of a layout one, so callers still get a window to
    // attach things to.
    if (tex_type == 0) return MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0);
    return MenuWindowCreateCtrl2DFull(tex_type, SHORT_SPEED, SHORT_SPEED);
}

MenuWindowData* MenuWindowCreateTextureCursorBaseFull(int tex_id, int tex_cursor_id, s16 ex, s16 ey, s16 sx, s16 sy,
                                                      float spdx, float spdy) {
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_DUMMY;
    // For this kind of window the two type fields carry texture ids, not a WINDOW_TYPE value.
    // MenuWindowCreateTextureCursor and its Full form read the first one back as rwd->win_type.
    wd->win_type = tex_id;
    wd->tex_type = tex_cursor_id;
    // Sizes and size speeds are 0: this window serves as the parent of texture cursors.
    plain_geometry(wd, ex, ey, 0, 0, sx, sy, 0, 0, spdx, spdy, 0, 0);
    clear_grid(wd, true);
    link_global(wd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateTextureCursorBase(int tex_id, int tex_cursor_id, s16 x, s16 y) {
    return MenuWindowCreateTextureCursorBaseFull(tex_id, tex_cursor_id, x, y, x, y, SHORT_SPEED, SHORT_SPEED);
}

MenuWindowData* MenuWindowCreateCursorWindowFull(MenuWindowData* rwd, int win_type, int tex_type, s8 cursor_x, s8 cursor_y,
                                                 s16 ex, s16 ey, s16 ew, s16 eh, s16 sx, s16 sy, s16 sw, s16 sh, float spdx,
                                                 float spdy, float spdw, float spdh) {
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_CURSOR;
    wd->win_type = win_type;
    wd->tex_type = tex_type;
    plain_geometry(wd, ex, ey, ew, eh, sx, sy, sw, sh, spdx, spdy, spdw, spdh);
    wd->cursor_x_no = cursor_x;
    wd->cursor_y_no = cursor_y;
    clear_grid(wd, false);
    // Makes rwd the owner: the window goes when rwd or its sub-windows are freed. rwd must not be
    // null.
    link_cursor(wd, rwd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateCursorWindow(MenuWindowData* rwd, int win_type, int tex_type, s8 cursor_x, s8 cursor_y,
                                             s16 x, s16 y, s16 w, s16 h) {
    return MenuWindowCreateCursorWindowFull(rwd, win_type, tex_type, cursor_x, cursor_y, x, y, w, h, x, y, w, h, SHORT_SPEED,
                                            SHORT_SPEED, SHORT_SPEED, SHORT_SPEED);
}

MenuWindowData* MenuWindowCreateCursorWindowCtrl2DFull(MenuWindowData* rwd, int tex_type, s8 cursor_x, s8 cursor_y, s16 ex,
                                                       s16 ey, s16 sx, s16 sy, float spdx, float spdy) {
    // The grid fields are not set in this creator; they hold the zeros of the cleared record.
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_CURSOR;
    layout_geometry(wd, tex_type);
    positions(wd, ex, ey, sx, sy, spdx, spdy);
    wd->cursor_x_no = cursor_x;
    wd->cursor_y_no = cursor_y;
    link_cursor(wd, rwd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateCursorWindowCtrl2D(MenuWindowData* rwd, int tex_type, s8 cursor_x, s8 cursor_y, s16 x, s16 y) {
    // Unlike the global and child versions, kind 0 creates nothing here, so callers have to allow
    // for a null result.
    if (tex_type == 0) return nullptr;
    return MenuWindowCreateCursorWindowCtrl2DFull(rwd, tex_type, cursor_x, cursor_y, x, y, x, y, SHORT_SPEED, SHORT_SPEED);
}

MenuWindowData* MenuWindowCreateTextureCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 x, s16 y) {
    // rwd->win_type is the texture id stored by the texture cursor base, and it becomes this
    // window's tex_type. The size is left at 0 x 0.
    MenuWindowData* wd = MenuWindowCreateCursorWindowFull(rwd, WINDOW_TYPE_TEXTURE, rwd->win_type, cursor_x, cursor_y, x, y, 0,
                                                          0, x, y, 0, 0, SHORT_SPEED, SHORT_SPEED, SHORT_SPEED, SHORT_SPEED);
    // Changed after linking, which is allowed because list_ends still places this kind in the
    // parent's cursor list.
    wd->win_func = WINDOW_FUNC_TEXTURE_CURSOR;
    return wd;
}

MenuWindowData* MenuWindowCreateTextureCursorFull(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 ex, s16 ey, s16 sx, s16 sy,
                                                  float spdx, float spdy, float spdw, float spdh) {
    // Looks up the parent's texture, after the language substitution, to learn its size. A texture
    // that cannot be found gives 0 x 0.
    const TexHeader* hp = TexAddress(static_cast<u_int>(MenuWindowLangTexChange(rwd->win_type)));
    const s16 w = static_cast<s16>(hp ? TexW(hp) : 0), h = static_cast<s16>(hp ? TexH(hp) : 0);
    MenuWindowData* wd = MenuWindowCreateCursorWindowFull(rwd, WINDOW_TYPE_TEXTURE, rwd->win_type, cursor_x, cursor_y, ex, ey, w,
                                                          h, sx, sy, w, h, spdx, spdy, spdw, spdh);
    wd->win_func = WINDOW_FUNC_TEXTURE_CURSOR;
    return wd;
}

MenuWindowData* MenuWindowCreateWindowCursor(MenuWindowData* rwd, s8 cursor_x, s8 cursor_y, s16 x, s16 y, s16 w, s16 h) {
    MenuWindowData* wd = MenuWindowCreateCursorWindow(rwd, WINDOW_TYPE_FRAME, rwd->win_type, cursor_x, cursor_y, x, y, w, h);
    // Still a cursor kind, so the window stays findable in the list it was linked into.
    wd->win_func = WINDOW_FUNC_WINDOW_CURSOR;
    return wd;
}

MenuWindowData* MenuWindowCreateChildFull(MenuWindowData* rwd, int win_type, int tex_type, s16 ex, s16 ey, s16 ew, s16 eh,
                                          s16 sx, s16 sy, s16 sw, s16 sh, float spdx, float spdy, float spdw, float spdh) {
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_NORMAL;
    wd->win_type = win_type;
    wd->tex_type = tex_type;
    plain_geometry(wd, ex, ey, ew, eh, sx, sy, sw, sh, spdx, spdy, spdw, spdh);
    // A child is not a cell of the parent's cursor grid, so its cell numbers are simply 0.
    wd->cursor_x_no = wd->cursor_y_no = 0;
    clear_grid(wd, true);
    link_child(wd, rwd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateChild(MenuWindowData* rwd, int win_type, int tex_type, s16 x, s16 y, s16 w, s16 h) {
    return MenuWindowCreateChildFull(rwd, win_type, tex_type, x, y, w, h, x, y, w, h, SHORT_SPEED, SHORT_SPEED, SHORT_SPEED,
                                     SHORT_SPEED);
}

MenuWindowData* MenuWindowCreateChildCtrl2DFull(MenuWindowData* rwd, int tex_type, s16 ex, s16 ey, s16 sx, s16 sy, float spdx,
                                                float spdy) {
    MenuWindowData* wd = window_new(true);
    wd->win_func = WINDOW_FUNC_NORMAL;
    layout_geometry(wd, tex_type);
    positions(wd, ex, ey, sx, sy, spdx, spdy);
    wd->cursor_x_no = wd->cursor_y_no = 0;
    clear_grid(wd, true);
    link_child(wd, rwd);
    MenuWindowSetSE(wd, 0);
    return wd;
}

MenuWindowData* MenuWindowCreateChildCtrl2D(MenuWindowData* rwd, int tex_type, s16 x, s16 y) {
    // Kind 0 becomes a plain 0 x 0 child that keeps the requested position.
    if (tex_type == 0) return MenuWindowCreateChild(rwd, WINDOW_TYPE_NORMAL, 0, x, y, 0, 0);
    return MenuWindowCreateChildCtrl2DFull(rwd, tex_type, x, y, x, y, SHORT_SPEED, SHORT_SPEED);
}

// ---- freeing ----

// A window is taken out of whichever list holds it: the global list, its
// parent's children or its parent's cursor windows (a cursor window freed on
// its own must not leave its parent's list pointing at it).
void MenuWindowFree(MenuWindowData* wd) {
    if (!wd) return;
    // Contents go first, while the record that holds their list heads still exists.
    free_cursors(wd);
    free_texs(wd);
    free_strs(wd);
    free_sub_windows(wd);
    MenuWindowData** top;
    MenuWindowData** tail;
    // Has to run while root_window and win_func are still readable, so before the record is freed.
    list_ends(wd, &top, &tail);
    // Head and tail move before the neighbours are joined. Freeing the only window sets both to
    // null; freeing C in A, B, C makes B the tail.
    if (*top == wd) *top = wd->next_window;
    if (*tail == wd) *tail = wd->prev_window;
    // cursor_window_now can point into the middle of the list, so neither the head nor the tail
    // update would catch it.
    if (MenuWindowData* r = wd->root_window; r && r->cursor_window_now == wd) r->cursor_window_now = nullptr;
    unlink_neighbours(wd);
    release_layout(wd);
    MenuWindowDataBufferFree(wd);
}

// Frees wd and what follows it, not what comes before. The list's head and tail are not adjusted,
// so the caller clears them.
void MenuWindowFreeNextAll(MenuWindowData* wd) {
    while (wd) {
        // Read before the free, because the link lives inside the record being released.
        MenuWindowData* next = wd->next_window;
        free_one(wd);
        wd = next;
    }
}

void MenuWindowFreeAll() {
    MenuWindowFreeNextAll(menu_window_work.window_top);
    menu_window_work.window_top = menu_window_work.window_now = nullptr;
}

// Empties the window but keeps the window itself linked and usable, with its lists back to null.
void MenuWindowChildFree(MenuWindowData* wd) {
    if (!wd) return;
    free_cursors(wd);
    free_texs(wd);
    free_strs(wd);
    free_sub_windows(wd);
}

// Like MenuWindowChildFree, except that the child and cursor windows survive.
void MenuWindowChildPartsFree(MenuWindowData* wd) {
    if (!wd) return;
    free_cursors(wd);
    free_texs(wd);
    free_strs(wd);
}

// Takes the cursor records away along with the texts; textures and sub-windows stay.
void MenuWindowChildStrFree(MenuWindowData* wd) {
    if (!wd) return;
    free_cursors(wd);
    free_strs(wd);
}

void MenuWindowChildTexFree(MenuWindowData* wd) {
    if (wd) free_texs(wd);
}

void MenuWindowChildWindowFree(MenuWindowData* wd) {
    if (wd) free_sub_windows(wd);
}

void MenuWindowCursorFree(MenuWindowData* wd) {
    if (wd) free_cursors(wd);
}

// Removes one record and repairs its owner's list, whereas TexMenuWindowFree releases a run
// without looking at the owner. root_window must be set.
void TexMenuWindowFree0(MenuWindowDataTex* wdt) {
    if (!wdt) return;
    MenuWindowData* w = wdt->root_window;
    unlink(wdt, &w->tex_window_top, &w->tex_window, window_links<MenuWindowDataTex>);
    MenuWindowDataTexBufferFree(wdt);
}

void StrMenuWindowFree0(MenuWindowDataStr* wds) {
    if (!wds) return;
    MenuWindowData* w = wds->root_window;
    unlink(wds, &w->str_window_top, &w->str_window, window_links<MenuWindowDataStr>);
    MenuWindowDataStrBufferFree(wds);
}

void CurDataFree0(MenuWindowDataCur* wdc) {
    if (!wdc) return;
    MenuWindowData* w = wdc->root_window;
    unlink(wdc, &w->cursor_data_top, &w->cursor_data, cur_links);
    MenuWindowDataCurBufferFree(wdc);
}

// Starting from the list head this releases the whole list, but the owner's head and tail still
// have to be cleared, as free_texs does.
void TexMenuWindowFree(MenuWindowDataTex* wdt) {
    while (wdt) {
        MenuWindowDataTex* next = wdt->next_window;
        MenuWindowDataTexBufferFree(wdt);
        wdt = next;
    }
}

void StrMenuWindowFree(MenuWindowDataStr* wds) {
    while (wds) {
        // Only the record is released; the characters its str field points to are not.
        MenuWindowDataStr* next = wds->next_window;
        MenuWindowDataStrBufferFree(wds);
        wds = next;
    }
}

void CurDataFree(MenuWindowDataCur* wdc) {
    while (wdc) {
        MenuWindowDataCur* next = wdc->next_data;
        MenuWindowDataCurBufferFree(wdc);
        wdc = next;
    }
}

// ---- ordering ----

void MenuWindowWindowUp(MenuWindowData* wd) {
    MenuWindowWork& w = menu_window_work;
    // Returning early for the tail matters: relinking it would make the window its own neighbour
    // and the list endless.
    if (!wd || wd == w.window_now) return;
    // Raising A in A, B, C moves the head to B and then appends A, giving B, C, A. The window has
    // to be in the global list, since only that list's head and tail are updated.
    if (w.window_top == wd) w.window_top = wd->next_window;
    unlink_neighbours(wd);
    wd->prev_window = w.window_now;
    wd->next_window = nullptr;
    w.window_now->next_window = wd;
    w.window_now = wd;
}

void MenuWindowCursorWindowUp(MenuWindowData* wd) {
    if (!wd) return;
    MenuWindowData* r = wd->root_window;
    // Windows without a parent have no cursor list to be raised in, and a window already last
    // needs no move.
    if (!r || !r->cursor_window || r->cursor_window == wd) return;
    if (r->cursor_window_top == wd) r->cursor_window_top = wd->next_window;
    unlink_neighbours(wd);
    wd->prev_window = r->cursor_window;
    wd->next_window = nullptr;
    r->cursor_window->next_window = wd;
    r->cursor_window = wd;
    // The window just raised also becomes the parent's current cursor window.
    r->cursor_window_now = wd;
}

MenuWindowData* MenuWindowWindowUpperCheck(MenuWindowData* wd0, MenuWindowData* wd1) {
    // Windows with different parents have no common order, so the answer is null.
    if (!wd0 || !wd1 || wd0->root_window != wd1->root_window) return nullptr;
    MenuWindowData* p = wd0;
    // Under a parent the scan goes back to the first sibling through prev_window, which avoids
    // having to know which of the parent's lists this is.
    if (wd0->root_window) {
        while (p->prev_window) p = p->prev_window;
    } else {
        p = menu_window_work.window_top;
    }
    for (; p; p = p->next_window) {
        // Later in the list counts as upper, so the first of the two to be met is the lower one
        // and the other is returned. With A, B, C, asking about C and A meets A first and returns
        // C.
        if (p == wd0) return wd1;
        if (p == wd1) return wd0;
    }
    return nullptr;
}

// Exchanges the places of two windows of one list, neighbours and ends
// included (adjacent windows too). Nothing in the game calls it.
void MenuWindowWindowChange(MenuWindowData* wd0, MenuWindowData* wd1) {
    if (!wd0 || !wd1 || wd0 == wd1 || wd0->root_window != wd1->root_window) return;
    MenuWindowData** top;
    MenuWindowData** tail;
    list_ends(wd0, &top, &tail);
    // Walk the list into order, swap the two entries and relink it.
    int n = 0;
    for (MenuWindowData* p = *top; p; p = p->next_window) n++;
    // At least one slot is requested, so the heap is not asked for a zero-size block.
    MenuWindowData** order = static_cast<MenuWindowData**>(zuMalloc(static_cast<int>(sizeof(MenuWindowData*)) * (n ? n : 1)));
    int i = 0, i0 = -1, i1 = -1;
    for (MenuWindowData* p = *top; p; p = p->next_window) {
        if (p == wd0) i0 = i;
        if (p == wd1) i1 = i;
        order[i++] = p;
    }
    // An index still at -1 means that window is not in wd0's list, for example a child compared
    // with a cursor window of the same parent; the list is then left unchanged.
    if (i0 >= 0 && i1 >= 0) {
        order[i0] = wd1;
        order[i1] = wd0;
        // Every link is rewritten from the array, which is why adjacent windows need no special
        // case. Swapping B and C in A, B, C, D gives the order A, C, B, D.
        for (i = 0; i < n; i++) {
            order[i]->prev_window = i > 0 ? order[i - 1] : nullptr;
            order[i]->next_window = i + 1 < n ? order[i + 1] : nullptr;
        }
        *top = order[0];
        *tail = order[n - 1];
    }
    zuFree(order);
}
