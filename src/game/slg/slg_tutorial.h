// The battle tutorial: the question at battle start and its lessons.
#pragma once

int SlgTutorial_CheckStart();
int SlgTutorial_CheckMain();
void SlgTutorial_Main();
void SlgTutorial_End();
