// Particle works built from stored records (tools/lib/particle_builder.h),
// made usable in place in engine-heap copies; the frame tree the emitters
// join; the heap count checked at the end.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_particle.h"
#include "src/sys/s_main.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace ptest {

constexpr float FRAME = 1.0f / 60.0f;

class ParticleTest : public testing::Test {
protected:
    void SetUp() override {
        heap_ = zuMemBlockCount();
        EfctFrameWorkCreate();
        InitRand(7);
    }
    void TearDown() override {
        for (EfctParticleWork* w : works_) EfctParticleWorkDestroy(w);
        for (void* b : blocks_) zuFree(b);
        EfctFrameWorkDestroy();
        EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
    }

    // The bytes in an engine-heap block of their own.
    void* Place(const mk::Bytes& b) {
        void* p = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(p, b.data(), b.size());
        blocks_.push_back(p);
        return p;
    }

    // The usable particle-work record of the description, fixed in place.
    EfctParticleWorkInitData* Record(const mk::ParticleDesc& d, const mk::EmitterDesc& e = mk::SquareEmitterDesc()) {
        void* p = Place(mk::BuildParticleWorkRecord(mk::BuildParticleData(d), mk::BuildEmitterRecord(e)));
        return reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(p, 0));
    }

    // A started work of the description (null when refused).
    EfctParticleWork* Make(const mk::ParticleDesc& d, const mk::EmitterDesc& e = mk::SquareEmitterDesc()) {
        EfctParticleWork* w = EfctParticleWorkCreateFromInitData(Record(d, e));
        if (!w) return nullptr;
        works_.push_back(w);
        return EfctParticleWorkStartAnim(w);
    }

    std::vector<EfctParticleWork*> works_;
    std::vector<void*> blocks_;
    int heap_ = 0;
};

// Emitters alone, each destroyed at the end.
class EmitterTest : public ParticleTest {
protected:
    // An emitter of the description, its record made usable in place.
    EfctEmitterWork* Emitter(const mk::EmitterDesc& e) {
        void* p = Place(mk::BuildEmitterRecord(e));
        EfctEmitterInitData* data = EfctEmitterInitDataUnserialize(static_cast<u32>(sizeof(u32)),
                                                                   static_cast<char*>(p) - sizeof(u32), 0);
        if (!data) return nullptr;
        EfctEmitterWork* ew = EfctEmitterWorkCreate(data);
        emitters_.push_back(ew);
        return ew;
    }
    void TearDown() override {
        for (EfctEmitterWork* ew : emitters_) EfctEmitterWorkDestroy(ew);
        ParticleTest::TearDown();
    }

    std::vector<EfctEmitterWork*> emitters_;
};

// An emitter record of the shape with the given keys.
template <class Key>
mk::EmitterDesc Shape(s16 type, std::vector<Key> keys, u8 birthType = 0, s16 points = 0) {
    mk::EmitterDesc e;
    e.emitterType = type;
    e.keys = mk::KeyBytes(keys);
    e.keyNums = static_cast<s16>(keys.size());
    e.emitterBirthType = birthType;
    e.emitPointNums = points;
    return e;
}

}  // namespace ptest
