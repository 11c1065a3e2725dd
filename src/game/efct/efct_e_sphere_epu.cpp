/*
 * Unserializes the sphere keys through the shared routine; 20 is sizeof(EfctSphereEmitterKey).
 */
#include "src/game/efct/efct_e_sphere_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctSphereEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 20);
}
