#include "src/game/g_waveefct.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "src/game/g_draw.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_main.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

namespace {

// The module's work: the bump profile, 1 at the node falling to 0 at a
// distance of sqrt(8) nodes.
struct {
    float dist[4][4];
} waveModule;

constexpr float MU = 0.15f;
constexpr float D = 0.5f;
constexpr float MIN_STEP = 0.000005f;
constexpr int COLUMN_WIDTH = 32;
constexpr int CAPTURE_PACKET = 0x4000;
// Room for the state, the texture load and the GIF tags of a mesh packet.
constexpr int MESH_PACKET_BASE = 0x400;
// A mesh goes out in packets of whole bands of at most this many bytes, so
// no buffer nears the pool's limit whatever the rectangle's size.
constexpr int MESH_PACKET_MAX = 0x40000;
constexpr int VERTEX_BYTES = 3 * 16;   // UV, RGBAQ, XYZ
constexpr int UV_MAX_I = 0x3FFF;
constexpr float UV_MAX = static_cast<float>(UV_MAX_I);

constexpr u_long TEST_ALWAYS_ON = 0x30003;    // alpha and depth tests, both always
constexpr u_long TEST_MESH = 0x30002;         // depth test always, no alpha test
constexpr u_long TEX1_NEAREST = 1;
constexpr u_long TEX1_BILINEAR = 0x61;
constexpr u_long TEXA_COPY = 0x80ul | 0x80ul << 32;
constexpr u_long TEXA_ENV = 0x80ul << 32;
constexpr u_long ALPHA_COPY = GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_FIX, GS_BLEND_ZERO, 128);
constexpr u_int FBMSK_KEEP_ALPHA = 0x7F000000u;
constexpr u_int PSMCT32 = 0;
constexpr u_int PRIM_SPRITE = 6;
constexpr u_int PRIM_SPRITE_TEX_UV = 0x116;
// Triangle strip, Gouraud, textured, blended, UV coordinates.
constexpr u_int PRIM_MESH = 0x15B;

typedef float F4 __attribute__((vector_size(16)));
F4 load4(const float* p) {
    F4 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
void store4(float* p, F4 v) { std::memcpy(p, &v, sizeof v); }

void add(sceVif1Packet* pk, int reg, u_long v) { sceVif1PkAddGsAD(pk, reg, v); }

bool ready(const gWaveWork* gw) { return gw && gw->h0 && gw->h1 && gw->u && gw->v; }

float* surface(gWaveWork* gw) { return gw->current ? gw->h1 : gw->h0; }
float* previous(gWaveWork* gw) { return gw->current ? gw->h0 : gw->h1; }

float cell_w(const gWaveWork* gw) { return static_cast<float>(gw->w) / static_cast<float>(gw->dw - 1); }
float cell_h(const gWaveWork* gw) { return static_cast<float>(gw->h) / static_cast<float>(gw->dh - 1); }

// The cell of coordinate p along an axis of n nodes spaced by size: the
// first k in 1 .. n - 2 with p below size * k, else n - 1.
int cell_of(float p, float size, int n) {
    if (n - 1 <= 1) return 1;
    for (int k = 1; k <= n - 2; k++)
        if (p < size * static_cast<float>(k)) return k;
    return n - 1;
}

bool inside(const gWaveWork* gw, int i, int j) { return i >= 1 && i <= gw->dw - 2 && j >= 1 && j <= gw->dh - 2; }

// Raises every inside node of columns [i0, i1) and rows [j0, j1) by sz.
void raise_block(gWaveWork* gw, int i0, int i1, int j0, int j1, float sz) {
    if (i1 < i0) std::swap(i0, i1);
    if (j1 < j0) std::swap(j0, j1);
    float* cur = surface(gw);
    for (int j = j0; j < j1; j++)
        for (int i = i0; i < i1; i++)
            if (inside(gw, i, j)) cur[j * gw->dw + i] += sz;
}

u_long tex0_value(u_int tbp0, u_int tbw, u_int psm, u_int tw, u_int th, u_int tcc, u_int tfx) {
    return (u_long{tbp0} & 0x3fff) | (u_long{tbw} & 0x3f) << 14 | (u_long{psm} & 0x3f) << 20 | (u_long{tw} & 0xf) << 26 |
           (u_long{th} & 0xf) << 30 | (u_long{tcc} & 1) << 34 | (u_long{tfx} & 3) << 35;
}

u_long xyoffset_value(int ofx, int ofy) {
    return (static_cast<u_long>(ofx) & 0xffff) | (static_cast<u_long>(ofy) & 0xffff) << 32;
}

int round_up(int v, int to) { return (v + to - 1) / to * to; }

int mesh_band_bytes(const gWaveWork* gw) { return 2 * 16 + (gw->dw + 1) * 2 * VERTEX_BYTES; }

// One node's vertex: its texel (the node's place shifted by the surface's
// slope, never below 0), the colour and its window position.
void mesh_vertex(sceVif1Packet* pk, const gWaveWork* gw, int i, int r, u_long rgba, float ox, float oy) {
    const int n = r * gw->dw + i;
    const float cw = cell_w(gw), ch = cell_h(gw);
    float su = gw->u[n] + cw * static_cast<float>(i);
    float sv = gw->v[n] + ch * static_cast<float>(r);
    // UV holds 14 bits: a texel past the last one (a 1024-texel side) stays at
    // the edge; a slope that blew up to no number reads the first texel.
    const int U = !(su > 0.0f) ? 0 : su * 16.0f > UV_MAX ? UV_MAX_I : static_cast<int>(su * 16.0f);
    const int V = !(sv > 0.0f) ? 0 : sv * 16.0f > UV_MAX ? UV_MAX_I : static_cast<int>(sv * 16.0f);
    int X = static_cast<int>((ox + cw * static_cast<float>(i)) * 16.0f - 24.0f);
    const int Y = static_cast<int>((oy + ch * static_cast<float>(r)) * 16.0f - 24.0f);
    // The last column reaches one pixel further, so the mesh covers the rectangle.
    if (i == gw->dw - 1) X += 16;
    add(pk, GS_UV, gDrawRegUV(U, V));
    add(pk, GS_RGBAQ, rgba);
    // Column 0 only starts the strip: its vertices draw nothing.
    add(pk, i == 0 ? GS_XYZ3 : GS_XYZ2, gDrawRegXYZ(X, Y));
}

void mesh_strip(sceVif1Packet* pk, const gWaveWork* gw, int j, int i0, int i1, u_long rgba, float ox, float oy) {
    add(pk, GS_PRIM, PRIM_MESH);
    for (int i = i0; i <= i1; i++) {
        mesh_vertex(pk, gw, i, j, rgba, ox, oy);
        mesh_vertex(pk, gw, i, j + 1, rgba, ox, oy);
    }
}

// Sends pk unless it ran out of room (then it is dropped whole).
void send(sceVif1Packet* pk) {
    if (pk->overflow) {
        BufFree(pk->pBase);
        return;
    }
    gDrawPacketSend(pk);
}

}  // namespace

float gWaveEfctDist(int b, int a) {
    if (a < 0 || a > 3 || b < 0 || b > 3) return 0.0f;
    return waveModule.dist[b][a];
}

void gWaveEfctInit() {
    const float r8 = std::sqrt(8.0f);
    for (int b = 0; b < 4; b++)
        for (int a = 0; a < 4; a++) {
            const float da = static_cast<float>(a - 2), db = static_cast<float>(b - 2);
            waveModule.dist[b][a] = (r8 - std::sqrt(da * da + db * db)) / r8;
        }
}

void gWaveEfctEnd() {}

int gWaveEfctInitWork(gWaveWork* gw, int x, int y, int w, int h, float c) {
    if (!gw) return 0;
    std::memset(static_cast<void*>(gw), 0, sizeof(*gw));
    // Narrower than 8 or lower than 5 pixels leaves one column or row, and
    // the cell size would divide by zero; a side past what a texture can
    // hold cannot be copied or drawn.
    if (w < GWAVE_MIN_W || h < GWAVE_MIN_H || w > GWAVE_MAX_SIDE || h > GWAVE_MAX_SIDE) return 0;
    auto hold = [](int v) { return v > GWAVE_MAX_COORD ? GWAVE_MAX_COORD : (v < -GWAVE_MAX_COORD ? -GWAVE_MAX_COORD : v); };
    gw->x = hold(x);
    gw->y = hold(y);
    gw->w = w;
    gw->h = h;
    gw->c = c;
    gw->mu = MU;
    gw->d = D;
    gw->dw = static_cast<int>(static_cast<float>(w) * 0.14285713f) + 1;
    gw->dh = static_cast<int>(static_cast<float>(h) * 0.22222221f) + 1;
    gw->z16 = w <= gGraphicBufferW() / 2 && h <= gGraphicBufferH() / 2 ? 1 : 0;
    gw->alpha = 128;
    const size_t bytes = sizeof(float) * static_cast<size_t>(gw->dw) * static_cast<size_t>(gw->dh);
    float** grids[] = {&gw->h0, &gw->h1, &gw->u, &gw->v};
    for (float** g : grids) {
        *g = static_cast<float*>(zuMalloc(bytes));
        if (!*g) {
            // Refused in a heap scope: a work without its grids is refused.
            gWaveEfctDestroy(gw);
            return 0;
        }
        std::memset(*g, 0, bytes);
    }
    return 1;
}

int gWaveEfctInitWorkUseTex(gWaveWork* gw, int x, int y, float c, int tex_id) {
    if (!gw) return 0;
    const TexHeader* t = TexAddress(static_cast<u_int>(tex_id));
    if (!t) {
        // No picture to show: nothing to set up.
        std::memset(static_cast<void*>(gw), 0, sizeof(*gw));
        return 0;
    }
    if (!gWaveEfctInitWork(gw, x, y, TexW(t), TexH(t), c)) return 0;
    gw->tex_id = tex_id;
    gw->flg |= GWAVE_FLG_TEXTURE;
    return 1;
}

void gWaveEfctSetFlg(gWaveWork* gw, u_int flg, int mode) {
    if (mode) gw->flg |= flg;
    else gw->flg &= ~flg;
}

u_int gWaveEfctCheckFlg(const gWaveWork* gw, u_int flg) { return gw->flg & flg; }

void gWaveEfctSetAlpha(gWaveWork* gw, int alpha) {
    if (!gw) return;
    gw->alpha = alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
}

void gWaveEfctMakeWave(gWaveWork* gw, int x, int y, float sz) {
    if (!ready(gw)) return;
    const int mx = cell_of(static_cast<float>(x), cell_w(gw), gw->dw);
    const int my = cell_of(static_cast<float>(y), cell_h(gw), gw->dh);
    float* cur = surface(gw);
    for (int b = -2; b <= 1; b++)
        for (int a = -2; a <= 1; a++)
            if (inside(gw, mx + a, my + b)) cur[(my + b) * gw->dw + mx + a] += sz * waveModule.dist[b + 2][a + 2];
}

void gWaveEfctMakeWaveLine(gWaveWork* gw, int x0, int x1, int y, float sz) {
    if (!ready(gw)) return;
    const float cw = cell_w(gw), ch = cell_h(gw);
    const int mx0 = cell_of(static_cast<float>(x0), cw, gw->dw);
    int mx1 = cell_of(static_cast<float>(x1), cw, gw->dw);
    if (mx1 == mx0) mx1++;
    const int my = cell_of(static_cast<float>(y), ch, gw->dh);
    raise_block(gw, mx0, mx1, my, my + 1, sz);
}

void gWaveEfctMakeWaveArea(gWaveWork* gw, int x, int y, int w, int h, float sz) {
    if (!ready(gw)) return;
    const float cw = cell_w(gw), ch = cell_h(gw);
    const int left = x - w / 2, top = y - h / 2;
    const int i0 = cell_of(static_cast<float>(left), cw, gw->dw);
    int i1 = cell_of(static_cast<float>(left + w), cw, gw->dw);
    if (i1 == i0) i1++;
    const int j0 = cell_of(static_cast<float>(top), ch, gw->dh);
    int j1 = cell_of(static_cast<float>(top + h), ch, gw->dh);
    if (j1 == j0) j1++;
    raise_block(gw, i0, i1, j0, j1, sz);
}

void gWaveEfctUpdate(gWaveWork* gw, float t) {
    if (!ready(gw) || std::fabs(t) <= MIN_STEP) return;
    float s = 1.0f;
    if (gw->stopFlg) {
        gw->time += t;
        // A fade of no length flattens the surface at once.
        if (gw->time > gw->stop_time || !(gw->stop_time > 0.0f)) {
            s = 0.0f;
        } else {
            const float f = gw->time / gw->stop_time;
            s = 1.0f - f * f;
        }
    }
    const float mu = gw->mu;
    const float q = gw->c * gw->c / (gw->d * gw->d);
    const float tmax = (mu + std::sqrt(mu * mu + 32.0f * q)) / (8.0f * q);
    if (t > tmax) t = tmax - 0.01f;
    const float D = mu * t + 2.0f;
    const float k1 = (4.0f - 8.0f * q * t * t) / D;
    const float k2 = (mu * t - 2.0f) / D;
    const float k3 = 2.0f * q * t * t / D;
    const int dw = gw->dw;
    // The two surfaces and the offsets are four separate heap blocks.
    const float* __restrict cur = surface(gw);
    float* __restrict next = previous(gw);
    float* __restrict u = gw->u;
    float* __restrict v = gw->v;
    // Four nodes at a time, each lane computed as the single node is.
    for (int j = 1; j <= gw->dh - 2; j++) {
        const int end = j * dw + dw - 2;
        int n = j * dw + 1;
        for (; n + 3 <= end; n += 4) {
            const F4 sum = load4(cur + n - 1) + load4(cur + n + 1) + load4(cur + n - dw) + load4(cur + n + dw);
            store4(next + n, s * (k1 * load4(cur + n) + k2 * load4(next + n) + k3 * sum));
        }
        for (; n <= end; n++)
            next[n] = s * (k1 * cur[n] + k2 * next[n] + k3 * (cur[n - 1] + cur[n + 1] + cur[n - dw] + cur[n + dw]));
    }
    for (int j = 1; j <= gw->dh - 2; j++) {
        const int end = j * dw + dw - 2;
        int n = j * dw + 1;
        for (; n + 3 <= end; n += 4) {
            const F4 here = load4(next + n);
            store4(u + n, 2.0f * (load4(next + n + 1) - here));
            store4(v + n, 2.0f * (load4(next + n + dw) - here));
        }
        for (; n <= end; n++) {
            u[n] = 2.0f * (next[n + 1] - next[n]);
            v[n] = 2.0f * (next[n + dw] - next[n]);
        }
    }
    gw->current = 1 - gw->current;
}

void gWaveEfctStopWave(gWaveWork* gw, float t) {
    if (!gw) return;
    gw->stop_time = t;
    gw->stopFlg = 1;
    gw->time = 0.0f;
}

void gWaveEfctRestartWave(gWaveWork* gw) {
    if (!gw) return;
    gw->stopFlg = 0;
}

u_long _gWaveEfctCapture(gWaveWork* gw, u_int fno) {
    const int W = gGraphicBufferW(), H = gGraphicBufferH();
    const int X0 = gGraphicDrawX0(), Y0 = gGraphicDrawY0();
    const int w = gw->w, h = gw->h;
    u_long frame, scissor, tex0;
    if (gw->z16) {
        frame = TexRegFRAME(fno);
        scissor = TexRegSCISSOR(fno);
        tex0 = TexRegTEX0(fno);
    } else {
        const u_int A = zuGraphicZBufferAddress();
        const int w64 = round_up(w, 64);
        frame = GsFrameValue(A / 2048, static_cast<u_int>(w64 / 64), PSMCT32, 0);
        scissor = gDrawRegScissor(0, w - 1, 0, h - 1);
        tex0 = tex0_value(A / 64, static_cast<u_int>(w64 / 64), PSMCT32, static_cast<u_int>(Exponent(w64)),
                          static_cast<u_int>(Exponent(round_up(h, 32))), 1, 0);
    }
    const u_long xyoffset = xyoffset_value((gw->x - W / 2) * 16 + 0x7FF8, (gw->y - H / 2) * 16 + 0x7FF8);
    const int left = (X0 + gw->x) * 16 - 8, top = (Y0 + gw->y) * 16 - 8;
    const int right = (X0 + gw->x + w) * 16 - 8, bottom = (Y0 + gw->y + h) * 16 - 8;

    sceVif1Packet pk;
    gDrawPacketOpen(&pk, CAPTURE_PACKET, 0);
    // The rectangle's copy starts black.
    add(&pk, GS_TEXFLUSH, 0);
    add(&pk, GS_FRAME_1, frame);
    add(&pk, GS_SCISSOR_1, scissor);
    add(&pk, GS_XYOFFSET_1, xyoffset);
    add(&pk, GS_FBA_1, 1);
    add(&pk, GS_TEXA, TEXA_COPY);
    add(&pk, GS_TEST_1, TEST_ALWAYS_ON);
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(&pk, GS_PRIM, PRIM_SPRITE);
    add(&pk, GS_RGBAQ, GsRgbaValue(0, 0, 0, 128));
    for (int c0 = 0; c0 < w; c0 += COLUMN_WIDTH) {
        add(&pk, GS_SCISSOR_1, gDrawRegScissor(c0, c0 + COLUMN_WIDTH - 1, 0, h - 1));
        add(&pk, GS_XYZ2, gDrawRegXYZ(left, top));
        add(&pk, GS_XYZ2, gDrawRegXYZ(right, bottom));
    }
    // Then the draw buffer's rectangle, its colour only.
    add(&pk, GS_TEXFLUSH, 0);
    add(&pk, GS_FRAME_1, frame | static_cast<u_long>(FBMSK_KEEP_ALPHA) << 32);
    add(&pk, GS_SCISSOR_1, scissor);
    add(&pk, GS_XYOFFSET_1, xyoffset);
    add(&pk, GS_FBA_1, 1);
    add(&pk, GS_TEX0_1, gGetDrawBufTex0());
    add(&pk, GS_TEX1_1, TEX1_NEAREST);
    add(&pk, GS_TEXA, TEXA_COPY);
    add(&pk, GS_TEST_1, TEST_ALWAYS_ON);
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(&pk, GS_CLAMP_1, gDrawRegClampTo(gw->x, gw->x + w - 1, gw->y, gw->y + h - 1));
    add(&pk, GS_RGBAQ, GS_RGBA_NEUTRAL);
    add(&pk, GS_ALPHA_1, ALPHA_COPY);
    add(&pk, GS_PRIM, PRIM_SPRITE_TEX_UV);
    for (int c0 = 0; c0 < W; c0 += COLUMN_WIDTH) {
        add(&pk, GS_SCISSOR_1, gDrawRegScissor(c0, c0 + COLUMN_WIDTH - 1, 0, H - 1));
        add(&pk, GS_UV, gDrawRegUV(gw->x * 16, gw->y * 16));
        add(&pk, GS_XYZ2, gDrawRegXYZ(left, top));
        add(&pk, GS_UV, gDrawRegUV((gw->x + w) * 16, (gw->y + h) * 16));
        add(&pk, GS_XYZ2, gDrawRegXYZ(right, bottom));
    }
    add(&pk, GS_FRAME_1, zuGraphicFrameBufferMask(0));
    add(&pk, GS_SCISSOR_1, zuGraphicScissor());
    add(&pk, GS_XYOFFSET_1, zuGraphicXYOffset());
    add(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
    add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    add(&pk, GS_TEXA, TEXA_ENV);
    add(&pk, GS_TEX1_1, TEX1_BILINEAR);
    send(&pk);
    return tex0;
}

void gWaveEfctDraw(gWaveWork* gw) {
    if (!ready(gw)) return;
    const bool texture = gw->flg & GWAVE_FLG_TEXTURE;
    u_int fno = 0;
    u_long tex0 = 0;
    int alpha = 128;
    if (!texture) {
        if (gw->z16) {
            // Without a temporary texture of its own the copy would land in
            // texture 0 or another owner's pages: the pass is skipped.
            fno = TexTmpAlloc(gw->w, gw->h, TEX_TMP_MODE_OWNER, PSMCT32);
            if (!fno) return;
            if (TexTmpLock(fno) != 0) {
                scePrintf("Tbuf lock fail\n");
                TexTmpFree(fno);
                return;
            }
        }
        tex0 = _gWaveEfctCapture(gw, fno);
    } else {
        // A picture unloaded since the set-up is not drawn.
        if (!TexAddress(static_cast<u_int>(gw->tex_id))) return;
        alpha = gw->alpha;
    }
    const u_long rgba = GsRgbaValue(128, 128, 128, static_cast<u_int>(alpha));
    const float ox = static_cast<float>(gGraphicDrawX0() + gw->x);
    const float oy = static_cast<float>(gGraphicDrawY0() + gw->y);
    const int bandBytes = mesh_band_bytes(gw);
    int bandsPer = (MESH_PACKET_MAX - MESH_PACKET_BASE) / bandBytes;
    if (bandsPer < 1) bandsPer = 1;
    const int half = gw->dw / 2;
    for (int j0 = 0; j0 < gw->dh - 1; j0 += bandsPer) {
        const int j1 = j0 + bandsPer < gw->dh - 1 ? j0 + bandsPer : gw->dh - 1;
        sceVif1Packet pk;
        gDrawPacketAlloc(&pk, MESH_PACKET_BASE + (j1 - j0) * bandBytes);
        if (j0 == 0 && texture) tex0 = TexMakeLoadPacketVif1(&pk, static_cast<u_int>(gw->tex_id));
        gDrawPacketBeginAD(&pk, 0);
        if (j0 == 0) {
            add(&pk, GS_TEXFLUSH, 0);
            add(&pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
            add(&pk, GS_TEST_1, TEST_MESH);
            add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
            add(&pk, GS_CLAMP_1, gDrawRegClampTo(0, gw->w - 1, 0, gw->h - 1));
            add(&pk, GS_TEX0_1, tex0);
            add(&pk, GS_TEX1_1, TEX1_NEAREST);
        }
        for (int j = j0; j < j1; j++) {
            mesh_strip(&pk, gw, j, 0, half - 1, rgba, ox, oy);
            mesh_strip(&pk, gw, j, half - 1, gw->dw - 1, rgba, ox, oy);
        }
        if (j1 == gw->dh - 1) {
            add(&pk, GS_TEST_1, G_ENV_TEST_DEFAULT);
            add(&pk, GS_ZBUF_1, gGraphicGetZBufferMask(0));
        }
        send(&pk);
    }
    if (fno) {
        TexTmpUnlock(fno);
        TexTmpFree(fno);
    }
}

void gWaveEfctDestroy(gWaveWork* gw) {
    if (!gw) return;
    zuFree(gw->h0);
    zuFree(gw->h1);
    zuFree(gw->u);
    zuFree(gw->v);
    gw->h0 = gw->h1 = gw->u = gw->v = nullptr;
}
