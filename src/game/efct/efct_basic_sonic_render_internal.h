// What the sonic ring and wall kernels share with the shell, sphere and
// plate kernels (efct_basic_shell_render.cpp).
#pragma once
#include <bit>

#include "platform/gs/gs_values.h"
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_basic_sonic_render.h"
#include "src/game/efct/efct_spad.h"
#include "zu/scene/zu_scene.h"

namespace efct_sonic_detail {

// 1/360 as the program rounds it (0.0027777776).
inline constexpr float F_INV_360 = std::bit_cast<float>(0x3B360B60u);

inline constexpr u64 TEX1_VALUE = GsTex1Value(true, 0, 1, 1);
static_assert(TEX1_VALUE == 0x61);

// The world-view copy and the model-view block of an old-form call, on the
// effect stack; false, with nothing left taken, when there is no room.
inline bool push_view_blocks(const char* kernel, zuMat** wv, zuMat** mv) {
    *wv = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), kernel));
    if (!*wv) return false;
    *mv = static_cast<zuMat*>(EfctKernelPushSPad(sizeof(zuMat), kernel));
    if (!*mv) {
        EfctPopSPad();
        return false;
    }
    **wv = *zuGetWorldViewMatrix();
    return true;
}

// The frame's translation row: the particle's place, w 1.
inline void place(zuMat* frame, const zuFVec& pos) {
    frame->m[3][0] = pos.x;
    frame->m[3][1] = pos.y;
    frame->m[3][2] = pos.z;
    frame->m[3][3] = 1.0f;
}

inline void ad(sceVif1Packet* pk, u32 reg, u64 value) { sceVif1PkAddGsAD(pk, reg, value); }

}  // namespace efct_sonic_detail
