/*
 * Replaces the game's unit, cursor, placement area, riding and event functions with versions that
 * work on one in-memory map, so the setup menus run without a real battle. The wrap names follow
 * the linker's symbol wrapping: calls from game code arrive in the __wrap_ functions, which read
 * or change the shared world object. Tests fill that object beforehand and inspect it afterwards.
 * Units are looked up by index, and a missing unit gets a neutral answer instead of a failure.
 * Drawing calls do nothing.
 */
#include "tests/src/game/slg/setup/setup_world.h"

#include "src/game/slg/slg_setup.h"
#include "src/game/slg/slg_unit.h"
#include "tests/support/wrap_real.h"
#include "zu/zu_vector.h"

// Shared by the wraps and the tests. Assigning a fresh value does not free area_block, so the
// fixture frees it before it resets the object.
SetupWorld world;

::testing::AssertionResult SetupWorld::Check() const {
    // Characters and mounts go into the same set, so a mount that also stands as a unit of its own
    // is reported. One unit pushed off the map to (-1, -1) passes, but two of them count as
    // sharing a cell.
    std::set<std::pair<int, int>> cells;
    std::set<int> charas;
    for (const auto& [i, u] : units) {
        if (!cells.insert({u.v, u.h}).second) return ::testing::AssertionFailure() << "two units on " << u.v << "," << u.h;
        if (!charas.insert(u.chara).second) return ::testing::AssertionFailure() << "character " << u.chara << " twice";
        // Rider 0 means no mount and must be skipped, or two units on foot would clash.
        if (u.rider > 0 && !charas.insert(u.rider).second) return ::testing::AssertionFailure() << "mount " << u.rider << " twice";
    }
    return ::testing::AssertionSuccess();
}

namespace {
// The pointer leads into the map itself, so writes through it change the unit; it is valid until
// that unit is erased.
SetupWorld::Unit* Find(int i) {
    const auto it = world.units.find(i);
    return it == world.units.end() ? nullptr : &it->second;
}
// Takes the lowest free index, so a deleted unit's index is used again. The new unit has no cell,
// (-1, -1), until its position is set.
int Create(int type, int chara, int rider) {
    int i = 0;
    while (world.units.count(i)) i++;
    // Records from full_from upwards count as taken: with full_from 1 and unit 0 present, the
    // search stops at 1 and fails.
    if (i >= world.full_from) return -1;
    world.units[i] = {chara, rider, -1, -1, 0, type};
    return i;
}
// A non-null marker for a record in use. It points at the world object, not at a unit record, so
// it may be compared with null but not read through.
SLGUNIT_WORK* some_unit = reinterpret_cast<SLGUNIT_WORK*>(&world);
}  // namespace

extern "C" int __real__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS*);
extern "C" int __wrap__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS* p) { return world.Unit_At(p->v, p->h); }
extern "C" int __real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int);
// Ids of 0 or less match nothing, and mounts are not searched.
extern "C" int __wrap__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int chara) {
    for (const auto& [i, u] : world.units)
        if (chara > 0 && u.chara == chara) return i;
    return -1;
}
extern "C" int __real__Z19SlgUnit_GetUnitTypei(int);
// A missing unit gives -1, which keeps it apart from type 0, the party units.
extern "C" int __wrap__Z19SlgUnit_GetUnitTypei(int i) { return Find(i) ? Find(i)->type : -1; }
extern "C" int __real__Z18SlgUnit_GetCharaIDii(int, int);
// Slot 0 is the character and slot 1 its mount; 0 stands for an empty slot, another slot or a
// missing unit.
extern "C" int __wrap__Z18SlgUnit_GetCharaIDii(int i, int slot) {
    const SetupWorld::Unit* u = Find(i);
    return !u ? 0 : slot == 0 ? u->chara : slot == 1 ? u->rider : 0;
}
extern "C" void __real__Z14SlgUnit_GetPosiP11SLGGRID_POS(int, SLGGRID_POS*);
extern "C" void __wrap__Z14SlgUnit_GetPosiP11SLGGRID_POS(int i, SLGGRID_POS* p) {
    const SetupWorld::Unit* u = Find(i);
    *p = u ? SLGGRID_POS{static_cast<s8>(u->v), static_cast<s8>(u->h)} : SLGGRID_POS{-1, -1};
}
// Placing a unit clears the cell it leaves, as the battle's unit map does:
// whoever else stood on the target cell loses its place.
extern "C" void __real__Z14SlgUnit_SetPosiPK11SLGGRID_POS(int, const SLGGRID_POS*);
extern "C" void __wrap__Z14SlgUnit_SetPosiPK11SLGGRID_POS(int i, const SLGGRID_POS* p) {
    SetupWorld::Unit* u = Find(i);
    if (!u) return;
    // The displaced unit stays in the table at (-1, -1). If b goes from (1, 1) to (1, 2), where a
    // stands, a is off the map until a second call gives it (1, 1); Check() shows whether a swap
    // did both.
    for (auto& [j, o] : world.units)
        if (j != i && o.v == p->v && o.h == p->h) o.v = o.h = -1;
    u->v = p->v;
    u->h = p->h;
}
extern "C" int __real__Z14SlgUnit_GetDiri(int);
extern "C" int __wrap__Z14SlgUnit_GetDiri(int i) { return Find(i) ? Find(i)->dir : 0; }
extern "C" void __real__Z14SlgUnit_SetDirii(int, int);
extern "C" void __wrap__Z14SlgUnit_SetDirii(int i, int d) {
    if (Find(i)) Find(i)->dir = d;
}
extern "C" int __real__Z18SlgUnit_UnitCreateiii(int, int, int);
extern "C" int __wrap__Z18SlgUnit_UnitCreateiii(int type, int chara, int rider) { return Create(type, chara, rider); }
extern "C" int __real__Z25SlgUnit_UnitCreateNoModeliii(int, int, int);
// Models play no part here, so both ways of creating a unit do the same.
extern "C" int __wrap__Z25SlgUnit_UnitCreateNoModeliii(int type, int chara, int rider) { return Create(type, chara, rider); }
extern "C" void __real__Z18SlgUnit_UnitDeletei(int);
extern "C" void __wrap__Z18SlgUnit_UnitDeletei(int i) { world.units.erase(i); }
extern "C" SLGUNIT_WORK* __real__Z19SlgUnit_GetUnitWorki(int);
// Null marks a free record. Indexes from full_from upwards look taken although no unit is stored
// there, so a search for a free record and Create agree on when the table is full.
extern "C" SLGUNIT_WORK* __wrap__Z19SlgUnit_GetUnitWorki(int i) { return world.units.count(i) || i >= world.full_from ? some_unit : nullptr; }
extern "C" int __real__Z19SlgUnit_GetUnitNumsi(int);
extern "C" int __wrap__Z19SlgUnit_GetUnitNumsi(int type) {
    int n = 0;
    for (const auto& [i, u] : world.units) n += u.type == type;
    return n;
}
extern "C" void __real__Z27SlgUnit_ModelLoadFixAddressii(int, int);
// Only the character is logged, in call order; tests compare the whole list.
extern "C" void __wrap__Z27SlgUnit_ModelLoadFixAddressii(int, int chara) { world.loads.push_back(chara); }
extern "C" void __real__Z17SlgUnit_RideStartiii(int, int, int);
// Switching off clears the mount whichever character is passed.
extern "C" void __wrap__Z17SlgUnit_RideStartiii(int i, int chara, int onoff) {
    if (Find(i)) Find(i)->rider = onoff ? chara : 0;
}
extern "C" void __real__Z15SlgUnit_RideEndii(int, int);
extern "C" void __wrap__Z15SlgUnit_RideEndii(int, int) {}
extern "C" SLGGRID_AREAINFO* __real__Z23SlgSetUp_GetUnitSetAreav();
// Refilled from world.area on each call, so a test may change the area at any time. The caller
// gets the shared block, whose contents the next call overwrites.
extern "C" SLGGRID_AREAINFO* __wrap__Z23SlgSetUp_GetUnitSetAreav() {
    auto* a = static_cast<SLGGRID_AREAINFO*>(world.area_block);
    if (!a) return nullptr;
    a->pos_nums = static_cast<int>(world.area.size());
    for (size_t i = 0; i < world.area.size(); i++) a->pos[i] = {static_cast<s8>(world.area[i].first), static_cast<s8>(world.area[i].second)};
    return a;
}
extern "C" int __real__Z22SlgSetUp_GetDefaultDirPK11SLGGRID_POS(const SLGGRID_POS*);
// Cells without an entry face 0; the fixture sets 1 for (2, 2).
extern "C" int __wrap__Z22SlgSetUp_GetDefaultDirPK11SLGGRID_POS(const SLGGRID_POS* p) {
    const auto it = world.default_dir.find({p->v, p->h});
    return it == world.default_dir.end() ? 0 : it->second;
}
extern "C" SLGGRID_POS* __real__Z16SlgCursor_GetPosv();
// Hands out the cursor itself, not a copy, so a write through the pointer moves it.
extern "C" SLGGRID_POS* __wrap__Z16SlgCursor_GetPosv() { return &world.cursor; }
extern "C" void __real__Z16SlgCursor_SetPosPK11SLGGRID_POS(const SLGGRID_POS*);
extern "C" void __wrap__Z16SlgCursor_SetPosPK11SLGGRID_POS(const SLGGRID_POS* p) { world.cursor = *p; }
extern "C" void __real__Z20SlgCursor_LockSwitchi(int);
extern "C" void __wrap__Z20SlgCursor_LockSwitchi(int onoff) { world.locked = onoff != 0; }
extern "C" void __real__Z23SlgCursor_DrawIndicatorPK6zuFVecfii(const zuFVec*, float, int, int);
extern "C" void __wrap__Z23SlgCursor_DrawIndicatorPK6zuFVecfii(const zuFVec*, float, int, int) {}
extern "C" void __real__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec*, const SLGGRID_POS*);
extern "C" void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* d, const SLGGRID_POS*) { *d = {}; }
extern "C" u16 __real__Z23SlgPad_ConvertCameraDirt(u16);
// No camera turn is applied, so a pad direction in a test reaches the menu as it was pressed.
extern "C" u16 __wrap__Z23SlgPad_ConvertCameraDirt(u16 pad) { return pad; }
extern "C" int __real__Z27SlgChara_GetBattleCharaNumsv();
// The same bound as the fixture's search for joinable characters, which tries ids 1 to 142.
extern "C" int __wrap__Z27SlgChara_GetBattleCharaNumsv() { return 143; }
extern "C" int __real__Z30SlgRide_CheckAbleRideOnCharaIDii(int, int);
// The set is empty after a reset, so riding is refused unless a test adds the pair of unit and
// character.
extern "C" int __wrap__Z30SlgRide_CheckAbleRideOnCharaIDii(int unit, int chara) { return world.ride_able.count({unit, chara}) ? 1 : 0; }
extern "C" int __real__Z18SlgRide_GetCharaIDi(int);
extern "C" int __wrap__Z18SlgRide_GetCharaIDi(int type) {
    const auto it = world.ride_chara.find(type);
    return it == world.ride_chara.end() ? 0 : it->second;
}

extern "C" void __real__Z17gEventLoadEventIDi(int);
// The event lasts for three checks; loading another one starts the count again.
extern "C" void __wrap__Z17gEventLoadEventIDi(int id) {
    world.events.push_back(id);
    world.event_frames = 3;
}
extern "C" int __real__Z11gEventChecki(int);
// Each call uses up one count and returns 1, so a loaded event answers 1, 1, 1, then 0. It counts
// calls, not frames.
extern "C" int __wrap__Z11gEventChecki(int) { return world.event_frames > 0 ? (world.event_frames--, 1) : 0; }
extern "C" void __real__Z20SlgCursor_DispSwitchi(int);
extern "C" void __wrap__Z20SlgCursor_DispSwitchi(int onoff) { world.shown = onoff != 0; }
extern "C" void __real__Z23SlgMenu_SetUnitInfoDispi(int);
extern "C" void __wrap__Z23SlgMenu_SetUnitInfoDispi(int) {}
extern "C" int __real__Z19SlgUnit_IsCreateEndi(int);
// Creation counts as finished at once, so a step that waits for it goes straight on.
extern "C" int __wrap__Z19SlgUnit_IsCreateEndi(int) { return 1; }

// Every __real_ name declared above is listed here once; a new wrap needs its declaration, its
// replacement and its line here.
TEST_WRAP_REAL(__real__Z17gEventLoadEventIDi);
TEST_WRAP_REAL(__real__Z11gEventChecki);
TEST_WRAP_REAL(__real__Z20SlgCursor_DispSwitchi);
TEST_WRAP_REAL(__real__Z23SlgMenu_SetUnitInfoDispi);
TEST_WRAP_REAL(__real__Z19SlgUnit_IsCreateEndi);
TEST_WRAP_REAL(__real__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetUnitTypei);
TEST_WRAP_REAL(__real__Z18SlgUnit_GetCharaIDii);
TEST_WRAP_REAL(__real__Z14SlgUnit_GetPosiP11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z14SlgUnit_SetPosiPK11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z14SlgUnit_GetDiri);
TEST_WRAP_REAL(__real__Z14SlgUnit_SetDirii);
TEST_WRAP_REAL(__real__Z18SlgUnit_UnitCreateiii);
TEST_WRAP_REAL(__real__Z25SlgUnit_UnitCreateNoModeliii);
TEST_WRAP_REAL(__real__Z18SlgUnit_UnitDeletei);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetUnitWorki);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetUnitNumsi);
TEST_WRAP_REAL(__real__Z27SlgUnit_ModelLoadFixAddressii);
TEST_WRAP_REAL(__real__Z17SlgUnit_RideStartiii);
TEST_WRAP_REAL(__real__Z15SlgUnit_RideEndii);
TEST_WRAP_REAL(__real__Z23SlgSetUp_GetUnitSetAreav);
TEST_WRAP_REAL(__real__Z22SlgSetUp_GetDefaultDirPK11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z16SlgCursor_GetPosv);
TEST_WRAP_REAL(__real__Z16SlgCursor_SetPosPK11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z20SlgCursor_LockSwitchi);
TEST_WRAP_REAL(__real__Z23SlgCursor_DrawIndicatorPK6zuFVecfii);
TEST_WRAP_REAL(__real__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS);
TEST_WRAP_REAL(__real__Z23SlgPad_ConvertCameraDirt);
TEST_WRAP_REAL(__real__Z27SlgChara_GetBattleCharaNumsv);
TEST_WRAP_REAL(__real__Z30SlgRide_CheckAbleRideOnCharaIDii);
TEST_WRAP_REAL(__real__Z18SlgRide_GetCharaIDi);
