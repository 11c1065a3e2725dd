/*
 * Keeps a pool of 2D objects that are drawn as a vertex grid, so that a fade can sweep across them
 * column by column. The setters mostly forward to the shared o2d helpers, while the fade functions
 * write the alpha grid. A draw task enters at gObject2dExDrawFunc and ends in
 * gObject2dEx_MakePacket, which recomputes stale corners and writes the strips between o2d::open
 * and o2d::close. Pool and head are shared by the whole file: gObject2dEx_InitWork must run before
 * a search, and gObject2dEx_QuitWork invalidates the objects.
 */
#include "src/game/g_2dex.h"

#include <cstring>

#include "src/game/g_2d.h"
#include "src/game/g_2d_sub.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_memory.h"
#include "zu/graph/zu_graphic.h"

namespace {

// A textured grid takes 7 strips of 32 vertices with three registers apiece, plus 7 GS_PRIM
// writes: 679 writes, or 10864 bytes at 16 bytes per write. Check this size again before enlarging
// the grid.
constexpr int PACKET_SIZE = 16 * 1024;
// GS PRIM bits for a triangle strip, Gouraud shading and alpha blending. Without the shading bit a
// triangle would take one alpha from its last vertex and the fade would show steps.
constexpr u_long PRIM_STRIP = 4 | 0x8 | 0x40;
constexpr u_long PRIM_TME = 0x10;
constexpr u_long PRIM_FST = 0x100;
constexpr int GW = O2DEX_GRID_W, GH = O2DEX_GRID_H;

_SCREEN2D_W screen2dex_w;
OBJECT2DEX_W* ex_top;

bool drawn(const OBJECT2DEX_W* obj) {
    return obj && !(screen2dex_w.flag & O2D_HEAD_FLAG_HIDE) && (obj->flag & O2D_FLAG_DISP);
}

u32 alpha_of(float f) { return static_cast<u32>(o2d::ftoi(f * 128.0f)); }

// The time column i waits before its ramp. With a timemax of 32 and lr 0, column 0 waits 32 and
// column 15 waits 2; with lr 1 they wait 0 and 30.
float idle_of(float timemax, int i, int lr) {
    if (lr == 0) return timemax * static_cast<float>(GW - i) / GW;
    if (lr == 1) return timemax * static_cast<float>(i) / GW;
    return 0.0f;
}

}  // namespace

void gObject2dExHead_InitWork() {
    std::memset(&screen2dex_w, 0, sizeof screen2dex_w);
    ex_top = nullptr;
}

OBJECT2DEX_W* gObject2dEx_InitWork(int mlc, int n) {
    screen2dex_w.object_max = n;
    screen2dex_w.mlc = mlc;
    ex_top = static_cast<OBJECT2DEX_W*>(MemoryAllocClear(mlc, n * static_cast<int>(sizeof(OBJECT2DEX_W))));
    // Without a block the count must drop to 0, or a search would walk from a null pointer.
    if (!ex_top) screen2dex_w.object_max = 0;
    return ex_top;
}

// The memory is released by mlc, so pass the value given to gObject2dEx_InitWork. Pointers into
// the pool dangle afterwards, including those held by draw tasks.
void gObject2dEx_QuitWork(int mlc) {
    MemoryFree(mlc);
    gObject2dExHead_InitWork();
}

OBJECT2DEX_W* gObject2dEx_SearchWork() { return o2d::search(ex_top, screen2dex_w.object_max, gObject2dEx_ObjInit); }

void gObject2dEx_ClearWork(OBJECT2DEX_W* obj) {
    if (obj) obj->flag = 0;
}

void gObject2dEx_ObjInit(OBJECT2DEX_W* obj) {
    if (obj) o2d::obj_init(obj, zuGraphicBufferZmax());
}

int gObject2dExHead_SetFlag(int flag, int onoff) { return o2d::head_set(&screen2dex_w.flag, flag, onoff); }

int gObject2dExHead_Flag(int flag) { return (screen2dex_w.flag & flag) ? 1 : 0; }

void gObject2dEx_SetPosXYZWH(OBJECT2DEX_W* obj, int x, int y, int z, float w, float h) {
    o2d::set_pos_size(obj, x, y, z, w, h);
}

OBJECT2DEX_W* gObject2dEx_SetPosXY(OBJECT2DEX_W* obj, int x, int y) { return o2d::set_pos_xy(obj, x, y); }

void gObject2dEx_SetRotation(OBJECT2DEX_W* obj, float rot) { o2d::set_rotation(obj, rot); }

OBJECT2DEX_W* gObject2dEx_SetBaseSizeXY(OBJECT2DEX_W* obj, float w, float h) { return o2d::set_base_size(obj, w, h); }

OBJECT2DEX_W* gObject2dEx_SetScaleXY(OBJECT2DEX_W* obj, float sx, float sy) { return o2d::set_scale(obj, sx, sy); }

void gObject2dEx_SetColRGBA(OBJECT2DEX_W* obj, int r, int g, int b, int a) { o2d::set_col(obj, r, g, b, a); }
void gObject2dEx_SetColRGB(OBJECT2DEX_W* obj, int r, int g, int b) { o2d::set_col(obj, r, g, b, 0); }
void gObject2dEx_SetTexInfo(OBJECT2DEX_W* obj, const OBJECT2DEX_TEXINFO* tinfo) { o2d::set_tex_info(obj, tinfo); }
void gObject2dEx_SetTexUVDirect(OBJECT2DEX_W* obj, int vtx, int u, int v) { o2d::set_uv(obj, vtx, u, v); }

void gObject2dEx_SetAlphaBlend(OBJECT2DEX_W* obj, int a, int b, int c, int d, int fix) {
    o2d::set_blend(obj, a, b, c, d, fix);
}

void gObject2dEx_SetTextureFunction(OBJECT2DEX_W* obj, u64 tfx) {
    if (obj) obj->tfx = tfx;
}

void gObject2dEx_SetDrawPosType(OBJECT2DEX_W* obj, int on) { o2d::set_bit(obj, O2D_FLAG_INIT, on); }
int gObject2dEx_DrawPosType(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_INIT); }

void gObject2dEx_SetDrawMask(OBJECT2DEX_W* obj, u32 mask) {
    if (obj) obj->draw_mask = mask;
}

void gObject2dEx_SetDrawMaskRGBA(OBJECT2DEX_W* obj, int r, int g, int b, int a) {
    gObject2dEx_SetDrawMask(obj, o2d::mask_rgba(r, g, b, a));
}

int gObject2dEx_SetDispFlag(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_DISP, on); }
// Stored inverted as O2D_FLAG_NOTEX, so a zero flag word means textured. A null object returns 0.
int gObject2dEx_SetTextureBe(OBJECT2DEX_W* obj, int on) {
    if (!obj) return 0;
    o2d::set_bit(obj, O2D_FLAG_NOTEX, !on);
    return on ? 1 : 0;
}
int gObject2dEx_SetSimpleParamMode(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_SIMPLE, on); }
int gObject2dEx_SetControlScaleFlag(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_SCALE, on); }
int gObject2dEx_SetRotationFlag(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ROT, on); }
int gObject2dEx_SetUVShiftFlag(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_UVSHIFT, on); }
int gObject2dEx_SetPosShiftFlag(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_POSSHIFT, on); }
int gObject2dEx_SetDrawZeroAlphaPixel(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ZEROALPHA, on); }
int gObject2dEx_SetTexMapType(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_STMAP, on); }
int gObject2dEx_SetZTestType(OBJECT2DEX_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ZTEST, on); }

int gObject2dEx_ObjFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_USE); }
int gObject2dEx_DispOnFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_DISP); }
int gObject2dEx_TextureBe(const OBJECT2DEX_W* obj) { return obj && !(obj->flag & O2D_FLAG_NOTEX) ? 1 : 0; }
int gObject2dEx_SimpleParamMode(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_SIMPLE); }
int gObject2dEx_ControlScaleFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_SCALE); }
int gObject2dEx_RotationFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ROT); }
int gObject2dEx_UVShiftFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_UVSHIFT, 1); }
int gObject2dEx_PosShiftFlag(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_POSSHIFT, 1); }
u32 gObject2dEx_DrawMask(const OBJECT2DEX_W* obj) { return obj ? obj->draw_mask : 0; }
int gObject2dEx_DrawZeroAlphaPixel(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ZEROALPHA); }
int gObject2dEx_TexMapType(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_STMAP); }
int gObject2dEx_ZTestType(const OBJECT2DEX_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ZTEST); }

// Computes the alphas for one moment; call it again as the timer moves. A column stays at 0 for
// its idle time, then rises over one slice, a sixteenth of timemax. With timemax 32, lr 1 and
// timer 9, column 3 is at 128, column 4 (idle 8) at 64 and column 5 at 0.
void gObject2dEx_SetAlphaFadeIn(OBJECT2DEX_W* p_obj_, float timer, float timemax, int lr) {
    if (!p_obj_ || timemax <= 0.0f) return;
    float slice = timemax / GW;
    for (int i = 0; i < GW; i++) {
        float idle = idle_of(timemax, i, lr);
        float f = timer <= idle ? 0.0f : (timer - idle) / slice;
        u32 a = alpha_of(f < 1.0f ? f : 1.0f);
        for (int j = 0; j < GH; j++) p_obj_->ainfo[i][j] = {a, idle, slice};
    }
}

void gObject2dEx_SetAlphaFadeOut(OBJECT2DEX_W* p_obj_, float timer, float timemax, int lr) {
    if (!p_obj_ || timemax <= 0.0f) return;
    // Other lr values fade the whole grid at once over the full timemax: timer 8 of 32 gives 0.75,
    // or alpha 96. Idle and slice values stay as they were.
    if (lr != 0 && lr != 1) {
        u32 a = alpha_of(timer < timemax ? (timemax - timer) / timemax : 0.0f);
        for (auto& col : p_obj_->ainfo)
            for (OBJECT2DEX_ALPHAINFO& ai : col) ai.alpha = a;
        return;
    }
    float slice = timemax / GW;
    for (int i = 0; i < GW; i++) {
        float idle = idle_of(timemax, i, lr);
        float f = timer <= idle ? 1.0f : (slice - (timer - idle)) / slice;
        u32 a = alpha_of(f > 0.0f ? f : 0.0f);
        for (int j = 0; j < GH; j++) p_obj_->ainfo[i][j] = {a, idle, slice};
    }
}

// gObject2dEx_MakePacket calls this only while O2D_FLAG_CHANGED is set, so a change that leaves
// the bit clear is drawn at the old corners. obj must not be null.
void UpdateO2DExVInfoPos(OBJECT2DEX_W* obj) {
    o2d::corners(obj, (obj->flag & O2D_FLAG_INIT) ? 1 : 0);
    obj->flag &= ~O2D_FLAG_CHANGED;
}

void gObject2dEx_DrawSingleTex(OBJECT2DEX_W* obj, sceVif1Packet* pk) {
    const bool textured = !(obj->flag & O2D_FLAG_NOTEX);
    const u_long prim = PRIM_STRIP | (textured ? PRIM_TME | PRIM_FST : 0);
    int X[4], Y[4];
    for (int k = 0; k < 4; k++) o2d::screen_xy(obj, k, &X[k], &Y[k]);
    const int shift = (obj->flag & O2D_FLAG_UVSHIFT) ? 4 : 0;
    // One colour serves the whole grid, that of corner 3; only the alpha differs between vertices.
    const zuCVec col = obj->vinfo[3].col;
    auto vertex = [&](int i, int j) {
        int x = X[0] + i * (X[1] - X[0]) / (GW - 1), y = Y[0] + j * (Y[2] - Y[0]) / (GH - 1);
        // The outer vertices take the corners' own coordinates, as the line above would give
        // corner 3 the x of corner 1 and the y of corner 2.
        if (i == GW - 1 && j == 0) x = X[1], y = Y[1];
        else if (i == 0 && j == GH - 1) x = X[2], y = Y[2];
        else if (i == GW - 1 && j == GH - 1) x = X[3], y = Y[3];
        else if (i == 0 && j == 0) x = X[0], y = Y[0];
        int u = obj->vinfo[0].u + i * obj->tinfo.w / (GW - 1), v = obj->vinfo[0].v + j * obj->tinfo.h / (GH - 1);
        // Colour and UV go before the position, since the GS queues a vertex with their current
        // values when XYZ is written.
        sceVif1PkAddGsAD(pk, GS_RGBAQ, o2d::rgbaq(col, static_cast<int>(obj->ainfo[i][j].alpha)));
        if (textured) sceVif1PkAddGsAD(pk, GS_UV, o2d::uv(u << shift, v << shift));
        // XYZ3 queues a vertex without drawing. The two vertices of column 0 only start the strip;
        // from column 1 on, a vertex completes a triangle, which makes 30 per strip.
        sceVif1PkAddGsAD(pk, i == 0 ? GS_XYZ3 : GS_XYZ2, o2d::xyz(x, y, static_cast<u_int>(obj->pos.z)));
    };
    for (int j = 0; j < GH - 1; j++) {
        // Writing PRIM empties the vertex queue, so a strip does not join up with the one before
        // it.
        sceVif1PkAddGsAD(pk, GS_PRIM, prim);
        for (int i = 0; i < GW; i++) {
            vertex(i, j);
            vertex(i, j + 1);
        }
    }
}

void gObject2dEx_MakePacket(OBJECT2DEX_W* obj, sceVif1Packet* pk) {
    if (!drawn(obj) || !pk) return;
    if (obj->flag & O2D_FLAG_CHANGED) UpdateO2DExVInfoPos(obj);
    o2d::open(obj, pk, obj->tfx);
    gObject2dEx_DrawSingleTex(obj, pk);
    o2d::close(obj, pk);
    o2d::report(obj, gObject2d_GetDrawObserver());
}

void gObject2dEx_Draw(OBJECT2DEX_W* obj) {
    if (drawn(obj)) o2d::draw(obj, PACKET_SIZE, gObject2dEx_MakePacket);
}

int gObject2dExDrawFunc(void* obj) {
    gObject2dEx_Draw(static_cast<OBJECT2DEX_W*>(obj));
    return 0;
}

int gObject2dExDraw(int level, OBJECT2DEX_W* obj) { return gTaskAdd1(TID_2D, level, gObject2dExDrawFunc, obj); }
int gObject2dExAddDraw(int level, OBJECT2DEX_W* obj) { return gTaskAdd(TID_2D, level, gObject2dExDrawFunc, obj); }
// Names the task by the same list, level, function and object as gObject2dExAddDraw, so pass the
// level used there.
int gObject2dExDelDraw(int level, OBJECT2DEX_W* obj) { return gTaskDel(TID_2D, level, gObject2dExDrawFunc, obj); }
