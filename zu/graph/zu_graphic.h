// Display and draw environments, video modes and the frame swap.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"

// One row of the video-mode table.
struct zuGraphicModeInfo {
    u_char interlace;   // 1 interlaced output
    u_char half;        // move the draw offset down half a pixel on even fields
    u_char ffmode;      // 0 field, 1 frame
    u_char omode;       // 2 NTSC, 3 PAL, 0x50 480p
    u_char hoge;        // buffer scheme; 2 = draw buffer copied into a display buffer
    u_char pad0[1];
    short draw_w, draw_h, draw_psm;
    short disp_w, disp_h, disp_psm;
    short zpsm, zbits, ztest;
    u_int fba[2];       // draw buffer, display buffer (GS words)
    u_int zba;
    float aspect_ratio;
};

constexpr int ZU_GRAPHIC_MODE_MAX = 9;
constexpr int ZU_GRAPHIC_DRAW_ENV_QWC = 14;

// What the graphics library uses of the system above it, handed over by the
// system at start-up (before zuGraphicInit), so that the library does not
// depend on the layer that uses it.
struct zuGraphicSystemFuncs {
    void* (*buf_alloc)(int size);                    // per-frame packet memory
    int (*exponent)(u_int x);                        // log2, rounded up
    int (*no_wait_enabled)();
    void (*task_add_dma_send)(int chno, int tte, void* packet, int buf_flag);
    void (*task_add_sync)(int chno0, int chno1);
    void (*task_add_vsync)(int (*func)(void*, int), void* data);
    void (*vsync_callback_reset)();
    u_int (*vsync_get_count)();
    float (*fake_blur_rate)();
    void (*filters_init)();                          // the screen filters' work, at zuGraphicInit
};
void zuGraphicSetSystemFuncs(const zuGraphicSystemFuncs* funcs);

void zuGraphicInit();
void zuGraphicSetMode(int mode);
void zuGraphicSetStartMode(int mode);
void zuGraphicWaitOddField();
void zuGraphicSwapDoubleBuffer();
void zuGraphicWaitVSync();

void zuGraphicSetIPF(int n);
int zuGraphicIPF();
int zuGraphicGetIPF();
void zuGraphicSetSyncMode(int m);
int zuGraphicSyncMode();
int zuGraphicGetSyncMode();
void zuGraphicSetClearColor(int r, int g, int b, int a);
void zuGraphicSetClearFlag(int f);
void zuGraphicSetClearZBuf(int f);
void zuGraphicSetScreenAdjust(int dx, int dy);
int zuGraphicScreenAdjustX();
int zuGraphicScreenAdjustY();

int zuGraphicMode();
int zuGraphicIsInterlaceMode();
int zuGraphicIsHalfPixelAdjustMode();
int zuGraphicFFMode();
int zuGraphicOMode();
int zuGraphicIsFsaaMode();
int zuGraphicIsDoubleBufferMode();
int zuGraphicBufferPsm();
int zuGraphicBufferW();
int zuGraphicBufferH();
int zuGraphicBufferTW();
int zuGraphicBufferTH();
int zuGraphicBufferZtest();
int zuGraphicBufferZpsm();
int zuGraphicBufferZbits();
u_int zuGraphicBufferZmax();
u_int zuGraphicZmax(int zpsm);
int zuGraphicDispBufferPsm();
int zuGraphicDispBufferW();
int zuGraphicDispBufferH();
int zuGraphicDispBufferTW();
int zuGraphicDispBufferTH();
int zuGraphicDrawPage();
int zuGraphicDispPage();
u_int zuGraphicDrawPageAddress();
u_int zuGraphicDispPageAddress();
u_int zuGraphicZBufferAddress();
float zuGraphicAspectRatio();
int zuGraphicDrawX0();
int zuGraphicDrawY0();
int zuGraphicDrawX1();
int zuGraphicDrawY1();
int zuGraphicDispX0();
int zuGraphicDispY0();
int zuGraphicDispX1();
int zuGraphicDispY1();
u_long zuGraphicXYOffset();
u_long zuGraphicScissor();
u_int zuGraphicFrameLoadCount();
u_int zuGraphicFrame();

u_long zuGraphicDrawPageTEX0(int tcc, int tfx);
u_long zuGraphicDispPageTEX0(int tcc, int tfx);
u_long zuGraphicZBufferTEX0(int tcc, int tfx);
u_long zuGraphicFrameBufferMask(u_int mask);
u_long zuGraphicZBufferMask(u_int mask);

const u_long128* zuGraphicDrawEnvResetPrim();
int zuGraphicDrawEnvResetPrimQWC();
void zuGraphicAddDrawEnvResetPrim(sceGifPacket* pk);

// The mode table row of a mode number (null outside the table).
const zuGraphicModeInfo* zuGraphicModeInfoOf(int mode);
