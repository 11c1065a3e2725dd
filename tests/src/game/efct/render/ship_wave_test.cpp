// Ship waves: the mark table, emission on the ellipse, the ring and its
// strip, and the sea height handed down by the control.
#include <cmath>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_ship_wave.h"
#include "src/game/efct/efct_shipwave_epu.h"
#include "src/sys/s_main.h"
#include "tests/src/game/efct/render/screen_types_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

using screentypes::ScreenTypeTest;

class ShipWave : public ScreenTypeTest {
protected:
    void SetUp() override {
        ScreenTypeTest::SetUp();
        // A fixed seed makes the random side of emission repeat from run to run.
        InitRand(3);
        // The ship 400 units in front of the eye.
        zuMat wv = zu_unit_matrix;
        wv.v[3] = {0.0f, 0.0f, 400.0f, 1.0f};
        zuSetWorldViewMatrix(&wv);
        // The effect clip matrices are made by the control work's render.
        EfctControlWork* cw = EfctControlWorkGetWork();
        cw->flg = EFCT_CONTROL_RENDER | EFCT_CONTROL_SLG;
        EfctControlWorkRender();
        cw->flg = 0;
        // Drops whatever the control work's render queued, so a test's chain counts start from
        // zero.
        sentChains.clear();
    }
    // Length 40 and width 20 give an ellipse with half axes of 20 along z and 10 along x, the
    // figures the position checks below rest on. The block belongs to blocks_, which frees it in
    // TearDown.
    EfctShipWaveInitData* Data(int maxNum, u16 flg = 0) {
        auto* d = blocks_.New<EfctShipWaveInitData>();
        d->flg = flg;
        d->length = 40.0f;
        d->width = 20.0f;
        d->lifeTime = 100.0f;
        d->widenRatio = 2.0f;
        d->maxNum = static_cast<u16>(maxNum);
        d->lengthRatio = 3.0f;
        return d;
    }
    // The caller must Drop the result before the test ends, or the fixture's heap block check
    // fails.
    EfctShipWaveWork* Started(EfctShipWaveInitData* d) {
        auto* w = reinterpret_cast<EfctShipWaveWork*>(EfctShipWaveCreate(d));
        EfctShipWaveStart(&w->header);
        return w;
    }
    // Scans the whole table rather than the first maxNum slots, so a mark placed beyond the limit
    // would be counted too.
    static int Alive(const EfctShipWaveWork* w) {
        int n = 0;
        for (int i = 0; i < w->shipWaveObjMax; i++) n += w->shipWaveObj[i].flg ? 1 : 0;
        return n;
    }
    static void Drop(EfctShipWaveWork* w) { screentypes::Drop(&w->header, EfctShipWaveDestroy); }
};

TEST_F(ShipWave, TableHoldsAtLeast32AndUsesMaxNum) {
    // One count lies below the table's minimum of 32 and one above it: 10 gives 32 slots, 40 gives
    // 40.
    for (int maxNum : {10, 40}) {
        EfctShipWaveWork* w = Started(Data(maxNum));
        EXPECT_EQ(w->shipWaveObjMax, maxNum < 32 ? 32 : maxNum);
        // A still ship emits once per update when nothing is waited for.
        for (int f = 0; f < 60; f++) EfctShipWaveUpdate(&w->header, 0.1f);
        // Sixty updates of 0.1 s make 6 s, well inside the 100 s lifetime, so no mark has died and
        // it is maxNum that stops the count.
        EXPECT_EQ(Alive(w), maxNum);
        for (int i = maxNum; i < w->shipWaveObjMax; i++) EXPECT_EQ(w->shipWaveObj[i].flg, 0u) << i;
        Drop(w);
    }
    // The largest stored count (65,535 marks, 3.6 MB) is held to the bound.
    const int before = zuMemSize();
    EfctShipWaveWork* w = Started(Data(0xFFFF));
    EXPECT_EQ(w->shipWaveObjMax, EFCT_SHIP_WAVE_OBJ_MAX);
    // The limit is 307,200 bytes for the instance, its mark table and the init data together.
    EXPECT_LT(zuMemSize() - before, 300 << 10);
    Drop(w);
}

TEST_F(ShipWave, NoMakeLengthBeyondTheLengthLeavesOnlyTheTips) {
    EfctShipWaveInitData* d = Data(32);
    // 60 exceeds the ellipse's length of 40, so no part of the sides may emit and each mark lands
    // on a tip, at x = 0 and z = 20 or -20.
    d->noMakeLength = 60.0f;
    EfctShipWaveWork* w = Started(d);
    for (int f = 0; f < 20; f++) EfctShipWaveUpdate(&w->header, 0.1f);
    ASSERT_EQ(Alive(w), 20);
    for (int i = 0; i < 20; i++) {
        const EfctShipWaveObj& o = w->shipWaveObj[i];
        EXPECT_NEAR(o.pos.x, 0.0f, 1e-4f) << i;
        EXPECT_NEAR(std::fabs(o.pos.z), 20.0f, 1e-4f) << i;
        // The velocity points away from the centre, so its sign follows the tip the mark was put
        // on.
        EXPECT_FLOAT_EQ(o.vel.z, o.pos.z > 0.0f ? 1.0f : -1.0f) << i;
    }
    Drop(w);
}

// A ring is 30 marks: 0 to 14 form the front arc and 15 to 29 the back, with the tips in the
// middle at 7 and 22. It fits although maxNum is 0, because the table has at least 32 slots.
TEST_F(ShipWave, RingTipsAndMirroredArcs) {
    EfctShipWaveInitData* d = Data(0, EFCT_SHIP_WAVE_RING);
    d->noMakeLength = 10.0f;
    EfctShipWaveWork* w = Started(d);
    _efctShipWaveMakeAll(w);
    ASSERT_EQ(w->allWaveFlg, 1);
    const EfctShipWaveObj* o = w->shipWaveObj;
    EXPECT_FLOAT_EQ(o[7].pos.x, 0.0f);
    EXPECT_FLOAT_EQ(o[7].pos.z, 20.0f);
    EXPECT_FLOAT_EQ(o[7].vel.z, 1.0f);
    EXPECT_FLOAT_EQ(o[22].pos.z, -20.0f);
    EXPECT_FLOAT_EQ(o[22].vel.z, -1.0f);
    // Mark 0 starts the front arc at (xmax, n); 14, 15 and 29 mirror it.
    const float xmax = std::sqrt(100.0f * (1.0f - 25.0f / 400.0f));
    // With noMakeLength 10 the arc starts at z = 5, where the ellipse gives x = 10 * sqrt(1 -
    // 25/400), about 9.68.
    EXPECT_NEAR(o[0].pos.x, xmax, 1e-4f);
    EXPECT_NEAR(o[0].pos.z, 5.0f, 1e-3f);
    EXPECT_FLOAT_EQ(o[14].pos.x, -o[0].pos.x);
    EXPECT_FLOAT_EQ(o[15].pos.z, -o[0].pos.z);
    EXPECT_FLOAT_EQ(o[29].pos.x, o[0].pos.x);
    EXPECT_FLOAT_EQ(o[29].vel.z, -o[0].vel.z);
    // No second ring while one lives.
    w->shipWaveObj[0].pos.x = 99.0f;
    // allWaveFlg is still set, so the call must leave the table alone; a rebuilt ring would
    // overwrite the planted 99.
    _efctShipWaveMakeAll(w);
    EXPECT_EQ(w->shipWaveObj[0].pos.x, 99.0f);
    Drop(w);
}

TEST_F(ShipWave, ClippedEndMarkDropsOnlyItsSegment) {
    EfctShipWaveInitData* d = Data(0, EFCT_SHIP_WAVE_RING);
    d->lifeTime = 2.0f;
    EfctShipWaveWork* w = Started(d);
    _efctShipWaveMakeAll(w);
    // Half a second into a 2 s life, so the whole ring is still alive when drawn.
    EfctShipWaveUpdate(&w->header, 0.5f);
    EfctShipWaveRender(&w->header);
    ASSERT_EQ(sentChains.size(), 1u);
    EXPECT_TRUE(sentChains[0].chain.error.empty()) << sentChains[0].chain.error;
    EXPECT_EQ(Vertices().size(), 56u + 8u);
    // Moves the last mark of the front arc far outside the view, leaving its neighbours where they
    // were.
    w->shipWaveObj[14].pos.x = 1.0e6f;
    sentChains.clear();
    EfctShipWaveRender(&w->header);
    const auto& v = Vertices();
    // The total falls from 64 vertices to 60, so one clipped mark costs four and the rest of the
    // ring is still sent.
    ASSERT_EQ(v.size(), 56u + 4u);
    // The front arc (28 vertices) draws from its second pair on but beside
    // the clipped mark; the back arc follows untouched.
    int kicks = 0;
    for (size_t i = 0; i < 28; i++) kicks += v[i].kick();
    // 28 vertices less the opening pair, which only primes the strip, leave 26 kicks.
    EXPECT_EQ(kicks, 26);
    EXPECT_FALSE(v[28].kick()) << "the back arc starts afresh";
    Drop(w);
}

TEST_F(ShipWave, MarkFadesFromItsCentre) {
    EfctShipWaveInitData* d = Data(32, EFCT_SHIP_WAVE_COLOR_KEY);
    auto* c = blocks_.New<EfctRGBAKey>();
    *c = {0, 0.0f, 255, 255, 255, 255};
    d->colorKey.set(c);
    d->colorKeyNums = 1;
    d->lifeTime = 2.0f;
    EfctShipWaveWork* w = Started(d);
    EfctShipWaveUpdate(&w->header, 0.1f);
    ASSERT_EQ(Alive(w), 1);
    // Puts the mark at the middle of its 2 s life, after the update that emitted it.
    w->shipWaveObj[0].timer = 1.0f;
    EfctShipWaveRender(&w->header);
    const auto& v = Vertices();
    ASSERT_EQ(v.size(), 6u);
    // Half of the key's alpha of 255 is 127.5, cut to 127. Only the first vertex carries it; the
    // other five are transparent, which makes the fade.
    EXPECT_EQ(v[0].alpha(), 127u);
    for (size_t i = 1; i < 6; i++) EXPECT_EQ(v[i].alpha(), 0u) << i;
    Drop(w);
}

// The works are bare blocks linked by hand, never created or started, so blocks_ frees them and no
// Drop is needed. The second has the same layout but id 16, so only a check of the id can keep the
// height from it.
TEST_F(ShipWave, SeaHeightReachesOnlyShipWaveChildren) {
    auto* parent = blocks_.New<EfctHeader>();
    auto* wave = blocks_.New<EfctShipWaveWork>();
    auto* other = blocks_.New<EfctShipWaveWork>();
    wave->header.core.id = EFCT_TYPE_SHIP_WAVE;
    other->header.core.id = 16;
    parent->child = &wave->header;
    wave->header.next = &other->header;
    EfctShipWaveSetSeaHeight(parent, -12.0f);
    EXPECT_EQ(wave->sea_height, -12.0f);
    EXPECT_EQ(other->sea_height, 0.0f);
}

TEST_F(ShipWave, SwitchingToRingModeWaitsForTheNextEmission) {
    EfctShipWaveInitData* d = Data(32);
    d->cleateTime = 0.25f;
    EfctShipWaveWork* w = Started(d);
    for (int f = 0; f < 3; f++) EfctShipWaveUpdate(&w->header, 0.1f);
    ASSERT_EQ(Alive(w), 1);
    // The flag is changed in the init data after the start, and the running instance is expected
    // to see it, so the data must outlive the instance.
    d->flg |= EFCT_SHIP_WAVE_RING;
    // The 0.01 s step is too short to reach the next emission: the mode changes at once, but no
    // ring is made yet.
    EfctShipWaveUpdate(&w->header, 0.01f);
    EXPECT_EQ(w->mode, 1);
    EXPECT_EQ(w->allWaveFlg, 0);
    // Another 0.4 s outlasts the 0.25 s wait, so the emission that falls due makes the ring.
    for (int f = 0; f < 4; f++) EfctShipWaveUpdate(&w->header, 0.1f);
    EXPECT_EQ(w->allWaveFlg, 1);
    Drop(w);
}

}  // namespace
