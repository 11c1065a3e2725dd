// Battle game work: the battle's part of the persistent game state. The
// campaign totals (money, skill points, learned unite attacks, clear-rank
// counts), the party prepared for the next battle, and the running battle's
// record (stage, field statuses, earnings, found items, statistics) live in
// the game-state block and its suspend copy; this module is their only
// writer. It also keeps the snapshot taken when placement ends, which retry
// and defeat restore.
#pragma once
#include "src/game/slg/sys/slg_savedata.h"
#include "zu/zu_types.h"

constexpr s64 SLG_GAMEWORK_POTCH_MAX = 99999999;
constexpr int SLG_GAMEWORK_GROUP_MAX = 16;
constexpr int SLG_GAMEWORK_STATUS_PARAM_MAX = 5;

// Setup flags of a prepared party slot.
enum {
    SLG_SETUP_FLAG_FORCE = 1,   // the stage puts it in the party
    SLG_SETUP_FLAG_PLACED = 2,  // has a position
    SLG_SETUP_FLAG_OUT = 4,     // left out of this battle
};

// The placement of the prepared party (not saved).
struct SLG_GAMEWORK {
    struct {
        SLGGRID_POS gpos;
        char dir;
        u_int flag;
    } Unit[SLG_GAMEWORK_SETUP_MAX];
};

void SlgGameWork_NewGameInit();
void SlgGameWork_Init();
void SlgGameWork_Quit();
// Stage reset: the running battle's record cleared except stage and map.
void SlgGameWork_DataInit();
void SlgGameWork_DataQuit();
void SlgGameWork_SaveStartData();
// Restores money, skill points and learned unite attacks from the snapshot
// and resets the stage.
void SlgGameWork_ReturnStartData();
// The records already live in the saved blocks: nothing to do.
void SlgGameWork_MakeSaveData();
void SlgGameWork_MakeSuspendData();
void SlgGameWork_LoadData();
void SlgGameWork_ResumeData();
SLG_GAMEDATA* GData_();
u64* SlgGameWork_GetUniteLearnFlagPointer();

// Stores the stage and resets the stage record.
void SlgGameWork_SetStageID(int stage_id);
int SlgGameWork_GetStageID();
void SlgGameWork_SetMapID(int map_id);
int SlgGameWork_GetMapID();

// The prepared party, slots 0..11 (others ignored; 0, or -1 for the facing).
// Character id of slot `index`: type 0 the main character, 1 its rider; 0
// for a slot left out.
int SlgGameWork_GetUnitCharaID(int index, int type);
void SlgGameWork_SetUnitCharaID(int index, int type, int chara_id);
// The slot holding `chara_id`, found or made; -1 when full (a forced member
// then takes the first slot that is not forced).
int SlgGameWork_AddUnitCharaID(int chara_id, int is_force_member);
void SlgGameWork_SetUnitPos(int index, const SLGGRID_POS* gpos);
void SlgGameWork_GetUnitPos(int index, SLGGRID_POS* dest_gpos);
void SlgGameWork_SetUnitDir(int index, int dir);
int SlgGameWork_GetUnitDir(int index);
void SlgSetUp_SetCharaFlag(int index, u_int flag, int onoff);
int SlgSetUp_CheckCharaFlag(int index, u_int flag);
void SlgGameWork_SetupDataStageInit();
void SlgGameWork_OptimizeCharaTable();
void SlgGameWork_UpdateCharaTable();

// Battle-field status bits and a parameter per bit 0..4.
void SlgGameWork_SetStatus(int status_type, int onoff);
int SlgGameWork_CheckStatus(int status_type);
int SlgGameWork_GetStatus(int status_type);
void SlgGameWork_SetStatusParam(int status_type, int param);
char SlgGameWork_GetStatusParam(int status_type);
void SlgGameWork_UpdateStatus_TurnEnd();

// Money and skill points: the adds clamp to 0..99,999,999, the sets do not.
int SlgGameWork_SetPotch(int potch);
int SlgGameWork_AddPotch(int potch);
int SlgGameWork_SubPotch(int potch);
int SlgGameWork_GetPotch();
int SlgGameWork_SetSkillPoint(int skill_point);
int SlgGameWork_AddSkillPoint(int skill_point);
int SlgGameWork_SubSkillPoint(int skill_point);
int SlgGameWork_GetSkillPoint();
void SlgGameWork_SetStagePotch(int potch);
void SlgGameWork_AddStagePotch(int potch);
int SlgGameWork_GetStagePotch();
void SlgGameWork_SetStageSkillPoint(int skill_point);
void SlgGameWork_AddStageSkillPoint(int skill_point);
int SlgGameWork_GetStageSkillPoint();
int SlgGameWork_GetStageBasePotch(int rank);
int SlgGameWork_GetStageBaseSkillPoint(int rank);

// Items found in this stage (10 kinds); the number added.
int SlgGameWork_AddStageItem(int item_id, int nums);
int SlgGameWork_GetStageItemStackNums();
int SlgGameWork_GetStageItemID(int no);
int SlgGameWork_GetStageItemNums(int no);

void SlgGameWork_SetGroupCreateFlag(int group_id);
int SlgGameWork_CheckGroupCreateFlag(int group_id);

// Statistics of the running stage.
void SlgGameWork_AddTurnTotalFriendDamage();
void SlgGameWork_AddTurnTotalEnemyDamage();
void SlgGameWork_AddTurnTotalRecover();
void SlgGameWork_AddGoodAtrTurn();
void SlgGameWork_AddTotalFriendDamage(int damage);
void SlgGameWork_AddTotalEnemyDamage(int damage);
void SlgGameWork_AddTotalRecover(int recover);
void SlgGameWork_AddTotalExp(int exp);
void SlgGameWork_AddTotalFriendNum(int num);
void SlgGameWork_AddTotalEnemyNum(int num);
void SlgGameWork_AddTotalEnemyLevel(int level);
void SlgGameWork_AddTotalAttackNum(int num);
int SlgGameWork_GetTotalFriendDamage();
int SlgGameWork_GetTotalEnemyDamage();
int SlgGameWork_GetTotalRecover();
int SlgGameWork_GetTotalExp();
int SlgGameWork_GetTotalFriendNum();
int SlgGameWork_GetTotalEnemyNum();
int SlgGameWork_GetTotalEnemyLevel();
int SlgGameWork_GetTotalAttackNum();
int SlgGameWork_GetGoodAtrTurn();
// Enemy levels over enemies counted; 1 when none was counted.
int SlgGameWork_GetAverageEnemyLevel();

void SlgGameWork_AddClearRankNum(int rank, int num);
int SlgGameWork_GetClearRankNum(int rank);

// Commits a won battle: clear rank, earnings and found items.
void SlgGameWork_UpdateGameData();
