// The emitter shapes on rings, characters, the camera and the grid, and the
// particle-parts type: the map's ground, the battle grid's cells and the
// characters' nodes and nulls stand in as recorders (wrap.txt).
#pragma once
#include <map>
#include <utility>
#include <vector>

#include "src/game/efct/efct_emitter.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/efct/particle/particle_fixture.h"

namespace shapes {

struct World {
    bool ground = false;        // a floor at groundY under every point
    float groundY = 0.0f;
    int probes = 0, clears = 0;
    zuFVec probeFrom{}, probeReach{};
    std::vector<std::pair<int, int>> cells;   // the grid's (v, h) cells
    // Skeleton nodes and nulls by number: their model-space places; a null's
    // world place is its model place moved by the character's position.
    std::map<int, zuFVec> nodes, nulls;
};
extern World world;

// A character with a model whose nodes and nulls come from `world`.
SubCharacter* Chara();

class ShapeTest : public ptest::EmitterTest {
protected:
    void SetUp() override;
    // One try: the shape's result, the place and velocity into pos and vel.
    int Emit(EfctEmitterWork* ew, zuFVec* pos, zuFVec* vel, float speed = 1.0f, int pType = 1, float time = 0.0f);
};

using ptest::Shape;

}  // namespace shapes
