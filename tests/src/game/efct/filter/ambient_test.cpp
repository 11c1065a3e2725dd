// The effect ambient colour and map-light change over the real map light
// manager.
#include <cstring>

#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_ambient_chara_epu.h"
#include "src/game/efct/efct_ambient_epu.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/g_map_light.h"
#include "src/map3d/light.h"
#include "tests/src/game/efct/filter/filter_fixture.h"
#include "tests/src/game/efct/filter/instance_blocks.h"
#include "tests/support/efct_inst.h"
#include "tools/lib/map_builder.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

using namespace mk;

namespace {

constexpr float FRAME = 1.0f / 60.0f;

// Sets up a scene with a grey ambient of 0.5 and the real light manager, so the tests can read an
// effect's result back from the map lights. The two effect states are started after the light
// manager and destroyed before it.
class Ambient : public filtertest::HeapTest {
protected:
    void SetUp() override {
        HeapTest::SetUp();
        std::memset(&scene_, 0, sizeof scene_);
        zuInitSceneContext(&scene_);
        zuSetSceneContext(&scene_);
        scene_.ambi = {0.5f, 0.5f, 0.5f, 1.0f};
        LightInit();
        gMapLightInit();
        EfctAmbientInit();
        EfctMapLightInit();
    }
    void TearDown() override {
        EfctAmbientDestroy();
        EfctMapLightDestroy();
        gMapLightRelease();
        zuSetSceneContext(nullptr);
        // Freed only after gMapLightRelease, since the manager was bound to this memory.
        if (file_) zuFree(file_);
        HeapTest::TearDown();
    }
    // Binds a light file of the map's own with these parallel light colours.
    void BindParallel(const std::vector<zuFVec>& colors) {
        // All colours go into one block of directional lights, so colour i of the argument is read
        // back as map light i.
        LightBlock b{MAP_LIGHT_TYPE_DIRECTION, 0, {}};
        for (const zuFVec& c : colors) b.records.push_back(Raw(Direction({0, 1, 0, 0}, c)));
        const Bytes data = BuildLights({b});
        // The built bytes are a local vector, so the manager is bound to a heap copy that lasts
        // until TearDown.
        file_ = zuMalloc(static_cast<int>(data.size()));
        std::memcpy(file_, data.data(), data.size());
        gMapLightBindBinary(file_);
    }
    static zuFVec EffectLight() {
        const s16 index = EfctAmbientGetWork()->index;
        // Without a light every component is -1, which no colour here uses, so a missing light
        // fails the comparison instead of reading through a bad index.
        if (index == -1) return {-1, -1, -1, -1};
        return static_cast<const Light_SceneAmbient*>(gdMapLightGetDataAddress(index))->vecRGB;
    }
    zuScene scene_;
    void* file_ = nullptr;
};

// Red is already showing when blue is set, so saving the ambient again would store red's x of 1 in
// place of the scene's 0.5.
TEST_F(Ambient, ImmediateChangesKeepTheColourSavedByTheFirst) {
    const zuFVec red = {1, 0, 0, 1}, blue = {0, 0, 1, 1};
    EfctAmbientChangeSet(&red, 0.0f);
    EXPECT_EQ(EffectLight().x, 1.0f);
    EfctAmbientChangeSet(&blue, 0.0f);
    EXPECT_EQ(EffectLight().z, 1.0f);
    EXPECT_EQ(gdMapLightGetTypeNum(MAP_LIGHT_TYPE_SCENE_AMBIENT), 1) << "one light of the effect's";
    EXPECT_EQ(EfctAmbientGetWork()->ambient_bak.x, 0.5f) << "the scene's ambient before the first change";
    // An immediate return leaves a light with the saved colour.
    EfctAmbientChangeReset(0.0f);
    EXPECT_EQ(EffectLight().x, 0.5f);
    EXPECT_EQ(EffectLight().z, 0.5f);
    EXPECT_TRUE(EfctAmbientGetWork()->flag & EFCT_AMBIENT_CHANGED);
}

// 0.5 seconds are 30 frames. After 15 the colour is part of the way from 0.5 to 0.1, and after 35
// it has stopped at the target without overshooting.
TEST_F(Ambient, TimedChangeAndReturnEndWithoutALight) {
    const zuFVec dark = {0.1f, 0.1f, 0.1f, 1};
    EfctAmbientChangeSet(&dark, 0.5f);
    EXPECT_EQ(EffectLight().x, 0.5f) << "starts from the current ambient";
    for (int i = 0; i < 15; i++) EfctAmbientUpdate(FRAME);
    EXPECT_GT(EffectLight().x, 0.1f);
    EXPECT_LT(EffectLight().x, 0.5f);
    for (int i = 0; i < 20; i++) EfctAmbientUpdate(FRAME);
    EXPECT_FLOAT_EQ(EffectLight().x, 0.1f);
    // A change asked for during a return is ignored.
    EfctAmbientChangeReset(0.5f);
    // A duration of 0 would act at once if it were accepted, so the returning flag still being set
    // shows that the call was dropped.
    EfctAmbientChangeSet(&dark, 0.0f);
    EXPECT_TRUE(EfctAmbientGetWork()->flag & EFCT_AMBIENT_RETURNING);
    // 40 frames outlast the 30 of the return, after which the light is removed and the index goes
    // back to -1.
    for (int i = 0; i < 40; i++) EfctAmbientUpdate(FRAME);
    EXPECT_EQ(EfctAmbientGetWork()->index, -1);
    EXPECT_EQ(gdMapLightGetTypeNum(MAP_LIGHT_TYPE_SCENE_AMBIENT), 0);
}

TEST_F(Ambient, MapLightRateKeepsTheLowerBound) {
    BindParallel({{1.0f, 2.0f, 0.5f, 1.0f}, {0.2f, 4.0f, 1.0f, 0.5f}});
    // A light the effects added is not the map's own and is left alone.
    zuFVec dir = {0, 1, 0, 0}, col = {1, 1, 1, 1};
    const int own = gMapLightAddParallel(&dir, &col);
    {
        const zuFVec min = {0.3f, 0.3f, 0.3f, 0.0f};
        EfctMapLightChangeSetMinLight(&min);
    }   // the bound is the state's own copy, not the caller's local
    // Each component is scaled by 0.2 and then raised to the bound. Light 0 gives 1.0 to 0.2,
    // raised to 0.3, 2.0 to 0.4, and 0.5 to 0.1, raised to 0.3; w has a bound of 0 and stays at
    // 0.2.
    EfctMapLightChangeSet(0.2f, 0.0f);
    EXPECT_EQ(EfctMapLightGetWork()->nums, 2);
    zuFVec c;
    gMapLightGetColor(0, &c);
    EXPECT_FLOAT_EQ(c.x, 0.3f);
    EXPECT_FLOAT_EQ(c.y, 0.4f);
    EXPECT_FLOAT_EQ(c.z, 0.3f);
    EXPECT_FLOAT_EQ(c.w, 0.2f);
    gMapLightGetColor(1, &c);
    EXPECT_FLOAT_EQ(c.y, 0.8f);
    EXPECT_FLOAT_EQ(c.w, 0.1f);
    gMapLightGetColor(own, &c);
    EXPECT_EQ(c.x, 1.0f);
    // A second change while changed is ignored; a reset restores.
    EfctMapLightChangeSet(0.9f, 0.0f);
    gMapLightGetColor(1, &c);
    EXPECT_FLOAT_EQ(c.y, 0.8f);
    EfctMapLightChangeReset(0.0f);
    gMapLightGetColor(1, &c);
    EXPECT_FLOAT_EQ(c.y, 4.0f);
    EXPECT_EQ(EfctMapLightGetWork()->flag, 0);
}

// The rate runs from 1 to 0.5 over 60 frames, so 30 frames give about 0.75, and the tolerance
// covers a frame or two of drift. The later loops run one frame longer than needed, so rounding in
// the summed time cannot leave the ramp unfinished.
TEST_F(Ambient, TimedMapLightChangeRampsAndReturns) {
    BindParallel({{1.0f, 1.0f, 1.0f, 1.0f}});
    EfctMapLightChangeSet(0.5f, 1.0f);
    zuFVec c;
    for (int i = 0; i < 30; i++) EfctMapLightUpdate(FRAME);
    gMapLightGetColor(0, &c);
    EXPECT_NEAR(c.x, 0.75f, 0.02f);
    for (int i = 0; i < 31; i++) EfctMapLightUpdate(FRAME);
    gMapLightGetColor(0, &c);
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    EfctMapLightChangeReset(0.5f);
    for (int i = 0; i < 31; i++) EfctMapLightUpdate(FRAME);
    gMapLightGetColor(0, &c);
    EXPECT_FLOAT_EQ(c.x, 1.0f);
    EXPECT_EQ(EfctMapLightGetWork()->flag, 0) << "idle again";
}

// With 20 lights bound, indices 0 to 15 are captured and halved. Index 16 is the first one left
// out and keeps 1.0.
TEST_F(Ambient, CaptureStopsAtSixteenLights) {
    BindParallel(std::vector<zuFVec>(20, zuFVec{1, 1, 1, 1}));
    EfctMapLightChangeSet(0.5f, 0.0f);
    EXPECT_EQ(EfctMapLightGetWork()->nums, EFCT_MAP_LIGHT_CAPTURE_MAX);
    zuFVec c;
    gMapLightGetColor(15, &c);
    EXPECT_EQ(c.x, 0.5f);
    gMapLightGetColor(16, &c);
    EXPECT_EQ(c.x, 1.0f) << "lights past the table keep their colour";
}

}  // namespace

namespace {

// Adds init data for whole effects. Each test drops its effect before it ends, so nothing reads
// the blocks any more when they are freed here.
class AmbientType : public Ambient {
protected:
    void TearDown() override {
        blocks_.Free();
        Ambient::TearDown();
    }
    filtertest::Blocks blocks_;
};

TEST_F(AmbientType, MapLightKeyIsAPercentKeptWithinNoneAndAll) {
    BindParallel({{0.8f, 0.4f, 0.2f, 1.0f}});
    auto* d = blocks_.New<EfctAmbientInitData>();
    d->flg = EFCT_AMBIENT_MAP_LIGHT | EFCT_AMBIENT_MAP_AMBIENT;
    auto* k = blocks_.New<EfctFloatKey>(3);
    k[0] = {1, 0.0f, 150.0f};
    k[1] = {1, 1.0f, 50.0f};
    k[2] = {1, 2.0f, -5.0f};
    d->mapLightKey.set(k);
    d->mapLightKeyNums = 3;
    EfctHeader* h = EfctPartsAmbientCreate(d);
    EfctPartsAmbientStart(h);
    const struct {
        float t, rate;
    } cases[] = {{0.0f, 1.0f}, {1.0f, 0.5f}, {2.0f, 0.0f}};
    zuFVec c;
    for (const auto& cs : cases) {
        // The time is set by hand and the update gets a step of 0, so each key is sampled exactly
        // at its own time.
        h->core.time = cs.t;
        EfctPartsAmbientUpdate(h, 0.0f);
        gMapLightGetColor(0, &c);
        EXPECT_FLOAT_EQ(c.x, 0.8f * cs.rate) << cs.t;
    }
    EXPECT_EQ(gdMapLightGetTypeNum(MAP_LIGHT_TYPE_SCENE_AMBIENT), 0) << "bit 0x8: no light of its own";
    filtertest::Drop(h, EfctPartsAmbientDestroy);
    gMapLightGetColor(0, &c);
    EXPECT_FLOAT_EQ(c.x, 0.8f) << "given back at the stop";
}

// The first key is red and the last green, but with these flags both ends must show the scene's
// 0.5 in x and y, which neither key colour contains.
TEST_F(AmbientType, FirstAndLastKeysTakeTheMapAmbient) {
    auto* d = blocks_.New<EfctAmbientInitData>();
    d->flg = EFCT_AMBIENT_FIRST_KEY_MAP | EFCT_AMBIENT_LAST_KEY_MAP;
    auto* k = blocks_.New<EfctAmbientColorKey>(3);
    k[0] = {1, 1, 0.0f, 1.0f, 0.0f, 0.0f, 1.0f};
    k[1] = {1, 1, 1.0f, 0.0f, 0.0f, 0.0f, 1.0f};
    k[2] = {1, 1, 2.0f, 0.0f, 1.0f, 0.0f, 1.0f};
    d->colorKey.set(k);
    d->colorKeyNums = 3;
    EfctHeader* h = EfctPartsAmbientCreate(d);
    EfctPartsAmbientStart(h);
    // The cast relies on the effect header lying at the start of the work structure.
    auto* w = reinterpret_cast<EfctAmbientWork*>(h);
    for (float t : {0.0f, 2.0f}) {
        h->core.time = t;
        EfctPartsAmbientUpdate(h, 0.0f);
        // An assertion that stops the test, because -1 is not a light index and the next line
        // looks the light up.
        ASSERT_NE(w->no, -1);
        const zuFVec c = static_cast<const Light_SceneAmbient*>(gdMapLightGetDataAddress(w->no))->vecRGB;
        EXPECT_FLOAT_EQ(c.x, 0.5f) << t;
        EXPECT_FLOAT_EQ(c.y, 0.5f) << t;
    }
    filtertest::Drop(h, EfctPartsAmbientDestroy);
    EXPECT_EQ(gdMapLightGetTypeNum(MAP_LIGHT_TYPE_SCENE_AMBIENT), 0);
}

// The cases share one work structure, so marks carry over and their order matters. Side 1 with
// number -1 marks all 16 targets, side 0 with number 3 sets source bit 3, or 0x8, and the last
// three name a bad side or number and must change nothing.
TEST_F(AmbientType, CharacterMarksBySideAndNumber) {
    auto* d = blocks_.New<EfctAmbientCharaInitData>();
    EfctHeader* h = EfctAmbientCharaCreate(d);
    auto* w = reinterpret_cast<EfctAmbientCharaWork*>(h);
    const struct {
        int side, number;
        u32 sources, targets;
    } cases[] = {{1, -1, 0, 0xFFFF}, {0, 3, 0x8, 0xFFFF}, {2, 1, 0x8, 0xFFFF}, {0, 40, 0x8, 0xFFFF}, {-1, 0, 0x8, 0xFFFF}};
    for (const auto& c : cases) {
        // The vector has to outlive the instruction call, because currentTag points straight into
        // it.
        const std::vector<u32> words = inst(0x8000, c.side, c.number);
        h->core.currentTag = reinterpret_cast<EfctTag*>(const_cast<u32*>(words.data()));
        EXPECT_EQ(EfctInstAmbientCharaSet(h), 0);
        EXPECT_EQ(w->charaFlag[0], c.sources) << c.side << " " << c.number;
        EXPECT_EQ(w->charaFlag[1], c.targets) << c.side << " " << c.number;
    }
    // Starting the effect clears the target marks set above.
    EfctAmbientCharaStart(h);
    EXPECT_EQ(w->charaFlag[1], 0u);
    filtertest::Drop(h, EfctAmbientCharaDestroy);
}

}  // namespace
