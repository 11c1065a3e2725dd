// The battle grid: reading the grid data (or falling back to the map grid),
// look-ups, use checks, neighbour steps and the world conversions.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/cdvd/cd_darfile.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "src/game/slg/slg_grid.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/slg_fakes.h"
#include "tools/lib/mapelem_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using mk::GridCell;

// Arguments go row first, then column. Both are narrowed to s8, so a value arrives unchanged only
// from -128 to 127; that still leaves room for -1 and 80, the first positions past either end of
// the arrays.
SLGGRID_POS P(int v, int h) { return {static_cast<s8>(v), static_cast<s8>(h)}; }

// Grid data in engine memory, as the map scene hands it over.
struct HeapBytes {
    // The struct owns this block: a test hands the bare pointer to the grid, and the destructor
    // frees it when the test body ends. A copied HeapBytes would make two destructors free one
    // block, so pass it by reference.
    void* data;
    u32 size;
    explicit HeapBytes(const std::vector<uint8_t>& b) : size(static_cast<u32>(b.size())) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    ~HeapBytes() { zuFree(data); }
};

// Each test starts with reset fakes and a fresh grid, then loads the data it needs. TearDown adds
// a check to all of them: quitting must clear the work pointer and bring the number of memory
// blocks back to where it was.
class Grid : public testing::Test {
protected:
    void SetUp() override {
        FakeReset();
        // Counted before SlgGrid_Init, so that whatever the grid allocates for itself is part of
        // what TearDown expects back.
        blocks = zuMemBlockCount();
        SlgGrid_Init();
    }
    void TearDown() override {
        // The locals of the test body are gone by now, including grid data held in a HeapBytes, so
        // quitting has to manage without that data.
        SlgGrid_Quit();
        EXPECT_EQ(SlgGrid_GetWork(), nullptr);
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    int blocks = 0;
};

// A 3 x 2 field (rows v, columns h):
//   v0: earth 0, sand 1, water
//   v1: stone 2 fire, path 1, event 3
std::vector<GridCell> Field3x2() {
    // Each entry is height, kind, attribute, listed row by row. Cell (1, 0) is entry 1 * 3 + 0 =
    // 3, which is {2, 3, 1}: height 2, kind 3, attribute 1.
    return {{0, 1, 0}, {1, 2, 0}, {0, 5, 5}, {2, 3, 1}, {1, 10, 0}, {3, 12, 0}};
}

TEST_F(Grid, DataIsReadColumnByColumnIntoCellsAndNeighbourSteps) {
    HeapBytes f(mk::GridFile(3, 2, Field3x2()));
    MapGridInitMain(f.data, f.size);
    EXPECT_EQ(SlgGrid_GetNumsH(), 3);
    EXPECT_EQ(SlgGrid_GetNumsV(), 2);
    struct Case {
        int v, h, kind, height, attr;
        int step[4];   // north, south, west, east
    } cases[] = {
        {0, 0, 1, 0, 0, {-100, 2, -100, 1}},
        {0, 1, 2, 1, 0, {-100, 0, -1, 4}},   // water to the east: 4 whatever the heights
        {0, 2, 5, 0, 5, {-100, 3, 1, -100}},
        {1, 0, 3, 2, 1, {-2, -100, -100, -1}},
        {1, 1, 10, 1, 0, {0, -100, 1, 2}},
        {1, 2, 12, 3, 0, {4, -100, -2, -100}},
    };
    // A step is the neighbour's height minus the cell's own: from (1, 1), height 1, west is 2 - 1
    // = 1 and east 3 - 1 = 2. A missing neighbour gives -100. Water overrides the heights, so
    // north of (1, 2) is 4 and not 0 - 3 = -3.
    for (const Case& c : cases) {
        const SLGGRID_POS p = P(c.v, c.h);
        EXPECT_EQ(SlgGrid_GetGridKind(&p), c.kind) << c.v << "," << c.h;
        EXPECT_EQ(SlgGrid_GetHeight(&p), c.height) << c.v << "," << c.h;
        ASSERT_NE(SlgGrid_GetGridAttributeInfo(&p), nullptr);
        EXPECT_EQ(SlgGrid_GetGridAttributeInfo(&p)->type, c.attr);
        EXPECT_EQ(SlgGrid_GetGridAttributeInfo(&p)->type_default, c.attr);
        for (int d = 0; d < 4; d++) EXPECT_EQ(SlgGrid_GetDirHeight(&p, d), c.step[d]) << c.v << "," << c.h << " d" << d;
    }
    const SLGGRID_POS p00 = P(0, 0), p02 = P(0, 2), p11 = P(1, 1), p12 = P(1, 2);
    // Directions run from 0 to 3. A number just outside that range must give the same -100 as a
    // missing neighbour.
    EXPECT_EQ(SlgGrid_GetDirHeight(&p00, 4), -100);
    EXPECT_EQ(SlgGrid_GetDirHeight(&p00, -1), -100);
    // Use checks by kind with grid data.
    EXPECT_EQ(SlgGrid_CheckUse(&p00), 1);
    EXPECT_EQ(SlgGrid_CheckUse(&p11), 0) << "path: cursor only";
    EXPECT_EQ(SlgGrid_CheckCursorMove(&p11), 1);
    EXPECT_EQ(SlgGrid_CheckCursorMoveOnly(&p11), 1);
    EXPECT_EQ(SlgGrid_CheckCursorMoveOnly(&p00), 0);
    EXPECT_EQ(SlgGrid_CheckUse(&p12), 0);
    EXPECT_EQ(SlgGrid_CheckCursorMove(&p12), 0) << "event cells hold no cursor";
    EXPECT_EQ(SlgGrid_CheckUseForEvent(&p12), 1);
    EXPECT_EQ(SlgGrid_IsSkyGrid(&p02), 1);
    EXPECT_EQ(SlgGrid_IsUnitEnter(0, &p02), 0) << "water needs a flier";
    // Nothing but the fake's answer for unit 0 changes between the two calls, so the different
    // result comes from the unit and not from the cell.
    fake.air_unit[0] = 1;
    EXPECT_EQ(SlgGrid_IsUnitEnter(0, &p02), 1);
    const SLGGRID_POS beyond = P(5, 5);
    EXPECT_EQ(SlgGrid_GetGridKind(&beyond), 0) << "cells the data does not cover stay empty";
    EXPECT_EQ(SlgGrid_CheckUseForEvent(&beyond), 0);
}

// The steps are worked out eight cells at a time: over grids of the arrays'
// full width and of widths that are no multiple of eight, every kind byte
// (negative ones too) and heights whose differences wrap, each step must be
// the one the cell's and its neighbour's kind and height give.
TEST_F(Grid, NeighbourStepsOfEveryCellFollowKindsAndHeights) {
    // The first size fills the arrays, 77 x 61 leaves 5 cells over after groups of eight in both
    // directions, and the last two are a single column and a single row.
    const std::pair<int, int> sizes[] = {{SLGGRID_NUM, SLGGRID_NUM}, {77, 61}, {1, 9}, {13, 1}};
    for (const auto& [w, h] : sizes) {
        std::vector<GridCell> cells;
        // The seed depends on the width alone, so a failing cell turns up again on every run. The
        // shift by 16 drops the low bits, which repeat after few steps in a generator of this
        // form.
        uint32_t seed = 12345u + static_cast<uint32_t>(w);
        auto next = [&seed] { return (seed = seed * 1103515245u + 12345u) >> 16; };
        for (int i = 0; i < w * h; i++) {
            const uint32_t r = next();
            // A multiple of 4 picks a kind from the whole byte range. For other values r % 12
            // can't be 0, 4 or 8, so those kinds, the empty one among them, come only from the
            // first branch.
            const int kind = r % 4 == 0 ? static_cast<int>(r >> 2) % 256 : static_cast<int>(r % 12);
            cells.push_back({static_cast<int>(next() % 256), kind, 0});
        }
        HeapBytes f(mk::GridFile(w, h, cells));
        MapGridInitMain(f.data, f.size);
        static const int dv[4] = {-1, 1, 0, 0}, dh[4] = {0, 0, -1, 1};
        for (int v = 0; v < h; v++) {
            for (int c = 0; c < w; c++) {
                const SLGGRID_POS p = P(v, c);
                for (int d = 0; d < 4; d++) {
                    // At the border this position lies off the loaded grid. Its kind then reads as
                    // empty, both outside the arrays and in the unused part inside them, and the
                    // expected step becomes -100.
                    const SLGGRID_POS n = P(v + dv[d], c + dh[d]);
                    const int kind = SlgGrid_GetGridKind(&n);
                    // The order of these choices matters: an empty neighbour comes first, a
                    // flier-only one hides the heights, and only then does the difference count.
                    // It wraps to s8: a neighbour at 200 beside a cell at 10 gives 190, which
                    // becomes 190 - 256 = -66.
                    const int want = kind == SLG_MAP_TYPE_NONE ? -100
                                     : SlgGrid_IsFlyUnitOnly(kind)
                                         ? 4
                                         : static_cast<s8>(SlgGrid_GetHeight(&n) - SlgGrid_GetHeight(&p));
                    ASSERT_EQ(SlgGrid_GetDirHeight(&p, d), want)
                        << w << "x" << h << " at " << v << "," << c << " d" << d;
                }
            }
        }
        // The next size needs a fresh grid, since cells left from a larger one could appear as
        // neighbours beyond the smaller one's edge.
        SlgGrid_Quit();
        SlgGrid_Init();
    }
}

TEST_F(Grid, PositionsOutsideTheArraysAnswerEmpty) {
    HeapBytes f(mk::GridFile(3, 2, Field3x2()));
    MapGridInitMain(f.data, f.size);
    for (SLGGRID_POS p : {P(-1, 0), P(0, -1), P(0, 80), P(80, 0), P(-128, -128)}) {
        EXPECT_EQ(SlgGrid_GetGridKind(&p), 0);
        EXPECT_EQ(SlgGrid_GetHeight(&p), 0);
        EXPECT_EQ(SlgGrid_GetDirHeight(&p, 1), -100);
        EXPECT_EQ(SlgGrid_GetGridAttributeInfo(&p), nullptr);
        EXPECT_EQ(SlgGrid_CheckCursorMove(&p), 0);
        SlgGrid_SetGridKind(&p, 7);   // writes nothing
    }
    const SLGGRID_POS p = P(0, 0);
    // Inside the arrays the write does take effect: the cell was earth, kind 1, and counts as sky
    // once its kind is 9.
    SlgGrid_SetGridKind(&p, 9);
    EXPECT_EQ(SlgGrid_IsSkyGrid(&p), 1);
}

TEST_F(Grid, WithoutDataEveryCellIsEarthAndUseFollowsTheMapCells) {
    fake.grid.Load(4, 3, {0, 0, 0, 0});
    fake.grid.Cell(1, 2)->use = 0;   // cell v = 3 - 1 - 2 = 0, h = 1
    // Null data selects the fallback: the sizes come from the map grid, while the kinds are filled
    // in for the whole arrays, also beyond those 4 x 3 cells.
    MapGridInitMain(nullptr, 0);
    EXPECT_EQ(SlgGrid_GetNumsH(), 4);
    EXPECT_EQ(SlgGrid_GetNumsV(), 3);
    const SLGGRID_POS far = P(79, 79), p00 = P(0, 0), p01 = P(0, 1), out = P(5, 5);
    EXPECT_EQ(SlgGrid_GetGridKind(&far), 1) << "all 6400 cells are earth";
    EXPECT_EQ(SlgGrid_CheckUse(&p00), 1);
    EXPECT_EQ(SlgGrid_CheckUse(&p01), 0) << "the map cell is not in use";
    // With grid data an earth cell answers 0 to this question. Here the kind doesn't decide, so
    // the same kind 1 answers 1.
    EXPECT_EQ(SlgGrid_CheckCursorMoveOnly(&p00), 1) << "every mode follows the map cell";
    EXPECT_EQ(SlgGrid_CheckUse(&out), 0) << "no map cell";
    EXPECT_EQ(SlgGrid_GetCellInfo(&p01), nullptr);
    EXPECT_EQ(SlgGrid_GetDirHeight(&p00, SLG_DIR_SOUTH), 0);
    EXPECT_EQ(SlgGrid_GetDirHeight(&p00, SLG_DIR_NORTH), -100);
    const SLGGRID_POS edge = P(2, 3);
    EXPECT_EQ(SlgGrid_GetDirHeight(&edge, SLG_DIR_EAST), 0) << "beyond the map but inside the arrays: earth";
}

TEST_F(Grid, OversizeGridsAndRecordsPastTheDataAreCut) {
    // The header claims 200 x 200; only a 3 x 2 grid's records follow.
    HeapBytes big(mk::GridFile(3, 2, Field3x2(), 6, 200, 200));
    // Six records of 6 bytes follow the header, so reading has to stop at the size passed in and
    // not at the 200 x 200 the header claims.
    MapGridInitMain(big.data, big.size);
    EXPECT_EQ(SlgGrid_GetNumsH(), 80);
    EXPECT_EQ(SlgGrid_GetNumsV(), 80);

    // 2 x 82: each column's file rows 0 to 79 are kept (the map grid's rows),
    // read at the file's own column stride.
    std::vector<GridCell> tall(2 * 82, GridCell{0, 1, 0});
    // Heights of v % 7 make a shift by one row visible. Column 1 starts after the 82 records of
    // column 0; stepping only 80 records per column would start it two records early and read kind
    // 1 where 3 is expected.
    for (int v = 0; v < 82; v++) tall[static_cast<size_t>(v) * 2 + 1] = {v % 7, 3, 0};
    HeapBytes rows(mk::GridFile(2, 82, tall));
    MapGridInitMain(rows.data, rows.size);
    EXPECT_EQ(SlgGrid_GetNumsV(), 80);
    for (int z = 0; z < 80; z++) {
        // The file starts each column with its highest row, so file row z holds tall row 81 - z
        // and lands in grid row 79 - z. For z = 0, cell (79, 1) gets height 81 % 7 = 4. Tall rows
        // 0 and 1 are the ones dropped.
        const SLGGRID_POS left = P(79 - z, 0), right = P(79 - z, 1);
        EXPECT_EQ(SlgGrid_GetGridKind(&left), 1) << z;
        EXPECT_EQ(SlgGrid_GetGridKind(&right), 3) << z;
        EXPECT_EQ(SlgGrid_GetHeight(&right), (81 - z) % 7) << z;
    }

    // 3 x 2 with its last two records (column 2) cut off.
    std::vector<uint8_t> bytes = mk::GridFile(3, 2, Field3x2());
    bytes.resize(bytes.size() - 12);
    HeapBytes cut(bytes);
    MapGridInitMain(cut.data, cut.size);
    const SLGGRID_POS read = P(1, 1), lost = P(0, 2);
    EXPECT_EQ(SlgGrid_GetGridKind(&read), 10);
    EXPECT_EQ(SlgGrid_GetGridKind(&lost), 0);

    // A header alone, a negative stride.
    std::vector<uint8_t> head = mk::GridFile(3, 2, Field3x2());
    const s32 stride = -6;
    // The stride is the four-byte field at offset 20 of the header; memcpy writes it without
    // asking the byte vector for s32 alignment.
    std::memcpy(&head[20], &stride, 4);
    HeapBytes neg(head);
    // The previous load left kind 10 at this cell. Without a new grid, that old value could be
    // mistaken for a record read with the negative stride.
    SlgGrid_Quit();
    SlgGrid_Init();
    MapGridInitMain(neg.data, neg.size);
    EXPECT_EQ(SlgGrid_GetGridKind(&read), 0);
    // Ten bytes end before the stride field at offset 20. No look-up follows: the load merely has
    // to return and leave the memory count in TearDown balanced.
    HeapBytes tiny(std::vector<uint8_t>(10, 0xFF));
    MapGridInitMain(tiny.data, tiny.size);
}

TEST_F(Grid, SetUpReadsTheMapsGridEntryAndPlacesTheLattice) {
    DarInit();
    std::vector<unsigned char> dar;
    std::string error;
    ASSERT_TRUE(CdDarBuild({{900, 0, mk::GridFile(3, 2, Field3x2())}}, 0, dar, error)) << error;
    HeapBytes archive(dar);
    ASSERT_EQ(DarAddSize(archive.data, archive.size), 0);
    fake.grid.Load(3, 2, {-300, 0, 200, 0});
    // The fake map carries the address of archive entry 900, which is how SlgGrid_SetUp finds the
    // file without being handed a pointer. The archive must therefore be registered before this
    // line and its bytes kept alive.
    fake.grid.editer_data = DarDataAddress(900);
    SlgGrid_SetUp();
    const SLGGRID_POS p = P(1, 1);
    EXPECT_EQ(SlgGrid_GetGridKind(&p), 10);
    SLGGRID_POS off;
    zuFVec off_pos;
    // The lattice starts half a cell outside the map's origin: -300 - 50 = -350 and 200 + 50 =
    // 250, or -3.5 and 2.5 cells. Truncation gives -3 and 2, where rounding down would give -4 for
    // h.
    SlgGrid_GetMapOffsetPos(&off, &off_pos);
    EXPECT_EQ(off.h, -3);   // trunc(-350 * 0.01)
    EXPECT_EQ(off.v, 2);    // trunc(250 * 0.01)
    EXPECT_EQ(off_pos.x, 0.0f);
    EXPECT_EQ(SlgGrid_GetWork()->grid_area_filter_color, 0x00705020u);
    // The archive is taken out while its bytes still exist; the HeapBytes that owns them frees
    // them at the end of this scope.
    DarDel(archive.data);
    DarQuit();
}

TEST_F(Grid, WorldPositionsWithAndWithoutMapCells) {
    HeapBytes f(mk::GridFile(3, 2, Field3x2()));
    MapGridInitMain(f.data, f.size);
    // No map grid: the lattice formulas.
    const SLGGRID_POS p = P(1, 0);   // height level 2
    zuFVec w, c;
    // Rows run toward negative z, and up is negative y. Row 1 has its corner at z = -100, and the
    // centre lies half a cell further along both axes, at x = 0 + 50 and z = -100 - 50.
    SlgGrid_GetWorldPos(&w, &p);
    EXPECT_FLOAT_EQ(w.x, 0.0f);
    EXPECT_FLOAT_EQ(w.y, -52.5f);
    EXPECT_FLOAT_EQ(w.z, -100.0f);
    SlgGrid_GetCenterWorldPos(&c, &p);
    EXPECT_FLOAT_EQ(c.x, 50.0f);
    EXPECT_FLOAT_EQ(c.y, -52.5f) << "without a map cell the corner's height";
    EXPECT_FLOAT_EQ(c.z, -150.0f);
    zuFVec o;
    // One cell of offset on each axis moves the centre by 100 units: x = 50 + 100 and z = -150 -
    // 100.
    SlgGrid_GetCenterWorldPosOffset(&o, &p, 1, 1);
    EXPECT_FLOAT_EQ(o.x, 150.0f);
    EXPECT_FLOAT_EQ(o.z, -250.0f);
    SLGGRID_POS back;
    zuFVec q = {-50.0f, 0, 50.0f, 0};
    SlgGrid_GetGridPos(&back, &q);
    EXPECT_EQ(back.h, 0) << "truncation toward zero keeps the first column";
    EXPECT_EQ(back.v, 0);
    q = {250.0f, 0, -150.0f, 0};
    SlgGrid_GetGridPos(&back, &q);
    EXPECT_EQ(back.h, 2);
    EXPECT_EQ(back.v, 1);
    zuFVec square[4];
    EXPECT_EQ(SlgGrid_MakeSquarePosTable(square, &p), 0);

    // With a map grid: corner = vertex 2 lifted 2.5, centre 5 above flat ground.
    fake.grid.Load(3, 2, {-100, 0, -200, 0}, -40.0f);
    SlgGrid_GetWorldPos(&w, &p);   // map cell x = 0, z = 2 - 1 - 1 = 0
    EXPECT_FLOAT_EQ(w.x, -100.0f);
    EXPECT_FLOAT_EQ(w.y, -42.5f);
    EXPECT_FLOAT_EQ(w.z, -100.0f);
    SlgGrid_GetCenterWorldPos(&c, &p);
    EXPECT_FLOAT_EQ(c.x, -50.0f);
    EXPECT_FLOAT_EQ(c.y, -45.0f);
    EXPECT_FLOAT_EQ(c.z, -150.0f);
    // Half a cell before the map's start at x = -100 gives column -1, unlike the truncation
    // without a map grid. z = -150 is 50 past the start at -200, so map row 0 and v = 2 - 1 - 0 =
    // 1.
    q = {-150.0f, 0, -150.0f, 0};
    SlgGrid_GetGridPos(&back, &q);
    EXPECT_EQ(back.h, -1) << "before the grid's start: beyond the map";
    EXPECT_EQ(back.v, 1);
    // z = -250 falls into map row -1, so v = 2 - 1 + 1 = 2, one past the last row.
    q = {-50.0f, 0, -250.0f, 0};
    SlgGrid_GetGridPos(&back, &q);
    EXPECT_EQ(back.v, 2) << "row grid_num_z";
    fake.grid.Cell(0, 0)->is_reverse = 1;
    ASSERT_EQ(SlgGrid_MakeSquarePosTable(square, &p), 1);
    EXPECT_FLOAT_EQ(square[0].x, 0.0f) << "mirrored cells start at vertex 1";
    EXPECT_FLOAT_EQ(square[0].y, -42.5f);
    EXPECT_FLOAT_EQ(square[2].z, -100.0f);
}

TEST_F(Grid, DirectionsAndDistances) {
    struct Case {
        SLGGRID_POS s, t;
        int dir, strict, two_v, two_h, dist;
    } cases[] = {
        {P(5, 5), P(7, 7), SLG_DIR_SOUTH, -1, SLG_DIR_SOUTH, SLG_DIR_EAST, 4},
        {P(5, 5), P(5, 5), -1, -1, -1, -1, 0},
        {P(5, 5), P(4, 8), SLG_DIR_EAST, SLG_DIR_EAST, SLG_DIR_NORTH, SLG_DIR_EAST, 4},
        {P(5, 5), P(5, 2), SLG_DIR_WEST, SLG_DIR_WEST, -1, SLG_DIR_WEST, 3},
        {P(5, 5), P(2, 4), SLG_DIR_NORTH, SLG_DIR_NORTH, SLG_DIR_NORTH, SLG_DIR_WEST, 4},
    };
    // On a tie such as 2 down and 2 right, the plain look-up picks the vertical direction and the
    // strict one refuses with -1. The last argument of the two-way form names only an axis: asking
    // with SOUTH can answer NORTH, or -1 without a difference on that axis. Distance is the sum of
    // both differences, so 1 + 3 = 4.
    for (const Case& c : cases) {
        EXPECT_EQ(SlgGrid_GetPosDir(&c.s, &c.t), c.dir);
        EXPECT_EQ(SlgGrid_GetStrictPosDir(&c.s, &c.t), c.strict);
        EXPECT_EQ(SlgGrid_GetPosDir2Way(&c.s, &c.t, SLG_DIR_SOUTH), c.two_v);
        EXPECT_EQ(SlgGrid_GetPosDir2Way(&c.s, &c.t, SLG_DIR_EAST), c.two_h);
        EXPECT_EQ(SlgGrid_GetDist(&c.s, &c.t), c.dist);
    }
    const SLGGRID_POS b = P(3, 3);
    SLGGRID_POS d;
    EXPECT_EQ(SlgGrid_GetDirOffsetPos(&d, &b, SLG_DIR_WEST), 1);
    EXPECT_EQ(d.h, 2);
    // An unknown direction returns 0 but still fills the result, with the base position itself.
    EXPECT_EQ(SlgGrid_GetDirOffsetPos(&d, &b, 7), 0);
    EXPECT_EQ(d.v, 3);
    EXPECT_EQ(d.h, 3);
}

// A plain TEST without the fixture, so SlgGrid_Init has not run and the work pointer is null. The
// write and the quit at the end have to do nothing.
TEST(GridAbsent, LookupsAnswerEmptyWithoutAGridWork) {
    const SLGGRID_POS p = P(0, 0);
    EXPECT_EQ(SlgGrid_GetGridKind(&p), 0);
    EXPECT_EQ(SlgGrid_GetDirHeight(&p, 0), -100);
    EXPECT_EQ(SlgGrid_CheckUse(&p), 0);
    EXPECT_EQ(SlgGrid_GetNumsV(), 0);
    SlgGrid_SetGridKind(&p, 1);
    SlgGrid_Quit();
}

}  // namespace

namespace {

TEST(GridDebug, TheDevelopmentCopyIsReadFromTheHostByScenePrefix) {
    FakeReset();
    const std::string old_host = CdHostHostDir();
    const std::string dir = testing::TempDir() + "slg_grid_debug";
    std::filesystem::create_directories(dir + "/works/conv/slg/mapgrid");
    const std::vector<uint8_t> file = mk::GridFile(3, 2, Field3x2());
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the grid reads it.
    std::ofstream(dir + "/works/conv/slg/mapgrid/tslg001.meg", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    CdHostSetHostDir(dir);
    const int blocks = zuMemBlockCount();
    SlgGrid_MapGridInitForDebug(314);
    const SLGGRID_POS p = P(1, 1);
    EXPECT_EQ(SlgGrid_GetGridKind(&p), 10);
    EXPECT_EQ(SlgGrid_GetWork()->area_data, nullptr);
    SlgGrid_MapGridQuitForDebug();
    EXPECT_EQ(SlgGrid_GetWork(), nullptr);
    // No copy for map 315, none asked for with -1: the map grid alone.
    for (int id : {315, -1, 5000}) {
        SlgGrid_MapGridInitForDebug(id);
        EXPECT_EQ(SlgGrid_GetGridKind(&p), 1) << id;
        SlgGrid_MapGridQuitForDebug();
    }
    // Covers all four rounds above, the one that read a file and the three that found none.
    EXPECT_EQ(zuMemBlockCount(), blocks);
    CdHostSetHostDir(old_host);
    std::filesystem::remove_all(dir);
}

}  // namespace

namespace {

// Cells (x, 0) of 100 units from x = 0, vertices flat at y = 0.
//   0: two triangles split V1-V2: plane 0 at y 0 (x + z <= 100), plane 1 at -40
//   1: two triangles split V0-V3 (mirrored): plane 0 at 0 (x - 100 >= z), plane 1 at -70
//   2: one plane at -25 (mirrored flag set, plane 1 ignored)
//   3: a vertical plane 0
TEST_F(Grid, GroundHeightUnderAWorldPosition) {
    fake.grid.Load(4, 1, {0, 0, 0, 0}, 0.0f);
    // A plane is its normal and a distance, with normal * point + distance = 0. For {0, -1, 0,
    // -40} that is -y - 40 = 0, so y = -40. Cell 3's normal has no y part, so no height can be
    // worked out from it.
    auto cell = [](int x, bool tri, bool rev, zuFVec p0, zuFVec p1) {
        CellInfo* c = fake.grid.Cell(x, 0);
        c->is_triangle = tri;
        c->is_reverse = rev;
        fake.grid.planes[x] = {p0, p1};
    };
    cell(0, true, false, {0, -1, 0, 0}, {0, -1, 0, -40});
    cell(1, true, true, {0, -1, 0, 0}, {0, -1, 0, -70});
    cell(2, false, true, {0, -1, 0, -25}, {0, -1, 0, -99});
    cell(3, false, false, {1, 0, 0, -350}, {0, -1, 0, 0});
    const struct {
        const char* what;
        float x, z, y;
    } cases[] = {
        {"first triangle", 20, 20, 0},
        {"second triangle", 80, 80, -40},
        {"on the shared edge: plane 0", 50, 50, 0},
        {"just past the shared edge", 50.5f, 50.5f, -40},
        {"mirrored, first triangle", 180, 20, 0},
        {"mirrored, second triangle", 120, 80, -70},
        {"flat cell, any corner order", 210, 90, -25},
        {"off the map: the last answer", -50, 50, -25},
        {"a vertical plane: the last answer", 350, 50, -25},
        {"far off the map", 1e30f, 1e30f, -25},
    };
    // The order of the cases matters: the last three expect -25 because the flat cell just before
    // them gave it. A case with another height put in between would change their answers.
    for (const auto& c : cases) {
        const zuFVec pos = {c.x, -1000.0f, c.z, 1};
        EXPECT_FLOAT_EQ(SlgGrid_GetHeightFromPos(&pos), c.y) << c.what;
    }
}

TEST(GridPointIn, TrianglesAndQuadsIncludeTheirEdges) {
    // The triangle is the first three corners, the half where x >= z. So (10, 10) lies on its long
    // edge and counts, while (30, 60) is in the quad only.
    const zuFVec sq[4] = {{0, 0, 0, 0}, {100, 0, 0, 0}, {100, 0, 100, 0}, {0, 0, 100, 0}};
    const struct {
        float x, z;
        int tri, quad;
    } cases[] = {{10, 10, 1, 1}, {60, 30, 1, 1}, {30, 60, 0, 1}, {100, 50, 1, 1}, {150, 50, 0, 0}, {-1, 50, 0, 0}};
    for (const auto& c : cases) {
        const zuFVec p = {c.x, 0, c.z, 0};
        EXPECT_EQ(is_point_in_triangle(sq, &p), c.tri) << c.x << "," << c.z;
        EXPECT_EQ(is_point_in_quad(sq, &p), c.quad) << c.x << "," << c.z;
    }
}

}  // namespace
