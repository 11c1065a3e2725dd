// The battle tutorial. At the start of four stages the player is asked
// whether tutorials should be shown; during the battle the turn asks at fixed
// moments whether a tutorial event is due, which marks it in the game flags
// and writes its number into game flag 2049, from which the battle starts the
// event's script. While that event runs the stage's routine adds on-screen
// aids every frame; when it ends the stage's end routine undoes them. All
// state lives in the game flags, so it is saved with the game.
#pragma once

// At battle start: 1 when the question window was opened.
int SlgTutorial_CheckStart();
// One frame of the question; 1 when answered and closed.
int SlgTutorial_CheckMain();
// Frees the question window (if still open).
int SlgTutorial_CheckQuit();
// Every frame of a running tutorial event: the stage's aids. Returns 1.
int SlgTutorial_Main();
// Once when the event has ended: the stage's aids undone. Returns 1.
int SlgTutorial_End();
// When a unit is chosen: 1 when one of the first-action events was requested.
int SlgTutorial_CheckActionEventAll();
// The event checks: 1 when the event was requested now.
int SlgTutorial_CheckFirstActionEvent();
int SlgTutorial_CheckFirstMoveEvent();
int SlgTutorial_CheckFirstAttackEvent();
int SlgTutorial_CheckFirstItemEvent();
int SlgTutorial_GetFirstFukidashiEvent();
int SlgTutorial_CheckFirstActionEventStage02();
int SlgTutorial_CheckEmblemActionEventStage02();
int SlgTutorial_CheckFirstActionEventStage03();
int SlgTutorial_CheckTalkActionEventStage03();
int SlgTutorial_CheckUniteActionEventStage03();
int SlgTutorial_CheckFirstActionEventStage04();
int SlgTutorial_CheckFirstActionEventStage12();
// Queries that set nothing: 1 while the first-item (or first-rune) tutorial
// is pending; 1 while the stage-02 first action is still to come.
int SlgTutorial_GetFirstItemEvent();
int SlgTutorial_GetFirstEmblemEvent();
int SlgTutorial_CheckOnlyFirstActionEventStage02();
