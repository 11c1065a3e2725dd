/*
 * Runs the camp's party menu and two of its five screens, the item list and the status view. Step
 * shows the command rows, closes them on a choice, and then calls the chosen screen's function
 * each frame until it returns nonzero, after which the rows are rebuilt and opened again. Each
 * screen has its own steps, starting at 0, while the outer step stands still. The windows are
 * file-wide pointers, made in a screen's first step and freed in its last.
 */
#include "src/game/slg_wmap/slg_wmap_camp_party.h"

#include <algorithm>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_skill.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg_wmap/slg_wmap_camp_party_unite.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_step.h"

namespace {

// These values are row number, command id and index into the help, title, function and step tables
// alike, so a change of order has to be made in all of them.
enum { PARTY_ITEM = 0, PARTY_EQUIP = 1, PARTY_SKILL = 2, PARTY_STATUS = 3, PARTY_UNITE = 4, PARTY_MAX = 5 };

constexpr s16 help_text[PARTY_MAX] = {132, 133, 134, 135, 136};
constexpr s16 title_text[PARTY_MAX] = {73, 74, 75, 76, 77};
constexpr int ROWS = 10, TEX_ARROW_UP = 16457, TEX_ARROW_DOWN = 16454;

MenuItemWork menu_item_tbl[PARTY_MAX];
MenuWindowData* menu_command;
MenuWindowData* menu_titlebar;   // never made here
MenuWindowData* menu_item;
MenuWindowData* menu_face_list;
MenuWindowData* menu_member;
// The character the status view was last drawn for; a difference from the list's cursor triggers a
// redraw.
int chara_id_old;

short S(int v) { return static_cast<short>(v); }

void Free(MenuWindowData*& w) {
    if (w) MenuWindowFree(w);
    w = nullptr;
}

// The step of the menu that runs after step `open` + 1.
int (*const party_menu[PARTY_MAX])() = {SlgWmap_CampPartyMenuItemMain, SlgCamp_PartyEquip, SlgCamp_PartySkill,
                                        SlgWmap_CampPartyMenuStatusMain, SlgCamp_PartyUnite};
// Each entry is the step that closes the command rows; the screen itself runs in the step after
// it. The numbers do not follow the row order: status, row 3, uses 8 and 9, while equipment, row
// 1, uses 10 and 11.
constexpr int open_step[PARTY_MAX] = {6, 10, 12, 8, 14};

// The reverse of open_step: step 11 gives 1, since open_step[1] + 1 is 11. Steps that run no
// screen give -1.
int MenuOf(int step) {
    for (int i = 0; i < PARTY_MAX; i++)
        if (open_step[i] + 1 == step) return i;
    return -1;
}

// Steps 0 to 4 prepare and open the rows, 5 takes the choice, the even steps 6 to 14 close the
// rows before a screen, and 16 to 18 leave the menu.
int Step() {
    const int step = StepValue();
    switch (step) {
    case 0:
        menu_command = nullptr;
        menu_titlebar = nullptr;
        StepNextValue();
        [[fallthrough]];
    case 1:
        if (gDataIsLoading()) return 0;
        StepSetValue(2);
        return 0;
    case 2:
        menu_command = SlgWmap_CampPartyMenuCommandInit();
        StepSetValue(3);
        return 0;
    // Every screen returns here, because what the player did in it may change which rows can be
    // chosen.
    case 3:
        SlgWmap_CampPartyMenuCommandRemake(menu_command);
        StepNextValue();
        [[fallthrough]];
    case 4:
        if (!MenuWindowMoveOpen(menu_command)) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(5);
        return 0;
    case 5: {
        const int r = MenuWindowSub(menu_command);
        const int row = menu_command->cursor_y;
        if (row >= 0 && row < PARTY_MAX) SlgMenu_SetTitlebar_HelpMsg(10, help_text[menu_item_tbl[row].id]);
        if (r > 0 && r <= PARTY_MAX) {
            const MenuItemWork& e = menu_item_tbl[r - 1];
            // An entry that is switched off keeps its row and help text; choosing it only sounds
            // the error and stays in this step.
            if (!e.flag) {
                MenuWindowSECallError(menu_command);
                SlgWmap_AddPotch();
                return 0;
            }
            SlgMenu_SetTitlebar_HelpMsg(10, 0);
            MenuWindowSECallOK(menu_command);
            SlgMenu_SetTitlebar_TitleMsg(10, title_text[e.id]);
            // The party screens reach over the bottom left, where the date
            // plate would stand half covered: it steps aside until they end.
            SlgWmapQuitDateMessage();
            StepSetValue(open_step[e.id]);
        } else if (r < 0) {
            SlgMenu_SetTitlebar_HelpMsg(10, 0);
            MenuWindowSECallCancel(menu_command);
            StepSetValue(16);
        } else {
            SlgWmap_AddPotch();
        }
        return 0;
    }
    // All these steps wait for the rows to close. The next number is either a chosen screen,
    // handled under default, or 17, on the way out.
    case 6:
    case 8:
    case 10:
    case 12:
    case 14:
    case 16:
        SlgWmap_AddPotch();
        if (MenuWindowMoveClose(menu_command)) StepNextValue();
        return 0;
    case 17:
        StepNextValue();
        return 0;
    case 18:
        Free(menu_command);
        return 1;
    default: {
        SlgWmap_AddPotch();
        const int m = MenuOf(step);
        // Nonzero means the screen has freed its windows. The date plate taken down at the choice
        // is put back before the rows reappear.
        if (m >= 0 && party_menu[m]()) {
            SlgWmapInitDateMessage();
            SlgMenu_SetTitlebar_TitleMsg(10, 69);
            StepSetValue(3);
        }
        return 0;
    }
    }
}

// The scroll base plus the cursor row is the index in the item sack: base 5 and row 2 give entry
// 7. An entry that does not exist gives 0, which callers treat as no item.
int ItemUnderCursor() {
    const SlgItemObject* s = SlgItem_GetItemSackInfo(menu_item->menu_y_base + menu_item->cursor_y);
    return s ? s->id : 0;
}

// The steps open, browse, close and free the two windows. Freeing waits in step 4 until both have
// finished moving.
int ItemStep() {
    switch (StepValue()) {
    case 0:
        slg_menu_data_init();
        menu_item = SlgCamp_ItemListInit();
        menu_face_list = SlgWmap_EquipItemFaceInit();
        StepNextValue();
        [[fallthrough]];
    case 1: {
        // Moved on its own line so that the item list, still opening, cannot cut the test short
        // and hold the face list back.
        const bool face = MenuWindowMoveOpen(menu_face_list) != 0;
        if (!MenuWindowMoveOpen(menu_item) || !face) return 0;
        const int item = ItemUnderCursor();
        SlgMenu_SetTitlebar_HelpMsg(6, item > 0 ? SlgItem_GetItemExplainID(item) : 0);
        MenuWindowSetCursorOn(menu_item, WINCUR_CURSOR);
        SlgWmap_ItemFaceRemake(menu_face_list, item);
        SlgMenu_SetTitlebar_KeyMsg(9, 6);
        StepSetValue(2);
        return 0;
    }
    case 2: {
        const int r = MenuWindowSubScroll(menu_item);
        const int item = ItemUnderCursor();
        // The rows are rebuilt only when the menu reports a change; the face list is refreshed
        // each frame below.
        if (MenuWindowSubGetChangeFlag()) {
            SlgMenu_SetTitlebar_HelpMsg(6, item > 0 ? SlgItem_GetItemExplainID(item) : 0);
            SlgCamp_ItemListRemake(menu_item);
        }
        SlgWmap_ItemFaceRemake(menu_face_list, item);
        if (r < 0) {
            MenuWindowSECallCancel(menu_item);
            StepSetValue(3);
        }
        return 0;
    }
    case 3: {
        const bool face = MenuWindowMoveClose(menu_face_list) != 0;
        if (MenuWindowMoveClose(menu_item) && face) StepSetValue(4);
        return 0;
    }
    case 4:
        Free(menu_item);
        Free(menu_face_list);
        SlgMenu_SetTitlebar_HelpMsg(0, 0);
        return 1;
    default:
        return 0;
    }
}

int StatusChara() { return SlgMenu_MemberListGetCharaID(menu_member); }

// Has the same open, browse, close and free steps as ItemStep, but pairs the member list with the
// status display, which keeps its own windows and is driven through the SlgMenu_DispStatus calls.
int StatusStep() {
    switch (StepValue()) {
    case 0:
        slg_menu_data_init();
        menu_member = SlgMenu_MemberListDispInit(0, -24);
        SlgMenu_MemberListDispRemake(menu_member);
        // Taken after the list is filled, since the id is read from the list's cursor; the status
        // display is then started for that character.
        chara_id_old = StatusChara();
        SlgMenu_DispStatus_Init2(chara_id_old, 0, -24, 3);
        StepNextValue();
        [[fallthrough]];
    case 1: {
        const bool status = SlgMenu_DispStatus_Open() != 0;
        if (!MenuWindowMoveOpen(menu_member) || !status) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 19);
        StepSetValue(2);
        return 0;
    }
    case 2: {
        SlgMenu_DispStatus();
        const int r = MenuWindowSubScroll(menu_member);
        if (MenuWindowSubGetChangeFlag()) SlgMenu_MemberListDispRemake(menu_member);
        // Compares characters instead of relying on the change flag, so the status is rebuilt
        // exactly when the cursor stands on someone else.
        if (StatusChara() != chara_id_old) {
            chara_id_old = StatusChara();
            SlgMenu_DispStatus_Remake(chara_id_old);
        }
        if (r < 0) {
            MenuWindowSECallCancel(menu_member);
            StepSetValue(3);
        }
        return 0;
    }
    case 3: {
        const bool status = SlgMenu_DispStatus_Close() != 0;
        if (MenuWindowMoveClose(menu_member) && status) StepSetValue(4);
        return 0;
    }
    case 4:
        Free(menu_member);
        SlgMenu_DispStatus_Quit();
        SlgMenu_SetTitlebar_HelpMsg(0, 0);
        return 1;
    default:
        return 0;
    }
}

}  // namespace

MenuWindowData* SlgWmap_CampPartyMenuCommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_CampPartyMenuCommandRemake(menu);
    return menu;
}

// Sets up all five entries as available, then switches items off when the sack is empty and unite
// attacks off when none is learned. The flags must be set before the rows are drawn from the
// table.
void SlgWmap_CampPartyMenuCommandRemake(MenuWindowData* menu) {
    for (int i = 0; i < PARTY_MAX; i++) menu_item_tbl[i] = {1, 10, title_text[i], S(i), 0};
    menu_item_tbl[PARTY_ITEM].flag = SlgItem_GetItemStackNum() > 0;
    menu_item_tbl[PARTY_UNITE].flag = SlgCamp_GetLearnUniteNum() > 0;
    SlgShop_CommandRows(menu, menu_item_tbl, PARTY_MAX, 224, 118, -256);
}

int SlgWmap_CampPartyMenuGetFlag(int no) { return no >= 0 && no < PARTY_MAX ? menu_item_tbl[no].flag : 0; }

int SlgWmap_CampPartyMenuMain() { return SlgShop_StepBelow(Step); }

// The window rests at x 304 and slides in from 640. The list is filled before the window is
// returned, so the cursor limits are already set when it opens.
MenuWindowData* SlgCamp_ItemListInit() {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 304, 72, 336, 272);
    SlgShop_SlideFromX(w, 640, 32);
    w->y_speed = 32;
    w->cursor_x_num = 1;
    w->cursor_x_max = 1;
    SlgCamp_ItemListRemake(w);
    return w;
}

// Redraws the ten visible entries from the scroll base. With 25 stacks and base 5, rows 0 to 9
// show stacks 5 to 14; both arrows appear, because 5 > 0 and 15 < 25.
void SlgCamp_ItemListRemake(MenuWindowData* menu) {
    if (!menu) return;
    MenuWindowChildPartsFree(menu);
    const int stacks = SlgItem_GetItemStackNum();
    const int top = menu->menu_y_base;
    const SlgItemObject* s = SlgItem_GetItemSackInfo(top);
    for (int i = 0; i < ROWS && top + i < stacks; i++) {
        if (s && s->id != 0) {
            MenuWindowSetMessageID(menu, 6, S(SlgItem_GetItemNameID(s->id)), 16, S(17 + 24 * i));
            MenuWindowSetNumber(menu, s->num, 2, 320, S(20 + 24 * i));
        }
        // The cursor position is made even for an entry that has no item to draw, so that the
        // cursor rows match cursor_y_num.
        MenuWindowSetCursorType(MenuWindowCreateCursor(menu, 0, static_cast<s8>(i), 8, S(16 + 24 * i), 0, 0), 4, 0, 0);
        s = s ? SlgItem_GetItemSackInfoNext(s) : nullptr;
    }
    if (top > 0) MenuWindowSetTextureAuto(menu, TEX_ARROW_UP, 156, -8);
    if (top + ROWS < stacks) MenuWindowSetTextureAuto(menu, TEX_ARROW_DOWN, 156, 264);
    // The visible rows are capped at 10 while the maximum is the full stack count, and the
    // difference is what can be scrolled.
    menu->cursor_y_num = static_cast<s8>(std::min(stacks, ROWS));
    menu->cursor_y_max = static_cast<s16>(stacks);
}

int SlgWmap_CampPartyMenuItemMain() { return SlgShop_StepBelow(ItemStep); }
int SlgWmap_CampPartyMenuStatusMain() { return SlgShop_StepBelow(StatusStep); }
