// Character capture and blur sprites: one scene character is drawn into a
// small temporary texture whose alpha keeps only its silhouette, and that
// texture is stamped back onto the screen as camera-facing sprites, each
// with its own place, colour and alpha. Afterimages, shining and warps are
// built from it.
//
// One capture is open at a time, within one render operation:
//   gEffectBlurBegin, setters, gEffectBlurMakeTexture,
//   gEffectBlurDraw / gEffectBlurDrawByScreenPos ..., gEffectBlurEnd.
#pragma once
#include "zu/zu_vector.h"

struct SubCharacter;

// Opens a capture of scp: refused (nothing afterwards does anything) for a
// null, hidden or model-less character. A capture still open is ended first.
void gEffectBlurBegin(SubCharacter* scp);
// Half size of the captured box in view units (default 64.99999).
void gEffectBlurSetSize(float size);
void gEffectBlurSetSizeWH(float size_w, float size_h);
// Capture texture size, each clamped to 64..512 (default 256 x 256).
void gEffectBlurSetTextureSize(int size);
void gEffectBlurSetTextureSizeWH(int w, int h);
// Pixel formats of the colour and the Z texture.
void gEffectBlurSetBufferMode(int tpsm, int zpsm);
// 1: the Z texture is the game temporary texture behind a 16-bit Z buffer.
void gEffectBlurUseZBuff(int onoff);
// 1: stamps are depth-tested against the scene (default); 0: always drawn.
void gEffectBlurSetZTest(int onoff);
// 1: stamps do not write Z (default).
void gEffectBlurSetZMask(int onoff);
// The stamps' GS ALPHA: (A - B) * C + D with the fixed value fix.
void gEffectBlurSetAlphaTest(int a, int b, int c, int d, int fix);
// Size factor of the stamps (default 1).
void gEffectBlurSetDrawTextureScale(float w, float h);
// An overlap texture written into the capture's alpha inside the silhouette:
// quad centre offset pos (capture pixels), size scale (fractions of the
// capture), texel rectangle uv (GS UV values), rotation rot (radians).
void gEffectBlurSetOverlapTexture(u_int texid, const zuFVec* pos, const zuFVec* scale, const zuIVec* uv, float rot);
// Offset added to every stamp (MakeTexture sets it to root - position), and
// offset added to the capture centre and to every stamp. Null changes nothing.
void gEffectBlurSetOffsetVector(const zuFVec* vec);
void gEffectBlurSetCaptureOffsetVector(const zuFVec* vec);
// Renders the capture. Closes the capture instead when the character is too
// near or behind the camera, or no temporary texture can be had.
void gEffectBlurMakeTexture();
// One stamp centred on a world position, colour and alpha 0..255 (128 full).
void gEffectBlurDraw(const zuFVec* pos, const zuIVec* rgba);
// One stamp centred on a screen position (pixels, 2048 at the centre; z depth).
void gEffectBlurDrawByScreenPos(const zuFVec* pos, const zuIVec* rgba);
// Replays the stamps, restores the frame state, queues the packets and
// releases the textures. Without a made capture nothing is sent.
void gEffectBlurEnd();
// Ends a capture left open: its packets are sent, its textures freed.
void gEffectBlurQuit();
