// The battle sound data file (archive entry 58641) read in place: the record
// of every model around the sample ids in both unit modes, each record's
// voices and footstep, and the voice ranges the sound client asks for.
#include "fuzz/fuzz_support.h"
#include "src/game/slg/slg_sound_data.h"
#include "src/sys/s_dar.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, SLG_SOUND_DATA_DAR_ID, 0)) return 0;
    // The values come from the file: summed without overflow.
    unsigned sum = 0;
    for (int model = -2; model <= 320; model++) {
        for (int ee = 0; ee <= 1; ee++) {
            const SOUND_DATA* d = SlgSound_GetData(model, ee);
            if (!d) continue;
            sum += static_cast<unsigned>(d->type) + static_cast<unsigned>(d->foot_noloop) + d->dar_id;
            for (u_short no : d->call_no) sum += no;
        }
        u_short lo = 0, hi = 0;
        sum += static_cast<unsigned>(SlgSound_GetVoiceCallNoRange(model, &lo, &hi)) + lo + hi;
    }
    FuzzDarRelease();
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
