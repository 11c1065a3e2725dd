/*
 * Hands stored ring keys to the common unserializer, with one function for each key size.
 */
#include "src/game/efct/efct_e_donuts_epu.h"

#include "src/game/efct/efct_loading_data.h"

void* EfctDonutsEmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 28);
}

// The 28-byte layout plus two speed factors.
void* EfctDonuts5EmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 36);
}

// The 36-byte layout plus the X and Z scales.
void* EfctDonuts6EmitterKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 44);
}
