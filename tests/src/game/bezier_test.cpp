// The Bezier key-frame controller: values at times (the ends exact, steps,
// the curve's formula with its rounded third, smooth tangents, clamping),
// the tangent types forced and passed on, time advance with its end, loops,
// reverse play and direct settings, the key count, copies and outside keys,
// arc length and re-timing, and the faults mended (loop keys of short
// tables, cyclic tables of two keys, keys at one time, huge times).
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <vector>

#include "src/game/g_bezier.h"
#include "zu/sys/zu_memory.h"

namespace {

struct Key {
    float t, v;
};

gKeyControl* Make(const std::vector<Key>& keys, u8 tan, s16 elements = 1) {
    gKeyControl* k = gKeyControlCreate(static_cast<s16>(keys.size()), elements);
    for (int i = 0; i < static_cast<int>(keys.size()); i++) {
        gKeyControlSetKeyTime(k, i, keys[i].t);
        for (int e = 0; e < elements; e++) gKeyControlSetKeyValue(k, i, e, keys[i].v * static_cast<float>(e + 1));
        gKeyControlSetKeyInTanType(k, i, tan);
        gKeyControlSetKeyOutTanType(k, i, tan);
    }
    gKeyControlUpdateKeyTable(k);
    return k;
}

float At(gKeyControl* k, float t) {
    float v = -1.0f;
    gKeyControlGetKeyValue(k, &v, t);
    return v;
}

float Now(gKeyControl* k) {
    float v = -1.0f;
    gKeyControlGetCurrentKeyValue(k, &v);
    return v;
}

// The curve's formula over the segment a..b at time t, with the controller's
// third (1/3 rounded down).
float Formula(const gKeyReal4& a, const gKeyReal4& b, float t) {
    const float third = std::bit_cast<float>(0x3EAAAAAAu);
    const float d = b.time - a.time;
    const float u = (t - a.time) / d;
    const float v = 1.0f - u;
    const float d3 = d * third;
    const float c1 = a.values[0] + a.outTan[0] * d3;
    const float c2 = b.values[0] + b.inTan[0] * d3;
    return v * v * v * a.values[0] + 3.0f * u * v * v * c1 + 3.0f * u * u * v * c2 + u * u * u * b.values[0];
}

class KeyControl : public ::testing::Test {
protected:
    void SetUp() override { blocks_ = zuMemBlockCount(); }
    void TearDown() override {
        for (gKeyControl* k : made_) gKeyControlDestroy(k);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    gKeyControl* Keep(gKeyControl* k) {
        made_.push_back(k);
        return k;
    }
    std::vector<gKeyControl*> made_;
    int blocks_ = 0;
};

TEST_F(KeyControl, ValuesAtTimes) {
    EXPECT_EQ(gKeyControlCreate(0, 1), nullptr);
    gKeyControl* one = Keep(Make({{0.5f, 7.0f}}, G_TAN_SMOOTH));
    gKeyControl* lin = Keep(Make({{0.0f, 1.0f}, {0.4f, 3.0f}}, G_TAN_LINEAR));
    gKeyControl* step = Keep(Make({{0.0f, 1.0f}, {0.4f, 3.0f}, {1.0f, 5.0f}}, G_TAN_STEP));
    // Smooth tangents of keys on a straight line keep it straight.
    gKeyControl* line = Keep(Make({{0.0f, 0.0f}, {0.2f, 2.0f}, {0.4f, 4.0f}, {0.6f, 6.0f}}, G_TAN_SMOOTH));
    // Curve values clamped lane by lane to [0, 1]; the keys themselves exact.
    gKeyControl* clamp = Keep(Make({{0.0f, 0.0f}, {1.0f, 2.0f}}, G_TAN_LINEAR));
    gKeyControlSetFlg(clamp, G_KEY_CLAMP, 1);
    struct Case {
        gKeyControl* k;
        float t, v;
    } cases[] = {
        {one, -1.0f, 7.0f}, {one, 9.0f, 7.0f},
        {lin, -1.0f, 1.0f}, {lin, 0.0f, 1.0f}, {lin, 0.1f, 1.5f},
        {lin, 0.2f, 2.0f}, {lin, 0.4f, 3.0f}, {lin, 5.0f, 3.0f},
        {step, 0.0f, 1.0f}, {step, 0.39999f, 1.0f}, {step, 0.4f, 3.0f}, {step, 0.99f, 3.0f},
        {line, 0.1f, 1.0f}, {line, 0.3f, 3.0f}, {line, 0.5f, 5.0f}, {line, 0.6f, 6.0f},
        {clamp, 0.25f, 0.5f}, {clamp, 0.75f, 1.0f}, {clamp, 1.0f, 2.0f}, {clamp, 3.0f, 2.0f},
    };
    for (const Case& c : cases) EXPECT_NEAR(At(c.k, c.t), c.v, 1e-5f) << c.t;
    EXPECT_EQ(At(lin, -1.0f), 1.0f) << "exactly";
    EXPECT_EQ(At(lin, 5.0f), 3.0f);
    EXPECT_EQ(gKeyControlCheckFlg(clamp, G_KEY_CLAMP), 1);
    gKeyControlSetFlg(clamp, G_KEY_CLAMP, 0);
    EXPECT_EQ(gKeyControlCheckFlg(clamp, G_KEY_CLAMP | G_KEY_LOOP), 0);
}

TEST_F(KeyControl, ThreeKeysFollowTheFormulaWithTheRoundedThird) {
    // Linear: chord slopes; smooth: the slopes of the quadratic through the
    // three keys (t²/3 + 2t/3), which the curve then follows.
    struct Case {
        u8 tan;
        float out0, in1, out1, in2;
    } cases[] = {
        {G_TAN_LINEAR, 1.0f, -1.0f, 2.0f, -2.0f},
        {G_TAN_SMOOTH, 2.0f / 3.0f, -4.0f / 3.0f, 4.0f / 3.0f, -8.0f / 3.0f},
        {G_TAN_FAST, 2.0f, -2.0f, 4.0f, -4.0f},
        {G_TAN_SLOW, 0.0f, 0.0f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {1.0f, 1.0f}, {3.0f, 5.0f}}, c.tan));
        const gKeyReal4* key = k->keyTable;
        EXPECT_NEAR(key[0].outTan[0], c.out0, 1e-6f) << int(c.tan);
        EXPECT_NEAR(key[1].inTan[0], c.in1, 1e-6f) << int(c.tan);
        EXPECT_NEAR(key[1].outTan[0], c.out1, 1e-6f) << int(c.tan);
        EXPECT_NEAR(key[2].inTan[0], c.in2, 1e-6f) << int(c.tan);
        for (float t : {0.25f, 0.5f, 1.5f, 2.0f, 2.9f}) {
            const int s = t < 1.0f ? 0 : 1;
            EXPECT_EQ(At(k, t), Formula(key[s], key[s + 1], t)) << int(c.tan) << " at " << t;
        }
        if (c.tan == G_TAN_SMOOTH) {
            EXPECT_NEAR(At(k, 2.0f), 8.0f / 3.0f, 1e-5f);
        }
    }
}

TEST_F(KeyControl, TangentTypesAreForcedAndPassedOn) {
    gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 0.0f}, {3.0f, 1.0f}}, G_TAN_SMOOTH));
    // The outer sides of the first and the last key always hold.
    EXPECT_EQ(k->keyTable[0].inTanType, G_TAN_STEP);
    EXPECT_EQ(k->keyTable[3].outTanType, G_TAN_STEP);
    EXPECT_TRUE(gKeyControlCheckFlg(k, G_KEY_TABLE_READY));
    EXPECT_FALSE(gKeyControlCheckFlg(k, G_KEY_TABLE_DIRTY));
    EXPECT_EQ(gKeyControlUpdateKeyTable(k), 0) << "nothing changed";
    // A step into a key makes the previous way out a step, and back.
    gKeyControlSetKeyInTanType(k, 3, G_TAN_STEP);
    EXPECT_EQ(k->keyTable[2].outTanType, G_TAN_STEP);
    gKeyControlSetKeyOutTanType(k, 0, G_TAN_STEP);
    EXPECT_EQ(k->keyTable[1].inTanType, G_TAN_STEP);
    EXPECT_TRUE(gKeyControlCheckFlg(k, G_KEY_TABLE_DIRTY));
    EXPECT_EQ(gKeyControlUpdateKeyTable(k), 1);
    EXPECT_EQ(At(k, 2.5f), 0.0f) << "the stepped segment holds";
    // Indices out of range and null controllers are ignored.
    gKeyControlSetKeyTime(k, 4, 9.0f);
    gKeyControlSetKeyValue(k, 0, 1, 9.0f);
    EXPECT_EQ(gKeyControlGetKeyTime(k, 4), 0.0f);
    EXPECT_EQ(gKeyControlGetKeyTime(k, 2), 2.0f);
    EXPECT_EQ(gKeyControlGetMaxKeyTime(k), 3.0f);
    EXPECT_EQ(gKeyControlGetMaxKeyTime(nullptr), 0.0f);
    gKeyControlSetKeyTime(nullptr, 0, 1.0f);
    EXPECT_EQ(gKeyControlUpdateKeyTable(nullptr), 0);
    float last = 0.0f;
    gKeyControlGetLastKeyValue(k, &last);
    EXPECT_EQ(last, 1.0f);
}

TEST_F(KeyControl, UpdateRunsToTheLastKeyOnce) {
    gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {0.3f, 3.0f}}, G_TAN_LINEAR));
    EXPECT_EQ(gKeyControlUpdate(k, 0.1f), 1);
    EXPECT_NEAR(Now(k), 1.0f, 1e-5f);
    EXPECT_TRUE(gKeyControlCheckFlg(k, G_KEY_PLAY_FORWARD));
    EXPECT_EQ(gKeyControlUpdate(k, 0.5f), 1) << "the call that reaches the end";
    EXPECT_TRUE(k->flag & G_KEY_END);
    EXPECT_FLOAT_EQ(k->currentTime, 0.3f);
    EXPECT_EQ(gKeyControlUpdate(k, 0.1f), 0);
    EXPECT_FLOAT_EQ(k->currentTime, 0.3f);
    EXPECT_EQ(Now(k), 3.0f);
    EXPECT_EQ(gKeyControlUpdate(nullptr, 0.1f), 0);
    // Setting the time rewinds and clears the end.
    gKeyControlSetTime(k, 0.0f);
    EXPECT_FALSE(k->flag & G_KEY_END);
    EXPECT_EQ(gKeyControlUpdate(k, 0.1f), 1);
}

TEST_F(KeyControl, LoopsWrapAsOftenAsAllowedThenRunOut) {
    gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {1.0f, 10.0f}}, G_TAN_LINEAR));
    gKeyControlSetLoop(k, -1, -1, 2);
    EXPECT_EQ(k->loopStartKey, 0);
    EXPECT_EQ(k->loopEndKey, 1);
    // Times after each update of 0.5 s, and the wraps counted.
    struct Step {
        float time;
        int count;
        bool loop, end;
    } steps[] = {
        {0.5f, 0, true, false}, {1.0f, 0, true, false}, {0.5f, 1, true, false}, {1.0f, 1, true, false},
        {0.5f, 2, false, false}, {1.0f, 2, false, false}, {1.0f, 2, false, true},
    };
    for (const Step& s : steps) {
        ASSERT_EQ(gKeyControlUpdate(k, 0.5f), 1);
        EXPECT_EQ(k->currentTime, s.time);
        EXPECT_EQ(k->loopCount, s.count);
        EXPECT_EQ(gKeyControlCheckFlg(k, G_KEY_LOOP), s.loop ? 1 : 0);
        EXPECT_EQ(gKeyControlCheckFlg(k, G_KEY_END), s.end ? 1 : 0);
    }
    EXPECT_EQ(gKeyControlUpdate(k, 0.5f), 0);

    // Without a limit the loop never runs out; an overshoot of many periods
    // comes back inside the section.
    gKeyControl* free = Keep(Make({{0.0f, 0.0f}, {0.5f, 5.0f}, {1.0f, 0.0f}}, G_TAN_LINEAR));
    gKeyControlSetLoop(free, 1, -1, -1);
    ASSERT_EQ(gKeyControlUpdate(free, 0.75f), 1);
    EXPECT_NEAR(free->currentTime, 0.75f, 1e-6f);
    ASSERT_EQ(gKeyControlUpdate(free, 1.0e30f), 1);
    EXPECT_GT(free->currentTime, 0.5f);
    EXPECT_LE(free->currentTime, 1.0f);
    EXPECT_TRUE(gKeyControlCheckFlg(free, G_KEY_LOOP));
    // The curve itself wraps time while looping.
    EXPECT_NEAR(At(free, 1.25f), 2.5f, 1e-5f);
}

TEST_F(KeyControl, ReversePlayAndDirectTimes) {
    gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {1.0f, 10.0f}}, G_TAN_LINEAR));
    gKeyControlSetTime(k, 5.0f);
    EXPECT_EQ(k->currentTime, 1.0f) << "clamped before any play";
    gKeyControlSetFlg(k, G_KEY_REVERSE, 1);
    EXPECT_EQ(gKeyControlUpdate(k, 0.75f), 1);
    EXPECT_NEAR(Now(k), 2.5f, 1e-5f);
    EXPECT_TRUE(gKeyControlCheckFlg(k, G_KEY_PLAY_BACKWARD));
    EXPECT_EQ(gKeyControlUpdate(k, 0.5f), 1);
    EXPECT_EQ(k->currentTime, 0.0f);
    EXPECT_TRUE(gKeyControlCheckFlg(k, G_KEY_END));
    EXPECT_EQ(gKeyControlUpdate(k, 0.5f), 0);

    // Backwards through a loop: below its start, the time comes in at its end.
    gKeyControl* r = Keep(Make({{0.0f, 0.0f}, {1.0f, 10.0f}, {2.0f, 0.0f}}, G_TAN_LINEAR));
    gKeyControlSetLoop(r, 1, 2, -1);
    gKeyControlSetTime(r, 1.5f);
    gKeyControlSetFlg(r, G_KEY_REVERSE, 1);
    EXPECT_EQ(gKeyControlUpdate(r, 0.75f), 1);
    EXPECT_NEAR(r->currentTime, 1.75f, 1e-6f);
    EXPECT_EQ(r->loopCount, 1);

    // Set directly while looping, before any play: whole table periods, not counted.
    gKeyControl* d = Keep(Make({{0.0f, 0.0f}, {1.0f, 10.0f}}, G_TAN_LINEAR));
    gKeyControlSetLoop(d, -1, -1, -1);
    gKeyControlSetTime(d, 2.5f);
    EXPECT_NEAR(d->currentTime, 0.5f, 1e-6f);
    gKeyControlSetTime(d, -0.25f);
    EXPECT_NEAR(d->currentTime, 0.75f, 1e-6f);
    EXPECT_EQ(d->loopCount, 0);
}

TEST_F(KeyControl, KeyCountsAndLoopKeysStayInRange) {
    gKeyControl* k = Keep(Make({{0.0f, 0.0f}, {1.0f, 1.0f}, {2.0f, 2.0f}, {3.0f, 3.0f}}, G_TAN_LINEAR));
    struct Case {
        int set, keys;
    } counts[] = {{2, 2}, {-1, 4}, {9, 4}, {0, 4}, {-5, 4}, {3, 3}};
    for (const Case& c : counts) {
        gKeyControlSetKeyNum(k, c.set);
        EXPECT_EQ(k->keyNum, c.keys) << c.set;
    }
    struct Loop {
        s16 start, end;
        int s, e;
    } loops[] = {{-1, -1, 0, 2}, {5, 7, 1, 2}, {1, -3, 1, 1}, {0, 1, 0, 1}};
    for (const Loop& l : loops) {
        gKeyControlSetLoop(k, l.start, l.end, 3);
        EXPECT_EQ(k->loopStartKey, l.s) << l.start;
        EXPECT_EQ(k->loopEndKey, l.e) << l.end;
    }
    // A table of one key keeps both loop keys on key 0.
    gKeyControl* one = Keep(Make({{0.0f, 4.0f}}, G_TAN_LINEAR));
    gKeyControlSetLoop(one, -1, -1, 1);
    EXPECT_EQ(one->loopStartKey, 0);
    EXPECT_EQ(one->loopEndKey, 0);
    EXPECT_EQ(gKeyControlUpdate(one, 0.5f), 1);
    EXPECT_EQ(Now(one), 4.0f);
    // A closed curve of two keys is smoothed as an open one; keys at one time
    // give finite tangents.
    gKeyControl* two = gKeyControlCreate(2, 1);
    Keep(two);
    gKeyControlSetFlg(two, G_KEY_CYCLIC, 1);
    gKeyControlSetKeyValue(two, 1, 0, 1.0f);
    gKeyControlSetKeyTime(two, 1, 1.0f);
    gKeyControlUpdateKeyTable(two);
    EXPECT_TRUE(std::isfinite(At(two, 0.5f)));
    gKeyControl* same = Keep(Make({{0.0f, 0.0f}, {1.0f, 1.0f}, {1.0f, 2.0f}, {2.0f, 3.0f}}, G_TAN_SMOOTH));
    for (int i = 0; i < 4; i++) EXPECT_TRUE(std::isfinite(same->keyTable[i].outTan[0])) << i;
    EXPECT_TRUE(std::isfinite(At(same, 0.5f)));
}

TEST_F(KeyControl, CopiesAndOutsideKeys) {
    gKeyControl* src = Keep(Make({{0.0f, 0.0f}, {1.0f, 4.0f}, {3.0f, 2.0f}}, G_TAN_SMOOTH, 3));
    gKeyControlSetLoop(src, 0, 2, 5);
    gKeyControlUpdate(src, 1.5f);
    gKeyControlUpdate(src, 2.0f);
    ASSERT_EQ(src->loopCount, 1);
    gKeyControl* copy = Keep(gKeyControlCopy(src));
    EXPECT_EQ(copy->keyNum, 3);
    EXPECT_EQ(copy->loopCount, 0) << "the loop is set again";
    EXPECT_EQ(copy->loopMax, 5);
    EXPECT_EQ(copy->currentTime, src->currentTime);
    for (float t : {0.5f, 2.0f}) {
        float a[3], b[3];
        gKeyControlGetKeyValue(src, a, t);
        gKeyControlGetKeyValue(copy, b, t);
        for (int e = 0; e < 3; e++) EXPECT_EQ(a[e], b[e]) << t;
    }
    // Into a smaller controller: as many keys as it has.
    gKeyControl* small = Keep(gKeyControlCreate(2, 1));
    gKeyControlInit(small, src);
    EXPECT_EQ(small->keyNum, 2);
    EXPECT_EQ(small->elementNum, 3);
    EXPECT_EQ(gKeyControlCopy(nullptr), nullptr);

    // Keys owned by the caller: the header alone is allocated and freed.
    std::vector<gKeyReal4> keys(2);
    keys[1].time = 2.0f;
    keys[1].values[0] = 8.0f;
    keys[0].outTanType = keys[1].inTanType = G_TAN_LINEAR;
    gKeyControl* ext = Keep(gKeyControlCreateFromKeyReal4(keys.data(), 2, 1));
    EXPECT_EQ(ext->keyTable, keys.data());
    EXPECT_TRUE(gKeyControlCheckFlg(ext, G_KEY_EXTERN_TABLE));
    EXPECT_NEAR(At(ext, 1.0f), 4.0f, 1e-5f);
    EXPECT_EQ(gKeyReal4FindStartKeyNo(keys.data(), 2, 0.5f), 1);
    EXPECT_EQ(gKeyReal4FindStartKeyNo(keys.data(), 2, 3.0f), -1);
    EXPECT_EQ(gKeyReal4FindAnimKeyNum(keys.data(), 2, 0.0f, 2.0f), 2);
    EXPECT_EQ(gKeyReal4FindAnimKeyNum(nullptr, 2, 0.0f, 2.0f), 0);
    // Initialised over the caller's keys, the stored tangents are used.
    keys[0].outTan[0] = 8.0f;
    keys[1].inTan[0] = -8.0f;
    gKeyControl* user = Keep(gKeyControlCreate(1, 1));
    gKeyControlInitFromKeyReal4(user, keys.data(), 2, 1);
    EXPECT_EQ(user->flag, G_KEY_EXTERN_TABLE);
    EXPECT_NEAR(At(user, 0.5f), 2.75f, 1e-5f) << "not the chord's 2.0";
}

TEST_F(KeyControl, LengthAlongThePathAndRetiming) {
    // A straight path of 3-4-5 triangles: 5 and 10 long.
    gKeyControl* k = Keep(gKeyControlCreate(3, 3));
    const float pos[3][3] = {{0, 0, 0}, {3, 4, 0}, {9, 12, 0}};
    for (int i = 0; i < 3; i++) {
        gKeyControlSetKeyTime(k, i, static_cast<float>(i));
        gKeyControlSetKeyValue3(k, i, pos[i]);
        gKeyControlSetKeyInTanType(k, i, G_TAN_LINEAR);
        gKeyControlSetKeyOutTanType(k, i, G_TAN_LINEAR);
    }
    gKeyControlUpdateKeyTable(k);
    EXPECT_NEAR(gKeyControlGetLengthKey(k, 0.5f, 0, 1), 5.0f, 1e-4f);
    EXPECT_NEAR(gKeyControlGetLengthKey(k, 100.0f, 0, 2), 15.0f, 1e-4f) << "steps of a fifth of a chord at most";
    struct Range {
        int a, b;
    } none[] = {{1, 1}, {2, 1}, {0, 3}, {-1, 1}};
    for (const Range& r : none) EXPECT_EQ(gKeyControlGetLengthKey(k, 0.5f, r.a, r.b), 0.0f) << r.a << "," << r.b;
    gKeyControlNormalizeKeyFromLength(k, 0.5f);
    EXPECT_EQ(k->keyTable[0].time, 0.0f);
    EXPECT_NEAR(k->keyTable[1].time, 5.0f, 1e-4f);
    EXPECT_NEAR(k->keyTable[2].time, 15.0f, 1e-3f);
    EXPECT_EQ(k->keyTable[0].outTanType, G_TAN_USER);
    EXPECT_EQ(k->keyTable[2].inTanType, G_TAN_USER);
    EXPECT_NEAR(k->keyTable[0].outTan[0], 0.6f, 1e-5f) << "per unit of length";
    float mid[3];
    gKeyControlGetKeyValue(k, mid, 10.0f);
    EXPECT_NEAR(mid[0], 6.0f, 1e-3f);
    EXPECT_NEAR(mid[1], 8.0f, 1e-3f);
    // Two keys at one place have no length.
    gKeyControlSetKeyValue3(k, 1, pos[0]);
    gKeyControlUpdateKeyTable(k);
    EXPECT_EQ(gKeyControlGetLengthKey(k, 0.5f, 0, 2), 0.0f);
}

}  // namespace
