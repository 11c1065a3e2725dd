#include "src/game/efct/efct_loading_data.h"

// Filled in with the effect runtime: no effect data file is loaded until then.
EfctInitData* EfctLoadingDataHeaderAttachAllData(int) { return nullptr; }
void EfctLoadingDataHeaderDetachAllData(int) {}
