// Lightning bands: every segment of every bolt of a lightning work becomes a
// strip of four vertices lying in the view plane, offset across the bolt's
// direction on screen at each node.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "zu/zu_vector.h"

struct EfctThunderWork;

// The table step (4096 a turn) of a band's side offset for the screen
// direction (dx, dy): truncate((atan2f(dy, dx) + pi/2) / pi x 2048), all
// in float, exactly as that expression gives it.
int EfctThunderDirectionStep(float dy, float dx);
// The steps of n directions, as EfctThunderDirectionStep gives each, four
// at a time.
void EfctThunderDirectionSteps(const float* dy, const float* dx, int* step, int n);
// Builds each segment's vertices and writes its band straight into the
// packet, eight segments to a GIF tag (EfctThunderPacketSetMain writes one
// segment under a tag of its own); num (the work's segment count) is not
// needed: the vertices of a segment are made when it is drawn. A bolt
// without a drawable segment is reported and skipped.
void EfctThunderWorkRenderMain(EfctGifPacket* efctPacket, EfctThunderWork* root, u_int* rgba, zuFVec* st,
                               int animNums, u_long* texTransTag, int num, int texFlg);
// One segment: pos its view-space vertices V0..V3, rgba the start and end
// edge colours, st its rectangle (two corners), vs and vc the view-screen
// and view-clip matrices.
void EfctThunderPacketSetMain(EfctGifPacket* efctPacket, zuFVec* st, zuFVec* pos, u_int* rgba, u_long* texTransTag,
                              zuMat* vs, zuMat* vc, int texFlg);
