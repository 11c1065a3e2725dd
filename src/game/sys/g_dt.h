// Frame timing.
#pragma once
#include "zu/zu_types.h"

void gInitRefreshRate();
void gSetIPF(int n);
void gSetDF();
int gGetDF();
