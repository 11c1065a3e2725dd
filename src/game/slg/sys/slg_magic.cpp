#include "src/game/slg/sys/slg_magic.h"

int gSlgMagicCheckFlag(int, int) { return 0; }
int gSlgMagicIsThrough(int magic_id) { return magic_id != 51 ? 1 : 0; }
int gSlgMagicGetMagicType(int) { return -1; }
