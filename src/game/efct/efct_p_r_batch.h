// What the batching particle renderers share: the forward key searches over
// a particle's key cursors, the local-to-world move of a position, the
// scratch blocks of one render popped together, and the low scratchpad
// packet of the streak and fog renderers.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_control.h"
#include "zu/sys/zu_memory.h"
#include "zu/zu_vector.h"

// The segment j from key k0 among n keys for time t: the last key once its
// time is reached, an inner key applying only after its exact time.
template <class Key>
int EfctPKeySegment(const Key* keys, int k0, int n, float t) {
    if (n <= 1) return 0;
    if (keys[k0 + n - 1].time <= t) return n - 1;
    for (int j = 0; j <= n - 2; j++)
        if (t <= keys[k0 + j + 1].time) return j;
    return n - 1;
}

// The scale of integer keys at t (1/1024 units) from the cursor on, the
// cursor moved forward; nums must be at least 1.
int EfctPIntKeyAt(const EfctIntKey* keys, int nums, u8* cursor, float t);

// Moves the particle's animation-key cursor (dispNo) forward to time t while
// t is within the keys; returns the key then current. nums at least 1.
const EfctAnimKey* EfctPAnimKeyAdvance(const EfctAnimKey* keys, int nums, EfctParticle* p, float t);

// (s.xyz, 1) x m, all four components kept.
zuFVec EfctPLocalToWorld(const zuFVec& s, const zuMat& m);

// The scratch blocks of one render: every block pushed through it is popped
// when it goes. A block the stack cannot give comes back null.
class EfctPSpadBlocks {
public:
    EfctPSpadBlocks() = default;
    EfctPSpadBlocks(const EfctPSpadBlocks&) = delete;
    EfctPSpadBlocks& operator=(const EfctPSpadBlocks&) = delete;
    ~EfctPSpadBlocks() {
        while (pushed_-- > 0) EfctPopSPad();
    }
    template <class T>
    T* Push(int count) {
        void* p = EfctPushSPad(count * static_cast<int>(sizeof(T)));
        if (p)
            pushed_++;
        else
            failed_ = true;
        return static_cast<T*>(p);
    }
    bool Failed() const { return failed_; }

private:
    int pushed_ = 0;
    bool failed_ = false;
};

// The streak and fog renderers write one particle at a time straight into a
// scratchpad packet over the scratchpad's low 0x3800 bytes, where the
// scratch stack lives: it opens only while no stack block is held (test
// builds assert it); false, reported for `who`, otherwise.
bool EfctPLowSpadPacketOpen(sceVif1Packet* pk, const char* who);
// The render state: ALPHA_1, TEST_1 and ZBUF_1 in a cnt block whose first
// VIF word is vif0.
void EfctPLowSpadStateBlock(sceVif1Packet* pk, u32 vif0, u64 alpha, u64 zbuf);
// Texture texID's upload when it differs from *prevTex (then set to texID),
// then CLAMP_1 and TEX0_1 after an upload or else a write to 0x7F, which the
// GS ignores.
void EfctPLowSpadTexBlock(sceVif1Packet* pk, u32 vif0, u64 clamp, u32 texID, u32* prevTex);
// The GIF tag of nloop vertices of ST, RGBAQ, XYZF2 opening primitive prim.
void EfctPLowSpadPutPrimTag(u_int*& at, u32 nloop, u64 prim);
// One vertex at view offset (dx, dy) from the view-space origin o (w its
// depth), projected: ST as s·Q, t·Q, Q, RGBAQ, XYZF2. False when outside the
// clip volume.
bool EfctPViewVertex(u_int*& at, const zuFVec& o, float dx, float dy, float s, float t, u32 rgba);

// The destroy operation of a renderer whose work embeds its 2D object as
// `efctCtrl2D`: the render function and the work taken from the render
// work, the object's references given back, the work freed. Returns the
// work (freed), or null when there was none.
template <class Work>
void* EfctPRenderWorkDestroy2D(EfctParticleRenderWork* renderWork) {
    Work* work = EfctPRenderWorkDetach<Work>(renderWork);
    if (work) {
        EfctCtral2DObjClear(&work->efctCtrl2D);
        EfctControlWorkFree(work);
    }
    return work;
}
