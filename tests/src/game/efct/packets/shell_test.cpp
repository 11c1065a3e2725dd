/*
 * Drives the shell, sphere belt and plate packet builders with small hand-built inputs and checks
 * the GS register writes that come out: how many there are, which registers they hit and where the
 * vertices land on screen. Shells, Sphere and Plates hold input with working defaults; a test
 * overrides some entries, calls Run, and reads the result's writes, triangle count and stack
 * depths, with VerticesOf grouping the writes by vertex. The older and newer builders are fed the
 * same data, so one set of expectations can cover both. EfctPacketHalfMax is state shared between
 * runs, so a test that measures it sets it to zero first.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_key.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float HALF_PI = 1.57079637f;
// Shell i gets TAG + i, so the last TEX0_1 value shows which particle was written last.
constexpr u64 TAG = 0x5678u;

using EfctShells = EfctPacketTest;

// Old takes a normal per shell and runs on a main memory packet. New and Scaled take a ready
// matrix instead and run on a scratchpad packet; Scaled also takes a scale per shell.
enum class Form { Old, New, Scaled };

// n shells at depth Z around the local Y axis (identity frames).
struct Shells {
    // The arrays have n + 1 entries, so they are not empty even for n = 0. normal points into
    // normalStore, so normalStore must not grow after construction, and a copied Shells would
    // still point into the one it was copied from.
    std::vector<zuFVec> normalStore, pos, st, scale;
    std::vector<zuFVec*> normal;
    std::vector<zuMat> mats;
    std::vector<float> radius, upper, lower, sheeta, divide;
    std::vector<zuSVec> crop;
    std::vector<u32> rgba;
    std::vector<u64> tex;
    int w = 4, h = 2, top = 0, bottom = 0, ymode = 0;
    bool useDivide = false;

    // normalStore gets its full size before the loop takes addresses in it; growing it inside the
    // loop could move the elements and leave the earlier pointers dangling.
    explicit Shells(int n) {
        normalStore.assign(n + 1, zuFVec{0.0f, 1.0f, 0.0f, 0.0f});
        for (int i = 0; i <= n; i++) {
            normal.push_back(&normalStore[i]);
            pos.push_back({static_cast<float>(i) * 10.0f, 0.0f, Z, 1.0f});
            st.push_back({0.0f, 0.0f, 1.0f, 1.0f});
            scale.push_back({1.0f, 1.0f, 1.0f, 0.0f});
            mats.push_back(zu_unit_matrix);
            radius.push_back(50.0f);
            lower.push_back(0.5f);
            upper.push_back(2.5f);
            sheeta.push_back(0.0f);
            divide.push_back(360.0f);
            crop.push_back({0, 0, 63, 63});
            rgba.push_back(0x80402010u);
            tex.push_back(TAG + static_cast<u64>(i));
        }
    }

    // n is passed on as given and may be smaller than the count the arrays were built for, but
    // must not exceed their size. Old reads the normals and the other two read mats, so a test
    // that tilts a shell has to change both.
    EfctPacketResult Run(Form f, u32 n) {
        // A null divide leaves the shell a full ring; the array holds an angle in degrees per
        // shell.
        const float* div = useDivide ? divide.data() : nullptr;
        if (f == Form::Old) {
            return EfctPacketRun(
                EfctPacketKind::MainMemory,
                [&](EfctGifPacket* pk) {
                    EfctSphericalSonicPacketSet(pk, normal.data(), pos.data(), radius.data(), upper.data(),
                                                lower.data(), sheeta.data(), st.data(), crop.data(), rgba.data(), n,
                                                w, h, tex.data(), 1, top, bottom, 1, 1, ymode, div);
                },
                true);
        }
        return EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* pk) {
            if (f == Form::New)
                EfctSphericalSonicPacketSetNew(pk, mats.data(), pos.data(), radius.data(), upper.data(), lower.data(),
                                               sheeta.data(), st.data(), crop.data(), rgba.data(), n, w, h,
                                               tex.data(), 1, top, bottom, 1, 1, ymode, div);
            else
                EfctScaledSphericalSonicPacketSetNew(pk, mats.data(), pos.data(), radius.data(), upper.data(),
                                                     lower.data(), sheeta.data(), st.data(), crop.data(), rgba.data(),
                                                     n, w, h, tex.data(), 1, top, bottom, 1, 1, ymode, div,
                                                     scale.data());
        });
    }
};

// Allows 2 units of difference on each axis. GS coordinates have 4 fraction bits, so that is 1/8
// of a pixel. The expected value is cut to 16 bits, the width of the register's X and Y fields.
void ExpectNear(uint64_t xyz, const EfctKernelVertex& want) {
    EXPECT_LE(std::abs(XOf(xyz) - (want.x & 0xFFFF)), 2);
    EXPECT_LE(std::abs(YOf(xyz) - (want.y & 0xFFFF)), 2);
}

// ---- spherical shells ------------------------------------------------------------

TEST_F(EfctShells, ShellWritesAndPrimitivesPerForm) {
    struct Case {
        u32 n;
        int w, h;
    };
    // Old: TEX1_1 per call, TEX0_1 and CLAMP_1 per particle, PRIM and six
    // writes a column per row. New: PRIM, CLAMP_1, TEX0_1 per particle and
    // six writes a column. No rows without particles, rows or columns.
    const Case cases[] = {{0, 4, 2}, {2, 4, 0}, {2, 0, 2}, {2, 4, -1}, {2, 4, 2}, {1, 7, 3}};
    // Worked through for n 2, w 4, h 2: a row is 6 * 5 = 30 writes, so Old gives 1 + 2 * (2 + 2 *
    // 31) = 129 and the New forms 2 * (3 + 2 * 30) = 126, with 2 * 2 * 2 * 4 = 32 triangles in
    // either case.
    for (const Case& c : cases) {
        for (Form f : {Form::Old, Form::New, Form::Scaled}) {
            SCOPED_TRACE(testing::Message() << "n " << c.n << " w " << c.w << " h " << c.h << " form "
                                            << static_cast<int>(f));
            Shells s(static_cast<int>(c.n));
            s.w = c.w;
            s.h = c.h;
            const EfctPacketResult r = s.Run(f, c.n);
            // Decided before the casts to size_t: h = -1 would turn into a huge count, and w = 0
            // would still give 6 writes for a lone column.
            const bool rows = c.w >= 1 && c.h >= 1;
            const size_t perRow = rows ? 6u * static_cast<size_t>(c.w + 1) : 0u;
            const size_t h = rows ? static_cast<size_t>(c.h) : 0u;
            const size_t want = f == Form::Old ? 1 + c.n * (2 + h * (1 + perRow)) : c.n * (3 + h * perRow);
            EXPECT_EQ(r.writes.size(), want);
            EXPECT_EQ(r.prims, c.n * h * 2 * (rows ? static_cast<size_t>(c.w) : 0u));
            EXPECT_EQ(r.depthAfter, r.depthBefore);
            // Without particles there is no TEX0_1 write, and back() on an empty vector is
            // undefined.
            if (c.n > 0) {
                EXPECT_EQ(r.Values(GS_TEX0_1).back(), TAG + c.n - 1);
            }
        }
    }
}

TEST_F(EfctShells, NewHeadersOfShellsWithoutRowsStayInsideAHalf) {
    // 400 quadwords of headers: the half must move out on the way.
    Shells s(100);
    s.h = 0;
    // Both forms run before the maximum is read, so the bounds below cover the larger of the two.
    // The lower bound shows that the headers were really gathered in a half, the upper one that
    // they never ran past its 256 quadwords.
    EfctPacketHalfMax() = 0;
    for (Form f : {Form::New, Form::Scaled}) EXPECT_EQ(s.Run(f, 100).writes.size(), 300u);
    EXPECT_GE(EfctPacketHalfMax(), 128);
    EXPECT_LE(EfctPacketHalfMax(), 256);
}

// Two properties per form: a full ring ends exactly where it began, and a 180 degree divide
// narrows the shell without changing how far ymode 1 lowers it.
TEST_F(EfctShells, RingClosesOnItsFirstColumnAndHalfTurnsHalveRadiusNotDrop) {
    for (Form f : {Form::Old, Form::New, Form::Scaled}) {
        SCOPED_TRACE(static_cast<int>(f));
        Shells s(1);
        s.w = 5;
        s.h = 1;
        s.top = s.bottom = 1;
        s.st[0] = {0.1f, 0.2f, 0.7f, 0.9f};
        // Without a divide the closing column repeats the first one's place,
        // with S at st.z; both edges of the one row fade.
        EfctPacketResult r = s.Run(f, 1);
        std::vector<PacketVertex> v = VerticesOf(r);
        // Five segments need six columns of two vertices, so 10 and 11 are the closing column. The
        // 48-bit mask compares X, Y and the low 16 bits of Z exactly, since a rounding difference
        // here would open a seam.
        ASSERT_EQ(v.size(), 12u);
        EXPECT_EQ(v[10].xyz & 0xFFFFFFFFFFFFull, v[0].xyz & 0xFFFFFFFFFFFFull);
        EXPECT_EQ(v[11].xyz & 0xFFFFFFFFFFFFull, v[1].xyz & 0xFFFFFFFFFFFFull);
        // The stored S and T are already multiplied by Q, so the expected values are scaled by the
        // vertex's own Q before the exact comparison.
        EXPECT_EQ(v[10].st, GsStValue(0.7f * QOf(v[10].rgbaq), 0.2f * QOf(v[10].rgbaq)));
        // With top and bottom both set, a single row has no unfaded edge: 0x80402010 keeps its
        // colour and loses its alpha on all 12 vertices.
        for (const PacketVertex& x : v) EXPECT_EQ(x.rgbaq & 0xFFFFFFFFu, 0x00402010u);

        // 180 degrees: radius and azimuth step halved, the drop the full radius.
        s.top = s.bottom = 0;
        s.w = 4;
        s.useDivide = true;
        s.divide[0] = 180.0f;
        s.ymode = 1;
        s.radius[0] = 100.0f;
        s.lower[0] = HALF_PI;
        s.upper[0] = HALF_PI + 0.5f;
        r = s.Run(f, 1);
        v = VerticesOf(r);
        ASSERT_EQ(v.size(), 10u);
        // The even vertices lie on the lower edge, at polar angle π/2. Radius 100 is halved to 50,
        // and the azimuth step of 90 degrees for 4 segments to 45, so columns 0, 2 and 4 sit at 0,
        // 90 and 180 degrees: z + 50, x + 50 and z - 50. All have y = -100, the unhalved radius.
        ExpectNear(v[0].xyz, Proj({0.0f, -100.0f, Z + 50.0f, 1.0f}));
        ExpectNear(v[4].xyz, Proj({50.0f, -100.0f, Z, 1.0f}));
        ExpectNear(v[8].xyz, Proj({0.0f, -100.0f, Z - 50.0f, 1.0f}));
    }
}

// 35 segments give 36 columns, one more than fits a batch, so this is the smallest row that has to
// be split.
TEST_F(EfctShells, NewRowsOf36ColumnsGoAs35And1WithTheFirstColumnNeverKicked) {
    Shells s(2);
    s.w = 35;
    s.h = 2;
    EfctPacketHalfMax() = 0;
    const EfctPacketResult r = s.Run(Form::New, 2);
    const std::vector<PacketVertex> v = VerticesOf(r);
    ASSERT_EQ(v.size(), 2u * 2u * 72u);
    // PRIM is written once per shell here, so the GS sees the rows of a shell as one strip. XYZ3
    // queues a vertex without drawing, and using it for a row's first two vertices stops triangles
    // from stretching between the end of one row and the start of the next.
    for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(v[i].reg, i % 72 < 2 ? GS_XYZ3 : GS_XYZ2) << i;
    // The strip runs on across the batch boundary: no triangle lost.
    EXPECT_EQ(r.prims, 2u * 2u * 70u);
    EXPECT_EQ(r.Values(GS_PRIM).size(), 2u);
    EXPECT_GT(EfctPacketHalfMax(), 200);
    EXPECT_LE(EfctPacketHalfMax(), 256);

    // The old form starts every row with PRIM and an inside predecessor.
    const std::vector<PacketVertex> o = VerticesOf(s.Run(Form::Old, 2));
    // Both forms emit vertices in the same order, so they can be compared index by index. Old may
    // kick the first column because the PRIM before each row empties the vertex queue.
    ASSERT_EQ(o.size(), v.size());
    for (size_t i = 0; i < o.size(); i++) {
        EXPECT_EQ(o[i].reg, GS_XYZ2) << i;
        ExpectNear(o[i].xyz, EfctKernelVertex{XOf(v[i].xyz), YOf(v[i].xyz), 0, 0.0f});
    }
}

TEST_F(EfctShells, AVertexOutsideTheGuardHidesTheTrianglesBesideIt) {
    // The New forms clip with the effect pass's compact transform.
    EfctControlWorkGetWork()->flg = EFCT_CONTROL_RENDER | EFCT_CONTROL_SLG;
    // The flags matter during this call, which sets up the transform the New form clips with. They
    // are cleared straight after, before any packet is built.
    EfctControlWorkRender();
    EfctControlWorkGetWork()->flg = 0;
    // A thin equator band facing the camera (polar axis along view z) whose
    // column at azimuth π/2 alone pokes past the guard band's side.
    Shells s(1);
    s.w = 8;
    s.h = 1;
    s.lower[0] = HALF_PI - 0.01f;
    s.upper[0] = HALF_PI + 0.01f;
    s.radius[0] = 100.0f;
    s.normalStore[0] = {0.0f, 0.0f, 1.0f, 0.0f};
    // Old works from the normal and New from the matrix, so the matrix is derived from the same
    // normal to keep both on one frame.
    EfctNormalToMatrix(s.normal[0], &s.mats[0]);
    // The column at azimuth π/2 lies along the frame's X axis, which may point left or right on
    // screen; the sign moves the shell towards the side that column is on.
    const float side = s.mats[0].m[0][0] > 0.0f ? 1.0f : -1.0f;
    // The centre is 85 short of the guard and the radius is 100, so column 2 ends 15 beyond it.
    // Columns 1 and 3 reach 100 * sin 45° = 70.7 and stay about 14 inside.
    s.pos[0] = {side * (GuardX(Z) - 85.0f), 0.0f, Z, 1.0f};
    for (Form f : {Form::Old, Form::New}) {
        SCOPED_TRACE(static_cast<int>(f));
        const std::vector<PacketVertex> v = VerticesOf(s.Run(f, 1));
        ASSERT_EQ(v.size(), 18u);
        // Column 2 and the column after it go without a kick, and nothing
        // else does past the first column.
        for (int c = 0; c < 9; c++) {
            // A strip's triangles at column c use columns c - 1 and c. Column 2 outside therefore
            // also spoils the triangles that end at column 3, while column 4 draws again. Column 0
            // is unkicked in New for the row start alone.
            const bool hidden = c == 2 || c == 3 || (f == Form::New && c == 0);
            EXPECT_EQ(v[2 * c].reg, hidden ? GS_XYZ3 : GS_XYZ2) << c;
            EXPECT_EQ(v[2 * c + 1].reg, v[2 * c].reg) << c;
        }
    }
}

// ---- sphere belts ----------------------------------------------------------------

struct Sphere {
    zuMat m = zu_unit_matrix;
    zuFVec st{0.0f, 0.0f, 1.0f, 1.0f};
    zuSVec crop{0, 0, 31, 31};
    int tex = 1, uMode = 0, vMode = 0;
    float s = 0.0f, l = 3.14159274f;

    EfctPacketResult Run(int belts, int segs) {
        // The centre is written again on each run, so a test can change the other rows of m but
        // not the position.
        m.v[3] = {0.0f, 0.0f, Z, 1.0f};
        return EfctPacketRun(
            EfctPacketKind::MainMemory,
            [&](EfctGifPacket* pk) {
                EfctSpherePacketSet1(pk, &m, 100.0f, s, l, tex, TAG, 3, &st, &crop, uMode, vMode, 0.5f, 0.5f,
                                     0x80808080u, 1, belts, segs);
            },
            true);
    }
};

TEST_F(EfctShells, SphereBeltsCountsAndDegenerateBelts) {
    Sphere sp;
    // No belts: the texture state only.
    EfctPacketResult r = sp.Run(0, 8);
    EXPECT_EQ(r.Regs(), (std::vector<int>{GS_TEX1_1, GS_TEX0_1, GS_CLAMP_1}));
    EXPECT_EQ(sp.Run(-2, 8).writes.size(), 3u);
    // No segments: each belt is PRIM and the closing column alone at S st.z.
    sp.st = {0.25f, 0.0f, 0.75f, 1.0f};
    r = sp.Run(2, 0);
    // Per belt one PRIM and the six writes of a single column: 3 + 2 * 7 = 17 in all. Two vertices
    // cannot form a triangle, hence no primitives.
    EXPECT_EQ(r.writes.size(), 3u + 2u * 7u);
    EXPECT_EQ(r.prims, 0u);
    for (const PacketVertex& v : VerticesOf(r)) EXPECT_FLOAT_EQ(SOf(v.st) / QOf(v.rgbaq), 0.75f);
    // Any nonzero texture flag is TME 1; the written count is
    // 3 + b·(1 + 6(s + 1)).
    sp.tex = 2;
    // With 4 belts of 8 segments the count is 3 + 4 * 55 = 223. PRIM 0x5C has the texture bit, bit
    // 4, set and the fog bit, bit 5, clear; a flag of 2 shifted in unreduced would have set fog
    // instead.
    r = sp.Run(4, 8);
    EXPECT_EQ(r.writes.size(), 3u + 4u * (1u + 6u * 9u));
    EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>(4, 0x5C));
}

TEST_F(EfctShells, FullSphereMeetsAtItsPolesAndMasksItsClampFields) {
    Sphere sp;
    // Out-of-range inputs must not spill into neighbouring fields. Each crop value is cut to 10
    // bits, so -1 becomes 0x3FF and -3 becomes 0x3FD, and the wrap modes to 2 bits, so 6 becomes
    // 2. Two modes and four limits fill 2 * 2 + 4 * 10 = 44 bits, which is the bound checked at
    // the end.
    sp.crop = {-1, 2, 1023, -3};
    sp.uMode = 6;
    sp.vMode = 3;
    const EfctPacketResult r = sp.Run(4, 8);
    const std::vector<PacketVertex> v = VerticesOf(r);
    ASSERT_EQ(v.size(), 4u * 18u);
    // The first belt's lower edge and the last belt's upper edge are the poles.
    for (int c = 1; c < 9; c++) {
        EXPECT_EQ(v[2 * c].xyz, v[0].xyz) << c;
        EXPECT_EQ(v[54 + 2 * c + 1].xyz, v[55].xyz) << c;
    }
    ExpectNear(v[0].xyz, Proj({0.0f, 100.0f, Z, 1.0f}));
    ExpectNear(v[55].xyz, Proj({0.0f, -100.0f, Z, 1.0f}));
    EXPECT_EQ(r.Values(GS_CLAMP_1), (std::vector<uint64_t>{GsClampValue(2, 3, 0x3FF, 1023, 2, 0x3FD)}));
    EXPECT_LT(r.Values(GS_CLAMP_1)[0], 1ull << 44);
}

// ---- plates ----------------------------------------------------------------------

struct Plates {
    // As in Shells, there is one spare entry per array and normal points into normalStore, which
    // must keep its size.
    std::vector<zuFVec> normalStore, pos, st, right;
    std::vector<zuFVec*> normal;
    std::vector<float> width, height, radius, amp, dir, sheeta;
    std::vector<zuSVec> crop;
    std::vector<u32> rgba;
    std::vector<u64> tex;
    PlatePacketWork w{};
    int heapChange = 0;   // engine-heap blocks left by the last call

    Plates(int n, int ws, int hs) {
        // Tilted toward the camera, so the bump shows on screen.
        normalStore.assign(n + 1, zuFVec{0.0f, 1.0f, -1.0f, 0.0f});
        for (int i = 0; i <= n; i++) {
            normal.push_back(&normalStore[i]);
            pos.push_back({0.0f, 0.0f, Z, 1.0f});
            st.push_back({0.0f, 0.0f, 1.0f, 1.0f});
            right.push_back({1.0f, 0.0f, 0.0f, 0.0f});
            width.push_back(200.0f);
            height.push_back(100.0f);
            radius.push_back(10.0f);
            amp.push_back(40.0f);
            dir.push_back(0.0f);
            sheeta.push_back(0.0f);
            crop.push_back({0, 0, 63, 63});
            rgba.push_back(0x80804020u);
            tex.push_back(TAG);
        }
        w.w_segs = ws;
        w.h_segs = hs;
        w.texFlg = 1;
    }
    // Called at the start of each Run, so that w follows the vectors even if a test has replaced
    // their contents or storage since construction.
    void Bind() {
        w.normal = normal.data();
        w.pos = pos.data();
        w.width = width.data();
        w.height = height.data();
        w.radius = radius.data();
        w.amp = amp.data();
        w.dir = dir.data();
        w.sheeta = sheeta.data();
        w.st = st.data();
        w.right = right.data();
        w.crop = crop.data();
        w.rgba = rgba.data();
        w.texTransTag = tex.data();
    }
    // The plate builders take their packet from w.gifPacket, so the run is set up on that one.
    // Heap blocks are counted inside the callback, which keeps the harness's own allocations out
    // of heapChange.
    EfctPacketResult Run(bool fresh, int nums) {
        Bind();
        if (!fresh) {
            return EfctPacketRunOn(
                EfctPacketKind::MainMemory, w.gifPacket,
                [&](EfctGifPacket*) {
                    const int blocks = zuMemBlockCount();
                    EfctParticlePlatePacketSet(&w, nums);
                    heapChange = zuMemBlockCount() - blocks;
                },
                true);
        }
        return EfctPacketRunOn(EfctPacketKind::Scratchpad, w.gifPacket, [&](EfctGifPacket*) {
            const int blocks = zuMemBlockCount();
            EfctParticlePlatePacketSetNew(&w, nums);
            heapChange = zuMemBlockCount() - blocks;
        });
    }
    // The plate frame of particle 0 with both turns 0: rows of the normal's
    // basis.
    zuFVec Local(float x, float y, float z) {
        // Rows 0, 1 and 2 of the matrix are the plate's axes, so the point is pos + x * row 0 + y
        // * row 1 + z * row 2.
        zuMat n = zu_unit_matrix;
        EfctNormalToMatrix(normal[0], &n);
        return {pos[0].x + x * n.m[0][0] + y * n.m[1][0] + z * n.m[2][0],
                pos[0].y + x * n.m[0][1] + y * n.m[1][1] + z * n.m[2][1],
                pos[0].z + x * n.m[0][2] + y * n.m[1][2] + z * n.m[2][2], 1.0f};
    }
};

TEST_F(EfctShells, PlateBendFollowsTheBumpAndIsFlatWithoutAmplitude) {
    for (bool fresh : {false, true}) {
        for (float amp : {40.0f, 0.0f}) {
            SCOPED_TRACE(testing::Message() << "new " << fresh << " amp " << amp);
            Plates p(1, 4, 1);
            p.amp[0] = amp;
            const std::vector<PacketVertex> v = VerticesOf(p.Run(fresh, 1));
            ASSERT_EQ(v.size(), 10u);
            for (int j = 0; j <= 4; j++) {
                const float t = 0.25f * static_cast<float>(j);
                // The bump is a parabola over the radius offset, zero at both ends and amp at the
                // middle. With radius 10 and amp 40 the five columns have y = 10, 40, 50, 40, 10;
                // with amp 0 they stay at 10.
                const float y = 10.0f + 4.0f * amp * t * (1.0f - t);
                const float x = -100.0f + 50.0f * static_cast<float>(j);
                ExpectNear(v[2 * j].xyz, Proj(p.Local(x, y, -50.0f)));
                ExpectNear(v[2 * j + 1].xyz, Proj(p.Local(x, y, 50.0f)));
            }
        }
    }
}

TEST_F(EfctShells, PlateAngleAboveHalfTurnIsTakenAsItsNegative) {
    Plates a(1, 3, 2), b(1, 3, 2);
    a.sheeta[0] = 3.3f;
    // 3.3 is just above π, and its equivalent is about -2.983. The values are compared exactly, so
    // the builder has to bring the angle down with this same float subtraction before it takes
    // sines and cosines.
    b.sheeta[0] = 3.3f - EFCT_SHELL_TWO_PI;
    a.dir[0] = b.dir[0] = 0.4f;
    const EfctPacketResult ra = a.Run(false, 1), rb = b.Run(false, 1);
    ASSERT_EQ(ra.writes.size(), rb.writes.size());
    for (size_t i = 0; i < ra.writes.size(); i++) {
        EXPECT_EQ(ra.writes[i].reg, rb.writes[i].reg) << i;
        EXPECT_EQ(ra.writes[i].value, rb.writes[i].value) << i;
    }
}

TEST_F(EfctShells, PlateWithoutParticlesFreesItsCurveAndLastColumnTakesExactS) {
    Plates p(0, 4, 2);
    // Old writes TEX1_1 once per call, even without particles, while New writes nothing. In both
    // cases the block count must return to where it was.
    EXPECT_EQ(p.Run(false, 0).Regs(), std::vector<int>{GS_TEX1_1});
    EXPECT_EQ(p.heapChange, 0);
    EXPECT_TRUE(p.Run(true, 0).writes.empty());
    EXPECT_EQ(p.heapChange, 0);

    // S steps of 0.2 from 0.1 do not add up to 0.7 exactly; the last column
    // takes 0.7 itself.
    Plates q(1, 3, 1);
    q.st[0] = {0.1f, 0.0f, 0.7f, 1.0f};
    const float step = (0.7f - 0.1f) / 3.0f;
    // Guards the test itself: if the repeated float additions happened to reach 0.7 exactly, the
    // check below could not tell a summed S from an assigned one.
    ASSERT_NE(0.1f + step + step + step, 0.7f);
    for (bool fresh : {false, true}) {
        const std::vector<PacketVertex> v = VerticesOf(q.Run(fresh, 1));
        ASSERT_EQ(v.size(), 8u);
        const float qv = QOf(v[6].rgbaq);
        // Vertex 6 opens the fourth and last column. S is the low half of the ST register,
        // compared as raw bits so that even a last-bit error fails.
        EXPECT_EQ(static_cast<uint32_t>(v[6].st), std::bit_cast<uint32_t>(0.7f * qv));
    }
}

TEST_F(EfctShells, NewPlatesStayInsideAHalfAndSplitLongRows) {
    struct Case {
        int w, h, n;
    };
    // The 41 columns of the second case exceed one batch, so its rows must be split; it expects 2
    // * 2 = 4 PRIMs, 328 vertices and 320 triangles. A triangle lost at a split would show in the
    // last figure.
    for (const Case& c : {Case{10, 4, 3}, Case{40, 2, 2}}) {
        SCOPED_TRACE(c.w);
        Plates p(c.n, c.w, c.h);
        p.width.assign(c.n + 1, 100.0f);
        EfctPacketHalfMax() = 0;
        const EfctPacketResult r = p.Run(true, c.n);
        EXPECT_LE(EfctPacketHalfMax(), 256);
        // Every row one strip (PRIM once per row), every triangle drawn.
        EXPECT_EQ(r.Values(GS_PRIM).size(), static_cast<size_t>(c.n * c.h));
        EXPECT_EQ(VerticesOf(r).size(), static_cast<size_t>(c.n * c.h * 2 * (c.w + 1)));
        EXPECT_EQ(r.prims, static_cast<size_t>(c.n * c.h * 2 * c.w));
        EXPECT_EQ(r.depthAfter, r.depthBefore);
    }
}

// The push leaves 32 bytes free. Builders that need a scratch block must then give up before
// writing anything, leaving the packet, the stack depth and the heap as they were.
TEST_F(EfctShells, WithoutRoomOnTheScratchStackNothingIsWritten) {
    // Leave less than one 64-byte block free.
    ASSERT_NE(EfctPushSPad(static_cast<int>(EFCT_SPAD_STACK_BYTES) - 32), nullptr);
    Shells s(1);
    EXPECT_TRUE(s.Run(Form::Old, 1).writes.empty());
    EXPECT_TRUE(Sphere().Run(2, 4).writes.empty());
    Plates p(1, 4, 2);
    for (bool fresh : {false, true}) {
        const EfctPacketResult r = p.Run(fresh, 1);
        EXPECT_TRUE(r.writes.empty());
        EXPECT_EQ(r.depthAfter, r.depthBefore);
        EXPECT_EQ(p.heapChange, 0);
    }
    // The New shells need no scratch block.
    EXPECT_EQ(s.Run(Form::New, 1).writes.size(), 3u + 2u * 30u);
    // Gives back the block pushed at the start; left in place, it would starve later users of the
    // scratch stack.
    EfctPopSPad();
}

}  // namespace
