// The slash screen effect: its phases on the timer, the packets of each
// phase, the fragments and the capture's life.
#include <set>

#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_slash.h"
#include "src/game/efct/efct_slash_epu.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex_tmp.h"
#include "platform/ee/ee_printf.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "tests/support/wrap_real.h"

// Shared with the screen wave's tests, which fail locks the same way.
bool failTmpLocks = false;

extern "C" {
int __real__Z10TexTmpLockj(u_int no);
int __wrap__Z10TexTmpLockj(u_int no) { return failTmpLocks ? 1 : __real__Z10TexTmpLockj(no); }
TEST_WRAP_REAL(__real__Z10TexTmpLockj);
}

namespace {

using screentypes::ScreenTypeTest;

constexpr uint32_t PRIM_STRIP_FLAT = 0x44;
constexpr uint32_t PRIM_STRIP_TEX_UV = 0x154;

class Slash : public ScreenTypeTest {
protected:
    EfctSlashInitData* Data() {
        auto* d = blocks_.New<EfctSlashInitData>();
        d->slashTime = 1.0f;
        d->slashAlphaTime = 0.5f;
        d->s2dLagTime = 0.5f;
        d->divideTime = 1.0f;
        d->burstTime = 1.0f;
        d->r = d->g = d->b = d->a = 128;
        d->divideDist = 20.0f;
        d->divideX = 10.0f;
        d->vScale = 0.01f;
        d->fadeInStartTime = 0.0f;
        d->fadeTime = 0.25f;
        d->burstType = 2;
        d->gravity = 5.0f;
        return d;
    }
    EfctSlashWork* Started(EfctSlashInitData* d) {
        auto* w = reinterpret_cast<EfctSlashWork*>(EfctSlashCreate(d));
        EfctSlashStart(&w->header);
        return w;
    }
    // Runs the effect to time t in steps of 0.05 s.
    static void RunTo(EfctSlashWork* w, float t) {
        while (w->flg == 1 && w->timer + 0.05f <= t + 1e-4f) EfctSlashUpdate(&w->header, 0.05f);
    }
    static void Drop(EfctSlashWork* w) { screentypes::Drop(&w->header, EfctSlashDestroy); }
    static int ChainWithPrim(uint32_t prim) {
        for (size_t i = 0; i < sentChains.size(); i++)
            if (!sentChains[i].chain.Values(GS_PRIM).empty() && sentChains[i].chain.Values(GS_PRIM).front() == prim)
                return static_cast<int>(i);
        return -1;
    }
};

TEST_F(Slash, CaptureLivesFromTheStartToTheEndOfTheBurst) {
    EfctSlashWork* w = Started(Data());
    EXPECT_NE(w->fno, 0u);
    EXPECT_EQ(TexTmpCount(), 1);
    ASSERT_EQ(sentChains.size(), 1u) << "the capture's packet";
    // Cleared, then the draw buffer copied in, each in 32-pixel columns.
    const int columns = (gGraphicBufferW() + 31) / 32;
    EXPECT_EQ(static_cast<int>(Chain(GS_SCISSOR_1).size()), 2 * columns + 1);
    EXPECT_EQ(Chain(GS_TEX0_1).front(), gGetDrawBufTex0());
    EXPECT_EQ(Chain(GS_FRAME_1).back(), gGraphicGetFrameBufferMask(0));
    // A second start keeps the capture it holds.
    EfctSlashStart(&w->header);
    EXPECT_EQ(TexTmpCount(), 1);
    RunTo(w, 2.55f);
    EXPECT_EQ(w->flg, 2);
    EXPECT_TRUE(w->header.core.flg & EFCT_FLG_END);
    EXPECT_TRUE(w->header.core.flg & EFCT_FLG_GO_NEXT);
    EXPECT_EQ(w->fno, 0u);
    EXPECT_EQ(TexTmpCount(), 0);
    Drop(w);
}

// Ended before its burst, a slash gives its capture back.
TEST_F(Slash, DestroyBeforeTheBurstFreesTheCapture) {
    EfctSlashWork* w = Started(Data());
    RunTo(w, 0.7f);
    ASSERT_EQ(TexTmpCount(), 1);
    Drop(w);
    EXPECT_EQ(TexTmpCount(), 0);
}

// A texture that cannot be had or locked is given back and the capture
// skipped; the pictures are then drawn untextured.
TEST_F(Slash, CaptureFailuresTakeNothingAndDrawUntextured) {
    EePrintfClear();
    failTmpLocks = true;
    EfctSlashWork* w = Started(Data());
    failTmpLocks = false;
    EXPECT_EQ(w->fno, 0u);
    EXPECT_EQ(TexTmpCount(), 0);
    EXPECT_TRUE(sentChains.empty()) << "no capture packet";
    ASSERT_FALSE(EePrintfLog().empty());
    EXPECT_EQ(EePrintfLog().back(), "Tbuf lock fail\n");
    RunTo(w, 0.1f);
    EfctSlashRender(&w->header);
    // Cover, frozen picture, stroke: the picture with no texture.
    ASSERT_EQ(sentChains.size(), 3u);
    EXPECT_EQ(Chain(GS_PRIM, 1).front(), 0x46u);
    EXPECT_TRUE(Chain(GS_TEX0_1, 1).empty());
    Drop(w);
    // Every temporary texture taken: nothing to capture into.
    std::vector<u_int> taken;
    while (const u_int no = TexTmpAlloc(8, 8, TEX_TMP_MODE_OWNER, 0)) taken.push_back(no);
    w = Started(Data());
    EXPECT_EQ(w->fno, 0u);
    EXPECT_EQ(TexTmpCount(), static_cast<int>(taken.size()));
    Drop(w);
    for (u_int no : taken) TexTmpFree(no);
}

TEST_F(Slash, StrokeIsDrawnOverTheDividingPieces) {
    EfctSlashWork* w = Started(Data());
    RunTo(w, 0.6f);
    ASSERT_EQ(w->slashStep, 1);
    ASSERT_EQ(w->divideStep, 1);
    sentChains.clear();
    EfctSlashRender(&w->header);
    const int divide = ChainWithPrim(PRIM_STRIP_TEX_UV), stroke = ChainWithPrim(PRIM_STRIP_FLAT);
    ASSERT_GE(divide, 0);
    ASSERT_GE(stroke, 0);
    EXPECT_GT(stroke, divide);
    EXPECT_EQ(stroke, static_cast<int>(sentChains.size()) - 1) << "the stroke comes last";
    // Eight vertices, the right piece's first two without a kick.
    const auto& v = Vertices(divide);
    ASSERT_EQ(v.size(), 8u);
    int kicks = 0;
    for (const PktVertex& p : v) kicks += p.kick();
    EXPECT_EQ(kicks, 6);
    EXPECT_FALSE(v[4].kick());
    EXPECT_FALSE(v[5].kick());
    // The left piece's top-left corner has moved down by d.
    const float r = (1.0f - 0.1f) / 1.0f, dd = 20.0f * (1.0f - r * r * r);
    EXPECT_NEAR(Y(v[0].xyz), gGraphicDrawY0() * 16 + dd * 16.0f, 2);
    // The stroke at 60 % of its length, centred on the screen.
    ASSERT_EQ(Vertices(stroke).size(), 4u);
    Drop(w);
}

// A divide distance far off the screen: its vertices are held where the
// drawing offset still adds inside an int, and land where the console's
// wrapping sum puts them.
TEST_F(Slash, ADivideFarOffTheScreenStaysInsideAnInt) {
    EfctSlashInitData* d = Data();
    d->divideDist = 1e30f;
    EfctSlashWork* w = Started(d);
    RunTo(w, 0.6f);
    sentChains.clear();
    EfctSlashRender(&w->header);
    const int divide = ChainWithPrim(PRIM_STRIP_TEX_UV);
    ASSERT_GE(divide, 0);
    const auto& v = Vertices(divide);
    ASSERT_EQ(v.size(), 8u);
    // Below the screen, so pulled in by 1/16 pixel as the bottom edge is.
    EXPECT_EQ(Y(v[0].xyz), (gGraphicDrawY0() * 16 + EFCT_COORD_MAX - 1) & 0xFFFF);
    Drop(w);
}

TEST_F(Slash, ALateFadeLeavesTheCoverOpaqueToTheEnd) {
    EfctSlashInitData* d = Data();
    d->fadeInStartTime = 10.0f;
    EfctSlashWork* w = Started(d);
    RunTo(w, 2.45f);
    ASSERT_EQ(w->flg, 1);
    sentChains.clear();
    EfctSlashRender(&w->header);
    ASSERT_FALSE(sentChains.empty());
    EXPECT_EQ(Chain(GS_RGBAQ, 0).front(), GsRgbaValue(0, 0, 0, 128)) << "the cover first, opaque";
    RunTo(w, 2.6f);
    EXPECT_EQ(w->flg, 2);
    sentChains.clear();
    EfctSlashRender(&w->header);
    EXPECT_TRUE(sentChains.empty()) << "nothing after the end";
    Drop(w);
}

TEST_F(Slash, BurstTypeZeroPicksOneToFiveFromTheRandomStream) {
    EfctSlashInitData* d = Data();
    d->burstType = 0;
    d->flexGravity = 1.0f;
    d->wind = 3.0f;
    d->speed = 2.0f;
    EfctSlashWork* w = reinterpret_cast<EfctSlashWork*>(EfctSlashCreate(d));
    std::set<int> seen;
    for (u32 seed = 1; seed <= 12; seed++) {
        InitRand(seed);
        const int type = _efctSlashMakeBurstObj(w);
        InitRand(seed);
        EXPECT_EQ(_efctSlashMakeBurstObj(w), type) << "the same stream, the same type";
        ASSERT_GE(type, 1);
        ASSERT_LE(type, 5);
        seen.insert(type);
        const EfctSlashBurstObj& b = w->burstObj[123];
        EXPECT_EQ(b.av.y != 0.0f, type == 2 || type == 4) << type;
        EXPECT_EQ(b.av.x != 0.0f, type >= 3) << type;
    }
    EXPECT_GE(seen.size(), 3u);
    Drop(w);
}

TEST_F(Slash, FragmentsPastTheMarginsAreNotDrawn) {
    EfctSlashWork* w = Started(Data());
    RunTo(w, 1.6f);
    ASSERT_EQ(w->burstStep, 1);
    const float X0 = static_cast<float>(gGraphicDrawX0()), Y0 = static_cast<float>(gGraphicDrawY0());
    const float X1 = static_cast<float>(gGraphicDrawX1()), Y1 = static_cast<float>(gGraphicDrawY1());
    for (int i = 0; i < EFCT_SLASH_BURST_NUMS; i++) w->burstObj[i].pos = {X0 - 100.0f, Y0, 0.0f, 0.0f};
    const zuFVec kept[] = {{X0 - 5.0f, Y0, 0, 0}, {X1 + 1.0f, Y1 + 1.0f, 0, 0}, {X0 + 10.0f, Y0 - 5.0f, 0, 0}};
    const zuFVec dropped[] = {{X0 - 5.5f, Y0, 0, 0}, {X1 + 1.5f, Y0, 0, 0}, {X0, Y1 + 2.0f, 0, 0}, {X0, Y0 - 6.0f, 0, 0}};
    int at = 0;
    for (const zuFVec& p : kept) w->burstObj[at++].pos = p;
    for (const zuFVec& p : dropped) w->burstObj[at++].pos = p;
    sentChains.clear();
    EfctSlashRender(&w->header);
    const int burst = ChainWithPrim(0x156);
    ASSERT_GE(burst, 0);
    EXPECT_EQ(Vertices(burst).size(), 2u * 3);
    // 0.1 s into a 1 s burst: alpha 115.
    EXPECT_EQ(Vertices(burst)[0].alpha(), 115u);
    Drop(w);
}

}  // namespace
