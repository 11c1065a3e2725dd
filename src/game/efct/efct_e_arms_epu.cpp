/*
 * Unserializes stored arms emitter keys through the shared routine, passing EfctArmsEmitterKey's
 * 16-byte size.
 */
#include "src/game/efct/efct_e_arms_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctArmsEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}
