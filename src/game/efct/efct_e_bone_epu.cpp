/*
 * Hands the bone shape's stored keys to the common unserializer as 16-byte records.
 */
#include "src/game/efct/efct_e_bone_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctBoneEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}
