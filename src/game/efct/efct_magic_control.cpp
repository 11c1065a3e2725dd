#include "src/game/efct/efct_magic_control.h"

#include "src/game/efct/efct_chara_sub.h"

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
void EfctBasicControlDetachAllMagicData(int, int) {}
int EfctMagicEnchantCheckMagicEndMotionTimingBySC(SubCharacter*) { return 0; }
int EMCGetReactionCharaID(EfctHeader*, int, int, int) { return -1; }

int EfctSCGetPos(SubCharacter* sc, int posType, int no, zuFVec* dest) {
    if (!dest) return 0;
    switch (posType) {
    case 0: return sc ? EfctSCGetSkeltonPos(dest, sc, no) : 0;
    case 1: return sc ? EfctSCGetNullPos(reinterpret_cast<float(*)[4]>(&dest->x), sc, no) : 0;
    case 2:
        if (!sc) return 0;
        *dest = sc->pos;
        return 1;
    default:
        *dest = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
        return 0;
    }
}

void EMCSetControlData(EfctHeader* header, EfctControlData* ecd) {
    if (header) reinterpret_cast<EfctMagicControl*>(header)->ecd = ecd;
}
