/*
 * Copies the frame being drawn into temporary textures and converts screen positions to
 * coordinates in them. The work tracks two textures, the captured one and the current one, which
 * may be the same texture; the release functions compare the two numbers so that it is freed once.
 * A capture first makes sure of a texture, then builds a GS packet that draws the frame into it as
 * one sprite. The packet code and the coordinate conversion ask the control work for the texture
 * and its rates, not the work passed by the caller.
 */
#include "src/game/efct/efct_cap_tex.h"

#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr int CAPTURE_PACKET_SIZE = 1024;
constexpr int CAPTURE_PSM = 0;   // 32-bit colour
constexpr u64 TEX1_BILINEAR = 0x61;
constexpr u64 PRIM_SPRITE_UV = 0x116;   // textured sprite, UV coordinates, no blending
constexpr u64 TEST_ALWAYS = 0x30003;
constexpr u64 TEST_RESTORED = 0x5000D;  // alpha greater than 0, depth greater or equal
constexpr u64 FBMSK_ALPHA = 0xFF000000u;

// The fraction of a power-of-two texture side that n pixels fill, as a
// texture coordinate of the last pixel's centre line.
float rate_of(int n) {
    // Rounds n up to a power of two; the limit keeps the shift from overflowing. A width of 640
    // gives 639 / 1024, about 0.624.
    int p = 1;
    while (p < n && p < (1 << 30)) p <<= 1;
    return static_cast<float>(n - 1) / static_cast<float>(p);
}

// XYZ2 of a point at depth 0.
u64 xy_of(int x, int y) { return (static_cast<u64>(x) & 0xFFFF) | (static_cast<u64>(y) & 0xFFFF) << 16; }

u32 take_texture(int w, int h) {
    const u32 no = TexTmpAlloc(w, h, TEX_TMP_MODE_FRAME, CAPTURE_PSM);
    // Only a real texture is locked; 0 means that none was allocated. EfctFreeDispTex undoes both
    // steps.
    if (no) TexTmpLock(no);
    return no;
}

// A scratchpad packet copying the screen into the current capture; none
// when there is no texture to draw into.
void capture_packet(const char* who, short w, short h) {
    // Checked before the packet is begun, so a failed allocation costs a message and the capture
    // is skipped.
    if (!EfctControlWorkGetCapturedTexID()) {
        scePrintf("%s: no temporary texture for a %d x %d capture\n", who, w, h);
        return;
    }
    EfctGifPacket pk;
    EfctSpadPacketInit(&pk, CAPTURE_PACKET_SIZE);
    EfctPacketOpenGifTag2(&pk);
    EfctGetAllDispTex(&pk, w, h);
    EfctPacketCloseGifTag(&pk);
    EfctSPadPacketDestroy(&pk);
}

// Window position (12.4) to capture coordinates; `clampLow` also keeps them
// from going below 0.
void st_from_window(zuFVec* st, int x, int y, bool clampLow) {
    // The shift drops the fraction of the 12.4 position. A point 320 pixels into a 640 wide buffer
    // gives 0.5, which the rate of 639 / 1024 turns into about 0.312, since the image fills only
    // part of the texture.
    float tx = static_cast<float>((x >> 4) - zuGraphicDrawX0()) / static_cast<float>(zuGraphicBufferW());
    float ty = static_cast<float>((y >> 4) - zuGraphicDrawY0()) / static_cast<float>(zuGraphicBufferH());
    if (tx > 1.0f) tx = 1.0f;
    if (ty > 1.0f) ty = 1.0f;
    if (clampLow) {
        if (tx < 0.0f) tx = 0.0f;
        if (ty < 0.0f) ty = 0.0f;
    }
    st->x = tx * EfctControlWorkGetCapturedTexWRate();
    st->y = ty * EfctControlWorkGetCapturedTexHRate();
}

}  // namespace

// Only clears the fields; textures still named in the work are not released, so release them
// first.
void EfctCpatexWorkInit(EfctCapTexWork* capTexWork) {
    if (capTexWork) std::memset(capTexWork, 0, sizeof(*capTexWork));
}

// Makes the new texture both captured and current. It overwrites the old numbers without freeing
// them; the size is kept so that EfctCapTexWorkSetCapTex can tell whether the texture still fits.
u32 EfctCapTexSetUp(EfctCapTexWork* work, int w, int h) {
    if (!work) return 0;
    const u32 no = take_texture(w, h);
    work->capturedTexID = no;
    work->currentCapTexID = static_cast<int>(no);
    work->capturedTexW = static_cast<short>(w);
    work->capturedTexH = static_cast<short>(h);
    work->capturedTexWRate = work->currentCapTexWRate = rate_of(w);
    work->capturedTexHRate = work->currentCapTexHRate = rate_of(h);
    return no;
}

// Replaces only the current texture; the captured one and its size stay, so the two numbers now
// differ.
u32 EfctCapTexSetUpCurrent(EfctCapTexWork* work, int w, int h) {
    if (!work) return 0;
    const u32 no = take_texture(w, h);
    work->currentCapTexID = static_cast<int>(no);
    work->currentCapTexWRate = rate_of(w);
    work->currentCapTexHRate = rate_of(h);
    return no;
}

u32 EfctCapTexWorkSetCapTex(EfctCapTexWork* capTexWork, short w, short h) {
    if (!capTexWork) return 0;
    // A texture of the same size is drawn into again. After a failed allocation the number is 0,
    // so the next call tries once more.
    if (!capTexWork->capturedTexID) {
        EfctCapTexSetUp(capTexWork, w, h);
    } else if (capTexWork->capturedTexW != w || capTexWork->capturedTexH != h) {
        EfctCapTexWorkReleaseCapturedTex(capTexWork);
        EfctCapTexSetUp(capTexWork, w, h);
    }
    capture_packet(__func__, w, h);
    return capTexWork->capturedTexID;
}

u64 EfctCapTexWorkCaptureCurrent(EfctCapTexWork* capTexWork, short w, short h) {
    if (!capTexWork) return 0;
    // A current texture shared with the captured one is left alone here, because the captured
    // number still owns it.
    if (capTexWork->currentCapTexID && static_cast<u32>(capTexWork->currentCapTexID) != capTexWork->capturedTexID)
        EfctCapTexWorkReleaseCurrentCapTex(capTexWork);
    EfctCapTexSetUpCurrent(capTexWork, w, h);
    capture_packet(__func__, w, h);
    return TexRegTEX0(static_cast<u32>(capTexWork->currentCapTexID));
}

void EfctCapTexWorkReleaseCapturedTex(EfctCapTexWork* capWork) {
    if (!capWork) return;
    if (capWork->capturedTexID) {
        EfctFreeDispTex(capWork->capturedTexID);
        // The current capture named the same texture: a later release must
        // not free that number again.
        if (static_cast<u32>(capWork->currentCapTexID) == capWork->capturedTexID) capWork->currentCapTexID = 0;
    }
    capWork->capturedTexID = 0;
}

void EfctCapTexWorkReleaseCurrentCapTex(EfctCapTexWork* capWork) {
    if (!capWork) return;
    const u32 current = static_cast<u32>(capWork->currentCapTexID);
    // Frees the texture only when the captured number does not name it too. With a captured
    // texture present, the current rates go back to its rates.
    if (current && current != capWork->capturedTexID) EfctFreeDispTex(current);
    if (capWork->capturedTexID) {
        capWork->currentCapTexWRate = capWork->capturedTexWRate;
        capWork->currentCapTexHRate = capWork->capturedTexHRate;
    }
    capWork->currentCapTexID = 0;
}

u32 EfctCapTexWorkGetCurrentTexID(EfctCapTexWork* capWork) {
    return capWork ? static_cast<u32>(capWork->currentCapTexID) : 0;
}
float EfctCapTexWorkGetCurrentTexWRate(EfctCapTexWork* capWork) { return capWork ? capWork->currentCapTexWRate : 0.0f; }
float EfctCapTexWorkGetCurrentTexHRate(EfctCapTexWork* capWork) { return capWork ? capWork->currentCapTexHRate : 0.0f; }
u64 EfctCapTexWorkGetCurrentCapTex0Tag(EfctCapTexWork* capWork) {
    return capWork ? TexRegTEX0(static_cast<u32>(capWork->currentCapTexID)) : 0;
}

void EfctFreeDispTex(u32 fakeTexNo) {
    // The lock taken at allocation is given up before the texture is freed.
    TexTmpUnlock(fakeTexNo);
    TexTmpFree(fakeTexNo);
}

u32 EfctGetAllDispTex(EfctGifPacket* efctPacket, short w, short h) {
    const u32 tex = static_cast<u32>(EfctControlWorkGetCapturedTexID());
    if (!tex) {
        scePrintf("EfctGetAllDispTex: no capture to draw into\n");
        return 0;
    }
    sceVif1Packet* pk = &efctPacket->packet;
    const u64 W = static_cast<u64>(zuGraphicBufferW()), H = static_cast<u64>(zuGraphicBufferH());
    // The sprite is centred on 2048, so its corners are given as half sizes to either side, and
    // the offset taken from TexRegXYOFFSET has to match that centre.
    const int hw = w / 2, hh = h / 2;
    // Aim the GS at the texture.
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    // The flush before this makes the texture reads see what has just been drawn to the frame.
    // Depth writes are masked so that the copy leaves the Z buffer as it was.
    sceVif1PkAddGsAD(pk, GS_FRAME_1, TexRegFRAME(tex));
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, TexRegSCISSOR(tex));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, TexRegXYOFFSET(tex, 0, 0));
    sceVif1PkAddGsAD(pk, GS_FBA_1, 0);
    // Read the frame being drawn, filtered, within its own edges.
    sceVif1PkAddGsAD(pk, GS_TEX0_1, zuGraphicDrawPageTEX0(0, 0));
    sceVif1PkAddGsAD(pk, GS_TEX1_1, TEX1_BILINEAR);
    // Region clamp on both axes, from 0 to the last pixel of the frame, so that filtering at the
    // right and bottom edges does not pick up memory beyond it.
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, 0xA | (W - 1) << 14 | (H - 1) << 34);
    sceVif1PkAddGsAD(pk, GS_TEXA, 0x80 | u64{0x80} << 32);
    // One sprite over the whole texture.
    sceVif1PkAddGsAD(pk, GS_PRIM, PRIM_SPRITE_UV);
    // Both tests always pass; at depth 0 the sprite could otherwise be rejected by the depth test.
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_ALWAYS);
    sceVif1PkAddGsAD(pk, GS_RGBAQ, 0x80808080u);
    sceVif1PkAddGsAD(pk, GS_UV, 0);
    // Positions are in sixteenths of a pixel, and the 8 taken off is half a pixel. For w = 640 x
    // runs from 27640 to 37880, which is 640 pixels, while UV spans the whole frame, so a
    // different size is scaled.
    sceVif1PkAddGsAD(pk, GS_XYZ2, xy_of(16 * (2048 - hw) - 8, 16 * (2048 - hh) - 8));
    sceVif1PkAddGsAD(pk, GS_UV, 16 * W | (16 * H) << 16);
    sceVif1PkAddGsAD(pk, GS_XYZ2, xy_of(16 * (2048 + hw) - 8, 16 * (2048 + hh) - 8));
    // Back to the frame with the effects' state.
    sceVif1PkAddGsAD(pk, GS_TEXFLUSH, 0);
    // Alpha writes to the frame are masked again from here on. TEX0, TEX1, CLAMP, TEXA and PRIM
    // are not put back, so later drawing has to set its own.
    sceVif1PkAddGsAD(pk, GS_FRAME_1, gGraphicGetFrameBufferMask(FBMSK_ALPHA));
    sceVif1PkAddGsAD(pk, GS_SCISSOR_1, gGraphicGetScissor());
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
    sceVif1PkAddGsAD(pk, GS_FBA_1, 0);
    sceVif1PkAddGsAD(pk, GS_TEST_1, TEST_RESTORED);
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_1, gGraphicGetXYOffset());
    return tex;
}

// The position is already in window coordinates; a point left of or above the frame gives negative
// results, while the far edges are limited.
void EfctGetDispSTFromDispPos(zuFVec* st, const zuIVec* screenPos) { st_from_window(st, screenPos->x, screenPos->y, false); }

void EfctGetDispSTFromPos(zuFVec* st, const zuFVec* pos) {
    int s[4];
    // Projects the point with the matrix currently in zu_gte.m, so that has to be set up
    // beforehand. Results are kept inside the captured image on all four sides.
    sceVu0RotTransPers(s, zu_gte.m, &pos->x, 1);
    st_from_window(st, s[0], s[1], true);
}
