/*
 * Turns the display picture grey while its flag is set. GsMonoMakePacketMain describes the
 * picture, three weights and a grey palette for the pass in s_graph_color0, loads the palette into
 * the draw page, and leaves the drawing to that pass.
 */
#include "src/sys/s_graph_gsmono.h"

#include "src/sys/s_graph_color0.h"
#include "zu/graph/zu_graphic.h"

namespace {

struct GsMonoFilterWork {
    int active_flag;
};

struct Work {
    GsMonoFilterWork mw;
    zuGraphicColor0Param param;
    bool clut_made;
    alignas(16) u_int clut[256];
};

Work d;

constexpr int PSMCT32 = 0;

// The grey CLUT in the GS's CSM1 order: in every 32 entries, 8-15 and 16-23
// change places.
void MakeClut() {
    for (u_int i = 0; i < 256; i++) {
        u_int k = i;
        // Entry 8 goes to slot 16 and entry 16 to slot 8, while 0-7 and 24-31 stay.
        if ((i & 0x18) == 0x08 || (i & 0x18) == 0x10) k = i ^ 0x18;
        d.clut[k] = i | i << 8 | i << 16 | 0x80u << 24;
    }
    d.clut_made = true;
}

void GsMonoMakePacketMain(sceVif1Packet* pk) {
    zuGraphicColor0Param& p = d.param;
    p.src_fba = p.dst_fba = static_cast<int>(zuGraphicZBufferAddress());
    p.tmp_fba = static_cast<int>(zuGraphicDrawPageAddress());
    p.w = zuGraphicDispBufferW();
    p.h = zuGraphicDispBufferH();
    // The bytes 0x26, 0x4B and 0x0F add up to 128, which is 1.0 in GS modulation, so the three
    // weights together keep full brightness.
    static constexpr u_long weights[3] = {0x26262626, 0x4B4B4B4B, 0x0F0F0F0F};
    for (int k = 0; k < 3; k++) {
        p.sub[k].rgbaq = weights[k];
        // The palette lies h rows of 64 words into the draw page; a height of 448 puts it 28672
        // words from the start.
        p.sub[k].cba = p.tmp_fba + p.h * 64;
    }
    // Wider pictures than the pass can slice are left as they are.
    if (p.w / 64 > COLOR0_MAX_SLICES) return;
    if (!d.clut_made) MakeClut();
    sceVif1PkRefLoadImage(pk, static_cast<u_short>(p.sub[0].cba / 64), PSMCT32, 1,
                          reinterpret_cast<const u_long128*>(d.clut), 64, 0, 0, 16, 16);
    zuGraphicColor0MakePacket(pk, &p);
}

}  // namespace

void zuGraphicGsMonoFilterInit() {
    d.mw.active_flag = 0;
    zuGraphicColor0Init();
}
void zuGraphicGsMonoFilterTini() { d.mw.active_flag = 0; }
void zuGraphicGsMonoFilterSetActiveFlag(int flag) { d.mw.active_flag = flag; }
int zuGraphicGsMonoFilterActiveFlag() { return d.mw.active_flag; }

void zuGraphicGsMonoFilterMakePacket(sceVif1Packet* pk) {
    if (!d.mw.active_flag) return;
    GsMonoMakePacketMain(pk);
}
