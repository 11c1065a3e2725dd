#include "src/game/slg/sys/slg_model.h"

// Battle models are not built yet: no model can be created.
SubCharacter* gSlgModelCreate(int, int, int) { return nullptr; }

void gSlgModelDelete(SubCharacter* scp) {
    if (scp) SCDeleteCharacter(scp);
}

void gSlgModelInit() {}
void gSlgModelQuit() {}
int gSlgModelGetDataID(int, int) { return 0; }
