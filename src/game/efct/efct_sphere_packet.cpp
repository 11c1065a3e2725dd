#include "src/game/efct/efct_sphere_packet.h"

// Filled in with the particle packet builders.
EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctGifPacket, const zuMat*, float, float, float, int, u64, int,
                                    const zuFVec*, float, float, const zuFVec*, int, int, int) { return efctGifPacket; }
