// The shock-wave ring renderers' key controllers, shared with the ground
// ring renderer.
#pragma once
#include "src/game/efct/efct_p_r_sonic_b_epu.h"

struct gKeyControl;

// One value per key; none for fewer than one key.
gKeyControl* EfctSonicBoomHKeyCreate(const EfctSonicBoomHKeyData* keys, int nums);
gKeyControl* EfctSonicBoomWKeyCreate(const EfctSonicBoomWKeyData* keys, int nums);
void EfctSonicBoomHKeyDestroy(gKeyControl* ctrl);
void EfctSonicBoomWKeyDestroy(gKeyControl* ctrl);
