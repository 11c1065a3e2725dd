#include "src/game/efct/efct_basic_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_kernel_lanes.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_test.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "zu/graph/zu_graphic.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr u32 VIF_LEAD_WORD = 0x11000000u;
// The open scratchpad packet owns the scratchpad's upper 8 KB; the effect
// scratch stack the lower.
constexpr u32 EFCT_SPAD_PACKET_ADDR = EE_SCRATCHPAD + 0x2000;
constexpr int EFCT_SPAD_PACKET_SIZE = 8192;

constexpr int CIRCLE_POINT_MAX = 64;
constexpr float CIRCLE_STEP_TURN = 6.28319f;
constexpr float RADIAN_TO_ISIN = 651.8986f;   // 4096 steps per turn

// Decimal constants as the program rounds them, toward zero.
const float F_0_1 = std::bit_cast<float>(0x3DCCCCCCu);
const float F_0_2 = std::bit_cast<float>(0x3E4CCCCCu);
const float F_0_3 = std::bit_cast<float>(0x3E999999u);
const float F_PI = std::bit_cast<float>(0x40490FDAu);

COSSIN_TABLE cossin_table[CIRCLE_POINT_MAX + 1];
int prev_n_point;
// Sparks' vertices eight edges at a time (AVX2) where the CPU has it. Set
// during static initialisation, so the CPU's features are read first.
bool sparkWide = (__builtin_cpu_init(), __builtin_cpu_supports("avx2"));

// ---- geometry -----------------------------------------------------------------

zuFVec normalized(const zuFVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (len <= 0.0f) return zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    return zuFVec{v.x / len, v.y / len, v.z / len, 0.0f};
}

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

bool outside_clip(const zuMat& clip, const zuFVec& v) {
    zuFVec c;
    zuVu0ApplyMatrixXYZ1(&c, &clip, &v);
    return std::fabs(c.x) > c.w || std::fabs(c.y) > c.w || std::fabs(c.z) > c.w;
}


u64 xyz_of(const int s[4]) {
    return (static_cast<u64>(s[0]) & 0xFFFF) | (static_cast<u64>(s[1]) & 0xFFFF) << 16 |
           static_cast<u64>(static_cast<u32>(s[2])) << 32;
}

// ---- sparks -------------------------------------------------------------------

constexpr int SPARK_EDGES = 7;    // six sectors
constexpr int SPARK_ROWS = 7;
constexpr int SPARK_LANES = 8;   // a row's edges and one lane of padding
constexpr u32 SPARK_BLOCK_QWC = 44;
constexpr u32 SPARK_TEX_BLOCK_QWC = 3;
// The texture block and three sectors, written between two flushes.
constexpr int SPARK_GROUP_QWC = SPARK_TEX_BLOCK_QWC + 3 * SPARK_BLOCK_QWC;

// One spark as the blocks need it: its plane's points (x, y) at each row and
// edge (the last lane of a row unused), the plane-to-view transform (w of every row equal to its z) and the
// vertex colours and texture rows.
struct Spark {
    zuMat m;
    float px[SPARK_ROWS][SPARK_LANES];
    float py[SPARK_ROWS][SPARK_LANES];
    float f[SPARK_ROWS];
    u32 edgeAlpha[SPARK_EDGES];
    u32 r, g, b;
    zuFVec st;
    u64 tex0;
    bool textured;
};

// Row fractions between the lower and the upper ring: the fade rows at the
// two fade radii and three even steps between them.
void spark_rows(Spark* s, float upperH, float upperFStartH, float lowerH, float lowerFStartH) {
    const float L = upperH - lowerH;
    s->f[0] = 0.0f;
    s->f[1] = (lowerFStartH - lowerH) / L;
    for (int k = 2; k <= 4; k++) s->f[k] = s->f[1] + static_cast<float>(k - 1) * F_0_2 * (upperFStartH - lowerFStartH) / L;
    s->f[5] = (upperFStartH - lowerH) / L;
    s->f[6] = 1.0f;
}

void spark_colour(Spark* s, u32 rgba, bool fade) {
    const u32 a = rgba >> 24;
    s->r = rgba & 0xFF;
    s->g = (rgba >> 8) & 0xFF;
    s->b = (rgba >> 16) & 0xFF;
    for (int e = 0; e < SPARK_EDGES; e++) s->edgeAlpha[e] = a;
    if (fade) {
        s->edgeAlpha[0] = s->edgeAlpha[6] = 0;
        s->edgeAlpha[1] = s->edgeAlpha[5] = a >> 1;
    }
}

u32 spark_alpha(const Spark& s, int row, int edge) {
    if (row == 0 || row == SPARK_ROWS - 1) return 0;
    if (row == 1 || row == SPARK_ROWS - 2) return s.edgeAlpha[edge] >> 1;
    return s.edgeAlpha[edge];
}

// The plane frame times the world-to-view matrix, each row's w replaced by
// its z so that a point's w is its view depth.
void spark_view(zuMat* out, const zuMat& frame) {
    sceVu0MulMatrix(out->m, zuGetWorldViewMatrix()->m, frame.m);
    for (int r = 0; r < 4; r++) out->m[r][3] = out->m[r][2];
}

// Eight-lane vectors pass only inside spark_vertices8 (AVX2): the ABI note
// about them does not apply. The note comes at the end of the file, so it
// stays off.
#pragma GCC diagnostic ignored "-Wpsabi"

// Every vertex of a spark as its strips send it: ST, RGBAQ and XYZ2
// quadwords, and whether it lies outside the guard volume.
struct SparkVertices {
    alignas(32) u32 words[SPARK_ROWS][SPARK_LANES][12];
    alignas(32) int out[SPARK_ROWS][SPARK_LANES];
};

// Every row and edge of a spark, projected once: neighbouring sectors share
// their edge's vertices. A row's seven edges and a padding lane are worked
// in two groups of four lanes, or one of eight.
template <class F>
[[gnu::always_inline]] inline void spark_vertices_lanes(const Spark& s, SparkVertices* vtx, zuFVec* corner) {
    using I = EfctLanesInt<F>;
    constexpr int N = EFCT_LANES<F>;
    const zuMat24& vs = *zuGetViewScreenMatrix24();
    const zuMat24& clip = *EfctClipMat24();
    const auto& m = s.m.m;
    constexpr int WORDS = 12;
    const float edges[SPARK_LANES] = {0, 1, 2, 3, 4, 5, 6, 7};
    int edgeAlpha[SPARK_LANES];
    for (int e = 0; e < SPARK_LANES; e++) edgeAlpha[e] = static_cast<int>(e < SPARK_EDGES ? s.edgeAlpha[e] : 0);
    F S[SPARK_LANES / N];   // the edges' texture columns
    for (int e0 = 0; e0 < SPARK_LANES; e0 += N)
        S[e0 / N] = s.st.x + EfctLanesLoad<F>(&edges[e0]) * (s.st.z - s.st.x) / 6.0f;
    const I R = I{} + static_cast<int>(s.r), G = I{} + static_cast<int>(s.g);
    const I B = I{} + static_cast<int>(s.b), zeroI = {};
    const F zeroF = {};
    // The plane's points have z 0: that term is the same for all of them.
    float zm2[4];
    for (int c = 0; c < 4; c++) zm2[c] = 0.0f * m[2][c];
    // XYZ words convert all lanes at once; a spark with any value outside
    // the int range (or NaN) is worked again with Vu0Ftoi's saturating rules.
    for (bool exact = false;; exact = true) {
        I plain = ~zeroI;
        for (int k = 0; k < SPARK_ROWS; k++) {
            const float T = s.st.y + s.f[k] * (s.st.w - s.st.y);
            for (int e0 = 0; e0 < SPARK_LANES; e0 += N) {
                F x = EfctLanesLoad<F>(&s.px[k][e0]), y = EfctLanesLoad<F>(&s.py[k][e0]);
                if (e0 + N == SPARK_LANES) x[N - 1] = y[N - 1] = 0.0f;   // the padding lane
                const F vx = x * m[0][0] + y * m[1][0] + zm2[0] + m[3][0];
                const F vy = x * m[0][1] + y * m[1][1] + zm2[1] + m[3][1];
                const F vz = x * m[0][2] + y * m[1][2] + zm2[2] + m[3][2];
                const F vw = x * m[0][3] + y * m[1][3] + zm2[3] + m[3][3];
                // The effect clip transform in its two-row form: c = scale (x) v + offset.
                const F cx = clip.d[0][0] * vx + clip.d[1][0], cy = clip.d[0][1] * vy + clip.d[1][1];
                const F cz = clip.d[0][2] * vz + clip.d[1][2], cw = clip.d[0][3] * vw + clip.d[1][3];
                const I out = (EfctLanesAbs(cx) > cw) | (EfctLanesAbs(cy) > cw) | (EfctLanesAbs(cz) > cw);
                std::memcpy(&vtx->out[k][e0], &out, sizeof out);
                const F q = 1.0f / vw;
                I a;
                std::memcpy(&a, &edgeAlpha[e0], sizeof a);
                if (k == 0 || k == SPARK_ROWS - 1) a = zeroI;
                if (k == 1 || k == SPARK_ROWS - 2) a >>= 1;
                const F fx = (vs.d[1][0] + vs.d[0][0] * vx * q) * 16.0f;
                const F fy = (vs.d[1][1] + vs.d[0][1] * vy * q) * 16.0f;
                const F fz = vs.d[1][2] + vs.d[0][2] * q;
                I X, Y, Z;
                if (exact) {
                    for (int l = 0; l < N; l++) X[l] = Vu0Ftoi(fx[l]), Y[l] = Vu0Ftoi(fy[l]), Z[l] = Vu0Ftoi(fz[l]);
                } else {
                    X = __builtin_convertvector(fx, I), Y = __builtin_convertvector(fy, I);
                    Z = __builtin_convertvector(fz, I);
                    plain &= (fx > -2147483648.0f) & (fx < 2147483648.0f) & (fy > -2147483648.0f) &
                             (fy < 2147483648.0f) & (fz > -2147483648.0f) & (fz < 2147483648.0f);
                }
                u32* at = vtx->words[k][e0];
                EfctLanesStoreTransposed(at, WORDS, S[e0 / N] * q, T * q, q, zeroF);
                EfctLanesStoreTransposed(at + 4, WORDS, R, G, B, a);
                EfctLanesStoreTransposed(at + 8, WORDS, X, Y, Z, zeroI);
                if (k == SPARK_ROWS - 1 && e0 + N == SPARK_LANES) {
                    corner[3] = zuFVec{vx[N - 3], vy[N - 3], vz[N - 3], vw[N - 3]};
                    corner[2] = zuFVec{vx[N - 2], vy[N - 2], vz[N - 2], vw[N - 2]};
                }
            }
        }
        if (exact || EfctLanesAll(plain)) break;
    }
}

void spark_vertices4(const Spark& s, SparkVertices* vtx, zuFVec* corner) {
    spark_vertices_lanes<EfctF4>(s, vtx, corner);
}
[[gnu::target("avx2")]] void spark_vertices8(const Spark& s, SparkVertices* vtx, zuFVec* corner) {
    spark_vertices_lanes<EfctF8>(s, vtx, corner);
}

// Six blocks of one strip each, sector j between edges j and j + 1, with the
// texture block first; the scratchpad half is flushed after every three. A
// row whose quad with the row before leaves the guard volume does not kick
// (its XYZ words all ones).
void spark_blocks(EfctGifPacket* efctPacket, const Spark& s, zuFVec* corner) {
    sceVif1Packet* pk = &efctPacket->packet;
    SparkVertices vtx;
    (sparkWide ? spark_vertices8 : spark_vertices4)(s, &vtx, corner);
    const u64 prim = 0x4C | (s.textured ? 0x10u : 0u);
    const u64 giftag = 14 | 1ul << 15 | 1ul << 46 | prim << 47 | 3ul << 60;
    // The halves are moved only for the open scratchpad packet.
    const bool spad = !pk->pEnd && SprPkWorkPointer()->pk == pk;
    for (int j = 0; j < 6; j++) {
        if (j == 0 || j == 3) {
            // A group must not run past the scratchpad half it starts in.
            if (spad && SprPkRestSprQwc() < SPARK_GROUP_QWC) SprPkFlushAll();
            if (j == 0 && s.textured) {
                u_int* at = EfctKernelReserve(pk, SPARK_TEX_BLOCK_QWC);
                if (!at) return;
                EfctKernelPutDirectTag(at, SPARK_TEX_BLOCK_QWC - 1);
                EfctKernelPutU64s(at, 1 | 1ul << 15 | 1ul << 60, 0xE);
                EfctKernelPutU64s(at, s.tex0, GS_TEX0_1);
            }
        }
        u_int* at = EfctKernelReserve(pk, SPARK_BLOCK_QWC);
        if (!at) return;
        EfctKernelPutDirectTag(at, SPARK_BLOCK_QWC - 1);
        EfctKernelPutU64s(at, giftag, 0x512);   // ST, RGBAQ, XYZ2
        bool before = false;   // the row before left the guard volume
        for (int k = 0; k < SPARK_ROWS; k++) {
            std::memcpy(at, vtx.words[k][j], 2 * sizeof vtx.words[k][j]);
            const bool row = vtx.out[k][j] || vtx.out[k][j + 1];
            if (before || row) at[11] = at[23] = 0xFFFFFFFFu;
            before = row;
            at += 24;
        }
        if (spad && (j == 2 || j == 5)) SprPkFlush();
    }
}

// Sparks i < sparkNums whose plane frame, rows and points `shape` fills in,
// coloured and textured alike, the sector corners kept on the scratch stack
// (none drawn without room there).
template <class Shape>
EfctGifPacket* spark_batch(EfctGifPacket* efctPacket, u32 sparkNums, const zuFVec* st, const u32* rgba,
                           const u64* texTransTag, int texFlg, bool fade, Shape shape) {
    if (!efctPacket || sparkNums == 0) return efctPacket;
    zuFVec* corner = static_cast<zuFVec*>(EfctPushSPad(4 * sizeof(zuFVec)));
    if (!corner) return efctPacket;
    // Shapes a few sparks ahead of their blocks: their frames' chains of
    // square roots and divisions then overlap.
    constexpr u32 AHEAD = 4;
    Spark ahead[AHEAD];
    for (u32 i0 = 0; i0 < sparkNums; i0 += AHEAD) {
        const u32 n = std::min(AHEAD, sparkNums - i0);
        for (u32 i = i0; i < i0 + n; i++) {
            Spark& s = ahead[i - i0];
            shape(i, &s);
            spark_colour(&s, rgba[i], fade);
            s.st = st[i];
            s.textured = texFlg != 0;
            s.tex0 = s.textured ? texTransTag[i] : 0;
        }
        for (u32 k = 0; k < n; k++) spark_blocks(efctPacket, ahead[k], corner);
    }
    EfctPopSPad();
    return efctPacket;
}

// A band spark's plane in the frame given (y along the spark, origin at its
// position), turned by the start angle reduced by whole half turns: straight
// edges across the width.
void spark2_shape(Spark* s, zuMat frame, const zuFVec& pos, float upperWide, float lowerWide, float upperH,
                  float upperFStartH, float lowerH, float lowerFStartH, float sSheeta) {
    frame.v[3] = zuFVec{pos.x, pos.y, pos.z, 1.0f};
    const float psi = sSheeta - std::trunc(sSheeta / F_PI) * F_PI;
    zuMat turn, turned;
    sceVu0UnitMatrix(turn.m);
    sceVu0RotMatrixZ(turn.m, turn.m, psi);
    sceVu0MulMatrix(turned.m, frame.m, turn.m);
    spark_view(&s->m, turned);
    spark_rows(s, upperH, upperFStartH, lowerH, lowerFStartH);
    for (int k = 0; k < SPARK_ROWS; k++) {
        for (int e = 0; e < SPARK_EDGES; e++) {
            const float u = static_cast<float>(e - 3) / 6.0f;
            s->px[k][e] = lowerWide * u * (1.0f - s->f[k]) + upperWide * u * s->f[k];
            s->py[k][e] = lowerH * (1.0f - s->f[k]) + upperH * s->f[k];
        }
    }
}

// The band sparks, their width along `right`.
EfctGifPacket* spark2(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right, const zuFVec* pos,
                      const float* upperWide, const float* lowerWide, const float* upperH, const float* upperFStartH,
                      const float* lowerH, const float* lowerFStartH, const float* sSheeta, const zuFVec* st,
                      const u32* rgba, u32 sparkNums, const u64* texTransTag, int texFlg, bool fade) {
    return spark_batch(efctPacket, sparkNums, st, rgba, texTransTag, texFlg, fade, [&](u32 i, Spark* s) {
        const zuFVec x = normalized(*right[i]);
        const zuFVec y = normalized(*normal[i]);
        zuMat frame = {};
        frame.v[0] = x;
        frame.v[1] = y;
        frame.v[2] = cross(y, x);
        spark2_shape(s, frame, pos[i], upperWide[i], lowerWide[i], upperH[i], upperFStartH[i], lowerH[i],
                     lowerFStartH[i], sSheeta[i]);
    });
}

// The older band form's six strips as A+D writes, one GIF tag each (the
// first with the spark's TEX0), projected through the full view-screen
// matrix; a row pair with a vertex beyond the guard band, or after one, does
// not kick.
void spark_ad_strips(EfctGifPacket* efctPacket, const Spark& s, const zuMat& guard) {
    sceVif1Packet* pk = &efctPacket->packet;
    const u64 prim = 0x4C | (s.textured ? 0x10u : 0u);
    for (int j = 0; j < 6; j++) {
        EfctPacketOpenGifTag2(efctPacket);
        if (j == 0 && s.textured) sceVif1PkAddGsAD(pk, GS_TEX0_1, s.tex0);
        sceVif1PkAddGsAD(pk, GS_PRIM, prim);
        bool out[4] = {};
        for (int k = 0; k < SPARK_ROWS; k++) {
            EfctKernelVertex v[2];
            for (int side = 0; side < 2; side++) {
                const int e = j + side;
                const zuFVec p = {s.px[k][e], s.py[k][e], 0.0f, 1.0f};
                zuFVec view;
                zuVu0ApplyMatrixXYZ1(&view, &s.m, &p);
                view.w = 1.0f;
                out[2 + side] = EfctKernelOutside(&guard, &view);
                v[side] = EfctKernelProject(view);
            }
            const bool hide = out[0] || out[1] || out[2] || out[3];
            for (int side = 0; side < 2; side++) {
                const int e = j + side;
                const float S = s.st.x + static_cast<float>(e) * (s.st.z - s.st.x) / 6.0f;
                const float T = s.st.y + s.f[k] * (s.st.w - s.st.y);
                const float q = v[side].q;
                sceVif1PkAddGsAD(pk, GS_ST, GsStValue(S * q, T * q));
                sceVif1PkAddGsAD(pk, GS_RGBAQ, GsRgbaqValue(s.r, s.g, s.b, spark_alpha(s, k, e), q));
                sceVif1PkAddGsAD(pk, hide ? GS_XYZ3 : GS_XYZ2, EfctKernelXyz(v[side]));
            }
            out[0] = out[2];
            out[1] = out[3];
        }
        EfctSPadPacketCloseGifTag(efctPacket);
    }
}

// A DMA-buffer packet of one block that fill writes.
template <class F>
void one_off_packet(int size, F fill) {
    EfctGifPacket pk;
    EfctGifPacketInit(&pk, size);
    EfctPacketOpenGifTag(&pk);
    fill(&pk);
    EfctPacketCloseGifTag(&pk);
    EfctGifPacketDestroy(&pk);
}

}  // namespace

// ---- DMA-buffer packets ----------------------------------------------------------

EfctGifPacket* EfctGifPacketInit(EfctGifPacket* efctGifPacket, int size) {
    // The pool holds 1.25 MiB for every packet of a frame: requests of
    // 128 KiB are served with a quarter.
    if (size == 0x20000) size = 0x8000;
    if (size < 0) size = 0;
    efctGifPacket->packet_buffer = static_cast<u_long128*>(BufAlloc(size));
    sceVif1Packet* pk = &efctGifPacket->packet;
    sceVif1PkInit(pk, EeUncached(efctGifPacket->packet_buffer));
    pk->pEnd = reinterpret_cast<u_int*>(pk->pBase + size / 16);
    // Read by the DMA as an empty cnt tag: the task layer walks every packet
    // from its start.
    sceVif1PkAddCode(pk, VIF_LEAD_WORD);
    efctGifPacket->first = 1;
    efctGifPacket->buf_size = static_cast<size_t>(size);
    return efctGifPacket;
}

void EfctPacketOpenGifTag(EfctGifPacket* efctGifPacket) {
    sceVif1Packet* pk = &efctGifPacket->packet;
    if (efctGifPacket->first) {
        sceVif1PkEnd(pk, 0);
        efctGifPacket->first = 0;
    } else {
        sceVif1PkCnt(pk, 0);
    }
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, giftag_default);
}

void EfctPacketCloseGifTag(EfctGifPacket* efctGifPacket) {
    sceVif1PkCloseGifTag(&efctGifPacket->packet);
    sceVif1PkCloseDirectCode(&efctGifPacket->packet);
}

namespace {

// Ends the chain and queues the buffer on VIF1; false when it was dropped
// (overflowed) or already handed over.
bool SendPacket(EfctGifPacket* efctGifPacket) {
    if (!efctGifPacket->packet_buffer) return false;
    sceVif1Packet* pk = &efctGifPacket->packet;
    sceVif1PkEnd(pk, 0);
    sceVif1PkTerminate(pk);
    const bool sent = !pk->overflow;
    if (sent) {
        TaskAddDmaSend(1, 1, efctGifPacket->packet_buffer, 1);
    } else {
        scePrintf("EfctGifPacketDestroy: packet overflowed its %zu bytes, dropped\n", efctGifPacket->buf_size);
        BufFree(efctGifPacket->packet_buffer);
    }
    efctGifPacket->packet_buffer = nullptr;
    return sent;
}

}  // namespace

EfctGifPacket* EfctGifPacketDestroy(EfctGifPacket* efctGifPacket) {
    if (SendPacket(efctGifPacket)) {
        TaskAddFlushGif();
        TaskAddSync(2, 1);
    }
    return efctGifPacket;
}

EfctGifPacket* EfctGifPacketInit2(EfctGifPacket* efctGifPacket, int size) {
    return EfctGifPacketInit(efctGifPacket, size);
}

EfctGifPacket* EfctGifPacketDestroy2(EfctGifPacket* efctGifPacket) {
    SendPacket(efctGifPacket);
    return efctGifPacket;
}

// ---- Scratchpad packets ------------------------------------------------------------

EfctGifPacket* EfctSpadPacketInit(EfctGifPacket* efctGifPacket, int size) {
    SprPkInit(1, 1, &efctGifPacket->packet, static_cast<u_long128*>(EePtr(EFCT_SPAD_PACKET_ADDR)),
              EFCT_SPAD_PACKET_SIZE, nullptr, size);
    efctGifPacket->buf_size = static_cast<size_t>(size);
    return efctGifPacket;
}

void EfctPacketOpenGifTag2(EfctGifPacket* efctGifPacket) {
    sceVif1Packet* pk = &efctGifPacket->packet;
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, giftag_default);
}

void EfctSPadPacketCloseGifTag(EfctGifPacket* efctGifPacket) {
    EfctPacketCloseGifTag(efctGifPacket);
    // Kernels shared with main-memory packets close through here too; only
    // the open scratchpad packet has a half to move (a stale one would be
    // some earlier caller's record).
    if (SprPkWorkPointer()->pk == &efctGifPacket->packet) SprPkFlush();
}

EfctGifPacket* EfctSPadPacketDestroy(EfctGifPacket* efctGifPacket) {
    SprPkExec();
    efctGifPacket->packet_buffer = nullptr;
    return efctGifPacket;
}

// ---- Texture uploads ------------------------------------------------------------

u64 EfctTexTransferGetTag(EfctGifPacket* efctPacket, u32 texid) {
    // The upload is written past libpkt's bound checks, so its room is
    // taken in advance.
    if (!EfctKernelRoom(&efctPacket->packet, EFCT_TEX_UPLOAD_QWC)) return TEX_DEFAULT_TEX0;
    return TexMakeLoadPacketVif1(&efctPacket->packet, texid);
}

void EfctTexTransferGetTags(EfctGifPacket* efctPacket, const u32* texid, u64* texTag, int nums) {
    for (int i = 0; i < nums; i++) texTag[i] = EfctTexTransferGetTag(efctPacket, texid[i]);
}

void EfctTexTransfer() {}

// ---- Render state ---------------------------------------------------------------

const u64 efct_alpha_table[EFCT_BLEND_NUMS] = {0x44, 0x48, 0x42, 0x06, 0x49};

EfctGifPacket* EfctAlphaBlendPacketSet(EfctGifPacket* efctGifPacket, int blendMode) {
    const int mode = blendMode >= 0 && blendMode < EFCT_BLEND_NUMS ? blendMode : EFCT_BLEND_NORM;
    sceVif1PkAddGsAD(&efctGifPacket->packet, GS_ALPHA_1, efct_alpha_table[mode]);
    return efctGifPacket;
}

u64 EfctGetAlphaBlendTag(int blendMode) {
    switch (blendMode) {
    case EFCT_BLEND_ADD: return 0x48;
    case EFCT_BLEND_SUB: return 0x42;
    case EFCT_BLEND_NEGA: return 0x84;
    case EFCT_BLEND_LIGHT: return 0x49;
    default: return 0x44;
    }
}

EfctGifPacket* EfctTestModePacketSet(EfctGifPacket* efctGifPacket) {
    sceVif1PkAddGsAD(&efctGifPacket->packet, GS_TEST_1, EfctControlWorkUpdateTestTag());
    return efctGifPacket;
}

void EfctBasicTestModeSet(unsigned testMode) {
    EfctControlWorkSetDefaultTest();
    if (testMode == 1) EfctControlWorkSetZTest(0);
}

EfctGifPacket* EfctZWritePacketSet(EfctGifPacket* efctGifPacket, int mode) {
    sceVif1PkAddGsAD(&efctGifPacket->packet, GS_ZBUF_1, gGraphicGetZBufferMask(mode == 0));
    return efctGifPacket;
}

void EfctFrameBufferMaskPacketSet(EfctGifPacket* efctGifPacket, u32 mask) {
    sceVif1PkAddGsAD(&efctGifPacket->packet, GS_FRAME_1, zuGraphicFrameBufferMask(mask));
}

void EfctFrameBufferMaskSet(u32 mask) {
    one_off_packet(80, [mask](EfctGifPacket* pk) { EfctFrameBufferMaskPacketSet(pk, mask); });
}

void EfctRestDrawEnv() {
    one_off_packet(96, [](EfctGifPacket* pk) {
        EfctZWritePacketSet(pk, 1);
        EfctControlWorkSetDefaultTest();
        EfctTestModePacketSet(pk);
    });
}

// ---- Discs -----------------------------------------------------------------------

void update_cossin_table(int num) {
    if (num == prev_n_point || num < 1 || num > CIRCLE_POINT_MAX) return;
    const float step = CIRCLE_STEP_TURN / static_cast<float>(num);
    float t = 0.0f;
    for (int i = 0; i < num; i++) {
        const int a = static_cast<int>(t * RADIAN_TO_ISIN);
        cossin_table[i].cosf = static_cast<float>(zuCos(a)) / 16384.0f;
        cossin_table[i].sinf = static_cast<float>(zuSin(a)) / 16384.0f;
        t += step;
    }
    cossin_table[num] = cossin_table[0];
    prev_n_point = num;
}

EfctGifPacket* EfctCirclePacketSet(EfctGifPacket* efctGifPacket, const zuFVec* point, float r, u64 rgba,
                                   int pointNums) {
    if (!efctGifPacket || !point || pointNums <= 0) return efctGifPacket;
    const int n = pointNums < CIRCLE_POINT_MAX ? pointNums : CIRCLE_POINT_MAX;
    update_cossin_table(n);
    sceVif1Packet* pk = &efctGifPacket->packet;
    const zuMat* wv = zuGetWorldViewMatrix();
    zu_gte = *zuGetViewScreenMatrix();
    // Only rims far outside the view are dropped; the scissor clips the rest.
    zuMat guard = *zuGetViewClipMatrix();
    guard.m[0][0] *= F_0_3;
    guard.m[1][1] *= F_0_3;
    sceVif1PkAddGsAD(pk, GS_PRIM, 0x4D);

    zuFVec c;
    zuVu0ApplyMatrixXYZ1(&c, wv, point);
    int s[4];
    sceVu0RotTransPers(s, zu_gte.m, &c.x, 1);
    zuFVec t;
    zuVu0ApplyMatrixXYZ1(&t, &zu_gte, &c);
    const float q = 1.0f / t.w;
    // Near the camera the centre fades out rather than filling the screen.
    const int d = s[3];
    const u32 a = static_cast<u32>(rgba >> 24) & 0xFF;
    u32 centre = a;
    if (d < 10) centre = 0;
    else if (d < 20) centre = static_cast<u32>(Vu0Ftoi(static_cast<float>(a) * F_0_1 * static_cast<float>(d - 9)));
    const u64 rgb = rgba & 0x00FFFFFFu;
    sceVif1PkAddGsAD(pk, GS_RGBAQ, rgb | static_cast<u64>(centre & 0xFF) << 24 | static_cast<u64>(std::bit_cast<u32>(q)) << 32);
    sceVif1PkAddGsAD(pk, GS_XYZ2, xyz_of(s));

    const u64 rim = rgba & ~u64{0xFF000000u};
    bool out[3] = {};
    for (int e = 0; e <= n; e++) {
        const zuFVec p = {c.x + r * cossin_table[e].cosf, c.y + r * cossin_table[e].sinf, c.z, 1.0f};
        out[0] = out[1];
        out[1] = out[2];
        out[2] = outside_clip(guard, p);
        sceVu0RotTransPers(s, zu_gte.m, &p.x, 1);
        sceVif1PkAddGsAD(pk, GS_RGBAQ, rim);
        sceVif1PkAddGsAD(pk, out[0] || out[1] || out[2] ? GS_XYZ3 : GS_XYZ2, xyz_of(s));
    }
    return efctGifPacket;
}

// ---- Sparks ----------------------------------------------------------------------

bool EfctSparkSetWide(bool on) {
    sparkWide = on && __builtin_cpu_supports("avx2");
    return sparkWide;
}

EfctGifPacket* EfctSparkPacketSetNew(EfctGifPacket* efctPacket, const zuFVec* normal, const zuFVec* pos,
                                     const float* upperSheeta, const float* lowerSheeta, const float* upperH,
                                     const float* upperFStartH, const float* lowerH, const float* lowerFStartH,
                                     const float* sSheeta, const zuFVec* st, const u32* rgba, u32 sparkNums,
                                     const u64* texTransTag, int texFlg) {
    return spark_batch(efctPacket, sparkNums, st, rgba, texTransTag, texFlg, true, [&](u32 i, Spark* s) {
        zuMat frame = {};
        EfctNormalToMatrix(&normal[i], &frame);
        frame.v[3] = zuFVec{pos[i].x, pos[i].y, pos[i].z, 1.0f};
        spark_view(&s->m, frame);
        spark_rows(s, upperH[i], upperFStartH[i], lowerH[i], lowerFStartH[i]);
        // Angle 0 points along the normal; the rings open symmetrically
        // about the start angle. Edge lanes as the vertex pass reads them.
        float lx[SPARK_LANES] = {}, ly[SPARK_LANES] = {}, ux[SPARK_LANES] = {}, uy[SPARK_LANES] = {};
        for (int e = 0; e < SPARK_EDGES; e++) {
            const float toEdge = static_cast<float>(e - 3);
            const float lo = sSheeta[i] + toEdge * lowerSheeta[i] / 6.0f;
            const float up = sSheeta[i] + toEdge * upperSheeta[i] / 6.0f;
            float sinLo, cosLo, sinUp, cosUp;
            sinLo = std::sin(lo), cosLo = std::cos(lo);
            if (std::bit_cast<u32>(up) == std::bit_cast<u32>(lo)) {
                sinUp = sinLo, cosUp = cosLo;
            } else {
                sinUp = std::sin(up), cosUp = std::cos(up);
            }
            lx[e] = lowerH[i] * sinLo, ly[e] = lowerH[i] * cosLo;
            ux[e] = upperH[i] * sinUp, uy[e] = upperH[i] * cosUp;
        }
        for (int k = 0; k < SPARK_ROWS; k++) {
            const float g = 1.0f - s->f[k], f = s->f[k];
            for (int e = 0; e < SPARK_LANES; e++) {
                s->px[k][e] = lx[e] * g + ux[e] * f;
                s->py[k][e] = ly[e] * g + uy[e] * f;
            }
        }
    });
}

EfctGifPacket* EfctSpark2PacketSetNew(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right,
                                      const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                      const float* upperH, const float* upperFStartH, const float* lowerH,
                                      const float* lowerFStartH, const float* sSheeta, const zuFVec* st,
                                      const u32* rgba, u32 sparkNums, const u64* texTransTag, int texFlg) {
    return spark2(efctPacket, normal, right, pos, upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH,
                  sSheeta, st, rgba, sparkNums, texTransTag, texFlg, true);
}

EfctGifPacket* EfctSpark2PacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const*,
                                   const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                   const float* upperH, const float* upperFStartH, const float* lowerH,
                                   const float* lowerFStartH, const float* sSheeta, const zuFVec* st, const u32* rgba,
                                   u32 sparkNums, const u64* texTransTag, int texFlg) {
    if (!efctPacket) return efctPacket;
    sceVif1Packet* pk = &efctPacket->packet;
    EfctPacketOpenGifTag2(efctPacket);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, 0);
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0x61);
    sceVif1PkAddGsAD(pk, GS_PABE, 0);
    EfctSPadPacketCloseGifTag(efctPacket);
    zu_gte = *zuGetViewScreenMatrix();
    zuMat guard;
    EfctKernelGuardMatrix(&guard, zuGetViewClipMatrix());
    for (u32 i = 0; i < sparkNums; i++) {
        Spark s;
        zuMat frame = {};
        EfctNormalToMatrix(normal[i], &frame);
        spark2_shape(&s, frame, pos[i], upperWide[i], lowerWide[i], upperH[i], upperFStartH[i], lowerH[i],
                     lowerFStartH[i], sSheeta[i]);
        spark_colour(&s, rgba[i], true);
        s.st = st[i];
        s.textured = texFlg != 0;
        s.tex0 = s.textured ? texTransTag[i] : 0;
        spark_ad_strips(efctPacket, s, guard);
    }
    return efctPacket;
}

EfctGifPacket* EfctSpark2NoFadePacketSetNew(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* right,
                                            const zuFVec* pos, const float* upperWide, const float* lowerWide,
                                            const float* upperH, const float* upperFStartH, const float* lowerH,
                                            const float* lowerFStartH, const float* sSheeta, const zuFVec* st,
                                            const u32* rgba, u32 sparkNums, const u64* texTransTag, int texFlg) {
    return spark2(efctPacket, normal, right, pos, upperWide, lowerWide, upperH, upperFStartH, lowerH, lowerFStartH,
                  sSheeta, st, rgba, sparkNums, texTransTag, texFlg, false);
}
