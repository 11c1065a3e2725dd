// The battle tutorial: the question at battle start and its lessons.
#pragma once

int SlgTutorial_CheckStart();
int SlgTutorial_CheckMain();
void SlgTutorial_Main();
void SlgTutorial_End();
// Tutorial events the unit turn waits for (none yet: 0).
int SlgTutorial_CheckActionEventAll();
int SlgTutorial_GetFirstFukidashiEvent();
int SlgTutorial_CheckOnlyFirstActionEventStage02();
int SlgTutorial_CheckFirstMoveEvent();
int SlgTutorial_CheckTalkActionEventStage03();
int SlgTutorial_CheckFirstAttackEvent();
int SlgTutorial_CheckEmblemActionEventStage02();
int SlgTutorial_CheckFirstItemEvent();
// 1 while the first-rune or the first-item tutorial is pending.
int SlgTutorial_GetFirstEmblemEvent();
int SlgTutorial_GetFirstItemEvent();
