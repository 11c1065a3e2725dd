#include "src/game/slg/sys/slg_magic.h"

int gSlgMagicCheckFlag(int, int) { return 0; }
int gSlgMagicGetArea(int, int, int) { return -1; }
int gSlgMagicGetChantTurn(int) { return -1; }
int gSlgMagicIsThrough(int magic_id) { return magic_id != 51 ? 1 : 0; }
int gSlgMagicGetMagicType(int) { return -1; }
