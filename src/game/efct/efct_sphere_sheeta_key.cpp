/*
 * Builds one-value Bezier controllers from angle keys and reads them back in radians. The curve is
 * evaluated in degrees and only its result is converted.
 */
#include "src/game/efct/efct_sphere_sheeta_key.h"

#include <bit>

#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"

namespace {

// π/180 rounded down.
const float DEG_TO_RAD = std::bit_cast<float>(0x3C8EFA34u);

}  // namespace

gKeyControl* EfctSphereSheetaKeyCreate(const EfctSphereSheetaKeyData* initData, int keyNums) {
    return EfctBezierKeyControlCreate(initData, keyNums, sizeof(EfctSphereSheetaKeyData), 1);
}

void EfctSphereSheetaGetRadSheetaFromGradKey(gKeyControl* keyControl, float* sheeta, float time) {
    if (!keyControl || !sheeta) return;
    // A key value of 90 comes out as about 1.5708.
    gKeyControlGetKeyValue(keyControl, sheeta, time);
    *sheeta *= DEG_TO_RAD;
}

void EfctSphereSheetaKeyDestroy(gKeyControl* keyControl) { gKeyControlDestroy(keyControl); }
