// Texture registry.
#pragma once
#include "zu/zu_types.h"

void TexInit();
void TexQuit();
int TexAdd(void* data);
int TexDel(void* data);
