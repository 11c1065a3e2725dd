// The Bezier key-frame controller: key times honoured, the ends exact, step
// and linear segments, smooth tangents of a straight line, the end of a run.
#include <gtest/gtest.h>

#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

gKeyControl* Make(std::initializer_list<std::pair<float, float>> keys, u8 tan) {
    gKeyControl* k = gKeyControlCreate(static_cast<s16>(keys.size()), 1);
    int i = 0;
    for (auto [t, v] : keys) {
        gKeyControlSetKeyTime(k, i, t);
        gKeyControlSetKeyValue(k, i, 0, v);
        gKeyControlSetKeyInTanType(k, i, tan);
        gKeyControlSetKeyOutTanType(k, i, tan);
        i++;
    }
    gKeyControlUpdateKeyTable(k);
    return k;
}

float At(gKeyControl* k, float t) {
    float v = -1.0f;
    gKeyControlGetKeyValue(k, &v, t);
    return v;
}

TEST(KeyControl, ValuesAtTimes) {
    const int blocks = zuMemBlockCount();
    EXPECT_EQ(gKeyControlCreate(0, 1), nullptr);
    gKeyControl* one = Make({{0.5f, 7.0f}}, G_TAN_SMOOTH);
    gKeyControl* lin = Make({{0.0f, 1.0f}, {0.4f, 3.0f}}, G_TAN_LINEAR);
    gKeyControl* step = Make({{0.0f, 1.0f}, {0.4f, 3.0f}}, G_TAN_STEP);
    // Smooth tangents of keys on a straight line keep it straight.
    gKeyControl* line = Make({{0.0f, 0.0f}, {0.2f, 2.0f}, {0.4f, 4.0f}, {0.6f, 6.0f}}, G_TAN_SMOOTH);
    struct Case {
        gKeyControl* k;
        float t, v;
    } cases[] = {
        {one, -1.0f, 7.0f}, {one, 9.0f, 7.0f},
        {lin, -1.0f, 1.0f}, {lin, 0.1f, 1.5f}, {lin, 0.2f, 2.0f}, {lin, 5.0f, 3.0f},
        {step, 0.39f, 1.0f}, {step, 0.4f, 3.0f},
        {line, 0.1f, 1.0f}, {line, 0.3f, 3.0f}, {line, 0.5f, 5.0f}, {line, 0.6f, 6.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(At(c.k, c.t), c.v, 1e-5f) << c.t;
    // The outer sides of the first and the last key always hold.
    EXPECT_EQ(lin->keyTable[0].inTanType, G_TAN_STEP);
    EXPECT_EQ(lin->keyTable[1].outTanType, G_TAN_STEP);
    // A step into a key makes the previous key's way out a step too.
    gKeyControlSetKeyInTanType(line, 3, G_TAN_STEP);
    EXPECT_EQ(line->keyTable[2].outTanType, G_TAN_STEP);
    for (gKeyControl* k : {one, lin, step, line}) gKeyControlDestroy(k);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST(KeyControl, UpdateRunsToTheLastKeyOnce) {
    gKeyControl* k = Make({{0.0f, 0.0f}, {0.3f, 3.0f}}, G_TAN_LINEAR);
    float v = 0.0f;
    EXPECT_EQ(gKeyControlUpdate(k, 0.1f), 1);
    gKeyControlGetCurrentKeyValue(k, &v);
    EXPECT_NEAR(v, 1.0f, 1e-5f);
    EXPECT_EQ(gKeyControlUpdate(k, 0.5f), 1);   // the call that reaches the end
    EXPECT_TRUE(k->flag & G_KEY_END);
    EXPECT_FLOAT_EQ(k->currentTime, 0.3f);
    EXPECT_EQ(gKeyControlUpdate(k, 0.1f), 0);
    EXPECT_FLOAT_EQ(k->currentTime, 0.3f);
    gKeyControlGetCurrentKeyValue(k, &v);
    EXPECT_EQ(v, 3.0f);
    EXPECT_EQ(gKeyControlUpdate(nullptr, 0.1f), 0);
    gKeyControlDestroy(k);
}

}  // namespace
