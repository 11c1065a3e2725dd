// The post-filter pass: once per frame, every full-screen pass over the
// finished picture in one VIF1 packet.
#pragma once
#include "platform/pkt/libpkt.h"

void zuGraphicPostFilterExecByTask();
void zuGraphicPostFilterMakePacket(sceVif1Packet* pk);
