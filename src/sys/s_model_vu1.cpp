/*
 * Draws model parts on VU1 by building a VIF1 packet chain that uploads each part and starts one
 * microprogram entry per step. DrawParts runs the sequence: it prepares light data and templates,
 * sets the GS state, then takes each visible part through skinning, lighting and texture matrix
 * where they apply, and its draw layers. The steps share w, above all xtop and xitop, which flip
 * between two VU1 memory blocks so new input can be unpacked while the previous program still
 * runs. ModelLoadMpg1 supplies the program and ModelVu1TexLock the specular texture, so both
 * belong before the draws that use them.
 */
#include "src/sys/s_model_vu1.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_mpg1.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"
#include "src/sys/s_tex_load.h"
#include "src/sys/s_tex_tbuf.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// Packet area, templates and light data fill the 16 KB scratchpad without a gap: 0x37C0 + 0x340 =
// 0x3B00, and 0x3B00 + 0x500 = 0x4000. Growing one of them means moving or shrinking another.
constexpr u32 SPR_PACKET_BYTES = 0x37C0;
constexpr u32 SPR_DATA_OFFSET = 0x37C0;
constexpr u32 ALL_DATA_OFFSET = 0x3B00;
constexpr int DST_BYTES = 0x8000;
constexpr u32 SPECULAR_TEX = 195;

constexpr u32 VIF_NOP = 0x00000000u;
constexpr u32 VIF_STCYCL_1_1 = 0x01000101u;
constexpr u32 VIF_STCYCL_4_1 = 0x01000104u;
constexpr u32 VIF_OFFSET_0 = 0x02000000u;
constexpr u32 VIF_BASE = 0x03000000u;
constexpr u32 VIF_ITOP = 0x04000000u;
constexpr u32 VIF_FLUSH = 0x11000000u;
constexpr u32 VIF_MSCAL = 0x14000000u;
constexpr u32 VIF_STMASK = 0x20000000u;
constexpr u32 VIF_STROW = 0x30000000u;
constexpr u32 VIF_DIRECT = 0x50000000u;
// Address flag of UNPACK that makes the VIF add TOPS, so the data lands relative to the current
// part's base instead of at an absolute address.
constexpr u32 TOPS_RELATIVE = 0x8000u;

// Each vector is four 32-bit words, so num counts quadwords. The count field has eight bits and
// the VIF reads 0 as 256, so a count of 256 survives the mask. Unpack(4, 0x200) gives 0x6C040200.
constexpr u32 Unpack(u32 num, u32 addr) { return 0x6C000000u | ((num & 0xff) << 16) | addr; }
// Same transfer with the mask bit set, so the last STMASK pattern decides which words are written.
constexpr u32 UnpackMasked(u32 num, u32 addr) { return 0x7C000000u | ((num & 0xff) << 16) | addr; }

// Lights and maps of the frame as the routines read them.
struct PLight {
    zuMat nlm, lcm;
};
struct ELight {
    zuFVec pos, dir, col, param;
};
struct AllData {
    PLight plight[4];
    ELight elight[8];
    // Parallel set 0 again, but with the global ambient in the fourth row of nlm. The finishing
    // light step reads this copy, not plight[0].
    PLight lambert;
    zuFVec emap[3];
    zuFVec pad_4b0;
    zuMat smap;
};
// The offsets follow from 4 sets of 0x80 bytes, 8 lights of 0x40, one more set and three emap rows
// plus a pad quadword. Packets send these blocks by fixed quadword counts, so a changed member
// size also needs new counts there.
static_assert(sizeof(AllData) == 0x500);
static_assert(offsetof(AllData, elight) == 0x200);
static_assert(offsetof(AllData, lambert) == 0x400);
static_assert(offsetof(AllData, emap) == 0x480);
static_assert(offsetof(AllData, smap) == 0x4C0);

// Draw-packet templates: a CNT tag, the body unpacked to the parameter
// block, and a quadword of VIF codes (`exec`).
struct FDraw {
    // AppendTemplate copies from giftag onward, so the field order is the layout in the VU1
    // parameter block. Its body is 9 quadwords, giftag to flash_color; NDraw's is 7 and EDraw's is
    // 9.
    u_long128 tag, giftag, envtag, tex0, tex1, clamp, alpha, fogcol;
    zuFVec color_scale, flash_color;
    u_long128 exec;
};
struct NDraw {
    u_long128 tag, giftag, envtag, tex0, tex1, clamp, alpha, fogcol, exec;
};
struct EDraw {
    u_long128 tag, giftag, envtag, tex0, tex1, clamp, alpha, nop;
    zuFVec reflection_color, specular;
    u_long128 exec;
};
struct PDraw {
    u_long128 tag, giftag, envtag, tex0, tex1, clamp, alpha, fogcol, pad;
    u_long128 exec;
};
struct SprData {
    FDraw fdraw;
    NDraw ndraw;
    EDraw edraw;
    EDraw sdraw;
    PDraw pdraw;
};
// 11 + 9 + 11 + 11 + 10 = 52 quadwords, or 832 bytes, exactly the room between SPR_DATA_OFFSET and
// ALL_DATA_OFFSET.
static_assert(sizeof(SprData) == 832);

struct Vu1Work {
    bool initialized;
    bool program_ready;        // image built and registered with VU1
    SprData spr_data;          // templates in main memory
    // Texture numbers of the model being drawn, indexed by a part's tex_index.
    u32* textures;
    // VU1 quadword addresses for the next part's data and the next parameter block. Each is
    // flipped with ^= 0x200 once a program that reads it has been queued.
    u32 xtop, xitop;
    // Bit 0 comes from the bound test and is clear for every part that gets drawn; bit 1 selects
    // between the two pairs of normal-layer draw entries.
    u32 clip_info;
    // Main-memory copy of the light data, set by MakeData and handed to the VIF1 task queue at the
    // end of DrawParts.
    AllData* all_data;
    // TEX0 value recorded by ModelVu1TexLock; resetting w clears it.
    u64 specular_tex0;
    u64 tex0;
    sceVif1Packet pk;
    int n_parallel_sets;
    // A member rather than a local, because the DMA may read it after ModelLoadMpg1 has returned.
    alignas(16) u_long128 load_packet[2];
};

Vu1Work w;

u_long128 Q(u64 lo, u64 hi) { return (static_cast<u_long128>(hi) << 64) | lo; }
// GIF A+D format: the value sits in the low half and the register number in the high half.
u_long128 AD(u32 reg, u64 value) { return Q(value, reg); }
u_long128 CntTag(u32 qwc) { return Q(0x10000000u | qwc, 0); }

SprData* spr_data() { return reinterpret_cast<SprData*>(static_cast<u8*>(EePtr(EE_SCRATCHPAD)) + SPR_DATA_OFFSET); }
AllData* all_data_spr() { return reinterpret_cast<AllData*>(static_cast<u8*>(EePtr(EE_SCRATCHPAD)) + ALL_DATA_OFFSET); }

constexpr u64 VERTEX_TAG_LO = 0x3000000000008004ull;
constexpr u64 VERTEX_TAG_HI = 0x412;

void InitSprData() {
    SprData& s = w.spr_data;
    std::memset(&s, 0, sizeof s);
    const u_long128 giftag = Q(VERTEX_TAG_LO, VERTEX_TAG_HI);
    s.fdraw.tag = CntTag(10);
    s.fdraw.giftag = giftag;
    s.fdraw.envtag = Q(0x5032400000008001ull, 0xEEEEE);
    // The flash layer writes no texture state. Register 0x7F serves as a no-op here, as in
    // edraw.nop, so the slots stay filled and the count of register writes announced by envtag
    // still holds.
    s.fdraw.tex0 = AD(0x7F, 0);
    s.fdraw.tex1 = AD(0x7F, 0);
    s.fdraw.clamp = AD(0x7F, 0);
    s.fdraw.alpha = AD(GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    s.fdraw.fogcol = AD(GS_FOGCOL, 0);
    s.fdraw.color_scale = {255, 255, 255, 128};
    s.ndraw.tag = CntTag(8);
    s.ndraw.giftag = giftag;
    s.ndraw.envtag = Q(0x103E400000008005ull, 0xE);
    s.ndraw.tex0 = AD(GS_TEX0_1, 0);
    s.ndraw.tex1 = AD(GS_TEX1_1, 0);
    s.ndraw.clamp = AD(GS_CLAMP_1, 0);
    s.ndraw.alpha = AD(GS_ALPHA_1, MODEL_ALPHA_DEFAULT);
    s.ndraw.fogcol = AD(GS_FOGCOL, 0);
    s.edraw.tag = CntTag(10);
    s.edraw.giftag = giftag;
    s.edraw.envtag = Q(0x503A400000008001ull, 0xEEEEE);
    s.edraw.tex0 = AD(GS_TEX0_1, 0);
    s.edraw.tex1 = AD(GS_TEX1_1, 0x61);
    s.edraw.clamp = AD(GS_CLAMP_1, 5);
    s.edraw.alpha = AD(GS_ALPHA_1, GS_ALPHA_SOURCE_OVER);
    s.edraw.nop = AD(0x7F, 0);
    s.edraw.reflection_color = {1, 1, 1, 0};
    s.edraw.specular = {128, 128, 128, 128};
    // The specular layer starts as a copy of the environment layer, so edraw must be complete at
    // this point.
    s.sdraw = s.edraw;
    // Adds source times destination alpha to the frame, so the alpha already in the frame buffer
    // scales the highlight.
    s.sdraw.alpha = AD(GS_ALPHA_1, GsAlphaValue(GS_BLEND_CS, GS_BLEND_ZERO, GS_BLEND_AD, GS_BLEND_CD));
    // Black fog makes an additive highlight fade with distance instead of adding the fog colour.
    // It stays in the GS afterwards, which is why the other fogged templates and TiniEnv write
    // FOGCOL again.
    s.sdraw.nop = AD(GS_FOGCOL, 0);
    s.pdraw.tag = CntTag(9);
    s.pdraw.giftag = giftag;
    w.initialized = true;
}

// Appends a template: CNT with STCYCL 1,1 and UNPACK of `body_qwc`
// quadwords to the current parameter block, the body, then the exec codes.
void AppendTemplate(const void* tmpl, u32 body_qwc, u32 mscal) {
    sceVif1Packet* pk = &w.pk;
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, Unpack(body_qwc, w.xitop));
    // Skips the template's first quadword, since sceVif1PkCnt has already opened a tag. The two
    // codes above fill the rest of that tag, so the body starts on a quadword boundary.
    std::memcpy(pk->pCurrent, static_cast<const u8*>(tmpl) + 16, body_qwc * 16);
    pk->pCurrent += body_qwc * 4;
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    // MSCAL latches this ITOP value for the program it starts. Flipping xitop afterwards sends the
    // next parameters to the other block, leaving this one intact while the program reads it.
    sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
    sceVif1PkAddCode(pk, VIF_MSCAL | mscal);
    w.xitop ^= 0x200;
}

void AppendQw(const void* data, u32 qwc) {
    std::memcpy(w.pk.pCurrent, data, qwc * 16);
    w.pk.pCurrent += qwc * 4;
}

void MakeData() {
    if (!w.initialized) InitSprData();
    // The main-memory templates are built once; each draw works on a fresh scratchpad copy and
    // patches the frame's values into that.
    std::memcpy(spr_data(), &w.spr_data, sizeof(SprData));
    w.all_data = static_cast<AllData*>(BufAlloc(sizeof(AllData)));
    if (!w.all_data) EeHalt("ModelDrawVu1: no buffer for the light data");
    AllData* a = all_data_spr();
    std::memset(a, 0, sizeof *a);
    w.n_parallel_sets = LightNValidParallelMatrices();
    // AllData has room for four parallel sets; further ones are dropped.
    if (w.n_parallel_sets > 4) w.n_parallel_sets = 4;
    for (int i = 0; i < w.n_parallel_sets; i++) {
        LightGetNthViewNLM(a->plight[i].nlm.m, i);
        LightGetNthLCM(a->plight[i].lcm.m, i);
    }
    int n_extras = LightNValidExtras();
    for (int i = 0; i < n_extras && i < 8; i++) {
        const Light* l = LightNthValidExtra(i);
        a->elight[i].pos = l->vpos;
        a->elight[i].dir = l->vdir;
        a->elight[i].col = l->color;
        a->elight[i].param = {l->f_ra, l->f_rb, l->s_a, l->s_b};
    }
    LightGetNthViewNLM(a->lambert.nlm.m, 0);
    LightGetNthLCM(a->lambert.lcm.m, 0);
    // Goes into the lambert copy alone, so the ambient term enters the lighting once, however many
    // parallel sets there are.
    a->lambert.nlm.v[3] = model_junk.global_ambient;
    zuMat emap;
    zuVu0MulMatrix(&emap, &model_junk.reflection_mat, &model_junk.vwm);
    for (int i = 0; i < 3; i++) a->emap[i] = emap.v[i];
    LightGetNthViewNHM(a->smap.m, 0);
    // The packets refer to this copy by address, because the DMA reads it later, when the
    // scratchpad may already hold something else.
    std::memcpy(w.all_data, a, sizeof *a);

    SprData* s = spr_data();
    // Fog colour, blend mode and reflection colour can change between draws, so they are written
    // over the defaults from InitSprData every time.
    s->fdraw.fogcol = AD(GS_FOGCOL, model_junk.fogcol);
    s->ndraw.fogcol = AD(GS_FOGCOL, model_junk.fogcol);
    s->ndraw.alpha = AD(GS_ALPHA_1, model_env.vu1_alpha);
    zuFVec rc;
    LightGetReflectionColor(&rc);
    s->sdraw.reflection_color = rc;
}

void InitEnv() {
    sceVif1Packet* pk = &w.pk;
    sceVif1PkCnt(pk, 0);
    // Waits until VU1 and its GIF transfers are finished, so earlier drawing cannot pick up the
    // new frame and test registers.
    sceVif1PkAddCode(pk, VIF_FLUSH);
    // One GIF tag plus four register writes; the count must match the size of env.
    sceVif1PkAddCode(pk, VIF_DIRECT | 5);
    const u_long128 env[5] = {Q(0x1000000000008004ull, 0xE), AD(GS_FRAME_1, model_env.frame),
                              AD(GS_TEST_1, model_env.vu1_test), AD(GS_FBA_1, model_env.vu1_fba),
                              AD(GS_TEXFLUSH, 0)};
    AppendQw(env, 5);
    const ModelCommonWork* cw = model_common_work;
    zuFVec zero = {0, 0, 0, 0};
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    // Fourth code of its quadword, after the NOPs, so the data that follows is aligned. These
    // constants are sent once and serve all parts of the draw.
    sceVif1PkAddCode(pk, Unpack(3, MODEL_MPG1_RGBA_MAX));
    AppendQw(&model_junk.rgba_max, 1);
    AppendQw(cw->vsp.v, 2);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, Unpack(3, MODEL_MPG1_ZERO));
    AppendQw(&zero, 1);
    AppendQw(cw->vgp.v, 2);
}

void TiniEnv() {
    sceVif1Packet* pk = &w.pk;
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_FLUSH);
    sceVif1PkAddCode(pk, VIF_DIRECT | 2);
    // Restores the frame's fog colour, which a specular layer may have left black.
    const u_long128 env[2] = {Q(0x1000000000008001ull, 0xE), AD(GS_FOGCOL, model_junk.fogcol)};
    AppendQw(env, 2);
    sceVif1PkTerminate(pk);
}

void MakeVu1PartTransferPacket(sceVif1Packet* pk, const Part* part) {
    // The part's own packet goes first, because the cluster nodes that follow replace some of the
    // words it unpacked.
    sceVif1PkRef(pk, PartPacket(part), part->packet_qwc, 0);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    if (part->n_cluster_data) {
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_STMASK);
        // Mask operand of STMASK: x, y and z are written, while w is protected and keeps the value
        // already in VU1 memory.
        sceVif1PkAddCode(pk, 0xC0C0C0C0u);
        const ClusterData* cd = PartClusterDatas(part);
        for (u32 i = 0; i < part->n_cluster_data; i++) {
            sceVif1PkRef(pk, model_junk.cluster_nodes + cd[i].src, cd[i].n, 0);
            // Writes one quadword and skips three, so nodes land on every fourth address. With n =
            // 3 and dst = 0x20 they go to 0x20, 0x24 and 0x28 past the part's base.
            sceVif1PkAddCode(pk, VIF_STCYCL_4_1);
            sceVif1PkAddCode(pk, UnpackMasked(cd[i].n, cd[i].dst | TOPS_RELATIVE));
        }
    }
    const u16* skel = PartSkeletons(part);
    for (u32 i = 0; i < part->n_skeletons; i++) {
        sceVif1PkRef(pk, model_common_work->skeleton_matrices + skel[i], 4, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        // Each matrix takes four quadwords, so the third one (i = 2) starts 8 past
        // data_skeletons_offset. The order follows the part's index list, not the model's.
        sceVif1PkAddCode(pk, Unpack(4, (part->data_skeletons_offset + 4 * i) | TOPS_RELATIVE));
    }
    const u16* pairs = PartSkeletonPairs(part);
    for (u32 i = 0; i < part->n_skeleton_pairs; i++) {
        sceVif1PkRef(pk, model_common_work->envelope_matrices + pairs[i], 4, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk, Unpack(4, (part->data_skeleton_pairs_offset + 4 * i) | TOPS_RELATIVE));
    }
}

void MakeLambertShadingPacket(const Part* part) {
    sceVif1Packet* pk = &w.pk;
    // Starts at 1 because set 0 is applied by the finishing step through lambert. With three sets,
    // PARA runs for sets 1 and 2 and the finish adds set 0.
    for (int set = 1; set < w.n_parallel_sets; set++) {
        sceVif1PkRef(pk, &w.all_data->plight[set], 8, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk, Unpack(8, w.xitop));
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
        sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_PARA);
        w.xitop ^= 0x200;
    }
    int n_extras = LightNValidExtras();
    for (int i = 0; i < n_extras && i < 8; i++) {
        const Light* l = LightNthValidExtra(i);
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk, Unpack(4, w.xitop));
        // Copied into the packet rather than referenced, so the four quadwords and the start codes
        // fit under one tag.
        AppendQw(&w.all_data->elight[i], 4);
        sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
        sceVif1PkAddCode(pk, VIF_MSCAL | (l->kind == 3 ? MODEL_MPG1_SPOT : MODEL_MPG1_POINT));
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        w.xitop ^= 0x200;
    }
    sceVif1PkRef(pk, &w.all_data->lambert, 8, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, Unpack(8, w.xitop));
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    // Material values go right behind the 8 quadwords of light matrices, making an 11-quadword
    // block for the finish entry.
    sceVif1PkAddCode(pk, Unpack(3, w.xitop + 8));
    zuFVec q[3] = {part->diffuse, part->ambient,
                   {LightReflectionBrightness(), model_env.alpha, part->phong_param_a, part->phong_param_b}};
    AppendQw(q, 3);
    // Must agree with the test in MakeDrawPacket: below an alpha of 128 both treat a Phong part as
    // Lambert, so the lighting output matches the texture function used to draw it.
    bool phong = part->shading_type == MODEL_SHADING_PHONG && model_env.alpha >= 128.0f;
    sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
    sceVif1PkAddCode(pk, VIF_MSCAL | (phong ? MODEL_MPG1_PFINISH : MODEL_MPG1_LFINISH));
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    w.xitop ^= 0x200;
}

void MakeSpecularCalcPacket(const Part* part) {
    sceVif1Packet* pk = &w.pk;
    sceVif1PkRef(pk, &w.all_data->smap, 4, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    sceVif1PkAddCode(pk, Unpack(4, w.xitop));
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
    // The exponent block follows the 4-quadword smap in the same parameter block, and both must be
    // in place before MSCAL.
    sceVif1PkAddCode(pk, Unpack(1, w.xitop + 4));
    zuFVec b = {0, 0, 0, part->blinn_param};
    AppendQw(&b, 1);
    sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
    sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_CALCSPE);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    w.xitop ^= 0x200;
}

void MakeSpecularPacket(const Part* part, bool b) {
    // Works on a local copy so one part's texture and colour do not leak into the shared template.
    EDraw t = spr_data()->sdraw;
    // No upload is queued here; the texture is expected to be resident since ModelVu1TexLock.
    t.tex0 = AD(GS_TEX0_1, w.specular_tex0);
    t.specular = part->specular;
    AppendTemplate(&t, 9, b ? MODEL_MPG1_DRAW3 : MODEL_MPG1_DRAW2);
}

void MakeFlashPacket(const ModelWork* work, bool b) {
    FDraw t = spr_data()->fdraw;
    t.flash_color = work->flash_color;
    AppendTemplate(&t, 9, b ? MODEL_MPG1_DRAW3 : MODEL_MPG1_DRAW2);
}

void MakeDrawPacket(const Part* part, ModelWork* work) {
    sceVif1Packet* pk = &w.pk;
    bool flash = ModelWorkGroupFlashFlag(work, part->group_id);
    bool b = model_env.vu1_backclip_force ? model_env.vu1_backclip_value : part->backclip;
    // A flash weight of exactly 1 hides the surface, so the flash layer replaces all others. A
    // weight of 0.4 draws the normal layers first and the flash over them; 0 draws no flash.
    if (flash && work->flash_color.w == 1.0f) {
        MakeFlashPacket(work, b);
        return;
    }
    // These parts get no draw layer. At most the specular calculation runs, and its result stays
    // in VU1 memory.
    if (part->specular_pos) {
        if (part->shading_type == MODEL_SHADING_LAMBERT_SPECULAR) MakeSpecularCalcPacket(part);
        return;
    }
    // Normal layer.
    u32 tex_no = w.textures[part->tex_index];
    int type = part->shading_type;
    if (type == MODEL_SHADING_PHONG && model_env.alpha < 128.0f) type = MODEL_SHADING_LAMBERT;
    // Value 3 in the TFX field is HIGHLIGHT2, which adds vertex alpha to the colour and takes
    // output alpha from the texture. Vertex alpha then cannot carry a fade, hence the fallback to
    // Lambert below 128.
    u64 tfx = type == MODEL_SHADING_PHONG ? u64{3} << 35 : model_env.vu1_tfx;
    // Consecutive parts with the same texture skip the upload and reuse w.tex0.
    if (tex_no != model_junk.old_tex_no) {
        w.tex0 = TexMakeLoadPacketVif1(pk, tex_no);
        model_junk.old_tex_no = tex_no;
    }
    NDraw n = spr_data()->ndraw;
    n.tex0 = AD(GS_TEX0_1, w.tex0 | tfx);
    n.tex1 = AD(GS_TEX1_1, PartTextureParam(part)->tex1);
    // DRAW7 and DRAW8 are reached only with scissoring on and bit 1 left clear by the bound test;
    // with scissoring off DrawParts forces the bit, giving DRAW0 or DRAW1.
    u32 m = b ? (w.clip_info & 2 ? MODEL_MPG1_DRAW1 : MODEL_MPG1_DRAW7)
              : (w.clip_info & 2 ? MODEL_MPG1_DRAW0 : MODEL_MPG1_DRAW8);
    AppendTemplate(&n, 7, m);
    // Environment layer.
    if (model_junk.reflection_tex != 0 && part->reflection > 0.0f) {
        sceVif1PkRef(pk, w.all_data->emap, 3, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk, Unpack(3, w.xitop));
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
        sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_CALCENV);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        w.xitop ^= 0x200;
        u64 etex0 = TexMakeLoadPacketVif1(pk, model_junk.reflection_tex);
        model_junk.old_tex_no = model_junk.reflection_tex;
        EDraw e = spr_data()->edraw;
        e.tex0 = AD(GS_TEX0_1, etex0);
        // The strength travels in w, while x, y and z keep the template's 1.
        e.reflection_color.w = part->reflection;
        AppendTemplate(&e, 9, b ? MODEL_MPG1_DRAW3 : MODEL_MPG1_DRAW2);
    }
    // Left out for faded parts and when update_z_first is set. The calculation must precede the
    // draw that uses it.
    if (part->shading_type == MODEL_SHADING_LAMBERT_SPECULAR && !model_env.update_z_first && model_env.alpha == 128.0f) {
        MakeSpecularCalcPacket(part);
        MakeSpecularPacket(part, b);
    }
    if (flash && work->flash_color.w > 0.0f && work->flash_color.w < 1.0f) MakeFlashPacket(work, b);
}

// The part's data based at xtop, then its transform (the skinning entry) with
// the part colour unpacked at xitop.
void PartUpload(sceVif1Packet* pk, const Part* part, u32 xtop, u32 xitop, const zuFVec& colour) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    // BASE comes before OFFSET because writing OFFSET reloads TOPS from BASE. With an offset of 0
    // the VIF's own double buffering never moves the base; the caller's xtop does that instead.
    sceVif1PkAddCode(pk, VIF_BASE | xtop);
    sceVif1PkAddCode(pk, VIF_OFFSET_0);
    sceVif1PkAddCode(pk, VIF_STROW);
    // STROW takes four data words, here all xtop.
    for (int i = 0; i < 4; i++) sceVif1PkAddCode(pk, xtop);

    MakeVu1PartTransferPacket(pk, part);

    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_ITOP | xitop);
    sceVif1PkAddCode(pk, Unpack(1, xitop));
    std::memcpy(pk->pCurrent, &colour, 16);
    pk->pCurrent += 4;
    sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_SKEL);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
    sceVif1PkAddCode(pk, VIF_NOP);
}

void DrawPart(const void*, const Part* part, ModelWork* work) {
    sceVif1Packet* pk = &w.pk;
    // Stays zero for shading types other than constant, whose colour comes from the lighting
    // steps.
    zuFVec colour = {0, 0, 0, 0};
    if (part->shading_type == MODEL_SHADING_CONSTANT) {
        if (model_env.constant_rgba_force) colour = model_env.rgba;
        else colour = {part->diffuse.x, part->diffuse.y, part->diffuse.z, model_env.alpha};
    }
    PartUpload(pk, part, w.xtop, w.xitop, colour);
    // The remaining steps for this part use xitop alone, so xtop can already point to where the
    // next part will be unpacked.
    w.xtop ^= 0x200;
    w.xitop ^= 0x200;

    if (part->shading_type >= MODEL_SHADING_LAMBERT) {
        if (model_env.normalize_normal) {
            // This entry takes no parameter block, so xitop is not flipped.
            sceVif1PkCnt(pk, 0);
            sceVif1PkAddCode(pk, VIF_NOP);
            sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_NORMNORM);
        }
        MakeLambertShadingPacket(part);
    }
    if (ModelWorkTexmatFlagByIndex(work, static_cast<int>(part->tex_index))) {
        sceVif1PkCnt(pk, 0);
        sceVif1PkAddCode(pk, VIF_STCYCL_1_1);
        sceVif1PkAddCode(pk, Unpack(4, w.xitop));
        // The matrix is copied into the packet, so later changes to the work do not affect this
        // draw.
        AppendQw(ModelWorkTexmatByIndex(work, static_cast<int>(part->tex_index)), 4);
        sceVif1PkAddCode(pk, VIF_ITOP | w.xitop);
        sceVif1PkAddCode(pk, VIF_MSCAL | MODEL_MPG1_TEXMAT);
        sceVif1PkAddCode(pk, VIF_NOP);
        sceVif1PkAddCode(pk, VIF_NOP);
        w.xitop ^= 0x200;
    }
    MakeDrawPacket(part, work);
    // Hands over the packet built so far after each part, keeping the small scratchpad area from
    // filling up over a long model.
    SprPkFlush();
}

void FreeAllData(void* p) { BufFree(p); }

void DrawParts(int vu_part, void* model, ModelWork* work) {
    w.textures = ModelTextures(model);
    bool lighting = work->lighting_for_part && LightNExtras() > 0;
    w.xtop = 0;
    w.xitop = MODEL_MPG1_ITOP0;
    MakeData();
    SprPkInit(1, 1, &w.pk, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), SPR_PACKET_BYTES, nullptr, DST_BYTES);
    InitEnv();
    for (int list = 0; list < 2; list++) {
        // Bit 0 of vu_part selects the VU1 list and bit 1 the VU0 list; 3 draws both, VU1 parts
        // first.
        if (!(vu_part & (1 << list))) continue;
        int n = list == 0 ? ModelNVu1Parts(model) : ModelNVu0Parts(model);
        Part* part = list == 0 ? ModelVu1Parts(model) : ModelVu0Parts(model);
        for (int i = 0; i < n; i++, part = ModelNextPart(part)) {
            if (!ModelWorkGroupDrawFlag(work, part->group_id)) continue;
            int c = ModelPartBoundIsClippedAndIsNeedScissor(part);
            // Bit 0 means the bound lies outside the view, so nothing is uploaded and neither
            // address flips.
            if (c & 1) continue;
            // With scissoring off, bit 1 is forced on: a test result of 0 becomes 2 and the plain
            // draw entries are chosen.
            w.clip_info = static_cast<u32>(c) | (model_env.scissoring ? 0u : 2u);
            if (lighting && PartBound(part)) {
                zuFVec box[2];
                // Brings the part's bound into world space so that lights are evaluated around
                // this part rather than the whole model.
                zuVu0ConvertBox(box, &model_common_work->top_world_matrix, PartBound(part));
                const zuMat* top = ModelWorkTopSkeletonMatrix(work);
                LightUpdateInfoByPos2(box, &top->v[3], MODEL_LIGHT_REACH);
            }
            DrawPart(model, part, work);
        }
    }
    TiniEnv();
    SprPkExec();
    // Queued behind the draw on the same channel, since the REF tags still point into this block.
    // Freeing it directly would let the DMA read reused memory.
    TaskAddFuncP(TASK_CHANNEL_VIF1, FreeAllData, w.all_data);
    w.all_data = nullptr;
}

}  // namespace

void ModelLoadMpg1() {
    // Covers a first call without ModelVu1Init, or one after ModelVu1Quit has cleared the flag.
    if (!w.program_ready) {
        ModelMpg1Init();
        w.program_ready = true;
    }
    // A false result means no transfer is queued.
    if (!LoadMpg1Code(MODEL_MPG1_CODE)) return;
    sceVif1Packet pk;
    sceVif1PkInit(&pk, w.load_packet);
    // Two tags are enough: CALL runs the prepared program chain, which must return, and END stops
    // the transfer.
    sceVif1PkCall(&pk, model_mpg1_view, 0);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, w.load_packet, 0);
}

void ModelVu1TexLock() {
    TexTBufReset();
    auto* block = static_cast<u_long128*>(BufAlloc(1024));
    if (!block) EeHalt("ModelVu1TexLock: no buffer");
    sceVif1Packet pk;
    sceVif1PkInit(&pk, block);
    // Queues the upload and keeps the resulting TEX0 value for every specular layer drawn later.
    // TexLock then holds the texture until ModelVu1TexUnlock.
    w.specular_tex0 = TexMakeLoadPacketVif1(&pk, SPECULAR_TEX);
    sceVif1PkEnd(&pk, 0);
    sceVif1PkTerminate(&pk);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, block, 1);
    TexLock(SPECULAR_TEX);
}

void ModelVu1TexUnlock() { TexUnlock(SPECULAR_TEX); }

// Lets other code append the same upload and skinning step to its own packet. It leaves w
// untouched, so the caller picks and flips the addresses; colour must not be null.
void ModelVu1AddPartUpload(sceVif1Packet* pk, const Part* part, u32 xtop, u32 xitop, const zuFVec* colour) {
    PartUpload(pk, part, xtop, xitop, *colour);
}

void ModelDrawVu1Parts(void* model, ModelWork* work) { DrawParts(1, model, work); }
void ModelDrawVu0PartsByVu1(void* model, ModelWork* work) { DrawParts(2, model, work); }
void ModelDrawAllPartsByVu1(void* model, ModelWork* work) { DrawParts(3, model, work); }

void ModelVu1Init() {
    // Also drops the templates and the recorded specular TEX0, so ModelVu1TexLock has to run after
    // this.
    w = Vu1Work{};
    ModelMpg1Init();
    w.program_ready = true;
}

void ModelVu1Quit() {
    ModelMpg1Quit();
    w = Vu1Work{};
}
