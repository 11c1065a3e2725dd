// Colour filter and colour addition over the display area.
#pragma once
#include "platform/pkt/libpkt.h"

// Set the values first, then append the packets: each pass draws from the last stored values, and
// appends nothing while they are zero or the active flag is off.
void zuGraphicColorFilterInit();
void zuGraphicColorFilterSetActiveFlag(int flag);
void zuGraphicSetColorFilter(const float color[4], const float alpha[4]);
void zuGraphicGetColorFilterColor(int dest[4]);
void zuGraphicGetColorFilterAlpha(int dest[4]);
void zuGraphicColorFilterMakePacket(sceVif1Packet* pk);
void zuGraphicColorAdditionSet(const float color[4]);
void zuGraphicColorAdditionReset();
void zuGraphicColorAdditionMakePacket(sceVif1Packet* pk);
