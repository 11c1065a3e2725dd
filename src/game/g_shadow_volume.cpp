/*
 * Builds and sends the VIF1 packets that draw one model's shadow volume. ShadowVolumeDraw copies
 * the view matrices into the model common work, picks the plane that closes the volume, tests the
 * box, and then updates the model and streams its parts through a packet in the scratchpad. The
 * file-level volume_work carries the plane, the packet and the VU1 buffer addresses between these
 * steps, so one volume is built at a time. The light and drop plane must already be resolved into
 * light_p and plane_p.
 */
#include "src/game/g_shadow_volume.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "src/game/g_shadow.h"
#include "src/sys/s_model.h"
#include "src/sys/s_model_cluster.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_mpg1.h"
#include "src/sys/s_model_vu1.h"
#include "src/sys/s_sprpk.h"
#include "zu/scene/zu_scene.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr u32 VIF_NOP = 0x00000000u;
constexpr u32 VIF_STCYCL_1_1 = 0x01000101u;
constexpr u32 VIF_ITOP = 0x04000000u;
constexpr u32 VIF_FLUSH = 0x11000000u;
constexpr u32 VIF_MSCAL = 0x14000000u;
constexpr u32 VIF_DIRECT = 0x50000000u;
// Packs a V4-32 UNPACK code with the quadword count in bits 16 to 23. Unpack(2, 480) gives
// 0x6C0201E0.
constexpr u32 Unpack(u32 num, u32 addr) { return 0x6C000000u | ((num & 0xff) << 16) | addr; }

constexpr int SPR_SIZE = 0x2000;
constexpr u32 XITOP0 = 480;
constexpr u_long PRIM_VOLUME = 0x44;   // triangle strip, alpha blended, flat

struct ShadowVolumeWork {
    zuFVec plane_in_view;
    u32 xtop, xitop;
    sceVif1Packet pk;
};

ShadowVolumeWork volume_work;

// Output kicks by the history of emitted prisms: (buffer offset, count word).
alignas(16) const u32 vkick[32] = {4, 0x8006, 0, 0, 4, 0x8008, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000, 0, 0,
                                   0, 0x8008, 0, 0, 0, 0x800A, 0, 0, 0, 0x8000, 0, 0, 0, 0x8000, 0, 0};
// With colour clamping off, sums wrap at 256, so adding 248 takes away 8: 8 + 248 = 256, which
// wraps to 0. A step of 8 is one unit of a five-bit colour channel, and alpha 128 scales the
// source by exactly 1.
alignas(16) const u32 rgba_add[4] = {8, 8, 8, 128};
alignas(16) const u32 rgba_sub[4] = {248, 248, 248, 128};
// Screen edges in clip coordinates, by closing type 2 to 5.
const zuFVec clip_plane_in_clip_coord[6] = {
    {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 1, 0, 1}, {0, -1, 0, 1}, {1, 0, 0, 1}, {-1, 0, 0, 1},
};

ShadowVolumeWork& v = volume_work;

zuFVec dir_by(const zuMat* m, const zuFVec& d) {
    zuFVec out;
    zuVu0ApplyMatrixXYZ0(&out, m, &d);
    out.w = 0;
    return out;
}

// A plane given in the coordinates m maps into, brought back to m's source:
// each row of m dotted with the plane.
zuFVec plane_by_transpose(const zuMat* m, const zuFVec& p) {
    zuFVec out;
    float* o = &out.x;
    for (int i = 0; i < 4; i++) {
        const zuFVec& r = m->v[i];
        o[i] = p.x * r.x + p.y * r.y + p.z * r.z + p.w * r.w;
    }
    return out;
}

// Type 1 picks a screen edge from the light's direction in view space. A light of (0.9, -0.1, 0.4)
// first selects 2, then 5 because |y| is below 0.3, and closes the volume at x = w. The drop plane
// replaces the edge when the light points far enough along positive z.
void choose_plane(const SHADOW_WORK* sw) {
    int type = sw->clip_type;
    const zuFVec drop = plane_by_transpose(zuGetViewWorldMatrix(), sw->plane_p);
    if (type == 0 || type > 6) {
        v.plane_in_view = drop;
        return;
    }
    zuFVec L = dir_by(zuGetWorldViewMatrix(), sw->light_p);
    int s;
    if (type == 1) {
        s = L.y < 0.0f ? 2 : 3;
        if (std::fabs(L.y) < 0.3f) s = L.x < 0.0f ? 4 : 5;
        if (L.z < -0.98f) s = 6;
    } else {
        s = type;
    }
    bool use_drop = type == 6 ? L.z > -0.95f : L.z > 0.5f;
    if (use_drop) {
        v.plane_in_view = drop;
    } else if (s == 6) {
        float near_clip = zu_scene_global_work.current ? zu_scene_global_work.current->near_clip : 0.0f;
        // This plane faces the view direction about 25 units beyond the near clip distance.
        v.plane_in_view = zuFVec{0, 0, 1, -(near_clip + 24.999996f)};
    } else {
        v.plane_in_view = plane_by_transpose(zuGetViewDrawMatrix(), clip_plane_in_clip_coord[s]);
    }
}

// Each side of the view has its own bit, so ANDing the codes of several points leaves a bit set
// just where all of them lie beyond the same side.
u8 clip_code6(const zuFVec& g) {
    float w = std::fabs(g.w);
    return static_cast<u8>((g.x > w ? 0x01 : 0) | (g.x < -w ? 0x02 : 0) | (g.y > w ? 0x04 : 0) |
                           (g.y < -w ? 0x08 : 0) | (g.z > w ? 0x10 : 0) | (g.z < -w ? 0x20 : 0));
}

// Scales and offsets each component on its own, so p.w must already hold the view depth.
zuFVec mul_add(const zuMat24& k, const zuFVec& p) {
    return {k.v[0].x * p.x + k.v[1].x, k.v[0].y * p.y + k.v[1].y, k.v[0].z * p.z + k.v[1].z,
            k.v[0].w * p.w + k.v[1].w};
}

// 1 when the box and its shadow on the closing plane lie outside the view.
int box_test(const void* model, ModelWork* work, const zuMat* mwm, const SHADOW_WORK* sw) {
    // These values stand if the function returns early: no side excludes the model, and every side
    // may cut it.
    model_junk.view_clip_and = 0;
    model_junk.view_clip_or = 0x3F;
    model_junk.gs_clip_and = 0;
    model_junk.gs_clip_or = 0x3F;
    // clip_info keeps the last four results, six bits each, with the newest in the low bits.
    work->clip_info = (work->clip_info << 6) & 0xFFFFFF;
    const BoxData* box = ModelBox(model);
    if (!box || box->pos[0].w == 0.0f) return 0;
    zuFVec L = dir_by(zuGetWorldViewMatrix(), sw->light_p);
    zuFVec P = v.plane_in_view;
    float pl = L.x * P.x + L.y * P.y + L.z * P.z;
    // A light along the plane never reaches it: nothing closes the volume.
    if (pl == 0.0f) return 0;
    // After this division the plane equation measures distance in multiples of L. With P = (0, 1,
    // 0, -10) and L = (0, 0.5, 0), P becomes (0, 2, 0, -20); the point y = 4 gives s = -12 and
    // lands on y = 4 + 6 = 10.
    P = zuFVec{P.x / pl, P.y / pl, P.z / pl, P.w / pl};
    zuMat M;
    zuVu0MulMatrix(&M, zuGetWorldViewMatrix(), mwm);
    // Copying the z column into the w column makes every transformed point carry its view depth in
    // w, as clip_code6 and mul_add need.
    for (int r = 0; r < 4; r++) M.m[r][3] = M.m[r][2];
    zuVu0MulMatrix(&M, &M, &work->matrices[0]);
    const ModelCommonWork* cw = model_common_work;
    u8 vand = 0x3F, vor = 0, gand = 0x3F, gor = 0;
    for (const zuFVec& c : box->pos) {
        zuFVec p;
        zuVu0ApplyMatrixXYZ1(&p, &M, &c);
        float s = P.x * p.x + P.y * p.y + P.z * p.z + P.w;
        // A point already past the plane stays where it is and is not pulled back against the
        // light.
        if (s > 0.0f) s = 0.0f;
        // The carried point keeps w equal to its view depth.
        zuFVec e{p.x - L.x * s, p.y - L.y * s, p.z - L.z * s, 0};
        e.w = e.z;
        for (const zuFVec* q : {&p, &e}) {
            u8 cv = clip_code6(mul_add(cw->vcp, *q));
            u8 cg = clip_code6(mul_add(cw->vgp, *q));
            vand &= cv;
            vor |= cv;
            gand &= cg;
            gor |= cg;
        }
    }
    model_junk.view_clip_and = vand;
    model_junk.view_clip_or = vor;
    model_junk.gs_clip_and = gand;
    model_junk.gs_clip_or = gor;
    work->clip_info |= vand;
    return vand != 0;
}

// The packet pointer counts 32-bit words, so it moves four per quadword.
void add_qw(const void* data, u32 qwc) {
    std::memcpy(v.pk.pCurrent, data, qwc * 16);
    v.pk.pCurrent += qwc * 4;
}

// Forms an A+D quadword for the GIF: register number in the upper half, value in the lower.
u_long128 ad_qw(u32 reg, u_long value) { return (static_cast<u_long128>(reg) << 64) | value; }

void environment_block(const SHADOW_WORK* sw) {
    sceVif1Packet* pk = &v.pk;
    const ModelCommonWork* cw = model_common_work;
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_FLUSH);
    // The count in DIRECT must equal the quadwords that follow, here one tag and two registers.
    sceVif1PkAddCode(pk, VIF_DIRECT | 3);
    const u_long128 gs[3] = {PkGifTag(GifTagLo(2, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD), ad_qw(GS_COLCLAMP, 0),
                             ad_qw(GS_ALPHA_1, 0x48)};
    add_qw(gs, 3);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    // The two NOPs fill the quadword so that the UNPACK data starts on a quadword boundary.
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    // The count must match the data below, 8 + 1 + 1 + 2 + 2 + 1 + 1 + 1 = 17 quadwords; otherwise
    // VIF1 would read data as codes or codes as data. The order is the layout the volume routine
    // reads.
    sceVif1PkAddCode(pk, Unpack(MODEL_MPG1_VOLUME_QWC, MODEL_MPG1_VOLUME));
    add_qw(vkick, 8);
    add_qw(rgba_add, 1);
    add_qw(rgba_sub, 1);
    add_qw(cw->vsp.v, 2);
    add_qw(cw->vgp.v, 2);
    zuFVec L = dir_by(zuGetWorldViewMatrix(), sw->light_p);
    zuFVec lo{sw->light_p.x * sw->volume_offset, sw->light_p.y * sw->volume_offset,
              sw->light_p.z * sw->volume_offset, 0};
    zuFVec O = dir_by(zuGetWorldViewMatrix(), lo);
    add_qw(&L, 1);
    add_qw(&O, 1);
    add_qw(&v.plane_in_view, 1);
    SprPkFlush();
}

// Turns colour clamping back on after a FLUSH, so the wrapping sums of the volumes are finished
// before the register changes.
void closing_block() {
    sceVif1Packet* pk = &v.pk;
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_FLUSH);
    sceVif1PkAddCode(pk, VIF_DIRECT | 2);
    const u_long128 gs[2] = {PkGifTag(GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD), ad_qw(GS_COLCLAMP, 1)};
    add_qw(gs, 2);
}

// xtop swaps between 0 and 512 from part to part. xitop is flipped twice here, so the upload gets
// 480 and the output tags go to 992 for every part.
void draw_part(const Part* part) {
    sceVif1Packet* pk = &v.pk;
    const zuFVec zero{0, 0, 0, 0};
    ModelVu1AddPartUpload(pk, part, v.xtop, v.xitop, &zero);
    v.xtop ^= 0x200;
    v.xitop ^= 0x200;

    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, Unpack(2, v.xitop));
    const u_long128 tags[2] = {
        PkGifTag(GifTagLo(10, 1, 0, PRIM_VOLUME, GIF_PACKED, 2), GIF_REG_RGBAQ | GIF_REG_XYZF2 << 4),
        PkGifTag(GifTagLo(0, 1, 1, PRIM_VOLUME, GIF_PACKED, 1), GIF_REG_AD)};
    add_qw(tags, 2);
    // ITOP has to precede MSCAL, which latches it for the microprogram it starts.
    sceVif1PkAddCode(pk, VIF_ITOP | v.xitop);
    sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_SHADOW);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    v.xitop ^= 0x200;
    SprPkFlush();
}

void draw_parts(const void* model, ModelWork* work, const SHADOW_WORK* sw) {
    v.xtop = 0;
    v.xitop = XITOP0;
    SprPkInit(1, 1, &v.pk, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_SIZE, nullptr, SPR_SIZE);
    environment_block(sw);
    // Both part lists go through the same VU1 routine.
    for (int list = 0; list < 2; list++) {
        int n = list == 0 ? ModelNVu1Parts(model) : ModelNVu0Parts(model);
        Part* part = list == 0 ? ModelVu1Parts(model) : ModelVu0Parts(model);
        for (int i = 0; i < n; i++, part = ModelNextPart(part)) {
            if (!ModelWorkGroupDrawFlag(work, part->group_id)) continue;
            if (ModelPartBoundIsClipped(part)) continue;
            draw_part(part);
        }
    }
    closing_block();
    SprPkExec();
}

}  // namespace

// Nothing is needed around the volumes, since draw_parts sends the registers and inputs anew for
// each model.
void ShadowVolumeDrawPre() {}
void ShadowVolumeDrawPost() {}

const float* ShadowVolumePlaneInView() { return &volume_work.plane_in_view.x; }

void ShadowVolumeDraw(void* model_, void* work_, zuMat* mwm) {
    ModelWork* work = static_cast<ModelWork*>(work_);
    const SHADOW_WORK* sw = gShadowWork();
    ModelInitCW();
    ModelCommonWork* cw = model_common_work;
    cw->vsp = *zuGetViewScreenMatrix24();
    cw->vcm = *zuGetViewDrawMatrix();
    cw->vcp = *zuGetViewDrawMatrix24();
    cw->vgp = *zuGetViewGsMatrix24();
    // The order matters: box_test reads the plane chosen here and the matrices stored above.
    choose_plane(sw);
    // The test comes before the matrix, envelope and cluster updates, so a culled model costs none
    // of them. ModelFreeCW runs on both paths.
    if (!box_test(model_, work, mwm, sw)) {
        ModelAllocCW(model_);
        ModelUpdateMatrices(model_, work, mwm);
        ModelUpdateEnvelopeMatrices(model_, work);
        ModelUpdateClusters(model_, work);
        ModelSyncCW(model_);
        draw_parts(model_, work, sw);
        ModelFreeClustersBuffer();
    }
    ModelFreeCW();
}
