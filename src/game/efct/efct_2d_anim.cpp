#include "src/game/efct/efct_2d_anim.h"

// Filled in with the 2D animation objects.
EfctCtrl2DObj* EfctCtrl2DObjCreate(const char*) { return nullptr; }

// Filled in with the 2D animation objects.
EfctCtrl2DObj* EfctCtrl2DObjCreateDirect(int) { return nullptr; }

// Filled in with the 2D animation objects.
EfctCtrl2DObj* EfctCtrl2DObjDestroy(EfctCtrl2DObj* obj) { return obj; }

// Filled in with the 2D animation objects.
EfctCtrl2DObj* EfctCtrl2DObjDestroyDirect(EfctCtrl2DObj* obj) { return obj; }

// Filled in with the 2D animation objects.
void EfctCtrl2DCheckRefresh(EfctCtrl2DObj*) {}

// Filled in with the 2D animation objects.
int EfctCtrl2DGetSTAnimData2_1(EfctCtrl2DObj*, int, float, int, float, float, zuFVec*, zuSVec*) { return 0; }

// Filled in with the 2D animation objects.
int EfctCtrl2DGetSTAnimData2(EfctCtrl2DObj*, int, float, int, float, float, zuFVec*, zuFVec*, zuSVec*) { return 0; }

// Filled in with the 2D animation objects.
int EfctCtrl2DGetUVAnimData(EfctCtrl2DObj*, int, float, int, float, float, int*, float*) { return 0; }

// Filled in with the 2D animation objects.
u32 EfctCtrl2DGetObjectTexID(EfctCtrl2DObj*, int) { return 0; }

// Filled in with the 2D animation objects.
int EfctCtrl2DGetUVAnimDataByFrameNo(EfctCtrl2DObj*, int, int, int, float, float, zuSVec*, zuFVec*) { return 0; }
