#include "src/game/efct/efct_inst_chara_effect.h"

#include "src/game/efct/efct_basic.h"

// Filled in with the effect instructions.
int EfctBasicInstStartCharaShining(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstEndCharaShining(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstStartCharaBlur1(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstEndCharaBlur1(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstStartCharaBlur2(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstEndCharaBlur2(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstStartCharaMagicianWarp(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstEndCharaMagicianWarp(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstStartCharaNinjaWarp(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstEndCharaNinjaWarp(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
