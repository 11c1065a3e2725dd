/*
 * Stands in for the map grid, unit, task, item, character model and stage functions, answering
 * from one shared fake object that tests fill in. Queries read its tables and mostly fall back to
 * 0 or null when an entry is absent. Calls that would create, move or animate something add to a
 * log or a counter, which a test can compare afterwards. FakeReset() puts the object back to its
 * defaults, so state from one test doesn't reach the next.
 */
#include "tests/src/game/slg/slg_fakes.h"

#include <cmath>
#include <cstring>

#include "src/game/slg/slg_unit.h"
#include "src/map3d/m3_sc.h"

FakeWorld fake;

// Replaces all tables and logs at once, so pointers the fakes handed out earlier must not be used
// after it.
void FakeReset() { fake = FakeWorld{}; }

namespace {
// Makes a distinct non-null token for each unit, such as 0x1005 for unit 5. It is no real address
// and must not be read through.
SLGTASK* TaskHandle(int unit) { return reinterpret_cast<SLGTASK*>(static_cast<uintptr_t>(0x1000 + unit)); }
}  // namespace

extern "C" {

int __wrap__Z19gMapGridGetGridNumXv() { return fake.grid.loaded ? fake.grid.nx : 0; }
int __wrap__Z19gMapGridGetGridNumZv() { return fake.grid.loaded ? fake.grid.nz : 0; }
// Cells off the map and a grid that isn't loaded both give null.
CellInfo* __wrap__Z19gMapGridGetCellInfoii(int x, int z) {
    FakeMapGrid& g = fake.grid;
    if (!g.loaded || x < 0 || z < 0 || x >= g.nx || z >= g.nz) return nullptr;
    return g.Cell(x, z);
}
// The cast cuts towards zero, so one is taken off below the start: with start 0, x = 250 gives 2
// and x = -50 gives -1 instead of 0. Positions off the map still return 1, leaving the range check
// to the caller. Without a grid the outputs are untouched.
int __wrap__Z26gMapGridGetPosFromWorldPosP6zuFVecPiS1_(zuFVec* pos, int* x, int* z) {
    FakeMapGrid& g = fake.grid;
    if (!g.loaded) return 0;
    *x = static_cast<int>((pos->x - g.start.x) / 100.0f) - (pos->x < g.start.x ? 1 : 0);
    *z = static_cast<int>((pos->z - g.start.z) / 100.0f) - (pos->z < g.start.z ? 1 : 0);
    return 1;
}
void __wrap__Z24gMapGridGetStartPositionP6zuFVec(zuFVec* pos) {
    if (fake.grid.loaded) *pos = fake.grid.start;
}
// Cell (x, z) spans x0..x0+100, z0..z0+100 flat at ground_y; V0 low x low z,
// V1 high x, V2 high z, V3 both.
void __wrap__Z23gMapGridCellGetVerticesP8CellInfoP6zuFVec(CellInfo* cell, zuFVec* v) {
    FakeMapGrid& g = fake.grid;
    // The cell must lie in this grid's array, as its index gives its place. With nz = 4, index 6
    // is x = 6 / 4 = 1 and z = 6 % 4 = 2, so its corner is 100 and 200 from the start.
    const long i = cell - g.cells.data();
    const float x0 = g.start.x + 100.0f * static_cast<float>(i / g.nz);
    const float z0 = g.start.z + 100.0f * static_cast<float>(i % g.nz);
    v[0] = {x0, g.ground_y, z0, 1};
    v[1] = {x0 + 100, g.ground_y, z0, 1};
    v[2] = {x0, g.ground_y, z0 + 100, 1};
    v[3] = {x0 + 100, g.ground_y, z0 + 100, 1};
}
void __wrap__Z22gMapGridCellGetNormalsP8CellInfoP6zuFVec(CellInfo* cell, zuFVec* n) {
    n[0] = {0, -1, 0, 0};
    // The second normal is written only for a triangle cell; otherwise the caller's second slot
    // keeps its old content.
    if (cell->is_triangle) n[1] = {0, -1, 0, 0};
}
CellInfo* __wrap__Z26gMapGridGetCellInfoFromPosP6zuFVec(zuFVec* pos) {
    FakeMapGrid& g = fake.grid;
    if (!g.loaded) return nullptr;
    // floor keeps -50 out of cell 0: it becomes -1 and is rejected. The range is tested before the
    // conversion to int.
    const float fx = std::floor((pos->x - g.start.x) / 100.0f), fz = std::floor((pos->z - g.start.z) / 100.0f);
    if (fx < 0 || fz < 0 || fx >= g.nx || fz >= g.nz) return nullptr;
    return g.Cell(static_cast<int>(fx), static_cast<int>(fz));
}
int __wrap__Z21gMapGridCellGetPlanesP8CellInfoP6zuFVec(CellInfo* cell, zuFVec* planes) {
    FakeMapGrid& g = fake.grid;
    const long i = cell - g.cells.data();
    // The plane equation -y + ground_y = 0 holds at ground height: with ground_y 50, a point at y
    // = 50 gives 0.
    const zuFVec flat = {0, -1, 0, g.ground_y};
    // A test can give a cell its own pair of planes by index. Both slots are written even when the
    // result is 1, so the caller needs room for two.
    planes[0] = g.planes.count(i) ? g.planes[i].first : flat;
    planes[1] = g.planes.count(i) ? g.planes[i].second : flat;
    return cell->is_triangle ? 2 : 1;
}
void* __wrap__Z21gMapGridGetEditerDatav() { return fake.grid.editer_data; }

// Here and in the lookups below, count() comes first because operator[] would add an entry for an
// unknown key.
int __wrap__Z19SlgUnit_GetUnitSizei(int unit) { return fake.unit_size.count(unit) ? fake.unit_size[unit] : 0; }
int __wrap__Z17SlgUnit_IsAirUniti(int unit) { return fake.air_unit.count(unit) ? fake.air_unit[unit] : 0; }
int __wrap__Z21SlgUnit_GetAttackAreai(int) { return 9; }
// The area id is ignored. The shape buffer starts with a 4-byte count, followed by the cells, and
// the result points into that buffer. With no shape set, the count is left unwritten.
const SLGGRID_POS* __wrap__Z29SlgGrid_GetAreaDataTopAddressiPi(int, int* data_num) {
    if (fake.attack_shape.empty()) return nullptr;
    std::memcpy(data_num, fake.attack_shape.data(), sizeof *data_num);
    return reinterpret_cast<const SLGGRID_POS*>(fake.attack_shape.data() + 4);
}
// The key is s * 100 + t, so (3, 12) is 312 and the reverse, (12, 3), is 1203: each direction has
// its own value. t must stay below 100, as (2, 112) would be 312 too.
int __wrap__Z20SlgUnit_GetLoveLevelii(int s, int t) {
    return fake.love_level.count(s * 100 + t) ? fake.love_level[s * 100 + t] : 0;
}
int __wrap__Z20SlgUnit_GetLovePointii(int s, int t) {
    return fake.love_point.count(s * 100 + t) ? fake.love_point[s * 100 + t] : 0;
}
int __wrap__Z15SlgGame_GetModev() { return fake.game_mode; }
int __wrap__Z23SlgRadar_GetDisplayFlagv() { return fake.radar; }
int __wrap__Z16SlgPTurn_GetStepv() { return fake.pturn_step; }
// An entry in cost_work decides three answers together: this pointer and the two flags below.
void* __wrap__Z23SlgUnit_GetMoveCostWorki(int unit) {
    return fake.cost_work.count(unit) ? &fake.cost_work[unit] : nullptr;
}
int __wrap__Z27SlgUnit_GetMoveCostWorkFlagi(int unit) { return fake.cost_work.count(unit) ? 1 : 0; }
int __wrap__Z33SlgUnit_GetMoveCostAutoUpdateFlagi(int unit) { return fake.cost_work.count(unit) ? 1 : 0; }
// Nothing is computed: the request is logged and the unit's token returned, so tests can count
// builds and see their order.
SLGTASK* __wrap__Z23SlgUnit_MakeMoveCostMapii(int unit, int) {
    fake.cost_builds.push_back(unit);
    return TaskHandle(unit);
}
// A token counts as running forever, so no build is ever seen to finish by this call.
int __wrap__Z17SlgTask_IsRunningP7SLGTASK(SLGTASK*) { return 1; }
// The cost-map builds hand out tokens, not tasks: nothing to set or kill.
void __wrap__Z21SlgTask_SetDestructorP7SLGTASKPFiPvE(SLGTASK*, SlgTaskFunc) {}
void __wrap__Z16SlgTask_KillTaskP7SLGTASK(SLGTASK*) {}

int __wrap__Z19SlgParam_SetLevelUpii(int id, int level) {
    fake.level_ups.emplace_back(id, level);
    return 1;
}
int __wrap__Z21SlgParam_SetLevelInitii(int, int) { return 1; }
SLG_ITEM_EQUIP_DATA* __wrap__Z27SlgItem_GetEquipItemPointeri(int item) {
    return fake.equip_items.count(item) ? &fake.equip_items[item] : nullptr;
}
SLG_ITEM_USE_DATA* __wrap__Z25SlgItem_GetUseItemPointeri(int item) {
    return fake.use_items.count(item) ? reinterpret_cast<SLG_ITEM_USE_DATA*>(&fake.use_items[item]) : nullptr;
}
// The first value of a sphere's pair holds its info bits, cut down to the mask: bits 6 with mask 4
// give 4. The second is the weapon type.
int __wrap__Z17gSlgSphereGetInfoii(int sphere, int mask) {
    return fake.spheres.count(sphere) ? (fake.spheres[sphere].first & mask) : 0;
}
int __wrap__Z23gSlgSphereGetWeaponTypei(int sphere) {
    return fake.spheres.count(sphere) ? fake.spheres[sphere].second : 0;
}

// The conditional picks which counter to raise: a non-zero switch counts as a pause, zero as a
// resume.
void __wrap__Z18SCAnimePauseSwitchP12SubCharacteri(SubCharacter*, int sw) { (sw ? fake.paused : fake.unpaused)++; }
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter*) { fake.updates++; }
// Logs which character was moved and only the x coordinate; the character itself isn't changed.
void __wrap__Z8SCSetPosP12SubCharacterPK6zuFVec(SubCharacter* scp, const zuFVec* v) {
    fake.set_pos.emplace_back(reinterpret_cast<uintptr_t>(scp), v->x);
}
// The fake characters' mounts have no saddle node.
int __wrap__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(zuMat*, SubCharacter*, int) { return 0; }
// Together these three answers describe a steady state: a looping animation that is running and
// not blending into another.
u32 __wrap__Z13IsSCLoopAnimePK12SubCharacter(const SubCharacter*) { return 1; }
int __wrap__Z17IsSCAnimeJointingP12SubCharacter(SubCharacter*) { return 0; }
int __wrap__Z16IsSCAnimeRunningP12SubCharacter(SubCharacter*) { return 1; }
// Unit 2, slot 0, motion 15 is logged as "motion 2/0 15"; the last two arguments are left out.
void __wrap__Z28SlgUnit_ChangeMotionForCharaiiiii(int unit, int slot, int motion, int, int) {
    fake.sc_log.push_back("motion " + std::to_string(unit) + "/" + std::to_string(slot) + " " +
                          std::to_string(motion));
}

// Each call returns the same model, whatever was asked for. The callback isn't run; the log only
// notes whether one was given.
SubCharacter* __wrap__Z15gSlgModelCreateiiPFvP12SubCharacterE(int model, int radius, SCFunc func) {
    fake.sc_log.push_back("create " + std::to_string(model) + " " + std::to_string(radius) + " " +
                          (func ? "func" : "null"));
    return fake.model;
}
void __wrap__Z14SCSetEquipmentP12SubCharacteri(SubCharacter*, int equip) {
    fake.sc_log.push_back("equipment " + std::to_string(equip));
}
int __wrap__Z22SlgGameWork_GetStageIDv() { return fake.stage_id; }
int __wrap__Z26SlgGameWork_GetUnitCharaIDii(int i, int type) {
    if (i < 0 || i >= static_cast<int>(fake.party.size())) return 0;
    return type ? fake.party[i].mount : fake.party[i].chara;
}
// The index must be within the party here and in the facing lookup below; only the character
// lookup above tests the range.
void __wrap__Z22SlgGameWork_GetUnitPosiP11SLGGRID_POS(int i, SLGGRID_POS* dest) {
    dest->v = static_cast<s8>(fake.party[i].v);
    dest->h = static_cast<s8>(fake.party[i].h);
}
int __wrap__Z22SlgGameWork_GetUnitDiri(int i) { return fake.party[i].dir; }
// Logged before a record is sought, so a failed creation is in the log too. The record comes from
// the game's own table through _slgunit_get_blank_unitwork, and its index is returned. The mount
// appears only in the log, not in the record.
int __wrap__Z18SlgUnit_UnitCreateiii(int type, int chara, int mount) {
    fake.created.push_back("unit " + std::to_string(chara) + "+" + std::to_string(mount));
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
    if (!w) return -1;
    w->unit_type = static_cast<s8>(type);
    w->chara[0].chara_id = chara;
    return w->unit_index;
}
void __wrap__Z28SlgUnit_UnitCreateStageGroupii(int group, int autoc) {
    fake.created.push_back("group " + std::to_string(group) + (autoc ? " auto" : ""));
}
void __wrap__Z29SlgUnit_UnitCreateTreasureBoxv() { fake.created.push_back("boxes"); }
// An event counts as met exactly when it has a group entry, so one table drives both this check
// and the group lookup.
int __wrap__Z18SlgGame_EventCheckiii(int no, int, int) { return fake.event_group.count(no) ? 1 : 0; }
int __wrap__Z16SlgGame_GetGroupi(int no) { return fake.event_group.count(no) ? fake.event_group[no] : 0; }

}  // extern "C"
