#include "src/game/efct/efct_mc_inst.h"

namespace {

// Filled in with the magic-control instruction set: every entry is absent,
// so the script machine skips the instruction.
const EfctFunc efctMagicControlFuncTable[EFCT_MAGIC_CONTROL_INST_NUMS] = {};

}  // namespace

const EfctFunc* EfctMagicControlGetEMCFuncTable() { return efctMagicControlFuncTable; }
