/*
 * Keeps the capture record: zeroes it whole, reads the current capture's number and rates, and
 * drops either texture by setting its number to 0.
 */
#include "src/game/efct/efct_cap_tex_work.h"

#include <cstring>

void EfctCpatexWorkInit(EfctCapTexWork* capTexWork) { std::memset(capTexWork, 0, sizeof(*capTexWork)); }

// Filled in with the effect services: no picture is captured until then.
u32 EfctCapTexWorkSetCapTex(EfctCapTexWork*, int, int) { return 0; }
u64 EfctCapTexWorkCaptureCurrent(EfctCapTexWork*, int, int) { return 0; }
u64 EfctCapTexWorkGetCurrentCapTex0Tag(EfctCapTexWork*) { return 0; }
int EfctCapTexWorkGetCurrentTexID(EfctCapTexWork* capWork) { return capWork->currentCapTexID; }
float EfctCapTexWorkGetCurrentTexWRate(EfctCapTexWork* capWork) { return capWork->currentCapTexWRate; }
float EfctCapTexWorkGetCurrentTexHRate(EfctCapTexWork* capWork) { return capWork->currentCapTexHRate; }
// Only the number goes to 0; the captured size and rates keep their last values, so the number
// alone tells whether a texture is held.
void EfctCapTexWorkReleaseCapturedTex(EfctCapTexWork* capWork) { capWork->capturedTexID = 0; }
void EfctCapTexWorkReleaseCurrentCapTex(EfctCapTexWork* capWork) { capWork->currentCapTexID = 0; }
