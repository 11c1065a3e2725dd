// Battle-map events: the event scenes played on the battle map.
#pragma once

int SlgEvent_GetDisableSwitch();
void SlgEvent_Init(int event_id);
int SlgEvent_Exec();
void SlgEvent_Quit();
// Forgets the sounds the events reserved.
void SlgEvent_ReserveSEWorkInit();
