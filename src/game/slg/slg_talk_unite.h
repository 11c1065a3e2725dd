// Talk events between neighbouring units: a unite-learn talk, when both
// units' leading characters know the same unite attack not yet learned in
// talk, and an event talk, a fixed scene between a character and a monster
// that can make the partner join the player. The same table carries the game
// flags of the balloon that announces a unite attack as possible.
#pragma once
#include "zu/zu_types.h"

struct _E_TALK {
    u_int start_flag;   // game flag that must be 1
    u_int check_flag;   // game flag that must be 0: the talk has not happened
    u_int event_id;     // the event scene
    int src_chara;      // the talking unit's leading character
    int dest_chara;     // the partner's leading character or monster kind
    int join_chara;     // the character that joins the player afterwards, 0 none
};
typedef _E_TALK E_TALK;

struct _U_TALK {
    u_int check_flag;   // set once the unite-learn talk has happened
    u_int event_id;     // its event scene
    int fukidashi_flag; // the unite-possible balloon's game flag
};
typedef _U_TALK U_TALK;

constexpr int SLG_E_TALK_NUMS = 2;
constexpr int SLG_U_TALK_NUMS = 35;   // by unite id; row 0 is empty

extern const E_TALK e_talk[SLG_E_TALK_NUMS];
extern const U_TALK u_talk[SLG_U_TALK_NUMS];

int SlgTalk_UniteEventCheck(int src_index, int dest_index);
int SlgTalk_GetEvent2UniteID(int event_id);
int SlgTalk_CheckEventTalk(int unit_index);
int SlgTalk_CheckEnableEventTalk(int src_index, int dest_index);
void SlgTalk_EndEventTalk(int src_index, int dest_index, int event_id);

void SlgTalk_InitFukidashiUniteOK();
void SlgTalk_SetFukidashiUniteOK(int unite_id);
void SlgTalk_ClearFukidashiUniteOK(int unite_id);
int SlgTalk_CheckFukidashiUniteOK(int unite_id);
