/*
 * Gives the particle kernels their guard test, number conversions, vector arithmetic, packet space
 * and scratch memory. The arithmetic keeps no state; the loaded batch, its frame stamp and the
 * report flag share one static record that EfctKernelInit clears. A caller loads the batch before
 * the kernels ask for it, and again once the effect frame count has moved on.
 */
#include "src/game/efct/efct_kernel_common.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_spad.h"

namespace {

struct KernelWork {
    EfctVuBatch batch;
    u32 batchCount;   // the effect frame count when the batch was loaded
    // Needed beside the count: after a clear batchCount is 0, which could equal a real frame count
    // although nothing was loaded.
    bool batchLoaded;
    bool spadReported;
};

KernelWork kernelWork;

}  // namespace

void EfctKernelInit() { std::memset(static_cast<void*>(&kernelWork), 0, sizeof(kernelWork)); }
void EfctKernelQuit() { EfctKernelInit(); }

// m[3][3] stays 0, so w comes from z alone. With an x scale of 2, x = 5 and |w| = 4, plain
// clipping gives 10, outside; the guard gives about 3, inside.
void EfctKernelGuardMatrix(zuMat* g, const zuMat* vc) {
    std::memset(static_cast<void*>(g), 0, sizeof(*g));
    g->m[0][0] = EFCT_GUARD_FACTOR * vc->m[0][0];
    g->m[1][1] = EFCT_GUARD_FACTOR * vc->m[1][1];
    g->m[2][2] = vc->m[2][2];
    g->m[2][3] = vc->m[2][3];
    g->m[3][2] = vc->m[3][2];
}

bool EfctKernelOutside(const zuMat* m, const zuFVec* p) {
    const float x = p->x, y = p->y, z = p->z;
    const float cx = x * m->m[0][0] + y * m->m[1][0] + z * m->m[2][0] + m->m[3][0];
    const float cy = x * m->m[0][1] + y * m->m[1][1] + z * m->m[2][1] + m->m[3][1];
    const float cz = x * m->m[0][2] + y * m->m[1][2] + z * m->m[2][2] + m->m[3][2];
    const float w = std::fabs(x * m->m[0][3] + y * m->m[1][3] + z * m->m[2][3] + m->m[3][3]);
    // Written so that a NaN coordinate counts as outside.
    return !(cx <= w && cx >= -w && cy <= w && cy >= -w && cz <= w && cz >= -w);
}

// Reached from EfctKernelFtoi for values outside its open range. Exactly -2147483648.0 also lands
// here and still gets its own value.
int EfctKernelFtoiSlow(float f) {
    if (std::isnan(f)) return 0;
    return f > 0.0f ? 2147483647 : -2147483647 - 1;
}

unsigned EfctKernelFtouSlow(float f) {
    if (std::isnan(f) || f <= 0.0f) return 0;
    return 4294967295u;
}

// The mask also wraps negative angles: -1 rad gives -651, which becomes 3445.
int EfctKernelTableAngle(float rad) { return EfctKernelFtoi(rad * EFCT_RAD_TO_TABLE) & 4095; }

zuFVec EfctKernelNormalize(const zuFVec& v) {
    const float l2 = v.x * v.x + v.y * v.y + v.z * v.z;
    // The negated test sends NaN lengths to the zero vector too, as well as squares that underflow
    // to 0.
    if (!(l2 > 0.0f)) return zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
    const float r = 1.0f / std::sqrt(l2);
    return zuFVec{v.x * r, v.y * r, v.z * r, 0.0f};
}

zuFVec EfctKernelCross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

zuFVec EfctKernelAxesPoint(const zuFVec& p, const zuFVec& u, float a, const zuFVec& v, float b) {
    return zuFVec{p.x + u.x * a + v.x * b, p.y + u.y * a + v.y * b, p.z + u.z * a + v.z * b, 1.0f};
}

void EfctVuLoadBatch(const zuMat* wv, const zuMat24* vs24, const zuMat24* c24) {
    kernelWork.batch.wv = *wv;
    kernelWork.batch.vs24 = *vs24;
    kernelWork.batch.c24 = *c24;
    kernelWork.batchCount = EfctControlWorkGetCount();
    kernelWork.batchLoaded = true;
}

const EfctVuBatch* EfctVuBatchCurrent() {
    // A batch from an earlier frame count reads as absent, though its data is still stored.
    if (!kernelWork.batchLoaded || kernelWork.batchCount != EfctControlWorkGetCount()) return nullptr;
    return &kernelWork.batch;
}

u_int* EfctKernelRoom(sceVif1Packet* pk, int qwc) {
    // Without pEnd the packet is unbounded and is not checked. Once overflow is set, even a
    // smaller request fails, so nothing lands after a gap. The cursor counts words: 12 left hold 3
    // quadwords, not 4.
    if (pk->pEnd && (pk->overflow || pk->pEnd - pk->pCurrent < qwc * 4)) {
        pk->overflow = 1;
        return nullptr;
    }
    return pk->pCurrent;
}

u_int* EfctKernelReserve(sceVif1Packet* pk, int qwc) {
    u_int* at = EfctKernelRoom(pk, qwc);
    if (at) pk->pCurrent += qwc * 4;
    return at;
}

void* EfctKernelPushSPad(int size, const char* kernel) {
    void* block = EfctPushSPad(size);
    if (!block && !kernelWork.spadReported) {
        kernelWork.spadReported = true;
        scePrintf("%s: no room on the effect scratch stack, nothing drawn\n", kernel);
    }
    return block;
}

void EfctKernelOpenDirectTag(sceVif1Packet* pk, u_long128 giftag) {
    sceVif1PkCnt(pk, 0);
    sceVif1PkOpenDirectCode(pk, 0);
    sceVif1PkOpenGifTag(pk, giftag);
}

// Closes in the reverse of the opening order, since the GIF tag lies inside the DIRECT code.
void EfctKernelCloseDirectTag(sceVif1Packet* pk) {
    sceVif1PkCloseGifTag(pk);
    sceVif1PkCloseDirectCode(pk);
}
