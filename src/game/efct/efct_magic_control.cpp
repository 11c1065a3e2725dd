#include "src/game/efct/efct_magic_control.h"

// The magic control comes with its subsystem: no source is kept yet.
int EMCAddSourceChara(EfctHeader*, SubCharacter*) { return -1; }
int EMCDelSourceChara(EfctHeader*, SubCharacter*) { return -1; }
void EmcSlgModelSpecifiFuncExecMain(SubCharacter*, int) {}
