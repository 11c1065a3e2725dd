// Force fields on particle works and on hand-made batches of particles, with
// the camera, the auto-alpha mode and the map hits under the test's control
// (view space = world space unless a test moves the camera).
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_particle.h"
#include "tests/src/game/efct/particle/particle_fixture.h"
#include "tools/lib/particle_builder.h"
#include "zu/scene/zu_scene.h"

namespace ftest {

struct CameraRec {
    zuMat now, r;            // world -> view, view -> world
    zuFVec pos, look;
    int autoAlpha = 0;
    bool ground = false;     // the map has ground under every probe
    float groundY = 0.0f;
    int probes = 0;
};
extern CameraRec cam;

class ForceTest : public ptest::ParticleTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The stored record made usable in place.
    EfctForceFieldInitData* Record(const mk::ForceDesc& d);
    // A force field of the record, destroyed at the end.
    EfctForceField* Force(const mk::ForceDesc& d);
    // A started work whose force-field table names the forces.
    EfctParticleWork* MakeWith(const mk::ParticleDesc& d, const std::vector<mk::ForceDesc>& forces);

    std::vector<EfctForceField*> ffs_;
    zuScene scene_{};
    zuScene* savedScene_ = nullptr;
};

// A live, forced particle (flag 0x17) unless told otherwise.
EfctParticle P(zuFVec pos, zuFVec vel = {0, 0, 0, 0}, float m = 1.0f, u8 flag = 0x17, float dt = ptest::FRAME);
// The force's particle function on the records as one batch.
void Act(EfctForceField* ff, std::vector<EfctParticle>& ps, float t = 0.0f, float dt = ptest::FRAME,
         EfctParticleWork* work = nullptr, zuMat* inv = nullptr);

}  // namespace ftest
