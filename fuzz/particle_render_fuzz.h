// What the particle renderer targets share: the input as a binary whose
// record starts at byte 16, made usable in place and as a heap copy against
// the binary's bounds, each driven as a renderer of its type over four
// particles (born, updated and drawn for eight frames, one reborn halfway)
// and destroyed; the heap holds as many blocks as before.
#pragma once
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_camera.h"
#include "zu/sys/zu_memory.h"

constexpr u32 FUZZ_RECORD_OFFSET = 16;

inline void FuzzParticleRenderInit() {
    FuzzStartData();
    FuzzStartDisplay();
    gInitCameraContext();
    EfctControlWorkCreate();
}

inline void FuzzParticleRenderRun(int type, void* record) {
    if (!record) return;
    // A renderer runs only inside its particle work's calls, each in the
    // heap scope the work opens: so here.
    EfctControlWorkHeapOpen("particle renderer");
    const u32 uncharged = zuMemUnchargedCount();
    EfctParticleRenderInitData init{};
    init.type = type;
    init.renderInitData.set(record);
    EfctFrame frame;
    EfctFrameInit(&frame);
    EfctParticleRenderWork rw{};
    constexpr int NUMS = 4;
    EfctParticleRenderWorkInit(&rw, &init, &frame, NUMS);
    EfctParticle p[NUMS];
    std::memset(static_cast<void*>(p), 0, sizeof p);
    for (int i = 0; i < NUMS; i++) {
        p[i].id = static_cast<u16>(i);
        p[i].baseScale = static_cast<u16>(256 * (i + 1));
        p[i].fadeAlpha = 0x80;
        p[i].cRot = static_cast<s16>(100 * i);
        p[i].pos = zuFVec{10.0f * static_cast<float>(i), 0.0f, 300.0f, 1.0f};
        p[i].vel = zuFVec{0.0f, 1.0f, static_cast<float>(i), 0.0f};
        p[i].next = i + 1 < NUMS ? &p[i + 1] : nullptr;
        EfctParticleRenderInitParticle(&rw, &p[i]);
    }
    for (int f = 0; f < 8; f++) {
        if (f == 4) EfctParticleRenderInitParticle(&rw, &p[1]);
        for (int i = 0; i < NUMS; i++) {
            p[i].timer += 1.0f / 30.0f;
            p[i].pos.y += 5.0f;
            EfctParticleRenderUpdateParticle(&rw, &p[i], 1.0f / 30.0f);
        }
        fuzz_sink = fuzz_sink ^ EfctParticleRenderWorkRender(&rw, f & 1 ? nullptr : EfctFrameGetLTM(&frame), p, NUMS);
    }
    EfctParticleRenderWorkDestroy(&rw);
    EfctFrameClear(&frame);
    FuzzExpectCharged(uncharged, "a particle renderer's life");
    EfctControlWorkHeapClose();
}

// unserialize(offset, top, allocFlg) over the input; freeCopy releases a heap copy.
template <class Unserialize, class FreeCopy>
int FuzzParticleRenderOne(const uint8_t* data, size_t size, int type, Unserialize unserialize, FreeCopy freeCopy) {
    if (size < FUZZ_RECORD_OFFSET || size > (1u << 16)) return 0;
    const int heap = zuMemBlockCount();
    void* bin = FuzzCopyIn(data, size);
    EfctBasicUnserializeSetSpan(bin, static_cast<u32>(size));
    char* top = static_cast<char*>(bin);
    if (char* copy = unserialize(FUZZ_RECORD_OFFSET, top, 1)) {
        FuzzParticleRenderRun(type, copy);
        freeCopy(copy);
    }
    FuzzParticleRenderRun(type, unserialize(FUZZ_RECORD_OFFSET, top, 0));
    EfctBasicUnserializeSetSpan(nullptr, 0);
    FuzzFree(bin);
    if (zuMemBlockCount() != heap) __builtin_trap();
    return 0;
}
