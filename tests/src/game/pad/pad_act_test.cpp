// Vibration patterns driving the emulated motors: a timed level, blending of
// channels, the random on/off motor, the event pause, presets with their heap
// blocks, and the channel interface.
#include <algorithm>
#include <vector>

#include "pad_fixture.h"
#include "src/game/sys/g_pad_act.h"
#include "tests/support/wrap_real.h"

// The fixture header only declares this. Its `SetUp` writes 0 here, so a test that ends while
// paused does not freeze the next one.
int event_paused;
extern "C" int __real__Z13gEventIsPausev();
TEST_WRAP_REAL(__real__Z13gEventIsPausev);
extern "C" int __wrap__Z13gEventIsPausev() { return event_paused; }

namespace {

int callbacks;
void count_callback(void*) { callbacks++; }

// A pattern of one part per side: `mode` to `left` and `right` for `time` seconds.
struct OnePart {
    // `pattern` points at `l` and `r` of the same object. A copied or moved `OnePart` would still
    // point at the parts of its source, so keep instances where they were built.
    gPadActPatternParts l, r;
    gPadActPattern pattern;
    // A negative level gives that side a part count of 0, so the side is absent. A level of 0 is
    // still one part, which plays silence.
    OnePart(float left, float right, int blend, float time = 10.0f, int mode = G_PAD_ACT_PATTERN_SET)
        : l{mode, blend, time, left}, r{mode, blend, time, right}, pattern{left >= 0 ? 1 : 0, right >= 0 ? 1 : 0, &l, &r} {}
};

class Vibration : public GamePad {
protected:
    void SetUp() override {
        GamePad::SetUp();
        callbacks = 0;
        play("0 0 plug analog\n");
        start(1);
        // Vibration is tested only once the controller reads as stable; `settle` returns -1 if
        // that takes more than 60 frames.
        ASSERT_GT(settle(), 0);
    }
    // The level motor's level after each of `n` frames.
    static std::vector<uint32_t> levels(int n, int actuator = 0) {
        std::vector<uint32_t> out;
        for (int i = 0; i < n; i++) {
            // The frame runs before the level is read, so element 0 is the first frame after the
            // pattern was set.
            frame();
            out.push_back(PadHostActuatorLevel(0, actuator));
        }
        return out;
    }
};

}  // namespace

TEST_F(Vibration, FullLevelForHalfASecondThenOneCallback) {
    gPadActPatternParts part = {G_PAD_ACT_PATTERN_SET, G_PAD_ACT_BLEND_MAX, 0.5f, 1.0f};
    gPadActPattern pattern = {1, 0, &part, nullptr};
    ASSERT_EQ(gPadActSetPatternWithCallback(0, &pattern, 0, count_callback, nullptr), 1);
    std::vector<uint32_t> got = levels(32);
    // 0.5 s times 59.94 is 29.97 frames, so frame 30 still plays and frame 31 is the first at 0.
    // Level 1.0 is 255 on the motor.
    std::vector<uint32_t> want(30, 255);
    want.push_back(0);
    want.push_back(0);
    EXPECT_EQ(got, want) << "30 frames at 59.94 Hz make 0.5 s";
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 0);
    EXPECT_EQ(PadHostActuatorLevel(0, 1), 0u) << "no right side";
}

TEST_F(Vibration, ChannelsBlendIntoOneLevel) {
    struct Case {
        int blend;
        std::vector<std::pair<int, float>> channels;   // channel, left level
        uint32_t level;
    };
    // Levels are scaled to 255 and truncated: 0.8 gives 204, 0.1 gives 25 and 0.2 gives 51, so the
    // last case adds up to 76, while 0.5 + 0.8 is capped at 255. The averages fit a running mean,
    // (level so far * channel + own level) / (channel + 1): channel 3 alone gives (0 * 3 + 255) /
    // 4 = 63.
    const Case cases[] = {
        {G_PAD_ACT_BLEND_MAX, {{0, 0.5f}, {1, 0.8f}}, 204},
        {G_PAD_ACT_BLEND_MIN, {{0, 0.5f}, {1, 0.8f}}, 0},   // the blend starts from 0
        {G_PAD_ACT_BLEND_AVERAGE, {{3, 1.0f}}, 63},          // weighted by the channel number
        {G_PAD_ACT_BLEND_AVERAGE, {{0, 0.4f}, {1, 0.8f}}, 153},   // (102 + 204) / 2
        {G_PAD_ACT_BLEND_ADD, {{0, 0.5f}, {1, 0.8f}}, 255},
        {G_PAD_ACT_BLEND_ADD, {{2, 0.1f}, {5, 0.2f}}, 76},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.blend);
        std::vector<OnePart> patterns;
        // Growing the vector would move the patterns already handed to the pad layer and break
        // their inner pointers, so the room is reserved up front.
        patterns.reserve(c.channels.size());
        for (auto [channel, level] : c.channels) {
            patterns.emplace_back(level, -1.0f, c.blend);
            ASSERT_EQ(gPadActSetPattern(0, &patterns.back().pattern, channel), 1);
        }
        EXPECT_EQ(levels(1), std::vector<uint32_t>{c.level});
        // Stops the channels before `patterns` goes out of scope, and keeps them from blending
        // into the next case.
        gPadActClearAll();
    }
}

TEST_F(Vibration, OnOffMotorRunsForItsLevelAsAShareOfFrames) {
    constexpr int frames = 400;
    // The expected count comes from a dry run: seed, draw once per frame, count the draws below
    // 0.25. Seeding again makes the motor see the same numbers, so the test relies on exactly one
    // `RandF` draw per frame and on nothing else drawing in between.
    InitRand(12345);
    int expected = 0;
    for (int i = 0; i < frames; i++) expected += RandF(1.0f) < 0.25f ? 1 : 0;
    InitRand(12345);
    // 100 s is far longer than the 400 frames (under 7 s), so the pattern cannot end during the
    // count.
    OnePart quarter(-1.0f, 0.25f, G_PAD_ACT_BLEND_MAX, 100.0f);
    ASSERT_EQ(gPadActSetPattern(0, &quarter.pattern, 0), 1);
    std::vector<uint32_t> on = levels(frames, 1);
    EXPECT_EQ(std::count(on.begin(), on.end(), 1u), expected);
    // Checks the dry run itself: 100 frames, give or take 20. Without it, a generator stuck at one
    // value could satisfy the exact comparison above.
    EXPECT_NEAR(expected, frames / 4, frames / 20);
    EXPECT_EQ(PadHostActuatorLevel(0, 0), 0u);
}

TEST_F(Vibration, EventPauseFreezesChannelsAndStopsTheMotors) {
    gPadActPatternParts part = {G_PAD_ACT_PATTERN_SET, G_PAD_ACT_BLEND_MAX, 0.1f, 1.0f};
    gPadActPattern pattern = {1, 0, &part, nullptr};
    ASSERT_EQ(gPadActSetPatternWithCallback(0, &pattern, 0, count_callback, nullptr), 1);
    EXPECT_EQ(levels(2), (std::vector<uint32_t>{255, 255}));
    event_paused = 1;
    // 20 paused frames are more than three times the length of the pattern, so a channel that kept
    // counting would have ended here.
    EXPECT_EQ(levels(20), std::vector<uint32_t>(20, 0));
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 1);
    event_paused = 0;
    // 0.1 s is 5.994 frames, so six are played: two before the pause and four after it.
    EXPECT_EQ(levels(6), (std::vector<uint32_t>{255, 255, 255, 255, 0, 0})) << "six frames in all";
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Vibration, FadePartsRampBetweenLevelsAndTheMotorStopsAtTheEnd) {
    // Fade up to 1 over 0.1 s, hold, fade down to 0 over 0.1 s.
    gPadActPatternParts parts[3] = {{G_PAD_ACT_PATTERN_FADE, G_PAD_ACT_BLEND_MAX, 0.1f, 1.0f},
                                    {G_PAD_ACT_PATTERN_SET, G_PAD_ACT_BLEND_MAX, 0.05f, 1.0f},
                                    {G_PAD_ACT_PATTERN_FADE, G_PAD_ACT_BLEND_MAX, 0.1f, 0.0f}};
    gPadActPattern pattern = {3, 0, parts, nullptr};
    ASSERT_EQ(gPadActSetPatternWithCallback(0, &pattern, 0, count_callback, nullptr), 1);
    // 0.25 s is 14.985 frames: elements 0 to 14 belong to the pattern and the last three show the
    // motor at rest.
    std::vector<uint32_t> got = levels(18);
    EXPECT_EQ(got[0], 0u) << "a fade starts from the level before it";
    EXPECT_EQ(got[3], 127u) << "a little past half way: 3 frames of 0.1 s";
    EXPECT_TRUE(std::is_sorted(got.begin(), got.begin() + 7));
    EXPECT_EQ(got[6], 255u);
    EXPECT_EQ(got[8], 255u);
    // Time left over from one part carries into the next. Nine frames are 0.15015 s, which is
    // 0.00015 s into the fade down: 0.9985 * 255 = 254.6, truncated to 254. Starting the part from
    // zero would give 255.
    EXPECT_EQ(got[9], 254u) << "the fade down has begun";
    EXPECT_TRUE(std::is_sorted(got.begin() + 8, got.begin() + 16, std::greater<>()));
    // 14 frames are 0.23357 s, 0.08357 s into the fade: 0.1643 * 255 = 41.9, truncated to 41.
    EXPECT_EQ(got[14], 41u) << "the last frame of the pattern";
    EXPECT_EQ(got[15], 0u) << "the motor stops the frame after";
    EXPECT_EQ(callbacks, 1);
}

TEST_F(Vibration, PresetsShapeTheLevelAndFreeTheirBlocksWhenDone) {
    // Blocks are compared with this count rather than with 0, since the heap may already hold
    // others.
    int blocks = zuMemBlockCount();
    // Rectangle: 0.2 s loops, twice: 6 frames on, 6 off, twice.
    ASSERT_EQ(gPadActPresetRectangleWave(0, 1, G_PAD_ACT_BLEND_MAX, 1, 0, 0.2f, 2, 0.6f), 1);
    // One block for the pattern and one for its parts.
    EXPECT_EQ(zuMemBlockCount(), blocks + 2);
    // Two loops of 0.2 s take 24 frames, so the last two elements lie past the end. Level 0.6 is
    // 153 on the motor.
    std::vector<uint32_t> rect = levels(26);
    EXPECT_EQ(std::count(rect.begin(), rect.end(), 153u), 12);
    EXPECT_EQ(rect[0], 153u);
    EXPECT_EQ(rect[6], 0u);
    EXPECT_EQ(rect[12], 153u);
    EXPECT_EQ(rect[18], 0u);
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 0);
    EXPECT_EQ(zuMemBlockCount(), blocks) << "the end frees the pattern and its parts";

    // Triangle: up and down once.
    ASSERT_EQ(gPadActPresetTriangleWave(0, 2, G_PAD_ACT_BLEND_MAX, 1, 1, 0.4f, 1, 1.0f), 1);
    std::vector<uint32_t> tri = levels(26);
    auto peak = std::max_element(tri.begin(), tri.end());
    // The top lies 0.2 s in, at 11.988 frames. No frame lands exactly on it, so the test asks for
    // 240 rather than 255.
    EXPECT_GE(*peak, 240u);
    EXPECT_TRUE(std::is_sorted(tri.begin(), peak));
    EXPECT_TRUE(std::is_sorted(peak, tri.end(), std::greater<>()));
    EXPECT_EQ(tri.back(), 0u);
    EXPECT_EQ(zuMemBlockCount(), blocks);

    // Saw-tooth rises then drops at once; reversed it drops from the top.
    ASSERT_EQ(gPadActPresetSawToothWave(0, 0, G_PAD_ACT_BLEND_MAX, 1, 0, 0.2f, 1, 1.0f, 0), 1);
    std::vector<uint32_t> saw = levels(14);
    EXPECT_TRUE(std::is_sorted(saw.begin(), saw.begin() + 12));
    // Element 11 is the last frame of the rise: 11 / 11.988 of the way up is about 234, short of
    // the full level.
    EXPECT_GT(saw[11], 200u);
    EXPECT_EQ(saw[13], 0u);
    ASSERT_EQ(gPadActPresetSawToothWave(0, 0, G_PAD_ACT_BLEND_MAX, 1, 0, 0.2f, 1, 1.0f, 1), 1);
    std::vector<uint32_t> rev = levels(14);
    EXPECT_EQ(rev[0], 255u);
    EXPECT_TRUE(std::is_sorted(rev.begin(), rev.begin() + 13, std::greater<>()));
    EXPECT_EQ(zuMemBlockCount(), blocks);

    // Refusals leave nothing behind.
    EXPECT_EQ(gPadActPresetRectangleWave(2, 0, G_PAD_ACT_BLEND_MAX, 1, 1, 0.2f, 1, 1.0f), 0);
    EXPECT_EQ(gPadActPresetTriangleWave(0, 8, G_PAD_ACT_BLEND_MAX, 1, 1, 0.2f, 1, 1.0f), 0);
    EXPECT_EQ(gPadActPresetTriangleWave(0, 0, G_PAD_ACT_BLEND_MAX, 0, 0, 0.2f, 1, 1.0f), 0);
    EXPECT_EQ(zuMemBlockCount(), blocks);

    // A preset stopped or replaced frees its blocks too.
    ASSERT_EQ(gPadActPresetTriangleWave(0, 4, G_PAD_ACT_BLEND_MAX, 1, 0, 0.2f, 0, 1.0f), 1);
    ASSERT_EQ(gPadActPresetTriangleWave(0, 4, G_PAD_ACT_BLEND_MAX, 1, 0, 0.2f, 0, 1.0f), 1);
    // Two blocks more, not four: setting the second preset on channel 4 released those of the
    // first. No frame has run, so neither can have ended by itself.
    EXPECT_EQ(zuMemBlockCount(), blocks + 2);
    EXPECT_EQ(gPadActClearAll(), 1);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST_F(Vibration, ChannelInterfaceRefusesUnknownPortsAndChannels) {
    OnePart p(1.0f, -1.0f, G_PAD_ACT_BLEND_MAX, 0.05f);
    EXPECT_EQ(gPadActSetPatternWithCallback(2, &p.pattern, 0, count_callback, nullptr), 0);
    EXPECT_EQ(gPadActSetPattern(-1, &p.pattern, 0), 0);
    EXPECT_EQ(gPadActSetPattern(0, &p.pattern, 8), 0);
    EXPECT_EQ(gPadActSetPattern(0, nullptr, 0), 0);
    // None of the refused calls above may have started a channel on either port.
    EXPECT_EQ(gPadActGetActiveChannelNum(0) + gPadActGetActiveChannelNum(1), 0);
    EXPECT_EQ(gPadActGetActiveChannelNum(2), 0);
    EXPECT_EQ(gPadActSetPlayCount(0, 0, 3), 0) << "not running";
    EXPECT_EQ(gPadActSetPlayCount(5, 9, 3), 0);
    EXPECT_EQ(gPadActStopChannel(0, 0), 0);
    EXPECT_EQ(gPadActStopChannel(3, -1), 0);
    EXPECT_EQ(gPadActIsEnable(2), 0);
    EXPECT_EQ(gPadActSetEnable(2, 1), 0);
    EXPECT_EQ(callbacks, 0);

    // Replacing and stopping call the callback once each.
    ASSERT_EQ(gPadActSetPatternWithCallback(1, &p.pattern, 7, count_callback, nullptr), 1);
    // The pattern being replaced gets its callback now; the new one gets its own when it is
    // stopped below. The second stop finds an idle channel and calls nothing.
    ASSERT_EQ(gPadActSetPatternWithCallback(1, &p.pattern, 7, count_callback, nullptr), 1);
    EXPECT_EQ(callbacks, 1);
    EXPECT_EQ(gPadActStopChannel(1, 7), 1);
    EXPECT_EQ(gPadActStopChannel(1, 7), 0);
    EXPECT_EQ(callbacks, 2);

    // Three plays of 3 frames, then the end.
    ASSERT_EQ(gPadActSetPatternWithCallback(0, &p.pattern, 0, count_callback, nullptr), 1);
    ASSERT_EQ(gPadActSetPlayCount(0, 0, 3), 1);
    std::vector<uint32_t> got = levels(12);
    EXPECT_EQ(std::count(got.begin(), got.end(), 255u), 9);
    // Two calls came from the channel on port 1, so the three plays add just one: the callback
    // marks the end of the last play, not of every repeat.
    EXPECT_EQ(callbacks, 3);

    // Endless play; a disabled port keeps its channels running but drives nothing.
    ASSERT_EQ(gPadActSetPattern(0, &p.pattern, 0), 1);
    ASSERT_EQ(gPadActSetPlayCount(0, 0, 0), 1);
    EXPECT_EQ(gPadActSetEnable(0, 0), 0);
    // Disabling returns 0, the same as a refused port, so the state is read back to tell them
    // apart.
    EXPECT_EQ(gPadActIsEnable(0), 0);
    EXPECT_EQ(levels(30), std::vector<uint32_t>(30, 0));
    // Any non-zero value enables the port, and the call returns the stored 1 rather than the 5
    // passed in.
    EXPECT_EQ(gPadActSetEnable(0, 5), 1);
    // The very next frame is at full level, with no new pattern set: the endless channel ran on
    // through the 30 silent frames.
    EXPECT_EQ(levels(1), std::vector<uint32_t>{255});
    EXPECT_EQ(gPadActGetActiveChannelNum(0), 1);
}
