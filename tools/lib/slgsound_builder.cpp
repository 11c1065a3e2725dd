/*
 * Builds sound records and packs them behind a header through TableWithHeader, which applies the
 * stride.
 */
#include "tools/lib/slgsound_builder.h"

#include "tools/lib/slgtable_builder.h"

namespace mk {

std::vector<uint8_t> SoundDataFile(const std::vector<SOUND_DATA>& records, int16_t version, int16_t data_size) {
    SOUND_DATA_HEADER h{};
    h.version = version;
    h.data_size = data_size;
    h.data_nums = static_cast<short>(records.size());
    return TableWithHeader(h, records, data_size);
}

SOUND_DATA SoundRecord(int model_id, int type, int first, uint32_t dar_id) {
    SOUND_DATA d{};
    d.model_id = model_id;
    d.type = static_cast<u_char>(type);
    d.dar_id = dar_id;
    // A `first` of 0 skips the loop, leaving every call number 0.
    for (int v = 0; v < SLG_SOUND_VOICE_MAX && first != 0; v++) d.call_no[v] = static_cast<u_short>(first + v);
    if (first != 0) {
        d.call_no_min = static_cast<u_short>(first);
        // The range is inclusive: 1000 gives 1000 to 1015.
        d.call_no_max = static_cast<u_short>(first + SLG_SOUND_VOICE_MAX - 1);
    }
    return d;
}

std::vector<SOUND_DATA> SampleSoundRecords() {
    SOUND_DATA monster = SoundRecord(200, 1, 2000);
    // Cleared after the range was set, so the range still spans 2000 to 2015.
    monster.call_no[4] = 0;
    return {SoundRecord(1, 0, 1000, 58642), SoundRecord(2, 0, 1100, 58643), monster};
}

}  // namespace mk
