// Shared by the map sound, emitter and effect tests: recorders for the
// effect runtime, the event groups, the camera and the diagnostic output,
// and effect instances the recorded creation hands out.
#pragma once
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_particle_parts.h"
#include "tests/src/game/mapenv/env_fixture.h"
#include "zu/zu_vector.h"

namespace fxtest {

// An instance with a particle-parts child of `num_max` particles under a
// plain child, placed at `pos`.
struct Instance {
    EfctHeader root;
    struct Parts {   // laid out as EfctParticleParts
        EfctHeader head;
        EfctParticleWork* particleWork;
    } parts;
    EfctParticleWork work;
    EfctHeader plain;
    EfctParticleData data;
    zuFVec pos;
};

struct Record {
    std::map<int, Instance> instances;       // by edhid: what creation returns
    std::vector<int> attached, detached;     // edhids
    std::vector<EfctHeader*> started, stopped, destroyed;
    std::vector<float> transparency;         // start, end, force per call
    int ambient_inits = 0, light_inits = 0;
    int groups = 0;                          // map event groups
    std::map<int, int> group_flags;
    zuFVec camera = {0, 0, 0, 1};
    std::vector<std::string> printed;
    std::vector<int> no_create;              // edhids whose instance cannot be made
    std::map<EfctHeader*, zuFVec> placed;    // local positions set
    float past = -1.0f;                      // how far scroll 0 passed its frame
};
extern Record rec;

// A loaded effect for `edhid` whose instance stands at pos.
void Loaded(int edhid, zuFVec pos = {0, 0, 0, 1}, int particles = 10);

}  // namespace fxtest
