/*
 * Keeps the element of each map cell, the turns it has left and a mark that it changed. Most
 * changes pass through SlgGrid_ChangeGridAttribute, which refuses some cells because of their
 * terrain, a ship or the unit standing there. When an element does change, the cell's status is
 * updated and the display lists that draw the elements are dropped. A turn-end task counts
 * temporary elements down and puts expired cells back to their default. The cell array is copied
 * whole into the suspend data, but only elements differing from their default are read back.
 */
#include "src/game/slg/slg_grid_attr.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_grid_draw.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace {

constexpr int TURN_MAX = 127;

// The limits are those of the fixed array, not of the loaded map, so a cell beyond the map's edge
// but inside the array is still returned.
SLGGRID_ATR* Cell(const SLGGRID_POS* pos) {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g || !pos || pos->v < 0 || pos->v >= SLGGRID_NUM || pos->h < 0 || pos->h >= SLGGRID_NUM) return nullptr;
    return &g->grid_atr[pos->v * SLGGRID_NUM + pos->h];
}

bool KindKeepsAttribute(int kind) {
    switch (kind) {
    case SLG_MAP_TYPE_NONE:
    case SLG_MAP_TYPE_WATER:
    case SLG_MAP_TYPE_PATH2:
    case SLG_MAP_TYPE_SKY:
    case SLG_MAP_TYPE_PATH:
    case SLG_MAP_TYPE_EVENT: return true;
    default: return false;
    }
}

// Calls `f(pos)` for every cell of the map, row by row.
template <class F>
void ForEachMapCell(F f) {
    const SLGGRID_WORK* g = SlgGrid_GetWork();
    if (!g) return;
    for (int v = 0; v < g->grid_num_z && v < SLGGRID_NUM; v++)
        for (int h = 0; h < g->grid_num_x && h < SLGGRID_NUM; h++) {
            const SLGGRID_POS pos = {static_cast<s8>(v), static_cast<s8>(h)};
            f(pos);
        }
}

}  // namespace

int SlgGrid_GetGridAttribute(const SLGGRID_POS* pos) {
    const SLGGRID_ATR* a = Cell(pos);
    return a ? a->type : 0;
}

int SlgGrid_ChangeGridAttribute(const SLGGRID_POS* pos, int type, int turn) {
    SLGGRID_ATR* a = Cell(pos);
    if (!a) return 0;
    if (KindKeepsAttribute(SlgGrid_GetGridKind(pos))) return 0;
    if (SlgAI_GetShipUnitIndex(pos) >= 0) return 0;
    const int unit = SlgUnit_GetUnitIndex(pos);
    if (SlgUnit_IsValidIndex(unit)) {
        const int own = SlgUnit_GetAutoChangeAttribute(unit);
        // A unit with an element of its own blocks the others: with own 2, type 3 is refused while
        // type 2 goes on.
        if (own != 0 && own != type) return 0;
    }
    if (turn >= 0) {
        // One turn of the change lasts one unit turn; a count that does not
        // fit the cell's byte is kept at the largest one it holds instead of
        // wrapping into a lasting change.
        const long long t = static_cast<long long>(turn) * SlgUnit_GetBattleUnitNums();
        // With 20 units, 3 turns give a count of 60; 10 turns give 200, which is stored as 127
        // because an s8 would hold it as -56 and so read as lasting.
        turn = t > TURN_MAX ? TURN_MAX : static_cast<int>(t);
    }
    if (a->type != type) {
        a->type = static_cast<s8>(type);
        a->change = 1;
        a->turn = static_cast<s8>(turn);
        SlgUnit_UpdateGridStatus(pos);
        SlgGrid_ResetAttributeDisplayList();
        return 1;
    }
    // The same element again can only prolong the change: a lasting request replaces a count, a
    // longer count replaces a shorter one, and a lasting cell stays lasting.
    if (turn < 0 || (a->turn >= 0 && a->turn <= turn)) a->turn = static_cast<s8>(turn);
    return 0;
}

int SlgGrid_ChangeGridAttributeByUnit(int unit_index, const SLGGRID_POS* pos) {
    if (!Cell(pos)) return 0;
    const int a = SlgUnit_GetAutoChangeAttribute(unit_index);
    if (a == 0) return 1;
    return SlgGrid_ChangeGridAttribute(pos, a, -1);
}

void SlgGrid_ResetGridAttribute(const SLGGRID_POS* pos) {
    SLGGRID_ATR* a = Cell(pos);
    if (!a) return;
    a->type = a->type_default;
    a->turn = 0;
    SlgGrid_ResetAttributeDisplayList();
    SlgUnit_UpdateGridStatus(pos);
}

int SlgGrid_GetGridAttributeChangeFlag(const SLGGRID_POS* pos) {
    const SLGGRID_ATR* a = Cell(pos);
    return a ? a->change : 0;
}

void SlgGrid_SetGridAttributeChangeFlag(const SLGGRID_POS* pos, int onoff) {
    if (SLGGRID_ATR* a = Cell(pos)) a->change = onoff ? 1 : 0;
}

void SlgGrid_ResetGridAttributeChangeFlag() {
    ForEachMapCell([](const SLGGRID_POS& pos) {
        Cell(&pos)->change = 0;
        const int unit = SlgUnit_GetUnitIndex(&pos);
        if (SlgUnit_IsValidIndex(unit)) {
            SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_RECOVER, 0);
            SlgUnit_SetTurnFlag(unit, SLG_TURN_FLAG_GRID_DAMAGE, 0);
        }
    });
}

// Overwrites the whole record, default element and changed mark included, without the refusals of
// SlgGrid_ChangeGridAttribute.
void SlgGrid_ResetGridAttributeInfo(const SLGGRID_POS* pos, const SLGGRID_ATR* grid_atr) {
    SLGGRID_ATR* a = Cell(pos);
    if (!a || !grid_atr) return;
    *a = *grid_atr;
    SlgUnit_UpdateGridStatus(pos);
    SlgGrid_ResetAttributeDisplayList();
}

int SlgGrid_GetGridAttributeNums(int attribute) {
    if (attribute == 0) return 0;
    int n = 0;
    ForEachMapCell([&](const SLGGRID_POS& pos) { n += Cell(&pos)->type == attribute; });
    return n;
}

void SlgGrid_SetAttributeRandom() {
    ForEachMapCell([](const SLGGRID_POS& pos) { SlgGrid_ChangeGridAttribute(&pos, SlgMisc_CRand() % 5 + 1, -1); });
}

int _slggrid_atr_exec(void*) {
    ForEachMapCell([](const SLGGRID_POS& pos) {
        SLGGRID_ATR* a = Cell(&pos);
        if (a->type == a->type_default || a->turn < 0) return;
        const s8 was = a->turn;
        // A count of 2 goes to 1, then 0, and the third run restores the default, so a count of n
        // outlives n runs. The reset comes after the decrement because it writes 0 over the -1,
        // which would mean lasting.
        a->turn = static_cast<s8>(was - 1);
        if (was == 0) SlgGrid_ResetGridAttribute(&pos);
    });
    ForEachMapCell([](const SLGGRID_POS& pos) { Cell(&pos)->change = 0; });
    return 0;
}

void SlgGrid_MakeSuspendData() {
    const SLGGRID_WORK* g = SlgGrid_GetWork();
    SlgGridSaveData* save = SlgSavedataGetGrid();
    if (!g || !save) return;
    // The copy is raw, so a change to the layout of SLGGRID_ATR also changes the layout of the
    // suspend data.
    static_assert(sizeof save->data == sizeof g->grid_atr);
    std::memcpy(save->data, g->grid_atr, sizeof save->data);
}

void SlgGrid_ResumeData() {
    SLGGRID_WORK* g = SlgGrid_GetWork();
    const SlgGridSaveData* save = SlgSavedataGetGrid();
    if (!g || !save) return;
    int refused = 0;
    for (int i = 0; i < SLGGRID_NUM * SLGGRID_NUM; i++) {
        SLGGRID_ATR s;
        std::memcpy(&s, save->data + i * sizeof s, sizeof s);
        if (s.type == s.type_default) continue;
        // The copy comes from the memory card: an element the game does not
        // know would index past the attribute tables.
        if (s.type < SLG_MAP_ATTRIBUTE_NONE || s.type >= SLG_MAP_ATTRIBUTE_MAX) {
            refused++;
            continue;
        }
        // Only the element and its count are taken over; the cell's default and its changed mark
        // stay as they are in the running grid.
        g->grid_atr[i].type = s.type;
        g->grid_atr[i].turn = s.turn;
    }
    if (refused) std::fprintf(stderr, "SlgGrid: suspend copy: %d cells with an unknown attribute not restored\n", refused);
}
