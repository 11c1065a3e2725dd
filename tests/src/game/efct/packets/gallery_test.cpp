/*
 * Draws effect packets through to GS memory and judges them by the pixels they leave. Each run
 * records one packet in which State comes first, because the kernel's vertices land in the right
 * place only under its frame, scissor and offset; the frame is then read back and its changed
 * pixels counted. SetUp leaves the frame all zero, so a nonzero pixel means a drawn one, and a
 * test that draws twice has to clear in between. The bounds come either from the recorded vertices
 * or from corners the test projects itself.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/sys/s_tex.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {

constexpr int W = 640, H = 448;
constexpr u32 FBP = 0;           // frame at page 0, 10 pages wide
// A 32-bit 640 x 448 frame takes 10 x 14 pages of 32 blocks, 4480 or 0x1180 blocks, so it ends
// before 0x2000. A larger W or H must keep that gap, or texels would be read back as drawn pixels.
constexpr u32 TBP = 0x2000;      // a 64 x 64 texture in blocks, past the frame

// Kernels drawn for real into a cleared 640 x 448 frame: pixels change inside
// the projected shape's bounds and nowhere else.
class EfctGallery : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        GsDrawSetEnabled(true);
        // The texel must not be zero, or a drawn pixel would look like a cleared one. Its alpha
        // 0x80 is 1.0 to the GS blender.
        const std::vector<uint32_t> texels(64 * 64, 0x800000FFu);
        Clear();
        GsMemWriteRect(TEX_PSMCT32, TBP, 1, 0, 0, 64, 64, texels.data());
    }
    static void Clear() {
        const std::vector<uint32_t> clear(W * H, 0);
        GsMemWriteRect(TEX_PSMCT32, FBP, W / 64, 0, 0, W, H, clear.data());
    }
    // The frame, scissor and offset of a 640 x 448 frame centred on 2048,
    // every pixel passing, depth not written, source over frame by alpha.
    static void State(EfctGifPacket* pk) {
        // The state gets a tag of its own, closed before the kernel writes, so these registers
        // take effect ahead of the kernel's primitives in the same packet.
        EfctPacketOpenGifTag2(pk);
        sceVif1PkAddGsAD(&pk->packet, GS_FRAME_1, GsFrameValue(FBP, W / 64, TEX_PSMCT32, 0));
        sceVif1PkAddGsAD(&pk->packet, GS_SCISSOR_1, Scissor(0, W - 1, 0, H - 1));
        // The offset is 27648 by 29184 in 12.4, that is 1728 by 1824 pixels, so window position
        // 2048, 2048 lands on pixel 320, 224.
        sceVif1PkAddGsAD(&pk->packet, GS_XYOFFSET_1, uint64_t{(2048 - W / 2) * 16} | uint64_t{(2048 - H / 2) * 16} << 32);
        sceVif1PkAddGsAD(&pk->packet, GS_TEST_1, GS_TEST_PASS_ALL);
        sceVif1PkAddGsAD(&pk->packet, GS_ZBUF_1, GsZbufValue(0x180, 0, true));
        sceVif1PkAddGsAD(&pk->packet, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
        // With 1 here the GS takes the primitive's attributes, such as texturing and blending,
        // from PRIM and not from PRMODE.
        sceVif1PkAddGsAD(&pk->packet, GS_PRMODECONT, 1);
        EfctSPadPacketCloseGifTag(pk);
    }
    // Changed pixels inside and outside the frame rectangle of the 12.4
    // window bounds [x0, x1] x [y0, y1].
    static std::pair<int, int> Changed(int x0, int x1, int y0, int y1) {
        std::vector<uint32_t> got(W * H);
        GsMemReadRect(TEX_PSMCT32, FBP, W / 64, 0, 0, W, H, got.data());
        // For example x 32768 is 2048 in whole pixels, less 1728 gives pixel 320. The extra pixel
        // on each side allows for the fraction the division cuts off.
        const int px0 = x0 / 16 - (2048 - W / 2) - 1, px1 = x1 / 16 - (2048 - W / 2) + 1;
        const int py0 = y0 / 16 - (2048 - H / 2) - 1, py1 = y1 / 16 - (2048 - H / 2) + 1;
        int in = 0, out = 0;
        for (int y = 0; y < H; y++)
            for (int x = 0; x < W; x++)
                if (got[y * W + x] != 0) (x >= px0 && x <= px1 && y >= py0 && y <= py1 ? in : out)++;
        return {in, out};
    }
    // A curve through the points, key i at i / (n - 1).
    static gKeyControl* Curve(const std::vector<zuFVec>& p) {
        // At least two points are needed, since the time divides by n - 1; four points give times
        // 0, 1/3, 2/3 and 1. The caller destroys the returned control.
        const int n = static_cast<int>(p.size());
        gKeyControl* k = gKeyControlCreate(static_cast<s16>(n), 3);
        for (int i = 0; i < n; i++) {
            gKeyControlSetKeyValue3(k, i, &p[i].x);
            gKeyControlSetKeyTime(k, i, static_cast<float>(i) / static_cast<float>(n - 1));
        }
        gKeyControlUpdateKeyTable(k);
        return k;
    }
    // Changed pixels inside and outside the bounds of the drawn vertices.
    static std::pair<int, int> ChangedAround(const EfctPacketResult& r) {
        // The lows start above the 16-bit coordinate range and the highs at 0, so the first vertex
        // sets all four. With no vertices the range stays inverted and each changed pixel counts
        // as outside.
        int x0 = 1 << 20, x1 = 0, y0 = 1 << 20, y1 = 0;
        for (const PacketVertex& v : VerticesOf(r)) {
            x0 = std::min(x0, XOf(v.xyz));
            x1 = std::max(x1, XOf(v.xyz));
            y0 = std::min(y0, YOf(v.xyz));
            y1 = std::max(y1, YOf(v.xyz));
        }
        return Changed(x0, x1, y0, y1);
    }
};

TEST_F(EfctGallery, ARotatingQuarteredSpriteFillsItsBoundsOnly) {
    const zuFVec point = {40.0f, -20.0f, Z, 1.0f}, vel = {1.0f, 1.0f, 0.0f, 0.0f};
    zuFVec* velp = const_cast<zuFVec*>(&vel);
    const float sheeta = 0.3f;
    const zuFVec diff = {0.0f, 0.0f, 50.0f, 30.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f};
    const zuSVec crop = {0, 0, 63, 63};
    const u32 rgba = 0x80808080u;
    // The fields are the block address, a buffer width of 1 x 64 texels, width and height as
    // powers of two (2^6 = 64), and the bit that takes alpha from the texture. The format field
    // stays 0, which is PSMCT32 as uploaded.
    const u64 tex0 = TBP | uint64_t{1} << 14 | uint64_t{6} << 26 | uint64_t{6} << 30 | uint64_t{1} << 34;
    const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        State(p);
        EfctVelXAxisZRotSpritePacketSet(p, &point, &sheeta, &velp, &diff, &crop, &st, &rgba, 1, 1, 1, 1, &tex0);
    });
    // Four quarters of two triangles each.
    ASSERT_EQ(r.prims, 8u);
    const auto [in, out] = ChangedAround(r);
    // The lower bound is needed because an empty frame would pass the check on outside pixels.
    EXPECT_GT(in, 500);
    EXPECT_EQ(out, 0);
}

TEST_F(EfctGallery, AnUntexturedDiscFillsItsBoundsOnly) {
    const zuFVec point = {-60.0f, 30.0f, Z, 1.0f};
    const float size = 40.0f;
    const u32 rgba = 0x80FFFFFFu;
    const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        State(p);
        EfctDistortionPacketSet(p, &point, &size, nullptr, &rgba, 1, nullptr, 0);
    });
    ASSERT_EQ(r.prims, 8u);
    // The corners are the centre plus and minus the size: -60 - 40 = -100 to -20 across, 30 - 40 =
    // -10 to 70 down. Projection may turn an axis round, hence the min and max.
    const EfctKernelVertex a = Proj({-100.0f, -10.0f, Z, 1.0f}), b = Proj({-20.0f, 70.0f, Z, 1.0f});
    const auto [in, out] = Changed(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    EXPECT_GT(in, 500);
    EXPECT_EQ(out, 0);
}

TEST_F(EfctGallery, ABentTexturedPlateFillsItsBoundsOnly) {
    zuFVec normal = {0.0f, 0.3f, -1.0f, 0.0f};
    zuFVec* normalp = &normal;
    zuFVec pos = {30.0f, 20.0f, Z, 1.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f}, right = {1.0f, 0.0f, 0.0f, 0.0f};
    float width = 120.0f, height = 60.0f, radius = 5.0f, amp = 30.0f, dir = 0.2f, sheeta = 0.4f;
    zuSVec crop = {0, 0, 63, 63};
    u32 rgba = 0x80808080u;
    u64 tex0 = TBP | uint64_t{1} << 14 | uint64_t{6} << 26 | uint64_t{6} << 30 | uint64_t{1} << 34;
    PlatePacketWork w{};
    w.normal = &normalp;
    w.pos = &pos;
    w.width = &width;
    w.height = &height;
    w.radius = &radius;
    w.amp = &amp;
    w.dir = &dir;
    w.sheeta = &sheeta;
    w.st = &st;
    w.right = &right;
    w.crop = &crop;
    w.rgba = &rgba;
    w.w_segs = 8;
    w.h_segs = 3;
    w.texTransTag = &tex0;
    w.texFlg = 1;
    // The plate kernel is handed only the work, so the run uses the work's own packet; State and
    // the plate then share one stream.
    const EfctPacketResult r = EfctPacketRunOn(EfctPacketKind::Scratchpad, w.gifPacket, [&](EfctGifPacket* p) {
        State(p);
        EfctParticlePlatePacketSetNew(&w, 1);
    });
    // Three rows of eight cells, two triangles to a cell: 48.
    ASSERT_EQ(r.prims, 3u * 2u * 8u);
    const auto [in, out] = ChangedAround(r);
    EXPECT_GT(in, 1000);
    EXPECT_EQ(out, 0);
}

// A New-form ring band facing the viewer, PACKED vertices with a faded
// upper edge.
TEST_F(EfctGallery, ANewRingFillsItsBoundsOnly) {
    // This swaps y and z and negates x, a pure turn that lays the ring's flat plane across the
    // view. With both heights 0 the whole ring stays at depth Z.
    zuMat mat = {};
    mat.m[0][0] = -1.0f;
    mat.m[1][2] = 1.0f;
    mat.m[2][1] = 1.0f;
    const zuFVec pos = {30.0f, 10.0f, Z, 1.0f}, st = {0.0f, 0.0f, 1.0f, 1.0f};
    const float upperR = 90.0f, lowerR = 50.0f, upperH = 0.0f, lowerH = 0.0f, sSheeta = 0.0f;
    const zuSVec crop = {0, 0, 63, 63};
    const u32 rgba = 0x80808080u;
    const u64 tex0 = TBP | uint64_t{1} << 14 | uint64_t{6} << 26 | uint64_t{6} << 30 | uint64_t{1} << 34;
    // The batch has to be in place before the kernel runs.
    LoadBatch();
    const EfctPacketResult r = EfctPacketRun(EfctPacketKind::Scratchpad, [&](EfctGifPacket* p) {
        State(p);
        EfctSonicBoomPacketSetNew(p, &mat, &pos, &upperR, &lowerR, &upperH, &lowerH, &sSheeta, &st, &crop, &rgba, 1,
                                  24, 2, &tex0, 1, 1, 0, 0, 0, 0, nullptr);
    });
    ASSERT_EQ(r.prims, 2u * 2 * 24);
    // The larger radius, 90, bounds the ring: x from -60 to 120 and y from -80 to 100.
    const EfctKernelVertex a = Proj({pos.x - 90.0f, pos.y - 90.0f, Z, 1.0f});
    const EfctKernelVertex b = Proj({pos.x + 90.0f, pos.y + 90.0f, Z, 1.0f});
    const auto [in, out] = Changed(std::min(a.x, b.x), std::max(a.x, b.x), std::min(a.y, b.y), std::max(a.y, b.y));
    EXPECT_GT(in, 2000);
    EXPECT_EQ(out, 0);
}

// An untextured white trail added over the frame, as a sword's trail with
// no texture on the disc draws: straight and curved.
TEST_F(EfctGallery, AnAddedUntexturedRibbonFillsItsBoundsOnly) {
    std::vector<zuFVec> p1, p2, st;
    for (int i = 0; i < 4; i++) {
        const float x = -90.0f + 50.0f * static_cast<float>(i);
        p1.push_back({x, -40.0f + 10.0f * static_cast<float>(i), Z, 1.0f});
        p2.push_back({x, 30.0f + 10.0f * static_cast<float>(i), Z, 1.0f});
        st.push_back({0.0f, 0.0f, 1.0f, 1.0f});
    }
    std::vector<u32> rgba(4, 0xFEFFFFFFu);
    for (const bool curve : {false, true}) {
        SCOPED_TRACE(curve ? "curve" : "straight");
        // Pixels left by the straight ribbon would otherwise be counted against the curved one.
        Clear();
        gKeyControl* c1 = Curve(p1);
        gKeyControl* c2 = Curve(p2);
        const EfctPacketResult r = EfctPacketRun(EfctPacketKind::MainMemory, [&](EfctGifPacket* p) {
            State(p);
            // State has closed its tag, so blend, depth and test settings and the ribbon go into a
            // second one, which the lambda closes itself.
            EfctPacketOpenGifTag(p);
            EfctAlphaBlendPacketSet(p, EFCT_BLEND_ADD);
            EfctZWritePacketSet(p, 0);
            EfctTestModePacketSet(p);
            if (curve)
                EfctInteredOstralePacketSet_(p, c1, c2, st.data(), rgba.data(), rgba.data(), 4, 2, 4, 0, 0, 0);
            else
                EfctOstralePacketSet2_(p, p1.data(), p2.data(), st.data(), rgba.data(), rgba.data(), 4, 4, 0, 0, 0);
            EfctPacketCloseGifTag(p);
        });
        // Freed ahead of the assertion, which returns from the test on failure and would leak both
        // curves.
        gKeyControlDestroy(c1);
        gKeyControlDestroy(c2);
        ASSERT_GT(r.prims, 0u);
        const auto [in, out] = ChangedAround(r);
        EXPECT_GT(in, 5000);
        EXPECT_EQ(out, 0);
    }
}

}  // namespace
