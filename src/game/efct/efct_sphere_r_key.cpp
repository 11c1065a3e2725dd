/*
 * Creates and destroys the Bezier controller of the radius keys, with one value, the radius, per
 * key.
 */
#include "src/game/efct/efct_sphere_r_key.h"

#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"

gKeyControl* EfctSphereRKeyCreate(const EfctSphereRKeyData* initData, int keyNums) {
    return EfctBezierKeyControlCreate(initData, keyNums, sizeof(EfctSphereRKeyData), 1);
}

void EfctSphereRKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }
