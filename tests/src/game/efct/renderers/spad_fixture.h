// The streak and fog renderers draw into a scratchpad packet over the low
// scratchpad; these tests send it and read the GS record. Their 2D
// animation and texture uploads are recording fakes; the camera is fixed so
// that world points are view points.
#pragma once
#include <gtest/gtest.h>

#include <vector>

#include "platform/gs/gs_regs.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

namespace spad {

// What the fake 2D animation answers for every object: texture 10 + object.
struct Fake2D {
    int objNums = 3;
    zuFVec st = {0.0f, 0.0f, 1.0f, 1.0f};
    zuFVec diff = {-2.0f, -2.0f, 4.0f, 4.0f};
    zuSVec crop = {0, 0, 63, 63};
    int inside = 1;                       // 0: the animation is past its end
    u32 color = 0x80402010u;              // the colour track's colour (alpha 0x80)
    std::vector<int> colorObjs;           // objects whose colour track was read
    std::vector<u32> uploads;             // textures uploaded, in order
};
Fake2D& Fake();

}  // namespace spad

class SpadRenderTest : public DrawTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Sends the particles of the list from `first` through the render work
    // and leaves what the GS took in its record.
    static void Draw(EfctParticleRenderWork* rw, EfctParticle* first, zuMat* lMat = nullptr);
    // n particles linked into a list at view depth z, opaque, size 1.0.
    void MakeList(int n, float z);
    static int Prims() { return static_cast<int>(GsRecordCurrent().prims.size()); }
    // A vertex's screen position relative to the screen centre, in pixels.
    static float ScreenX(const GsVertex& v);
    static float ScreenY(const GsVertex& v);

    std::vector<EfctParticle> parts_;
    int heap_ = 0;
};
