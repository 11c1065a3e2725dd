// Particle plates: a grid of w_segs x h_segs cells in the particle's frame,
// lifted off the particle along its normal and bowed across its width by a
// bump that rises from 0 at the edges to `amp` in the middle.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "src/game/g_bezier.h"
#include "zu/zu_vector.h"

// The plate kernels' argument block; arrays hold one entry per particle.
struct PlatePacketWork {
    EfctGifPacket gifPacket;   // the packet written
    zuFVec** normal;           // plate normal (local Y)
    zuFVec* pos;               // centre in world space
    float* width;              // along local X
    float* height;             // along local Z
    float* radius;             // lift along local Y
    float* amp;                // the bump's height at mid-width
    float* dir;                // turn about Y (radians)
    float* sheeta;             // turn about Z (radians)
    zuFVec* st;                // S at -X and +X (x, z), T at -Z and +Z (y, w)
    zuFVec* right;             // not read by the kernels
    zuSVec* crop;              // texel region: MINU, MINV, MAXU, MAXV
    u32* rgba;
    int w_segs, h_segs;
    u64* texTransTag;
    int texFlg;
    int topFadeFlg, bottomFadeFlg;   // alpha 0 on the +Z, the -Z edge
    int uMode, vMode;
    int ymode;                 // not read by the kernels
};

// The bump: keys (0, 0), (0.5, height), (1, 0) with default tangents, the
// curve 4·height·t·(1 − t); time is not used. Null passes on unchanged.
gKeyControl* EfctParticlePlateRenderCurveKeyCreate(float height, float time);
// A+D writes inside the GIF tag the caller holds open on work's packet.
EfctGifPacket* EfctParticlePlatePacketSet(PlatePacketWork* work, int nums);
// PACKED blocks written straight into work's open scratchpad packet.
EfctGifPacket* EfctParticlePlatePacketSetNew(PlatePacketWork* work, int nums);
