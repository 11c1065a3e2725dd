// Speech balloons over units. Only the control task is here so far.
#pragma once

// The balloon control task (continues, showing nothing yet).
int SlgFukidashi_Control(void* data);
// Sets up the unit's speech balloon (nothing yet).
void SlgFukidashi_SetUp(int unit_index);

void SlgFukidashi_ControlInit();
void SlgFukidashi_ControlQuit();
void SlgFukidashi_DispSwitch(int onoff);
struct _SLGUNIT_WORK;
typedef struct _SLGUNIT_WORK SLGUNIT_WORK;
// Hint icons and balloons (none shown yet).
void SlgFukidashi_Checktokui(SLGUNIT_WORK* unit_work, int on_off);
void SlgFukidashi_CheckAttackArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckRecover(SLGUNIT_WORK* unit_work);
int SlgFukidashi_SetSerifu(int unit_index, int dest_index, int wait_frame, int talk_type);
void SlgFukidashi_AllClear();
// Ends the unit's line.
void SlgFukidashi_ResetSerifu(int unit_index);
void SlgFukidashi_CheckMagicArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckUniteArea(SLGUNIT_WORK* unit_work);
void SlgFukidashi_CheckRide(SLGUNIT_WORK* unit_work);
void SlgFukidashi_InitIconOdoroki();
void SlgFukidashi_DeleteSingleIcon(int unit_index, int icon_type);
