// Rune execution: one magic being executed (a rune, an item, a support
// command or a unite attack), its targets decided in advance, the battle task
// that plays it from the chant to the end of its effect, the reactions the
// effect's script asks for, and the usability checks asked before a magic is
// offered.
#pragma once
#include <array>

#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_task.h"
#include "src/map3d/m3_sc.h"

struct EfctHeader;
struct EfctInitData;

constexpr int SLG_RUNE_WORK_MAX = 2;
constexpr int SLG_RUNE_SOURCE_MAX = 4;
constexpr int SLG_RUNE_TARGET_MAX = 47;
constexpr int SLG_RUNE_EFCTDATA_NUM = 221;
// Seconds an effect is waited for in each wait step before the task goes on.
constexpr float SLG_RUNE_FORCE_TIME = 120.0f;
constexpr int SLG_RUNE_TASK_PRI = 12288;
constexpr int SLG_RUNE_VOICE_TASK_PRI = 4096;

// Flag bits of the effect's flags word.
constexpr u32 SLG_RUNE_EFCT_FLG_RELEASE = 0x1;      // the script released the characters
constexpr u32 SLG_RUNE_EFCT_FLG_ACTIVE = 0x80000;   // the script is running

// Target flags of SlgRune_AddTarget.
enum {
    SLG_RUNE_TFLAG_ATTRIBUTE = 1,
    SLG_RUNE_TFLAG_FIRST = 2,
    SLG_RUNE_TFLAG_RANDOM = 4,
    SLG_RUNE_TFLAG_REPEAT = 8,
};

struct SLG_RUNE_VOICE {
    int block_no;      // voice transfer block 0 to 4, or -1
    short force_flag;  // 1: a caster's voice the effect asked for
    short voice_type;
};

struct SLG_RUNE_EFCTDATA {
    int magic_id;
    int data_id;   // 0: the magic has no effect
    int edh_id;
};

struct SLG_RUNE_WORK {
    char be;
    char index;
    char magic_type;
    short magic_id;
    short rune_id;
    short load_flag;
    short unite_id;
    char dir;
    EfctInitData* efct_init_data;
    EfctHeader* efct_header;
    SubCharacter* scp;
    int unit_index;
    SLGTASK* chant_task[SLG_RUNE_SOURCE_MAX];
    int sync_code;
    SLGGRID_POS base_gpos;
    SLGGRID_POS move_gpos;
    SlgMagicResult game_result;
    short source_index[SLG_RUNE_SOURCE_MAX];
    SlgMagicResult source_result[SLG_RUNE_SOURCE_MAX];
    short source_crune[SLG_RUNE_SOURCE_MAX];
    int source_nums;
    SlgMagicResult target_result[SLG_RUNE_TARGET_MAX];
    short target_index[SLG_RUNE_TARGET_MAX];
    // Cell numbers pass 127 on a large map, so they are kept as ints.
    int target_posno[SLG_RUNE_TARGET_MAX];
    int target_nums;
    SLG_RUNE_VOICE svoice_work[SLG_RUNE_SOURCE_MAX];
    SLG_RUNE_VOICE tvoice_work[SLG_RUNE_TARGET_MAX];
    SLGGRID_POS* gpos;
    int gpos_nums;
    const SLG_RUNE_EFCTDATA* efct_data;
    char target_atr[2];
    SLGTASK* attack_task;
    float force_timer;
    short steal_counter;
};

struct SLG_RUNE_LOCAL_WORK {
    SLG_RUNE_WORK work[SLG_RUNE_WORK_MAX];
};

// The compiled effect data table, one row per magic id.
extern const std::array<SLG_RUNE_EFCTDATA, SLG_RUNE_EFCTDATA_NUM> efct_data;

void SlgRune_Init();
void SlgRune_Quit();
int SlgRune_IsTaskRunning();
// The work in use of that number, null otherwise.
SLG_RUNE_WORK* SlgRune_GetWork(int work_index);

// Starting a magic.
SLG_RUNE_WORK* SlgRune_SetStartInfo(int rune_id, int magic_id, int unit_index, const SLGGRID_POS* base_gpos,
                                    int dir);
int SlgRune_TaskStart(void* data);
void SlgRune_AddTarget(SLG_RUNE_WORK* work, int magic_id, int source_index, const SLGGRID_POS* gpos,
                       int target_flag);
int SlgRune_CheckTargetChara(int magic_id, int source_index, int target_index, const SLGGRID_POS* target_gpos);
int SlgRune_CheckTargetGrid(int magic_id, const SLGGRID_POS* gpos, int target_flag);
int SlgRune_GetGoThroughPos(SLG_RUNE_WORK* work, int magic_id, int unit_index, const SLGGRID_POS* magic_gpos);
int SlgRune_GetBlastOffPos(SLG_RUNE_WORK* work, int magic_id, int unit_index, const SLGGRID_POS* base_gpos,
                           int dir);
int SlgRune_GetUseMagicAfterPos(int unit_index, int magic_id, const SLGGRID_POS* source_gpos,
                                const SLGGRID_POS* target_gpos, SLGGRID_POS* after_gpos);

// Other services.
int SlgRune_CheckMagicEfctFlg(void* data, u32 flg);
int SlgRune_GetMgcVoiceWaitFrame(int unit_index);
void SlgRune_OtherUnitDisp(SLG_RUNE_WORK* work, int onoff);

// Reactions the effect callbacks reach; each does nothing (0) unless
// `work_index` names a work in use.
void SlgRune_StartDamage(int work_index, SubCharacter* scp);
void SlgRune_StartRecover(int work_index, SubCharacter* scp);
void SlgRune_EndRecover(int work_index, SubCharacter* scp);
void SlgRune_SetTargetDamageNums(int work_index, int nums);
void SlgRune_ChangeStatus(int work_index, SubCharacter* scp);
int SlgRune_IsChangeStatus(int work_index, SubCharacter* scp);
int SlgRune_IsChangeStatusByResultWork(const SlgMagicResult* result);
void SlgRune_StartSpecialMove(int work_index, SubCharacter* scp, float time);
int SlgRune_CheckEnableSpecialMove(int work_index, SubCharacter* scp);
void SlgRune_StartNormalAttack(int work_index, SubCharacter* scp, int attack_count);
int SlgRune_IsEndNormalAttack(int work_index, SubCharacter* scp);
void SlgRune_CallVoiceForSource(int work_index, SubCharacter* scp, int voice_type);
void SlgRune_StartChangeFishman(int work_index, SubCharacter* scp);
void SlgRune_EndChangeFishman(int work_index, SubCharacter* scp);
int SlgRune_IsPossibleChangeFishman(int target_index);
int _slgrune_callvoice(void* data);
int _slgrune_call_mgcvoice(void* data);

// Usability.
int SlgRune_CheckUsableRune(int unit_index, int sphere_id);
int SlgRune_CheckUsableMagicStatus(int sphere_id, int magic_id, int unit_index);
int SlgRune_CheckUsableMagic(int sphere_id, int magic_id, int unit_index, const SLGGRID_POS* base_gpos, int dir);
int SlgRune_GetMagicInitDir(int unit_index, int magic_id);
