// The small fixtures of the GS drawing tests: register writers, a fresh
// 64 x 64 frame, pixel reads and a texture placed at a fixed address.
#pragma once
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <utility>
#include <vector>

#include "platform/gs/gif.h"
#include "platform/gs/gs_draw.h"
#include "platform/gs/gs_mem.h"
#include "platform/gs/gs_regs.h"

namespace gs_draw_fixture {

constexpr int W = 64;   // frame width in pixels (FBW 1)

inline void reg(int r, uint64_t v) { GsRegWrite(r, v, 3); }

inline uint64_t frame(int psm, uint32_t fbp = 0, uint32_t fbw = 1, uint32_t fbmsk = 0) {
    return fbp | uint64_t{fbw} << 16 | uint64_t(psm) << 24 | uint64_t{fbmsk} << 32;
}
inline uint64_t scissor(int x0, int x1, int y0, int y1) {
    return uint64_t(x0) | uint64_t(x1) << 16 | uint64_t(y0) << 32 | uint64_t(y1) << 48;
}
inline uint64_t rgba(int r, int g, int b, int a, float q = 1.0f) {
    return uint64_t(r) | uint64_t(g) << 8 | uint64_t(b) << 16 | uint64_t(a) << 24 |
           uint64_t{std::bit_cast<uint32_t>(q)} << 32;
}
inline uint64_t prim(int type, uint64_t attrs = 0) { return uint64_t(type) | attrs; }
constexpr uint64_t IIP = 1 << 3, TME = 1 << 4, FGE = 1 << 5, ABE = 1 << 6, FST = 1 << 8, CTXT = 1 << 9;

// A vertex in pixels (12.4 with XYOFFSET 0).
inline void xyz(double x, double y, uint32_t z = 0) {
    reg(GS_XYZ2, uint64_t(x * 16) | uint64_t(y * 16) << 16 | uint64_t{z} << 32);
}
inline void uv(double u, double v) { reg(GS_UV, uint64_t(u * 16) | uint64_t(v * 16) << 16); }

// A fresh GS with a 64 x 64 PSMCT32 frame at 0, scissor over it, no tests.
inline void fresh(int psm = GS_PSMCT32) {
    GifReset();
    GsRegsReset();
    GsRecordClear();
    GsMemInit();
    GsDrawInit();
    reg(GS_FRAME_1, frame(psm));
    reg(GS_SCISSOR_1, scissor(0, W - 1, 0, W - 1));
    reg(GS_COLCLAMP, 1);
}

// A 64 x 64 picture of distinct, varied words in the buffer (psm, bp), FBW 1.
inline void pattern64(int psm, uint32_t bp) {
    for (uint32_t y = 0; y < 64; y++)
        for (uint32_t x = 0; x < 64; x++) GsMemWritePixel(psm, bp, 1, x, y, (x * 0x3517 + y * 0x9d) * 0x01010101u);
}

inline uint32_t px(int x, int y, int psm = GS_PSMCT32) { return GsMemReadPixel(psm, 0, 1, x, y); }

// Two images of memory, byte for byte: a failure says how many bytes differ
// and where the first lies.
inline void expect_same_bytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
    ASSERT_EQ(a.size(), b.size());
    size_t differ = 0, first = 0;
    for (size_t i = 0; i < a.size(); i++)
        if (a[i] != b[i] && !differ++) first = i;
    EXPECT_EQ(differ, 0u) << "first at byte " << first;
}

inline void sprite(double x0, double y0, double x1, double y1, uint32_t c) {
    reg(GS_PRIM, prim(GS_PRIM_SPRITE));
    reg(GS_RGBAQ, c);
    xyz(x0, y0);
    xyz(x1, y1);
}

// Pixels of the 64 x 64 frame whose value is not 0.
inline std::vector<std::pair<int, int>> drawn() {
    std::vector<std::pair<int, int>> out;
    for (int y = 0; y < W; y++)
        for (int x = 0; x < W; x++)
            if (px(x, y)) out.emplace_back(x, y);
    return out;
}

constexpr uint32_t TBP = 0x800;   // texture base, blocks (512 KiB in)
constexpr uint32_t CBP = 0xc00;

inline uint64_t tex0(int psm, int tw, int th, int tfx, bool tcc, int cpsm = 0, int csa = 0, int cld = 0, uint32_t tbw = 1) {
    return TBP | uint64_t{tbw} << 14 | uint64_t(psm) << 20 | uint64_t(tw) << 26 | uint64_t(th) << 30 |
           uint64_t{tcc} << 34 | uint64_t(tfx) << 35 | uint64_t{CBP} << 37 | uint64_t(cpsm) << 51 |
           uint64_t(csa) << 56 | uint64_t(cld) << 61;
}


}  // namespace gs_draw_fixture
