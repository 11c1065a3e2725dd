#include "src/game/efct/efct_loading_data.h"

// Effect data files come with the effect runtime: nothing is loaded yet.
EfctInitData* EfctLoadingDataHeaderAttachAllData(int) { return nullptr; }
void EfctLoadingDataHeaderDetachAllData(int) {}
