#include "src/game/mc/g_savedata.h"

#include "src/game/mc/g_mc_data.h"
#include "zu/libc/zu_libc.h"

GSavedataType_* GSavedataGet() { return static_cast<GSavedataType_*>(GMcDataGetSavedata()); }

GSystemData_* GSavedataGetSystemData() { return &GSavedataGet()->system; }

GCharaData_* GSavedataGetCharaData(int chara_id_) {
    GSavedataType_* p_save_data = GSavedataGet();
    if (chara_id_ < 0 || chara_id_ >= G_SAVEDATA_CHARA_NUM) {
        zulibc::printf("ERROR in %s: chara_id_ = %d,p_save_data = 0x%p\n", "GSavedataGetCharaData", chara_id_,
                       static_cast<void*>(p_save_data));
        return nullptr;
    }
    return &p_save_data->chara[chara_id_];
}

// Filled in with the save image's other blocks: the event layer keeps no
// timer in it until then.
void* GSavedataGetV4Data() { return nullptr; }

int gCharaGetFaceTexID(int, int) { return -1; }
