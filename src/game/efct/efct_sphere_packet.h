// The sphere builder of the effect packets.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "zu/zu_vector.h"

// The zone of a sphere between the polar angles sGamma and lGamma (radians
// from the local +Y axis), closed about its axis, as beltNums belts of
// beltSegs segments: A+D writes appended inside the GIF tag the caller holds
// open. mvMat is the sphere's local-to-world matrix; st the texture
// rectangle (S across the belts' columns, T from the sGamma edge to the
// lGamma edge), crop the texel region (MINU, MINV, MAXU, MAXV) and rgba the
// colour of every vertex (0x80 = 1.0). texMapMode, sDiff, tDiff and colorMode
// are taken and not applied.
EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctPacket, const zuMat* mvMat, float radius, float sGamma,
                                    float lGamma, int texFlg, u64 texTransTag, int texMapMode, const zuFVec* st,
                                    const zuSVec* crop, int uMode, int vMode, float sDiff, float tDiff, u32 rgba,
                                    int colorMode, int beltNums, int beltSegs);
