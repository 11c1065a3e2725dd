#include "src/game/slg/sys/slg_sphere.h"

int gSlgSphereGetInfo(int, int) { return 0; }
int gSlgSphereGetWeaponType(int) { return 0; }
int gSlgSphereGetMagicID(int, int) { return 0; }
