#include "src/game/slg/slg_unit_area.h"

#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"

namespace {

constexpr int MAGIC_FLAG_EFFECT_ROTATE = 64;   // the effect shape turns with a direction
constexpr int MAGIC_FLAG_ATTACK_REACH = 128;   // reaches like the unit's own attack
constexpr int UNITE_NEEDS_USE_CURSOR = 31;
constexpr int CHECK_PARTNER = 1;
constexpr int CHECK_NOT_PARTNER = 2;

const SLGUNIT_AREA unit_area_table[SLG_UNIT_SIZE_NUM] = {
    {SlgGrid_GetCenterWorldPosOffset, {0, 0}, 1, {{0, 0}}, {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 1,
     {{{-1, 0}}, {{1, 0}}, {{0, -1}}, {{0, 1}}}},
    // A 2 x 2 unit stands on the shared corner of its four cells.
    {SlgGrid_GetWorldPosOffset, {1, 1}, 4, {{0, 0}, {1, 0}, {0, 1}, {1, 1}}, {{0, 0}, {1, 0}, {0, 0}, {0, 1}}, 2,
     {{{-1, 0}, {-1, 1}}, {{2, 0}, {2, 1}}, {{0, -1}, {1, -1}}, {{0, 2}, {1, 2}}}},
    {SlgGrid_GetCenterWorldPosOffset, {0, 0}, 7, {{0, 0}, {1, 0}, {-1, 0}, {2, 0}, {-2, 0}, {3, 0}, {-3, 0}},
     {{0, 0}, {0, 0}, {0, 0}, {0, 0}}, 2, {}},
};

}  // namespace

const SLGUNIT_AREA* SlgUnit_GetUnitAreaData(int unit_size) {
    if (unit_size < 0 || unit_size >= SLG_UNIT_SIZE_NUM) return nullptr;
    return &unit_area_table[unit_size];
}

const SLGUNIT_AREA* SlgUnit_GetUnitAreaDataFromIndex(int unit_index) {
    return SlgUnit_GetUnitAreaData(SlgUnit_GetUnitSize(unit_index));
}

int SlgUnit_GetBorderUnit(int unit_index, int dir, int* dest_table) {
    if (!dest_table) return 0;
    const SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return 0;
    const int size = SlgUnit_GetUnitSize(unit_index);
    if (size == SLG_UNIT_SIZE_NORMAL) {
        const int u = SlgUnit_GetUnitIndexWithDir(&w->gpos, dir);
        if (!SlgUnit_IsValidIndex(u)) return 0;
        dest_table[0] = u;
        return 1;
    }
    if (size != SLG_UNIT_SIZE_BIG || dir < 0 || dir > 3) return 0;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaData(size);
    int n = 0;
    for (int i = 0; i < row->border_nums; i++) {
        const SLGGRID_POS p = {static_cast<s8>(w->gpos.v + row->border_pos[dir][i].v),
                               static_cast<s8>(w->gpos.h + row->border_pos[dir][i].h)};
        const int u = SlgUnit_GetUnitIndex(&p);
        if (SlgUnit_IsValidIndex(u)) dest_table[n++] = u;
    }
    return n;
}

int SlgUnit_GetMagicBasePos(int unit_index, const SLGGRID_POS* base_gpos, int dir, SLGGRID_POS* dest_gpos) {
    if (!dest_gpos) return 0;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(unit_index);
    // A facing outside 0..3 has no base cell.
    if (!row || dir < 0 || dir > 3) return 0;
    const SLGGRID_POS base = base_gpos ? *base_gpos : SLGGRID_POS{0, 0};
    dest_gpos->v = static_cast<s8>(base.v + row->dir_base[dir].v);
    dest_gpos->h = static_cast<s8>(base.h + row->dir_base[dir].h);
    return 1;
}

namespace {

bool Same(SLGGRID_POS a, SLGGRID_POS b) { return a.v == b.v && a.h == b.h; }
SLGGRID_POS Add(SLGGRID_POS a, SLGGRID_POS b) {
    return {static_cast<s8>(a.v + b.v), static_cast<s8>(a.h + b.h)};
}

bool PassCheck(int unit_index, int other, int check_type) {
    if (check_type == CHECK_PARTNER) return SlgUnit_IsPartner(unit_index, other) != 0;
    if (check_type == CHECK_NOT_PARTNER) return SlgUnit_IsPartner(unit_index, other) == 0;
    return true;
}

bool Listed(const int* table, int n, int unit) {
    for (int i = 0; i < n; i++)
        if (table[i] == unit) return true;
    return false;
}

// Hides an area held in `slot`, gives it back and clears the slot.
void DropArea(SLGGRID_AREAINFO*& slot) {
    if (!slot) return;
    SlgGrid_AreaDispSwitch(slot, 0);
    SlgGrid_ResetAreaInfo(slot);
    slot = nullptr;
}

void Show(SLGGRID_AREAINFO* area, int color) {
    SlgGrid_AreaDispSwitch(area, 1);
    if (area->draw_type != SLGGRID_DRAW_TYPE_EDGE) SlgGrid_AreaDispSetColor(area, color);
}

void _slgunit_set_edge_color_type(SLGGRID_AREAINFO* area, int magic_id, int is_range, int is_chant) {
    if (!area || area->draw_type != SLGGRID_DRAW_TYPE_EDGE) return;
    const int b = 2 * is_range + is_chant;
    const int t = gSlgMagicGetEfctType(magic_id, 0);
    const bool recover = t == 3 || t == 4 || t == 5 || t == 7;
    int color = b + (recover ? SLGGRID_EDGE_TYPE_RECOVER_USE : SLGGRID_EDGE_TYPE_MAGIC_USE);
    if (!is_range && gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_EFFECT_ROTATE)) color = SLGGRID_EDGE_TYPE_MAGIC_CURSOR;
    SlgGrid_AreaDispSetColor(area, color);
}

// The cursor onto the unit's first cell in `area` (its own cell without one).
void CursorToUnit(int unit, SLGGRID_AREAINFO* area) {
    SLGGRID_POS p;
    SlgUnit_GetPos(unit, &p);
    SlgUnit_GetPosInArea(unit, area, &p);
    SlgCursor_SetPos(&p);
}

void ResetCursorLimit() {
    SlgCursor_ResetOffsetCursorMode();
    SlgCursor_ResetAreaLimit();
}

void UnitCursorModeForMagic(int magic_id) {
    if (gSlgMagicIsMagicTargetAttribute(magic_id)) SlgCursor_SetUnitCursorModeAtrMagic(1, magic_id);
    else SlgCursor_SetUnitCursorMode(1);
}

SLGGRID_AREAINFO* MakeUniteEffectArea(int unit_index, int unite_id, int dir) {
    SLGGRID_POS base = {0, 0};
    int base_dir = -1;
    SlgUnite_GetBasePos(&base, &base_dir, unite_id);
    if (dir == -1) dir = base_dir;
    return SlgGrid_MakeUniteAttackEffectArea(unit_index, unite_id, &base, SlgUnite_GetAttackEffectArea(unite_id), dir,
                                             1);
}

}  // namespace

SLGGRID_AREAINFO* SlgUnit_GetMoveAreaInfo(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return w ? w->move_area : nullptr;
}

SLGGRID_AREAINFO* SlgUnit_GetAttackAreaInfo(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return w ? w->attack_area : nullptr;
}

void SlgUnit_MoveAreaDispSwitch(int index, int onoff) {
    SlgUnit_MoveAreaDispSwitchMain(index, onoff, SlgUnit_GetMovePower(index));
}

void SlgUnit_MoveAreaDispSwitch_ForRemove(int index, int onoff, int move_power) {
    SlgUnit_MoveAreaDispSwitchMain(index, onoff, move_power);
}

void SlgUnit_MoveAreaDispSwitchMain(int index, int onoff, int move_power) {
    if (SlgUnit_GetUnitType(index) == SLGUNIT_TYPE_SPOBJ) return;
    SlgUnit_UniteBootAreaDispSwitch(index, onoff);
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    if (onoff) {
        if (w->move_area) return;
        SlgCursor_SetMoveDirRecord(index, 1);
        SLGGRID_AREAINFO* area = SlgGrid_MakeMoveArea(&w->gpos, move_power);
        if (!area) return;
        if (SLGGRID_AREAINFO* wide = SlgGrid_ResizeAreaInfo(area)) {
            SlgGrid_ResetAreaInfo(area);
            area = wide;
        }
        w->move_area = area;
        SlgGrid_AreaDispSwitch(area, 1);
        SlgUnit_SetAlphaIDAll(index, area);
    } else if (w->move_area) {
        SlgCursor_SetMoveDirRecord(index, 0);
        DropArea(w->move_area);
    }
}

void SlgUnit_AttackAreaDispSwitch(int index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->attack_area);
        return;
    }
    if (w->attack_area) return;
    const int type = SlgUnit_GetAttackArea(index);
    w->attack_area =
        SlgGrid_MakeAttackArea(&w->gpos, type, 0, SlgUnit_IsThrowWeapon(index) ? 0 : 1, SLGGRID_DRAW_TYPE_EDGE);
    // A unit without an attack shape holds its (empty) area unseen.
    if (w->attack_area && type != 0) {
        SlgGrid_AreaDispSetColor(w->attack_area, SLGGRID_EDGE_TYPE_ATTACK_USE);
        SlgGrid_AreaDispSwitch(w->attack_area, 1);
    }
}

void SlgUnit_AttackAreaDispSwitchForPlay(int index, int onoff) {
    SlgUnit_AttackAreaDispSwitch(index, onoff);
    SLGGRID_AREAINFO* area = SlgUnit_GetAttackAreaInfo(index);
    if (onoff && area && !SlgUnit_IsThrowWeapon(index)) SlgGrid_RemakeIsUnitArea(area);
}

void SlgUnit_AttackAreaDispSwitchForAI(int source_index, int target_index, int onoff) {
    SlgUnit_AttackAreaDispSwitch(source_index, onoff);
    SLGGRID_AREAINFO* area = SlgUnit_GetAttackAreaInfo(source_index);
    if (onoff && area) SlgGrid_RemakeIsOneUnitArea(area, target_index);
}

void SlgUnit_AttackAreaDispSwitchForAIByDir(int source_index, int dir, int onoff) {
    SlgUnit_AttackAreaDispSwitch(source_index, onoff);
    if (!onoff || dir < 0 || dir > 3) return;
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(source_index);
    SLGGRID_AREAINFO* area = w ? w->attack_area : nullptr;
    const SLGUNIT_AREA* row = SlgUnit_GetUnitAreaDataFromIndex(source_index);
    if (!area || !row) return;
    const SLGGRID_POS b0 = Add(w->gpos, row->border_pos[dir][0]);
    const SLGGRID_POS b1 = Add(w->gpos, row->border_pos[dir][1]);
    int n = 0;
    for (int i = 0; i < area->pos_nums; i++)
        if (Same(area->pos[i], b0) || Same(area->pos[i], b1)) area->pos[n++] = area->pos[i];
    area->pos_nums = n;
    int chosen = -1, partner = -1;
    for (int i = 0; i < n; i++) {
        const int u = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (!SlgUnit_IsValidIndex(u)) continue;
        if (!SlgUnit_IsPartner(source_index, u)) chosen = u;
        else if (partner == -1) partner = u;
    }
    if (chosen == -1) chosen = partner;
    if (chosen != -1) CursorToUnit(chosen, area);
}

void SlgUnit_AttackAreaFollowCursorSwitch(int index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (w && w->attack_area) SlgGrid_ChangeFollowCursorMode(w->attack_area, onoff, &w->gpos);
}

void SlgUnit_MagicUseAreaDispSwitch(int index, int magic_id, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->magic_use_area);
        return;
    }
    if (w->magic_use_area) return;
    SLGGRID_AREAINFO* area;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_ATTACK_REACH))
        area = SlgGrid_MakeAttackArea(&w->gpos, SlgUnit_GetMagicArea(index, magic_id, 0), 0,
                                      SlgUnit_IsThrowWeapon(index) ? 0 : 1, SLGGRID_DRAW_TYPE_EDGE);
    else
        area = SlgGrid_MakeMagicUseArea(index, magic_id, &w->gpos, 1);
    w->magic_use_area = area;
    if (area && !SlgPTurn_IsAITurn()) {
        SlgGrid_AreaDispSwitch(area, 1);
        _slgunit_set_edge_color_type(area, magic_id, 0, 0);
    }
}

void SlgUnit_MagicEffectAreaDispSwitch(int index, int magic_id, int magic_dir, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->magic_effect_area);
        return;
    }
    if (w->magic_effect_area) return;
    SLGGRID_AREAINFO* area;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_EFFECT_ROTATE)) {
        area = SlgGrid_MakeMagicEffectRotateArea_ForDisp(index, magic_id, magic_dir, &w->gpos);
    } else if (gSlgMagicIsMagicTargetAttribute(magic_id) && gSlgMagicGetTargetAttribute(magic_id, 1) == 0) {
        area = SlgGrid_MakeAttributeArea(gSlgMagicGetTargetAttribute(magic_id, 0));
        if (area) {
            SlgGrid_AreaDispSetDrawType(area, SLGGRID_DRAW_TYPE_EDGE);
            SlgGrid_RemakeIsUnitArea(area);
        }
    } else {
        const SLGGRID_POS origin = {0, 0};
        area = SlgGrid_MakeAttackArea(&origin, SlgUnit_GetMagicArea(index, magic_id, 1), 1, 0, SLGGRID_DRAW_TYPE_EDGE);
    }
    w->magic_effect_area = area;
    if (!area) return;
    _slgunit_set_edge_color_type(area, magic_id, 1, 0);
    Show(area, w->unit_type == SLGUNIT_TYPE_PLAYER ? SLGGRID_COLOR_RED : SLGGRID_COLOR_BLUE);
}

void SlgUnit_MagicEfctAreaFollowCursorSwitch(int index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (w && w->magic_effect_area) SlgGrid_ChangeFollowCursorMode(w->magic_effect_area, onoff, SlgCursor_GetPos());
}

void SlgUnit_MagicAreaChantModeSwitch(int index, int magic_id, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    _slgunit_set_edge_color_type(w->magic_effect_area, magic_id, 1, onoff ? 1 : 0);
    _slgunit_set_edge_color_type(w->magic_use_area, magic_id, 0, onoff ? 1 : 0);
}

void SlgUnit_UniteBootAreaDispSwitch(int index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->unite_boot_area);
        return;
    }
    if (w->unite_boot_area) return;
    w->unite_boot_area = SlgGrid_MakeUniteUseArea(index, w->move_area);
    if (!w->unite_boot_area) return;
    SlgGrid_AreaDispSwitch(w->unite_boot_area, 1);
    SlgGrid_AreaDispSetColor(w->unite_boot_area, SLGGRID_COLOR_GREEN);
}

void SlgUnit_UniteUseAreaDispSwitch(int unit_index, int unite_id, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->unite_use_area);
        return;
    }
    if (w->unite_use_area) return;
    if (SlgUnite_GetForceBootDir(unite_id) != -1) return;
    SLGGRID_POS base = {0, 0};
    int base_dir = -1;
    SlgUnite_GetBasePos(&base, &base_dir, unite_id);
    if (base_dir == -1) return;
    const int magic_id = SlgUnite_GetMagicID(unite_id);
    const int shape = SlgUnit_GetMagicArea(unit_index, magic_id, 0);
    SLGGRID_AREAINFO* area = SlgGrid_MakeUniteAttackEffectArea(unit_index, unite_id, &base, shape, base_dir, 0);
    SLGGRID_AREAINFO* back =
        SlgGrid_MakeUniteAttackEffectArea(unit_index, unite_id, &base, shape, SlgMisc_GetReverseDir(base_dir), 0);
    // Both facings make one area.
    for (int i = 0; area && back && i < back->pos_nums && area->pos_nums < SLGGRID_AREA_POS_MAX; i++)
        if (!SlgGrid_CheckAreaHit(area, &back->pos[i])) area->pos[area->pos_nums++] = back->pos[i];
    SlgGrid_ResetAreaInfo(back);
    if (!area) return;
    area->dir = -1;
    w->unite_use_area = area;
    _slgunit_set_edge_color_type(area, magic_id, 0, 0);
    Show(area, SLGGRID_COLOR_RED);
}

void SlgUnit_UniteEffectAreaDispSwitch(int unit_index, int unite_id, int dir, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (!onoff) {
        DropArea(w->unite_effect_area);
        return;
    }
    if (w->unite_effect_area) return;
    w->unite_effect_area = MakeUniteEffectArea(unit_index, unite_id, dir);
    if (!w->unite_effect_area) return;
    _slgunit_set_edge_color_type(w->unite_effect_area, SlgUnite_GetMagicID(unite_id), 1, 0);
    Show(w->unite_effect_area, SLGGRID_COLOR_RED);
}

int SlgUnit_GetUniteEffectAreaGridNums(int unit_index, int unite_id, int dir) {
    SLGGRID_AREAINFO* area = MakeUniteEffectArea(unit_index, unite_id, dir);
    if (!area) return 0;
    const int n = area->pos_nums;
    SlgGrid_ResetAreaInfo(area);
    return n;
}

void SlgUnit_TalkAreaDispSwitch(int unit_index, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (!onoff) {
        if (!w->talk_area) return;
        SlgGrid_AreaDispSwitch(w->talk_area, 0);
        SlgGrid_ResetAreaInfo(w->talk_area);
        ResetCursorLimit();
        SlgCursor_LockSwitch(1);
        w->talk_area = nullptr;
        return;
    }
    if (w->talk_area) return;
    SLGGRID_AREAINFO* area = SlgGrid_GetBlankAreaInfo();
    if (!area) return;
    for (int d = 0; d < 4; d++) {
        SLGGRID_POS p;
        SlgGrid_GetDirOffsetPos(&p, &w->gpos, d);
        const int u = SlgUnit_GetUnitIndex(&p);
        if (SlgUnit_IsValidIndex(u) && SlgUnit_CheckEnableTalk(unit_index, u, nullptr, nullptr))
            area->pos[area->pos_nums++] = p;
    }
    SlgGrid_AreaDispSetDrawType(area, SLGGRID_DRAW_TYPE_EDGE);
    SlgGrid_AreaDispSwitch(area, 1);
    SlgGrid_AreaDispSetColor(area, SLGGRID_EDGE_TYPE_TALK);
    w->talk_area = area;
    SlgCursor_SetOffsetCursorMode(&w->gpos);
    SlgCursor_SetAreaLimit(area, -1);
    SlgCursor_LockSwitch(0);
    SlgCursor_SetUnitCursorMode(1);
    if (area->pos_nums > 0) {
        const int d = SlgGrid_GetPosDir(&w->gpos, &area->pos[0]);
        if (d != -1) SlgCursor_SetOffsetCursorModeDir(d);
        else SlgCursor_SetPos(&area->pos[0]);
    }
}

void SlgUnit_SetCursorLimitAttackArea(int unit_index, int onoff) {
    if (!onoff) {
        ResetCursorLimit();
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (SlgUnit_IsAttackCursorDirMode(unit_index)) {
        SlgCursor_SetOffsetCursorMode(&w->gpos);
        SlgCursor_SetAreaLimit(w->attack_area, -1);
    } else {
        SlgCursor_SetAreaLimit(w->attack_area, unit_index);
    }
    SlgUnit_SetAttackCursorInitPos(unit_index);
    SlgCursor_SetUnitCursorMode(1);
}

void SlgUnit_SetCursorLimitMagicUseArea(int unit_index, int magic_id, int onoff) {
    if (!onoff) {
        ResetCursorLimit();
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || w->unit_type != SLGUNIT_TYPE_PLAYER || !w->magic_use_area) return;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_ATTACK_REACH)) {
        if (!SlgUnit_IsAttackCursorDirMode(unit_index) && !gSlgMagicIsUma1(magic_id)) {
            SlgCursor_SetAreaLimit(w->magic_use_area, unit_index);
        } else {
            SlgCursor_ResetAreaLimit();
            SlgCursor_SetOffsetCursorMode(&w->gpos);
            SlgCursor_LockSwitch(0);
            SlgCursor_SetAreaLimit(w->magic_use_area, -1);
        }
    } else if (!gSlgMagicIsMagicTargetAttribute(magic_id)) {
        SlgCursor_SetAreaLimitWithAreaType(w->magic_use_area, unit_index, gSlgMagicGetCursorFreeArea(magic_id, 0));
    }
    UnitCursorModeForMagic(magic_id);
}

void SlgUnit_SetCursorLimitMagicEfctArea(int unit_index, int magic_id, int onoff) {
    if (!onoff) {
        ResetCursorLimit();
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w || w->unit_type != SLGUNIT_TYPE_PLAYER || !w->magic_effect_area) return;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_ATTACK_REACH)) {
        if (SlgUnit_IsAttackCursorDirMode(unit_index) || gSlgMagicIsUma1(magic_id)) {
            // Out of offset mode where the cursor stands.
            const SLGGRID_POS keep = *SlgCursor_GetPos();
            SlgCursor_ResetOffsetCursorMode();
            SlgCursor_SetPos(&keep);
            if (!SlgPTurn_IsAITurn()) SlgCursor_LockSwitch(0);
        }
        SlgCursor_SetAreaLimit(w->magic_effect_area, -1);
    } else if (!gSlgMagicIsMagicTargetAttribute(magic_id)) {
        SlgCursor_SetAreaLimitWithAreaType(w->magic_effect_area, unit_index, gSlgMagicGetCursorFreeArea(magic_id, 1));
        if (!SlgCursor_IsInLimitArea()) SlgUnit_SetMagicCursorInitPos(unit_index, magic_id);
    }
    UnitCursorModeForMagic(magic_id);
}

void SlgUnit_SetCursorLimitUniteUseArea(int unit_index, int unite_id, int onoff) {
    if (!onoff) {
        ResetCursorLimit();
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (w->unite_use_area)
        SlgCursor_SetAreaLimitWithAreaType(w->unite_use_area, unit_index,
                                           gSlgMagicGetCursorFreeArea(SlgUnite_GetMagicID(unite_id), 0));
    SlgCursor_SetUnitCursorMode(1);
}

void SlgUnit_SetCursorLimitUniteEfctArea(int unit_index, int unite_id, int onoff) {
    if (!onoff) {
        ResetCursorLimit();
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    if (w->unite_effect_area) {
        SlgCursor_SetAreaLimitWithAreaType(w->unite_effect_area, unit_index,
                                           gSlgMagicGetCursorFreeArea(SlgUnite_GetMagicID(unite_id), 0));
        if (!SlgCursor_IsInLimitArea()) SlgUnit_SetUniteCursorInitPos(unit_index, unite_id);
    }
    SlgCursor_SetUnitCursorMode(1);
}

void SlgUnit_SetAttackCursorInitPos(int unit_index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    int table[SLGUNIT_MAX];
    const int n = SlgUnit_GetAttackAreaUnit(unit_index, &w->gpos, table, CHECK_NOT_PARTNER);
    if (SlgUnit_IsAttackCursorDirMode(unit_index)) SlgUnit_SetAttackAutoCursorMain(unit_index, table, n);
    else if (n == 1) CursorToUnit(table[0], w->attack_area ? w->attack_area : w->magic_use_area);
}

int SlgUnit_SetAttackAutoCursorMain(int unit_index, const int* unit_table, int unit_nums) {
    int kill_side = -1, least_side = -1, back_side = -1;
    int least_rest = 65536, back_rest = 65536;
    for (int i = 0; unit_table && i < unit_nums; i++) {
        const int t = unit_table[i];
        int side = -1;
        for (int d = 0; d < 4 && side == -1; d++) {
            int border[2];
            const int k = SlgUnit_GetBorderUnit(unit_index, d, border);
            for (int j = 0; j < k; j++)
                if (border[j] == t) side = d;
        }
        const int c = SlgUnit_GetCatchType(unit_index, t);
        const int rest = SlgUnit_GetHP(t) - SlgCalc_GetNormalAttackTotalDamageAverage(unit_index, t, c);
        if (rest <= 0) {
            kill_side = side;
            // A kill from behind beats every other choice.
            if (c == SLG_CATCH_BACK) break;
        }
        if (rest < least_rest) {
            least_side = side;
            least_rest = rest > 0 ? rest : 0;
        }
        if (c == SLG_CATCH_BACK && rest < back_rest) {
            back_side = side;
            back_rest = rest;
        }
    }
    const int dir = kill_side != -1 ? kill_side : (back_side != -1 ? back_side : least_side);
    if (dir != -1) SlgCursor_SetOffsetCursorModeDir(dir);
    return 1;
}

void SlgUnit_SetMagicCursorInitPos(int unit_index, int magic_id) {
    const int t = gSlgMagicGetEfctType(magic_id, 0);
    if (t == 1 || t == 10) return;
    const int check = t == 2 ? CHECK_NOT_PARTNER : (t == 3 || t == 4) ? CHECK_PARTNER : 0;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_ATTACK_REACH) && !gSlgMagicIsUma1(magic_id)) {
        SlgUnit_SetAttackCursorInitPos(unit_index);
        return;
    }
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return;
    int table[SLGUNIT_MAX];
    SLGGRID_AREAINFO* effect = w->magic_effect_area;
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_EFFECT_ROTATE)) {
        if (SlgUnit_GetAreaUnit(unit_index, effect, table, CHECK_NOT_PARTNER) > 0) CursorToUnit(table[0], effect);
        return;
    }
    if (t != 2 && t != 3 && t != 4) return;
    if (SlgPTurn_IsAITurn()) {
        if (effect && effect->pos_nums > 0 && SlgUnit_GetAreaUnit(unit_index, effect, table, check) > 0)
            CursorToUnit(table[0], effect);
        return;
    }
    if (!effect || effect->pos_nums != 1) return;
    const int n = SlgUnit_GetAreaUnit(unit_index, w->magic_use_area, table, check);
    if (t == 2 && gSlgMagicIsUma1(magic_id)) SlgUnit_SetAttackAutoCursorMain(unit_index, table, n);
    else if (n == 1) CursorToUnit(table[0], w->magic_use_area);
}

void SlgUnit_SetUniteCursorInitPos(int unit_index, int) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    SLGGRID_AREAINFO* area = w ? w->unite_effect_area : nullptr;
    if (!area) return;
    int table[SLGUNIT_MAX];
    if (SlgUnit_GetAreaUnit(unit_index, area, table, CHECK_NOT_PARTNER) > 0) CursorToUnit(table[0], area);
    else if (area->pos_nums > 0) SlgCursor_SetPos(&area->pos[0]);
}

int SlgUnit_GetAttackAreaUnit(int unit_index, const SLGGRID_POS* base_gpos, int* unit_table, int check_type) {
    if (!unit_table) return 0;
    int count = 0;
    const SLGGRID_POS* shape = SlgGrid_GetAreaDataTopAddress(SlgUnit_GetAttackArea(unit_index), &count);
    if (!shape || count <= 0) return 0;
    const SLGGRID_POS base = base_gpos ? *base_gpos : SLGGRID_POS{0, 0};
    int n = 0;
    for (int i = 0; i < count && n < SLGUNIT_MAX; i++) {
        const SLGGRID_POS p = Add(base, shape[i]);
        const int u = SlgUnit_GetUnitIndex(&p);
        if (!SlgUnit_IsValidIndex(u) || Listed(unit_table, n, u) || !PassCheck(unit_index, u, check_type)) continue;
        if (!SlgUnit_CheckEnableAttackSpecifyPos(unit_index, u, &base, &p)) continue;
        unit_table[n++] = u;
    }
    return n;
}

int SlgUnit_GetAreaUnit(int unit_index, const SLGGRID_AREAINFO* area, int* unit_table, int check_type) {
    if (!area || !unit_table) return 0;
    const SLGGRID_POS origin = area->bFollowCursor ? *SlgCursor_GetPos() : SLGGRID_POS{0, 0};
    int n = 0;
    for (int i = 0; i < area->pos_nums && n < SLGUNIT_MAX; i++) {
        const SLGGRID_POS p = Add(origin, area->pos[i]);
        const int u = SlgUnit_GetUnitIndex(&p);
        if (!SlgUnit_IsValidIndex(u) || Listed(unit_table, n, u) || !PassCheck(unit_index, u, check_type)) continue;
        unit_table[n++] = u;
    }
    return n;
}

int SlgUnit_EfctAreaUnitCheck(int unit_index, int unite_id, int type) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(unit_index);
    if (!w) return 0;
    const SLGGRID_AREAINFO* area = nullptr;
    if (type == 0) area = w->magic_effect_area;
    else if (type == 1) area = w->unite_effect_area ? w->unite_effect_area : w->magic_effect_area;
    if (!area) return 0;
    if (unite_id == UNITE_NEEDS_USE_CURSOR && !SlgGrid_CheckAreaHit(w->magic_use_area, SlgCursor_GetPos())) return 0;
    int all = 0, targets = 0;
    SlgGrid_GetAreaUnitNums(area, unit_index, &all, &targets);
    return targets > 0 ? 1 : 0;
}

int SlgUnit_IsUnitInArea(int unit_index, int type, int magic_id) {
    const SLGUNIT_WORK* a = SlgUnit_GetUnitWork(SlgPTurn_GetActiveUnit());
    const SLGUNIT_WORK* u = SlgUnit_GetUnitWork(unit_index);
    if (!a || !u) return 0;
    const SLGGRID_AREAINFO* use = a->magic_use_area;
    const SLGGRID_AREAINFO* effect = a->magic_effect_area;
    const SLGGRID_AREAINFO* area = nullptr;
    switch (type) {
    case 0:
        if (!effect || effect->bFollowCursor) return 0;
        if (use && !SlgGrid_CheckAreaHit(use, &effect->base_pos)) return 0;
        area = effect;
        break;
    case 1: area = a->unite_effect_area ? a->unite_effect_area : effect; break;
    case 2: area = a->attack_area; break;
    case 3:
    case 4:
        if (type == 3 && gSlgMagicIsMagicTargetAttribute(magic_id)) return 1;
        if (!use) return type == 4 ? 1 : 0;
        if (use->bFollowCursor) return 0;
        if (!gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_ATTACK_REACH) && effect &&
            !SlgGrid_CheckAreaHit(use, &effect->base_pos))
            return 0;
        area = use;
        break;
    default: return 0;
    }
    return SlgGrid_CheckAreaHitWithUnit(area, &u->gpos, unit_index);
}
