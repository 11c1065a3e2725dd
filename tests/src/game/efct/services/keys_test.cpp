// Float keys read straight from their stored array, and the sphere radius
// and angle keys turned into one-element Bezier controllers.
#include <gtest/gtest.h>

#include <bit>

#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

float Value(const EfctFloatKey* keys, int n, float t) {
    float v = -99.0f;
    EfctFloatKeyGetValue(keys, n, t, &v);
    return v;
}

TEST(FloatKey, HoldsOrBlendsFromKeyToKey) {
    // Key 0 blends, key 1 holds, key 2 blends (its successor never comes).
    const EfctFloatKey blend[] = {{1, 0.0f, 0.0f}, {0, 1.0f, 10.0f}, {1, 2.0f, 20.0f}};
    // Key 0 holds.
    const EfctFloatKey hold[] = {{0, 0.0f, 5.0f}, {1, 1.0f, 10.0f}, {0, 2.0f, 20.0f}};
    const EfctFloatKey one[] = {{1, 3.0f, 7.0f}};
    struct Case {
        const EfctFloatKey* keys;
        int n;
        float t, v;
    } cases[] = {
        {one, 1, -5.0f, 7.0f}, {one, 1, 50.0f, 7.0f},
        {blend, 3, 0.5f, 5.0f},
        {blend, 3, 1.0f, 10.0f},    // an inner key's time: the blending segment before it
        {hold, 3, 1.0f, 5.0f},      // ... or the held value before it
        {blend, 3, 1.5f, 10.0f}, {hold, 3, 1.5f, 15.0f},
        {blend, 3, 2.0f, 20.0f}, {blend, 3, 9.0f, 20.0f}, {hold, 3, 9.0f, 20.0f},
        {blend, 3, -1.0f, -10.0f},  // before key 0 the first segment runs on backwards
        {hold, 3, -1.0f, 5.0f},
        {blend, 2, 5.0f, 10.0f},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(Value(c.keys, c.n, c.t), c.v) << c.n << " keys at " << c.t;
    // Without keys nothing is written.
    EXPECT_EQ(Value(blend, 0, 1.0f), -99.0f);
    EXPECT_EQ(Value(blend, -2, 1.0f), -99.0f);
    EXPECT_EQ(Value(nullptr, 3, 1.0f), -99.0f);
    // Two keys at one time: the first holds up to it.
    const EfctFloatKey same[] = {{1, 1.0f, 1.0f}, {1, 1.0f, 2.0f}, {1, 2.0f, 4.0f}};
    EXPECT_EQ(Value(same, 3, 0.5f), 1.0f);

    EXPECT_EQ(EfctFloatKeyGetLastTime(one, 1), 0.0f);
    EXPECT_EQ(EfctFloatKeyGetLastTime(blend, 3), 2.0f);
    EXPECT_EQ(EfctFloatKeyGetLastTime(nullptr, 3), 0.0f);
}

TEST(ColourKeys, BlendsReachingFarBackSaturate) {
    // Read long before a blending first key: 255 - 255 x (-1e30) is far past
    // an int, taken as the largest (its byte 0xFF, its short 32767).
    const EfctRGBAKey keys[] = {{1, 0.0f, 255, 255, 255, 255}, {0, 1e-30f, 0, 0, 0, 0}};
    u32 tag = 0;
    EfctGetRGBATagFromKey(keys, 2, -1.0f, &tag, 255);
    EXPECT_EQ(tag & 0xFFFFFFu, 0xFFFFFFu);
    EfctColorVector c{};
    EfctGetColorVecFromKey(keys, 2, -1.0f, &c);
    EXPECT_EQ(c.r, 32767);
    EXPECT_EQ(c.a, 32767);
}

TEST(SphereKeys, StoredKeysBecomeControllers) {
    const int blocks = zuMemBlockCount();
    const EfctSphereRKeyData radius[] = {{G_TAN_LINEAR, G_TAN_LINEAR | 0x300, 0.0f, 1.0f},
                                         {G_TAN_LINEAR, G_TAN_LINEAR, 2.0f, 5.0f}};
    EXPECT_EQ(EfctSphereRKeyCreate(radius, 0), nullptr);
    EXPECT_EQ(EfctSphereRKeyCreate(nullptr, 2), nullptr);
    EXPECT_EQ(zuMemBlockCount(), blocks) << "nothing allocated for no keys";
    gKeyControl* r = EfctSphereRKeyCreate(radius, 2);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->elementNum, 1);
    EXPECT_EQ(r->keyTable[0].outTanType, G_TAN_LINEAR) << "the low byte of the stored type";
    float v = 0.0f;
    gKeyControlGetKeyValue(r, &v, 1.0f);
    EXPECT_NEAR(v, 3.0f, 1e-5f);
    EfctSphereRKeyDestroy(r);

    const EfctSphereSheetaKeyData angle[] = {{G_TAN_STEP, G_TAN_STEP, 0.0f, 90.0f},
                                             {G_TAN_STEP, G_TAN_STEP, 1.0f, 180.0f}};
    gKeyControl* s = EfctSphereSheetaKeyCreate(angle, 2);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(EfctSphereSheetaKeyCreate(angle, 0), nullptr);
    float rad = 0.0f;
    EfctSphereSheetaGetRadSheetaFromGradKey(s, &rad, 3.0f);
    EXPECT_EQ(rad, 180.0f * std::bit_cast<float>(0x3C8EFA34u)) << "pi/180 rounded down";
    EfctSphereSheetaGetRadSheetaFromGradKey(s, &rad, 0.5f);
    EXPECT_FLOAT_EQ(rad, 90.0f * std::bit_cast<float>(0x3C8EFA34u)) << "a step holds";
    EfctSphereSheetaKeyDestroy(s);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
