/*
 * Captures one character into a temporary texture and stamps that picture into the frame as
 * blended sprites. The order is gEffectBlurBegin, the setters, gEffectBlurMakeTexture, any number
 * of draw calls, then gEffectBlurEnd. Everything lives in the single work d, so one capture can be
 * open at a time. MakeTexture renders the character, cuts its silhouette into the alpha and leaves
 * the main packet open; the draw calls collect stamps in a second buffer, and End replays that
 * buffer for each screen column and sends the packet.
 */
#include "src/game/g_effect.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/light.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr int SETUP_PACKET_SIZE = 0x400;
constexpr int MAIN_PACKET_SIZE = 0x800;
// Holds the GIF tag and 213 stamps: 1 + 213 * 6 = 1279 of the 1280 quadwords.
constexpr int STAMP_BUFFER_SIZE = 0x5000;
constexpr int STAMP_QWC = 6;               // RGBAQ, ALPHA, UV, XYZ2, UV, XYZ2
constexpr int COLUMN_WIDTH = 32;
constexpr int TEX_SIZE_MIN = 64;
constexpr int TEX_SIZE_MAX = 512;
constexpr int MIN_BOX_PIXELS = 16;
constexpr float NEAR_Z = 4.9999995f;       // nearer than this the projection is unusable
constexpr float DEFAULT_SIZE = 64.99999f;
constexpr int CLIP_MAX = 0x8000;           // 2048 pixels in 12.4

constexpr u_long PRIM_SPRITE = 0x106;      // untextured sprite
constexpr u_long PRIM_STAMP = 0x156;       // textured, blended sprite, UV addressing
constexpr u_long PRIM_OVERLAP = 0x154;     // textured, blended triangle strip, UV addressing
constexpr u_long ALPHA_DEFAULT = 0x44;     // (Cs - Cd) * As + Cd
constexpr u_long TEXA_TA1_FULL = 128ul << 32;
constexpr u_long TEXA_FULL = 128ul | 128ul << 32;
constexpr u_long TEX1_BILINEAR = 0x61;
constexpr u_long CLAMP_CLAMP = 5;
constexpr u_int ALPHA_ONLY_MASK = 0x00FFFFFFu;   // FRAME mask keeping RGB
constexpr u_int RGB_ONLY_MASK = 0xFF000000u;     // FRAME mask keeping alpha
constexpr u_long ZBUF_NO_WRITE = 1ul << 32;
constexpr u_long TEST_ALWAYS = GS_TEST_PASS_ALL;
constexpr u_long TEST_GEQUAL = G_ENV_TEST_DEFAULT;
constexpr u_long TEST_NO_DEPTH = GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_ALWAYS);
constexpr u_long TEST_DEPTH_ONLY = GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GEQUAL);

// scp is set from Begin until the capture closes. While made is 1, the packet is open,
// packet_buffer2 is allocated and both textures are locked. A texture handle of 0 means none is
// held.
struct GEffectBlurWork {
    sceVif1Packet packet;     // set-up and mask, then the replay state and columns
    u_long128* packet_buffer2;   // the stamps: one GIF tag and their A+D quadwords
    int stampQwc;             // A+D quadwords after the tag
    zuFVec offset;
    zuFVec cap_offset;
    zuFVec sv;
    u_long txyz0, txyz1;
    SubCharacter* scp;
    int made;                 // MakeTexture succeeded: packets open, textures locked
    float size_w, size_h;
    // Texture pixels per screen pixel of the captured box, worked out in gEffectBlurMakeTexture.
    float scale_w, scale_h;
    float tex_scale_w, tex_scale_h;
    u_int tfno, zfno;
    short tw, th;
    short tpsm, zpsm;
    u_int ol_tex;
    u_int ol_tex_id;
    zuIVec ol_tex_uv;
    zuFVec ol_tex_pos;
    zuFVec ol_tex_scale;
    float ol_tex_rot;
    u8 ztest;
    u8 use_gTex;
    u8 zmask;
    u_long alpha_blend;
};

GEffectBlurWork d;

void add(int reg, u_long value) { sceVif1PkAddGsAD(&d.packet, reg, value); }

bool drawable(SubCharacter* scp) {
    constexpr u32 need = SCB_DISPLAY | SCB_WITH_MODEL;
    if (!scp || (scp->status & need) != need) return false;
    // The cast comes after the status test, so the display fields are read only when both bits are
    // set.
    const SubCharacterDisp* disp = reinterpret_cast<const SubCharacterDisp*>(scp);
    return disp->models[0] && disp->work;
}

int clamp_size(int v) { return std::clamp(v, TEX_SIZE_MIN, TEX_SIZE_MAX); }

u_int channel(int v) { return static_cast<u_int>(std::clamp(v, 0, 255)); }

// The world position of the character's root skeleton.
zuFVec root_pos(SubCharacter* scp) {
    zuFVec p;
    SCGetTopSkeletonPos(scp, &p);
    p.w = 1.0f;
    return p;
}

// p projected to the screen; false when too near or behind the camera.
bool project(zuFVec* s, const zuFVec& p, zuFVec* view = nullptr) {
    zuFVec v;
    zuVu0ApplyMatrixXYZ1(&v, zuGetWorldViewMatrix(), &p);
    // The depth test comes before the perspective division, which would blow up near zero depth
    // and mirror points behind the camera.
    if (v.z < NEAR_Z) return false;
    zuVu0RotTransPers(s, zuGetViewScreenMatrix(), &v);
    if (view) *view = v;
    return s->z > 0.0f;
}

// Screen half extents of the captured box around view-space point v whose
// projection is s.
void box_extent(float* hw, float* hh, const zuFVec& v, const zuFVec& s) {
    // The corner is offset in view space at the same depth, so the box faces the camera and
    // shrinks on screen with distance.
    const zuFVec corner_v{v.x + d.size_w, v.y + d.size_h, v.z, 1.0f};
    zuFVec c;
    zuVu0RotTransPers(&c, zuGetViewScreenMatrix(), &corner_v);
    *hw = std::fabs(c.x - s.x);
    *hh = std::fabs(c.y - s.y);
}

// Frees nothing: callers that hold textures or buffers release them before calling this.
void close_capture() {
    d.scp = nullptr;
    d.made = 0;
}

void free_textures() {
    if (d.tfno) {
        TexTmpUnlock(d.tfno);
        TexTmpFree(d.tfno);
    }
    if (d.zfno) {
        // use_gTex picks the pool to free from, so it must still have the value it had in
        // take_textures.
        if (d.use_gTex) {
            gTexTmpUnlock(d.zfno);
            gTexTmpFree(d.zfno);
        } else {
            TexTmpUnlock(d.zfno);
            TexTmpFree(d.zfno);
        }
    }
    d.tfno = d.zfno = 0;
}

// Both textures allocated and locked, or none kept.
bool take_textures() {
    // A texture that cannot be locked is freed and its handle zeroed at once, so free_textures
    // won't unlock something that was never locked.
    d.tfno = TexTmpAlloc(d.tw, d.th, 1, d.tpsm);
    if (d.tfno && TexTmpLock2(d.tfno, 0) != 0) {
        TexTmpFree(d.tfno);
        d.tfno = 0;
    }
    if (!d.tfno) return false;
    if (d.use_gTex) {
        d.zfno = gTexTmpAlloc(d.tw, d.th, d.zpsm);
        if (d.zfno && gTexTmpLock(d.zfno) != 0) {
            gTexTmpFree(d.zfno);
            d.zfno = 0;
        }
    } else {
        d.zfno = TexTmpAlloc(d.tw, d.th, 1, d.zpsm);
        if (d.zfno && TexTmpLock2(d.zfno, 0) != 0) {
            TexTmpFree(d.zfno);
            d.zfno = 0;
        }
    }
    if (d.zfno) return true;
    free_textures();
    return false;
}

// Closes the open A+D block and opens the next one; the last block of a
// packet is an END tag.
void next_block(bool last) {
    // The GIF tag lies inside the DIRECT code, so it closes first. In a fresh packet both pointers
    // are null and the block is simply opened.
    if (d.packet.pGifTag) sceVif1PkCloseGifTag(&d.packet);
    if (d.packet.pVifCode) sceVif1PkCloseDirectCode(&d.packet);
    if (last)
        sceVif1PkEnd(&d.packet, 0);
    else
        sceVif1PkCnt(&d.packet, 0);
    sceVif1PkOpenDirectCode(&d.packet, 0);
    sceVif1PkOpenGifTag(&d.packet, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
}

// A packet in a buffer of its own, bounded by it, with an A+D block open
// (the only one when single).
bool open_packet(int size, bool single) {
    void* buf = BufAlloc(size);
    if (!buf) return false;
    // Writing through the uncached address puts the packet straight into memory, where DMA reads
    // it without a cache flush.
    sceVif1PkInit(&d.packet, static_cast<u_long128*>(EeUncached(buf)));
    // pEnd counts 4-byte words, so 0x800 bytes give 512. It is the bound behind the overflow flag
    // that send_packet and gEffectBlurEnd test.
    d.packet.pEnd = reinterpret_cast<u_int*>(d.packet.pBase) + size / 4;
    next_block(single);
    return true;
}

// A packet that ran past its buffer is dropped rather than sent.
void send_packet() {
    if (d.packet.overflow) {
        BufFree(d.packet.pBase);
        return;
    }
    gDrawPacketSend(&d.packet);
}

void whole_sprite(u_int z) {
    // The stored corners have z 0, so the depth can simply be ORed into the upper half.
    add(GS_XYZ2, d.txyz0 | static_cast<u_long>(z) << 32);
    add(GS_XYZ2, d.txyz1 | static_cast<u_long>(z) << 32);
}

// The alpha channel set to 128 wherever the character drew (its Z above 1)
// and 0 elsewhere; colour and Z untouched.
void alpha_mask_fill() {
    add(GS_FRAME_1, TexRegFRAME(d.tfno) | static_cast<u_long>(ALPHA_ONLY_MASK) << 32);
    // The set-up moved the offset to centre the character: the mask covers
    // the whole texture again.
    add(GS_XYOFFSET_1, TexRegXYOFFSET(d.tfno, 0, 0));
    add(GS_ZBUF_1, TexRegZBUF(d.zfno) | ZBUF_NO_WRITE);
    add(GS_TEXA, TEXA_TA1_FULL);
    add(GS_PRIM, PRIM_SPRITE);
    add(GS_TEST_1, TEST_ALWAYS);
    add(GS_RGBAQ, GsRgbaValue(0, 0, 0, 128));
    whole_sprite(1);
}

// Needs the registers set by alpha_mask_fill. A cleared pixel at depth 0 passes 1 >= 0 and gets
// alpha 0; a character pixel at depth 5000 fails and keeps its alpha.
void alpha_mask_outside() {
    add(GS_PRIM, PRIM_SPRITE);
    add(GS_TEST_1, TEST_DEPTH_ONLY);
    add(GS_RGBAQ, GsRgbaValue(0, 0, 0, 0));
    whole_sprite(1);
}

// The overlap texture's alpha written inside the capture as a rotated quad.
void overlap_tex_draw() {
    // The open block is closed first because the texture load adds its own tags to the packet.
    sceVif1PkCloseGifTag(&d.packet);
    sceVif1PkCloseDirectCode(&d.packet);
    const u_long tex0 = TexMakeLoadPacketVif1(&d.packet, d.ol_tex_id);
    next_block(false);
    alpha_mask_fill();
    // Half extents in texture pixels: a 256-wide texture at scale 1 gives 128, so the quad spans
    // the whole capture.
    const int iw = static_cast<int>(d.tw / 2 * d.ol_tex_scale.x);
    const int ih = static_cast<int>(d.th / 2 * d.ol_tex_scale.y);
    add(GS_PRIM, PRIM_OVERLAP);
    add(GS_TEX0_1, tex0);
    add(GS_TEX1_1, TEX1_BILINEAR);
    add(GS_CLAMP_1, 0);
    add(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_CD));
    add(GS_TEST_1, TEST_ALWAYS);
    add(GS_RGBAQ, GsRgbaValue(0, 0, 0, 128));
    const float c = std::cos(d.ol_tex_rot), s = std::sin(d.ol_tex_rot);
    const int sx[4] = {-iw, iw, -iw, iw}, sy[4] = {-ih, -ih, ih, ih};
    const int u[4] = {d.ol_tex_uv.x, d.ol_tex_uv.z, d.ol_tex_uv.x, d.ol_tex_uv.z};
    const int v[4] = {d.ol_tex_uv.y, d.ol_tex_uv.y, d.ol_tex_uv.w, d.ol_tex_uv.w};
    for (int i = 0; i < 4; i++) {
        const float x = sx[i] + d.ol_tex_pos.x, y = sy[i] + d.ol_tex_pos.y;
        // The position is added before rotating, so it turns about the texture's centre too: (10,
        // 0) at a quarter turn becomes (0, 10).
        const float rx = x * c - y * s, ry = y * c + x * s;
        add(GS_UV, gDrawRegUV(u[i], v[i]));
        add(GS_XYZ2, gDrawRegXYZ(static_cast<int>((2048.0f + rx) * 16.0f) - 8,
                                 static_cast<int>((2048.0f + ry) * 16.0f) - 8, 1));
    }
    // The outside pass comes last so that the overlap texture's alpha is cut back to the
    // character's silhouette. It goes in the END block, since this packet is sent on its own.
    next_block(true);
    alpha_mask_outside();
}

// Set-up: the whole texture cleared, then the character's screen position
// moved to the texture's centre.
bool send_setup() {
    if (!open_packet(SETUP_PACKET_SIZE, true)) return false;
    add(GS_FRAME_1, TexRegFRAME(d.tfno));
    add(GS_SCISSOR_1, TexRegSCISSOR(d.tfno));
    add(GS_ZBUF_1, TexRegZBUF(d.zfno));
    add(GS_XYOFFSET_1, TexRegXYOFFSET(d.tfno, 0, 0));
    // Clearing must pass the depth test everywhere, whatever the recycled memory holds. The zero
    // depth it writes is what later tells background from character.
    add(GS_TEST_1, TEST_ALWAYS);
    add(GS_FBA_1, 0);
    add(GS_RGBAQ, 0);
    add(GS_PRIM, PRIM_SPRITE);
    whole_sprite(0);
    add(GS_TEST_1, TEST_GEQUAL);
    // The enlarged projection moves the character away from 2048 by the same factor, and the
    // offset takes that back. With sv.x 2148 and scale 2 it is 100 * 2 * 16 = 3200, or 200 pixels.
    add(GS_XYOFFSET_1, TexRegXYOFFSET(d.tfno, static_cast<int>((d.sv.x - 2048.0f) * d.scale_w * 16.0f),
                                      static_cast<int>((d.sv.y - 2048.0f) * d.scale_h * 16.0f)));
    send_packet();
    return true;
}

void draw_character() {
    zuScene* scene = zu_scene_global_work.current;
    // A copy rather than a reference, so the scene's own ambient can be put back after the
    // character is drawn with the offsets added.
    const zuFVec ambi = scene->ambi;
    float o[3];
    gGetCharaAmbientOffset(o);
    const zuFVec& a = d.scp->ambient_offset;
    zuSetAtmosphereAmbient(ambi.x + o[0] + a.x, ambi.y + o[1] + a.y, ambi.z + o[2] + a.z);
    const u_long frame = gGraphicGetFrameBufferMask(0);
    gGraphicSetFrameBuffer(TexRegFRAME(d.tfno));
    // Runs after the ambient is changed so that the lights are refreshed with the new value.
    LightUpdateInfoByScene();
    ModelDrawPre();
    ModelEnvSetDrawVu0PolygonByVu1(1);
    SCDrawOne(d.scp, zuGetWorldScreenMatrix());
    ModelEnvResetDrawVu0PolygonByVu1();
    ModelDrawPost();
    gGraphicSetFrameBuffer(frame);
    zuSetAtmosphereAmbient(ambi.x, ambi.y, ambi.z);
}

// The stamps' state: the frame buffer (alpha kept) sampled from the capture.
void replay_state() {
    // The texture has just been a render target, so the GS texture cache is flushed before
    // sampling it.
    add(GS_TEXFLUSH, 0);
    add(GS_FRAME_1, gGraphicGetFrameBufferMask(RGB_ONLY_MASK));
    add(GS_ZBUF_1, gGraphicGetZBufferMask(d.zmask ? 1 : 0));
    add(GS_XYOFFSET_1, gGraphicGetXYOffset());
    add(GS_SCISSOR_1, gGraphicGetScissor());
    add(GS_TEX0_1, TexRegTEX0(d.tfno));
    add(GS_TEX1_1, TEX1_BILINEAR);
    add(GS_TEST_1, d.ztest ? TEST_GEQUAL : TEST_NO_DEPTH);
    add(GS_CLAMP_1, gDrawRegClampTo(0, d.tw - 1, 0, d.th - 1));
    add(GS_PRIM, PRIM_STAMP);
}

// Works in 12.4 coordinates. gDrawRegXYZ keeps 16 bits of x and y, so a sprite far outside the
// draw area could wrap round onto it; such sprites are refused here. Partly visible ones pass and
// are cut by SCISSOR.
bool clip_check(int x0, int y0, int x1, int y1, int z) {
    if (z < 0) return false;
    if (x1 - x0 > CLIP_MAX || y1 - y0 > CLIP_MAX) return false;
    if (x1 < gGraphicDrawX0() * 16 || x0 > gGraphicDrawX1() * 16) return false;
    if (y1 < gGraphicDrawY0() * 16 || y0 > gGraphicDrawY1() * 16) return false;
    return true;
}

void put(u_long value, int reg) {
    // Quadword 0 is left free for the GIF tag, which scissoring_draw writes once the count is
    // known. An A+D quadword holds the value in its low half and the register in its high half.
    u_long* q = reinterpret_cast<u_long*>(d.packet_buffer2 + 1 + d.stampQwc);
    q[0] = value;
    q[1] = static_cast<u_long>(reg);
    d.stampQwc++;
}

void add_stamp(int x0, int y0, int x1, int y1, int z, int u1, int v1, const zuIVec* rgba) {
    if (!clip_check(x0, y0, x1, y1, z)) return;
    // A full stamp buffer drops the rest of this capture's stamps.
    if ((1 + d.stampQwc + STAMP_QWC) * 16 > STAMP_BUFFER_SIZE) return;
    put(GsRgbaValue(channel(rgba->x), channel(rgba->y), channel(rgba->z), channel(rgba->w)), GS_RGBAQ);
    // The blend is stored with the stamp, so gEffectBlurSetAlphaTest can change it between two
    // draw calls.
    put(d.alpha_blend, GS_ALPHA_1);
    put(gDrawRegUV(0, 0), GS_UV);
    put(gDrawRegXYZ(x0, y0, static_cast<u_int>(z)), GS_XYZ2);
    put(gDrawRegUV(u1, v1), GS_UV);
    put(gDrawRegXYZ(x1, y1, static_cast<u_int>(z)), GS_XYZ2);
}

// The stamps replayed under the SCISSOR of each 32-pixel column of the
// draw area, by reference.
void scissoring_draw() {
    // NLOOP equals the number of A+D quadwords because the tag names a single register.
    d.packet_buffer2[0] = PkGifTag(GifTagLo(static_cast<uint32_t>(d.stampQwc), 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    const u_int qwc = static_cast<u_int>(1 + d.stampQwc);
    const int ax = gGraphicBufferX(), ay = gGraphicBufferY();
    const int aw = gGraphicBufferW(), ah = gGraphicBufferH();
    const int xEnd = ax + aw;
    bool ended = false;
    // With a draw area of 0..639 this makes 20 columns, the last one 608..639.
    for (int x = ax & ~(COLUMN_WIDTH * 2 - 1); x < xEnd; x += COLUMN_WIDTH) {
        add(GS_SCISSOR_1, gDrawRegScissor(std::max(x, ax), std::min(x + COLUMN_WIDTH - 1, xEnd - 1), ay, ay + ah - 1));
        // The REF tag cannot sit inside an open block, so the block holding the SCISSOR is closed
        // before it.
        sceVif1PkCloseGifTag(&d.packet);
        sceVif1PkCloseDirectCode(&d.packet);
        sceVif1PkRef(&d.packet, d.packet_buffer2, qwc, 0);
        sceVif1PkAddCode(&d.packet, VIF_CODE_NOP);
        // The VIF codes travel in the REF tag itself, and the DIRECT size must equal qwc so that
        // the referenced quadwords go to the GIF as a whole.
        sceVif1PkAddCode(&d.packet, VifCodeDirect(qwc));
        ended = x + COLUMN_WIDTH >= xEnd;
        next_block(ended);
    }
    // With an empty draw area the loop does not run, and the packet would otherwise lack its END
    // tag.
    if (!ended) next_block(true);
    add(GS_SCISSOR_1, gGraphicGetScissor());
}

void free_stamps(void* p) { BufFree(p); }

}  // namespace

void gEffectBlurBegin(SubCharacter* scp) {
    // A capture still open is finished first, so its stamps are drawn and its textures released.
    if (d.scp) gEffectBlurEnd();
    close_capture();
    if (!drawable(scp)) return;
    d.scp = scp;
    d.size_w = d.size_h = DEFAULT_SIZE;
    d.tw = d.th = 256;
    d.tpsm = 0;
    d.zpsm = static_cast<short>(gGraphicGetZpsm());
    // The settings return to their defaults here, so setters called before Begin have no effect on
    // them. The offset is left alone, as gEffectBlurMakeTexture computes it.
    d.cap_offset = zuFVec{};
    d.ol_tex = 0;
    d.zmask = 1;
    d.use_gTex = 0;
    d.ztest = 1;
    d.alpha_blend = ALPHA_DEFAULT;
    d.tex_scale_w = d.tex_scale_h = 1.0f;
}

// The size is a half extent in view units: 65 captures a box 130 units wide and high.
void gEffectBlurSetSize(float size) { d.size_w = d.size_h = size; }

void gEffectBlurSetSizeWH(float size_w, float size_h) {
    d.size_w = size_w;
    d.size_h = size_h;
}

// Sizes are clamped, not refused: 1000 becomes 512 and 10 becomes 64. They have to be set before
// gEffectBlurMakeTexture, which allocates the textures.
void gEffectBlurSetTextureSize(int size) { d.tw = d.th = static_cast<short>(clamp_size(size)); }

void gEffectBlurSetTextureSizeWH(int w, int h) {
    d.tw = static_cast<short>(clamp_size(w));
    d.th = static_cast<short>(clamp_size(h));
}

void gEffectBlurSetBufferMode(int tpsm, int zpsm) {
    d.tpsm = static_cast<short>(tpsm);
    d.zpsm = static_cast<short>(zpsm);
}

// Must not change between gEffectBlurMakeTexture and gEffectBlurEnd, because the depth texture is
// freed to the pool this flag names.
void gEffectBlurUseZBuff(int onoff) { d.use_gTex = static_cast<u8>(onoff != 0); }
// This and the Z mask are read once, by replay_state, so they must be set before
// gEffectBlurMakeTexture.
void gEffectBlurSetZTest(int onoff) { d.ztest = static_cast<u8>(onoff != 0); }
void gEffectBlurSetZMask(int onoff) { d.zmask = static_cast<u8>(onoff != 0); }

// Packs the GS blend equation (A - B) * C + D with FIX in bits 32-39. The values 0, 1, 0, 1 give 4
// + 0x40 = 0x44, the default.
void gEffectBlurSetAlphaTest(int a, int b, int c, int dd, int fix) {
    d.alpha_blend = static_cast<u_long>(a & 3) | static_cast<u_long>(b & 3) << 2 | static_cast<u_long>(c & 3) << 4 |
                    static_cast<u_long>(dd & 3) << 6 | static_cast<u_long>(fix & 0xFF) << 32;
}

// Scales the stamps drawn afterwards; the capture itself keeps its size.
void gEffectBlurSetDrawTextureScale(float w, float h) {
    d.tex_scale_w = w;
    d.tex_scale_h = h;
}

// Call between Begin, which switches the overlap off, and gEffectBlurMakeTexture, which draws it.
// The uv values are texels x 16. A null pos means the centre, a null scale means 1, and a null uv
// leaves the four corners at texel (0, 0).
void gEffectBlurSetOverlapTexture(u_int texid, const zuFVec* pos, const zuFVec* scale, const zuIVec* uv, float rot) {
    d.ol_tex = 1;
    d.ol_tex_id = texid;
    d.ol_tex_pos = pos ? *pos : zuFVec{};
    d.ol_tex_scale = scale ? *scale : zuFVec{1.0f, 1.0f, 0.0f, 0.0f};
    d.ol_tex_uv = uv ? *uv : zuIVec{};
    d.ol_tex_rot = rot;
}

// gEffectBlurMakeTexture overwrites the offset, so a caller's own value counts only when set after
// it.
void gEffectBlurSetOffsetVector(const zuFVec* vec) {
    if (vec) d.offset = *vec;
}

void gEffectBlurSetCaptureOffsetVector(const zuFVec* vec) {
    if (vec) d.cap_offset = *vec;
}

void gEffectBlurMakeTexture() {
    if (!d.scp || d.made) return;
    const zuFVec anchor = root_pos(d.scp);
    const zuFVec& p = d.scp->pos;
    // The distance from the character's position to its root lets gEffectBlurDraw take positions
    // of the same kind as scp->pos.
    d.offset = zuFVec{anchor.x - p.x, anchor.y - p.y, anchor.z - p.z, 0.0f};
    const zuFVec centre{anchor.x + d.cap_offset.x, anchor.y + d.cap_offset.y, anchor.z + d.cap_offset.z, 1.0f};
    zuFVec view;
    if (!project(&d.sv, centre, &view)) {
        close_capture();
        return;
    }
    float hw, hh;
    box_extent(&hw, &hh, view, d.sv);
    // The minimum of 16 pixels bounds the enlargement for distant characters: a 256 texture is
    // scaled by at most 16. A half width of 40 gives w = 80 and a scale of 3.2.
    const float w = std::max(2.0f * hw, static_cast<float>(MIN_BOX_PIXELS));
    const float h = std::max(2.0f * hh, static_cast<float>(MIN_BOX_PIXELS));
    d.scale_w = d.tw / w;
    d.scale_h = d.th / h;
    if (!take_textures()) {
        close_capture();
        return;
    }
    // For a 256 texture the corners are 30712 and 34808, half a pixel before 1920 and 2176.
    d.txyz0 = gDrawRegXYZ((2048 - d.tw / 2) * 16 - 8, (2048 - d.th / 2) * 16 - 8);
    d.txyz1 = gDrawRegXYZ((2048 + d.tw / 2) * 16 - 8, (2048 + d.th / 2) * 16 - 8);
    if (!send_setup()) {
        free_textures();
        close_capture();
        return;
    }
    zuScene* scene = zu_scene_global_work.current;
    const int sw = scene->width, sh = scene->height, cw = scene->clip_width, ch = scene->clip_height;
    // Enlarging the screen size makes the character fill the texture. The old sizes are restored
    // below, as the draw calls project with the normal view.
    zuSetCrtSize(static_cast<int>(sw * d.scale_w), static_cast<int>(sh * d.scale_h));
    zuSetFoceClipSize(static_cast<int>(cw * d.scale_w), static_cast<int>(ch * d.scale_h));
    // The smallest depth is 1, which keeps drawn pixels apart from the cleared 0.
    zuSetZBuffMinMax(1, static_cast<int>(zuGraphicZmax(d.zpsm)));
    draw_character();
    bool ok = open_packet(MAIN_PACKET_SIZE, false);
    if (ok && d.ol_tex) {
        // The overlap packet ends with its own END tag, so a new packet is opened for the replay
        // state and the columns.
        overlap_tex_draw();
        send_packet();
        ok = open_packet(MAIN_PACKET_SIZE, false);
    } else if (ok) {
        alpha_mask_fill();
        alpha_mask_outside();
    }
    zuSetZBuffMinMax(1, static_cast<int>(gGraphicBufferZmax()));
    zuSetCrtSize(sw, sh);
    zuSetFoceClipSize(cw, ch);
    d.packet_buffer2 = ok ? static_cast<u_long128*>(BufAlloc(STAMP_BUFFER_SIZE)) : nullptr;
    if (!d.packet_buffer2) {
        // The main packet is still unsent at this point, so it is freed here and not by the task
        // layer.
        if (ok) BufFree(d.packet.pBase);
        free_textures();
        close_capture();
        return;
    }
    d.stampQwc = 0;
    replay_state();
    d.made = 1;
}

void gEffectBlurDraw(const zuFVec* pos, const zuIVec* rgba) {
    if (!d.made || !pos || !rgba) return;
    const zuFVec p{pos->x + d.offset.x + d.cap_offset.x, pos->y + d.offset.y + d.cap_offset.y,
                   pos->z + d.offset.z + d.cap_offset.z, 1.0f};
    zuFVec s, view;
    if (!project(&s, p, &view)) return;
    float hw, hh;
    box_extent(&hw, &hh, view, s);
    hw *= d.tex_scale_w;
    hh *= d.tex_scale_h;
    // The stamp is sized for its own depth, so a farther one is smaller. With s.x 2048 and hw 40,
    // x runs from 2008 * 16 - 8 = 32120 to 2087 * 16 - 8 = 33384.
    add_stamp(static_cast<int>((s.x - hw) * 16.0f) - 8, static_cast<int>((s.y - hh) * 16.0f) - 8,
              static_cast<int>((s.x + hw - 1.0f) * 16.0f) - 8, static_cast<int>((s.y + hh - 1.0f) * 16.0f) - 8,
              static_cast<int>(s.z), (d.tw - 2) * 16, (d.th - 2) * 16, rgba);
}

void gEffectBlurDrawByScreenPos(const zuFVec* pos, const zuIVec* rgba) {
    if (!d.made || !pos || !rgba || pos->z <= 0.0f) return;
    // Gives back the on-screen size at capture, whatever the depth: 128 / 3.2 = 40 pixels. The
    // position is already projected, and neither offset is added.
    const float hw = (d.tw / 2 / d.scale_w) * d.tex_scale_w;
    const float hh = (d.th / 2 / d.scale_h) * d.tex_scale_h;
    add_stamp(static_cast<int>((pos->x - hw) * 16.0f) - 8, static_cast<int>((pos->y - hh) * 16.0f) - 8,
              static_cast<int>((pos->x + hw) * 16.0f) - 8, static_cast<int>((pos->y + hh) * 16.0f) - 8,
              static_cast<int>(pos->z), (d.tw - 1) * 16, (d.th - 1) * 16, rgba);
}

void gEffectBlurEnd() {
    if (!d.made) {
        close_capture();
        return;
    }
    scissoring_draw();
    // The frame, depth and test registers go back in the same END block, after the last column, so
    // that later drawing does not inherit the stamps' state.
    add(GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    add(GS_ZBUF_1, gGraphicGetZBufferMask(0));
    add(GS_TEST_1, TEST_GEQUAL);
    add(GS_CLAMP_1, CLAMP_CLAMP);
    add(GS_TEXA, TEXA_FULL);
    if (d.packet.overflow) {
        // A dropped packet leaves nothing that refers to the stamps, so both buffers can be freed
        // at once.
        BufFree(d.packet.pBase);
        BufFree(d.packet_buffer2);
    } else {
        gDrawPacketSend(&d.packet);
        // The columns reference the stamps: they go once the main packet has.
        TaskAddFuncP(1, free_stamps, d.packet_buffer2);
    }
    d.packet_buffer2 = nullptr;
    free_textures();
    close_capture();
}

void gEffectBlurQuit() {
    // An open capture is ended before the work is zeroed; zeroing first would lose the handles and
    // buffers it holds.
    if (d.scp) gEffectBlurEnd();
    std::memset(static_cast<void*>(&d), 0, sizeof(d));
}
