// Hit marks shown where attacks land.
#pragma once

void SlgBashi_Init();
void SlgBashi_Quit();
