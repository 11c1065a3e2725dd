/*
 * Runs the entrance screen as a step machine, one call a frame, from loading the picture to
 * freeing it. The picture fades in, an event scene gets its turn, and then the two-row menu opens.
 * Entering sets the flag and hands the decision to the event check: without a scene the menu
 * closes and the picture fades out, while a result of 2 blacks out the display and skips that
 * closing. Both ways end in the step that frees the menu and the picture.
 */
#include "src/game/slg_wmap/slg_wmap_ruda_labyrinth.h"

#include "src/game/g_event_load.h"
#include "src/game/g_flag.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg_wmap/slg_wmap_main.h"
#include "src/game/slg_wmap/slg_wmap_shop.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"

namespace {

// StepNextValue() goes to the next number, so a step that uses it must stay directly before its
// successor.
enum {
    STEP_INIT = 0,
    STEP_WAIT0 = 1,
    STEP_OPEN = 2,
    STEP_EVENT0 = 3,
    STEP_OPEN2 = 4,
    STEP_SELECT = 5,
    STEP_EVENT1 = 6,
    STEP_EVENT1_CLOSE = 7,
    STEP_CLOSE = 8,
    STEP_CLOSE2 = 9,
    STEP_CLOSE_WAIT = 10,
    STEP_END = 11,
};

constexpr int PICTURE = 17;
constexpr int TEX_BACKGROUND = 16665;
constexpr int ALPHA_STEP = 8, ALPHA_FULL = 128;
enum { COMMAND_ENTER = 1, COMMAND_LEAVE = 2 };

struct LabyrinthWork {
    MenuWindowData* menu_command;
    MenuWindowData* menu_titlebar;
    MenuItemWork menu_command_tbl[2];
};

LabyrinthWork work;
// The background's fade level; kept between visits, so a visit that ended
// in the labyrinth battle finds it faded in already.
int a_timer;

void SlgShop_CommandRemake(MenuWindowData* menu_command) {
    // Columns: selectable flag, message group and number of the label, then the command id that
    // STEP_SELECT compares.
    work.menu_command_tbl[0] = {1, 10, 110, COMMAND_ENTER, 0};
    work.menu_command_tbl[1] = {1, 10, 111, COMMAND_LEAVE, 0};
    SlgShop_CommandRows(menu_command, work.menu_command_tbl, 2, 224, 118, -256);
}

MenuWindowData* SlgShop_CommandInit() {
    MenuWindowData* menu = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
    SlgShop_CommandRemake(menu);
    return menu;
}

void SetAlpha() {
    if (MenuWindowData* bg = SlgWmap_GetBG2()) bg->a = bg->a_bk = static_cast<s16>(a_timer);
}

int Step() {
    switch (StepValue()) {
    case STEP_INIT:
        work.menu_command = work.menu_titlebar = nullptr;
        SlgShisetsu_LoadTex(PICTURE);
        StepNextValue();
        [[fallthrough]];
    case STEP_WAIT0:
        if (gDataIsLoading()) return 0;
        // The picture can be set up only after loading has ended, hence the wait above.
        SlgShisetsu_SetTex();
        ResetFuncAttach(SlgShisetsu_FreeTex);
        work.menu_command = SlgShop_CommandInit();
        work.menu_titlebar = SlgMenu_GetTitlebar();
        SlgMenu_SetTitlebar_TitleMsg(10, 109);
        if (MenuWindowData* bg = SlgWmap_GetBG2()) {
            bg->tex_type = TEX_BACKGROUND;
            bg->r = bg->g = bg->b = 128;
            // Starts transparent even if a_timer is still 128 from an earlier visit; STEP_OPEN
            // writes the real level.
            bg->a = bg->a_bk = 0;
        }
        StepNextValue();
        return 0;
    case STEP_OPEN:
        // From 0 the level reaches 128 on the sixteenth call, and the seventeenth moves on because
        // 136 is over the limit. A level left at 128 moves on at once.
        if (a_timer + ALPHA_STEP > ALPHA_FULL) {
            a_timer = ALPHA_FULL;
            StepNextValue();
        } else {
            a_timer += ALPHA_STEP;
        }
        SetAlpha();
        return 0;
    case STEP_EVENT0:
        // On a result of 2 the helper has already set STEP_CLOSE, so returning is enough.
        if (!SlgShop_SceneGoesOn(STEP_CLOSE)) return 0;
        StepNextValue();
        [[fallthrough]];
    case STEP_OPEN2: {
        // Stored first so that both windows move in the same frame; a plain || chain could skip
        // one of them.
        const bool bar = MenuWindowMoveOpen(work.menu_titlebar) != 0;
        if (!MenuWindowMoveOpen(work.menu_command) || !bar) return 0;
        SlgMenu_SetTitlebar_TitleMsg(10, 109);
        SlgMenu_SetTitlebar_KeyMsg(9, 4);
        StepSetValue(STEP_SELECT);
        return 0;
    }
    case STEP_SELECT: {
        const int r = MenuWindowSub(work.menu_command);
        // r counts rows from 1, so it is checked before it indexes the table. Any other nonzero
        // result, cancel included, leaves.
        if (r > 0 && r <= 2 && work.menu_command_tbl[r - 1].id == COMMAND_ENTER) {
            gFlagSetValue(SLG_WMAP_RUDA_LABYRINTH_FLAG, 1);
            MenuWindowSECallOK(work.menu_command);
            StepSetValue(STEP_EVENT1);
        } else if (r != 0) {
            MenuWindowSECallCancel(work.menu_command);
            StepSetValue(STEP_CLOSE);
        }
        return 0;
    }
    case STEP_EVENT1: {
        const int scene = gEventCheck(1);
        if (scene == 0) {
            StepSetValue(STEP_CLOSE);
        } else if (scene == 2) {
            zuGraphicFadeoutTime(1.0f, 0, 0, 0, 0);
            StepNextValue();
        }
        return 0;
    }
    case STEP_EVENT1_CLOSE:
        if (!zuGraphicIsFadeoutEnd()) return 0;
        // Bypasses STEP_CLOSE2, which is why a_timer keeps its full level for the next visit.
        StepSetValue(STEP_END);
        return 0;
    case STEP_CLOSE:
        if (!MenuWindowMoveClose(work.menu_command)) return 0;
        StepNextValue();
        return 0;
    case STEP_CLOSE2:
        a_timer -= ALPHA_STEP;
        if (a_timer <= 0) {
            a_timer = 0;
            StepNextValue();
        }
        SetAlpha();
        return 0;
    case STEP_CLOSE_WAIT:
        StepNextValue();
        return 0;
    case STEP_END:
        MenuWindowFree(work.menu_command);
        work.menu_command = nullptr;
        // The hook is removed before the picture is freed by hand, so it does not stay registered
        // for a picture that is gone.
        ResetFuncDetach(SlgShisetsu_FreeTex);
        SlgShisetsu_FreeTex();
        return 1;
    }
    return 0;
}

}  // namespace

int SlgWmap_RudaLabyrinth() { return SlgShop_StepBelow(Step); }
