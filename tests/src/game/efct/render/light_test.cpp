// Effect lights over the real map light manager, their bill circle read back
// from the chain queued, and the shadow light's character masks.
#include <cstring>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_light_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_shadow_light.h"
#include "src/game/efct/efct_shadow_light_epu.h"
#include "src/game/g_map_light.h"
#include "src/game/g_shadow.h"
#include "src/map3d/light.h"
#include "src/map3d/m3_view.h"
#include "tests/src/game/efct/filter/instance_blocks.h"
#include "tests/src/game/efct/render/render_fixture.h"
#include "tests/support/efct_inst.h"

namespace {

// Every light here needs the map light manager, so it is initialised after the base fixture and
// released before the key blocks go. Works are built on init records that live in `blocks_`, which
// is why each test drops its works before TearDown frees those records.
class EfctLight : public EfctRenderTest {
protected:
    void SetUp() override {
        EfctRenderTest::SetUp();
        LightInit();
        gMapLightInit();
    }
    void TearDown() override {
        gMapLightRelease();
        blocks_.Free();
        EfctRenderTest::TearDown();
    }
    // Each track holds a single key at time 0, so colour and fall-off stay constant whatever time
    // a test passes. The record and its keys belong to `blocks_`; a test may still change the
    // returned record before making a work from it.
    EfctLightInitData* Point(float fStart, float fEnd) {
        auto* d = blocks_.New<EfctLightInitData>();
        d->kind = EFCT_LIGHT_KIND_POINT;
        auto* c = blocks_.New<EfctLightColorKey>();
        *c = {1, 1, 0.0f, 1.0f, 0.5f, 0.25f, 1.0f};
        d->colorKey.set(c);
        d->colorKeyNums = 1;
        auto* f = blocks_.New<EfctLightFallOffKey>();
        *f = {1, 1, 0.0f, fStart, fEnd};
        d->falloffKey.set(f);
        d->falloffKeyNums = 1;
        return d;
    }
    // The id is written after creation because code under test branches on it, as the circle move
    // instruction does. The create result is used unchecked, so a failed creation would crash here
    // rather than fail an expectation.
    EfctLightWork* Make(EfctLightInitData* d, int id = EFCT_TYPE_LIGHT) {
        auto* w = reinterpret_cast<EfctLightWork*>(EfctLightCreate(d));
        w->header.core.id = static_cast<u16>(id);
        return w;
    }
    static int DynamicLights() { return gMapLightGetNum(); }
    filtertest::Blocks blocks_;
};

TEST_F(EfctLight, MapLightOnlyWhileLitAndRemadeAfterARestart) {
    EfctLightWork* w = Make(Point(5.0f, 3.0f));
    EfctLightUpdate(&w->header, 0.0f);
    EXPECT_EQ(w->no, -1) << "dark until the script lights it";
    EXPECT_EQ(DynamicLights(), 0);
    // Bit 0x1 is the lit state that the update looks at: while it is clear `no` stays -1 and no
    // map light is taken.
    w->header.core.flg |= 0x1;
    EfctLightUpdate(&w->header, 0.0f);
    ASSERT_NE(w->no, -1);
    float s, e;
    gMapLightGetFalloff(w->no, &s, &e);
    EXPECT_EQ(s, 5.0f);
    // The record asks for start 5 and end 3; the end is replaced by start + 0.1, which gives 5.1.
    EXPECT_FLOAT_EQ(e, 5.1f) << "an end not above the start";
    // The restart gives the map light back at once but leaves bit 0x1 set, so the next update
    // takes a new one without the script lighting it again.
    EfctLightRestart(&w->header);
    EXPECT_EQ(w->no, -1);
    EXPECT_EQ(DynamicLights(), 0);
    EfctLightUpdate(&w->header, 0.0f);
    EXPECT_NE(w->no, -1);
    EXPECT_EQ(DynamicLights(), 1);
    w->header.core.flg &= ~0x1u;
    EfctLightUpdate(&w->header, 0.0f);
    EXPECT_EQ(DynamicLights(), 0);
    filtertest::Drop(&w->header, EfctLightDestroy);
}

TEST_F(EfctLight, RepeatsNeedALengthOfTrack) {
    EfctLightInitData* d = Point(1.0f, 2.0f);
    d->flg = EFCT_LIGHT_INIT_COLOR_REPEAT | EFCT_LIGHT_INIT_FLUCT;
    auto* c = blocks_.New<EfctLightColorKey>(2);
    // The two keys differ, 0 at the start and 1 at the end, so the result tells which end of the
    // track was used.
    c[0] = {1, 1, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    c[1] = {1, 1, 0.000004f, 1.0f, 1.0f, 1.0f, 1.0f};
    d->colorKey.set(c);
    d->colorKeyNums = 2;
    auto* f = blocks_.New<EfctLightFloatKey>(2);
    f[0] = {1, 1, 0.0f, 3.0f};
    f[1] = {1, 1, 0.001f, 3.0f};
    d->fluctWidthKey.set(f);
    d->fluctWidthKeyNums = 2;
    EfctLightWork* w = Make(d);
    zuFVec col{};
    EfctLightGetColor(w, 2.5f, &col);
    EXPECT_EQ(col.x, 1.0f) << "evaluated past its end, not wrapped";
    // Time 0.0005 lies inside the track and both keys hold 3, so a result of 0 means the short
    // track gives no fluctuation at all, not an interpolated value.
    EXPECT_EQ(EfctLightGetFluctuation(w, 0.0005f), 0.0f);
    // The same record is reused with its track stretched to 2. A new work is made from it, so the
    // result does not depend on when the length is examined. Time 5 is then past the end, and both
    // keys give 3.
    f[1].time = 2.0f;
    filtertest::Drop(&w->header, EfctLightDestroy);
    w = Make(d);
    EXPECT_FLOAT_EQ(EfctLightGetFluctuation(w, 5.0f), 3.0f) << "a track of length repeats";
    filtertest::Drop(&w->header, EfctLightDestroy);
}

TEST_F(EfctLight, BillCircleKeepsSixtyRimPointsAndFadesByDepth) {
    EfctLightInitData* d = Point(1.0f, 2.0f);
    d->flg = EFCT_LIGHT_INIT_CIRCLE;
    d->circleRadiusRate = 10.0f;
    auto* c = blocks_.New<EfctLightColorKey>();
    *c = {1, 1, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    d->circleColorKey.set(c);
    d->circleColorKeyNums = 1;
    *CameraNowMatrix() = zu_unit_matrix;
    // Renders one circle with a fresh work and returns its vertex count and highest alpha. The
    // camera matrix is the identity, so the z given as `depth` is the view depth. The fade runs
    // from full at 100 down to nothing at 40.
    auto vertices = [&](int points, float depth, float* maxAlpha) {
        d->circlePointNums = static_cast<u8>(points);
        EfctLightWork* w = Make(d);
        w->transparency_start = 100.0f;
        w->transparency_end = 40.0f;
        w->flg |= EFCT_LIGHT_FLG_TRANSPARENCY_FORCE;
        const zuFVec p = {0.0f, 0.0f, depth, 1.0f};
        EfctBasicSetWorldPos(&w->header, &p);
        // Cleared before each render so that the last chain can only come from this circle.
        sentChains.clear();
        EfctLightRender(&w->header);
        filtertest::Drop(&w->header, EfctLightDestroy);
        // With nothing queued, `maxAlpha` keeps the caller's value. `aNear` starts at 0, so the
        // nearest case holds whether the circle is skipped or drawn fully transparent.
        if (sentChains.empty()) return size_t{0};
        *maxAlpha = 0;
        for (const PktVertex& v : sentChains.back().chain.vertices)
            *maxAlpha = std::max(*maxAlpha, static_cast<float>(v.alpha()));
        return sentChains.back().chain.vertices.size();
    };
    float a60 = 0, a200 = 0, aNear = 0;
    const size_t n60 = vertices(60, 150.0f, &a60);
    EXPECT_GT(n60, 60u);
    EXPECT_EQ(vertices(200, 150.0f, &a200), n60) << "200 rim points draw as 60";
    EXPECT_EQ(a200, 255.0f);
    // (70 - 40) / (100 - 40) is 0.5, and 255 * 0.5 = 127.5 is cut to 127.
    vertices(60, 70.0f, &a60);
    EXPECT_EQ(a60, 127.0f) << "half way through the fade";
    vertices(60, 30.0f, &aNear);
    EXPECT_EQ(aNear, 0.0f);
}

TEST_F(EfctLight, StartingAShadowDrivingLightResetsItForItsOwnWorkOnly) {
    EfctLightInitData* d = Point(1.0f, 2.0f);
    d->flg = EFCT_LIGHT_INIT_SHADOW;
    // Both works come from one record and carry their own copy of the shadow flag in `flg`;
    // starting one clears only that copy.
    EfctLightWork* a = Make(d);
    EfctLightWork* b = Make(d);
    EfctLightStart(&a->header);
    EXPECT_FALSE(a->flg & EFCT_LIGHT_FLG_SHADOW);
    EXPECT_EQ(d->flg, EFCT_LIGHT_INIT_SHADOW) << "the shared record is not written";
    EXPECT_TRUE(b->flg & EFCT_LIGHT_FLG_SHADOW) << "another light of the record keeps driving it";
    filtertest::Drop(&a->header, EfctLightDestroy);
    filtertest::Drop(&b->header, EfctLightDestroy);
}

TEST_F(EfctLight, MapMagicLightsLeaveTheShadowLightAlone) {
    EfctLightInitData* d = Point(1.0f, 2.0f);
    d->flg = EFCT_LIGHT_INIT_SHADOW;
    EfctLightWork* w = Make(d);
    auto* mc = blocks_.New<EfctHeader>();
    mc->core.id = 15;
    w->header.magicControl = mc;
    zuFVec dir = {0.0f, 1.0f, 0.0f, 0.0f};
    // A known direction is put in first, so an untouched shadow light can be recognised by its y
    // of 1.
    gSetShadowLight(1, &dir);
    const zuFVec p = {10.0f, 20.0f, 30.0f, 1.0f};
    EfctBasicSetWorldPos(&w->header, &p);
    w->header.core.flg |= 0x1;
    EfctLightUpdate(&w->header, 0.0f);
    EXPECT_EQ(gGetShadowLight()->y, 1.0f);
    // Only the control's id changes from 15 to 8; the same lit work then writes its position into
    // the shadow light.
    mc->core.id = 8;
    EfctLightUpdate(&w->header, 0.0f);
    EXPECT_EQ(gGetShadowLight()->x, 10.0f) << "the point light's position";
    w->header.magicControl = nullptr;
    filtertest::Drop(&w->header, EfctLightDestroy);
}

TEST_F(EfctLight, CircleMoveInstructionSkipsTheFifthLight) {
    EfctLightInitData* d = Point(1.0f, 2.0f);
    const std::vector<u32> script = inst(0x8002, 2.0f);
    auto* words = blocks_.New<u32>(static_cast<int>(script.size()));
    std::memcpy(words, script.data(), script.size() * 4);
    // Both ids return 0, so the return value does not tell whether the instruction took effect;
    // only the work's flag and rate do.
    for (int id : {16, 34}) {
        EfctLightWork* w = Make(d, id);
        w->header.core.currentTag = reinterpret_cast<EfctTag*>(words);
        EXPECT_EQ(EfctInstLightCircleMoveToCameraPos(&w->header), 0);
        EXPECT_EQ(w->flg & EFCT_LIGHT_FLG_MOVE_TO_CAMERA, id == 16 ? 1u : 0u) << id;
        EXPECT_EQ(w->moveToCameraRate, id == 16 ? 2.0f : 0.0f);
        filtertest::Drop(&w->header, EfctLightDestroy);
    }
}

TEST_F(EfctLight, ShadowLightMasksBySideAndNumber) {
    auto* mc = blocks_.New<EfctMagicControl>();
    mc->header.core.id = 8;
    mc->sourceMaxNums = 2;
    mc->targetMaxNums = 3;
    // Five entries: 2 sources plus 3 targets.
    mc->charaControl = blocks_.New<EMCCharaControl>(5);
    auto* d = blocks_.New<EfctShadowLightInitData>();
    d->kind = 1;
    auto* h = EfctShadowLightCreate(d);
    h->core.id = EFCT_TYPE_SHADOW_LIGHT;
    h->magicControl = &mc->header;
    EfctShadowLightStart(h);
    auto* w = reinterpret_cast<EfctShadowLightWork*>(h);
    // Side 1 is the target side and number -1 stands for all of them: 3 targets give bits 0 to 2,
    // 0x7.
    const std::vector<u32> all = inst(0x8000, 1, -1);
    h->core.currentTag = reinterpret_cast<EfctTag*>(const_cast<u32*>(all.data()));
    EfctInstShadowLightAttachChara(h);
    EXPECT_EQ(w->targetCharaFlg, 0x7u);
    const struct {
        // Numbers count from 0, so 2 is already past the 2 sources and 3 past the 3 targets. Side
        // 2 is accepted, yet adds no source bit, as the mask checked below shows.
        int side, number, result;
    } cases[] = {{0, 1, 1}, {0, 2, 0}, {1, 3, 0}, {2, 0, 1}, {0, 40, 0}, {1, -3, 0}};
    for (const auto& c : cases) EXPECT_EQ(EfctShadowLightSetChara(h, c.side, c.number), c.result) << c.side << c.number;
    EXPECT_EQ(w->sourceCharaFlg, 0x2u);
    // Clearing target 1 takes bit 0x2 out of 0x7 and leaves 0x5.
    EXPECT_EQ(EfctShadowLightResetChara(h, 1, 1), 1);
    EXPECT_EQ(w->targetCharaFlg, 0x5u);
    // A magic control may have 47 targets; the mask names the first 32.
    w->targetMaxNums = 47;
    // Number 40 is now below the target count, so only the width of the 32-bit mask can refuse it.
    EXPECT_EQ(EfctShadowLightSetChara(h, 1, 40), 0);
    EXPECT_EQ(w->targetCharaFlg, 0x5u);
    // The number 0 is valid for the source side, so the refusal can only come from the id.
    h->core.id = 16;
    EXPECT_EQ(EfctShadowLightSetChara(h, 0, 0), 0) << "only a shadow light";
    h->core.id = EFCT_TYPE_SHADOW_LIGHT;
    h->magicControl = nullptr;
    filtertest::Drop(h, EfctShadowLightDestroy);
}

}  // namespace
