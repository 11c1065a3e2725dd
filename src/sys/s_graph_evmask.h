// Event mask: black bars at the top and bottom of the display area.
#pragma once
#include "platform/pkt/libpkt.h"

constexpr int EVENT_MASK_HEIGHT = 16;

void zuGraphicEventMaskInit();
void zuGraphicSetEventMask(int flag);
int zuGraphicEventMaskStatus();
int zuGraphicGetEventMaskStatus();
// The current bar height in pixels.
int zuGraphicEventMaskValue();
void zuGraphicEventMaskMakePacket(sceVif1Packet* pk);
