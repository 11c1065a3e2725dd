// The system pad state and the game pad layer over a scripted controller:
// repeat timings at one and two blanks per frame, opposite directions, stick
// dead zones and directions, the mixed word, mix modes and the key
// configuration.
#include <bit>
#include <cmath>
#include <numbers>
#include <vector>

#include "pad_fixture.h"

namespace {

// The bit number of a button is also its index in the `zuPadPower` table: UP is bit 12, LEFT is
// bit 15. The mask 0xF000 used below covers the four directions.
constexpr u16 CROSS = 0x40, START = 0x800, UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;

// Frames (1 = the press) in which `repeat` reports `bit` while it is held.
template <class F>
std::vector<int> repeat_frames(u16 bit, int frames, F repeat) {
    // The script must press `bit` at some point, because the wait for it has no limit.
    std::vector<int> fired;
    while (!(zuPadPurePress(0) & bit)) GamePad::frame();
    // Reads before stepping, so frame 1 is the press itself. One more frame passes after the last
    // read, which is why the held time afterwards is `frames` + 1.
    for (int i = 1; i <= frames; i++) {
        if (repeat() & bit) fired.push_back(i);
        GamePad::frame();
    }
    return fired;
}

}  // namespace

class PadState : public GamePad {};

TEST_F(PadState, RepeatsOnThePressAfterTheFirstDelayAndEveryInterval) {
    play("0 0 plug analog\n100 0 hold cross\n");
    start(1);
    ASSERT_GT(settle(), 0);
    // No delays are set here, so these are the start-up values: 10 frames to the first repeat,
    // then one every 4.
    EXPECT_EQ(repeat_frames(CROSS, 30, [] { return gPadPureRepeat(0); }), (std::vector<int>{1, 11, 15, 19, 23, 27}));
    EXPECT_EQ(gPadPower(0, CROSS), 31.0f);
}

TEST_F(PadState, AtTwoBlanksPerFrameRepeatsFireWhereTheCounterPassesTheDelays) {
    play("0 0 plug analog\n100 0 hold cross\n");
    start(2);
    // Delays count blanks, not frames: 15 to the first repeat, then 6 more for each one after it.
    gPadRepeatDelay(15, 6);
    ASSERT_GT(settle(), 0);
    // The counter covers 2k-2 and 2k-1 in frame k: 15 in frame 8, 21 in frame 11, then every 3 frames.
    EXPECT_EQ(repeat_frames(CROSS, 17, [] { return gPadPureRepeat(0); }), (std::vector<int>{1, 8, 11, 14, 17}));
    EXPECT_EQ(gPadPower(0, CROSS), 36.0f) << "18 frames of 2 blanks";
}

TEST_F(PadState, OppositeDirectionsCancel) {
    play("0 0 plug analog\n0 0 hold left right up start\n20 0 hold down\n");
    start(1);
    ASSERT_GT(settle(), 0);
    // Left and right are both held and cancel each other, while up and start pass through.
    EXPECT_EQ(gPadPurePress(0), UP | START);
    // At blank 20 down joins up, so that pair cancels too and only start is left.
    ASSERT_TRUE(run_until([] { return gPadPurePress(0) == START; }));
    EXPECT_EQ(zuPadPower(0)[12], 0) << "a cancelled direction is released";
}

TEST_F(PadState, StickDeadZonePowerAndDirection) {
    struct Case {
        int x, y;          // bytes
        float sx, sy, p;   // results
    };
    // The largest single-precision value below 1. Full right therefore does not quite reach 1, and
    // a test for equality with 1.0 would fail there.
    const float full = std::bit_cast<float>(0x3F7FFFFFu);   // 95 / 79 - 16 / 79 in single precision
    // The results fit a dead zone of 48 around the centre byte 128, with the remaining 79 steps
    // scaled to 1: 200 gives (72 - 48) / 79 = 24 / 79. Byte 0 is 80 steps out and is capped at -1.
    // In the corner both axes are scaled down so that the power stays 1.
    const Case cases[] = {
        {160, 128, 0.0f, 0.0f, 0.0f},       // inside the dead zone
        {128, 96, 0.0f, 0.0f, 0.0f},
        {200, 128, 24.0f / 79.0f, 0.0f, 24.0f / 79.0f},
        {255, 128, full, 0.0f, full},
        {0, 128, -1.0f, 0.0f, 1.0f},
        {128, 0, 0.0f, -1.0f, 1.0f},
        {255, 255, 0.70710677f, 0.70710677f, 1.0f},
    };
    std::string text = "0 0 plug analog\n";
    // Case i begins at blank 20 * (i + 1), so the checks below have to go through the cases in the
    // same order.
    for (size_t i = 0; i < std::size(cases); i++)
        text += std::to_string(20 * (i + 1)) + " 0 lstick " + std::to_string(cases[i].x) + " " +
                std::to_string(cases[i].y) + "\n";
    play(text);
    start(1);
    ASSERT_GT(settle(), 0);
    for (size_t i = 0; i < std::size(cases); i++) {
        const Case& c = cases[i];
        SCOPED_TRACE(std::to_string(c.x) + ", " + std::to_string(c.y));
        // Waits for the raw stick bytes to arrive instead of counting frames, so the check does
        // not depend on how long settling took.
        ASSERT_TRUE(run_until([&] { return zuPadAddress(0)->ch.c[2] == c.x && zuPadAddress(0)->ch.c[3] == c.y; }));
        EXPECT_NEAR(zuPadLStickX(0), c.sx, 1e-6);
        EXPECT_NEAR(zuPadLStickY(0), c.sy, 1e-6);
        EXPECT_FLOAT_EQ(zuPadLStickPower(0), c.p);
        EXPECT_EQ(zuPadIsAnalog(0), 1);
    }
    // The stick still rests in the last case, right and down. The angle fits 0 pointing up and
    // growing towards the right, which makes this corner 3/4 pi.
    EXPECT_FLOAT_EQ(zuPadLStickDir(0), 3.0f * std::numbers::pi_v<float> / 4.0f);
    EXPECT_EQ(zuPadRStickPower(0), 0.0f);
}

TEST_F(PadState, StickDirectionButtonsHaveHysteresisAndReplaceTheDirectionPad) {
    // Left held on the direction pad; the left stick pushed up, eased to
    // power 34/79 (between the thresholds), then to 14/79.
    play("0 0 plug analog\n30 0 hold left\n30 0 lstick 128 0\n50 0 lstick 128 46\n70 0 lstick 128 66\n");
    start(1);
    ASSERT_GT(settle(), 0);
    ASSERT_TRUE(run_until([] { return zuPadLStickPower(0) == 1.0f; }));
    EXPECT_EQ(gPadPress(0) & 0xF000, UP) << "the stick's direction replaces the pad's";
    EXPECT_EQ(gPadPurePress(0) & 0xF000, LEFT);
    EXPECT_GT(zuPadPower(0)[12], 0) << "held time of the stick's up";
    EXPECT_EQ(zuPadPower(0)[15], 0) << "the direction pad's left is not in the mixed table";
    EXPECT_GT(zuPadPurePower(0)[15], 0);
    // Byte 46 is 82 from the centre; less the dead zone of 48 that leaves 34, so the power is
    // about 0.43. Byte 66 leaves 14, about 0.18, which is under the release level of 0.3.
    ASSERT_TRUE(run_until([] { return zuPadAddress(0)->ch.c[3] == 46; }));
    EXPECT_NEAR(zuPadLStickY(0), -34.0f / 79.0f, 1e-6);
    EXPECT_EQ(gPadPress(0) & 0xF000, UP) << "up holds until the stick is back under 0.3";
    ASSERT_TRUE(run_until([] { return zuPadAddress(0)->ch.c[3] == 66; }));
    EXPECT_NEAR(zuPadLStickY(0), -14.0f / 79.0f, 1e-6);
    EXPECT_EQ(gPadPress(0) & 0xF000, LEFT) << "the stick's word is empty: the direction pad again";
}

TEST_F(PadState, DigitalControllerReadsButtonsWithCentredSticks) {
    play("0 0 plug digital\n0 0 hold start\n");
    start(1);
    zuPadSetID(0, 0, 0);   // no main mode insisted on: a digital controller is read as it is
    ASSERT_GT(settle(), 0);
    EXPECT_EQ(zuPadGetID(0), 4);
    EXPECT_EQ(zuPadIsAnalog(0), 0);
    EXPECT_EQ(gPadPurePress(0), START);
    EXPECT_EQ(zuPadLStickPower(0), 0.0f);
    EXPECT_EQ(zuPadLStickX(0), 0.0f);
}

TEST_F(PadState, OnlyPadZeroAnswersTheGameLayer) {
    play("0 0 plug analog\n0 1 plug analog\n0 1 hold cross\n0 1 lstick 255 128\n");
    start(1);
    ASSERT_GT(settle(), 0);
    // `settle` waits for pad 0 only, so pad 1 needs a wait of its own.
    ASSERT_TRUE(run_until([] { return zuPadGetStable(1) != 0; }));
    frame();
    // The system layer does see the button on pad 1. The zeros that follow thus come from the game
    // layer's limit to pad 0, not from missing input.
    EXPECT_EQ(zuPadPurePress(1), CROSS);
    EXPECT_EQ(gPadPress(1), 0);
    EXPECT_EQ(gPadPurePress(1), 0);
    EXPECT_EQ(gPadPower(1, CROSS), 0.0f);
    EXPECT_EQ(gPadPressF(1, 0), 0);
    EXPECT_EQ(gPadLStickX(1), 0.0f);
    EXPECT_EQ(gPadPress(-1), 0);
    EXPECT_EQ(gPadIsAnalog(1), 1) << "not limited to pad 0";
    EXPECT_EQ(gPadIsAnalog(2), 0);
    EXPECT_EQ(zuPadPress(2), 0);
    EXPECT_EQ(zuPadPower(2), nullptr);
}

TEST_F(PadState, MixModesDecideWhatTheStickAndTheDirectionPadStandFor) {
    play("0 0 plug analog\n30 0 lstick 255 128\n60 0 lstick 128 128\n60 0 hold up left\n");
    start(1);
    ASSERT_GT(settle(), 0);
    ASSERT_TRUE(run_until([] { return zuPadLStickX(0) > 0.9f; }));
    EXPECT_EQ(gPadPress(0) & RIGHT, RIGHT) << "mode 1 after start-up";
    // A new mode applies to the next read, with no frame in between; mode 0 leaves the stick out
    // of the direction buttons.
    gPadDirMixMode(0, 0);
    EXPECT_EQ(gPadPress(0) & RIGHT, 0);
    gPadDirMixMode(0, 7);
    EXPECT_EQ(gPadPress(0) & RIGHT, RIGHT) << "an unknown mode stores 1";

    // From blank 60 the stick is centred and the direction pad held, so whatever the stick calls
    // return now shows whether the mode falls back to the pad.
    ASSERT_TRUE(run_until([] { return gPadPurePress(0) == (UP | LEFT) && zuPadLStickPower(0) == 0.0f; }));
    EXPECT_EQ(gPadLStickX(0), 0.0f) << "mode 1 does not fall back to the direction pad";
    gPadDirMixMode(0, 2);
    // The direction pad gives a full -1 on both axes, unlike a real stick in a corner, which gives
    // about 0.707 on each; the power is 1 either way.
    EXPECT_EQ(gPadLStickX(0), -1.0f);
    EXPECT_EQ(gPadLStickY(0), -1.0f);
    EXPECT_EQ(gPadLStickPower(0), 1.0f);
    // Compared bit for bit: the value is one step nearer zero than -pi/4 rounded to single
    // precision.
    EXPECT_EQ(std::bit_cast<u32>(gPadLStickDir(0)), 0xBF490FDAu) << "-pi/4";
    EXPECT_EQ(gPadPress(0) & 0xF000, UP | LEFT) << "mode 2 reads the pure word";
    gPadDirMixMode(1, 0);
    EXPECT_EQ(gPadLStickX(0), -1.0f) << "modes of other pads are ignored";
}

TEST_F(PadState, KeyConfigurationMapsGameFunctionsToButtons) {
    play("0 0 plug analog\n40 0 hold start\n");
    start(1);
    ASSERT_GT(settle(), 0);
    ASSERT_TRUE(run_until([] { return gPadPurePress(0) & START; }));
    // Functions 2 and 16 both default to START, so one press answers for both; function 0 is on
    // CROSS and stays silent.
    EXPECT_EQ(gPadPushF(0, 2), 1);
    EXPECT_EQ(gPadPushF(0, 16), 1);
    EXPECT_EQ(gPadPushF(0, 0), 0);
    frame();
    // A push lasts for the frame of the press alone, while the press and its held time go on.
    EXPECT_EQ(gPadPushF(0, 2), 0);
    EXPECT_EQ(gPadPressF(0, 2), 1);
    EXPECT_EQ(gPadPowerF(0, 2), 2.0f);
    EXPECT_EQ(gPadRepeatF(0, 2), 0);

    // The mapping is looked up at the time of the call, so the button already held counts for
    // function 0 at once.
    gPadSetKeyConfig(0, START);
    EXPECT_EQ(gPadPressF(0, 0), 1);
    // Functions run from 0 to 16. Writes just outside either end are ignored, and reads there give
    // 0.
    gPadSetKeyConfig(17, START);
    gPadSetKeyConfig(-1, START);
    EXPECT_EQ(gPadGetKeyConfig(17), 0);
    EXPECT_EQ(gPadPressF(0, 17), 0);
    EXPECT_EQ(gPadPowerF(0, 99), 0.0f);
    // Puts back the defaults, including the one for function 0 changed above.
    gPadInitKeyConfig();
    EXPECT_EQ(gPadGetKeyConfig(0), CROSS);
    const u16 defaults[17] = {0x40, 0x10, 0x800, 0x40, 0x80, 0x20, 0x80, 0x4, 0x10,
                              0x8,  0x20, 0x80,  0x20, 0x8,  0x4,  0x100, 0x800};
    for (int i = 0; i < 17; i++) EXPECT_EQ(gPadGetKeyConfig(i), defaults[i]) << i;
}
