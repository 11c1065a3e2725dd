/*
 * Runs a visit as nested step machines: an outer one for picture, sound, event scene and command
 * menu, and one below it for each of attaching, detaching and buying. They share a single work
 * record, cleared at the start of a visit, which holds the windows and the chosen quantity. The
 * choice itself is not stored: member, rune slot, sphere and goods are read from the window
 * cursors whenever needed, so those windows must exist first. A finished screen frees its windows,
 * and the outer machine then rebuilds the command menu and passes through its opening steps again.
 */
#include "src/game/slg_wmap/slg_wmap_runemaster.h"

#include <algorithm>
#include <initializer_list>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_status.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_shop_sell.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// StepNextValue() relies on this order: each of the ATTACH, DETACH and BUY opening steps must be
// followed directly by the step that runs its screen.
enum {
    STEP_INIT = 0,
    STEP_WAIT0 = 1,
    STEP_WAIT1 = 2,
    STEP_OPEN = 3,
    STEP_EVENT0 = 4,
    STEP_OPEN2 = 5,
    STEP_SELECT = 6,
    STEP_CLOSE = 7,
    STEP_CLOSE_CLOSE = 8,
    STEP_CLOSE_WAIT = 9,
    STEP_ATTACH_OPEN = 10,
    STEP_ATTACH = 11,
    STEP_DETACH_OPEN = 12,
    STEP_DETACH = 13,
    STEP_BUY_OPEN = 14,
    STEP_BUY = 15,
    STEP_END = 16,
};

enum { SLG_MENU_ATTACH = 0, SLG_MENU_DETACH = 1, SLG_MENU_BUY = 2, SLG_MENU_END = 3 };

constexpr int COMMANDS = 4;
constexpr int RUNE_SLOTS = 3;
// Maps a row of the rune window to the slot number that the equip functions take.
constexpr int equip_position[RUNE_SLOTS] = {0, 1, 2};
// Rows visible at once in the goods list; longer lists scroll through menu_y_base.
constexpr int ROWS = 10;
constexpr int CH_VOICE = 0, CH_FACILITY = 2;
constexpr int FACILITY_FLAG = 163;
constexpr int SE_ATTACHED = 27;
constexpr float ATTACH_PAUSE = 2.0f;
constexpr int TEX_UP = 16457, TEX_DOWN = 16454;
constexpr u16 PAD_UP = 0x1000, PAD_RIGHT = 0x2000, PAD_DOWN = 0x4000, PAD_LEFT = 0x8000;

struct RunemasterWork {
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;   // never created
    MenuWindowData* shoptex0;
    MenuItemWork menu_command_tbl[COMMANDS];
    // attach and detach
    MenuWindowData* menu_member;
    MenuWindowData* menu_status0;
    MenuWindowData* menu_status_rune;
    MenuWindowData* menu_select_fukuro;
    MenuWindowData* menu_cost;
    // Time gathered since a rune was attached, compared with ATTACH_PAUSE.
    float ftimer;
    // buy
    MenuWindowData* menu_command_buy;   // never created
    MenuWindowData* menu_buy_list;
    MenuWindowData* menu_dialog;
    MenuWindowData* menu_item_num;
    MenuWindowData* menu_face_list;
    // Quantity chosen in the buy dialog; reset to 1 each time the dialog is created.
    int item_num;
};

RunemasterWork work;

int Place() { return SlgWmap_GetPlaceID(); }
int Fee() { return SlgShop_GetRunemasterCost(Place()); }
int Member() { return SlgMenu_MemberListGetCharaID(work.menu_member); }
// Clamped so that the result can index equip_position whatever the cursor holds.
int RuneRow() { return std::clamp<int>(work.menu_status_rune->cursor_y, 0, RUNE_SLOTS - 1); }

// Item id of the sphere under the sack cursor, or 0 when there is no window or no entry there. The
// scroll offset plus the cursor row gives the entry, so the answer can change as soon as the sack
// does.
int Sphere() {
    const MenuWindowData* w = work.menu_select_fukuro;
    const SlgItemObject* o = w ? SlgMenu_GetItemSackInfo_Assort(1, w->menu_y_base + w->cursor_y) : nullptr;
    return o ? o->id : 0;
}

// Whether the sack can take one more of the item.
bool SackTakes(int item) { return item > 0 && SlgItem_GetItemNum(item) < SlgItem_GetItemNumMax(item); }

void SlgShop_CommandRemake(MenuWindowData* menu) {
    // Attaching is selectable only while the sack lists at least one sphere, so this table has to
    // be rebuilt after each screen that may add or use up spheres.
    work.menu_command_tbl[0] = {static_cast<s8>(SlgMenu_GetItemStackNum_Assort(1) != 0), 10, 65, SLG_MENU_ATTACH, 0};
    work.menu_command_tbl[1] = {1, 10, 66, SLG_MENU_DETACH, 0};
    work.menu_command_tbl[2] = {1, 10, 67, SLG_MENU_BUY, 0};
    work.menu_command_tbl[3] = {1, 10, 68, SLG_MENU_END, 0};
    SlgShop_CommandRows(menu, work.menu_command_tbl, COMMANDS, 224, 118, -256);
}

MenuWindowData* SlgShop_CommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgShop_CommandRemake(menu);
    return menu;
}

// Redraws the three windows that depend on the chosen member together, so that they do not show
// different members. Call it whenever the member cursor moves.
void MemberWindowsRemake(int rune_cursor, int type) {
    const int chara = Member();
    SlgShop_MemberListDispRemake(work.menu_member, 1);
    SlgMenu_DispStatus0Remake(work.menu_status0, chara);
    SlgMenu_DispRuneRemake(work.menu_status_rune, chara, rune_cursor, type);
}

// Moves input focus to or from the rune slots. Switching on first sets a grid of one column by
// three rows; switching off leaves the grid as it is.
void RuneCursor(bool on) {
    MenuWindowData* w = work.menu_status_rune;
    if (on) {
        w->cursor_x_num = w->cursor_x_max = 1;
        w->cursor_y_num = w->cursor_y_max = RUNE_SLOTS;
    }
    MenuWindowSetCursorOn(w, on ? WINCUR_CURSOR : WINCUR_OFF);
}

// An empty slot gives message 0, which replaces the text of the slot looked at before.
void RuneHelp(int rune) { SlgMenu_SetTitlebar_HelpMsg(7, rune > 0 ? gSlgSphereGetExplainMsgID(rune) : 0); }

// Creates the windows that attaching and detaching have in common. The member list must exist
// before the redraw at the end, because Member() reads its cursor.
void MemberWindowsInit(int rune_type) {
    slg_menu_data_init();
    work.menu_cost = SlgShop_RunemasterCostInit();
    // No slot is chosen yet, so the line starts without an amount.
    SlgShop_RunemasterCostRemake(work.menu_cost, -1);
    work.menu_member = SlgMenu_MemberListDispInit(0, -24);
    work.menu_status0 = SlgMenu_DispStatus0Init(0, -24);
    work.menu_status_rune = SlgMenu_DispRuneInit(0, -24, 0, rune_type);
    MemberWindowsRemake(0, rune_type);
}

// ---- Attach -------------------------------------------------------------------

enum {
    STEP_ATTACH_INIT = 0,
    STEP_ATTACH_OPEN_ = 1,
    STEP_ATTACH_SELECT = 2,
    STEP_ATTACH_CLOSE = 3,
    STEP_ATTACH_CLOSE2 = 4,
    STEP_ATTACH_MEMBER_SELECT_OPEN = 5,
    STEP_ATTACH_MEMBER_SELECT = 6,
    STEP_ATTACH_WAIT = 7,
    STEP_ATTACH_EQUIPPOS_SELECT = 8,
    STEP_ATTACH_MEMBER_SELECT_CLOSE = 9,
    STEP_ATTACH_END = 10,
};

// Handles one frame of choosing a slot. Slot, fit and cost are worked out before the input is
// read, so a confirm is charged the amount just worked out for that slot. A refusal leaves the
// step unchanged and the player can pick another slot.
void AttachSlot() {
    const int chara = Member();
    const int p = equip_position[RuneRow()];
    const int rune = SlgItem_SphereToRuneID(Sphere());
    const int old = SlgData_GetEquipSphere(chara, p);
    // Replacing a rune counts as a detach and an attach. With a fee of 200, an empty slot costs
    // 200 and an occupied one 400.
    const int cost = old > 0 ? 2 * Fee() : Fee();
    const bool fits = SlgData_CheckEquipSphere(chara, p, rune) != 0;
    RuneHelp(old);
    // A slot that cannot take this rune shows no amount, whatever the money.
    SlgShop_RunemasterCostRemake(work.menu_cost, fits ? cost : -1);
    const int r = MenuWindowSub(work.menu_status_rune);
    if (r > 0) {
        const int old_sphere = old > 0 ? SlgItem_RuneToSphereID(old) : 0;
        // The old rune's sphere must fit into the sack, or it would be lost.
        if (old < 0 || SlgGameWork_GetPotch() < cost || !fits || (old_sphere > 0 && !SackTakes(old_sphere))) {
            MenuWindowSECallError(work.menu_status_rune);
            return;
        }
        // The id is kept from here on because Sphere() looks up a row, and the lines below change
        // the sack that row refers to.
        const int sphere = Sphere();
        SlgWmap_SetAddPotch(-cost);
        if (old_sphere > 0) SlgItem_AddItemSack(old_sphere, 1);
        SlgData_SetEquipSphere(chara, p, rune);
        // The sphere leaves the sack only after the slot has received its rune; all checks were
        // made above, so none of these changes has to be undone.
        SlgItem_SubItemSack(sphere, 1);
        SlgMenu_FukuroRemake(work.menu_select_fukuro, 1);
        SlgMenu_DispRuneRemake(work.menu_status_rune, chara, 0, SLG_RUNE_DISP_ATTACH);
        RuneCursor(false);
        SlgMenu_SetTitlebar_HelpMsg(7, 0);
        gSoundSECall(SE_ATTACHED);
        // Restarts the pause; time from an earlier attach would otherwise cut it short.
        work.ftimer = 0;
        StepSetValue(STEP_ATTACH_WAIT);
    } else if (r < 0) {
        SlgMenu_SetTitlebar_HelpMsg(7, 0);
        MenuWindowSECallCancel(work.menu_status_rune);
        RuneCursor(false);
        SlgShop_RunemasterCostRemake(work.menu_cost, -1);
        // The member windows are already open here, so this step mainly restores the key help
        // before member selection resumes.
        StepSetValue(STEP_ATTACH_MEMBER_SELECT_OPEN);
    }
}

// Sphere first, then member, then slot. The sack list and the member windows take turns on the
// display, while the cost line stays open throughout. After an attach the machine returns to the
// sphere list if spheres remain and otherwise closes the screen.
int AttachStep() {
    switch (StepValue()) {
    case STEP_ATTACH_INIT:
        // The member windows are created now but opened only once a sphere has been chosen.
        MemberWindowsInit(SLG_RUNE_DISP_ATTACH);
        work.menu_select_fukuro = SlgMenu_FukuroInit(1);
        SlgMenu_FukuroRemake(work.menu_select_fukuro, 1);
        StepNextValue();
        [[fallthrough]];
    case STEP_ATTACH_OPEN_:
        if (!SlgShop_WindowsMoved({work.menu_select_fukuro, work.menu_cost}, {})) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        SlgShop_RunemasterCostRemake(work.menu_cost, -1);
        // Forgets the rune of the previous round, since the player is about to choose a sphere
        // again.
        SlgWmap_SetSelectRuneID(0);
        StepNextValue();
        return 0;
    case STEP_ATTACH_SELECT: {
        MenuWindowData* w = work.menu_select_fukuro;
        const int r = MenuWindowSubScroll(w);
        // Redrawn after the input, so a scroll made this frame is shown at once; the sphere is
        // read after that as well.
        SlgMenu_FukuroRemake(w, 1);
        const int sphere = Sphere();
        SlgMenu_SetTitlebar_HelpMsg(6, sphere ? SlgItem_GetItemExplainID(sphere) : 0);
        // An entry that has no rune behind it, an empty row included, ignores the confirm.
        if (r > 0 && SlgItem_SphereToRuneID(sphere) > 0) {
            SlgWmap_SetSelectRuneID(SlgItem_SphereToRuneID(sphere));
            MenuWindowSECallOK(w);
            SlgMenu_SetTitlebar_TitleMsg(6, SlgItem_GetItemNameID(sphere));
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            MemberWindowsRemake(0, SLG_RUNE_DISP_ATTACH);
            StepSetValue(STEP_ATTACH_MEMBER_SELECT_OPEN);
        } else if (r < 0) {
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            MenuWindowSECallCancel(w);
            StepSetValue(STEP_ATTACH_CLOSE);
        }
        return 0;
    }
    case STEP_ATTACH_CLOSE:
        // Closing goes in two stages: these windows first, then status and runes in the next step.
        // Nothing is freed until both stages are done.
        if (SlgShop_WindowsMoved({}, {work.menu_select_fukuro, work.menu_member, work.menu_cost})) StepSetValue(STEP_ATTACH_CLOSE2);
        return 0;
    case STEP_ATTACH_CLOSE2:
        if (!SlgShop_WindowsMoved({}, {work.menu_status0, work.menu_status_rune})) return 0;
        SlgShop_WindowsFree({&work.menu_select_fukuro, &work.menu_member, &work.menu_cost, &work.menu_status0, &work.menu_status_rune});
        StepSetValue(STEP_ATTACH_END);
        [[fallthrough]];
    case STEP_ATTACH_END:
        return 1;
    case STEP_ATTACH_MEMBER_SELECT_OPEN:
        if (!SlgShop_WindowsMoved({work.menu_member, work.menu_status0, work.menu_status_rune}, {work.menu_select_fukuro})) return 0;
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_ATTACH_MEMBER_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_member);
        if (MenuWindowSubGetChangeFlag()) MemberWindowsRemake(0, SLG_RUNE_DISP_ATTACH);
        if (r > 0) {
            const int chara = Member();
            const int rune = SlgItem_SphereToRuneID(Sphere());
            int fits = 0;
            // Counts the slots that could take the rune. With none the member is refused here,
            // which spares the player a slot choice that could not succeed.
            for (int p : equip_position) fits += chara > 0 && SlgData_CheckEquipSphere(chara, p, rune) != 0;
            if (fits == 0) {
                MenuWindowSECallError(work.menu_member);
                return 0;
            }
            MenuWindowSECallOK(work.menu_member);
            // Drawn with the rune cursor argument at 1, as the slots are about to take the input.
            SlgMenu_DispRuneRemake(work.menu_status_rune, chara, 1, SLG_RUNE_DISP_ATTACH);
            RuneCursor(true);
            StepSetValue(STEP_ATTACH_EQUIPPOS_SELECT);
        } else if (r < 0) {
            MenuWindowSECallCancel(work.menu_member);
            StepSetValue(STEP_ATTACH_MEMBER_SELECT_CLOSE);
        }
        return 0;
    }
    case STEP_ATTACH_WAIT:
        work.ftimer += gGetRealDT();
        // Waits until more than 2.0 of real frame time has gathered, and accepts no input
        // meanwhile. If that was the last sphere, there is nothing to go back to and the screen
        // closes.
        if (work.ftimer > ATTACH_PAUSE)
            StepSetValue(SlgMenu_GetItemStackNum_Assort(1) > 0 ? STEP_ATTACH_MEMBER_SELECT_CLOSE : STEP_ATTACH_CLOSE);
        return 0;
    case STEP_ATTACH_EQUIPPOS_SELECT:
        AttachSlot();
        return 0;
    case STEP_ATTACH_MEMBER_SELECT_CLOSE:
        if (!SlgShop_WindowsMoved({work.menu_select_fukuro}, {work.menu_member, work.menu_status0, work.menu_status_rune})) return 0;
        // Puts back the screen's own title, which the name of the chosen sphere had replaced.
        SlgMenu_SetTitlebar_TitleMsg(10, 65);
        StepSetValue(STEP_ATTACH_OPEN_);
        return 0;
    }
    return 0;
}

// ---- Detach -------------------------------------------------------------------

enum {
    STEP_DETACH_INIT = 0,
    STEP_DETACH_OPEN_ = 1,
    STEP_DETACH_SELECT = 2,
    STEP_DETACH_EQUIPPOS_SELECT = 3,
    STEP_DETACH_CLOSE = 4,
    STEP_DETACH_END = 5,
};

// Handles one frame of choosing a slot to empty. A refusal returns early and keeps the cursor on
// the slots; success and cancel share the lines at the end, which hand the input back to the
// member list.
void DetachSlot() {
    const int chara = Member();
    const int p = equip_position[RuneRow()];
    const int rune = SlgData_GetEquipSphere(chara, p);
    const int sphere = SlgItem_RuneToSphereID(rune);
    // Needs a rune in the slot, a sphere it can turn back into, and a slot that accepts being
    // emptied, which is asked by testing it with rune 0.
    const bool may = rune > 0 && sphere > 0 && SlgData_CheckEquipSphere(chara, p, 0) != 0;
    RuneHelp(rune);
    SlgShop_RunemasterCostRemake(work.menu_cost, may ? Fee() : -1);
    const int r = MenuWindowSub(work.menu_status_rune);
    if (r > 0) {
        // The sphere goes back into the sack: a full stack would lose it.
        if (!may || SlgGameWork_GetPotch() < Fee() || !SackTakes(sphere)) {
            MenuWindowSECallError(work.menu_status_rune);
            return;
        }
        MenuWindowSECallRegi();
        // Payment, slot and sack change together, after every check has passed. The sphere id was
        // worked out earlier, because the slot no longer names the rune once it is cleared.
        SlgWmap_SetAddPotch(-Fee());
        SlgData_SetEquipSphere(chara, p, 0);
        SlgItem_AddItemSack(sphere, 1);
    } else if (r < 0) {
        MenuWindowSECallCancel(work.menu_status_rune);
    } else {
        return;
    }
    SlgMenu_DispRuneRemake(work.menu_status_rune, chara, 1, SLG_RUNE_DISP_DETACH);
    RuneCursor(false);
    SlgMenu_SetTitlebar_HelpMsg(7, 0);
    // Goes back through the opening step, which clears the amount and redraws the member windows
    // with the emptied slot.
    StepSetValue(STEP_DETACH_OPEN_);
}

// Member first, then slot. All four windows stay open from the first step to the last, so moving
// between member and slot only shifts the cursor.
int DetachStep() {
    switch (StepValue()) {
    case STEP_DETACH_INIT:
        MemberWindowsInit(SLG_RUNE_DISP_DETACH);
        StepNextValue();
        [[fallthrough]];
    case STEP_DETACH_OPEN_:
        if (!SlgShop_WindowsMoved({work.menu_member, work.menu_status0, work.menu_status_rune, work.menu_cost}, {})) return 0;
        SlgShop_RunemasterCostRemake(work.menu_cost, -1);
        MemberWindowsRemake(1, SLG_RUNE_DISP_DETACH);
        StepNextValue();
        return 0;
    case STEP_DETACH_SELECT: {
        const int r = MenuWindowSubScroll(work.menu_member);
        // Status and runes are redrawn only when the list reports a change, not on every frame.
        if (MenuWindowSubGetChangeFlag()) MemberWindowsRemake(1, SLG_RUNE_DISP_DETACH);
        if (r > 0) {
            MenuWindowSECallOK(work.menu_member);
            RuneCursor(true);
            StepSetValue(STEP_DETACH_EQUIPPOS_SELECT);
        } else if (r < 0) {
            MenuWindowSECallCancel(work.menu_member);
            StepSetValue(STEP_DETACH_CLOSE);
        }
        return 0;
    }
    case STEP_DETACH_EQUIPPOS_SELECT:
        DetachSlot();
        return 0;
    case STEP_DETACH_CLOSE:
        if (!SlgShop_WindowsMoved({}, {work.menu_member, work.menu_status0, work.menu_status_rune, work.menu_cost})) return 0;
        SlgShop_WindowsFree({&work.menu_member, &work.menu_status0, &work.menu_status_rune, &work.menu_cost});
        StepSetValue(STEP_DETACH_END);
        [[fallthrough]];
    case STEP_DETACH_END:
        return 1;
    }
    return 0;
}

// ---- Buy ----------------------------------------------------------------------

enum {
    STEP_BUY_INIT = 0,
    STEP_BUY_OPEN_ = 1,
    STEP_BUY_ITEM_SELECT_OPEN = 2,
    STEP_BUY_ITEM_SELECT = 3,
    STEP_BUY_CLOSE = 4,
    STEP_BUY_WINDOW_OPEN = 5,
    STEP_BUY_WINDOW = 6,
    STEP_BUY_WINDOW_CLOSE = 7,
    STEP_BUY_END = 8,
};

// Item id under the goods cursor, worked out from scroll offset and row; 0 when the row lies
// outside the place's record.
int Goods() {
    const MenuWindowData* l = work.menu_buy_list;
    return SlgShop_GetRunemasterItemID(Place(), l->menu_y_base + l->cursor_y);
}

// Brings everything that depends on the chosen goods or on the money up to date, including which
// rows are grey. Needed after a cursor move and again after a purchase.
void ShowGoods() {
    const int item = Goods();
    SlgWmap_ItemFaceRemake(work.menu_face_list, item);
    SlgMenu_SetTitlebar_HelpMsg(6, item ? SlgItem_GetItemExplainID(item) : 0);
    SlgShop_RunemasterItemNumWindowRemake(work.menu_item_num, item);
    SlgShop_RunemasterBuyListRemake(work.menu_buy_list, Place());
}

// n, or as many of the item as the money buys when n cost more.
int Afford(int item, int n) {
    const int price = SlgItem_GetItemPochi(item);
    const int money = SlgGameWork_GetPotch();
    return price > 0 && static_cast<s64>(n) * price > money ? money / price : n;
}

// The quantity window: the count chosen so far and the most that the stack
// room and the money allow.
void ShowQuantity(int item) {
    const int room = SlgItem_GetItemNumMax(item) - SlgItem_GetItemNum(item);
    SlgShop_BuyWindowRemake(work.menu_dialog, item, work.item_num, Afford(item, room));
}

// Handles one frame of the quantity dialog. Left and right change the count by 10, down and up by
// 1. Opening the dialog required room and money for at least one unit, so the lower limit of 1 is
// a valid purchase.
void Quantity() {
    const int item = Goods();
    const int room = SlgItem_GetItemNumMax(item) - SlgItem_GetItemNum(item);
    const auto afford = [item](int n) { return Afford(item, n); };
    const u16 pad = gPadRepeat(0);
    int& count = work.item_num;
    const int before = count;
    if (pad & PAD_LEFT) count = std::max(count - 10, 1);
    // Room is applied first, then money. At count 5 with room for 12, right gives 15, cut to 12;
    // if the money covers only 9, the count becomes 9.
    if (pad & PAD_RIGHT) count = afford(std::min(count + 10, room));
    if (pad & PAD_DOWN) count = std::max(count - 1, 1);
    if (pad & PAD_UP) count = afford(std::min(count + 1, room));
    // The sound follows the count and not the key, so pressing against a limit stays silent.
    if (count != before) MenuWindowSECallCursor(work.menu_dialog);
    ShowQuantity(item);
    const int r = MenuWindowSub(work.menu_dialog);
    if (r > 0) {
        // Every check is made again inside the purchase. If it refuses, the dialog still closes,
        // with the error sound in place of the register.
        if (SlgShop_BuyItem(item, count)) {
            SlgShop_RunemasterItemNumWindowRemake(work.menu_item_num, item);
            MenuWindowSECallRegi();
        } else {
            MenuWindowSECallError(work.menu_dialog);
        }
        StepSetValue(STEP_BUY_WINDOW_CLOSE);
    } else if (r < 0) {
        MenuWindowSECallCancel(work.menu_dialog);
        StepSetValue(STEP_BUY_WINDOW_CLOSE);
    }
}

// Choosing goods and choosing a quantity alternate: the dialog is created for each purchase and
// freed afterwards, while list, counts and picture stay open until the player cancels.
int BuyStep() {
    switch (StepValue()) {
    case STEP_BUY_INIT:
        slg_menu_data_init();
        work.menu_buy_list = SlgShop_RunemasterBuyListInit(Place());
        work.menu_item_num = SlgShop_ItemNumWindowInit(0, 0, 1);
        work.menu_face_list = SlgWmap_SphereFaceInit();
        SlgWmap_ItemFaceRemake(work.menu_face_list, 0);
        StepNextValue();
        [[fallthrough]];
    case STEP_BUY_OPEN_:
        if (SlgShop_WindowsMoved({work.menu_buy_list, work.menu_item_num, work.menu_face_list}, {})) StepNextValue();
        return 0;
    case STEP_BUY_ITEM_SELECT_OPEN:
        MenuWindowSetCursorOn(work.menu_buy_list, WINCUR_CURSOR);
        // This step is also the way back from the dialog, so prices and counts are drawn again
        // with the money that is left.
        ShowGoods();
        StepNextValue();
        [[fallthrough]];
    case STEP_BUY_ITEM_SELECT: {
        MenuWindowData* l = work.menu_buy_list;
        const int r = MenuWindowSubScroll(l);
        SlgWmap_ItemFaceRemake(work.menu_face_list, Goods());
        if (MenuWindowSubGetChangeFlag()) ShowGoods();
        const int item = Goods();
        if (r < 0) {
            MenuWindowSetCursorOn(l, WINCUR_OFF);
            // Item 0 empties the count window before it slides away.
            SlgShop_RunemasterItemNumWindowRemake(work.menu_item_num, 0);
            SlgMenu_SetTitlebar_HelpMsg(6, 0);
            MenuWindowSECallCancel(l);
            StepSetValue(STEP_BUY_CLOSE);
        } else if (r > 0) {
            // The price and stack tests match those that turn a row grey, so a grey row answers
            // with the error sound.
            if (item == 0 || SlgItem_GetItemPochi(item) > SlgGameWork_GetPotch() ||
                SlgItem_GetItemNum(item) >= SlgItem_GetItemNumMax(item)) {
                MenuWindowSECallError(l);
                return 0;
            }
            // Set before the dialog is first filled, as ShowQuantity() reads it.
            work.item_num = 1;
            work.menu_dialog = SlgShop_BuyWindowInit();
            // Filled now: the window draws its contents from the frame it stands open.
            ShowQuantity(item);
            MenuWindowSECallOK(l);
            StepSetValue(STEP_BUY_WINDOW_OPEN);
        }
        return 0;
    }
    case STEP_BUY_CLOSE:
        if (!SlgShop_WindowsMoved({}, {work.menu_command_buy, work.menu_buy_list, work.menu_item_num, work.menu_face_list})) return 0;
        SlgShop_WindowsFree({&work.menu_buy_list, &work.menu_item_num, &work.menu_face_list});
        StepSetValue(STEP_BUY_END);
        [[fallthrough]];
    case STEP_BUY_END:
        return 1;
    case STEP_BUY_WINDOW_OPEN:
        if (MenuWindowOpen(work.menu_dialog)) StepNextValue();
        return 0;
    case STEP_BUY_WINDOW:
        Quantity();
        return 0;
    case STEP_BUY_WINDOW_CLOSE:
        if (SlgShop_DialogClosed(&work.menu_dialog)) StepSetValue(STEP_BUY_ITEM_SELECT_OPEN);
        return 0;
    }
    return 0;
}

// ---- The facility -------------------------------------------------------------

void Select() {
    MenuWindowData* m = work.menu_command;
    const int r = MenuWindowSub(m);
    if (r < 0) {
        MenuWindowSECallCancel(m);
        StepSetValue(STEP_CLOSE);
        return;
    }
    if (r == 0 || r > COMMANDS) return;
    const MenuItemWork& e = work.menu_command_tbl[r - 1];
    if (!e.flag) return;
    MenuWindowSECallOK(m);
    switch (e.id) {
    case SLG_MENU_ATTACH: SlgMenu_SetTitlebar_TitleMsg(10, 65); StepSetValue(STEP_ATTACH_OPEN); break;
    case SLG_MENU_DETACH: SlgMenu_SetTitlebar_TitleMsg(10, 66); StepSetValue(STEP_DETACH_OPEN); break;
    case SLG_MENU_BUY: SlgMenu_SetTitlebar_TitleMsg(10, 67); StepSetValue(STEP_BUY_OPEN); break;
    default: StepSetValue(STEP_CLOSE); break;
    }
}

// Runs one screen a level below the visit. Once it reports its end, StepSetValue() acts on the
// visit's own level again, and the command table is rebuilt because the sack may have changed.
int SubMachine(int (*step)()) {
    if (!SlgShop_StepBelow(step)) return 0;
    SlgMenu_SetTitlebar_TitleMsg(10, 40);
    SlgShop_CommandRemake(work.menu_command);
    // The picture is already open, so this passes on quickly to the event check and then to the
    // menu.
    StepSetValue(STEP_OPEN);
    return 0;
}

int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        // Clears the pointers and the quantity of the previous visit before anything here reads
        // them.
        work = RunemasterWork{};
        gFlagSetValue(FACILITY_FLAG, 1);
        SlgShisetsu_LoadTex(3);
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT0:
        if (gDataIsLoading()) return 0;
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        gSoundStreamPlay(CH_FACILITY, 1384);
        gSoundStreamPlay(CH_VOICE, 1383);
        SlgShisetsu_SetTex();
        ResetFuncAttach(SlgShisetsu_FreeTex);
        work.menu_command = SlgShop_CommandInit();
        SlgMenu_SetTitlebar_TitleMsg(10, 40);
        // Comes after SlgShisetsu_SetTex(), because the picture window asks for the texture id
        // while it is being created.
        work.shoptex0 = SlgShop_FacilityPictureInit();
        SlgWmapQuitDateMessage();
        StepNextValue();
        return 0;
    case STEP_OPEN:
        if (!MenuWindowMoveOpen(work.shoptex0)) return 0;
        SlgWmap_SetShopMode(2);
        StepNextValue();
        return 0;
    case STEP_EVENT0:
        // On a result of 2 the helper has set STEP_CLOSE itself; otherwise the step is repeated
        // until no scene is left.
        if (!SlgShop_SceneGoesOn(STEP_CLOSE)) return 0;
        StepNextValue();
        [[fallthrough]];
    case STEP_OPEN2:
        if (!SlgShop_WindowsMoved({work.menu_titlebar, work.menu_command}, {})) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 40);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_SELECT);
        return 0;
    case STEP_SELECT:
        Select();
        return 0;
    case STEP_CLOSE:
        // The fade starts here, and STEP_END waits for the channel to fall silent before it frees
        // the windows.
        gSoundStreamFadeoutTime(CH_FACILITY, 0.5f);
        gSoundStreamPlay(CH_VOICE, 1385);
        StepNextValue();
        [[fallthrough]];
    case STEP_CLOSE_CLOSE:
        if (SlgShop_WindowsMoved({}, {work.menu_command, work.shoptex0})) StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        StepSetValue(STEP_END);
        return 0;
    case STEP_ATTACH_OPEN:
    case STEP_DETACH_OPEN:
        // The command menu must be fully closed before the screen starts. Both cases rely on the
        // running step being the next number.
        if (SlgShop_WindowsMoved({}, {work.menu_command})) StepNextValue();
        return 0;
    // Unlike the other two screens, buying starts without closing the command menu.
    case STEP_BUY_OPEN:
        StepNextValue();
        return 0;
    case STEP_ATTACH: return SubMachine(AttachStep);
    case STEP_DETACH: return SubMachine(DetachStep);
    case STEP_BUY: return SubMachine(BuyStep);
    case STEP_END:
        if (gSoundStreamIsPlaying(CH_FACILITY)) return 0;
        SlgShop_WindowsFree({&work.menu_command, &work.shoptex0});
        SlgShop_FacilityLeave();
        return 1;
    }
    return 0;
}

}  // namespace

MenuWindowData* SlgShop_RunemasterCostInit() { return SlgShop_CostWindowInit(); }

// Rebuilds the line from scratch, since the old parts are freed first. An amount above the money
// in hand is drawn red; a negative amount leaves only the labels, while 0 is still shown as a
// number.
void SlgShop_RunemasterCostRemake(MenuWindowData* wd, int potch) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    MenuWindowSetMessageID(wd, 10, 87, 16, 9);
    if (potch >= 0) {
        MenuWindowDataStr* n = MenuWindowSetNumber(wd, potch, 9, 224, 12);
        if (potch > SlgGameWork_GetPotch()) SlgShop_SetColor(n, 100, 15, 15, 128);
    }
    if (MenuWindowDataStr* s = MenuWindowSetMessageID(wd, 9, 48, 224, 12)) s->font_type = 3;
}

MenuWindowData* SlgShop_RunemasterBuyListInit(int place_id) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_FRAME, 1, 296, 72, 336, 272);
    SlgShop_SlideFromX(w, 640, 32);
    SlgMenu_ItemListSetGrid(w, SlgShop_GetRunemasterItemlistNum(place_id));
    MenuWindowSetSE(w, 1);
    SlgShop_RunemasterBuyListRemake(w, place_id);
    return w;
}

// Draws the ten visible rows from the scroll offset on. With 14 goods and an offset of 4 the rows
// show entries 4 to 13; the up arrow appears, and the down arrow does not because 4 + 10 is not
// below 14.
void SlgShop_RunemasterBuyListRemake(MenuWindowData* wd, int place_id) {
    if (!wd) return;
    MenuWindowChildFree(wd);
    const int n = SlgShop_GetRunemasterItemlistNum(place_id);
    for (int i = 0; i < ROWS; i++) {
        // Rows past the end of the list get item 0, which draws an empty cell.
        const int item = wd->menu_y_base + i < n ? SlgShop_GetRunemasterItemID(place_id, wd->menu_y_base + i) : 0;
        if (item != 0 && SlgItem_GetItemPointer(item)) {
            const int price = SlgItem_GetItemPochi(item);
            SlgMenu_ItemListSetRow(wd, i, item, price, 5,
                                   price > SlgGameWork_GetPotch() || SlgItem_GetItemNum(item) >= SlgItem_GetItemNumMax(item));
        }
        SlgMenu_ItemListSetCell(wd, i);
    }
    SlgMenu_ItemListSetGrid(wd, n);
    if (wd->menu_y_base > 0) MenuWindowSetTextureAuto(wd, TEX_UP, 156, -8);
    if (wd->menu_y_base + ROWS < n) MenuWindowSetTextureAuto(wd, TEX_DOWN, 156, 264);
}

void SlgShop_RunemasterItemNumWindowRemake(MenuWindowData* wd, int item_id) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    if (item_id == 0) return;
    const int rune = SlgItem_SphereToRuneID(item_id);
    // A sphere is worn as a rune, so its equipped count has to be looked up by rune id; other
    // goods are counted by item id.
    MenuWindowSetNumber(wd, rune > 0 ? SlgMenu_GetEquipRuneNum(rune) : SlgMenu_GetEquipItemNum(item_id), 3, 128, 12);
    MenuWindowSetNumber(wd, SlgItem_GetItemNum(item_id), 3, 272, 12);
}

int SlgShop_RunemasterAttach() { return SlgShop_StepBelow(AttachStep); }
int SlgShop_RunemasterDetach() { return SlgShop_StepBelow(DetachStep); }
int SlgShop_RunemasterBuy() { return SlgShop_StepBelow(BuyStep); }

int SlgShop_RunemasterMain() { return SlgShop_StepBelow(Step); }
