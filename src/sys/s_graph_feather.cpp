#include "src/sys/s_graph_feather.h"

namespace {

struct FeatherWork {
    int active_flag;
    float diff;   // spread: diff x w / 512 pixels across, diff x h / 512 down
};

FeatherWork d;

// The VU1 feather pass; its program and data block come with the vector-unit
// passes.
void FeatherMakePacketMain(sceVif1Packet*) {}

}  // namespace

void zuGraphicFeatherFilterInit() { d = FeatherWork{}; }
void zuGraphicFeatherFilterTini() { d = FeatherWork{}; }
void zuGraphicFeatherFilterSetActiveFlag(int flag) { d.active_flag = flag; }
int zuGraphicFeatherFilterActiveFlag() { return d.active_flag; }
void zuGraphicFeatherFilterSetDiff(float diff) { d.diff = diff; }

void zuGraphicFeatherFilterMakePacket(sceVif1Packet* pk) {
    if (!d.active_flag) return;
    FeatherMakePacketMain(pk);
}
