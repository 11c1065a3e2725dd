// Sonic boom rings (old A+D and New PACKED forms; plain, wave, scale and
// twist) and the ground sonic walls.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_captex.h"
#include "tests/src/game/efct/packets/packets_fixture.h"
#include "zu/graph/zu_graphic.h"
#include "zu/misc/zu_imath.h"

namespace {

constexpr uint64_t TAG = 0x2345;
constexpr float F_TWO_PI = 6.2831850f;

enum Kernel { PLAIN, PLAIN_NEW, WAVE, WAVE_NEW, SCALE, SCALE_NEW, TWIST, TWIST_NEW };
const char* const KERNEL_NAMES[] = {"plain", "plain New", "wave", "wave New", "scale", "scale New", "twist", "twist New"};
bool IsNew(Kernel k) { return k % 2 == 1; }

float TSin(float rad) { return static_cast<float>(zuSin(EfctKernelTableAngle(rad))) / 16384.0f; }
float TCos(float rad) { return static_cast<float>(zuCos(EfctKernelTableAngle(rad))) / 16384.0f; }

// The arrays of a batch of rings, every ring alike: by default around the
// view y axis (model space is view space) centred 1000 deep.
struct Rings {
    explicit Rings(int n = 1) : nums(static_cast<u32>(n)) {
        for (int i = 0; i < n; i++) {
            pos.push_back({0.0f, 0.0f, 1000.0f, 1.0f});
            axis.push_back({0.0f, 1.0f, 0.0f, 0.0f});
            mats.push_back(zu_unit_matrix);
            upperR.push_back(120.0f);
            lowerR.push_back(100.0f);
            upperH.push_back(10.0f);
            lowerH.push_back(0.0f);
            sSheeta.push_back(0.0f);
            divide.push_back(360.0f);
            st.push_back({0.125f, 0.25f, 0.75f, 0.875f});
            crop.push_back({1, 2, 63, 31});
            rgba.push_back(0xC0102030u);
            tex.push_back(TAG + static_cast<uint64_t>(i));
            dW1.push_back(0.0f);
            dW2.push_back(0.0f);
            topTwist.push_back(0.0f);
            bottomTwist.push_back(0.0f);
        }
        for (zuFVec& a : axis) normal.push_back(&a);
    }
    // The ring's axis along view z: it lies in the screen plane.
    void FaceTheViewer() {
        for (u32 i = 0; i < nums; i++) {
            axis[i] = {0.0f, 0.0f, 1.0f, 0.0f};
            // As EfctNormalToMatrix orients the old form.
            mats[i] = zuMat{};
            mats[i].m[0][0] = -1.0f;
            mats[i].m[1][2] = 1.0f;
            mats[i].m[2][1] = 1.0f;
            mats[i].m[3][3] = 1.0f;
            upperH[i] = lowerH[i] = 0.0f;
        }
    }
    u32 nums;
    std::vector<zuFVec> pos, axis;
    std::vector<zuFVec*> normal;
    std::vector<zuMat> mats;
    std::vector<float> upperR, lowerR, upperH, lowerH, sSheeta, divide, dW1, dW2, topTwist, bottomTwist;
    std::vector<zuFVec> st;
    std::vector<zuSVec> crop;
    std::vector<u32> rgba;
    std::vector<u64> tex;
    bool divided = false;
    int texFlg = 1, topFade = 0, bottomFade = 0, sideFade = 0, uMode = 2, vMode = 1;
    float wRate1 = 0.0f, wRate2 = 0.0f;
    int wCycle1 = 0, wCycle2 = 0;
    float topScale = 1.0f, bottomScale = 1.0f, topWave = 0.0f, bottomWave = 0.0f;
    int topFreq = 0, bottomFreq = 0;

    void Call(EfctGifPacket* p, Kernel k, int w, int h) {
        const float* d = divided ? divide.data() : nullptr;
        switch (k) {
        case PLAIN:
            EfctSonicBoomPacketSet(p, normal.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                   lowerH.data(), sSheeta.data(), st.data(), crop.data(), rgba.data(), nums, w, h,
                                   tex.data(), texFlg, topFade, bottomFade, uMode, vMode, d);
            break;
        case PLAIN_NEW:
            EfctSonicBoomPacketSetNew(p, mats.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                      lowerH.data(), sSheeta.data(), st.data(), crop.data(), rgba.data(), nums, w, h,
                                      tex.data(), texFlg, topFade, bottomFade, sideFade, uMode, vMode, d);
            break;
        case WAVE:
            EfctWaveSonicBoomPacketSet(p, normal.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                       lowerH.data(), sSheeta.data(), st.data(), crop.data(), rgba.data(), dW1.data(),
                                       dW2.data(), nums, w, h, tex.data(), texFlg, topFade, bottomFade, uMode, vMode,
                                       wRate1, wCycle1, wRate2, wCycle2, d);
            break;
        case WAVE_NEW:
            EfctWaveSonicBoomPacketSetNew(p, mats.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                          lowerH.data(), sSheeta.data(), st.data(), crop.data(), rgba.data(),
                                          dW1.data(), dW2.data(), nums, w, h, tex.data(), texFlg, topFade, bottomFade,
                                          sideFade, uMode, vMode, wRate1, wCycle1, wRate2, wCycle2, d);
            break;
        case SCALE:
            EfctScaleDistSonicBoomPacketSet(p, normal.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                            lowerH.data(), sSheeta.data(), rgba.data(), nums, w, h, tex.data(), texFlg,
                                            topFade, bottomFade, topScale, bottomScale, topWave, bottomWave, topFreq,
                                            bottomFreq, d);
            break;
        case SCALE_NEW:
            EfctScaleDistSonicBoomPacketSetNew(p, mats.data(), pos.data(), upperR.data(), lowerR.data(),
                                               upperH.data(), lowerH.data(), sSheeta.data(), rgba.data(), nums, w, h,
                                               tex.data(), texFlg, topFade, bottomFade, sideFade, topScale,
                                               bottomScale, topWave, bottomWave, topFreq, bottomFreq, d);
            break;
        case TWIST:
            EfctTwistDistSonicBoomPacketSet(p, normal.data(), pos.data(), upperR.data(), lowerR.data(), upperH.data(),
                                            lowerH.data(), sSheeta.data(), rgba.data(), topTwist.data(),
                                            bottomTwist.data(), nums, w, h, tex.data(), texFlg, topFade, bottomFade, d);
            break;
        case TWIST_NEW:
            EfctTwistDistSonicBoomPacketSetNew(p, mats.data(), pos.data(), upperR.data(), lowerR.data(),
                                               upperH.data(), lowerH.data(), sSheeta.data(), rgba.data(),
                                               topTwist.data(), bottomTwist.data(), nums, w, h, tex.data(), texFlg,
                                               topFade, bottomFade, sideFade, d);
            break;
        }
    }
};

// The arrays of a batch of ground walls.
struct Walls {
    explicit Walls(int n = 1) : nums(static_cast<u32>(n)) {
        for (int i = 0; i < n; i++) {
            up.push_back({0.0f, 1.0f, 0.0f, 0.0f});
            fwd.push_back({0.0f, 0.0f, 1.0f, 0.0f});
            pos.push_back({0.0f, 50.0f, 1000.0f, 1.0f});
            frontH.push_back(40.0f);
            backH.push_back(20.0f);
            frontSheeta.push_back(0.0f);
            backSheeta.push_back(0.0f);
            frontOmega.push_back(0.0f);
            backOmega.push_back(0.0f);
            vSheeta.push_back(0.0f);
            vWide.push_back(60.0f);
            wide.push_back(200.0f);
            st.push_back({0.0f, 0.0f, 1.0f, 1.0f});
            crop.push_back({0, 0, 63, 63});
            rgba1.push_back({128, 64, 32, 128});
            rgba2.push_back({0, 64, 96, 0});
            tex.push_back(TAG);
        }
        for (u32 i = 0; i < nums; i++) {
            normal.push_back(&up[i]);
            at.push_back(&fwd[i]);
        }
    }
    u32 nums;
    std::vector<zuFVec> up, fwd, pos, st;
    std::vector<zuFVec*> normal, at;
    std::vector<float> frontH, backH, frontSheeta, backSheeta, frontOmega, backOmega, vSheeta, vWide, wide;
    std::vector<zuSVec> crop;
    std::vector<EfctColorVector> rgba1, rgba2;
    std::vector<u64> tex;
    int topFade = 0, bottomFade = 0;

    void Call(EfctGifPacket* p, bool second, int w, int h) {
        (second ? EfctGroundSonicPacketSet2 : EfctGroundSonicPacketSet)(
            p, normal.data(), at.data(), pos.data(), frontH.data(), backH.data(), frontSheeta.data(),
            backSheeta.data(), frontOmega.data(), backOmega.data(), vSheeta.data(), vWide.data(), wide.data(),
            st.data(), crop.data(), rgba1.data(), rgba2.data(), nums, w, h, tex.data(), 1, topFade, bottomFade, 1, 1);
    }
};

class EfctSonic : public EfctPacketTest {
protected:
    void SetUp() override {
        EfctPacketTest::SetUp();
        EfctBasicSonicRenderInit();
        EfctPacketFlushCount() = {};
    }
    static EfctPacketResult Run(Kernel k, Rings& r, int w, int h) {
        LoadBatch();
        return Scratch([&](EfctGifPacket* p) { r.Call(p, k, w, h); });
    }
    // Quadwords a ring kernel writes: what a scratchpad packet queued with
    // it, less the END tag of a packet that holds anything.
    static long Qwc(const std::function<void(EfctGifPacket*)>& k) {
        LoadBatch();
        EfctPacketRun(EfctPacketKind::Scratchpad, k);
        return SprPkQwc() == 0 ? 0 : SprPkQwc() - 1;
    }
    // The ground walls write into the A+D tag their renderer opens in a
    // main-memory packet.
    static EfctPacketResult Ground(const std::function<void(EfctGifPacket*)>& k) {
        return EfctPacketRun(EfctPacketKind::MainMemory, k, true);
    }
    static long GroundQwc(const std::function<void(EfctGifPacket*)>& k) {
        long q = -1;
        Ground([&](EfctGifPacket* p) {
            const u_int* from = p->packet.pCurrent;
            k(p);
            q = (p->packet.pCurrent - from) / 4;
        });
        return q;
    }
    // Where a view point lands, as the old kernels project it (12.4).
    static void ExpectAt(const PacketVertex& v, const zuFVec& p, int tolerance, const char* what) {
        const EfctKernelVertex e = Proj(p);
        EXPECT_NEAR(XOf(v.xyz), e.x & 0xFFFF, tolerance) << what;
        EXPECT_NEAR(YOf(v.xyz), e.y & 0xFFFF, tolerance) << what;
    }
    static u32 AlphaOf(const PacketVertex& v) { return static_cast<u32>(v.rgbaq >> 24) & 0xFF; }
};

// ---- layout ---------------------------------------------------------------------

TEST_F(EfctSonic, QuadwordsPerKernelAndSegmentCount) {
    struct Case {
        Kernel k;
        int n, w, h;
    };
    const auto expected = [](const Case& c) -> long {
        const long w = c.w, h = c.h, n = c.n;
        // A segment count below 1 leaves each particle its header alone.
        const long rows = (w < 1 || h < 1) ? 0 : h;
        switch (c.k) {
        case PLAIN:
        case WAVE: return 3 + n * (4 + rows * (3 + 8 * (w + 1)));
        case SCALE:
        case TWIST: return 3 + n * (3 + rows * (3 + 8 * (w + 1)));
        case PLAIN_NEW: return n * (4 + rows * (3 + 6 * (w + 1) + 2 * ((w + 1 + 39) / 40)));
        case WAVE_NEW: return n * (4 + rows * (3 + 8 * (w + 1)));
        case SCALE_NEW:
        case TWIST_NEW: return n * (3 + rows * (3 + 8 * (w + 1)));
        }
        return -1;
    };
    std::vector<Case> cases;
    for (Kernel k : {PLAIN, PLAIN_NEW, WAVE, WAVE_NEW, SCALE, SCALE_NEW, TWIST, TWIST_NEW})
        for (const Case& c : {Case{k, 2, 8, 2}, Case{k, 1, 39, 1}, Case{k, 1, 40, 1}, Case{k, 2, 0, 3},
                              Case{k, 2, 5, 0}, Case{k, 2, -1, -1}, Case{k, 0, 8, 2}})
            cases.push_back(c);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(KERNEL_NAMES[c.k]) + " w " + std::to_string(c.w));
        Rings r(c.n == 0 ? 1 : c.n);
        r.nums = static_cast<u32>(c.n);
        EXPECT_EQ(Qwc([&](EfctGifPacket* p) { r.Call(p, c.k, c.w, c.h); }), expected(c))
            << KERNEL_NAMES[c.k] << " n " << c.n << " w " << c.w << " h " << c.h;
    }
    // Ground walls inside the caller's tag: 1 per call, 2 + 2(h + 1)(1 + 6(w + 1)) per particle.
    for (bool second : {false, true}) {
        Walls g(2);
        EXPECT_EQ(GroundQwc([&](EfctGifPacket* p) { g.Call(p, second, 4, 2); }), 1 + 2 * (2 + 2 * 3 * (1 + 6 * 5)));
        EXPECT_EQ(GroundQwc([&](EfctGifPacket* p) { g.Call(p, second, 0, 2); }), 1 + 2 * 2);
        g.nums = 0;
        EXPECT_EQ(GroundQwc([&](EfctGifPacket* p) { g.Call(p, second, 4, 2); }), 1) << "TEX1_1 alone";
    }
}

// The old forms also draw into main-memory packets (the older ring
// renderer's): their group closes must leave whatever scratchpad packet is
// open elsewhere alone, not move its half.
TEST_F(EfctSonic, OldFormsInMainMemoryLeaveTheScratchpadPacketAlone) {
    for (Kernel k : {PLAIN, WAVE, SCALE, TWIST}) {
        EfctGifPacket other{};
        EfctSpadPacketInit(&other, 0x8000);
        EfctPacketOpenGifTag2(&other);
        for (int i = 0; i < 200; i++) sceVif1PkAddGsAD(&other.packet, 0x7F, 0);
        EfctPacketCloseGifTag(&other);
        const int held = EfctPacketHalfQwc();
        ASSERT_GT(held, 128);
        Rings r(2);
        LoadBatch();
        EfctPacketFlushCount() = {};
        EfctPacketRun(EfctPacketKind::MainMemory, [&](EfctGifPacket* p) { r.Call(p, k, 8, 2); });
        EXPECT_EQ(SprPkWorkPointer()->pk, &other.packet) << KERNEL_NAMES[k];
        EXPECT_EQ(SprPkWorkPointer()->flip, 0) << KERNEL_NAMES[k];
        EXPECT_EQ(EfctPacketHalfQwc(), held) << KERNEL_NAMES[k];
        EfctSPadPacketDestroy(&other);
        TaskPause();
        TaskStart();
    }
}

// The plain New kernel empties the half before every chunk of up to 40
// columns; the per-column kernels flush after j mod 16 = 8 and j = w_segs.
TEST_F(EfctSonic, ScratchpadFlushPoints) {
    struct Case {
        Kernel k;
        int w, h, flushAll, flush;
    };
    for (const Case& c : {Case{PLAIN_NEW, 39, 2, 2, 0}, Case{PLAIN_NEW, 40, 2, 4, 0}, Case{PLAIN_NEW, 100, 1, 3, 0},
                          Case{WAVE_NEW, 24, 2, 0, 4}, Case{SCALE_NEW, 8, 3, 0, 3}, Case{TWIST_NEW, 40, 1, 0, 3}}) {
        Rings r(3);
        EfctPacketFlushCount() = {};
        const EfctPacketResult res = Run(c.k, r, c.w, c.h);
        EXPECT_EQ(EfctPacketFlushCount().flushAll, 3 * c.flushAll) << KERNEL_NAMES[c.k] << " w " << c.w;
        EXPECT_EQ(EfctPacketFlushCount().flush, 3 * c.flush) << KERNEL_NAMES[c.k] << " w " << c.w;
        EXPECT_EQ(VerticesOf(res).size(), static_cast<size_t>(3 * c.h * 2 * (c.w + 1))) << KERNEL_NAMES[c.k];
    }
    EXPECT_LE(EfctPacketHalfMax(), 256);
}

// Headers: old forms TEX1_1 first; CLAMP_1 kept to its fields; the wave
// New header writes CLAMP_1 before TEX0_1; the distortion forms take the
// capture of texTransTag[0] for every particle and write no CLAMP_1.
TEST_F(EfctSonic, HeadersAndRegisterFields) {
    Rings r(2);
    r.crop[1] = {-1, -2, 1100, -3};
    r.uMode = 7;
    r.vMode = -1;
    const uint64_t clamp1 = GsClampValue(3, 3, 0x3FF, 1100 & 0x3FF, 0x3FE, 0x3FD);
    const auto headOf = [](const EfctPacketResult& res) {
        std::vector<std::pair<int, uint64_t>> h;
        for (const GsWrite& w : res.writes)
            if (w.reg == GS_TEX1_1 || w.reg == GS_TEX0_1 || w.reg == GS_CLAMP_1) h.push_back({w.reg, w.value});
        return h;
    };
    using H = std::vector<std::pair<int, uint64_t>>;
    const uint64_t clamp0 = GsClampValue(3, 3, 1, 63, 2, 31);
    EXPECT_EQ(headOf(Run(PLAIN, r, 4, 1)),
              (H{{GS_TEX1_1, 0x61}, {GS_TEX0_1, TAG}, {GS_CLAMP_1, clamp0}, {GS_TEX0_1, TAG + 1}, {GS_CLAMP_1, clamp1}}));
    EXPECT_EQ(headOf(Run(PLAIN_NEW, r, 4, 1)),
              (H{{GS_TEX0_1, TAG}, {GS_CLAMP_1, clamp0}, {GS_TEX0_1, TAG + 1}, {GS_CLAMP_1, clamp1}}));
    EXPECT_EQ(headOf(Run(WAVE_NEW, r, 4, 1)),
              (H{{GS_CLAMP_1, clamp0}, {GS_TEX0_1, TAG}, {GS_CLAMP_1, clamp1}, {GS_TEX0_1, TAG + 1}}));
    EXPECT_EQ(headOf(Run(TWIST, r, 4, 1)), (H{{GS_TEX1_1, 0x61}, {GS_TEX0_1, TAG}, {GS_TEX0_1, TAG}}));
    EXPECT_EQ(headOf(Run(SCALE_NEW, r, 4, 1)), (H{{GS_TEX0_1, TAG}, {GS_TEX0_1, TAG}}));
    for (Kernel k : {PLAIN, PLAIN_NEW, WAVE, WAVE_NEW}) {
        r.texFlg = k == WAVE ? 0 : 1;
        const EfctPacketResult res = Run(k, r, 4, 2);
        EXPECT_EQ(res.Values(GS_PRIM), std::vector<uint64_t>(4, r.texFlg ? 0x5Cu : 0x4Cu)) << KERNEL_NAMES[k];
    }
}

// ---- geometry -------------------------------------------------------------------

// The closing column: without divideSheeta exactly on the first column;
// with 360 at sSheeta + w·dθ; with 180 a half ring whose upper edge stands
// at 5 of 10, radii and S unchanged.
TEST_F(EfctSonic, ClosingColumn) {
    for (Kernel k : {PLAIN, PLAIN_NEW}) {
        const int tol = IsNew(k) ? 2 : 0;
        Rings r;
        r.sSheeta[0] = 0.3f;
        std::vector<PacketVertex> v = VerticesOf(Run(k, r, 12, 1));
        ASSERT_EQ(v.size(), 26u);
        EXPECT_EQ(v[24].xyz & 0xFFFFFFFFu, v[0].xyz & 0xFFFFFFFFu) << KERNEL_NAMES[k];
        EXPECT_FLOAT_EQ(SOf(v[24].st) / QOf(v[24].rgbaq), 0.75f) << "S1 exactly";
        EXPECT_NEAR(SOf(v[2].st) / QOf(v[2].rgbaq), 0.125f + 0.625f / 12.0f, 1e-5f);
        EXPECT_NEAR(TOf(v[1].st) / QOf(v[1].rgbaq), 0.875f, 1e-5f);

        r.divided = true;
        v = VerticesOf(Run(k, r, 12, 1));
        const float end = 0.3f + 12.0f * (F_TWO_PI / 12.0f);
        ExpectAt(v[24], {100.0f * TSin(end), 0.0f, 1000.0f + 100.0f * TCos(end), 1.0f}, tol, "360");

        r.divide[0] = 180.0f;
        r.sSheeta[0] = 0.0f;
        v = VerticesOf(Run(k, r, 12, 1));
        ExpectAt(v[25], {120.0f * TSin(F_TWO_PI / 2), 5.0f, 1000.0f + 120.0f * TCos(F_TWO_PI / 2), 1.0f}, tol,
                 "half ring, upper edge at 5");
        ExpectAt(v[13], {120.0f * TSin(F_TWO_PI / 4), 5.0f, 1000.0f + 120.0f * TCos(F_TWO_PI / 4), 1.0f}, tol,
                 "a quarter turn at column 6");
        EXPECT_FLOAT_EQ(SOf(v[24].st) / QOf(v[24].rgbaq), 0.75f);
    }
    // The scale form's ring starts at angle 0 whatever sSheeta is: a
    // quarter arc ends at 90 degrees.
    for (Kernel k : {SCALE, SCALE_NEW}) {
        Rings r;
        r.divided = true;
        r.divide[0] = 90.0f;
        r.sSheeta[0] = 1.0f;
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 6, 1));
        ASSERT_EQ(v.size(), 14u);
        ExpectAt(v[0], {0.0f, 0.0f, 1100.0f, 1.0f}, 2, KERNEL_NAMES[k]);
        ExpectAt(v[12], {100.0f, 0.0f, 1000.0f, 1.0f}, 2, KERNEL_NAMES[k]);
    }
}

// An axis along -y turns all three model axes over: the band hangs down
// and angle 0 lies on -z.
TEST_F(EfctSonic, AnAxisDownTurnsTheRingOver) {
    Rings r;
    r.axis[0] = {0.0f, -2.0f, 0.0f, 0.0f};
    const std::vector<PacketVertex> v = VerticesOf(Run(PLAIN, r, 4, 1));
    ASSERT_EQ(v.size(), 10u);
    ExpectAt(v[0], {0.0f, 0.0f, 900.0f, 1.0f}, 0, "lower edge at angle 0");
    ExpectAt(v[1], {0.0f, -10.0f, 880.0f, 1.0f}, 0, "upper edge");
    ExpectAt(v[2], {-100.0f * TSin(F_TWO_PI / 4.0f), 0.0f, 1000.0f - 100.0f * TCos(F_TWO_PI / 4.0f), 1.0f}, 1,
             "a quarter turn");
}

// Fades: one row with both flags clears every alpha; each flag alone its
// own edge; the wave kernels' rows run from the upper edge, so their flags
// act on the opposite edges; the side fade clears the end columns.
TEST_F(EfctSonic, Fades) {
    for (Kernel k : {PLAIN, PLAIN_NEW, WAVE, WAVE_NEW, TWIST, SCALE_NEW}) {
        Rings r;
        r.topFade = r.bottomFade = 1;
        for (const PacketVertex& v : VerticesOf(Run(k, r, 6, 1))) EXPECT_EQ(AlphaOf(v), 0u) << KERNEL_NAMES[k];
        r.topFade = 0;
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 6, 2));
        ASSERT_EQ(v.size(), 28u);
        for (size_t i = 0; i < v.size(); i++) {
            // Row 0's first vertices carry the bottom fade.
            const u32 want = i < 14 && i % 2 == 0 ? 0u : 0xC0u;
            EXPECT_EQ(AlphaOf(v[i]), want) << KERNEL_NAMES[k] << " vertex " << i;
            EXPECT_EQ(v[i].rgbaq & 0xFFFFFFu, 0x102030u);
        }
        // Where that faded edge lies.
        const float h = (k == WAVE || k == WAVE_NEW) ? 10.0f : 0.0f;
        const float rad = (k == WAVE || k == WAVE_NEW) ? 120.0f : 100.0f;
        ExpectAt(v[0], {0.0f, h, 1000.0f + rad, 1.0f}, IsNew(k) ? 2 : 0, KERNEL_NAMES[k]);
    }
    for (Kernel k : {PLAIN_NEW, WAVE_NEW, SCALE_NEW, TWIST_NEW}) {
        Rings r;
        r.sideFade = 1;
        for (const PacketVertex& v : VerticesOf(Run(k, r, 1, 2))) EXPECT_EQ(AlphaOf(v), 0u) << KERNEL_NAMES[k];
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 4, 1));
        for (size_t i = 0; i < v.size(); i++) EXPECT_EQ(AlphaOf(v[i]), i < 2 || i >= 8 ? 0u : 0xC0u) << i;
    }
}

// One vertex outside the guard band takes away the two quads beside it, in
// both forms; the rest of the row is drawn.
TEST_F(EfctSonic, OneOutsideVertexRemovesTheTwoQuadsBesideIt) {
    for (Kernel k : {PLAIN, PLAIN_NEW, WAVE, TWIST_NEW}) {
        Rings r;
        r.FaceTheViewer();
        // Column 6 (270 degrees) points along +x; only its outer vertex passes the band.
        r.lowerR[0] = 50.0f;
        r.upperR[0] = 100.0f;
        r.pos[0].x = GuardX(1000.0f) - 90.0f;
        const EfctPacketResult res = Run(k, r, 8, 1);
        const std::vector<PacketVertex> v = VerticesOf(res);
        ASSERT_EQ(v.size(), 18u);
        for (size_t i = 0; i < v.size(); i++) {
            const bool hidden = i / 2 == 6 || i / 2 == 7;
            EXPECT_EQ(v[i].reg, hidden ? GS_XYZ3 : GS_XYZ2) << KERNEL_NAMES[k] << " vertex " << i;
        }
        EXPECT_EQ(res.prims, 12u) << KERNEL_NAMES[k];
    }
}

// The plain New kernel's vertex quadwords, one vertex at a time: its model
// point through the ring's model-view, the guard test, the projection, and
// no kick while a corner of the quad or of the one before it is outside.
std::vector<u32> PlainNewReference(const Rings& r, int w, int h) {
    const EfctVuBatch& b = *EfctVuBatchCurrent();
    std::vector<u32> words;
    bool outBefore = false;
    for (u32 no = 0; no < r.nums; no++) {
        zuMat frame = r.mats[no], mv;
        frame.v[3] = zuFVec{r.pos[no].x, r.pos[no].y, r.pos[no].z, 1.0f};
        EfctShellMul(&mv, frame, b.wv);
        for (int k = 0; k < 4; k++) mv.m[k][3] = mv.m[k][2];
        const float invH = 1.0f / static_cast<float>(h), invW = 1.0f / static_cast<float>(w);
        float dH = (r.upperH[no] - r.lowerH[no]) * invH, dTh = F_TWO_PI * invW;
        const float dR = (r.upperR[no] - r.lowerR[no]) * invH;
        const zuFVec st = r.st[no];
        const float dT = (st.w - st.y) * invH, dS = (st.z - st.x) * invW;
        if (r.divided) {
            dTh = dTh * r.divide[no] * std::bit_cast<float>(0x3B360B60u);
            dH = dH * r.divide[no] * std::bit_cast<float>(0x3B360B60u);
        }
        float rad = r.lowerR[no], y = r.lowerH[no], t = st.y;
        const u32 rgba = r.rgba[no];
        for (int i = 0; i < h; i++) {
            float th = r.sSheeta[no], s = st.x;
            for (int j = 0; j <= w; j++) {
                if (j == w) {
                    th = r.divided ? r.sSheeta[no] + static_cast<float>(w) * dTh : r.sSheeta[no];
                    s = st.z;
                }
                const float sn = TSin(th), cs = TCos(th);
                const bool side = r.sideFade && (j == 0 || j == w);
                const float rr[2] = {rad, rad + dR}, yy[2] = {y, y + dH}, tt[2] = {t, t + dT};
                const bool clear[2] = {r.bottomFade && i == 0, r.topFade && i == h - 1};
                bool out = false;
                for (int v = 0; v < 2; v++) {
                    const zuFVec p = EfctShellApply(mv, rr[v] * sn, yy[v], rr[v] * cs);
                    out = EfctKernelOutside24(b.c24, p) || out;
                    const float q = 1.0f / p.w;
                    const u32 alpha = side || clear[v] ? 0 : rgba >> 24;
                    const u32 x = static_cast<u32>(EfctKernelFtoi((b.vs24.d[1][0] + b.vs24.d[0][0] * p.x * q) * 16.0f));
                    const u32 yw = static_cast<u32>(EfctKernelFtoi((b.vs24.d[1][1] + b.vs24.d[0][1] * p.y * q) * 16.0f));
                    words.insert(words.end(), {std::bit_cast<u32>(s * q), std::bit_cast<u32>(tt[v] * q),
                                               std::bit_cast<u32>(q), 0, rgba, rgba >> 8, rgba >> 16, alpha,
                                               x & 0xFFFF, yw & 0xFFFF,
                                               EfctKernelFtou(b.vs24.d[1][2] + b.vs24.d[0][2] * q), 0});
                }
                if (out || outBefore) words.end()[-1] = words.end()[-13] = 0xFFFFFFFFu;
                outBefore = out;
                th += dTh;
                s += dS;
            }
            rad += dR;
            y += dH;
            t += dT;
        }
    }
    return words;
}

// The vertex quadwords of a main-memory packet's blocks of ST, RGBAQ and XYZ2.
std::vector<u32> PackedVertexWords(const u_int* from, const u_int* to) {
    std::vector<u32> words;
    while (from < to) {
        const u32 qwc = from[0] & 0xFFFF;
        if (qwc > 0 && from[6] == 0x512 && from[7] == 0) words.insert(words.end(), from + 8, from + 4 * (qwc + 1));
        from += 4 * (qwc + 1);
    }
    return words;
}

// Word for word against the reference: chunks of 40 columns, the kept
// angles past 64 columns, closing columns, fades, vertices beyond the guard
// band, behind the camera and on its plane (the conversions' saturating
// cases), and the clip history carried from ring to ring.
TEST_F(EfctSonic, PlainNewWordsMatchTheOneVertexForm) {
    struct Case {
        const char* what;
        int w, h;
        bool divided;
        int sideFade, topFade, bottomFade;
    };
    const Case cases[] = {{"32 x 4", 32, 4, false, 0, 0, 0},   {"two chunks", 50, 3, false, 1, 1, 0},
                          {"past the kept angles", 90, 2, true, 0, 0, 1}, {"one column", 1, 1, false, 1, 1, 1},
                          {"half ring", 7, 5, true, 1, 0, 0}};
    LoadBatch();
    for (int wide : {0, 1})
    for (const Case& c : cases) {
        SCOPED_TRACE(EfctBasicSonicRenderSetWide(wide) ? "eight columns at a time" : "four columns at a time");
        Rings r(5);
        r.divided = c.divided;
        r.divide[1] = 180.0f;
        r.sideFade = c.sideFade;
        r.topFade = c.topFade;
        r.bottomFade = c.bottomFade;
        for (u32 i = 0; i < r.nums; i++) {
            r.sSheeta[i] = 0.37f * static_cast<float>(i);
            r.rgba[i] = 0x80402010u + 0x01010101u * i;
            r.upperH[i] = 10.0f + 7.0f * static_cast<float>(i);
        }
        r.pos[1] = {700.0f, -100.0f, 1000.0f, 1.0f};   // across the guard band
        r.pos[2] = {0.0f, -5.0f, 20.0f, 1.0f};        // around the camera
        r.pos[3] = {0.0f, -5.0f, 0.0f, 1.0f};         // on the camera plane
        r.mats[4].m[0][0] = 0.5f;
        r.mats[4].m[2][1] = 0.75f;
        std::vector<u_long128> buffer(200000);
        EfctGifPacket pk{};
        sceVif1PkInit(&pk.packet, buffer.data());
        pk.packet.pEnd = reinterpret_cast<u_int*>(buffer.data() + buffer.size());
        r.Call(&pk, PLAIN_NEW, c.w, c.h);
        ASSERT_FALSE(pk.packet.overflow) << c.what;
        const std::vector<u32> got = PackedVertexWords(reinterpret_cast<const u_int*>(buffer.data()), pk.packet.pCurrent);
        const std::vector<u32> want = PlainNewReference(r, c.w, c.h);
        ASSERT_EQ(got.size(), want.size()) << c.what;
        const auto diff = std::mismatch(got.begin(), got.end(), want.begin());
        EXPECT_TRUE(diff.first == got.end()) << c.what << ": word " << (diff.first - got.begin()) << " is 0x" << std::hex
                                             << *diff.first << ", not 0x" << *diff.second;
    }
}

// The old form clears its history at every row; the New form carries it
// into the next row's first column, which closes no triangle.
TEST_F(EfctSonic, ClipHistoryAcrossRows) {
    for (Kernel k : {PLAIN, PLAIN_NEW}) {
        Rings r;
        r.FaceTheViewer();
        r.lowerR[0] = 100.0f;
        r.upperR[0] = 50.0f;
        r.pos[0].x = GuardX(1000.0f) - 90.0f;
        // A 315-degree arc from -45 degrees: only the closing column points along +x.
        r.divided = true;
        r.divide[0] = 315.0f;
        r.sSheeta[0] = -F_TWO_PI / 8.0f;
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 8, 2));
        ASSERT_EQ(v.size(), 36u);
        // Row 0's lower vertex at column 8 is out; row 1 starts back at -45 degrees.
        EXPECT_EQ(v[15].reg, GS_XYZ2);
        EXPECT_EQ(v[16].reg, GS_XYZ3);
        EXPECT_EQ(v[18].reg, IsNew(k) ? GS_XYZ3 : GS_XYZ2) << KERNEL_NAMES[k];
        EXPECT_EQ(v[20].reg, GS_XYZ2);
    }
}

// ---- distortion -----------------------------------------------------------------

// Scale 1 with no ripple, and a twist of 0, sample the screen where each
// vertex lies: the old forms to the whole pixel, clamped to the screen; the
// New forms relative to the display area, without a lower clamp.
TEST_F(EfctSonic, DistortionSamplesInPlace) {
    for (Kernel k : {SCALE, SCALE_NEW, TWIST, TWIST_NEW}) {
        Rings r;
        r.FaceTheViewer();
        r.pos[0].x = -GuardX(1000.0f) * 0.5f;   // part of the ring left of the screen
        r.upperR[0] = 300.0f;
        r.topWave = r.bottomWave = 0.0f;
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 8, 1));
        ASSERT_EQ(v.size(), 18u);
        const DistParam& d = *EfctSonicDistParam();
        bool negative = false;
        for (size_t i = 0; i < v.size(); i++) {
            const float q = QOf(v[i].rgbaq), s = SOf(v[i].st) / q, t = TOf(v[i].st) / q;
            const float x = static_cast<float>(XOf(v[i].xyz)) / 16.0f;
            const float y = static_cast<float>(YOf(v[i].xyz)) / 16.0f;
            if (IsNew(k)) {
                EXPECT_NEAR(s, std::min((x - d.xy0.x) * d.whinv.x, 1.0f) * d.drate.x, 2e-4f) << i;
                EXPECT_NEAR(t, std::min((y - d.xy0.y) * d.whinv.y, 1.0f) * d.drate.y, 2e-4f) << i;
                negative |= s < 0.0f;
            } else {
                const zuIVec at = {XOf(v[i].xyz), YOf(v[i].xyz), 0, 0};
                zuFVec e = {};
                EfctGetDispSTFromDispPos(&e, &at);
                // To the whole pixel: one pixel of slack for where the sample rounds.
                EXPECT_NEAR(s, std::clamp(e.x, 0.0f, 319.0f / 512.0f), 1.01f / 640.0f) << KERNEL_NAMES[k] << " " << i;
                EXPECT_NEAR(t, std::clamp(e.y, 0.0f, 223.0f / 256.0f), 1.01f / 448.0f) << i;
                EXPECT_GE(s, 0.0f);
            }
        }
        if (IsNew(k)) {
            EXPECT_TRUE(negative) << "left of the display S goes below 0";
        } else {
            // The old forms leave the view-screen matrix in zu_gte.
            EXPECT_EQ(std::memcmp(&zu_gte, zuGetViewScreenMatrix(), sizeof(zuMat)), 0);
        }
    }
}

TEST_F(EfctSonic, MakeDistParamRunsEvenWithNoParticles) {
    Rings r;
    r.nums = 0;
    const EfctPacketResult res = Run(SCALE_NEW, r, 8, 1);
    EXPECT_TRUE(res.writes.empty());
    const DistParam& d = *EfctSonicDistParam();
    EXPECT_EQ(d.xy0.x, static_cast<float>(zuGraphicDispX0()));
    EXPECT_EQ(d.whinv.y, 1.0f / static_cast<float>(zuGraphicDispBufferH()));
    EXPECT_EQ(d.drate.x, 319.0f / 512.0f);
}

// The ripple factor of column j, read back from where the New scale form
// samples a lower-edge vertex of a ring in the screen plane.
std::vector<float> RippleFactors(const std::vector<PacketVertex>& v, float centreX, int w) {
    const DistParam& d = *EfctSonicDistParam();
    std::vector<float> f;
    for (int j = 0; j <= w; j++) {
        const PacketVertex& p = v[2 * j];
        const float x = static_cast<float>(XOf(p.xyz)) / 16.0f;
        const float sampled = SOf(p.st) / QOf(p.rgbaq) / d.drate.x / d.whinv.x + d.xy0.x;
        f.push_back(std::fabs(x - centreX) < 20.0f ? NAN : (sampled - centreX) / (x - centreX));
    }
    return f;
}

TEST_F(EfctSonic, ScaleRipples) {
    Rings r;
    r.FaceTheViewer();
    r.lowerR[0] = 100.0f;
    r.upperR[0] = 100.0f;
    r.bottomWave = r.topWave = 0.25f;
    r.sSheeta[0] = 0.5f;
    const float centreX = static_cast<float>(Proj(r.pos[0]).x) / 16.0f;
    // Periods of 8 columns over 32: four ripples, the pattern turned by sSheeta.
    r.topFreq = r.bottomFreq = 8 + 256;   // only the low byte counts
    std::vector<float> f = RippleFactors(VerticesOf(Run(SCALE_NEW, r, 32, 1)), centreX, 32);
    for (int j = 0; j <= 32; j++) {
        if (std::isnan(f[j])) continue;
        const float psi = 0.5f + static_cast<float>(j % 32) * (F_TWO_PI / 8.0f);
        EXPECT_NEAR(f[j], 1.0f + 0.25f * TSin(std::fmod(psi, F_TWO_PI)), 0.02f) << "column " << j;
    }
    // A period below 0.001 leaves the phase standing: one factor everywhere.
    r.topFreq = r.bottomFreq = 0;
    f = RippleFactors(VerticesOf(Run(SCALE_NEW, r, 32, 1)), centreX, 32);
    for (int j = 0; j <= 32; j++) {
        if (std::isnan(f[j])) continue;
        EXPECT_NEAR(f[j], 1.0f + 0.25f * TSin(0.5f), 0.02f) << "column " << j;
    }
}

// ---- wave -----------------------------------------------------------------------

// Three bulges over 24 columns at rate 0.5: the lower edge's offset from the
// fixed upper edge is 1.5 times its plain value at a crest, 0.5 times at a
// trough; the closing column repeats column 0.
TEST_F(EfctSonic, WaveCrestsAndTroughs) {
    for (Kernel k : {WAVE, WAVE_NEW}) {
        Rings r;
        r.upperR[0] = 100.0f;
        r.lowerR[0] = 160.0f;
        r.upperH[0] = 0.0f;
        r.lowerH[0] = 0.0f;
        r.wRate1 = 0.5f;
        r.wCycle1 = 3;
        r.dW1[0] = -F_TWO_PI;   // wrapped before the lookup
        const std::vector<PacketVertex> v = VerticesOf(Run(k, r, 24, 1));
        ASSERT_EQ(v.size(), 50u);
        const int tol = 3;
        for (int j : {2, 6}) {   // a quarter and three quarters of a period of 8 columns
            const float th = static_cast<float>(j) * (F_TWO_PI / 24.0f);
            const float rate = j == 2 ? 1.5f : 0.5f;
            ExpectAt(v[2 * j], {100.0f * TSin(th), 0.0f, 1000.0f + 100.0f * TCos(th), 1.0f}, tol, "upper edge");
            const float rad = 100.0f + 60.0f * rate;
            ExpectAt(v[2 * j + 1], {rad * TSin(th), 0.0f, 1000.0f + rad * TCos(th), 1.0f}, tol, KERNEL_NAMES[k]);
        }
        EXPECT_EQ(v[49].xyz & 0xFFFFFFFFu, v[1].xyz & 0xFFFFFFFFu) << "closing column = column 0";
    }
}

// ---- ground walls ---------------------------------------------------------------

// Every vertex of both walls of one particle, as local points: x, y, z
// recovered from the fixed camera (the particle's frame is the identity).
TEST_F(EfctSonic, GroundWallsMirrorAndRise) {
    Walls g;
    g.vWide[0] = 0.0f;
    g.frontSheeta[0] = g.backSheeta[0] = 0.3f;
    g.rgba2[0].b = 97;
    g.topFade = 1;
    const EfctPacketResult res = Ground([&](EfctGifPacket* p) { g.Call(p, false, 2, 2); });
    const std::vector<PacketVertex> v = VerticesOf(res);
    // Two walls of h + 1 = 3 strips of w + 1 = 3 columns.
    ASSERT_EQ(v.size(), 2u * 3 * 3 * 2);
    EXPECT_EQ(res.Values(GS_PRIM).size(), 6u);
    const size_t half = v.size() / 2;
    for (size_t i = 0; i < half; i++) {
        // The walls meet on the local z axis and mirror each other in x.
        const zuFVec c = {0.0f, 50.0f, 1000.0f, 1.0f};
        const int cx = Proj(c).x;
        EXPECT_NEAR(XOf(v[i].xyz) - cx, cx - XOf(v[half + i].xyz), 1) << i;
        EXPECT_NEAR(YOf(v[i].xyz), YOf(v[half + i].xyz), 1);
    }
    // Column 0 of strip 2: from 2/2 to 3/2 of the front height, below the
    // particle, tilted by 0.3 toward +x.
    const float s = TSin(0.3f), c = TCos(0.3f);
    ExpectAt(v[12], {40.0f * s, 50.0f - 40.0f * c, 1000.0f, 1.0f}, 1, "strip 2 bottom");
    ExpectAt(v[13], {60.0f * s, 50.0f - 60.0f * c, 1000.0f, 1.0f}, 1, "strip 2 top, 3/2 of the height");
    EXPECT_NEAR(TOf(v[13].st) / QOf(v[13].rgbaq), 1.0f - 3.0f * 0.5f, 1e-5f) << "T beyond st.y";
    EXPECT_EQ(AlphaOf(v[13]), 0u) << "top fade on the over-tall edge";
    EXPECT_EQ(AlphaOf(v[7]), 128u);
    // Colour steps cut toward zero per column: at column 2 red 128 - 2·64,
    // green 64, blue 32 + 2·32, one short of the back colour's 97.
    EXPECT_EQ(v[4].rgbaq & 0xFFFFFFu, 0x604000u);
}

// A lean of a quarter turn (cosine 0) is no lean; otherwise the first form
// leans along the run and the second along +z.
TEST_F(EfctSonic, GroundLean) {
    Walls g;
    g.frontH[0] = g.backH[0] = 40.0f;
    for (bool second : {false, true}) {
        g.frontOmega[0] = g.backOmega[0] = 1024.0f / 651.8986f + 1e-4f;   // table index 1024
        g.vSheeta[0] = 0.0f;
        const std::vector<PacketVertex> flat = VerticesOf(Ground([&](EfctGifPacket* p) { g.Call(p, second, 1, 1); }));
        g.frontOmega[0] = g.backOmega[0] = 0.0f;
        const std::vector<PacketVertex> none = VerticesOf(Ground([&](EfctGifPacket* p) { g.Call(p, second, 1, 1); }));
        ASSERT_EQ(flat.size(), none.size());
        for (size_t i = 0; i < flat.size(); i++) EXPECT_EQ(flat[i].xyz, none[i].xyz) << i;

        // 45 degrees with the run turned a quarter: the top edge moves by H
        // along x (first form) or along z (second form).
        g.frontOmega[0] = g.backOmega[0] = F_TWO_PI / 8.0f + 1e-3f;   // table index 512: tangent 1
        g.vSheeta[0] = F_TWO_PI / 4.0f + 1e-4f;
        const std::vector<PacketVertex> lean = VerticesOf(Ground([&](EfctGifPacket* p) { g.Call(p, second, 1, 1); }));
        // Strip 0 column 0, top vertex: height 40, lean 40.
        const zuFVec top = second ? zuFVec{30.0f, 50.0f - 40.0f, 1040.0f, 1.0f} : zuFVec{70.0f, 10.0f, 1000.0f, 1.0f};
        ExpectAt(lean[1], top, 2, second ? "second form" : "first form");
    }
}

// Ground colours are 16-bit: each component is clamped to 0..255 when packed.
TEST_F(EfctSonic, GroundColoursClamp) {
    Walls g;
    g.rgba1[0] = {300, -5, 255, 1000};
    g.rgba2[0] = g.rgba1[0];
    const std::vector<PacketVertex> v = VerticesOf(Ground([&](EfctGifPacket* p) { g.Call(p, false, 1, 1); }));
    for (const PacketVertex& p : v) EXPECT_EQ(p.rgbaq & 0xFFFFFFFFu, 0xFFFF00FFu);
}

// Without room on the scratch stack the old forms and the walls write
// nothing, the stack left as it was.
TEST_F(EfctSonic, AFullScratchStackDrawsNothing) {
    while (EfctPushSPad(64)) {
    }
    Rings r;
    Walls g;
    for (Kernel k : {PLAIN, WAVE, SCALE, TWIST}) {
        const EfctPacketResult res = Run(k, r, 4, 1);
        EXPECT_TRUE(res.writes.empty()) << KERNEL_NAMES[k];
        EXPECT_EQ(res.depthBefore, res.depthAfter);
    }
    const EfctPacketResult res = Ground([&](EfctGifPacket* p) { g.Call(p, true, 1, 1); });
    EXPECT_TRUE(res.writes.empty());
    EfctSpadStackInit();
}

// The New forms draw nothing without the batch transforms of this pass.
TEST_F(EfctSonic, NewFormsNeedTheBatch) {
    Rings r;
    EfctControlWorkGetWork()->count++;
    const EfctPacketResult res = Scratch([&](EfctGifPacket* p) { r.Call(p, PLAIN_NEW, 4, 1); });
    EXPECT_TRUE(res.writes.empty());
}

}  // namespace
