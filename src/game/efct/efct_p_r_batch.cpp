/*
 * Key lookups, a position transform and low-level packet writing shared by particle renderers. The
 * key functions keep a cursor in the particle, so a search resumes from the key last reached. The
 * packet functions fill one scratchpad packet: it is opened first, then takes state and texture
 * blocks as DMA tags with GS register writes, then a primitive tag followed by its projected
 * vertices.
 */
#include "src/game/efct/efct_p_r_batch.h"

#include <cassert>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_printf.h"
#include "platform/gs/gs_regs.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_emitter.h"
#include "src/game/efct/efct_kernel_common.h"
#include "src/game/efct/efct_test.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex_load.h"
#include "zu/scene/zu_scene.h"

// Clamps the cursor into the array, searches from there on, and interpolates when the key's
// interType is nonzero. With 1024 at time 0 and 2048 at time 10, t = 5 gives 1024 + 1024 * 5 / 10
// = 1536.
int EfctPIntKeyAt(const EfctIntKey* keys, int nums, u8* cursor, float t) {
    const int k0 = *cursor < nums ? *cursor : nums - 1;
    const int n = nums - k0;
    const int j = EfctPKeySegment(keys, k0, n, t);
    *cursor = static_cast<u8>(k0 + j);
    const EfctIntKey& a = keys[k0 + j];
    // The last key has no successor, so it must return before keys[k0 + j + 1] is read.
    if (a.interType == 0 || j == n - 1) return a.i;
    const EfctIntKey& b = keys[k0 + j + 1];
    const float span = b.time - a.time;
    // A zero span holds the key.
    if (!(span > 0.0f)) return a.i;
    return EfctFloatToInt(static_cast<float>(a.i) + static_cast<float>(b.i - a.i) * (t - a.time) / span);
}

// With key times 0, 10 and 20, t = 10 still gives key 0, t = 10.5 key 1 and t = 20 key 2. Beyond
// 20 the search is skipped and the cursor stays where the previous call left it.
const EfctAnimKey* EfctPAnimKeyAdvance(const EfctAnimKey* keys, int nums, EfctParticle* p, float t) {
    if (p->dispNo >= nums) p->dispNo = static_cast<u8>(nums - 1);
    if (t <= keys[nums - 1].time) {
        const int k0 = p->dispNo;
        p->dispNo = static_cast<u8>(k0 + EfctPKeySegment(keys, k0, nums - k0, t));
    }
    return &keys[p->dispNo];
}

zuFVec EfctPLocalToWorld(const zuFVec& s, const zuMat& m) {
    return zuFVec{s.x * m.m[0][0] + s.y * m.m[1][0] + s.z * m.m[2][0] + m.m[3][0],
                  s.x * m.m[0][1] + s.y * m.m[1][1] + s.z * m.m[2][1] + m.m[3][1],
                  s.x * m.m[0][2] + s.y * m.m[1][2] + s.z * m.m[2][2] + m.m[3][2],
                  s.x * m.m[0][3] + s.y * m.m[1][3] + s.z * m.m[2][3] + m.m[3][3]};
}

namespace {

constexpr int LOW_SPAD_PACKET_BYTES = 0x3800;
constexpr int LOW_SPAD_PACKET_BUFFER = 0x8000;
constexpr u32 GS_NOP_REG = 0x7F;
// GIF register list read from the low nibble up: 2 is ST, 1 is RGBAQ, 4 is XYZF2. Vertices must be
// written in that order.
constexpr u64 STQ_RGBA_XYZF2 = 0x412;

// Packed GIF tag with end-of-packet (bit 15) and one register per loop (bit 60); the 0xE put
// beside it selects address-plus-data writes.
u64 ad_tag(u32 nloop) { return nloop | 1ull << 15 | 1ull << 60; }

// A DMA cnt tag with its two VIF words; qwc counts the quadwords after this one, so callers
// reserve qwc + 1.
void put_head(u_int*& at, u32 vif0, u32 qwc) { EfctKernelPutWords(at, 0x10000000u | qwc, 0, vif0, VifCodeDirect(qwc)); }

}  // namespace

bool EfctPLowSpadPacketOpen(sceVif1Packet* pk, const char* who) {
    assert(EfctSpadStackDepth() == 0 && "low scratchpad packet opened over a held scratch block");
    // Repeats the assert's condition for builds without asserts, so the packet never overwrites a
    // held block.
    if (EfctSpadStackDepth() != 0) {
        scePrintf("%s: scratch stack in use, nothing drawn\n", who);
        return false;
    }
    SprPkInit(1, 1, pk, static_cast<u_long128*>(EePtr(EE_SCRATCHPAD)), LOW_SPAD_PACKET_BYTES, nullptr,
              LOW_SPAD_PACKET_BUFFER);
    return true;
}

void EfctPLowSpadStateBlock(sceVif1Packet* pk, u32 vif0, u64 alpha, u64 zbuf) {
    u_int* at = EfctKernelReserve(pk, 5);
    if (!at) return;
    put_head(at, vif0, 4);
    EfctKernelPutU64s(at, ad_tag(3), 0xE);
    EfctKernelPutU64s(at, alpha, GS_ALPHA_1);
    EfctKernelPutU64s(at, EfctControlWorkUpdateTestTag(), GS_TEST_1);
    EfctKernelPutU64s(at, zbuf, GS_ZBUF_1);
}

// The upload goes into the packet ahead of the register block, because its call also yields the
// TEX0 value written there. For an unchanged texture the GS keeps its TEX0, and the ignored write
// keeps the block at three quadwords. *prevTex must start as a value no texture uses, or the first
// upload is skipped.
void EfctPLowSpadTexBlock(sceVif1Packet* pk, u32 vif0, u64 clamp, u32 texID, u32* prevTex) {
    u64 tex0 = 0;
    const bool upload = texID != *prevTex;
    if (upload) {
        tex0 = TexMakeLoadPacketVif1(pk, texID);
        *prevTex = texID;
    }
    u_int* at = EfctKernelReserve(pk, 4);
    if (!at) return;
    put_head(at, vif0, 3);
    EfctKernelPutU64s(at, ad_tag(2), 0xE);
    EfctKernelPutU64s(at, clamp, GS_CLAMP_1);
    EfctKernelPutU64s(at, tex0, upload ? static_cast<u32>(GS_TEX0_1) : GS_NOP_REG);
}

void EfctPLowSpadPutPrimTag(u_int*& at, u32 nloop, u64 prim) {
    // Bit 46 makes the GS take the primitive from bits 47 up, and 3 at bit 60 is the register
    // count. nloop has to stay below 0x8000, where the end-of-packet bit sits.
    EfctKernelPutU64s(at, nloop | 1ull << 15 | 1ull << 46 | prim << 47 | 3ull << 60, STQ_RGBA_XYZF2);
}

bool EfctPViewVertex(u_int*& at, const zuFVec& o, float dx, float dy, float s, float t, u32 rgba) {
    const zuMat24& vs = *zuGetViewScreenMatrix24();
    // The depth is copied into w, so q = 1 / w is the perspective divide for position and texture
    // alike.
    const zuFVec v = {o.x + dx, o.y + dy, o.z, o.z};
    const float q = 1.0f / v.w;
    u32 f[3];
    const float st[3] = {s * q, t * q, q};
    std::memcpy(f, st, sizeof f);
    EfctKernelPutWords(at, f[0], f[1], f[2], 0);
    EfctKernelPutWords(at, rgba & 0xFF, rgba >> 8 & 0xFF, rgba >> 16 & 0xFF, rgba >> 24);
    const float sx = vs.d[1][0] + vs.d[0][0] * v.x * q;
    const float sy = vs.d[1][1] + vs.d[0][1] * v.y * q;
    const float sz = vs.d[1][2] + vs.d[0][2] * q;
    // X and Y are 12.4 fixed point, and packed XYZF2 holds Z from bit 4 up, hence 16 for all
    // three.
    EfctKernelPutWords(at, static_cast<u32>(Vu0Ftoi(sx * 16.0f)), static_cast<u32>(Vu0Ftoi(sy * 16.0f)),
                       static_cast<u32>(Vu0Ftoi(sz * 16.0f)), 0);
    // The vertex is already in the packet by now; a false result only reports it, leaving the
    // caller to act.
    return !EfctKernelOutside24(*EfctClipMat24(), v);
}
