/*
 * Builds GS draw packets for textured triangle strips, namely rings around a local y axis and
 * mirrored pairs of ground walls, and supplies the row-strip helpers that other effect kernels
 * share. An entry point packs its arguments into a RingArgs, picks a shape that yields one column
 * of two vertices at a time, and hands both to a driver that transforms, clip-tests, projects and
 * writes them. The old drivers write A+D register groups through matrices borrowed from the
 * scratchpad; the New ones write PACKED blocks and need a VU batch loaded beforehand. Quads with a
 * corner outside the guard volume are sent without a drawing kick, so the strip carries on past
 * them. The static sonicWork holds the captured-screen mapping, which MakeDistParam must fill
 * before a New screen-sampling form runs, and the switch for the eight-lane path.
 */
#include "src/game/efct/efct_basic_sonic_render.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_sonic_render_internal.h"
#include "src/game/efct/efct_cap_tex.h"
#include "src/game/efct/efct_captex.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_kernel_lanes.h"
#include "src/game/efct/efct_spad.h"
#include "src/sys/s_sprpk.h"
#include "zu/graph/zu_graphic.h"
#include "zu/misc/zu_imath.h"
#include "zu/scene/zu_scene.h"

using namespace efct_sonic_detail;

namespace {

// Below this magnitude a ripple period leaves its phase standing.
constexpr float MIN_PERIOD = 0.001f;
// |cos| at or below this makes a lean's tangent 0 (4.9999999e-06).
constexpr float F_TAN_EPS = std::bit_cast<float>(0x36A7C5ACu);

// GIF tag fields: the loop count sits in the low 15 bits, EOP at bit 15, PRE at 46, PRIM from 47
// and the register count from 60. The format bits at 58 are left 0 throughout, which selects
// PACKED.
constexpr u64 GIF_EOP = 1ull << 15;
// With PRE set, the GIF writes the tag's PRIM field to the GS before the data, which also restarts
// the strip.
constexpr u64 GIF_PRE = 1ull << 46;
// Descriptor 0xE means address plus data: each quadword carries a 64-bit value and then the number
// of the register it goes to.
constexpr u64 GIF_AD_REGS = 0xE;
constexpr u64 GIF_VERTEX_REGS = 0x512;   // ST, RGBAQ, XYZ2
// The plain New ring kernel writes its columns in chunks of at most this many.
constexpr int CHUNK_COLUMNS = 40;

// State that outlives a call: MakeDistParam fills dist_param for new_sample, and wide is read by
// PlainLine::Work for each line.
struct SonicWork {
    DistParam dist_param;
    bool wide;   // the plain New rings' lines eight columns at a time (AVX2)
};
SonicWork sonicWork;

// Into [0, 2π). Values no loop could bring back are reduced first; a value
// that is not finite gives 0.
float wrap(float x) {
    // Infinity would keep the loops below from ending, and NaN would fall through both of them
    // into the table lookup.
    if (!std::isfinite(x)) return 0.0f;
    // fmod keeps the sign of x, so the result may still be negative and the loops stay necessary.
    // Up to the limit they take about ten thousand steps at worst.
    if (std::fabs(x) > 65536.0f) x = std::fmod(x, EFCT_SHELL_TWO_PI);
    while (x < 0.0f) x += EFCT_SHELL_TWO_PI;
    while (x >= EFCT_SHELL_TWO_PI) x -= EFCT_SHELL_TWO_PI;
    // The adding loop has to come first. A tiny negative such as -1e-9 plus 2π rounds to 2π
    // itself, and the subtracting loop then brings it to 0, keeping the upper bound exclusive.
    return x;
}

// The model point (x, y, z, 1) through m, all four components.
zuFVec apply(const zuMat& m, const zuFVec& p) { return EfctShellApply(m, p.x, p.y, p.z); }

// ---- writing ------------------------------------------------------------------

// An A+D group of the old ring forms: its own cnt tag and GIF tag.
struct Group {
    // The tag is open exactly as long as the object lives, so scope decides where a group ends.
    // Copying is deleted because a second destructor would close the same tag again.
    explicit Group(EfctGifPacket* p) : pk(p) { EfctPacketOpenGifTag2(pk); }
    ~Group() { EfctSPadPacketCloseGifTag(pk); }
    Group(const Group&) = delete;
    Group& operator=(const Group&) = delete;
    void operator()(u32 reg, u64 value) { ad(&pk->packet, reg, value); }
    EfctGifPacket* pk;
};
// The group closes on return, so this must not be called while another Group on the same packet is
// still alive.
void one_write_group(EfctGifPacket* pk, u32 reg, u64 value) {
    Group g(pk);
    g(reg, value);
}

// A cnt block of qwc quadwords through VIF DIRECT, its GIF tag next.
void put_block_tags(u_int*& at, u32 qwc, u64 giftag, u64 regs) {
    // qwc counts the GIF tag and its data but not the quadword of the DIRECT tag itself. Callers
    // therefore reserve qwc + 1 quadwords: two A+D writes need qwc 3 and a reserve of 4.
    EfctKernelPutDirectTag(at, qwc);
    EfctKernelPutU64s(at, giftag, regs);
}
// A PACKED block without a PRIM of its own, so the strip in progress continues. qwc has to equal
// nloop * nreg + 1, as in 2 vertices of 3 registers giving 7.
void block_head(u_int*& at, u32 qwc, u32 nloop, u32 nreg, u64 regs) {
    put_block_tags(at, qwc, nloop | GIF_EOP | u64{nreg} << 60, regs);
}

}  // namespace

// ---- row strips shared by the shell, sphere and plate kernels -------------------

float EfctShellSin(float rad) { return static_cast<float>(zuSin(EfctKernelTableAngle(rad))) * (1.0f / 16384.0f); }
// The table yields integers in which 16384 stands for 1.0. The result is thus quantised in both
// angle and value, and equal table angles give bit-equal results, which keeps shared edges closed.
float EfctShellCos(float rad) { return static_cast<float>(zuCos(EfctKernelTableAngle(rad))) * (1.0f / 16384.0f); }

// Any non-zero tex turns texturing on; the other primitive settings are the same for all strips
// drawn here.
u64 EfctShellPrim(int tex) { return GsPrimValue(GS_PRIM_TRISTRIP, true, tex != 0, false, true); }

// The CLAMP register takes both U bounds before both V bounds while crop keeps its minimum pair in
// x, y and its maximum pair in z, w, hence the order x, z, y, w.
u64 EfctShellClamp(int uMode, int vMode, const zuSVec& crop) {
    return GsClampValue(static_cast<u32>(uMode), static_cast<u32>(vMode), static_cast<u32>(crop.x),
                        static_cast<u32>(crop.z), static_cast<u32>(crop.y), static_cast<u32>(crop.w));
}

float EfctShellWrapGamma(float gamma) {
    if (gamma > EFCT_SHELL_TWO_PI) return gamma - EFCT_SHELL_TWO_PI;
    if (gamma < 0.0f) return gamma + EFCT_SHELL_TWO_PI;
    return gamma;
}

// Points are row vectors: the matrix rows 0 to 2 are the images of the axes and row 3 is the
// translation. Every product in this code relies on that layout.
zuFVec EfctShellApply(const zuMat& m, float x, float y, float z) {
    return zuFVec{x * m.m[0][0] + y * m.m[1][0] + z * m.m[2][0] + m.m[3][0],
                  x * m.m[0][1] + y * m.m[1][1] + z * m.m[2][1] + m.m[3][1],
                  x * m.m[0][2] + y * m.m[1][2] + z * m.m[2][2] + m.m[3][2],
                  x * m.m[0][3] + y * m.m[1][3] + z * m.m[2][3] + m.m[3][3]};
}

// With row vectors the result applies a first and b second. It is built in a local, so out may be
// the same matrix as a or b.
void EfctShellMul(zuMat* out, const zuMat& a, const zuMat& b) {
    zuMat r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
}

// Start of the A+D strip writer; EfctShellADRow and EfctShellADColumn follow. The view-screen
// matrix is kept by pointer and read again for each column, so it must stay in place until the
// last one, whereas the guard matrix is worked out once here.
void EfctShellADBegin(EfctShellAD* w, EfctGifPacket* pk) {
    w->pk = pk;
    EfctKernelGuardMatrix(&w->guard, zuGetViewClipMatrix());
    w->vs = zuGetViewScreenMatrix();
    zu_gte = *w->vs;
    w->clip.Reset(0);
}

// Writing PRIM makes the GS forget its queued vertices and begin a new strip. The clip history is
// reset with it, so corners of the row before have no say in this one.
void EfctShellADRow(EfctShellAD* w, int tex) {
    ad(&w->pk->packet, GS_PRIM, EfctShellPrim(tex));
    w->clip.Reset(0);
}

// Takes v1 and v2 already in view space. Both flags go in before the test, so the last four
// entries are this column and the one before it, the corners of one quad.
void EfctShellADColumn(EfctShellAD* w, const EfctShellColumn& c) {
    w->clip.Push(EfctKernelOutside(&w->guard, &c.v1));
    w->clip.Push(EfctKernelOutside(&w->guard, &c.v2));
    // XYZ3 queues a vertex without the drawing kick. Both vertices of the column use it, because
    // each would otherwise complete one of the quad's two triangles.
    const u32 xyz = w->clip.AnyOut(4) ? GS_XYZ3 : GS_XYZ2;
    // EfctKernelProject gets no matrix argument; the view-screen matrix has to be in zu_gte when
    // it runs.
    zu_gte = *w->vs;
    const EfctKernelVertex p1 = EfctKernelProject(c.v1), p2 = EfctKernelProject(c.v2);
    // The GS divides S and T by the interpolated Q at each pixel, so they are sent multiplied by
    // the vertex's own q. The Q written with RGBAQ has to be that same value.
    ad(&w->pk->packet, GS_ST, GsStValue(c.s * p1.q, c.t1 * p1.q));
    ad(&w->pk->packet, GS_RGBAQ, GsRgbaqPacked(c.c1, p1.q));
    ad(&w->pk->packet, xyz, EfctKernelXyz(p1));
    ad(&w->pk->packet, GS_ST, GsStValue(c.s * p2.q, c.t2 * p2.q));
    ad(&w->pk->packet, GS_RGBAQ, GsRgbaqPacked(c.c2, p2.q));
    ad(&w->pk->packet, xyz, EfctKernelXyz(p2));
}

// Start of the PACKED strip writer. The batch must be loaded before its pointer is taken. Column
// and row counts of 0 make EfctShellPackedColumn do nothing until EfctShellPackedRow has been
// called.
void EfctShellPackedBegin(EfctShellPacked* w, EfctGifPacket* pk) {
    EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), EfctClipMat24());
    w->pk = pk;
    w->b = EfctVuBatchCurrent();
    w->clip.Reset(0);
    w->spad = SprPkWorkPointer()->pk == &pk->packet;
    w->col = w->cols = w->chunk = 0;
    w->at = nullptr;
}

// Sets the model-view for the columns that follow and needs the batch from EfctShellPackedBegin.
// It works on a copy of axes, which the caller can reuse for another position.
void EfctShellPackedFrame(EfctShellPacked* w, const zuMat& axes, const zuFVec& pos) {
    zuMat local = axes;
    // The axes are directions. Anything left in their w would mix the view matrix's translation
    // row into them during the product.
    for (int r = 0; r < 3; r++) local.m[r][3] = 0.0f;
    place(&local, pos);
    EfctShellMul(&w->lv, local, w->b->wv);
    // A point's w is then its view depth, which the projection divides by.
    for (int r = 0; r < 4; r++) w->lv.m[r][3] = w->lv.m[r][2];
}

void EfctShellPackedHeader(EfctShellPacked* w, bool pre, u64 prim, u64 clamp, u64 tex0) {
    // Whatever the caller left stays below the flush threshold, so the header
    // and a row block after it never pass the half.
    if (w->spad) SprPkFlush();
    // Four quadwords: the DIRECT tag, the GIF tag and two A+D writes. With no room the header is
    // dropped and the registers keep their earlier values.
    u_int* at = EfctKernelReserve(&w->pk->packet, 4);
    if (!at) return;
    // With pre set, PRIM travels in this tag and starts the strip here, ahead of the first row
    // block.
    put_block_tags(at, 3, 2 | GIF_EOP | (pre ? GIF_PRE | prim << 47 : 0) | 1ull << 60, GIF_AD_REGS);
    EfctKernelPutU64s(at, clamp, GS_CLAMP_1);
    EfctKernelPutU64s(at, tex0, GS_TEX0_1);
}

// Only records the row; the first block opens with the first column. The clip history is not
// reset, so the previous row's last column can take the kick from this row's first one. In a
// freshly started strip that costs nothing, as two vertices make no triangle yet.
void EfctShellPackedRow(EfctShellPacked* w, int cols, int chunk, bool flushAll, bool pre, u64 prim) {
    w->cols = cols;
    // EfctShellPackedColumn takes the column number modulo chunk, so 0 or a negative value is
    // raised to 1.
    w->chunk = chunk > 0 ? chunk : 1;
    w->col = 0;
    w->flushAll = flushAll;
    w->pre = pre;
    w->prim = prim;
    w->at = nullptr;
}

namespace {

// The next block of the row: PRIM only in the row's first, so the strip runs
// on across the blocks.
void open_block(EfctShellPacked* w) {
    // The flush comes before the reserve because the columns are written through w->at after this
    // returns.
    if (w->flushAll && w->spad) SprPkFlushAll();
    // The last block is cut to what is left: 50 columns in chunks of 20 give blocks of 20, 20 and
    // 10.
    const int n = std::min(w->chunk, w->cols - w->col);
    w->at = EfctKernelReserve(&w->pk->packet, EfctShellBlockQwc(n));
    if (!w->at) return;
    const bool pre = w->pre && w->col == 0;
    // Two vertices per column and three registers per vertex: 20 columns give a loop count of 40
    // and 6 * 20 + 1 = 121 quadwords after the DIRECT tag.
    const u64 giftag = static_cast<u64>(2 * n) | GIF_EOP | (pre ? GIF_PRE | w->prim << 47 : 0) | 3ull << 60;
    put_block_tags(w->at, static_cast<u32>(6 * n + 1), giftag, GIF_VERTEX_REGS);
}

// A vertex as the PACKED block takes it: STQ, RGBA and XYZ2, the last word
// all ones for no kick.
struct Vertex {
    float stq[4];
    u32 rgba[4];
    u32 xyz[4];
};
// The block sizes and the cursor step in put_vertex both count on exactly three quadwords per
// vertex.
static_assert(sizeof(Vertex) == 48);

// Puts a vertex at the block's cursor; returns it, or null when the packet
// had no room for the block.
Vertex* put_vertex(EfctShellPacked* w, const zuFVec& p, float s, float t, u32 rgba) {
    const zuMat24& vs = w->b->vs24;
    const zuFVec v = EfctShellApply(w->lv, p.x, p.y, p.z);
    w->clip.Push(EfctKernelOutside24(w->b->c24, v));
    // The clip flag above is recorded even when the block got no room, so the history stays in
    // step with the columns.
    if (!w->at) return nullptr;
    const float q = 1.0f / v.w;
    // Screen positions are 12.4 fixed point, hence the factor of 16: pixel 2048.5 becomes 32776.
    // The mask further down keeps the 16 bits the register has for it.
    const int x = EfctKernelFtoi((vs.d[0][0] * v.x * q + vs.d[1][0]) * 16.0f);
    const int y = EfctKernelFtoi((vs.d[0][1] * v.y * q + vs.d[1][1]) * 16.0f);
    const Vertex vx = {{s * q, t * q, q, 0.0f},
                       {rgba & 0xFF, (rgba >> 8) & 0xFF, (rgba >> 16) & 0xFF, rgba >> 24},
                       {static_cast<u32>(x) & 0xFFFF, static_cast<u32>(y) & 0xFFFF,
                        EfctKernelFtou(vs.d[0][2] * q + vs.d[1][2]), 0}};
    // Gives back the vertex's place in the packet, so the caller can still change its last word
    // once the second vertex has been tested.
    auto* at = reinterpret_cast<Vertex*>(w->at);
    std::memcpy(static_cast<void*>(at), &vx, sizeof(vx));
    w->at += sizeof(Vertex) / sizeof(u_int);
    return at;
}

}  // namespace

void EfctShellPackedColumn(EfctShellPacked* w, const zuFVec& p1, const zuFVec& p2, float s, float t1, float t2,
                           u32 c1, u32 c2) {
    // Columns beyond the count given to EfctShellPackedRow are ignored, since the block's tag has
    // already promised a fixed number of vertices.
    if (w->col >= w->cols) return;
    // Opens a block at columns 0, chunk, 2 * chunk and so on. This must precede the increment, as
    // open_block works out the remaining columns from w->col.
    if (w->col % w->chunk == 0) open_block(w);
    w->col++;
    Vertex* v1 = put_vertex(w, p1, s, t1, c1);
    Vertex* v2 = put_vertex(w, p2, s, t2, c2);
    // The verdict on the quad needs both of the column's flags, so the words are patched after
    // both vertices are written. If the block had no room, both pointers are null and there is
    // nothing to patch.
    if (v1 && v2 && w->clip.AnyOut(4)) v1->xyz[3] = v2->xyz[3] = 0xFFFFFFFFu;
}

namespace {

// ---- the ring model -----------------------------------------------------------

// What every ring kernel is given, its own arrays aside.
struct RingArgs {
    // The arrays are borrowed from the caller and indexed by ring number. The shapes keep a
    // reference to this struct, so it has to outlive them.
    const zuFVec* pos;
    // divideSheeta may be null for full circles. Otherwise it gives each ring's arc in degrees.
    const float *upperR, *lowerR, *upperH, *lowerH, *sSheeta, *divideSheeta;
    const zuFVec* st;     // null for the screen-sampling forms
    const zuSVec* crop;
    const u32* rgba;
    u32 nums;
    // Segment counts, not vertex counts: a row has w + 1 columns, the last one closing it. Drivers
    // skip a ring's geometry when either is below 1.
    int w, h;
    // One TEX0 value per ring, except with Header::Capture, where entry 0 serves all of them.
    const u64* tex;
    int texFlg, topFade, bottomFade, sideFade, uMode, vMode;
};

// Which registers a ring's header writes. The New forms follow the order in the name; the old form
// writes TEX0 first for both TexClamp and ClampTex. Capture writes TEX0 alone and leaves CLAMP as
// it was.
enum class Header { TexClamp, ClampTex, Capture };

// One column of a row: the first and second vertex in model space, their
// texture (S, T) or, for the screen-sampling forms, the model points whose
// screen places they take their texture from.
struct RingColumn {
    zuFVec a, b;
    float sa, ta, sb, tb;
    zuFVec ca, cb;
};

// s and c are the angle's sine and cosine. Angle 0 lies on +z and a quarter turn on +x: radius 2
// and height 5 with s = 1, c = 0 give (2, 5, 0).
zuFVec ring_point(float r, float h, float s, float c) { return zuFVec{r * s, h, r * c, 1.0f}; }

// The grid of one ring from its lower edge: row and column steps, the
// current lower line, the column's angle and S.
struct RingGrid {
    // Needs w and h of at least 1, which the drivers check first. Heights 2 to 10 over 4 rows give
    // dH = 2.
    void Begin(const RingArgs& a, u32 no) {
        const float invH = 1.0f / static_cast<float>(a.h);
        const float invW = 1.0f / static_cast<float>(a.w);
        dH = (a.upperH[no] - a.lowerH[no]) * invH;
        dR = (a.upperR[no] - a.lowerR[no]) * invH;
        dTh = EFCT_SHELL_TWO_PI * invW;
        // The screen-sampling forms pass no st; zeros keep the steps below defined, and the
        // distorting shapes do not use them.
        const zuFVec st = a.st ? a.st[no] : zuFVec{};
        // st.y is T on the lower edge and st.w on the upper one; st.x and st.z are S at the first
        // and the closing column.
        dT = (st.w - st.y) * invH;
        dS = (st.z - st.x) * invW;
        s0 = st.x;
        s1 = st.z;
        divided = a.divideSheeta != nullptr;
        if (divided) {
            // A 90 degree arc over 8 columns steps by a quarter of 2π/8, about 0.196.
            dTh = dTh * a.divideSheeta[no] * F_INV_360;
            // The height step shrinks by the same fraction while the radius step does not: a 90
            // degree ring climbs a quarter of upperH - lowerH but still reaches upperR.
            dH = dH * a.divideSheeta[no] * F_INV_360;
        }
        r = a.lowerR[no];
        h = a.lowerH[no];
        t = st.y;
        w = a.w;
        start = a.sSheeta[no];
    }
    // The closing column's angle from a start angle.
    float Closing(float from) const { return divided ? from + static_cast<float>(w) * dTh : from; }
    // Accumulates instead of multiplying, so it has to run exactly once after each row.
    void NextRow() {
        r += dR;
        h += dH;
        t += dT;
    }
    float dH, dR, dT, dTh, dS, s0, s1;
    float r, h, t, start;
    int w;
    bool divided;
};

// The undistorted ring, walked from its lower edge up. A driver calls Begin per ring, Row per row,
// Column for j from 0 to w in order, and then EndRow.
struct PlainShape {
    static constexpr bool distorts = false;
    // Every row walks the same angles: the first row's table values are kept
    // for this many columns.
    static constexpr int KEPT = 64;
    const RingArgs& a;
    RingGrid g;
    float th = 0, s = 0;
    int row = 0;
    float keptSin[KEPT] = {}, keptCos[KEPT] = {};
    void Begin(u32 no) { g.Begin(a, no); }
    void Row(int i) {
        row = i;
        th = g.start;
        s = g.s0;
    }
    // Angle and S advance at the end of each call, so columns must be asked for in ascending order
    // with none left out.
    void Column(int j, RingColumn* c) {
        // The closing column takes its angle and S from the grid, not from the running sums. On a
        // full circle the start angle gives the very same table values as column 0, where rounding
        // in the sums could leave a gap.
        if (j == g.w) {
            th = g.Closing(g.start);
            s = g.s1;
        }
        float sn, cs;
        // Row 0 fills the kept tables and later rows read them. A new ring overwrites them in its
        // own row 0, so nothing needs clearing between rings. Columns from 64 on are looked up in
        // every row.
        if (row > 0 && j < KEPT) {
            sn = keptSin[j];
            cs = keptCos[j];
        } else {
            sn = EfctShellSin(th);
            cs = EfctShellCos(th);
            if (j < KEPT) {
                keptSin[j] = sn;
                keptCos[j] = cs;
            }
        }
        c->a = ring_point(g.r, g.h, sn, cs);
        c->b = ring_point(g.r + g.dR, g.h + g.dH, sn, cs);
        c->sa = c->sb = s;
        c->ta = g.t;
        c->tb = g.t + g.dT;
        th += g.dTh;
        s += g.dS;
    }
    void EndRow() { g.NextRow(); }
};

// Rows from the upper edge down; line k of column j at the upper edge plus
// k steps scaled by the column's rate.
struct WaveShape {
    // Two sine ripples around the ring stretch each column's distance from the upper edge. Used
    // with the same call order as PlainShape.
    static constexpr bool distorts = false;
    const RingArgs& a;
    const float *dW1, *dW2;
    float rate1, rate2;
    int cycle1, cycle2;
    RingGrid g;
    float r0 = 0, h0 = 0, c1 = 0, c2 = 0, ph1 = 0, ph2 = 0, th = 0, s = 0;
    int row = 0;
    void Begin(u32 no) {
        // The grid supplies the angle and S steps; the radius, height and T steps it computed are
        // replaced below, because this shape walks downwards.
        g.Begin(a, no);
        const float invH = 1.0f / static_cast<float>(a.h);
        const float invW = 1.0f / static_cast<float>(a.w);
        r0 = a.upperR[no];
        h0 = a.upperH[no];
        g.dR = (a.lowerR[no] - a.upperR[no]) * invH;
        g.dH = (a.lowerH[no] - a.upperH[no]) * invH;
        // dH has just been computed afresh, so the arc fraction must be applied to it again.
        if (g.divided) g.dH = g.dH * a.divideSheeta[no] * F_INV_360;
        // Unlike the grid, this reads st without a null check, so a wave ring has to be given one.
        const zuFVec st = a.st[no];
        g.t = st.w;
        g.dT = (st.y - st.w) * invH;
        // The cycle count is cut to its low 8 bits and gives whole waves per turn: 3 cycles over
        // 12 columns step by π/2, which makes 3 full waves around the ring.
        c1 = static_cast<float>(cycle1 & 0xFF) * EFCT_SHELL_TWO_PI * invW;
        c2 = static_cast<float>(cycle2 & 0xFF) * EFCT_SHELL_TWO_PI * invW;
        ph1 = dW1[no];
        ph2 = dW2[no];
    }
    void Row(int i) {
        row = i;
        th = g.start;
        s = g.s0;
    }
    void Column(int j, RingColumn* c) {
        if (j == g.w) {
            th = g.Closing(g.start);
            s = g.s1;
        }
        // The closing column repeats column 0's phases.
        const float jf = static_cast<float>(j % g.w);
        // With rate1 at 0.5, rate2 at 0 and the first sine at 1, the rate is 1.5 and the column
        // runs half again as far from the upper edge.
        const float rate = 1.0f + rate1 * EfctShellSin(wrap(ph1 + jf * c1)) + rate2 * EfctShellSin(wrap(ph2 + jf * c2));
        const float sn = EfctShellSin(th), cs = EfctShellCos(th);
        // Positions are multiplied out from the upper edge, as each column has its own rate. For
        // row 0 the factor k0 is 0, which pins the upper edge whatever the ripple does.
        const float k0 = static_cast<float>(row), k1 = static_cast<float>(row + 1);
        c->a = ring_point(r0 + k0 * g.dR * rate, h0 + k0 * g.dH * rate, sn, cs);
        c->b = ring_point(r0 + k1 * g.dR * rate, h0 + k1 * g.dH * rate, sn, cs);
        c->sa = c->sb = s;
        c->ta = g.t;
        c->tb = g.t + g.dT;
        th += g.dTh;
        s += g.dS;
    }
    // Only T moves on; the positions come from the row number and the fixed r0 and h0.
    void EndRow() { g.t += g.dT; }
};

// The copy is pushed from the axis by the scale rate and rippled around the
// ring; the ring itself starts at angle 0 and sSheeta turns the ripple.
struct ScaleShape {
    // Draws a plain ring but takes its texture from the screen position of a scaled and rippled
    // copy. Scale, ripple strength and ripple period run linearly from the lower to the upper
    // edge.
    static constexpr bool distorts = true;
    const RingArgs& a;
    float topScale, bottomScale, topWave, bottomWave;
    int topFreq, bottomFreq;
    RingGrid g;
    float dScale = 0, dWave = 0, dFreq = 0, f0 = 0;
    float d1 = 0, d2 = 0, a1 = 0, a2 = 0, phi1 = 0, phi2 = 0, th = 0, psi1 = 0, psi2 = 0;
    void Begin(u32 no) {
        g.Begin(a, no);
        const float fh = static_cast<float>(a.h);
        dScale = (topScale - bottomScale) / fh;
        dWave = (topWave - bottomWave) / fh;
        // Both periods are cut to their low 8 bits before the difference is taken, so the
        // interpolated period stays between two values of 0 to 255.
        dFreq = static_cast<float>((topFreq & 0xFF) - (bottomFreq & 0xFF)) / fh;
        f0 = static_cast<float>(bottomFreq & 0xFF);
    }
    // Turns a period counted in columns into a phase step per column: 8 columns give about 0.785
    // radians. The cut-off avoids dividing by zero.
    static float step_of(float period) { return std::fabs(period) < MIN_PERIOD ? 0.0f : EFCT_SHELL_TWO_PI / period; }
    // Works out both lines of row i, 1 for the lower and 2 for the upper. With periods 8 at the
    // bottom and 16 at the top over 4 rows, row 0 uses 8 and 10. Row i + 1 finds its lower line by
    // the same formula as this row's upper one, so the copies join.
    void Row(int i) {
        const float fi = static_cast<float>(i);
        d1 = bottomScale + fi * dScale;
        d2 = bottomScale + (fi + 1.0f) * dScale;
        a1 = bottomWave + fi * dWave;
        a2 = bottomWave + (fi + 1.0f) * dWave;
        const float fA = f0 + fi * dFreq;
        phi1 = step_of(fA);
        phi2 = step_of(fA + dFreq);
        th = 0.0f;
        psi1 = psi2 = g.start;
    }
    void Column(int j, RingColumn* c) {
        // The closing column goes back to column 0's ripple phases. A period that does not divide
        // the column count would otherwise leave a jump in the sampled texture at the seam.
        if (j == g.w) {
            th = g.divided ? wrap(static_cast<float>(g.w) * g.dTh) : 0.0f;
            psi1 = psi2 = wrap(g.start);
        }
        const float sn = EfctShellSin(th), cs = EfctShellCos(th);
        const float rU = g.r + g.dR, hU = g.h + g.dH;
        c->a = ring_point(g.r, g.h, sn, cs);
        c->b = ring_point(rU, hU, sn, cs);
        const float w1 = 1.0f + a1 * EfctShellSin(psi1), w2 = 1.0f + a2 * EfctShellSin(psi2);
        // The ripple acts on radius and height, the scale rate on the radius alone: radius 10 and
        // height 4 with d1 = 1.2 and w1 = 1.1 give radius 13.2 and height 4.4.
        c->ca = zuFVec{g.r * d1 * w1 * sn, g.h * w1, g.r * d1 * w1 * cs, 1.0f};
        c->cb = zuFVec{rU * d2 * w2 * sn, hU * w2, rU * d2 * w2 * cs, 1.0f};
        th = wrap(th + g.dTh);
        psi1 = wrap(psi1 + phi1);
        psi2 = wrap(psi2 + phi2);
    }
    void EndRow() { g.NextRow(); }
};

// The copy is the vertex turned about the axis, by tw on the row's lower
// line and tw + dTw on its upper one.
struct TwistShape {
    // Draws a plain ring whose texture comes from the screen position of the same ring turned
    // about its axis, by an angle that changes from edge to edge.
    static constexpr bool distorts = true;
    const RingArgs& a;
    const float *topTwist, *bottomTwist;
    RingGrid g;
    float tw = 0, dTw = 0, th = 0;
    void Begin(u32 no) {
        g.Begin(a, no);
        tw = bottomTwist[no];
        // Twists from 0 at the bottom to 1 radian at the top over 4 rows add 0.25 per row.
        dTw = (topTwist[no] - bottomTwist[no]) / static_cast<float>(a.h);
    }
    void Row(int) { th = g.start; }
    void Column(int j, RingColumn* c) {
        if (j == g.w) th = wrap(g.Closing(g.start));
        const float rU = g.r + g.dR, hU = g.h + g.dH;
        const float sn = EfctShellSin(th), cs = EfctShellCos(th);
        c->a = ring_point(g.r, g.h, sn, cs);
        c->b = ring_point(rU, hU, sn, cs);
        // The upper line looks ahead by dTw, the amount EndRow then adds to tw, so this row's
        // upper copy and the next row's lower copy use the same twist.
        const float t1 = wrap(th + tw), t2 = wrap(th + tw + dTw);
        c->ca = ring_point(g.r, g.h, EfctShellSin(t1), EfctShellCos(t1));
        c->cb = ring_point(rU, hU, EfctShellSin(t2), EfctShellCos(t2));
        th = wrap(th + g.dTh);
    }
    // The grid and the twist have to advance together; tw belongs to the line the grid stands on.
    void EndRow() {
        g.NextRow();
        tw += dTw;
    }
};

// The two vertex colours of row i, and whether the side fade clears column j.
u32 row_colour(const RingArgs& a, u32 no, bool first, int i) {
    // first selects the line on which the row starts. bottomFade clears that line in row 0 and
    // topFade the other line in row h - 1, so with a single row both edges can fade at once.
    const bool clear = first ? (a.bottomFade && i == 0) : (a.topFade && i == a.h - 1);
    return EfctShellFade(a.rgba[no], clear);
}

// ---- old form: A+D groups, full matrices --------------------------------------

template <class Shape>
EfctGifPacket* old_rings(EfctGifPacket* pk, const char* kernel, zuFVec* const* normal, const RingArgs& a,
                         Header header, Shape& shape) {
    // Runs any shape through the A+D path. The Shape template decides at compile time whether
    // texture coordinates come from the column itself or from the screen.
    const zuMat* vc = zuGetViewClipMatrix();
    zuMat *wv, *mv;
    // On success two matrices are held on the scratchpad until the two pops at the end, so no
    // return may be added in between. On failure the packet is left as it was.
    if (!push_view_blocks(kernel, &wv, &mv)) return pk;
    const zuMat* vs = zuGetViewScreenMatrix();
    one_write_group(pk, GS_TEX1_1, TEX1_VALUE);
    zuMat guard;
    EfctKernelGuardMatrix(&guard, vc);
    EfctClipHistory hist;
    for (u32 no = 0; no < a.nums; no++) {
        {
            // The braces end this group before the ring's PRIM and vertex groups open theirs.
            Group g(pk);
            g(GS_TEX0_1, a.tex[header == Header::Capture ? 0 : no]);
            if (header != Header::Capture) g(GS_CLAMP_1, EfctShellClamp(a.uMode, a.vMode, a.crop[no]));
        }
        // A ring without segments still has its texture registers written, just no geometry.
        if (a.w < 1 || a.h < 1) continue;
        zuMat frame = zu_unit_matrix;
        EfctNormalToMatrix(normal[no], &frame);
        place(&frame, a.pos[no]);
        // Model to world to view: the ring's frame is applied first, then the world-view matrix
        // pushed above.
        EfctShellMul(mv, frame, *wv);
        shape.Begin(no);
        for (int i = 0; i < a.h; i++) {
            const u32 colA = row_colour(a, no, true, i), colB = row_colour(a, no, false, i);
            // Each row is a strip of its own; the PRIM write and the history reset belong
            // together.
            one_write_group(pk, GS_PRIM, EfctShellPrim(a.texFlg));
            hist.Reset();
            shape.Row(i);
            for (int j = 0; j <= a.w; j++) {
                RingColumn c;
                shape.Column(j, &c);
                const zuFVec va = apply(*mv, c.a), vb = apply(*mv, c.b);
                hist.Push(EfctKernelOutside(&guard, &va));
                hist.Push(EfctKernelOutside(&guard, &vb));
                const u32 reg = hist.AnyOut(4) ? GS_XYZ3 : GS_XYZ2;
                zu_gte = *vs;
                const EfctKernelVertex pa = EfctKernelProject(va), pb = EfctKernelProject(vb);
                // The copy's points go through the same model-view as the vertices and then to a
                // screen lookup. Its result replaces the column's S and T, which the distorting
                // shapes leave unset.
                if constexpr (Shape::distorts) {
                    zuFVec sta = {}, stb = {};
                    zuFVec qa = apply(*mv, c.ca), qb = apply(*mv, c.cb);
                    // The lookup is given plain view-space positions with w at 1.
                    qa.w = qb.w = 1.0f;
                    EfctGetDispSTFromPos(&sta, &qa);
                    EfctGetDispSTFromPos(&stb, &qb);
                    c.sa = sta.x;
                    c.ta = sta.y;
                    c.sb = stb.x;
                    c.tb = stb.y;
                }
                // One group per column, closed at the end of the loop body. The texture
                // coordinates are multiplied by the q of the drawn vertex, not of the sampled
                // copy, since the GS divides by the Q sent with it.
                Group g(pk);
                g(GS_ST, GsStValue(c.sa * pa.q, c.ta * pa.q));
                g(GS_RGBAQ, GsRgbaqPacked(colA, pa.q));
                g(reg, EfctKernelXyz(pa));
                g(GS_ST, GsStValue(c.sb * pb.q, c.tb * pb.q));
                g(GS_RGBAQ, GsRgbaqPacked(colB, pb.q));
                g(reg, EfctKernelXyz(pb));
            }
            shape.EndRow();
        }
    }
    // Gives back the two matrices from push_view_blocks.
    EfctPopSPad();
    EfctPopSPad();
    return pk;
}

// ---- New form: PACKED blocks, the batch transforms ----------------------------

// A view-space vertex of the New form (w equal to its depth) on screen.
struct NewVertex {
    // Position stays in float pixels here, since new_sample needs it unrounded; new_vertex
    // converts it to fixed point.
    float x, y, q;   // screen position in pixels, 1/w
    u32 z;
};
// The view-screen matrix is reduced to a scale in row 0 and an offset in row 1: scale 500, offset
// 2048, x = 2 and depth 4 give 2048 + 500 * 2 / 4 = 2298.
NewVertex new_project(const zuMat24& vs, const zuFVec& v) {
    const float q = 1.0f / v.w;
    return NewVertex{vs.d[1][0] + vs.d[0][0] * v.x * q, vs.d[1][1] + vs.d[0][1] * v.y * q, q,
                     EfctKernelFtou(vs.d[1][2] + vs.d[0][2] * q)};
}

// S and T of the captured screen at a screen position: no lower clamp.
void new_sample(const NewVertex& p, float* s, float* t) {
    // Relies on MakeDistParam having run. With an origin of 1728 and a width of 640, pixel 2048
    // gives 0.5, which is then scaled to the part of the texture the capture covers. Places left
    // of or above the origin come out negative.
    const DistParam& d = sonicWork.dist_param;
    *s = std::min((p.x - d.xy0.x) * d.whinv.x, 1.0f) * d.drate.x;
    *t = std::min((p.y - d.xy0.y) * d.whinv.y, 1.0f) * d.drate.y;
}

// The three vertex quadwords: STQ, colour (R, G, B in the low byte of the
// first three words), XYZ; returns where the XYZ's last word is.
u_int* new_vertex(u_int*& at, const NewVertex& p, float s, float t, u32 rgba, u32 alpha) {
    // Raw float bits: PACKED ST takes S, T and Q as the first three words, and that Q is used with
    // the colour that follows.
    EfctKernelPutWords(at, std::bit_cast<u32>(s * p.q), std::bit_cast<u32>(t * p.q), std::bit_cast<u32>(p.q), 0);
    EfctKernelPutWords(at, rgba, rgba >> 8, rgba >> 16, alpha);
    EfctKernelPutWords(at, static_cast<u32>(EfctKernelFtoi(p.x * 16.0f)) & 0xFFFFu,
          static_cast<u32>(EfctKernelFtoi(p.y * 16.0f)) & 0xFFFFu, p.z, 0);
    // The cursor already stands behind the vertex, so the word before it is the XYZ quadword's
    // last. Filling it with ones sets the bit that suppresses the drawing kick.
    return at - 1;
}

// The batch a New form reads, the packet opened for its whole blocks (no
// tag of the caller's may stay open over them) and whether it is the open
// scratchpad one; null, the packet untouched, with no rings or no batch.
const EfctVuBatch* new_begin(sceVif1Packet* vp, const RingArgs& a, bool* spad) {
    if (a.nums == 0) return nullptr;
    const EfctVuBatch* batch = EfctVuBatchCurrent();
    if (!batch) return nullptr;
    // Closes whatever tag the caller left open, then pads with zero words to a 16-byte boundary,
    // because the blocks that follow are built from whole quadwords.
    sceVif1PkTerminate(vp);
    while (reinterpret_cast<uintptr_t>(vp->pCurrent) & 15) *vp->pCurrent++ = 0;
    const SprPkWork* spr = SprPkWorkPointer();
    *spad = !vp->pEnd && spr && spr->pk == vp;
    return batch;
}

// Ring no's header block; false when the packet is full.
bool new_ring_header(sceVif1Packet* vp, const RingArgs& a, u32 no, Header header) {
    // The sampling forms share the single captured texture, so one A+D write is enough: 3
    // quadwords in place of 4.
    if (header == Header::Capture) {
        u_int* at = EfctKernelReserve(vp, 3);
        if (!at) return false;
        block_head(at, 2, 1, 1, GIF_AD_REGS);
        EfctKernelPutU64s(at, a.tex[0], GS_TEX0_1);
        return true;
    }
    u_int* at = EfctKernelReserve(vp, 4);
    if (!at) return false;
    block_head(at, 3, 2, 1, GIF_AD_REGS);
    const u64 clamp = EfctShellClamp(a.uMode, a.vMode, a.crop[no]);
    // Exactly one of the two CLAMP writes runs, before or after TEX0, so the block has two
    // registers either way.
    if (header == Header::ClampTex) EfctKernelPutU64s(at, clamp, GS_CLAMP_1);
    EfctKernelPutU64s(at, a.tex[no], GS_TEX0_1);
    if (header == Header::TexClamp) EfctKernelPutU64s(at, clamp, GS_CLAMP_1);
    return true;
}

// The model-view of ring no with its w column equal to its z one.
void new_ring_view(zuMat* mv, const zuMat* mats, const RingArgs& a, u32 no, const EfctVuBatch& batch) {
    zuMat frame = mats[no];
    place(&frame, a.pos[no]);
    // Uses the world-view matrix stored in the batch, so the batch has to match the view for which
    // the packet is being built.
    EfctShellMul(mv, frame, batch.wv);
    for (int r = 0; r < 4; r++) mv->m[r][3] = mv->m[r][2];
}

// A row's PRIM block; false when the packet is full.
bool new_row_prim(sceVif1Packet* vp, const RingArgs& a) {
    // Three quadwords: DIRECT tag, GIF tag and the PRIM write. It ends the previous row's strip,
    // which would otherwise run on into this one.
    u_int* at = EfctKernelReserve(vp, 3);
    if (!at) return false;
    block_head(at, 2, 1, 1, GIF_AD_REGS);
    EfctKernelPutU64s(at, EfctShellPrim(a.texFlg), GS_PRIM);
    return true;
}

// The column-by-column New forms (wave and screen-sampling).
template <class Shape>
EfctGifPacket* new_rings(EfctGifPacket* pk, const zuMat* mats, const RingArgs& a, Header header, Shape& shape) {
    // Writes each column as a block of its own. If the packet fills up, it returns with the blocks
    // already complete, so no tag ever promises data that is absent.
    sceVif1Packet* vp = &pk->packet;
    bool spad = false;
    const EfctVuBatch* batch = new_begin(vp, a, &spad);
    if (!batch) return pk;
    // Kept across rows and rings without a reset. Flags left from the row before can affect a
    // row's first column only, and its two vertices cannot form a triangle yet.
    EfctClipHistory hist{};
    for (u32 no = 0; no < a.nums; no++) {
        if (!new_ring_header(vp, a, no, header)) return pk;
        if (a.w < 1 || a.h < 1) continue;
        zuMat mv;
        new_ring_view(&mv, mats, a, no, *batch);
        shape.Begin(no);
        for (int i = 0; i < a.h; i++) {
            if (!new_row_prim(vp, a)) return pk;
            // Only the alpha differs between the two lines; red, green and blue are taken from the
            // ring's colour unchanged.
            const u32 alphaA = row_colour(a, no, true, i) >> 24, alphaB = row_colour(a, no, false, i) >> 24;
            shape.Row(i);
            for (int j = 0; j <= a.w; j++) {
                // Eight quadwords: DIRECT tag, GIF tag and two vertices of three each.
                u_int* at = EfctKernelReserve(vp, 8);
                if (!at) return pk;
                block_head(at, 7, 2, 3, GIF_VERTEX_REGS);
                RingColumn c;
                shape.Column(j, &c);
                const zuFVec va = apply(mv, c.a), vb = apply(mv, c.b);
                hist.Push(EfctKernelOutside24(batch->c24, va));
                hist.Push(EfctKernelOutside24(batch->c24, vb));
                const NewVertex pa = new_project(batch->vs24, va), pb = new_project(batch->vs24, vb);
                if constexpr (Shape::distorts) {
                    // The copy's point is projected like a vertex, but only its pixel position is
                    // used. The drawn vertex's q is applied later in new_vertex.
                    new_sample(new_project(batch->vs24, apply(mv, c.ca)), &c.sa, &c.ta);
                    new_sample(new_project(batch->vs24, apply(mv, c.cb)), &c.sb, &c.tb);
                }
                // Clears the alpha on the ring's first and closing column, whatever the top and
                // bottom fades say.
                const bool side = a.sideFade && (j == 0 || j == a.w);
                u_int* xa = new_vertex(at, pa, c.sa, c.ta, a.rgba[no], side ? 0 : alphaA);
                u_int* xb = new_vertex(at, pb, c.sb, c.tb, a.rgba[no], side ? 0 : alphaB);
                // Without a drawing kick while any corner of the quad is outside.
                if (hist.AnyOut(4)) *xa = *xb = 0xFFFFFFFFu;
                // Keeps the scratchpad from filling: with 40 segments it flushes after columns 8,
                // 24 and 40, so at most 16 columns, or 128 quadwords, are added between two
                // flushes.
                if (spad && (j % 16 == 8 || j == a.w)) SprPkFlush();
            }
            shape.EndRow();
        }
    }
    return pk;
}

// EfctShellSin and EfctShellCos of an angle, its table index taken once.
void table_sin_cos(float rad, float* sn, float* cs) {
    // The mask wraps the index into the table's 4096 entries, for negative angles too: -1 becomes
    // 4095. Callers can therefore let the angle run past a turn.
    const int t = EfctKernelFtoi(rad * EFCT_RAD_TO_TABLE) & 4095;
    *sn = static_cast<float>(zuSinTab(t)) * (1.0f / 16384.0f);
    *cs = static_cast<float>(zuCosTab(t)) * (1.0f / 16384.0f);
}

// One line of a chunk of plain ring columns (radius r, height h, texture
// row t) on the screen, worked four or eight columns at a time into its
// vertices' STQ and XYZ quadwords. Columns past the chunk's end, up to a
// whole group of lanes, are worked too and never written.
// Eight-lane vectors pass only inside Work8 (AVX2): the ABI note about them
// does not apply. The note comes at the end of the file, so it stays off.
#pragma GCC diagnostic ignored "-Wpsabi"
struct PlainLine {
    // Already laid out as the packet takes them, so the writer copies 16 bytes per quadword.
    alignas(32) u32 stq[CHUNK_COLUMNS][4];
    alignas(32) u32 xyz[CHUNK_COLUMNS][4];
    alignas(32) int inside[CHUNK_COLUMNS];   // all ones inside the guard volume
    void Work(const zuMat& mv, const EfctVuBatch& b, float r, float h, float tex, int n, const float* sn,
              const float* cs, const float* sc) {
        // Chosen once per line. Work8 is reached only with wide set, and wide is set only after
        // the processor has reported AVX2.
        if (sonicWork.wide) Work8(mv, b, r, h, tex, n, sn, cs, sc);
        else WorkLanes<EfctF4>(mv, b, r, h, tex, n, sn, cs, sc);
    }
    [[gnu::target("avx2")]] void Work8(const zuMat& mv, const EfctVuBatch& b, float r, float h, float tex, int n,
                                       const float* sn, const float* cs, const float* sc) {
        WorkLanes<EfctF8>(mv, b, r, h, tex, n, sn, cs, sc);
    }
    // Must be inlined: the eight-lane version is compiled for AVX2 only as a part of Work8.
    template <class F>
    [[gnu::always_inline]] void WorkLanes(const zuMat& mv, const EfctVuBatch& b, float r, float h, float tex, int n,
                                          const float* sn, const float* cs, const float* sc) {
        using I = EfctLanesInt<F>;
        const float m00 = mv.m[0][0], m01 = mv.m[0][1], m02 = mv.m[0][2];
        const float m20 = mv.m[2][0], m21 = mv.m[2][1], m22 = mv.m[2][2];
        // A line has one height, so its share of the matrix product is the same for all columns
        // and is worked out once.
        const float hx = h * mv.m[1][0], hy = h * mv.m[1][1], hz = h * mv.m[1][2];
        const float tx = mv.m[3][0], ty = mv.m[3][1], tz = mv.m[3][2];
        const float c00 = b.c24.d[0][0], c01 = b.c24.d[0][1], c02 = b.c24.d[0][2], c03 = b.c24.d[0][3];
        const float c10 = b.c24.d[1][0], c11 = b.c24.d[1][1], c12 = b.c24.d[1][2], c13 = b.c24.d[1][3];
        const float s00 = b.vs24.d[0][0], s01 = b.vs24.d[0][1], s02 = b.vs24.d[0][2];
        const float s10 = b.vs24.d[1][0], s11 = b.vs24.d[1][1], s12 = b.vs24.d[1][2];
        const F zeroF = {};
        const I zeroI = {};
        // The conversions' saturating cases are rare: a line with any is
        // worked again lane by lane.
        for (bool exact = false;; exact = true) {
            // Starts as all ones and is ANDed with each group's result. A single lane that the
            // quick conversion cannot handle leaves a zero and triggers the second pass.
            I plain = ~zeroI;
            // Steps by whole groups and may run past n. CHUNK_COLUMNS is a multiple of 8, so this
            // stays within the arrays: n = 37 in eight lanes ends with the group 32 to 39.
            for (int k = 0; k < n; k += EFCT_LANES<F>) {
                const F px = r * EfctLanesLoad<F>(sn + k), pz = r * EfctLanesLoad<F>(cs + k);
                const F vx = px * m00 + hx + pz * m20 + tx;
                const F vy = px * m01 + hy + pz * m21 + ty;
                const F vz = px * m02 + hz + pz * m22 + tz;
                // As EfctKernelOutside24 (w >= 0, so |c| <= w is -w <= c <= w);
                // NaN counts as outside.
                const F w = EfctLanesAbs(c03 * vz + c13);
                const I in = (EfctLanesAbs(c00 * vx + c10) <= w) & (EfctLanesAbs(c01 * vy + c11) <= w) &
                             (EfctLanesAbs(c02 * vz + c12) <= w);
                // Stored as one mask per column, all ones or zero, which lets the writer combine
                // two lines with a plain AND.
                std::memcpy(&inside[k], &in, sizeof in);
                const F q = 1.0f / vz;
                // The lanes hold one component for several columns; the transposed store turns
                // them into one S, T, Q, 0 quadword per column.
                EfctLanesStoreTransposed(stq[k], 4, EfctLanesLoad<F>(sc + k) * q, tex * q, q, zeroF);
                const F x = (s10 + s00 * vx * q) * 16.0f, y = (s11 + s01 * vy * q) * 16.0f, z = s12 + s02 * q;
                I X, Y, Z;
                // The second pass recomputes the whole line with the exact conversion and
                // overwrites the first pass's words.
                if (exact) EfctLanesXyzWordsExact(x, y, z, &X, &Y, &Z);
                else plain &= EfctLanesXyzWordsPlain(x, y, z, &X, &Y, &Z);
                EfctLanesStoreTransposed(xyz[k], 4, X, Y, Z, zeroI);
            }
            // Leaves after the quick pass if every lane converted plainly, and after the exact
            // pass in any case, so there are two passes at most.
            if (exact || EfctLanesAll(plain)) break;
        }
    }
};

// The plain New ring kernel: every row walks the same column angles, and a
// row's upper line is the next row's lower one, so each line is worked once
// when a row fits one chunk. Same values, same order as the column-by-column
// forms.
EfctGifPacket* new_plain_rings(EfctGifPacket* pk, const zuMat* mats, const RingArgs& a) {
    sceVif1Packet* vp = &pk->packet;
    bool spad = false;
    const EfctVuBatch* batch = new_begin(vp, a, &spad);
    if (!batch) return pk;
    // Whether the column before (the previous row's or ring's last one at a
    // row's start) had a vertex outside the guard volume.
    bool outBefore = false;
    // Zeroed so that lanes past a short chunk's end read defined values.
    alignas(32) float sn[CHUNK_COLUMNS] = {}, cs[CHUNK_COLUMNS] = {}, sc[CHUNK_COLUMNS] = {};
    PlainLine lines[2];
    for (u32 no = 0; no < a.nums; no++) {
        if (!new_ring_header(vp, a, no, Header::TexClamp)) return pk;
        if (a.w < 1 || a.h < 1) continue;
        zuMat mv;
        new_ring_view(&mv, mats, a, no, *batch);
        RingGrid g;
        g.Begin(a, no);
        // The first and closing columns both count, so a ring of up to 39 segments fits one chunk.
        const bool oneChunk = a.w + 1 <= CHUNK_COLUMNS;
        // Index of the buffer holding the row's lower line; the other one holds the upper line. It
        // goes back to 0 for each ring.
        int lower = 0;
        for (int i = 0; i < a.h; i++) {
            if (!new_row_prim(vp, a)) return pk;
            const u32 alphaA = row_colour(a, no, true, i) >> 24, alphaB = row_colour(a, no, false, i) >> 24;
            // Declared outside the chunk loop, so a later chunk carries on from where the one
            // before stopped.
            float th = g.start, s = g.s0;
            for (int j0 = 0; j0 <= a.w; j0 += CHUNK_COLUMNS) {
                // 100 segments make 101 columns, in chunks of 40, 40 and 21. No PRIM is written
                // between them, so the strip runs on.
                const int n = std::min(CHUNK_COLUMNS, a.w + 1 - j0);
                // A row in one chunk keeps the first row's angles and S.
                if (!oneChunk || i == 0) {
                    for (int k = 0; k < n; k++) {
                        // j0 + k is the column's number in the whole row; only the ring's last
                        // column takes the closing values, not the end of each chunk.
                        if (j0 + k == g.w) {
                            th = g.Closing(g.start);
                            s = g.s1;
                        }
                        table_sin_cos(th, &sn[k], &cs[k]);
                        sc[k] = s;
                        th += g.dTh;
                        s += g.dS;
                    }
                }
                PlainLine& la = lines[lower];
                PlainLine& lb = lines[lower ^ 1];
                // From the second row on, a one-chunk ring finds its lower line already worked out
                // as the previous row's upper one. With several chunks both lines are computed
                // again, because the buffers hold one chunk only.
                if (!oneChunk || i == 0) la.Work(mv, *batch, g.r, g.h, g.t, n, sn, cs, sc);
                lb.Work(mv, *batch, g.r + g.dR, g.h + g.dH, g.t + g.dT, n, sn, cs, sc);
                // Emptied before each block: a full chunk needs 6 * 40 + 2 = 242 quadwords at
                // once.
                if (spad) SprPkFlushAll();
                u_int* at = EfctKernelReserve(vp, 6 * n + 2);
                if (!at) return pk;
                // Two vertices per column with three registers each; 40 columns give a loop count
                // of 80 and 241 quadwords.
                block_head(at, static_cast<u32>(6 * n + 1), static_cast<u32>(2 * n), 3, GIF_VERTEX_REGS);
                const u32 rgba = a.rgba[no];
                const u32 colourA[4] = {rgba, rgba >> 8, rgba >> 16, alphaA};
                const u32 colourB[4] = {rgba, rgba >> 8, rgba >> 16, alphaB};
                // Kept because at moves on with each column, while the side fade goes back to
                // single vertices.
                u_int* const first = at;
                for (int k = 0; k < n; k++) {
                    // The masks are all ones or zero, so their AND is zero as soon as either
                    // vertex is outside.
                    const bool out = (la.inside[k] & lb.inside[k]) == 0;
                    std::memcpy(at, la.stq[k], 16);
                    std::memcpy(at + 4, colourA, 16);
                    std::memcpy(at + 8, la.xyz[k], 16);
                    std::memcpy(at + 12, lb.stq[k], 16);
                    std::memcpy(at + 16, colourB, 16);
                    std::memcpy(at + 20, lb.xyz[k], 16);
                    // Without a drawing kick while any corner of the quad is outside.
                    if (out || outBefore) at[11] = at[23] = 0xFFFFFFFFu;
                    // Carried over chunk borders, where the quad really does span two blocks. This
                    // is why it is declared outside the loops.
                    outBefore = out;
                    at += 24;
                }
                // The side fade clears the ring's first and closing columns.
                if (a.sideFade) {
                    // A column takes 24 words, 12 per vertex. The colour is a vertex's second
                    // quadword, so the alphas are words 7 and 19.
                    if (j0 == 0) first[7] = first[19] = 0;
                    // Only the chunk that holds the closing column passes this test. Its last
                    // column starts 24 * (n - 1) words in.
                    if (j0 + n - 1 == a.w) first[24 * (n - 1) + 7] = first[24 * (n - 1) + 19] = 0;
                }
            }
            // Swaps the buffers' roles, so the upper line just computed becomes the next row's
            // lower one. It must go together with NextRow.
            if (oneChunk) lower ^= 1;
            g.NextRow();
        }
    }
    return pk;
}

RingArgs ring_args(const zuFVec* pos, const float* upperR, const float* lowerR, const float* upperH,
                   const float* lowerH, const float* sSheeta, const zuFVec* st, const zuSVec* crop, const u32* rgba,
                   u32 nums, int w, int h, const u64* tex, int texFlg, int topFade, int bottomFade, int sideFade,
                   int uMode, int vMode, const float* divideSheeta) {
    // Filled by position, so this list has to follow the field order of RingArgs. divideSheeta
    // arrives last but is stored right after sSheeta.
    return RingArgs{pos,  upperR, lowerR, upperH, lowerH,   sSheeta,    divideSheeta, st,       crop,  rgba, nums,
                    w,    h,      tex,    texFlg, topFade,  bottomFade, sideFade,     uMode,    vMode};
}

// ---- ground walls -------------------------------------------------------------

u32 pack_colour(const EfctColorVector& c, bool clearAlpha) {
    // Colours are signed shorts that are stepped along the wall, so each channel is limited before
    // packing: 300 becomes 255 and -5 becomes 0.
    const auto byte = [](short v) { return static_cast<u32>(std::clamp<int>(v, 0, 255)); };
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | (clearAlpha ? 0u : byte(c.a) << 24);
}

// Near a quarter turn the cosine vanishes and the tangent would blow up; such an angle counts as
// no lean at all.
float table_tan(float rad) {
    const float c = EfctShellCos(rad);
    return std::fabs(c) <= F_TAN_EPS ? 0.0f : EfctShellSin(rad) / c;
}

// One wall; secondForm leans it along local +z instead of along its run.
void ground_wall(sceVif1Packet* pk, const zuMat* mvMat, const zuMat* sv, const zuMat* vc, float hh, float dhh,
                 float dW, int h_segs, int w_segs, float vSheeta, float vWide, float sheeta, float dSheeta, float zz,
                 float dzz, const zuFVec* st, float dS1, float dS2, float t1, float dT1, const EfctColorVector* color,
                 const EfctColorVector* dColor, int texFlg, int topFadeFlg, int bottomFadeFlg, bool secondForm) {
    // Also guards the divisions by both segment counts below.
    if (w_segs < 1 || h_segs < 1) return;
    const float sv0 = EfctShellSin(vSheeta), cv0 = EfctShellCos(vSheeta);
    const float fw = static_cast<float>(w_segs), fh = static_cast<float>(h_segs);
    zuMat guard;
    EfctKernelGuardMatrix(&guard, vc);
    EfctClipHistory hist;
    float t = t1;
    // The bound is inclusive, so h_segs + 1 strips are drawn, and the top fade belongs to the one
    // numbered h_segs.
    for (int i = 0; i <= h_segs; i++) {
        ad(pk, GS_PRIM, EfctShellPrim(texFlg));
        // Each row starts again from the front colour, as the stepping below runs along the wall's
        // length.
        EfctColorVector col = *color;
        float s1 = st->x, s2 = st->x;
        const float t2 = t + dT1;
        hist.Reset();
        const float fi = static_cast<float>(i);
        for (int j = 0; j <= w_segs; j++) {
            const float fj = static_cast<float>(j);
            // Height and lean offset go linearly from front to back: hh = 10 and dhh = -4 over 4
            // segments give 8 at column 2.
            const float H = hh + fj * (dhh / fw), Z = zz + fj * (dzz / fw);
            const float th = sheeta + fj * dSheeta, rho = fj * dW;
            const float st0 = EfctShellSin(th), ct0 = EfctShellCos(th);
            // Upwards is -y in the wall's frame, and the run leaves x = vWide / 2 in the direction
            // (sin, -cos) of vSheeta. With vSheeta and th at 0, vWide 10, rho 3, h 2 and z 0, the
            // point is (5, -2, -3).
            const auto local = [&](float h, float z) {
                if (secondForm) return zuFVec{vWide / 2.0f + rho * sv0 + h * st0, -h * ct0, -rho * cv0 + z, 1.0f};
                return zuFVec{vWide / 2.0f + (rho + z) * sv0 + h * st0, -h * ct0, -(rho + z) * cv0, 1.0f};
            };
            const u32 c1 = pack_colour(col, bottomFadeFlg && i == 0);
            const u32 c2 = pack_colour(col, topFadeFlg && i == h_segs);
            // Height and lean offset are scaled by the same row fraction, so a column stays a
            // straight line from its foot to its top.
            const zuFVec v1 = apply(*mvMat, local(H * fi / fh, Z * fi / fh));
            const zuFVec v2 = apply(*mvMat, local(H * (fi + 1.0f) / fh, Z * (fi + 1.0f) / fh));
            hist.Push(EfctKernelOutside(&guard, &v1));
            hist.Push(EfctKernelOutside(&guard, &v2));
            const u32 reg = hist.AnyOut(4) ? GS_XYZ3 : GS_XYZ2;
            zu_gte = *sv;
            const EfctKernelVertex p1 = EfctKernelProject(v1), p2 = EfctKernelProject(v2);
            ad(pk, GS_ST, GsStValue(s1 * p1.q, t * p1.q));
            ad(pk, GS_RGBAQ, GsRgbaqPacked(c1, p1.q));
            ad(pk, reg, EfctKernelXyz(p1));
            ad(pk, GS_ST, GsStValue(s2 * p2.q, t2 * p2.q));
            ad(pk, GS_RGBAQ, GsRgbaqPacked(c2, p2.q));
            ad(pk, reg, EfctKernelXyz(p2));
            // Steps are whole numbers added once per column, after the column has been written, so
            // column 0 shows the front colour itself.
            col.r = static_cast<short>(col.r + dColor->r);
            col.g = static_cast<short>(col.g + dColor->g);
            col.b = static_cast<short>(col.b + dColor->b);
            col.a = static_cast<short>(col.a + dColor->a);
            s1 += dS1;
            s2 += dS2;
        }
        // The next row begins at the T on which this one ended, so the texture meets at the shared
        // edge.
        t = t2;
    }
}

EfctGifPacket* ground_walls(EfctGifPacket* efctPacket, const char* kernel, bool secondForm, zuFVec* const* normal,
                            zuFVec* const* at, const zuFVec* pos, const float* frontH, const float* backH,
                            const float* frontSheeta, const float* backSheeta, const float* frontOmega,
                            const float* backOmega, const float* vSheeta, const float* vWide, const float* wide,
                            const zuFVec* st, const zuSVec* crop, const EfctColorVector* rgba1,
                            const EfctColorVector* rgba2, u32 sonicBNums, int w_segs, int h_segs,
                            const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg, int uMode,
                            int vMode) {
    sceVif1Packet* pk = &efctPacket->packet;
    const zuMat* vc = zuGetViewClipMatrix();
    zuMat *wvMat, *mvMat;
    // As in old_rings, the two matrices stay pushed until the pops at the end, and a failure
    // leaves the packet as it was.
    if (!push_view_blocks(kernel, &wvMat, &mvMat)) return efctPacket;
    const zuMat* sv = zuGetViewScreenMatrix();
    ad(pk, GS_TEX1_1, TEX1_VALUE);
    // Used just for the clip size handed on below, which both wall writers accept and ignore.
    const zuScene* scene = zu_scene_global_work.current;
    for (u32 no = 0; no < sonicBNums; no++) {
        ad(pk, GS_TEX0_1, texTransTag[no]);
        ad(pk, GS_CLAMP_1, EfctShellClamp(uMode, vMode, crop[no]));
        if (w_segs < 1 || h_segs < 1) continue;
        zuMat frame = zu_unit_matrix;
        // The frame's x axis is normal cross at, its y axis the normal and its z axis at, each
        // normalised. normal and at should be perpendicular, as nothing here makes them so.
        const zuFVec rows[3] = {EfctKernelNormalize(EfctKernelCross(*normal[no], *at[no])),
                                EfctKernelNormalize(*normal[no]), EfctKernelNormalize(*at[no])};
        for (int r = 0; r < 3; r++) std::memcpy(frame.m[r], &rows[r], sizeof(zuFVec));
        place(&frame, pos[no]);
        EfctShellMul(mvMat, frame, *wvMat);
        const float fw = static_cast<float>(w_segs), invW = 1.0f / fw;
        // Distance by which the front top edge is shifted: height 10 leaning 45 degrees gives 10.
        // dzz is the change from there to the back edge.
        const float zz = frontH[no] * table_tan(frontOmega[no]);
        const float dzz = backH[no] * table_tan(backOmega[no]) - zz;
        const float dS = (st[no].z - st[no].x) / fw;
        // T starts at st.w on the ground and moves towards st.y with each row.
        const float dT = (st[no].y - st[no].w) / static_cast<float>(h_segs);
        const float dSheeta = (backSheeta[no] - frontSheeta[no]) / fw;
        // The step is a whole number per column, so the last column may fall short of the back
        // colour: 0 to 100 over 8 segments steps by 12 and ends at 96.
        const auto step = [invW](short from, short to) {
            return static_cast<short>(EfctKernelFtoi(static_cast<float>(to - from) * invW));
        };
        const EfctColorVector colour = rgba1[no];
        const EfctColorVector dColour = {step(rgba1[no].r, rgba2[no].r), step(rgba1[no].g, rgba2[no].g),
                                         step(rgba1[no].b, rgba2[no].b), step(rgba1[no].a, rgba2[no].a)};
        // The right wall, then the left one with its angles and offset mirrored.
        for (int side = 0; side < 2; side++) {
            // Negating the run's angle, the offset and the lean mirrors the wall in x. zz and dzz
            // keep their sign, since they shift along the run or along z.
            const float m = side == 0 ? 1.0f : -1.0f;
            (secondForm ? EfctGroundSonicPacketSetMain2 : EfctGroundSonicPacketSetMain)(
                pk, mvMat, sv, vc, frontH[no], backH[no] - frontH[no], wide[no] / fw, h_segs, w_segs,
                m * vSheeta[no], m * vWide[no], m * frontSheeta[no], m * dSheeta, zz, dzz, &st[no], dS, dS, st[no].w,
                dT, &colour, &dColour, texFlg, topFadeFlg, bottomFadeFlg, scene->clip_width, scene->clip_height);
        }
    }
    EfctPopSPad();
    EfctPopSPad();
    return efctPacket;
}

}  // namespace

// The order matters: the memset clears wide too, so the processor check has to come after it.
void EfctBasicSonicRenderInit() {
    std::memset(static_cast<void*>(&sonicWork), 0, sizeof(sonicWork));
    sonicWork.wide = __builtin_cpu_supports("avx2");
}
// Puts the state back to what it is after Init, including a wide setting changed in the meantime.
void EfctBasicSonicRenderQuit() { EfctBasicSonicRenderInit(); }

// Asking for the wide path on a processor without AVX2 leaves it off. The return value tells which
// path is in use.
bool EfctBasicSonicRenderSetWide(bool on) {
    sonicWork.wide = on && __builtin_cpu_supports("avx2");
    return sonicWork.wide;
}

// Stores the display origin, the reciprocal buffer size and the share of the captured texture in
// use. The two New screen-sampling entries call it each time, so a change of display size or
// capture rate is picked up there.
void MakeDistParam() {
    DistParam& d = sonicWork.dist_param;
    d.xy0.x = static_cast<float>(zuGraphicDispX0());
    d.xy0.y = static_cast<float>(zuGraphicDispY0());
    d.whinv.x = 1.0f / static_cast<float>(zuGraphicDispBufferW());
    d.whinv.y = 1.0f / static_cast<float>(zuGraphicDispBufferH());
    d.drate.x = EfctControlWorkGetCapturedTexWRate();
    d.drate.y = EfctControlWorkGetCapturedTexHRate();
}

// Points at the live values, so what it shows changes with the next MakeDistParam or Init.
const DistParam* EfctSonicDistParam() { return &sonicWork.dist_param; }

EfctGifPacket* EfctSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                      const float* upperR, const float* lowerR, const float* upperH,
                                      const float* lowerH, const float* sSheeta, const zuFVec* st,
                                      const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs, int h_segs,
                                      const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                      int uMode, int vMode, const float* divideSheeta) {
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, st, crop, rgba, sonicBNums, w_segs,
                                 h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, 0, uMode, vMode, divideSheeta);
    // The shape refers to a, so both live here until the driver returns.
    PlainShape shape{a, {}};
    return old_rings(efctPacket, "EfctSonicBoomPacketSet", normal, a, Header::TexClamp, shape);
}

// Draws from the batch that is current at the call; without one, or with no rings, the packet
// comes back unchanged. It is the one ring entry that uses the line-at-a-time kernel.
EfctGifPacket* EfctSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                         const float* upperR, const float* lowerR, const float* upperH,
                                         const float* lowerH, const float* sSheeta, const zuFVec* st,
                                         const zuSVec* crop, const u32* rgba, u32 sonicBNums, int w_segs,
                                         int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                         int bottomFadeFlg, int sideFadeFlg, int uMode, int vMode,
                                         const float* divideSheeta) {
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, st, crop, rgba, sonicBNums, w_segs,
                                 h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, sideFadeFlg, uMode, vMode,
                                 divideSheeta);
    return new_plain_rings(efctPacket, mats, a);
}

EfctGifPacket* EfctWaveSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                          const float* upperR, const float* lowerR, const float* upperH,
                                          const float* lowerH, const float* sSheeta, const zuFVec* st,
                                          const zuSVec* crop, const u32* rgba, const float* dWSheeta1,
                                          const float* dWSheeta2, u32 sonicBNums, int w_segs, int h_segs,
                                          const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                          int uMode, int vMode, float wRate1, int wCycle1, float wRate2,
                                          int wCycle2, const float* divideSheeta) {
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, st, crop, rgba, sonicBNums, w_segs,
                                 h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, 0, uMode, vMode, divideSheeta);
    // Filled by position: the two phase arrays, then both rates, then both cycle counts, whereas
    // the parameters arrive as rate and cycle pairs.
    WaveShape shape{a, dWSheeta1, dWSheeta2, wRate1, wRate2, wCycle1, wCycle2, {}};
    return old_rings(efctPacket, "EfctWaveSonicBoomPacketSet", normal, a, Header::TexClamp, shape);
}

EfctGifPacket* EfctWaveSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                             const float* upperR, const float* lowerR, const float* upperH,
                                             const float* lowerH, const float* sSheeta, const zuFVec* st,
                                             const zuSVec* crop, const u32* rgba, const float* dWSheeta1,
                                             const float* dWSheeta2, u32 sonicBNums, int w_segs, int h_segs,
                                             const u64* texTransTag, int texFlg, int topFadeFlg, int bottomFadeFlg,
                                             int sideFadeFlg, int uMode, int vMode, float wRate1, int wCycle1,
                                             float wRate2, int wCycle2, const float* divideSheeta) {
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, st, crop, rgba, sonicBNums, w_segs,
                                 h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, sideFadeFlg, uMode, vMode,
                                 divideSheeta);
    WaveShape shape{a, dWSheeta1, dWSheeta2, wRate1, wRate2, wCycle1, wCycle2, {}};
    // Same shape as the old form, but CLAMP is written before TEX0 and the side fade is honoured.
    return new_rings(efctPacket, mats, a, Header::ClampTex, shape);
}

EfctGifPacket* EfctScaleDistSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                               const float* upperR, const float* lowerR, const float* upperH,
                                               const float* lowerH, const float* sSheeta, const u32* rgba,
                                               u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                               int texFlg, int topFadeFlg, int bottomFadeFlg, float topScaleDistRate,
                                               float bottomScaleDistRate, float topWaveDistRate,
                                               float bottomWaveDistRate, int topWaveDistFrequency,
                                               int bottomWaveDistFrequency, const float* divideSheeta) {
    // st and crop may be null here: the grid replaces a missing st by zeros, and the capture
    // header does not read crop.
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, nullptr, nullptr, rgba, sonicBNums,
                                 w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, 0, 0, 0, divideSheeta);
    ScaleShape shape{a,       topScaleDistRate,        bottomScaleDistRate, topWaveDistRate, bottomWaveDistRate,
                     topWaveDistFrequency, bottomWaveDistFrequency, {}};
    return old_rings(efctPacket, "EfctScaleDistSonicBoomPacketSet", normal, a, Header::Capture, shape);
}

EfctGifPacket* EfctScaleDistSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                  const float* upperR, const float* lowerR, const float* upperH,
                                                  const float* lowerH, const float* sSheeta, const u32* rgba,
                                                  u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                                  int texFlg, int topFadeFlg, int bottomFadeFlg, int sideFadeFlg,
                                                  float topScaleDistRate, float bottomScaleDistRate,
                                                  float topWaveDistRate, float bottomWaveDistRate,
                                                  int topWaveDistFrequency, int bottomWaveDistFrequency,
                                                  const float* divideSheeta) {
    // Has to come before new_rings, whose new_sample reads the mapping stored here.
    MakeDistParam();
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, nullptr, nullptr, rgba, sonicBNums,
                                 w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, sideFadeFlg, 0, 0,
                                 divideSheeta);
    ScaleShape shape{a,       topScaleDistRate,        bottomScaleDistRate, topWaveDistRate, bottomWaveDistRate,
                     topWaveDistFrequency, bottomWaveDistFrequency, {}};
    return new_rings(efctPacket, mats, a, Header::Capture, shape);
}

EfctGifPacket* EfctTwistDistSonicBoomPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, const zuFVec* pos,
                                               const float* upperR, const float* lowerR, const float* upperH,
                                               const float* lowerH, const float* sSheeta, const u32* rgba,
                                               const float* topTwistSheeta, const float* bottomTwistSheeta,
                                               u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                               int texFlg, int topFadeFlg, int bottomFadeFlg,
                                               const float* divideSheeta) {
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, nullptr, nullptr, rgba, sonicBNums,
                                 w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, 0, 0, 0, divideSheeta);
    // The top twist comes first, matching the field order in TwistShape; swapping the two would
    // turn the copy the other way up.
    TwistShape shape{a, topTwistSheeta, bottomTwistSheeta, {}};
    return old_rings(efctPacket, "EfctTwistDistSonicBoomPacketSet", normal, a, Header::Capture, shape);
}

EfctGifPacket* EfctTwistDistSonicBoomPacketSetNew(EfctGifPacket* efctPacket, const zuMat* mats, const zuFVec* pos,
                                                  const float* upperR, const float* lowerR, const float* upperH,
                                                  const float* lowerH, const float* sSheeta, const u32* rgba,
                                                  const float* topTwistSheeta, const float* bottomTwistSheeta,
                                                  u32 sonicBNums, int w_segs, int h_segs, const u64* texTransTag,
                                                  int texFlg, int topFadeFlg, int bottomFadeFlg, int sideFadeFlg,
                                                  const float* divideSheeta) {
    // Refreshes the screen mapping before any column is sampled.
    MakeDistParam();
    const RingArgs a = ring_args(pos, upperR, lowerR, upperH, lowerH, sSheeta, nullptr, nullptr, rgba, sonicBNums,
                                 w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, sideFadeFlg, 0, 0,
                                 divideSheeta);
    TwistShape shape{a, topTwistSheeta, bottomTwistSheeta, {}};
    return new_rings(efctPacket, mats, a, Header::Capture, shape);
}

EfctGifPacket* EfctGroundSonicPacketSet(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* at,
                                        const zuFVec* pos, const float* frontH, const float* backH,
                                        const float* frontSheeta, const float* backSheeta, const float* frontOmega,
                                        const float* backOmega, const float* vSheeta, const float* vWide,
                                        const float* wide, const zuFVec* st, const zuSVec* crop,
                                        const EfctColorVector* rgba1, const EfctColorVector* rgba2, u32 sonicBNums,
                                        int w_segs, int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                        int bottomFadeFlg, int uMode, int vMode) {
    // false makes ground_walls use EfctGroundSonicPacketSetMain, where the lean offset follows the
    // wall's run.
    return ground_walls(efctPacket, "EfctGroundSonicPacketSet", false, normal, at, pos, frontH, backH, frontSheeta,
                        backSheeta, frontOmega, backOmega, vSheeta, vWide, wide, st, crop, rgba1, rgba2, sonicBNums,
                        w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode);
}

EfctGifPacket* EfctGroundSonicPacketSet2(EfctGifPacket* efctPacket, zuFVec* const* normal, zuFVec* const* at,
                                         const zuFVec* pos, const float* frontH, const float* backH,
                                         const float* frontSheeta, const float* backSheeta, const float* frontOmega,
                                         const float* backOmega, const float* vSheeta, const float* vWide,
                                         const float* wide, const zuFVec* st, const zuSVec* crop,
                                         const EfctColorVector* rgba1, const EfctColorVector* rgba2, u32 sonicBNums,
                                         int w_segs, int h_segs, const u64* texTransTag, int texFlg, int topFadeFlg,
                                         int bottomFadeFlg, int uMode, int vMode) {
    // true selects EfctGroundSonicPacketSetMain2, where the lean offset goes along local z
    // whatever the run's angle. The two forms agree when the offset is 0.
    return ground_walls(efctPacket, "EfctGroundSonicPacketSet2", true, normal, at, pos, frontH, backH, frontSheeta,
                        backSheeta, frontOmega, backOmega, vSheeta, vWide, wide, st, crop, rgba1, rgba2, sonicBNums,
                        w_segs, h_segs, texTransTag, texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode);
}

// Writes one wall into an open packet; the caller sets the texture registers and the model-view
// first. The two unnamed integers at the end are accepted and not used.
void EfctGroundSonicPacketSetMain(sceVif1Packet* pk, const zuMat* mvMat, const zuMat* sv, const zuMat* vc, float hh,
                                  float dhh, float dW, int h_segs, int w_segs, float vSheeta, float vWide,
                                  float sheeta, float dSheeta, float zz, float dzz, const zuFVec* st, float dS1,
                                  float dS2, float t1, float dT1, const EfctColorVector* color,
                                  const EfctColorVector* dColor, int texFlg, int topFadeFlg, int bottomFadeFlg, int,
                                  int) {
    ground_wall(pk, mvMat, sv, vc, hh, dhh, dW, h_segs, w_segs, vSheeta, vWide, sheeta, dSheeta, zz, dzz, st, dS1, dS2,
                t1, dT1, color, dColor, texFlg, topFadeFlg, bottomFadeFlg, false);
}

// Takes the same arguments as EfctGroundSonicPacketSetMain, which lets ground_walls choose between
// the two with a single call expression.
void EfctGroundSonicPacketSetMain2(sceVif1Packet* pk, const zuMat* mvMat, const zuMat* sv, const zuMat* vc, float hh,
                                   float dhh, float dW, int h_segs, int w_segs, float vSheeta, float vWide,
                                   float sheeta, float dSheeta, float zz, float dzz, const zuFVec* st, float dS1,
                                   float dS2, float t1, float dT1, const EfctColorVector* color,
                                   const EfctColorVector* dColor, int texFlg, int topFadeFlg, int bottomFadeFlg, int,
                                   int) {
    ground_wall(pk, mvMat, sv, vc, hh, dhh, dW, h_segs, w_segs, vSheeta, vWide, sheeta, dSheeta, zz, dzz, st, dS1, dS2,
                t1, dT1, color, dColor, texFlg, topFadeFlg, bottomFadeFlg, true);
}
