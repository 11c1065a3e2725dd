// Result dialogs: what an event, a battle result or a world-map action gave
// or took (items, members, money, unite attacks, short notices) is queued and
// shown one dialog at a time, each until the decide key (but at least half a
// second), queue by queue in a fixed order. The drawing is the menu
// framework's.
#pragma once
#include "zu/zu_types.h"

enum {
    EV_DIALOG_STAND = 0,
    EV_DIALOG_BUSY = 1,
};

constexpr int GEVENTDIALOG_ITEM_N = 32;
constexpr int GEVENTDIALOG_PARTY_N = 16;
constexpr int GEVENTDIALOG_POTCH_N = 16;
// The unite-attack and common queues keep a few records so that a second
// dialog queued before the first is shown is not lost.
constexpr int GEVENTDIALOG_UNITE_N = 8;
constexpr int GEVENTDIALOG_COMMON_N = 8;

struct GEVENTDIALOG_ITEM_INFO {
    int type, item_id, num, status;
};
struct GEVENTDIALOG_PARTY_INFO {
    int type, chara_id, status;
};
struct GEVENTDIALOG_UNITEATTACK_INFO {
    int unite_id, status;
};
struct GEVENTDIALOG_POTCH_INFO {
    int type, potch, status;
};
struct GEVENTDIALOG_COMMON_INFO {
    int type, status;
};

struct GEVENTDIALOG_WORK {
    int status;
    int update_flag;
    int item_disp_off, item_info_cnt, item_info_cnt_now;
    GEVENTDIALOG_ITEM_INFO item_info[GEVENTDIALOG_ITEM_N];
    int party_disp_off, party_info_cnt, party_info_cnt_now;
    GEVENTDIALOG_PARTY_INFO party_info[GEVENTDIALOG_PARTY_N];
    int unite_disp_off, unite_info_cnt, unite_info_cnt_now;
    GEVENTDIALOG_UNITEATTACK_INFO unite_info[GEVENTDIALOG_UNITE_N];
    int potch_disp_off, potch_info_cnt, potch_info_cnt_now;
    GEVENTDIALOG_POTCH_INFO potch_info[GEVENTDIALOG_POTCH_N];
    int common_disp_off, common_info_cnt, common_info_cnt_now;
    GEVENTDIALOG_COMMON_INFO common_info[GEVENTDIALOG_COMMON_N];
    float disp_time;
};

void gEventDialogInit();
void gEventDialogQuit();
int gEventDialogExec();
int gEventDialogGetStatus();
void gEventDialogSetItemDisplaySwitch(int off);
void gEventDialogSetPartyDisplaySwitch(int off);

int gEventDialogAddItemGet(int item_id, int num);
void gEventDialogAddItemLost(int item_id, int num);
void gEventDialogAddClearRankItemGet(int item_id, int num);
void gEventDialogAddCItemSteel(int item_id, int num);
void gEventDialogAddNakamaIn(int chara_id);
void gEventDialogAddNakamaDead(int chara_id);
void gEventDialogAddNakamaRetire(int chara_id);
void gEventDialogGetPotch(int potch);
void gEventDialogPayPotch(int potch);
void gEventDialogGetSkillPoint(int points);
void gEventDialogStealPotch(int potch);
void gEventDialogUniteLearn(int unite_id);
void gEventDialogLoveLevelUp();
void gEventDialogQuestLevelUp();
void gEventDialogZavTrauma();
void gEventDialogDungeonEscape();

// 1 appended, 0 when the queue is full.
int Item_AddDialog(int item_id, int num, int type);
int Party_AddDialog(int chara_id, int type);
int Potch_AddDialog(int potch, int type);
int UniteAttack_AddDialog(int unite_id);
int Common_AddDialog(int type);

const GEVENTDIALOG_WORK* gEventDialogGetWork();
