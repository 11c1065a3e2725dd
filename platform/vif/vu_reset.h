// Vector-unit resets of the start-up.
#pragma once

void sceDevVu0Reset();
void sceDevVu1Reset();
int EeVuResetCount(int unit);
