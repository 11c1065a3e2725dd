// The battle characters' own effects: for every battle unit's scene
// character a slot of up to nine effects taken from the character's effect
// record, started and stopped with its motions, kept in step with its
// visibility and animation pause, and its death effect.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"

struct EfctHeader;
struct EfctInitData;

constexpr int SLG_CHARA_SP_EFCT_SLOT_NUMS = 79;
constexpr int SLG_CHARA_SP_EFCT_TYPE_NUMS = 9;
constexpr int SLG_CHARA_SP_EFCT_BASHI_NUMS = 3;

// Effect types of a slot.
enum {
    SLG_CHARA_SP_EFCT_NORMAL = 0,
    SLG_CHARA_SP_EFCT_GUARD = 1,
    SLG_CHARA_SP_EFCT_DAMAGE = 2,
    SLG_CHARA_SP_EFCT_DOWN = 3,   // also the death effect
    SLG_CHARA_SP_EFCT_SPECIAL = 4,
    SLG_CHARA_SP_EFCT_EXTRA1 = 5,
    SLG_CHARA_SP_EFCT_EXTRA2 = 6,
    SLG_CHARA_SP_EFCT_EXTRA3 = 7,
    SLG_CHARA_SP_EFCT_EXTRA4 = 8,
};

// Flags of one effect in the record.
enum : u32 {
    SLG_CSE_FLG_NO_RESTART = 1,      // a start while it exists leaves it alone
    SLG_CSE_FLG_STOP_NORMAL = 2,     // its start stops the normal effect
    SLG_CSE_FLG_STOPPED_BY_NORMAL = 4,
    SLG_CSE_FLG_STOP_OTHERS = 8,     // normal: stops those with flag 4; others: stops all others
    SLG_CSE_FLG_EVENT_STOP = 16,     // stopped when an event gives the character a motion
    SLG_CSE_FLG_NO_VISIBILITY = 32,  // not tied to the character's visibility
    SLG_CSE_FLG_DEAD_CHILDREN = 64,  // down: a death stops only the normal effect's children
    SLG_CSE_FLG_END_BY_CHILDREN = 128,
};

// Slot flags.
enum : int {
    SLG_CSE_SLOT_NORMAL_STOPPED = 2,
    SLG_CSE_SLOT_PAUSED = 4,
};

// A character's effect record as stored (96 bytes, int32 fields).
struct SlgCharaSpecificEfctInitData {
    s32 normalEfctDarID;
    s32 guardEfctDarID;
    s32 damageEfctDarID;
    s32 downEfctDarID;
    s32 specialEfctDarID;
    s32 bashiEfctDarID[3];
    s32 extraEfctDarID[4];
    s32 normalEfctFlg;
    s32 guardEfctFlg;
    s32 damageEfctFlg;
    s32 downEfctFlg;
    s32 specialEfctFlg;
    s32 bashiEfctFlg[3];
    s32 extraEfctFlg[4];
};
static_assert(sizeof(SlgCharaSpecificEfctInitData) == 96);

struct SlgCharaSpecificEfct {
    int eUnitID;     // battle character id
    int flg;         // SLG_CSE_SLOT_*
    SubCharacter* scp;   // null: the slot is free
    int deadEfctDarID;   // death data attached from outside, 0 none
    // The record, copied out of its archive entry; null when the character
    // has none.
    const SlgCharaSpecificEfctInitData* initDataHeader;
    SlgCharaSpecificEfctInitData initDataCopy;
    EfctInitData* initData[SLG_CHARA_SP_EFCT_TYPE_NUMS];
    EfctHeader* efctWork[SLG_CHARA_SP_EFCT_TYPE_NUMS];
    EfctInitData* bashiInitData[SLG_CHARA_SP_EFCT_BASHI_NUMS];
};

struct SlgCharaSpecificEfctWork {
    int flg;
    int charaSpecificEfctNums;
    SlgCharaSpecificEfct charaSpecificEfct[SLG_CHARA_SP_EFCT_SLOT_NUMS];
};

// Creates the work and hands it to the control work (battle effect start).
void EfctControlWorkInitSlgCharaSpecificEfct();
// The slot of a scene character, -1 when it has none.
int EfctControlWorkGetSlgCharaSpecificEfctIDBySC(SubCharacter* scp);
// Starts the death effect of a slot with the given data (0: none beyond the
// character's own).
void EfctControlWorkStartDeadEfct(int id, int darID);
SlgCharaSpecificEfctWork* EfctControlWorkGetSlgCharaSpecificEfctWork();

// The archive entry of a battle character's effect record, borrowed from a
// character of the same model when it has none of its own; 0 without.
int SlgCharaSpecificEfctDataGetInitDataDarID(int charaID);
// The effect type a battle motion starts for a character, -1 for none.
int slgCharaSpecificEfctSlgMotionToEfctMotion(int slgMotionID, int charaID);

// Advances the effects of every slot in use of the battle's
// character-specific effect work; once a frame from the effect update.
void SlgCharaSpecificEfctWorkUpdate(void* work, float realTime);

// Archive entry of a monster's own hit-mark effect (kind 0 normal, 1
// critical); 0 when it has none.
int SlgCharaSpecificEfctDataGetBashiEfctDarID(int charaID, int kind);

// A table of grid-cell status effects that nothing starts.
void SlgGridStatusEfctInit();
void SlgGridStatusEfctClear();

struct EfctProgramPartsWork;
// The transformation cross-fade of a battle character: program-parts kind 24.
int SlgChangeFishManEfctCreate(EfctProgramPartsWork* work);
int SlgChangeFishManEfctUpdate(EfctProgramPartsWork* work, float realTime);
int SlgChangeFishManEfctDestroy(EfctProgramPartsWork* work);
int SlgChangeFishManEfctStart(EfctProgramPartsWork* work);
