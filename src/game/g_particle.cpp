/*
 * Builds VIF1 packets in the scratchpad that feed element records to the VU1 particle program. A
 * pass runs from gParticleDrawPre to gParticleDrawPost; in between, setters record state in the
 * shared work d and mark it dirty, and gParticleContextUpdate sends it ahead of the next records.
 * Records arrive as arrays through the NElements calls, one vertex at a time through the Make
 * calls, which collect them in d.buf, or through the MakePacket calls, which write straight into
 * the packet. A draw type must be set before records are sent, as it fixes their layout and batch
 * size.
 */
#include "src/game/g_particle.h"

#include <algorithm>
#include <cassert>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/g_mpg1.h"
#include "src/game/sys/g_graphics.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "zu/scene/zu_scene.h"

namespace {

PARTICLE_WORK d;

constexpr int SPR_SIZE_DEFAULT = 8192;
constexpr int BUF_SIZE_DEFAULT = 8192;
constexpr u_int DEFAULT_TEX = 0xC3;
// A bit of any kind makes gParticleContextUpdate send the whole environment; only DIRTY_TEX also
// changes what is sent.
constexpr short DIRTY_TEX = 1, DIRTY_ALPHA = 2, DIRTY_TEST = 4, DIRTY_MATRIX = 8;

constexpr u_int VIF_STCYCL_1_1 = 0x01000101u;
constexpr u_int VifOffset(u_int v) { return 0x02000000u | (v & 0x3ff); }
constexpr u_int VifBase(u_int v) { return 0x03000000u | (v & 0x3ff); }
constexpr u_int VifItop(u_int v) { return 0x04000000u | (v & 0x3ff); }
constexpr u_int VifMscal(u_int v) { return 0x14000000u | (v & 0xffff); }
// UNPACK V4-32 of qwc quadwords to addr (relative to TOPS when tops is set).
constexpr u_int VifUnpackV4_32(u_int qwc, u_int addr, bool tops) {
    // The count field has eight bits. The largest batch in mpg1_info is 64 * 3 = 192 quadwords, so
    // it fits; 60 records of 3 quadwords at TOPS give 0x6CB48000.
    return 0x6C000000u | (qwc & 0xff) << 16 | (tops ? 0x8000u : 0) | (addr & 0x3ff);
}

// The static chain that runs the program's upload and ends.
alignas(16) u_long128 load_chain[2];

// The template sits at a fixed scratchpad address: resolved once.
PART_W* tmpl() {
    static PART_W* const t = static_cast<PART_W*>(EePtr(G_PARTICLE_TEMPLATE));
    return t;
}

// The record's quadwords in the order given, copied to dst.
template <int... Order>
u_long128* copy_fields(u_long128* dst, const void* src) {
    const u_long128* s = static_cast<const u_long128*>(src);
    for (int o : {Order...}) std::memcpy(dst++, s + o, 16);
    return dst;
}
u_long128* copy_3(u_long128* dst, const void* src) { return copy_fields<0, 1, 2>(dst, src); }
u_long128* copy_4(u_long128* dst, const void* src) { return copy_fields<0, 1, 2, 3>(dst, src); }
// pos, color, uv, right, velo, diff
u_long128* copy_6(u_long128* dst, const void* src) { return copy_fields<0, 1, 2, 4, 3, 5>(dst, src); }

sceVif1Packet* pk() { return &d.packet; }
u_long128* cursor_qw() { return reinterpret_cast<u_long128*>(d.packet.pCurrent); }
void set_cursor(u_long128* p) { d.packet.pCurrent = reinterpret_cast<u_int*>(p); }

// Room for `qwc` more quadwords in the open half, moving it out when short.
void room(int qwc) {
    if (SprPkRestSprQwc() < qwc) SprPkFlushAll();
}

void add_data(const void* p, int qwc) {
    std::memcpy(d.packet.pCurrent, p, static_cast<size_t>(qwc) * 16);
    d.packet.pCurrent += qwc * 4;
}

// A DMA cnt tag with two VIF codes in its upper eight bytes, so the data after it starts on a
// quadword boundary.
u_long128 cnt_tag(u_int qwc, u_int code0, u_int code1) {
    u_long lo = (qwc & 0xffff) | 1ul << 28;
    u_long hi = static_cast<u_long>(code0) | static_cast<u_long>(code1) << 32;
    return PkGifTag(lo, hi);
}

void mat_mul(zuMat* out, const zuMat& a, const zuMat& b) {
    // Built in a local, so out may be the same matrix as a or b. Vectors are rows, so a is applied
    // first.
    zuMat r;
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r.m[i][j] = a.m[i][0] * b.m[0][j] + a.m[i][1] * b.m[1][j] + a.m[i][2] * b.m[2][j] + a.m[i][3] * b.m[3][j];
    *out = r;
}

// One batch in the open packet: n records from src (stride bytes apart),
// copied or referenced.
void batch(const u8* src, int stride, int n, bool ref, int ref_qwc) {
    int q = n * d.part_size;
    // The count stays below the 0x200 flag, so both share ITOP. A strip of 100 vertices goes out
    // as 64 with ITOP 0x40, then 36 with ITOP 0x224.
    u_int itop = static_cast<u_int>(n) | static_cast<u_int>(d.cont_flag);
    // Referenced records bypass copy_func, so they must already lie in the order and size the
    // program reads; for the rotated types that means right before velo, unlike PART_W. They must
    // also stay unchanged until the DMA has read them.
    if (ref) {
        room(3);
        sceVif1PkRef(pk(), src, static_cast<u_int>(ref_qwc), 0);
        sceVif1PkAddCode(pk(), VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk(), VifUnpackV4_32(static_cast<u_int>(q), 0, true));
        sceVif1PkCnt(pk(), 0);
        sceVif1PkAddCode(pk(), VifItop(itop));
        sceVif1PkAddCode(pk(), VifMscal(static_cast<u_int>(d.mpg1)));
    } else {
        // One quadword for the tag, whose upper half holds the first two codes, and one for ITOP
        // and MSCAL after the records.
        room(q + 2);
        sceVif1PkCnt(pk(), 0);
        sceVif1PkAddCode(pk(), VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk(), VifUnpackV4_32(static_cast<u_int>(q), 0, true));
        u_long128* out = cursor_qw();
        // The sprite records, the common case, copied without a call apiece.
        if (d.copy_func == copy_6)
            for (int i = 0; i < n; i++) out = copy_6(out, src + static_cast<long>(i) * stride);
        else
            for (int i = 0; i < n; i++) out = d.copy_func(out, src + static_cast<long>(i) * stride);
        set_cursor(out);
        sceVif1PkAddCode(pk(), VifItop(itop));
        sceVif1PkAddCode(pk(), VifMscal(static_cast<u_int>(d.mpg1)));
    }
    SprPkFlush();
    // Raised only after a batch, so the first one starts a new strip and later ones continue it.
    d.cont_flag = static_cast<short>(d.cont_flag | d.cont_flag0);
}

// Splits the records into batches of at most part_max: 130 simple sprites go as 60, 60 and 10.
// Outside a pass, without a draw type or with no records it returns before the context update, so
// pending state stays marked.
void send_elements(const void* adr, int stride_qw, int num, bool ref) {
    if (!d.is_open || !d.copy_func || num <= 0) return;
    gParticleContextUpdate();
    const u8* p = static_cast<const u8*>(adr);
    int stride = stride_qw * 16;
    while (num > 0) {
        int n = num < d.part_max ? num : d.part_max;
        batch(p, stride, n, ref, n * stride_qw);
        p += static_cast<long>(n) * stride;
        num -= n;
    }
}

// The packet-mode batch tag: the quadword reserved before the records.
u_long128* packet_tag() { return d.spr_pk - d.pushed_num * d.part_size - 1; }

// Records are written before their number is known, so a quadword is left free for the tag and
// spr_pk points just past it. Room for a full batch is secured first, since a flush in the middle
// would part the tag from its records.
void packet_reserve() {
    while (reinterpret_cast<uintptr_t>(d.packet.pCurrent) & 15) *d.packet.pCurrent++ = 0;
    room(d.part_max * d.part_size + 2);
    u_long128* t = cursor_qw();
    // With no open tag the packet library does not count the quadwords written by hand.
    d.packet.pDmaTag = nullptr;
    d.spr_pk = t + 1;
    set_cursor(t + 1);
    d.pushed_num = 0;
}

}  // namespace

// Indexed by the G_PARTICLE_ types, so the order must match. part_max must not exceed
// G_PARTICLE_BUF_MAX, as the vertex calls fill d.buf up to it, and a batch must end before the
// output at G_MPG1_OUT: the strip's 64 * 3 quadwords reach exactly 0xC0.
const MPG1_INFO mpg1_info[G_PARTICLE_TYPE_MAX] = {
    {G_MPG1_PARTICLE, 60, 3, 0, copy_3},
    {G_MPG1_PARTICLEV, 30, 4, 0, copy_4},
    {G_MPG1_TRISTRIP, 64, 3, 0x200, copy_3},
    {G_MPG1_ROT_PARTICLE, 25, 6, 0, copy_6},
    {G_MPG1_ROT_PARTICLE_QUAD, 10, 6, 0, copy_6},
};

void gParticleInit() {
    std::memset(static_cast<void*>(&d), 0, sizeof d);
    d.spr_top = static_cast<u_long128*>(EePtr(EE_SCRATCHPAD));
    d.spr_size = SPR_SIZE_DEFAULT;
    d.buf_size = BUF_SIZE_DEFAULT;
}

void gParticleQuit() {}

// The sizes take effect when the next outermost gParticleDrawPre sets up the packet; a pass
// already open keeps its own.
void gParticleSetBufferSize(int spr_size, int buf_size) {
    d.buf_size = buf_size;
    // The area ends where the vertex template begins.
    d.spr_size = spr_size < G_PARTICLE_SPR_MAX ? spr_size : G_PARTICLE_SPR_MAX;
}

void gParticleResetBufferSize() {
    d.spr_size = SPR_SIZE_DEFAULT;
    d.buf_size = BUF_SIZE_DEFAULT;
}

void gParticleSetSprPkBuffer(void*, int spr_size, int buf_size) {
    // The packet area stays at the scratchpad start; only the sizes change.
    d.spr_size = spr_size < G_PARTICLE_SPR_MAX ? spr_size : G_PARTICLE_SPR_MAX;
    d.buf_size = buf_size;
}

void gParticleSetDrawType(int type) {
    if (type < 0 || type >= G_PARTICLE_TYPE_MAX) {
        std::printf("gParticleSetDrawType: unknown type %d\n", type);
        return;
    }
    const MPG1_INFO& i = mpg1_info[type];
    d.mpg1 = i.mpg1;
    d.part_max = i.part_max;
    d.part_size = i.part_size;
    d.copy_func = i.copy_func;
    d.cont_flag0 = i.flag;
    // Setting a type, even the same one again, starts a new strip.
    d.cont_flag = 0;
    d.draw_type = static_cast<short>(type);
}

void gParticleLoadMpg1() {
    // The RET at the end of the upload chain comes back to the tag after this one, which ends the
    // transfer.
    load_chain[0] = PkGifTag(0ul | 5ul << 28 | static_cast<u_long>(EeAddr(g_mpg1_load())) << 32, 0);   // CALL
    load_chain[1] = PkGifTag(7ul << 28, 0);                                                        // END
    TaskAddDmaSend(1, 1, load_chain, 0);
}

void gParticleDrawPre() {
    // The packet starts at the scratchpad's start, over the effect scratch
    // stack: no effect may hold a block of it while the pass is open.
    assert(EfctSpadStackDepth() == 0);
    // A nested pass is only counted: it shares the outer pass's packet, matrices and state.
    if (d.is_open) {
        d.is_open++;
        return;
    }
    d.is_open = 1;
    d.wvp = zuGetWorldViewMatrix();
    d.vsp = zuGetViewScreenMatrix24();
    d.vgp = zuGetViewGsMatrix24();
    // Copied because it is scaled below; the shared view matrix must keep its values.
    d.vcm0 = *zuGetViewDrawMatrix24();
    // Centres up to 1/0.3 times farther out still pass: a sprite may reach
    // into the screen while its centre lies outside.
    d.vcm0.d[0][0] *= 0.3f;
    d.vcm0.d[0][1] *= 0.3f;
    d.vcp = &d.vcm0;
    bool loaded = LoadMpg1Code(MPG1_PARTICLE) != 0;
    if (loaded) gParticleLoadMpg1();
    // The size is rounded down to 32 bytes, so that half of it is still whole quadwords.
    SprPkInit(1, 1, pk(), d.spr_top, d.spr_size & ~31, nullptr, d.buf_size);
    if (loaded) {
        sceVif1PkCnt(pk(), 0);
        // BASE and OFFSET move the input buffers, so VU1 must first have finished with them.
        // OFFSET also resets TOPS to BASE, which is why BASE comes first.
        sceVif1PkAddCode(pk(), VIF_CODE_FLUSH);
        sceVif1PkAddCode(pk(), VifBase(0));
        sceVif1PkAddCode(pk(), VifOffset(G_MPG1_OFFSET));
        // The first two codes sit in the tag; the NOPs fill up the quadword begun by OFFSET.
        sceVif1PkAddCode(pk(), VIF_CODE_NOP);
        sceVif1PkAddCode(pk(), VIF_CODE_NOP);
        sceVif1PkAddCode(pk(), VIF_CODE_NOP);
        sceVif1PkCnt(pk(), 0);
        sceVif1PkAddCode(pk(), VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk(), VifUnpackV4_32(7, G_MPG1_GIFTAG, false));
        add_data(g_mpg1_giftags(), 7);
    }
    sceVif1PkCnt(pk(), 0);
    sceVif1PkAddCode(pk(), VIF_STCYCL_1_1);
    // One upload covers four adjacent areas, so the order is fixed: 0x3F6 takes 2 quadwords, 0x3F8
    // takes 4, 0x3FC takes 2 and 0x3FE takes 2, up to the end of data memory at 0x3FF.
    sceVif1PkAddCode(pk(), VifUnpackV4_32(10, G_MPG1_VGS, false));
    add_data(d.vgp, 2);
    add_data(d.wvp, 4);
    add_data(d.vsp, 2);
    add_data(d.vcp, 2);
    SprPkFlushAll();
    d.zbuf_mask = gGraphicGetZBufferMask(1);
    gParticleBindTexture(DEFAULT_TEX);
    // Assigned and marked directly, because the setters skip a value equal to the last pass's,
    // while other drawing may have changed the GS registers since.
    d.alpha_blend = 0x48;
    d.pixel_test = 0x50002;
    d.context_update |= DIRTY_ALPHA | DIRTY_TEST | DIRTY_MATRIX;
    d.matrix_type = 0;
}

void gParticleDrawPost() {
    if (!d.is_open) return;
    if (--d.is_open) return;
    room(4);
    sceVif1PkCnt(pk(), 0);
    // The Z buffer register may change only after VU1 has drawn the last batch, hence the FLUSH
    // before DIRECT.
    sceVif1PkAddCode(pk(), VIF_CODE_FLUSH);
    sceVif1PkAddCode(pk(), VifCodeDirect(2));
    u_long128 t = PkGifTag(GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    add_data(&t, 1);
    sceVif1PkAddGsAD(pk(), GS_ZBUF_1, gGraphicGetZBufferMask(0));
    SprPkExec();
    // Forgetting the texture makes the next pass's first bind count as a change, so the texture is
    // loaded again.
    d.tex_no = 0;
    d.context_update = 0;
}

void gParticleBindTexture(u_int tex_id) {
    if (tex_id == d.tex_no) return;
    d.tex_no = tex_id;
    d.context_update |= DIRTY_TEX;
    if (const TexHeader* hp = TexAddress(tex_id)) {
        float iw = 1.0f / static_cast<float>(TexW(hp)), ih = 1.0f / static_cast<float>(TexH(hp));
        // Each reciprocal is stored twice to match the u0, v0, u1, v1 order of a record.
        d.tex_1wh = zuFVec{iw, ih, iw, ih};
    }
}

void gParticleAlphaBlend(int a, int b, int c, int d_, int fix) {
    // Packs the GS ALPHA fields: (0, 2, 0, 1, 0) gives 0x48, the blend a pass starts with.
    gParticleAlphaReg(static_cast<u_long>(a) | static_cast<u_long>(b) << 2 | static_cast<u_long>(c) << 4 |
                      static_cast<u_long>(d_) << 6 | static_cast<u_long>(fix) << 32);
}

void gParticleAlphaReg(u_long alpha) {
    if (alpha == d.alpha_blend) return;
    d.alpha_blend = alpha;
    d.context_update |= DIRTY_ALPHA;
}

void gParticlePixelTest(int ate, int atst, int aref, int afail, int date, int datm, int ztst) {
    // Packs the GS TEST fields with the depth test switched on: ATST 1 and ZTST 2, the rest 0,
    // give 0x50002, the test a pass starts with.
    gParticleTestReg(static_cast<u_long>(ate) | static_cast<u_long>(atst) << 1 | static_cast<u_long>(aref) << 4 |
                     static_cast<u_long>(afail) << 12 | static_cast<u_long>(date) << 14 |
                     static_cast<u_long>(datm) << 15 | 1ul << 16 | static_cast<u_long>(ztst) << 17);
}

void gParticleTestReg(u_long test) {
    if (test == d.pixel_test) return;
    d.pixel_test = test;
    d.context_update |= DIRTY_TEST;
}

void gParticleSetZMask(int zMask) { d.zbuf_mask = gGraphicGetZBufferMask(static_cast<u_int>(zMask)); }

// Positions are then local and pass through lwp before the world-to-view matrix; null goes back to
// world positions. The matrix slot is shared with gParticleSetLVM, so the later call wins.
void gParticleSetLWM(const zuMat* lwp) {
    if (lwp) {
        d.matrix = *lwp;
        d.matrix_type = 1;
        d.context_update |= DIRTY_MATRIX;
    } else if (d.matrix_type != 0) {
        d.matrix_type = 0;
        d.context_update |= DIRTY_MATRIX;
    }
}

// Here lvp leads straight to view space, and the world-to-view matrix is left out.
void gParticleSetLVM(const zuMat* lvp) {
    if (lvp) {
        d.matrix = *lvp;
        d.matrix_type = 2;
        d.context_update |= DIRTY_MATRIX;
    } else if (d.matrix_type != 0) {
        d.matrix_type = 0;
        d.context_update |= DIRTY_MATRIX;
    }
}

void gParticleContextUpdate() {
    if (!d.context_update) return;
    // The texture upload is written to the packet directly, without a check of its own.
    room(64);
    u_long tex0 = 0;
    bool tex = (d.context_update & DIRTY_TEX) != 0;
    if (tex) tex0 = TexMakeLoadPacketVif1(pk(), d.tex_no);
    alignas(16) GSENV env;
    if (d.matrix_type == 0)
        env.lvm = *d.wvp;
    else if (d.matrix_type == 1)
        mat_mul(&env.lvm, d.matrix, *d.wvp);
    else
        env.lvm = d.matrix;
    env.tex0[0] = tex ? tex0 : 0;
    // TEX0 is known only after a texture load, so without one the slot names register 0x7F and
    // GS_TEX0_1 keeps its value.
    env.tex0[1] = tex ? GS_TEX0_1 : 0x7F;
    env.tex1[0] = 0x61;
    env.tex1[1] = GS_TEX1_1;
    env.alpha[0] = d.alpha_blend;
    env.alpha[1] = GS_ALPHA_1;
    env.test[0] = d.pixel_test;
    env.test[1] = GS_TEST_1;
    env.zbuf[0] = d.zbuf_mask;
    env.zbuf[1] = GS_ZBUF_1;
    env.clamp[0] = 5;
    env.clamp[1] = GS_CLAMP_1;
    room(12);
    sceVif1PkCnt(pk(), 0);
    sceVif1PkAddCode(pk(), VIF_STCYCL_1_1);
    // The environment takes an input buffer and a program run like any batch, so batches sent
    // earlier still draw with the old state.
    sceVif1PkAddCode(pk(), VifUnpackV4_32(10, 0, true));
    add_data(&env, 10);
    sceVif1PkAddCode(pk(), VifItop(6));
    sceVif1PkAddCode(pk(), VifMscal(G_MPG1_ENVSET));
    SprPkFlush();
    d.context_update = 0;
}

void gParticleDrawSub(const PART_W* part, int num) { send_elements(part, 6, num, false); }

void gParticleNElements(const void* adr, int struct_size_qword, int num) {
    send_elements(adr, struct_size_qword, num, false);
}

void gParticleNElementsRef(const void* adr, int struct_size_qword, int num) {
    send_elements(adr, struct_size_qword, num, true);
}

void gParticleMakeBegin(int type) {
    gParticleDrawPre();
    d.current = d.buf;
    d.pushed_num = 0;
    gParticleSetDrawType(type);
    // The size starts at 0; gParticleVertex3f leaves w as the template has it, so callers set it
    // there.
    tmpl()->pos.w = 0;
}

namespace {
PART_W* push_vertex() {
    PART_W* p = d.current;
    *p = *tmpl();
    return p;
}
void pushed() {
    d.current++;
    // Flushing at part_max keeps current inside d.buf.
    if (++d.pushed_num >= d.part_max) gParticleMakeFlush();
}
}  // namespace

void gParticleVertex3f(float x, float y, float z) {
    PART_W* p = push_vertex();
    p->pos.x = x, p->pos.y = y, p->pos.z = z;
    pushed();
}

void gParticleVertex3fv(const float* vec) { gParticleVertex3f(vec[0], vec[1], vec[2]); }

void gParticleVertex4fv(const float* vec) {
    PART_W* p = push_vertex();
    p->pos = zuFVec{vec[0], vec[1], vec[2], vec[3]};
    pushed();
}

// Takes texels and scales them by the texture bound at the time, so bind first: on a texture 128
// wide, u 64 becomes 0.5. The result stays in the template for the vertices that follow.
void gParticleTexUV(float u0, float v0, float u1, float v1) {
    const zuFVec& s = d.tex_1wh;
    tmpl()->uv = zuFVec{u0 * s.x, v0 * s.y, u1 * s.z, v1 * s.w};
}

void gParticleColor4fv(const float* color) {
    // Colours come from effect data's keys: one that is no number is 0, and
    // one past an int's range is held at its edge before the conversion.
    auto held = [](float v) {
        constexpr float EDGE = 2147483520.0f;   // the largest float below 2^31
        const float x = v * 128.0f;
        // Only a NaN differs from itself. A component of 1.0 becomes 128.
        return x == x ? static_cast<int>(std::min(std::max(x, -EDGE), EDGE)) : 0;
    };
    tmpl()->color = zuIVec{held(color[0]), held(color[1]), held(color[2]), held(color[3])};
}

void gParticleMakeFlush() {
    // The records are copied into the packet, so d.buf can be filled again at once. A strip goes
    // on across the flush.
    if (d.pushed_num) gParticleDrawSub(d.buf, d.pushed_num);
    d.current = d.buf;
    d.pushed_num = 0;
}

void gParticleMakeEnd() {
    gParticleMakeFlush();
    gParticleDrawPost();
}

// Unlike gParticleMakeBegin this opens no pass, so gParticleDrawPre must have run. State is sent
// here and not by the later flushes, so set it before this call.
void gParticleMakePacketBegin(int type) {
    gParticleSetDrawType(type);
    tmpl()->pos.w = 0;
    gParticleContextUpdate();
    // Close the open tag's count so the batch tags can be written by hand.
    while (reinterpret_cast<uintptr_t>(d.packet.pCurrent) & 15) *d.packet.pCurrent++ = 0;
    if (d.packet.pDmaTag) {
        u_int* t = reinterpret_cast<u_int*>(d.packet.pDmaTag);
        // A tag does not count itself: with the tag at quadword 10 and the cursor at 15, 4
        // quadwords follow it.
        u_int after = static_cast<u_int>(cursor_qw() - d.packet.pDmaTag) - 1;
        t[0] = (t[0] & 0xffff0000u) | ((t[0] + after) & 0xffff);
        d.packet.pDmaTag = nullptr;
    }
    packet_reserve();
}

void gParticleMakePacketVertexKick() {
    // The whole template is copied, position included, so the caller fills it through
    // gParticleTemplate before each kick.
    d.spr_pk = d.copy_func(d.spr_pk, tmpl());
    set_cursor(d.spr_pk);
    if (++d.pushed_num >= d.part_max) gParticleMakePacketFlush();
}

void gParticleMakePacketFlush() {
    if (!d.pushed_num) return;
    // The tag counts the records and the quadword of closing codes: 10 simple sprites make 30 + 1,
    // with the tag 31 quadwords before spr_pk.
    int q = d.pushed_num * d.part_size;
    *packet_tag() = cnt_tag(static_cast<u_int>(q + 1), VIF_STCYCL_1_1, VifUnpackV4_32(static_cast<u_int>(q), 0, true));
    u_int* c = reinterpret_cast<u_int*>(d.spr_pk);
    c[0] = VifItop(static_cast<u_int>(d.pushed_num) | static_cast<u_int>(d.cont_flag));
    c[1] = VifMscal(static_cast<u_int>(d.mpg1));
    c[2] = c[3] = VIF_CODE_NOP;
    set_cursor(d.spr_pk + 1);
    SprPkFlush();
    d.cont_flag = static_cast<short>(d.cont_flag | d.cont_flag0);
    packet_reserve();
}

void gParticleMakePacketEnd() {
    gParticleMakePacketFlush();
    // Give back the tag quadword reserved for a batch that never came.
    set_cursor(d.spr_pk - 1);
    SprPkFlushAll();
}

PART_W* gParticleTemplate() { return tmpl(); }
const PARTICLE_WORK* gParticleGetWork() { return &d; }
