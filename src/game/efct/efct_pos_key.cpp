/*
 * Turns stored position keys into a three-lane Bezier controller and reads points from it.
 */
#include "src/game/efct/efct_pos_key.h"

#include "src/game/g_bezier.h"

gKeyControl* EfctPosKeyCreate(const EfctPosKeyData* keys, int keyNums) {
    return EfctBezierKeyControlCreate(keys, keyNums, sizeof(EfctPosKeyData), 3);
}

void EfctPosKeyGetValue(zuFVec* pos, gKeyControl* keyControl, float time) {
    // Three floats are written from pos->x onward, so w has to be set separately.
    gKeyControlGetKeyValue(keyControl, &pos->x, time);
    pos->w = 1.0f;
}

void EfctPosKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }
