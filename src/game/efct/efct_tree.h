// Services on a whole effect tree: depth-first walks, flags, particle and
// light settings, searches, the character draw hooks, the camera-quake
// claim, the automatic destruction mark, the init-data switch and the
// forward search for a branch target in a script.
#pragma once
#include "zu/zu_types.h"

struct EfctHeader;
struct EfctInitData;
struct SubCharacter;

// Non-null: go on; null: stop the walk.
typedef EfctHeader* (*EfctBasicCBFunc)(EfctHeader* header, void* data);
typedef EfctInitData* (*EfctInitDataCBFunc)(EfctInitData* initData, void* data);

// cbFunc on header, then on each child's subtree (newest child first); the
// last result, null once a callback stopped the walk or for a null argument.
EfctHeader* EfctBasicExecAllChild(EfctHeader* header, EfctBasicCBFunc cbFunc, void* data);
EfctInitData* EfctInitDataExecAllChild(EfctInitData* initData, EfctInitDataCBFunc cbFunc, void* data);

// Over the tree from header itself: mode nonzero sets, 0 clears.
void EfctBasicSetAllChildFlg(EfctHeader* header, u32 flg, int mode);
void EfctBasicSetAllChildStatusFlg(EfctHeader* header, u32 flg, int mode);
void EfctBasicSetAllChildTestFlg(EfctHeader* header, u8 testFlg, int mode);
// Draw only while sc is displayed: the instances whose init data ask for it,
// or all with force.
void EfctBasicSetRenderCheckSC2AllChild(EfctHeader* header, SubCharacter* sc, int force);
void EfctBasicSetBoneEmitter2AllPP(EfctHeader* topEfct, SubCharacter* sbp);
void EfctBasicSetFadeAlpha(EfctHeader* topEfct, float alphaRate);
void EfctBasicSetFadeAlphaAnime(EfctHeader* topEfct, float alphaRate, float time);
// The first instance in walk order with that name and type id.
EfctHeader* EfctBasicSearchChildByName(EfctHeader* header, int efctID, const char* name);

// By child number (disabled children skipped).
void EfctKillAllParticle(EfctHeader* phead);
// The leaves below header fade by view depth between start and end.
void EfctBasicSetTransparency(EfctHeader* header, float start, float end, int force);
// 0 while any descendant still runs its script.
int EfctBasicCheckAllChildInstEnd(EfctHeader* header);

// 1 for the particle-parts types 2, 20, 21, 22 and 23.
int EfctCheckParticleParts(const EfctHeader* header);
// 1 for the light-parts types 16, 31, 32, 33 and 34.
int EfctCheckLightParts(const EfctHeader* header);
// The instance destroys itself when its script stops and nulls *headerP.
void EfctBasicSetAutoDestroy(EfctHeader* header, EfctHeader** headerP);
// 1 when the type took init data number initDataNo.
int EfctBasicSetInitDataByNo(EfctHeader* header, int initDataNo);

// The instance and the chain it heads drawn from a character's drawing.
void EfctBasicSetSelfToCharaPreRender(EfctHeader* header, SubCharacter* scp);
void EfctBasicClearCharaPreRender(EfctHeader* header);
void EfctBasicSetSelfToCharaPostRender(EfctHeader* header, SubCharacter* scp);
void EfctBasicClearCharaPostRender(EfctHeader* header);

// One tree at a time may shake the camera: mode 0 releases.
void EfctBasicSetCameraQuakeOccupation(EfctHeader* header, int mode);
// 1 when header may shake the camera.
int EfctBasicCheckCameraQuakeOccupation(EfctHeader* header);

// Moves the script forward to the (no + 1)-th branch-target marker: 1 found,
// 0 at an End or Loop first (or without a script).
int EfctBasicJumpBrunchTarget(EfctHeader* header, int no);
