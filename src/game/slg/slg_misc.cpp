#include "src/game/slg/slg_misc.h"

int SlgMisc_SizeAlign16(int size) { return (size + 15) & ~15; }

int SlgMisc_GetReverseDir(int dir) {
    static const signed char reverse[4] = {1, 0, 3, 2};
    return dir >= 0 && dir < 4 ? reverse[dir] : -1;
}
