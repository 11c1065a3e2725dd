// Normal attack execution: an exchange computed at once by the battle
// formulas is played back as a battle task (protect step, each attack with
// its motion, voice, trail, hit marks, sounds and numbers at the frames of
// the attacker's model data, the reactions, the extra damage, the counter,
// the support attack, then statuses and deaths). Four attacks may run at
// once; a two-target attack uses two of them.
#pragma once
#include "src/game/slg/slg_calc.h"
#include "zu/zu_types.h"

struct SLGTASK;

// The attack data file (archive entry 53979), read in place: a 16-byte
// header and `chara_data_num` + `monster_data_num` records of 192 bytes.
constexpr u_int SLG_ATTACK_INFO_DATA_ID = 53979;
constexpr int SLG_ATTACK_INFO_VERSION = 1;
constexpr int SLG_ATTACK_INFO_PARAM_NUM = 5;

struct SLG_ATTACK_INFO_HEADER {
    short version;
    short data_size;
    short chara_data_num;
    short monster_data_num;
    u8 pad[8];
};
static_assert(sizeof(SLG_ATTACK_INFO_HEADER) == 16);

// Timing of one motion slot, frames from the start of the attack motion.
struct SLG_ATTACK_INFO_PARAM {
    short motion_frame;
    short sword_start;
    short sword_frame;
    short damage_frame;
    short voice_frame;
    short se_frame;
    short spad;
    short spad0;
    short away_frame;
    short spad1[3];
    short bashi_x;
    short bashi_y;
    short bashi_z;
    short spad2;
};
static_assert(sizeof(SLG_ATTACK_INFO_PARAM) == 32);

struct SLG_ATTACK_INFO_PRIM {
    int chara_id;
    int model_type;
    u_int flag;              // bits 0-2: attack 0, 1, 2 is a double hit
    short guard_frame_pre;
    short guard_frame_post;
    short m0_frame;
    short param[5];
    char se_type;
    char pad[3];
    SLG_ATTACK_INFO_PARAM PARAM[SLG_ATTACK_INFO_PARAM_NUM];
};
static_assert(sizeof(SLG_ATTACK_INFO_PRIM) == 192);

enum { MODE_NORMAL = 0, MODE_NORMAL_SUB = 1, MODE_ETC = 2, MODE_NOA = 3 };

enum {
    ATTACK_TYPE_NORMAL = 0,
    ATTACK_TYPE_UMA = 1,
    ATTACK_TYPE_UMA_THROW = 2,
    ATTACK_TYPE_OWL0 = 3,
    ATTACK_TYPE_OWL1 = 4,
    ATTACK_TYPE_OWL_THROW = 5,
    ATTACK_TYPE_NOA = 6,
};

enum {
    PARAM_MOTION_FRAME = 0,
    PARAM_SWORD_START = 1,
    PARAM_SWORD_FRAME = 2,
    PARAM_BASHI_FRAME = 3,
    PARAM_NUMBER_FRAME = 4,
    PARAM_SE_FRAME = 5,
    PARAM_DAMAGE_FRAME = 6,
    PARAM_VOICE_FRAME = 7,
    PARAM_AWAY_FRAME = 8,
    PARAM_BASHI_X = 9,
    PARAM_BASHI_Y = 10,
    PARAM_BASHI_Z = 11,
};

constexpr int SLG_ATTACK_WORK_MAX = 4;
constexpr int SLG_ATTACK_DAMAGE_TASK_MAX = 4;

// One running attack.
struct _SLG_ATTACK_WORK {
    char be;
    u_char attack_mode;      // record of `result` playing: 0 attack, 1 counter
    short source_index;
    char mode;
    char kabaware_serifu;
    short target_index;
    short protect_index;
    short source_index_org;
    short target_index_org;
    short source_exp;
    short target_exp;
    char attack_count;       // attacks still to play after this one
    char attack_counter;     // the attack now playing
    char bashi_type;
    u_char hit_counter;
    float timer;
    SlgAttackResult result[3];
    SLG_ATTACK_INFO_PRIM source_info;
    SLG_ATTACK_INFO_PRIM target_info;
    SLGTASK* support_task[3];
    SLGTASK* damage_task[SLG_ATTACK_DAMAGE_TASK_MAX];
    SLGTASK* away_task;
    SLGTASK* sub_task;
    u_long source_status_on;
    u_long source_status_off;
    u_long target_status_on;
    u_long target_status_off;
    // The task playing this work, and the partner signals already sent.
    SLGTASK* task;
    short signal_sent;
};
typedef _SLG_ATTACK_WORK SLG_ATTACK_WORK;

extern SLG_ATTACK_WORK* local_attack_work;

void SlgAttack_Init();
void SlgAttack_Quit();

// Attack numbers and hits of a unit's attack sequence.
int SlgAttack_IsDoubleHit(int unit_index, int attack_count);
int SlgAttack_AttackCount2HitCount(int unit_index, int attack_count);
int SlgAttack_HitCount2AttackCount(int unit_index, int hit_count);

// Starts a normal attack on the target (by direction: on the units that
// way) and answers its battle task; null when nothing could be started.
SLGTASK* SlgAttack_Start(int source_index, int target_index);
SLGTASK* SlgAttack_StartByDir(int source_index, int dir);
SLGTASK* SlgAttack_StartMain(int source_index, int target_index, int is_sub);
SLGTASK* SlgAttack_StartForMagic(int source_index, int target_index, int magic_id, int attack_count,
                                 int total_damage, int add_damage, int is_invalid_magic);
SLGTASK* SlgAttack_StartForNoa(int source_index, int target_index, int is_success);

void SlgAttack_ChangeDir(int source_index, int target_index, int is_reverse);
void SlgAttack_ResetDir(int unit_index);
void SlgAttack_SetMove(SLG_ATTACK_WORK* work);

// A free work of the pool, cleared and marked in use; null when all run.
SLG_ATTACK_WORK* SlgAttack_GetBlankWork();
// The attack data record of a model: the first record when the model has
// none, all zeros when the file is missing or not of this version.
void _slgunit_get_attackinfo(int model_id, SLG_ATTACK_INFO_PRIM* dest);
int _slgattack_getparam(SLG_ATTACK_WORK* work, int attack_count, int kind, int is_second);
int _slgattack_get_attacktype(SLG_ATTACK_WORK* work);
int _slgattack_get_bashitype(int attack_result, int attack_type);
int _slgattack_get_add_bashitype(int attribute);
int _slgattack_get_strstatus_type(int attack_result);
