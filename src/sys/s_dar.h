// DAR archives.
#pragma once
#include "zu/zu_types.h"

void DarInit();
void DarQuit();
void DarAddKindFunc(int kind, int (*add)(void*), int (*del)(void*));
