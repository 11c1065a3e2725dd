// The second-form two-edge ribbon of the packet builders.
#pragma once
#include "src/game/efct/efct_ostrale2_epu.h"
#include "zu/zu_vector.h"

// Until the ribbons are built (efct_ostrale2.cpp), the work holds only its
// init data.
struct EfctOstrale2Work {
    EfctOstrale2InitData* initData;
};

void EfctOstrale2Init(EfctOstrale2Work* work, EfctOstrale2InitData* initData);
void EfctOstrale2Start(EfctOstrale2Work* work);
void EfctOstrale2Clear(EfctOstrale2Work* work);
// The newest pair of edge points, given or made from one point and a height.
void EfctOstrale2SetPointDirect(EfctOstrale2Work* work, const zuFVec* p1, const zuFVec* p2);
void EfctOstrale2CulcPos(EfctOstrale2Work* work, const zuFVec* p, float h);
void EfctOstrale2Update(EfctOstrale2Work* work, float dt);
void EfctOstrale2FadeOut(EfctOstrale2Work* work, float time);
void EfctOstrale2Render(EfctOstrale2Work* work);
