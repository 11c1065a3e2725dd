#include "src/game/efct/efct_control.h"

void EfctControlWorkCreate() {}
void EfctControlWorkDestroy() {}
void EfctControlWorkRender() {}
