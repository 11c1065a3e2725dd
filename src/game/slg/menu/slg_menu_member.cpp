/*
 * Lists the party's characters in a scrolling window and lets the player pick one, while a status
 * screen follows the cursor. An init function sets up the shared character list first; Start then
 * builds the windows from it and resets the single work record that the later calls read. The
 * select functions are called once a frame and share one step machine, in which a refused pick
 * detours through a message and back. Quit is called until the windows have slid out, and only
 * then frees them.
 */
#include "src/game/slg/menu/slg_menu_member.h"

#include <algorithm>

#include "src/game/g_message_subtitle.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_data.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_unit.h"

namespace {

SlgMenu_SelectMember_Data SlgMenu_SelectMember_Work;

constexpr int ROWS = 10, UNIT_MAX = 79;
constexpr int TEX_BASE = 16440, TEX_CURSOR = 16441, TEX_UP = 16457, TEX_DOWN = 16454, TEX_LEVEL = 16471;
constexpr int TEX_SUPPORT = 17947, TEX_WEAPON7 = 17946, TEX_WEAPON = 16436, TEX_RIDE1 = 16438, TEX_RIDE2 = 16439;
constexpr int CHARA_FLAG_NO_CHANGE = 2, BALLOON_SWAP_REFUSED = 19;

// Rows on screen: 4 characters give 4 rows, 25 characters give 10 and the list scrolls.
int Visible() { return std::min(ROWS, SlgMenu_GetCharaMax()); }

void SetGrid(MenuWindowData* w) {
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    w->cursor_y_num = static_cast<s8>(Visible());
    w->cursor_y_max = static_cast<s16>(SlgMenu_GetCharaMax());
}

// Adds parts without removing old ones, so the caller must have emptied the row first.
void Row(MenuWindowData* row, int chara, int flag) {
    MenuWindowDataTex* face = MenuWindowSetFaceSlg2(row, chara, 0, 3, 152, 0);
    if (face) {
        face->r = face->g = face->b = 128;
        face->a = face->a_bk = 64;
    }
    MenuWindowSetTextureAuto(row, TEX_LEVEL, 32, 9);
    const int level = SlgData_GetLevel(chara);
    MenuWindowSetNumber(row, level, level < 10 ? 1 : 2, 64, 8)->right = 0;
    MenuWindowDataStr* name = MenuWindowSetMessageID(row, Slg_IsCharaID(chara) ? 4 : 5, SlgData_GetCharaNameID(chara), 100, 8);
    name->font_type = 3;
    if (flag == 0) SlgMenu_SetStrGrey(name);
    const int unit = SlgUnit_GetUnitIndexFromCharaIDAll(chara);
    // Without a valid unit index there is nothing to read the mount from, so the row ends after
    // the name.
    if (unit < 0 || unit >= UNIT_MAX) return;
    const int weapon = SlgData_GetWeaponType(chara);
    // Support is tested first: a support character with weapon type 7 still gets TEX_SUPPORT.
    MenuWindowSetTextureAuto(row, SlgData_IsSupport(chara) || weapon == 0 ? TEX_SUPPORT : weapon == 7 ? TEX_WEAPON7 : TEX_WEAPON,
                             292, 4);
    const int ride = SlgRide_GetRideTypeFromRideCharaID(SlgUnit_GetCharaID(unit, 1));
    if (ride == 1) MenuWindowSetTextureAuto(row, TEX_RIDE1, 264, 4);
    if (ride == 2) MenuWindowSetTextureAuto(row, TEX_RIDE2, 264, 4);
}

// The character list must be set up before this, because the number of row windows is fixed here.
// Resetting the record drops the old window pointer without freeing it, so a previous selection
// has to be quit first.
void Start(SlgMenu_SelectMember_Data& d, int dy) {
    d = {};
    d.menu_member = SlgMenu_MemberListDispInit(0, dy);
    SlgMenu_MemberListDispRemake(d.menu_member);
    d.chara_id = SlgMenu_MemberListGetCharaID(d.menu_member);
    SlgMenu_DispStatus_Init2(d.chara_id, 0, dy, 3);
    d.return_id = -1;
    d.step = SLGMENU_SELECTMEMBER_STEP_OPEN;
}

int OpenStep(SlgMenu_SelectMember_Data& d) {
    // Both calls are evaluated before the test, so the list and the status screen move in the same
    // frame.
    if (!SlgMenu_AllDone({MenuWindowMoveOpen(d.menu_member), SlgMenu_DispStatus_Open()})) return 0;
    d.step = SLGMENU_SELECTMEMBER_STEP_SELECT;
    return 1;
}

// One frame of the list: 0 running, -1 cancelled, the chosen character;
// `battle` refuses characters who may not be swapped.
int Select(SlgMenu_SelectMember_Data& d, bool battle) {
    MenuWindowData* w = d.menu_member;
    const int result = MenuWindowSubScroll(w);
    // Read after the scroll step, so that the status screen shows the character the cursor has
    // just reached.
    d.chara_id = SlgMenu_MemberListGetCharaID(w);
    SlgMenu_DispStatus_SetCharaID(d.chara_id);
    SlgMenu_DispStatus();
    // Scrolling changes which character a row stands for, so the rows are rebuilt each frame.
    SlgMenu_MemberListDispRemake(w);
    if (result < 0) {
        if (!battle) MenuWindowSECallCancel(w);
        d.return_id = -1;
        return -1;
    }
    if (result == 0) return 0;
    if (battle && SlgData_CheckCharaFlag(d.chara_id, CHARA_FLAG_NO_CHANGE)) {
        MenuWindowSECallError(w);
        d.step = SLGMENU_SELECTMEMBER_STEP_NG;
        return 0;
    }
    d.return_id = d.chara_id;
    // Zero already means "still running" to the caller, so an empty choice can only sound an error
    // here.
    if (d.chara_id == 0) {
        MenuWindowSECallError(w);
        return 0;
    }
    MenuWindowSECallOK(w);
    return d.chara_id;
}

int Step(bool battle) {
    SlgMenu_SelectMember_Data& d = SlgMenu_SelectMember_Work;
    switch (d.step) {
    case SLGMENU_SELECTMEMBER_STEP_OPEN:
        OpenStep(d);
        return 0;
    case SLGMENU_SELECTMEMBER_STEP_SELECT:
        return Select(d, battle);
    case SLGMENU_SELECTMEMBER_STEP_NG: {
        gMessageSubtitleSetDataType(BALLOON_SWAP_REFUSED);
        const SlgFukidashiInfo* info = SlgFukidashiData_GetInfo(BALLOON_SWAP_REFUSED, d.chara_id, 0, 0);
        if (info) gMessageSubtitleInit(0, d.chara_id, info->msg_id, 128);
        // With no text for this character the message step is skipped, and selection resumes on
        // the next frame.
        d.step = info ? SLGMENU_SELECTMEMBER_STEP_NG2 : SLGMENU_SELECTMEMBER_STEP_SELECT;
        return 0;
    }
    case SLGMENU_SELECTMEMBER_STEP_NG2:
        if (!SlgMenu_SubtitleStep()) return 0;
        d.step = SLGMENU_SELECTMEMBER_STEP_SELECT;
        return 0;
    default:
        return 0;
    }
}

}  // namespace

MenuWindowData* SlgMenu_MemberListDispInit(int dx, int dy) {
    MenuWindowData* w = MenuWindowCreateTextureCursorBase(TEX_BASE, TEX_CURSOR, 0, 0);
    SetGrid(w);
    MenuWindowSetCursorOn(w, WINCUR_TEX_WINDOW);
    const int width = MenuWindowGetTextureW(TEX_BASE);
    for (int k = 0; k < Visible(); k++) {
        const int y = dy + 96 + 32 * k;
        MenuWindowData* row = MenuWindowCreateTextureCursor(w, 0, static_cast<s8>(k), static_cast<s16>(dx - 16), static_cast<s16>(y));
        // Lower rows start further out to the left: with a texture 300 wide, row 0 starts at -316
        // and row 1 at -364.
        row->x_start = row->rx = static_cast<float>(-16 - (width + 48 * k));
        row->y_start = row->ry = static_cast<float>(y);
    }
    MenuWindowSetSE(w, 2);
    return w;
}

void SlgMenu_MemberListDispRemake(MenuWindowData* wd) {
    if (!wd) return;
    SetGrid(wd);
    const int visible = Visible(), top = wd->menu_y_base;
    for (int k = 0; k < visible; k++) {
        MenuWindowData* row = MenuWindowGetCursorWindow(wd, 0, k);
        if (!row) continue;
        MenuWindowChildPartsFree(row);
        if (k == 0 && top > 0) MenuWindowSetTextureAuto(row, TEX_UP, 144, -8);
        // With 25 characters and 10 rows, top 3 shows the down arrow (13 < 25) and top 15 does not
        // (25 < 25 fails).
        if (k == visible - 1 && top + visible < SlgMenu_GetCharaMax()) MenuWindowSetTextureAuto(row, TEX_DOWN, 144, 28);
        if (top + k < SlgMenu_GetCharaMax()) Row(row, SlgMenu_GetCharaData(top + k), SlgMenu_GetCharaDataFlag(top + k));
    }
}

int SlgMenu_MemberListGetCharaID(MenuWindowData* wd) {
    // Scroll offset plus cursor row: offset 3 and row 2 give entry 5. A null window falls back to
    // entry 0.
    const int index = wd ? wd->menu_y_base + wd->cursor_y : 0;
    return index >= 0 && index < SlgMenu_GetCharaMax() ? SlgMenu_GetCharaData(index) : 0;
}

int SlgMenu_SelectMember_Init() {
    slg_menu_taikimember_init();
    Start(SlgMenu_SelectMember_Work, 0);
    return 1;
}

int SlgMenu_SelectMember_HunterQuest_Init() {
    slg_menu_hunterquest_init();
    // Leaves before Start, so the work record keeps its earlier contents.
    if (SlgMenu_GetCharaMax() == 0) return 0;
    Start(SlgMenu_SelectMember_Work, -24);
    return 1;
}

int SlgMenu_SelectMember_Open() {
    SlgMenu_SelectMember_Data& d = SlgMenu_SelectMember_Work;
    return d.step == SLGMENU_SELECTMEMBER_STEP_OPEN ? OpenStep(d) : 1;
}

int SlgMenu_SelectMember() { return Step(true); }
int SlgMenu_SelectMember_Wmap() { return Step(false); }
int SlgMenu_SelectMember_GetCharaID() { return SlgMenu_SelectMember_Work.chara_id; }

int SlgMenu_SelectMember_Close() {
    return SlgMenu_AllDone({MenuWindowMoveClose(SlgMenu_SelectMember_Work.menu_member), SlgMenu_DispStatus_Close()});
}

// Runs the closing slide itself, so a separate Close call beforehand is not required. The choice
// lives in the work record and outlasts the windows.
int SlgMenu_SelectMember_Quit() {
    SlgMenu_SelectMember_Data& d = SlgMenu_SelectMember_Work;
    if (!SlgMenu_SelectMember_Close()) return 0;
    MenuWindowFree(d.menu_member);
    d.menu_member = nullptr;
    SlgMenu_DispStatus_Quit();
    return d.return_id;
}
