/*
 * Hands the fog shape's stored keys to the common unserializer as 44-byte records, the size of
 * EfctFogEmitterKey.
 */
#include "src/game/efct/efct_e_fog_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctFogEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 44);
}
