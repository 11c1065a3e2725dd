// Captured-screen textures: the GS copies the picture drawn so far, scaled
// down, into a temporary texture that distortion effects sample. The record
// keeps the per-frame capture and the current one (the per-frame capture, or
// a fresher one a distortion renderer made for itself), and the fractions of
// their power-of-two textures that the picture fills.
#pragma once
#include "src/game/efct/efct_basic_render.h"
#include "zu/zu_types.h"

struct EfctCapTexWork {
    u32 capturedTexID;              // per-frame capture, 0 when none
    short capturedTexW, capturedTexH;
    float capturedTexWRate, capturedTexHRate;   // (size - 1) / size rounded up to a power of two
    int currentCapTexID;            // the capture the drawing reads, 0 when none
    float currentCapTexWRate, currentCapTexHRate;
};
static_assert(sizeof(EfctCapTexWork) == 28);

// Clears the record: no texture.
void EfctCpatexWorkInit(EfctCapTexWork* capTexWork);
// A locked temporary texture of w x h as both the captured and the current
// one (SetUp), or as the current one only (SetUpCurrent); its number, 0 when
// the pool of temporaries is exhausted.
u32 EfctCapTexSetUp(EfctCapTexWork* work, int w, int h);
u32 EfctCapTexSetUpCurrent(EfctCapTexWork* work, int w, int h);
// The per-frame capture of w x h, its texture reused while the size stays;
// the captured texture's number.
u32 EfctCapTexWorkSetCapTex(EfctCapTexWork* capTexWork, short w, short h);
// A fresh capture of w x h into a texture of the current capture's own; the
// TEX0 value that samples it.
u64 EfctCapTexWorkCaptureCurrent(EfctCapTexWork* capTexWork, short w, short h);
// Frees the per-frame capture (and forgets it as the current one when it was).
void EfctCapTexWorkReleaseCapturedTex(EfctCapTexWork* capWork);
// Frees a current capture of its own; the current one is then none, with
// the captured texture's rates.
void EfctCapTexWorkReleaseCurrentCapTex(EfctCapTexWork* capWork);
u32 EfctCapTexWorkGetCurrentTexID(EfctCapTexWork* capWork);
float EfctCapTexWorkGetCurrentTexWRate(EfctCapTexWork* capWork);
float EfctCapTexWorkGetCurrentTexHRate(EfctCapTexWork* capWork);
u64 EfctCapTexWorkGetCurrentCapTex0Tag(EfctCapTexWork* capWork);

void EfctFreeDispTex(u32 fakeTexNo);
// Appends to the open GIF block the copy of the frame buffer into the
// control work's current capture, w x h, and the restored draw state; the
// texture's number (0: nothing written).
u32 EfctGetAllDispTex(EfctGifPacket* efctPacket, short w, short h);
// Texture coordinates (x and y of st) in the current capture of a GS window
// position in 12.4 fixed point (each at most 1), or of a view-space point
// projected with zu_gte (each within 0 to 1).
void EfctGetDispSTFromDispPos(zuFVec* st, const zuIVec* screenPos);
void EfctGetDispSTFromPos(zuFVec* st, const zuFVec* pos);
