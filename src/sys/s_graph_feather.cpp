/*
 * Scatters the picture by redrawing it as single points whose texture coordinates are shifted at
 * random. FeatherMakePacketMain first copies the picture from the Z buffer's address to the draw
 * page, then sends FeatherBlock to VU1, where FeatherRun builds and kicks the points that sample
 * that copy. The setters just store the flag and the spread, which are read when the packet is
 * made. Init has to come before the first packet, since it builds the GIF tag, the step sizes and
 * the program's upload chain.
 */
#include "src/sys/s_graph_feather.h"

#include <cstdlib>
#include <cstring>

#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"
#include "platform/gs/gs_values.h"
#include "platform/vif/vu_program.h"
#include "src/sys/s_main.h"
#include "src/sys/s_mpg_control.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr u_int FEATHER_INSTRS = 41;
constexpr u_long PRIM_POINT_TEX_ST = 0x10;
constexpr u_long PRIM_SPRITE_TEX_UV_CTX2 = 0x316;
// A packet is one tag and 256 quadwords of points: A fills 255 to 511 and B 767 to 1023, the last
// quadword of VU1 data memory. More points per packet would overrun it.
constexpr u_int QW_PACKET_A = 255;
constexpr u_int QW_PACKET_B = 767;

struct FeatherWork {
    int active_flag;
    float diff;   // spread: diff x w / 512 pixels across, diff x h / 512 down
};

// FeatherRun finds these fields by quadword index: giftag at 0, x0y0 at 2, param2 at 7. Moving a
// field means changing those indices too.
struct alignas(16) FeatherBlock {
    u_long128 giftag;
    float vf01[4];
    float x0y0[4];
    float dxdy[4];
    int counter[4];
    float param0[4];
    float param1[4];
    float param2[4];
};
static_assert(sizeof(FeatherBlock) == 8 * 16);

struct Work {
    FeatherWork fw;
    FeatherBlock block;
    alignas(16) u_long128 mpg_load[MpgLoadChainQwc(FEATHER_INSTRS)];
};

Work d;


// The program's random source: uniform values in [1, 2), as the vector
// unit's generator gives them; any sequence serves.
struct VuRandom {
    uint32_t s;
    // Zero is a fixed point of the xorshift below and would yield 1.0 for ever, so it is replaced.
    explicit VuRandom(uint32_t seed) : s(seed ? seed : 0x3F8000u) {}
    float next() {
        s ^= s << 13;
        s ^= s >> 17;
        s ^= s << 5;
        // The low 23 bits become the mantissa under the exponent of 1.0, which gives 1 up to just
        // below 2.
        uint32_t bits = 0x3F800000u | (s & 0x7FFFFFu);
        float f;
        std::memcpy(&f, &bits, 4);
        return f;
    }
};

// The feather program: per 64-pixel column and pair of rows one packet of
// 128 points, each sampling the draw-page copy at a random point near it.
uint32_t FeatherRun(VuUnit& vu, uint32_t) {
    const float* x0y0 = VuQwF(vu, 2);
    const float* dxdy = VuQwF(vu, 3);
    const int32_t* counter = VuQwI(vu, 4);
    const float* p0 = VuQwF(vu, 5);
    const float* p1 = VuQwF(vu, 6);
    const float* p2 = VuQwF(vu, 7);
    uint32_t seed;
    std::memcpy(&seed, &p2[3], 4);
    VuRandom rnd(seed & 0x7FFFFFu);

    std::memcpy(VuQwU(vu, QW_PACKET_A), VuQwU(vu, 0), 16);
    std::memcpy(VuQwU(vu, QW_PACKET_B), VuQwU(vu, 0), 16);
    bool second = false;
    for (int cx = 0; cx < counter[0]; cx++) {
        for (int cy = 0; cy < counter[1]; cy++) {
            // The two buffers take turns, beginning with B, so a new packet is not written over
            // the one just kicked, which may still be on its way to the GS.
            const u_int tag = second ? QW_PACKET_A : QW_PACKET_B;
            second = !second;
            u_int q = tag + 1;
            const float y = x0y0[1] + dxdy[1] * cy;
            for (int step = 0; step < 64; step++) {
                const float x = x0y0[0] + dxdy[0] * cx + step;
                for (int row = 0; row < 2; row++) {
                    const float r1 = rnd.next();
                    const float r2 = rnd.next();
                    float* st = VuQwF(vu, q++);
                    // With the values from FeatherMakePacketMain this is (x - ox + 0.5 - 3s + 2s *
                    // r1) / W. As r1 runs from 1 to 2, the shift runs from -s to s: a width of 512
                    // and a diff of 4 give s = 4, so up to 4 pixels either way.
                    st[0] = p0[0] + p1[0] * x + p2[0] * r1;
                    st[1] = p0[1] + p1[1] * (y + row) + p2[1] * r2;
                    st[2] = 1.0f;
                    st[3] = 0;
                    uint32_t* xyz = VuQwU(vu, q++);
                    xyz[0] = static_cast<uint32_t>(static_cast<int>(x * 16.0f)) & 0xFFFF;
                    xyz[1] = static_cast<uint32_t>(static_cast<int>((y + row) * 16.0f)) & 0xFFFF;
                    xyz[2] = 0;
                    xyz[3] = 0;
                }
            }
            VuXgkick(tag);
        }
    }
    return 0;
}

const VuProgram FEATHER_PROGRAM = {MPG_CODE_FEATHER, "Feather", FeatherRun, FEATHER_INSTRS};

void block_init() {
    FeatherBlock& b = d.block;
    std::memset(&b, 0, sizeof b);
    // 64 loops of four registers take the 256 quadwords, texture coordinate and position in turn,
    // that FeatherRun writes after the tag.
    b.giftag = PkGifTag(GifTagLo(64, 1, 1, PRIM_POINT_TEX_ST, GIF_PACKED, 4), 0x5252);
    b.vf01[1] = 1;
    b.vf01[3] = 1;
    b.dxdy[0] = 64;
    b.dxdy[1] = 2;
    MpgLoadChainBuild(d.mpg_load, &FEATHER_PROGRAM);
}

u_long tex0(u_int fba, int w, int tw, int th) {
    return static_cast<u_long>(fba / 64) | static_cast<u_long>(w / 64) << 14 | static_cast<u_long>(tw) << 26 |
           static_cast<u_long>(th) << 30 | u_long{1} << 34;
}

void FeatherMakePacketMain(sceVif1Packet* pk) {
    const int w = zuGraphicDispBufferW(), h = zuGraphicDispBufferH();
    if (w <= 0 || h <= 0) return;
    const float s = d.fw.diff * w / 512.0f, t = d.fw.diff * h / 512.0f;
    const int tw = Exponent(static_cast<u_int>(w)), th = Exponent(static_cast<u_int>(h));
    const float W = static_cast<float>(1 << tw), H = static_cast<float>(1 << th);
    const int ox = 2048 - w / 2, oy = 2048 - h / 2;

    FeatherBlock& b = d.block;
    b.x0y0[0] = static_cast<float>(ox);
    b.x0y0[1] = static_cast<float>(oy);
    // A 640 by 448 picture gives 10 columns and 224 row pairs. The width has to be a multiple of
    // 64 for the points to cover it.
    b.counter[0] = w / 64;
    b.counter[1] = h / 2;
    b.param0[0] = (-ox - 3 * s + 0.5f) / W;
    b.param0[1] = (-oy - 3 * t + 0.5f) / H;
    b.param1[0] = 1 / W;
    b.param1[1] = 1 / H;
    b.param2[0] = 2 * s / W;
    b.param2[1] = 2 * t / H;
    // The vector program keeps just the mantissa of this float as its seed. Exactly 1.0 has an
    // empty mantissa, and VuRandom then falls back on its own constant.
    b.param2[3] = 1.0f + static_cast<float>(std::rand()) * (1.0f / 2147483648.0f);

    const u_int draw = zuGraphicDrawPageAddress();
    const u_int zba = zuGraphicZBufferAddress();
    sceVif1PkCnt(pk, 0);
    sceVif1PkAddCode(pk, VIF_CODE_FLUSHA);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 1, PRIM_SPRITE_TEX_UV_CTX2, GIF_PACKED, 1), GIF_REG_AD));
    // The copy is drawn through context 2, so the frame buffer and offset already set in context 1
    // stay in place for the points.
    sceVif1PkAddGsAD(pk, GS_FRAME_2, static_cast<u_long>(draw / 2048) | static_cast<u_long>(w / 64) << 16);
    sceVif1PkAddGsAD(pk, GS_ZBUF_2, GsZbufValue(0, 0x3A, true));
    sceVif1PkAddGsAD(pk, GS_XYOFFSET_2, static_cast<u_long>(ox * 16) | static_cast<u_long>(oy * 16) << 32);
    sceVif1PkAddGsAD(pk, GS_SCISSOR_2, static_cast<u_long>(w - 1) << 16 | static_cast<u_long>(h - 1) << 48);
    sceVif1PkAddGsAD(pk, GS_TEX0_2, tex0(zba, w, tw, th));
    sceVif1PkAddGsAD(pk, GS_TEX1_2, 1);
    sceVif1PkAddGsAD(pk, GS_CLAMP_2, 0);
    // A test that never passes, with RGB_ONLY on failure, still writes colour but leaves
    // destination alpha and depth alone.
    sceVif1PkAddGsAD(pk, GS_TEST_2, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_RGB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS));
    sceVif1PkAddGsAD(pk, GS_RGBAQ, 0x3F80000080808080ull);
    sceVif1PkAddGsAD(pk, GS_UV, 0);
    sceVif1PkAddGsAD(pk, GS_XYZF2, static_cast<u_long>(ox * 16 - 8) | static_cast<u_long>(oy * 16 - 8) << 16);
    sceVif1PkAddGsAD(pk, GS_UV, static_cast<u_long>(w * 16) | static_cast<u_long>(h * 16) << 16);
    sceVif1PkAddGsAD(pk, GS_XYZF2,
                     static_cast<u_long>((2048 + w / 2) * 16 - 8) | static_cast<u_long>((2048 + h / 2) * 16 - 8) << 16);
    sceVif1PkAddGsAD(pk, GS_TEX0_1, tex0(draw, w, tw, th));
    sceVif1PkAddGsAD(pk, GS_TEX1_1, 0x61);
    sceVif1PkAddGsAD(pk, GS_CLAMP_1, u_long{2} | u_long{2} << 2 | static_cast<u_long>(w - 1) << 14 |
                                         static_cast<u_long>(h - 1) << 34);
    sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_NEVER, 0, GS_AFAIL_RGB_ONLY) | GsTestDepth(GS_ZTST_ALWAYS));
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);

    MpgCallAndRun(pk, MPG_CODE_FEATHER, d.mpg_load, &b, sizeof b / 16);
    sceVif1PkCnt(pk, 0);
    // FLUSHA holds the restore back until VU1 has finished and its kicks have gone through;
    // otherwise late points would be drawn with the restored test.
    sceVif1PkAddCode(pk, VIF_CODE_FLUSHA);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, PkGifTag(GifTagLo(0, 1, 0, 0, GIF_PACKED, 1), GIF_REG_AD));
    sceVif1PkAddGsAD(pk, GS_TEST_1, GsTestAlpha(GS_ATST_GREATER) | GsTestDepth(GS_ZTST_GEQUAL));
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}

}  // namespace

void zuGraphicFeatherFilterInit() {
    d.fw = FeatherWork{};
    block_init();
}
void zuGraphicFeatherFilterTini() { d.fw = FeatherWork{}; }
void zuGraphicFeatherFilterSetActiveFlag(int flag) { d.fw.active_flag = flag; }
int zuGraphicFeatherFilterActiveFlag() { return d.fw.active_flag; }
void zuGraphicFeatherFilterSetDiff(float diff) { d.fw.diff = diff; }

const u_long128* zuGraphicFeatherMpgLoad() { return d.mpg_load; }

void zuGraphicFeatherFilterMakePacket(sceVif1Packet* pk) {
    if (!d.fw.active_flag) return;
    FeatherMakePacketMain(pk);
}
