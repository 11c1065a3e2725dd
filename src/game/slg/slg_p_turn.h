// One unit's turn. The battle step machine calls SlgPTurn_Exec every frame
// while a turn lasts; the turn itself runs as one battle task (the main
// task) whose function is switched from step to step. A player unit's turn
// is driven by the pad through the command menu; a computer unit's turn
// first runs the AI and then carries out the AI's action list through the
// same step functions, every prompt confirmed and none cancelled.
#pragma once
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_task.h"
#include "zu/zu_types.h"

// Action bits of the turn (`status`).
enum : u_int {
    SLG_PTURN_ACT_MOVE = 0x1,
    SLG_PTURN_ACT_ATTACK = 0x2,
    SLG_PTURN_ACT_RUNE = 0x4,
    SLG_PTURN_ACT_ITEM = 0x8,
    SLG_PTURN_ACT_UNITE = 0x10,
    SLG_PTURN_ACT_TALK = 0x20,
    SLG_PTURN_ACT_CHANGE = 0x40,
    SLG_PTURN_ACT_RIDE = 0x80,
    SLG_PTURN_ACT_WAIT = 0x100,
    SLG_PTURN_ACT_SUPPORT = 0x200,
    SLG_PTURN_ACT_CHANT_START = 0x400,
    SLG_PTURN_ACT_CHANT_CANCEL = 0x800,
    SLG_PTURN_ACT_CHANT_CONTINUE = 0x1000,
    SLG_PTURN_ACT_MOVE_FIXED = 0x10000,   // the move can no longer be undone
    SLG_PTURN_ACT_BEGUN = 0x20000,        // the acting unit has been selected
    SLG_PTURN_ACT_CHANTING = 0x40000,
};

struct SLG_P_TURN_WORK {
    u_int status;
    char play_type;              // 0 player, 1 computer
    s8 e_turn_step;              // computer: index of the AI action now carried out
    s8 e_turn_step_sub;          // computer: 1 once the areas were shown while planning
    short action_unit_index;
    short unit_index;            // the unit selected / acting, -1 none
    short target_index;
    short turn_cursor;           // position in the sorted turn order (-1: the acting unit)
    short turn_cursor_disp;
    short talk_unit;
    short dead_unit;
    short select_unit;
    int sync_code;
    SLGGRID_POS pre_cursor_gpos;
    SLGGRID_POS old_gpos;
    int select_dir;
    int magic_dir;
    short levelup_index;
    void* levelup_task;
    int rune_id;
    int magic_id;
    int unite_id;
    int item_id;
    int change_chara_id;
    int ride_chara_id;
    int talk_event_id;
    u_int is_rideon : 1;
    u_int is_true_end : 1;       // this main task's end runs the end-of-turn sequence
    u_int is_remove : 1;
    u_int is_chant : 1;
    u_int is_reset : 1;
    u_int is_win_stop : 1;       // the acting unit was defeated
    u_int is_dead_efct : 1;
    u_int is_break : 1;          // suspend asked for from the stage command menu
    u_int is_retry : 1;          // retry asked for from the stage command menu
    u_int is_item_sack : 1;
    u_int is_ai_retry : 1;
    u_int is_dir_skip : 1;
    u_int is_radar : 1;
    u_int is_stage_command : 1;
    u_int is_turn_cursor_update : 1;
    u_int pad : 1;
    short spad;
    char move_cost;
    SLGGRID_POS magic_base_gpos;
    SLGGRID_POS unite_base_gpos;
    SLGTASK* main_task;
    SLGTASK* rune_task;
    SLGTASK* unite_task;
    SLGTASK* attack_task;
    SLGTASK* support_task;
    SLGTASK* dead_task;
    SLG_AI_RESULT_WORK ai_result_work;
    int get_item_id[60];
    char get_item_nums[60];
    short get_item_count;
    short get_item_counter;
    char end_fukidashi;
    float end_fukidashi_timer;
};

// The end of a turn: the lowest unit defeated this turn and not yet
// removed (-1 none), and the money and skill points a defeated unit drops.
int _dead_check();
int CalcDropPotch(int dead_unit);
int CalcDropSkillPoint(int dead_unit);
// The spoken line (subtitle) of the unit's leading character, and whether it
// still runs.
void SerifuMessageSet(int unit_index, int msg_type);
int IsSerifuMessageRunning();

// Battle step machine side.
void SlgPTurn_Init();
void SlgPTurn_InitResume();
int SlgPTurn_ResumeReserve();
void SlgPTurn_MakeSuspendData();
void SlgPTurn_ResumeData();
// One frame of a unit's turn; 1 when the turn is over or the battle is
// suspended or retried.
int SlgPTurn_Exec(int unit_index);
void SlgPTurn_Reset();
void SlgPTurn_Quit();

// Turn state read by the menus, windows, cursor and camera.
int SlgPTurn_GetActiveUnit();
int SlgPTurn_GetActiveTurn();
int SlgPTurn_IsAITurn();
int SlgPTurn_CheckUnitAction(int mask);
int SlgPTurn_IsNoAction();
int SlgPTurn_IsRemove();
// The turn step 0..21 of the running step function; -1 once the acting
// unit is defeated.
int SlgPTurn_GetStep();
int SlgPTurn_GetExecMagicID();
int SlgPTurn_GetMagicEfctType(int unit_index);

// Shared by the step functions: on a computer turn the decide key reads as
// pressed and every other key as not; menus, cursor and sounds are skipped;
// waits are scaled by the AI speed option.
int SlgPTurn_PadPushF(SLG_P_TURN_WORK* work, int pad, int key, int se);
void SlgPTurn_SECall(int call_no);
void SlgPTurn_CursorDisp(int onoff);
void SlgPTurn_CursorLock(int onoff);
void SlgPTurn_MenuDisp(SLG_P_TURN_WORK* work, int menu_no, int unit_index);
float IsTurnAI_GetWaitTime(SLG_P_TURN_WORK* work, float rate);
float IsTurnAI_GetWaitTime_PrePadWait(SLG_P_TURN_WORK* work, float rate);
float GetCommonWaitTime(float rate);
void SlgPTurn_SetTimePadWait(float rate);
void SlgPTurn_SetTimePadWaitNoPause(float rate);
// Browses the sorted turn order with the shoulder buttons; 1 when the grid
// cursor went to another unit.
int SlgPTurn_UnitSelectPad(SLG_P_TURN_WORK* work);

// The turn work (tests and the step functions of the turn's later steps).
SLG_P_TURN_WORK* SlgPTurn_GetWork();
