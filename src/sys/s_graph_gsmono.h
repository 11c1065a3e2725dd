// Monochrome filter: the picture turned grey by the GS colour-matrix pass (a
// VU1 pass of the post-filter packet).
#pragma once
#include "platform/pkt/libpkt.h"

void zuGraphicGsMonoFilterInit();
void zuGraphicGsMonoFilterTini();
void zuGraphicGsMonoFilterSetActiveFlag(int flag);
int zuGraphicGsMonoFilterActiveFlag();
void zuGraphicGsMonoFilterMakePacket(sceVif1Packet* pk);
