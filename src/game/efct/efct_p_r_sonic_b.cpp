#include "src/game/efct/efct_p_r_sonic_b.h"

#include "src/game/efct/efct_key.h"
#include "src/game/g_bezier.h"

gKeyControl* EfctSonicBoomHKeyCreate(const EfctSonicBoomHKeyData* keys, int nums) {
    return EfctBezierKeyControlCreate(keys, nums, sizeof(EfctSonicBoomHKeyData), 1);
}

gKeyControl* EfctSonicBoomWKeyCreate(const EfctSonicBoomWKeyData* keys, int nums) {
    return EfctBezierKeyControlCreate(keys, nums, sizeof(EfctSonicBoomWKeyData), 1);
}

void EfctSonicBoomHKeyDestroy(gKeyControl* ctrl) {
    if (ctrl) gKeyControlDestroy(ctrl);
}

void EfctSonicBoomWKeyDestroy(gKeyControl* ctrl) {
    if (ctrl) gKeyControlDestroy(ctrl);
}
