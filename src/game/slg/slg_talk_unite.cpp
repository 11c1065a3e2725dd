#include "src/game/slg/slg_talk_unite.h"

int SlgTalk_CheckEnableEventTalk(int, int) { return 0; }
int SlgTalk_UniteEventCheck(int, int) { return 0; }
