#include "src/game/slg/slg_misc.h"

int SlgRand(int, int) { return 0; }

int SlgTzc_ULong(u64 d) { return d ? __builtin_ctzll(d) : 64; }

int SlgMisc_GetReverseDir(int dir) {
    switch (dir) {
    case 0: return 1;
    case 1: return 0;
    case 2: return 3;
    case 3: return 2;
    default: return -1;
    }
}
