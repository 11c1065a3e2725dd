/*
 * Keeps a pool of 2D quads and turns each visible one into a GS packet. The pool is set up once, a
 * search claims a slot, the setters only store state in it, and clearing its flags gives it back.
 * Drawing runs from the task callback through gObject2d_Draw to gObject2d_MakePacket, which
 * rebuilds the corners if they are marked changed and then writes state, vertices and restored
 * state in that order. The pool header and the draw observer are shared by all objects. Most of
 * the work is in the o2d templates.
 */
#include "src/game/g_2d.h"

#include <cstring>

#include "src/game/g_2d_sub.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"

namespace {

// Bytes for one packet. At 16 bytes per register, a textured object with a draw mask writes 22
// registers, 352 bytes; the texture upload and the packet tags have to fit in the rest.
constexpr int PACKET_SIZE = 1024;
constexpr u_long PRIM_STRIP = 4 | 0x8 | 0x40;   // triangle strip, Gouraud, blended
constexpr u_long PRIM_TME = 0x10;
constexpr u_long PRIM_FST = 0x100;
// Which corner each vertex takes under O2D_FLAG_UREVERSE: the top and bottom rows trade places.
constexpr int EXCHANGED[4] = {2, 3, 0, 1};

// All zero means no pool, and a search then returns null.
_SCREEN2D_W screen2d_w;
gObject2dDrawObserver draw_observer;

bool drawn(const OBJECT2D_W* obj) {
    return obj && !(screen2d_w.flag & O2D_HEAD_FLAG_HIDE) && (obj->flag & O2D_FLAG_DISP);
}

}  // namespace

void gObject2dHead_InitWork() { std::memset(&screen2d_w, 0, sizeof screen2d_w); }

// Leaves the header's flag alone, so a hide bit set earlier still applies to the new pool.
OBJECT2D_W* gObject2d_InitWork(int mlc, int n) {
    screen2d_w.object_max = n;
    screen2d_w.mlc = mlc;
    auto* p = static_cast<OBJECT2D_W*>(MemoryAllocClear(mlc, n * static_cast<int>(sizeof(OBJECT2D_W))));
    screen2d_w.object_top_adr = p;
    // With the count at 0, the loop below and later searches never touch the null pool.
    if (!p) screen2d_w.object_max = 0;
    for (int i = 0; i < screen2d_w.object_max; i++) p[i].flag = 0;
    return p;
}

// Zeroing the header drops the pool pointer and the hide bit together. Objects handed out earlier
// are gone from here on, so their draw tasks must be removed first.
void gObject2d_QuitWork(int mlc) {
    MemoryFree(mlc);
    gObject2dHead_InitWork();
}

OBJECT2D_W* gObject2d_SearchWork() {
    return o2d::search(screen2d_w.object_top_adr, screen2d_w.object_max, gObject2d_ObjInit);
}

// Flag 0 both frees the slot and hides the object, so a draw call still holding it draws nothing
// until the slot is claimed again.
void gObject2d_ClearWork(OBJECT2D_W* obj) {
    if (obj) obj->flag = 0;
}

// Resets options, scale, rotation and depth, and anchors the object at its centre. Texture, x and
// y, size and colours keep the slot's former values, so a new owner has to set them.
void gObject2d_ObjInit(OBJECT2D_W* obj) {
    if (!obj) return;
    o2d::obj_init(obj, zuGraphicBufferZmax());
    obj->pos_type = 1;
}

int gObject2dHead_SetFlag(int flag, int onoff) { return o2d::head_set(&screen2d_w.flag, flag, onoff); }

// Given several bits, answers 1 if at least one of them is set.
int gObject2dHead_Flag(int flag) { return (screen2d_w.flag & flag) ? 1 : 0; }

void gObject2d_SetPosXYZWH(OBJECT2D_W* obj, int x, int y, int z, float w, float h) {
    o2d::set_pos_size(obj, x, y, z, w, h);
}

OBJECT2D_W* gObject2d_SetPosXY(OBJECT2D_W* obj, int x, int y) { return o2d::set_pos_xy(obj, x, y); }

// The angle only matters if gObject2d_SetRotationFlag is on when the corners are rebuilt; the
// defaults leave it off.
void gObject2d_SetRotation(OBJECT2D_W* obj, float rot) { o2d::set_rotation(obj, rot); }

// The corners are rebuilt only after a position or rotation call, so pair a new size with one
// before the next draw.
OBJECT2D_W* gObject2d_SetBaseSizeXY(OBJECT2D_W* obj, float w, float h) { return o2d::set_base_size(obj, w, h); }

OBJECT2D_W* gObject2d_SetScaleXY(OBJECT2D_W* obj, float sx, float sy) { return o2d::set_scale(obj, sx, sy); }

void gObject2d_SetColRGBA(OBJECT2D_W* obj, int r, int g, int b, int a) { o2d::set_col(obj, r, g, b, a); }

void gObject2d_SetTexInfo(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfo) { o2d::set_tex_info(obj, tinfo); }

void gObject2d_SetTexUVDirect(OBJECT2D_W* obj, int vtx, int u, int v) { o2d::set_uv(obj, vtx, u, v); }

void gObject2d_SetAlphaBlend(OBJECT2D_W* obj, int a, int b, int c, int d, int fix) {
    o2d::set_blend(obj, a, b, c, d, fix);
}

void gObject2d_SetTextureFunction(OBJECT2D_W* obj, int tfx) {
    if (obj) obj->tfx = static_cast<u16>(tfx);
}

// The anchor too is read only when the corners are rebuilt.
void gObject2d_SetDrawPosType(OBJECT2D_W* obj, int type) {
    if (obj) obj->pos_type = static_cast<s16>(type);
}

void gObject2d_SetDrawMask(OBJECT2D_W* obj, u32 mask) {
    if (obj) obj->draw_mask = mask;
}

void gObject2d_SetDrawMaskRGBA(OBJECT2D_W* obj, int r, int g, int b, int a) {
    gObject2d_SetDrawMask(obj, o2d::mask_rgba(r, g, b, a));
}

int gObject2d_SetDispFlag(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_DISP, on); }
int gObject2d_SetTextureBe(OBJECT2D_W* obj, int on) {
    if (!obj) return 0;
    // The stored bit means "no texture", hence the inversion.
    o2d::set_bit(obj, O2D_FLAG_NOTEX, !on);
    return on ? 1 : 0;
}
int gObject2d_SetSimpleParamMode(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_SIMPLE, on); }
int gObject2d_SetControlScaleFlag(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_SCALE, on); }
int gObject2d_SetRotationFlag(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ROT, on); }
int gObject2d_SetUVShiftFlag(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_UVSHIFT, on); }
int gObject2d_SetPosShiftFlag(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_POSSHIFT, on); }
int gObject2d_SetDrawZeroAlphaPixel(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ZEROALPHA, on); }
int gObject2d_SetTexMapType(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_STMAP, on); }
int gObject2d_SetZTestType(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_ZTEST, on); }
int gObject2d_SetUReverse(OBJECT2D_W* obj, int on) { return o2d::set_bit(obj, O2D_FLAG_UREVERSE, on); }

int gObject2d_ObjFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_USE); }
int gObject2d_DispOnFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_DISP); }
int gObject2d_TextureBe(const OBJECT2D_W* obj) { return obj && !(obj->flag & O2D_FLAG_NOTEX) ? 1 : 0; }
int gObject2d_SimpleParamMode(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_SIMPLE); }
int gObject2d_DrawPosType(const OBJECT2D_W* obj) { return obj ? obj->pos_type : 0; }
int gObject2d_ControlScaleFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_SCALE); }
int gObject2d_RotationFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ROT); }
// Null answers 1 here and for the position shift; the other flag getters answer 0.
int gObject2d_UVShiftFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_UVSHIFT, 1); }
int gObject2d_PosShiftFlag(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_POSSHIFT, 1); }
u32 gObject2d_DrawMask(const OBJECT2D_W* obj) { return obj ? obj->draw_mask : 0; }
int gObject2d_DrawZeroAlphaPixel(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ZEROALPHA); }
int gObject2d_TexMapType(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_STMAP); }
int gObject2d_ZTestType(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_ZTEST); }
int gObject2d_GetUreverse(const OBJECT2D_W* obj) { return o2d::get_bit(obj, O2D_FLAG_UREVERSE); }

// Needs a non-null object. Clearing the mark lets later draws reuse the corners until a setter
// marks them again.
void UpdateO2DVInfoPos(OBJECT2D_W* obj) {
    o2d::corners(obj, obj->pos_type);
    obj->flag &= ~O2D_FLAG_CHANGED;
}

void gObject2d_DrawSingleTex(OBJECT2D_W* obj, sceVif1Packet* pk) {
    const bool textured = !(obj->flag & O2D_FLAG_NOTEX);
    const bool st = textured && (obj->flag & O2D_FLAG_STMAP);
    // Gives 0x15C for a textured object with UV coordinates, 0x5C with ST and 0x4C without a
    // texture.
    u_long prim = PRIM_STRIP | (textured ? PRIM_TME : 0) | (textured && !st ? PRIM_FST : 0);
    sceVif1PkAddGsAD(pk, GS_PRIM, prim);
    float sw = 0.5f, sh = 0.5f;
    bool known = false;
    if (st) {
        // ST runs from 0 to 1 across the texture, so its size is needed; without a header all
        // vertices fall back on 0.5.
        if (const TexHeader* hp = TexAddress(obj->tinfo.tex_id)) {
            sw = static_cast<float>(1 << TexTW(hp));
            sh = static_cast<float>(1 << TexTH(hp));
            known = true;
        }
    }
    // The strip 0, 1, 2, 3 makes two triangles that share the edge from corner 1 to corner 2.
    for (int i = 0; i < 4; i++) {
        const OBJECT2D_VERTEXINFO& v = obj->vinfo[i];
        sceVif1PkAddGsAD(pk, GS_RGBAQ, o2d::rgbaq(v.col, v.col.w));
        if (st) {
            // With a texture 64 wide, u = 512 gives 512 / 16 / 64 = 0.5.
            float s = known ? v.u / 16.0f / sw : 0.5f, t = known ? v.v / 16.0f / sh : 0.5f;
            u_int si, ti;
            std::memcpy(&si, &s, 4);
            std::memcpy(&ti, &t, 4);
            sceVif1PkAddGsAD(pk, GS_ST, si | (static_cast<u_long>(ti) << 32));
        } else if (textured) {
            // The UV register counts sixteenths of a texel: with the shift flag u = 32 is written
            // as 512, without it the value goes in as stored.
            int shift = (obj->flag & O2D_FLAG_UVSHIFT) ? 4 : 0;
            sceVif1PkAddGsAD(pk, GS_UV, o2d::uv(v.u << shift, v.v << shift));
        }
        // Only the position is exchanged; colour and texture coordinates stay with vertex i, which
        // turns the picture upside down.
        int p = (obj->flag & O2D_FLAG_UREVERSE) ? EXCHANGED[i] : i;
        int X, Y;
        o2d::screen_xy(obj, p, &X, &Y);
        // Writing XYZ2 submits the vertex, so its colour and texture coordinates have to be
        // written before it.
        sceVif1PkAddGsAD(pk, GS_XYZ2, o2d::xyz(X, Y, static_cast<u_int>(obj->pos.z)));
    }
}

// Repeats the visibility test because it can also be called directly with a caller's own packet.
void gObject2d_MakePacket(OBJECT2D_W* obj, sceVif1Packet* pk) {
    if (!drawn(obj) || !pk) return;
    if (obj->flag & O2D_FLAG_CHANGED) UpdateO2DVInfoPos(obj);
    o2d::open(obj, pk, obj->tfx);
    gObject2d_DrawSingleTex(obj, pk);
    o2d::close(obj, pk);
    // Comes after the rebuild above, since the reported rectangle is computed from the corners.
    o2d::report(obj, draw_observer);
}

void gObject2d_SetDrawObserver(gObject2dDrawObserver observer) { draw_observer = observer; }
gObject2dDrawObserver gObject2d_GetDrawObserver() { return draw_observer; }

// Testing first keeps hidden objects from taking a buffer and queueing an empty packet.
void gObject2d_Draw(OBJECT2D_W* obj) {
    if (drawn(obj)) o2d::draw(obj, PACKET_SIZE, gObject2d_MakePacket);
}

int gObject2dDrawFunc(void* obj) {
    gObject2d_Draw(static_cast<OBJECT2D_W*>(obj));
    return 0;
}

// The object pointer itself is the task's argument, so removal has to name the same level and
// object as the adding call.
int gObject2dDraw(int level, OBJECT2D_W* obj) { return gTaskAdd1(TID_2D, level, gObject2dDrawFunc, obj); }
int gObject2dAddDraw(int level, OBJECT2D_W* obj) { return gTaskAdd(TID_2D, level, gObject2dDrawFunc, obj); }
int gObject2dDelDraw(int level, OBJECT2D_W* obj) { return gTaskDel(TID_2D, level, gObject2dDrawFunc, obj); }
