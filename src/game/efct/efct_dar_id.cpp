/*
 * Returns one fixed archive entry number, with no lookup or state.
 */
#include "src/game/efct/efct_dar_id.h"

int EfctGetSystemGalreDarID() { return 42885; }
