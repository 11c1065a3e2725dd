#include "src/game/efct/efct_init_data_list.h"

// Filled in with the effect runtime.
void EfctInitDataListDestroyDelete(EfctInitDataList*) {}
void EfctInitDataListWorkSetFreeAll() {}
