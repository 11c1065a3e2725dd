// The result screen after a won battle.
#pragma once

void SlgResultInit();
int SlgResultMain();
void SlgResultQuit();
