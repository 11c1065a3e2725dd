// A renderer made from one hand-built record: the record (its stored form
// `d` first, its key arrays after it) lives in a zeroed engine-heap block so
// that the stored 32-bit references reach them. Each test must leave the
// effect stack empty and the engine heap as it found it.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_spad.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/sys/zu_memory.h"

template <class Record>
class RecordRenderTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        heap_ = zuMemBlockCount();
        EfctSpadStackInit();
        rec_ = static_cast<Record*>(zuMalloc(sizeof(Record)));
        std::memset(static_cast<void*>(rec_), 0, sizeof *rec_);
    }
    void TearDown() override {
        EfctParticleRenderWorkDestroy(&rw_);
        zuFree(rec_);
        EXPECT_EQ(EfctSpadStackDepth(), 0);
        EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
        DrawTest::TearDown();
    }
    void Create(int slots) {
        init_.renderInitData.set(&rec_->d);
        EfctParticleRenderWorkInit(&rw_, &init_, nullptr, slots);
    }
    // n particles of scale 1 at (1, 2, 3) in one list, each then given its
    // own fields by set(p, i), sent through the render work.
    template <class Set>
    void RenderList(int n, zuMat* lMat, Set set) {
        particles_.assign(static_cast<size_t>(n), EfctParticle{});
        for (int i = 0; i < n; i++) {
            EfctParticle& p = particles_[static_cast<size_t>(i)];
            p.baseScale = 1024;
            p.pos = zuFVec{1.0f, 2.0f, 3.0f, 1.0f};
            p.next = i + 1 < n ? &particles_[static_cast<size_t>(i + 1)] : nullptr;
            set(p, i);
        }
        EfctParticleRenderWorkRender(&rw_, lMat, n ? particles_.data() : nullptr, n);
    }

    Record* rec_ = nullptr;
    EfctParticleRenderInitData init_{};
    EfctParticleRenderWork rw_{};
    std::vector<EfctParticle> particles_;
    int heap_ = 0;
};
