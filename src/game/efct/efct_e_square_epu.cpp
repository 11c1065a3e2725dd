/*
 * Unserializes the rectangle keys through the shared routine; 16 is sizeof(EfctEmitterSizeKey).
 */
#include "src/game/efct/efct_e_square_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctEmitterSizeKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 16);
}
