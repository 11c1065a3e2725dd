// Effect instances and their tree. Until the effect runtime is built here,
// the instance record carries only the head the map effects read (type,
// children, flag word, tree links) and creation makes nothing; the tree
// walks, the particle-parts test and the flag switches are the real ones.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctInitData;   // a node of a stored effect description

struct EfctHeaderCore {
    u16 id;          // effect type
    u8 childNo;      // number among the parent's children
    u8 childNums;    // children linked under this instance
    u32 flg;         // system and script flags
    u32 statusFlg;
};

struct EfctHeader {
    EfctHeaderCore core;
    EfctHeader* parent;
    EfctHeader* child;   // first child; siblings through next
    EfctHeader* next;
};

// A new registered instance tree from init data; null on failure.
EfctHeader* EfctBasicCreate(EfctInitData* initdata);
void EfctBasicDestroy(EfctHeader* header, int allChild, int initDataDestroy);
// The instance started by its type's start operation; 0 for null.
int EfctBasicStart(EfctHeader* header);
// Selects script program 0; 1 for null.
int EfctBasicStartInst(EfctHeader* header);
void EfctBasicStop(EfctHeader* header);
// func(node, data) on the instance, then depth first on its children, until
// a call returns 0. Returns 0 when a call stopped the walk, else 1.
int EfctBasicExecAllChild(EfctHeader* header, int (*func)(EfctHeader*, void*), void* data);
// The no-th child, or null.
EfctHeader* EfctBasicGetChildByNo(EfctHeader* header, int no);
int EfctBasicSetLocalPos(EfctHeader* header, const zuFVec* pos);
int EfctBasicGetWorldPos(EfctHeader* header, zuFVec* pos);
void EfctBasicRotateByTime(EfctHeader* header, const zuFVec* rot, float time);
void EfctBasicSetFadeAlpha(EfctHeader* header, float alpha);
void EfctBasicSetTransparency(EfctHeader* header, float start, float end, int force);
// 1 for the particle-parts effect types 2, 20, 21, 22 and 23.
int EfctCheckParticleParts(const EfctHeader* header);
// Unhooks the instance's character pre- and post-render functions.
void EfctClearCharaPreRender(EfctHeader* header);
void EfctClearCharaPostRender(EfctHeader* header);

// Builds an effect tree a part at a time into *header; 0 while unfinished.
int EfctBasicCreateRecursive(EfctHeader** header, EfctInitData* initData);
// Destroys a tree over frames: null once it is gone, else call again.
EfctHeader* EfctBasicDestroyRecursive(EfctHeader* header, int allChild, int initDataDestroy);
void EfctBasicSetFadeAlphaAnime(EfctHeader* topEfct, float alphaRate, float time);
