/*
 * Runs the tutorial list as a state machine that SlgMenu_Tutorial advances by one call per frame.
 * The build copies each unlocked topic from parallel tables into menu_tutorial_tbl, and the event
 * number of the chosen entry decides what follows: a positive one loads that event, 0 loads a data
 * file and shows a full picture page. Both ways lead back to the selection, while cancelling
 * slides the list out and ends the run. The state is static, so one such menu can run at a time
 * and SlgMenu_Tutorial_Init must come before the first frame.
 */
#include "src/game/slg/menu/slg_menu_tutorial.h"

#include <algorithm>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_menu_turninfo.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"

namespace {

constexpr int TOPICS = 27, ROWS = 10, MSG_TITLE = 93, MSG_GOOD_PAGE = 97;
constexpr int TEX_ARROW_UP = 16457, TEX_ARROW_DOWN = 16454, TEX_GOOD = 18024, TEX_BAD = 18023;
constexpr int LANGUAGES = 6;

// This list and the two below are parallel: index i gives the message, the unlock flag and the
// event of one topic, so an insertion must be made at the same index in each. Index 11, for
// example, is message 92, flag 105 and event 849.
constexpr int slg_tuto_menu[TOPICS] = {69, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 92, 80, 81,
                                       82, 83, 84, 85, 86, 87, 88, 89, 90, 91, 96, 97, 98};
// Flag 0 means no condition. The last two topics have it, so a built list has at least two entries
// and the cursor has a row to stand on.
constexpr int slg_gflag_list[TOPICS] = {94,  95,  96,  97,  98,  99,  100, 101, 102, 103, 104, 105, 106, 107,
                                        108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 176, 0,   0};
constexpr int slg_event_list[TOPICS] = {838, 839, 840, 841, 842, 843, 844, 845, 846, 847, 848, 849, 850, 814,
                                        852, 853, 854, 855, 856, 857, 858, 859, 860, 1043, 0, 0, 0};
constexpr int slgmenu_tutorial_data_table[LANGUAGES] = {315, 316, 316, 316, 316, 316};

SlgMenu_Tutorial_Data SlgMenu_Tutorial_Work;
MenuItemWork menu_tutorial_tbl[TOPICS];
int menu_tutorial_num;
int page_data;   // the page data file being loaded or held, 0 when none

short S(int v) { return static_cast<short>(v); }

int PageDataFile() {
    // A language outside the table reads as the first.
    const int lang = gOptionGetLanguage();
    return slgmenu_tutorial_data_table[lang >= 0 && lang < LANGUAGES ? lang : 0];
}

// The page: ten boxes in two columns, animations in the boxes that have
// one (0: an empty box), then the page's picture over them.
MenuWindowData* StatusPage(const int (&left)[5], const int (&right)[5], int tex_id) {
    MenuWindowData* page = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 0, 0);
    for (int col = 0; col < 2; col++)
        for (int row = 0; row < 5; row++) {
            // The steps of 300 and 84 leave gaps of 8 and 4 between the boxes of 292 by 80; column
            // 1, row 4 lands at 324, 352.
            MenuWindowData* box = MenuWindowCreateChild(page, WINDOW_TYPE_FRAME, 1, S(24 + 300 * col), S(16 + 84 * row), 292, 80);
            const int anim = col == 0 ? left[row] : right[row];
            if (anim) MenuWindowCreateChildCtrl2D(box, anim, 40, 60);
        }
    MenuWindowCreateChild(page, WINDOW_TYPE_TEXTURE, tex_id, 0, 0, 640, 480);
    return page;
}

}  // namespace

int SlgMenu_Tutorial_Init() {
    SlgMenu_Tutorial_Data& w = SlgMenu_Tutorial_Work;
    // Old pointers are dropped without being freed, so an earlier run must have passed its END
    // step, which frees the list.
    w = {};
    w.return_id = -1;
    w.menu_item = SlgWmap_TutorialInit();
    w.step = SLGMENU_TUTORIAL_STEP_OPEN;
    return 1;
}

int SlgWmap_TutorialGetNum() { return menu_tutorial_num; }
int SlgWmap_TutorialGetEvent(int no) { return no >= 0 && no < menu_tutorial_num ? menu_tutorial_tbl[no].id : -1; }

// Flags are read during this build alone: a topic unlocked while the list is open appears after
// the next build.
MenuWindowData* SlgWmap_TutorialInit() {
    menu_tutorial_num = 0;
    for (int i = 0; i < TOPICS; i++)
        if (slg_gflag_list[i] == 0 || gFlagGetValue(slg_gflag_list[i]) != 0)
            menu_tutorial_tbl[menu_tutorial_num++] = {1, 9, S(slg_tuto_menu[i]), S(slg_event_list[i]), 0};
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    // At most ten row windows exist, however long the table is. With 27 topics cursor_y_num is 10
    // and cursor_y_max 27, and scrolling changes the base under the same ten windows.
    const int rows = std::min(menu_tutorial_num, ROWS);
    for (int k = 0; k < rows; k++) {
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu, 0, static_cast<s8>(k), -16, S(72 + 24 * k), 354, 24);
        row->rx = row->x_start = row->x_target = -256;
        row->x_speed = 32;
    }
    menu->cursor_x_num = 1;
    menu->cursor_x_max = 1;
    menu->cursor_y_num = static_cast<s8>(rows);
    menu->cursor_y_max = static_cast<s16>(menu_tutorial_num);
    MenuWindowSetCursorOn(menu, WINCUR_WINDOW);
    SlgWmap_TutorialRemake(menu);
    return menu;
}

void SlgWmap_TutorialRemake(MenuWindowData* menu_command) {
    if (!menu_command) return;
    const int top = menu_command->menu_y_base;
    int k = 0;
    for (MenuWindowData* row = menu_command->cursor_window_top; row; row = row->next_window, k++) {
        // The old text and arrows go first, because this runs on every frame of the selection and
        // they would pile up.
        MenuWindowChildPartsFree(row);
        if (top + k >= menu_tutorial_num) continue;
        const MenuItemWork& e = menu_tutorial_tbl[top + k];
        // 177 is half the row width of 354, so a text 100 wide starts at 177 - 50 = 127.
        MenuWindowSetMessageID(row, e.msg_data, e.msg_id, S(177 - gMessageGetWidth(e.msg_data, 0, e.msg_id, 0) / 2), 1);
        if (k == 0 && top > 0) MenuWindowSetTextureAuto(row, TEX_ARROW_UP, 169, -14);
        // With 15 topics and base 5 the last row shows entry 14; 14 + 1 is not below 15, so there
        // is no down arrow, while the base above 0 gives the first row its up arrow.
        if (k == menu_command->cursor_y_num - 1 && top + k + 1 < menu_tutorial_num)
            MenuWindowSetTextureAuto(row, TEX_ARROW_DOWN, 169, 22);
    }
}

MenuWindowData* SlgWmap_GoodStatusIjouInit() {
    return StatusPage({96, 97, 98, 99, 100}, {101, 102, 103, 104, 0}, TEX_GOOD);
}

MenuWindowData* SlgWmap_BadStatusIjouInit() {
    return StatusPage({105, 106, 107, 108, 0}, {109, 110, 111, 0, 0}, TEX_BAD);
}

int SlgMenu_Tutorial() {
    SlgMenu_Tutorial_Data& w = SlgMenu_Tutorial_Work;
    switch (w.step) {
    case SLGMENU_TUTORIAL_STEP_OPEN:
        if (!MenuWindowMoveOpen(w.menu_item)) return 0;
        SlgMenu_SetTitlebar_TitleMsg(9, MSG_TITLE);
        w.step = SLGMENU_TUTORIAL_STEP_SELECT;
        return 0;
    case SLGMENU_TUTORIAL_STEP_SELECT: {
        const int result = MenuWindowSubScroll(w.menu_item);
        SlgWmap_TutorialRemake(w.menu_item);
        // Read after the scroll call, so it already includes this frame's movement. The list index
        // is base plus row; cursor_no below keeps the row alone.
        const int no = w.menu_item->menu_y_base + w.menu_item->cursor_y;
        w.cursor_no = S(w.menu_item->cursor_y);
        if (result < 0) {
            MenuWindowSECallCancel(w.menu_item);
            w.step = SLGMENU_TUTORIAL_STEP_CLOSE;
        } else if (result > 0 && SlgWmap_TutorialGetEvent(no) > 0) {
            gEventLoadEventID(SlgWmap_TutorialGetEvent(no));
            MenuWindowSECallOK(w.menu_item);
            w.step = SLGMENU_TUTORIAL_STEP_EVENT;
        } else if (result > 0 && SlgWmap_TutorialGetEvent(no) == 0) {
            page_data = PageDataFile();
            gDataLoad(2, 0, static_cast<u_int>(page_data));
            MenuWindowSECallOK(w.menu_item);
            w.step = SLGMENU_TUTORIAL_STEP_STATUS_IJOU;
        }
        return 0;
    }
    case SLGMENU_TUTORIAL_STEP_EVENT:
        // The list stays as it is while gEventCheck(1) gives 1, then takes input again.
        if (gEventCheck(1) != 1) w.step = SLGMENU_TUTORIAL_STEP_SELECT;
        return 0;
    case SLGMENU_TUTORIAL_STEP_STATUS_IJOU: {
        if (gDataIsLoading()) return 0;
        SlgTrunInfo_SetWindowSwitch(0);
        // No step since the choice has moved the cursor, so this still names the chosen topic.
        const int no = w.menu_item->menu_y_base + w.menu_item->cursor_y;
        w.sp_menu = menu_tutorial_tbl[no].msg_id == MSG_GOOD_PAGE ? SlgWmap_GoodStatusIjouInit() : SlgWmap_BadStatusIjouInit();
        MenuWindowOpen(w.sp_menu);
        w.step = SLGMENU_TUTORIAL_STEP_STATUS_IJOU2;
        return 0;
    }
    case SLGMENU_TUTORIAL_STEP_STATUS_IJOU2:
        // Repeated every frame to carry the opening on; either button is accepted even before it
        // has finished.
        MenuWindowOpen(w.sp_menu);
        if (gPadPushF(0, 0) || gPadPushF(0, 1)) {
            MenuWindowSECallCancel(w.menu_item);
            // The page goes before the data file loaded for it, and page_data is cleared last
            // because gDataFree needs the number.
            MenuWindowFree(w.sp_menu);
            w.sp_menu = nullptr;
            gDataFree(static_cast<u_int>(page_data));
            page_data = 0;
            SlgTrunInfo_SetWindowSwitch(1);
            w.step = SLGMENU_TUTORIAL_STEP_SELECT;
        }
        return 0;
    case SLGMENU_TUTORIAL_STEP_CLOSE:
        if (MenuWindowMoveClose(w.menu_item)) w.step = SLGMENU_TUTORIAL_STEP_END;
        return 0;
    case SLGMENU_TUTORIAL_STEP_END:
        MenuWindowFree(w.menu_item);
        w.menu_item = nullptr;
        return w.return_id;
    default:
        return 0;
    }
}
