/*
 * Drives the camp's system menu as a step machine, one step value per frame, with
 * SlgWmap_CampSystem passing Step to SlgShop_StepBelow. Step 0 creates the command window, steps 1
 * and 2 open it and read the choice, and steps 4 to 11 run the chosen screen. Those screens come
 * back to step 1, except a completed load, which closes through 13 and 14 with result 3. Cancel
 * leaves through 3 and 12 with result 1. menu_command owns the window from step 0 until step 12 or
 * 14 frees it.
 */
#include "src/game/slg_wmap/slg_wmap_camp_system.h"

#include "src/game/g_event_load.h"
#include "src/game/g_mode.h"
#include "src/game/g_title.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/menu/slg_menu_option.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/menu/slg_menu_tutorial.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/sys/s_step.h"

namespace {

enum { SYSTEM_SAVE = 0, SYSTEM_LOAD = 1, SYSTEM_OPTION = 2, SYSTEM_TUTORIAL = 3 };

// Row order ties three things together: the window rows, help_text and the choice number.
// Reordering one table means reordering the other.
constexpr MenuItemWork menu_item_tbl[4] = {
    {1, 10, 83, SYSTEM_SAVE, 0}, {1, 10, 84, SYSTEM_LOAD, 0}, {1, 10, 85, SYSTEM_OPTION, 0}, {1, 10, 86, SYSTEM_TUTORIAL, 0}};
constexpr s16 help_text[4] = {148, 149, 150, 151};
constexpr int TITLE_NEW_GAME_SELECTION = 4;

MenuWindowData* menu_command;

int Step() {
    const int step = StepValue();
    if (step >= 8 && step <= 11) SlgWmap_AddPotch();
    switch (step) {
    case 0:
        menu_command = SlgWmap_CampSystemInit();
        StepNextValue();
        [[fallthrough]];
    case 1:
        if (!MenuWindowMoveOpen(menu_command)) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 71);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(2);
        return 0;
    case 2: {
        const int r = MenuWindowSub(menu_command);
        // The result counts rows from 1 while cursor_y counts from 0. A result of 3 reads
        // menu_item_tbl[2], whose id SYSTEM_OPTION leads to step 8.
        const int row = menu_command->cursor_y;
        if (row >= 0 && row < 4) SlgMenu_SetTitlebar_HelpMsg(10, help_text[row]);
        if (r < 0) {
            SlgMenu_SetTitlebar_HelpMsg(10, 0);
            MenuWindowSECallCancel(menu_command);
            StepSetValue(3);
        } else if (r > 0 && r <= 4) {
            SlgMenu_SetTitlebar_HelpMsg(10, 0);
            MenuWindowSECallOK(menu_command);
            // Each of these screens stands over the date plate's corner: it
            // steps aside until they end.
            SlgWmapQuitDateMessage();
            switch (menu_item_tbl[r - 1].id) {
            case SYSTEM_SAVE: StepSetValue(4); break;
            case SYSTEM_LOAD: StepSetValue(5); break;
            case SYSTEM_OPTION: StepSetValue(8); break;
            default: StepSetValue(10); break;
            }
        }
        return 0;
    }
    case 3:
        if (MenuWindowMoveClose(menu_command)) StepSetValue(12);
        return 0;
    case 4:
        switch (SlgMcStepSaveLoadMain(1, 0, 0)) {
        case 1:
            SlgWmapInitDateMessage();
            StepSetValue(1);
            break;
        case 2:
            // Result 2 differs from result 1 only by also presetting the title's selection; both
            // bring the menu back.
            gGameTitleInitialSelection(TITLE_NEW_GAME_SELECTION);
            SlgWmapInitDateMessage();
            StepSetValue(1);
            break;
        default: break;
        }
        return 0;
    case 5:
        switch (SlgMcStepSaveLoadMain(0, 0, 0)) {
        case 1:
            SlgWmapInitDateMessage();
            StepSetValue(1);
            break;
        case 2: StepSetValue(6); break;
        case 3: StepSetValue(7); break;
        default: break;
        }
        return 0;
    case 6:
        gEventResetWorldMapChange();
        StepSetValue(13);
        return 0;
    // This load result needs its start event set before the world map change is reset; step 6 does
    // the reset alone.
    case 7:
        gGameSetStartEvent();
        gEventResetWorldMapChange();
        StepSetValue(13);
        return 0;
    // The command window must be fully closed before either screen is set up. StepNextValue then
    // leads 8 to 9 and 10 to 11, so each pair must stay adjacent.
    case 8:
    case 10:
        if (!MenuWindowMoveClose(menu_command)) return 0;
        if (step == 8) SlgMenu_Option_Init();
        else SlgMenu_Tutorial_Init();
        StepNextValue();
        return 0;
    case 9:
    case 11:
        if (step == 9 ? SlgMenu_Option() : SlgMenu_Tutorial()) {
            SlgWmapInitDateMessage();
            StepSetValue(1);
        }
        return 0;
    case 12:
    case 14:
        MenuWindowFree(menu_command);
        menu_command = nullptr;
        return step == 12 ? 1 : 3;
    case 13:
        // The command window stayed open during the load, so it is closed here before step 14
        // frees it.
        if (MenuWindowMoveClose(menu_command)) StepSetValue(14);
        return 0;
    default:
        return 0;
    }
}

}  // namespace

MenuWindowData* SlgWmap_CampSystemInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgWmap_CampSystemRemake(menu);
    return menu;
}

void SlgWmap_CampSystemRemake(MenuWindowData* menu) { SlgShop_CommandRows(menu, menu_item_tbl, 4, 224, 118, -256); }

int SlgWmap_CampSystem() { return SlgShop_StepBelow(Step); }
