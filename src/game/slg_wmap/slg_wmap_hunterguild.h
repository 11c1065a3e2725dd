// The hunter guild of a town: the quest rules (offers, dispatch conditions,
// success and result, hand-over and rewards), the guild's windows and the
// step machine of a visit.
//
// A quest's state lives in the game flag its record names (`status_flag`),
// its dates, member and result in the hunter-quest save record. The quest
// table (archive entry 38676), the dispatch character table (43562, rows of
// ten character ids) and the speech table (43181, five message ids per
// character id) are read in place; a record whose id or state flag does not
// fit, a row or a character beyond the end of its table counts as absent.
#pragma once
#include "zu/zu_types.h"

struct _MenuWindowData;

// Data archive entries of the dispatch character and speech tables.
constexpr u_int SLG_HUNTERQUEST_HAKEN_CHARA_DATA_NO = 43562;
constexpr u_int SLG_HUNTERQUEST_SERIFU_DATA_NO = 43181;
// The quest texts (message kind 20) of the guild.
constexpr int SLG_HUNTERQUEST_MSG_DAR = 14888;
constexpr int SLG_HUNTERQUEST_HAKEN_CHARA_ROW = 10;
// Entries of the guild's list table.
constexpr int SLG_HUNTERQUEST_LIST_MAX = 200;
// The character flag of a member away on a dispatch.
constexpr int SLG_HUNTERQUEST_AWAY_FLAG = 0x100;

enum {
    SLG_HUNTERQUEST_TYPE_DISPATCH = 1,
    SLG_HUNTERQUEST_TYPE_DELIVERY = 2,
};
// States beyond those of the save record's accessors.
enum {
    SLG_HUNTERQUEST_STATE_SUCCESS = 6,
    SLG_HUNTERQUEST_STATE_FAIL = 7,
    SLG_HUNTERQUEST_STATE_TIMEOVER = 8,
};
// Speech events of a character.
enum {
    SLG_HUNTERQUEST_SERIFU_DEPARTURE = 0,
    SLG_HUNTERQUEST_SERIFU_REPORT = 1,
    SLG_HUNTERQUEST_SERIFU_SUCCESS = 2,
    SLG_HUNTERQUEST_SERIFU_FAIL = 3,
    SLG_HUNTERQUEST_SERIFU_TIMEOVER = 4,
};
// Texture sets of the quest list.
enum { SLG_WINDOW_HQ_REQUEST_0 = 6, SLG_WINDOW_HQ_REQUEST_1 = 7 };
// List types of the row functions.
enum { SLG_HQ_LIST_REQUEST = 0, SLG_HQ_LIST_REPORT = 1, SLG_HQ_LIST_HISTORY = 2 };
// Pages of the detail window.
enum { IRAI_0 = 0, IRAI_1 = 1 };

// One character's speech lines (message kind 2), 0 where it says nothing.
struct SlgWmap_HunterQuest_Serifu_Data {
    s16 msg[5];
};
static_assert(sizeof(SlgWmap_HunterQuest_Serifu_Data) == 10);

// ---- Quests and their rules ------------------------------------------------------

// 1 when the place's town offers the guild.
int SlgWmap_CheckHunterGuild(int place_id);
// The list builders: each overwrites the list table from its first entry and
// returns the number of entries.
int SlgHQ_MenuRequestListDataMake0();
int SlgHQ_MenuReportListDataMake0();
int SlgHQ_MenuHistoryListDataMake0();
// The list table (null outside a visit).
struct MenuItemWork* SlgHQ_GetListTable();
// Dispatch conditions: a value against a threshold, a character against a
// parameter code and threshold.
int SlgWmap_HunterDispatchCheckParamNum(int param, int check_num);
int SlgWmap_HunterDispatchCheckParam(int chara_id, int param, int param_num);
int SlgWmap_HunterQuestGetDispatchChara(int quest_id, int no);
int SlgWmap_HunterQuestCheckDispatchChara(int quest_id, int chara_id);
int SlgWmap_HunterQuestCheckSuccess(int quest_id);
int SlgWmap_HunterCheckResult(int quest_id);
void SlgWmap_HunterQuestSuccess(int quest_id);
int SlgWmap_HunterDialog_GetItem(int item_id);
int SlgWmap_HunterDialog_GetPotch(int potch);
// Null when the character has no record in the speech table.
SlgWmap_HunterQuest_Serifu_Data* SlgWmap_HunterQuestGetSerifuData(int chara_id);
int SlgWmap_HunterQuest_InitSerifu(int chara_id, int serifu);
int SlgWmap_HunterQuest_DrawSerifu();

// ---- Windows ---------------------------------------------------------------------

_MenuWindowData* SlgWmap_MenuCommandInit();
int SlgWmap_MenuCommandRemake(_MenuWindowData* menu);
_MenuWindowData* SlgHQ_MenuRequestListInit();
_MenuWindowData* SlgHQ_MenuReportListInit();
_MenuWindowData* SlgHQ_MenuHistoryListInit();
int SlgHQ_MenuRequestListDataMake(_MenuWindowData* menu);
int SlgHQ_MenuReportListDataMake(_MenuWindowData* menu);
int SlgHQ_MenuHistoryListDataMake(_MenuWindowData* menu);
int SlgHQ_MenuRequestListDataMakeMatome(_MenuWindowData* menu);
int SlgHQ_MenuReportListDataMakeMatome(_MenuWindowData* menu);
int SlgHQ_MenuRequestListRemake(_MenuWindowData* menu, int type);
int SlgHQ_MenuRequestListRemake2(_MenuWindowData* menu, int type);
int SlgHQ_MenuRequestListRemake_Sub(_MenuWindowData* row, int index, int no, int type);
int SlgHQ_MenuRequestListMatome(_MenuWindowData* menu);
_MenuWindowData* SlgHQ_MenuRequestInit();
_MenuWindowData* SlgHQ_MenuReportSetoutInit();
int SlgHQ_MenuRequestRemake(_MenuWindowData* menu, int quest_no);
int SlgHQ_MenuRequestRemake2(_MenuWindowData* menu, int quest_id, int type);
int SlgHQ_MenuReportSetoutRemake(_MenuWindowData* menu, int quest_id, int kekka);
void SlgHQ_MenuRankRemake(_MenuWindowData* menu);

// ---- The visit -------------------------------------------------------------------

// One frame of a visit; 1 on the frame it has closed.
int SlgWmap_HunterGuildMain();
// The soft-reset hook of a visit: frees the list table.
void SlgWmap_HunterFree();
