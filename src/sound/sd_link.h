// Sound-driver link: communication area and command protocol.
#pragma once
#include "zu/zu_types.h"

void Sd_Init_EESound();
void Sd_MainFunc();
int Sd_CheckResetPermit();
