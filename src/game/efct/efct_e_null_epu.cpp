/*
 * Hands the null emitter's keys to the shared unserializer as 24-byte records.
 */
#include "src/game/efct/efct_e_null_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctNullEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 24);
}
