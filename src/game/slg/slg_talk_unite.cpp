#include "src/game/slg/slg_talk_unite.h"

// Filled in with the unite attacks.
int SlgTalk_CheckEnableEventTalk(int, int) { return 0; }
int SlgTalk_UniteEventCheck(int, int) { return 0; }

// Filled in with the unite attacks.
void SlgTalk_InitFukidashiUniteOK() {}
