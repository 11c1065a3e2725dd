/*
 * Keeps the models of player and ally units in a fixed row of equal buffers cut from one block, so
 * that units sharing a model share a slot. A request turns a character id into a model id, then
 * reuses the slot holding it, takes an unused one, or evicts an unlocked one. Other unit types and
 * oversized models bypass the slots. The bulk loaders lock what they load, so later loads in the
 * same pass cannot evict it. SlgUnit_ModelInit has to run first; without it the slot functions do
 * nothing and loads go outside the cache.
 */
#include "src/game/slg/slg_unit_model.h"

#include <cstring>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "zu/sys/zu_memory.h"

// Null while there is no cache, which the functions here test before touching a slot.
SLGUNIT_MODELWORK* model_work;

namespace {

constexpr int PARTY_NUM = 12;
constexpr int STAGE_GROUP_NUM = 16;
constexpr int CHARA_TYPE_MOUNT = 1;
constexpr int SYNC_PRI = 2;

// The used test matters: a freed slot keeps its old model_id, and a freshly zeroed one holds 0.
MODEL_INFO* SlotHolding(int model_id) {
    if (!model_work) return nullptr;
    for (MODEL_INFO& m : model_work->model)
        if (m.used && m.model_id == model_id) return &m;
    return nullptr;
}

void SetLock(int model_id, int lock) {
    if (!model_work) return;
    for (MODEL_INFO& m : model_work->model)
        if (m.used && m.model_id == model_id) m.lock = static_cast<s8>(lock);
}

int SlotModel(int unit, int chara_type) {
    return SlgData_GetModelIDNow(SlgUnit_GetCharaID(unit, chara_type));
}

// The caller must have emptied the slot and checked the size, since the load goes straight to the
// slot's fixed address.
void LoadIntoSlot(MODEL_INFO* m, int model, int lock_flag) {
    gSlgModelLoad(model, m->addres);
    m->lock = static_cast<s8>(lock_flag);
    m->model_id = static_cast<s16>(model);
    m->used = 1;
}

// Loads, locked, the models of a stage group's unit records of the cache's
// types: allies only, or players and allies.
void LoadStageGroup(int stage, int group, bool players_too) {
    const int n = SlgStage_GetGroupUnitNums(stage, group);
    for (int i = 0; i < n; i++) {
        const STAGE_UNIT_DATA* u = SlgStage_GetUnitData(stage, group, i);
        if (!u || !u->chara_id) continue;
        const int type = static_cast<s8>(u->unit_type);
        if (type == SLGUNIT_TYPE_ALLY || (players_too && type == SLGUNIT_TYPE_PLAYER))
            SlgUnit_ModelLoad_Main(type, u->chara_id, 1);
    }
}

}  // namespace

int SlgUnit_IsAtLoadUnitType(int unit_type) {
    return unit_type == SLGUNIT_TYPE_PLAYER || unit_type == SLGUNIT_TYPE_ALLY ? 1 : 0;
}

// Finds a home for the character's model and starts its load. A model already in a slot is not
// loaded again, but its lock is overwritten: a request with lock_flag 0 unlocks a slot locked
// earlier.
void SlgUnit_ModelLoad_Main(int unit_type, int battle_chara, int lock_flag) {
    const int model = SlgData_GetModelIDNow(battle_chara);
    if (model < 1) return;
    // A file larger than a slot would run into the next slot's buffer: such
    // a model is loaded anywhere, as for a unit outside the cache.
    if (!model_work || !SlgUnit_IsAtLoadUnitType(unit_type) ||
        gSlgModelGetDataSize(model) > SLGUNIT_MODEL_BUFFER_SIZE) {
        // No slot records this load, so SlgUnit_IsModelLoading cannot follow it.
        gSlgModelLoad(model, nullptr);
        return;
    }
    MODEL_INFO* m = SlotHolding(model);
    if (m) {
        m->lock = static_cast<s8>(lock_flag);
    } else {
        for (MODEL_INFO& f : model_work->model)
            if (!f.used) {
                m = &f;
                break;
            }
        if (!m) {
            // A model loaded also for another use (counted more than once)
            // lives in this buffer: loading over it would destroy it.
            for (MODEL_INFO& f : model_work->model)
                if (!f.lock && gSlgModelGetLoadCount(f.model_id) <= 1) {
                    m = &f;
                    // The old model has to go before its buffer is filled again.
                    gSlgModelFree(f.model_id);
                    break;
                }
        }
        if (!m) return;   // every slot locked or shared: the unit's creation waits
        LoadIntoSlot(m, model, lock_flag);
    }
    // Renewed even when the slot already held the model, so a later poll follows the latest
    // request.
    m->sync_code = gDataLoadSyncSet(SYNC_PRI);
}

// The enemy type is not a cached one, so this load always goes outside the slots.
void SlgUnit_ModelLoad(int battle_chara, int) { SlgUnit_ModelLoad_Main(SLGUNIT_TYPE_ENEMY, battle_chara, 0); }

void SlgUnit_ModelLoadFixAddress(int unit_type, int battle_chara) {
    SlgUnit_ModelLoad_Main(unit_type, battle_chara, 0);
}

void SlgUnit_ModelLoadFixAddressWithLock(int unit_type, int battle_chara) {
    SlgUnit_ModelLoad_Main(unit_type, battle_chara, 1);
}

void SlgUnit_ModelLoadAllPlayerUnit() {
    if (!model_work) return;
    for (int i = 0; i < PARTY_NUM; i++)
        if (const int chara = SlgGameWork_GetUnitCharaID(i, 0))
            SlgUnit_ModelLoad_Main(SLGUNIT_TYPE_PLAYER, chara, 1);
    const int stage = SlgGameWork_GetStageID();
    for (int g = 0; g < STAGE_GROUP_NUM; g++) LoadStageGroup(stage, g, false);
    // Clears the lock of every used slot, including locks set before this call.
    SlgUnit_ModelUnLockAll();
}

// Unlike the whole-party load, this leaves its slots locked; the caller must unlock them before
// they can be evicted. A sync code is returned even when the stage id is not positive and nothing
// was loaded.
int SlgUnit_ModelLoadByStageGroup(int group_index) {
    const int stage = SlgGameWork_GetStageID();
    if (stage > 0) LoadStageGroup(stage, group_index, true);
    return gDataLoadSyncSet(0);
}

void SlgUnit_ModelLoadAllPlayerUnitForResume() {
    if (!model_work) return;
    const SlgUnitSaveData* save = SlgSavedataGetUnit();
    for (const SLGUNIT_SAVEDATA& r : save->unit_data)
        if (r.unit_index >= 0 && r.chara_id[0] && SlgUnit_IsAtLoadUnitType(r.unit_type))
            SlgUnit_ModelLoad_Main(r.unit_type, r.chara_id[0], 1);
    SlgUnit_ModelUnLockAll();
}

// Empties the slots whatever their locks, giving back each counted load of a model until
// gSlgModelFree returns nonzero.
void SlgUnit_ModelFreeAllPlayerUnit() {
    if (!model_work) return;
    for (MODEL_INFO& m : model_work->model) {
        if (!m.used) continue;
        // Bounded by the loads counted, so a table gone meanwhile cannot hang it.
        for (int n = gSlgModelGetLoadCount(m.model_id); n > 0 && !gSlgModelFree(m.model_id); n--) {
        }
        m.used = 0;
    }
}

// With the cache present, mounts and models held in a slot are left loaded, so a slot's model can
// serve the next unit that needs it. Without the cache the model is freed whatever the type.
void SlgUnit_ModelFree(int unit, int chara_type) {
    const int model = SlotModel(unit, chara_type);
    if (model_work && (chara_type == CHARA_TYPE_MOUNT || SlotHolding(model))) return;
    gSlgModelFree(model);
}

void SlgUnit_ModelLock(int unit, int chara_type) { SetLock(SlotModel(unit, chara_type), 1); }
void SlgUnit_ModelUnLock(int unit, int chara_type) { SetLock(SlotModel(unit, chara_type), 0); }
void SlgUnit_ModelLockByModelID(int model_id) { SetLock(model_id, 1); }
void SlgUnit_ModelUnLockByModelID(int model_id) { SetLock(model_id, 0); }

void SlgUnit_ModelUnLockAll() {
    if (!model_work) return;
    for (MODEL_INFO& m : model_work->model)
        if (m.used) m.lock = 0;
}

// A 0 may also mean that no slot holds the model, so it does not prove the model is loaded.
int SlgUnit_IsModelLoading(int chara_id) {
    if (!model_work) return 0;
    const int model = SlgData_GetModelIDNow(chara_id);
    if (model < 1) return 0;
    const MODEL_INFO* m = SlotHolding(model);
    if (!m || m->sync_code < 0) return 0;
    return gDataLoadSync(m->sync_code);
}

void SlgUnit_ModelInit() {
    if (model_work) SlgUnit_ModelQuit();
    model_work = static_cast<SLGUNIT_MODELWORK*>(zuMalloc(sizeof(SLGUNIT_MODELWORK)));
    std::memset(static_cast<void*>(model_work), 0, sizeof *model_work);
    model_work->top_addres = zuMalloc(SLGUNIT_MODEL_SLOT_NUM * SLGUNIT_MODEL_BUFFER_SIZE);
    for (int i = 0; i < SLGUNIT_MODEL_SLOT_NUM; i++) {
        // Slot i starts i buffer sizes into the block: slot 0 at its beginning, slot 2 after two
        // full buffers.
        model_work->model[i].addres = static_cast<u8*>(model_work->top_addres) + i * SLGUNIT_MODEL_BUFFER_SIZE;
        // Zero would pass as a real code in SlgUnit_IsModelLoading, which rejects only negative
        // ones.
        model_work->model[i].sync_code = -1;
    }
}

// The order matters: models live inside the block, so they are freed and gDataFreeExecSync is run
// before the block itself is released.
void SlgUnit_ModelQuit() {
    if (!model_work) return;
    SlgUnit_ModelFreeAllPlayerUnit();
    gDataFreeExecSync();
    zuFree(model_work->top_addres);
    zuFree(model_work);
    model_work = nullptr;
}

void SlgUnit_SetModelFreeReserveMode(int) {}
void SlgUnit_ExecReserveModelFree() {}
void SlgUnit_ModelDataSizeCheck(int, int) {}
