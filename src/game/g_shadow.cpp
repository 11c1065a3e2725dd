/*
 * Draws character shadows on the GS by counting shadow volumes in a colour target. gDrawShadow
 * sizes and allocates the temporary targets; the volumes are drawn into a stencil image, the count
 * becomes a white mask with alpha, and the mask, blurred in the small mode, is blended over the
 * frame in the shadow colour. Records tie a character and an id to a model and to a light, plane
 * or density of their own, where type 0 falls back to the shared setting. Light and plane are
 * resolved into single shared slots, so they must be resolved right before the volume that uses
 * them.
 */
#include "src/game/g_shadow.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_draw.h"
#include "src/game/g_shadow_circle.h"
#include "src/game/g_shadow_volume.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_model_vu1.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tbuf.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

SHADOW_WORK shadow_work;

// Added to the plane's w, which moves the drop plane towards +y. A ground height of 10 gives w of
// about 15, and -y + 15 = 0 puts the plane at y = 15.
constexpr float DROP_MARGIN = 4.9999995f;
constexpr int SPR_SIZE = 0x2000;

// GS PRIM values: 6 is a sprite, 0x10 turns texturing on, 0x40 blending, and 0x100 selects UV
// texel coordinates. 0x156 is all of them together.
constexpr u_int PRIM_SPRITE = 0x06;
constexpr u_int PRIM_SPRITE_UV = 0x116;
constexpr u_int PRIM_SPRITE_AB = 0x46;
constexpr u_int PRIM_SPRITE_UV_AB = 0x156;

// FBMSK is the upper half of FRAME, and a set bit there is a bit not written: alpha stays as it is
// while colour is drawn.
constexpr u_long FBMSK_ALPHA = 0xFF000000ul << 32;
constexpr u_long ZMSK = 1ul << 32;
constexpr u_long TEXA_PLAIN = 0x80ul << 32;                      // TA0 0, AEM 0, TA1 0x80
constexpr u_long TEXA_COUNT = 0x80ul | 1ul << 15 | 0x80ul << 32; // colour 0 reads alpha 0
// Cs x FIX(0x80) / 128
constexpr u_long ALPHA_COPY = GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_ZERO, 0x80);

SHADOW_WORK& d = shadow_work;

// A free record has a null scp and id 0, so find(nullptr, 0) returns the first free one.
// gAddShadowCharacterID relies on this.
SHADOW_W* find(SubCharacter* scp, int id) {
    for (SHADOW_W& r : d.sw)
        if (r.scp == scp && r.id == id) return &r;
    return nullptr;
}

// Without the null test, a null character with id 0 would match a free record and the setters
// would write into it.
SHADOW_W* find_set(SubCharacter* scp, int id) { return scp ? find(scp, id) : nullptr; }

// The id must go back to 0 as well, or find(nullptr, 0) would pass over the record and the slot
// would be lost.
void free_record(SHADOW_W* r) {
    r->scp = nullptr;
    r->shadow_model = nullptr;
    r->id = 0;
}

zuFVec normalised3(const zuFVec& v) {
    float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // A zero vector has no direction: it stays zero instead of becoming NaN.
    if (!(len > 0.0f)) return zuFVec{0, 0, 0, 0};
    return zuFVec{v.x / len, v.y / len, v.z / len, 0};
}

SubCharacterDisp* disp(SubCharacter* sc) { return reinterpret_cast<SubCharacterDisp*>(sc); }

void* first_model(SubCharacter* sc) { return disp(sc)->models[0]; }

// The status bit is tested first, so the display fields are read only for a character flagged as
// having a model.
bool has_model(SubCharacter* sc) {
    return (sc->status & (1u << SCB_WITH_MODEL_BIT)) && disp(sc)->models[0] && disp(sc)->work;
}

// ---- GS lists ---------------------------------------------------------------------

sceVif1Packet* pk() { return &d.packet; }
void ad(u_int reg, u_long v) { sceVif1PkAddGsAD(pk(), reg, v); }

// Opens the scratchpad packet that ad() writes into; it has to run before a list is opened, and
// again after SprPkExec.
void packet_start() {
    SprPkInit(1, 1, pk(), static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_SIZE, nullptr, SPR_SIZE);
}

// Sprites `step` pixels wide across a w x h target (12.4, under its centring
// offset), each at depth z.
void fill_columns(int w, int h, int step, u_int prim) {
    // The last column may reach past the right edge when w is no multiple of step; the caller's
    // SCISSOR has to cut it off.
    for (int x = gDrawCoverX0(w); x < gDrawCoverX1(w); x += step * 16) {
        gDrawSprListNeed(pk(), 3, prim);
        ad(GS_XYZ2, gDrawRegXYZ(x, gDrawCoverX0(h)));
        ad(GS_XYZ2, gDrawRegXYZ(x + step * 16, gDrawCoverX1(h)));
    }
}

// A textured sprite covering w x h with UV from (0, 0) to (u1, v1), sent once
// per 32-pixel column with SCISSOR limited to the column.
void copy_columns(int w, int h, int u1, int v1, u_int prim) {
    // The full sprite is repeated for each column and only SCISSOR moves, so the UV interpolation
    // is the same on both sides of a seam. SCISSOR is left on the last column afterwards.
    for (int x = 0; x < w; x += 32) {
        gDrawSprListNeed(pk(), 6, prim);
        // Scissor bounds are inclusive: with w = 100 the columns are 0-31, 32-63, 64-95 and 96-99.
        int x1 = x + 31 < w - 1 ? x + 31 : w - 1;
        ad(GS_SCISSOR_1, gDrawRegScissor(x, x1, 0, h - 1));
        ad(GS_UV, gDrawRegUV(0, 0));
        ad(GS_XYZ2, gDrawRegXYZ(gDrawCoverX0(w), gDrawCoverX0(h)));
        ad(GS_UV, gDrawRegUV(u1, v1));
        ad(GS_XYZ2, gDrawRegXYZ(gDrawCoverX1(w), gDrawCoverX1(h)));
    }
}

// Sets the TEX0 texture function to decal (bits 35-36 = 1) with texture alpha in use (bit 34), so
// texels reach the target without being scaled by the vertex colour. The depth copy needs its bits
// unchanged.
u_long decal(u_long tex0) { return (tex0 & ~(3ul << 35)) | 1ul << 35 | 1ul << 34; }

// ---- Stencil target, mask and composite ------------------------------------------

void stencil_setup() {
    // Two lists: the first sets common state and, in the small mode, makes the reduced depth copy;
    // the second clears the stencil and leaves the GS ready for the volumes.
    gDrawSprListOpen(pk(), PRIM_SPRITE_UV, 1);
    ad(GS_DTHE, 0);
    // FBA would force the alpha bit on. A stencil pixel with count 0 must keep alpha 0, since
    // TEXA_COUNT reads a set bit as 0x80 whatever the colour.
    ad(GS_FBA_1, 0);
    ad(GS_TEXA, TEXA_PLAIN);
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(1));
    ad(GS_TEST_1, GS_TEST_PASS_ALL);
    ad(GS_CLAMP_1, 5);
    if (d.is_small_zbuf) {
        // The frame's Z buffer point-sampled down into the Z copy.
        ad(GS_FRAME_1, TexRegFRAME(d.zbuf_fno));
        ad(GS_SCISSOR_1, TexRegSCISSOR(d.zbuf_fno));
        ad(GS_XYOFFSET_1, TexRegXYOFFSET(d.zbuf_fno, 0, 0));
        ad(GS_TEX0_1, decal(gGetZBufTex0()));
        // Nearest sampling: a blend of neighbouring Z texels would give depths that belong to no
        // surface.
        ad(GS_TEX1_1, 1);
        ad(GS_TEXFLUSH, 0);
        ad(GS_RGBAQ, GS_RGBA_NEUTRAL);
        int bx = gGraphicBufferX(), by = gGraphicBufferY();
        int bw = gGraphicBufferW(), bh = gGraphicBufferH();
        // The same column scheme as copy_columns, written out here because the source rectangle
        // starts at the buffer's own x and y instead of (0, 0).
        for (int x = 0; x < d.w; x += 32) {
            gDrawSprListNeed(pk(), 6, PRIM_SPRITE_UV);
            ad(GS_SCISSOR_1, gDrawRegScissor(x, x + 31 < d.w - 1 ? x + 31 : d.w - 1, 0, d.h - 1));
            ad(GS_UV, gDrawRegUV(bx * 16, by * 16));
            ad(GS_XYZ2, gDrawRegXYZ(gDrawCoverX0(d.w), gDrawCoverX0(d.h)));
            ad(GS_UV, gDrawRegUV((bx + bw) * 16, (by + bh) * 16));
            ad(GS_XYZ2, gDrawRegXYZ(gDrawCoverX1(d.w), gDrawCoverX1(d.h)));
        }
    }
    gDrawSprListClose(pk());

    gDrawSprListOpen(pk(), PRIM_SPRITE);
    ad(GS_FRAME_1, TexRegFRAME(d.stencil_fno));
    if (d.is_small_zbuf) {
        // The volumes test against the depth copy but must not write it, or one volume would hide
        // the next from the count.
        ad(GS_ZBUF_1, TexRegZBUF(d.zbuf_fno) | ZMSK);
        ad(GS_XYOFFSET_1, TexRegXYOFFSET(d.stencil_fno, 0, 0));
        ad(GS_SCISSOR_1, TexRegSCISSOR(d.stencil_fno));
    } else {
        // The frame's own offset keeps stencil pixels in line with the frame's Z buffer, which is
        // tested directly in this mode.
        ad(GS_XYOFFSET_1, gGraphicGetXYOffset());
        ad(GS_SCISSOR_1, gGraphicGetScissor());
    }
    // Clears colour and alpha together, before alpha gets masked below; the pass-all test set in
    // the first list still holds, so no pixel is skipped.
    ad(GS_RGBAQ, 0);
    if (d.is_small_zbuf) {
        fill_columns(d.w, d.h, 64, PRIM_SPRITE);
    } else {
        // The stencil has the frame's size and uses the frame's offset.
        u_long off = gGraphicGetXYOffset();
        int ox = static_cast<int>(off & 0xffff), oy = static_cast<int>((off >> 32) & 0xffff);
        // 0x400 is 64 pixels in 12.4 and 8 is half a pixel. A 640-pixel target takes 640 * 16 /
        // 0x400 = 10 columns.
        for (int x = ox - 8; x < ox + d.w * 16 - 8; x += 0x400) {
            gDrawSprListNeed(pk(), 3, PRIM_SPRITE);
            ad(GS_XYZ2, gDrawRegXYZ(x, oy - 8));
            ad(GS_XYZ2, gDrawRegXYZ(x + 0x400, oy + d.h * 16 - 8));
        }
    }
    // From here on the volumes change colour only. Alpha stays at the cleared 0, so whether a
    // pixel was counted shows in its colour alone.
    ad(GS_FRAME_1, TexRegFRAME(d.stencil_fno) | FBMSK_ALPHA);
    // Larger Z is nearer, so a volume pixel passes only where it lies strictly in front of the
    // scene.
    ad(GS_TEST_1, GsTestAlpha(GS_ATST_ALWAYS) | GsTestDepth(GS_ZTST_GREATER));
    gDrawSprListClose(pk());
}

// Turns the count into a mask in two draws. The first writes alpha: 0x80 where the stencil colour
// is not 0, otherwise 0. The second paints the colour white with alpha masked, so later filtering
// meets one even colour and only alpha varies.
void stencil_mask() {
    gDrawSprListOpen(pk(), PRIM_SPRITE_UV_AB);
    ad(GS_FRAME_1, TexRegFRAME(d.shadowtex_fno));
    ad(GS_XYOFFSET_1, TexRegXYOFFSET(d.shadowtex_fno, 0, 0));
    ad(GS_TEX0_1, TexRegTEX0(d.stencil_fno));
    ad(GS_TEX1_1, 0x61);
    ad(GS_TEXFLUSH, 0);
    ad(GS_TEST_1, GS_TEST_PASS_ALL);
    ad(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_ZERO));
    // A count of 0 reads as alpha 0, while any other count, 1 or 3 alike, reads as 0x80.
    ad(GS_TEXA, TEXA_COUNT);
    ad(GS_RGBAQ, GsRgbaValue(0, 0, 0, 0x80));
    copy_columns(d.tw, d.th, d.w * 16, d.h * 16, PRIM_SPRITE_UV_AB);
    // copy_columns left SCISSOR on its last column; without the full rectangle the white fill
    // below would reach that column only.
    ad(GS_SCISSOR_1, TexRegSCISSOR(d.shadowtex_fno));
    // The mask is white everywhere, so under TEXA_COUNT its unshadowed pixels would read as 0x80
    // too. Plain TEXA takes alpha from the stored bit alone.
    ad(GS_TEXA, TEXA_PLAIN);
    gDrawSprListClose(pk());

    gDrawSprListOpen(pk(), PRIM_SPRITE_AB);
    ad(GS_FRAME_1, TexRegFRAME(d.shadowtex_fno) | FBMSK_ALPHA);
    ad(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_ZERO));
    ad(GS_RGBAQ, GsRgbaValue(0xff, 0xff, 0xff, 0x80));
    fill_columns(d.tw, d.th, 64, PRIM_SPRITE_AB);
    // The mask was just drawn and is sampled next, so texels cached from the old memory contents
    // have to be dropped.
    ad(GS_TEXFLUSH, 0);
    gDrawSprListClose(pk());
}

// The mask read by the composite: the blur image once the blur has run.
u_int final_fno;

// Each round shrinks the image to half size and stretches it back with bilinear sampling. Two
// rounds on a 256 mask go 256, 128, 256, 128, 256. The first round reads the 16-bit mask; later
// rounds read the 32-bit blur image. Expects an open packet and shadowtex2 already locked.
void stencil_blur() {
    gDrawSprListOpen(pk(), PRIM_SPRITE_UV_AB);
    ad(GS_TEST_1, GS_TEST_PASS_ALL);
    ad(GS_FBA_1, 0);
    ad(GS_TEX1_1, 0x61);
    // The fixed factor copies colour at full strength; a source-alpha blend would darken it again
    // in each round at the soft edges.
    ad(GS_ALPHA_1, ALPHA_COPY);
    ad(GS_RGBAQ, GS_RGBA_NEUTRAL);
    u_int src = d.shadowtex_fno;
    int hw = d.tw / 2, hh = d.th / 2;
    for (int i = 0; i < d.bilinear_filter; i++) {
        ad(GS_FRAME_1, TexRegFRAME(d.shadowtex2_fno));
        ad(GS_XYOFFSET_1, TexRegXYOFFSET(d.shadowtex2_fno, 0, 0));
        ad(GS_TEX0_1, TexRegTEX0(src));
        copy_columns(hw, hh, d.tw * 16, d.th * 16, PRIM_SPRITE_UV_AB);
        ad(GS_TEXFLUSH, 0);
        if (i == 0) {
            // A blur image that cannot be placed leaves the mask unblurred.
            if (TexTmpLock2(d.shadowtex1_fno, 0)) {
                TexTmpUnlock(d.shadowtex1_fno);
                // The list is still open here and is closed after the loop. final_fno still names
                // the unblurred mask, which stays locked for the composite.
                break;
            }
            // The shrink just queued was the last reader of the original mask, so its lock ends
            // and the blur image takes over as source and result.
            TexTmpUnlock(d.shadowtex_fno);
            src = final_fno = d.shadowtex1_fno;
        }
        ad(GS_FRAME_1, TexRegFRAME(src));
        ad(GS_XYOFFSET_1, TexRegXYOFFSET(src, 0, 0));
        ad(GS_TEX0_1, TexRegTEX0(d.shadowtex2_fno));
        copy_columns(d.tw, d.th, hw * 16, hh * 16, PRIM_SPRITE_UV_AB);
        ad(GS_TEXFLUSH, 0);
        gDrawSprListClose(pk());
        gDrawSprListOpen(pk(), PRIM_SPRITE_UV_AB);
    }
    gDrawSprListClose(pk());
}

// Points the GS back at the frame buffer and the default environment after the work in temporary
// targets. The composite builds on the TEXA and CLAMP values set here.
void stencil_restore() {
    gDrawSprListOpen(pk(), PRIM_SPRITE_AB, 1);
    ad(GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(0));
    ad(GS_XYOFFSET_1, gGraphicGetXYOffset());
    ad(GS_SCISSOR_1, gGraphicGetScissor());
    ad(GS_TEST_1, G_ENV_TEST_DEFAULT);
    ad(GS_DTHE, 0);
    ad(GS_FBA_1, 0);
    ad(GS_TEXA, TEXA_PLAIN);
    ad(GS_CLAMP_1, 5);
    gDrawSprListClose(pk());
}

// Blends the mask over the frame with the shadow colour and the given density, then puts back the
// registers later drawing expects. final_fno must still be locked.
void stencil_composite(float density) {
    gDrawSprListOpen(pk(), PRIM_SPRITE_UV_AB);
    ad(GS_FRAME_1, gGraphicGetFrameBufferMask(0xFF000000));
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(1));
    // Values 1 and 2 restrict the shadow by the alpha already in the frame, with opposite senses;
    // any other value draws everywhere.
    ad(GS_TEST_1, d.date == 1   ? GS_TEST_PASS_ALL | GsTestDestAlpha(false)
                  : d.date == 2 ? GS_TEST_PASS_ALL | GsTestDestAlpha(true)
                                : GS_TEST_PASS_ALL);
    ad(GS_TEX0_1, TexRegTEX0(final_fno));
    ad(GS_TEX1_1, 0x61);
    ad(GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    // GS alpha counts 0x80 as full strength: a density of 0.25 gives 32. The value is cut to 8
    // bits below, so a density of 2.0 gives 256 and wraps to 0.
    int a = static_cast<int>(density * 128.0f);
    ad(GS_RGBAQ, static_cast<u_long>(d.color.x & 0xff) | static_cast<u_long>(d.color.y & 0xff) << 8 |
                     static_cast<u_long>(d.color.z & 0xff) << 16 | static_cast<u_long>(a & 0xff) << 24);
    if (gGraphicIsPartFrame() && d.is_small_zbuf) {
        // The reduced mask is stretched over the part of the frame drawn.
        ad(GS_XYOFFSET_1, gGraphicGetXYOffset());
        ad(GS_SCISSOR_1, gGraphicGetScissor());
        ad(GS_UV, gDrawRegUV(0, 0));
        ad(GS_XYZ2, gGraphicDrawXYZ0());
        ad(GS_UV, gDrawRegUV(d.tw * 16, d.th * 16));
        ad(GS_XYZ2, gGraphicDrawXYZ1());
    } else {
        int dw = gGraphicDrawBufferW(), dh = gGraphicDrawBufferH();
        // Centres the buffer on 2048, where copy_columns puts its sprites. A width of 640 gives
        // (2048 - 320) * 16 = 27648.
        ad(GS_XYOFFSET_1, static_cast<u_long>((2048 - dw / 2) * 16) | static_cast<u_long>((2048 - dh / 2) * 16) << 32);
        copy_columns(dw, dh, d.tw * 16, d.th * 16, PRIM_SPRITE_UV_AB);
    }
    ad(GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(0));
    ad(GS_SCISSOR_1, gGraphicGetScissor());
    ad(GS_XYOFFSET_1, gGraphicGetXYOffset());
    ad(GS_TEST_1, G_ENV_TEST_DEFAULT);
    gDrawSprListClose(pk());
}

// 0 when a target could not be placed: what was locked is let go again.
bool lock_stencil() {
    bool ok = TexTmpLock2(d.stencil_fno, 1) == 0;
    // The lock call stands before "&& ok" so that it runs even if the stencil failed; the two
    // unlocks below then match two lock calls.
    if (d.is_small_zbuf) ok = TexTmpLock2(d.zbuf_fno, 0) == 0 && ok;
    if (ok) return true;
    TexTmpUnlock(d.stencil_fno);
    if (d.is_small_zbuf) TexTmpUnlock(d.zbuf_fno);
    return false;
}

// After the volumes: the count becomes the mask, blurred when asked. 0 when
// the mask could not be placed (nothing to composite).
bool mask_and_blur() {
    // The depth copy has served once the volumes are drawn; giving it up early leaves room for the
    // mask and blur targets.
    if (d.is_small_zbuf) TexTmpUnlock(d.zbuf_fno);
    if (TexTmpLock2(d.shadowtex_fno, 0)) {
        TexTmpUnlock(d.shadowtex_fno);
        TexTmpUnlock(d.stencil_fno);
        return false;
    }
    final_fno = d.shadowtex_fno;
    // On true the caller gets this packet still open and final_fno locked, and must call
    // unlock_mask. On false no packet was opened and nothing stays locked.
    packet_start();
    stencil_mask();
    TexTmpUnlock(d.stencil_fno);
    if (d.bilinear_filter) {
        // If the half-size target cannot be placed, the blur is skipped and the plain mask is
        // used. The unlock runs in both cases.
        if (TexTmpLock2(d.shadowtex2_fno, 1) == 0) stencil_blur();
        TexTmpUnlock(d.shadowtex2_fno);
    }
    return true;
}

void unlock_mask() { TexTmpUnlock(final_fno); }

// Loads the microprogram and common state once per pass, at the first volume that really gets
// drawn. Callers read the flag afterwards to decide whether ShadowVolumeDrawPost is due.
void draw_volume(SubCharacter* sc, void* model, bool& first) {
    if (first) {
        ModelLoadMpg1();
        ShadowVolumeDrawPre();
        first = false;
    }
    ShadowVolumeDraw(model, disp(sc)->work, &sc->mat);
}

// Draws each record put aside by draw_volumes through a stencil, mask and composite of its own,
// because one composite can apply only one density.
void draw_deferred() {
    TexTBufReset();
    packet_start();
    bool first = true;
    for (int i = 0; i < d.swp_count; i++) {
        SHADOW_W* r = d.swp[i];
        SubCharacter* sc = r->scp;
        void* model = r->shadow_model ? r->shadow_model : first_model(sc);
        if (!model) continue;
        // Mode 1 fades with the character: a shared density of 0.25 at alpha 0.5 gives 0.125, or
        // 16 of 128.
        float density = r->d_mode == 1 ? d.density * sc->alpha : r->d_mode == 2 ? r->density : 1.0f;
        // Anything under 1/128 would blend with alpha 0, so the whole pass is saved.
        if (static_cast<int>(density * 128.0f) <= 0) continue;
        gShadowResolveLight(r);
        // Tested before the locks, so skipping leaves nothing to release and the open packet can
        // serve the next record.
        if (d.light_p.y < 0.0f) continue;
        gShadowResolvePlane(r);
        if (!lock_stencil()) continue;
        stencil_setup();
        // The clear and the depth copy must reach the GS before the volumes, which are drawn
        // outside this packet.
        SprPkExec();
        draw_volume(sc, model, first);
        if (!mask_and_blur()) {
            packet_start();   // the next record's set-up needs an open packet
            continue;
        }
        stencil_restore();
        stencil_composite(density);
        // A flush, not an exec: the next record's set-up writes on without another packet_start.
        // The exec after the loop ends the packet.
        SprPkFlush();
        unlock_mask();
    }
    SprPkExec();
    if (!first) ShadowVolumeDrawPost();
}

// ---- The pass ---------------------------------------------------------------------

void draw_volumes() {
    d.near_z = gGetAutoAlphaBlendingMode() ? gGetAutoAlphaBlendingDistanceEnd() : 0.0f;
    bool first = true;
    // Draws the records that share the common density into one stencil, so overlapping shadows do
    // not darken twice, and queues the others for draw_deferred.
    for (SHADOW_W& r : d.sw) {
        SubCharacter* sc = r.scp;
        if (!sc) continue;
        if (!(sc->status & (1u << SCB_VALID_BIT))) {
            // A character that is no longer valid loses its record here, which frees the slot for
            // a new registration.
            free_record(&r);
            continue;
        }
        if (!(sc->status & (1u << SCB_DISPLAY_BIT)) || !has_model(sc) || !r.draw_flag) continue;
        void* model = r.shadow_model ? r.shadow_model : first_model(sc);
        if (!model) continue;
        if (sc->alpha <= 0.0f || sc->z_in_view_coordinate > d.far_z) continue;
        if (gGetAutoAlphaBlendingMode() && (sc->priority & 0xF000) == 0x6000 && sc->z_in_view_coordinate < d.near_z)
            continue;
        // In mode 1 a fully opaque character has exactly the shared density, so it can stay in the
        // common pass. Mode 2 carries its own density and is always put aside.
        if ((r.d_mode == 1 && sc->alpha < 1.0f) || r.d_mode == 2) {
            d.swp[d.swp_count++] = &r;
            continue;
        }
        gShadowResolveLight(&r);
        if (d.light_p.y < 0.0f) continue;
        gShadowResolvePlane(&r);
        draw_volume(sc, model, first);
    }
    if (!first) ShadowVolumeDrawPost();
}

void alloc_textures() {
    if (d.shadow_mode == SHADOW_MODE_STENCIL_SMALL) {
        // The copy must have the frame's Z format, or the copied bits would not compare as depths.
        d.zpsm = static_cast<short>(gGraphicGetZpsm());
        d.zbuf_fno = TexTmpAlloc(d.w, d.h, TEX_TMP_MODE_OWNER, d.zpsm);
    }
    d.stencil_fno = TexTmpAlloc(d.w, d.h, TEX_TMP_MODE_OWNER, TEX_PSMCT16S);
    d.shadowtex_fno = TexTmpAlloc(d.tw, d.th, TEX_TMP_MODE_OWNER, TEX_PSMCT16S);
    // The blur images are 32-bit because a 16-bit pixel holds a single alpha bit, which cannot
    // store the soft edges.
    d.shadowtex1_fno = TexTmpAlloc(d.tw, d.th, TEX_TMP_MODE_OWNER, TEX_PSMCT32);
    d.shadowtex2_fno = TexTmpAlloc(d.tw / 2, d.th / 2, TEX_TMP_MODE_OWNER, TEX_PSMCT32);
    // Remembers which mode the targets belong to, so free_textures knows whether the depth copy
    // was among them.
    d.shadow_mode_pre = d.shadow_mode;
}

// Numbers the pool could not give (0) are not handed back.
void free_tex(u_int no) {
    if (no) TexTmpFree(no);
}

void free_textures() {
    if (d.shadow_mode_pre == SHADOW_MODE_STENCIL_SMALL) free_tex(d.zbuf_fno);
    free_tex(d.stencil_fno);
    free_tex(d.shadowtex_fno);
    free_tex(d.shadowtex1_fno);
    free_tex(d.shadowtex2_fno);
    // Zeroed so that a second call hands nothing back twice.
    d.zbuf_fno = d.stencil_fno = d.shadowtex_fno = d.shadowtex1_fno = d.shadowtex2_fno = 0;
}

// Runs the common pass and then the deferred ones. In the small mode the scene's clip and screen
// sizes are changed to fit the reduced target and put back at the end; both steps need a current
// scene.
void draw_stencil() {
    zuScene* scene = zu_scene_global_work.current;
    bool small = d.shadow_mode == SHADOW_MODE_STENCIL_SMALL;
    if (small && scene) {
        d.clip_w = static_cast<short>(scene->clip_width);
        d.clip_h = static_cast<short>(scene->clip_height);
        d.crt_w = static_cast<short>(scene->width);
        d.crt_h = static_cast<short>(scene->height);
        zuSetFoceClipSize(d.w, d.h);
        int bw = gGraphicBufferW() > 0 ? gGraphicBufferW() : 1, bh = gGraphicBufferH() > 0 ? gGraphicBufferH() : 1;
        // Keeps the ratio of screen to buffer: with a 512-wide buffer and a 640-wide screen, a 256
        // target gets 256 * 640 / 512 = 320. The guards above prevent a division by zero.
        zuSetCrtSize(d.w * d.crt_w / bw, d.h * d.crt_h / bh);
    }
    d.swp_count = 0;
    TexTBufReset();
    if (lock_stencil()) {
        packet_start();
        stencil_setup();
        SprPkExec();
        draw_volumes();
        if (mask_and_blur()) {
            stencil_restore();
            stencil_composite(d.density);
            SprPkExec();
            unlock_mask();
        }
        // Comes after unlock_mask because the deferred records lock the same targets again.
        if (d.swp_count) draw_deferred();
    }
    if (small && scene) {
        zuSetFoceClipSize(d.clip_w, d.clip_h);
        zuSetCrtSize(d.crt_w, d.crt_h);
    }
}

}  // namespace

SHADOW_WORK* gShadowWork() { return &shadow_work; }

void gInitShadow() {
    std::memset(static_cast<void*>(&shadow_work), 0, sizeof shadow_work);
    d.density = 0.25f;
    d.self_shadow = 0;
    zuFVec l{1.0f, 1.0f, 0.2f, 0.0f};
    // Stored at unit length: (1, 1, 0.2) has length 1.428 and becomes about (0.70, 0.70, 0.14).
    gSetShadowLight(1, &l);
    d.light_p = d.light;
    gSetShadowVolumeDropHeight(0.0f);
    gSetShadowColor(0, 0, 0);
    gSetShadowMode(0);
    d.color_change_time = 1.0f;
}

void gQuitShadow() { std::memset(static_cast<void*>(&shadow_work), 0, sizeof shadow_work); }
void gDebugShadow() {}

// Also resets volume offset, far distance and clip type, so custom values for these must be set
// after the mode.
void gSetShadowMode(int mode) {
    d.shadow_mode = static_cast<u_char>(mode);
    d.volume_offset = 2.4999998f;
    d.far_z = 25000.0f;
    d.clip_type = 0;
}

// gDrawShadow sets its own level in both stencil modes: 0 at full size, 2 in the small one.
void gSetShadowTextureFilterLevel(int level) { d.bilinear_filter = static_cast<u_char>(level); }
int gGetShadowTextureFilterLevel() { return d.bilinear_filter; }
void gSetSelfShadow(int mode) { d.self_shadow = static_cast<u_char>(mode); }
int gGetSelfShadow() { return d.self_shadow; }
void gSetShadowFarDistance(float far_z) { d.far_z = far_z; }
float gGetShadowFarDistance() { return d.far_z; }

// Types 3 and 4 keep the vector as a position. Type 0 leaves the stored light's x, y and z alone
// and does not read the pointer. Any other type is taken as a direction, normalised and stored as
// type 1.
void gSetShadowLight(int light_type, zuFVec* light) {
    d.light_type = static_cast<u_char>(light_type);
    if (light_type == 3 || light_type == 4) {
        d.light = *light;
    } else if (light_type != 0) {
        d.light = normalised3(*light);
        d.light_type = 1;
    }
    d.light.w = 0.0f;
}

zuFVec* gGetShadowLight() { return &d.light; }
zuFVec* gGetShadowLightLocal() { return &d.light_p; }

// Only w is replaced; for types 1 and 2 gShadowResolvePlane builds the normal itself and reads
// nothing else from the plane.
void gSetShadowVolumeLength(float length) {
    d.plane.w = length;
    d.plane_type = 2;
}
void gSetShadowVolumeDropHeight(float height) {
    d.plane.w = height;
    d.plane_type = 1;
}
void gSetShadowVolumeDropGround(float ground_height) {
    d.plane = zuFVec{0.0f, -1.0f, 0.0f, ground_height + DROP_MARGIN};
    d.plane_type = 3;
}
void gSetShadowVolumeDropPlane(zuFVec* plane) {
    d.plane = *plane;
    d.plane_type = 3;
}
// Kept in view space and converted when a record is resolved, so it follows the view matrix of
// that moment.
void gSetShadowVolumeDropPlaneInView(zuFVec* plane) {
    d.plane = *plane;
    d.plane_type = 4;
}
// Holds the plane of the record resolved last, not the setting made through the setters.
zuFVec* gGetShadowDropPlane() { return &d.plane_p; }
float gGetShadowVolumeLength() { return 0.0f; }
void gSetShadowVolumeOffset(float offset) { d.volume_offset = offset; }
float gGetShadowVolumeOffset() { return d.volume_offset; }
void gSetShadowDensity(float density) { d.density = density; }
float gGetShadowDensity() { return d.density; }
void gSetShadowColor(int r, int g, int b) {
    d.color.x = r;
    d.color.y = g;
    d.color.z = b;
}
zuIVec* gGetShadowColor() { return &d.color; }
void gSetShadowDAT(int flag) { d.date = static_cast<u_char>(flag); }
void gSetShadowClipType(int type) { d.clip_type = static_cast<u_char>(type); }
int gGetShadowClipType() { return d.clip_type; }

// ---- Records ------------------------------------------------------------------------

void gAddShadowCharacterID(SubCharacter* scp, int id, void* shadow_model) {
    // The record keeps its id in one byte: a larger id would be stored cut
    // and never found again, so every registration would take a new record.
    if (!scp || id < 0 || id >= SHADOW_W_MAX) return;
    // Registering the same pair again swaps the model only; its light, plane, density and draw
    // flag stay.
    if (SHADOW_W* r = find(scp, id)) {
        r->shadow_model = shadow_model;
        return;
    }
    SHADOW_W* r = find(nullptr, 0);
    // With all records taken the request is dropped without notice.
    if (!r) return;
    r->scp = scp;
    r->shadow_model = shadow_model;
    r->id = static_cast<u_char>(id);
    r->draw_flag = 1;
    r->pos_type = 0;
    // Type 0 means the shared light and plane apply, so whatever vectors the slot's last user left
    // are not read.
    r->light_type = 0;
    r->plane_type = 0;
    r->d_mode = 0;
    r->density = 0.0f;
    r->color_type = 0;
}

void gDelShadowCharacterID(SubCharacter* scp, int id) {
    if (SHADOW_W* r = find_set(scp, id)) free_record(r);
}

// Null means either no record or a record without a model of its own; the latter is drawn with the
// character's first model.
void* gGetShadowModel(SubCharacter* scp, int id) {
    SHADOW_W* r = find_set(scp, id);
    return r ? r->shadow_model : nullptr;
}

// Finds an id this character does not use yet. It does not promise a free record, since the table
// is shared by all characters.
int gGetShadowBlankID(SubCharacter* scp) {
    for (int id = 0; id < SHADOW_W_MAX; id++)
        if (!find(scp, id)) return id;
    return -1;
}

void gSetShadowDrawFlagSCID(SubCharacter* scp, int id, int draw_flag) {
    if (SHADOW_W* r = find_set(scp, id)) r->draw_flag = draw_flag ? 1 : 0;
}

void gSetShadowLightSCID(SubCharacter* scp, int id, int light_type, zuFVec* light) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    r->light_type = static_cast<u_char>(light_type);
    // Type 0 returns to the shared light without reading the pointer. Unlike gSetShadowLight, this
    // stores a direction as given, so its length is passed on unchanged.
    if (light_type != 0) r->light = *light;
}

void gSetShadowVolumeLengthSCID(SubCharacter* scp, int id, float length) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    r->plane.w = length;
    r->plane_type = 2;
}

void gSetShadowVolumeDropHeightSCID(SubCharacter* scp, int id, float height) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    r->plane.w = height;
    r->plane_type = 1;
}

void gSetShadowVolumeDropPlane1SCID(SubCharacter* scp, int id, zuFVec* plane) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    r->plane = *plane;
    r->plane_type = 3;
}

void gSetShadowVolumeDropPlane2SCID(SubCharacter* scp, int id, zuFVec* normal, zuFVec* pos) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    // Plane through pos: w = -(normal . pos). Normal (0, -1, 0) and pos (0, 10, 0) give w = 10,
    // which is the plane y = 10. No drop margin is added.
    r->plane = zuFVec{normal->x, normal->y, normal->z, -(normal->x * pos->x + normal->y * pos->y + normal->z * pos->z)};
    r->plane_type = 3;
}

void gSetShadowDensitySCID(SubCharacter* scp, int id, float density) {
    SHADOW_W* r = find_set(scp, id);
    if (!r) return;
    r->density = density;
    // Mode 2 moves the record to the deferred passes, at the cost of a full stencil and composite
    // for it alone.
    r->d_mode = 2;
}

void gSetShadowDensityModeSCID(SubCharacter* scp, int id, int mode) {
    if (SHADOW_W* r = find_set(scp, id)) r->d_mode = static_cast<u_char>(mode);
}
void gSetShadowColorTypeSCID(SubCharacter* scp, int id, int color_type) {
    if (SHADOW_W* r = find_set(scp, id)) r->color_type = static_cast<u_char>(color_type);
}
void gSetShadowPosTypeSCID(SubCharacter* scp, int id, int pos_type) {
    if (SHADOW_W* r = find_set(scp, id)) r->pos_type = static_cast<u_char>(pos_type);
}

// ---- Resolution -----------------------------------------------------------------------

void gShadowResolveLight(const SHADOW_W* sw) {
    int type = sw->light_type ? sw->light_type : d.light_type;
    const zuFVec& v = sw->light_type ? sw->light : d.light;
    if (type == 3 || type == 4) {
        const zuFVec& p = sw->scp->pos;
        // The direction runs from the light to the character: a light at (0, -100, 0) and a
        // character at the origin give (0, 1, 0), which passes the callers' test for negative y.
        d.light_p = normalised3(zuFVec{p.x - v.x, p.y - v.y, p.z - v.z, 0});
    } else {
        d.light_p = v;
    }
}

void gShadowResolvePlane(const SHADOW_W* sw) {
    int type = sw->plane_type ? sw->plane_type : d.plane_type;
    const zuFVec& v = sw->plane_type ? sw->plane : d.plane;
    zuFVec ref = sw->scp->pos;
    // Type 2 measures from the top skeleton position, type 1 from the character's own position.
    if (type == 2) SCGetTopSkeletonPos(sw->scp, &ref);
    switch (type) {
    case 1:
    case 2:
        // Height 0 with a reference y of 100 gives a w of about 105, a level plane at y = 105.
        d.plane_p = zuFVec{0.0f, -1.0f, 0.0f, v.w + ref.y + DROP_MARGIN};
        break;
    case 3:
        d.plane_p = v;
        break;
    case 4: {
        // A view plane becomes a world plane: each world axis of the view
        // matrix dotted with the plane.
        const zuMat* wv = zuGetWorldViewMatrix();
        zuFVec out;
        float* o = &out.x;
        for (int i = 0; i < 4; i++) {
            const zuFVec& r = wv->v[i];
            o[i] = v.x * r.x + v.y * r.y + v.z * r.z + v.w * r.w;
        }
        d.plane_p = out;
        break;
    }
    // An unknown type leaves the plane of the previous resolve in place.
    default:
        break;
    }
}

void gDrawShadow() {
    switch (d.shadow_mode) {
    case SHADOW_MODE_STENCIL:
        d.w = static_cast<short>(gGraphicDrawBufferW());
        d.h = static_cast<short>(gGraphicDrawBufferH());
        // The mask is capped at 512 x 448: a 640 x 448 frame gets a 512 x 448 mask, which the
        // composite stretches back.
        d.tw = d.w < 512 ? d.w : 512;
        d.th = d.h < 448 ? d.h : 448;
        d.bilinear_filter = 0;
        d.is_small_zbuf = 0;
        break;
    case SHADOW_MODE_STENCIL_SMALL:
        d.w = d.h = d.tw = d.th = 256;
        d.bilinear_filter = 2;
        d.is_small_zbuf = 1;
        break;
    case SHADOW_MODE_NONE:
    case SHADOW_MODE_CIRCLE:
        break;
    default:
        d.shadow_mode = SHADOW_MODE_NONE;
        break;
    }
    if (d.shadow_mode == SHADOW_MODE_NONE) return;
    if (d.shadow_mode == SHADOW_MODE_CIRCLE) {
        DrawShadowCirclePre();
        DrawShadowCircle();
        DrawShadowCirclePost();
        return;
    }
    alloc_textures();
    // A failed allocation skips drawing for this frame, yet free_textures still runs and returns
    // the targets that were obtained.
    if (d.stencil_fno && d.shadowtex_fno && d.shadowtex1_fno && d.shadowtex2_fno &&
        (d.shadow_mode != SHADOW_MODE_STENCIL_SMALL || d.zbuf_fno))
        draw_stencil();
    free_textures();
}
