// Speech balloons over units. Only the control task is here so far.
#pragma once

// The balloon control task (continues, showing nothing yet).
int SlgFukidashi_Control(void* data);
// Sets up the unit's speech balloon (nothing yet).
void SlgFukidashi_SetUp(int unit_index);

void SlgFukidashi_ControlInit();
void SlgFukidashi_ControlQuit();
void SlgFukidashi_DispSwitch(int onoff);

// Starts a balloon line of `unit_index` toward `target_index`; 0 when none is shown.
int SlgFukidashi_SetSerifu(int unit_index, int target_index, int frames, int type);
