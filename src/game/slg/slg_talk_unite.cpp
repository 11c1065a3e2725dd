#include "src/game/slg/slg_talk_unite.h"

// Filled in with the unite attacks.
int SlgTalk_CheckEnableEventTalk(int, int) { return 0; }
int SlgTalk_UniteEventCheck(int, int) { return 0; }

// Filled in with the unite attacks.
void SlgTalk_InitFukidashiUniteOK() {}

// Filled in with the talk and unite events.
int SlgTalk_CheckEventTalk(int) { return 0; }
int SlgTalk_CheckFukidashiUniteOK(int) { return 0; }
void SlgTalk_SetFukidashiUniteOK(int) {}

// Filled in with the talk and unite events.
int SlgTalk_GetEvent2UniteID(int) { return -1; }
void SlgTalk_EndEventTalk(int, int, int) {}
