// Effect frames: the transform nodes that place effect instances. Each frame
// keeps a local matrix and a cached local-to-world matrix (LTM); a dirty
// count passed down the tree says which world matrices are out of date.
// Frames without parent stand in a root-frame table that the effect draw
// brings up to date once a frame.
#pragma once
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct SubCharacter;
struct zuSkelton;
struct EfctFrameList;

// Attach modes: 0 to 6 copy from the character into the frame, 8 and 9 from
// the frame to the character.
enum {
    EFCT_FRAME_ATTACH_SKELTON = 0,
    EFCT_FRAME_ATTACH_POS = 1,
    EFCT_FRAME_ATTACH_LUMBER_POS = 2,
    EFCT_FRAME_ATTACH_LUMBER = 3,
    EFCT_FRAME_ATTACH_CAMERA_ROT = 4,
    EFCT_FRAME_ATTACH_SKELTON_POS = 5,
    EFCT_FRAME_ATTACH_CHARA_MAT = 6,
    EFCT_FRAME_ATTACH_CHARA_TO_ME = 8,
    EFCT_FRAME_ATTACH_RIDE_CHARA_TO_ME = 9,
};

struct alignas(16) EfctFrame {
    void* pc;              // code address of the creator (diagnostics)
    EfctFrameList* list;   // slot in the root-frame table while a root
    u16 dirtyFlg;          // 1 while LTM is out of date
    u16 dirtyCount;        // pending dirty marks reaching this frame
    SubCharacter* subChara;
    int skNo;              // skeleton node or null number; -1 none
    short lumbarSkNo;
    u8 attachMode;
    u8 groundFlg;          // recompute LTM at every update
    zuMat LTM;
    zuMat matrix;          // local matrix, row 3 the translation
    EfctFrame* parent;
    EfctFrame* next;
    EfctFrame* child;
    EfctFrame* root;
};

struct EfctFrameList {
    EfctFrameList* next;
    EfctFrameList* prev;
    EfctFrame* frame;      // null: free slot
};

constexpr int EFCT_ROOT_FRAME_MAX = 528;

struct EfctFrameWork {
    u16 frameNums;
    u16 rootFrameNums;
    EfctFrameList rootFrameListTable[EFCT_ROOT_FRAME_MAX];
    EfctFrameList* top;    // first used slot
    EfctFrameList* next;   // lowest slot that may be free
};

// Life.
EfctFrame* EfctFrameCreate();
EfctFrame* EfctFrameInit(EfctFrame* frame);
EfctFrame* EfctFrameClear(EfctFrame* frame);
void EfctFrameDestroy(EfctFrame* frame);
void EfctFrameDestroyAndRemoveChild(EfctFrame* frame);
void EfctFrameAllChildDestroy(EfctFrame* frame);
// Frames initialised and not yet cleared.
int EfctFrameNumsGet();

// Tree.
EfctFrame* EfctFrameGetParent(EfctFrame* frame);
EfctFrame* EfctFrameAddChild(EfctFrame* parent, EfctFrame* child);
EfctFrame* EfctFrameSetParent(EfctFrame* child, EfctFrame* parent);
EfctFrame* EfctFrameRemoveChild(EfctFrame* frame);
EfctFrame* EfctFrameRemoveChildKeepLTM(EfctFrame* frame);
EfctFrame* EfctFrameRemoveMyChild(EfctFrame* frame);
EfctFrame* EfctFrameAddNext(EfctFrame* parent, EfctFrame* child);
EfctFrame* EfctFrameDeleteRelation(EfctFrame* parent, EfctFrame* child);
EfctFrame* EfctFrameDeleteAllRelation(EfctFrame* parent);
// The sibling before `frame` in the parent's child list; null when first or absent.
EfctFrame* EfctFrameFindFrameBySibling(EfctFrame* parent, EfctFrame* frame);
// func(c, data) on every descendant, each child's own descendants first; the
// walk of a child list goes on after the frame func returns, or stops (one
// level up) when it returns null. Returns frame.
EfctFrame* EfctFrameForAllChildren(EfctFrame* frame, EfctFrame* (*func)(EfctFrame*, void*), void* data);

// Matrices.
zuMat* EfctFrameGetMatrix(EfctFrame* frame);
zuMat* EfctFrameGetLTM(EfctFrame* frame);
int EfctFrameUpdate(EfctFrame* frame);
void EfctFrameUpdateAllChild(EfctFrame* frame);
void EfctFrameUpdateObjects(EfctFrame* frame);
void EfctFrameSetIdentity(EfctFrame* frame);
void EfctFrameTranslate(EfctFrame* frame, const zuFVec* pos);
void EfctFrameTranslateWorldPos(EfctFrame* frame, const zuFVec* pos);
const zuFVec* EfctFrameRotateXYZ(EfctFrame* frame, const zuFVec* rot);

// Attach.
void EfctFrameAttachSkelton(EfctFrame* frame, SubCharacter* sc, int skNo);
void EfctFrameAttachSCPos(EfctFrame* frame, SubCharacter* sc);
void EfctFrameAttachSCLumberPos(EfctFrame* frame, SubCharacter* sc);
void EfctFrameAttachCameraRot(EfctFrame* frame);
void EfctFrameAttachSkeltonPos(EfctFrame* frame, SubCharacter* sc, int skNo);
void EfctFrameAttachSCMat(EfctFrame* frame, SubCharacter* sc);
void EfctFrameAttachSCMatToMe(EfctFrame* frame, SubCharacter* sc);
void EfctFrameAttachSlgRideSCMatToMe(EfctFrame* frame, SubCharacter* sc);
void EfctFrameDetachSCMatToMe(EfctFrame* frame);
void EfctFrameDetachSlgRideSCMatToMe(EfctFrame* frame);
void EfctFrameDetachSkelton(EfctFrame* frame);
zuSkelton* EfctFrameGetSkelton(EfctFrame* frame);

// Dirty counts.
void EfctFrameAddDirtyCount(EfctFrame* frame, int count);
void EfctFrameAddDirtyCountMain(EfctFrame* child, int count);
void EfctFrameDecDirtyCount(EfctFrame* frame, int count);
void EfctFrameDecDirtyCountMain(EfctFrame* child, int count);

// The frame work.
EfctFrameWork* EfctFrameWorkCreate();
void EfctFrameWorkDestroy();
EfctFrameWork* EfctFrameWorkGetFrameWork();
void EfctFrameWorkUpdate();
int EfctFrameWorkAddRootFrame(EfctFrame* frame);
int EfctFrameWorkDeleteRootFrame(EfctFrame* frame);
void EfctFrameWorkDecFrameNums();
void EfctFrameWorkInitRootFrameTable(EfctFrameWork* work);
void EfctFrameWorkDestroyRootFrameTable(EfctFrameWork* work);
void EfctFrameWorkUpdateRootFrameTable(EfctFrameWork* work);
int EfctFrameWorkAddToRootFrameTable(EfctFrameWork* work, EfctFrame* frame);
int EfctFrameWorkDeleteRootFrameTable(EfctFrameWork* work, EfctFrame* frame);
EfctFrameList* EfctFrameWorkGetFreeList(EfctFrameWork* work);
void EfctFrameWorkSetNextList(EfctFrameWork* work, EfctFrameList* slot);
