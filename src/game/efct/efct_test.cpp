#include "src/game/efct/efct_test.h"

// Filled in with the effect runtime.
void EfctControlWorkSetDefaultTest() {}
void EfctControlWorkSetZTest(int) {}
