/*
 * Hands the cuboid shape's stored keys to the common unserializer as 20-byte records, the size of
 * EfctCuboidEmitterKey.
 */
#include "src/game/efct/efct_e_cuboid_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctCuboidEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 20);
}
