// Effect control work: the one record of the effect runtime. It registers
// the effect types, keeps the list of live top-level effect trees, and runs
// the three per-frame entry points: early update (before the game's main
// step), update (after it, also while the world is paused) and draw.
#pragma once
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_edit.h"
#include "src/game/efct/efct_script.h"
#include "src/nr/nr_tree.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct EfctRenderPriority;
struct SubCharacter;

// The operations of one effect type, in slot order; any slot may be null.
struct EfctBasicFunc {
    EfctHeader* (*createFunc)(void* initData);
    int (*updateFunc)(EfctHeader* header, float realTime);
    int (*renderFunc)(EfctHeader* header);
    int (*preDestroyFunc)(EfctHeader* header, int atOnce);
    int (*destroyFunc)(EfctHeader* header);
    int (*startFunc)(EfctHeader* header);
    int (*stopFunc)(EfctHeader* header);
    int (*restartFunc)(EfctHeader* header);
    void* (*initDataUnserializeFunc)(void* initData, int allocFlg);
    const EfctFunc* funcTable;   // type instructions, ids 0x8000 and above
    int (*initDataSetFunc)(EfctHeader* header, int no);
    int (*warpFunc)(EfctHeader* header);
    int (*initDataInvalidCheckFunc)(void* initData);
    int funcTableNums;           // entries of funcTable; ids beyond it are skipped
};

constexpr int EFCT_KIND_NUMS = 66;
// Ids from this one on are a second numbering of the same types.
constexpr int EFCT_ID_SECOND = 2047;
constexpr int EFCT_HEADER_MAX = 128;
constexpr int EFCT_EARLY_UPDATE_MAX = 12;
constexpr int EFCT_CONTROL_BUFFER_SIZE = 0x40000;

// Control flags.
enum : u32 {
    EFCT_CONTROL_UPDATE = 0x1,
    EFCT_CONTROL_RENDER = 0x2,
    EFCT_CONTROL_CAMERA = 0x4,
    EFCT_CONTROL_NO_BATTLE_FLG = 0x20,
    EFCT_CONTROL_FORCE_TEST = 0x80,
    EFCT_CONTROL_SLG = 0x100,
    EFCT_CONTROL_FOOT_PRINT = 0x200,
    EFCT_CONTROL_MAGIC_RUNNING = 0x400,   // held by the running-magic slots
    EFCT_CONTROL_EVENT = 0x800,
    EFCT_CONTROL_CAMERA_DISABLE = 0x2000,   // the scripts' camera instructions do nothing
    EFCT_CONTROL_NO_VIBRATION = 0x10000,    // effect requests leave the controller alone
    EFCT_CONTROL_SWING = 0x20000,
    EFCT_CONTROL_PIP_CAMERA = 0x100000,
    EFCT_CONTROL_CAMERA_LOCK = 0x200000,
    EFCT_CONTROL_SLG_EFCT_INIT = 0x2000000,
    EFCT_CONTROL_SLG_EFCT_UPDATE = 0x4000000,
    EFCT_CONTROL_FORCE_CREATE = 0x80000000,
};
constexpr u32 EFCT_CONTROL_FLG_DEFAULT = 27;

typedef void (*EfctControlWorkEarlyUpdateFunc)(void* work);

struct EfctControlWorkEarlyUpdateData {
    EfctControlWorkEarlyUpdateData* next;
    void* work;
    EfctControlWorkEarlyUpdateFunc func;
    int workFree;   // nonzero: work (EfctControlWorkAlloc) is freed after the call
};

struct EfctControlWork;
typedef void (*EfctControlWorkDestroyFunc)(EfctControlWork* work, void* data);

struct EfctControlWork {
    u32 flg;
    u32 efctNums;            // registered top-level effects
    u32 instanceHeap;        // engine heap the live instances' charged blocks take
    u32 instanceHeapReported;  // a refusal was reported while over the budget
    u32 count;               // updates since creation
    u8 alphaTest, alphaTMode, alpha, alphaFailMode, destAlpha, destAlphaMode, zTest, zTestMode, zTestOnOff;
    s8 currentUnisonAttackLevel;
    u8 pad[2];
    u8 zWrite, alphaBlend;
    u8 controlDataNums, enchantNums;
    u32 cameraEnableCount;
    u64 testTag[2];
    int renderPriorityNums;
    float groundY;           // reset to 0 at the start of every update
    float cameraUnder;
    float time;              // unscaled frame times since creation
    const EfctBasicFunc* efctFuncTable[EFCT_KIND_NUMS];
    EfctHeader* efctHeaderListTop;
    EfctHeader* efctHeaderListBottom;
    EfctRenderPriority* renderPriorityTop;
    EfctRenderPriority* zRenderPriorityTop;
    EfctHeader* swordImageWork;
    EfctHeader* statusEfctWork;
    EfctHeader* auraEfctWork;
    EfctHeader* bashiMarkWork;
    EfctHeader* enchantWork[12];
    EfctHeader* addEfctWork;
    void* charaSpecificEfctWork;
    EfctPartsInstData* efctInstData[128];
    const char* prefix[EFCT_KIND_NUMS];
    EfctControlWorkDestroyFunc destroyCB;
    void* destroyWork;
    void* charaEffectWork;
    int earlyUpdateNums;
    EfctControlWorkEarlyUpdateData earlyUpdate[EFCT_EARLY_UPDATE_MAX];
    EfctControlWorkEarlyUpdateData* topEarlyUpdate;   // the last queued
    float timeScale;
    EfctInitDataList* initDataList[EFCT_INIT_DATA_LIST_NUMS];
    EfctInitDataList* initDataListLast[EFCT_INIT_DATA_LIST_NUMS];
    int epmIDTable[EFCT_KIND_NUMS];
    EfctFlagData* eptFlagDataTable[EFCT_KIND_NUMS];
    int bufferUsedSize;
    EfctPartsInstData* efctBasicInstData;
    u8* buffer;
    u8* bufferLast;
    EfctControlData magicEfctControlDataTable[EFCT_CONTROL_DATA_NUMS];
    EfctDataList texDataListTop, animDataListTop, modelDataListTop, motionDataListTop, eventDataListTop,
        boneDataListTop;
    EfctCapTexWork capTexWork;
    NRTreeType zSortTree;   // depth sort of the level being drawn
};

EfctControlWork* EfctControlWorkCreate();
void EfctControlWorkDestroy();
EfctControlWork* EfctControlWorkGetWork();
// The heap of effect instances, at their creation or later. While a heap
// scope is open (Open and Close pair up; scopes nest, the outermost names
// the reports), every block any module takes is charged to the live
// instances' budget (EFCT_INSTANCE_HEAP_MAX) before it is taken, by what it
// takes (its header and rounding included), and is answered null past it
// (one report until an instance is destroyed, EfctControlWorkHeapRoomBack)
// or when the heap cannot give it; freeing a block so charged gives it back.
// Creation, the updates, draws, starts and stops of instances, their queued
// early updates and the calls that add parts to a live instance open one.
void EfctControlWorkHeapOpen(const char* who);
void EfctControlWorkHeapClose();
// A block in a scope of its own: the effects' own blocks are charged
// wherever they are taken. A pointer that is no live block is ignored.
void* EfctControlWorkAlloc(int bytes, const char* who);
void* EfctControlWorkCalloc(int number, int size, const char* who);
void EfctControlWorkFree(void* ptr);
void EfctControlWorkHeapRoomBack();

void EfctControlWorkEarlyUpdate();
void EfctControlWorkUpdate();
void EfctControlWorkRender();
void EfctControlWorkRenderMain(EfctControlWork* work);
void EfctDebugMenu();

// The registry. Set takes ids below 66 only; Get maps the second numbering.
const EfctBasicFunc* EfctControlWorkSetFuncTable(int id, const EfctBasicFunc* table);
const EfctBasicFunc* EfctControlWorkGetFuncTable(int id);
void EfctControlWorkSetFilePrefix(int id, const char* prefix);
const char* EfctControlWorkGetFilePrefix(int id);
// The type id with the second numbering mapped; ids past the registry stay
// as they are (and find no operations).
int EfctControlWorkMapID(int id);

// The list of top-level effects.
int EfctControlWorkSetEfct(EfctHeader* header);
void EfctControlWorkDeleteEfct(EfctHeader* header);
u32 EfctControlWorkGetCount();
void EfctControlWorkCleanUpAutoDestroyEfct();

void EfctControlWorkSetFlg(u32 bits, int on);
u32 EfctControlWorkCheckFlg(u32 bits);
int EfctControlWorkAddEarlyUpdate(EfctControlWorkEarlyUpdateFunc func, void* work, int workFree);
void EfctControlWorkEarlyUpdateDataClear(EfctControlWork* work, EfctControlWorkEarlyUpdateData* entry);
void EfctBasicControlWorkSetDestroyCallBack(EfctControlWorkDestroyFunc func, void* work);
void EfctControlWorkSetTimeScale(float scale);
float EfctControlWorkGetTime();
float EfctControlWorkGetGroundY();

// Clip matrices made at each draw, widened for the particle renderers.
zuMat* EfctClipMat();
zuMat24* EfctClipMat24();

// Descriptions of the instructions (editor support).
void EfctControlWorkSetInstData(int id, EfctPartsInstData* data);
EfctPartsInstData* EfctControlWorkGetInstData(int id);
void EfctControlWorkSetBasicInstData(EfctPartsInstData* data);
EfctPartsInstData* EfctControlWorkGetBasicInstData();

// The serialization buffer.
void EfctControlWorkInitBuffer();
void EfctControlWorkFreeBuffer();
void* EfctControlWorkGetBuffer(int size);
void* EfctControlWorkGetMaxBuffer();
int EfctControlWorkGetBufferSize();
void EfctControlWorkClearBuffer();

void EfctRoutineSet(int value);
int EfctRoutine();

// Starts the effects bound to a motion of a character (none yet).
void EfctControlWorkStartSlgCharaSpecificEfct(int index, int motion);
// Character-specific effect slots of scene characters (none yet: -1).
int EfctControlWorkAddSlgCharaSpecificEfct(SubCharacter* scp);
void EfctControlWorkSlgCharaSpecificEfctDelEfct(int index);
// The slot of a character follows the motion an event plays on it (none yet).
void EfctControlWorkSlgCharaSpecificEfctSetEventMotion(SubCharacter* scp, void* motion);
// Destroy the battle's character-specific effect work, or the effect
// system's own, and clear the control work's pointer.
void EfctControlWorkDestroySlgCharaSpecificEfct();
void EfctControlWorkDestroyCharaSpecificEfct();
// Advances the valid slots of the effect system's character-specific effect
// work; once a frame from the effect update.
void EfctCharaSpecificEfctWorkUpdate(void* work, float realTime);
// Starts special effect `id` of a slot; 1 once it has ended (nothing runs yet: 1).
void EfctControlWorkStartCharaSPEfctByDirectID(int index, int id);
int EfctControlWorkCheckCharaSPEfctEndByDirectID(int index, int id);

// Weapon trails of scene characters, by the slot a character is registered
// in. Attack types: 0 normal attack, 1 counter, 2 direct.
enum EfctSwordImageAType {
    EFCT_SWORD_IMAGE_DUMMY = -1,
    EFCT_SWORD_IMAGE_NORMAL_ATTACK = 0,
    EFCT_SWORD_IMAGE_COUNTER = 1,
    EFCT_SWORD_IMAGE_DIRECT = 2,
};
void EfctControlWorkInitSwordImage();
// The character's slot, or -1.
int EfctControlWorkAddCharaSwordImage(void* scp);
int EfctControlWorkStartSwordImage(int no, EfctSwordImageAType attackType);
int EfctControlWorkStartArrow(int no, zuFVec* targetPos, EfctSwordImageAType attackType, float time);
int EfctControlWorkFadeOutSwordImage(int no);
int EfctControlWorkDelSwordImage(int no);
int EfctControlWorkDestroySwordImage();

// Counts enable (nonzero) and disable (0) requests for the effect camera.
void EfctControlWorkEnableEfctCamera(int mode);
// Drops every request and switches the effect camera off.
void EfctControlWorkDisableEfctCamera();
// Status marks, hit marks, add effects and auras of scene characters,
// through the work of that kind registered with the control work; without
// one the adds give -1 and the rest do nothing.
int EfctControlWorkStartStatusEfct(SubCharacter* scp, int statusType);
int EfctControlWorkStopStatusEfct(SubCharacter* scp, int statusType);
int EfctControlWorkRestartAllStatusEfct();
int EfctControlWorkStopAllStatusEfct();
int EfctControlWorkGetStatusEfctNoBySCP(SubCharacter* scp);
int EfctControlWorkStartBashiMark(int siNo, int armsNo, const zuFVec* pos, const zuFVec* vec, int critical);
int EfctControlWorkAddAddEfct(int charaType, int charaID, SubCharacter* scp, const zuFVec* pos, int addEfctType);
int EfctControlWorkAddEfctStartAnim(int no, int mode);
int EfctControlWorkAddEfctDelEfctBySubCharacter(SubCharacter* scp);
int EfctControlWorkAddAuraEfct(SubCharacter* scp, int auraEfctType);
int EfctControlWorkAuraEfctStartAnim(int no);
int EfctControlWorkAuraEfctDelEfctBySubCharacter(SubCharacter* scp);
// Creates and registers the character-effect holder (once), or destroys and
// unregisters it.
void EfctControlWorkInitCharaEffect();
void EfctControlWorkDestroyCharaEffect();
// The battle camera's watch list of the running-magic slots.
void EfctBasicCameraBCamWatchAddUnitChara(int ecdID, int side, int no);
void EfctBasicCameraBCamWatchDelUnitChara(int ecdID, int side, int no);
// 1 on the ship-deck maps.
int EfctBasicCameraCheckShipRukei();
// Enchant works of the casters; the work's number, or -1.
struct EfctControlData;
int EfctControlWorkStartEnchant(int enchantType, int magicID, SubCharacter* subChara, EfctControlData* ecd, int charaNo);
int EfctControlWorkWaitEnchantTerminateTiming(int no);
void EfctControlWorkEnchantEmblemStart(int no);
int EfctControlWorkWaitEmblemEnd(int no);
int EfctControlWorkWaitEnchantEnd(int no);
int EfctControlWorkEndEnchant(int no);
void EfctControlWorkClearAllEnchant();
// Draw hooks on a scene character: renderFunc(renderWork) before (pre) or
// after (post) the character draws; the hook's handle, null for a null
// character.
void* EfctSetCharaPreRender(SubCharacter* scp, int (*renderFunc)(EfctHeader*), EfctHeader* renderWork, int modelDrawPost);
void* EfctSetCharaPostRender(SubCharacter* scp, int (*renderFunc)(EfctHeader*), EfctHeader* renderWork, int modelDrawPost);
void EfctClearCharaPreRender(void* work);
void EfctClearCharaPostRender(void* work);
