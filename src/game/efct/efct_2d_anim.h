// 2D animation objects of the effects: a .2do animation bound to its
// textures, queried for the texture rectangle and texture of an object at a
// time.
#pragma once
#include "zu/zu_vector.h"

struct EfctCtrl2DObj;

// The object of the animation data named animDataName.
EfctCtrl2DObj* EfctCtrl2DObjCreate(const char* animDataName);
// The object of the animation data in archive entry animDataDarID; null when
// there is none.
EfctCtrl2DObj* EfctCtrl2DObjCreateDirect(int animDataDarID);
// Both accept null and return the pointer passed.
EfctCtrl2DObj* EfctCtrl2DObjDestroy(EfctCtrl2DObj* obj);
EfctCtrl2DObj* EfctCtrl2DObjDestroyDirect(EfctCtrl2DObj* obj);
// Rebinds the object when its data was reloaded.
void EfctCtrl2DCheckRefresh(EfctCtrl2DObj* obj);
// Object objNo's texture rectangle st = (s1, t1, s2, t2) and crop at time;
// 1 while inside the animation.
int EfctCtrl2DGetSTAnimData2_1(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                               float loopEndTime, zuFVec* st, zuSVec* crop);
// As Data2_1 with the part's offsets diff.
int EfctCtrl2DGetSTAnimData2(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                             float loopEndTime, zuFVec* st, zuFVec* diff, zuSVec* crop);
// Object objNo's texel rectangle uv = (u, v, w, h) and offsets diff at time.
int EfctCtrl2DGetUVAnimData(EfctCtrl2DObj* obj, int objNo, float time, int loopNums, float loopStartTime,
                            float loopEndTime, int uv[4], float diff[4]);
// Object objNo's texel rectangle uv = (u, v, w, h) and placement diff at a
// frame number; 1 while inside the animation.
int EfctCtrl2DGetUVAnimDataByFrameNo(EfctCtrl2DObj* obj, int objNo, int frame, int loopNums, float loopStartTime,
                                     float loopEndTime, zuSVec* uv, zuFVec* diff);
// The texture of object objNo; 0 out of range.
u32 EfctCtrl2DGetObjectTexID(EfctCtrl2DObj* obj, int objNo);
