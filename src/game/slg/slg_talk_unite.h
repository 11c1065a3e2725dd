// Talk events between units. Only the checks the battle field asks for are
// here so far, finding no event.
#pragma once

int SlgTalk_CheckEnableEventTalk(int src_index, int dest_index);
int SlgTalk_UniteEventCheck(int src_index, int dest_index);

void SlgTalk_InitFukidashiUniteOK();
// Event talk with a neighbouring unit: its event id, 0 for none (none yet).
int SlgTalk_CheckEventTalk(int unit_index);
// Whether a unite attack was announced before, and marking it (none yet).
int SlgTalk_CheckFukidashiUniteOK(int unite_id);
void SlgTalk_SetFukidashiUniteOK(int unite_id);
// The unite attack taught by a talk event, -1 for none.
int SlgTalk_GetEvent2UniteID(int event_id);
// Applies the result of an event talk (none yet).
void SlgTalk_EndEventTalk(int src_index, int dest_index, int event_id);
