// The effect-sound list (archive entry 52292) read in place: every record's
// lookup and selection in each mode, with the unite level and story flag
// around their values, starts and clears over the ten call slots, the
// preparations, the second volumes and the music ducking over updates; and
// the input again as a magic sound list.
#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_global.h"
#include "src/game/g_flag.h"
#include "src/sys/s_dar.h"

namespace {

// Numbers around the ends of a list and the ten slots, not every record.
constexpr int LAST_NO = 24;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    EfctFrameWorkCreate();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!FuzzDarWrap(data, size, EFCT_SD_LIST_DAR_ID, 0)) return 0;
    EfctBasicSDInit();
    EfctControlWorkGetWork()->time = 1.0f;
    unsigned sum = 0;
    EfctFrame owner = {};
    for (int level = 0; level <= 4; level++) {
        EfctBasicControlWorkSetUnisonLevel(level);
        gFlagSetValue(2053, static_cast<u_char>(level & 1));
        for (int no = -1; no <= LAST_NO; no++) {
            EfctBasicSoundData sd = {};
            if (EfctBasicSDDataGetEfctBasicSoundData(&sd, no)) {
                sum += static_cast<unsigned>(EfctBasicSDDataGetCurrentCallNo(&sd)) +
                       static_cast<unsigned>(EfctBasicSDDataGetCurrentVolume(&sd)) +
                       static_cast<unsigned>(EfctBasicSDDataGetCurrentVolume2(&sd));
                sum += EfctBasicSDDataGetCurrentVolumeTime(&sd) > 0.0f ? 1u : 0u;
                sum += static_cast<unsigned>(EfctBasicSDDataGetNextIndex(&sd));
            }
            sum += static_cast<unsigned>(EfctBasicSDCallPrepare(no));
            EfctControlWorkGetWork()->time += 0.35f;
            const int slot = (no & 1) ? EfctBasicSDCallWorldPos(no, nullptr) : EfctBasicSDCall(no, &owner);
            sum += static_cast<unsigned>(slot);
            EfctBasicSDUpdate(0.25f);
            if (no % 3 == 0) EfctBasicSDCallClear(slot, (no & 1) ? nullptr : &owner);
        }
        for (int i = 0; i < 12; i++) EfctBasicSDUpdate(0.5f);
        for (int i = 0; i <= 11; i++) EfctBasicSDCallClear(i, (i & 1) ? nullptr : &owner);
    }
    EfctBasicSDClear();
    const auto* list = static_cast<const EfctMagicSoundList*>(DarDataAddress(EFCT_SD_LIST_DAR_ID));
    for (int i = -1; i <= 4; i++) sum += static_cast<unsigned>(EfctMagicSoundListGetEfctCallNo(list, i));
    sum += static_cast<unsigned>(EfctMagicSoundListGetEfctCallNo(list, EfctMagicSoundListGetCallNums(list) - 1));
    FuzzDarRelease();
    gFlagSetValue(2053, 0);
    fuzz_sink = static_cast<int>(sum);
    return 0;
}
