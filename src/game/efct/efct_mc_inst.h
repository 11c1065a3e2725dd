// The magic-control instruction set: the 88 type instructions of the magic
// control, reached by ids 0x8000 + n, which its variants copy and extend.
#pragma once
#include "src/game/efct/efct_script.h"

// The 88-entry instruction table (EFCT_MAGIC_CONTROL_INST_NUMS entries).
const EfctFunc* EfctMagicControlGetEMCFuncTable();
