// Sound-effect sets of menu windows and the global sound-effect type.
#include "src/game/menu/menu_window.h"

namespace {

constexpr int SE_SETS = 6;

const s32 menu_window_cursor_se_data[SE_SETS] = {2, 3, 4, 5, 6, 7};
const s32 menu_window_cursor_ok_data[SE_SETS] = {8, 9, 10, 11, 12, 13};
const s32 menu_window_cursor_cancel_data[SE_SETS] = {14, 14, 14, 14, 14, 14};
const s32 menu_window_cursor_error_data[SE_SETS] = {15, 15, 15, 15, 15, 15};

struct MenuWindowKeyWork {
    s32 menu_window_se_type;
};

MenuWindowKeyWork menu_window_key_work;

}  // namespace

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
