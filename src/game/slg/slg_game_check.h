// Battle conditions: the win and lose checks, 16 group checks and 64 event
// checks of the stage. A check holds four conditions (kind and three
// parameters) and four relation masks; it holds when every condition of one
// nonzero mask holds. The same conditions give the grid areas shown for
// goals of reaching a place. Kinds in docs/battle-conditions.md.
#pragma once
#include "src/game/slg/slg_game.h"
#include "zu/zu_types.h"

struct SLGGRID_AREAINFO;

constexpr int SLG_GAME_CHECK_NUM = 4;     // conditions and relations of a check
constexpr int SLG_GAME_CHECK_TYPE_MAX = 44;
constexpr int SLG_GAME_GROUP_CHECK_MAX = 16;
constexpr int SLG_GAME_EVENT_CHECK_MAX = 64;
constexpr u_int SLG_GAME_DEAD_EVENT_FLAG = 86;   // set while the death-event pass runs
// Kinds 40 to 42 test the battle's result; a win or lose check of these
// kinds would ask for itself.
constexpr int SLG_GAME_CHECK_RESULT_KIND_MIN = 40, SLG_GAME_CHECK_RESULT_KIND_MAX = 42;

struct SLG_GAME_CHECK_WORK {
    int check_type[SLG_GAME_CHECK_NUM];
    int check_param[SLG_GAME_CHECK_NUM][3];
    int check_relation[SLG_GAME_CHECK_NUM];
};

struct SLG_GAME_CHECK_EVENT_WORK {
    SLG_GAME_CHECK_WORK event_check;
    int type;   // flag operation: 0 none, 1 set, 2 increase, 3 decrease
    u_int flag;
    int param;
    int group_id;   // 0 none
    int create;
};

// Setting up (indexes out of range do nothing).
void SlgGame_InitCheckWork();
void SlgGame_SetCheckType(int result, int no, int type, int param0, int param1, int param2);
void SlgGame_SetGroupCheckType(int group_id, int no, int type, int param0, int param1, int param2);
void SlgGame_SetEventCheckType(int event_no, int no, int type, int param0, int param1, int param2);
void SlgGame_SetCheckRelation(int result, int no, int relation);
void SlgGame_SetGroupCheckRelation(int group_id, int no, int relation);
void SlgGame_SetEventCheckRelation(int event_no, int no, int relation);
void SlgGame_SetFlagOp(int no, int type, u_int flag_id, int param);
void SlgGame_SetGroup(int no, int group_id, int create);

// Reading (0 out of range).
int SlgGame_GetCheckType(int result, int no);
int SlgGame_GetGroupCheckType(int group_id, int no);
int SlgGame_GetEventCheckType(int event_no, int no);
int SlgGame_GetCheckParam(int result, int no, int param_n);
int SlgGame_GetGroupCheckParam(int group_id, int no, int param_n);
int SlgGame_GetEventCheckParam(int event_no, int no, int param_n);
int SlgGame_GetCheckRelation(int result, int no);
int SlgGame_GetGroupCheckRelation(int group_id, int no);
int SlgGame_GetEventCheckRelation(int event_no, int no);
u_int SlgGame_GetFlagId(int no);
int SlgGame_GetFlagOpType(int no);
int SlgGame_GetFlagOpParam(int no);
// Parameter 0 of a win or lose condition naming a character (kinds 2, 3, 8,
// 9, 12, 13), else -1.
int SlgGame_GetCheckTargetChara(int result, int no);
// The kinds carry no texts: null and 0.
const char* SlgGame_GetTypeStr(int type);
const char* SlgGame_GetTypeStrNoPrefix(int type);
const char* SlgGame_GetExplainStr(int type);
int SlgGame_GetParamKind(int type, int param_n);
const char* SlgGame_GetParamExplainStr(int type, int param_n);
const char* SlgGame_GetFlagTypeStr(int type);
const char* SlgGame_GetFlagTypeStrNoPrefix(int type);
const char* SlgGame_GetFlagExplainStr(int type);

// Evaluating.
int SlgGame_CheckResultOne(int result, int no);
int SlgGame_GroupCheckOne(int group_id, int no);
int SlgGame_EventCheckOne(int event_no, int no);
int SlgGame_CheckRelationOne(int result, int no);
int SlgGame_GroupCheckRelationOne(int group_id, int no);
int SlgGame_EventCheckRelationOne(int event_no, int no);
// 2 lost (tested first), 1 won, 0 neither.
int SlgGame_CheckResult();
int SlgGame_GroupCheck(int group_id);
void SlgGame_DeadEventCheck();

// The cells to show for the win (0) or lose (1) check or for an event check,
// or null; the caller gives the area back with SlgGrid_ResetAreaInfo.
SLGGRID_AREAINFO* SlgGame_MakeResultAreaInfo(int result);
SLGGRID_AREAINFO* SlgGame_MakeEventAreaInfo(int no);
