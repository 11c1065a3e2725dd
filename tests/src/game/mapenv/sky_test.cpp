// The sky: cloud counts and the cloud's life, colours into fog and clear
// colour, the sun's brightness from the Z buffer read back on the task
// thread (also partly off screen), and release while the read-back waits.
#include <cmath>

#include "platform/gs/gs_mem.h"
#include "src/game/g_map_event.h"
#include "src/game/g_map_sky.h"
#include "src/gl/gl4zu.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

// The flare's drawing calls, seen through the link seam.
struct {
    int renders = 0;
    float alpha = 0.0f;
} flare;

}  // namespace

extern "C" void __wrap__Z17EfctBgFlareRenderP12EFCT_FLARE_Wif(EFCT_FLARE_W*, int, float alpha) {
    flare.renders++;
    flare.alpha = alpha;
}

namespace {

class Sky : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        flare = {};
        _gl4zu_init();
        gSetDT(0.5f);
        gMapEventInit();
        gMapSkyInit();
    }
    void TearDown() override {
        gMapSkyRelease();
        gMapEventRelease();
        DrawTest::TearDown();
    }
    // Fills the sun's test square at (x, y) with Z: `covered` of its 32
    // rows hold a near value, the rest open sky.
    static void ZSquare(int x, int y, int covered) {
        const int psm = gGraphicGetZpsm();
        const u32 bp = zuGraphicZBufferAddress() / 64, bw = static_cast<u32>((gGraphicDrawBufferW() + 63) / 64);
        for (int r = 0; r < 32; r++)
            for (int c = 0; c < 32; c++) {
                const int px = x - 16 + c, py = y - 16 + r;
                if (px < 0 || py < 0) continue;
                GsMemWritePixel(psm, bp, bw, static_cast<u32>(px), static_cast<u32>(py), r < covered ? 4000u : 3u);
            }
    }
    static void Sun(int x, int y) {
        sky_work* w = gMapSkyGetWork();
        w->SunOnScreen = {1, x, y, 32, 0.0f};
    }
};

TEST_F(Sky, CloudCountsAndHeights) {
    struct Case {
        int in, stored;
    } cases[] = {{5, 1}, {1, 1}, {0, 0}, {-2, 0}};
    for (const Case& c : cases) {
        gMapSkySetCloudNum(c.in);
        EXPECT_EQ(gMapSkyGetCloudNum(), c.stored) << c.in;
    }
    gMapSkySetCloudHeight(-3000.0f, 9000.0f);
    EXPECT_EQ(gMapSkyGetCloudHeightMin(), 3000.0f);
    EXPECT_EQ(gMapSkyGetCloudHeightMax(), 9000.0f);
}

TEST_F(Sky, TheCloudIsBornFadesInLivesAndFadesOut) {
    gMapSkyUpdate();
    EXPECT_EQ(gMapSkyGetWork()->tblCloud[0].state, CLOUD_STATE_DEAD) << "no cloud wanted, none born";
    gMapSkySetCloudNum(1);
    gMapSkyUpdate();
    const _cloud_info& c = gMapSkyGetWork()->tblCloud[0];
    EXPECT_EQ(c.state, CLOUD_STATE_TRANSITION_START);
    EXPECT_LE(c.vecPosition.y, -4000.0f);
    EXPECT_GE(c.vecPosition.y, -10000.0f);
    const float x0 = c.vecPosition.x;
    for (int i = 0; i < 9; i++) gMapSkyUpdate();   // 4.5 s
    EXPECT_EQ(c.state, CLOUD_STATE_STABLE);
    EXPECT_EQ(gMapSkyGetStableCloudNum(), 1);
    EXPECT_NEAR(c.vecPosition.x - x0, 100.0f * 4.5f, 1.0f) << "drifting with the wind";
    gMapSkySetCloudNum(0);
    gMapSkyUpdate();
    EXPECT_EQ(c.state, CLOUD_STATE_TRANSITION_END) << "more clouds than wanted";
    for (int i = 0; i < 9; i++) gMapSkyUpdate();
    EXPECT_EQ(c.state, CLOUD_STATE_DEAD);
    gMapSkyUpdate();
    EXPECT_EQ(c.state, CLOUD_STATE_DEAD) << "not reborn";

    gMapSkySetCloudNum(1);
    zuFVec at = {1000.0f, 0.0f, 2000.0f, 1.0f};
    gMapSkyMakeClouds(&at);
    EXPECT_EQ(c.state, CLOUD_STATE_STABLE);
    EXPECT_LT(c.timePastFromCreate, 20.0f);
    EXPECT_LE(std::fabs(c.vecPosition.x - 1000.0f), 100000.0f);
}

TEST_F(Sky, ColoursDriveFogAndClearColourWhenAsked) {
    zuFVec c = {0.5f, 1.0f, 0.2f, 1.0f}, got;
    gMapSkySetColor(&c);
    gMapSkyGetLayerColor(MAP_SKY_LAYER_ABOVE, &got);
    EXPECT_FLOAT_EQ(got.y, 0.24f);
    EXPECT_FLOAT_EQ(got.z, 0.12f);
    const u_long before = gGetClearColor();
    gMapSkyUpdate();
    EXPECT_EQ(gGetClearColor(), before) << "auto fogging off";
    gMapSkySetAutoFoggingFlag(3);
    EXPECT_EQ(gMapSkyGetAutoFoggingFlag(), 1);
    gMapSkyUpdate();
    EXPECT_EQ(gGetClearColor() & 0xFFFFFFFFu, 127u | 255u << 8 | 51u << 16 | 128u << 24);
    gMapSkySetLayerColor(7, &c);   // no such layer
    gMapSkySetFarTexture(12);
    EXPECT_EQ(gMapSkyGetWork()->Current.bTexture, 1);
    gMapSkySetFarTextureBlend(0, 0, 0.5f);
    EXPECT_EQ(gMapSkyGetWork()->Current.bTexture, 0);
}

TEST_F(Sky, BrightnessFromTheZBufferAroundTheSun) {
    struct Case {
        int x, y, covered;
        float brightness;
    } cases[] = {
        {200, 150, 0, 0.6f},                       // open sky
        {200, 150, 32, 0.0f},                      // wholly behind something drawn
        {200, 150, 16, 0.3f},                      // half hidden
        {8, 150, 0, 0.6f * 24.0f * 32.0f / 1024},  // partly off the left edge: fewer pixels, same divisor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        ZSquare(c.x, c.y, 32);
        ZSquare(c.x, c.y, c.covered);
        Sun(c.x, c.y);
        gMapSkyGetWork()->ZBufferInfo = {gGraphicDrawBufferW(), gGraphicDrawBufferH(), zuGraphicZBufferAddress(),
                                         static_cast<short>(gGraphicGetZpsm())};
        gMapSkyCheckZValueTask(nullptr);
        EXPECT_NEAR(gMapSkyGetWork()->SunOnScreen.brightness, c.brightness, 1e-5f);
    }
}

TEST_F(Sky, ADrawnOccluderHidesTheSun) {
    GsDrawSetEnabled(true);
    ZSquare(300, 200, 0);
    Sun(300, 200);
    gMapSkyCheckZValue();
    PrimsNow();
    EXPECT_NEAR(gMapSkyGetWork()->SunOnScreen.brightness, 0.6f, 1e-5f);
    // A rectangle over the upper half of the sun's square, drawn with Z.
    SendVif1([](sceVif1Packet* pk) {
        gRcPkPush(pk);
        gRcPkPop(pk);
        gRcPkBeginAD(pk);
        sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
        sceVif1PkAddGsAD(pk, GS_TEST_1, 0x30000);   // depth test always, alpha test off
        gRcPkEndAD(pk);
        const rcRect upper = {284, 184, 32, 16};
        gRcPkDrawRectIntZ(pk, &upper, 0x808080, 1.0f, 0, 4000);
    });
    gMapSkyCheckZValue();
    PrimsNow();
    EXPECT_NEAR(gMapSkyGetWork()->SunOnScreen.brightness, 0.3f, 1e-5f);
}

TEST_F(Sky, CheckQueuesTheReadBackAndUsesTheLastBrightness) {
    ZSquare(300, 200, 8);
    Sun(300, 200);
    gMapSkyCheckZValue();
    EXPECT_EQ(flare.renders, 0) << "no brightness yet: no halation, no flare";
    PrimsNow();   // the task thread runs the read-back
    EXPECT_NEAR(gMapSkyGetWork()->SunOnScreen.brightness, 0.45f, 1e-5f);
    gMapSkyCheckZValue();
    EXPECT_EQ(flare.renders, 1);
    EXPECT_NEAR(flare.alpha, 0.45f, 1e-5f);

    gMapSkyGetWork()->SunOnScreen.is_drawn = 0;
    gMapSkyCheckZValue();
    EXPECT_EQ(gMapSkyGetWork()->SunOnScreen.brightness, 0.0f);
}

TEST_F(Sky, NoNullMarkerNoSun) {
    gMapSkyDraw();
    EXPECT_EQ(gMapSkyGetWork()->SunOnScreen.is_drawn, 0);
    gMapSkyCheckZValue();
    EXPECT_EQ(gMapSkyGetWork()->SunOnScreen.brightness, 0.0f);
    EXPECT_EQ(flare.renders, 0);
}

TEST_F(Sky, ReleaseWhileTheReadBackIsQueued) {
    const int blocks = zuMemBlockCount();
    Sun(300, 200);
    gMapSkyCheckZValue();   // queued behind the running task layer
    gMapSkyRelease();
    EXPECT_EQ(gMapSkyGetWork(), nullptr);
    EXPECT_LT(zuMemBlockCount(), blocks);

    // With the task layer paused the task outlives the block: it must find no sky.
    gMapSkyInit();
    Sun(300, 200);
    TaskPause();
    gMapSkyCheckZValue();
    gMapSkyRelease();
    TaskStart();
    PrimsNow();
    EXPECT_EQ(gMapSkyGetWork(), nullptr);
    gMapSkySetCloudNum(1);
    EXPECT_EQ(gMapSkyGetCloudNum(), 0) << "no work block: getters answer 0";
    gMapSkyInit();
}

}  // namespace
