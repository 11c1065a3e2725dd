/*
 * Has the special sphere's keys unserialized by the shared routine, 48 bytes each.
 */
#include "src/game/efct/efct_e_sp_sphere_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctSpecialSphereEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 48);
}
