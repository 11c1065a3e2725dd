// VU1 model renderer.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_model.h"

void ModelLoadMpg1();
void ModelVu1TexLock();
void ModelVu1TexUnlock();
// Appends a part's data as the renderer uploads it (the part packet, its
// cluster nodes and its skeleton and envelope matrices) to pk; the shadow
// volumes reuse it.
void ModelVu1AddPartTransfer(sceVif1Packet* pk, const Part* part);
void ModelDrawVu1Parts(void* model, ModelWork* work);
void ModelDrawVu0PartsByVu1(void* model, ModelWork* work);
void ModelDrawAllPartsByVu1(void* model, ModelWork* work);
// Builds the program image and forgets the templates (start-up, soft reset).
void ModelVu1Init();
void ModelVu1Quit();
