// VU1 model renderer.
#pragma once
#include "src/sys/s_model.h"

void ModelLoadMpg1();
void ModelVu1TexLock();
void ModelVu1TexUnlock();
void ModelDrawVu1Parts(void* model, ModelWork* work);
void ModelDrawVu0PartsByVu1(void* model, ModelWork* work);
void ModelDrawAllPartsByVu1(void* model, ModelWork* work);
// Builds the program image and forgets the templates (start-up, soft reset).
void ModelVu1Init();
void ModelVu1Quit();
