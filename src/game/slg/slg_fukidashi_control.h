// Speech balloons over units. Only the control task is here so far.
#pragma once

// The balloon control task (continues, showing nothing yet).
int SlgFukidashi_Control(void* data);
