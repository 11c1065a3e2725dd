/*
 * Picks the units to tint as the player's turn moves from step to step and works out each tint's
 * strength per frame. SlgUnit_MakeUnitColor clears the old tints and marks new targets through one
 * of the two flicker functions, which fill color_ctrl in the unit records. SlgUnit_UpdateUnitColor
 * turns those settings and the running counter into apply_color and registers the filter if a unit
 * was enabled. The filter has make_clut copy apply_color into the colour table, so the update has
 * to run before it.
 */
#include "src/game/slg/slg_unit_color.h"

#include <cmath>
#include <cstring>

#include "src/game/g_edge_filter.h"
#include "src/game/g_rcfilter.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_updater.h"

namespace {

// Player-turn steps that choose a highlight.
enum {
    STEP_MOVE_SELECT = 1,
    STEP_ATTACK_CURSOR = 4,
    STEP_ATTACK_HERE = 5,
    STEP_MOVE_SELECT_AGAIN = 17,
    STEP_NUM = 18,
};

// The colour conversion reads the frame's alpha as the table index and
// blends the table's colour over the frame by the table's alpha.
constexpr u_long CONVERT_ALPHA_REG = 68;
constexpr u_int CONVERT_COLOR_MASK = 0xFF000000u;
constexpr float TWO_PI = 6.28318530718f;

struct Work {
    s32 previus_step;   // the player-turn step last seen, -1 none
};
Work s_Work = {-1};

// A target reached from several cells is tinted several times in one pass, which only sets its
// counter to 0 again. All targets of a pass therefore pulse in step.
void TintAttacked(int unit) {
    SlgUnit_SetUnitColorFlag(unit, 1);
    SlgUnit_SetUnitColorParam(unit, SLGUNIT_COLOR_TYPE_PULSE, SLGUNIT_COLOR_ATTACKED, 1.0f);
}

int ConvertFilter(void*) {
    gRcConvertColorFromAlpha(make_clut, nullptr, CONVERT_ALPHA_REG, CONVERT_COLOR_MASK);
    return 1;
}

}  // namespace

// Switching on restarts the tint from counter 0; switching off leaves colour, type and counter in
// the record. SlgUnit_SetUnitColorFlagAll does not touch the counter in either case.
void SlgUnit_SetUnitColorFlag(int unit, int flag) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    w->color_ctrl.enable = static_cast<s16>(flag);
    if (flag) w->color_ctrl.counter = 0.0f;
}

void SlgUnit_SetUnitColorFlagAll(int flag) {
    for (int i = 0; i < SLGUNIT_MAX; i++)
        if (SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i)) w->color_ctrl.enable = static_cast<s16>(flag);
}

void SlgUnit_SetUnitColorParam(int unit, int color_type, u32 color, float speed) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    w->color_ctrl.type = static_cast<s16>(color_type);
    w->color_ctrl.base_color = color;
    w->color_ctrl.speed = speed;
}

void SlgUnit_ResetSelectedStatus() { s_Work.previus_step = -1; }

// Works only when the step changes, so another unit selected within the same step needs
// SlgUnit_ResetSelectedStatus first. AI turns return before the step is recorded.
void SlgUnit_MakeUnitColor(int unit) {
    if (!SlgUnit_GetUnitWork(unit) || SlgPTurn_IsAITurn()) return;
    const int step = SlgPTurn_GetStep();
    if (step == s_Work.previus_step) return;
    s_Work.previus_step = step;
    if (step >= STEP_NUM) return;
    switch (step) {
    case STEP_MOVE_SELECT:
    case STEP_MOVE_SELECT_AGAIN:
        SlgUnit_SetUnitColorFlagAll(0);
        _set_flicker_attacked_chara(unit);
        break;
    case 3: case 6: case 7: case 8: case 9: case 10: case 11: case 12: case 15: case 16:
        SlgUnit_SetUnitColorFlagAll(0);
        break;
    case STEP_ATTACK_CURSOR:
        SlgUnit_SetUnitColorFlagAll(0);
        set_flicker_attack_enemy(unit, SlgCursor_GetPos());
        break;
    case STEP_ATTACK_HERE:
        SlgUnit_SetUnitColorFlagAll(0);
        set_flicker_attack_enemy(unit, nullptr);
        break;
    // Steps 0, 2, 13 and 14 come here and keep the tints of the step before.
    default:
        break;
    }
}

void _set_flicker_attacked_chara(int unit) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w || !w->move_area || !w->attack_area) return;
    const SLGGRID_AREAINFO* move = w->move_area;
    const SLGGRID_AREAINFO* attack = w->attack_area;
    // Without bFollowCursor the attack cells are taken relative to base_pos. With base (4,7),
    // attack cell (5,7) and move cell (2,3), the cell tested is (3,3).
    const SLGGRID_POS base = attack->bFollowCursor ? SLGGRID_POS{0, 0} : attack->base_pos;
    for (int i = 0; i < move->pos_nums; i++) {
        const SLGGRID_POS p = move->pos[i];
        const int here = SlgUnit_GetUnitIndex(&p);
        // A cell held by another unit cannot be attacked from; the unit's own cell can.
        if (here != -1 && here != unit) continue;
        for (int k = 0; k < attack->pos_nums; k++) {
            const SLGGRID_POS t = {static_cast<s8>(p.v + attack->pos[k].v - base.v),
                                   static_cast<s8>(p.h + attack->pos[k].h - base.h)};
            const int target = SlgUnit_GetUnitIndex(&t);
            if (target < 0 || SlgUnit_IsPartner(unit, target)) continue;
            if (SlgUnit_CheckEnableAttackSpecifyPos(unit, target, &p, &t)) TintAttacked(target);
        }
    }
}

void set_flicker_attack_enemy(int unit, const SLGGRID_POS* gpos) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit);
    if (!w) return;
    const SLGGRID_POS cell = gpos ? *gpos : w->gpos;
    // A cell outside the move area tints nothing; a unit without a move area skips this test.
    if (w->move_area && !SlgGrid_CheckAreaHit(w->move_area, &cell)) return;
    SLGGRID_AREAINFO* area =
        SlgGrid_MakeAttackArea(&cell, SlgUnit_GetAttackArea(unit), 0, SlgUnit_IsThrowWeapon(unit) ? 0 : 1, 0);
    if (!area) return;
    for (int i = 0; i < area->pos_nums; i++) {
        const int target = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (target >= 0 && !SlgUnit_IsPartner(unit, target)) TintAttacked(target);
    }
    // The area was made for this call alone and is given back here, so no return may come between.
    SlgGrid_ResetAreaInfo(area);
}

void SlgUnit_UpdateUnitColor() {
    if (!unit_local_work) return;
    const float dt = gGetDT();
    bool any = false;
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w || !w->color_ctrl.enable) continue;
        // Set before the type is looked at, so the frame in which a fade-out ends still registers
        // the filter, though make_clut then passes over that unit.
        any = true;
        auto& c = w->color_ctrl;
        c.counter += dt;
        const float a = static_cast<float>(c.base_color >> 24);
        const float k = c.speed;
        float alpha = 0.0f;
        switch (c.type) {
        case SLGUNIT_COLOR_TYPE_FADE_IN:
            // Holding the counter at 1/k keeps the strength at its full value. With speed 2 and
            // strength 96, counter 0.25 gives 48, and from 0.5 on it stays 96.
            if (c.counter * k > 1.0f) c.counter = 1.0f / k;
            alpha = a * c.counter * k;
            break;
        case SLGUNIT_COLOR_TYPE_FADE_OUT:
            if (c.counter * k > 1.0f) {
                c.enable = 0;
                c.counter = 1.0f / k;
            }
            alpha = a * (1.0f - c.counter * k);
            break;
        case SLGUNIT_COLOR_TYPE_PULSE:
            if (c.counter * k > 1.0f) c.counter -= 1.0f / k;
            // The sine is moved into 0 to 1: strength 96 gives 48 at counter 0, 96 at 0.25 and 0
            // at 0.75.
            alpha = a * (0.5f * std::sin(TWO_PI * c.counter) + 0.5f);
            break;
        case SLGUNIT_COLOR_TYPE_BLINK: {
            const float phase = c.counter * k;
            if (phase > 1.0f) c.counter -= 1.0f / k;
            // The second half of the period keeps the colour but has strength 0.
            c.apply_color = phase > 0.5f ? c.base_color & 0x00FFFFFFu : c.base_color;
            continue;
        }
        default:
            continue;
        }
        c.apply_color = (c.base_color & 0x00FFFFFFu) | static_cast<u32>(alpha) << 24;
    }
    if (any) UpdaterRegister(0, ConvertFilter, nullptr);
}

void make_clut(u_int* clut_table, void*) {
    // Entries left at zero have alpha 0, so pixels with those ids keep their colour.
    std::memset(clut_table, 0, RC_CLUT_NUM * sizeof *clut_table);
    const int step = gEdgeFilterGetIDStep();
    for (int i = 0; i < SLGUNIT_MAX; i++) {
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(i);
        if (!w || !w->color_ctrl.enable) continue;
        // Every slot is entered, so a mount is tinted with its rider. With alpha_id 12 and a step
        // of 4, entries 12 to 15 are filled.
        for (const SLGUNIT_CHARAWORK& slot : w->chara) {
            if (!slot.scp) continue;
            // Ids handed out past either end of the range touch only the
            // table's own 256 entries.
            for (int k = 0; k < step; k++) {
                const int id = slot.scp->alpha_id + k;
                if (id >= 0 && id < RC_CLUT_NUM) clut_table[id] = w->color_ctrl.apply_color;
            }
        }
    }
}
