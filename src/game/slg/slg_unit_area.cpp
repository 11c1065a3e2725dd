#include "src/game/slg/slg_unit_area.h"

#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"

namespace {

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

SLGGRID_AREAINFO* SlgUnit_GetMoveAreaInfo(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return w ? w->move_area : nullptr;
}

SLGGRID_AREAINFO* SlgUnit_GetAttackAreaInfo(int index) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(index);
    return w ? w->attack_area : nullptr;
}

void SlgUnit_MoveAreaDispSwitch(int, int) {}
void SlgUnit_MoveAreaDispSwitch_ForRemove(int, int, int) {}
void SlgUnit_MoveAreaDispSwitchMain(int, int, int) {}
void SlgUnit_AttackAreaDispSwitch(int, int) {}
void SlgUnit_AttackAreaDispSwitchForPlay(int, int) {}
void SlgUnit_AttackAreaDispSwitchForAI(int, int, int) {}
void SlgUnit_AttackAreaDispSwitchForAIByDir(int, int, int) {}
void SlgUnit_AttackAreaFollowCursorSwitch(int, int) {}
void SlgUnit_MagicUseAreaDispSwitch(int, int, int) {}
void SlgUnit_MagicEffectAreaDispSwitch(int, int, int, int) {}
void SlgUnit_MagicEfctAreaFollowCursorSwitch(int, int) {}
void SlgUnit_MagicAreaChantModeSwitch(int, int, int) {}
void SlgUnit_UniteBootAreaDispSwitch(int, int) {}
void SlgUnit_UniteUseAreaDispSwitch(int, int, int) {}
void SlgUnit_UniteEffectAreaDispSwitch(int, int, int, int) {}
int SlgUnit_GetUniteEffectAreaGridNums(int, int, int) { return 0; }
void SlgUnit_TalkAreaDispSwitch(int, int) {}
void SlgUnit_SetCursorLimitAttackArea(int, int) {}
void SlgUnit_SetCursorLimitMagicUseArea(int, int, int) {}
void SlgUnit_SetCursorLimitMagicEfctArea(int, int, int) {}
void SlgUnit_SetCursorLimitUniteUseArea(int, int, int) {}
void SlgUnit_SetCursorLimitUniteEfctArea(int, int, int) {}
void SlgUnit_SetAttackCursorInitPos(int) {}
void SlgUnit_SetMagicCursorInitPos(int, int) {}
void SlgUnit_SetUniteCursorInitPos(int, int) {}
int SlgUnit_SetAttackAutoCursorMain(int, const int*, int) { return 1; }
int SlgUnit_GetAttackAreaUnit(int, const SLGGRID_POS*, int*, int) { return 0; }
int SlgUnit_GetAreaUnit(int, const SLGGRID_AREAINFO*, int*, int) { return 0; }
int SlgUnit_EfctAreaUnitCheck(int, int, int) { return 0; }
int SlgUnit_IsUnitInArea(int, int, int) { return 0; }
