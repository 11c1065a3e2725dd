#include "src/game/efct/efct_ostrale2.h"

// Filled in with the ribbons.
void EfctOstrale2Init(EfctOstrale2Work* work, EfctOstrale2InitData* initData) {
    if (work) work->initData = initData;
}
void EfctOstrale2Start(EfctOstrale2Work*) {}
void EfctOstrale2Clear(EfctOstrale2Work*) {}
void EfctOstrale2SetPointDirect(EfctOstrale2Work*, const zuFVec*, const zuFVec*) {}
void EfctOstrale2CulcPos(EfctOstrale2Work*, const zuFVec*, float) {}
void EfctOstrale2Update(EfctOstrale2Work*, float) {}
void EfctOstrale2FadeOut(EfctOstrale2Work*, float) {}
void EfctOstrale2Render(EfctOstrale2Work*) {}
