/*
 * Runs the unite attack screen of the camp's party menu: a scrolling list of attacks, a status
 * window beside it, and a formation view with explanation text. SlgCamp_BuildUniteData fills the
 * table first, and the list, its scroll limits and the current choice all depend on it. Choosing
 * an attack swaps the list for the formation view, whose buffer and textures exist only for that
 * time; closing the view returns to the list. Attack ids start at 1, and 0 stands for no attack
 * throughout.
 */
#include "src/game/slg_wmap/slg_wmap_camp_party_unite.h"

#include <algorithm>

#include "src/game/g_message_subtitle.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/menu/slg_menu_unite.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

constexpr int UNITE_MAX = 34, ROWS = 10, ROW_W = 266;
constexpr int TEX_ARROW_UP = 16457, TEX_ARROW_DOWN = 16454;

MenuItemWork menu_unite_data[UNITE_MAX + 1];
// The number of filled entries in menu_unite_data, not a cursor position. It is valid once
// SlgCamp_BuildUniteData has run.
int cursor_max;
MenuWindowData* menu_unite_list;
MenuWindowData* menu_unite_status;
MenuWindowData* menu_unite_formation;
int unite_now;   // the attack whose formation is shown

short S(int v) { return static_cast<short>(v); }

// The attack under the cursor, from scroll base plus cursor row; 0 when the list is missing or
// empty.
int Current() {
    return menu_unite_list ? SlgCamp_GetUniteData(menu_unite_list->menu_y_base + menu_unite_list->cursor_y) : 0;
}

void Free(MenuWindowData*& w) {
    if (w) MenuWindowFree(w);
    w = nullptr;
}

// Steps 0 to 2 build, open and browse the list, 4 to 8 show one formation and come back to 2, and
// 3 and 9 close and free everything.
int Step() {
    switch (StepValue()) {
    case 0:
        SlgCamp_BuildUniteData();
        menu_unite_list = SlgCamp_UniteListInit(0, -16);
        menu_unite_status = SlgCamp_UniteStatusInit();
        SlgCamp_UniteStatusRemake(menu_unite_status, Current());
        StepNextValue();
        [[fallthrough]];
    case 1: {
        // Both windows must move in each frame, so this call is kept out of the test below, where
        // it could be skipped.
        const bool status = MenuWindowMoveOpen(menu_unite_status) != 0;
        if (!MenuWindowMoveOpen(menu_unite_list) || !status) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(2);
        return 0;
    }
    case 2: {
        const int r = MenuWindowSubScroll(menu_unite_list);
        if (MenuWindowSubGetChangeFlag()) {
            SlgCamp_UniteListRemake(menu_unite_list);
            SlgCamp_UniteStatusRemake(menu_unite_status, Current());
        }
        // The list can be empty although the party menu allowed the screen: that menu counts
        // learned attacks, while the table also needs every participant. Current() is then 0 and
        // the choice is ignored.
        if (r > 0 && Current() > 0) {
            MenuWindowSECallOK(menu_unite_list);
            StepSetValue(4);
        } else if (r < 0) {
            MenuWindowSECallCancel(menu_unite_list);
            StepSetValue(3);
        }
        return 0;
    }
    case 3: {
        const bool status = MenuWindowMoveClose(menu_unite_status) != 0;
        if (MenuWindowMoveClose(menu_unite_list) && status) StepSetValue(9);
        return 0;
    }
    case 4:
        // Fixed here, so the texture, formation and text steps all use the same attack.
        unite_now = Current();
        SlgForm_InitMalloc();
        // Each resource gets its reset function as soon as it exists, so a reset in the middle of
        // the view still frees it.
        ResetFuncAttach(SlgForm_FreeMalloc);
        SlgForm_LoadTex(unite_now);
        StepNextValue();
        [[fallthrough]];
    // The textures can be set only after the load started in step 4 has finished.
    case 5:
        if (gDataIsLoading()) return 0;
        SlgForm_SetTex(unite_now);
        ResetFuncAttach(SlgForm_FreeTex);
        menu_unite_formation = SlgCamp_UniteFormationInit(0, 0);
        SlgCamp_UniteFormationRemake(menu_unite_formation, unite_now);
        StepNextValue();
        [[fallthrough]];
    case 6: {
        // The formation opens while the list closes, and the text starts when both are done. The
        // status window stays open behind them.
        const bool form = MenuWindowMoveOpen(menu_unite_formation) != 0;
        if (!MenuWindowMoveClose(menu_unite_list) || !form) return 0;
        gMessageSubtitleSetDataType(8);
        gMessageSubtitleInit(0, SlgUnite_GetNameMsgID(unite_now),
                             gSlgMagicGetLongExplainMsgID(SlgUnite_GetMagicID(unite_now)), 0);
        SlgMenu_SetTitlebar_KeyMsg(9, 6);
        StepNextValue();
        return 0;
    }
    case 7:
        gMessageWindowPageControl(0);
        gMessageSubtitleDraw(0);
        // Status 0 ends the explanation; it is shut down before the windows change places again.
        if (gMessageSubtitleGetStatus(0) == 0) {
            gMessageSubtitleQuit(0);
            StepNextValue();
        }
        return 0;
    case 8: {
        const bool list = MenuWindowMoveOpen(menu_unite_list) != 0;
        if (!MenuWindowMoveClose(menu_unite_formation) || !list) return 0;
        // Gives back in the reverse order of steps 4 and 5, textures first and then the buffer,
        // detaching each reset function before its call.
        ResetFuncDetach(SlgForm_FreeTex);
        SlgForm_FreeTex();
        ResetFuncDetach(SlgForm_FreeMalloc);
        SlgForm_FreeMalloc();
        Free(menu_unite_formation);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(2);
        return 0;
    }
    case 9:
        Free(menu_unite_list);
        Free(menu_unite_status);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

// Lists in id order the learned attacks whose participants all have character flag 1. The inner
// loop stops at the first one who does not.
void SlgCamp_BuildUniteData() {
    cursor_max = 0;
    for (int id = 1; id <= UNITE_MAX; id++) {
        if (!SlgUnite_CheckLearnFlag(id)) continue;
        bool all = true;
        for (int j = 0; j < SlgUnite_GetJoinCharaNums(id) && all; j++)
            all = SlgData_CheckCharaFlag(SlgMenu_UniteGetJoinCharaID(id, j), 1) != 0;
        if (all) menu_unite_data[cursor_max++] = {1, 0, 0, S(id), 0};
    }
}

// Counts learned attacks without looking at the participants, so it can be larger than
// SlgCamp_GetUniteNum, and it does not need the table.
int SlgCamp_GetLearnUniteNum() {
    int n = 0;
    for (int id = 1; id <= UNITE_MAX; id++)
        if (SlgUnite_CheckLearnFlag(id)) n++;
    return n;
}

int SlgCamp_GetUniteData(int no) { return no >= 0 && no < cursor_max ? menu_unite_data[no].id : 0; }
int SlgCamp_GetUniteNum() { return cursor_max; }

// Makes one window per visible row, at most ten; later scrolling only changes their contents. With
// dy = -16, row 0 lies at y 80 and row 3 at 152.
MenuWindowData* SlgCamp_UniteListInit(int dx, int dy) {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    const int rows = std::min(cursor_max, ROWS);
    for (int i = 0; i < rows; i++) {
        MenuWindowData* row = MenuWindowCreateWindowCursor(menu, 0, static_cast<s8>(i), S(dx - 16), S(dy + 96 + 24 * i), ROW_W, 24);
        // Each lower row is given a start 16 further left: -282 for row 0, -298 for row 1.
        SlgShop_SlideFromX(row, -16 - (ROW_W + 16 * i), 32);
    }
    menu->cursor_x_num = 1;
    menu->cursor_x_max = 1;
    menu->cursor_y_num = static_cast<s8>(rows);
    menu->cursor_y_max = static_cast<s16>(cursor_max);
    MenuWindowSetCursorOn(menu, WINCUR_WINDOW);
    SlgCamp_UniteListRemake(menu);
    return menu;
}

// Refills the existing rows from the scroll base. With 12 attacks and base 1, the first row gets
// the up arrow and the tenth the down arrow (11 < 12); at base 2 the down arrow is gone.
void SlgCamp_UniteListRemake(MenuWindowData* menu) {
    if (!menu) return;
    const int top = menu->menu_y_base;
    int i = 0;
    for (MenuWindowData* row = menu->cursor_window_top; row; row = row->next_window, i++) {
        MenuWindowChildPartsFree(row);
        if (i == 0 && top > 0) MenuWindowSetTextureAuto(row, TEX_ARROW_UP, 96, -15);
        if (i == ROWS - 1 && top + ROWS < cursor_max) MenuWindowSetTextureAuto(row, TEX_ARROW_DOWN, 96, 23);
        if (const int id = SlgCamp_GetUniteData(top + i)) MenuWindowSetMessageID(row, 8, S(SlgUnite_GetNameMsgID(id)), 37, 1);
    }
}

// An empty holder of size 0 that only gives the position; the details are added as its children
// for each attack.
MenuWindowData* SlgCamp_UniteStatusInit() {
    MenuWindowData* w = MenuWindowCreate(0, 0, 360, 72, 0, 0);
    SlgShop_SlideFromX(w, 640, 32);
    return w;
}

// The old children are freed first, even for id 0, so an empty list leaves the status blank.
void SlgCamp_UniteStatusRemake(MenuWindowData* wd, int unite_id) {
    if (!wd) return;
    MenuWindowChildFree(wd);
    if (unite_id > 0) SlgMenu_DispUniteInit(wd, 0, 0, unite_id, 0, 0, 0, 0, 2);
}

int SlgCamp_PartyUnite() { return SlgShop_StepBelow(Step); }
