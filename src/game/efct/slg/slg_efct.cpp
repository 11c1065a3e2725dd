#include "src/game/efct/slg/slg_efct.h"

// Filled in with the magic control.
void SlgEfctInit() {}
void SlgEfctClear() {}
void SlgEfctUpdate(float) {}

// Filled in with the magic control.
int SlgMagicEnchantEfctCreate(EfctHeader** header, int, void*, int) {
    if (header) *header = nullptr;
    return 1;
}
EfctHeader* SlgMagicEnchantEfctClear(EfctHeader*, int, int) { return nullptr; }
void SlgRuneStartEfcts() {}
void SlgRuneEndEfcts() {}

// Filled in with the battle effect services.
int SlgDeadEfctCheckExist(SubCharacter*) { return 0; }
void SlgDeadEfctStart(SubCharacter*) {}
int SlgDeadEfctCheckEnd(SubCharacter*) { return 1; }

// Filled in with the battle effects: no event effect runs until then.
int SlgEventCommonEfctStartEfct(int) { return -1; }
int SlgEventEfctStartEfct(int) { return -1; }
void SlgEventEfctSetCommonEfctID(int) {}
void SlgEventEfctStopEfct(int) {}
void SlgEventEfctClearEfct(int) {}
int SlgEventEfctCheckFree(int) { return 1; }
void SlgEventEfctSetWorldPos(int, const zuFVec*) {}
void SlgEventEfctSetRotate(int, const zuFVec*) {}
void SlgEventEfctSetSourceChara(int, SubCharacter*) {}
void SlgEventEfctSetTargetChara(int, SubCharacter*) {}
void SlgEventEfctClearEfctAll() {}
