// VU1 model renderer.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_model.h"

void ModelLoadMpg1();
void ModelVu1TexLock();
void ModelVu1TexUnlock();
// Appends to pk a part as the renderer uploads it: the part's data based at
// xtop (its packet, cluster nodes and skeleton and envelope matrices), then
// the skinning entry with `colour` unpacked at xitop. The caller toggles
// both addresses. The shadow volumes reuse it.
void ModelVu1AddPartUpload(sceVif1Packet* pk, const Part* part, u32 xtop, u32 xitop, const zuFVec* colour);
void ModelDrawVu1Parts(void* model, ModelWork* work);
void ModelDrawVu0PartsByVu1(void* model, ModelWork* work);
void ModelDrawAllPartsByVu1(void* model, ModelWork* work);
// Builds the program image and forgets the templates (start-up, soft reset).
void ModelVu1Init();
void ModelVu1Quit();
