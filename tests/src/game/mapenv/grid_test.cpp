// The map grid: cells by index and by position, planes of flat and split
// cells, and files whose cells or buffers do not fit refused at bind.
#include <cmath>

#include "env_fixture.h"
#include "src/game/g_map_grid.h"

using namespace mk;

namespace {

// Grids are bound as archive entries and not as heap copies, since bind measures cells and buffers
// against the size of the entry.
class MapGrid : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        DarInit();
    }
    void TearDown() override {
        gMapGridRelease();
        archive.reset();
        DarQuit();
    }
    void Bind(const GridDesc& d) { Bind(BuildGrid(d)); }
    void Bind(const Bytes& b) {
        // The old grid goes first: its cells lie inside the archive's memory, which the reset
        // frees.
        gMapGridRelease();
        archive.reset();
        archive = envtest::Entry(700, b, &data);
        gMapGridBindBinary(data);
    }
    std::unique_ptr<envtest::Archive> archive;
    void* data = nullptr;
};

// Cells are 10 wide, and the two lookups differ outside the grid. The cell lookup truncates toward
// zero, so x -5 still finds column 0 while -10 and 40 find none. The world lookup does not check
// the range: 40 gives column 4 of a grid with columns 0 to 3. Below zero it takes one off the
// truncated quotient, so -5 gives -1 and -10 gives -2.
TEST_F(MapGrid, PositionsToCellsAtTheGridsEdges) {
    GridDesc d;
    d.nx = 4;
    d.nz = 3;
    d.corner_y = [](int ix, int iz) { return -static_cast<float>(ix * 10 + iz); };
    Bind(d);
    struct Case {
        float x;
        int from_pos;    // column from gMapGridGetCellInfoFromPos, -1 null
        int world;       // column from gMapGridGetPosFromWorldPos
    } cases[] = {{25.0f, 2, 2}, {0.0f, 0, 0}, {-5.0f, 0, -1}, {-10.0f, -1, -2}, {39.9f, 3, 3}, {40.0f, -1, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        zuFVec p = {c.x, 0.0f, 5.0f, 1.0f};
        CellInfo* cell = gMapGridGetCellInfoFromPos(&p);
        if (c.from_pos < 0) EXPECT_EQ(cell, nullptr);
        else EXPECT_EQ(cell, gMapGridGetCellInfo(c.from_pos, 0));
        // Start values no case expects, so a call that writes nothing is noticed.
        int ix = 99, iz = 99;
        EXPECT_EQ(gMapGridGetPosFromWorldPos(&p, &ix, &iz), 1);
        EXPECT_EQ(ix, c.world);
        EXPECT_EQ(iz, 0);
    }
}

TEST_F(MapGrid, CellsAreRecordsColumnByColumn) {
    GridDesc d;
    d.nx = 3;
    d.nz = 4;
    Bind(d);
    EXPECT_EQ(gMapGridGetGridNumX(), 3);
    EXPECT_EQ(gMapGridGetGridNumZ(), 4);
    unsigned char* top = static_cast<unsigned char*>(data);
    // Records of 32 bytes follow a 48-byte head, with z running fastest: cell (2, 3) is record 2 *
    // 4 + 3 = 11, the last of 12.
    EXPECT_EQ(reinterpret_cast<unsigned char*>(gMapGridGetCellInfo(2, 3)), top + 48 + 11 * 32) << "the last record";
    EXPECT_EQ(gMapGridGetCellInfo(2, 3)->id, 11);
    EXPECT_EQ(gMapGridGetCellInfo(3, 0), nullptr);
    EXPECT_EQ(gMapGridGetCellInfo(0, 4), nullptr);
    EXPECT_EQ(gMapGridGetCellInfo(-1, 0), nullptr);

    zuFVec pos = {7.0f, 7.0f, 7.0f, 7.0f};
    // The position is the cell's low corner, column 1 and row 2 times 10. The 7s set before show
    // which fields are written.
    gMapGridGetPosition(&pos, 1, 2);
    EXPECT_EQ(pos.x, 10.0f);
    EXPECT_EQ(pos.z, 20.0f);
    EXPECT_EQ(pos.w, 1.0f);
    gMapGridGetPosition(&pos, 3, 0);
    EXPECT_EQ(pos.x, 10.0f) << "a cell outside leaves the position";
    EXPECT_EQ(gMapGridIsValidData(), 1);
}

// Up is negative y, so a flat floor at height 0 has normal y -1 and plane distance 0, and a corner
// at -8 is raised. Only a split cell has two planes.
TEST_F(MapGrid, PlanesOfFlatAndSplitCells) {
    GridDesc d;
    d.nx = 2;
    d.corner_y = [](int ix, int iz) { return ix == 2 && iz == 1 ? -8.0f : 0.0f; };   // V3 of cell 1 raised
    d.split = [](int ix, int) { return ix == 1; };
    Bind(d);
    zuFVec planes[2], v[4], n[2];
    CellInfo* flat = gMapGridGetCellInfo(0, 0);
    EXPECT_EQ(gMapGridCellGetPlanes(flat, planes), 1);
    EXPECT_FLOAT_EQ(planes[0].y, -1.0f);
    EXPECT_FLOAT_EQ(planes[0].w, 0.0f);

    CellInfo* split = gMapGridGetCellInfo(1, 0);
    ASSERT_EQ(gMapGridCellGetPlanes(split, planes), 2);
    gMapGridCellGetVertices(split, v);
    gMapGridCellGetNormals(split, n);
    EXPECT_FLOAT_EQ(v[3].y, -8.0f);
    for (int p = 0; p < 2; p++) EXPECT_FLOAT_EQ(planes[p].y, n[p].y);
    auto dist = [](const zuFVec& pl, const zuFVec& q) { return pl.x * q.x + pl.y * q.y + pl.z * q.z + pl.w; };
    EXPECT_NEAR(dist(planes[0], v[0]), 0.0f, 1e-4f);
    EXPECT_NEAR(dist(planes[1], v[3]), 0.0f, 1e-4f) << "plane 1 passes through V3";
    // Plane 1 holds V3, so a distance above 1 here rules out the same plane being returned twice.
    EXPECT_GT(std::fabs(dist(planes[0], v[3])), 1.0f) << "the two planes differ";
}

// With no grid the counts are 0, lookups fail and an output position keeps its old values. Binding
// null is accepted and leaves the grid empty.
TEST_F(MapGrid, UnboundAnswersNothing) {
    zuFVec p = {5.0f, 0.0f, 5.0f, 1.0f}, keep = {1.0f, 2.0f, 3.0f, 4.0f};
    int ix = 5, iz = 5;
    EXPECT_EQ(gMapGridGetGridNumX(), 0);
    EXPECT_EQ(gMapGridGetCellInfoFromPos(&p), nullptr);
    EXPECT_EQ(gMapGridGetPosFromWorldPos(&p, &ix, &iz), 0);
    gMapGridGetStartPosition(&keep);
    EXPECT_EQ(keep.x, 1.0f);
    gMapGridBindBinary(nullptr);
    EXPECT_EQ(gMapGridGetGridNumX(), 0);
}

TEST_F(MapGrid, DamagedFilesAreRefusedAtBind) {
    GridDesc d;
    d.nx = 2;
    d.nz = 2;
    d.split = [](int, int) { return true; };
    const Bytes good = BuildGrid(d);
    // Takes the file by value, so each case damages its own copy and good stays intact for the
    // last bind.
    auto head = [&](Bytes b, auto change) {
        CellHeader h;
        std::memcpy(&h, b.data(), sizeof h);
        change(h);
        std::memcpy(b.data(), &h, sizeof h);
        return b;
    };
    auto cell = [&](Bytes b, auto change) {
        // The damage goes into the second record, after the 48-byte head and one 32-byte cell, so
        // a check that stops at the first cell would miss it.
        if (b.size() < 48 + 32 + sizeof(CellInfo)) return b;
        CellInfo c;
        std::memcpy(&c, &b[48 + 32], sizeof c);
        change(c);
        std::memcpy(&b[48 + 32], &c, sizeof c);
        return b;
    };
    Bytes cut = good;
    cut.resize(good.size() - 16);   // the last normal outside the entry
    // The bad indexes are the first ones out of range: 2 by 2 cells share 3 * 3 = 9 corners, so
    // vertex 9 is one too many, and four split cells with two normals each have 8, so normal 8 is
    // too. A z count of 200 asks for 400 records, or 12800 bytes.
    struct Case {
        const char* what;
        Bytes file;
    } cases[] = {
        {"vertex index past the vertex buffer", cell(good, [](CellInfo& c) { c.vertices[2] = 9; })},
        {"normal index of a split cell past the buffer", cell(good, [](CellInfo& c) { c.normals[1] = 8; })},
        {"more cells than the file", head(good, [](CellHeader& h) { h.z_grid_num = 200; })},
        {"negative count", head(good, [](CellHeader& h) { h.x_grid_num = -1; })},
        {"buffers out of order", head(good, [](CellHeader& h) { h.normal_buffer_offset = h.vertex_buffer_offset - 16; })},
        {"file cut short", cut},
        {"header only", Bytes(good.begin(), good.begin() + 40)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bind(c.file);
        EXPECT_EQ(gMapGridGetGridNumX(), 0);
        EXPECT_EQ(gMapGridGetCellInfo(0, 0), nullptr);
        gMapGridRelease();
    }
    // Shows that the refusals came from the damage and that none of them blocks a later bind.
    Bind(good);
    EXPECT_EQ(gMapGridGetGridNumX(), 2);
}

// The editor pointer is stored without a grid being bound, and release clears it as well.
TEST_F(MapGrid, EditorDataIsKeptUntilRelease) {
    int editor = 0;
    gMapGridBindEditerData(&editor);
    EXPECT_EQ(gMapGridGetEditerData(), &editor);
    gMapGridRelease();
    EXPECT_EQ(gMapGridGetEditerData(), nullptr);
}

TEST_F(MapGrid, VerticesFromIndexArraysWithStride) {
    GridDesc d;
    d.nx = 2;
    d.nz = 1;
    Bind(d);
    // Groups of two indexes, each group followed by one skipped index.
    unsigned short idx[6] = {0, 5, 99, 1, 4, 99};
    zuFVec v[4];
    // Corners are numbered column by column, two to a column here: index 0 is (0, 0), 5 is (20,
    // 10), 1 is (0, 10) and 4 is (20, 0). The 99s lie outside the six corners, so reading one
    // would show.
    gMapGridGetVerticesFromIndexArray_Stride(v, idx, 4, 2, 2);
    EXPECT_EQ(v[0].x, 0.0f);
    EXPECT_EQ(v[1].x, 20.0f);
    EXPECT_EQ(v[2].z, 10.0f);
    EXPECT_EQ(v[3].x, 20.0f);
    EXPECT_EQ(v[3].z, 0.0f);
}

}  // namespace
