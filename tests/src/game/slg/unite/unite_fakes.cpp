/*
 * Answers the battle calls of the unite and talk code from one global record, uf, in place of the
 * real units, grid, flags and points. The linker's wrap option sends a call for a symbol to the
 * function of the same name with __wrap_ in front. A test fills uf, the code under test reads it
 * through these functions, and what that code changes lands in uf again for the test to check. As
 * uf outlives a test, UniteFakeReset has to run before each one.
 */
#include "tests/src/game/slg/unite/unite_fakes.h"

#include "src/game/slg/slg_rune.h"
#include "zu/zu_types.h"

UniteFake uf;

void UniteFakeReset() { uf = UniteFake{}; }

namespace {

// Looks up with find, since operator[] would put a new unit on the field just by asking about it.
UniteFakeUnit* Unit(int unit) {
    auto it = uf.units.find(unit);
    return it == uf.units.end() ? nullptr : &it->second;
}

// A partner of 0 means slot 1 is empty, so character 0 is not matched against it. On duplicates
// the lowest unit index wins, the map being ordered.
int UnitOf(int chara) {
    for (auto& [index, u] : uf.units)
        if (u.chara == chara || (chara != 0 && u.partner == chara)) return index;
    return -1;
}

// Formation 1: the one cell on the side `dir` looks to; formation 2: the
// cells right of and below the base, whatever the direction.
SLGGRID_POS formation[2];

}  // namespace

extern "C" {

// The name carries the mangled C++ signature (length 18, then ii for two ints), so it must change
// whenever the real function's name or parameters do. extern "C" keeps it from being mangled a
// second time.
int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int slot) {
    UniteFakeUnit* u = Unit(unit);
    if (!u) return -1;
    return slot == 0 ? u->chara : slot == 1 ? u->partner : 0;
}
int __wrap__Z20SlgUnit_IsValidIndexi(int unit) { return Unit(unit) ? 1 : 0; }
int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return Unit(unit) ? Unit(unit)->type : -1; }
void __wrap__Z14SlgUnit_GetPosiP11SLGGRID_POS(int unit, SLGGRID_POS* pos) {
    if (UniteFakeUnit* u = Unit(unit)) *pos = {static_cast<s8>(u->v), static_cast<s8>(u->h)};
}
int __wrap__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* pos) {
    for (auto& [index, u] : uf.units)
        if (u.v == pos->v && u.h == pos->h) return index;
    return -1;
}
int __wrap__Z31SlgUnit_GetUnitIndexFromCharaIDii(int chara, int) {
    for (auto& [index, u] : uf.units)
        if (u.chara == chara) return index;
    return -1;
}
int __wrap__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int chara) { return UnitOf(chara); }
int __wrap__Z16SlgUnit_IsRideOni(int unit) { return Unit(unit) && Unit(unit)->ride_type ? 1 : 0; }
int __wrap__Z19SlgRide_GetRideTypei(int unit) { return Unit(unit) ? Unit(unit)->ride_type : 0; }
int __wrap__Z23SlgRide_GetRideUnitNumsii(int ride_type, int unit_type) {
    int n = 0;
    for (auto& [index, u] : uf.units) n += u.ride_type == ride_type && u.type == unit_type;
    return n;
}
// One shared bit is enough; the unit need not have every status in the mask.
int __wrap__Z19SlgUnit_CheckStatusim(int unit, unsigned long mask) {
    return Unit(unit) && (Unit(unit)->status & mask) ? 1 : 0;
}
int __wrap__Z21SlgUnit_GetUnitePointii(int unit, int no) { return Unit(unit) ? Unit(unit)->points[no] : 0; }
int __wrap__Z21SlgUnit_SetUnitePointiii(int unit, int no, int value) {
    if (Unit(unit)) Unit(unit)->points[no] = value;
    return 1;
}
// Character 83's points at position 0 have key 830. This store is separate from the units' own
// points, and no must stay below 10 to keep keys apart.
int __wrap__Z21SlgData_GetUnitePointii(int chara, int no) {
    auto it = uf.chara_points.find(chara * 10L + no);
    return it == uf.chara_points.end() ? 0 : it->second;
}
int __wrap__Z21SlgData_SetUnitePointiii(int chara, int no, int value) {
    uf.chara_points[chara * 10L + no] = value;
    return 1;
}
int __wrap__Z22SlgData_CheckCharaFlagii(int chara, int flag) { return uf.chara_flags.count(chara * 10000L + flag) ? 1 : 0; }
int __wrap__Z17SlgGrid_GetHeightPK11SLGGRID_POS(const SLGGRID_POS* pos) {
    auto it = uf.heights.find(pos->v * 100 + pos->h);
    return it == uf.heights.end() ? 0 : it->second;
}
// The result points into the shared formation array, so the next call overwrites it.
SLGGRID_POS* __wrap__Z25SlgGrid_GetRotateAreaDataiPii(int area_type, int* count, int dir) {
    static const SLGGRID_POS ahead[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    if (area_type == 1) {
        formation[0] = ahead[dir & 3];
        *count = 1;
        return formation;
    }
    // dir is not used here, so a formation that fits once fits in all four directions.
    if (area_type == 2) {
        formation[0] = {0, 1};
        formation[1] = {1, 0};
        *count = 2;
        return formation;
    }
    *count = 0;
    return nullptr;
}
int __wrap__Z34SlgUnit_GetUniteEffectAreaGridNumsiii(int, int unite, int) {
    auto it = uf.effect_cells.find(unite);
    return it == uf.effect_cells.end() ? 1 : it->second;
}
SLG_RUNE_WORK* __wrap__Z20SlgRune_SetStartInfoiiiPK11SLGGRID_POSi(int, int, int, const SLGGRID_POS* cell, int) {
    uf.rune_cells.push_back(*cell);
    return nullptr;
}
u_char __wrap__Z13gFlagGetValuej(u_int flag) {
    auto it = uf.flags.find(static_cast<int>(flag));
    return it == uf.flags.end() ? 0 : static_cast<u_char>(it->second);
}
void __wrap__Z13gFlagSetValuejh(u_int flag, u_char value) { uf.flags[static_cast<int>(flag)] = value; }
int __wrap__Z22SlgUnit_ChangeUnitTypeii(int unit, int type) {
    if (Unit(unit)) Unit(unit)->type = type;
    uf.unit_changed = unit;
    return 1;
}
void __wrap__Z28SlgUnit_UnitCharaChangeQuickii(int unit, int chara) {
    if (Unit(unit)) Unit(unit)->chara = chara;
    uf.joined = chara;
}
void __wrap__Z29SlgGameWork_AddTotalFriendNumi(int n) { uf.friends_added += n; }

}  // extern "C"
