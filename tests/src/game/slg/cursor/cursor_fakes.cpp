/*
 * Builds a small battle field and answers the cursor code's outside calls from one shared record,
 * cf. The functions named __wrap_ take the place of the real ones through the linker's symbol
 * wrapping, so a test scripts input by writing cf and then reads back the sounds, strips and tasks
 * recorded there. SetUp resets cf, loads the area shapes and starts grid, units and cursor in that
 * order; TearDown undoes this in reverse and compares the memory block count. Frame runs one
 * cursor update.
 */
#include "tests/src/game/slg/cursor/cursor_fakes.h"

#include <cstring>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "zu/sys/zu_memory.h"

CursorFake cf;

void CursorField::SetUp() {
    // Must come before the init calls: they register the cursor's tasks in cf.tasks, and a later
    // reset would lose them.
    cf = CursorFake{};
    // Counted before DarInit, so that the check in TearDown covers all that the fixture and the
    // test allocate.
    blocks = zuMemBlockCount();
    DarInit();
    std::vector<mk::AreaShape> shapes(4);
    shapes[1] = mk::Diamond(1);
    shapes[2] = {{P(-1, 0), P(-2, 0)}, 2};
    // Cells are offsets from the unit's cell: for a unit at (4, 4) this shape gives (3, 5), (3, 4)
    // and (6, 4).
    shapes[3] = {{P(-1, 1), P(-1, 0), P(2, 0)}, 2};
    archive = DarFixtureAdd({{SLGGRID_AREA_DATA_ID, 0, mk::AreaData(shapes)}});
    ASSERT_NE(archive, nullptr);
    SlgGrid_Init();
    const std::vector<uint8_t> grid =
        mk::GridFile(w, h, std::vector<mk::GridCell>(static_cast<size_t>(w) * h));
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    SlgUnit_Init();
    SlgCursor_Init();
    // The camera looks straight ahead: pad directions are grid directions.
    zuMat* r = CameraMatrixR();
    *r = zuMat{};
    for (int i = 0; i < 4; i++) r->m[i][i] = 1.0f;
}

void CursorField::TearDown() {
    SlgCursor_Quit();
    SlgUnit_Quit();
    SlgGrid_Quit();
    DarFixtureRelease(archive);
    DarQuit();
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

int CursorField::AddUnit(int type, SLGGRID_POS pos, int size) {
    SLGUNIT_WORK* u = _slgunit_get_blank_unitwork(-1, type);
    EXPECT_NE(u, nullptr);
    u->unit_type = static_cast<s8>(type);
    // Stored before SlgUnit_SetPos, so that a size query made while the unit is placed already
    // gets the right answer.
    cf.size[u->unit_index] = size;
    SlgUnit_SetPos(u->unit_index, &pos);
    return u->unit_index;
}

// The repeat bits last for one update; press, push and the stick stay as the test left them until
// it changes them.
void CursorField::Frame(u16 repeat) {
    cf.repeat = repeat;
    SlgCursor_Exec(nullptr);
    cf.repeat = 0;
}

namespace {
// Uses find and not operator[], so asking for an unscripted key leaves the map unchanged and
// yields the default, such as 100 hit points.
int Get(const std::map<int, int>& m, int key, int dflt) {
    auto it = m.find(key);
    return it == m.end() ? dflt : it->second;
}
CellInfo flat_cell = [] {
    CellInfo c{};
    c.use = 1;
    return c;
}();
}  // namespace

extern "C" {
void __wrap__Z12gSoundSECalli(int se) { cf.se.push_back(se); }
u16 __wrap__Z14gPadPureRepeati(int) { return cf.repeat; }
u16 __wrap__Z9gPadPressi(int) { return cf.press; }
u16 __wrap__Z8gPadPushi(int) { return cf.push; }
int __wrap__Z11gPadRepeatFii(int, int f) { return cf.repeat_f.count(f) ? 1 : 0; }
int __wrap__Z10gPadPressFii(int, int f) { return cf.press_f.count(f) ? 1 : 0; }
float __wrap__Z15gPadLStickPoweri(int) { return cf.stick; }
int __wrap__Z6gGetDFv() { return cf.df; }
u16 __wrap__Z29SlgPad_ConvertCameraDir_Stickv() { return cf.stick_dirs; }
int __wrap__Z22SlgPTurn_GetActiveUnitv() { return cf.active; }
int __wrap__Z16SlgPTurn_GetStepv() { return cf.step; }
int __wrap__Z27SlgTurn_GetCurrentUnitIndexv() { return cf.current; }
int __wrap__Z20SlgTurn_GetUnitIndexi(int i) {
    // The sign is tested before the cast, since a negative index would turn into a huge size_t.
    return i >= 0 && i < static_cast<int>(cf.turn.size()) ? cf.turn[static_cast<size_t>(i)] : -1;
}
int __wrap__Z26SlgTurn_GetSortTurnPrimNumv() { return static_cast<int>(cf.turn.size()); }
int __wrap__Z19SlgUnit_GetUnitSizei(int u) { return Get(cf.size, u, 0); }
int __wrap__Z21SlgUnit_GetAttackAreai(int u) { return Get(cf.attack_area, u, 1); }
int __wrap__Z13SlgUnit_GetHPi(int u) { return Get(cf.hp, u, 100); }
int __wrap__Z20SlgUnit_GetCatchTypeii(int, int t) { return Get(cf.catch_type, t, 0); }
int __wrap__Z41SlgCalc_GetNormalAttackTotalDamageAverageiii(int, int t, int) { return Get(cf.damage, t, 0); }
int __wrap__Z24SlgUnite_GetForceBootDiri(int) { return cf.force_boot_dir; }
void __wrap__Z19SlgUnite_GetBasePosP11SLGGRID_POSPii(SLGGRID_POS* pos, int* dir, int) {
    if (pos) *pos = cf.unite_base;
    if (dir) *dir = cf.unite_dir;
}
int __wrap__Z31gSlgMagicIsMagicTargetAttributei(int m) { return cf.magic_attribute.count(m) ? 1 : 0; }
int __wrap__Z27gSlgMagicGetTargetAttributeii(int m, int no) { return no == 0 ? Get(cf.magic_attribute, m, 0) : 0; }
int __wrap__Z21gSlgMagicGetMagicTypei(int m) { return Get(cf.magic_type, m, 0); }
int __wrap__Z18gSlgMagicCheckFlagii(int m, int flag) { return (Get(cf.magic_flags, m, 0) & flag) ? 1 : 0; }
// Rune and range share one key: rune 6 with range 1 is looked up as 61. Ranges must stay below 10
// or keys of different runes collide.
int __wrap__Z26gSlgMagicGetCursorFreeAreaii(int m, int range) { return Get(cf.free_area, m * 10 + range, -1); }
int __wrap__Z29SlgUnit_IsAttackCursorDirModei(int u) { return cf.dir_mode.count(u) ? 1 : 0; }
int __wrap__Z19SlgUnite_GetMagicIDi(int) { return cf.unite_magic; }
int __wrap__Z23SlgUnit_CheckEnableTalkiiPK11SLGGRID_POSS1_(int, int t, const SLGGRID_POS*, const SLGGRID_POS*) {
    return cf.talkers.count(t) ? 1 : 0;
}
CellInfo* __wrap__Z19gMapGridGetCellInfoii(int x, int z) {
    // The bounds repeat the fixture's w = 12 and h = 10 and must change with them.
    return x >= 0 && z >= 0 && x < 12 && z < 10 ? &flat_cell : nullptr;
}
// Cells are 100 wide at ground height 0; the corner order of the map grid
// (low x low z, high x low z, low x high z, high x high z).
void __wrap__Z23gMapGridCellGetVerticesP8CellInfoP6zuFVec(CellInfo*, zuFVec* v) {
    v[0] = {0, 0, 0, 1};
    v[1] = {100, 0, 0, 1};
    v[2] = {0, 0, 100, 1};
    v[3] = {100, 0, 100, 1};
}
SLGTASK* __wrap__Z19SlgTask_AddTaskMainiPFiPvES_PKc(int pri, SlgTaskFunc func, void*, const char*) {
    cf.tasks[pri] = func;
    return nullptr;
}
int __wrap__Z9gTaskAdd1iiPFiPvES_(int, int, int (*func)(void*), void*) {
    // The draw function is only kept; a test has to call it to get strips.
    cf.queued_draw = func;
    return 0;
}
void __wrap__Z8glEnablej(unsigned) {}
void __wrap__Z9glDisablej(unsigned) {}
void __wrap__Z11glDepthFuncj(unsigned) {}
void __wrap__Z11glDepthMaskh(unsigned char) {}
void __wrap__Z11glAlphaFuncjf(unsigned, float) {}
void __wrap__Z15glBlendFunc_PS2iiiii(int, int, int, int, int) {}
void __wrap__Z13glBindTexturejj(unsigned, unsigned t) { cf.texture = t; }
void __wrap__Z9glColor4fffff(float, float, float, float) {}
void __wrap__Z12glTexCoord2fff(float u, float v) { cf.uv = {u, v}; }
// A strip takes the texture bound at this moment, so a later bind affects the next strip only.
void __wrap__Z7glBeginj(unsigned) { cf.strips.push_back({cf.texture, {}, {}}); }
void __wrap__Z10glVertex3ffff(float x, float y, float z) {
    if (cf.strips.empty()) return;
    cf.strips.back().vertices.push_back({x, y, z, 1});
    // As in GL, a vertex takes the texture coordinate set last.
    cf.strips.back().uv.push_back(cf.uv);
}
void __wrap__Z5glEndv() {}
}  // extern "C"
