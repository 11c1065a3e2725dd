/*
 * Draws outlines on the GS by comparing the ids held in the frame's alpha. gEdgeFilterExecPre runs
 * first: it prepares the alpha and restarts the id counter. gEdgeFilterIDCheck then supplies the
 * ids while drawing goes on, and gEdgeFilterExec runs filter() over the finished picture. filter()
 * turns the id comparison into a depth comparison in three passes, through colour tables that
 * make_tables builds from edge_work. Setters clear bits in clut_flag, so a table is rebuilt at the
 * next filter() rather than in the setter.
 */
#include "src/game/g_edge_filter.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"

namespace {

// A texture with no image and a 16 x 16 PSMCT32 colour table.
struct CLUT_TEX {
    TexHeader head;
    u_int clut[256];
};
static_assert(sizeof(CLUT_TEX) == 0x440);

EDGE_WORK edge_work;
alignas(16) CLUT_TEX clut_tex[3];
sceVif1Packet edge_packet;

constexpr u_int CLUT_NO0 = 0x01000220;
constexpr int SPR_SIZE = 0x4000;
constexpr float color_mul[4] = {255.0f, 255.0f, 255.0f, 128.0f};
constexpr int PSMT8H = 0x1B;
constexpr u_long TEX0_PSM = 0x3Ful << 20;
constexpr u_long TEX0_TFX = 3ul << 35;
constexpr u_long TEX0_CLUT = ~0ul << 37;

EDGE_WORK& e = edge_work;

sceVif1Packet* pk() { return &edge_packet; }
void ad(u_int reg, u_long v) { sceVif1PkAddGsAD(pk(), reg, v); }

// Entry i of a 16 x 16 table lies where the GS looks it up: entries 8-15 and
// 16-23 of every 32 swap places.
int clut_at(int i) { return (i & ~0x18) | (i & 0x08) << 1 | (i & 0x10) >> 1; }

u_int rgba(int r, int g, int b, int a) {
    return static_cast<u_int>(r & 0xff) | static_cast<u_int>(g & 0xff) << 8 | static_cast<u_int>(b & 0xff) << 16 |
           static_cast<u_int>(a & 0xff) << 24;
}

void make_tables() {
    for (int k = 0; k < 3; k++) {
        if (e.clut_flag & (1 << k)) continue;
        CLUT_TEX& t = clut_tex[k];
        for (int i = 0; i < 256; i++) {
            // Ids outside id_min..id_max count as 0, so two pixels with different ids outside the
            // range show no edge between them.
            int a = i >= e.id_min && i <= e.id_max ? i : 0;
            u_int v;
            // Tables 0 and 1 complement each other, so equal ids add up to white: 130 gives (125,
            // 130, 255) and (130, 125, 0), which sum to (255, 255, 255).
            if (k == 0) {
                v = rgba(255 - a, a, 255, 0);
            } else if (k == 1) {
                v = rgba(a, 255 - a, 0, 0);
            } else if (a == 0) {
                v = 0;
            } else {
                const zuFVec& c = e.id_color[i];
                v = rgba(static_cast<int>(c.x * color_mul[0]), static_cast<int>(c.y * color_mul[1]),
                         static_cast<int>(c.z * color_mul[2]), static_cast<int>(c.w * color_mul[3]));
            }
            // clut_at puts entry 8 in place 16 and entry 16 in place 8; entries 0-7 and 24-31 stay
            // where they are.
            t.clut[clut_at(i)] = v;
        }
        // DMA reads main memory, so the table must be written back from the data cache before it
        // is loaded.
        SyncDCache(t.clut, t.clut + 256);
        std::memset(&t.head, 0, sizeof t.head);
        t.head.size = 0x440;
        t.head.no = CLUT_NO0 + static_cast<u_int>(k);
        t.head.col_offset = 0x40;
        t.head.cbw = 4;
        t.head.cpsm = 0;
        t.head.cw = 16;
        t.head.ch = 16;
        t.head.cqwc = 0x40;
        e.clut_flag = static_cast<short>(e.clut_flag | 1 << k);
    }
}

// The frame's alpha read as an 8-bit index through a table.
u_long through(u_long frame_tex0, u_long table_tex0) { return (frame_tex0 & ~TEX0_CLUT) | (table_tex0 & TEX0_CLUT); }

struct Area {
    int x0, y0, x1, y1;   // 12.4
};

// The area as one sprite, or once per column of `step` pixels limited by
// SCISSOR; textured sprites take UV (u0, v0)..(u1, v1).
void draw_area(const Area& a, int step, bool uv, int u0, int v0, int u1, int v1, u_int z, u_int prim) {
    auto sprite = [&] {
        if (uv) ad(GS_UV, gDrawRegUV(u0, v0));
        ad(GS_XYZ2, gDrawRegXYZ(a.x0, a.y0, z));
        if (uv) ad(GS_UV, gDrawRegUV(u1, v1));
        ad(GS_XYZ2, gDrawRegXYZ(a.x1, a.y1, z));
    };
    if (!e.div_flag) {
        // The call may reopen the list and set PRIM from prim, so prim has to match the PRIM the
        // caller last wrote. A textured sprite takes four quadwords.
        gDrawSprListNeed(pk(), 4, prim);
        sprite();
        return;
    }
    int bx = gGraphicBufferX(), by = gGraphicBufferY(), bw = gGraphicBufferW(), bh = gGraphicBufferH();
    for (int x = bx; x < bx + bw; x += step) {
        gDrawSprListNeed(pk(), 6, prim);
        int x1 = x + step - 1 < bx + bw - 1 ? x + step - 1 : bx + bw - 1;
        ad(GS_SCISSOR_1, gDrawRegScissor(x, x1, by, by + bh - 1));
        sprite();
    }
    ad(GS_SCISSOR_1, gGraphicGetScissor());
}

void filter() {
    int dw = gGraphicDrawBufferW(), dh = gGraphicDrawBufferH();
    int bx = gGraphicBufferX(), by = gGraphicBufferY(), bw = gGraphicBufferW(), bh = gGraphicBufferH();
    // The Z24 format lets the same memory be the colour target of passes 1 and 2 and the depth
    // buffer of pass 3.
    u_int tmp = TexTmpAlloc(dw, dh, TEX_TMP_MODE_OWNER, TEX_PSMZ24);
    if (!tmp) return;
    if (TexTmpLock2(tmp, 0)) {
        TexTmpUnlock(tmp);
        TexTmpFree(tmp);
        return;
    }
    make_tables();
    for (CLUT_TEX& t : clut_tex) TexAdd(&t.head);
    SprPkInit(1, 1, pk(), static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_SIZE, nullptr, SPR_SIZE);
    // The top byte of each frame pixel becomes the index. DECAL passes the table's colour through
    // without scaling it by RGBAQ.
    u_long frame_tex0 = (gGetDrawBufTex0() & ~(TEX0_PSM | TEX0_TFX)) | static_cast<u_long>(PSMT8H) << 20 |
                        1ul << 34 | 1ul << 35;
    u_long table[3];
    for (int k = 0; k < 3; k++) table[k] = TexMakeLoadPacketVif1(pk(), CLUT_NO0 + static_cast<u_int>(k));
    u_long tex0[3];
    for (int k = 0; k < 3; k++) tex0[k] = through(frame_tex0, table[k]);
    // Modulating lets the alpha in RGBAQ weaken the id colours: an id alpha of 128 with e.color.w
    // at 0.8 gives 102.
    tex0[2] &= ~TEX0_TFX;   // MODULATE

    Area full{(2048 - bw / 2) * 16, (2048 - bh / 2) * 16, 0x8000 + bw / 2 * 16, 0x8000 + bh / 2 * 16};
    // Half a pixel (8 in 12.4) up and left but with the same UV, so a pixel reads half a texel
    // further on than it does with full.
    Area moved{full.x0 - 8, full.y0 - 8, full.x1 - 8, full.y1 - 8};
    int u0 = bx * 16, v0 = by * 16, u1 = (bx + bw) * 16, v1 = (by + bh) * 16;

    // Pass 1: (255 - id, id, 255) per pixel into the temporary.
    gDrawSprListOpen(pk(), 0x11E);
    ad(GS_FRAME_1, TexRegFRAME(tmp));
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(1));
    ad(GS_TEST_1, GS_TEST_PASS_ALL);
    ad(GS_TEX0_1, tex0[0]);
    ad(GS_TEX1_1, 0x61);
    ad(GS_CLAMP_1, gDrawRegClampTo(bx, bx + bw - 1, by, by + bh - 1));
    ad(GS_RGBAQ, GS_RGBA_NEUTRAL);
    draw_area(full, 32, true, u0, v0, u1, v1, 0, 0x11E);

    // Pass 2: the diagonal neighbour's (id', 255 - id', 0) added, wrapping.
    ad(GS_PRIM, 0x15E);
    ad(GS_TEX0_1, tex0[1]);
    ad(GS_TEX1_1, 1);
    ad(GS_CLAMP_1, gDrawRegClampTo(0, dw - 1, 0, dh - 1));
    // For ids 130 and 140, red is 125 + 140 = 265, which wraps to 9, and green is 130 + 115 = 245.
    // Read as depth that is 0xFFF509, below the 0xFFFFFF of equal ids.
    ad(GS_COLCLAMP, 0);
    ad(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_CD, 0x80));
    ad(GS_RGBAQ, GS_RGBA_NEUTRAL);
    draw_area(moved, 64, true, u0, v0, u1, v1, 0, 0x15E);

    // Pass 3: where the sum read as depth is below 0xFFFFFF the ids differ.
    ad(GS_COLCLAMP, 1);
    ad(GS_TEXFLUSH, 0);
    // The frame's alpha is kept because the id colour branch still reads it as its index while
    // painting RGB into the same buffer.
    ad(GS_FRAME_1, gGraphicGetFrameBufferMask(0xFF000000));
    // Depth writes are masked; otherwise the first of the two id colour sprites would store
    // 0xFFFFFF and the second would fail the GREATER test there.
    ad(GS_ZBUF_1, TexRegZBUF(tmp) | 1ul << 32);
    ad(GS_TEST_1, GsTestFields(false, GS_ATST_ALWAYS, 0, GS_AFAIL_KEEP, false, false, true, GS_ZTST_GREATER));
    ad(GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    if (e.mode == G_EDGE_AUTO_ID || e.mode == G_EDGE_OWN_ID) {
        ad(GS_PRIM, 0x4E);
        ad(GS_RGBAQ, rgba(static_cast<int>(e.color.x * color_mul[0]), static_cast<int>(e.color.y * color_mul[1]),
                          static_cast<int>(e.color.z * color_mul[2]), static_cast<int>(e.color.w * color_mul[3])));
        draw_area(moved, 64, false, 0, 0, 0, 0, 0xFFFFFF, 0x4E);
    } else {
        ad(GS_PRIM, 0x15E);
        ad(GS_TEX0_1, tex0[2]);
        ad(GS_TEX1_1, 1);
        ad(GS_CLAMP_1, gDrawRegClampTo(0, dw - 1, 0, dh - 1));
        ad(GS_RGBAQ, rgba(0x80, 0x80, 0x80, static_cast<int>(e.color.w * 128.0f)));
        draw_area(moved, 64, true, u0, v0, u1, v1, 0xFFFFFF, 0x15E);
        draw_area(full, 64, true, u0, v0, u1, v1, 0xFFFFFF, 0x15E);
    }
    ad(GS_FRAME_1, gGraphicGetFrameBufferMask(0));
    ad(GS_ZBUF_1, gGraphicGetZBufferMask(0));
    ad(GS_TEST_1, GS_TEST_PASS_ALL);
    gDrawSprListClose(pk());
    SprPkExec();
    for (CLUT_TEX& t : clut_tex) TexDel(&t.head);
    TexTmpUnlock(tmp);
    TexTmpFree(tmp);
}

}  // namespace

void gEdgeFilterInit() {
    // Zeroing leaves the mode at G_EDGE_OFF and marks the three tables as not yet built.
    std::memset(static_cast<void*>(&edge_work), 0, sizeof edge_work);
    gEdgeFilterSetIDRange(130, 255);
    gEdgeFilterSetIDStep(1);
    // filter() turns this into (38, 25, 12) with alpha 102, where 128 is full strength.
    zuFVec c{0.15f, 0.1f, 0.05f, 0.8f};
    gEdgeFilterColor(&c);
}

void gEdgeFilterQuit() { e.mode = G_EDGE_OFF; }
void gEdgeFilterMode(int mode) { e.mode = static_cast<short>(mode); }
int gEdgeFilterGetMode() { return e.mode; }
void gEdgeFilterColor(zuFVec* color) { e.color = *color; }
void gEdgeFilterGetColor(zuFVec* color) { *color = e.color; }

// Ids index a 256-entry table: others are ignored.
void gEdgeFilterIDColor(int id, zuFVec* color) {
    if (static_cast<u_int>(id) >= 256) return;
    e.id_color[id] = *color;
    e.clut_flag = static_cast<short>(e.clut_flag & ~4);
}

void gEdgeFilterIDGetColor(int id, zuFVec* color) {
    if (static_cast<u_int>(id) >= 256) return;
    *color = e.id_color[id];
}

void gEdgeFilterSetIDRange(int min, int max) {
    e.id_min = static_cast<short>(min);
    e.id_max = static_cast<short>(max);
    e.clut_flag = static_cast<short>(e.clut_flag & ~3);
    e.id = e.id_min;
}

int gEdgeFilterGetIDRangeMin() { return e.id_min; }
int gEdgeFilterGetIDRangeMax() { return e.id_max; }
void gEdgeFilterSetIDStep(int step) { e.id_step = static_cast<short>(step); }
int gEdgeFilterGetIDStep() { return e.id_step; }
void gEdgeFilterIDReset() { e.id = e.id_min; }

// Returns the current id, then steps on and wraps. With 130..255 and step 1, the 126th call after
// a reset returns 255 and the 127th returns 130 again, so ids then repeat.
int gEdgeFilterID() {
    if (e.mode == G_EDGE_OFF) return -1;
    int id = e.id;
    e.id = static_cast<short>(e.id + e.id_step);
    if (e.id > e.id_max) e.id = e.id_min;
    return id;
}

// In the own-id modes a negative id falls back to id_min. Other ids pass unchanged; the range is
// applied later, in make_tables.
int gEdgeFilterIDCheck(int id) {
    switch (e.mode) {
    case G_EDGE_AUTO_ID:
        return gEdgeFilterID();
    case G_EDGE_OWN_ID:
    case G_EDGE_ID_COLOR:
        return id >= 0 ? id : e.id_min;
    default:
        return -1;
    }
}

void gEdgeFilterClearAlpha() { EfctFilterSetFrameBufferAlpha(1, 127); }

// Has to run before gEdgeFilterExec, since div_flag decides whether draw_area splits into columns.
// The alpha is prepared even with the filter off. Restarting the counter gives the same ids to
// callers that ask in the same order each frame.
void gEdgeFilterExecPre() {
    e.div_flag = gGraphicIsPartFrame() ? 0 : 1;
    gEdgeFilterClearAlpha();
    if (e.mode != G_EDGE_OFF) gEdgeFilterIDReset();
}

void gEdgeFilterExec() {
    if (e.mode != G_EDGE_OFF) filter();
}

const EDGE_WORK* gEdgeFilterGetWork() { return &edge_work; }
