// Settings: range checks, what reaches the sound layer, the controller and
// the display, and the defaults and re-application after a load.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/slg/slg_setting.h"
#include "src/game/slg/sys/slg_savedata.h"

namespace {

// The hardware and sound calls the setters make, in order.
std::vector<std::string> calls;

// A second value of 0 is left out of the text, so switching the pad off reads "pad 0" and a screen
// offset of 0, 0 reads "screen 0". Expected strings have to follow this.
void Record(const char* name, int a, int b = 0) {
    calls.push_back(std::string(name) + " " + std::to_string(a) + (b ? " " + std::to_string(b) : ""));
}

}  // namespace

extern "C" {
// These names need C linkage: the linker's wrap option matches the prefix plus the mangled C++
// name, whose ending (i or ii) encodes the parameter types. A changed signature needs a new name
// here.
void __wrap__Z15gSoundSetOutputi(int stereo) { Record("output", stereo); }
void __wrap__Z23gSoundSESetMasterVolumei(int vol) { Record("se", vol); }
void __wrap__Z24gSoundBGMSetMasterVolumei(int vol) { Record("bgm", vol); }
void __wrap__Z26gSoundVoiceSetMasterVolumei(int vol) { Record("voice", vol); }
int __wrap__Z16gPadActSetEnableii(int port, int on) {
    Record("pad", port, on);
    return 0;
}
void __wrap__Z24zuGraphicSetScreenAdjustii(int x, int y) { Record("screen", x, y); }
}

namespace {

class Setting : public testing::Test {
protected:
    void SetUp() override {
        SlgSettingInit();
        // The defaults themselves send six calls, so the list is emptied after the set-up and each
        // test sees just its own.
        calls.clear();
    }
};

TEST_F(Setting, InitWritesDefaultsThroughTheSettersAndKeepsTheSpeed) {
    // Both fields are given values that differ from what is checked later: the grid type must go
    // from 0 to 2, while the speed must still be 1.
    SlgSavedataGetSystem()->message_speed = 1;
    SlgSavedataGetSystem()->grid_type = 0;
    SlgSettingInit();
    EXPECT_EQ(calls, (std::vector<std::string>{"output 1", "se 100", "bgm 100", "voice 100", "pad 0 1",
                                               "screen 0"}));
    EXPECT_EQ(SlgSettingGetSoundType(), SLG_SETTING_SOUND_STEREO);
    EXPECT_EQ(SlgSettingGetGridType(), 2);
    EXPECT_EQ(SlgSettingGetUnitShadow(), 0);
    EXPECT_EQ(SlgSettingGetMessageSpeed(), 1) << "not a default of its own";
}

TEST_F(Setting, UpdateAppliesWhatALoadLeftInTheRecord) {
    // Writing to the record directly goes round the setters, as a load does, so nothing reaches
    // the hardware until SlgSettingUpdate sends all of it.
    SlgSystemData* s = SlgSavedataGetSystem();
    s->sound.type = 0;
    s->sound.se_volume = 5;
    s->sound.bgm_volume = 6;
    s->sound.voice_volume = 7;
    s->is_enable_pad_actuator = 0;
    s->screen_adjust[0] = -3;
    s->screen_adjust[1] = 4;
    EXPECT_EQ(SlgSettingUpdate(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"output 0", "se 5", "bgm 6", "voice 7", "pad 0", "screen -3 4"}));
}

// The range is 0 to 127. After 127 is stored, 128 and -1 are refused, but the stored 127 is sent
// again each time, which is why it is recorded three times before the 0.
TEST_F(Setting, VolumesOutOfRangeAreKeptButAppliedAgain) {
    using Set = int (*)(int);
    const struct { Set set; const char* name; } volumes[] = {
        {SlgSettingSetSoundSEVolume, "se"},
        {SlgSettingSetSoundBGMVolume, "bgm"},
        {SlgSettingSetSoundVoiceVolume, "voice"},
    };
    for (const auto& v : volumes) {
        calls.clear();
        EXPECT_EQ(v.set(127), 127) << v.name;
        EXPECT_EQ(v.set(128), 127) << v.name;
        EXPECT_EQ(v.set(-1), 127) << v.name;
        EXPECT_EQ(v.set(0), 0) << v.name;
        const std::string n = v.name;
        EXPECT_EQ(calls, (std::vector<std::string>{n + " 127", n + " 127", n + " 127", n + " 0"}));
    }
}

TEST_F(Setting, SoundTypeAlwaysSwitchesTheOutput) {
    EXPECT_EQ(SlgSettingSetSoundType(1), 1);
    EXPECT_EQ(SlgSettingSetSoundType(2), 1) << "out of range";
    EXPECT_EQ(SlgSettingSetSoundType(0), 0);
    EXPECT_EQ(calls, (std::vector<std::string>{"output 1", "output 1", "output 0"})) << "stereo, stereo, mono";
}

// Read as an unsigned 16-bit number, -1 is 65535 and -2 is 65534, so a check against the upper
// limit also turns negative values away.
TEST_F(Setting, SmallEnumerationsCompareUnsigned) {
    // The order of the rows matters: a refused value returns what an earlier row stored. Grid type
    // 4 gives 3, for example, because the row before it set 3.
    const struct { int (*set)(short); short value; int stored; } cases[] = {
        {SlgSettingSetMessageSpeed, 1, 1},  {SlgSettingSetMessageSpeed, -1, 1},
        {SlgSettingSetMessageSpeed, 2, 1},  {SlgSettingSetMessageSpeed, 0, 0},
        {SlgSettingSetGridType, 3, 3},      {SlgSettingSetGridType, 4, 3},
        {SlgSettingSetGridType, -1, 3},     {SlgSettingSetUnitShadow, 1, 1},
        {SlgSettingSetUnitShadow, 2, 1},    {SlgSettingSetUnitShadow, -2, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(c.set(c.value), c.stored) << c.value;
    EXPECT_TRUE(calls.empty()) << "no hardware effect";
}

TEST_F(Setting, ActuatorAndScreenOffset) {
    // A non-zero value is stored as 1, so the pad call receives 1 and not 5.
    EXPECT_EQ(SlgSettingSetEnablePadActuator(5), 1);
    EXPECT_EQ(SlgSettingSetEnablePadActuator(0), 0);
    // A null pointer is handed back without touching the display, so it adds no entry to the list
    // checked at the end.
    EXPECT_EQ(SlgSettingSetScreenAdjust(nullptr), nullptr);
    // Setting one axis sends both: first -24 with the y of 0 left by the defaults, then -24 with
    // 9.
    EXPECT_EQ(SlgSettingSetScreenAdjustX(-24), -24);
    EXPECT_EQ(SlgSettingSetScreenAdjustY(9), 9);
    EXPECT_EQ(SlgSettingGetScreenAdjustX(), -24) << "y kept x";
    const char xy[2] = {3, -4};
    // The result is the address of the stored pair and not of the caller's array.
    EXPECT_EQ(SlgSettingSetScreenAdjust(xy), SlgSettingGetScreenAdjust());
    EXPECT_EQ(calls, (std::vector<std::string>{"pad 0 1", "pad 0", "screen -24", "screen -24 9", "screen 3 -4"}));
}

}  // namespace
