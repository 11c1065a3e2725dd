/*
 * Pins, register by register, what the debug drawing kernels write to the GS: colours, vertices,
 * primitive types, depths and the table angles they ask for. Kernels that append to a caller's
 * packet run through Widget, and calls that send packets of their own run through Sent; both yield
 * lists of GS writes, which are compared with values packed by Rgba, At and World. The kernels
 * read shared state, namely the current colours, the frame count in the control work and the
 * effect scratchpad stack, so set-up puts the count and the recorded angles back to a known start
 * before a test body runs. Tests that change colours or the count midway rely on the order of
 * their own statements.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "src/game/efct/efct_basic_debug_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_spad.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "zu/misc/zu_imath.h"

namespace {

// The log is a static inside a function, so the wrapper and the tests reach the same vector. It
// outlives a single test and keeps growing until cleared, hence the clear in SetUp and again
// before a second kernel call whose angles are checked.
std::vector<int>& CosIndices() {
    static std::vector<int> v;
    return v;
}

}  // namespace

// The table angles the outline kernels ask for, recorded.
extern "C" {
// These names follow the linker's wrap convention for the mangled zuCos(int): calls land in the
// __wrap_ function, and __real_ is the original. The wrapper records the index and returns the
// true cosine, so the vertices drawn are unaffected.
int __real__Z5zuCosi(int x);
int __wrap__Z5zuCosi(int x) {
    CosIndices().push_back(x);
    return __real__Z5zuCosi(x);
}
}
TEST_WRAP_REAL(zuCos);

namespace {


// Red is in the lowest byte and alpha in bits 24-31, so Rgba(1, 2, 3, 4) is 0x04030201. Components
// are not masked: one above 255 would spill into its neighbour. The upper 32 bits stay zero, so an
// equality check also demands a zero Q field.
uint64_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a) { return r | g << 8 | b << 16 | uint64_t{a} << 24; }
// A screen vertex as the widgets write it.
uint64_t At(int x, int y, uint32_t z = 0) {
    // Coordinates are in sixteenths of a pixel, less half a pixel: x = 10 gives 16 * 10 - 8 = 152.
    // The mask keeps a negative result within its own 16 bits, and depth takes the upper 32.
    return static_cast<uint64_t>((16 * x - 8) & 0xFFFF) | static_cast<uint64_t>((16 * y - 8) & 0xFFFF) << 16 |
           uint64_t{z} << 32;
}

// Fixture with the two ways of capturing output. Choose Widget when the kernel takes an
// EfctGifPacket, and Sent when it takes no packet and the writes have to be picked out of the GS
// record.
class EfctDebugRender : public EfctPacketTest {
protected:
    // The base fixture comes up first, since the rest builds on it. The count is zeroed because
    // bobbing arrows and the blinking cursor depend on it, and the angle log is emptied because it
    // survives from test to test.
    void SetUp() override {
        EfctPacketTest::SetUp();
        EfctBasicDebugRenderInit();
        Count(0);
        CosIndices().clear();
    }
    // Undoes SetUp in reverse order, the debug renderer before the base it was started on.
    void TearDown() override {
        EfctBasicDebugRenderQuit();
        EfctPacketTest::TearDown();
    }
    static void Count(u32 c) { EfctControlWorkGetWork()->count = c; }
    // A widget into an open A+D tag of a main-memory packet.
    static EfctPacketResult Widget(const std::function<void(EfctGifPacket*)>& k) {
        // The last argument asks for the open tag. The thumbnail test calls EfctPacketRun without
        // it, because that kernel writes a tag of its own.
        return EfctPacketRun(EfctPacketKind::MainMemory, k, true);
    }
    // What reached the GS from a call that sends packets of its own.
    template <class F>
    static std::vector<GsWrite> Sent(F f) {
        // The pause and start pair runs on both sides of the call: before the clear, so that
        // earlier work does not end up in the record, and after f, so that its packets are in the
        // record when it is read.
        TaskPause();
        TaskStart();
        GsRecordClear();
        f();
        TaskPause();
        TaskStart();
        std::vector<GsWrite> out;
        // Privileged register writes are left out, so a test can expect an empty list when the
        // call draws nothing.
        for (const GsWrite& w : GsRecordCurrent().writes)
            if (!w.priv) out.push_back(w);
        return out;
    }
    // The world point projected as the kernels write it.
    static uint64_t World(const zuFVec& p) {
        // Uses the fixture's projection rather than fixed screen numbers, so expected vertices
        // follow the fixture's camera.
        const EfctKernelVertex v = Proj(p);
        return GsXyzValue(v.x, v.y, v.z);
    }
};

// Compares x and y only, each with a tolerance of 2 units for rounding in the projection. Depth is
// not looked at.
void ExpectNear(uint64_t got, uint64_t want, const char* what) {
    EXPECT_LE(std::abs(XOf(got) - XOf(want)), 2) << what;
    EXPECT_LE(std::abs(YOf(got) - YOf(want)), 2) << what;
}

// ---- Colours and text --------------------------------------------------------------

TEST_F(EfctDebugRender, LightShiftsColourButNotAlphaAndIsHeldInRange) {
    // The components are chosen to show the shift: at light 1, 255 becomes 127 and 128 becomes 64,
    // while the alpha, also 128, must stay as it is.
    EfctSetLightColor(255, 128, 0, 128);
    const auto gauge = [](int light) {
        return Widget([&](EfctGifPacket* p) { EfctGaugeRender(10, 20, 10, 40, 25, static_cast<char>(light), p); })
            .Values(GS_RGBAQ);
    };
    EXPECT_EQ(gauge(1), std::vector<uint64_t>{Rgba(127, 64, 0, 128)});
    EXPECT_EQ(gauge(0), std::vector<uint64_t>{Rgba(255, 128, 0, 128)});
    // Shifts outside 0-31 are held there.
    EXPECT_EQ(gauge(-3), gauge(0));
    // 100 is held at 31, which clears every colour component. A shift count merely wrapped to five
    // bits would be 100 & 31 = 4 and leave red at 255 >> 4 = 15, so this line tells the two apart.
    EXPECT_EQ(gauge(100), std::vector<uint64_t>{Rgba(0, 0, 0, 128)});
    // The alpha setter must leave the three colour components as they were set above.
    EfctSetLightColorAlpha(7);
    EXPECT_EQ(gauge(0), std::vector<uint64_t>{Rgba(255, 128, 0, 7)});
}

// Each colour is first given values unlike its default, so one that EfctSetDefaultColor missed
// would show in the widgets drawn afterwards.
TEST_F(EfctDebugRender, DefaultColoursRestored) {
    EfctSetLightColor(1, 2, 3, 4);
    EfctSetNormalColor(5, 6, 7, 8);
    EfctSetDarkColor(9, 10, 11, 12);
    EfctSetTitleLeftColor(13, 14, 15, 16);
    EfctSetTitleRightColor(17, 18, 19, 20);
    EfctSetArrowColor(21, 22, 23, 24);
    EfctSetTitleLeftAlpha(0);
    EfctSetDefaultColor();
    const EfctPacketResult r = Widget([](EfctGifPacket* p) {
        EfctPlateRender(10, 10, 0, 20, 10, 0, p);     // light, dark, normal
        EfctTitlePlateRender(10, 30, 40, 8, 0, p);    // title left, right
        EfctUpArrowRender(50, 50, 8, 8, 0, 0, p);     // arrow
    });
    // The order is that of drawing: the plate's light, dark and normal colours, the title's left
    // and right, then the arrow. Reordering the widget calls above means reordering this list.
    EXPECT_EQ(r.Values(GS_RGBAQ), (std::vector<uint64_t>{Rgba(96, 96, 96, 128), Rgba(1, 1, 1, 128),
                                                         Rgba(64, 64, 64, 128), Rgba(0, 128, 32, 128),
                                                         Rgba(0, 32, 128, 128), Rgba(224, 224, 224, 128)}));
    // The getters fill the caller's struct, and must agree with the defaults just drawn: 1 for
    // dark red, 224 for arrow green.
    EfctColorVector c{};
    EfctGetDefaultDarkColor(&c);
    EXPECT_EQ(c.r, 1);
    EfctGetDefaultArrowColor(&c);
    EXPECT_EQ(c.g, 224);
}

TEST_F(EfctDebugRender, TextSetupAndLabels) {
    // The fourth argument, 40, does not reach RGBAQ as alpha; the expected alpha is 0x80. PRIM
    // 0x156 is a sprite (6) with texturing (0x10), blending (0x40) and UV coordinates (0x100).
    const EfctPacketResult set = Widget([](EfctGifPacket* p) { EfctStringSetting(10, 20, 30, 40, p); });
    EXPECT_EQ(set.Values(GS_PRIM), std::vector<uint64_t>{0x156});
    EXPECT_EQ(set.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(10, 20, 30, 0x80)});

    // With neither text nor position, not even the state writes go out. The alpha of 0x10 is there
    // to differ from the 0x80 that the drawn label is expected to have.
    const EfctColorVector colour = {200, 100, 50, 0x10};
    EXPECT_TRUE(Sent([&] { EfctStringDraw(nullptr, nullptr, &colour, 0); }).empty());
    // Behind the camera: the state writes alone.
    const zuFVec behind = {0.0f, 0.0f, -50.0f, 1.0f};
    std::vector<int> regs;
    // Registers are compared in order, so this also pins that the culled label writes no RGBAQ.
    for (const GsWrite& w : Sent([&] { EfctStringDraw("label", &behind, &colour, 0); })) regs.push_back(w.reg);
    EXPECT_EQ(regs, (std::vector<int>{GS_ALPHA_1, GS_ZBUF_1, GS_TEST_1}));
    // In view: the font set-up too. A label is data, never a format.
    const zuFVec front = {0.0f, 0.0f, Z, 1.0f};
    std::vector<uint64_t> rgbaq;
    for (const GsWrite& w : Sent([&] { EfctStringDraw("%s%n%s", &front, &colour, 1); }))
        if (w.reg == GS_RGBAQ) rgbaq.push_back(w.value);
    EXPECT_EQ(rgbaq, std::vector<uint64_t>{Rgba(200, 100, 50, 0x80)});
    EfctStringTexPrepare2();
}

// ---- Screen widgets --------------------------------------------------------------

TEST_F(EfctDebugRender, ArrowsBobWithTheFrameCount) {
    // At count 13 the tip is at y = 187, 13 above the 200 passed in. The base is 8 below the tip,
    // the height, and 5 to either side, half the width of 10.
    Count(13);
    const EfctPacketResult r = Widget([](EfctGifPacket* p) { EfctUpArrowRender(100, 200, 10, 8, 0, 1, p); });
    EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>{0x103});
    EXPECT_EQ(r.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(224, 224, 224, 128)});
    EXPECT_EQ(r.Values(GS_XYZ2), (std::vector<uint64_t>{At(100, 187), At(95, 195), At(105, 195)}));
    // The last argument before the packet is 0 here, which turns the motion off: counts 13 and 3
    // must give the same vertices. The tip is the point passed in, with the base 10 to its left
    // and 4 above and below.
    const auto still = [] {
        return Widget([](EfctGifPacket* p) { EfctRightArrowRender(100, 200, 10, 8, 0, 0, p); }).Values(GS_XYZ2);
    };
    const std::vector<uint64_t> at13 = still();
    Count(3);
    EXPECT_EQ(still(), at13);
    EXPECT_EQ(at13, (std::vector<uint64_t>{At(100, 200), At(90, 204), At(90, 196)}));
}

TEST_F(EfctDebugRender, CursorBlinksOnceEvery16Frames) {
    // 40 frames cover two and a half cycles, so the wrap at 16 is crossed twice. at(0) throws if
    // the cursor wrote no colour, instead of reading past the end.
    std::vector<uint32_t> alpha;
    for (u32 c = 0; c < 40; c++) {
        Count(c);
        const auto v = Widget([](EfctGifPacket* p) { EfctCursorRender(10, 10, 30, 12, 0, 1, p); }).Values(GS_RGBAQ);
        alpha.push_back(static_cast<uint32_t>(v.at(0) >> 24));
    }
    // Alpha goes down by two bits a frame and back up: 64, 64 >> 2 = 16, 4, 1, then 64 >> 8 = 0 at
    // frame 4. From frame 8 to 15 it rests at 64.
    const std::vector<uint32_t> cycle = {64, 16, 4, 1, 0, 1, 4, 16, 64, 64, 64, 64, 64, 64, 64, 64};
    for (u32 c = 0; c < 40; c++) EXPECT_EQ(alpha[c], cycle[c % 16]) << c;
    // Still, the alpha follows light.
    const auto still = Widget([](EfctGifPacket* p) { EfctCursorRender(10, 10, 30, 12, 1, 0, p); });
    // Light 1 halves the alpha too, 64 to 32, unlike the gauge, whose alpha ignores light.
    EXPECT_EQ(still.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(96, 32, 32, 32)});
    EXPECT_EQ(still.Values(GS_XYZ2), (std::vector<uint64_t>{At(10, 10), At(40, 22)}));
}

TEST_F(EfctDebugRender, BevelsKeepAlphaScrollBarShiftsIt) {
    const EfctPacketResult folder = Widget([](EfctGifPacket* p) { EfctFolderMarkRender(10, 10, 20, 10, 1, p); });
    // At light 1 the defaults 96, 1 and 64 become 48, 0 and 32, with alpha still 128.
    EXPECT_EQ(folder.Values(GS_RGBAQ),
              (std::vector<uint64_t>{Rgba(48, 48, 48, 128), Rgba(0, 0, 0, 128), Rgba(32, 32, 32, 128)}));
    // XYZ3 passes a vertex to the GS without drawing, which lets a strip move on without a visible
    // segment. Both points are at the lower left: y + h - 2 = 18 and y + h - 1 = 19.
    EXPECT_EQ(folder.Values(GS_XYZ3), (std::vector<uint64_t>{At(10, 18), At(11, 19)}));
    // The open folder fills with the normal colour one step darker.
    const EfctPacketResult open = Widget([](EfctGifPacket* p) { EfctFolderOpenMarkRender(10, 10, 20, 10, 0, p); });
    // Even at light 0 the last fill is 64 >> 1 = 32.
    EXPECT_EQ(open.Values(GS_RGBAQ).back(), Rgba(32, 32, 32, 128));
    const EfctPacketResult bar =
        Widget([](EfctGifPacket* p) { EfctColumnScrollBarRender(p, 100, 50, 12, 200, 40, 30, 1); });
    // Here the shift does reach alpha: 128 >> 1 = 64 in each colour the bar writes.
    for (uint64_t v : bar.Values(GS_RGBAQ)) EXPECT_EQ(v >> 24, 64u);
    // A line strip (2) and a sprite (6), then the same pair again.
    EXPECT_EQ(bar.Values(GS_PRIM), (std::vector<uint64_t>{0x002, 0x006, 0x002, 0x006}));
    // The thumb's last sprite: (x + 1, y + bar_y + 1) to (x + w - 1, y + bar_y + bar_h - 1).
    const std::vector<uint64_t> xyz2 = bar.Values(GS_XYZ2);
    // With x = 100, y = 50, w = 12, bar_y = 40 and bar_h = 30, the corners are (101, 50 + 40 + 1 =
    // 91) and (111, 50 + 40 + 30 - 1 = 119).
    EXPECT_EQ(std::vector<uint64_t>(xyz2.end() - 2, xyz2.end()), (std::vector<uint64_t>{At(101, 91), At(111, 119)}));
    // The list menu mark ends with a still arrow whose tip is at (x + w/2, y + h - 2).
    Count(5);
    const EfctPacketResult list = Widget([](EfctGifPacket* p) { EfctListMenuMarkRender(10, 10, 20, 16, 0, 0, p); });
    // The arrow's three vertices come last with the tip first, hence size - 3. The count is 5 at
    // this point, so an arrow that bobbed would miss (10 + 20 / 2, 10 + 16 - 2) = (20, 24).
    EXPECT_EQ(list.Values(GS_XYZ2)[list.Values(GS_XYZ2).size() - 3], At(20, 24));
}

TEST_F(EfctDebugRender, DepthOnlyOnPlateAndGrooves) {
    // Collects depth from XYZ2 and XYZ3 alike, since a vertex that draws nothing itself can still
    // be one end of the next line.
    const auto depths = [](const EfctPacketResult& r) {
        std::vector<uint32_t> z;
        for (const GsWrite& w : r.writes)
            if (w.reg == GS_XYZ2 || w.reg == GS_XYZ3) z.push_back(static_cast<uint32_t>(w.value >> 32));
        return z;
    };
    const auto plate = depths(Widget([](EfctGifPacket* p) { EfctPlateRender(10, 10, 7, 20, 10, 0, p); }));
    EXPECT_EQ(plate, std::vector<uint32_t>(8, 7));
    // Depth is the third argument of EfctGrooveRender but the fourth of the two line kernels,
    // after the length. The 20 vertices of the three calls together must carry 9.
    const auto groove = depths(Widget([](EfctGifPacket* p) {
        EfctGrooveRender(10, 10, 9, 20, 10, 0, p);
        EfctGrooveColumnLine(10, 10, 20, 9, 0, p);
        EfctGrooveRowLine(10, 10, 20, 9, 0, p);
    }));
    EXPECT_EQ(groove, std::vector<uint32_t>(20, 9));
    // These kernels take no depth, so their 8, 4 and 6 vertices must lie at 0.
    const auto others = depths(Widget([](EfctGifPacket* p) {
        EfctSwitchOnMarkRender(10, 10, 20, 10, 0, p);
        EfctKeyPointMarkRender(40, 40, 8, 8, 0, p);
        EfctGaugeRender2(10, 60, 10, 20, 30, 0, p);
    }));
    EXPECT_EQ(others, std::vector<uint32_t>(8 + 4 + 6, 0));
}

// The thumbnail goes between blocks: its upload and its own tag follow the
// caller's closed block.
TEST_F(EfctDebugRender, TextureThumbnail) {
    // For an id with no texture behind it the packet's write pointer must not move. Only 0x77,
    // which is made later in the test, is excused from that check.
    const auto thumbnail = [](u_int id) {
        return EfctPacketRun(EfctPacketKind::MainMemory, [&](EfctGifPacket* p) {
            const u_int* before = p->packet.pCurrent;
            EfctTexRender(100, 50, id, 3, 0.5f, p);
            if (id != 0x77) {
                EXPECT_EQ(p->packet.pCurrent, before);
            }
        });
    };
    EXPECT_TRUE(thumbnail(0x4321).writes.empty());
    Make({0x77, 64, 32, 0});
    const EfctPacketResult r = thumbnail(0x77);
    EXPECT_EQ(r.Values(GS_PRIM), std::vector<uint64_t>{0x156});
    EXPECT_EQ(r.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(0x80, 0x80, 0x80, 0x80)});
    // UV is in sixteenths of a texel, so the far corner is the full 64 by 32 texture. On screen
    // the scale of 0.5 makes it 32 by 16, ending at (132, 66).
    EXPECT_EQ(r.Values(GS_UV), (std::vector<uint64_t>{0, uint64_t{16 * 64} | uint64_t{16 * 32} << 16}));
    EXPECT_EQ(r.Values(GS_XYZ2), (std::vector<uint64_t>{At(100, 50), At(132, 66)}));
    EXPECT_EQ(r.Values(GS_TEX0_1).size(), 1u);
    EXPECT_EQ(r.prims, 1u);
}

// ---- World kernels -------------------------------------------------------------------

TEST_F(EfctDebugRender, CircleAngleIndicesAndOpenStrip) {
    // A unit matrix moved by Z along the view axis puts the shape in front of the camera.
    zuMat m = zu_unit_matrix;
    m.m[3][2] = Z;
    const EfctPacketResult r = Widget([&](EfctGifPacket* p) { EfctCircleLinePacketSet(p, 100.0f, &m, 4, 1, 2, 3, 4); });
    // The indices are pinned as the kernel produces them: 1023 and 2047, not the 1024 and 2048 of
    // exact quarter turns of a 4096-step circle. A formula that is equal on paper but rounds
    // differently fails here.
    EXPECT_EQ(CosIndices(), (std::vector<int>{0, 1023, 2047, 3072}));
    // Four state writes and PRIM, then a colour and a vertex for each of the 4 points.
    EXPECT_EQ(r.Regs(), (std::vector<int>{GS_CLAMP_1, GS_TEX1_1, GS_PABE, GS_TEST_1, GS_PRIM, GS_RGBAQ, GS_XYZ2,
                                          GS_RGBAQ, GS_XYZ2, GS_RGBAQ, GS_XYZ2, GS_RGBAQ, GS_XYZ2}));
    EXPECT_EQ(r.Values(GS_TEST_1), std::vector<uint64_t>{0x5B40B});
    EXPECT_EQ(r.Values(GS_RGBAQ)[0], Rgba(1, 2, 3, 4));
    const std::vector<uint64_t> xyz = r.Values(GS_XYZ2);
    // The circle lies in the xz plane: angle 0 is on +x and 90 degrees is on +z.
    ExpectNear(xyz[0], World({100.0f, 0.0f, Z, 1.0f}), "0");
    ExpectNear(xyz[1], World({0.0f, 0.0f, Z + 100.0f, 1.0f}), "90");
    ExpectNear(xyz[2], World({-100.0f, 0.0f, Z, 1.0f}), "180");
    ExpectNear(xyz[3], World({0.0f, 0.0f, Z - 100.0f, 1.0f}), "270");
    // Four points in a line strip make three segments; the last point is not joined to the first.
    EXPECT_EQ(r.prims, 3u);
    // No division: the state alone. No matrix: world-view alone.
    EXPECT_EQ(Widget([&](EfctGifPacket* p) { EfctCircleLinePacketSet(p, 100.0f, &m, 0, 1, 2, 3, 4); }).writes.size(),
              5u);
    const auto unit = Widget([&](EfctGifPacket* p) {
        EfctCircleLinePacketSet(p, 100.0f, &zu_unit_matrix, 6, 1, 2, 3, 4);
    });
    const auto null = Widget([&](EfctGifPacket* p) { EfctCircleLinePacketSet(p, 100.0f, nullptr, 6, 1, 2, 3, 4); });
    EXPECT_EQ(null.Values(GS_XYZ2), unit.Values(GS_XYZ2));
}

TEST_F(EfctDebugRender, CylinderRingsAndConnectingStrip) {
    zuMat m = zu_unit_matrix;
    m.m[3][2] = Z;
    const EfctPacketResult r = Widget([&](EfctGifPacket* p) {
        EfctCilynderLinePacketSet(p, 100.0f, 50.0f, -40.0f, 40.0f, 1.0f, 1.0f, &m, 4, 9, 9, 9, 128);
    });
    // Unlike the circle, a ring has one point more than its divisions, so that it closes: 4
    // divisions give 5 points, the last at 4095. The whole first ring is computed before the
    // second.
    const std::vector<int> ring = {0, 1023, 2047, 3072, 4095};
    std::vector<int> both(ring);
    both.insert(both.end(), ring.begin(), ring.end());
    EXPECT_EQ(CosIndices(), both);
    EXPECT_EQ(r.Values(GS_PRIM).size(), 3u);
    const std::vector<uint64_t> xyz = r.Values(GS_XYZ2);
    // 5 points for each ring and 10 for the strip that joins them. The strip alternates bottom and
    // top, and must repeat the ring vertices bit for bit, so these checks use no tolerance.
    ASSERT_EQ(xyz.size(), 20u);
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(xyz[10 + 2 * i], xyz[i]) << i;
        EXPECT_EQ(xyz[11 + 2 * i], xyz[5 + i]) << i;
    }
    ExpectNear(xyz[0], World({100.0f, -40.0f, Z, 1.0f}), "bottom 0");
    ExpectNear(xyz[5], World({50.0f, 40.0f, Z, 1.0f}), "top 0");
    CosIndices().clear();
    Widget([&](EfctGifPacket* p) {
        EfctCilynderLinePacketSet(p, 100.0f, 50.0f, -40.0f, 40.0f, 1.0f, 1.0f, &m, 16, 9, 9, 9, 128);
    });
    // Two rings of 16 + 1 points.
    ASSERT_EQ(CosIndices().size(), 34u);
    EXPECT_EQ(CosIndices()[16], 4096);
    // Below one point per ring: the state and the three PRIM writes.
    const auto none = Widget([&](EfctGifPacket* p) {
        EfctCilynderLinePacketSet(p, 100.0f, 50.0f, -40.0f, 40.0f, 1.0f, 1.0f, &m, -1, 9, 9, 9, 128);
    });
    // -1 divisions means -1 + 1 = 0 points per ring, leaving four state writes and three PRIM
    // writes.
    EXPECT_EQ(none.writes.size(), 7u);
    // More divisions than the rings hold are drawn with 256.
    CosIndices().clear();
    Widget([&](EfctGifPacket* p) {
        EfctCilynderLinePacketSet(p, 100.0f, 50.0f, -40.0f, 40.0f, 1.0f, 1.0f, &m, 300, 9, 9, 9, 128);
    });
    ASSERT_EQ(CosIndices().size(), 2u * EFCT_CILYNDER_MAX_POINTS);
    // The last angle shows that the ring is drawn anew with fewer divisions and still closes.
    // Cutting a 300-division ring short at point 256 would end near 256 * 4096 / 300 = 3495.
    EXPECT_EQ(CosIndices()[EFCT_CILYNDER_MAX_POINTS - 1], 4096);
}

TEST_F(EfctDebugRender, TrapeziumHidesTheEdgeIntoAnOutsideCorner) {
    const zuFVec lup = {-50.0f, -50.0f, Z, 1.0f}, rup = {50.0f, -50.0f, Z, 1.0f};
    // Only ldown is behind the camera. The kernel takes ldown before rdown, yet draws round the
    // outline: lup, rup, rdown, ldown, lup.
    const zuFVec rdown = {50.0f, 50.0f, Z, 1.0f}, ldown = {-50.0f, 50.0f, -10.0f, 1.0f};
    const EfctPacketResult r =
        Widget([&](EfctGifPacket* p) { EfctTrapeziaPacketSet(p, &lup, &rup, &ldown, &rdown, nullptr, 1, 2, 3, 4); });
    std::vector<int> xyz;
    for (int reg : r.Regs())
        if (reg == GS_XYZ2 || reg == GS_XYZ3) xyz.push_back(reg);
    // The XYZ3 falls on ldown: the line ending there is not drawn, but the point remains as the
    // start of the closing line.
    EXPECT_EQ(xyz, (std::vector<int>{GS_XYZ2, GS_XYZ2, GS_XYZ2, GS_XYZ3, GS_XYZ2}));
    // lup-rup, rup-rdown and ldown-lup drawn; rdown-ldown not.
    EXPECT_EQ(r.prims, 3u);
    EXPECT_EQ(r.depthBefore, r.depthAfter);
    // With the effect stack full nothing is drawn.
    void* fill = EfctPushSPad(static_cast<int>(EFCT_SPAD_STACK_BYTES));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(Widget([&](EfctGifPacket* p) {
                    EfctTrapeziaPacketSet(p, &lup, &rup, &ldown, &rdown, nullptr, 1, 2, 3, 4);
                }).writes.empty());
    // Releases the block that filled the stack; it has to stay paired with the push above.
    EfctPopSPad();
}

TEST_F(EfctDebugRender, ArrowHeadModes) {
    const zuFVec pos = {0.0f, 0.0f, Z, 1.0f};
    const auto arrow = [&](zuFVec vec, float head, int mode, int light = 0) {
        return Widget([&](EfctGifPacket* p) { EfctArrowRender(&pos, &vec, light, head, mode, p); });
    };
    // Mode 0: a head a quarter of the shaft, on the -y side of +x.
    const EfctPacketResult quarter = arrow({100.0f, 0.0f, 0.0f, 0.0f}, 0.25f, 0, 1);
    EXPECT_EQ(quarter.Values(GS_PRIM), (std::vector<uint64_t>{0x041, 0x043}));
    EXPECT_EQ(quarter.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(48, 48, 48, 128)});
    std::vector<uint64_t> xyz = quarter.Values(GS_XYZ2);
    // Two vertices for the shaft's line, then three for the head's triangle: tip, back and side.
    // With head 0.25 and a shaft of 100 the head measures 25, so its back is at x = 75 and its
    // side at y = -25.
    ASSERT_EQ(xyz.size(), 5u);
    ExpectNear(xyz[0], World(pos), "tail");
    ExpectNear(xyz[1], World({100.0f, 0.0f, Z, 1.0f}), "tip");
    EXPECT_EQ(xyz[2], xyz[1]);
    ExpectNear(xyz[3], World({75.0f, 0.0f, Z, 1.0f}), "back");
    ExpectNear(xyz[4], World({75.0f, -25.0f, Z, 1.0f}), "side");
    // Mode 1: headSize itself, whatever the shaft.
    for (float len : {40.0f, 400.0f}) {
        // The head is 10 units for shafts of 40 and 400 alike, so the back is at x = 30 and x =
        // 390.
        xyz = arrow({len, 0.0f, 0.0f, 0.0f}, 10.0f, 1).Values(GS_XYZ2);
        ASSERT_EQ(xyz.size(), 5u);
        ExpectNear(xyz[3], World({len - 10.0f, 0.0f, Z, 1.0f}), "back");
        ExpectNear(xyz[4], World({len - 10.0f, -10.0f, Z, 1.0f}), "side");
    }
    // A zero vector: the head collapses onto the tip.
    xyz = arrow({0.0f, 0.0f, 0.0f, 0.0f}, 10.0f, 1).Values(GS_XYZ2);
    ASSERT_EQ(xyz.size(), 5u);
    // The vector has no direction to normalise, so equal vertices also rule out stray values from
    // a division by zero length.
    for (uint64_t v : xyz) EXPECT_EQ(v, xyz[0]);
    // An end behind the camera ends the arrow after what was written.
    EXPECT_EQ(arrow({0.0f, 0.0f, -2.0f * Z, 0.0f}, 10.0f, 1).Regs(), (std::vector<int>{GS_PRIM, GS_RGBAQ, GS_XYZ2}));
}

TEST_F(EfctDebugRender, CompleteArrowIsYellowAndLeavesTheDefault) {
    // Sets a light colour that is neither the arrow's yellow nor the default, so the gauge drawn
    // at the end can tell which is left behind. It is the default: a caller's own light colour
    // does not survive this call.
    EfctSetLightColor(1, 2, 3, 4);
    const zuFVec pos = {0.0f, 0.0f, Z, 1.0f}, vec = {100.0f, 0.0f, 0.0f, 0.0f};
    std::vector<uint64_t> rgbaq;
    for (const GsWrite& w : Sent([&] { EfctArrowRenderComplete(&pos, &vec, 0, 0.25f, 0); }))
        if (w.reg == GS_RGBAQ) rgbaq.push_back(w.value);
    EXPECT_EQ(rgbaq, std::vector<uint64_t>{Rgba(255, 255, 32, 255)});
    const auto gauge = Widget([](EfctGifPacket* p) { EfctGaugeRender(10, 20, 10, 40, 25, 0, p); });
    EXPECT_EQ(gauge.Values(GS_RGBAQ), std::vector<uint64_t>{Rgba(96, 96, 96, 128)});
}

TEST_F(EfctDebugRender, PointCrossAndTestLines) {
    const zuFVec pos = {10.0f, 20.0f, Z, 1.0f};
    EXPECT_TRUE(Sent([] { EfctPointCrossRender(nullptr, 1); }).empty());
    std::vector<int> regs;
    std::vector<uint64_t> rgbaq, xyz;
    for (const GsWrite& w : Sent([&] { EfctPointCrossRender(&pos, 1); })) {
        regs.push_back(w.reg);
        if (w.reg == GS_RGBAQ) rgbaq.push_back(w.value);
        if (w.reg == GS_XYZ2) xyz.push_back(w.value);
    }
    EXPECT_EQ(std::vector<int>(regs.begin(), regs.begin() + 4), (std::vector<int>{GS_TEST_1, GS_ALPHA_1, GS_CLAMP_1, GS_PRIM}));
    EXPECT_EQ(rgbaq, (std::vector<uint64_t>{Rgba(255, 0, 0, 0x80), Rgba(0, 255, 0, 0x80), Rgba(0, 0, 255, 0x80)}));
    ASSERT_EQ(xyz.size(), 6u);
    // Vertices come in pairs, centre then end, and the odd ones are the ends. Each axis reaches 50
    // units from the point: x from 10 to 60, y from 20 to 70.
    ExpectNear(xyz[1], World({60.0f, 20.0f, Z, 1.0f}), "x");
    ExpectNear(xyz[3], World({10.0f, 70.0f, Z, 1.0f}), "y");
    ExpectNear(xyz[5], World({10.0f, 20.0f, Z + 50.0f, 1.0f}), "z");

    // The frame line: vec x 10 x 0.05, drawn only with both ends in view,
    // the label's set-up at its end.
    const zuFVec vec = {100.0f, 0.0f, 0.0f, 0.0f};
    const EfctPacketResult line =
        Widget([&](EfctGifPacket* p) { EfctFrameTestLine(p, &pos, &vec, "%n", 1, 2, 3); });
    // First the line's PRIM, a blended line, then the sprite PRIM of the font set-up, the same
    // 0x156 as EfctStringSetting writes.
    EXPECT_EQ(line.Values(GS_PRIM), (std::vector<uint64_t>{0x141, 0x156}));
    EXPECT_EQ(line.Values(GS_RGBAQ), (std::vector<uint64_t>{Rgba(1, 2, 3, 0x80), Rgba(128, 128, 128, 0x80)}));
    ExpectNear(line.Values(GS_XYZ2).at(1), World({60.0f, 20.0f, Z, 1.0f}), "end");
    // The end falls at Z - 4 * Z * 0.5 = -Z, behind the camera. Nothing at all is written then,
    // whereas EfctArrowRender leaves its first vertex in the packet.
    const zuFVec far = {0.0f, 0.0f, -4.0f * Z, 0.0f};
    EXPECT_TRUE(Widget([&](EfctGifPacket* p) { EfctFrameTestLine(p, &pos, &far, nullptr, 1, 2, 3); }).writes.empty());
}

}  // namespace
