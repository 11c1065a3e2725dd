#include "platform/gs/gs_lib.h"

#include <initializer_list>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_present.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"

namespace {

struct GsState {
    uint64_t priv[GS_PRIV_MAX];
    uint32_t display_switches;
    void (*observer)(uint32_t);
    sceGsGParam gparam{1, SCE_GS_NTSC, SCE_GS_FIELD, 0x1b};
    uint32_t env_puts;
    sceGsDrawEnv1 last_env;
    int clear_pending;
};

GsState gs;

uint64_t frame_reg(uint64_t fbp, uint64_t fbw, uint64_t psm) { return fbp | (fbw << 16) | (psm << 24); }

}  // namespace

void GsPrivWrite(int reg, uint64_t value) {
    if (reg < 0 || reg >= GS_PRIV_MAX) return;
    gs.priv[reg] = value;
    GsRecordPrivWrite(reg, value);
    if (reg == GS_DISPFB1) {
        // A display switch ends the frame's record.
        GsRecordEndFrame();
        gs.display_switches++;
        // Every display register of the switch is in place: the picture is
        // taken before anything is drawn into the next frame.
        GsPresentDisplaySwitch(gs.display_switches);
        if (gs.observer) gs.observer(gs.display_switches);
    }
}

uint64_t GsPrivRead(int reg) {
    if (reg < 0 || reg >= GS_PRIV_MAX) return 0;
    // CSR's FIELD bit shows the field being displayed.
    if (reg == GS_CSR) return (gs.priv[reg] & ~(uint64_t{1} << 13)) | (static_cast<uint64_t>(EeOddField()) << 13);
    return gs.priv[reg];
}
uint32_t GsDisplaySwitchCount() { return gs.display_switches; }
void GsSetDisplayObserver(void (*observer)(uint32_t)) { gs.observer = observer; }

int sceGsResetGraph(short, short inter, short omode, short ffmode) {
    gs.gparam.sceGsInterMode = inter;
    gs.gparam.sceGsOutMode = omode;
    gs.gparam.sceGsFFMode = ffmode;
    EeClockSetPal(omode == SCE_GS_PAL);
    return 0;
}

sceGsGParam* sceGsGetGParam() { return &gs.gparam; }

int sceGsSetDefDBuff(sceGsDBuff* db, short psm, short w, short h, short ztest, short zpsm, short clear) {
    uint64_t fbw = static_cast<uint64_t>((w + 63) / 64);
    uint64_t pages = static_cast<uint64_t>(((w + 63) / 64) * ((h + 31) / 32));
    db->draw0 = sceGsDrawEnv1{frame_reg(0, fbw, static_cast<uint64_t>(psm)), 0, 0, 0, 0};
    db->draw1 = sceGsDrawEnv1{frame_reg(pages, fbw, static_cast<uint64_t>(psm)), 0, 0, 0, 0};
    uint64_t zbp = pages * 2;
    uint64_t zbuf = zbp | (static_cast<uint64_t>(zpsm & 0xf) << 24);
    uint64_t scissor = (static_cast<uint64_t>(w - 1) << 16) | (static_cast<uint64_t>(h - 1) << 48);
    uint64_t test = ztest ? (1ull << 16) | (static_cast<uint64_t>(ztest) << 17) : 0;
    for (sceGsDrawEnv1* e : {&db->draw0, &db->draw1}) {
        e->zbuf1 = zbuf;
        e->scissor1 = scissor;
        e->xyoffset1 = (static_cast<uint64_t>(2048 - w / 2) << 4) | (static_cast<uint64_t>(2048 - h / 2) << 36);
        e->test1 = test;
    }
    db->clear = clear;
    gs.clear_pending = clear;
    sceGsSetDefDispEnv(&db->disp[0], psm, w, h, 0, 0);
    sceGsSetDefDispEnv(&db->disp[1], psm, w, h, 0, 0);
    db->disp[1].dispfb |= pages & 0x1ff;
    return 0;
}

void sceGsSwapDBuff(sceGsDBuff* db, int id) {
    sceGsPutDispEnv(&db->disp[id & 1]);
    sceGsPutDrawEnv(id & 1 ? &db->draw0 : &db->draw1);
}

namespace {

// Where the picture starts on the line (in output clocks) and in the field
// (in raster lines), and the output clocks per pixel less one (MAGH): a
// 640-pixel buffer fills the visible line in every mode.
struct DispPosition {
    short omode;
    uint16_t dx, dy, magh;
};
constexpr DispPosition disp_positions[] = {
    {SCE_GS_NTSC, 652, 50, 3},
    {SCE_GS_PAL, 680, 72, 3},
    {SCE_GS_DTV480P, 318, 50, 1},
};

}  // namespace

void sceGsSetDefDispEnv(sceGsDispEnv* disp, short psm, short w, short h, short dx, short dy) {
    const DispPosition* pos = &disp_positions[0];
    for (const DispPosition& p : disp_positions)
        if (p.omode == gs.gparam.sceGsOutMode) pos = &p;
    uint64_t magh = pos->magh;
    disp->pmode = 1 | 1 << 2 | 1 << 5 | 0xff << 8;   // circuit 1, fixed alpha 0xff
    disp->smode2 = static_cast<uint64_t>(gs.gparam.sceGsInterMode & 1) |
                   static_cast<uint64_t>(gs.gparam.sceGsFFMode & 1) << 1;
    disp->dispfb = GsDispFbValue(0, static_cast<uint64_t>((w + 63) / 64), static_cast<uint64_t>(psm), 0, 0);
    disp->display = GsDisplayValue(static_cast<uint64_t>(pos->dx + dx), static_cast<uint64_t>(pos->dy + dy), magh, 0,
                                   static_cast<uint64_t>(w) * (magh + 1) - 1, static_cast<uint64_t>(h - 1));
    disp->bgcolor = 0;
}

void sceGsPutDispEnv(const sceGsDispEnv* disp) {
    GsPrivWrite(GS_PMODE, disp->pmode);
    GsPrivWrite(GS_SMODE2, disp->smode2);
    GsPrivWrite(GS_DISPLAY1, disp->display);
    GsPrivWrite(GS_BGCOLOR, disp->bgcolor);
    GsPrivWrite(GS_DISPFB1, disp->dispfb);
}

void sceGsSetHalfOffset(sceGsDrawEnv1* draw, short centerx, short centery, short halfoff) {
    bool even = (GsPrivRead(GS_CSR) & (uint64_t{1} << 13)) == 0;
    uint64_t ofy = static_cast<uint64_t>(centery) << 4;
    if (halfoff && even) ofy += 8;
    draw->xyoffset1 = static_cast<uint64_t>(centerx) << 4 | ofy << 32;
}

int sceGsPutDrawEnv(sceGsDrawEnv1* env) {
    gs.env_puts++;
    gs.last_env = *env;
    // The environment goes to the GS over path 3 with the library's fixed
    // settings (primitive attributes from PRIM, colours clamped, no dither);
    // a double buffer set up with clearing also fills the buffer with black
    // and Z 0 by one sprite, so nothing shows what video memory held before.
    uint64_t ad[16][2];
    int n = 0;
    auto put = [&](int reg, uint64_t v) {
        ad[n][0] = v;
        ad[n][1] = static_cast<uint64_t>(reg);
        n++;
    };
    put(GS_FRAME_1, env->frame1);
    put(GS_ZBUF_1, env->zbuf1);
    put(GS_XYOFFSET_1, env->xyoffset1);
    put(GS_SCISSOR_1, env->scissor1);
    put(GS_PRMODECONT, 1);
    put(GS_COLCLAMP, 1);
    put(GS_DTHE, 0);
    if (gs.clear_pending) {
        uint64_t x0 = env->xyoffset1 & 0xffff, y0 = (env->xyoffset1 >> 32) & 0xffff;
        uint64_t w = ((env->scissor1 >> 16) & 0x7ff) + 1, h = ((env->scissor1 >> 48) & 0x7ff) + 1;
        put(GS_TEST_1, (env->test1 & (1ull << 16)) ? (1ull << 16) | (1ull << 17) : 0);   // Z always passes
        put(GS_PRIM, 6);                                                                     // sprite
        put(GS_RGBAQ, 0x3f80000000000000ull);                                                // black, Q 1.0
        put(GS_XYZ2, x0 | y0 << 16);
        put(GS_XYZ2, ((x0 + (w << 4)) & 0xffff) | ((y0 + (h << 4)) & 0xffff) << 16);
    }
    put(GS_TEST_1, env->test1);
    alignas(16) uint64_t packet[17][2];
    packet[0][0] = GifTagLo(static_cast<uint32_t>(n), 1, 0, 0, GIF_PACKED, 1);
    packet[0][1] = GIF_REG_AD;
    for (int i = 0; i < n; i++) {
        packet[i + 1][0] = ad[i][0];
        packet[i + 1][1] = ad[i][1];
    }
    GifPathWrite(3, packet, static_cast<size_t>(n + 1));
    return 8;
}

int sceGsSyncPath(int, unsigned short) { return 0; }
void sceGsResetPath() {
    VifReset(1);
    GifReset();
}
uint32_t GsDrawEnvPutCount() { return gs.env_puts; }
const sceGsDrawEnv1* GsLastDrawEnv() { return &gs.last_env; }
