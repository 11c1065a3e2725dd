#include "src/game/efct/efct_p_r_spark.h"

gKeyControl* EfctSparkHKeyCreate(EfctSparkHKeyData* initData, int keyNums) {
    if (!initData || keyNums <= 0) return nullptr;
    gKeyControl* k = gKeyControlCreate(static_cast<s16>(keyNums), 2);
    if (!k) return nullptr;
    for (int i = 0; i < keyNums; i++) {
        const EfctSparkHKeyData& d = initData[i];
        gKeyControlSetKeyTime(k, i, d.time);
        gKeyControlSetKeyInTanType(k, i, static_cast<u8>(d.inTanType & 0xFF));
        gKeyControlSetKeyOutTanType(k, i, static_cast<u8>(d.outTanType & 0xFF));
        gKeyControlSetKeyValue(k, i, 0, d.h);
        gKeyControlSetKeyValue(k, i, 1, d.fStartH);
    }
    gKeyControlUpdateKeyTable(k);
    return k;
}

void EfctSparkHKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }
