#include "src/game/slg/sys/slg_magic.h"

int gSlgMagicCheckFlag(int, int) { return 0; }
int gSlgMagicGetArea(int, int, int) { return -1; }
int gSlgMagicGetChantTurn(int) { return -1; }
