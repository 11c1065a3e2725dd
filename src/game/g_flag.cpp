#include "src/game/g_flag.h"

#include <string.h>

#include "src/game/slg/sys/slg_savedata.h"

// The flags have no work block of their own: they live in the game-state
// block, so every read and write goes through its accessor.

void gFlagInit() { memset(SlgSavedataGetGameFlagData(), 0, sizeof(GFlagData)); }

void gFlagQuit() { memset(SlgSavedataGetGameFlagData(), 0, sizeof(GFlagData)); }

namespace {

// The byte that holds a bit flag, with its mask; null for a byte flag or an
// id past the table.
u_char* bit_of(GFlagData* f, u_int id, u_char* mask) {
    *mask = static_cast<u_char>(1u << (id % 8));
    if (id < GFLAG_BIT_LOW_END) return &f->fb[id / 8];
    if (id >= GFLAG_BYTE_END && id < GFLAG_MAX) return &f->fe[(id - GFLAG_BYTE_END) / 8];
    return nullptr;
}

}  // namespace

void gFlagSetValue(u_int flag_id, u_char value) {
    GFlagData* f = SlgSavedataGetGameFlagData();
    if (flag_id >= GFLAG_BIT_LOW_END && flag_id < GFLAG_BYTE_END) {
        f->fc[flag_id - GFLAG_BIT_LOW_END] = value;
        return;
    }
    u_char mask;
    u_char* p = bit_of(f, flag_id, &mask);
    if (!p) return;
    if (value)
        *p |= mask;
    else
        *p &= static_cast<u_char>(~mask);
}

u_char gFlagGetValue(u_int flag_id) {
    GFlagData* f = SlgSavedataGetGameFlagData();
    if (flag_id >= GFLAG_BIT_LOW_END && flag_id < GFLAG_BYTE_END) return f->fc[flag_id - GFLAG_BIT_LOW_END];
    u_char mask;
    u_char* p = bit_of(f, flag_id, &mask);
    return p && (*p & mask) ? 1 : 0;
}

void gFlagIncValue(u_int flag_id, int value) {
    long sum = static_cast<long>(gFlagGetValue(flag_id)) + value;
    if (sum < 0) sum = 0;
    if (sum > 255) sum = 255;
    gFlagSetValue(flag_id, static_cast<u_char>(sum));
}

void gFlagSaveStartData() { memcpy(SlgSavedataGetGameFlagStartData(), SlgSavedataGetGameFlagData(), sizeof(GFlagData)); }

void gFlagReturnStartData() {
    memcpy(SlgSavedataGetGameFlagData(), SlgSavedataGetGameFlagStartData(), sizeof(GFlagData));
}
