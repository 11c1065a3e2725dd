// The battle step machine and its game work: brings the battle modules up in
// a fixed order, shows the opening, runs placement, loops over unit turns
// with event, win and lose checks between them, and ends in a result, a game
// over, a break or a retry.
#pragma once
#include "zu/zu_types.h"

struct SLG_TURN_PRIM;
struct SLGTASK;

// Battle modes (SlgGame_GetMode).
enum {
    SLG_GAME_MODE_NONE = -1,
    SLG_GAME_MODE_SETUP = 0,    // stage title and placement
    SLG_GAME_MODE_BATTLE = 1,   // turns running
    SLG_GAME_MODE_EVENT = 2,    // battle-map event running
    SLG_GAME_MODE_RESULT = 3,
    SLG_GAME_MODE_GAMEOVER = 4,
    SLG_GAME_MODE_BREAK = 5,
};

// Request bits of SLGGAME_WORK::flag.
enum { SLG_GAME_FLAG_BREAK = 1, SLG_GAME_FLAG_RESUME_WAIT = 2, SLG_GAME_FLAG_RETRY = 4 };

struct SLGGAME_WORK {
    int action_unit = -1;
    SLG_TURN_PRIM* turn_prim;   // the current turn-queue entry
    short current_mode = -1;   // no battle before the first one starts
    u_short flag;
    SLGTASK* sound_task;        // the music change a step waits on
    int sync_code;              // data-loading sync of created unit groups, -1 none
    u_char fadein_flag;
    u_char is_start_event;
    u_char is_end_event;        // an event ended the battle (and faded the screen)
    u_char is_gameover;
};

// One battle frame of the step machine; 1 in the frame the battle has ended
// and everything is torn down.
int Slg_GameMain();

void SlgGame_ChangeMode(int mode);
void SlgGame_SetMode(int mode);
int SlgGame_GetMode();
// Requests, acted on when the current unit turn ends.
void SlgGame_SetBreak();
void SlgGame_SetRetry();
void SlgGame_SetResumeWait(int onoff);
int SlgGame_IsResumeWait();
void SlgGame_ChangeEventMode();
void SlgGame_ChangeBattleMode();
// Game flag 2: the party formation of this battle is done.
int SlgGame_IsHenseiEnd();
void SlgGame_SupprtItemDispSwitch(int onoff);
void SlgGame_SetEndEventFlag(int value);
void SlgGame_DataInit(int retry_flag);
void SlgGame_DataResume();

// Battle conditions.
// 1 when battle event check `no` (0..63) holds (none yet).
int SlgGame_EventCheck(int no, int flag_exec, int create);
// The stage group battle event `no` brings (none yet: 0).
int SlgGame_GetGroup(int no);
// Evaluates one battle condition of kind `type` at once; nonzero when it holds.
int SlgGame_CheckDirect(int type, int param0, int param1, int param2);
// 1 when the stage group belongs to another power (none yet: 0).
int SlgGame_IsAnotherPowerGroup(int group_id);
// Win and lose between turns: 0 go on, 1 victory, 2 defeat.
int SlgGame_CheckResult();
