/*
 * Draws the parts of a model that VU0 transforms and that are sorted triangle by triangle into an
 * ordering table. For each visible part it builds a VIF0 chain that loads the part and runs a
 * series of small routines on it, then copies the results to the scratchpad. There each triangle
 * fills a prebuilt GIF packet template, which is sent by DMA to packet memory and linked at its
 * depth. Two parts are in flight at once: one computes on VU0 while the one before it is sorted.
 * ModelDrawVu0Parts sets the starting buffers, and lights and templates are prepared once per
 * call.
 */
#include "src/sys/s_model_vu0.h"

#include <cstdint>
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_regs.h"
#include "platform/vif/vif.h"
#include "platform/vif/vu_math.h"
#include "src/map3d/light.h"
#include "src/sys/s_model_draw.h"
#include "src/sys/s_model_mpg0.h"
#include "src/sys/s_model_mpg1.h"
#include "src/sys/s_model_tex.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_ot2.h"
#include "src/sys/s_tex_load.h"
#include "zu/graph/zu_gif.h"
#include "zu/graph/zu_graphic.h"
#include "zu/libc/zu_libc.h"
#include "zu/vu0/zu_vu0.h"

namespace {

// DMA tags and VIF codes.
constexpr u32 TAG_CNT = 0x10000000u;
constexpr u32 TAG_NEXT = 0x20000000u;
constexpr u32 TAG_REF = 0x30000000u;
constexpr u32 TAG_CALL = 0x50000000u;
constexpr u32 TAG_END = 0x70000000u;
constexpr u32 VIF_NOP = 0x00000000u;
constexpr u32 VIF_STCYCL_1_1 = 0x01000101u;
// Writes one quadword and skips three, so a run of single quadwords lands on the first quadword of
// successive four-quadword records.
constexpr u32 VIF_STCYCL_4_1 = 0x01000104u;
constexpr u32 VIF_ITOP = 0x04000000u;
constexpr u32 VIF_FLUSHE = 0x10000000u;
constexpr u32 VIF_MSCAL = 0x14000000u;
constexpr u32 VIF_STMASK = 0x20000000u;
constexpr u32 VIF_STROW = 0x30000000u;
constexpr u32 VIF_MPG = 0x4A000000u;
constexpr u32 VIF_DIRECT = 0x50000000u;
constexpr u32 VIF_UNPACK_V4_32 = 0x6C000000u;
constexpr u32 VIF_UNPACK_V4_32_MASKED = 0x7C000000u;
constexpr u32 CLUSTER_MASK = 0xC0C0C0C0u;   // w of every row write-protected

// GIF tag register descriptors.
constexpr u64 REG_RGBAQ = 0x1, REG_ST = 0x2, REG_XYZF2 = 0x4, REG_AD = 0xE;

constexpr u64 PRIM_FLASH = 0x23;
constexpr u64 PRIM_NORMAL = 0x7B;
constexpr u64 PRIM_CONTEXT2 = 0x200;
constexpr u64 PRIM_ENVIRON = 0x73;
constexpr u64 PRIM_SPECULAR = 0x273;
constexpr u64 CLAMP_ENVIRON = 4;
constexpr u64 CLAMP_SPECULAR = 5;
constexpr u64 TFX_PHONG = 3ull << 35;
// Kept as raw bits because the templates are filled as integers.
constexpr u32 Q_ONE = 0x3F800000u;   // 1.0f

// Two matrices make eight quadwords, the length the lighting steps pass to ref_block.
struct LightSet {
    zuMat nlm;
    zuMat lcm;
};

struct ExtraLight {
    zuFVec pos, dir, col, param;   // param = (f_ra, f_rb, s_a, s_b)
};

// What the VIF0 chains read by reference: lights, maps and projection of the
// current draw.
struct AllData {
    LightSet plight[4];
    ExtraLight elight[8];
    LightSet lambert0;
    zuFVec emap[4];   // rows 0-2 used
    zuMat smap;
    PersData pers;
};
// The offsets pin the layout the chains reference; a changed member size shows up here at compile
// time.
static_assert(offsetof(AllData, elight) == 0x200);
static_assert(offsetof(AllData, lambert0) == 0x400);
static_assert(offsetof(AllData, emap) == 0x480);
static_assert(offsetof(AllData, smap) == 0x4C0);
static_assert(offsetof(AllData, pers) == 0x500);


// Triangle templates. Each begins with a NEXT tag (address and link words
// filled by the ordering table) whose VIF words are NOP and DIRECT of the
// rest, then its layers; two copies of each.
enum Template {
    // The order is shared with template_qwc and with the desc and tpl_offset arrays, so a new
    // template has to be added at the same place in the size list.
    T_FLASH,
    T_NORMAL_1,   // normal layer in context 1
    T_NORMAL_2,   // in context 2
    T_NORMAL_ENVIRON,
    T_NORMAL_SPECULAR,
    T_NORMAL_ENVIRON_SPECULAR,
    T_SPECULAR_NORMAL,
    N_TEMPLATES,
};

// One quadword of a template that each triangle fills from a vertex record.
enum CopyKind : u8 {
    COPY_QW,        // record quadword `src`
    COPY_ENV_ST,    // (w of qw 1, w of qw 3, 1.0)
    COPY_SPEC_ST,   // (x, y of qw 1, 1.0)
};
struct Copy {
    u8 dst;      // template quadword
    u8 vertex;   // 0: two entries back, 1: previous, 2: current
    u8 kind;
    u8 src;
};

// Where a template's per-part values go (quadword numbers, 0 = none).
struct TemplateDesc {
    u32 qwc;
    u32 flash_rgba;
    u32 normal_tex0;
    u32 env_tex0, env_rgbaq;
    u32 spec_tex0, spec_rgbaq, spec_fogcol;
    u32 n_copies;
    // The largest template, normal with environment and specular, uses 9 + 6 + 6 = 21 of these;
    // copy_slot does not check the limit.
    Copy copies[30];
};

// Quadwords of each template, tag included.
constexpr u32 template_qwc[N_TEMPLATES] = {6, 13, 13, 23, 25, 35, 25};
constexpr u32 all_packet_qwc() {
    u32 n = 0;
    for (u32 q : template_qwc) n += 2 * q;
    return n;
}
static_assert(all_packet_qwc() * 16 == MODEL_VU0_ALL_PACKET_SIZE);

struct Vu0Work {
    // Scratchpad offset that receives the next VU0 results. draw_base is the offset of the next
    // results to sort; both start equal and flip once per part, so the sorter follows one step
    // behind the copy.
    u32 calc_base;
    u32 draw_base;
    int bad_depth;
    // VU0 data address for the next parameter block. xmtop is the micro memory address of the
    // routine uploaded last.
    u32 xitop;
    u32 xmtop;
    int copy;                       // template copy filled last
    // Cleared by ModelVu0Init and ModelVu0Quit, which makes the next draw set the programs up
    // again.
    bool programs_ready;
    TemplateDesc desc[N_TEMPLATES];
    u32 tpl_offset[N_TEMPLATES][2]; // byte offsets in the scratchpad
};

Vu0Work d;

// Static, so the chains can reference it; written as through the uncached view.
alignas(64) AllData all_data;

// Chain to upload the resident program and clear the row register (the part
// packets add it to every address word).
alignas(16) u32 load_program_packet[12];

u8* spr() { return static_cast<u8*>(EePtr(EE_SCRATCHPAD)); }

// ---------------------------------------------------------------------------
// VIF0 chain building

struct Chain {
    u32* p;
    u32* end;
    // Stays set once a write did not fit; later writes are then dropped and the builder checks it
    // once, at the end.
    bool overflow;
};

// Counts in quadwords, while the pointers step in 32-bit words, hence the factor of 4.
bool room(Chain& c, u32 qwc) {
    if (c.overflow || c.p + 4 * qwc > c.end) {
        c.overflow = true;
        return false;
    }
    return true;
}

// Data of CNT and END tags follows in the chain itself, so room for it is reserved here as well:
// TAG_CNT | 2 needs three quadwords. A REF tag needs one, as its data lies elsewhere. After an
// inline tag the caller must write exactly the announced number of quadwords.
void tag(Chain& c, u32 id_qwc, const void* addr, u32 vif0, u32 vif1) {
    if (!room(c, 1 + (id_qwc & 0xFFFF) * ((id_qwc & 0x70000000u) == TAG_CNT || (id_qwc & 0x70000000u) == TAG_END)))
        return;
    c.p[0] = id_qwc;
    c.p[1] = addr ? EeAddr(addr) : 0;
    c.p[2] = vif0;
    c.p[3] = vif1;
    c.p += 4;
}

void qword(Chain& c, const void* q) {
    // No bounds test is needed here, because the tag before it already reserved the space.
    if (c.overflow) return;
    std::memcpy(c.p, q, 16);
    c.p += 4;
}

void words(Chain& c, u32 a, u32 b, u32 e, u32 f) {
    u32 q[4] = {a, b, e, f};
    qword(c, q);
}

// The count field has eight bits and VIF reads 0 as 256, so a full run of 256 quadwords still
// encodes correctly.
u32 unpack(u32 qwc, u32 addr) { return VIF_UNPACK_V4_32 | (qwc & 0xFF) << 16 | (addr & 0x3FF); }

// Uploads a routine into the slot the previous one is not running from.
void upload(Chain& c, ModelMpg0Routine r) {
    // Flips before the upload, so xmtop names the new routine by the time run starts it. MPG
    // counts 64-bit instructions, two to a quadword.
    d.xmtop ^= MODEL_MPG0_SLOT_TOGGLE;
    u32 qwc = ModelMpg0ImageQwc(r);
    tag(c, TAG_REF | qwc, ModelMpg0Image(r), VIF_NOP, VIF_MPG | (2 * qwc & 0xFF) << 16 | d.xmtop);
}

// Runs the routine in the current slot on the parameter block at xitop.
void run(Chain& c, u32 offset = 0) { tag(c, TAG_CNT | 0, nullptr, VIF_ITOP | d.xitop, VIF_MSCAL | (d.xmtop + offset)); }

// A parameter block sent by reference from all_data.
void ref_block(Chain& c, const void* block, u32 qwc) {
    tag(c, TAG_REF | qwc, block, VIF_STCYCL_1_1, unpack(qwc, d.xitop));
}

// Called after a routine is started, so the next block is unpacked beside the one that routine may
// still be reading and does not overwrite it.
void toggle_itop() { d.xitop ^= MODEL_MPG0_ITOP_TOGGLE; }

// ---------------------------------------------------------------------------
// Templates

// NLOOP 1, EOP, PRE with the primitive, PACKED.
u64 giftag_lo(u32 nreg, u64 prim) {
    return 1ull | 1ull << 15 | 1ull << 46 | prim << 47 | static_cast<u64>(nreg & 0xF) << 60;
}

struct Builder {
    u_long128* base;
    TemplateDesc* desc;
    // Also the index of the next quadword, which is why the layers store it in the description
    // just before calling put.
    u32 n;   // quadwords written
};

void put(Builder& b, u64 lo, u64 hi) {
    u64* q = reinterpret_cast<u64*>(&b.base[b.n++]);
    q[0] = lo;
    q[1] = hi;
}

void copy_slot(Builder& b, u8 vertex, CopyKind kind, u8 src) {
    // Records where the vertex data goes, then puts an empty quadword there to hold the place.
    b.desc->copies[b.desc->n_copies++] = Copy{static_cast<u8>(b.n), vertex, kind, src};
    put(b, 0, 0);
}

void layer_flash(Builder& b) {
    put(b, giftag_lo(4, PRIM_FLASH), REG_RGBAQ | REG_XYZF2 << 4 | REG_XYZF2 << 8 | REG_XYZF2 << 12);
    b.desc->flash_rgba = b.n;
    put(b, 0, 0);
    for (u8 v = 0; v < 3; v++) copy_slot(b, v, COPY_QW, 0);
}

void layer_normal(Builder& b, int context2) {
    u64 regs = REG_AD | REG_AD << 4;
    // Two address-and-data writes fill the low 8 bits, then each vertex takes three 4-bit
    // descriptors: the third vertex starts at bit 32, and 2 + 9 gives the 11 registers of the tag.
    for (int v = 0; v < 3; v++) regs |= (REG_ST | REG_RGBAQ << 4 | REG_XYZF2 << 8) << (8 + 12 * v);
    put(b, giftag_lo(11, PRIM_NORMAL | (context2 ? PRIM_CONTEXT2 : 0)), regs);
    b.desc->normal_tex0 = b.n;
    put(b, 0, static_cast<u64>(context2 ? GS_TEX0_2 : GS_TEX0_1));
    put(b, 0, static_cast<u64>(context2 ? GS_CLAMP_2 : GS_CLAMP_1));
    for (u8 v = 0; v < 3; v++) {
        // The order is fixed by the GIF: ST supplies the Q that the following RGBAQ uses, and
        // XYZF2 comes last because it submits the vertex.
        copy_slot(b, v, COPY_QW, 3);
        copy_slot(b, v, COPY_QW, 2);
        copy_slot(b, v, COPY_QW, 0);
    }
}

void layer_environ(Builder& b) {
    u64 regs = REG_AD | REG_AD << 4 | REG_AD << 8;
    for (int v = 0; v < 3; v++) regs |= (REG_ST | REG_XYZF2 << 4) << (12 + 8 * v);
    put(b, giftag_lo(9, PRIM_ENVIRON), regs);
    b.desc->env_tex0 = b.n;
    put(b, 0, GS_TEX0_1);
    put(b, CLAMP_ENVIRON, GS_CLAMP_1);
    // One colour serves the whole layer, so it is a single register write and the vertices carry
    // just coordinates and position.
    b.desc->env_rgbaq = b.n;
    put(b, 0, GS_RGBAQ);
    for (u8 v = 0; v < 3; v++) {
        copy_slot(b, v, COPY_ENV_ST, 0);
        copy_slot(b, v, COPY_QW, 0);
    }
}

void layer_specular(Builder& b) {
    u64 regs = REG_AD | REG_AD << 4 | REG_AD << 8 | REG_AD << 12;
    for (int v = 0; v < 3; v++) regs |= (REG_ST | REG_XYZF2 << 4) << (16 + 8 * v);
    // The eleventh register, at bit 16 + 3 * 8 = 40, is one more register write after the
    // vertices.
    regs |= REG_AD << 40;
    put(b, giftag_lo(11, PRIM_SPECULAR), regs);
    b.desc->spec_tex0 = b.n;
    put(b, 0, GS_TEX0_2);
    put(b, CLAMP_SPECULAR, GS_CLAMP_2);
    // Fog colour is 0 while this layer is drawn; the slot at the end of the layer puts the scene's
    // fog colour back for whatever is drawn next.
    put(b, 0, GS_FOGCOL);
    b.desc->spec_rgbaq = b.n;
    put(b, 0, GS_RGBAQ);
    for (u8 v = 0; v < 3; v++) {
        copy_slot(b, v, COPY_SPEC_ST, 0);
        copy_slot(b, v, COPY_QW, 0);
    }
    b.desc->spec_fogcol = b.n;
    put(b, 0, GS_FOGCOL);
}

u32 build_template(Template t, u_long128* at, TemplateDesc* desc) {
    *desc = TemplateDesc{};
    Builder b{at, desc, 0};
    // Takes quadword 0, so no field can have that number and 0 is free to mean that the template
    // lacks the field.
    put(b, 0, 0);   // DMA tag, completed below
    switch (t) {
    case T_FLASH:
        layer_flash(b);
        break;
    case T_NORMAL_1:
    case T_NORMAL_2:
        layer_normal(b, t == T_NORMAL_2);
        break;
    case T_NORMAL_ENVIRON:
        layer_normal(b, 0);
        layer_environ(b);
        break;
    case T_NORMAL_SPECULAR:
        layer_normal(b, 0);
        layer_specular(b);
        break;
    case T_NORMAL_ENVIRON_SPECULAR:
        layer_normal(b, 0);
        layer_environ(b);
        layer_specular(b);
        break;
    case T_SPECULAR_NORMAL:
        layer_specular(b);
        layer_normal(b, 0);
        break;
    default:
        break;
    }
    u32* tag = reinterpret_cast<u32*>(at);
    // Both counts leave out the tag's own quadword: the flash template has 6 quadwords and
    // announces 5.
    tag[0] = TAG_NEXT | (b.n - 1);
    tag[1] = 0;
    tag[2] = VIF_NOP;
    tag[3] = VIF_DIRECT | (b.n - 1);
    desc->qwc = b.n;
    return b.n;
}

// Converts first and limits afterwards: 0.5 * 128 gives 64, while 2.5 * 128 = 320 becomes 255.
u64 clamp_u8(float f) {
    s32 i = VuFtoi0(f);
    return static_cast<u64>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

u64 rgbaq(u64 r, u64 g, u64 b, u64 a) { return r | g << 8 | b << 16 | a << 24 | static_cast<u64>(Q_ONE) << 32; }

void set_lo(u32 offset, u32 qw, u64 value) {
    // Writes the low 64 bits, leaving the GS register address in the high half as the template
    // builder set it.
    if (qw) reinterpret_cast<u64*>(spr() + offset + 16 * qw)[0] = value;
}

// ---------------------------------------------------------------------------
// The steps of a draw

void LoadProgram() {
    if (!d.programs_ready) {
        ModelMpg0Init();
        d.programs_ready = true;
    }
    // Nothing is sent when LoadMpg0Code returns false.
    if (!LoadMpg0Code(MODEL_MPG0_CODE)) return;
    u32* p = load_program_packet;
    // CALL the upload chain; END with STROW (0, 0, 0, 0).
    p[0] = TAG_CALL | 0;
    p[1] = EeAddr(model_mpg0_skel);
    p[2] = VIF_NOP;
    p[3] = VIF_NOP;
    p[4] = TAG_END | 1;
    // The one quadword after this tag holds the four zeros STROW takes as its data.
    p[5] = 0;
    p[6] = VIF_NOP;
    p[7] = VIF_STROW;
    p[8] = p[9] = p[10] = p[11] = 0;
    zuVif0Send(load_program_packet, 1);
}

void MakeData() {
    // Written through the uncached alias so the DMA reads of the chains see the values without a
    // cache flush. This has to run before the first chain is kicked, since the parts refer to this
    // one block.
    AllData* a = EeUncached(&all_data);
    int n_sets = LightNValidParallelMatrices();
    if (n_sets > 4) n_sets = 4;
    for (int s = 0; s < n_sets; s++) {
        LightGetNthViewNLM(a->plight[s].nlm.m, s);
        LightGetNthLCM(a->plight[s].lcm.m, s);
    }
    int n_extras = LightNValidExtras();
    if (n_extras > 8) n_extras = 8;
    for (int i = 0; i < n_extras; i++) {
        const Light* l = LightNthValidExtra(i);
        // Skipped lights leave a gap instead of closing up, so slot i still matches light i when
        // MakeLambertShadingPacket refers to it.
        if (!l) continue;
        a->elight[i] = ExtraLight{l->vpos, l->vdir, l->color, {l->f_ra, l->f_rb, l->s_a, l->s_b}};
    }
    LightGetNthViewNLM(a->lambert0.nlm.m, 0);
    LightGetNthLCM(a->lambert0.lcm.m, 0);
    // The fourth row of this matrix carries the ambient colour, so it is replaced after the matrix
    // has been fetched.
    a->lambert0.nlm.v[3] = model_junk.global_ambient;
    zuMat emap;
    zuVu0MulMatrix(&emap, &model_junk.reflection_mat, &model_junk.vwm);
    for (int i = 0; i < 3; i++) a->emap[i] = emap.v[i];
    a->emap[3] = zuFVec{};
    LightGetNthViewNHM(a->smap.m, 0);
    if (model_common_work) {
        a->pers.vsp[0] = model_common_work->vsp.v[0];
        a->pers.vsp[1] = model_common_work->vsp.v[1];
        a->pers.vcp[0] = model_common_work->vcp.v[0];
        a->pers.vcp[1] = model_common_work->vcp.v[1];
    }
    a->pers.xyz_min = model_junk.xyz_min_wide;
    a->pers.xyz_max = model_junk.xyz_max_wide;
    a->pers.rgba_max = model_junk.rgba_max;
}

void PrepareSort() {
    u32 offset = MODEL_VU0_PACKET_BASE;
    for (int t = 0; t < N_TEMPLATES; t++)
        for (int c = 0; c < 2; c++) {
            d.tpl_offset[t][c] = offset;
            u_long128* at = reinterpret_cast<u_long128*>(spr() + offset);
            // Building both copies writes the same description twice. The size check matters
            // because the offset of the next template is advanced by the table value, not by what
            // was built.
            if (build_template(static_cast<Template>(t), at, &d.desc[t]) != template_qwc[t])
                EeHalt("ModelDrawVu0Parts: template %d has the wrong size", t);
            offset += 16 * template_qwc[t];
        }
    d.copy = 0;
}

int ClipPart(const Part* part, ModelWork* work) {
    // Returns 1 to skip the part. An equipment id outside 0-127 reads as flag 0, so such a part is
    // not drawn.
    if (!ModelWorkEquipmentFlag(work, part->equipment_id)) return 1;
    if (!ModelWorkGroupDrawFlag(work, part->group_id)) return 1;
    if (ModelPartBoundIsClipped(part)) return 1;
    return 0;
}

void MakeClipPacket(Chain& c, const Part* part) {
    // With the force switch on, the environment's value replaces the part's own setting.
    int backclip = model_env.vu0_backclip_force ? model_env.vu0_backclip_value : part->backclip;
    if (backclip) {
        upload(c, MODEL_MPG0_CLIP1);
        run(c);
        // With back-face clipping the view test is a second routine; without it a single routine
        // does the view test, and no clip routine runs when neither is wanted.
        if (model_junk.view_clip_or) {
            upload(c, MODEL_MPG0_CLIPV);
            run(c);
        }
    } else if (model_junk.view_clip_or) {
        upload(c, MODEL_MPG0_CLIP0V);
        run(c);
    }
}

void MakeLambertShadingPacket(Chain& c, const Part* part) {
    int n_sets = LightNValidParallelMatrices();
    if (n_sets > 4) n_sets = 4;
    // Set 0 is left to the lambert0 block below. With three sets the routine is uploaded once and
    // run twice, for sets 1 and 2; with one set it is not uploaded.
    if (n_sets >= 2) upload(c, MODEL_MPG0_PARA);
    for (int s = 1; s < n_sets; s++) {
        ref_block(c, &all_data.plight[s], 8);
        run(c);
        toggle_itop();
    }
    int n_extras = LightNValidExtras();
    if (n_extras > 8) n_extras = 8;
    for (int i = 0; i < n_extras; i++) {
        const Light* l = LightNthValidExtra(i);
        // The same filter and limit as MakeData, plus the kind: lights that are neither point nor
        // spot add no step.
        if (!l || (l->kind != LIGHT_POINT && l->kind != LIGHT_SPOT)) continue;
        upload(c, l->kind == LIGHT_POINT ? MODEL_MPG0_POINT : MODEL_MPG0_SPOT);
        ref_block(c, &all_data.elight[i], 4);
        run(c);
        toggle_itop();
    }
    upload(c, MODEL_MPG0_LAMBERT);
    ref_block(c, &all_data.lambert0, 8);
    run(c, MODEL_MPG0_LAMBERT_TAKE);
    toggle_itop();
    // Three parameter quadwords and a fourth with the VIF codes. The start code sits behind the
    // data because it must not be reached before the block is unpacked.
    tag(c, TAG_CNT | 4, nullptr, VIF_STCYCL_1_1, unpack(3, d.xitop));
    qword(c, &part->diffuse);
    qword(c, &part->ambient);
    zuFVec prm{LightReflectionBrightness(), 128.0f, part->phong_param_a, part->phong_param_b};
    qword(c, &prm);
    // Another entry of the routine uploaded above, so no upload may come between the two runs:
    // xmtop must still point at it.
    u32 finish = part->shading_type == MODEL_SHADING_PHONG ? MODEL_MPG0_LAMBERT_PFINISH : MODEL_MPG0_LAMBERT_LFINISH;
    words(c, VIF_ITOP | d.xitop, VIF_MSCAL | (d.xmtop + finish), VIF_NOP, VIF_NOP);
    toggle_itop();
}

// The part's transfer: its packet, cluster nodes, skeleton and envelope
// matrices.
void MakePartTransfer(Chain& c, const Part* part) {
    tag(c, TAG_REF | (part->packet_qwc & 0xFFFF), PartPacket(part), VIF_NOP, VIF_NOP);
    if (part->n_cluster_data && model_junk.cluster_nodes) {
        tag(c, TAG_CNT | 0, nullptr, VIF_STMASK, CLUSTER_MASK);
        const ClusterData* cd = PartClusterDatas(part);
        for (u32 i = 0; i < part->n_cluster_data; i++) {
            // One UNPACK carries at most 256 nodes; longer runs go in pieces.
            for (u32 done = 0; done < cd[i].n;) {
                // A run of 600 nodes goes as 256, 256 and 88. The source moves on by one quadword
                // per node and the destination by four.
                u32 n = cd[i].n - done > 256 ? 256 : cd[i].n - done;
                tag(c, TAG_REF | n, model_junk.cluster_nodes + cd[i].src + done, VIF_STCYCL_4_1,
                    VIF_UNPACK_V4_32_MASKED | (n & 0xFF) << 16 | ((cd[i].dst + 4 * done) & 0x3FF));
                done += n;
            }
        }
    }
    // The part stores indices; each one selects a four-quadword matrix, placed in index-list order
    // in the part's matrix area.
    const u16* skel = PartSkeletons(part);
    for (u32 i = 0; i < part->n_skeletons; i++)
        tag(c, TAG_REF | 4, &model_common_work->skeleton_matrices[skel[i]], VIF_STCYCL_1_1,
            unpack(4, part->data_skeletons_offset + 4 * i));
    const u16* pairs = PartSkeletonPairs(part);
    for (u32 i = 0; i < part->n_skeleton_pairs; i++)
        tag(c, TAG_REF | 4, &model_common_work->envelope_matrices[pairs[i]], VIF_STCYCL_1_1,
            unpack(4, part->data_skeleton_pairs_offset + 4 * i));
}

// Tested both when the chain is built and when the triangles are sorted, so an environment layer
// is drawn for the parts whose coordinates were computed.
bool has_environ(const Part* part) { return part->reflection > 0.0f && model_junk.reflection_tex != 0; }

// Builds the part's VIF0 chain; null when it does not fit the packet buffer.
void* MakeCalcPartPacket(const Part* part, const void* model, ModelWork* work) {
    (void)model;
    void* buf = zuVif0PkBufNext();
    // The buffer size is in bytes and the chain counts 32-bit words, hence the division by 4.
    Chain c{static_cast<u32*>(buf), static_cast<u32*>(buf) + zuVif0PkBufSize() / 4, false};
    d.xitop = MODEL_MPG0_ITOP0;
    d.xmtop = MODEL_MPG0_SLOT0;

    // Has to come first: the routines that follow work on the buffer this fills.
    MakePartTransfer(c, part);

    zuFVec color{};
    if (part->shading_type == MODEL_SHADING_CONSTANT)
        color = model_env.constant_rgba_force ? model_env.rgba : part->diffuse;
    tag(c, TAG_CNT | 2, nullptr, VIF_ITOP | d.xitop, unpack(1, d.xitop));
    qword(c, &color);
    // Starts the resident program at a fixed address, so this step needs no upload.
    words(c, VIF_MSCAL | MODEL_MPG0_SKEL_ENTRY, VIF_NOP, VIF_NOP, VIF_NOP);
    toggle_itop();

    u8 type = part->shading_type;
    // A range test that relies on the numeric order of the shading constants; types outside it get
    // no lighting steps.
    if (type >= MODEL_SHADING_LAMBERT && type <= MODEL_SHADING_LAMBERT_SPECULAR) {
        if (model_env.normalize_normal) {
            // Runs ahead of the lighting, which uses the normals.
            upload(c, MODEL_MPG0_NNORM);
            run(c);
        }
        MakeLambertShadingPacket(c, part);
    }

    if (ModelWorkTexmatFlagByIndex(work, static_cast<int>(part->tex_index))) {
        upload(c, MODEL_MPG0_TEXMAT);
        tag(c, TAG_CNT | 5, nullptr, VIF_STCYCL_1_1, unpack(4, d.xitop));
        const zuMat* m = ModelWorkTexmatByIndex(work, static_cast<int>(part->tex_index));
        for (int i = 0; i < 4; i++) qword(c, &m->v[i]);
        words(c, VIF_ITOP | d.xitop, VIF_MSCAL | d.xmtop, VIF_NOP, VIF_NOP);
        toggle_itop();
    }

    if (has_environ(part)) {
        upload(c, MODEL_MPG0_ENVMAP);
        ref_block(c, all_data.emap, 3);
        run(c);
        toggle_itop();
    }

    if (type == MODEL_SHADING_LAMBERT_SPECULAR) {
        upload(c, MODEL_MPG0_SPECULAR);
        ref_block(c, &all_data.smap, 4);
        // Goes right behind the four matrix rows, forming one five-quadword block; the routine is
        // started after both pieces are in place.
        tag(c, TAG_CNT | 2, nullptr, VIF_STCYCL_1_1, unpack(1, d.xitop + 4));
        zuFVec blinn{0.0f, 0.0f, 0.0f, part->blinn_param};
        qword(c, &blinn);
        words(c, VIF_ITOP | d.xitop, VIF_MSCAL | d.xmtop, VIF_NOP, VIF_NOP);
        toggle_itop();
    }

    upload(c, MODEL_MPG0_PERSFVG);
    ref_block(c, &all_data.pers, 7);
    run(c);
    toggle_itop();

    MakeClipPacket(c, part);
    // FLUSHE makes VIF0 wait until the last routine has ended.
    tag(c, TAG_END | 0, nullptr, VIF_NOP, VIF_FLUSHE);

    // Checked after building everything; a part that did not fit is reported and dropped before
    // any of its chain is sent.
    if (c.overflow) {
        zulibc::printf("ModelDrawVu0Parts: part %p needs more than the VIF0 packet buffer\n",
                       static_cast<const void*>(part));
        return nullptr;
    }
    return buf;
}

void KickCalcPartPacket(void* chain) { zuVif0Send(chain, 1); }

// Must finish before the next chain is kicked, because that chain loads its part over the results
// in VU0 memory. The wait at the end makes the scratchpad copy complete before sorting reads it.
void TransferToSPR() {
    zuVif0Wait2();
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_TO_SPR);
    ch->sadr = d.calc_base;
    sceDmaSendN(ch, reinterpret_cast<void*>(static_cast<uintptr_t>(VU0_DATA_ADDR)), MODEL_MPG0_RESULT_QWC);
    sceDmaSync(ch, 0, 0);
    d.calc_base ^= MODEL_VU0_BASE_TOGGLE;
}

// ---------------------------------------------------------------------------
// Sorting

u32 tex_no_of(const void* model, const Part* part) {
    // An index beyond the model's list gives texture number 0.
    if (part->tex_index >= static_cast<u32>(ModelNTextures(model))) return 0;
    return ModelTextures(model)[part->tex_index];
}

// Per-part values of both copies of template t.
void fill_part_fields(Template t, const Part* part, const void* model, ModelWork* work) {
    const TemplateDesc& ds = d.desc[t];
    u64 normal_tex0 = 0, env_tex0 = 0, spec_tex0 = 0;
    // Textures are reserved just for the layers this template has.
    if (ds.normal_tex0) {
        u64 tfx = part->shading_type == MODEL_SHADING_PHONG ? TFX_PHONG : model_env.vu1_tfx;
        normal_tex0 = RTexReserve(tex_no_of(model, part)) | tfx;
    }
    if (ds.env_tex0) env_tex0 = RTexReserve(model_junk.reflection_tex);
    if (ds.spec_tex0) spec_tex0 = RTexReserve(MODEL_VU0_SPECULAR_TEX);
    const zuFVec* rc = LightReflectionColor();
    const zuFVec* fc = ModelWorkFlashColor(work);
    // Both copies need the values, since successive triangles alternate between them.
    for (int c = 0; c < 2; c++) {
        u32 o = d.tpl_offset[t][c];
        set_lo(o, ds.normal_tex0, normal_tex0);
        set_lo(o, ds.env_tex0, env_tex0);
        set_lo(o, ds.env_rgbaq, rgbaq(0x80, 0x80, 0x80, clamp_u8(part->reflection * 128.0f)));
        set_lo(o, ds.spec_tex0, spec_tex0);
        if (ds.spec_rgbaq)
            set_lo(o, ds.spec_rgbaq,
                   rgbaq(clamp_u8(rc->x * part->specular.x), clamp_u8(rc->y * part->specular.y),
                         clamp_u8(rc->z * part->specular.z), 0x80));
        set_lo(o, ds.spec_fogcol, model_junk.fogcol);
        if (ds.flash_rgba) {
            s32* q = reinterpret_cast<s32*>(spr() + o + 16 * ds.flash_rgba);
            q[0] = VuFtoi0(fc->x * 255.0f);
            q[1] = VuFtoi0(fc->y * 255.0f);
            q[2] = VuFtoi0(fc->z * 255.0f);
            q[3] = 0x80;
        }
    }
}

void fill_vertices(const TemplateDesc& ds, u8* tpl, const u8* vtx[3]) {
    for (u32 i = 0; i < ds.n_copies; i++) {
        const Copy& cp = ds.copies[i];
        u32* dst = reinterpret_cast<u32*>(tpl + 16 * cp.dst);
        const u32* rec = reinterpret_cast<const u32*>(vtx[cp.vertex]);
        switch (cp.kind) {
        case COPY_QW:
            std::memcpy(dst, rec + 4 * cp.src, 16);
            break;
        case COPY_ENV_ST:
            // Offsets are 4 * quadword + component, so these are words 7 and 15 of the vertex
            // record.
            dst[0] = rec[4 + 3];
            dst[1] = rec[12 + 3];
            dst[2] = Q_ONE;
            dst[3] = 0;
            break;
        case COPY_SPEC_ST:
            dst[0] = rec[4 + 0];
            dst[1] = rec[4 + 1];
            dst[2] = Q_ONE;
            dst[3] = 0;
            break;
        }
    }
}

void sort_triangles(Template t, zuGifOt2* ot, const Part* part, const void* model, ModelWork* work) {
    fill_part_fields(t, part, model, work);
    const TemplateDesc& ds = d.desc[t];
    const u8* base = static_cast<const u8*>(EePtr(model_junk.vi00));
    const PartHeader* h = reinterpret_cast<const PartHeader*>(base);
    u32 top = h->strip_top_offset & 0xFFFF, end = h->strip_end_offset & 0xFFFF;
    // The list and the records it names must lie inside the copied results.
    if (top > end || end > MODEL_MPG0_RESULT_QWC) return;
    // Packed XYZF2 keeps depth four bits up in its word. With 24-bit depth that is a 28-bit value;
    // shifting by 24 - 8 = 16 leaves 12 bits, the 4096 levels tested below. A word of 0x8000000
    // gives level 2048.
    int zshift = zuGraphicBufferZbits() - 8;
    if (zshift < 0) zshift = 0;
    sceDmaChan* ch = sceDmaGetChan(DMA_CHANNEL_FROM_SPR);

    const u8* win[3] = {nullptr, nullptr, nullptr};   // two back, previous, current
    const u32* entries = reinterpret_cast<const u32*>(base + 16 * top);
    // Four strip entries are packed into each quadword.
    u32 n_entries = (end - top) * 4;
    for (u32 k = 0; k < n_entries; k++) {
        u32 e = entries[k];
        u32 addr = e & MODEL_MPG0_ADDR_MASK;
        // The window moves before the flag is tested, so an entry without a triangle still
        // supplies a vertex to later ones. Entries A and B flagged, C and D not, give triangles
        // ABC and BCD.
        win[0] = win[1];
        win[1] = win[2];
        // A record is four quadwords and has to fit in the results. One that does not becomes null
        // and suppresses the triangles it would belong to, up to three.
        win[2] = addr + 4 <= MODEL_MPG0_RESULT_QWC ? base + 16 * addr : nullptr;
        if (e & MODEL_MPG0_NO_TRIANGLE) continue;
        if (!win[0] || !win[1] || !win[2]) continue;

        u_long128* packet = Ot2RequestPacket(static_cast<int>(ds.qwc));
        // Out of packet memory: the remaining triangles of this part are dropped, but the final
        // wait is still reached.
        if (!packet) break;
        // Switching copies lets the triangle after a sent one be filled while that one's transfer
        // is still running.
        d.copy ^= 1;
        u32 off = d.tpl_offset[t][d.copy];
        u8* tpl = spr() + off;
        fill_vertices(ds, tpl, win);

        // The smallest depth word of the three vertices decides the level.
        u32 z = UINT32_MAX;
        for (const u8* v : win) {
            u32 zv = reinterpret_cast<const u32*>(v)[2];
            if (zv < z) z = zv;
        }
        u32 key = z >> zshift;
        // Counted for ModelVu0BadDepthCount and left out of the ordering table.
        if (key >= 4096) {
            d.bad_depth++;
            continue;
        }
        // The previous packet is completely in memory before the table is changed, and the channel
        // is idle again before its source address is set.
        sceDmaSync(ch, 0, 0);
        zuGifOt2AppendFake(ot, key, packet, tpl);
        sceDmaSync(ch, 0, 0);
        ch->sadr = off;
        sceDmaSendN(ch, packet, static_cast<int>(ds.qwc));
    }
    // Both template copies must be at rest on return, because the next part rewrites their shared
    // fields.
    sceDmaSync(ch, 0, 0);
}

typedef void (*SortFunc)(zuGifOt2*, const Part*, const void*, ModelWork*);

void SortTriangleFlash(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    sort_triangles(T_FLASH, ot, p, m, w);
}

void SortTriangleNormal(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    // Parts with an alpha type draw through the GS's second context.
    sort_triangles(p->alpha_type ? T_NORMAL_2 : T_NORMAL_1, ot, p, m, w);
}

void SortTriangleNormalEnviron(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    sort_triangles(T_NORMAL_ENVIRON, ot, p, m, w);
}

void SortTriangleNormalSpecular(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    sort_triangles(T_NORMAL_SPECULAR, ot, p, m, w);
}

void SortTriangleNormalEnvironSpecular(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    sort_triangles(T_NORMAL_ENVIRON_SPECULAR, ot, p, m, w);
}

void SortTriangleSpecularNormal(zuGifOt2* ot, const Part* p, const void* m, ModelWork* w) {
    sort_triangles(T_SPECULAR_NORMAL, ot, p, m, w);
}

// Index: 1 environment layer, + 2 shading type 4, + 4 specular-only part.
const SortFunc sort_functions[8] = {
    SortTriangleNormal, SortTriangleNormalEnviron, SortTriangleNormalSpecular, SortTriangleNormalEnvironSpecular,
    nullptr,            nullptr,                   SortTriangleSpecularNormal, nullptr,
};

void DrawPart(zuGifOt2* ot, const Part* part, const void* model, ModelWork* work) {
    model_junk.vi00 = EE_SCRATCHPAD + d.draw_base;
    // A flashing group gets the flat layer in place of its usual ones.
    if (ModelWorkGroupFlashFlag(work, part->group_id)) {
        SortTriangleFlash(ot, part, model, work);
    } else {
        // Environment plus specular shading gives 3; specular shading with specular_pos set gives
        // 6. Combinations 4, 5 and 7 have no function and draw nothing.
        int i = (has_environ(part) ? 1 : 0) + (part->shading_type == MODEL_SHADING_LAMBERT_SPECULAR ? 2 : 0) +
                (part->specular_pos ? 4 : 0);
        if (sort_functions[i]) sort_functions[i](ot, part, model, work);
    }
    // Flips even when nothing was drawn, to stay in step with calc_base.
    d.draw_base ^= MODEL_VU0_BASE_TOGGLE;
}

void DrawParts(zuGifOt2* ot, void* model, ModelWork* work) {
    int n = ModelNVu0Parts(model);
    if (n <= 0) return;
    LoadProgram();
    Ot2AlignPacket64();
    MakeData();
    PrepareSort();
    // The part whose results are still on VU0. For parts A, B, C the order is: kick A; copy A,
    // kick B, sort A; copy B, kick C, sort B; then copy and sort C after the loop.
    const Part* waiting = nullptr;
    const Part* part = ModelVu0Parts(model);
    for (int i = 0; i < n; i++, part = ModelNextPart(part)) {
        if (ClipPart(part, work)) continue;
        void* chain = MakeCalcPartPacket(part, model, work);
        // A part without a chain leaves the waiting part in place, to be collected by the next one
        // that has a chain or after the loop.
        if (!chain) continue;
        if (waiting) TransferToSPR();
        KickCalcPartPacket(chain);
        if (waiting) DrawPart(ot, waiting, model, work);
        waiting = part;
    }
    if (waiting) {
        TransferToSPR();
        DrawPart(ot, waiting, model, work);
    }
    Ot2AlignPacket64();
}

}  // namespace

void ModelVu0Init() { d = Vu0Work{}; }

void ModelVu0Quit() { d = Vu0Work{}; }

void ModelDrawVu0Parts(void* model, ModelWork* work) {
    d.bad_depth = 0;
    // Both offsets restart at the same buffer, so the first part sorted is read from where it was
    // copied.
    d.calc_base = MODEL_VU0_CALC_BASE0;
    d.draw_base = MODEL_VU0_CALC_BASE0;
    DrawParts(Ot2ZuGifOt2Pointer(), model, work);
}

// Covers the latest ModelDrawVu0Parts call, which clears the count when it starts.
int ModelVu0BadDepthCount() { return d.bad_depth; }
