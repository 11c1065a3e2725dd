/*
 * Turns one sprite record into GS register writes in a VIF1 packet and queues that packet for DMA.
 * The setters fill the record's four vertices and blend values; drawing then converts the
 * positions to GS coordinates, and a clip test can reject the sprite before a buffer is taken.
 * MenuWindow2d_Draw builds and sends a complete packet, while the frame path spreads the same work
 * over several calls. Open keeps its buffer in the single static work record and Send reads it
 * back from there, so one frame packet must be sent before the next is opened.
 */
#include "src/game/menu/menu_window_2d.h"

#include <cstring>
#include <utility>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex_load.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int SINGLE_BUFFER = 0x400;
constexpr int FRAME_BUFFER = 0x2000;
constexpr u_long CLAMP_DEFAULT = 5;       // clamp in u and v
constexpr u_long TEX1_MENU = 0x61;        // bilinear, no mipmaps
constexpr u_long TEST_MENU = 0x3000D;     // alpha > 0, depth always passes
constexpr u_long PRIM_MENU = 0x15C;       // textured, blended, UV triangle strip
// NLOOP 0 (filled when the tag closes), EOP, PRE with the primitive, PACKED,
// one A+D register.
const u_long128 giftag_tex = PkGifTag(1ul << 15 | 1ul << 46 | PRIM_MENU << 47 | 1ul << 60, 0xE);

struct MenuWindow2dWork {
    OBJECT2D_W menu_obj;
    void* MenuFrameBuffer;
};

MenuWindow2dWork menu_window_2d_work;

// The four vertex positions in GS 12.4 fixed point.
void vertex_xy(const OBJECT2D_W* obj, zuIVec* vp) {
    const int x0 = zuGraphicDrawX0(), y0 = zuGraphicDrawY0();
    for (int i = 0; i < 4; i++) {
        // Vertex offsets lose their fraction before scaling. The -8 moves the point half a pixel
        // up and left: a sum of 100 becomes 1592, which is 99.5 pixels.
        vp[i].x = (x0 + obj->pos.x + static_cast<int>(obj->vinfo[i].pos.x)) * 16 - 8;
        vp[i].y = (y0 + obj->pos.y + static_cast<int>(obj->vinfo[i].pos.y)) * 16 - 8;
    }
}

u_long alpha_reg(const OBJECT2D_W* obj) {
    // Packs the GS blend (A - B) * C + D, with two bits per selector and the fixed alpha from bit
    // 32. The InitWork values 0, 1, 0, 1 give 0x44, ordinary source-alpha blending.
    return (obj->alpha_a & 3ul) | (obj->alpha_b & 3ul) << 2 | (obj->alpha_c & 3ul) << 4 | (obj->alpha_d & 3ul) << 6 |
           static_cast<u_long>(obj->alpha_fix) << 32;
}

void set_positions(OBJECT2D_W* obj, short x, short y, short z, short w, short h, bool lr) {
    obj->pos.x = x;
    obj->pos.y = y;
    obj->pos.z = z;
    const float fw = w, fh = h;
    // Corners are relative to obj->pos. The normal strip order is top left, top right, bottom
    // left, bottom right; lr exchanges the middle two, so the strip runs down the left side first.
    const float px[4] = {0, lr ? 0 : fw, lr ? fw : 0, fw};
    const float py[4] = {0, lr ? fh : 0, lr ? 0 : fh, fh};
    for (int i = 0; i < 4; i++) {
        obj->vinfo[i].pos.x = px[i];
        obj->vinfo[i].pos.y = py[i];
    }
    obj->base_x = fw;
    obj->base_y = fh;
}

void send(sceVif1Packet* p, void* buffer) {
    // The cache range ends at the last word written, so the packet must be terminated before this
    // call. DMA gets the address BufAlloc returned, not the uncached alias used for writing.
    SyncDCache(p->pBase, p->pCurrent - 1);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buffer, 1);
}

}  // namespace

OBJECT2D_W* MenuWindow2d_InitWork() {
    OBJECT2D_W& o = menu_window_2d_work.menu_obj;
    std::memset(static_cast<void*>(&o), 0, sizeof o);
    o.flag = O2D_FLAG_DEFAULT;
    o.scale_x = o.scale_y = 1.0f;
    o.rot = 0;
    o.pos.z = static_cast<int>(zuGraphicBufferZmax()) - 128;
    o.alpha_a = 0;
    o.alpha_b = 1;
    o.alpha_c = 0;
    o.alpha_d = 1;
    o.alpha_fix = 0;
    o.tfx = 0;
    return &o;
}

void MenuWindow2d_SetTexInfo(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfop) {
    obj->tinfo = *tinfop;
    const s16 u = tinfop->u, v = tinfop->v, w = tinfop->w, h = tinfop->h;
    // Same corner order as set_positions without lr. The far edge is u + w, so u 16 with w 32
    // spans 16 to 48.
    const s16 us[4] = {u, static_cast<s16>(u + w), u, static_cast<s16>(u + w)};
    const s16 vs[4] = {v, v, static_cast<s16>(v + h), static_cast<s16>(v + h)};
    for (int i = 0; i < 4; i++) {
        obj->vinfo[i].u = us[i];
        obj->vinfo[i].v = vs[i];
    }
    obj->base_x = w;
    obj->base_y = h;
}

void MenuWindow2d_SetTexInfoLR(OBJECT2D_W* obj, const OBJECT2D_TEXINFO* tinfop) {
    MenuWindow2d_SetTexInfo(obj, tinfop);
    // Matches the vertex order of SetPosXYZWHLR. Pairing this with the plain position setter would
    // transpose the picture.
    std::swap(obj->vinfo[1].u, obj->vinfo[2].u);
    std::swap(obj->vinfo[1].v, obj->vinfo[2].v);
}

void MenuWindow2d_SetPosXYZWH(OBJECT2D_W* obj, short x, short y, short z, short w, short h) {
    set_positions(obj, x, y, z, w, h, false);
}

void MenuWindow2d_SetPosXYZWHLR(OBJECT2D_W* obj, short x, short y, short z, short w, short h) {
    set_positions(obj, x, y, z, w, h, true);
}

void MenuWindow2d_SetColRGBAAAA(OBJECT2D_W* obj, char r, char g, char b, const u_char* a) {
    // Alphas follow vertex order, so a[1] is the top right corner normally but the bottom left
    // after the LR setters. PRIM_MENU has Gouraud shading on, which blends them across the sprite.
    for (int i = 0; i < 4; i++)
        obj->vinfo[i].col = {static_cast<u_char>(r), static_cast<u_char>(g), static_cast<u_char>(b), a[i]};
}

void MenuWindow2d_SetTextureFunction(OBJECT2D_W* obj, int tfx) { obj->tfx = static_cast<u16>(tfx); }

int MenuWindow2d_ClipSub(const zuIVec* vp) {
    const int x0 = zuGraphicDrawX0() * 16, y0 = zuGraphicDrawY0() * 16;
    // Limits are in sixteenths of a pixel and include the half-pixel shift of vertex_xy. A vertex
    // 50 pixels left of the draw origin gives exactly -808 and is kept; one at 51 gives -824 and
    // counts as outside.
    const int left = x0 - 808, right = x0 + 11352, top = y0 - 808, bottom = y0 + 8984;
    auto all = [vp](auto off) {
        for (int i = 0; i < 4; i++)
            if (!off(vp[i])) return false;
        return true;
    };
    if (all([left](const zuIVec& v) { return v.x < left; })) return 1;
    if (all([right](const zuIVec& v) { return v.x > right; })) return 2;
    if (all([top](const zuIVec& v) { return v.y < top; })) return 3;
    if (all([bottom](const zuIVec& v) { return v.y > bottom; })) return 4;
    return 0;
}

int MenuWindow2d_Clip(const OBJECT2D_W* obj) {
    zuIVec vp[4];
    vertex_xy(obj, vp);
    return MenuWindow2d_ClipSub(vp);
}

void MenuWindow2d_DrawSingleTex(const OBJECT2D_W* obj, sceVif1Packet* p, int flag) {
    zuIVec vp[4];
    vertex_xy(obj, vp);
    // Flags 0 and then 1 inside one GIF tag emit the same strip as flag 2, in two halves.
    const int first = flag == 1 ? 2 : 0, last = flag == 0 ? 2 : 4;
    for (int i = first; i < last; i++) {
        const OBJECT2D_VERTEXINFO& v = obj->vinfo[i];
        const u_long rgbaq = static_cast<u_long>(v.col.x) | static_cast<u_long>(v.col.y) << 8 |
                             static_cast<u_long>(v.col.z) << 16 | static_cast<u_long>(v.col.w) << 24 | 1ul << 32;
        sceVif1PkAddGsAD(p, GS_RGBAQ, rgbaq);
        sceVif1PkAddGsAD(p, GS_UV, (static_cast<u_long>(v.u * 16) & 0xFFFF) | (static_cast<u_long>(v.v * 16) & 0xFFFF) << 16);
        sceVif1PkAddGsAD(p, GS_XYZ2, (static_cast<u_long>(vp[i].x) & 0xFFFF) | (static_cast<u_long>(vp[i].y) & 0xFFFF) << 16 |
                                         static_cast<u_long>(static_cast<u_int>(obj->pos.z)) << 32);
    }
}

int MenuWindow2d_Draw(OBJECT2D_W* obj) {
    if (!obj) return -1;
    if (const int clip = MenuWindow2d_Clip(obj)) return clip;
    void* buffer = BufAlloc(SINGLE_BUFFER);
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buffer)));
    // The texture upload goes into the packet first, and the TEX0 value it returns is needed by
    // the register block below.
    const u_long tex0 = TexMakeLoadPacketVif1(&pk, obj->tinfo.tex_id);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkOpenDirectCode(&pk, 0);
    sceVif1PkOpenGifTag(&pk, giftag_tex);
    sceVif1PkAddGsAD(&pk, GS_CLAMP_1, CLAMP_DEFAULT);
    sceVif1PkAddGsAD(&pk, GS_TEX0_1, tex0);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, TEX1_MENU);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, TEST_MENU);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, alpha_reg(obj));
    sceVif1PkAddGsAD(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    MenuWindow2d_DrawSingleTex(obj, &pk, 2);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkTerminate(&pk);
    send(&pk, buffer);
    return 0;
}

int MenuWindow2d_Draw_p(OBJECT2D_W* obj, sceVif1Packet* p) {
    if (!obj) return -1;
    if (const int clip = MenuWindow2d_Clip(obj)) return clip;
    // Adds vertex registers only, so p must already have a GIF tag open, as SetTex0 leaves it.
    MenuWindow2d_DrawSingleTex(obj, p, 2);
    return 0;
}

int MenuWindow2d_Open(sceVif1Packet* p) {
    menu_window_2d_work.MenuFrameBuffer = BufAlloc(FRAME_BUFFER);
    sceVif1PkInit(p, static_cast<u_long128*>(EeUncached(menu_window_2d_work.MenuFrameBuffer)));
    return 0;
}

void MenuWindow2d_SetTex0(const OBJECT2D_W* obj, sceVif1Packet* p) {
    const u_long tex0 = TexMakeLoadPacketVif1(p, obj->tinfo.tex_id);
    // A CNT tag lets the DMA chain run on to the next piece; Send adds the END tag that stops it.
    sceVif1PkCnt(p, 0);
    sceVif1PkOpenDirectCode(p, 0);
    sceVif1PkOpenGifTag(p, giftag_tex);
    sceVif1PkAddGsAD(p, GS_TEX0_1, tex0);
    sceVif1PkAddGsAD(p, GS_CLAMP_1, CLAMP_DEFAULT);
    sceVif1PkAddGsAD(p, GS_TEX1_1, TEX1_MENU);
    sceVif1PkAddGsAD(p, GS_TEST_1, TEST_MENU);
    sceVif1PkAddGsAD(p, GS_ALPHA_1, alpha_reg(obj));
}

void MenuWindow2d_SetClamp(const OBJECT2D_W*, sceVif1Packet* p, int clamp) {
    // Must follow SetTex0, which writes the default clamp, and precede the vertices it should
    // affect. The next SetTex0 restores the default.
    sceVif1PkAddGsAD(p, GS_CLAMP_1, static_cast<u_long>(clamp));
}

void MenuWindow2d_CloseTex0(sceVif1Packet* p) {
    sceVif1PkCloseGifTag(p);
    sceVif1PkCloseDirectCode(p);
    sceVif1PkTerminate(p);
}

void MenuWindow2d_Send(sceVif1Packet* p) {
    sceVif1PkEnd(p, 0);
    sceVif1PkTerminate(p);
    send(p, menu_window_2d_work.MenuFrameBuffer);
}

OBJECT2D_W* MenuWindow2d_GetWork() { return &menu_window_2d_work.menu_obj; }
