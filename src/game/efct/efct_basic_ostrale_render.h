// Ribbon strips: a band between two point lists of equal length drawn as one
// GS triangle strip of A+D writes into the GIF tag the caller holds open.
// Straight bands, bands along key-frame curves, bands sampling the captured
// screen, and bands turned toward the camera from a single point line.
#pragma once
#include <cstddef>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/g_bezier.h"
#include "zu/zu_vector.h"

// The packet request of one ribbon (both ribbon forms); the pool serves it
// with 0x8000 bytes.
constexpr int EFCT_OSTRALE_PACKET_REQUEST = 0x20000;
// Sizes of the ribbons' heap blocks, kept to whole quadwords.
inline size_t EfctOstraleRound16(size_t n) { return (n + 15) & ~static_cast<size_t>(15); }

// ---- Straight bands: pair i joins point1[i] and point2[i] --------------------
EfctGifPacket* EfctOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                     u_int* rgba0, u_int* rgba1, u_int pointNums, u_long texTransTag, int has_tex);
// Strip position i reads slot (startNo + i) mod ringNums of every array.
EfctGifPacket* EfctOstralePacketSet2_(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                      u_int* rgba0, u_int* rgba1, u_int pointNums, int ringNums, int startNo,
                                      u_long texTransTag, int has_tex);
EfctGifPacket* EfctOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, zuFVec* st,
                                    u_int* rgba, u_int pointNums, u_long texTransTag);

// ---- Bands along two curves, interNums pairs inserted per segment -------------
EfctGifPacket* EfctInteredOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                           gKeyControl* point2Inter, zuFVec* st, u_int* rgba, u_int* rgba2,
                                           int pointNums, int interNums, u_long texTransTag, int texFlg);
EfctGifPacket* EfctInteredOstralePacketSet_(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                            gKeyControl* point2Inter, zuFVec* st, u_int* rgba, u_int* rgba2,
                                            int pointNums, int interNums, int ringNums, int startNo,
                                            u_long texTransTag, int texFlg);

// ---- Bands textured with the captured screen ------------------------------------
// A nonzero topFade or bottomFade clears the alpha of every edge-1 or edge-2
// vertex. The straight members sample each vertex's own place; the curve
// members sample rate band-widths beyond each edge.
EfctGifPacket* EfctDistOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2,
                                         u_int* rgba0, u_int* rgba1, u_int pointNums, u_long texTransTag,
                                         int has_tex, int topFade, int bottomFade, float rate);
EfctGifPacket* EfctDistOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2, u_int* rgba,
                                        u_int pointNums, u_long texTransTag, int topFade, int bottomFade,
                                        float rate);
EfctGifPacket* EfctDistOstralePacketSet2_(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* point2,
                                          u_int* rgba0, u_int* rgba1, u_int pointNums, int ringNums,
                                          u_int startNo, u_long texTransTag, int has_tex, int topFade,
                                          int bottomFade, float rate);
EfctGifPacket* EfctInteredDistOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                               gKeyControl* point2Inter, u_int* rgba, u_int* rgba2, int pointNums,
                                               int interNums, u_long texTransTag, int texFlg, int topFade,
                                               int bottomFade, float rate);
EfctGifPacket* EfctInteredDistOstralePacketSet_(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                                gKeyControl* point2Inter, u_int* rgba, u_int* rgba2, int pointNums,
                                                int interNums, int ringNums, int startNo, u_long texTransTag,
                                                int texFlg, int topFade, int bottomFade, float rate);

// ---- Bands from one point line, laid out in view space -------------------------
// The straight members centre the band on the line, h wide across the line's
// direction on screen; the curve member hangs it h high along view y.
EfctGifPacket* EfctBilbordOstralePacketSet2(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* vec1, zuFVec* st,
                                            u_int* rgba0, u_int* rgba1, u_int pointNums, float h,
                                            u_long texTransTag, int has_tex);
EfctGifPacket* EfctBilbordOstralePacketSet(EfctGifPacket* efctGifPacket, zuFVec* point1, zuFVec* vec1, zuFVec* st,
                                           u_int* rgba, u_int pointNums, float h, u_long texTransTag);
EfctGifPacket* EfctInteredBilbordOstralePacketSet(EfctGifPacket* efctGifPacket, gKeyControl* point1Inter,
                                                  zuFVec* st, u_int* rgba, int pointNums, int interNums, float h,
                                                  u_long texTransTag, int texFlg);

// A+D quadwords an interpolated kernel writes for pointNums control points
// and interNums inserted pairs: the set-up and 6 per pair.
long EfctInteredOstraleQwc(int pointNums, int interNums);
// The largest interNums, at most the one given, whose pairs still fit in the
// room left in the packet (after the tag's close and the chain's end).
int EfctInteredOstraleFitInterNums(const EfctGifPacket* pk, int pointNums, int interNums);
