/*
 * Culls and draws water surfaces along two routes. The GL route sends lit triangle strips vertex
 * by vertex. The VU1 route snapshots the heights, sends a constant block that starts the vector
 * program, then streams height rows by reference in bands of columns. The snapshot and the packet
 * are shared by all surfaces, and RestoreContext belongs after the drawing packets are queued,
 * since it queues the freeing of the snapshots. The sea replaces the wave steps with a sum of
 * sines and draws in one flat colour.
 */
#include "src/maplibs/water/zu_water.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vu_math.h"
#include "platform/gs/gs_values.h"
#include "src/gl/gl4zu.h"
#include "src/gl/gl4zu_prim.h"
#include "src/map3d/light.h"
#include "src/maplibs/water/vcl_draw_water.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "zu/libc/zu_libc.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

using collision::Matrix4;
using collision::Vector3;
using collision::Vector4;

// Running totals that IsClipped raises, one or the other at each call.
int zuWater::s_timeClipped = 0;
int zuWater::s_timeDrawn = 0;
// The newest height snapshot, shared by all surfaces; it is valid only for the surface recorded in
// s_Work.snapshot_owner.
float* zuWaterVU1::s_pHeihtTable = nullptr;

namespace {

constexpr int SPR_BYTES = 0x4000;
constexpr int DST_BYTES = 0x4000;
constexpr u_int CONST_QWC = sizeof(WaterVu1Block) / 16;
// A pixel whose alpha is 1 or less still writes its colour but leaves the depth buffer alone.
constexpr u_long TEST_WATER = GsTestAlpha(GS_ATST_GREATER, 1, GS_AFAIL_FB_ONLY) | GsTestDepth(GS_ZTST_GEQUAL);
constexpr u_long PRIM_STRIP_TEX = 0x4 | 1 << 3 | 1 << 4 | 1 << 5 | 1 << 6;   // IIP TME FGE ABE
constexpr u_long PRIM_STRIP_PLAIN = 0x4 | 1 << 3 | 1 << 5 | 1 << 6;
// The nibbles are read from the lowest up, one for each of the seven quadwords of an output
// vertex. The three passes share one vertex layout and pick their own colour and texture slots
// from it, skipping the rest as NOP.
constexpr u_long REGS_BASE = 0x41FF2FF;    // NOP NOP ST NOP NOP RGBAQ XYZF2
constexpr u_long REGS_ENV = 0x4FF1F2F;     // NOP ST NOP RGBAQ NOP NOP XYZF2
constexpr u_long REGS_PLAIN = 0x4F1FFFF;   // NOP NOP NOP NOP RGBAQ NOP XYZF2
constexpr int SNAPSHOT_PENDING_MAX = 64;

constexpr u_int VIF_FLUSHE = 0x10000000u;
constexpr u_int VIF_MSCAL = 0x14000000u;
constexpr u_int VIF_MSCNT = 0x17000000u;
constexpr u_int vif_stcycl(u_int cl, u_int wl) { return 0x01000000u | wl << 8 | cl; }
constexpr u_int vif_itop(u_int v) { return 0x04000000u | (v & 0x3ff); }
// NUM, in bits 16 to 23, counts quadwords, and the address is a quadword address in VU memory.
constexpr u_int vif_unpack_v4_32(u_int num, u_int addr) { return 0x6C000000u | (num & 0xff) << 16 | (addr & 0x3ff); }

// Snapshots of drawn heights wait here until the frame's packets are queued;
// then their freeing is queued behind the VIF1 channel.
struct Work {
    int printed;
    // Only compared with this, never dereferenced.
    const zuWaterVU1* snapshot_owner;
    int n_pending;
    float* pending[SNAPSHOT_PENDING_MAX];
    sceVif1Packet pk;
};
Work s_Work;

// The GIF's A+D format: the register number sits in the upper 64 bits and its value in the lower.
u_long128 ad(u_int reg, u_long value) { return static_cast<u_long128>(reg) << 64 | value; }

// With row vectors the product applies a first, then b. out is written while a and b are still
// being read, so it must not be either of them.
void mul(float out[4][4], const float a[4][4], const float b[4][4]) {
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            out[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
}

void queue_free(float* p) { TaskAddFuncP(TASK_CHANNEL_VIF1, BufFree, p); }

// Appends n words to a VIF1 packet.
void add_words(sceVif1Packet* pk, const void* data, u_int n_words) {
    std::memcpy(pk->pCurrent, data, n_words * 4);
    pk->pCurrent += n_words;
}

void add_qw(sceVif1Packet* pk, const void* data, u_int qwc) { add_words(pk, data, qwc * 4); }

// Display point (i, r) in the world: at the draw offset's height, where the
// surface is culled and hit.
void mesh_vertex(const Water& w, int i, int r) {
    // Rows run along world x and columns along world z, the same pairing that GetNormal and
    // BoundCorner use.
    const float d = w.m_stepfDistance;
    glVertex3f(w.m_vecDrawOffset[0] + static_cast<float>(r) * d, w.m_vecDrawOffset[1] + w.GetHeight(i, r),
               w.m_vecDrawOffset[2] + static_cast<float>(i) * d);
}

}  // namespace

// ---- zuWater

u_long zuWater::AlphaReg(BlendType type, bool destination_alpha) {
    // The GS computes (A - B) * C + D. The rows mix, add and subtract the source colour, and the
    // second column takes the factor from the alpha already in the frame buffer.
    static const u_long table[numBlendType][2] = {
        {GS_ALPHA_SOURCE_OVER, GsAlphaValue(GS_BLEND_CS, GS_BLEND_CD, GS_BLEND_AD, GS_BLEND_CD)},
        {GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_CD),
         GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AD, GS_BLEND_CD)},
        {GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_AS, GS_BLEND_CD),
         GsAlphaValue(GS_BLEND_ZERO, GS_BLEND_CS, GS_BLEND_AD, GS_BLEND_CD)}};
    // An unknown type falls back to tBlend, so the table is never read out of bounds.
    const int t = type >= 0 && type < numBlendType ? type : tBlend;
    return table[t][destination_alpha ? 1 : 0];
}

// Bit 0 of k picks the far x, bit 1 the positive amplitude and bit 2 the far z, so corner 5 is far
// in x and z and low in y. The lengths count the border steps: with H = 66, x spans 65 steps from
// the draw offset.
Vector3 zuWater::BoundCorner(int k) const {
    const float ex = static_cast<float>(m_stepMeshV - 1) * m_stepfDistance;
    const float ez = static_cast<float>(m_stepMeshU - 1) * m_stepfDistance;
    return m_vecDrawOffset + Vector3(k & 1 ? ex : 0.0f, k & 2 ? m_fMaxAmplitude : -m_fMaxAmplitude, k & 4 ? ez : 0.0f);
}

void zuWater::GetBoundMinMax(Vector3& min, Vector3& max) const {
    min = Vector3(FLT_MAX, FLT_MAX, FLT_MAX);
    max = Vector3(-FLT_MAX, -FLT_MAX, -FLT_MAX);
    // Comparing all eight corners keeps min below max even when the amplitude or the step distance
    // is negative.
    for (int k = 0; k < 8; k++) {
        const Vector3 c = BoundCorner(k);
        for (int i = 0; i < 3; i++) {
            if (c[i] < min[i]) min[i] = c[i];
            if (c[i] > max[i]) max[i] = c[i];
        }
    }
}

// Returns -1 when the box is wholly outside one clip plane, 0x20 when some corner lies beyond the
// z < -w plane, and otherwise 0.
int zuWater::IsClipped(const Matrix4& clip_mat) const {
    unsigned int all = 0x3F, any = 0;
    for (int k = 0; k < 8; k++) {
        const Vector3 c = BoundCorner(k);
        float p[4];
        for (int j = 0; j < 4; j++) p[j] = c[0] * clip_mat[0][j] + c[1] * clip_mat[1][j] + c[2] * clip_mat[2][j] + clip_mat[3][j];
        unsigned int out = 0;
        for (int a = 0; a < 3; a++) {
            // Each axis owns two bits: x uses 1 and 2, y uses 4 and 8, z uses 0x10 and 0x20. The
            // comparison is with w before any division, so corners behind the eye are handled too.
            if (p[a] > p[3]) out |= 1u << (2 * a);
            if (p[a] < -p[3]) out |= 2u << (2 * a);
        }
        all &= out;
        any |= out;
    }
    // A bit survives in all only if every corner is beyond that same plane. A box whose corners
    // are outside different planes may still cross the view and counts as drawn.
    if (all) {
        s_timeClipped++;
        return -1;
    }
    s_timeDrawn++;
    return any & 0x20 ? 0x20 : 0;
}

int zuWater::IsClipped() const {
    float m[4][4];
    // World to view comes first, then view to draw, giving the clip matrix for row vectors that
    // the other overload expects.
    mul(m, zuGetWorldViewMatrix()->m, zuGetViewDrawMatrix()->m);
    Matrix4 clip;
    for (int i = 0; i < 4; i++) clip[i] = Vector4(m[i][0], m[i][1], m[i][2], m[i][3]);
    return IsClipped(clip);
}

bool zuWater::DivideMesh(const zuWater* src, int div_num) {
    // One point per side leaves no extent to divide.
    if (!src || div_num <= 0 || src->m_stepDisplayMeshU <= 1) return false;
    const int u = src->m_stepDisplayMeshU * div_num;
    const int v = src->m_stepDisplayMeshV * div_num;
    // Keeps the extent along u while the point count grows: 64 points at step 10 divided by 2
    // become 128 points at 630 / 127, about 4.96.
    const float d = static_cast<float>(src->m_stepDisplayMeshU - 1) * src->m_stepfDistance / static_cast<float>(u - 1);
    // Create leaves heights, velocities and mask at zero; what follows copies settings, not the
    // shape of the source.
    if (!Create(u, v, d, false)) return false;
    m_fAvgHeight = src->m_fAvgHeight;
    m_fMaxAmplitude = src->m_fMaxAmplitude;
    m_fAttenuation = src->m_fAttenuation;
    m_vecDrawOffset = src->m_vecDrawOffset;
    m_matTextureBase = src->m_matTextureBase;
    m_vecColor = src->m_vecColor;
    m_vecColorEnvMap = src->m_vecColorEnvMap;
    m_vecAmbient = src->m_vecAmbient;
    m_vecUV = src->m_vecUV;
    m_idTextureEnvMap = src->m_idTextureEnvMap;
    m_idTextureBase = src->m_idTextureBase;
    m_typeBlendBase = src->m_typeBlendBase;
    m_typeBlendEnvMap = src->m_typeBlendEnvMap;
    m_bSimpleLight = src->m_bSimpleLight;
    m_bUseDestinationAlpha = src->m_bUseDestinationAlpha;
    return true;
}

void zuWater::Draw() const {
    if (!m_pArrayHeight) return;
    const int U = m_stepDisplayMeshU, V = m_stepDisplayMeshV;
    Vector3* normal = static_cast<Vector3*>(zuMalloc(U * V * static_cast<int>(sizeof(Vector3))));
    // Computed up front because every inner row belongs to two strips and would otherwise need its
    // normals twice.
    for (int v = 0; v < V; v++)
        for (int u = 0; u < U; u++) GetNormal(u, v, normal[v * U + u]);
    glShadeModel(GL_SMOOTH);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, m_vecColor.m_Vector);
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, m_vecAmbient.m_Vector);
    // Spreads the texture once over the displayed points, whatever m_vecUV holds. A single point
    // per side gets 0 instead of a division by zero.
    const float su = U > 1 ? 1.0f / static_cast<float>(U - 1) : 0.0f;
    const float sv = V > 1 ? 1.0f / static_cast<float>(V - 1) : 0.0f;
    for (int j = 0; j + 1 < V; j++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < U; i++) {
            // Row j + 1 goes before row j in each column, which fixes the winding of the strip. A
            // row of U columns gives 2U vertices and 2U - 2 triangles.
            for (int r = j + 1; r >= j; r--) {
                glNormal3fv(normal[r * U + i].m_Vector);
                glTexCoord2f(static_cast<float>(i) * su, static_cast<float>(r) * sv);
                mesh_vertex(*this, i, r);
            }
        }
        glEnd();
    }
    zuFree(normal);
}

// ---- zuWaterVU1

void zuWaterVU1::Draw() const {
    if (!m_bDrawByVU1) {
        zuWater::Draw();
        return;
    }
    // Sets up the shared packet on the scratchpad; DrawSprPk then fills it and SprPkExec ends the
    // sequence.
    SprPkInit(1, 1, &s_Work.pk, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_BYTES, nullptr, DST_BYTES);
    DrawSprPk(&s_Work.pk);
    SprPkExec();
}

void zuWaterVU1::DrawSprPk(sceVif1Packet* pk) const {
    if (!m_bDrawByVU1 || !m_pArrayHeight) return;
    // The rows go out by reference when the DMA task runs: stream a copy that
    // the next step cannot change.
    CopyHeightTableToBuffer();
    // Comes before the rows because it loads the program and the constants and runs the set-up
    // that the later MSCNTs continue from.
    InitPacketEnvSprPk(pk);
    MakeDrawPacketSprPk(pk, 0, m_stepDisplayMeshV - 1);
}

// This and MakeDrawPacket write to the shared packet, so it must have been initialised first, as
// Draw does.
void zuWaterVU1::InitPacketEnv() const { InitPacketEnvSprPk(&s_Work.pk); }

void zuWaterVU1::MakeDrawPacket(int start_v, int end_v) const { MakeDrawPacketSprPk(&s_Work.pk, start_v, end_v); }

void zuWaterVU1::InitPacketEnvSprPk(sceVif1Packet* pk) const {
    if (!s_Work.printed) {
        s_Work.printed = 1;
        zulibc::printf("water_mpg1_top = 0x%08x\n", EeAddr(WaterMpg1Image()));
        zulibc::printf("water_mpg1_size = (%d/2048)\n", static_cast<int>(WATER_MPG1_INSTRS));
        zulibc::printf("vu1 work size = %d byte\n", static_cast<int>(sizeof(WaterVu1Block)));
        zulibc::printf("vu1mem Input address = %d\n", static_cast<int>(WATER_VU1_RING));
    }
    // Ids above 0xFFFFFF go to TexRegTEX0 without the packet, and smaller ones to a call that is
    // given the packet. The cast turns a negative id into a large one, so -1 takes the first
    // route. Both values are needed before the block below is filled.
    auto tex0 = [pk](int no) {
        const u_int n = static_cast<u_int>(no);
        return n > 0xFFFFFFu ? TexRegTEX0(n) : TexMakeLoadPacketVif1(pk, n);
    };
    const u_long tex_base = tex0(m_idTextureBase);
    const u_long tex_env = tex0(m_idTextureEnvMap);
    // A VU instruction is 8 bytes, so the size in quadwords is half the instruction count: 622.
    if (LoadMpg1Code(WATER_MPG1_CODE)) sceVif1PkRefMpg(pk, 0, WaterMpg1Image(), WATER_MPG1_INSTRS / 2, 0);

    // Every quadword of the block is set, the ones the program does not read
    // as zero, so that no stale packet memory reaches the vector unit.
    WaterVu1Block b;
    std::memset(&b, 0, sizeof b);
    const int U = m_stepDisplayMeshU, V = m_stepDisplayMeshV;
    // v comes before u in this quadword. The first three quadwords of the block are sent again
    // with each band by MakeDrawPacketSprPk, which must keep the same order.
    b.uv[0] = m_vecUV[1];
    b.uv[1] = m_vecUV[0];
    b.uv[2] = V > 1 ? (m_vecUV[3] - m_vecUV[1]) / static_cast<float>(V - 1) : 0.0f;
    b.uv[3] = U > 1 ? (m_vecUV[2] - m_vecUV[0]) / static_cast<float>(U - 1) : 0.0f;
    std::memcpy(b.offset, m_vecDrawOffset.m_Vector, 16);
    b.size[0] = m_stepMeshU / 4;
    b.size[1] = m_stepMeshV;
    b.dist[0] = b.dist[1] = m_stepfDistance;
    std::memcpy(b.wv, zuGetWorldViewMatrix()->m, 64);
    std::memcpy(b.vd, zuGetViewDrawMatrix()->m, 64);
    std::memcpy(b.cs, zuGetClipScreenMatrix()->m, 64);
    mul(b.wd, b.wv, b.vd);
    for (int i = 0; i < 4; i++) std::memcpy(b.tex_base[i], m_matTextureBase[i].m_Vector, 16);
    // Environment matrix: turn the sphere map about its centre with the
    // camera's heading.
    const zuMat* vw = zuGetViewWorldMatrix();
    // The heading comes from the x and z of the third row of the view-to-world matrix, so camera
    // pitch does not tilt the map.
    const float heading = std::atan2(vw->m[2][0], vw->m[2][2]);
    const float cs = std::cos(heading), sn = std::sin(heading);
    // The last row keeps the point (0.5, 0.5) in place. At a heading of 90 degrees it is (1, 0),
    // and a row vector (s, t) becomes (1 - t, s).
    const float env[4][4] = {{cs, sn, 0, 0},
                             {-sn, cs, 0, 0},
                             {0, 0, 1, 0},
                             {0.5f - 0.5f * cs + 0.5f * sn, 0.5f - 0.5f * sn - 0.5f * cs, 0, 1}};
    std::memcpy(b.tex_env, env, sizeof env);
    // The register count of 7 must match the seven descriptors in each REGS constant.
    b.tag_base = PkGifTag(GifTagLo(0, 1, 1, PRIM_STRIP_TEX, GIF_PACKED, 7), REGS_BASE);
    b.tag_env = PkGifTag(GifTagLo(0, 1, 1, PRIM_STRIP_TEX, GIF_PACKED, 7), REGS_ENV);
    b.tag_plain = PkGifTag(GifTagLo(0, 1, 1, PRIM_STRIP_PLAIN, GIF_PACKED, 7), REGS_PLAIN);
    const zuScene* scene = zu_scene_global_work.current;
    // Each channel is cut to a whole number and to its low 8 bits, with red lowest. Without a
    // current scene the fog colour is black.
    const u_long fogcol = scene ? static_cast<u_long>(static_cast<u_int>(scene->fog_col.x) & 0xFF) |
                                      static_cast<u_long>(static_cast<u_int>(scene->fog_col.y) & 0xFF) << 8 |
                                      static_cast<u_long>(static_cast<u_int>(scene->fog_col.z) & 0xFF) << 16
                                : 0;
    // The loop count must equal the number of registers that follow: 5 here, 4 for the environment
    // pass and 1 for the plain one. Adding a register also moves every later quadword of the
    // block.
    b.reg_base[0] = PkGifTag(GifTagLo(5, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    b.reg_base[1] = ad(GS_TEX0_1, tex_base);
    b.reg_base[2] = ad(GS_CLAMP_1, 0);
    b.reg_base[3] = ad(GS_ALPHA_1, AlphaReg(m_typeBlendBase, false));
    b.reg_base[4] = ad(GS_TEST_1, TEST_WATER);
    b.reg_base[5] = ad(GS_FOGCOL, fogcol);
    b.reg_env[0] = PkGifTag(GifTagLo(4, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    b.reg_env[1] = ad(GS_TEX0_1, tex_env);
    // 5 sets clamping on both axes, so the sphere map does not wrap at its rim, while the 0 of the
    // base pass lets its texture repeat.
    b.reg_env[2] = ad(GS_CLAMP_1, 5);
    b.reg_env[3] = ad(GS_ALPHA_1, AlphaReg(m_typeBlendEnvMap, m_bUseDestinationAlpha));
    b.reg_env[4] = ad(GS_TEST_1, TEST_WATER);
    b.reg_plain[0] = PkGifTag(GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD);
    // Adds the source colour, weighted by its own alpha, to what is already drawn.
    b.reg_plain[1] = ad(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AS, GS_BLEND_CD));
    b.color[0] = b.color[1] = b.color[2] = 1.0f;
    b.color[3] = m_vecColor[3];
    // The CPU's conversion saturates out-of-range colours, as the vector unit's does.
    for (int i = 0; i < 4; i++) b.env_color[i] = VuFtoiScaled(m_vecColorEnvMap.m_Vector[i], 128.0f);
    if (scene) {
        b.fog[0] = b.fog[2] = scene->fog_a;
        b.fog[1] = b.fog[3] = scene->fog_b;
    }
    std::memcpy(b.ambient, m_vecAmbient.m_Vector, 16);

    sceVif1PkCnt(pk, 0);
    // Waits for a running VU1 program to end before its data memory is overwritten. Equal cycle
    // values then make the UNPACKs write consecutive quadwords.
    sceVif1PkAddCode(pk, VIF_FLUSHE);
    sceVif1PkAddCode(pk, vif_stcycl(4, 4));
    // The double buffers start at 322 and 673 and end at 1024, exactly the end of VU1 data memory,
    // so neither can grow without moving the base. The NOP rounds the codes up to three quadwords,
    // which puts the block's data on a quadword boundary.
    const u_int codes[12] = {0x03000000u | WATER_VU1_BUF0,   // BASE
                             0x02000000u | WATER_VU1_BUF_QWC,   // OFFSET
                             0x05000000u,                       // STMOD 0
                             0x20000000u, 0,                    // STMASK 0
                             0x30000000u, 0, 0, 0, 0,           // STROW 0
                             VIF_CODE_NOP,
                             vif_unpack_v4_32(CONST_QWC, 0)};
    add_words(pk, codes, 12);
    add_qw(pk, &b, CONST_QWC);
    // Must run once before any MSCNT, which resumes the program where it last stopped.
    const u_int run[4] = {VIF_MSCAL | 0, VIF_CODE_NOP, VIF_CODE_NOP, VIF_CODE_NOP};
    add_words(pk, run, 4);
}

const float* zuWaterVU1::StreamHeights() const {
    // Falls back to the live array when there is no snapshot or it belongs to another surface;
    // live heights must then stay unchanged until the transfer has read them.
    return s_pHeihtTable && s_Work.snapshot_owner == this ? s_pHeihtTable : m_pArrayHeight;
}

void zuWaterVU1::MakeDrawPacketSprPk(sceVif1Packet* pk, int start_v, int end_v) const {
    if (!m_pArrayHeight) return;
    // The rows sent are start_v .. end_v + 2 of the simulation grid.
    if (start_v < 0) start_v = 0;
    // end_v is the last displayed row to build. At V - 1 the final row sent is V + 1, the last row
    // of the grid, so the limit keeps the DMA inside the array.
    if (end_v > m_stepDisplayMeshV - 1) end_v = m_stepDisplayMeshV - 1;
    if (end_v < start_v) return;
    const float* heights = StreamHeights();
    const int U = m_stepDisplayMeshU, W = m_stepMeshU;
    // U = 64 gives 63 / 24 + 1 = 3 bands, with 64, 40 and 16 columns remaining at their starts.
    const int nb = (U - 1) / static_cast<int>(WATER_VU1_BAND_COLUMNS) + 1;
    const float dv = m_stepDisplayMeshV > 1 ? (m_vecUV[3] - m_vecUV[1]) / static_cast<float>(m_stepDisplayMeshV - 1) : 0.0f;
    const float du = U > 1 ? (m_vecUV[2] - m_vecUV[0]) / static_cast<float>(U - 1) : 0.0f;
    float u_start = m_vecUV[0];
    float z = m_vecDrawOffset[2];
    u_int ring = 0;
    auto send_row = [&](int sim_row, int band, u_int n) {
        // Both W and 24 are multiples of four floats, so every row piece starts a whole number of
        // quadwords into the array, as a DMA reference requires.
        sceVif1PkRef(pk, heights + sim_row * W + 24 * band, n, 0);
        // ITOP tells the program which slot holds the newest row. Slots stay 7 quadwords apart
        // (294, 301, 308, 315) even when a narrow band sends fewer.
        sceVif1PkAddCode(pk, vif_itop(ring));
        sceVif1PkAddCode(pk, vif_unpack_v4_32(n, WATER_VU1_RING + WATER_VU1_ROW_QWC * ring));
        ring = (ring + 1) & 3;
    };
    auto send_mscnt = [pk]() {
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_CODE_NOP);
        sceVif1PkAddCode(pk, VIF_MSCNT);
    };
    for (int band = 0; band < nb; band++) {
        const int remaining = U - 24 * band;
        // A full band needs its 24 columns plus 4 extra for neighbours: 28 floats, or 7 quadwords.
        // With 16 columns left it is 16 / 4 + 1 = 5, which ends exactly at the end of the row.
        const u_int n = remaining >= 24 ? 7u : static_cast<u_int>(remaining / 4 + 1);
        sceVif1PkCnt(pk, 0);
        // The previous band's program must finish before its header is replaced.
        sceVif1PkAddCode(pk, VIF_FLUSHE);
        sceVif1PkAddCode(pk, vif_unpack_v4_32(3, 0));
        // The second value restarts the count of rows done, so every band begins anew.
        const s32 head[4] = {static_cast<s32>(n), 0, 0, 0};
        const float uv[4] = {m_vecUV[1], u_start, dv, du};
        const float off[4] = {m_vecDrawOffset[0], m_vecDrawOffset[1], z, static_cast<float>(band)};
        add_qw(pk, head, 1);
        add_qw(pk, uv, 1);
        add_qw(pk, off, 1);
        // Bands start at columns 0, 23, 47 and so on. Band 0 ends at column 23, where band 1
        // begins, and this shared column closes the seam. Columns run along world z, so z moves
        // with u.
        const float step = band == 0 ? 23.0f : 24.0f;
        u_start += step * du;
        z += step * m_stepfDistance;
        // Grid row start_v + 1 is displayed row start_v, so three rows give the first MSCNT that
        // row with both its neighbours. Each later row completes one more.
        for (int r = 0; r < 3; r++) send_row(start_v + r, band, n);
        send_mscnt();
        for (int r = start_v; r < end_v; r++) {
            send_row(r + 3, band, n);
            send_mscnt();
            // Long surfaces would outgrow a scratchpad half within one band.
            SprPkFlush();
        }
        SprPkFlush();
    }
}

void zuWaterVU1::CopyHeightTableToBuffer() const {
    if (!m_pArrayHeight) return;
    const int bytes = m_numVertex * static_cast<int>(sizeof(float));
    float* copy = static_cast<float*>(BufAlloc(bytes));
    // When the allocation fails the earlier snapshot and its owner stay, so this surface streams
    // either its older copy or the live array.
    if (!copy) return;
    std::memcpy(copy, m_pArrayHeight, static_cast<size_t>(bytes));
    // The previous snapshot may still be referenced by packets not yet
    // queued: its freeing waits for RestoreContext.
    if (s_pHeihtTable) {
        // With 64 snapshots already waiting, the old one is queued for freeing at once instead of
        // being lost.
        if (s_Work.n_pending < SNAPSHOT_PENDING_MAX)
            s_Work.pending[s_Work.n_pending++] = s_pHeihtTable;
        else
            queue_free(s_pHeihtTable);
    }
    s_pHeihtTable = copy;
    s_Work.snapshot_owner = this;
}

// Clears the owner as well as the table, so StreamHeights returns live arrays until the next
// snapshot is taken.
void zuWaterVU1::ReleaseCopiedHeightTable() {
    for (int i = 0; i < s_Work.n_pending; i++) queue_free(s_Work.pending[i]);
    s_Work.n_pending = 0;
    if (s_pHeihtTable) queue_free(s_pHeihtTable);
    s_pHeihtTable = nullptr;
    s_Work.snapshot_owner = nullptr;
}

void zuWaterVU1::RestoreContext() {
    u_long128* buf = static_cast<u_long128*>(BufAlloc(1024));
    sceVif1Packet pk;
    sceVif1PkInit(&pk, buf);
    sceVif1PkReset(&pk);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkAddCode(&pk, VIF_CODE_NOP);
    sceVif1PkOpenDirectCode(&pk, 0);
    // One register follows, matching the loop count of 1. It puts back source-over blending after
    // the water passes changed it.
    sceVif1PkOpenGifTag(&pk, PkGifTag(GifTagLo(1, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    sceVif1PkCloseGifTag(&pk);
    sceVif1PkCloseDirectCode(&pk);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
    // Comes after the send so that the frees stand behind it in the channel's queue.
    ReleaseCopiedHeightTable();
}

// ---- zuSea

bool zuSea::Create(int step_u, int step_v, float step_distance) {
    if (!Water::Create(step_u, step_v, step_distance, false)) return false;
    // The factor is 1 / 2^31, so a rand() that reaches 2^31 - 1 gives heights from about -5 to 5.
    // They last until the first Simulate, which overwrites every displayed point.
    for (int v = 0; v < m_stepDisplayMeshV; v++)
        for (int u = 0; u < m_stepDisplayMeshU; u++)
            SetHeight(u, v, static_cast<float>(std::rand()) * 4.656612873e-10f * 9.999999f - 4.9999995f);
    return true;
}

float zuSea::CalcHeight(int u, int v, float t) const {
    constexpr float PI = 3.14159265f;
    // a and b run through one full turn from the first point to the last, and the multipliers 5
    // and 8 are whole, so opposite edges have equal heights and the sea can tile. The six waves
    // together stay within about 150.
    const float a = 2.0f * PI * static_cast<float>(u) / static_cast<float>(m_stepDisplayMeshU - 1);
    const float b = 2.0f * PI * static_cast<float>(v) / static_cast<float>(m_stepDisplayMeshV - 1);
    return 59.999992f * std::sin(t + a) + 59.999992f * std::cos(t + b) + 9.999999f * std::sin(t + 5.0f * a + PI / 3.0f) +
           9.999999f * std::cos(t + 5.0f * b + PI / 2.0f) + 4.9999995f * std::sin(t + 8.0f * a + PI / 2.0f) +
           4.9999995f * std::cos(t + 8.0f * b + PI / 5.0f);
}

void zuSea::Simulate(float dt) {
    if (!m_pArrayHeight) return;
    m_fTime += dt;
    // Every wave takes t with factor 1, so removing a full turn changes no height: 3.2 becomes
    // about -3.083. This keeps the time small and its precision steady.
    if (m_fTime > 3.1415925f) m_fTime -= 6.283185f;
    float amp = 0.0f;
    for (int v = 0; v < m_stepDisplayMeshV; v++) {
        for (int u = 0; u < m_stepDisplayMeshU; u++) {
            const float h = CalcHeight(u, v, m_fTime);
            SetHeight(u, v, h);
            if (std::fabs(h) > amp) amp = std::fabs(h);
        }
    }
    // The bounding box used for culling takes its height from this value, so it has to follow each
    // change of the heights.
    m_fMaxAmplitude = amp;
}

void zuSea::CopyLoopEdge() {
    float* h = s_pHeihtTable && s_Work.snapshot_owner == this ? s_pHeihtTable : m_pArrayHeight;
    if (!h) return;
    const int U = m_stepDisplayMeshU, V = m_stepDisplayMeshV;
    for (int v = 0; v < V; v++) {
        // Columns 0 and U - 1 are the same line of the tiled sea, so the neighbour to the left of
        // 0 is column U - 2, and the one to the right of U - 1 is column 1.
        h[Index(-1, v)] = h[Index(U - 2, v)];
        h[Index(U, v)] = h[Index(1, v)];
    }
    // Runs from -1 to U so the corners are filled too. It must follow the column loop, because the
    // corners copy border points which that loop has just set.
    for (int u = -1; u <= U; u++) {
        h[Index(u, -1)] = h[Index(u, V - 2)];
        h[Index(u, V)] = h[Index(u, 1)];
    }
}

void zuSea::Draw() const {
    if (!m_pArrayHeight) return;
    // The colour is worked out below, so GL lighting has to be off for it to be used as given.
    glDisable(GL_LIGHTING);
    glEnable(GL_TEXTURE_2D);
    glShadeModel(GL_SMOOTH);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(m_idTextureBase));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
    // One colour for the whole sea: the parallel lights seen from straight up.
    float col[3] = {0, 0, 0};
    const int n = LightNValidParallelMatrices();
    for (int i = 0; i < n; i++) {
        zuFMatrix nlm, lcm;
        LightGetNthNLM(nlm, i);
        LightGetNthLCM(lcm, i);
        const float up[4] = {0, -1, 0, 1};
        float l[4];
        for (int j = 0; j < 4; j++) {
            l[j] = up[0] * nlm[0][j] + up[1] * nlm[1][j] + up[2] * nlm[2][j] + up[3] * nlm[3][j];
            // A light shining on the surface gives a negative product, and one from below a
            // positive product that is cut to 0. The subtraction below turns it round: -0.5 with a
            // light colour of 0.8 adds 0.4.
            l[j] = l[j] < -1.0f ? -1.0f : l[j] > 0.0f ? 0.0f : l[j];
        }
        for (int j = 0; j < 3; j++) col[j] -= l[0] * lcm[0][j] + l[1] * lcm[1][j] + l[2] * lcm[2][j] + l[3] * lcm[3][j];
    }
    const zuScene* scene = zu_scene_global_work.current;
    const float ambi[3] = {scene ? scene->ambi.x : 0.0f, scene ? scene->ambi.y : 0.0f, scene ? scene->ambi.z : 0.0f};
    float rgba[4];
    // The material's ambient scales only the scene's ambient light, while its colour scales the
    // whole sum. Without a current scene only the parallel lights count.
    for (int j = 0; j < 3; j++) rgba[j] = (col[j] + ambi[j] * m_vecAmbient[j]) * m_vecColor[j];
    rgba[3] = m_vecColor[3];
    const int U = m_stepDisplayMeshU, V = m_stepDisplayMeshV;
    // The texture follows the m_vecUV rectangle here, so a range wider than 1 repeats the image
    // across the sea.
    const float du = U > 1 ? (m_vecUV[2] - m_vecUV[0]) / static_cast<float>(U - 1) : 0.0f;
    const float dv = V > 1 ? (m_vecUV[3] - m_vecUV[1]) / static_cast<float>(V - 1) : 0.0f;
    for (int j = 0; j + 1 < V; j++) {
        glBegin(GL_TRIANGLE_STRIP);
        for (int i = 0; i < U; i++) {
            for (int r = j + 1; r >= j; r--) {
                glColor4fv(rgba);
                glTexCoord2f(m_vecUV[0] + static_cast<float>(i) * du, m_vecUV[1] + static_cast<float>(r) * dv);
                mesh_vertex(*this, i, r);
            }
        }
        glEnd();
    }
}
