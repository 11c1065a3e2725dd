#include "src/game/efct/efct_inst_screen.h"

#include "src/game/efct/efct_basic.h"

// Filled in with the effect instructions.
int EfctBasicInstChangeMapLight(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstResetMapLight(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetBGFilter(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstResetBGFilter(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstScreenFlash(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstScreenFlashDirect(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetFadeAlpha(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetChildFadeAlpha(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetBGMVolume(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstResetBGMVolume(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstAfterSeaRender(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstDebugRender(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCallSEAtCurrentPosForPlayerVoice(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstCallSEAtChildPosForPlayerVoice(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetFadeAlphaAnime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetChildFadeAlphaAnime(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstFadeoutSEAtCurrentPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstFadeoutSEAtChildPos(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
// Filled in with the effect instructions.
int EfctBasicInstSetAfterGroundRender(EfctHeader* thisEfct) { return EfctInstFinish(&thisEfct->core); }
