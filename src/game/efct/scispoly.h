// Polygon and line scissoring: a convex polygon, or a list of segments, is
// classified against the drawing and the GS-range volumes and written as one
// triangle fan or as separate lines (PACKED ST, RGBAQ, XYZF2 per vertex),
// either as given (the fast path) or clipped plane by plane against the
// drawing volume with positions, colours, texture coordinates and clip
// coordinates interpolated at every cut.
//
// The clipped paths work in a block of the effect scratch stack reserved
// between ScisPolySPRWorkPushEfctSPad and ScisPolySPRWorkPopEfctSPad. A
// clipped call outside that bracket, or with more than 5 polygon vertices or
// 5 segments (10 nodes), writes nothing and is reported once.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_vector.h"

typedef zuMat* zuFMatrixP;

// An input vertex: position (w 1), colour as floats in GS units (alpha 128
// opaque), texture coordinates (s, t, q and one lane carried along).
struct ScisNode {
    zuFVec vertex;
    zuFVec color;
    zuFVec texture;
};

// The most input vertices of a clipped polygon and input nodes of a clipped
// segment list: each work array holds 11 nodes and every plane may add one
// node to a convex polygon.
constexpr int SCIS_NODE_CAPACITY = 11;
constexpr int SCIS_POLY_MAX_NODES = 5;
constexpr int SCIS_LINE_MAX_NODES = 10;

void ScisPolyInit();
void ScisPolyQuit();

// Reserves the work area on the effect scratch stack; null when the stack
// is full (the clipped calls then draw nothing).
void* ScisPolySPRWorkPushEfctSPad();
void ScisPolySPRWorkPopEfctSPad();

// Per vertex (w as stored) the flags of cm in bits 6-11 and of gm in bits
// 0-5 (bit 0 x > |w|, 1 x < -|w|, 2 and 3 y, 4 and 5 z); the AND of all
// codes in bits 12-23 (nonzero: every vertex beyond one and the same plane),
// their OR in bits 0-11. n <= 0 gives 0xFFF000.
u_int ScisPolyClip(const zuFVec* pos, int n, const zuMat* cm, const zuMat* gm);

// One triangle fan (PRIM prmode | 5). flag 0: the nodes as given; nonzero:
// clipped against cm's volume, nothing at all when fewer than 3 remain.
void ScisPolyMakePacket(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                        u_long prmode, int flag);
// Separate lines (PRIM prmode | 1) from consecutive pairs of nodes; clipped,
// nothing at all when fewer than 2 nodes remain.
void ScisLineMakePacket(sceVif1Packet* pk, const ScisNode* nodes, int n_nodes, const zuMat* cm, const zuMat* sm,
                        u_long prmode, int flag);

// The current scene's view-to-draw and view-to-GS-range matrices.
zuFMatrixP ScisPolyVcm();
zuFMatrixP ScisPolyVgm();
