/*
 * Hands the camera shape's stored keys to the common unserializer as 52-byte records, the size of
 * EfctCameraEmitterKey.
 */
#include "src/game/efct/efct_e_camera_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctCameraEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 52);
}
