#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ee/ee_printf.h"

#include "src/game/efct/efct_basic_ostrale_render.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_ostrale.h"
#include "tests/src/game/efct/packets/packets_fixture.h"

namespace {

constexpr u64 CAPTURE_TAG = 0xCA97u;
std::vector<std::string>& CaptureLog() {
    static std::vector<std::string> log;
    return log;
}
// The 2D animation's texture rectangle (s1, t1, s2, t2) the trail reads.
constexpr zuFVec ANIM_ST = {0.9f, 0.1f, 0.1f, 0.6f};

}  // namespace

// The captures a ribbon takes, recorded instead of made; the animation's
// rectangle answered by a fixed one.
extern "C" {
u64 __real__Z36EfctControlWorkSetCurrentCapturedTexii(int w, int h);
void __real__Z40EfctControlWorkReleaseCurrentCapturedTexv();
int __real__Z26EfctCtrl2DGetSTAnimData2_1P13EfctCtrl2DObjififfP6zuFVecP6zuSVec(EfctCtrl2DObj*, int, float, int, float,
                                                                              float, zuFVec*, zuSVec*);
u64 __wrap__Z36EfctControlWorkSetCurrentCapturedTexii(int w, int h) {
    CaptureLog().push_back("capture " + std::to_string(w) + " x " + std::to_string(h));
    return CAPTURE_TAG;
}
void __wrap__Z40EfctControlWorkReleaseCurrentCapturedTexv() { CaptureLog().push_back("release"); }
int __wrap__Z26EfctCtrl2DGetSTAnimData2_1P13EfctCtrl2DObjififfP6zuFVecP6zuSVec(EfctCtrl2DObj*, int, float, int, float,
                                                                              float, zuFVec* st, zuSVec*) {
    *st = ANIM_ST;
    return 1;
}
}
TEST_WRAP_REAL(EfctControlWorkSetCurrentCapturedTex);
TEST_WRAP_REAL(EfctControlWorkReleaseCurrentCapturedTex);
TEST_WRAP_REAL(EfctCtrl2DGetSTAnimData2_1);

namespace {


class EfctOstrale : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        EfctOstraleModuleInit();
        CaptureLog().clear();
        init.pointNums = 6;
        init.maxInterNums = 2;
        init.topColor = {200, 100, 0, 255};
        init.bottomColor = {0, 50, 200, 255};
        init.alpha = 0x80;
        init.blendMode = 1;
    }
    void TearDown() override {
        EfctOstraleDestroy(work);
        EfctPacketTest::TearDown();
    }
    EfctOstraleWork* Started() {
        work = EfctOstraleCreate(&init);
        EfctOstraleStart(work);
        return work;
    }
    static zuFVec Edge1(int f) { return {-100.0f + 30.0f * static_cast<float>(f), -20.0f, Z, 1.0f}; }
    static zuFVec Edge2(int f) { return {-100.0f + 30.0f * static_cast<float>(f), 20.0f, Z, 1.0f}; }
    // One frame of the owner: the newest pair, then the update.
    void Frame(int f) {
        zuFVec a = Edge1(f), b = Edge2(f);
        EfctOstraleSetPointDirect(work, &a, &b);
        EfctOstraleUpdate(work, 1.0f / 60.0f);
    }
    int Slot(int i) const { return (work->startNo + i) % init.pointNums; }
    EfctPacketResult Render() {
        EfctPacketResult r;
        TaskPause();
        TaskStart();
        GsRecordClear();
        EfctOstraleRender(work);
        TaskPause();
        TaskStart();
        const GsFrame& f = GsRecordCurrent();
        for (const GsWrite& w : f.writes)
            if (!w.priv) r.writes.push_back(w);
        r.prims = f.prims.size();
        return r;
    }

    EfctOstraleInitData init{};
    EfctOstraleWork* work = nullptr;
};

TEST_F(EfctOstrale, CreateRefusesAnEmptyRingAndTakesTheTextureTag) {
    EXPECT_EQ(EfctOstraleCreate(nullptr), nullptr);
    init.pointNums = 0;
    EXPECT_EQ(EfctOstraleCreate(&init), nullptr);
    init.pointNums = 6;
    init.interType = 1;
    init.flg = EFCT_OSTRALE_INIT_DAR_ID;
    init.texDataName.darId = 77;   // no such entry: untextured
    work = EfctOstraleCreate(&init);
    ASSERT_NE(work, nullptr);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_TEX), 0);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_CURVE), EFCT_OSTRALE_FLG_CURVE);
    EXPECT_NE(work->point1Inter, nullptr);
    EXPECT_EQ(work->fakeEfctCtrl2D, nullptr);
    EXPECT_EQ(work->fadeRate, 1.0f);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(work->point1) % 16, 0u);
    EfctOstraleDestroy(work);
    init.flg = 0;
    init.texDataName.name = "trail";
    work = EfctOstraleCreate(&init);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_TEX), EFCT_OSTRALE_FLG_TEX);
    // Operations on no work do nothing.
    EfctOstraleUpdate(nullptr, 1.0f);
    EfctOstraleRender(nullptr);
    EfctOstraleSetFlg(nullptr, EFCT_OSTRALE_FLG_RUN, 1);
    EXPECT_EQ(EfctOstraleCheckFlg(nullptr, -1), 0);
}

// Every update takes a new head one slot back: 5, 4, 3, 2, 1, 0, 5; the six
// newest pairs stay, newest first; positions outside the ring read the head.
TEST_F(EfctOstrale, HeadSlotsTurnBackAndTheSixNewestStay) {
    Started();
    std::vector<int> heads, counts;
    for (int f = 0; f < 7; f++) {
        Frame(f);
        heads.push_back(work->startNo);
        counts.push_back(work->currentPointNums);
    }
    EXPECT_EQ(heads, (std::vector<int>{5, 4, 3, 2, 1, 0, 5}));
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 5, 6, 6}));
    for (int i = 0; i < 6; i++) {
        EXPECT_EQ(EfctOstraleGetPos(work, 0, i)->x, Edge1(6 - i).x) << i;
        EXPECT_EQ(EfctOstraleGetPos(work, 1, i)->x, Edge2(6 - i).x) << i;
        EXPECT_EQ(EfctOstraleGetPos(work, 1, i)->y, 20.0f) << i;
    }
    for (int pNo : {6, 7, 100, -1}) EXPECT_EQ(EfctOstraleGetPos(work, 0, pNo), EfctOstraleGetPos(work, 0, 0)) << pNo;
    EXPECT_EQ(EfctOstraleGetNewPos(work, 1)->y, 20.0f);
    EXPECT_EQ(EfctOstraleGetNewPos(work, 0)->y, -20.0f);
    // Stopped, the tail shortens by one pair per update.
    EfctOstraleSetFlg(work, EFCT_OSTRALE_FLG_RUN, 0);
    for (int left = 5; left >= 0; left--) {
        Frame(9);
        EXPECT_EQ(work->currentPointNums, left);
        EXPECT_EQ(work->startNo, 5);
    }
    Frame(9);
    EXPECT_EQ(work->currentPointNums, 0);
}

// S runs evenly from the rectangle's z at the tail to its x at the head; while
// the trail grows the two newest both take x. Colours go from the top colour
// at the head to the bottom one at the tail; alpha 255 x 255 keeps 252.
TEST_F(EfctOstrale, TexturePositionsAndColours) {
    init.alpha = 255;
    Started();
    int dummy = 0;
    work->fakeEfctCtrl2D = reinterpret_cast<EfctCtrl2DObj*>(&dummy);
    for (int f = 0; f < 3; f++) Frame(f);
    EXPECT_FLOAT_EQ(work->st[Slot(0)].x, ANIM_ST.x);
    EXPECT_FLOAT_EQ(work->st[Slot(1)].x, ANIM_ST.x);
    EXPECT_FLOAT_EQ(work->st[Slot(2)].x, ANIM_ST.z);
    for (int f = 3; f < 8; f++) Frame(f);
    const float dS = (ANIM_ST.x - ANIM_ST.z) / 5.0f;
    for (int i = 0; i < 6; i++) {
        const zuFVec& st = work->st[Slot(i)];
        const float want = i == 0 ? ANIM_ST.x : ANIM_ST.z + static_cast<float>(5 - i) * dS;
        EXPECT_NEAR(st.x, want, 1e-6f) << i;
        EXPECT_EQ(st.x, st.z) << i;
        EXPECT_EQ(st.y, ANIM_ST.y);
        EXPECT_EQ(st.w, ANIM_ST.w);
    }
    // Tail: the bottom colour; head: the top colour, A = 255 x 255 x (1 - 2/6) / 128.
    EXPECT_EQ(work->rgba[Slot(5)], 0xFCC83200u);
    EXPECT_EQ(work->rgba[Slot(0)], 0x520064C8u);
    // Position 2 of 6: rate 1/2.
    EXPECT_EQ(work->rgba[Slot(2)], 0xFC644B64u);
    work->fakeEfctCtrl2D = nullptr;
}

// A start forgets the pairs but not the pending count: the first update
// after it, with no pair given, steps S by st.z - st.x (no pair held).
TEST_F(EfctOstrale, AStartWithoutANewPairStepsSByTheWholeRectangle) {
    Started();
    int dummy = 0;
    work->fakeEfctCtrl2D = reinterpret_cast<EfctCtrl2DObj*>(&dummy);
    for (int f = 0; f < 6; f++) Frame(f);
    EfctOstraleStart(work);
    EfctOstraleUpdate(work, 1.0f / 60.0f);
    ASSERT_EQ(work->currentPointNums, 6);
    const float dS = ANIM_ST.z - ANIM_ST.x;
    for (int i = 5; i >= 1; i--)
        EXPECT_NEAR(work->st[Slot(i)].x, ANIM_ST.z + static_cast<float>(5 - i) * dS, 1e-5f) << i;
    work->fakeEfctCtrl2D = nullptr;
}

// Keys are built only from three pairs on: times 0, 1/(n - 1), ..., the last
// exactly 1, values the pairs from head to tail.
TEST_F(EfctOstrale, CurveKeysFromThreePairs) {
    init.interType = 1;
    Started();
    Frame(0);
    Frame(1);
    EXPECT_TRUE(Render().writes.empty());
    EXPECT_EQ(work->point1Inter->keyTable[0].values[0], 0.0f);
    for (int f = 2; f < 6; f++) Frame(f);
    const int n = work->currentPointNums;
    ASSERT_EQ(n, 6);
    for (gKeyControl* k : {work->point1Inter, work->point2Inter}) {
        ASSERT_EQ(k->keyNum, n);
        float t = 0.0f;
        for (int i = 0; i < n; i++) {
            EXPECT_EQ(k->keyTable[i].time, i == n - 1 ? 1.0f : t) << i;
            const zuFVec& p = (k == work->point1Inter ? work->point1 : work->point2)[Slot(i)];
            EXPECT_EQ(k->keyTable[i].values[0], p.x);
            EXPECT_EQ(k->keyTable[i].values[1], p.y);
            // The controller makes the outer sides of the end keys steps.
            if (i > 0) {
                EXPECT_EQ(k->keyTable[i].inTanType, 0);
            }
            if (i < n - 1) {
                EXPECT_EQ(k->keyTable[i].outTanType, 0);
            }
            t += 1.0f / 5.0f;
        }
    }
}

TEST_F(EfctOstrale, Fades) {
    Started();
    for (int f = 0; f < 4; f++) Frame(f);
    // A fade out over one second: 64 of 128 per half second, then stopped.
    EfctOstraleFadeOut(work, 1.0f);
    EfctOstraleUpdate(work, 0.5f);
    EXPECT_EQ(work->alpha, 64);
    EfctOstraleUpdate(work, 0.5f);
    EXPECT_EQ(work->alpha, 0);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_STOP_MASK), 0);
    EXPECT_EQ(work->currentPointNums, 0);
    // At once: emptied and stopped; a fade in of 0 jumps to the full alpha.
    EfctOstraleStart(work);
    for (int f = 0; f < 4; f++) Frame(f);
    EfctOstraleFadeOut(work, 0.0f);
    EXPECT_EQ(work->currentPointNums, 0);
    EXPECT_EQ(work->nextPointNums, 0);
    EXPECT_EQ(work->alpha, 0);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_STOP_MASK), 0);
    EfctOstraleFadeIn(work, 0.0f, 0);
    EXPECT_EQ(work->alpha, 0x80);
    // A large step past 255 wraps the byte, and the fade goes on.
    init.alpha = 255;
    EfctOstraleStart(work);
    work->alpha = 250;
    EfctOstraleFadeIn(work, 0.0625f, 1);   // 80 a second
    EfctOstraleUpdate(work, 0.125f);
    EXPECT_EQ(work->alpha, 4);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_FADE_IN), EFCT_OSTRALE_FLG_FADE_IN);
    EfctOstraleResetFade(work);
    EXPECT_EQ(work->alpha, 255);
    EXPECT_EQ(EfctOstraleCheckFlg(work, EFCT_OSTRALE_FLG_FADE_MASK), 0);
}

// Curve mode and distortion pick the kernel; a distortion ribbon captures
// the screen at 320 x 224 and releases it after drawing.
TEST_F(EfctOstrale, RenderChoice) {
    for (int curve : {0, 1})
        for (int distortion : {0, 1}) {
            CaptureLog().clear();
            init.interType = static_cast<u_char>(curve);
            init.flg = distortion ? EFCT_OSTRALE_INIT_DISTORTION | EFCT_OSTRALE_INIT_TOP_FADE : 0;
            EfctOstraleDestroy(work);
            Started();
            for (int f = 0; f < 6; f++) Frame(f);
            const EfctPacketResult r = Render();
            const std::vector<PacketVertex> v = VerticesOf(r);
            const std::string what = "curve " + std::to_string(curve) + " distortion " + std::to_string(distortion);
            ASSERT_EQ(v.size(), curve ? 2u * (5 * 3 + 1) : 12u) << what;
            EXPECT_EQ(r.Values(GS_PRIM), (std::vector<uint64_t>{distortion ? 0x5Cu : 0x4Cu})) << what;
            std::vector<uint64_t> tex0;
            if (distortion) {
                tex0 = {CAPTURE_TAG};
            } else if (curve) {
                tex0 = {0};
            }
            EXPECT_EQ(r.Values(GS_TEX0_1), tex0) << what;
            const std::vector<std::string> captures =
                distortion ? std::vector<std::string>{"capture 320 x 224", "release"} : std::vector<std::string>{};
            EXPECT_EQ(CaptureLog(), captures) << what;
            for (size_t k = 0; distortion && k < v.size(); k += 2) EXPECT_EQ(v[k].rgbaq >> 24 & 0xFF, 0u) << what;
            EXPECT_GT(r.prims, 0u) << what;
        }
}

// 255 pairs inserted per segment would need 7,690 quadwords: lowered to what
// the packet holds, and drawn.
TEST_F(EfctOstrale, InsertedPairsLoweredToThePacket) {
    init.interType = 1;
    init.maxInterNums = 255;
    Started();
    for (int f = 0; f < 6; f++) Frame(f);
    EePrintfClear();
    const std::vector<PacketVertex> v = VerticesOf(Render());
    const int pairs = static_cast<int>(v.size()) / 2;
    ASSERT_GT(pairs, 0);
    const int m = (pairs - 1) / 5 - 1;
    EXPECT_EQ(pairs, 5 * (m + 1) + 1);
    EXPECT_LT(m, 255);
    EXPECT_LE(EfctInteredOstraleQwc(6, m), 0x8000 / 16);
    EXPECT_GT(EfctInteredOstraleQwc(6, m + 1), 0x8000 / 16 - 16);
    RecordProperty("pairs", pairs);
    // Reported the first time only.
    Render();
    int reports = 0;
    for (const std::string& line : EePrintfLog())
        if (line.find("lowered") != std::string::npos) reports++;
    EXPECT_EQ(reports, 1);
}

}  // namespace
