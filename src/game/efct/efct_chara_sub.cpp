#include "src/game/efct/efct_chara_sub.h"

#include "platform/vu0/libvu0.h"

// Filled in with the effect runtime.
int EfctSCGetNullMat(zuMat*, SubCharacter*, int) { return 0; }
int EfctSCGetNullPos(float (*)[4], SubCharacter*, int) { return 0; }

int EfctSCGetSkeltonMat(zuFMatrix* get, SubCharacter* scp, int skNo) {
    if (!get || !scp || skNo < 0) return 0;
    const zuMat* node = SCSkeltonMat(scp, skNo);
    if (!node) return 0;
    sceVu0MulMatrix(*get, scp->mat.m, node->m);
    return 1;
}

int EfctSCGetSkeltonPos(zuFVec* dest, SubCharacter* scp, int skNo) {
    zuMat m;
    if (!dest || !EfctSCGetSkeltonMat(&m.m, scp, skNo)) return 0;
    *dest = m.v[3];
    return 1;
}
