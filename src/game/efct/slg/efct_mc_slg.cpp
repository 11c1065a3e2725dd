#include "src/game/efct/slg/efct_mc_slg.h"

// Filled in with the magic control.
void EMCSlgAddGridAndTargetChara(EfctHeader*, short, short, SubCharacter*, int) {}
void EMCSlgAddSourceChara(EfctHeader*, SubCharacter*, int) {}
void EMCSlgSetTargetCenterGrid(EfctHeader*, short, short) {}
void EMCSlg2ndInit(EfctHeader*) {}
