#include "src/sys/s_graph_gsmono.h"

namespace {

struct GsMonoFilterWork {
    int active_flag;
};

GsMonoFilterWork d;

// The grey CLUT upload and the VU1 colour-matrix pass; they come with the
// vector-unit passes.
void GsMonoMakePacketMain(sceVif1Packet*) {}

}  // namespace

void zuGraphicGsMonoFilterInit() { d.active_flag = 0; }
void zuGraphicGsMonoFilterTini() { d.active_flag = 0; }
void zuGraphicGsMonoFilterSetActiveFlag(int flag) { d.active_flag = flag; }
int zuGraphicGsMonoFilterActiveFlag() { return d.active_flag; }

void zuGraphicGsMonoFilterMakePacket(sceVif1Packet* pk) {
    if (!d.active_flag) return;
    GsMonoMakePacketMain(pk);
}
