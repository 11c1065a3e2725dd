// Frame-feedback blur: the fraction of the previously displayed picture the
// display layer keeps when it copies a new frame.
#pragma once
#include "platform/pkt/libpkt.h"

void zuGraphicFakeBlurInit();
void zuGraphicSetFakeBlur(float fake_blur_rate);
float zuGraphicFakeBlurRate();
void zuGraphicFakeBlurMakePacket(sceVif1Packet* pk);
