// Battle units: the 79 unit records of a battle, the unit map saying which
// unit stands on each grid cell, the per-frame unit update and the look-ups
// from an index, a cell, a character id or a scene character to a unit.
#pragma once
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_task.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int SLGUNIT_MAX = 79;
constexpr int SLGUNIT_SAVE_MAX = 52;   // records 0..51; extra units take 52..78
constexpr int SLGUNIT_CHARA_SLOT = 3;

enum {
    SLGUNIT_TYPE_PLAYER = 0,
    SLGUNIT_TYPE_ENEMY = 1,
    SLGUNIT_TYPE_ALLY = 2,
    SLGUNIT_TYPE_SPOBJ = 3,
    SLGUNIT_TYPE_AI_DUMMY = 4,
    SLGUNIT_TYPE_EXTRA = 5,
    SLGUNIT_TYPE_NUM = 6,
};

// Living means neither dead nor floated away.
constexpr u64 SLGUNIT_NOT_ALIVE_MASK = SLG_STATUS_DEAD | SLG_STATUS_FLOAT_AWAY;

struct _SLGUNIT_MOVEWORK;

struct _SLGUNIT_CHARAWORK {
    s32 chara_id;
    s16 type;
    s16 motion_type;
    SubCharacter* scp;
    u16 bMove : 1;
    u16 bDisp : 1;
    u16 bAlpha : 2;
    u16 bMoveAway : 1;
    u16 bMoveAwayReset : 1;
    u16 bMoveAwaySlow : 1;
    u16 bAway : 1;
    u16 bAwayOnly : 1;
    u16 bChangeNeutral : 1;
    u16 bChangeMotionForce : 1;
    u16 bProtect : 1;
    u16 pad : 4;
    s16 spad;
    s8 charaSpEfctID;
    s8 neutral_frame;
    s8 cpad[2];
    float neutral_wait_time;
    zuFVec pos;
    float rot_y;
    float alpha;
    float at_alpha;
    float vel_alpha;
    float model_scale;
    float spmotion_timer;
};
typedef _SLGUNIT_CHARAWORK SLGUNIT_CHARAWORK;

struct _SLGUNIT_WORK {
    s32 unit_index;
    SLGUNIT_CHARAWORK chara[SLGUNIT_CHARA_SLOT];
    SLGGRID_POS gpos;
    SLGGRID_POS gpos_bak;
    s8 dir;
    s8 dir_bak;
    s16 turn_exp;
    s16 turn_damage;
    s16 turn_recover;
    SLGUNIT_STATUS* status;
    s8 unit_type;
    s8 status_efct_id;
    s8 sp_obj_type;
    s8 cpad;
    s32 change_chara_id;
    u16 base_param[9];
    u16 diff_param[9];
    s8 base_level;
    s8 diff_level;
    u16 bUsed : 1;
    u16 bRideOn : 1;
    u16 bRideOnPosCut : 1;
    u16 bDeadTurn : 1;
    u16 bDeadEnd : 1;
    u16 bTurnDamageLock : 1;
    u16 pad : 10;
    u16 turn_flag;
    s16 turn_attacked;
    _SLGUNIT_MOVEWORK* move_work;
    SLGTASK* move_task;
    SLGGRID_POS path_table[64];
    SLGGRID_POS path_table_tmp[64];
    s8 dir_table[64];
    s8 dir_table_tmp[64];
    s32 path_table_nums;
    s32 turn_count;
    s32 move_cost;
    SLGTASK* chant_task;
    SLGTASK* mcost_task;
    SLGTASK* create_task;
    SLGTASK* motion_task;
    SLGGRID_AREAINFO* move_area;
    SLGGRID_AREAINFO* attack_area;
    SLGGRID_AREAINFO* unite_boot_area;
    SLGGRID_AREAINFO* unite_use_area;
    SLGGRID_AREAINFO* unite_effect_area;
    SLGGRID_AREAINFO* magic_use_area;
    SLGGRID_AREAINFO* magic_effect_area;
    SLGGRID_AREAINFO* talk_area;
    s16 chant_rune_id;
    s16 chant_magic_id;
    SLGGRID_POS chant_gpos;
    struct {
        s8 be;
        s8 to_neutral;
        s32 type;
        s16 joint_frame;
        s16 n_joint_frame;
        s16 n_wait_frame;
    } ReserveMotion;
    struct {
        s16 enable;
        s16 type;
        u32 base_color;
        u32 apply_color;
        float counter;
        float speed;
    } color_ctrl;
};
typedef _SLGUNIT_WORK SLGUNIT_WORK;

struct _SLGUNIT_LOCALWORK {
    SLGUNIT_WORK unit_work[SLGUNIT_MAX];
    SLGGRID_MAP unit_map;
    s16 grid_nums_v;
    s16 grid_nums_h;
    s16 scp_alpha_middle;
    s16 make_costmap_nums;
    s32 create_unit[SLGUNIT_MAX];
    s32 create_unit_group[SLGUNIT_MAX];
    s32 create_num;
    float time;
    SLGTASK* auto_create_task;
    s32 efct_index[SLGUNIT_MAX];
    s32 create_efct_num;
    s32 reserve_create_group[16];
    s32 reserve_create_group_num;
    s32 change_efct_index;
    s8 is_event_mode;
    s8 is_costmap_stop;
};
typedef _SLGUNIT_LOCALWORK SLGUNIT_LOCALWORK;

// The unit work area; null while no battle is set up.
extern SLGUNIT_LOCALWORK* unit_local_work;

// Life cycle.
void SlgUnit_Init();
void SlgUnit_SetUp();
void SlgUnit_Exec();
int SlgUnit_Exec_TaskFunc(void* data);
void SlgUnit_Quit();

// Suspend data: the unit records 0..51 written to the suspend block, and a
// resumed battle's units recreated from it (instead of SlgUnit_SetUp).
void SlgUnit_MakeSuspendData();
void SlgUnit_ResumeData();

// A free record for a new unit of `unit_type`: `index` 0..78 asks for that
// record, a negative index takes the first free one of the type's range.
SLGUNIT_WORK* _slgunit_get_blank_unitwork(int index, int unit_type);

// Records and slots.
SLGUNIT_WORK* SlgUnit_GetUnitWork(int index);
SLGUNIT_WORK* SlgUnit_GetAliveUnitWork(int index);
int SlgUnit_IsValidIndex(int index);
SLGUNIT_CHARAWORK* SlgUnit_GetCharaWork(int unit, int slot);
SubCharacter* SlgUnit_GetSCP(int unit, int slot);
int SlgUnit_GetCharaID(int unit, int slot);
int SlgUnit_GetStatusEfctID(int unit);

// Look-ups by content.
int SlgUnit_GetUnitIndexFromCharaID(int chara_id, int slot);
int SlgUnit_GetUnitIndexFromCharaIDAll(int chara_id);
int SlgUnit_GetUnitIndexCheckModelID(int chara_id, int slot);
int SlgUnit_GetUnitIndexCheckModelIDAll(int chara_id);
int SlgUnit_GetUnitIndexFromSCP(SubCharacter* scp, int* dest_unit_index, int* dest_chara_type);
SubCharacter* SlgUnit_GetSCPFromCharaID(int chara_id);

// Unit map and cells.
int SlgUnit_GetUnitIndex(const SLGGRID_POS* pos);
int SlgUnit_GetUnitIndexWithDir(const SLGGRID_POS* pos, int dir);
s8* SlgUnit_GetUnitMap();
int SlgUnit_MakeUnitMap(void* data);
void SlgUnit_ChangeUnitMap(int unit, int onoff);

// Counts.
int SlgUnit_GetUnitNums(int unit_type);
int SlgUnit_GetBattleUnitNums();
int SlgUnit_GetUnitMaxNums(int unit_type);

// Chant bookkeeping.
void SlgUnit_SetChantTask(int unit, SLGTASK* chant_task, int rune_id, int magic_id);
SLGTASK* SlgUnit_GetChantTask(int unit);
void SlgUnit_SetChantPos(int unit, const SLGGRID_POS* gpos);
void SlgUnit_GetChantPos(int unit, SLGGRID_POS* dest_gpos);

// Move-cost maps.
void SlgUnit_SetCostMapMakeMode(int onoff);

// Placement checks.
int SlgUnit_CheckEnableMove(int unit, const SLGGRID_POS* gpos);
int SlgUnit_CheckEnableMove_NoCheckAreaHit(int unit, const SLGGRID_POS* gpos);
int SlgUnit_CheckEnableAttack(int attack_index, int defence_index);
int SlgUnit_CheckEnableAttackSpecifyPos(int attack_index, int defence_index, const SLGGRID_POS* attack_gpos,
                                        const SLGGRID_POS* defence_gpos);
int SlgUnit_CheckEnableAttackDir(int attack_index, int dir);
int SlgUnit_CheckEnableTalk(int source_index, int target_index, const SLGGRID_POS* source_gpos,
                            const SLGGRID_POS* target_gpos);
