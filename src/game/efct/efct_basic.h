// Effect instances and their tree. Every running effect is an instance whose
// header (`EfctHeader`) heads its type's work block; instances made from one
// description tree form a tree of the same shape. Creation, links,
// destruction, start, stop, restart, warp and position live here; the
// per-frame update and the script machine are in efct_script.
#pragma once
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctInitData;
struct gKeyControl;
struct SubCharacter;
struct EfctRenderPriority;

// The script machine's state; used alone by records that keep no frame.
struct EfctHeaderCore {
    u16 id;                   // effect type after mapping (0 to 65)
    u8 childNo;               // number among the parent's children, in order of addition
    u8 childNums;             // children linked under this instance
    u32 flg;                  // system and script flags (EFCT_FLG_*)
    u32 statusFlg;            // status flags (EFCT_STATUS_*)
    float time;               // seconds since start or restart
    float waitTime;           // length of the wait in progress
    float waitTimer;          // time waited so far
    float realTime;           // length of the current step (0 while paused)
    u8 currentInstNo;         // index of the current instruction
    s8 currentInstIndexNo;    // script entry running; -1 set directly
    u8 step;                  // free for instruction handlers
    u8 count;                 // free for instruction handlers (loop counts)
    u8 returnInstNo;          // loop start saved by the loop-start instruction
    s8 returnInstIndexNo;
    u8 testFlg;               // bit 0 forces depth testing on, bit 1 off
    u8 tmp;
    EfctTag* currentTag;      // instruction to execute; null: no script
    EfctTag* currentTagTable; // first instruction of the running script
    EfctTag* returnTag;       // first instruction of the loop body
};

struct EfctHeader {
    EfctHeaderCore core;
    char name[32];
    EfctFrame* frame;                 // places the instance: frameBody or a frame given
    EfctFrame frameBody;
    EfctHeader* magicControl;         // magic control owning the tree, or null
    EfctHeader* parent;
    EfctHeader* child;                // first child; siblings through next
    EfctHeader* next;
    zuFVec vel, acc;
    float m;
    float alpha;
    float moveTime;
    u8 currentInitDataNo;
    u8 efctSdIndexNo;
    u8 efctSdIndex[6];
    EfctInitData* initData;
    void* currentInitData;            // type init data in use
    gKeyControl* posKey;
    zuFVec currentRot;
    gKeyControl* rotKey;
    gKeyControl* scaleKey;
    SubCharacter* checkSC;            // draw only while this character is displayed
    zuFVec oldPos;                    // world position at the last update
    EfctHeader* preUpdate;            // the control work's list of top-level effects
    EfctHeader* nextUpdate;
    float cameraZ;                    // view depth for the depth sort
    EfctHeader* nextPriority;         // priority-sorted drawing chain
    EfctHeader* topPriority;
    void* charaPreRender;             // scene-character draw hooks
    void* charaPostRender;
    EfctRenderPriority* renderPriority;
    void* preShadowRender;            // nodes in the special render lists
    void* preCharactersRender;
    void* afterSeaRender;
    void* after3DRender;
    EfctHeader** headerP;             // the owner's pointer, cleared on self-destruction
    zuMat tmpMat;                     // world matrix saved by a warp preparation
    short targetGridNo;
    short sourceGridNo;
};

// Engine heap that all live effect instances may hold: every block taken for
// one, by any module, at its creation or later, is charged before it is
// taken (EfctControlWorkHeapOpen), and a node whose creation cannot have its
// blocks is refused with its subtree, however the tree multiplies nodes
// (copies per target, copies of copies, children started by scripts). Half
// the 24 MiB heap: one particle work holds at most about 9.5 MB.
constexpr u32 EFCT_INSTANCE_HEAP_MAX = 12u << 20;

// Bits of EfctHeaderCore::flg the machine uses; all others are free for
// scripts and types.
enum : u32 {
    EFCT_FLG_BATTLE_MODE = 0x800,
    EFCT_FLG_WAIT = 0x10000,
    EFCT_FLG_VISIBLE = 0x20000,
    EFCT_FLG_START = 0x40000,
    EFCT_FLG_INST = 0x80000,
    EFCT_FLG_FOLLOW_VEL = 0x100000,
    EFCT_FLG_KEEP_OFFSET = 0x400000,   // keeps the local offset when attached to a character
    EFCT_FLG_GO_NEXT = 0x2000000,     // the go-next handshake bit
    EFCT_FLG_LOOP = 0x4000000,
    EFCT_FLG_LOOP_COUNT = 0x8000000,  // a counted loop's counter runs
    EFCT_FLG_WARP = 0x10000000,
    EFCT_FLG_RENDER_HOOK = 0x20000000,
    EFCT_FLG_KEEP = 0x40000000,
    EFCT_FLG_NO_ZSORT = 0x40000000,   // drawn at view depth 0
    EFCT_FLG_END = 0x80000000,        // set by the script's end-flag instruction
};

// Bits of EfctHeaderCore::statusFlg.
enum : u32 {
    EFCT_STATUS_OWN_FRAME = 0x1,
    EFCT_STATUS_MOVE = 0x2,
    EFCT_STATUS_ROTATE = 0x4,
    EFCT_STATUS_SCALE = 0x8,
    EFCT_STATUS_INST_CHOSEN = 0x10,
    EFCT_STATUS_AUTO_DESTROY = 0x20,
    EFCT_STATUS_VEL_MOVE = 0x40,
    EFCT_STATUS_SCALE2 = 0x80,
    EFCT_STATUS_HIDE = 0x200,
    EFCT_STATUS_DISABLE = 0x400,
    EFCT_STATUS_CHILD_PENDING = 0x1000,
    EFCT_STATUS_DESTROY_RECURSIVE = 0x2000,
    EFCT_STATUS_STOP_ALL_CHILD = 0x8000,
    EFCT_STATUS_PAUSE = 0x10000,
};

// Clears the header (alpha 1), gives it its own root frame unless one is
// given, and key controllers for each nonzero flag. Null for null.
EfctHeader* EfctHeaderInit(EfctHeader* header, EfctFrame* frame, int posKey, int rotKey, int scaleKey);
// Gives back what the initialisation made (its own frame, its keys): for a
// creation refused after it, and for the destruction.
void EfctHeaderClear(EfctHeader* header);

// Creation from a description tree; the new root, or null.
EfctHeader* EfctBasicCreate(EfctInitData* initData);
EfctHeader* EfctBasicForceCreate(EfctInitData* initData);
EfctHeader* EfctBasicCreateWithoutRegist(EfctInitData* initData);
EfctHeader* EfctBasicForceCreateWithoutRegist(EfctInitData* initData);
EfctHeader* EfctBasicCreateMain(EfctInitData* initData, EfctHeader* magicControl, int forceCreate);
// Incremental creation: one generation under one node per call.
EfctHeader* EfctBasicCreateOnlyMySelf(EfctInitData* initData, EfctHeader* magicControl, int forceCreate);
EfctHeader* EfctBasicCreateChild(EfctHeader* header, EfctHeader* magicControl, int forceCreate);
int EfctBasicCreateRecursiveMain(EfctHeader* header, int forceCreate);
// 0 until the tree in *slot is complete; then it is registered and 1 returned.
int EfctBasicCreateRecursive(EfctHeader** slot, EfctInitData* initData);

// Links.
EfctHeader* EfctBasicAddChild(EfctHeader* header, EfctHeader* child);
EfctHeader* EfctBasicAddChildCore(EfctHeader* header, EfctHeader* child);
EfctHeader* EfctBasicDecChild(EfctHeader* header, EfctHeader* child);
EfctHeader* EfctBasicDetachTree(EfctHeader* header);
EfctHeader* EfctBasicGetParent(EfctHeader* header);
// The no-th child from the head of the list; null past childNums or disabled.
EfctHeader* EfctBasicGetChildByNo(EfctHeader* header, int no);
EfctHeader* EfctBasicGetChildByInitData(EfctHeader* header, EfctInitData* initData);
int EfctBasicGetBrotherNums(EfctHeader* header);
EfctHeader* EfctBasicGetBrother(EfctHeader* header, int no);

// Destruction: null once the instance is gone, the header while it is not.
EfctHeader* EfctBasicDestroyMain(EfctHeader* header, int allChild, int initDataDestroy, int atOnce);
EfctHeader* EfctBasicDestroy(EfctHeader* header, int allChild, int initDataDestroy);
EfctHeader* EfctBasicDestroyRecursive(EfctHeader* header, int allChild, int initDataDestroy);
EfctHeader* EfctBasicDestroyRecursive2(EfctHeader* header, int allChild, int initDataDestroy, int times);
EfctHeader* EfctBasicDestroyAllChild(EfctHeader* thisEfct, int initDataDestroy, int atOnce);

// Control.
EfctHeader* EfctBasicStart(EfctHeader* header);
EfctHeader* EfctBasicStop(EfctHeader* header);
EfctHeader* EfctBasicStopMain(EfctHeader* header);
EfctHeader* EfctBasicStopAllChild(EfctHeader* header);
EfctHeader* EfctBasicRestart(EfctHeader* header);
EfctHeader* EfctBasicRestartOnly(EfctHeader* header);
EfctHeader* EfctBasicRestartMain(EfctHeader* header);
EfctHeader* EfctBasicPrepareWarp(EfctHeader* header);
EfctHeader* EfctBasicPrepareWarpMain(EfctHeader* header);
EfctHeader* EfctBasicWarp(EfctHeader* header);
EfctHeader* EfctBasicWarpMain(EfctHeader* header);

// Position: 1 on success, 0 for a null header or vector.
int EfctBasicSetLocalPos(EfctHeader* header, const zuFVec* pos);
int EfctBasicSetWorldPos(EfctHeader* header, const zuFVec* pos);
int EfctBasicGetWorldPos(EfctHeader* header, zuFVec* pos);
int EfctBasicGetLocalPos(EfctHeader* header, zuFVec* pos);

// Turns the instance to rot (radians) over time seconds, at once for 0.
int EfctBasicRotateByTime(EfctHeader* header, const zuFVec* rot, float time);
// 1 for the types based on the magic control.
int EfctCheckMagicControlType(int id);
// Nonzero while the punishing attack is to do no damage (a game flag).
int EfctCheckPunishNoDamage();


