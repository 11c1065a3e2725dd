// Particle drawing without the particle pass: every vertex the renderers
// hand it is recorded with the vertex record as it stood; the debug widgets
// record where they were drawn, their effect packets are neither built nor
// sent. A control work
// holds the 2D animation data "fx" (tools/lib/twodo_builder.h) in a DAR
// archive, listed under its full path as the renderers look it up.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_particle.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/twodo_builder.h"
#include "zu/sys/zu_memory.h"

namespace sprite {

// One vertex handed to the particle pass.
struct Vertex {
    PART_W w;          // the vertex record, pos as passed
    int drawType;      // of the last begin
    u_int texture;     // bound last
    bool kicked;       // by the packet kick (point renderer), else a vertex call
};

struct PassRecord {
    std::vector<Vertex> vertices;
    int drawType = -1;
    u_int texture = 0;
    int begins = 0, ends = 0;
    int zMask = -1;
    const zuMat* lwm = nullptr;
    bool lwmSet = false;
    // Debug widgets: the particle positions they were drawn at, and the
    // effect packets opened for them.
    std::vector<const zuFVec*> arrows, circles;
    int packets = 0;
    // Records handed to the renderer's kill, by render type.
    std::vector<std::pair<int, const EfctParticle*>> kills;
};
PassRecord& Pass();

constexpr u32 FX_ENTRY = 9400;

class SpriteTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Lists the .2do bytes as the animation "fx" (entry FX_ENTRY).
    void AddAnim(const mk::Bytes& twoDo);
    // A heap block holding the bytes, freed at the end.
    void* Place(const mk::Bytes& b);
    // A particle work of the sample description drawing through the stored
    // renderer record (type, then the renderer's record).
    EfctParticleWork* MakeWork(int type, const mk::Bytes& renderer);
    // n particles at rest, alive and in the render list, in the work's table.
    EfctParticle* Particles(EfctParticleWork* w, int n);

    std::vector<EfctParticleWork*> works_;
    std::vector<void*> blocks_;
    void* archive_ = nullptr;
    int heap_ = 0;
};

// Stored renderer records.
mk::Bytes PointRecord(const std::vector<EfctRGBAKey>& colors, int particleMode, int blurRate, const char* tex);
struct AnimRecordDesc {
    u16 flg = 0;
    u8 normType = 0, blurNums = 0;
    u16 blurRate = 512;
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 255, 255, 255, 255}};
    std::vector<EfctAnimKey> anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    std::vector<EfctIntKey> scales = {{0, 0.0f, 1024}};
    const char* tex = "fx";
};
mk::Bytes AnimRecord(const AnimRecordDesc& d);

}  // namespace sprite
