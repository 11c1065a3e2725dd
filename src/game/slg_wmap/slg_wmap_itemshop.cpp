/*
 * Runs one visit to an item shop as a step machine that is advanced once a frame. The early steps
 * load the picture, build the windows and start music and greeting. The open steps slide the
 * picture and command menu in, and the selection step sends the player to a sub-screen or to the
 * farewell. Each sub-screen has a pair of steps, and when it closes the shop returns to its open
 * step, which rebuilds the menu. The windows and menu rows live in one static work record that is
 * cleared at the start and end of the visit.
 */
#include "src/game/slg_wmap/slg_wmap_itemshop.h"

#include <algorithm>

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_shop_buy.h"
#include "src/game/slg_wmap/slg_wmap_shop_fitting.h"
#include "src/game/slg_wmap/slg_wmap_shop_rare.h"
#include "src/game/slg_wmap/slg_wmap_shop_sell.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// SubScreen tells the two steps of a sub-screen apart by their distance from STEP_BUY_OPEN. An
// open step must therefore stay an even distance from it, with its running step directly after.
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
    STEP_BUY_OPEN = 10,
    STEP_BUY = 11,
    STEP_FITTING_OPEN = 12,
    STEP_FITTING = 13,
    STEP_SELL_OPEN = 14,
    STEP_SELL = 15,
    STEP_RAREITEM_OPEN = 16,
    STEP_RAREITEM = 17,
    STEP_END = 18,
};

constexpr int COMMANDS = 5;
constexpr int CH_VOICE = 0, CH_FACILITY = 2;

// The two window pointers are owned by the visit and freed in STEP_END. The table holds the rows
// that Select looks up by the chosen row number.
struct ItemShopWork {
    MenuWindowData* menu_command;
    MenuWindowData* shoptex0;
    MenuItemWork menu_command_tbl[COMMANDS];
};

ItemShopWork work;

// The customer shop's picture, music and scenes by customer level; every
// other shop has picture 1, music 1372, greeting 1371 and farewell 1373.
struct CipVisit {
    int picture, music, enter_event, leave_event;
};
constexpr CipVisit cip_visit[4] = {
    {5, 2362, 769, 770},
    {5, 2362, 771, 772},
    {6, 2363, 773, 774},
    {7, 2364, 775, 776},
};

int Place() { return SlgWmap_GetPlaceID(); }
bool Cip() { return Place() == SLG_SHOP_CIP_PLACE; }
// The level is clamped to 0..3, so a level of 5 uses the last entry and a negative one the first,
// and the index stays inside the table.
const CipVisit& CipNow() { return cip_visit[std::clamp(SlgWmap_GetCIPLevel(), 0, 3)]; }

// Builds the five rows with ids that run from SLG_MENU_BUY, so row i has id i + 1. It first loads
// the rare list, because its length decides whether the rare row is enabled, and that list remains
// the current one afterwards.
void SlgShop_CommandRemake(MenuWindowData* menu_command) {
    static constexpr s16 texts[COMMANDS] = {46, 47, 48, 49, 50};
    SlgShop_ItemShopDataSet(Place(), SLG_SHOP_LIST_RARE);
    for (int i = 0; i < COMMANDS; i++) work.menu_command_tbl[i] = {1, 10, texts[i], static_cast<s16>(SLG_MENU_BUY + i), 0};
    // An empty rare list clears only the row's flag. The row keeps its place, so the numbers of
    // the rows after it do not shift, and Select answers it with the error sound.
    if (SlgShop_GetItemListMax() == 0) work.menu_command_tbl[SLG_MENU_RAREITEM - 1].flag = 0;
    SlgShop_CommandRows(menu_command, work.menu_command_tbl, COMMANDS, 224, 112, -256);
}

// Both windows are advanced on each call. The menu's result is stored first, so a menu still
// sliding does not hold the picture back, and the result is true only when both are done.
bool WindowsClosed() {
    const bool menu = MenuWindowMoveClose(work.menu_command) != 0;
    return MenuWindowMoveClose(work.shoptex0) != 0 && menu;
}

// Goes to the screen `step` with its title.
void Enter(int step, int title) {
    MenuWindowSECallOK(work.menu_command);
    SlgMenu_SetTitlebar_TitleMsg(10, title);
    StepSetValue(step);
}

// MenuWindowSub gives a negative value for cancel, 0 while nothing is chosen and otherwise the row
// counted from 1. Row 3, for example, reads table entry 2. The titles passed to Enter are the same
// messages as the row texts.
void Select() {
    const int r = MenuWindowSub(work.menu_command);
    if (r < 0) {
        MenuWindowSECallCancel(work.menu_command);
        StepSetValue(STEP_CLOSE);
        return;
    }
    if (r == 0 || r > COMMANDS) return;
    const MenuItemWork& e = work.menu_command_tbl[r - 1];
    switch (e.id) {
    case SLG_MENU_BUY: Enter(STEP_BUY_OPEN, 46); break;
    case SLG_MENU_FITTING: Enter(STEP_FITTING_OPEN, 47); break;
    case SLG_MENU_SELL: Enter(STEP_SELL_OPEN, 48); break;
    case SLG_MENU_RAREITEM:
        if (e.flag) Enter(STEP_RAREITEM_OPEN, 49);
        else MenuWindowSECallError(work.menu_command);
        break;
    case SLG_MENU_END:
        MenuWindowSECallOK(work.menu_command);
        StepSetValue(STEP_CLOSE);
        break;
    }
}

// A sub-screen's two steps: the menu slides out, then the screen runs until
// it closes and the shop opens again.
int SubScreen(int (*screen)()) {
    const int step = StepValue();
    // Step 12 gives (12 - 10) % 2 = 0 and slides the windows out; step 13 gives 1 and runs the
    // screen.
    if ((step - STEP_BUY_OPEN) % 2 == 0) {
        if (WindowsClosed()) StepNextValue();
        return 0;
    }
    // Going back to STEP_OPEN passes through STEP_EVENT0 again, which rebuilds the menu, so the
    // rare row reflects the list as the sub-screen left it.
    if (screen()) StepSetValue(STEP_OPEN);
    return 0;
}

int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        gFlagSetValue(SLG_SHOP_FACILITY_FLAG, 1);
        SlgShop_WorkInit();
        // The hook lets a soft reset in the middle of a visit free the list work. STEP_END frees
        // it by hand and then detaches the hook.
        ResetFuncAttach(SlgShop_WorkFree);
        SlgShop_ItemShopListInit(Place());
        SlgShop_ItemShopDataSet(Place(), SLG_SHOP_LIST_BODY);
        SlgShisetsu_LoadTex(Cip() ? CipNow().picture : 1);
        work = ItemShopWork{};
        StepNextValue();
        return 0;
    case STEP_WAIT0:
        // The picture requested in the step before must have arrived before SlgShisetsu_SetTex
        // uses it.
        if (gDataIsLoading()) return 0;
        StepNextValue();
        return 0;
    case STEP_WAIT1:
        SlgShisetsu_SetTex();
        ResetFuncAttach(SlgShisetsu_FreeTex);
        work.menu_command = SlgShop_CommandInit();
        SlgMenu_SetTitlebar_TitleMsg(10, 38);
        work.shoptex0 = SlgShop_FacilityPictureInit();
        SlgWmapQuitDateMessage();
        if (Cip()) {
            gSoundStreamPlay(CH_FACILITY, CipNow().music);
            gEventLoadEventID(CipNow().enter_event);
        } else {
            gSoundStreamPlay(CH_FACILITY, 1372);
            gSoundStreamPlay(CH_VOICE, 1371);
        }
        StepNextValue();
        return 0;
    case STEP_OPEN:
        // A result of 1 means an event is still running, so the shop stays closed behind the entry
        // scene.
        if (gEventCheck(1) == 1) return 0;
        if (!MenuWindowMoveOpen(work.shoptex0)) return 0;
        SlgWmap_SetShopMode(0);
        StepNextValue();
        return 0;
    case STEP_EVENT0:
        if (!SlgShop_SceneGoesOn(STEP_CLOSE)) return 0;
        // The menu is built again here although SlgShop_CommandInit already filled it, because
        // this step is also reached after each sub-screen.
        SlgShop_CommandRemake(work.menu_command);
        StepNextValue();
        return 0;
    case STEP_OPEN2:
        if (!MenuWindowMoveOpen(work.menu_command)) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 38);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepNextValue();
        return 0;
    case STEP_SELECT:
        Select();
        return 0;
    case STEP_CLOSE:
        if (!Cip()) gSoundStreamPlay(CH_VOICE, 1373);
        StepNextValue();
        return 0;
    case STEP_CLOSE_CLOSE:
        if (!WindowsClosed()) return 0;
        if (Cip()) gEventLoadEventID(CipNow().leave_event);
        StepNextValue();
        return 0;
    case STEP_CLOSE_WAIT:
        // The leaving scene has to finish before the music fades.
        if (gEventCheck(1) == 1) return 0;
        gSoundStreamFadeoutTime(CH_FACILITY, 0.5f);
        StepSetValue(STEP_END);
        return 0;
    case STEP_BUY_OPEN:
    case STEP_BUY: return SubScreen(SlgShop_ItemShopBuy);
    case STEP_FITTING_OPEN:
    case STEP_FITTING: return SubScreen(SlgShop_ItemShopFitting);
    case STEP_SELL_OPEN:
    case STEP_SELL: return SubScreen(SlgShop_ItemShopSell);
    case STEP_RAREITEM_OPEN:
    case STEP_RAREITEM: return SubScreen(SlgShop_ItemShopRareItem);
    case STEP_END:
        // The fade begun in the step before must end first; only then are the windows and the work
        // freed and the visit reported as over.
        if (gSoundStreamIsPlaying(CH_FACILITY)) return 0;
        MenuWindowFree(work.menu_command);
        MenuWindowFree(work.shoptex0);
        work = ItemShopWork{};
        SlgShop_WorkFree();
        ResetFuncDetach(SlgShop_WorkFree);
        SlgShop_FacilityLeave();
        return 1;
    }
    return 0;
}

}  // namespace

MenuWindowData* SlgShop_CommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgShop_CommandRemake(menu);
    return menu;
}

// Step returns 1 only from STEP_END, and that result is handed on to the caller.
int SlgShop_ItemShopMain() { return SlgShop_StepBelow(Step); }
