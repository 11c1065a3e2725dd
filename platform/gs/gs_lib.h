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

struct sceGsDBuff {
    sceGsDrawEnv1 draw0;
    sceGsDrawEnv1 draw1;
    int clear;
};

enum { SCE_GS_NOINTERLACE = 0, SCE_GS_INTERLACE = 1 };
enum { SCE_GS_FIELD = 0, SCE_GS_FRAME = 1 };
enum { SCE_GS_NTSC = 2, SCE_GS_PAL = 3 };
enum { SCE_GS_PSMCT32 = 0, SCE_GS_PSMZ24 = 0x31 };

int sceGsResetGraph(short mode, short inter, short omode, short ffmode);
sceGsGParam* sceGsGetGParam();
int sceGsSetDefDBuff(sceGsDBuff* db, short psm, short w, short h, short ztest, short zpsm, short clear);
// Writes a draw environment (and, when the buffer's clear flag is set, clears
// the frame it names). Returns the number of quadwords sent.
int sceGsPutDrawEnv(sceGsDrawEnv1* env);
int sceGsSyncPath(int mode, unsigned short timeout);
void sceGsResetPath();
// Draw environments written since program load, for tests.
uint32_t GsDrawEnvPutCount();
const sceGsDrawEnv1* GsLastDrawEnv();
