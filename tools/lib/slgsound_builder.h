// The battle sound data file (archive entry 58641) built on the host for
// mkslgdata and the tests: a 16-byte header (version, record size, count)
// and 48-byte records, one or more per model. Layout in docs/battle-sound.md.
#pragma once
#include <cstdint>
#include <vector>

#include "src/game/slg/slg_sound_data.h"

namespace mk {

// The entry's bytes: header then the records at `data_size` stride (a
// larger stride pads each record with zeros).
std::vector<uint8_t> SoundDataFile(const std::vector<SOUND_DATA>& records, int16_t version = 0,
                                   int16_t data_size = sizeof(SOUND_DATA));

// A record: voices 0..15 are call numbers `first`, `first` + 1, ... (0 where
// `first` is 0); main-memory records carry voice data entry `dar_id` and the
// range of their call numbers.
SOUND_DATA SoundRecord(int model_id, int type, int first, uint32_t dar_id = 0);

// The sample file: models 1 and 2 (the sample characters) with main-memory
// voices 1000.. and 1100.. in entries 58642 and 58643, and model 200 (the
// first sample monster) with a voice bank 2000.. without voice 4.
std::vector<SOUND_DATA> SampleSoundRecords();

}  // namespace mk
