/*
 * Builds a fresh battle map around each test and puts the linker's __wrap_ functions in place of
 * the drawing code's neighbours. Those functions record into, or answer from, the one global df,
 * which SetUp clears, so a test sets its answers after set-up. Grid, grid work and unit work are
 * created in that order and taken down in reverse. Draw then runs a single task by hand and
 * returns the primitives it produced.
 */
#include "tests/src/game/slg/draw/draw_fixture.h"

#include <algorithm>
#include <cstring>

#include "src/game/g_bspline.h"
#include "src/game/g_map_grid.h"
#include "src/game/sys/g_task.h"
#include "src/game/sys/g_dt.h"
#include "src/gl/gl4zu.h"

DrawFakes df;

int TestLockFails();

extern "C" {
// The grid's passes lock through TexTmpLock as well.
int __real__Z10TexTmpLockj(u_int no);
int __wrap__Z10TexTmpLockj(u_int no) {
    // A refused lock returns 1 without reaching the real function, so no temporary is taken.
    if (TestLockFails()) return 1;
    return __real__Z10TexTmpLockj(no);
}
int __real__Z9gTaskAdd1iiPFiPvES_(int id, int level, int (*func)(void*), void* data);
int __wrap__Z9gTaskAdd1iiPFiPvES_(int id, int level, int (*func)(void*), void* data) {
    // The task is queued for real as well, which is why TearDown discards the TID_3D list.
    if (id == TID_3D) df.queued.push_back({level, func, data});
    return __real__Z9gTaskAdd1iiPFiPvES_(id, level, func, data);
}
void __wrap__Z17BSplineDrawDetailPK7BSplinePKfi(const BSpline* path, const float*, int) {
    const zuFVec* cv = BSplineControlVertices(path);
    // The control vertices are copied for later checks; the curve itself adds no primitives.
    df.splines.emplace_back(cv, cv + path->numControlVertex);
}
int __wrap__Z20SlgGameWork_GetMapIDv() { return df.map_id; }
int __wrap__Z16SlgPTurn_GetStepv() { return df.step; }
int __wrap__Z17SlgPTurn_IsAITurnv() { return df.ai_turn; }
int __wrap__Z35SlgUnit_CheckEnableAttackSpecifyPosiiPK11SLGGRID_POSS1_(int, int target, const SLGGRID_POS*,
                                                                        const SLGGRID_POS*) {
    return std::count(df.cannot_attack.begin(), df.cannot_attack.end(), target) ? 0 : 1;
}
SLGGRID_AREAINFO* __wrap__Z22SlgGrid_MakeAttackAreaPK11SLGGRID_POSiiii(const SLGGRID_POS*, int, int, int height_check,
                                                                       int) {
    df.attack_height_check = height_check;
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    if (!a) return nullptr;
    // The cells go into a slot of the real pool, so the caller has to give the area back.
    for (SLGGRID_POS p : df.attack_cells) a->pos[a->pos_nums++] = p;
    return a;
}
int __wrap__Z21SlgUnit_IsThrowWeaponi(int) { return df.throw_weapon; }
}

void GridDraw::SetUp() {
    ShadowTest::SetUp();
    df = DrawFakes{};
    // Counted before BindGrid, so the grid and both works must be freed again by TearDown.
    blocks_ = zuMemBlockCount();
    BindGrid();
}

void GridDraw::BindGrid(std::function<void(int, int, CellInfo&)> tweak) {
    // A test may rebind with another `tweak`: the old units, grid work and binding go before the
    // memory under them is freed.
    if (unit_local_work) SlgUnit_Quit();
    SlgGrid_Quit();
    gMapGridRelease();
    if (grid_) zuFree(grid_);
    mk::GridDesc d;
    d.nx = d.nz = N;
    d.cell = 100.0f;
    // Cell P(2, 2) is column 2 and map row N - 1 - 2 = 3, so x runs from -100 to 0 and z from 600
    // to 700.
    d.start = {-300.0f, 100.0f, 300.0f, 1.0f};
    d.corner_y = [](int, int) { return 100.0f; };
    d.tweak = tweak;
    const mk::Bytes b = mk::BuildGrid(d);
    grid_ = zuMalloc(static_cast<int>(b.size()));
    std::memcpy(grid_, b.data(), b.size());
    gMapGridBindBinary(grid_);
    SlgGrid_Init();
    SlgGrid_SetUp();
    SlgUnit_Init();
}

void GridDraw::TearDown() {
    if (unit_local_work)
        for (SLGUNIT_WORK& w : unit_local_work->unit_work)
            for (SLGUNIT_CHARAWORK& c : w.chara) c.scp = nullptr;
    SlgUnit_Quit();
    SlgGrid_Quit();
    gMapGridRelease();
    zuFree(grid_);
    grid_ = nullptr;
    gTaskDiscard(TID_3D);
    EXPECT_EQ(zuMemBlockCount(), blocks_);
    ShadowTest::TearDown();
}

SLGGRID_AREAINFO* GridDraw::Area(int draw_type, std::vector<SLGGRID_POS> cells, int color) {
    SLGGRID_AREAINFO* a = SlgGrid_GetBlankAreaInfo();
    EXPECT_NE(a, nullptr);
    for (SLGGRID_POS p : cells) a->pos[a->pos_nums++] = p;
    SlgGrid_AreaDispSetDrawType(a, draw_type);
    SlgGrid_AreaDispSetColor(a, color);
    SlgGrid_AreaDispSwitch(a, 1);
    return a;
}

std::vector<GsPrim> GridDraw::Draw(int (*task)(void*), void* data) {
    // Collects what earlier steps left pending, so that the cleared record holds this task alone.
    PrimsNow();
    GsRecordClear();
    EXPECT_EQ(task(data), 1);
    return PrimsNow();
}

int GridDraw::AddUnit(int type, SLGGRID_POS pos) {
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
    EXPECT_NE(w, nullptr);
    w->unit_type = static_cast<s8>(type);
    w->gpos = pos;
    // Takes the unit's index only, so type and position must already be in the work.
    SlgUnit_ChangeUnitMap(w->unit_index, 1);
    return w->unit_index;
}
