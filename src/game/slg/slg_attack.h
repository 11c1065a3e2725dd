// Normal attack execution.
#pragma once

void SlgAttack_Init();
void SlgAttack_Quit();
