// The sphere builder of the effect packets.
#pragma once
#include "src/game/efct/efct_basic_render.h"

// A (textured) sphere or spherical belt: the world matrix, radius, latitude
// limits (radians), texture flag and transfer tag, texture mapping mode,
// texture coordinates and crop (u0, v0, u1, v1), scroll offsets, colour
// (0 to 1), colour mode and belt counts, appended to the open GIF block.
EfctGifPacket* EfctSpherePacketSet1(EfctGifPacket* efctGifPacket, const zuMat* worldMat, float radius,
                                    float startSheeta, float endSheeta, int texFlg, u64 texTag, int texMapMode,
                                    const zuFVec* uv, float uDiff, float vDiff, const zuFVec* color, int colorMode,
                                    int sliceNums, int sliceDivNums);
