// Running-magic slots: four slots that carry one spell or other loaded
// effect each through loading, enchant, creation, running, unlocking and
// destruction. They live in the control work and are stepped by its update.
#pragma once
#include "zu/zu_types.h"

// Forward declarations are enough here because a slot holds only pointers to these two types; code
// that reads through initData or efctHeader needs their full definitions.
struct EfctHeader;
struct EfctInitData;

// The enum is s8, the same type as the slot's efctType field, so either value is stored without a
// conversion.
enum : s8 { EFCT_CONTROL_DATA_MAGIC = 0, EFCT_CONTROL_DATA_NO_MAGIC = 1 };

// Values for the slot's status field. The enum is u8 but the field is a plain char; 127 is the
// largest value a signed char holds, so END stays positive when it is read back as an int. A new
// status must stay at or below 127 too.
enum : u8 {
    EFCT_MAGIC_STATUS_NOTHING = 0,
    EFCT_MAGIC_STATUS_START = 1,
    EFCT_MAGIC_STATUS_ENCHANT_WAIT = 2,
    EFCT_MAGIC_STATUS_PREPARE_MAGIC0 = 3,
    EFCT_MAGIC_STATUS_PREPARE_MAGIC1 = 4,
    EFCT_MAGIC_STATUS_RUN = 5,
    EFCT_MAGIC_STATUS_UNLOCK = 6,
    EFCT_MAGIC_STATUS_LOCK_END = 7,
    EFCT_MAGIC_STATUS_TERMINATE = 8,
    EFCT_MAGIC_STATUS_TERMINATE1 = 9,
    EFCT_MAGIC_STATUS_MAGIC_DATA_FREE = 10,
    EFCT_MAGIC_STATUS_TERMINATE3 = 11,
    EFCT_MAGIC_STATUS_END_WAIT = 12,
    EFCT_MAGIC_STATUS_END = 127,
};
// Values for loadStatus, kept apart from the main status: 10 means SET here but MAGIC_DATA_FREE
// there, so a number from one set must not be passed to the other's setter.
enum : u8 {
    EFCT_MAGIC_LOAD_STATUS_NOTHING = 0,
    EFCT_MAGIC_LOAD_STATUS_SET = 10,
    EFCT_MAGIC_LOAD_STATUS_WAIT = 20,
    EFCT_MAGIC_LOAD_STATUS_SD_WAIT = 30,
    EFCT_MAGIC_LOAD_STATUS_END = 127,
};
// Values for enchantStatus, a third separate set. The same numbers recur with other meanings, for
// example 30 is TERMINATE here and SD_WAIT for loading.
enum : u8 {
    EFCT_MAGIC_ENCHANT_STATUS_NOTHING = 0,
    EFCT_MAGIC_ENCHANT_STATUS_START = 10,
    EFCT_MAGIC_ENCHANT_STATUS_WAIT = 20,
    EFCT_MAGIC_ENCHANT_STATUS_TERMINATE = 30,
    EFCT_MAGIC_ENCHANT_STATUS_TERMINATE_END_WAIT = 31,
    EFCT_MAGIC_ENCHANT_STATUS_MAGIC_START = 40,
    EFCT_MAGIC_ENCHANT_STATUS_END_WAIT = 50,
    EFCT_MAGIC_ENCHANT_STATUS_END_REQUEST = 51,
    EFCT_MAGIC_ENCHANT_STATUS_END = 127,
};
// Values for seDataStatus. WAIT and END share their numbers with the load status, but they go in a
// field of their own.
enum : u8 { EFCT_SE_SYNC_STATUS_NOTHING = 0, EFCT_SE_SYNC_STATUS_WAIT = 20, EFCT_SE_SYNC_STATUS_END = 127 };

// Slot flags.
enum : u8 { EFCT_CONTROL_DATA_ALL_LOOK = 0x1, EFCT_CONTROL_DATA_MAGIC_END = 0x2 };
// Per-character flags, casters first then targets.
enum : u8 {
    // Single bits, so one charaStatusFlg byte can hold several at once: an unlocked character that
    // is also ready has 0x1 | 0x4 = 0x5.
    EFCT_CHARA_STATUS_UNLOCKED = 0x1,
    EFCT_CHARA_STATUS_LOOK = 0x2,
    EFCT_CHARA_STATUS_READY = 0x4,
    EFCT_CHARA_STATUS_TIMING = 0x8,
};

// Valid slot numbers are 0 to 3.
constexpr int EFCT_CONTROL_DATA_NUMS = 4;

// One slot. Both IDs use -1 as their empty value, so zero-filling the struct does not make it
// free: it would read as effect 0 with sync ID 0.
struct EfctControlData {
    s8 efctType;
    char fakeLoad;
    char ecdID;
    char count;
    // A short, while the adders take the ID as an int: only -32768 to 32767 fit, and -1 is taken
    // by the free mark.
    short efctID;     // -1: free
    // The adders take the sync ID as a u32. 0xFFFFFFFF narrowed to a short is -1, the none value,
    // and anything above 32767 does not fit.
    short syncID;     // -1: none
    EfctInitData* initData;
    EfctHeader* efctHeader;
    char flag;
    char enchantStatus, enchantID, loadDemand, status, loadStatus;
    char sourceNums, targetNums;
    char commonBoneIDNums;
    char dataLoaded, dataFreed;
    char seDataStatus;
    u8 cameraType;
    // Fills the run of single bytes that starts at flag up to 16 bytes, 13 used and 3 spare, so
    // the u16 table that follows starts on an even offset.
    char cPad[3];
    // Room for four bone IDs; commonBoneIDNums must not exceed 4.
    u16 commonBoneID[4];
    // The caster arrays have 12 entries each, which caps sourceNums at 12.
    char chantUnitNo[12];
    char enchantWorkNo[12];
    char motionCounter[12];
    // One flag byte per character, casters first and then targets. With 2 casters, target 1 has
    // byte 2 + 1 = 3. Casters and targets together must not exceed 16.
    char charaStatusFlg[16];
    char otherSourceNums, otherTargetNums;
    char otherBUnitNo[16];
};

// Adding: the slot number, or -1 when all four are in use.
int EfctBasicControlWorkAddMagicControlData(int efctID, int cameraType, u32 syncID, int sourceNums, int targetNums);
// Takes the casters' unit numbers and the load demand directly, and has neither a camera type nor
// a sync ID.
int EfctBasicControlWorkAddFakeLoadMagicControlData(int efctID, int loadDemand, int sourceNums,
                                                    const char* chantUnitNo, int targetNums);
// For effects that are not magic: no casters, targets or camera type are passed.
int EfctBasicControlWorkAddNoMagicControlData(int efctID, u32 syncID);
void EfctBasicControlWorkControlDataStartLoad(int controlNo);
void EfctBasicControlWorkDelControlData(int controlNo);
// Works on the slot itself, whereas the function above takes a slot number. A free slot is one
// whose efctID is -1.
void EfctControlDataSetFree(EfctControlData* ecd);
int EfctControlDataCheckFree(const EfctControlData* ecd);

// Per slot number: numbers outside 0 to 3 give 0, -1 or nothing.
EfctControlData* EfctBasicControlWorkGetControlData(int controlNo);
// -1 is also what a free slot holds, so a caller cannot read it as proof of a bad slot number.
int EfctBasicControlWorkGetControlDataEfctID(int controlNo);
int EfctBasicControlWorkGetControlDataSyncID(int controlNo);
int EfctBasicControlWorkGetControlDataTargetNums(int controlNo);
int EfctBasicControlWorkGetControlDataSourceNums(int controlNo);
int EfctBasicControlWorkGetControlDataTargetID(int controlNo, int targetNo);
int EfctBasicControlWorkGetControlDataSourceID(int controlNo, int sourceNo);
void EfctBasicControlWorkSetControlDataEHeader(int controlNo, EfctHeader* header);
EfctHeader* EfctBasicControlWorkGetControlDataEHeader(int controlNo);
// The status is passed as an int but kept in a char; use the EFCT_MAGIC_STATUS values, not those
// of the load or enchant sets.
void EfctBasicControlWorkSetControlDataStatus(int controlNo, int status);
int EfctBasicControlWorkGetControlDataStatus(int controlNo);
void EfctBasicControlWorkSetControlDataEnchantStatus(int controlNo, int status);
int EfctBasicControlWorkGetControlDataEnchantStatus(int controlNo);
int EfctBasicControlWorkGetControlDataLoadStatus(int controlNo);
int EfctBasicControlWorkGetControlDataSeDataStatus(int controlNo);
void EfctBasicControlWorkSetControlDataEnableMagicEnd(int controlNo);
// The flags arrive as a u32, but the slot's flag field is one char, so only the low 8 bits can be
// kept. The slot flags in use are 0x1 and 0x2.
void EfctBasicControlWorkSetControlDataMagicFlg(int controlNo, u32 flg, int mode);
EfctInitData* EfctBasicControlWorkGetEfctInitDataByControlData(int controlNo);
// The slot has room for 4 bone IDs, so a longer table cannot be kept whole.
void EfctBasicControlWorkMagicControlDataSetBones(int controlNo, const u16* boneTable, int boneTableNums);

// Per slot.
void EfctControlDataSetFlag(EfctControlData* ecd, int flg, int mode);
int EfctControlDataCheckFlag(const EfctControlData* ecd, int flg);
int EfctControlDataGetEcdID(const EfctControlData* ecd);
int EfctControlDataGetMagicID(const EfctControlData* ecd);
EfctHeader* EfctControlDataGetEfctHeader(const EfctControlData* ecd);
void EfctControlDataSetECDID(EfctControlData* ecd, int no);
void EfctControlDataSetLoadStatus(EfctControlData* ecd, int status);
int EfctControlDataGetLoadStatus(const EfctControlData* ecd);
void EfctControlDataSetStatus(EfctControlData* ecd, int status);
void EfctControlDataSetEnchantStatus(EfctControlData* ecd, int status);
int EfctControlDataGetEnchantStatus(const EfctControlData* ecd);
void EfctControlDataSetSeDataStatus(EfctControlData* ecd, int status);
int EfctControlDataGetSeDataStatus(const EfctControlData* ecd);
// side 0 casters, 1 targets.
int EfctControlDataCheckCharaStatusFlg(const EfctControlData* ecd, int side, int charaNo, int flg);
// Takes the EFCT_CHARA_STATUS bits, not the slot flags: 0x2 is LOOK here but MAGIC_END on the
// slot.
void EfctControlDataSetCharaStatusFlg(EfctControlData* ecd, int side, int charaNo, int flg, int mode);

// Watching by the battle camera.
void EfctControlDataLookStart(EfctControlData* ecd, int side, int no);
void EfctControlDataLookEnd(EfctControlData* ecd, int side, int no);
int EfctControlDataCheckLook(const EfctControlData* ecd, int side, int no);
void EfctControlDataAllTargetLookStart(EfctControlData* ecd);
void EfctControlDataAllTargetLookEnd(EfctControlData* ecd);
void EfctControlDataAllLookEnd(EfctControlData* ecd);

// Unlocking of targets.
int EfctControlDataTargetBtlCharaUnlock(EfctControlData* ecd, int no);
int EfctControlDataCheckTargetBtlCharaUnlocked(const EfctControlData* ecd, int no);
int EfctControlDataAllTargetBtlCharaUnlock(EfctControlData* ecd);

// The slot's effect.
void EfctControlDataAttachMagicEfctData(EfctControlData* ecd);
void EfctControlDataCreateMagicEfct1(EfctControlData* ecd);
void EfctControlDataCreateMagicEfct2(EfctControlData* ecd);
// 1 once the effect is gone; 0 while a gradual destruction goes on.
int EfctControlDataDestroyEfct(EfctControlData* ecd, int force);
// Concerns the slot's data, apart from the effect itself. The call above may need several frames,
// so a caller that frees the data must first have seen it return 1.
void EfctControlDataDestroyEfctData(EfctControlData* ecd);
EfctInitData* EfctControlDataGetEfctInitData(EfctControlData* ecd);
int EfctControlDataCheckSpecialType(const EfctControlData* ecd);

// Enchant of the casters.
void EfctControlDataStartEnchant(EfctControlData* ecd);
int EfctControlDataWaitEnchantTerminateTiming(EfctControlData* ecd);
void EfctControlDataTerminateEnchant(EfctControlData* ecd);
int EfctControlDataWaitTerminateEnchantEnd(EfctControlData* ecd);
int EfctControlDataWaitEnchantEnd(EfctControlData* ecd);
int EfctControlDataEndEnchant(EfctControlData* ecd);
int EfctControlDataMAttackMotionStart(EfctControlData* ecd, int no);
int EfctControlDataCulcEnchantStartTiming(EfctControlData* ecd, int charaNo);
int EfctControlDataCheckMagicEndEnable(EfctControlData* ecd, int charaNo);

void EfctControlDataStartMagicCamera(EfctControlData* ecd);
void EfctControlDataEndMagicCamera(EfctControlData* ecd);

// One frame of the slot; its status.
int EfctControlDataUpdate(EfctControlData* ecd);
// The control work's part: number the slots and free them; step every used
// slot, slot 0 first; destroy every slot's effect and data.
void EfctControlWorkInitAllMagic();
void EfctControlWorkUpdateAllMagic();
void EfctControlWorkDestroyAllMagic();
