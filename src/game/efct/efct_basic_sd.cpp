#include "src/game/efct/efct_basic_sd.h"

// Filled in with the effect runtime.
void EfctBasicSDInit() {}
void EfctBasicSDClear() {}
void EfctBasicSDUpdate(float) {}

int EfctMagicSoundListGetEfctCallNo(const EfctMagicSoundList* emsl, int no) {
    if (!emsl || no < 0 || no >= emsl->count) return -1;
    const auto* calls = reinterpret_cast<const int*>(reinterpret_cast<const char*>(emsl) + emsl->offset);
    return calls[no];
}

// Filled in with the effect runtime.
int EfctBasicSDCall(int, EfctFrame*) { return 0; }
void EfctBasicSDCallClear(int, EfctFrame*) {}
void EfctBasicSDCallFadeOut(int, float) {}
int EfctBasicSDCallPrepare(int) { return 1; }
int EfctBasicSDCallCheckPrepare(int) { return 1; }

// Filled in with the effect runtime.
void EfctBasicSDBgmControlStartFadeOut(int, float) {}
void EfctBasicSDBgmControlStartFadeIn(float) {}
