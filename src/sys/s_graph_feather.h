// Feather filter: every pixel redrawn from a random point near it (a VU1
// pass of the post-filter packet).
#pragma once
#include "platform/pkt/libpkt.h"

void zuGraphicFeatherFilterInit();
void zuGraphicFeatherFilterTini();
void zuGraphicFeatherFilterSetActiveFlag(int flag);
int zuGraphicFeatherFilterActiveFlag();
void zuGraphicFeatherFilterSetDiff(float diff);
void zuGraphicFeatherFilterMakePacket(sceVif1Packet* pk);
// The upload chain of the VU1 program (a RET block whose data is the MPG).
const u_long128* zuGraphicFeatherMpgLoad();
