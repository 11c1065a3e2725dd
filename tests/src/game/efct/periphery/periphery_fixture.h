// Shared by the tests of the effect sounds, the controller vibration, the
// archive tables and the non-magic start: a control work, the archive layer,
// and the recorders of the sound, option, flag and vibration calls.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/sys/g_pad_act.h"
#include "tools/lib/efctsound_builder.h"

namespace efctperiphery {

// One vibration request as the layer saw it, with the pattern's parts as
// they were at that moment.
struct PadCall {
    std::string op;   // "set", "count", "stop"
    int channel = 0;
    int value = 0;    // play count
    bool callback = false;
    std::vector<gPadActPatternParts> left, right;
};

struct Record {
    std::vector<std::string> sound;   // "call 40", "volume 40 100", "fade 1 40 0.5"
    bool streamPlaying[3] = {false, true, true};
    int simulation = 1;
    int slgVoice = 0, settingVoice = 0;
    std::map<unsigned, int> flags;
    float dt = 1.0f / 60.0f;
    std::vector<PadCall> pad;
};
extern Record rec;

class PeripheryTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Registers the list as the effect-sound list entry (52292) and gives
    // its address in the engine; bytes may be patched before.
    void* AddSoundList(const mk::Bytes& list, unsigned no = mk::EFCT_SOUND_LIST_DAR_ID);
    // Registers more entries beside the list (the archive holds them all).
    void AddEntries(std::vector<std::pair<unsigned, mk::Bytes>> entries);
    void SetTime(float t);

    void* archive_ = nullptr;
    int heapBlocks_ = 0;
};

}  // namespace efctperiphery
