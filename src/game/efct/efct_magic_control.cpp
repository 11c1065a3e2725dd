#include "src/game/efct/efct_magic_control.h"

// Filled in with the magic control: no source is kept until then.
int EMCAddSourceChara(EfctHeader*, SubCharacter*) { return -1; }
int EMCDelSourceChara(EfctHeader*, SubCharacter*) { return -1; }
void EmcSlgModelSpecifiFuncExecMain(SubCharacter*, int) {}

// Filled in with the magic control.
void EfctMagicControlSetEfctModelNums(EfctHeader*) {}

// Filled in with the magic control.
void EMCAddSourceBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetOrExtraBtlCharaID(EfctHeader*, int) {}
void EMCSetSourceBtlCharaID(EfctHeader*, int, int) {}
void EMCSetTargetBtlCharaID(EfctHeader*, int, int) {}
void EMC2ndInit(EfctHeader*) {}
void EMCSetControlData(EfctHeader*, EfctControlData*) {}
void EfctBasicControlDetachAllMagicData(int, int) {}
int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter*) { return 0; }
