#include "src/game/efct/efct_control.h"

void EfctControlWorkEarlyUpdate() {}
void EfctControlWorkUpdate() {}

void EfctControlWorkCreate() {}
void EfctControlWorkDestroy() {}
void EfctControlWorkRender() {}
void EfctControlWorkStartSlgCharaSpecificEfct(int, int) {}
