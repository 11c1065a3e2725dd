// The GS's drawing: each primitive the vertex queue completes is rasterised
// into local memory at its kick, with the registers then in effect, so that
// transfers back to the host, textures read from drawn buffers and the display
// see pixels. A frame's record can be drawn again from its own registers.
//
// Coverage follows the pixel-centre rule (left and top edges inclusive, right
// and bottom exclusive); the per-pixel order is texture, fog, alpha test,
// destination alpha test, depth test, blending, dithering, clamp, FBA and the
// masked write. docs/gs-drawing.md lists the choices taken where the GS is not
// documented.
#pragma once
#include <cstdint>

#include "platform/gs/gs_regs.h"

// Module work: init clears the counters and switches drawing on.
void GsDrawInit();
void GsDrawQuit();

// Draws one primitive (type and attributes as PRIM holds them after
// PRMODECONT; n vertices as the queue assembled them) with the general
// registers regs; PRIM's CTXT picks the context registers.
void GsDrawPrim(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v);
// The same for the GS's own registers at a kick: the state decoded for the
// previous kick is reused without looking at the registers unless
// GsDrawRegsChanged was called since.
void GsDrawKick(const uint64_t regs[GS_REG_MAX], uint16_t prim, int n, const GsVertex* v);
// A register other than PRIM, RGBAQ, ST, UV, FOG and the XYZ ones was written.
void GsDrawRegsChanged();

// Draws every recorded primitive of f again, in order, each with the registers
// it was drawn with. TEX0/TEX2 writes reload the CLUT buffer from local memory
// as it now stands; image data are not recorded, so textures are whatever
// local memory holds.
void GsDrawReplay(const GsFrame& f);

// Drawing at the kick (on by default); off leaves local memory to transfers.
void GsDrawSetEnabled(bool on);
bool GsDrawEnabled();
// The per-format fast loops (on by default); off draws everything through the
// general per-pixel path, which must give the same pixels.
void GsDrawSetFastPaths(bool on);

// Host worker threads that draw (1 to GS_DRAW_THREADS_MAX; 1, the default,
// draws each primitive at its kick on the calling thread). With more, the
// primitives are queued and drawn in row bands by all workers together when
// local memory is next read or transferred where the queue touches it, when
// a primitive samples pages a queued one writes (or writes pages it
// samples), or when the queue is full; the pixels are the same as with one. The calling thread draws too.
constexpr int GS_DRAW_THREADS_MAX = 64;
void GsDrawSetThreads(int n);
int GsDrawThreads();
// Draws whatever is queued (GsMem and every pixel read or write call it
// first; rectangle reads and writes, as transfers make them, call
// GsDrawFlushRect).
void GsDrawFlush();
// Draws the queue first only when a queued primitive writes a page of the
// rectangle (x, y, w, h) of the buffer (psm, bp, bw) or, when the rectangle
// is to be written, reads one.
void GsDrawFlushRect(int psm, uint32_t bp, uint32_t bw, uint32_t x, uint32_t y, uint32_t w, uint32_t h, bool write);
// The same, only when a queued primitive writes a byte of [addr, addr + bytes).
void GsDrawFlushWritten(uint32_t addr, uint32_t bytes);

// The copy loops take eight pixels a step with AVX2 where the CPU has it
// (on by default), else four with SSE2, and the textured triangle steps
// take their AVX2 build; the pixels are the same. Returns whether AVX2 is
// now used.
bool GsDrawSetWideSimd(bool on);
// Untextured Gouraud rows (when the wide loops are on too) and triangle
// plane set-up take AVX-512 where the CPU has it (on by default); the pixels
// are the same. Returns whether AVX-512 is now used.
bool GsDrawSetWidestSimd(bool on);

// Primitives drawn and pixels that reached the write stage since init.
uint64_t GsDrawPrimCount();
uint64_t GsDrawPixelCount();
// Of those pixels, the ones the general per-pixel path wrote: a state it
// draws has no fast loop.
uint64_t GsDrawGeneralPixelCount();
