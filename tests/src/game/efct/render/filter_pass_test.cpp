// The screen passes of the filter parts, the frame-buffer alpha rewrite, the
// background tint and the flare filter, read back from the chains queued.
#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_flare_filter.h"
#include "src/game/efct/efct_flare_filter_epu.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_task.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_tex_tmp.h"
#include "tests/src/game/efct/filter/instance_blocks.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/efct_screen_builder.h"

namespace {

// The blur tests count passes by the PRIM writes that equal this value exactly.
constexpr int PRIM_TEX_BLEND = 0x156;

// Runs a pass function directly on a part built from small key data, then reads the registers back
// from the last chain queued. The init data belongs to blocks_ and is freed only in TearDown, so a
// part can refer to it until the test drops the part.
class FilterPass : public EfctRenderTest {
protected:
    void SetUp() override {
        EfctRenderTest::SetUp();
        gTaskInit();
        W = gGraphicBufferW();
        H = gGraphicBufferH();
    }
    void TearDown() override {
        blocks_.Free();
        gTaskQuit();
        // Counted before the base fixture is torn down: a pass that keeps a temporary texture, or
        // a test that forgets to free its own, fails here.
        EXPECT_EQ(TexTmpCount(), 0) << "temporary textures left";
        EfctRenderTest::TearDown();
    }
    // Builds init data with a single colour key and a single value key, so neither has a second
    // key to move towards. A test may still change the fields, but has to do so before Work
    // creates the part from them.
    EfctFilterPartsInitData* Parts(int kind, int drawCount, u16 flg = 0) {
        auto* d = blocks_.New<EfctFilterPartsInitData>();
        d->kind = static_cast<u16>(kind);
        d->drawCount = static_cast<u8>(drawCount);
        d->flg = flg;
        auto* c = blocks_.New<EfctRGBAKey>();
        *c = {0, 0.0f, 200, 100, 50, 128};
        d->colorKey.set(c);
        d->colorKeyNums = 1;
        auto* v = blocks_.New<EfctFloatKey>();
        *v = {0, 0.0f, 2.0f};
        d->valueKey.set(v);
        d->valueKeyNums = 1;
        return d;
    }
    static EfctFilterPartsWork* Work(EfctFilterPartsInitData* d) {
        // Relies on the returned pointer being the start of the whole work; the tests later hand
        // the part back through its header.
        return reinterpret_cast<EfctFilterPartsWork*>(EfctFilterPartsCreate(d));
    }
    // The system glare's data in the archive and the glare set up from it;
    // the archive block to release.
    void* SystemGlareSetUp() {
        // The archive entries have to be in place before the glare is set up from them. The caller
        // undoes this in reverse: EfctFilterSystemGlareClear, EfctControlWorkDestroy, then
        // DarFixtureRelease on the returned block.
        DarInit();
        void* dar = DarFixtureAdd({{mk::EFCT_SYSTEM_GLARE_HEADER_ENTRY, 0, mk::BuildSystemGlareHeader()},
                                   {mk::EFCT_SYSTEM_GLARE_BINARY_ENTRY, 0, mk::BuildSystemGlareBinary()}});
        EfctControlWorkCreate();
        EfctFilterSystemGlareInit();
        return dar;
    }
    // The glare part's draw: the fixed alpha its lay-back pass blends with
    // (~0 when nothing was queued).
    uint64_t GlareLayBackFix(EfctFilterPartsWork* w) {
        // Cleared first, so that a draw which queues nothing cannot be mistaken for the chain of
        // an earlier one.
        sentChains.clear();
        _efctFilterGlareFunc(w);
        // The fixed alpha sits in the upper half of the ALPHA register, hence the shift by 32. The
        // last ALPHA write of the chain is the one of the lay-back pass.
        return sentChains.empty() ? ~0ull : Last(GS_ALPHA_1).back() >> 32;
    }
    // Values written to reg by the last chain queued; none when nothing was.
    static std::vector<uint64_t> Last(int reg) {
        return sentChains.empty() ? std::vector<uint64_t>{} : sentChains.back().chain.Values(reg);
    }
    static int Count(const std::vector<uint64_t>& v, uint64_t x) {
        return static_cast<int>(std::count(v.begin(), v.end(), x));
    }
    int W = 0, H = 0;
    filtertest::Blocks blocks_;
};

TEST_F(FilterPass, BlurPassCountsFollowDrawCountAndTheLongFlag) {
    // A draw count of 20 is cut to 5 passes, or to 15 with the long flag; a count of 3 stays as it
    // is.
    const struct {
        int drawCount;
        u16 flg;
        int passes;
    } cases[] = {{0, 0, 0}, {3, 0, 3}, {20, 0, 5}, {20, EFCT_FILTER_PARTS_BLUR15, 15}};
    for (int kind : {EFCT_FILTER_KIND_HALF_BLUR, EFCT_FILTER_KIND_FULL_BLUR}) {
        for (const auto& c : cases) {
            sentChains.clear();
            EfctFilterPartsWork* w = Work(Parts(kind, c.drawCount, c.flg));
            _efctFilterBlurAddFunc(w);
            const auto prims = Last(GS_PRIM);
            EXPECT_EQ(Count(prims, PRIM_TEX_BLEND), c.passes) << kind << " " << c.drawCount;
            if (c.passes) {
                EXPECT_TRUE(sentChains.back().chain.error.empty()) << sentChains.back().chain.error;
                // Weights fall as 1/i of the colour's alpha.
                const auto alpha = Last(GS_ALPHA_1);
                // The last pass carries the smallest weight, by integer division: 128 / 3 gives
                // 42, 128 / 5 gives 25 and 128 / 15 gives 8.
                EXPECT_EQ(alpha.back() >> 32, static_cast<uint64_t>(128 / c.passes));
            } else {
                EXPECT_TRUE(sentChains.empty());
            }
            filtertest::Drop(&w->header, EfctFilterPartsDestroy);
        }
    }
}

TEST_F(FilterPass, EveryRectangleGoesAsColumnsUnderTheirScissor) {
    EfctFilterPartsWork* w = Work(Parts(EFCT_FILTER_KIND_HALF_BLUR, 1));
    _efctFilterBlurAddFunc(w);
    const auto sc = Last(GS_SCISSOR_1);
    // Capture over W/2, lay-back over W: one scissor per 32-pixel column.
    const int columns = (W / 2 + 31) / 32 + (W + 31) / 32;
    // The first column alone tells the two steps apart: the capture's scissor is half the frame
    // high, the lay-back's the full height.
    EXPECT_EQ(Count(sc, Scissor(0, 31, 0, H / 2 - 1)), 1);
    EXPECT_EQ(Count(sc, Scissor(0, 31, 0, H - 1)), 1);
    // A lower bound, as the chain may set further scissors. For a W of 640 it would be 10 capture
    // columns and 20 lay-back columns, 30 in all.
    EXPECT_GE(static_cast<int>(sc.size()), columns);
    const auto uv = Last(GS_UV);
    // Each capture column repeats the UV of the full frame's far corner. The rectangle is drawn
    // whole every time and only the scissor cuts out the column, so the scaling stays the same
    // across columns.
    EXPECT_EQ(Count(uv, gDrawRegUV(W * 16, H * 16)), (W / 2 + 31) / 32) << "the frame scaled into the capture";
    EXPECT_EQ(Last(GS_TEST_1).back(), G_ENV_TEST_DEFAULT);
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
}

TEST_F(FilterPass, GlareModesChooseTheCaptureTestAndOthersAreRefused) {
    // Indexed by glare mode. Mode 3 has no entry, so the table is read only in the branch for
    // modes below 3.
    const uint64_t tests[] = {0x30405, 0x30805, 0x30004};
    for (int mode = 0; mode < 4; mode++) {
        sentChains.clear();
        // A draw count of 20 is above EFCT_GLARE_DRAW_MAX, so the copies counted below show the
        // limit and not the count asked for.
        EfctFilterPartsInitData* d = Parts(EFCT_FILTER_KIND_GLARE, 20);
        d->glareMode = static_cast<u8>(mode);
        EfctFilterPartsWork* w = Work(d);
        _efctFilterGlareFunc(w);
        if (mode < 3) {
            ASSERT_FALSE(sentChains.empty());
            EXPECT_EQ(Count(Last(GS_TEST_1), tests[mode]), 1) << mode;
            // At most eight iterations, each with its two additive copies.
            EXPECT_EQ(Count(Last(GS_RGBAQ), GsRgbaValue(128, 128, 128, 96)), 2 * EFCT_GLARE_DRAW_MAX);
        } else {
            EXPECT_TRUE(sentChains.empty()) << "a mode outside the table draws nothing";
        }
        filtertest::Drop(&w->header, EfctFilterPartsDestroy);
    }
}

TEST_F(FilterPass, GlareLayBackBeyondTheCoordinateRangeIsClippedWithItsTexture) {
    EfctFilterPartsInitData* d = Parts(EFCT_FILTER_KIND_GLARE, 1);
    // Changed before the part is created, and far enough over the limit that the spread would
    // differ clearly if it were not held at 10.
    d->valueKey.get()->f = 50.0f;   // kept to 10
    EfctFilterPartsWork* w = Work(d);
    _efctFilterGlareFunc(w);
    ASSERT_FALSE(sentChains.empty());
    const auto xyz = Last(GS_XYZ2);
    const auto uv = Last(GS_UV);
    // The lay-back's last column: the visible area, with the middle tenth of
    // the eighth-size glow (spread 10).
    const uint64_t x1 = xyz.back() & 0xffff, y1 = (xyz.back() >> 16) & 0xffff;
    EXPECT_EQ(x1, static_cast<uint64_t>((2048 + W / 2) * 16 - 8));
    EXPECT_EQ(y1, static_cast<uint64_t>((2048 + H / 2) * 16 - 8));
    // U is the low 14 bits of the UV register, in sixteenths of a texel.
    const uint64_t u1 = uv.back() & 0x3fff;
    // At spread 10 the screen shows a tenth of the glow, half of it on either side of the centre,
    // so the right edge lies at 0.5 + 0.05. For a W of 640 that is 0.55 * 80 * 16 = 704.
    const double expected = (0.5 + 0.05) * (W / 8) * 16;
    EXPECT_NEAR(static_cast<double>(u1), expected, 2.0);
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
}

// An offset far off the screen moves the laid-over capture by what a GS
// coordinate keeps of it, the sum inside an int.
TEST_F(FilterPass, DiffOffsetFarOffTheScreenStaysInsideAnInt) {
    EfctFilterPartsInitData* d = Parts(EFCT_FILTER_KIND_DIFF, 2);
    auto* k = blocks_.New<EfctFilterPosKey>();
    *k = {0, 0, 0.0f, -1e30f, 1e30f};
    d->posKey.set(k);
    d->posKeyNums = 1;
    EfctFilterPartsWork* w = Work(d);
    _efctFilterDiffAddFunc(w);
    const auto xyz = Last(GS_XYZ2);
    ASSERT_FALSE(xyz.empty());
    // Converting 1e30 straight to an int is undefined in C++, so the offset has to be limited to
    // EFCT_COORD_MIN or EFCT_COORD_MAX before it is added to the corner. XYZ2 keeps 16 bits of
    // each coordinate, so the expected sum is masked the same way.
    EXPECT_EQ(xyz.back() & 0xffff, static_cast<uint64_t>(((2048 + W / 2) * 16 - 8 + EFCT_COORD_MIN) & 0xffff));
    EXPECT_EQ((xyz.back() >> 16) & 0xffff,
              static_cast<uint64_t>(((2048 + H / 2) * 16 - 8 + EFCT_COORD_MAX) & 0xffff));
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
}

TEST_F(FilterPass, PassWithoutItsTemporaryTexturesIsSkipped) {
    // Texture memory taken whole by full-screen temporaries.
    std::vector<u_int> taken;
    for (int i = 0; i < 64; i++) {
        const u_int t = TexTmpAlloc(W, H, 1, 0);
        if (!t) break;
        taken.push_back(t);
    }
    // Fewer than 64 means the loop ended on a failed allocation, so no further full-screen texture
    // can be had.
    ASSERT_LT(taken.size(), 64u);
    // Compared again after the passes: one that got some of its textures but not all must give
    // those back.
    const int before = TexTmpCount();
    EfctFilterPartsWork* w = Work(Parts(EFCT_FILTER_KIND_FULL_BLUR, 2));
    _efctFilterBlurAddFunc(w);
    _efctFilterDiffAddFunc(w);
    EfctFilterSetFrameBufferAlpha(1, 127);
    EXPECT_TRUE(sentChains.empty()) << "nothing drawn into texture 0";
    EXPECT_EQ(TexTmpCount(), before);
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
    // Needed before TearDown, which expects no temporary texture to be left.
    for (u_int t : taken) TexTmpFree(t);
}

TEST_F(FilterPass, GlareWithoutKeysDrawsNothing) {
    EfctFilterPartsInitData* d = Parts(EFCT_FILTER_KIND_GLARE, 2);
    // valueKeyNums stays at 1, so the pass cannot rely on the count and has to look at the key
    // pointer itself.
    d->valueKey.set(nullptr);
    EfctFilterPartsWork* w = Work(d);
    _efctFilterGlareFunc(w);
    EXPECT_TRUE(sentChains.empty());
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
}

TEST_F(FilterPass, DestroyedPartTakesItsQueuedPassAlong) {
    gDrawEffectEnvSet();
    for (int kind : {EFCT_FILTER_KIND_FULL_BLUR, EFCT_FILTER_KIND_DIFF, EFCT_FILTER_KIND_GLARE}) {
        EfctFilterPartsWork* w = Work(Parts(kind, 2));
        // A queued pass is found by its task level, its function and the part it is called with,
        // so all three must match what the update queues for that kind.
        const int level = kind == EFCT_FILTER_KIND_GLARE ? TLV_3D_EFCT_FILTER_1 : TLV_3D_EFCT_FILTER_0;
        int (*pass)(void*) = kind == EFCT_FILTER_KIND_GLARE  ? _efctFilterGlareFunc
                             : kind == EFCT_FILTER_KIND_DIFF ? _efctFilterDiffAddFunc
                                                             : _efctFilterBlurAddFunc;
        // Here the update queues the pass, whereas the other tests call the pass function
        // themselves and bypass the task queue.
        EfctFilterPartsUpdate(&w->header, 0.0f);
        EfctFilterPartsUpdate(&w->header, 0.0f);
        EXPECT_EQ(gTaskCheck(TID_3D, level, pass, w), GTASK_CHK_FOUND) << kind;
        filtertest::Drop(&w->header, EfctFilterPartsDestroy);
        // After the drop w serves only as a value to search for and must not be read through. A
        // pass still in the queue would later be called with the destroyed part.
        EXPECT_NE(gTaskCheck(TID_3D, level, pass, w), GTASK_CHK_FOUND) << kind;
    }
    // A blur without passes queues none.
    EfctFilterPartsWork* w = Work(Parts(EFCT_FILTER_KIND_HALF_BLUR, 0));
    EfctFilterPartsUpdate(&w->header, 0.0f);
    EXPECT_NE(gTaskCheck(TID_3D, TLV_3D_EFCT_FILTER_0, _efctFilterBlurAddFunc, w), GTASK_CHK_FOUND);
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
}

TEST_F(FilterPass, AlphaRewriteKeepsOnlyPixelsOfTheLeastAlpha) {
    EfctFilterSetFrameBufferAlpha(1, 127);
    ASSERT_FALSE(sentChains.empty());
    // The arguments are the least alpha, 1, and the new alpha, 127. A pixel with alpha 0 fails
    // this test and keeps its value; the depth test lets every pixel through.
    EXPECT_EQ(Count(Last(GS_TEST_1), GsTestAlpha(GS_ATST_GEQUAL, 1) | GsTestDepth(GS_ZTST_ALWAYS)), 1);
    // Bits set in the frame mask are protected from writing, so 0x00FFFFFF shields the colour and
    // leaves the top byte open.
    EXPECT_EQ(Count(Last(GS_FRAME_1), gGraphicGetFrameBufferMask(0x00FFFFFF)), 1) << "the alpha channel alone";
    EXPECT_EQ(Count(Last(GS_RGBAQ), GsRgbaValue(128, 128, 128, 127)), 1);
    // The pass has to leave depth writing as the draw environment had it, or later draws would run
    // with its mask.
    EXPECT_EQ(Last(GS_ZBUF_1).back(), gGraphicGetZBufferMask(0));
}

TEST_F(FilterPass, BackgroundTintCoversTheDrawAreaWhereTheAlphaBitIsClear) {
    EfctBGFilterInit();
    EfctBGFilterRender();
    EXPECT_TRUE(sentChains.empty()) << "nothing without alpha";
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, 0.7f, 0.0f);
    EfctBGFilterRender();
    ASSERT_FALSE(sentChains.empty());
    EXPECT_EQ(Last(GS_TEST_1), std::vector<uint64_t>{0x34003});
    // An alpha of 0.7 is scaled by 128 and cut to a whole number: 89.6 becomes 89.
    EXPECT_EQ(Last(GS_RGBAQ), std::vector<uint64_t>{GsRgbaValue(0, 0, 0, 89)});
    // Two corner vertices for each 64-pixel column, with a partial column counted in full: a draw
    // area 640 wide would take 10 columns and 20 vertices.
    EXPECT_EQ(Last(GS_XYZ2).size(), static_cast<size_t>(2 * ((gGraphicDrawX1() - gGraphicDrawX0() + 63) / 64)));
    EfctBGFilterClear();
}

TEST_F(FilterPass, SystemGlareEasesInHoldsAndReturnsToTheOwnKeys) {
    void* dar = SystemGlareSetUp();
    EfctFilterPartsWork* w = Work(Parts(EFCT_FILTER_KIND_GLARE, 2));
    ASSERT_EQ(EfctFilterSystemGlareGetWork(), w) << "the first glare part";
    EfctFilterPartsWork* second = Work(Parts(EFCT_FILTER_KIND_GLARE, 2));
    EXPECT_EQ(EfctFilterSystemGlareGetWork(), w);
    filtertest::Drop(&second->header, EfctFilterPartsDestroy);
    auto layBackFix = [&] { return GlareLayBackFix(w); };
    // The part's own time before the glare takes over. It has to be put aside while the glare
    // runs, as the last steps of the test expect 5 again.
    w->header.core.time = 5.0f;
    EfctFilterSystemGlareStart(1.0f);
    EXPECT_EQ(w->flg, EFCT_FILTER_PARTS_SYSTEM_GLARE);
    EXPECT_EQ(w->header.core.time, 0.0f);
    EXPECT_EQ(layBackFix(), 128u) << "from the part's own colour";
    EXPECT_EQ(Count(Last(GS_TEST_1), 0x30004), 1) << "the system data's glare mode";
    // Past the ease length of 1, so the colour no longer moves.
    w->header.core.time = 3.0f;
    EXPECT_EQ(layBackFix(), 96u) << "held at the system glare's colour";
    EfctFilterSystemGlareEnd(1.0f);
    EXPECT_EQ(w->flg, EFCT_FILTER_PARTS_SYSTEM_GLARE | EFCT_FILTER_PARTS_SYSTEM_GLARE_END);
    // Still the system colour, because the way back starts from 0: had the time of 3 been kept,
    // the ease of length 1 would already be over.
    EXPECT_EQ(layBackFix(), 96u);
    // The ease back ends inside the draw itself. The call that reaches the full length gives the
    // part's own colour, clears both flags and restores the saved time.
    w->header.core.time = 1.0f;
    EXPECT_EQ(layBackFix(), 128u);
    EXPECT_EQ(w->flg, 0) << "back on its own keys";
    EXPECT_EQ(w->header.core.time, 5.0f) << "at its own time";
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
    EXPECT_EQ(EfctFilterSystemGlareGetWork(), nullptr);
    EfctFilterSystemGlareStart(1.0f);   // nothing to ease
    // Reverse order of the set-up, with the archive block released last because the glare was set
    // up from it.
    EfctFilterSystemGlareClear();
    EfctControlWorkDestroy();
    DarFixtureRelease(dar);
}

TEST_F(FilterPass, SystemGlareStartedWhileEasingBackHoldsAgain) {
    // Two casts in a row: the second starts half-way through the first's end.
    void* dar = SystemGlareSetUp();
    EfctFilterPartsWork* w = Work(Parts(EFCT_FILTER_KIND_GLARE, 2));
    auto layBackFix = [&] { return GlareLayBackFix(w); };
    w->header.core.time = 5.0f;
    EfctFilterSystemGlareStart(1.0f);
    w->header.core.time = 3.0f;
    EfctFilterSystemGlareEnd(1.0f);
    w->header.core.time = 0.5f;
    // The part is still easing back, so its time of 0.5 belongs to the glare. Starting again must
    // drop the end flag and must not save that time over the 5 put aside at the first start.
    EfctFilterSystemGlareStart(1.0f);
    EXPECT_EQ(w->flg, EFCT_FILTER_PARTS_SYSTEM_GLARE) << "easing in again, not back";
    w->header.core.time = 3.0f;
    EXPECT_EQ(layBackFix(), 96u) << "held at the system glare's colour";
    EXPECT_EQ(w->flg, EFCT_FILTER_PARTS_SYSTEM_GLARE);
    EfctFilterSystemGlareEnd(1.0f);
    w->header.core.time = 1.0f;
    EXPECT_EQ(layBackFix(), 128u);
    EXPECT_EQ(w->header.core.time, 5.0f) << "its own time from before the first cast";
    filtertest::Drop(&w->header, EfctFilterPartsDestroy);
    EfctFilterSystemGlareClear();
    EfctControlWorkDestroy();
    DarFixtureRelease(dar);
}

// The frame buffer as the draw environment addresses it.
struct FrameBuffer {
    int psm;
    uint32_t bp, bw;
    FrameBuffer() {
        // Takes the FRAME register apart: the base is 9 bits in units of 2048 words, the width
        // starts at bit 16 and the format at bit 24. Pixel access counts the base in blocks of 64
        // words, hence the factor 32: a field of 70 becomes block 2240.
        const uint64_t frame = gGraphicGetFrameBufferMask(0);
        psm = static_cast<int>((frame >> 24) & 0x3f);
        bp = static_cast<uint32_t>(frame & 0x1ff) * 32;
        bw = static_cast<uint32_t>((frame >> 16) & 0x3f);
    }
    uint32_t At(int x, int y) const { return GsMemReadPixel(psm, bp, bw, x, y); }
    // The colour comes from a plain function pointer, so a lambda passed here cannot capture
    // anything; values it needs must be static or global.
    void Fill(int w, int h, uint32_t (*color)(int x, int y)) const {
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++) GsMemWritePixel(psm, bp, bw, x, y, color(x, y));
    }
};

// The frame's draw environment, as the 3D draw leaves it.
void SendEnvironment() {
    sceVif1Packet env;
    gDrawPacketOpen(&env, 1024, 0);
    gGraphicMakeEnvironmentPacketSub(&env, 0, 0);
    gDrawPacketSend(&env);
}

TEST_F(FilterPass, BackgroundTintLeavesPixelsWithTheAlphaTopBitOnTheRasteriser) {
    GsDrawSetEnabled(true);
    const FrameBuffer fb;
    // The fill colours below carry their alpha in the top byte of a 32-bit pixel, which holds only
    // for this format.
    ASSERT_EQ(fb.psm, GS_PSMCT32);
    // White everywhere; the left half drawn with alpha 128 (top bit set).
    static int half;
    half = W / 2;
    fb.Fill(W, H, [](int x, int) { return x < half ? 0x80FFFFFFu : 0x00FFFFFFu; });
    // Sent after the fill and before the tint, so that the tint is drawn under the frame's own
    // draw environment.
    SendEnvironment();
    EfctBGFilterInit();
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, 1.0f, 0.0f);
    EfctBGFilterRender();
    EfctBGFilterClear();
    // The pixels are read straight from GS memory, so drawing still pending has to be finished
    // first.
    GsDrawFlush();
    EXPECT_EQ(fb.At(64, 64) & 0xFFFFFF, 0xFFFFFFu) << "kept";
    EXPECT_EQ(fb.At(W - 64, 64) & 0xFFFFFF, 0u) << "tinted black";
}

class FlarePass : public FilterPass {
protected:
    // Builds a flare with radius 100 and rate 0.5, the rate making it half as high as wide. The
    // alpha key times place the bands along the radius, and their values fall by 0.5 per key from
    // 1. Both counts are stored in a u8, so neither may exceed 255.
    EfctFlareFilterInitData* Flare(int thetaNums, std::vector<float> alphaTimes) {
        auto* d = blocks_.New<EfctFlareFilterInitData>();
        d->thetaNums = static_cast<u8>(thetaNums);
        d->alphaKeyNums = static_cast<u8>(alphaTimes.size());
        auto* a = blocks_.New<EfctSphereRKeyData>(static_cast<int>(alphaTimes.size()));
        for (size_t i = 0; i < alphaTimes.size(); i++) a[i] = {1, 1, alphaTimes[i], 1.0f - 0.5f * i};
        d->alphaKey.set(a);
        auto* r = blocks_.New<EfctSphereRKeyData>();
        *r = {1, 1, 0.0f, 100.0f};
        d->radiusKey.set(r);
        d->radiusKeyNums = 1;
        auto* rate = blocks_.New<EfctSphereRKeyData>();
        *rate = {1, 1, 0.0f, 0.5f};
        d->rateKey.set(rate);
        d->rateKeyNums = 1;
        auto* c = blocks_.New<EfctRGBAKey>();
        *c = {0, 0.0f, 255, 255, 255, 128};
        d->colorKey.set(c);
        d->colorKeyNums = 1;
        return d;
    }
};

TEST_F(FlarePass, BandsAreEllipsesOfThetaPlusOneVertexPairs) {
    auto* w = reinterpret_cast<EfctFlareFilterWork*>(EfctFlareFilterCreate(Flare(8, {0.0f, 0.5f, 1.0f})));
    _efctFlareFilterRenderFunc(w);
    ASSERT_FALSE(sentChains.empty());
    const PktChain& ch = sentChains.back().chain;
    EXPECT_TRUE(ch.error.empty()) << ch.error;
    EXPECT_EQ(Count(Last(GS_PRIM), 0x4C), 4) << "alphaKeyNums + 1 bands";
    // Four bands, each a strip of 8 + 1 pairs because the ring has to return to its first angle to
    // close: 4 * 9 * 2 = 72 vertices.
    EXPECT_EQ(Last(GS_XYZ2).size(), 4u * 9 * 2);
    // Band 1 runs from half the radius to the rim: x reaches 100, y only 50.
    int maxX = 0, maxY = 0;
    for (uint64_t v : Last(GS_XYZ2)) {
        // Distances from the centre at 2048, in sixteenths of a pixel, so a radius of 100 reads as
        // 1600 across and 800 down.
        maxX = std::max(maxX, static_cast<int>(v & 0xffff) - 2048 * 16);
        maxY = std::max(maxY, static_cast<int>((v >> 16) & 0xffff) - 2048 * 16);
    }
    EXPECT_NEAR(maxX, 100 * 16, 2);
    EXPECT_NEAR(maxY, 50 * 16, 2);
    filtertest::Drop(&w->header, EfctFlareFilterDestroy);
}

TEST_F(FlarePass, ProfileWithoutLengthOrTooLargeDrawsNothing) {
    // Every alpha key at time 0: no length to spread the bands over.
    auto* w = reinterpret_cast<EfctFlareFilterWork*>(EfctFlareFilterCreate(Flare(8, {0.0f, 0.0f})));
    _efctFlareFilterRenderFunc(w);
    // A chain is still sent in this case, only without vertices; the oversized flare further down
    // sends none at all.
    ASSERT_FALSE(sentChains.empty());
    EXPECT_TRUE(Last(GS_XYZ2).empty());
    filtertest::Drop(&w->header, EfctFlareFilterDestroy);
    // A packet past the pool's largest buffer is refused.
    sentChains.clear();
    std::vector<float> times(200);
    for (size_t i = 0; i < times.size(); i++) times[i] = static_cast<float>(i);
    // Makes sure that these counts really exceed the limit. The key times run from 0 to 199 and so
    // have a length, which leaves the packet size as the reason for the refusal.
    ASSERT_GT(EfctFlareFilterPacketSize(255, 200), EFCT_FLARE_FILTER_PACKET_MAX);
    w = reinterpret_cast<EfctFlareFilterWork*>(EfctFlareFilterCreate(Flare(255, times)));
    _efctFlareFilterRenderFunc(w);
    EXPECT_TRUE(sentChains.empty());
    filtertest::Drop(&w->header, EfctFlareFilterDestroy);
}

}  // namespace
