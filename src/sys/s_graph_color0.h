// Colour-matrix pass: the GS itself recombines the red, green and blue bytes
// of a 32-bit picture, seen as 8-bit texels through grey CLUTs, into a
// weighted sum. The sprites are generated on VU1 by the program `Color`.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

struct zuGraphicColor0SubParam {
    u_long rgbaq;   // the channel's weight in each of R, G, B and A (out of 128)
    int cba;        // GS word address of the channel's CLUT
};

struct zuGraphicColor0Param {
    int src_fba;    // GS word addresses of the source, destination and work buffers
    int dst_fba;
    int tmp_fba;
    int w;
    int h;
    zuGraphicColor0SubParam sub[3];   // red, green, blue
};

// Slices of 64 pixels the data block holds: the widest picture is 640.
constexpr int COLOR0_MAX_SLICES = 10;

// Appends the pass for `param`. A picture wider than the data block holds is
// refused (nothing appended, returns 0); else returns 1.
int zuGraphicColor0MakePacket(sceVif1Packet* pk, const zuGraphicColor0Param* param);

// Registers the VU1 program and builds its upload chain; called by the
// monochrome filter's init.
void zuGraphicColor0Init();

// The upload chain of the program (a RET block whose data is the MPG).
const u_long128* zuGraphicColor0MpgLoad();
