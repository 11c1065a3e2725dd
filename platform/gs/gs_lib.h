// Graphics-library set-up calls and the GS privileged registers, as far as
// the system's start-up and display use them.
#pragma once
#include <cstdint>

// Privileged register numbers (offset from 0x12000000 divided by 16).
enum {
    GS_PMODE = 0x00,
    GS_SMODE2 = 0x02,
    GS_DISPFB1 = 0x07,
    GS_DISPLAY1 = 0x08,
    GS_DISPFB2 = 0x09,
    GS_DISPLAY2 = 0x0a,
    GS_EXTWRITE = 0x0f,
    GS_BGCOLOR = 0x0e,
    GS_CSR = 0x100,
    GS_PRIV_MAX = 0x101,
};

void GsPrivWrite(int reg, uint64_t value);
uint64_t GsPrivRead(int reg);
// Register image fields of DISPLAY and DISPFB.
constexpr uint64_t GsDisplayValue(uint64_t dx, uint64_t dy, uint64_t magh, uint64_t magv, uint64_t dw, uint64_t dh) {
    return (dx & 0xfff) | (dy & 0x7ff) << 12 | (magh & 0xf) << 23 | (magv & 3) << 27 | (dw & 0xfff) << 32 |
           (dh & 0x7ff) << 44;
}
constexpr uint64_t GsDispFbValue(uint64_t fbp, uint64_t fbw, uint64_t psm, uint64_t dbx, uint64_t dby) {
    return (fbp & 0x1ff) | (fbw & 0x3f) << 9 | (psm & 0x1f) << 15 | (dbx & 0x7ff) << 32 | (dby & 0x7ff) << 43;
}
// Display switches (writes of DISPFB1) since program load, and an observer
// the host entry point uses to count displayed frames.
uint32_t GsDisplaySwitchCount();
void GsSetDisplayObserver(void (*observer)(uint32_t count));

struct sceGsGParam {
    short sceGsInterMode;   // 1 interlaced
    short sceGsOutMode;     // 2 NTSC, 3 PAL
    short sceGsFFMode;      // 0 field, 1 frame
    short sceGsVersion;
};

// One draw environment as the set-up calls build it (register images).
struct sceGsDrawEnv1 {
    uint64_t frame1;
    uint64_t zbuf1;
    uint64_t xyoffset1;
    uint64_t scissor1;
    uint64_t test1;
};

// One display environment: the privileged register images a display switch
// writes.
struct sceGsDispEnv {
    uint64_t pmode;
    uint64_t smode2;
    uint64_t dispfb;
    uint64_t display;
    uint64_t bgcolor;
};

struct sceGsDBuff {
    sceGsDrawEnv1 draw0;
    sceGsDrawEnv1 draw1;
    int clear;
    sceGsDispEnv disp[2];
};

enum { SCE_GS_NOINTERLACE = 0, SCE_GS_INTERLACE = 1 };
enum { SCE_GS_FIELD = 0, SCE_GS_FRAME = 1 };
enum { SCE_GS_NTSC = 2, SCE_GS_PAL = 3, SCE_GS_DTV480P = 0x50 };
enum { SCE_GS_PSMCT32 = 0, SCE_GS_PSMZ24 = 0x31 };

int sceGsResetGraph(short mode, short inter, short omode, short ffmode);
sceGsGParam* sceGsGetGParam();
int sceGsSetDefDBuff(sceGsDBuff* db, short psm, short w, short h, short ztest, short zpsm, short clear);
// Shows buffer id & 1 of a double buffer and writes the other's draw
// environment (the two pages show each other's drawing).
void sceGsSwapDBuff(sceGsDBuff* db, int id);
// A display environment for a w x h buffer of format psm at the output mode
// of the last sceGsResetGraph; dx and dy move the picture (in output clocks
// and raster lines). The picture positions per mode are listed in
// docs/display.md; MAGH always makes a 640-pixel buffer fill the line.
void sceGsSetDefDispEnv(sceGsDispEnv* disp, short psm, short w, short h, short dx, short dy);
// Writes the five privileged registers of a display environment (DISPFB1,
// the frame's end, last).
void sceGsPutDispEnv(const sceGsDispEnv* disp);
// XYOFFSET for a draw area centred on (centerx, centery), moved down half a
// pixel when halfoff is set and the field being displayed is even.
void sceGsSetHalfOffset(sceGsDrawEnv1* draw, short centerx, short centery, short halfoff);
// Writes a draw environment (and, when the buffer's clear flag is set, clears
// the frame it names). Returns the number of quadwords sent.
int sceGsPutDrawEnv(sceGsDrawEnv1* env);
// Waits until the GIF paths are idle; the host's transfers finish inside
// their send, so this returns 0 (idle) at once.
int sceGsSyncPath(int mode, unsigned short timeout);
void sceGsResetPath();
// Draw environments written since program load, for tests.
uint32_t GsDrawEnvPutCount();
const sceGsDrawEnv1* GsLastDrawEnv();
