// The sprite and disc kernels over the frame-draw set-up (640 x 448, GS
// drawing off), the camera fixed so that world points are view points, and a
// captured screen of 320 x 224 (rates 319/512 and 223/256).
#pragma once
#include <bit>
#include <cmath>
#include <functional>

#include "src/game/efct/efct_basic_anim_render.h"
#include "src/game/efct/efct_basic_distortion_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_spad.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tests/support/efct_packet.h"

// The view depth most of the kernels' tests draw at.
constexpr float Z = 1000.0f;

class EfctPacketTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        EfctPacketFixedCamera();
        EfctControlWork* w = EfctControlWorkGetWork();
        w->flg = 0;
        EfctCpatexWorkInit(&w->capTexWork);
        w->capTexWork.currentCapTexWRate = 319.0f / 512.0f;
        w->capTexWork.currentCapTexHRate = 223.0f / 256.0f;
        EfctSpadStackInit();
        EfctKernelInit();
        EfctBasicAnimRenderInit();
    }

    // The view-space x at depth z where the guard band ends, and where the
    // view volume ends.
    static float GuardX(float z) { return EdgeX(z) / EFCT_GUARD_FACTOR; }
    static float GuardY(float z) { return EdgeY(z) / EFCT_GUARD_FACTOR; }
    static float EdgeX(float z) { return Edge(z, 0); }
    static float EdgeY(float z) { return Edge(z, 1); }
    static float Edge(float z, int axis) {
        const zuMat& vc = *zuGetViewClipMatrix();
        return std::fabs(std::fabs(z * vc.m[2][3] + vc.m[3][3]) / vc.m[axis][axis]);
    }
    // A view point projected as the kernels project it.
    static EfctKernelVertex Proj(const zuFVec& p) {
        zu_gte = *zuGetViewScreenMatrix();
        return EfctKernelProject(p);
    }
    // The batch transforms a New kernel's caller loads: world-view, the
    // compact view-screen transform and the compact guard transform.
    static void LoadBatch() {
        const zuMat& vc = *zuGetViewClipMatrix();
        zuMat24 c = {};
        c.d[0][0] = EFCT_GUARD_FACTOR * vc.m[0][0];
        c.d[0][1] = EFCT_GUARD_FACTOR * vc.m[1][1];
        c.d[0][2] = vc.m[2][2];
        c.d[0][3] = 1.0f;
        c.d[1][2] = vc.m[3][2];
        EfctVuLoadBatch(zuGetWorldViewMatrix(), zuGetViewScreenMatrix24(), &c);
    }
    static EfctPacketResult Scratch(const std::function<void(EfctGifPacket*)>& k) {
        return EfctPacketRun(EfctPacketKind::Scratchpad, k);
    }
};

// Vertices of a result: the XYZ writes with the RGBAQ and ST before them.
struct PacketVertex {
    uint64_t rgbaq, st, xyz;
    int reg;
};
inline std::vector<PacketVertex> VerticesOf(const EfctPacketResult& r) {
    std::vector<PacketVertex> v;
    uint64_t rgbaq = 0, st = 0;
    for (const GsWrite& w : r.writes) {
        if (w.reg == GS_RGBAQ) rgbaq = w.value;
        if (w.reg == GS_ST) st = w.value;
        if (w.reg == GS_XYZ2 || w.reg == GS_XYZ3) v.push_back({rgbaq, st, w.value, w.reg});
    }
    return v;
}
inline int XOf(uint64_t xyz) { return static_cast<int>(xyz & 0xFFFF); }
inline int YOf(uint64_t xyz) { return static_cast<int>((xyz >> 16) & 0xFFFF); }
inline float QOf(uint64_t rgbaq) { return std::bit_cast<float>(static_cast<uint32_t>(rgbaq >> 32)); }
inline float SOf(uint64_t st) { return std::bit_cast<float>(static_cast<uint32_t>(st)); }
inline float TOf(uint64_t st) { return std::bit_cast<float>(static_cast<uint32_t>(st >> 32)); }

// The pinned-bytes tests' inputs and digests: uniform floats in [lo, hi)
// from a linear congruential sequence, and FNV-1a over bytes.
struct PacketRand {
    uint32_t seed;
    float operator()(float lo, float hi) {
        seed = seed * 1664525u + 1013904223u;
        return lo + (hi - lo) * static_cast<float>(seed >> 8) / 16777216.0f;
    }
};
inline uint64_t PacketDigest(const void* data, size_t bytes) {
    const auto* p = static_cast<const unsigned char*>(data);
    uint64_t h = 1469598103934665603ull;
    for (size_t i = 0; i < bytes; i++) h = (h ^ p[i]) * 1099511628211ull;
    return h;
}
