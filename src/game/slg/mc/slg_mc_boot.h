// The boot-time card check's records and its verdict on them.
#pragma once
#include <cstdint>

#include "platform/mc/libmc.h"

namespace SlgMcBoot {

enum CheckResult { OK = 0, NoCard = 1, FewCapacityBoth = 2, FewCapacitySuspend = 3, FewCapacitySave = 4 };

enum RecentlyType { RECENTLY_TYPE_NOTHING = 0, RECENTLY_TYPE_SAVE = 1, RECENTLY_TYPE_SUSPEND = 2 };

// What the check found in one slot. An unformatted card counts as holding
// both kinds of save.
struct SlgMcBootCardInfo {
    int32_t is_exist_card;
    int32_t is_exist_savefile;
    int32_t is_exist_suspendfile;
    int free_size;   // KB; -1 without a card
};

// The most recently written save on either card.
struct SlgMcBootRecently {
    RecentlyType type;
    int slot;
    sceMcStDateTime SaveTime;
};

// The verdict on both slots' records, given the space (KB) a game save and
// the suspend save need. Room for the suspend save is reserved first.
CheckResult Verdict(const SlgMcBootCardInfo (&cards)[2], int save_size, int suspend_size);

}  // namespace SlgMcBoot
