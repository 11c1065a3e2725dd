// The battle's voice ranges for the sound tests: characters listed in
// g_voice_ranges answer with their range, the rest go to the battle sound
// module itself.
#include "tests/support/sound_fixture.h"

extern "C" int __real__Z28SlgSound_GetVoiceCallNoRangeiPtS_(int model_id, u_short* lo, u_short* hi);
extern "C" int __wrap__Z28SlgSound_GetVoiceCallNoRangeiPtS_(int model_id, u_short* lo, u_short* hi) {
    auto it = g_voice_ranges.find(model_id);
    if (it == g_voice_ranges.end()) return __real__Z28SlgSound_GetVoiceCallNoRangeiPtS_(model_id, lo, hi);
    *lo = it->second.first;
    *hi = it->second.second;
    return 1;
}
