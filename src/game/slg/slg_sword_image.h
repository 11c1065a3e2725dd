// Weapon trails of attacks.
#pragma once

void SlgSword_Init();
void SlgSword_Quit();
