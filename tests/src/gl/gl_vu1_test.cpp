// The vector-unit switch: vertices go to the resident VU1 program, which
// draws nothing.
#include "platform/vif/vu_program.h"
#include "platform/vif/vu_reset.h"
#include "src/gl/gl4zu_vu1.h"
#include "src/sys/s_mpg_control.h"
#include "tests/src/gl/gl_fixture.h"

namespace {

using GlVu1 = GlTest;

void Triangle() {
    glBegin(GL_TRIANGLES);
    glVertex3f(0, 0, 0);
    glVertex3f(0.5f, 0, 0);
    glVertex3f(0, 0.5f, 0);
    glEnd();
}

TEST_F(GlVu1, TheSwitchLoadsTheProgramOnceAndDrawsNothing) {
    sceDevVu1Reset();
    // The recorded program code must differ from GL_MPG1_CODE here, so that the first batch has a
    // reason to load the program.
    SetCurrentMpg1Code(0);   // another program is resident
    ClipSpace();
    glTranslatef(0.25f, 0, 0);
    alignas(16) const float diffuse[4] = {0.5f, 0.25f, 1, 1};
    glMaterialfv(GL_FRONT, GL_DIFFUSE, diffuse);
    const zuFVector lpos{1, 2, 300, 1}, lcol{1, 1, 1, 0}, at{0, 0, 300, 1};
    // The light is about 2.2 units from the position queried below, (1, 2, 300) against (0, 0,
    // 300), so it is picked as the one extra light before the context is uploaded.
    LightSetPoint(3, &lpos, &lcol, 10, 1000);
    LightUpdateInfoByScene();
    LightUpdateInfoByPos(&at, 50);
    ASSERT_EQ(LightNValidExtras(), 1);
    glEnable(GL_VU1_PS2);
    Triangle();
    EXPECT_TRUE(Prims().empty());
    EXPECT_EQ(GetCurrentMpg1Code(), GL_MPG1_CODE);
    EXPECT_EQ(VuProgramAt(1, 0), static_cast<int>(GL_MPG1_CODE));
    VuUnit* vu = VuUnitOf(1);
    // Taken after the first batch, so the comparison after the list replay catches any further
    // start of the program.
    const uint32_t runs = vu->runs;
    EXPECT_GE(runs, 1u) << "the context upload starts the program";

    // The context block in VU1 data memory.
    const auto* ctx = reinterpret_cast<const Vu1Context*>(vu->data);
    EXPECT_FLOAT_EQ(ctx->mat_world_clip[3][0], 0.25f);
    EXPECT_FLOAT_EQ(ctx->mat_world_view[3][0], 0.25f);
    EXPECT_FLOAT_EQ(ctx->material_color[1], 0.25f);
    EXPECT_FLOAT_EQ(ctx->texmat_base[2][2], 1.0f);
    EXPECT_EQ(ctx->extra_light_num[0], 1);
    float pos[4];
    std::memcpy(pos, &ctx->extra_light_position, 16);
    EXPECT_FLOAT_EQ(pos[2], LightNthValidExtra(0)->vpos.z);
    int kind;
    // The fourth word of the position holds the light kind as an integer, so its bits are copied
    // out instead of being read as a float.
    std::memcpy(&kind, reinterpret_cast<const char*>(&ctx->extra_light_position) + 12, 4);
    EXPECT_EQ(kind, LIGHT_POINT);

    // Resident now: later batches and list replays upload nothing more.
    GLuint list = glGenLists(1);
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < 300; i++) glVertex3f(i / 400.0f, 0, 0);
    glEnd();
    glEndList();
    glCallList(list);
    EXPECT_TRUE(Prims().empty());
    EXPECT_EQ(vu->runs, runs);

    // The same triangle now gives one primitive, which shows that the switch, not clipping, kept
    // the earlier lists empty.
    glDisable(GL_VU1_PS2);
    Triangle();
    EXPECT_EQ(Prims().size(), 1u);
}

}  // namespace
