// Extended 2D objects: 2D objects drawn as a grid of 16 x 8 vertices, each
// with its own alpha, for wipe fades column by column.
#pragma once
#include "src/game/g_2d.h"

constexpr int OBJECT2DEX_MAX = 255;
// A fade slice is timemax divided by this width, and the draw divides by the width less one, so it
// must stay above 1. A larger grid also makes the packet built in g_2dex.cpp longer.
constexpr int O2DEX_GRID_W = 16;
constexpr int O2DEX_GRID_H = 8;

typedef OBJECT2D_TEXINFO OBJECT2DEX_TEXINFO;
typedef OBJECT2D_VERTEXINFO OBJECT2DEX_VERTEXINFO;

// State of one grid vertex. The fade functions give the vertices of a column equal values, and the
// draw reads only alpha.
struct OBJECT2DEX_ALPHAINFO {
    // 128 stands for 1.0, as the GS counts alpha.
    u32 alpha;
    // Time the column waits before its ramp starts.
    float idletime;
    // Length of the ramp itself, timemax divided by the grid width.
    float time;
};

// One pool slot. Change it through the setters where possible: the corners are recomputed only
// when O2D_FLAG_CHANGED is set in flag.
struct OBJECT2DEX_W {
    OBJECT2DEX_TEXINFO tinfo;
    // Corner 0 starts the first grid row and 1 ends it; 2 starts the last row and 3 ends it. The
    // grid takes its UV origin from corner 0 and its colour from corner 3.
    OBJECT2DEX_VERTEXINFO vinfo[4];
    // Indexed by column first, then row.
    OBJECT2DEX_ALPHAINFO ainfo[O2DEX_GRID_W][O2DEX_GRID_H];
    zuIVec pos;
    u64 tex0;
    u64 tfx;
    float rot;
    float base_x, base_y;
    float scale_x, scale_y;
    u32 draw_mask;
    int flag;
    s16 step;
    u8 alpha_a, alpha_b, alpha_c, alpha_d, alpha_fix;
};

void gObject2dExHead_InitWork();
OBJECT2DEX_W* gObject2dEx_InitWork(int mlc, int n);
void gObject2dEx_QuitWork(int mlc);
OBJECT2DEX_W* gObject2dEx_SearchWork();
void gObject2dEx_ClearWork(OBJECT2DEX_W* obj);
void gObject2dEx_ObjInit(OBJECT2DEX_W* obj);
int gObject2dExHead_SetFlag(int flag, int onoff);
int gObject2dExHead_Flag(int flag);

void gObject2dEx_SetPosXYZWH(OBJECT2DEX_W* obj, int x, int y, int z, float w, float h);
OBJECT2DEX_W* gObject2dEx_SetPosXY(OBJECT2DEX_W* obj, int x, int y);
void gObject2dEx_SetRotation(OBJECT2DEX_W* obj, float rot);
OBJECT2DEX_W* gObject2dEx_SetBaseSizeXY(OBJECT2DEX_W* obj, float w, float h);
OBJECT2DEX_W* gObject2dEx_SetScaleXY(OBJECT2DEX_W* obj, float sx, float sy);
void gObject2dEx_SetColRGBA(OBJECT2DEX_W* obj, int r, int g, int b, int a);
void gObject2dEx_SetColRGB(OBJECT2DEX_W* obj, int r, int g, int b);
void gObject2dEx_SetTexInfo(OBJECT2DEX_W* obj, const OBJECT2DEX_TEXINFO* tinfo);
void gObject2dEx_SetTexUVDirect(OBJECT2DEX_W* obj, int vtx, int u, int v);
void gObject2dEx_SetAlphaBlend(OBJECT2DEX_W* obj, int a, int b, int c, int d, int fix);
void gObject2dEx_SetTextureFunction(OBJECT2DEX_W* obj, u64 tfx);
void gObject2dEx_SetDrawPosType(OBJECT2DEX_W* obj, int on);
int gObject2dEx_DrawPosType(const OBJECT2DEX_W* obj);
void gObject2dEx_SetDrawMask(OBJECT2DEX_W* obj, u32 mask);
void gObject2dEx_SetDrawMaskRGBA(OBJECT2DEX_W* obj, int r, int g, int b, int a);
int gObject2dEx_SetDispFlag(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetTextureBe(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetSimpleParamMode(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetControlScaleFlag(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetRotationFlag(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetUVShiftFlag(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetPosShiftFlag(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetDrawZeroAlphaPixel(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetTexMapType(OBJECT2DEX_W* obj, int on);
int gObject2dEx_SetZTestType(OBJECT2DEX_W* obj, int on);

int gObject2dEx_ObjFlag(const OBJECT2DEX_W* obj);
int gObject2dEx_DispOnFlag(const OBJECT2DEX_W* obj);
int gObject2dEx_TextureBe(const OBJECT2DEX_W* obj);
int gObject2dEx_SimpleParamMode(const OBJECT2DEX_W* obj);
int gObject2dEx_ControlScaleFlag(const OBJECT2DEX_W* obj);
int gObject2dEx_RotationFlag(const OBJECT2DEX_W* obj);
int gObject2dEx_UVShiftFlag(const OBJECT2DEX_W* obj);
int gObject2dEx_PosShiftFlag(const OBJECT2DEX_W* obj);
u32 gObject2dEx_DrawMask(const OBJECT2DEX_W* obj);
int gObject2dEx_DrawZeroAlphaPixel(const OBJECT2DEX_W* obj);
int gObject2dEx_TexMapType(const OBJECT2DEX_W* obj);
int gObject2dEx_ZTestType(const OBJECT2DEX_W* obj);

// lr 0 starts the sweep at the last column, lr 1 at column 0. A null object or a timemax of zero
// or less changes nothing.
void gObject2dEx_SetAlphaFadeIn(OBJECT2DEX_W* p_obj_, float timer, float timemax, int lr);
void gObject2dEx_SetAlphaFadeOut(OBJECT2DEX_W* p_obj_, float timer, float timemax, int lr);

void UpdateO2DExVInfoPos(OBJECT2DEX_W* obj);
void gObject2dEx_MakePacket(OBJECT2DEX_W* obj, sceVif1Packet* pk);
// Writes only the grid, into a packet that is already open, and reads obj without a null check.
void gObject2dEx_DrawSingleTex(OBJECT2DEX_W* obj, sceVif1Packet* pk);
void gObject2dEx_Draw(OBJECT2DEX_W* obj);
int gObject2dExDrawFunc(void* obj);
int gObject2dExDraw(int level, OBJECT2DEX_W* obj);
int gObject2dExAddDraw(int level, OBJECT2DEX_W* obj);
int gObject2dExDelDraw(int level, OBJECT2DEX_W* obj);
