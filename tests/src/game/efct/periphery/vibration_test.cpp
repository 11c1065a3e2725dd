/*
 * Checks what the effect vibration calls hand to the pad actuator layer, and which channels stay
 * active as time is played. An amplitude, a frequency and a duration become pattern parts: channel
 * 0 carries the quake with an additive blend, and channel 1 an envelope that holds it down with a
 * minimum blend. An envelope starts from the level the previous call stored, so the order of calls
 * matters. When it fades to silence, its end stops the quake through a callback. The tests read
 * all this from the fixture's record of pad calls and clear it between steps.
 */
#include "src/game/efct/efct_act.h"
#include "src/game/efct/efct_control.h"
#include "tests/src/game/efct/periphery/periphery_fixture.h"

namespace efctperiphery {
namespace {

constexpr int S = G_PAD_ACT_PATTERN_SET;
constexpr int F = G_PAD_ACT_PATTERN_FADE;
constexpr int ADD = G_PAD_ACT_BLEND_ADD;
constexpr int MIN = G_PAD_ACT_BLEND_MIN;
using Parts = std::vector<gPadActPatternParts>;

// The sizes are asserted first because the loop indexes got by the length of want. A failed assert
// leaves only this helper, and the calling test goes on. Times and levels get a small tolerance
// since they come from float arithmetic.
void ExpectParts(const Parts& got, const Parts& want, const char* what) {
    ASSERT_EQ(got.size(), want.size()) << what;
    for (size_t i = 0; i < want.size(); i++) {
        EXPECT_EQ(got[i].mode, want[i].mode) << what << " part " << i;
        EXPECT_EQ(got[i].blend, want[i].blend) << what << " part " << i;
        EXPECT_NEAR(got[i].time, want[i].time, 1e-6) << what << " part " << i;
        EXPECT_NEAR(got[i].to, want[i].to, 1e-6) << what << " part " << i;
    }
}

class VibrationTest : public PeripheryTest {
protected:
    // The last pattern set on channel ch since the record was cleared.
    const PadCall* LastSet(int ch) {
        // Searched from the back, so a later set on the channel hides earlier ones. The pointer
        // leads into the record and must not be used after the record is cleared.
        for (auto it = rec.pad.rbegin(); it != rec.pad.rend(); ++it)
            if (it->op == "set" && it->channel == ch) return &*it;
        return nullptr;
    }
    // Order does not count here: one stop anywhere in the record is enough, even if the channel
    // was set again afterwards.
    bool Stopped(int ch) {
        for (const PadCall& c : rec.pad)
            if (c.op == "stop" && c.channel == ch) return true;
        return false;
    }
    // Plays the layer for `seconds` in one step.
    void Play(float seconds) {
        // The layer takes its step from the record, so a single update can carry it past the end
        // of an envelope.
        rec.dt = seconds;
        gPadActUpdate();
    }
};

TEST_F(VibrationTest, FullRumbleWithPeriodAndNoEnvelope) {
    // The level is the amplitude over 3, held at 1: 6 gives 2 and so 1, while 1.5 gives 0.5.
    EfctPadActuatorSet(6.0f, 10.0f, 0.0f);
    const PadCall* quake = LastSet(0);
    ASSERT_NE(quake, nullptr);
    EXPECT_FALSE(quake->callback);
    // One period of 0.1 s: down from the level over half, held for the other.
    const Parts q = {{S, ADD, 0.0f, 1.0f}, {F, ADD, 0.05f, 0.0f}, {S, ADD, 0.05f, 1.0f}};
    ExpectParts(quake->left, q, "left");
    ExpectParts(quake->right, q, "right");
    ASSERT_GE(rec.pad.size(), 3u);
    EXPECT_EQ(rec.pad[1].op, "count");
    // A count of -1 repeats the quake's pattern without end. Later tests rely on this when they
    // find channel 0 still active after the envelope is over.
    EXPECT_EQ(rec.pad[1].value, -1);
    EXPECT_EQ(LastSet(1), nullptr) << "no envelope";
    EXPECT_TRUE(Stopped(1));
    // A frequency of 30 or more is a steady rumble at the source times.
    rec.pad.clear();
    // By the rule for lower frequencies half a period would be 0.5 / 30, about 0.017 s. Here the
    // parts keep their 0.5 s and all hold the same level.
    EfctPadActuatorSet(1.5f, 30.0f, 0.0f);
    ExpectParts(LastSet(0)->left, {{S, ADD, 0.0f, 0.5f}, {F, ADD, 0.5f, 0.5f}, {S, ADD, 0.5f, 0.5f}}, "steady");
}

TEST_F(VibrationTest, WeakQuakeRaisedAndEnvelopeFromThePreviousLevel) {
    EfctPadActuatorSet(1.5f, 5.0f, 0.0f);   // level 0.5
    rec.pad.clear();
    // 0.06 / 3 is 0.02. The quake is raised to 0.05, but the envelope still fades to the unraised
    // 0.02, starting from the stored 0.5.
    EfctPadActuatorSet(0.06f, 5.0f, 1.0f);
    ExpectParts(LastSet(0)->left, {{S, ADD, 0.0f, 0.05f}, {F, ADD, 0.1f, 0.0f}, {S, ADD, 0.1f, 0.05f}}, "quake");
    const PadCall* env = LastSet(1);
    ASSERT_NE(env, nullptr);
    EXPECT_FALSE(env->callback) << "a level above silence keeps the quake at the end";
    ExpectParts(env->left, {{S, MIN, 0.0f, 0.5f}, {F, MIN, 1.0f, 0.02f}}, "envelope");
    ExpectParts(env->right, env->left, "envelope right");
    // The stored level is 0.02: the next envelope starts there.
    EfctPadActuatorSetAmp(3.0f, 2.0f);
    // The amplitude 3 becomes level 1, reached over the given 2 s.
    ExpectParts(LastSet(1)->left, {{S, MIN, 0.0f, 0.02f}, {F, MIN, 2.0f, 1.0f}}, "next envelope");
    ExpectParts(LastSet(0)->left, {{S, ADD, 0.0f, 0.05f}, {F, ADD, 0.1f, 0.0f}, {S, ADD, 0.1f, 0.05f}},
                "SetAmp sets no new quake pattern");
}

TEST_F(VibrationTest, FadeToSilenceStopsTheQuakeThroughTheCallback) {
    EfctPadActuatorSet(1.5f, 5.0f, 0.0f);
    // Amplitude 0 sets no new quake. The one from the line above goes on at 0.5 while the envelope
    // takes it down to 0 in 0.5 s.
    EfctPadActuatorSet(0.0f, 5.0f, 0.5f);
    const PadCall* env = LastSet(1);
    ASSERT_NE(env, nullptr);
    EXPECT_TRUE(env->callback);
    ExpectParts(LastSet(0)->left, {{S, ADD, 0.0f, 0.5f}, {F, ADD, 0.1f, 0.0f}, {S, ADD, 0.1f, 0.5f}},
                "the running quake keeps its parts");
    ExpectParts(env->left, {{S, MIN, 0.0f, 0.5f}, {F, MIN, 0.5f, 0.0f}}, "envelope");
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 2);
    rec.pad.clear();
    // 0.6 s passes the envelope's end at 0.5 s. The record was cleared just before, so a stop on
    // channel 0 can only come from this step.
    Play(0.6f);
    EXPECT_TRUE(Stopped(0));
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 0);
}

// A new quake while an envelope that stops the quake at its end plays
// replaces that envelope; the replaced envelope's end leaves the new quake
// running.
TEST_F(VibrationTest, NewQuakeDuringAFadeToSilenceKeepsRunning) {
    EfctPadActuaterSetSlgType(0, 1.5f, 2.0f);
    // Type 0 ends in silence, so its envelope carries the callback. If replacing the first
    // envelope ran that callback, the new quake would be stopped and fewer than two channels would
    // be left.
    EfctPadActuaterSetSlgType(0, 1.5f, 2.0f);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 2) << "a stopping envelope replaced by another";
    EfctPadActuatorSet(1.5f, 5.0f, 0.0f);
    EfctPadActuatorSet(0.0f, 5.0f, 0.5f);
    EfctPadActuatorSet(3.0f, 5.0f, 1.0f);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 2);
    // 1.1 s is past the replaced fade's 0.5 s and the new envelope's 1 s, so a callback still
    // pending from either would show as a stopped quake.
    Play(1.1f);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 1) << "the quake runs on after its envelope";
    EfctPadActuatorSetAmp(0.0f, 0.0f);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 0) << "SetAmp(0, 0) stops it at once";
}

TEST_F(VibrationTest, BattleTypes) {
    struct Case {
        int type;
        float freq;
        bool stops;
        Parts envelope;   // for amplitude 1.5 (level 0.5) over 2 s
    };
    // For the level 0.5 the envelopes peak at 0.5 for type 0, at 0.4 (0.8 of it) for type 1 and at
    // 0.2 (0.4 of it) for type 2. Type 0 also drops to 0.15, which is 0.3 of the level, before it
    // fades.
    const Case cases[] = {
        {0, 4.0f, true, {{S, MIN, 0.0f, 0.0f}, {S, MIN, 0.2f, 0.5f}, {S, MIN, 0.8f, 0.15f}, {F, MIN, 2.0f, 0.0f}}},
        {1, 2.0f, false, {{S, MIN, 0.0f, 0.0f}, {S, MIN, 0.2f, 0.4f}, {F, MIN, 2.0f, 0.4f}}},
        {2, 2.0f, true, {{S, MIN, 0.0f, 0.2f}, {S, MIN, 2.0f, 0.0f}}},
    };
    for (const Case& c : cases) {
        // Type 1 leaves its quake running, so the layer has to be cleared along with the record or
        // that quake would be counted in the next case.
        gPadActClearAll();
        rec.pad.clear();
        EfctPadActuaterSetSlgType(c.type, 1.5f, 2.0f);
        const float half = 0.5f / c.freq;
        ExpectParts(LastSet(0)->left, {{S, ADD, 0.0f, 0.5f}, {F, ADD, half, 0.0f}, {S, ADD, half, 0.5f}}, "quake");
        const PadCall* env = LastSet(1);
        ASSERT_NE(env, nullptr) << "type " << c.type;
        EXPECT_EQ(env->callback, c.stops) << "type " << c.type;
        ExpectParts(env->left, c.envelope, "envelope");
        ExpectParts(env->right, c.envelope, "envelope right");
        // The longest envelope, type 0, lasts 0.2 + 0.8 + 2.0 = 3 s, so 3.5 s takes each type past
        // its end.
        Play(3.5f);
        EXPECT_EQ(gPadActGetActiveChannelNum(0), c.stops ? 0 : 1) << "type " << c.type;
    }
    // Types outside 0 to 2 come from a script and are refused.
    rec.pad.clear();
    EfctPadActuaterSetSlgType(3, 1.5f, 2.0f);
    EfctPadActuaterSetSlgType(-1, 1.5f, 2.0f);
    EXPECT_TRUE(rec.pad.empty());
}

TEST_F(VibrationTest, SuppressedWhileTheControlFlagIsSet) {
    EfctControlWorkSetFlg(EFCT_CONTROL_NO_VIBRATION, 1);
    gPadActPatternParts l[2] = {{S, MIN, 0.0f, 1.0f}, {F, MIN, 1.0f, 0.0f}};
    gPadActPattern key = {2, 2, l, l};
    EfctPadActuatorSet(3.0f, 5.0f, 1.0f);
    // Without the flag this call stops a quake at once; with it, not even a stop reaches the pad.
    EfctPadActuatorSetAmp(0.0f, 0.0f);
    EfctPadActuatorSetKey(&key, l, l, 3.0f, 1.0f, 5.0f);
    EfctPadActuaterSetSlgType(0, 3.0f, 1.0f);
    EXPECT_TRUE(rec.pad.empty());
    EfctControlWorkSetFlg(EFCT_CONTROL_NO_VIBRATION, 0);
    // The caller's envelope: part 0 from the last level, times scaled in place.
    gPadActPatternParts r[1] = {{S, MIN, 0.5f, 1.0f}};
    key = {2, 1, l, r};
    // Two left parts and one right. The duration 2 turns 1.0 s into 2.0 and 0.5 s into 1.0, and
    // the level 1 in each part 0 is replaced by the stored level, 0.
    EfctPadActuatorSetKey(&key, l, r, 3.0f, 2.0f, 5.0f);
    ExpectParts(LastSet(1)->left, {{S, MIN, 0.0f, 0.0f}, {F, MIN, 2.0f, 0.0f}}, "key left");
    ExpectParts(LastSet(1)->right, {{S, MIN, 1.0f, 0.0f}}, "key right");
}

}  // namespace
}  // namespace efctperiphery
