// The unit model cache: 13 fixed 300-KiB buffers in the engine heap that
// hold the models of player and ally units, so that their many loads and
// frees during a battle do not fragment the heap; other units' models load
// anywhere. Slots are locked while a batch of loads is queued so that one
// load of the batch cannot evict another.
#pragma once
#include "zu/zu_types.h"

constexpr int SLGUNIT_MODEL_SLOT_NUM = 13;
constexpr int SLGUNIT_MODEL_BUFFER_SIZE = 307200;

struct MODEL_INFO {
    s8 used;
    s8 lock;
    s16 model_id;
    void* addres;     // this slot's buffer
    s32 sync_code;    // the load's sync marker, -1 none
};

struct SLGUNIT_MODELWORK {
    void* top_addres;   // the 13 buffers
    MODEL_INFO model[SLGUNIT_MODEL_SLOT_NUM];
};

// The cache; null while no battle runs.
extern SLGUNIT_MODELWORK* model_work;

void SlgUnit_ModelInit();
void SlgUnit_ModelQuit();
// 1 for the unit types whose models use the cache (player and ally).
int SlgUnit_IsAtLoadUnitType(int unit_type);

void SlgUnit_ModelLoad_Main(int unit_type, int battle_chara, int lock_flag);
void SlgUnit_ModelLoad(int battle_chara, int unused = 0);
void SlgUnit_ModelLoadFixAddress(int unit_type, int battle_chara);
void SlgUnit_ModelLoadFixAddressWithLock(int unit_type, int battle_chara);
void SlgUnit_ModelLoadAllPlayerUnit();
int SlgUnit_ModelLoadByStageGroup(int group_index);
void SlgUnit_ModelLoadAllPlayerUnitForResume();
void SlgUnit_ModelFreeAllPlayerUnit();

void SlgUnit_ModelFree(int unit, int chara_type);
void SlgUnit_ModelLock(int unit, int chara_type);
void SlgUnit_ModelUnLock(int unit, int chara_type);
void SlgUnit_ModelLockByModelID(int model_id);
void SlgUnit_ModelUnLockByModelID(int model_id);
void SlgUnit_ModelUnLockAll();

// Nonzero while the cached model of the character is still loading.
int SlgUnit_IsModelLoading(int chara_id);

// Kept for their callers; they do nothing.
void SlgUnit_SetModelFreeReserveMode(int onoff);
void SlgUnit_ExecReserveModelFree();
void SlgUnit_ModelDataSizeCheck(int model_id, int chara_type);
