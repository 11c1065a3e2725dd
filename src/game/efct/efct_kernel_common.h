// What the particle packet kernels share: the guard band and its test, the
// saturating vertex packer, table angles, the vector rules (zero normalises
// to zero), the run of guard results that decides which vertices kick, the
// transforms a batch kernel reads, and the scratch block a kernel works in.
#pragma once
#include <bit>
#include <cmath>
#include <cstring>

#include "platform/gs/gs_values.h"
#include "src/game/efct/efct_basic_render.h"
#include "zu/scene/zu_scene.h"
#include "zu/zu_vector.h"

// The guard band widens the view volume across the screen by 1/0.3: the
// factor is the single 0.29999998 (0x3E999999), one unit below 0.3f, for the
// kernels and the effect clip transforms alike.
inline constexpr float EFCT_GUARD_FACTOR = std::bit_cast<float>(0x3E999999u);
// Radians to table units (4096 a turn): 651.8986 (0x4422F983).
inline constexpr float EFCT_RAD_TO_TABLE = std::bit_cast<float>(0x4422F983u);

// g = the view-clip matrix vc with only its depth terms and its x and y
// scales, the latter times the guard factor.
void EfctKernelGuardMatrix(zuMat* g, const zuMat* vc);
// Whether the view-space point p (w taken as 1), transformed by m, has x, y
// or z beyond its |w|.
bool EfctKernelOutside(const zuMat* m, const zuFVec* p);

// The table index of an angle: rad x 651.8986 cut toward zero (saturating),
// its low 12 bits.
int EfctKernelTableAngle(float rad);

// Float to integer cut toward zero, saturating at the range; NaN gives 0.
int EfctKernelFtoiSlow(float f);
unsigned EfctKernelFtouSlow(float f);
inline int EfctKernelFtoi(float f) {
    if (f > -2147483648.0f && f < 2147483648.0f) return static_cast<int>(f);
    return EfctKernelFtoiSlow(f);
}
inline unsigned EfctKernelFtou(float f) {
    if (f > -1.0f && f < 4294967296.0f) return static_cast<unsigned>(f);
    return EfctKernelFtouSlow(f);
}

// A projected vertex: X, Y in 12.4 fixed point, Z, and Q = 1/w.
struct EfctKernelVertex {
    int x, y;
    unsigned z;
    float q;
};
// p (view space, w taken as 1) through zu_gte.
inline EfctKernelVertex EfctKernelProject(const zuFVec& p) {
    const zuMat& g = zu_gte;
    const float x = p.x * g.m[0][0] + p.y * g.m[1][0] + p.z * g.m[2][0] + g.m[3][0];
    const float y = p.x * g.m[0][1] + p.y * g.m[1][1] + p.z * g.m[2][1] + g.m[3][1];
    const float z = p.x * g.m[0][2] + p.y * g.m[1][2] + p.z * g.m[2][2] + g.m[3][2];
    const float w = p.x * g.m[0][3] + p.y * g.m[1][3] + p.z * g.m[2][3] + g.m[3][3];
    const float q = 1.0f / w;
    return EfctKernelVertex{EfctKernelFtoi(x * q * 16.0f), EfctKernelFtoi(y * q * 16.0f), EfctKernelFtou(z * q), q};
}
// Its XYZ2/XYZ3 value: X and Y kept to their 16 bits, never spilling.
inline u64 EfctKernelXyz(const EfctKernelVertex& v) { return GsXyzValue(v.x, v.y, v.z); }

// EfctKernelFtoi(f) & 0xFFFF (an XYZ's X or Y) and EfctKernelFtou(f) written
// as selects, so that a loop over plain arrays of them is worked several at
// a time.
inline u32 EfctKernelXyWord(float f) {
    const bool inRange = (f > -2147483648.0f) & (f < 2147483648.0f);
    const u32 cut = static_cast<u32>(static_cast<int>(inRange ? f : 0.0f)) & 0xFFFFu;
    return f >= 2147483648.0f ? 0xFFFFu : cut;
}
inline u32 EfctKernelZWord(float f) {
    const bool low = (f > -1.0f) & (f < 2147483648.0f);
    const bool high = (f >= 2147483648.0f) & (f < 4294967296.0f);
    const u32 lowCut = static_cast<u32>(static_cast<int>(low ? f : 0.0f));
    const u32 highCut = static_cast<u32>(static_cast<int>(high ? f - 2147483648.0f : 0.0f)) + 0x80000000u;
    return f >= 4294967296.0f ? 0xFFFFFFFFu : high ? highCut : lowCut;
}

// Vector rules of the kernels: normalising sets w to 0 and leaves a zero
// vector zero; the cross product's w is 0.
zuFVec EfctKernelNormalize(const zuFVec& v);
zuFVec EfctKernelCross(const zuFVec& a, const zuFVec& b);
// p + a x u + b x v on x, y, z, w 1.
zuFVec EfctKernelAxesPoint(const zuFVec& p, const zuFVec& u, float a, const zuFVec& v, float b);

// The guard results of the last vertices of a run, newest in bit 0. A
// preset of all ones makes the first vertices of a run fail.
struct EfctClipHistory {
    u32 bits;
    void Reset(u32 preset = 0) { bits = preset; }
    void Push(bool outside) { bits = (bits << 1 | (outside ? 1u : 0u)) & 0xFFFFFFu; }
    // Whether any of the last n results failed.
    bool AnyOut(int n) const { return (bits & ((1u << n) - 1u)) != 0; }
};

// The transforms a batch kernel reads, loaded by its caller once per batch:
// world-view, the compact view-screen and the compact clip transforms.
struct EfctVuBatch {
    zuMat wv;
    zuMat24 vs24;
    zuMat24 c24;
};
void EfctVuLoadBatch(const zuMat* wv, const zuMat24* vs24, const zuMat24* c24);
// The batch loaded in this render pass; null when none was.
const EfctVuBatch* EfctVuBatchCurrent();
// Whether a view-space point (w taken as its z) leaves the compact clip
// transform's volume.
// Inline: the batch kernels test every vertex.
inline bool EfctKernelOutside24(const zuMat24& c24, const zuFVec& v) {
    const float cx = c24.d[0][0] * v.x + c24.d[1][0], cy = c24.d[0][1] * v.y + c24.d[1][1];
    const float cz = c24.d[0][2] * v.z + c24.d[1][2];
    const float w = std::fabs(c24.d[0][3] * v.z + c24.d[1][3]);
    // Written so that a NaN coordinate counts as outside.
    return !(cx <= w && cx >= -w && cy <= w && cy >= -w && cz <= w && cz >= -w);
}

// Whole DMA blocks written straight at a packet's cursor. The cursor, when
// qwc quadwords fit before a bounded packet's end; null, and the packet
// marked, when they do not. Reserve also moves the cursor past them.
u_int* EfctKernelRoom(sceVif1Packet* pk, int qwc);
u_int* EfctKernelReserve(sceVif1Packet* pk, int qwc);
inline void EfctKernelPutWords(u_int*& at, u32 a, u32 b, u32 c, u32 d) {
    at[0] = a;
    at[1] = b;
    at[2] = c;
    at[3] = d;
    at += 4;
}
// One 16-byte store: word stores through `at` could alias the cursor's own
// home and make it reload after every word.
inline void EfctKernelPutU64s(u_int*& at, u64 lo, u64 hi) {
    const u64 qw[2] = {lo, hi};
    std::memcpy(at, qw, sizeof qw);
    at += 4;
}
// The head of a cnt block of qwc quadwords sent through VIF DIRECT.
inline void EfctKernelPutDirectTag(u_int*& at, u32 qwc) {
    EfctKernelPutWords(at, 0x10000000u | qwc, 0, VIF_CODE_NOP, VifCodeDirect(qwc));
}

// The kernel's scratch block on the effect stack; null when the stack is
// full, reported once for all kernels, and the kernel then draws nothing.
void* EfctKernelPushSPad(int size, const char* kernel);

// A block of its own: a new DMA CNT tag, a DIRECT code and the GIF tag
// given; closing fills in the GIF tag's and the DIRECT code's counts.
void EfctKernelOpenDirectTag(sceVif1Packet* pk, u_long128 giftag);
void EfctKernelCloseDirectTag(sceVif1Packet* pk);

void EfctKernelInit();
void EfctKernelQuit();
