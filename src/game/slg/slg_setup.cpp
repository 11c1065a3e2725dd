/*
 * Runs unit placement as a small step machine: step 0 shows the area, step 1 repeats the menu
 * until it reports the end, and step 2 removes the area. If formation has already ended, step 0
 * finishes at once without area or menu. Either way the closing bookkeeping runs and the step
 * returns to 0. The area pointer is kept in the shared work between frames, so SlgSetUp_Init comes
 * first.
 */
#include "src/game/slg/slg_setup.h"

#include "src/game/slg/setup/slg_setup_menu.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/sys/s_step.h"
#include "zu/sys/zu_memory.h"

namespace {

SLG_SETUP_WORK* setup_work;

constexpr int CHARA_MAX = 143;
constexpr int AREA_COLOR = 3;
constexpr int AREA_DRAW_TYPE = 5;
constexpr int CHARA_FLAG_IN_BATTLE = 2;

// Records who takes part: the party table, the in-battle character flags
// and the friendly unit count; every unit's grid status starts afresh.
void Finish() {
    SlgGameWork_UpdateCharaTable();
    for (int c = 0; c < CHARA_MAX; ++c) SlgData_SetCharaFlag(c, CHARA_FLAG_IN_BATTLE, 0);
    int friends = 0;
    // Stops at SLG_GAMEWORK_SETUP_MAX friendly units; those in later slots are neither flagged nor
    // counted.
    for (int u = 0; u < SLGUNIT_MAX && friends < SLG_GAMEWORK_SETUP_MAX; ++u) {
        if (!SlgUnit_GetUnitWork(u) || SlgUnit_GetUnitType(u) != SLG_UNIT_TYPE_FRIEND) continue;
        SlgData_SetCharaFlag(SlgUnit_GetCharaID(u, 0), CHARA_FLAG_IN_BATTLE, 1);
        ++friends;
    }
    for (int u = 0; u < SLGUNIT_MAX; ++u) SlgUnit_InitGridStatus(u);
    // Adds to a running total, so this must run once per placement: with three friends, a second
    // run would add six in all.
    SlgGameWork_AddTotalFriendNum(friends);
}

void HideArea() {
    // Clearing the pointer at the end makes a repeat call harmless, as when SlgSetUp_Quit follows
    // a finished placement.
    if (!setup_work || !setup_work->setup_area) return;
    SlgGrid_AreaDispSwitch(setup_work->setup_area, 0);
    SlgGrid_ResetAreaInfo(setup_work->setup_area);
    setup_work->setup_area = nullptr;
}

}  // namespace

void SlgSetUp_Init() { setup_work = static_cast<SLG_SETUP_WORK*>(zuCalloc(1, sizeof(SLG_SETUP_WORK))); }

void SlgSetUp_Quit() {
    if (!setup_work) return;
    HideArea();
    zuFree(setup_work);
    setup_work = nullptr;
}

int SlgSetUp_Exec() {
    // Paired with StepUpperLevel below, so the cases break out and set done instead of returning
    // early.
    StepLowerLevel();
    bool done = false;
    switch (StepValue()) {
    case 0:
        if (SlgGame_IsHenseiEnd()) {
            done = true;
            break;
        }
        if (SLGGRID_AREAINFO* area = SlgGrid_MakeUnitSetUpArea()) {
            SlgGrid_AreaDispSwitch(area, 1);
            SlgGrid_AreaDispSetColor(area, AREA_COLOR);
            SlgGrid_AreaDispSetDrawType(area, AREA_DRAW_TYPE);
            if (setup_work) setup_work->setup_area = area;
            else SlgGrid_ResetAreaInfo(area);
        }
        for (int u = 0; u < SLGUNIT_MAX; ++u) SlgSupport_RneGridEfctAllDispOff(u);
        StepNextValue();
        break;
    case 1:
        if (SlgMenu_SetupMain()) StepNextValue();
        break;
    case 2:
        HideArea();
        done = true;
        break;
    }
    if (done) {
        Finish();
        // Reset while still on the lower level, so it is this step's own counter that returns to
        // 0; another call after the result 1 would start placement again.
        StepSetValue(0);
    }
    StepUpperLevel();
    return done ? 1 : 0;
}

SLGGRID_AREAINFO* SlgSetUp_GetUnitSetArea() { return setup_work ? setup_work->setup_area : nullptr; }

int SlgSetUp_GetDefaultDir(const SLGGRID_POS* gpos) {
    const int dir = SlgStage_GetUnitLayoutDirFromPos(SlgGameWork_GetStageID(), 0, gpos);
    return dir < 0 ? 0 : dir;
}
