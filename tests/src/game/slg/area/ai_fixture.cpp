/*
 * Builds an archive in memory, brings up the grid, units and AI on it, and steps the AI frame by
 * frame until it decides. The game functions the AI asks are replaced at link time by the __wrap_
 * functions below, which look for a scripted answer in the shared `aif`. Without one, some pass
 * the call to the real function and others give a fixed default, so check the wrapper before
 * relying on an unpinned value. A test calls LoadAI first, then AddAIUnit, then sets its pins and
 * runs the AI. The fixture owns the status records it hands to units and frees them at the end.
 */
#include "tests/src/game/slg/area/ai_fixture.h"

#include <cstring>
#include <string>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/sys/s_dar.h"
#include "tools/lib/mapelem_builder.h"
#include "zu/sys/zu_memory.h"

// Read by every wrapper that can be scripted; SetUp resets it, so pins do not leak into the next
// test.
AIFake aif;

void AIField::SetUp() {
    Field::SetUp();
    aif = AIFake{};
}

// Unit works must let go of their status pointers before the records are freed, since the base
// field is torn down only afterwards. The null check covers indices without a unit work, for
// example after UnloadAI.
void AIField::TearDown() {
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
        if (w && w->unit_type != SLGUNIT_TYPE_AI_DUMMY) w->status = nullptr;
    }
    for (SLGUNIT_STATUS* s : statuses) zuFree(s);
    statuses.clear();
    SlgAI_Quit();
    SlgAIData_Quit();
    Field::TearDown();
}

// The order matters: the archive is registered first, then the grid is restarted and filled, then
// the units, the AI data and the AI come up. The ASSERT macros need a function returning void, so
// a failure ends this function but not the calling test.
void AIField::LoadAI(const std::vector<uint8_t>& weights, std::vector<mk::AreaShape> shapes) {
    std::vector<CdDarEntry> entries = {{SLGGRID_AREA_DATA_ID, 0, mk::AreaData(shapes.empty() ? TestShapes() : shapes)}};
    if (!weights.empty()) entries.push_back({SLG_AI_WEIGHT_DATA_ID, 0, weights});
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild(entries, 0, dar, error)) << error;
    // `dar` dies with this call while the registered archive stays in use, so it gets a heap copy
    // that UnloadAI can free.
    archive = zuMalloc(static_cast<int>(dar.size()));
    std::memcpy(archive, dar.data(), dar.size());
    ASSERT_EQ(DarAddSize(archive, static_cast<u_int>(dar.size())), 0);
    SlgGrid_Quit();
    SlgGrid_Init();
    const std::vector<uint8_t> grid = mk::GridFile(w, h, cells);
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    // Units that already exist are kept; after UnloadAI there are none and the layer is started
    // again.
    if (!unit_local_work) SlgUnit_Init();
    SlgAIData_Init();
    SlgAI_Init();
}

// The layers stop before the archive is unregistered, and it is unregistered before its memory is
// freed. Status records stay in `statuses` until TearDown.
void AIField::UnloadAI() {
    SlgUnit_Quit();
    SlgAI_Quit();
    SlgAIData_Quit();
    DarDel(archive);
    zuFree(archive);
    archive = nullptr;
}

// The type must be one that can have an AI record, or the expectation fails. The set may be
// missing from the file; the unit then has zero weights.
int AIField::AddAIUnit(int type, SLGGRID_POS pos, int set) {
    const int u = AddUnit(type, pos);
    EXPECT_EQ(SlgAIData_UnitCreate(u, set), 1);
    // Zeroed, so no status bit such as SLG_STATUS_DEAD is set at the start.
    auto* status = static_cast<SLGUNIT_STATUS*>(zuCalloc(1, sizeof(SLGUNIT_STATUS)));
    SlgUnit_GetUnitWork(u)->status = status;
    statuses.push_back(status);
    return u;
}

int AIField::Think(SLG_AI_RESULT_WORK* work, int unit, int cap) {
    // The unit turn shows the acting unit's move area while the AI thinks.
    SlgUnit_MoveAreaDispSwitch(unit, 1);
    // Frames count from 1 and `cap` is included. The frame in which the AI answers still runs the
    // units and tasks once, then the loop ends.
    int frames = -1;
    for (int f = 1; f <= cap && frames < 0; f++) {
        if (SlgAI_AIMain(work, unit)) frames = f;
        SlgUnit_Exec();   // starts the cost-map builds
        RunTaskFrame();
    }
    SlgUnit_MoveAreaDispSwitch(unit, 0);
    return frames;
}

// The file holds set 1 alone, the default set of AddAIUnit. Arguments are narrowed to int8_t, so
// they must fit in it.
std::vector<uint8_t> FlatWeights(int agent, int eval, int inst) {
    const mk::AIWeightCounts counts = mk::FullAIWeightCounts();
    return mk::AIWeightFile(counts, {mk::UniformAIWeightSet(1, counts, static_cast<int8_t>(agent),
                                                            static_cast<int8_t>(eval), static_cast<int8_t>(inst), 0)});
}

namespace {
// A pinned 0 counts as an answer, which is why the result says whether the key was found. Using
// find keeps a lookup from adding entries, and `out` is untouched on a miss.
template <class M, class K>
bool Pinned(const M& m, const K& k, int* out) {
    auto it = m.find(k);
    if (it == m.end()) return false;
    *out = it->second;
    return true;
}
}  // namespace

extern "C" {
// With the linker's --wrap option, calls to a symbol go to __wrap_ plus its name, and __real_ plus
// its name reaches the original. The names are mangled C++ names, so extern "C" keeps them as
// spelled, and a change to a function's parameter types changes the name needed here.
int __real__Z13SlgUnit_GetHPi(int);
int __real__Z16SlgUnit_GetParamii(int, int);
int __real__Z21SlgUnit_GetSkillParamiii(int, int, int);
int __real__Z21SlgUnit_GetAttackAreai(int);
int __real__Z20SlgUnit_GetCatchTypeii(int, int);
int __real__Z21SlgData_GetModelIDNowi(int);
int __real__Z20gSlgMagicGetEfctTypeii(int, int);
SLG_TURN_PRIM* __real__Z22SlgTurn_GetCurrentTurnv();
int __real__Z21SlgUnit_IsEquipSphereii(int, int);

int __wrap__Z27SlgGame_GetCheckTargetCharaii(int result, int no) {
    int v;
    return Pinned(aif.check_chara, std::make_pair(result, no), &v) ? v : -1;
}

int __wrap__Z21SlgUnit_IsEquipSphereii(int u, int sphere) {
    int v;
    // A pinned unit wears just this one sphere: asking about another gives 0 without trying the
    // real function.
    return Pinned(aif.sphere, u, &v) ? v == sphere : __real__Z21SlgUnit_IsEquipSphereii(u, sphere);
}

int __wrap__Z13SlgUnit_GetHPi(int u) {
    int v;
    return Pinned(aif.hp, u, &v) ? v : __real__Z13SlgUnit_GetHPi(u);
}
int __wrap__Z16SlgUnit_GetParamii(int u, int p) {
    int v;
    // Only parameters 0 and 10 can be pinned; the rest are real even for a pinned unit.
    if (p == 0 && Pinned(aif.max_hp, u, &v)) return v;
    if (p == 10 && Pinned(aif.defense, u, &v)) return v;
    return __real__Z16SlgUnit_GetParamii(u, p);
}
int __wrap__Z21SlgUnit_GetSkillParamiii(int u, int skill, int p) {
    int v;
    if (skill == 25 && p == 0 && Pinned(aif.skill25, u, &v)) return v;
    return __real__Z21SlgUnit_GetSkillParamiii(u, skill, p);
}
int __wrap__Z21SlgUnit_GetAttackAreai(int u) {
    int v;
    return Pinned(aif.attack_area, u, &v) ? v : __real__Z21SlgUnit_GetAttackAreai(u);
}
int __wrap__Z20SlgUnit_GetCatchTypeii(int s, int t) {
    int v;
    return Pinned(aif.catch_type, t, &v) ? v : __real__Z20SlgUnit_GetCatchTypeii(s, t);
}
int __wrap__Z21SlgData_GetModelIDNowi(int chara) {
    int v;
    return Pinned(aif.model, chara, &v) ? v : __real__Z21SlgData_GetModelIDNowi(chara);
}
int __wrap__Z20gSlgMagicGetEfctTypeii(int magic, int type) {
    int v;
    return Pinned(aif.efct_type, std::make_pair(magic, type), &v) ? v : __real__Z20gSlgMagicGetEfctTypeii(magic, type);
}
SLG_TURN_PRIM* __wrap__Z22SlgTurn_GetCurrentTurnv() {
    // Static because the caller keeps a pointer to it. Each call clears and refills the same
    // entry, so earlier pointers see the new contents.
    static SLG_TURN_PRIM entry;
    if (aif.wait_type < 0) return __real__Z22SlgTurn_GetCurrentTurnv();
    std::memset(&entry, 0, sizeof entry);
    entry.wait_type = static_cast<char>(aif.wait_type);
    return &entry;
}
int __wrap__Z27SlgUnit_CheckChangeMagicUsei(int u) {
    int v;
    return Pinned(aif.change_magic, u, &v) ? v : 0;
}
int __real__Z21SlgAIState_CheckStateiiii(int, int, int, int);
// Pins go by condition kind alone and hold for any unit and parameters; an unpinned kind does not
// hold.
int __wrap__Z21SlgAIState_CheckStateiiii(int u, int type, int p0, int p1) {
    if (aif.real_state) return __real__Z21SlgAIState_CheckStateiiii(u, type, p0, p1);
    int v;
    return Pinned(aif.state, type, &v) ? v : 0;
}
// The formulas are pinned by target and ignore the attacker. Unpinned, an attack hits at 100,
// draws no counter and does 10 damage, while magic does 0.
int __wrap__Z31SlgCalc_GetAttackHitProbabilityiii(int, int t, int) {
    int v;
    return Pinned(aif.hit, t, &v) ? v : 100;
}
int __wrap__Z35SlgCalc_GetAttackCounterProbabilityiiiiPK11SLGGRID_POSS1_(int, int t, int, int,
                                                                         const SLGGRID_POS*,
                                                                         const SLGGRID_POS*) {
    int v;
    return Pinned(aif.counter, t, &v) ? v : 0;
}
int __wrap__Z34SlgCalc_GetNormalAttackTotalDamageiiiii(int, int t, int, int, int) {
    int v;
    return Pinned(aif.damage, t, &v) ? v : 10;
}
int __wrap__Z48SlgCalc_GetNormalAttackTotalDamageAverageWithPosiiPK11SLGGRID_POS(int, int t, const SLGGRID_POS*) {
    int v;
    return Pinned(aif.avg_damage, t, &v) ? v : 10;
}
int __wrap__Z34SlgCalc_GetMagicTotalDamageAverageiii(int, int t, int) {
    int v;
    return Pinned(aif.magic_damage, t, &v) ? v : 0;
}
unsigned long __wrap__Z23SlgCalc_GetChangeStatusiiii(int, int t, int, int) {
    // Looked up directly because Pinned hands back an int, too narrow for these status bits.
    auto it = aif.change_status.find(t);
    return it == aif.change_status.end() ? 0 : it->second;
}
unsigned long __wrap__Z24SlgCalc_GetRecoverStatusi(int) { return aif.recover_status; }

int __real__Z21SlgUnit_GetGroupIndexi(int);
int __wrap__Z21SlgUnit_GetGroupIndexi(int u) {
    int v;
    return Pinned(aif.group, u, &v) ? v : __real__Z21SlgUnit_GetGroupIndexi(u);
}
int __wrap__Z25SlgUnit_GetMagicCountPureii(int, int level) {
    int v;
    return Pinned(aif.magic_count, level, &v) ? v : 0;
}
int __wrap__Z22SlgUnit_GetEquipSphereii(int u, int pos) {
    return pos == 0 && aif.runes.count(u) ? aif.rune_sphere : -1;
}
// The level indexes the list: with runes {0, 401}, level 1 gives 401, while levels 0 and 2 give 0,
// no magic.
int __wrap__Z18SlgUnit_GetMagicIDiii(int u, int sphere, int level) {
    auto it = aif.runes.find(u);
    if (it == aif.runes.end() || sphere != aif.rune_sphere || level < 0) return 0;
    return level < static_cast<int>(it->second.size()) ? it->second[static_cast<size_t>(level)] : 0;
}
int __wrap__Z20SlgUnit_GetEquipItemii(int u, int pos) {
    auto it = aif.items.find(u);
    int v;
    // The end check comes first, so `it` is not dereferenced for a unit without items.
    return it != aif.items.end() && Pinned(it->second, pos, &v) ? v : 0;
}
SLG_ITEM_USE_DATA* __wrap__Z25SlgItem_GetUseItemPointeri(int item) {
    // One record shared by all items: a later call overwrites what an earlier pointer shows.
    static SLG_ITEM_USE_DATA use;
    int v;
    if (!Pinned(aif.item_magic, item, &v)) return nullptr;
    use = SLG_ITEM_USE_DATA{};
    use.magic_id = static_cast<u16>(v);
    return &use;
}
// Being in the map is what refuses a magic; the mapped value is not read.
int __wrap__Z30SlgRune_CheckUsableMagicStatusiii(int, int magic, int) { return aif.unusable.count(magic) ? 0 : 1; }
int __wrap__Z24SlgRune_CheckUsableMagiciiiPK11SLGGRID_POSi(int, int, int, const SLGGRID_POS*, int) { return aif.aim_ok; }
// The field casts nothing: a special object's rune is only asked for.
SLG_RUNE_WORK* __wrap__Z20SlgRune_SetStartInfoiiiPK11SLGGRID_POSi(int, int, int, const SLGGRID_POS*, int) {
    return nullptr;
}
int __real__Z21gSlgMagicGetAttriburei(int);
int __wrap__Z21gSlgMagicGetAttriburei(int magic) {
    int v;
    return Pinned(aif.magic_attr, magic, &v) ? v : __real__Z21gSlgMagicGetAttriburei(magic);
}
int __real__Z17SlgUnit_IsAirUniti(int);
int __wrap__Z17SlgUnit_IsAirUniti(int u) {
    int v;
    return Pinned(aif.air, u, &v) ? v : __real__Z17SlgUnit_IsAirUniti(u);
}
int __wrap__Z18SlgTurn_GetMagicIDi(int) { return aif.chant_magic; }
s8 __real__Z19SlgUnit_GetMoveCostiPK11SLGGRID_POS(int, const SLGGRID_POS*);
s8 __wrap__Z19SlgUnit_GetMoveCostiPK11SLGGRID_POS(int u, const SLGGRID_POS* at) {
    int v;
    // The key is the cell alone, so a pin holds for every unit: cell (5, 9) is 5 * 256 + 9 = 1289.
    // Costs must fit in s8, at most 127.
    if (Pinned(aif.move_cost, at->v * 256 + at->h, &v)) return static_cast<s8>(v);
    return __real__Z19SlgUnit_GetMoveCostiPK11SLGGRID_POS(u, at);
}
}  // extern "C"
