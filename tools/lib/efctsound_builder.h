// The effects' sound lists (docs/effects.md, "Effect sounds"): the
// effect-sound list entry (a 48-byte head, 64-byte records, then the
// call-number, volume, volume-time and second-volume tables) and the magic
// sound lists (a count, the offset of the numbers, the numbers).
#pragma once
#include <cstdint>
#include <vector>

#include "tools/lib/bytes.h"

namespace mk {

// The list's entry numbers with the battle-mode option set and without.
constexpr uint32_t EFCT_SOUND_LIST_DAR_ID = 52292;
constexpr uint32_t EFCT_SOUND_LIST_DAR_ID_NO_SLG = 53145;
constexpr size_t EFCT_SOUND_HEAD_SIZE = 48;
constexpr size_t EFCT_SOUND_RECORD_SIZE = 64;

// One effect sound. The four tables take callNo's length: volumes default to
// 127, volume times to 0 (no change), second volumes to 127.
struct EfctSoundRecord {
    int32_t sdType = 1;
    int32_t callNoTableType = 0;
    std::vector<int32_t> callNo;
    std::vector<int32_t> volume;
    std::vector<float> volumeTime;
    std::vector<int32_t> volume2;
    int32_t bgmVolume = 255;   // 255: the music is left alone
    float bgmFadeOutTime = 0.0f, bgmFadedTime = 0.0f, bgmFadeInTime = 0.0f;
};

// The list: records from byte 48, each table kind in one block of its own
// (call numbers, volumes, volume times, second volumes) after the records.
Bytes EfctSoundList(const std::vector<EfctSoundRecord>& records);
// Where record n lies in a list of EfctSoundList.
constexpr size_t EfctSoundRecordAt(size_t n) { return EFCT_SOUND_HEAD_SIZE + n * EFCT_SOUND_RECORD_SIZE; }
// A magic's list of effect-sound numbers.
Bytes MagicSoundList(const std::vector<int32_t>& efctSDNos);
// Records of every kind and mode, ducking and a second volume: the fuzz
// corpus's seed.
std::vector<EfctSoundRecord> SampleEfctSounds();

}  // namespace mk
