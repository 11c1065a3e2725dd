// Talk events between units. Only the checks the battle field asks for are
// here so far, finding no event.
#pragma once

int SlgTalk_CheckEnableEventTalk(int src_index, int dest_index);
int SlgTalk_UniteEventCheck(int src_index, int dest_index);

void SlgTalk_InitFukidashiUniteOK();
