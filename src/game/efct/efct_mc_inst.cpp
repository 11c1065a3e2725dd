#include "src/game/efct/efct_mc_inst.h"

namespace {

// Filled in with the magic-control instruction set.
// Until then every entry is absent and the script machine skips it.
const EfctFunc efctMagicControlFuncTable[EFCT_MAGIC_CONTROL_INST_NUMS] = {};

}  // namespace

const EfctFunc* EfctMagicControlGetEMCFuncTable() { return efctMagicControlFuncTable; }
