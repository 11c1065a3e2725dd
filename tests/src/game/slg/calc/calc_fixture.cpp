/*
 * Answers the engine calls that the battle formulas make from the one global table cw, so a test
 * sets up a battle by writing fields instead of loading game data. SetUp empties the table and
 * allocates the work records, the test adds units and edits them, and the formulas then reach the
 * wrappers below. Wrappers that take a unit index look it up directly, while those that take a
 * character id search for the unit carrying it. Lookups that find no unit mostly fall back to a
 * shared default unit. Draws from stream 1 pass through a script first, and TearDown compares the
 * heap block count with the one SetUp took.
 */
#include "tests/src/game/slg/calc/calc_fixture.h"

#include <cstring>

#include "src/game/efct/efct_filter.h"
#include "src/game/g_flag.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

CalcWorld cw;

namespace {
// Rejects -1 as well, the value the lookups below return for no unit, so their results can be
// passed straight back in.
bool Valid(int u) { return u >= 0 && u < SLGUNIT_MAX && cw.unit[u].used; }
// Holds the defaults of CalcUnit, which are not all zero: an unknown unit reads as 100 HP, level
// 10 and able to attack.
CalcUnit none;
CalcUnit& U(int u) { return Valid(u) ? cw.unit[u] : none; }
// The unit whose character is `chara`.
CalcUnit& ByChara(int chara) {
    // The lowest index wins if two units share an id. The search uses the current value, so a test
    // may change chara after adding the unit.
    for (CalcUnit& u : cw.unit)
        if (u.used && u.chara == chara) return u;
    return none;
}
// Uses find, so asking for an unknown id adds no record to the map; the caller gets the default
// one, with type 1 and no flags.
const CalcMagic& M(int id) {
    static const CalcMagic empty;
    auto it = cw.magic.find(id);
    return it == cw.magic.end() ? empty : it->second;
}
}  // namespace

// Needs SetUp to have run, because it writes into cw.works, and an index below SLGUNIT_MAX, which
// it does not check. The returned reference stays good for the whole test since units live in a
// fixed array.
CalcUnit& CalcAddUnit(int index, int type, int side, int hp) {
    CalcUnit& u = cw.unit[index];
    // Wipes the slot first, so adding the same index again, as the support attack test does each
    // round, keeps no old skills or bonds.
    u = CalcUnit{};
    u.used = true;
    u.type = type;
    u.side = side;
    u.chara = 100 + index;
    u.hp = u.max_hp = hp;
    // Gives units separate cells, eight to a row: index 10 lands on v 1, h 2.
    u.pos = {static_cast<s8>(index / 8), static_cast<s8>(index % 8)};
    // The position wrappers read this copy, not u.pos, so moving a unit later means changing gpos
    // in its work record.
    cw.works[index].gpos = u.pos;
    return u;
}

// Replaces whatever is left of an earlier script instead of adding to it.
void CalcScriptDraws(std::initializer_list<int> draws) { cw.draws.assign(draws); }

void CalcTest::SetUp() {
    // Counted before the allocation of the work records, so TearDown must free those before it
    // compares.
    blocks = zuMemBlockCount();
    for (CalcUnit& u : cw.unit) u = CalcUnit{};
    cw.love_level.clear();
    cw.love_point.clear();
    cw.kin.clear();
    cw.no_support.clear();
    cw.catch_type.clear();
    cw.magic.clear();
    cw.flags.clear();
    cw.cell_attr.clear();
    cw.average_enemy_level = 10;
    cw.unite_members.clear();
    cw.draws.clear();
    cw.draw_count = 0;
    cw.works = static_cast<SLGUNIT_WORK*>(zuCalloc(SLGUNIT_MAX, sizeof(SLGUNIT_WORK)));
    // Fixed seeds for both generators make unscripted draws the same in every run, whichever tests
    // ran before.
    SlgInitRand(1, 75);
    SlgMisc_CSrand(75);
    // The mode outlives a test, so one that stops early with averages switched on would otherwise
    // pass them to the next.
    SlgRand_SetAverageMode(0);
    SlgCalc_Init();
}

void CalcTest::TearDown() {
    zuFree(cw.works);
    cw.works = nullptr;
    SlgCalc_Quit();
    // A rune cast darkens the map through the background filter, whose
    // easing the effect update (not run here) would end.
    EfctBGFilterClear();
    // Has to come last: the work records, the formulas' own data and the filter must all be
    // released before the count can match.
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

extern "C" {
// The linker's wrap option sends calls of a symbol to its __wrap_ twin and keeps the original
// under __real_. The names contain the mangled parameter types, so changing an engine signature
// means renaming its wrapper here.
int __real__Z7SlgRandii(int, int);
// Scripted draws are counted too, but do not advance the real stream and are not checked against
// max, so a script must hold values the real draw could give. With the script {49, 99}, the first
// two stream 1 calls return 49 and 99 and the third comes from the generator. Other streams never
// use the script.
int __wrap__Z7SlgRandii(int type, int max) {
    if (type == 1) cw.draw_count++;
    if (type == 1 && !cw.draws.empty()) {
        const int r = cw.draws.front();
        cw.draws.pop_front();
        return r;
    }
    return __real__Z7SlgRandii(type, max);
}

// Units.
SLGUNIT_WORK* __wrap__Z19SlgUnit_GetUnitWorki(int u) { return Valid(u) ? &cw.works[u] : nullptr; }
int __wrap__Z18SlgUnit_GetCharaIDii(int u, int slot) { return Valid(u) && slot == 0 ? U(u).chara : -1; }
int __wrap__Z19SlgUnit_GetUnitTypei(int u) { return Valid(u) ? U(u).type : -1; }
int __wrap__Z25SlgUnit_GetSpecialObjTypei(int u) { return U(u).sp_obj; }
int __wrap__Z13SlgUnit_GetHPi(int u) { return U(u).hp; }
int __wrap__Z16SlgUnit_GetMaxHPi(int u) { return U(u).max_hp; }
int __wrap__Z16SlgUnit_GetLeveli(int u) { return U(u).level; }
int __wrap__Z16SlgUnit_GetParamii(int u, int p) { return p >= 0 && p < 11 ? U(u).uparam[p] : 0; }
int __wrap__Z16SlgData_GetParamii(int chara, int p) { return p >= 0 && p < 9 ? ByChara(chara).cparam[p] : 0; }
// Any p other than 0 gives the second value of the pair; a skill the unit lacks gives 0 for both.
int __wrap__Z21SlgUnit_GetSkillParamiii(int u, int skill, int p) {
    auto it = U(u).skill.find(skill);
    if (it == U(u).skill.end()) return 0;
    return p == 0 ? it->second.first : it->second.second;
}
int __wrap__Z33SlgItem_GetEquipItemTotalParamPerii(int chara, int kind) {
    auto& e = ByChara(chara).equip;
    return e.count(kind) ? e[kind] : 0;
}
// True if at least one bit of the mask is set, not only when all are.
int __wrap__Z19SlgUnit_CheckStatusim(int u, u64 mask) { return (U(u).status & mask) != 0; }
// Looks up the whole value st as the key, so a parameter must be stored under exactly the mask the
// formula asks for.
int __wrap__Z22SlgUnit_GetStatusParamim(int u, u64 st) {
    auto& m = U(u).status_param;
    return m.count(st) ? m[st] : 0;
}
// Empty slots hold 0, so without the test on sphere itself a question about sphere 0 would match
// them.
int __wrap__Z21SlgUnit_IsEquipSphereii(int u, int sphere) {
    for (int s : U(u).sphere)
        if (s == sphere && sphere) return 1;
    return 0;
}
int __wrap__Z22SlgUnit_GetEquipSphereii(int u, int slot) { return slot >= 0 && slot < 3 ? U(u).sphere[slot] : 0; }
// Both units must exist; otherwise a missing unit would count as a partner of side 0, the default
// side.
int __wrap__Z17SlgUnit_IsPartnerii(int a, int b) { return Valid(a) && Valid(b) && U(a).side == U(b).side; }
// Key 100 means source 1 against target 0. Pairs not entered count as side 0, the front.
int __wrap__Z20SlgUnit_GetCatchTypeii(int s, int t) {
    auto it = cw.catch_type.find(s * 100 + t);
    return it == cw.catch_type.end() ? 0 : it->second;
}
// Ignores the positions, so a preview from another cell sees the same side as the real attack.
int __wrap__Z25SlgUnit_GetCatchTypeByPosiiPK11SLGGRID_POSS1_i(int s, int t, const SLGGRID_POS*, const SLGGRID_POS*,
                                                             int) {
    return __wrap__Z20SlgUnit_GetCatchTypeii(s, t);
}
int __wrap__Z35SlgUnit_CheckEnableAttackSpecifyPosiiPK11SLGGRID_POSS1_(int a, int, const SLGGRID_POS*,
                                                                      const SLGGRID_POS*) {
    return U(a).can_attack;
}
int __wrap__Z25SlgUnit_CheckEnableAttackii(int a, int) { return U(a).can_attack; }
int __wrap__Z16SlgUnit_IsRideOni(int u) { return U(u).ride; }
int __wrap__Z21SlgUnit_IsThrowWeaponi(int u) { return U(u).thrower; }
int __wrap__Z17SlgUnit_IsAirUniti(int u) { return U(u).air; }
// Reads the work record so that a formula which moves a unit for a preview sees the temporary
// cell.
void __wrap__Z14SlgUnit_GetPosiP11SLGGRID_POS(int u, SLGGRID_POS* p) {
    if (p) *p = Valid(u) ? cw.works[u].gpos : SLGGRID_POS{0, 0};
}
// If two units stand on one cell, the lower index is returned.
int __wrap__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* p) {
    for (int u = 0; u < SLGUNIT_MAX; u++)
        if (Valid(u) && cw.works[u].gpos.v == p->v && cw.works[u].gpos.h == p->h) return u;
    return -1;
}
const SLGUNIT_AREA* __wrap__Z32SlgUnit_GetUnitAreaDataFromIndexi(int) { return SlgUnit_GetUnitAreaData(0); }
// Cell v 3, h 4 has key 3 * 256 + 4 = 772; cells not entered have element 0.
int __wrap__Z24SlgGrid_GetGridAttributePK11SLGGRID_POS(const SLGGRID_POS* p) {
    auto it = cw.cell_attr.find(p->v * 256 + p->h);
    return it == cw.cell_attr.end() ? 0 : it->second;
}
int __wrap__Z26SlgUnit_GetAttackAddStatusii(int u, int i) { return i >= 0 && i < 16 ? U(u).attack_add[i] : 0; }
int __wrap__Z30SlgUnit_GetMagicAttributeValueiii(int u, int, int) { return U(u).magic_attr_value; }
int __wrap__Z21SlgUnit_GetMagicLeveliii(int u, int, int) { return U(u).magic_level; }

// Characters.
int __wrap__Z20SlgData_IsEnableAwayi(int chara) { return !ByChara(chara).no_evade; }
int __wrap__Z21SlgData_IsEquipShieldi(int chara) { return ByChara(chara).shield; }
int __wrap__Z25SlgData_IsEquipHeavyArmori(int chara) { return ByChara(chara).heavy; }
// Tries both orders, so a test enters each pair of characters once.
int __wrap__Z22SlgData_CheckZavTraumaii(int a, int b) { return cw.kin.count({a, b}) || cw.kin.count({b, a}); }
int __wrap__Z27SlgData_CheckChildZavTraumai(int chara) { return ByChara(chara).child_kin; }
int __wrap__Z20SlgData_GetDropPotchi(int chara) { return ByChara(chara).drop_potch; }
// The mask keeps the number inside the two steal entries: 2 reads entry 0 again.
int __wrap__Z22SlgData_GetStealItemIDii(int chara, int no) { return ByChara(chara).steal[no & 1].id; }
int __wrap__Z24SlgData_GetStealItemNumsii(int chara, int no) { return ByChara(chara).steal[no & 1].nums; }
int __wrap__Z31SlgData_GetStealItemProbabilityii(int chara, int no) { return ByChara(chara).steal[no & 1].prob; }
int __wrap__Z26SlgData_CheckStealItemFlagii(int chara, int no) { return ByChara(chara).steal[no & 1].stolen; }
int __wrap__Z26SlgData_GetAttackAddStatusii(int chara, int i) {
    return i >= 0 && i < 16 ? ByChara(chara).attack_add[i] : 0;
}
int __wrap__Z23SlgData_GetResistStatusii(int chara, int i) { return i >= 0 && i < 16 ? ByChara(chara).resist[i] : 0; }
int __wrap__Z20SlgData_GetAngryTypei(int chara) { return ByChara(chara).angry; }
int __wrap__Z19SlgData_GetBflagsNoii(int chara, int) { return ByChara(chara).bflags16; }
int __wrap__Z22SlgData_CheckCharaFlagii(int chara, int) { return ByChara(chara).chara_flag1; }

// Bonds and turn records.
int __wrap__Z19SlgUnit_GetLoveUnitii(int u, int i) { return i >= 0 && i < 12 ? U(u).love_unit[i] : -1; }
// Lists the units that have u among their bonds, count running from 0. If units 2, 3 and 4 do,
// count 0 gives 2, count 2 gives 4 and count 3 gives -1, which ends the list.
int __wrap__Z21SlgUnit_GetLoveMeUnitii(int u, int count) {
    int n = 0;
    for (int v = 0; v < SLGUNIT_MAX; v++)
        for (int i = 0; Valid(v) && i < 12; i++)
            if (cw.unit[v].love_unit[i] == u) {
                if (n++ == count) return v;
                // Leaves the bond list after the first match, so a unit naming u twice is still
                // counted once.
                break;
            }
    return -1;
}
// Bonds run one way: b must be in a's own love_unit list, and setting love_level alone still gives
// -1. A listed pair without a level reads 0.
int __wrap__Z20SlgUnit_GetLoveLevelii(int a, int b) {
    for (int i = 0; i < 12; i++)
        if (U(a).love_unit[i] == b) return cw.love_level[{a, b}];
    return -1;
}
int __wrap__Z20SlgUnit_GetLovePointii(int a, int b) { return cw.love_point[{a, b}]; }
int __wrap__Z20SlgUnit_SetLovePointiii(int a, int b, int v) { return cw.love_point[{a, b}] = v; }
int __wrap__Z20SlgUnit_SetLoveLeveliii(int a, int b, int v) { return cw.love_level[{a, b}] = v; }
// Support is in range unless the ordered pair was entered in no_support.
int __wrap__Z32SlgUnit_CheckUsableSupportActioniii(int a, int b, int) { return !cw.no_support.count({a, b}); }
int __wrap__Z21SlgUnit_GetLeavePointi(int u) { return U(u).leave; }
int __wrap__Z21SlgUnit_SetLeavePointii(int u, int v) { return U(u).leave = v; }
void __wrap__Z19SlgUnit_SetTurnFlagiti(int u, u16 flag, int onoff) {
    if (onoff) U(u).turn_flags |= flag;
}
int __wrap__Z27SlgUnit_GetTurnAttackedUniti(int u) { return U(u).attacked_by; }
int __wrap__Z21SlgUnit_GetTurnDamagei(int u) { return U(u).turn_damage; }
u_char __wrap__Z13gFlagGetValuej(u_int flag) { return static_cast<u_char>(cw.flags[flag]); }
int __wrap__Z32SlgGameWork_GetAverageEnemyLevelv() { return cw.average_enemy_level; }

// Magic and spheres.
int __wrap__Z22gSlgMagicGetStatusDataiii(int id, int s, int i) {
    if (s < 0 || s > 3) return 0;
    return i < 4 ? M(id).stat[s][i] : M(id).param[s];
}
int __wrap__Z21gSlgMagicGetMagicTypei(int id) { return M(id).type; }
int __wrap__Z21gSlgMagicGetAttriburei(int id) { return M(id).attribute; }
int __wrap__Z18gSlgMagicCheckFlagii(int id, int flag) { return (M(id).flags & flag) != 0; }
int __wrap__Z20gSlgMagicGetEfctTypeii(int id, int type) { return M(id).efct[type & 1]; }
int __wrap__Z24gSlgMagicGetSourceStatusi(int id) { return M(id).source_status; }
int __wrap__Z28gSlgMagicGetSourceStatusTimei(int id) { return M(id).source_status_time; }
int __wrap__Z24gSlgMagicGetSourceDamagei(int id) { return M(id).source_damage; }
int __wrap__Z21gSlgMagicIsMagicSwordi(int id) { return M(id).sword; }
int __wrap__Z23gSlgMagicIsRandomTargeti(int id) { return M(id).random; }
int __wrap__Z25gSlgMagicIsInvalidAirUniti(int id) { return M(id).air_immune; }
int __wrap__Z31gSlgMagicIsMagicTargetAttributei(int id) { return M(id).target_attribute; }
int __wrap__Z27gSlgMagicGetTargetAttributeii(int id, int no) { return M(id).target_attr[no & 1]; }
int __wrap__Z24SlgSkill_MagicID2SkillIDi(int) { return 0; }
int __wrap__Z25SlgUnite_GetJoinCharaNumsi(int) { return static_cast<int>(cw.unite_members.size()); }
// The attack id is ignored, so all unite attacks share one member list; a number past its end
// gives -1.
int __wrap__Z25SlgUnite_GetJoinUnitIndexii(int, int no) {
    return no >= 0 && no < static_cast<int>(cw.unite_members.size()) ? cw.unite_members[no] : -1;
}
// Only id 900 counts as an item sphere and only 901 as a support command sphere, so the other ids
// a test equips are neither.
int __wrap__Z22gSlgSphereIsItemSpherei(int sphere) { return sphere == 900; }
int __wrap__Z32gSlgSphereIsSupportCommandSpherei(int sphere) { return sphere == 901; }
}

TEST_WRAP_REAL(__real__Z7SlgRandii);
