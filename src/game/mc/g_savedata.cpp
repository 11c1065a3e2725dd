/*
 * Gives typed access to the parts of the save image inside the card file buffer. Each getter asks
 * for the image anew and returns a pointer into it, so writes change the buffer itself and nothing
 * is to be freed. Without an image they return null.
 */
#include "src/game/mc/g_savedata.h"

#include "src/game/mc/g_mc_data.h"
#include "zu/libc/zu_libc.h"

GSavedataType_* GSavedataGet() { return static_cast<GSavedataType_*>(GMcDataGetSavedata()); }

namespace {

// Takes a member pointer so that the null test is written once; forming a member's address from a
// null image would give a bad pointer that is not null.
template <class T>
T* block(T GSavedataType_::*field) {
    GSavedataType_* p = GSavedataGet();
    return p ? &(p->*field) : nullptr;
}

}  // namespace

GSystemData_* GSavedataGetSystemData() { return block(&GSavedataType_::system); }

GCharaData_* GSavedataGetCharaData(int chara_id_) {
    GSavedataType_* p_save_data = GSavedataGet();
    // Valid ids run from 0 to G_SAVEDATA_CHARA_NUM - 1. A missing image and a bad id are both
    // logged and give null.
    if (!p_save_data || chara_id_ < 0 || chara_id_ >= G_SAVEDATA_CHARA_NUM) {
        zulibc::printf("ERROR in %s: chara_id_ = %d,p_save_data = 0x%p\n", "GSavedataGetCharaData", chara_id_,
                       static_cast<void*>(p_save_data));
        return nullptr;
    }
    return &p_save_data->chara.chara[chara_id_];
}

GCharaPartyData_* GSavedataGetCharaPartyData() {
    GSavedataCharaType_* c = block(&GSavedataType_::chara);
    return c ? &c->party : nullptr;
}
GItemObjectData_* GSavedataGetItemObject() {
    GSavedataItemType_* i = block(&GSavedataType_::item);
    return i ? &i->obj : nullptr;
}
GItemSackData_* GSavedataGetItemSack() {
    GSavedataItemType_* i = block(&GSavedataType_::item);
    return i ? &i->sack : nullptr;
}
GFlagData_* GSavedataGetFlagData() { return block(&GSavedataType_::flag); }
GEtcData_* GSavedataGetEtcData() { return block(&GSavedataType_::etc); }
ShopSaveData* GSavedataGetShopData() { return block(&GSavedataType_::shop); }
GSaveV1Data_* GSavedataGetV1Data() { return block(&GSavedataType_::v1); }
GSaveV2Data_* GSavedataGetV2Data() { return block(&GSavedataType_::v2); }
GSaveV4Data_* GSavedataGetV4Data() { return block(&GSavedataType_::v4); }
GSaveV6Data_* GSavedataGetV6Data() { return block(&GSavedataType_::v6); }
GFlagDataEX* GSavedataGetV6FlagData() {
    GSaveV6Data_* v6 = GSavedataGetV6Data();
    return v6 ? &v6->flag_ex : nullptr;
}
