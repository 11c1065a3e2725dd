#include "src/map3d/map3d.h"

#include "src/sys/s_main.h"

// The scene library reseeds the shared generator on every pass so that runs
// repeat; the rest of its set-up comes with the scene library.
void InitMap3D() { InitRand(1); }
