// 2D objects: pooled screen-space quads with texture rectangle, four
// vertices, anchor, rotation, scale and GS drawing options.
#pragma once
#include "platform/pkt/libpkt.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int OBJECT2D_MAX = 256;

// The o2d templates test and set these bits as plain numbers, so a value changed here must be
// changed there too. The default 0x627 is USE, DISP, INIT, SCALE, UVSHIFT and POSSHIFT.
enum {
    // Marks a slot as taken; the pool search skips it.
    O2D_FLAG_USE = 0x1,
    O2D_FLAG_DISP = 0x2,
    O2D_FLAG_INIT = 0x4,
    O2D_FLAG_NOTEX = 0x10,
    O2D_FLAG_SCALE = 0x20,
    O2D_FLAG_ROT = 0x40,
    O2D_FLAG_SIMPLE = 0x80,
    // Set: u and v are whole texels. Clear: they are sixteenths.
    O2D_FLAG_UVSHIFT = 0x200,
    // Set: pos.x and pos.y are whole pixels. Clear: they are sixteenths.
    O2D_FLAG_POSSHIFT = 0x400,
    // Set: the alpha test passes everything. Clear: pixels with alpha 0 are dropped.
    O2D_FLAG_ZEROALPHA = 0x800,
    O2D_FLAG_STMAP = 0x1000,
    // Set: a pixel must have a greater depth than the stored one. Clear: depth never rejects it.
    O2D_FLAG_ZTEST = 0x2000,
    // Set by the blend setter; without it the default blend is used.
    O2D_FLAG_ALPHA = 0x4000,
    // The corners are out of date and get rebuilt at the next draw.
    O2D_FLAG_CHANGED = 0x8000,
    O2D_FLAG_UREVERSE = 0x10000,
    O2D_FLAG_DEFAULT = 0x627,
};

// The pool header's bit that hides every object.
constexpr int O2D_HEAD_FLAG_HIDE = 0x2;

// The rectangle's w and h also become the object's base size when it is set.
struct OBJECT2D_TEXINFO {
    u32 tex_id;
    s16 u, v, w, h;
};

struct OBJECT2D_VERTEXINFO {
    // Offset from the object's position in pixels, before scaling; overwritten whenever the
    // corners are rebuilt.
    zuFVec pos;
    zuCVec col;
    s16 u, v;
};

struct OBJECT2D_W {
    OBJECT2D_TEXINFO tinfo;
    OBJECT2D_VERTEXINFO vinfo[4];
    // z goes to the GS unchanged as the depth value.
    zuIVec pos;
    float rot;
    float base_x, base_y;
    // Applied only while O2D_FLAG_SCALE is set.
    float scale_x, scale_y;
    // 0 leaves the frame register untouched.
    u32 draw_mask;
    u32 flag;
    // Only the low two bits reach the GS.
    u16 tfx;
    s16 step;
    // Anchor: 0 top-left, 1 centre, 2 top-right.
    s16 pos_type;
    // Blend selectors of (A - B) * C + D, two bits used of each, and the fixed alpha.
    u8 alpha_a, alpha_b, alpha_c, alpha_d, alpha_fix;
};

struct _SCREEN2D_W {
    int flag;
    // 0 when the allocation failed.
    int object_max;
    int mlc;
    OBJECT2D_W* object_top_adr;
};

void gObject2dHead_InitWork();
OBJECT2D_W* gObject2d_InitWork(int mlc, int n);
void gObject2d_QuitWork(int mlc);
// Null when no slot is free; the caller has to check before reading fields.
OBJECT2D_W* gObject2d_SearchWork();
void gObject2d_ClearWork(OBJECT2D_W* obj);
void gObject2d_ObjInit(OBJECT2D_W* obj);
int gObject2dHead_SetFlag(int flag, int onoff);
int gObject2dHead_Flag(int flag);

// Sets size and position together and marks the corners changed, so no further call is needed.
void gObject2d_SetPosXYZWH(OBJECT2D_W* obj, int x, int y, int z, float w, float h);
OBJECT2D_W* gObject2d_SetPosXY(OBJECT2D_W* obj, int x, int y);
void gObject2d_SetRotation(OBJECT2D_W* obj, float rot);
OBJECT2D_W* gObject2d_SetBaseSizeXY(OBJECT2D_W* obj, float w, float h);
OBJECT2D_W* gObject2d_SetScaleXY(OBJECT2D_W* obj, float sx, float sy);
void gObject2d_SetColRGBA(OBJECT2D_W* obj, int r, int g, int b, int a);
void gObject2d_SetTexInfo(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfo);
// vtx outside 0 to 3 is ignored.
void gObject2d_SetTexUVDirect(OBJECT2D_W* obj, int vtx, int u, int v);
void gObject2d_SetAlphaBlend(OBJECT2D_W* obj, int a, int b, int c, int d, int fix);
void gObject2d_SetTextureFunction(OBJECT2D_W* obj, int tfx);
void gObject2d_SetDrawPosType(OBJECT2D_W* obj, int type);
void gObject2d_SetDrawMask(OBJECT2D_W* obj, u32 mask);
void gObject2d_SetDrawMaskRGBA(OBJECT2D_W* obj, int r, int g, int b, int a);
int gObject2d_SetDispFlag(OBJECT2D_W* obj, int on);
int gObject2d_SetTextureBe(OBJECT2D_W* obj, int on);
int gObject2d_SetSimpleParamMode(OBJECT2D_W* obj, int on);
int gObject2d_SetControlScaleFlag(OBJECT2D_W* obj, int on);
int gObject2d_SetRotationFlag(OBJECT2D_W* obj, int on);
int gObject2d_SetUVShiftFlag(OBJECT2D_W* obj, int on);
int gObject2d_SetPosShiftFlag(OBJECT2D_W* obj, int on);
int gObject2d_SetDrawZeroAlphaPixel(OBJECT2D_W* obj, int on);
int gObject2d_SetTexMapType(OBJECT2D_W* obj, int on);
int gObject2d_SetZTestType(OBJECT2D_W* obj, int on);
int gObject2d_SetUReverse(OBJECT2D_W* obj, int on);

int gObject2d_ObjFlag(const OBJECT2D_W* obj);
int gObject2d_DispOnFlag(const OBJECT2D_W* obj);
int gObject2d_TextureBe(const OBJECT2D_W* obj);
int gObject2d_SimpleParamMode(const OBJECT2D_W* obj);
int gObject2d_DrawPosType(const OBJECT2D_W* obj);
int gObject2d_ControlScaleFlag(const OBJECT2D_W* obj);
int gObject2d_RotationFlag(const OBJECT2D_W* obj);
int gObject2d_UVShiftFlag(const OBJECT2D_W* obj);
int gObject2d_PosShiftFlag(const OBJECT2D_W* obj);
u32 gObject2d_DrawMask(const OBJECT2D_W* obj);
int gObject2d_DrawZeroAlphaPixel(const OBJECT2D_W* obj);
int gObject2d_TexMapType(const OBJECT2D_W* obj);
int gObject2d_ZTestType(const OBJECT2D_W* obj);
int gObject2d_GetUreverse(const OBJECT2D_W* obj);

void UpdateO2DVInfoPos(OBJECT2D_W* obj);
void gObject2d_MakePacket(OBJECT2D_W* obj, sceVif1Packet* pk);
void gObject2d_DrawSingleTex(OBJECT2D_W* obj, sceVif1Packet* pk);
void gObject2d_Draw(OBJECT2D_W* obj);
// Called with each textured 2D object (of either kind) drawn: its screen
// rectangle, texture and alpha. Null (the default) reports nothing.
typedef void (*gObject2dDrawObserver)(int x, int y, int w, int h, u32 tex, int alpha);
// Stays in force until replaced; objects without a texture are not reported.
void gObject2d_SetDrawObserver(gObject2dDrawObserver observer);
gObject2dDrawObserver gObject2d_GetDrawObserver();
int gObject2dDrawFunc(void* obj);
int gObject2dDraw(int level, OBJECT2D_W* obj);
int gObject2dAddDraw(int level, OBJECT2D_W* obj);
int gObject2dDelDraw(int level, OBJECT2D_W* obj);
