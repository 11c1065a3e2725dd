#include "src/game/efct/efct_magic_control.h"

// Filled in with the magic control: no source is kept until then.
int EMCAddSourceChara(EfctHeader*, SubCharacter*) { return -1; }
int EMCDelSourceChara(EfctHeader*, SubCharacter*) { return -1; }
void EmcSlgModelSpecifiFuncExecMain(SubCharacter*, int) {}

// Filled in with the magic control.
void EfctMagicControlSetEfctModelNums(EfctHeader*) {}
