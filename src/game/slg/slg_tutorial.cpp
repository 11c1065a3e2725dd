#include "src/game/slg/slg_tutorial.h"

// Filled in with the battle tutorial.
int SlgTutorial_CheckStart() { return 0; }
int SlgTutorial_CheckMain() { return 1; }
void SlgTutorial_Main() {}
void SlgTutorial_End() {}

// Filled in with the battle interface windows.
int SlgTutorial_CheckActionEventAll() { return 0; }
int SlgTutorial_GetFirstFukidashiEvent() { return 0; }
int SlgTutorial_CheckOnlyFirstActionEventStage02() { return 0; }
int SlgTutorial_CheckFirstMoveEvent() { return 0; }
int SlgTutorial_CheckTalkActionEventStage03() { return 0; }
int SlgTutorial_CheckFirstAttackEvent() { return 0; }
int SlgTutorial_CheckEmblemActionEventStage02() { return 0; }
int SlgTutorial_CheckFirstItemEvent() { return 0; }
// Filled in with the battle interface windows.
int SlgTutorial_GetFirstEmblemEvent() { return 0; }
int SlgTutorial_GetFirstItemEvent() { return 0; }
