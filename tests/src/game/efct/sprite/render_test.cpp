// Particle drawing: the render dispatch with its hooks and checks, the point
// renderer, the 2D-animation sprite renderer in its forms, and the sprite
// orientation makers.
#include <cmath>
#include <string>

#include "src/game/efct/efct_p_r_anim.h"
#include "src/game/efct/efct_p_r_point.h"
#include "src/game/efct/efct_p_r_thunder.h"
#include "tests/src/game/efct/sprite/sprite_fixture.h"
#include "zu/scene/zu_scene.h"

namespace sprite {
namespace {

using Dispatch = SpriteTest;
using PointRender = SpriteTest;

// The hooks are plain function pointers and cannot capture anything, so they share this list. It
// lives on between tests, and a test has to clear it before use.
std::vector<std::string>& Calls() {
    static std::vector<std::string> c;
    return c;
}
void Pre(EfctParticleRenderWork*) { Calls().push_back("pre"); }
void Post(EfctParticleRenderWork*) { Calls().push_back("post"); }
int Draw(void*, zuMat*, EfctParticle*, int) {
    Calls().push_back("draw");
    // A value other than 0, so that a test can see the dispatch hand back the result of the draw.
    return 7;
}

TEST_F(Dispatch, RenderTypesAreCheckedAtLoad) {
    // One below the range, the first value above it and one far beyond. Type 17 is still accepted
    // in the loop below.
    for (int type : {-1, 18, 1000}) {
        EfctParticleWork* w = MakeWork(type, {});
        ASSERT_NE(w, nullptr) << "the particles still run";
        EXPECT_EQ(w->renderWork.initData, nullptr) << type;
    }
    // Types without renderer: the work lives, moves and draws nothing.
    for (int type : {11, 17}) {
        EfctParticleWork* w = MakeWork(type, {});
        ASSERT_NE(w->renderWork.initData, nullptr);
        EXPECT_EQ(w->renderWork.initData->type, type);
        EXPECT_EQ(w->renderWork.renderWork, nullptr);
        EXPECT_EQ(w->renderWork.renderFunc, nullptr);
        // Ten frames are run to show that emission and movement do not depend on a renderer being
        // present.
        EfctParticleWorkStartAnim(w);
        for (int i = 0; i < 10; i++) EfctParticleWorkUpdate(w, 1.0f / 60.0f);
        EXPECT_GT(w->particleNum, 0);
        // Particles are alive, yet with no render function the dispatch reports 0 drawn.
        EXPECT_EQ(EfctParticleRenderWorkRender(&w->renderWork, nullptr, w->renderTop, 64), 0);
    }
    // A point renderer whose own record is missing is refused with it.
    EXPECT_EQ(MakeWork(EFCT_P_POINT, {})->renderWork.initData, nullptr);
}

TEST_F(Dispatch, HooksRunAroundTheDrawWithOrWithoutARenderFunction) {
    // Zeroed, so there is neither init data nor a render function; the hooks must not rely on
    // either.
    EfctParticleRenderWork rw{};
    rw.preRenderFunc = Pre;
    rw.postRenderFunc = Post;
    Calls().clear();
    EXPECT_EQ(EfctParticleRenderWorkRender(&rw, nullptr, nullptr, 0), 0);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pre", "post"}));
    rw.renderFunc = Draw;
    Calls().clear();
    EXPECT_EQ(EfctParticleRenderWorkRender(&rw, nullptr, nullptr, 0), 7);
    EXPECT_EQ(Calls(), (std::vector<std::string>{"pre", "draw", "post"}));
}

TEST_F(Dispatch, StartSlotsAndTargetFrames) {
    EfctParticleWork* w = MakeWork(EFCT_P_POINT, PointRecord({{0, 0.0f, 255, 255, 255, 255}}, 0, 0, nullptr));
    ASSERT_NE(w->renderWork.renderFunc, nullptr);
    EfctParticle* p = Particles(w, 1);
    // A value that differs from the default, so a start function resetting the display index would
    // show up in the byte comparison below.
    p->dispNo = 3;
    const EfctParticle before = *p;
    EfctParticleRenderInitParticle(&w->renderWork, p);
    EXPECT_EQ(std::memcmp(&before, p, sizeof before), 0) << "no start slot: the newborn is left alone";
    EXPECT_EQ(EfctParticleRenderWorkGetTargetFrame(&w->renderWork), nullptr);
    EXPECT_EQ(EfctParticleRenderWorkSetFakeTex(&w->renderWork, 0, 5), 0) << "no fake-texture slot";

    // Type 14's target is its work's frame; any other type has none.
    EfctParticleRenderInitData init{EFCT_P_THUNDER, {}};
    EfctPThunderWork thunder{};
    EfctParticleRenderWork rw{};
    rw.initData = &init;
    rw.renderWork = &thunder;
    EXPECT_EQ(EfctParticleRenderWorkGetTargetFrame(&rw), &thunder.target);
    // The render work pointer stays as it was and only the type changes, which shows that the type
    // decides the answer.
    init.type = EFCT_P_OSTRALE;
    EXPECT_EQ(EfctParticleRenderWorkGetTargetFrame(&rw), nullptr);
}

TEST_F(Dispatch, KillAllReachesEveryRecordOfAModelWork) {
    const mk::Bytes render = mk::BuildModelRenderRecord(mk::ModelRenderDesc{});
    // The first 8 bytes of the built record are left out, as MakeWork is given the type separately
    // and takes only what follows.
    EfctParticleWork* w = MakeWork(EFCT_P_MODEL, mk::Bytes(render.begin() + 8, render.end()));
    ASSERT_NE(w->renderWork.initData, nullptr);
    Particles(w, 3);   // three alive, the rest dead
    // Anything noted while the work was being made is dropped, leaving the kills of the next call
    // alone.
    Pass().kills.clear();
    EfctParticleWorkKillAll(w);
    // The kill has to reach the whole table and not just the three live particles, so the expected
    // number is the capacity.
    const int n = w->particleData->pNumMax;
    // Has to be an ASSERT, because the loop below indexes the list up to n.
    ASSERT_EQ(static_cast<int>(Pass().kills.size()), n);
    for (int i = 0; i < n; i++) {
        EXPECT_EQ(Pass().kills[i].first, EFCT_P_MODEL);
        EXPECT_EQ(Pass().kills[i].second, &w->particleTable[i]);
    }
}

TEST_F(Dispatch, DebugDrawingWalksTheRenderListOnly) {
    EfctParticleWork* w = MakeWork(11, {});
    EfctParticle* head = Particles(w, 3);
    head->next = head + 2;          // the middle record is not in the list
    head[1].flag = 0;
    w->renderWork.flg = EFCT_P_RENDER_DEBUG | EFCT_P_RENDER_DEBUG_VEL | EFCT_P_RENDER_DEBUG_FORCE |
                        EFCT_P_RENDER_DEBUG_MASS;
    // A slot count far beyond the table: only the list is read.
    EXPECT_EQ(EfctParticleRenderWorkRender(&w->renderWork, nullptr, head, 100000), 0);
    // Two arrows for each listed particle, one for velocity and one for force, both starting at
    // its position; the mass gives the circle. The middle record appears in neither list.
    EXPECT_EQ(Pass().arrows, (std::vector<const zuFVec*>{&head[0].pos, &head[0].pos, &head[2].pos, &head[2].pos}));
    EXPECT_EQ(Pass().circles, (std::vector<const zuFVec*>{&head[0].pos, &head[2].pos}));
    EXPECT_EQ(Pass().packets, 2) << "one packet a particle";
    head[2].flag = 0;   // without the render bit: not drawn
    Pass() = PassRecord{};
    // The mass bit is set without the general debug bit, which is the master switch for all of
    // this drawing.
    w->renderWork.flg = EFCT_P_RENDER_DEBUG_MASS;   // the bits alone draw nothing
    EfctParticleRenderWorkRender(&w->renderWork, nullptr, head, 3);
    EXPECT_TRUE(Pass().circles.empty());
    w->renderWork.flg |= EFCT_P_RENDER_DEBUG;
    EfctParticleRenderWorkRender(&w->renderWork, nullptr, head, 3);
    // The head alone is left: particle 2 lost its render bit above, and particle 1 is not in the
    // list.
    EXPECT_EQ(Pass().circles.size(), 1u);
}

TEST_F(PointRender, PointsByModeColourAndSize) {
    const std::vector<EfctRGBAKey> white = {{0, 0.0f, 255, 255, 255, 255}};
    // Mode 0 gives plain points and mode 1 points with velocity. The third case shows that a blur
    // rate of 0 keeps the velocity form and merely makes the stretch zero.
    const struct {
        int mode, blurRate, drawType;
        bool velo;
    } cases[] = {{0, 512, G_PARTICLE_SIMPLE, false}, {1, 512, G_PARTICLE_WITH_VELOCITY, true},
                 {1, 0, G_PARTICLE_WITH_VELOCITY, true}};
    for (const auto& c : cases) {
        Pass() = PassRecord{};
        EfctParticleWork* w = MakeWork(EFCT_P_POINT, PointRecord(white, c.mode, c.blurRate, nullptr));
        EfctParticle* head = Particles(w, 3);
        // The hidden particle is the middle one, so the two vertices that come out belong to
        // head[0] and head[2].
        head[1].fadeAlpha = 0;
        head[2].baseScale = 1024;
        head[2].vel = zuFVec{6.0f, 0.0f, -3.0f, 0.0f};
        EXPECT_EQ(EfctParticleRenderWorkRender(&w->renderWork, nullptr, head, 64), 2) << "alpha 0 is not counted";
        ASSERT_EQ(Pass().vertices.size(), 2u);
        const Vertex& v0 = Pass().vertices[0];
        const Vertex& v1 = Pass().vertices[1];
        EXPECT_TRUE(v0.kicked);
        EXPECT_EQ(v0.drawType, c.drawType);
        EXPECT_EQ(v0.w.pos.w, 1.0f) << "base scale 512 is size 1.0";
        // Base scale 1024 over 512 gives 2.0.
        EXPECT_EQ(v1.w.pos.w, 2.0f);
        EXPECT_EQ(v1.w.pos.x, 2.0f);
        // A key colour of 255 arrives in the vertex as 128, for the alpha as well.
        EXPECT_EQ(v0.w.color.x, 128);
        EXPECT_EQ(v0.w.color.w, 128);
        EXPECT_EQ(v0.w.uv.z, 1.0f);
        if (c.velo) {
            // The stretch is the distance covered in one 60th of a second, scaled by rate / 512.
            // At rate 512 the velocity 6 gives 0.1 and -3 gives -0.05; at rate 0 both vanish.
            const float k = c.blurRate / 512.0f / 60.0f;
            EXPECT_FLOAT_EQ(v1.w.velo.x, 6.0f * k);
            EXPECT_FLOAT_EQ(v1.w.velo.z, -3.0f * k);
        }
    }
}

TEST_F(PointRender, LocalPointsMoveWithTheFrameButKeepTheirStretch) {
    EfctParticleWork* w = MakeWork(EFCT_P_POINT, PointRecord({{0, 0.0f, 255, 255, 255, 255}}, 1, 512, nullptr));
    EfctParticle* head = Particles(w, 1);
    head->vel = zuFVec{60.0f, 0.0f, 0.0f, 0.0f};
    // The translation sits in the last row, so a point at the origin ends up at (10, 20, 30).
    zuMat m = {{{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {10, 20, 30, 1}}};
    EfctParticleRenderWorkRender(&w->renderWork, &m, head, 64);
    ASSERT_EQ(Pass().vertices.size(), 1u);
    const PART_W& v = Pass().vertices[0].w;
    EXPECT_EQ(v.pos.x, 10.0f);
    EXPECT_EQ(v.pos.y, 20.0f);
    // 60 units a second over one 60th is 1. A velocity treated as a point would have picked up the
    // translation and read 11 here and 20 in y.
    EXPECT_FLOAT_EQ(v.velo.x, 1.0f);
    EXPECT_EQ(v.velo.y, 0.0f);
}

TEST_F(PointRender, NoColourKeysDrawNothing) {
    EfctParticleWork* w = MakeWork(EFCT_P_POINT, PointRecord({}, 0, 0, nullptr));
    ASSERT_NE(w->renderWork.renderWork, nullptr);
    // The work is made all the same; the missing render function is what makes the dispatch draw
    // nothing.
    EXPECT_EQ(w->renderWork.renderFunc, nullptr);
}

// ---- The sprite renderer ----------------------------------------------------

class AnimRender : public SpriteTest {
protected:
    void SetUp() override {
        SpriteTest::SetUp();
        // An animation of two objects with three frames. Object 0 shows up in the vertices as
        // texture 1 and object 1 as texture 2, which is how the tests below tell them apart.
        AddAnim(mk::BuildTwoDo(mk::TwoDoSampleDesc(2, 3)));
    }
    EfctParticleWork* Make(const AnimRecordDesc& d) { return MakeWork(EFCT_P_ANIM, AnimRecord(d)); }
    // Draws without a local matrix and returns the number of particles walked, which can differ
    // from the number of vertices kicked.
    int Render(EfctParticleWork* w, EfctParticle* head) {
        return EfctParticleRenderWorkRender(&w->renderWork, nullptr, head, 64);
    }
};

TEST_F(AnimRender, TrailingCopiesFadeBehindTheParticle) {
    AnimRecordDesc d;
    d.flg = EFCT_P_R_ANIM_POINT | EFCT_P_R_ANIM_BLUR;
    d.blurNums = 3;
    d.colors = {{0, 0.0f, 255, 255, 255, 128}};
    EfctParticleWork* w = Make(d);
    EfctParticle* p = Particles(w, 1);
    p->vel = zuFVec{60.0f, 0.0f, 0.0f, 0.0f};
    // The count is in particles: one is reported although its three copies bring the vertices to
    // four.
    EXPECT_EQ(Render(w, p), 1);
    EXPECT_EQ(Pass().zMask, 1) << "depth writes masked without option 0x0002";
    ASSERT_EQ(Pass().vertices.size(), 4u);
    // Sprite and copies share the fade in equal steps of a quarter: 128 * (1 - i / 4) gives 128,
    // 96, 64 and 32.
    const int alpha[] = {128, 96, 64, 32};
    for (int i = 0; i < 4; i++) {
        const Vertex& v = Pass().vertices[i];
        EXPECT_EQ(v.drawType, G_PARTICLE_SIMPLE);
        EXPECT_EQ(v.w.color.w, alpha[i]) << i;
        // The velocity of 60 covers 1 unit in a frame, and the copies divide that into quarters
        // behind the particle, at -0.25, -0.5 and -0.75.
        EXPECT_FLOAT_EQ(v.w.pos.x, -0.25f * static_cast<float>(i)) << i;
        EXPECT_EQ(v.texture, 1u) << "object 0's texture";
    }
}

TEST_F(AnimRender, DestroyTakesBackTheWorkAndItsDraw) {
    AnimRecordDesc d;
    d.flg = EFCT_P_R_ANIM_POINT;
    d.colors = {{0, 0.0f, 255, 255, 255, 128}};
    EfctParticleWork* w = Make(d);
    ASSERT_NE(w->renderWork.renderFunc, nullptr);
    // Work and render function have to be cleared together: the dispatch goes by the function
    // pointer, so one left behind would be called with freed memory.
    EfctParticleRenderWorkDestroy(&w->renderWork);
    EXPECT_EQ(w->renderWork.renderWork, nullptr) << "the freed work is not left behind";
    EXPECT_EQ(w->renderWork.renderFunc, nullptr);
    EXPECT_EQ(Render(w, Particles(w, 1)), 0) << "nothing draws with the freed work";
}

TEST_F(AnimRender, AnimationKeysChooseTheObject) {
    AnimRecordDesc d;
    d.flg = EFCT_P_R_ANIM_POINT;
    // Object 0 from time 0 and object 1 from time 0.5, so the expected texture is the object
    // number plus one.
    d.anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}, {0, 0.5f, 1, 0, 0.0f, 0.0f}};
    EfctParticleWork* w = Make(d);
    // Changed after the first work was made, so w follows the keys over time while fixed takes its
    // key from dispNo and ignores the timer.
    d.flg |= EFCT_P_R_ANIM_RANDOM_START;
    EfctParticleWork* fixed = Make(d);
    const struct {
        EfctParticleWork* work;
        u8 dispNo;
        float timer;
        u_int texture;
        const char* what;
    } cases[] = {
        {w, 0, 0.25f, 1, "the first key"},
        {w, 0, 0.5f, 2, "the last key from its exact time"},
        {w, 0, 0.75f, 1, "past the last key: the object of the current key"},
        {fixed, 1, 0.0f, 2, "a random start key keeps its object"},
        {fixed, 0, 0.75f, 1, "for the whole life"},
    };
    for (const auto& c : cases) {
        Pass() = PassRecord{};
        EfctParticle* p = Particles(c.work, 1);
        p->dispNo = c.dispNo;
        p->timer = c.timer;
        Render(c.work, p);
        ASSERT_EQ(Pass().vertices.size(), 1u) << c.what;
        EXPECT_EQ(Pass().vertices[0].texture, c.texture) << c.what;
    }
    // An inner key's exact time keeps the earlier key.
    AnimRecordDesc three = d;
    // d still carries the random start option from above, so the options are set afresh.
    three.flg = EFCT_P_R_ANIM_POINT;
    // A third key turns 0.5 from the last key's time into an inner one. There the earlier key
    // still holds, while the last key takes over at its exact time.
    three.anims.push_back({0, 1.0f, 0, 0, 0.0f, 0.0f});
    EfctParticleWork* w3 = Make(three);
    Pass() = PassRecord{};
    EfctParticle* p = Particles(w3, 1);
    p->timer = 0.5f;
    Render(w3, p);
    EXPECT_EQ(Pass().vertices[0].texture, 1u);
    EXPECT_EQ(p->dispNo, 0);
}

// The cases show which option wins when several are set: orientation overrides the point form, and
// stretch turns a point into one with velocity. With no option at all the sprite is a rotated
// quad.
TEST_F(AnimRender, FormsByOption) {
    const zuMat* C = zuGetViewWorldMatrix();
    const struct {
        u16 flg;
        int drawType;
        bool quad;
    } cases[] = {
        {0, G_PARTICLE_ROTATE, true},
        {EFCT_P_R_ANIM_QUATER, G_PARTICLE_ROTATE_QUAD, true},
        {EFCT_P_R_ANIM_ORIENTED | EFCT_P_R_ANIM_POINT, G_PARTICLE_ROTATE, true},
        {EFCT_P_R_ANIM_POINT | EFCT_P_R_ANIM_STRETCH, G_PARTICLE_WITH_VELOCITY, false},
        {EFCT_P_R_ANIM_POINT, G_PARTICLE_SIMPLE, false},
    };
    for (const auto& c : cases) {
        Pass() = PassRecord{};
        AnimRecordDesc d;
        d.flg = c.flg;
        // Without rotation the quad's axes are the camera's own, so they can be compared with the
        // view matrix directly.
        d.normType = EFCT_P_R_ANIM_NO_ROT;
        EfctParticleWork* w = Make(d);
        EfctParticle* p = Particles(w, 1);
        p->vel = zuFVec{60.0f, 0.0f, 0.0f, 0.0f};
        p->baseScale = 1024;
        Render(w, p);
        ASSERT_EQ(Pass().vertices.size(), 1u) << c.flg;
        const PART_W& v = Pass().vertices[0].w;
        EXPECT_EQ(Pass().vertices[0].drawType, c.drawType) << c.flg;
        // Both scales take part: the base scale gives 1024 / 512 = 2, and the key value of 1024
        // leaves it as it is.
        EXPECT_EQ(v.pos.w, 2.0f) << "scale 1024 at base scale 1024";
        if (c.quad) {
            EXPECT_EQ(v.velo.y, C->v[1].y) << "up: the camera's";
            EXPECT_EQ(v.right.x, C->v[0].x);
            EXPECT_FLOAT_EQ(v.diff.z, 10.0f * 0.099999994f);
        }
        if (c.drawType == G_PARTICLE_WITH_VELOCITY) {
            EXPECT_FLOAT_EQ(v.velo.x, 1.0f) << "vel x dt at rate 512";
        }
    }
}

TEST_F(AnimRender, ZeroAlphaHidesTheSpriteAndKeepsItsCursors) {
    AnimRecordDesc d;
    d.colors = {{0, 0.0f, 255, 255, 255, 0}};
    d.scales = {{0, 0.0f, 1024}, {0, 0.1f, 2048}};
    EfctParticleWork* w = Make(d);
    EfctParticle* p = Particles(w, 1);
    p->timer = 0.5f;
    // Set beforehand to show that a hidden sprite leaves the bit alone. The timer of 0.5 is also
    // past the second scale key at 0.1, so a cursor that moved would read 1.
    p->flag |= PARTICLE_ANIM_END;
    // Unlike the point renderer, which leaves out particles with alpha 0, this one still counts
    // them.
    EXPECT_EQ(Render(w, p), 1) << "walked";
    EXPECT_TRUE(Pass().vertices.empty());
    EXPECT_EQ(p->noIndex, 0);
    EXPECT_TRUE(p->flag & PARTICLE_ANIM_END);
    // Drawn, the animation past its three frames sets the end bit.
    AnimRecordDesc shown;
    shown.scales = d.scales;
    EfctParticleWork* w2 = Make(shown);
    p = Particles(w2, 1);
    p->timer = 0.5f;
    Render(w2, p);
    // The same timer as for the hidden sprite, but now the scale cursor moves on to the key at
    // 0.1.
    EXPECT_EQ(p->noIndex, 1);
    EXPECT_TRUE(p->flag & PARTICLE_ANIM_END);
    p->timer = 0.0f;
    p->noIndex = 0;
    // Back at time 0 the draw clears the end bit again, so the bit follows the timer and does not
    // stick once set.
    Render(w2, p);
    EXPECT_FALSE(p->flag & PARTICLE_ANIM_END);
}

TEST_F(AnimRender, RecordsWithoutKeysNameOrModeDrawNothing) {
    AnimRecordDesc base;
    // Each case spoils one thing: no animation, scale or colour keys, no texture name, an
    // orientation mode that does not exist, or an object number outside the animation.
    AnimRecordDesc cases[6] = {base, base, base, base, base, base};
    cases[0].anims.clear();
    cases[1].scales.clear();
    cases[2].colors.clear();
    cases[3].tex = nullptr;
    cases[4].flg = EFCT_P_R_ANIM_ORIENTED;
    cases[4].normType = 7;
    cases[5].anims = {{0, 0.0f, 5, 0, 0.0f, 0.0f}};   // object 5 of a two-object animation
    for (int i = 0; i < 6; i++) {
        Pass() = PassRecord{};
        EfctParticleWork* w = Make(cases[i]);
        // The particle work has to exist in each case; only its drawing is given up.
        ASSERT_NE(w, nullptr);
        EfctParticleRenderWorkRender(&w->renderWork, nullptr, Particles(w, 2), 64);
        EXPECT_TRUE(Pass().vertices.empty()) << i;
    }
    // Colour from the animation needs no colour keys.
    AnimRecordDesc track;
    track.colors.clear();
    // The counterpart to case 2: with this option the colour comes from the animation's own track,
    // so an empty key list no longer stops the drawing.
    track.flg = EFCT_P_R_ANIM_2D_COLOR;
    Pass() = PassRecord{};
    EfctParticleWork* w = Make(track);
    Render(w, Particles(w, 1));
    EXPECT_EQ(Pass().vertices.size(), 1u);
}

TEST_F(AnimRender, FakeTexturesReachTheDraw) {
    EfctParticleWork* w = Make(AnimRecordDesc{});
    // 42 differs from the textures of both objects, so finding it in the vertex proves that the
    // replacement was used.
    EXPECT_EQ(EfctParticleWorkSetFakeTex(w, 0, 42), 1);
    Render(w, Particles(w, 1));
    ASSERT_EQ(Pass().vertices.size(), 1u);
    EXPECT_EQ(Pass().vertices[0].texture, 42u);
    // Resetting hands back the texture that had been set, so the caller can release or reuse it.
    EXPECT_EQ(EfctParticleWorkResetFakeTex(w, 0), 42u);
}

// ---- Orientation makers -----------------------------------------------------

bool Near(const zuFVec& a, const zuFVec& b) {
    // The fourth component is not compared.
    return std::fabs(a.x - b.x) < 1e-5f && std::fabs(a.y - b.y) < 1e-5f && std::fabs(a.z - b.z) < 1e-5f;
}

TEST(SpriteMakers, CameraFacingAndVelocityAxes) {
    const zuMat* C = zuGetViewWorldMatrix();
    zuFVec up, right, up6, right6;
    zuFVec vel = {0.0f, 3.0f, 0.0f, 0.0f};
    // The angle of 1.0 is passed on purpose to a mode without rotation: the result must still be
    // the camera's plain axes.
    efctP2DFasterNoRot(&up6, &right6, &vel, 1.0f);
    efctP2DFasterRotNormal(&up, &right, &vel, 0.0f);
    EXPECT_TRUE(Near(up, up6) && Near(right, right6)) << "mode 6 is mode 0 at angle 0";
    EXPECT_TRUE(Near(right6, C->v[0]) && Near(up6, C->v[1]));
    // At an angle of pi / 2 the cosine is 0 and the sine 1, so right becomes the camera's up and
    // up becomes the negated camera right.
    efctP2DFasterRotNormal(&up, &right, &vel, 1.5707964f);
    EXPECT_TRUE(Near(right, C->v[1])) << "a quarter turn: right is the camera's up";
    EXPECT_TRUE(Near(up, zuFVec{-C->v[0].x, -C->v[0].y, -C->v[0].z, 0}));
    efctP2DFasterRotVelZAxisZ(&up, &right, &vel, 0.0f);
    // The speed of 3 does not appear in the result: the axes come out with length 1.
    EXPECT_TRUE(Near(right, zuFVec{0, 0, 1, 0})) << "straight up: the fixed axes, a quarter turn on";
    EXPECT_TRUE(Near(up, zuFVec{-1, 0, 0, 0}));

    zuFVec rest = {0, 0, 0, 0};
    // A resting particle has no direction to turn the sprite by, so these modes give zero vectors
    // whatever the angle. Both outputs still hold earlier results, so the zeros have to be written
    // and cannot merely be left over.
    for (int mode = 1; mode <= 4; mode++) {
        getUpAndRightVecFuncTable[mode](&up, &right, &rest, 0.7f);
        EXPECT_TRUE(Near(up, rest) && Near(right, rest)) << "at rest, mode " << mode;
    }
    zuFVec alongZ = {0, 0, 2, 0};
    // With the velocity along z the side axis of these two modes vanishes. It is the right vector
    // in mode 4 and the up vector in mode 3, which is why each check looks at a different output.
    efctP2DFasterRotVelYAxisZ(&up, &right, &alongZ, 0.0f);
    EXPECT_TRUE(Near(right, rest)) << "mode 4 along z: no side axis";
    efctP2DFasterRotVelXAxisX(&up, &right, &alongZ, 0.0f);
    EXPECT_TRUE(Near(up, rest)) << "mode 3 along z: no side axis";
}

}  // namespace
}  // namespace sprite
