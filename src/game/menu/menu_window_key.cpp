// Cursor input on menu windows: grids with locked cells, scrolling lists,
// sound-effect sets, blinking cursors and arrows, and face rectangles.
#include <cmath>

#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/mc/g_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/sys/g_pad.h"

namespace {

// Each input step turns the keys of pad 0 into cursor movement on one window. It turns away a
// window that is missing, still changing size or without a cursor; otherwise it saves the cursor
// position, applies at most one movement key, plays the cursor sound if the position differs,
// highlights the current cell and reads choose and cancel. The result is 1 or more for choose, -1
// for cancel and 0 for neither. The saved position and the change flag sit in one shared record,
// so they describe only the latest step, whichever window it was for.
constexpr int SE_SETS = 6;

// The four sound tables share one index, the set number: set 2 gives cursor sound 4, choose 10,
// cancel 14 and error 15. Keep them the same length, since one range check against SE_SETS guards
// them.
const s32 menu_window_cursor_se_data[SE_SETS] = {2, 3, 4, 5, 6, 7};
const s32 menu_window_cursor_ok_data[SE_SETS] = {8, 9, 10, 11, 12, 13};
const s32 menu_window_cursor_cancel_data[SE_SETS] = {14, 14, 14, 14, 14, 14};
const s32 menu_window_cursor_error_data[SE_SETS] = {15, 15, 15, 15, 15, 15};

// Battle face crops by face size kind 1 to 4.
const s16 menu_face_slg[5][2] = {{128, 128}, {128, 64}, {104, 64}, {128, 32}, {128, 23}};

// Face crop origins: first u, v (every kind but 3), then u, v of kind 3. Row
// 0 is the blank face; every other row holds character 1's origins (a row of
// zeros would crop no more than the top of the head).
constexpr int FRIEND_FACES = 141;
constexpr int MONSTER_FACES = 215;
template <int N>
struct FaceOrigins {
    // The origins are signed bytes, so a u or v above 127 does not fit.
    s8 row[N][4];
};
template <int N>
constexpr FaceOrigins<N> face_origins() {
    FaceOrigins<N> t{};
    // Starting at 1 leaves row 0 all zero, which the look-up relies on for ids outside the table.
    // The two u columns stay 0 in every row.
    for (int i = 1; i < N; i++) {
        t.row[i][1] = 32;
        t.row[i][3] = 45;
    }
    return t;
}
constexpr FaceOrigins<FRIEND_FACES> slg_menu_friend_face_xy = face_origins<FRIEND_FACES>();
constexpr FaceOrigins<MONSTER_FACES> slg_menu_monster_face_xy = face_origins<MONSTER_FACES>();

// The direction whose repeat pulse lights each arrow texture.
struct BlinkArrow {
    // The masks match the PAD_ constants below: 16454 goes with down, 16455 with left, 16456 with
    // right and 16457 with up.
    int tex_id;
    u16 pad;
};
const BlinkArrow blink_arrows[] = {{16454, 0x4000}, {16455, 0x8000}, {16456, 0x2000}, {16457, 0x1000}};

// Menu face crops by face size kind 1 to 4, and their origins: four (u, v)
// pairs per character for kinds 1 to 4, one pair for the 104 x 64 and the
// 128 x 32 crops. Row 0 is the blank face; the other rows hold the commonest
// origins.
const s16 menu_face[5][2] = {{128, 128}, {104, 70}, {104, 68}, {128, 32}, {128, 23}};
constexpr int MENU_FACES = 138;
struct MenuFaceRows {
    // Indexed by character, then face size kind minus 1, then u or v.
    s8 data[MENU_FACES][4][2];
    s8 data104_64[MENU_FACES][2];
    s8 data128_32[MENU_FACES][2];
};
constexpr MenuFaceRows menu_face_rows() {
    MenuFaceRows r{};
    for (int i = 1; i < MENU_FACES; i++) {
        const s8 common[4][2] = {{24, 16}, {24, 30}, {0, 48}, {0, 48}};
        for (int k = 0; k < 4; k++) {
            r.data[i][k][0] = common[k][0];
            r.data[i][k][1] = common[k][1];
        }
        r.data104_64[i][0] = 24;
        r.data104_64[i][1] = 30;
        // Only v is set here; u keeps the 0 from the initialiser above.
        r.data128_32[i][1] = 48;
    }
    return r;
}
constexpr MenuFaceRows menu_face_data = menu_face_rows();

constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000, PAD_L1 = 0x0004, PAD_R1 = 0x0008;
constexpr int KEY_CHOOSE = 0, KEY_CANCEL = 1;
constexpr s8 KEY_TRG_CHOSEN = 0x20, KEY_TRG_CANCELLED = 0x40;
constexpr int SE_REGI = 28, SE_LR = 24;

// One record serves all windows, so a step on a second window overwrites what the first one left.
struct MenuWindowKeyWork {
    s32 change_flag;
    // Cursor cell and scroll base as they were before the keys were applied; MenuWindowSetSECursor
    // compares against them.
    s16 se_x, se_y, se_xb, se_yb;
    s32 menu_window_se_type;
};

MenuWindowKeyWork menu_window_key_work;


// In WINCUR_WINDOW mode the cells are windows, otherwise cursor records. A position with no cell
// counts as unlocked, so the cursor may stop there.
bool cell_locked(MenuWindowData* wd) {
    if (wd->cursor_on == WINCUR_WINDOW) {
        const MenuWindowData* c = MenuWindowGetCursorWindow(wd, wd->cursor_x, wd->cursor_y);
        return c && c->cursor_lock;
    }
    const MenuWindowDataCur* c = MenuWindowGetCursor(wd, wd->cursor_x, wd->cursor_y);
    return c && c->cursor_lock;
}

// Steps one coordinate with wrap-around, skipping locked cells, at most n
// times.
void step_cursor(MenuWindowData* wd, s8* at, s8 num, s16 max, int dir) {
    if (!wd || num < 2) return;
    // A non-zero max below num shortens the cycle: with num 5 and max 3, going forward from 2
    // leads to 0. A max of 0 means no such limit.
    const int n = max != 0 ? (max < num ? max : num) : num;
    for (int tries = 1;; tries++) {
        int c = *at + dir;
        if (c > n - 1) c = 0;
        if (c < 0) c = n - 1;
        *at = static_cast<s8>(c);
        // The try limit ends the loop when every cell is locked. With n = 3, starting at 1 and
        // going forward, the tries visit 2, 0 and 1, so the cursor is back where it began.
        if (!cell_locked(wd) || tries >= n) return;
    }
}

// What every input step does before its direction keys: 0 when the step
// reads no keys (then *result holds its result).
bool step_start(MenuWindowData* wd, int* result) {
    // Cleared before the early returns, so a step that reads no movement keys also reports no
    // change.
    menu_window_key_work.change_flag = 0;
    // A missing window gives the same result as cancel.
    if (!wd) {
        *result = -1;
        return false;
    }
    // While the window is still growing or shrinking even choose and cancel are ignored.
    if (wd->w != wd->w_end || wd->h != wd->h_end) {
        *result = 0;
        return false;
    }
    // Without a cursor there is no cell to number, so choose gives a plain 1. It is tested first
    // and wins if both keys are pressed together.
    if (wd->cursor_on == WINCUR_OFF) {
        *result = gPadPushF(0, KEY_CHOOSE) ? 1 : gPadPushF(0, KEY_CANCEL) ? -1 : 0;
        return false;
    }
    wd->active_flag = 1;
    // This must run before any movement, because moved() later compares the window with the
    // position saved here.
    MenuWindowSetSECursorPre(wd);
    return true;
}

// Up and down use the new presses on the first and last item (so holding a
// key does not wrap), the repeat pulses elsewhere.
bool up_pressed(const MenuWindowData* wd, u16 push, u16 repeat) {
    // WINCUR_ONE is exempt: a held key goes on repeating there even on the first item.
    const bool first = wd->menu_y_base + wd->cursor_y == 0 && wd->cursor_on != WINCUR_ONE;
    return ((first ? push : repeat) & PAD_UP) != 0;
}

bool down_pressed(const MenuWindowData* wd, u16 push, u16 repeat) {
    // The item number is scroll base plus row: with 10 items, base 6 and row 3 make 9, the last
    // one.
    const bool last = wd->menu_y_base + wd->cursor_y == wd->cursor_y_max - 1 && wd->cursor_on != WINCUR_ONE;
    return ((last ? push : repeat) & PAD_DOWN) != 0;
}

// The flag records that a key was accepted, not that the cursor went anywhere. Up on the first
// item of a list without wrap sets it, yet the sound stays silent because the position is
// unchanged.
void moved(MenuWindowData* wd) {
    menu_window_key_work.change_flag = 1;
    MenuWindowSetSECursor(wd);
}

// Up in a list: the row above, scrolling at the top of the page; on the
// first item, with wrap, to the last item.
void scroll_up(MenuWindowData* wd, bool wrap) {
    wd->cursor_y = static_cast<s8>(wd->cursor_y - 1);
    if (wd->cursor_y >= 0) return;
    // The row is pinned to the top; from here on the view moves instead of the cursor.
    wd->cursor_y = 0;
    if (wd->menu_y_base > 0) {
        wd->menu_y_base = static_cast<s16>(wd->menu_y_base - 1);
    } else if (!wrap) {
        return;
    } else if (wd->cursor_y_max - wd->cursor_y_num < 0) {
        // The list is shorter than the page, so the last item is found by row alone: 3 items on a
        // page of 5 put the cursor on row 2 with base 0.
        wd->menu_y_base = 0;
        wd->cursor_y = static_cast<s8>(wd->cursor_y_max - 1);
    } else {
        // The last full page: 12 items on a page of 5 give base 7 and row 4, which is item 11
        // counted from 0.
        wd->menu_y_base = static_cast<s16>(wd->cursor_y_max - wd->cursor_y_num);
        wd->cursor_y = static_cast<s8>(wd->cursor_y_num - 1);
    }
}

// The page keys move the view by a page, within the list.
bool page_keys(MenuWindowData* wd, u16 push) {
    // Only the base changes, so the cursor keeps its row on the page. The result is true even when
    // the view is already at the end and cannot move.
    if (push & PAD_L1) {
        const int b = wd->menu_y_base - wd->cursor_y_num;
        wd->menu_y_base = static_cast<s16>(b < 0 ? 0 : b);
        return true;
    }
    if (push & PAD_R1) {
        int b = wd->menu_y_base + wd->cursor_y_num;
        // Stops at the last full page: 12 items, page 5 and base 5 give 10, which is pulled back
        // to 7. For a list shorter than the page this goes negative, and the next line makes it 0.
        if (b + wd->cursor_y_num >= wd->cursor_y_max) b = wd->cursor_y_max - wd->cursor_y_num;
        wd->menu_y_base = static_cast<s16>(b < 0 ? 0 : b);
        return true;
    }
    return false;
}

// Lights the current cell, then reads choose and cancel.
int step_end(MenuWindowData* wd) {
    // rec stays null outside WINCUR_CURSOR mode, so the colour and alpha changes below apply to
    // cursor records only.
    MenuWindowDataCur* rec = wd->cursor_on == WINCUR_CURSOR ? MenuWindowGetCursor(wd, wd->cursor_x, wd->cursor_y) : nullptr;
    if (rec) {
        rec->r = rec->g = rec->b = static_cast<s16>(MenuWindowSystemGetCursorRGB());
        rec->a = static_cast<s16>(MenuWindowSystemGetCursorA());
        rec->current_cursor = 1;
    } else if (wd->cursor_on == WINCUR_WINDOW) {
        if (MenuWindowData* c = MenuWindowGetCursorWindow(wd, wd->cursor_x, wd->cursor_y)) c->current_cursor = 1;
    }
    // Reset on each call, so a chosen or cancelled bit lasts only until the next step that gets
    // this far.
    wd->key_trg = 0;
    if (gPadPushF(0, KEY_CHOOSE)) {
        wd->key_trg = static_cast<s8>(wd->key_trg | KEY_TRG_CHOSEN);
        // The highlight alpha set above is replaced by the window's a_bk as soon as the cell is
        // chosen.
        if (rec) rec->a = wd->a_bk;
        // Adding 1 keeps 0 free for "nothing chosen": row 2, column 1 in a grid 3 wide gives 2 * 3
        // + 1 + 1 = 8. The number counts from the top of the visible page, so in a scrolled list
        // the caller has to allow for menu_y_base.
        return wd->cursor_y * wd->cursor_x_num + wd->cursor_x + 1;
    }
    if (gPadPushF(0, KEY_CANCEL)) {
        wd->key_trg = static_cast<s8>(wd->key_trg | KEY_TRG_CANCELLED);
        if (rec) rec->a = wd->a_bk;
        return -1;
    }
    return 0;
}

// Sound number 0 means silence.
void se_call(int no) {
    if (no) gSoundSECall(no);
}

int global_set() {
    const int t = menu_window_key_work.menu_window_se_type;
    return t >= 0 && t < SE_SETS ? t : 0;
}

}  // namespace

// Copies the numbers of one set into the window, where the MenuWindowSECall functions read them. A
// type out of range selects set 0.
void MenuWindowSetSE(MenuWindowData* wd, int type) {
    if (!wd) return;
    if (type < 0 || type >= SE_SETS) type = 0;
    wd->se_cursor = menu_window_cursor_se_data[type];
    wd->se_ok = menu_window_cursor_ok_data[type];
    wd->se_cancel = menu_window_cursor_cancel_data[type];
    wd->se_error = menu_window_cursor_error_data[type];
}

// Every setter of the type stores 0: the game has one set of menu sounds.
void MenuWindowSETypeSet(int) { menu_window_key_work.menu_window_se_type = 0; }
void MenuWindowSETypeUp() { menu_window_key_work.menu_window_se_type = 0; }
void MenuWindowSETypeDown() { menu_window_key_work.menu_window_se_type = 0; }

// Gives 1 only while the repeat pulse of the matching direction is present, so a held key makes
// the arrow flicker with the repeat rate. An unknown texture gives 0.
int MenuWindowBlinkArrow(int tex_id) {
    for (const BlinkArrow& b : blink_arrows)
        if (b.tex_id == tex_id) return (gPadRepeat(0) & b.pad) ? 1 : 0;
    return 0;
}

int MenuGetFaceTableId(int chara_id) { return chara_id; }

// Ids outside the tables read the blank row.
OBJECT2D_TEXINFO MenuGetFaceSizeSlg(int chara_id, int face_size_type) {
    OBJECT2D_TEXINFO t = {};
    // The texture is looked up with the id as passed in, before any fallback to row 0, which
    // affects the crop origin alone.
    t.tex_id = static_cast<u32>(gCharaGetFaceTexID(chara_id, 0));
    const s8* row;
    if (Slg_IsCharaID(chara_id)) {
        row = slg_menu_friend_face_xy.row[chara_id >= 0 && chara_id < FRIEND_FACES ? chara_id : 0];
    } else {
        // Monster rows are chosen by the low 16 bits: 0x10005 reads row 5. The mask also rules out
        // a negative index, so only the upper bound needs a test.
        const int m = chara_id & 0xFFFF;
        row = slg_menu_monster_face_xy.row[m < MONSTER_FACES ? m : 0];
    }
    // An unknown kind becomes kind 0, the full 128 x 128 face with its origin left at 0, 0.
    if (face_size_type < 0 || face_size_type > 4) face_size_type = 0;
    if (face_size_type != 0) {
        // Kind 3 uses the second pair of the row: a character with its own row gets u 0, v 45 and
        // a size of 128 x 32.
        const int at = face_size_type == 3 ? 2 : 0;
        t.u = row[at];
        t.v = row[at + 1];
    }
    t.w = menu_face_slg[face_size_type][0];
    t.h = menu_face_slg[face_size_type][1];
    return t;
}

// ---- input steps ----

void SetNextCursorYNo(MenuWindowData* wd) {
    // The null test has to be here as well as in step_cursor, because the arguments already read
    // wd.
    if (wd) step_cursor(wd, &wd->cursor_y, wd->cursor_y_num, wd->cursor_y_max, 1);
}
void SetPrevCursorYNo(MenuWindowData* wd) {
    if (wd) step_cursor(wd, &wd->cursor_y, wd->cursor_y_num, wd->cursor_y_max, -1);
}
void SetNextCursorXNo(MenuWindowData* wd) {
    if (wd) step_cursor(wd, &wd->cursor_x, wd->cursor_x_num, wd->cursor_x_max, 1);
}
void SetPrevCursorXNo(MenuWindowData* wd) {
    if (wd) step_cursor(wd, &wd->cursor_x, wd->cursor_x_num, wd->cursor_x_max, -1);
}

// The step for a grid without scrolling. One direction is taken per call, tried in the order up,
// down, left, right, and locked cells are skipped.
int MenuWindowSub(MenuWindowData* wd) {
    int result;
    if (!step_start(wd, &result)) return result;
    const u16 repeat = gPadRepeat(0), push = gPadPush(0);
    bool step = true;
    if (up_pressed(wd, push, repeat)) SetPrevCursorYNo(wd);
    else if (down_pressed(wd, push, repeat)) SetNextCursorYNo(wd);
    else if (repeat & PAD_LEFT) SetPrevCursorXNo(wd);
    else if (repeat & PAD_RIGHT) SetNextCursorXNo(wd);
    else step = false;
    if (step) moved(wd);
    return step_end(wd);
}

// The step for a list that wraps at both ends. Left and right are not read, the page keys take
// their place, and cell locks are not consulted.
int MenuWindowSubScroll(MenuWindowData* wd) {
    int result;
    if (!step_start(wd, &result)) return result;
    const u16 repeat = gPadRepeat(0), push = gPadPush(0);
    bool step = true;
    if (up_pressed(wd, push, repeat)) {
        scroll_up(wd, true);
    } else if (down_pressed(wd, push, repeat)) {
        // The page shrinks to the item count for short lists. With 3 items and 5 rows, down on row
        // 2 reaches 3 and wraps; without this the cursor would go on to the empty row 3.
        const int page = wd->cursor_y_max != 0 && wd->cursor_y_max < wd->cursor_y_num ? wd->cursor_y_max : wd->cursor_y_num;
        const s8 before = wd->cursor_y;
        const int next = before + 1;
        wd->cursor_y = static_cast<s8>(next);
        if (next >= page) {
            // More items follow, so the cursor stays on the bottom row and the view moves: with 12
            // items, page 5, base 3 and row 4, the base becomes 4 and item 8 is current.
            if (wd->menu_y_base + next < wd->cursor_y_max) {
                wd->cursor_y = before;
                wd->menu_y_base = static_cast<s16>(wd->menu_y_base + 1);
            } else {
                wd->cursor_y = 0;
                wd->menu_y_base = 0;
            }
        }
    } else {
        step = page_keys(wd, push);
    }
    if (step) moved(wd);
    return step_end(wd);
}

// Like MenuWindowSubScroll, but the cursor stops at the first and last item instead of wrapping.
int MenuWindowSubScroll2(MenuWindowData* wd) {
    int result;
    if (!step_start(wd, &result)) return result;
    const u16 repeat = gPadRepeat(0), push = gPadPush(0);
    bool step = true;
    if (up_pressed(wd, push, repeat)) {
        scroll_up(wd, false);
    } else if (down_pressed(wd, push, repeat)) {
        const s8 before = wd->cursor_y;
        const int next = before + 1;
        wd->cursor_y = static_cast<s8>(next);
        if (next >= wd->cursor_y_num) {
            wd->cursor_y = before;
            if (wd->menu_y_base + next < wd->cursor_y_max) wd->menu_y_base = static_cast<s16>(wd->menu_y_base + 1);
        }
        // Takes back a step past the end of a list shorter than the page: with 3 items and 5 rows,
        // row 3 is undone to row 2.
        if (wd->menu_y_base + wd->cursor_y >= wd->cursor_y_max) wd->cursor_y = static_cast<s8>(wd->cursor_y - 1);
    } else {
        step = page_keys(wd, push);
    }
    if (step) moved(wd);
    return step_end(wd);
}

// Read this straight after the step of interest, since the next input step on any window clears
// it.
int MenuWindowSubGetChangeFlag() { return menu_window_key_work.change_flag; }

// Marks the current cell without reading keys or changing colours. wd must not be null.
void MenuWindowSetCurrentCursor(MenuWindowData* wd) {
    if (wd->cursor_on == WINCUR_CURSOR) {
        if (MenuWindowDataCur* c = MenuWindowGetCursor(wd, wd->cursor_x, wd->cursor_y)) c->current_cursor = 1;
    } else if (wd->cursor_on == WINCUR_WINDOW) {
        if (MenuWindowData* c = MenuWindowGetCursorWindow(wd, wd->cursor_x, wd->cursor_y)) c->current_cursor = 1;
    }
}

// ---- sound effects ----

void MenuWindowSECallCursor(MenuWindowData* wd) {
    if (wd) se_call(wd->se_cursor);
}
void MenuWindowSECallOK(MenuWindowData* wd) {
    if (wd) se_call(wd->se_ok);
}
void MenuWindowSECallCancel(MenuWindowData* wd) {
    if (wd) se_call(wd->se_cancel);
}
void MenuWindowSECallError(MenuWindowData* wd) {
    if (wd) se_call(wd->se_error);
}
// These two take a set number, not a sound number, and use set 0 when it is out of range.
void MenuWindowSECallOK_Direct(int no) { se_call(menu_window_cursor_ok_data[no >= 0 && no < SE_SETS ? no : 0]); }
void MenuWindowSECallCancel_Direct(int no) { se_call(menu_window_cursor_cancel_data[no >= 0 && no < SE_SETS ? no : 0]); }
void MenuWindowSECallRegi() { gSoundSECall(SE_REGI); }
void MenuWindowSECalllr() { gSoundSECall(SE_LR); }
void MenuWindowCursorSECall() {
    if (menu_window_key_work.menu_window_se_type < SE_SETS) se_call(menu_window_cursor_se_data[global_set()]);
}
void MenuWindowSetSEOK() { se_call(menu_window_cursor_ok_data[global_set()]); }
void MenuWindowSetSEOK0() { se_call(menu_window_cursor_ok_data[global_set()]); }
void MenuWindowSetSECancel() { se_call(menu_window_cursor_cancel_data[global_set()]); }
// The refusal of the global set plays its cancel sound.
void MenuWindowSetSEError() { se_call(menu_window_cursor_cancel_data[global_set()]); }
void MenuWindowSetSEOK1() {}
void MenuWindowSetSEInn() {}
void MenuWindowSetSERegi() {}

// Call it with a valid window before moving the cursor, and call MenuWindowSetSECursor for the
// same window afterwards.
void MenuWindowSetSECursorPre(MenuWindowData* wd) {
    MenuWindowKeyWork& w = menu_window_key_work;
    w.se_x = wd->cursor_x;
    w.se_y = wd->cursor_y;
    w.se_xb = wd->menu_x_base;
    w.se_yb = wd->menu_y_base;
}

void MenuWindowSetSECursor(MenuWindowData* wd) {
    const MenuWindowKeyWork& w = menu_window_key_work;
    // The scroll bases count as well, so the sound also plays when a list scrolls under a cursor
    // that stays on its row.
    if (w.se_x != wd->cursor_x || w.se_y != wd->cursor_y || w.se_xb != wd->menu_x_base || w.se_yb != wd->menu_y_base)
        MenuWindowSECallCursor(wd);
}

void MenuWindowSetSEWarCursor(MenuWindowData*) {}
void MenuWindowSetSEOldBook(MenuWindowData*) {}

// ---- blinking ----

void MenuWindowCursorFlash(MenuWindowData* wd) {
    if (wd->w != wd->w_end || wd->h != wd->h_end || wd->cursor_on != WINCUR_CURSOR) return;
    MenuWindowDataCur* c = MenuWindowGetCursor(wd, wd->cursor_x, wd->cursor_y);
    if (!c) return;
    // The factor is pi / 30, so the absolute sine repeats every 30 timer ticks, from 0 up to about
    // 30 at tick 15 and back.
    const s8 d = static_cast<s8>(static_cast<int>(std::fabs(std::sin(static_cast<float>(MenuWindowGetTimer()) * 0.10471974f)) * 30.0f));
    // Subtracting from a_bk rather than from the present alpha keeps the dimming from adding up
    // over frames.
    c->a = static_cast<s16>(c->a_bk - d);
}

// ---- menu faces and fixed answers ----

OBJECT2D_TEXINFO MenuGetFaceSize(int chara_id, int face_size_type) {
    OBJECT2D_TEXINFO t = {};
    t.tex_id = static_cast<u32>(gCharaGetFaceTexID(chara_id, 0));
    if (face_size_type < 0 || face_size_type > 4) face_size_type = 0;
    const int row = chara_id >= 0 && chara_id < MENU_FACES ? chara_id : 0;
    const s8* uv = nullptr;
    // Kind 1 reads the first pair and kind 4 the last, while kinds 2 and 3 have arrays of their
    // own. Character 5 with kind 2 gets origin 24, 30 and size 104 x 68.
    if (face_size_type == 1 || face_size_type == 4) uv = menu_face_data.data[row][face_size_type - 1];
    else if (face_size_type == 2) uv = menu_face_data.data104_64[row];
    else if (face_size_type == 3) uv = menu_face_data.data128_32[row];
    // Kind 0 has no origin entry and keeps u and v at 0.
    if (uv) {
        t.u = uv[0];
        t.v = uv[1];
    }
    t.w = menu_face[face_size_type][0];
    t.h = menu_face[face_size_type][1];
    return t;
}

int MenuMain() { return 1; }
int MenuGetSupportMessageID(int) { return 1; }
int MenuCheckUseTarget(int) { return 1; }
int MainMenuCheckPartyItemUse(int, int) { return 1; }
// No window is made: the result is always null.
MenuWindowData* MenuWindowUniteInit() { return nullptr; }
void MenuWindowRuneRuneRemake(MenuWindowData*, int, int) {}
void MenuWindowEquipItemRemake(MenuWindowData*, int, int) {}
void MenuStatusTestDisp() {}
