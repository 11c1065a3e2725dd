// The model particle renderer against recording effect-model services: the
// scene characters it makes, shows, places, fades, scales and turns, and the
// motions it starts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_p_r_model.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

// The stubs below write to this record and the tests read it. SetUp replaces it with a fresh one,
// so counts do not carry over from one test to the next. The two fields limit and playEnded work
// the other way: tests set them to steer what the stubs return.
struct ModelRecord {
    int inits = 0, clears = 0, made = 0, deleted = 0;
    int limit = 80;                 // characters the scene still takes
    bool playEnded = false;         // what StartMotion reports
    std::vector<int> motions;       // motion numbers started, in order
    std::vector<int> frames;        // frame-count queries
};
ModelRecord mrec;

}  // namespace

extern "C" {
// The linker's wrap option sends calls for a symbol to the name with __wrap_ in front, here
// followed by the mangled C++ name. extern "C" keeps that name from being mangled again. If a
// parameter type of the real function changes, its mangled name changes too and the stub has to be
// renamed.
void __wrap__Z17EfctModelDataInitP13EfctModelDataP17EfctModelInitData(EfctModelData* w, EfctModelInitData*) {
    std::memset(static_cast<void*>(w), 0, sizeof *w);
    w->createChara = 1;
    // The tests use motion numbers 1, 2 and 3, which lie inside a range of four motions counted
    // from 0.
    w->motionNums = 4;
    mrec.inits++;
}
void __wrap__Z18EfctModelDataClearP13EfctModelDataP17EfctModelInitData(EfctModelData*, EfctModelInitData*) {
    mrec.clears++;
}
SubCharacter* __wrap__Z31EfctModelDataCreateSubCharacterP13EfctModelData(EfctModelData*) {
    // A refused character leaves made alone, so made and deleted can still be compared at the end
    // of a test.
    if (mrec.limit <= 0) return nullptr;
    mrec.limit--;
    mrec.made++;
    // Zeroed memory means SCB_DISPLAY is clear, so a new character starts hidden. It lives on the
    // engine heap, where one that is not deleted shows up in the block count.
    return static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
}
void __wrap__Z24EfctModelDataDeleteCharaP13EfctModelDataP12SubCharacter(EfctModelData*, SubCharacter* sc) {
    mrec.deleted++;
    zuFree(sc);
}
int __wrap__Z24EfctModelDataStartMotionP12SubCharacterP13EfctModelDataii(SubCharacter*, EfctModelData*, int no,
                                                                          int) {
    mrec.motions.push_back(no);
    return mrec.playEnded ? 1 : 0;
}
int __wrap__Z25EfctModelDataGetAnimFrameP13EfctModelDatai(EfctModelData*, int no) {
    // The query is noted so that a test can tell which motion's length was asked for when a random
    // start frame is picked.
    mrec.frames.push_back(no);
    return 30;
}
}

namespace {

struct Record {
    EfctPModelRenderInitData d;
    // There is room for two keys, but SetUp counts one of each. A test that wants the second must
    // fill it and raise the count.
    EfctRGBAKey color[2];
    EfctAnimKey anim[2];
    EfctIntKey scale[2];
};

// This is both the particle count given to the render work and the size of parts_. Valid ids are
// therefore 0 to 7, and SLOTS itself is the first one past the table.
constexpr int SLOTS = 8;

class ModelRenderTest : public testing::Test {
protected:
    void SetUp() override {
        // The block count is taken before the record is allocated and compared after it is freed,
        // so the record does not count as a leak.
        heap_ = zuMemBlockCount();
        mrec = ModelRecord{};
        // A fixed seed makes the random start frames the same on every run.
        InitRand(5);
        rec_ = static_cast<Record*>(zuCalloc(1, sizeof(Record)));
        EfctPModelRenderInitData& d = rec_->d;
        rec_->color[0] = {ANIM_KEY_INTERFLAT, 0.0f, 255, 255, 255, 128};
        rec_->anim[0] = {ANIM_KEY_INTERFLAT, 0.0f, 2, 0, 0.0f, 0.0f};
        // A scale key of 1024 together with a baseScale of 512 gives a character scale of 1.0.
        rec_->scale[0] = {0, 0.0f, 1024};
        d.keys.colorKey.set(rec_->color);
        d.keys.colorKeyNums = 1;
        d.keys.animNoKey.set(rec_->anim);
        d.keys.animNoKeyNums = 1;
        d.keys.scaleKey.set(rec_->scale);
        d.keys.scaleKeyNums = 1;
        init_.type = EFCT_P_MODEL;
        init_.renderInitData.set(&d);
    }
    void TearDown() override {
        // Destroying the work deletes the characters and clears the model data, so it has to come
        // before the two counts are compared.
        EfctParticleRenderWorkDestroy(&rw_);
        EXPECT_EQ(mrec.made, mrec.deleted) << "every character made is deleted with the renderer";
        EXPECT_EQ(mrec.inits, mrec.clears);
        zuFree(rec_);
        EXPECT_EQ(zuMemBlockCount(), heap_) << "engine heap blocks left";
    }
    void Create() { EfctParticleRenderWorkInit(&rw_, &init_, nullptr, SLOTS); }
    EfctPModelRenderWork* Work() { return static_cast<EfctPModelRenderWork*>(rw_.renderWork); }
    SubCharacter* Chara(int slot) { return Work()->pModelTable[slot].scp; }
    // A particle started in slot `id`.
    EfctParticle& Start(int id, zuFVec vel = {0.0f, 0.0f, 1.0f, 0.0f}) {
        EfctParticle& p = parts_[id];
        // The particle is reset completely, so timer, dispNo and flags of the slot's previous
        // particle do not carry over. The returned reference points into parts_: starting the same
        // id again overwrites the particle an earlier reference names.
        p = EfctParticle{};
        p.id = static_cast<u16>(id);
        p.fadeAlpha = 255;
        p.baseScale = 512;
        p.vel = vel;
        // The id must be set by now, since it picks the entry of pModelTable that gets the
        // character.
        EfctParticleRenderInitParticle(&rw_, &p);
        return p;
    }
    void Render(EfctParticle& p) {
        // The list is cut to this single particle, to agree with the count of 1 passed below.
        p.next = nullptr;
        EfctParticleRenderWorkRender(&rw_, nullptr, &p, 1);
    }
    static bool Shown(const SubCharacter* sc) { return (sc->status & SCB_DISPLAY) != 0; }

    Record* rec_ = nullptr;
    EfctParticleRenderInitData init_{};
    EfctParticleRenderWork rw_{};
    EfctParticle parts_[SLOTS]{};
    int heap_ = 0;
};

TEST_F(ModelRenderTest, AlphaScaleAndPositionReachTheCharacter) {
    const struct {
        u8 keyAlpha;
        int keyScale;
        u16 baseScale;
        float alpha, scale;
    } cases[] = {
        {128, 1024, 512, 1.0f, 1.0f},            // 128 x 255 / 128 = 255: opaque
        {64, 2048, 512, 127.0f / 255.0f, 2.0f},  // 64 gives 127
        {128, 1024, 1024, 1.0f, 2.0f},           // size 2.0 from the particle
    };
    Create();
    ASSERT_NE(rw_.renderFunc, nullptr);
    for (const auto& c : cases) {
        rec_->color[0].a = c.keyAlpha;
        rec_->scale[0].i = c.keyScale;
        EfctParticle& p = Start(0);
        // The size is changed after the start, so Render has to read it from the particle. 1024 /
        // 512 doubles the scale. For the alpha, 64 x 255 / 128 = 127.5 is cut to 127 before it is
        // divided by 255.
        p.baseScale = c.baseScale;
        p.pos = zuFVec{1.0f, 2.0f, 3.0f, 1.0f};
        Render(p);
        SubCharacter* sc = Chara(0);
        ASSERT_NE(sc, nullptr);
        EXPECT_TRUE(Shown(sc));
        EXPECT_FLOAT_EQ(sc->alpha, c.alpha) << "key alpha " << int{c.keyAlpha};
        EXPECT_FLOAT_EQ(sc->scale, c.scale);
        EXPECT_FLOAT_EQ(sc->pos.x, 1.0f);
        EXPECT_FLOAT_EQ(sc->pos.z, 3.0f);
    }
}

TEST_F(ModelRenderTest, SlotsKeepTheirCharacterAndHideItAtDeath) {
    Create();
    EfctParticle& a = Start(3);
    Render(a);
    SubCharacter* sc = Chara(3);
    ASSERT_NE(sc, nullptr);
    EXPECT_TRUE(Shown(sc));
    // Killing the particle hides the character but leaves it in the slot's table entry, which is
    // why sc can still be read afterwards.
    EfctParticleRenderKillParticle(&rw_, &a);
    EXPECT_FALSE(Shown(sc));
    EXPECT_FLOAT_EQ(sc->scale, 1.0f);
    EXPECT_EQ(sc->status & SCB_ROT_MAT, 0u) << "the rotation angles replace the matrix";
    // Particle after particle in the same slot: still the one character.
    for (int i = 0; i < 5; i++) {
        EfctParticle& p = Start(3);
        EXPECT_FALSE(Shown(sc)) << "hidden until drawn";
        Render(p);
        EfctParticleRenderKillParticle(&rw_, &p);
    }
    EXPECT_EQ(Chara(3), sc);
    EXPECT_EQ(mrec.made, 1);
    Start(4);
    EXPECT_EQ(mrec.made, 2) << "one character per slot used";
    // A slot whose character the full scene refused tries again next time.
    mrec.limit = 0;
    Start(5);
    EXPECT_EQ(Chara(5), nullptr);
    Render(parts_[5]);   // nothing to drive
    mrec.limit = 1;
    Start(5);
    EXPECT_NE(Chara(5), nullptr);
}

// Mended: a transparent particle showed its slot's character with what the
// slot's previous particle left there.
TEST_F(ModelRenderTest, TransparentParticlesKeepTheCharacterHidden) {
    Create();
    EfctParticle& a = Start(1);
    a.pos = zuFVec{7.0f, 0.0f, 0.0f, 1.0f};
    Render(a);
    EfctParticleRenderKillParticle(&rw_, &a);
    // Both a and b name parts_[1], and the slot still holds the character that was placed at x =
    // 7. If b were shown while transparent, it would appear there instead of at -7.
    EfctParticle& b = Start(1);
    b.fadeAlpha = 0;
    b.pos = zuFVec{-7.0f, 0.0f, 0.0f, 1.0f};
    Render(b);
    EXPECT_FALSE(Shown(Chara(1)));
    // Visible once its alpha is above 0, at its own place.
    b.fadeAlpha = 255;
    Render(b);
    EXPECT_TRUE(Shown(Chara(1)));
    EXPECT_FLOAT_EQ(Chara(1)->pos.x, -7.0f);
    // And hidden again when it fades out.
    b.fadeAlpha = 0;
    Render(b);
    EXPECT_FALSE(Shown(Chara(1)));
}

TEST_F(ModelRenderTest, MotionsRestartLoopNumsPlusOneTimesOrWithoutEnd) {
    rec_->d.flg = EFCT_P_MODEL_ANIM;
    const struct {
        s16 loopNums;
        int restarts;   // restarts over 20 ended plays; 20 = without end
    } cases[] = {{0, 1}, {2, 3}, {-1, 20}};
    Create();
    for (const auto& c : cases) {
        rec_->anim[0].loopNums = c.loopNums;
        EfctParticle& p = Start(0);
        // The motion begun by Start is dropped from the list, so the loop counts restarts alone.
        mrec.motions.clear();
        mrec.playEnded = true;
        int restarts = 0;
        for (int f = 0; f < 20; f++) {
            // A frame counts as one restart at most, however many motions it starts. With loopNums
            // 0 one frame out of 20 restarts the motion, with 2 three do, and with -1 all 20 do.
            const size_t before = mrec.motions.size();
            Render(p);
            if (mrec.motions.size() > before) restarts++;
        }
        EXPECT_EQ(restarts, c.restarts) << "loopNums " << c.loopNums;
        for (int m : mrec.motions) EXPECT_EQ(m, 2);
    }
    mrec.playEnded = false;
}

TEST_F(ModelRenderTest, AMotionKeyChangeSwitchesMotionAndLoops) {
    rec_->d.flg = EFCT_P_MODEL_ANIM | EFCT_P_MODEL_RANDOM_FRAME;
    rec_->anim[0] = {ANIM_KEY_INTERFLAT, 0.0f, 1, 0, 0.0f, 0.0f};
    // The second key takes over at time 1.0 with motion 3 and loopNums 4, so a timer of 1.5 lies
    // past it.
    rec_->anim[1] = {ANIM_KEY_INTERFLAT, 1.0f, 3, 4, 0.0f, 0.0f};
    rec_->d.keys.animNoKeyNums = 2;
    Create();
    EfctParticle& p = Start(0);
    EXPECT_EQ(mrec.motions, std::vector<int>{1}) << "the first key's motion at start";
    EXPECT_EQ(mrec.frames, std::vector<int>{1}) << "a random start frame of that motion";
    EXPECT_EQ(Work()->pModelTable[0].loop, 1);
    p.timer = 1.5f;
    mrec.motions.clear();
    Render(p);
    // dispNo is the index of the key in use, not the motion number, which is 3 here.
    EXPECT_EQ(p.dispNo, 1);
    EXPECT_EQ(mrec.motions, std::vector<int>{3});
    EXPECT_EQ(Work()->pModelTable[0].loop, 5) << "the new key's repeats plus one; the play went on";
}

TEST_F(ModelRenderTest, OrientationFollowsTheVelocityOrKeepsTheSlots) {
    rec_->d.normType = 0;
    Create();
    EfctParticle& p = Start(0, zuFVec{1.0f, 0.0f, 0.0f, 0.0f});
    Render(p);
    // This has to be a copy, because later renders write into the same character's matrix.
    const zuMat turned = Chara(0)->mat;
    // Row 2 of the matrix is the model's z axis, and rows 0 and 1 are its x and y axes.
    EXPECT_NEAR(turned.m[2][0], 1.0f, 1e-6f) << "the model's z along the velocity";
    // Zero velocity: the orientation of the last frame stays.
    p.vel = zuFVec{};
    Render(p);
    // The bytes are compared, so the matrix must be left exactly as it was, not rebuilt to nearly
    // the same values.
    EXPECT_EQ(std::memcmp(&Chara(0)->mat, &turned, sizeof turned), 0);
    // The spin turns about the model's own z, then the base orients it.
    p.vel = zuFVec{1.0f, 0.0f, 0.0f, 0.0f};
    p.cRot = 402;   // a quarter turn
    Render(p);
    const zuMat& m = Chara(0)->mat;
    EXPECT_NEAR(m.m[2][0], 1.0f, 1e-6f) << "the axis stays along the velocity";
    // This is the dot product of the new x axis with the old y axis. A size of 1 means they lie on
    // one line. The absolute value leaves open which way the spin goes.
    EXPECT_NEAR(std::fabs(m.m[0][0] * turned.m[1][0] + m.m[0][1] * turned.m[1][1] + m.m[0][2] * turned.m[1][2]), 1.0f,
                1e-2f)
        << "x turned onto the old y";
}

TEST_F(ModelRenderTest, MissingKeysOrOutOfRangeSlotsDrawNothing) {
    rec_->d.keys.scaleKeyNums = 0;
    Create();
    // A key count of 0 leaves the renderer without a function, and starting a particle on it must
    // then make no character.
    EXPECT_EQ(rw_.renderFunc, nullptr);
    Start(0);
    EXPECT_EQ(mrec.made, 0);
    EfctParticleRenderWorkDestroy(&rw_);
    rec_->d.keys.scaleKeyNums = 1;
    Create();
    // The particle is a local one because parts_ has no element SLOTS. Start, render and kill each
    // get the id 8 against a table of entries 0 to 7, and none of them may touch it.
    EfctParticle p{};
    p.id = SLOTS;   // past the table
    p.fadeAlpha = 255;
    EfctParticleRenderInitParticle(&rw_, &p);
    Render(p);
    EfctParticleRenderKillParticle(&rw_, &p);
    EXPECT_EQ(mrec.made, 0);
}

}  // namespace
