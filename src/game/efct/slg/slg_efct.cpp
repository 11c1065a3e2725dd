/*
 * Switches the battle's effect systems on and off as a group and gives the battle plain entry
 * points for rune emblems, rune-cast screen effects, death effects and event effects. Emblem data
 * is attached on first use and kept by rune id until the emblem is cleared. Death effects are
 * picked here but run in the character's slot of the character-specific effects. Event effects are
 * addressed by the index their start returns; their table is either the common one or the one
 * selected beforehand.
 */
#include "src/game/efct/slg/slg_efct.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_effect.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int SLG_MAGIC_ENCHANT_NUMS = 60;

// Emblem data by rune id.
constexpr int slgMagicEnchantDarIDTable[SLG_MAGIC_ENCHANT_NUMS] = {
    53468, 53468, 53468, 53476, 53476, 53474, 53474, 53472, 53472, 53478,   // 0-9
    53478, 7824,  53468, 58574, 53468, 58574, 58574, 58574, 58574, 58574,   // 10-19
    58574, 58574, 58574, 58574, 58574, 58574, 53468, 53476, 53474, 53478,   // 20-29
    53472, 58574, 58574, 58574, 58574, 58574, 58574, 58574, 58574, 58574,   // 30-39
    58574, 58574, 58574, 58574, 58574, 58574, 58574, 58574, 58574, 58574,   // 40-49
    58574, 58574, 58574, 58574, 58574, 54927, 38964, 58574, 47066, 7824,    // 50-59
};
// Null means not attached, and a failed attach leaves it null so that the next request tries
// again. The cache goes by rune id, not by archive entry: ids 0 and 1 both use 53468 but attach
// and detach it separately.
EfctInitData* slgMagicEnchantInitDataTable[SLG_MAGIC_ENCHANT_NUMS];

// Holds the table number that SlgEventEfctStartEfct passes on, not the id of an effect; it is 0
// until SlgEventEfctSetCommonEfctID sets it.
struct slgEventEfctWork {
    int currentCommonEfctID;
};
slgEventEfctWork eventEfctWork;

// Scene-character ids that have no death effect.
constexpr u32 noDeadEfctCharaModelID[] = {0};

bool valid_emblem(int emblemID) { return emblemID >= 0 && emblemID < SLG_MAGIC_ENCHANT_NUMS; }

// The common table of events and the table of the running event.
constexpr int SLG_EVENT_COMMON_TABLE = 1;

// Looks up archive entry and flags by table and effect id, creates an event icon or a plain effect
// from them, then starts it. The returned index is what the stop, position and character calls
// take.
int start_event_effect(int table, int efctID, bool honourKeep) {
    const int darID = SlgCommonEfctHeaderGetDarID(table, efctID);
    const u32 flg = SlgCommonEfctHeaderGetFlag(table, efctID);
    zulibc::printf("%s eventEfctWork.currentCommonEfctID:%d efctID:%d\n", __func__, table, efctID);
    zulibc::printf("%s flag:%x\n", __func__, flg);
    int index;
    if (flg & SLG_COMMON_EFCT_FLG_EVENT_ICON) {
        index = SlgCommonEfctControlWorkCreateEventIconEfct(darID);
    } else {
        // Auto-destroy is 0 only when honourKeep is true and the entry has the KEEP flag; starts
        // from the common table pass false and so get 1 whatever the flag says.
        const int autoDestroy = honourKeep ? ((flg & SLG_COMMON_EFCT_FLG_KEEP) ? 0 : 1) : 1;
        index = SlgCommonEfctControlWorkCreateEfctByDarID(darID, autoDestroy);
    }
    SlgCommonEfctControlWorkStartEfct(index);
    zulibc::printf("indexNo:%d\n", index);
    return index;
}

// The darkening of a rune cast by battle map.
float rune_bg_alpha(int mapID) {
    switch (mapID) {
    case 317:
    case 326:
    case 327:
    case 330: return 0.7f;
    case 324:
    case 331:
    case 336:
    case 337:
    case 338:
    case 340:
    case 343: return 0.8f;
    default: return 0.6f;
    }
}

}  // namespace

void SlgEfctInit() {
    SlgGridStatusEfctInit();
    EfctControlWorkInitCharaEffect();
    EfctCharaEffectWarpPrepare();
    EfctControlWorkInitSlgCharaSpecificEfct();
    SlgStatusEfctWorkInit();
    EfctControlWorkSetFlg(EFCT_CONTROL_SLG_EFCT_INIT | EFCT_CONTROL_SLG_EFCT_UPDATE, 1);
    SlgCommonEfctControlWorkInit();
    EfctFilterSystemGlareInit();
}

void SlgEfctClear() {
    SlgGridStatusEfctClear();
    EfctCharaEffectWarpClear();
    EfctControlWorkDestroyCharaEffect();
    EfctControlWorkDestroySlgCharaSpecificEfct();
    SlgStatuEfctWorkClear();
    EfctControlWorkSetFlg(EFCT_CONTROL_SLG_EFCT_INIT | EFCT_CONTROL_SLG_EFCT_UPDATE, 0);
    SlgCommonEfctControlWorkClear();
    EfctFilterSystemGlareClear();
}

void SlgEfctUpdate(float) { SlgCommonEfctControlWorkUpdate(); }

EfctInitData* SlgMagicEnchantGetInitData(int emblemID) {
    if (!valid_emblem(emblemID)) return nullptr;
    EfctInitData*& cached = slgMagicEnchantInitDataTable[emblemID];
    if (!cached) cached = EfctLoadingDataHeaderAttachAllData(slgMagicEnchantDarIDTable[emblemID]);
    return cached;
}

// The cache entry is nulled after the detach, so a second call does nothing and one attach is
// released once.
void SlgMagicEnchantClearInitData(int emblemID) {
    if (!valid_emblem(emblemID)) return;
    EfctInitData*& cached = slgMagicEnchantInitDataTable[emblemID];
    if (cached && slgMagicEnchantDarIDTable[emblemID]) {
        EfctLoadingDataHeaderDetachAllData(slgMagicEnchantDarIDTable[emblemID]);
        cached = nullptr;
    }
}

// Returns 1 when there is nothing left to do, which includes a null header and missing data, so a
// caller has to look at *header to see whether the emblem exists. 0 asks for another call.
int SlgMagicEnchantEfctCreate(EfctHeader** header, int emblemID, void* sc, int atOnece) {
    if (!header) return 1;
    EfctInitData* initData = SlgMagicEnchantGetInitData(emblemID);
    if (!initData) {
        *header = nullptr;
        return 1;
    }
    int result = 1;
    if (atOnece) {
        *header = EfctBasicCreate(initData);
    } else {
        result = EfctBasicCreateRecursive(header, initData);
        if (!result) return 0;
    }
    if (*header) {
        EMCAddSourceChara(*header, static_cast<SubCharacter*>(sc));
        EfctBasicStartInst(*header);
    }
    return result;
}

// The data is released only once the header is null, because the emblem was created from it. In
// the step-by-step case the caller passes the returned header back in until null comes out;
// passing null just releases the data.
EfctHeader* SlgMagicEnchantEfctClear(EfctHeader* header, int emblemID, int atOnece) {
    if (header) header = atOnece ? (EfctBasicDestroy(header, 1, 0), nullptr) : EfctBasicDestroyRecursive(header, 1, 0);
    if (!header) SlgMagicEnchantClearInitData(emblemID);
    return header;
}

// Map 324, for example, gets a black filter with alpha 0.8, an unlisted map 0.6. SlgRuneEndEfcts
// undoes the two steps in reverse order.
void SlgRuneStartEfcts() {
    EfctFilterSystemGlareStart(1.0f);
    EfctBGFilterSet(0.0f, 0.0f, 0.0f, rune_bg_alpha(SlgGameWork_GetMapID()), 1.0f);
}

void SlgRuneEndEfcts() {
    EfctBGFilterReset(1.0f);
    EfctFilterSystemGlareEnd(1.0f);
}

// A character that SlgAccess_CheckDeadChara does not report as dead gets the defection effect; the
// exclusion list and the choice by size apply only to the dead.
int SlgDeadEfctCheckExist(SubCharacter* sc) {
    if (!sc) return 0;
    if (!SlgAccess_CheckDeadChara(sc)) return EfctGetSlgDefectionEfct();
    for (u32 id : noDeadEfctCharaModelID)
        if (sc->id == id) return 0;
    return EfctGetSlgDeadEfct(SlgData_GetSizeType(static_cast<int>(sc->chara_id)));
}

void SlgDeadEfctStart(SubCharacter* sc) {
    const int darID = SlgDeadEfctCheckExist(sc);
    EfctControlWorkStartDeadEfct(EfctControlWorkGetSlgCharaSpecificEfctIDBySC(sc), darID);
}

int SlgDeadEfctCheckEnd(SubCharacter* sc) {
    return EfctControlWorkCheckCharaSPEfctEndByDirectID(EfctControlWorkGetSlgCharaSpecificEfctIDBySC(sc),
                                                        SLG_CHARA_SP_EFCT_DOWN);
}

void SlgEventEfctSetCommonEfctID(int commonEfctID) { eventEfctWork.currentCommonEfctID = commonEfctID; }
int SlgEventEfctStartEfct(int efctID) { return start_event_effect(eventEfctWork.currentCommonEfctID, efctID, true); }
int SlgEventCommonEfctStartEfct(int efctID) { return start_event_effect(SLG_EVENT_COMMON_TABLE, efctID, false); }
void SlgEventEfctStopEfct(int indexNo) { SlgCommonEfctControlWorkStopEfct(indexNo, 0); }
void SlgEventEfctClearEfct(int indexNo) { SlgCommonEfctControlWorkStopEfct(indexNo, 1); }
int SlgEventEfctCheckFree(int indexNo) { return SlgCommonEfctControlWorkCheckFree(indexNo); }
void SlgEventEfctSetWorldPos(int indexNo, const zuFVec* pos) { SlgCommonEfctControlWorkSetWorldPos(indexNo, pos); }
void SlgEventEfctSetRotate(int indexNo, const zuFVec* grad) { SlgCommonEfctControlWorkSetEfctRotate(indexNo, grad); }
void SlgEventEfctSetSourceChara(int indexNo, SubCharacter* sc) { SlgCommonEfctControlWorkSetSourceChara(indexNo, sc); }
void SlgEventEfctSetTargetChara(int indexNo, SubCharacter* sc) { SlgCommonEfctControlWorkSetTargetChara(indexNo, sc); }
// Goes by index over the whole range, so effects created without auto-destroy are removed too.
void SlgEventEfctClearEfctAll() {
    for (int i = 0; i < SLG_COMMON_EFCT_NUMS; i++) SlgCommonEfctControlWorkStopEfct(i, 1);
}
