// Map lights: binding light files, the passes into the engine's 16 entries,
// dynamic lights, the shadow direction and the writer.
#include <cmath>

#include "map_fixture.h"
#include "src/game/g_map_light.h"
#include "src/map3d/light.h"
#include "src/sys/s_dar.h"

using maptest::HasMessage;
using maptest::HeapFile;
using maptest::rec;
using namespace mk;

namespace {

// Every test works on its own engine scene, which must be current before LightInit and
// gMapLightInit run. The scene is a member of the fixture, so teardown releases the lights and
// then detaches the context before that memory goes away.
class MapLight : public testing::Test {
protected:
    void SetUp() override {
        std::memset(&scene, 0, sizeof scene);
        zuInitSceneContext(&scene);
        zuSetSceneContext(&scene);
        LightInit();
        gMapLightInit();
        rec = {};
    }
    void TearDown() override {
        gMapLightRelease();
        zuSetSceneContext(nullptr);
    }
    const zuFVec& Ambient() const { return scene.ambi; }
    zuScene scene;
};

// One directional record as raw bytes. The colour is grey, so r alone decides which light is the
// brightest.
Bytes Dir(float x, float y, float z, float r) { return Raw(Direction({x, y, z, 0.0f}, {r, r, r, 1.0f})); }

TEST_F(MapLight, StrideComesFromTheBlockSize) {
    // Directional records padded to 64 bytes, then a point light.
    HeapFile f(BuildLights({{MAP_LIGHT_TYPE_DIRECTION, 64, {Dir(0, 1, 0, 0.25f), Dir(1, 0, 0, 0.5f)}},
                            {MAP_LIGHT_TYPE_POINT, 0, {Raw(Point({1, 2, 3, 1}, {0.1f, 0.2f, 0.3f, 1}, 5, 9))}}}));
    gMapLightBindBinary(f.data);
    EXPECT_EQ(gMapLightGetNum(), 3);
    EXPECT_EQ(gMapLightGetLightNumByBindBinary(), 3);
    // 16 bytes of file header, 16 of block header and one 64-byte stride lead to the second
    // record. The next line skips both records (128 bytes) and another block header.
    EXPECT_EQ(gdMapLightGetDataAddressEachType(MAP_LIGHT_TYPE_DIRECTION, 1), f.As<void>(16 + 16 + 64));
    EXPECT_EQ(gdMapLightGetDataAddressEachType(MAP_LIGHT_TYPE_POINT, 0), f.As<void>(16 + 16 + 128 + 16));
    zuFVec c;
    // Light indexes run on across blocks: 0 and 1 are directional, 2 is the point light. With the
    // bare record size as stride, light 1 would be read from the padding of light 0.
    gMapLightGetColor(1, &c);
    EXPECT_FLOAT_EQ(c.x, 0.5f);
    float s, e;
    gMapLightGetFalloff(2, &s, &e);
    EXPECT_EQ(s, 5.0f);
    EXPECT_EQ(e, 9.0f);
    EXPECT_EQ(gdMapLightGetBindMode(0), 1);
    EXPECT_EQ(gdMapLightGetHeader(0), f.data);
    // The binding hands the shadow direction over as a parallel light.
    ASSERT_EQ(rec.shadow_lights.size(), 1u);
    EXPECT_EQ(rec.shadow_lights[0].first, 1);
    EXPECT_EQ(rec.shadow_lights[0].second.x, 1.0f) << "the brightest directional light";
}

TEST_F(MapLight, DamagedFilesAreRefusedWhole) {
    // The file header takes 16 bytes and starts with the block count. The block header at 16 holds
    // the type, then the record count at +4 and the block size at +8.
    Bytes good = BuildLights({{MAP_LIGHT_TYPE_DIRECTION, 0, {Dir(0, 1, 0, 1)}}});
    struct Case {
        const char* name;
        int offset;   // int32 to change
        s32 value;
    } cases[] = {
        {"block past the end", 16 + 8, 1000},
        {"no records", 16 + 4, 0},
        {"stride below the record", 16 + 4, 2},
        {"unknown type", 16, 9},
        {"more blocks than the file holds", 0, 2},
    };
    for (const Case& k : cases) {
        Bytes b = good;
        std::memcpy(&b[static_cast<size_t>(k.offset)], &k.value, 4);
        HeapFile f(b);
        gMapLightBindBinary(f.data);
        EXPECT_EQ(gMapLightGetNum(), 0) << k.name;
        EXPECT_EQ(gdMapLightGetHeader(0), nullptr) << k.name;
    }
    gMapLightBindBinary(nullptr);
    EXPECT_TRUE(HasMessage("Illegal light binary pointer\n"));
    HeapFile f(good);
    // The same file may be bound repeatedly, and each binding takes a slot of its own. The file
    // has one light, so the light count equals the number of bindings.
    for (int i = 0; i < REGISTER_LIGHT_BLOCK_MAX; i++) gMapLightBindBinary(f.data);
    EXPECT_EQ(gMapLightGetNum(), REGISTER_LIGHT_BLOCK_MAX);
    gMapLightBindBinary(f.data);
    EXPECT_TRUE(HasMessage("Too many light bind.\n"));
    EXPECT_EQ(gMapLightGetNum(), REGISTER_LIGHT_BLOCK_MAX);
}

TEST_F(MapLight, EightDirectionalLightsFillTheEngineAndANinthIsRefused) {
    zuFVec d = {0, 1, 0, 0}, col = {0.5f, 0.5f, 0.5f, 1.0f};
    // A directional light takes two engine entries, a reflection at the even number and a parallel
    // light at the odd one. Eight of them fill all 16.
    for (int i = 0; i < 8; i++) ASSERT_EQ(gMapLightAddParallel(&d, &col), i);
    gMapLightSetMulIntensity(3, 2.0f);
    gMapLightSetGlobalIntensity(0.5f);
    gMapLightApplyAll();
    EXPECT_FALSE(HasMessage("Too many lights!\n"));
    for (int n = 0; n < 16; n++) EXPECT_EQ(LightKind(n), n % 2 ? LIGHT_PARALLEL : LIGHT_REFLECTION) << n;
    // Light n has its parallel entry at 2n + 1, so entry 7 belongs to light 3 with its own factor
    // of 2. Entry 9 belongs to light 4, which gets only the global factor: 0.5 x 0.5.
    EXPECT_FLOAT_EQ(LightColor(7)->x, 0.5f) << "2.0 x 0.5 x 0.5";
    EXPECT_FLOAT_EQ(LightColor(9)->x, 0.25f);

    // A ninth light, even a disabled one, is counted before it is skipped.
    zuFVec p = {0, 0, 0, 1};
    const int h = gMapLightAddPoint(&p, &col, 1, 2);
    gMapLightSetOnOff(h, 0);
    gMapLightApplyAll();
    EXPECT_TRUE(HasMessage("Too many lights!\n"));
    EXPECT_EQ(LightKind(15), LIGHT_PARALLEL) << "what was set stays";
}

TEST_F(MapLight, AmbientCharaOnlyAndTheDirectionalOnlyCallback) {
    zuFVec a1 = {0.1f, 0.1f, 0.1f, 0}, a2 = {0.2f, 0.3f, 0.4f, 0}, d = {0, 1, 0, 0}, col = {1, 1, 1, 1};
    zuFVec p = {0, 0, 0, 1};
    gMapLightAddAmbient(&a1);
    gMapLightAddAmbient(&a2);
    const int pt = gMapLightAddPoint(&p, &col, 1, 2);
    const int dir = gMapLightAddParallel(&d, &col);
    gMapLightSetCharaOnlyFlag(dir, 1);
    gMapLightApplyAll();
    // Ambient lights replace each other rather than add up; a sum would give 0.4 here.
    EXPECT_FLOAT_EQ(Ambient().y, 0.3f) << "the later ambient wins";
    EXPECT_EQ(LightKind(0), LIGHT_POINT);
    EXPECT_EQ(LightKind(1), LIGHT_NONE) << "chara-only light left out of the map pass";
    gMapLightApplyAllForChara();
    // The character pass includes the flagged light. The point light still has entry 0, so the
    // directional pair starts at 1.
    EXPECT_EQ(LightKind(1), LIGHT_REFLECTION);
    // The callback applies lights itself when called, and without the point light the directional
    // pair moves down to entry 0.
    EXPECT_EQ(gMapLightGetCallbackFunc(MAP_LIGHT_CALLBACKFUNC_DIRECTIONAL_ONLY)(nullptr, nullptr), 1);
    EXPECT_EQ(LightKind(0), LIGHT_REFLECTION) << "points are not applied";
    EXPECT_EQ(gMapLightGetCallbackFunc(0)(nullptr, nullptr), 1);
    EXPECT_EQ(gMapLightGetCallbackFunc(3), nullptr);
    (void)pt;

    // Switched off, the passes leave the engine alone.
    EXPECT_EQ(gMapLightEnableUpdate(0), 1);
    // The engine is emptied first, so anything set by the next pass would show up.
    LightDeleteAll();
    gMapLightApplyAll();
    EXPECT_EQ(LightKind(0), LIGHT_NONE);
}

TEST_F(MapLight, ShadowDirection) {
    zuFVec out;
    gMapLightGetShadowLightDir(&out);
    EXPECT_EQ(out.y, 1.0f) << "no light";
    zuFVec up = {0, -1, 0, 0}, down = {0.2f, 2.0f, 0, 0}, col = {1, 1, 1, 1}, dim = {0.1f, 0.1f, 0.1f, 1};
    gMapLightAddParallel(&up, &col);
    gMapLightGetShadowLightDir(&out);
    // The only light has a negative y, so the default direction is returned even though that light
    // is at full brightness.
    EXPECT_TRUE(out.x == 0 && out.y == 1 && out.z == 0 && out.w == 1) << "an upward light casts no shadow";
    gMapLightAddParallel(&down, &dim);
    // The plain search goes by brightness alone and takes the upward light 0. The second search
    // returns light 1, which is dimmer but has a positive y.
    EXPECT_EQ(gMapLightSearchMostBrightDir(), 0);
    EXPECT_EQ(gMapLightSearchMostBrightDir2(&down), 1);
    gMapLightSetOnOff(0, 0);
    gMapLightGetShadowLightDir(&out);
    EXPECT_EQ(out.y, 2.0f) << "stored direction, not normalised";
    // Slot 5 is free and light 0 is switched off, so only light 1 is left to choose.
    int list[] = {5, 0, 1};
    EXPECT_EQ(gMapLightSearchMostBrightDirFromList(list, 3), 1);

    // A shadowing light hands itself to the shadows in the map pass only.
    zuFVec p = {7, 8, 9, 1};
    // A flag of 5 works as well as 1. The shadows get kind 1 with a direction for a parallel light
    // and kind 3 with a position for a point light.
    gMapLightSetShadowingFlag(gMapLightAddPoint(&p, &col, 1, 2), 5);
    gMapLightSetShadowingFlag(1, 1);
    gMapLightApplyAllForChara();
    EXPECT_TRUE(rec.shadow_lights.empty());
    gMapLightApplyAll();
    ASSERT_EQ(rec.shadow_lights.size(), 2u);
    EXPECT_EQ(rec.shadow_lights[0].first, 1);
    EXPECT_EQ(rec.shadow_lights[0].second.y, 2.0f);
    EXPECT_EQ(rec.shadow_lights[1].first, 3);
    EXPECT_EQ(rec.shadow_lights[1].second.z, 9.0f);
}

TEST_F(MapLight, SpotAnglesAndParameterChecks) {
    zuFVec p = {0, 0, 0, 1}, col = {1, 1, 1, 1};
    const float c15 = std::cos(15.0f * 3.14159265f / 180.0f);
    // Both limits are cosines of the half angle. The degree getter returns the full cone, 2 x 15 =
    // 30, and a spread of 0 because the two limits are equal; gMapLightGetSpreadAngle returns the
    // cosine itself.
    const int h = gMapLightAddSpot(&p, &p, &col, 1, 2, c15, c15);
    float cone, spread;
    gMapLightGetSpreadAngle2(h, &cone, &spread);
    EXPECT_NEAR(cone, 30.0f, 0.01f);
    EXPECT_NEAR(spread, 0.0f, 0.01f);
    float s0, s1;
    gMapLightGetSpreadAngle(h, &s0, &s1);
    EXPECT_NEAR(s0, c15, 1e-5f);

    const int a = gMapLightAddAmbient(&col);
    gMapLightSetPosition(a, &p);
    // The message names the light's type and its handle, here 1 because the spot light took 0.
    EXPECT_TRUE(HasMessage("AMB[1]:Invalid operation(in gMapLightSetPosition)\n"));
    gMapLightGetFalloff(-1, &s0, &s1);
    EXPECT_EQ(s0, 0.0f);
    // Free slots and handles outside the table.
    for (int bad : {5, 128, -7, 1 << 20}) {
        rec.messages.clear();
        EXPECT_EQ(gMapLightGetType(bad), -1) << bad;
        gMapLightSetColor(bad, &col);
        EXPECT_EQ(gMapLightGetOnOff(bad), 0);
        EXPECT_TRUE(HasMessage("Invalid Light handle\n")) << bad;
        gMapLightDelete(bad);
    }
    EXPECT_EQ(gMapLightGetNum(), 2) << "deleting a free slot changes nothing";
    gMapLightDelete(h);
    gMapLightApplyAll();
    EXPECT_FLOAT_EQ(scene.ambi.x, 1.0f);
    // No pass runs between this delete and the check, so the delete itself has to reset the
    // scene's ambient.
    gMapLightDelete(a);
    EXPECT_EQ(gMapLightGetNum(), 0);
    EXPECT_EQ(scene.ambi.x, 0.0f) << "the last light gone clears the ambient";
    // This kind of light cannot be added: the call returns -1 although every slot is free.
    EXPECT_EQ(gMapLightAddPointParallel(&p, &p, &col, 1, 2), -1);
}

TEST_F(MapLight, DynamicPoolAndSlotsRunOut) {
    zuFVec col = {1, 1, 1, 1};
    for (int i = 0; i < DYNAMIC_LIGHT_MAX_NUM; i++) ASSERT_EQ(gMapLightAddAmbient(&col), i);
    EXPECT_EQ(gMapLightAddAmbient(&col), -1);
    // Freeing one light in the middle shows that a new light reuses the gap and takes over its
    // handle.
    gMapLightDelete(4);
    EXPECT_EQ(gMapLightAddAmbient(&col), 4) << "the record and the slot come back";
    gMapLightDeleteAll();
    EXPECT_EQ(gMapLightGetNum(), 0);
    EXPECT_FALSE(HasMessage("Light management error...(in gMapLightDeleteAll)\n"));
}

TEST_F(MapLight, WrittenFileRoundTrip) {
    void* out = nullptr;
    int size = 0;
    EXPECT_EQ(gdMapLightMakeBinary(&out, &size), 0) << "no light";
    zuFVec p = {1, 2, 3, 1}, col = {0.5f, 0.25f, 0.125f, 1}, amb = {0.2f, 0.2f, 0.2f, 0};
    // The point light is added first, but the writer groups by type and puts the ambient block
    // ahead. After reading back, the ambient light is 0 and the point light 1, so handles do not
    // survive a round trip.
    gMapLightAddPoint(&p, &col, 10, 20);
    gMapLightAddAmbient(&amb);
    const int blocks_before = zuMemBlockCount();
    ASSERT_EQ(gdMapLightMakeBinary(&out, &size), 1);
    // The writer leaves exactly one allocation behind, the file itself, which the caller has to
    // free.
    EXPECT_EQ(zuMemBlockCount(), blocks_before + 1);
    // 16 bytes of file header, 32 for the ambient block and 64 for the point block, each block
    // counted with its 16-byte header.
    EXPECT_EQ(size, 112);
    const LightHeader* h = static_cast<const LightHeader*>(out);
    EXPECT_EQ(h->numLightType, 2);
    EXPECT_EQ(h->sizeTotal, 112);
    const LightBlockHeader* b0 = reinterpret_cast<const LightBlockHeader*>(h + 1);
    EXPECT_EQ(b0->typeLight, MAP_LIGHT_TYPE_SCENE_AMBIENT);
    EXPECT_EQ(b0->sizeBlock, 32);

    // The added lights must go first, or they would be counted along with the ones read from the
    // file.
    gMapLightRelease();
    gMapLightBindBinary(out);
    EXPECT_EQ(gMapLightGetNum(), 2);
    EXPECT_EQ(gMapLightGetType(0), MAP_LIGHT_TYPE_SCENE_AMBIENT);
    EXPECT_EQ(gMapLightGetType(1), MAP_LIGHT_TYPE_POINT);
    zuFVec got;
    gMapLightGetPosition(1, &got);
    EXPECT_EQ(got.z, 3.0f);
    gMapLightDeleteBinOnly();
    EXPECT_EQ(gMapLightGetNum(), 0);
    EXPECT_EQ(gdMapLightGetHeader(0), nullptr);
    // A bound file is used in place, not copied, so the buffer may be freed only after it has been
    // unbound.
    zuFree(out);
}

}  // namespace
