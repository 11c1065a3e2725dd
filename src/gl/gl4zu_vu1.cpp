/*
 * Builds the VU1 side of a draw: the program upload, the context block with matrices, material and
 * lights, and the vertices in batches of 32. _gl4zu_vu1_init must run first, as it creates the
 * program image that setup_vu1_code sends. A draw then uploads the program if needed, then the
 * context if it changed, then packs its vertices. That order matters because the context packet
 * ends by starting the program. Contexts and input buffers each alternate between two places,
 * tracked in work.state across calls.
 */
#include "src/gl/gl4zu_vu1.h"

#include <cstring>

#include "platform/pkt/libpkt.h"
#include "platform/vif/vu_program.h"
#include "platform/vu0/libvu0.h"
#include "src/map3d/light.h"
#include "src/sys/s_buf.h"
#include "src/sys/s_mpg_control.h"
#include "src/sys/s_task.h"
#include "zu/scene/zu_scene.h"

namespace {

// VU1 data memory: two context blocks and two input buffers of 32 vertices.
constexpr u_int VU1_CONTEXT_ADDR[2] = {0, 96};
// A full batch is 32 * 4 = 128 quadwords, so the buffers cover 192-319 and 320-447.
constexpr u_int VU1_INPUT_ADDR[2] = {192, 320};
constexpr int VU1_BATCH = 32;
constexpr u_int CONTEXT_QWC = sizeof(Vu1Context) / 16;   // 94
constexpr u_int DMA_CNT = 1, DMA_END = 7;

// Equal cycle lengths make UNPACK write consecutive quadwords without gaps.
constexpr u_int vif_stcycl(u_int cl, u_int wl) { return 0x01000000u | wl << 8 | cl; }
constexpr u_int vif_itop(u_int v) { return 0x04000000u | (v & 0x3ff); }
constexpr u_int vif_mscal(u_int addr) { return 0x14000000u | addr; }
constexpr u_int vif_unpack_v4_32(u_int num, u_int addr) { return 0x6C000000u | (num & 0xff) << 16 | (addr & 0x3ff); }

// Entries GL_Setup (0) and GL_Begin (2): both end at once, so the path
// draws nothing.
uint32_t vclDrawGL(VuUnit&, uint32_t) { return 0; }

// Two 8-byte instructions fit in a quadword, hence the division by 2 wherever a size in quadwords
// is needed.
constexpr u_int VCL_DRAW_GL_INSTRS = 8;   // 4 quadwords
const VuProgram vcl_draw_gl = {GL_MPG1_CODE, "vclDrawGL", vclDrawGL, VCL_DRAW_GL_INSTRS};

struct Vu1Work {
    tagVu1State state;
    alignas(16) u_long128 image[VCL_DRAW_GL_INSTRS / 2];
    // Option bits or-ed into every DMA tag (IRQ 31, PCE 26-27) and VIF code.
    int irq, pce;
};
Vu1Work work;

u_int tag_opt() { return static_cast<u_int>(work.irq) << 31 | static_cast<u_int>(work.pce) << 26; }
u_int code(u_int c) { return c | static_cast<u_int>(work.irq) << 31; }

// A DMA tag quadword at w: id, count and the two VIF codes.
void put_tag(u_int* w, u_int id, u_int qwc, u_int c0, u_int c1) {
    // The count is masked to 16 bits so that it cannot spill into the option bits. The address
    // word stays zero because cnt and end tags are followed directly by their data.
    w[0] = (qwc & 0xffff) | id << 28 | tag_opt();
    w[1] = 0;
    w[2] = code(c0);
    w[3] = code(c1);
}

// Converting a float outside the unsigned range is undefined in C++, so negatives and NaN become 0
// and large values saturate; 3.7 becomes 3.
u_int to_uint(float f) {
    if (!(f > 0.0f)) return 0;
    return f >= 4294967296.0f ? 0xFFFFFFFFu : static_cast<u_int>(f);
}

// Expects a zeroed block: unused light slots and the remaining fog lanes are not written here.
void fill_context(Vu1Context* c) {
    std::memcpy(c->mat_world_view, _gl4zuGetMatrixPtr(GL_MODELVIEW), 64);
    std::memcpy(c->mat_clip_screen, zuGetClipScreenMatrix()->m, 64);
    std::memcpy(c->mat_world_clip, gctx.ShaderTmp.world_clip_matrix, 64);
    sceVu0UnitMatrix(c->texmat_base);
    sceVu0UnitMatrix(c->texmat_envmap);
    std::memcpy(c->material_color, gctx.Material.diffuse, 16);
    c->fog_param[0] = zu_scene_global_work.current->fog_b;
    for (int& n : c->dir_light_num) n = 0;
    int n = LightNValidExtras();
    if (n < 0) n = 0;
    // Keeps the copies below within the light array.
    if (n > LIGHT_MAX_EXTRAS) n = LIGHT_MAX_EXTRAS;
    c->extra_light_num[0] = n;
    for (int i = 0; i < n; i++) {
        const Light* l = LightNthValidExtra(i);
        // A missing light leaves its slot zero but is still included in the count stored above.
        if (!l) continue;
        // Each light takes 64 bytes: position with kind in the fourth lane, direction, colour and
        // the integer parameters. Light 2 starts 128 bytes in.
        char* q = reinterpret_cast<char*>(c) + offsetof(Vu1Context, extra_light_position) + 64 * i;
        const float pos[3] = {l->vpos.x, l->vpos.y, l->vpos.z};
        std::memcpy(q, pos, 12);
        std::memcpy(q + 12, &l->kind, 4);
        std::memcpy(q + 16, &l->vdir, 16);
        std::memcpy(q + 32, &l->color, 16);
        const u_int param[4] = {to_uint(l->f_ra), to_uint(l->f_rb), to_uint(l->s_a), to_uint(l->s_b)};
        std::memcpy(q + 48, param, 16);
    }
}

}  // namespace

void _gl4zu_vu1_init() {
    work.state.toggle_input_contex = 0;
    work.state.toggle_input_buffer = 0;
    work.irq = 0;
    work.pce = 0;
    VuProgramImage(1, &vcl_draw_gl, work.image);
}

void setup_vu1_code() {
    void* buf = BufAlloc(1024);
    sceVif1Packet pk;
    sceVif1PkInit(&pk, static_cast<u_long128*>(EeUncached(buf)));
    // The packet refers to work.image instead of holding a copy, so the image must stay in place
    // until the transfer is done.
    sceVif1PkRefMpg(&pk, 0, work.image, VCL_DRAW_GL_INSTRS / 2, tag_opt());
    sceVif1PkEnd(&pk, tag_opt());
    sceVif1PkTerminate(&pk);
    FlushCache(0);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
}

void trans_vu1_work() {
    // Tag, VIF codes, the block and the end tag with the program start.
    constexpr u_int QWC = 1 + 1 + CONTEXT_QWC + 1;
    void* buf = BufAlloc(QWC * 16);
    auto* w = static_cast<u_int*>(EeUncached(buf));
    // The slot is read before the toggle flips, so this upload leaves the previous context block
    // intact.
    int slot = work.state.toggle_input_contex;
    work.state.toggle_input_contex ^= 1;
    put_tag(w, DMA_CNT, CONTEXT_QWC + 1, vif_stcycl(4, 4), 0);
    // Three empty codes push UNPACK into the last word, so its data begins on the next quadword.
    w[4] = w[5] = w[6] = 0;
    w[7] = code(vif_unpack_v4_32(CONTEXT_QWC, VU1_CONTEXT_ADDR[slot]));
    auto* ctx = reinterpret_cast<Vu1Context*>(w + 8);
    std::memset(ctx, 0, sizeof *ctx);
    fill_context(ctx);
    // The end tag sits behind the two head quadwords and the block, and its MSCAL starts the
    // program at address 0 once the context is in place.
    put_tag(w + 4 * (2 + CONTEXT_QWC), DMA_END, 0, 0, vif_mscal(0));
    FlushCache(0);
    TaskAddDmaSend(TASK_CHANNEL_VIF1, 1, buf, 1);
}

void _gl4zu_shader_vu1_start(int vertex_num, const PushedVertex* data) {
    if (vertex_num <= 0) return;
    if (LoadMpg1Code(GL_MPG1_CODE)) {
        setup_vu1_code();
        // A fresh program also gets a fresh context, even if the state did not change.
        gctx.is_context_modified = 1;
    }
    if (gctx.is_context_modified) {
        trans_vu1_work();
        gctx.is_context_modified = 0;
    }
    int batches = (vertex_num + VU1_BATCH - 1) / VU1_BATCH;
    // Two head quadwords per batch, four per vertex and one end tag. For 70 vertices there are 3
    // batches (32, 32, 6): 280 + 6 + 1 = 287.
    int qwc = 4 * vertex_num + 2 * batches + 1;
    void* buf = BufAlloc(qwc * 16);
    auto* w = static_cast<u_int*>(EeUncached(buf));
    for (int i = 0; i < vertex_num; i += VU1_BATCH) {
        int k = vertex_num - i < VU1_BATCH ? vertex_num - i : VU1_BATCH;
        u_int dst = VU1_INPUT_ADDR[work.state.toggle_input_buffer];
        work.state.toggle_input_buffer ^= 1;
        put_tag(w, DMA_CNT, static_cast<u_int>(4 * k + 1), 0, 0);
        w[4] = w[5] = 0;
        // ITOP passes the batch's vertex count to the microprogram.
        w[6] = code(vif_itop(static_cast<u_int>(k)));
        w[7] = code(vif_unpack_v4_32(static_cast<u_int>(4 * k), dst));
        // The four quadwords per vertex counted above require PushedVertex to be 64 bytes.
        std::memcpy(w + 8, data + i, static_cast<size_t>(k) * sizeof(PushedVertex));
        w += 8 + 16 * k;
    }
    put_tag(w, DMA_END, 0, 0, 0);
    // The microprogram draws nothing, so the batch is packed but not sent.
    SyncDCache(buf, static_cast<char*>(buf) + qwc * 16);
    BufFree(buf);
}
