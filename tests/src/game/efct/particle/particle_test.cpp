// The particle work: emission by rate and by burst, the free-record search,
// particle start, ageing by age type, fades, the end of a work, restart and
// the refusal of stored data it cannot run.
#include <cmath>

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_fog.h"

#include "tests/src/game/efct/particle/particle_fixture.h"

namespace ptest {
namespace {

using Particles = ParticleTest;

// Drives particle works frame by frame and checks what each update leaves behind. Most tests
// adjust a sample description, have the fixture's Make load, create and start the work, then call
// EfctParticleWorkUpdate with a fixed time and read counts, flags and record fields. An update
// emits before it ages and fades, so a newborn particle is already one frame on when a test looks
// at it. The work's birthTime links the updates: it is a fraction of a birth for rate emission and
// a countdown for bursts. Several tests write the work or its stored data directly to reach a
// state that would otherwise take many frames.
float Timer(const EfctParticleWork* w, int i) { return w->particleTable[i].timer; }

TEST_F(Particles, RateEmissionCarriesTheFractionBetweenFrames) {
    // 30 a second is half a birth a frame, so the sum reaches 1 in every second frame, which
    // spends it on one particle and leaves 0.
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(30.0f));
    ASSERT_NE(w, nullptr);
    const struct {
        float birthTime;
        int particles;
    } frames[] = {{0.5f, 0}, {0.0f, 1}, {0.5f, 1}, {0.0f, 2}};
    for (const auto& f : frames) {
        EXPECT_EQ(EfctParticleWorkUpdate(w, FRAME), 1);
        EXPECT_FLOAT_EQ(w->birthTime, f.birthTime);
        EXPECT_EQ(w->particleNum, f.particles);
    }
    EXPECT_FLOAT_EQ(w->totalTime, 4 * FRAME);
    ASSERT_NE(w->renderTop, nullptr);
    // The render list follows the order of the records, and births fill these from the lowest free
    // one.
    EXPECT_EQ(w->renderTop->id, 0);
    EXPECT_EQ(w->renderTop->next->id, 1);
    EXPECT_EQ(w->renderTop->next->next, nullptr);
}

TEST_F(Particles, SameFrameBirthsAreSpreadInAge) {
    // 120 a second over 1/30 s makes 4 births in one update. Neighbours differ by dt / 120, about
    // 0.00028 s, so no two of them have the same age.
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(120.0f));
    const float dt = 1.0f / 30.0f;
    EfctParticleWorkUpdate(w, dt);
    ASSERT_EQ(w->particleNum, 4);
    // Born at k * dt / rate, then aged by one whole frame.
    for (int k = 0; k < 4; k++) EXPECT_FLOAT_EQ(Timer(w, k), static_cast<float>(k) * dt / 120.0f + dt) << k;
}

TEST_F(Particles, TheCapAndAFullTableStopTheBacklog) {
    // A cap reached by the births keeps the fraction; at the cap the
    // accumulator does not move at all.
    EfctParticleWork* capped = Make(mk::ParticleSampleDesc(150.0f, 2));
    // 150 a second is 2.5 births a frame: 2 fill the cap and 0.5 is left over. If the second frame
    // still added its share, the accumulator would grow for as long as the cap holds.
    EfctParticleWorkUpdate(capped, FRAME);
    EXPECT_EQ(capped->particleNum, 2);
    EXPECT_FLOAT_EQ(capped->birthTime, 0.5f);
    EfctParticleWorkUpdate(capped, FRAME);
    EXPECT_FLOAT_EQ(capped->birthTime, 0.5f);

    // No free record: the same, below the cap.
    EfctParticleWork* full = Make(mk::ParticleSampleDesc(150.0f, 4));
    // Reserving takes a record without counting it in particleNum. With 3 of 4 taken, the first of
    // the 2 births due gets record 3 and the second finds none; it is dropped, and only the
    // fraction stays.
    for (int i = 0; i < 3; i++) EfctParticleReserve(&full->particleTable[i]);
    EfctParticleWorkUpdate(full, FRAME);
    EXPECT_EQ(full->particleNum, 1);
    EXPECT_EQ(full->particleTable[3].flag, 0x17);
    EXPECT_FLOAT_EQ(full->birthTime, 0.5f);
}

TEST_F(Particles, BurstsDropTheFractionAndStartTogether) {
    mk::ParticleDesc d = mk::ParticleSampleDesc();
    d.pType = PARTICLE_TYPE_NORMAL_INTERVAL_EMIT;
    // The key asks for 2.7 particles every 0.5 s. 2 are born and the 0.7 is lost, where a rate
    // would carry it on.
    d.interval = {{0, 0.0f, 2.7f, 0.5f, {0, 0}}};
    EfctParticleWork* w = Make(d);
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleNum, 2);
    EXPECT_FLOAT_EQ(Timer(w, 0), FRAME);
    EXPECT_FLOAT_EQ(Timer(w, 1), FRAME);
    // In burst mode birthTime is a countdown: it is set to the interval of 0.5 at the burst and
    // lowered by the time of the same frame.
    EXPECT_FLOAT_EQ(w->birthTime, 0.5f - FRAME);
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleNum, 2) << "one burst per interval";
}

TEST_F(Particles, AnEmptyEmissionStillUsesABirth) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(60.0f));
    w->emitter.emitterType = EMITTER_TYPE_CORN;   // a shape that never emits
    // At 60 a second one birth falls due. The accumulator going back to 0 shows that the failed
    // emission has spent it, so no backlog builds up for a later frame.
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleNum, 0);
    EXPECT_FLOAT_EQ(w->birthTime, 0.0f);
}

TEST_F(Particles, UnknownOrDegenerateKeysHoldOrEmitNothing) {
    // A rate key of an unknown interpolation inside the key range: no birth.
    mk::ParticleDesc unknown = mk::ParticleSampleDesc();
    // The second key at 1 s is what puts time 0 inside a segment, where the interpolation type
    // matters. A known type would give 600 / 60 = 10 births in this frame.
    unknown.per = {{5, 0.0f, 600.0f, 0.0f}, {0, 1.0f, 600.0f, 0.0f}};
    EfctParticleWork* w = Make(unknown);
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleNum, 0);

    // Equal key times hold the earlier key instead of dividing by zero.
    mk::ParticleDesc zero = mk::ParticleSampleDesc(60.0f);
    // With all keys at 0 each segment has no length, so an unguarded interpolation would divide by
    // 0.
    zero.size = {{1, 0.0f, 2.0f, 0.0f}, {1, 0.0f, 4.0f, 0.0f}, {1, 0.0f, 8.0f, 0.0f}};
    zero.vel = {{1, 0.0f, 1.0f, 0.0f, 0.0f}, {1, 0.0f, 3.0f, 0.0f, 0.0f}, {1, 0.0f, 5.0f, 0.0f, 0.0f}};
    EfctParticleWork* z = Make(zero);
    z->totalTime = -1.0f;   // before every key: the segment of key 0
    z->birthTime = 0.0f;
    EfctParticleWorkUpdate(z, FRAME);
    ASSERT_EQ(z->particleNum, 1);
    // Key 0 gives size 2, and a size of 1 is stored as 512.
    EXPECT_EQ(z->particleTable[0].baseScale, 2 * 512);
    EXPECT_EQ(z->particleTable[0].vel.y, 1.0f);
    // A speed that is not a number would reach the position through the move.
    EXPECT_TRUE(std::isfinite(z->particleTable[0].pos.y));
}

TEST_F(Particles, ALifeOfZeroAgesAtTheNormalSpeed) {
    mk::ParticleDesc d = mk::ParticleSampleDesc(60.0f);
    d.ageMax = 0.0f;
    // The spread is cleared as well, so that the drawn life is exactly 0.
    d.ageMaxChange = 0.0f;
    EfctParticleWork* w = Make(d);
    EfctParticleWorkUpdate(w, FRAME);
    // 16 is how an age scale of 1.0 is stored.
    EXPECT_EQ(w->particleTable[0].ageScale, 16) << "no 0 / 0 into the age scale";
}

TEST_F(Particles, RecordsLyingOverEachOtherAreRefusedInPlace) {
    mk::Bytes b = mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc()),
                                              mk::BuildEmitterRecord(mk::SquareEmitterDesc()));
    // The record starts with two offsets, the particle data's and then the emitter data's. The
    // second is redirected to 8 bytes into the particle data.
    u32 data;
    std::memcpy(&data, b.data(), 4);
    const u32 emitter = data + 8;   // inside the particle data
    std::memcpy(b.data() + 4, &emitter, 4);
    void* p = Place(b);
    // The overlap lies wholly inside this span, so a bounds check alone would accept it. Fixing
    // one part in place would change bytes that the other part reads as its own.
    EfctBasicUnserializeSetSpan(p, static_cast<u32>(b.size()));
    EXPECT_EQ(EfctParticleWorkInitDataUnserialize(p, 0), nullptr);
    EfctBasicUnserializeSetSpan(nullptr, 0);
}

TEST_F(Particles, AgeTypeZeroDiesOneUpdateAfterPassingItsLife) {
    mk::ParticleDesc d = mk::ParticleSampleDesc();
    d.pType = PARTICLE_TYPE_NORMAL_INTERVAL_EMIT;
    // One particle a burst and 100 s to the next, so the count below follows a single life.
    d.interval = {{0, 0.0f, 1.0f, 100.0f, {0, 0}}};
    d.ageMax = 0.04f;
    EfctParticleWork* w = Make(d);
    const int alive[] = {1, 1, 1, 0};   // ages 1/60, 2/60, 3/60 (past 0.04), then killed
    for (int n : alive) {
        EXPECT_EQ(EfctParticleWorkUpdate(w, FRAME), 1) << "emitting at full alpha stays alive";
        EXPECT_EQ(w->particleNum, n);
    }
    EXPECT_EQ(w->lastAccessParticle, &w->particleTable[0]);
}

TEST_F(Particles, AFadingWorkEndsWithItsLastParticle) {
    mk::ParticleDesc d = mk::ParticleSampleDesc();
    // Eternal particles do not die of age, which leaves the fade as the only thing that can end
    // them here.
    d.ageType = PARTICLE_AGE_ETERNAL;
    d.pType = PARTICLE_TYPE_NORMAL_INTERVAL_EMIT;
    d.interval = {{0, 0.0f, 2.0f, 100.0f, {0, 0}}};
    EfctParticleWork* w = Make(d);
    EfctParticleWorkUpdate(w, FRAME);
    // 255 over 0.5 s is 510 a second or 8.5 a frame, cut to 8.
    EfctParticleWorkSetFadeOut(w, 0.5f);   // 8 alpha a frame
    EXPECT_EQ(w->flag & (PARTICLE_WORK_EMITTING | PARTICLE_WORK_FADE_OUT), PARTICLE_WORK_FADE_OUT);
    int frames = 0;
    // 31 updates take 248 off and leave 7. The 32nd reaches 0 but still returns 1 with a particle
    // counted, and the next one returns 0 and ends the loop. The limit of 100 keeps a fade that
    // never finishes from hanging the test.
    while (EfctParticleWorkUpdate(w, FRAME) == 1) {
        ASSERT_LT(++frames, 100);
        EXPECT_NE(w->particleNum, 0);
    }
    EXPECT_EQ(frames, 32) << "255 alpha at 8 a frame, counted once more in the frame of the kill";
    EXPECT_EQ(w->flag & (PARTICLE_WORK_ACTIVE | PARTICLE_WORK_END), PARTICLE_WORK_END);
    EXPECT_EQ(w->particleTable[0].flag, 0);
}

TEST_F(Particles, AWorkWithoutRecordsEndsUnlessEmittingVisibly) {
    // With no records, only the work's own state decides. Full alpha keeps it running and alpha 0
    // ends it, unless an animation is on its way up to 255; the ending flag ends it even at full
    // alpha.
    struct Case {
        u32 flags;      // set after the start
        u8 alpha, target;
        int result;
    } cases[] = {{0, 255, 255, 1}, {0, 0, 0, 0}, {PARTICLE_WORK_ALPHA_ANIME, 0, 255, 1},
                 {PARTICLE_WORK_ENDING, 255, 255, 0}};
    for (const Case& c : cases) {
        EfctParticleWork* w = Make(mk::ParticleSampleDesc(30.0f, 0));
        ASSERT_NE(w, nullptr);
        w->flag |= c.flags;
        w->fadeAlpha = c.alpha;
        w->targetAlpha = c.target;
        EXPECT_EQ(EfctParticleWorkUpdate(w, FRAME), c.result) << c.flags << " " << int(c.alpha);
    }
}

TEST_F(Particles, NoTimeChangesNothing) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(600.0f));
    // 600 a second gives 10 births here, so the comparison below covers live particles as well as
    // free records.
    EfctParticleWorkUpdate(w, FRAME);
    // The records lie directly behind the work in memory, so one run of bytes takes in the work
    // and its 64 records.
    std::vector<unsigned char> before(reinterpret_cast<unsigned char*>(w),
                                      reinterpret_cast<unsigned char*>(w + 1) + 64 * sizeof(EfctParticle));
    // NAN compares false with everything, so a check for t <= 0 alone would let it through.
    for (float t : {0.0f, -FRAME, NAN}) {
        EXPECT_EQ(EfctParticleWorkUpdate(w, t), 0);
        EXPECT_EQ(std::memcmp(before.data(), w, before.size()), 0) << t;
    }
    EXPECT_EQ(EfctParticleWorkUpdate(nullptr, FRAME), 0);
}

TEST_F(Particles, RestartAfterTheEndEmitsFromTimeZero) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(60.0f));
    for (int i = 0; i < 3; i++) EfctParticleWorkUpdate(w, FRAME);
    // Three steps bring the end about quickly: no new births, no visible alpha, and a life of 0 so
    // that the living particles run out. The loop then updates until the work reports its end.
    EfctParticleWorkStopEmitting(w);
    w->fadeAlpha = 0;
    w->particleData->ageMax = 0.0f;
    while (EfctParticleWorkUpdate(w, FRAME)) {}
    ASSERT_TRUE(EfctParticleWorkCompareFlg(w, PARTICLE_WORK_END));
    EXPECT_EQ(EfctParticleWorkRestart(w), 1);
    EXPECT_EQ(w->flag & (PARTICLE_WORK_ACTIVE | PARTICLE_WORK_EMITTING | PARTICLE_WORK_END),
              PARTICLE_WORK_ACTIVE | PARTICLE_WORK_EMITTING);
    EXPECT_EQ(w->particleNum, 0);
    EXPECT_EQ(w->renderTop, nullptr);
    EXPECT_EQ(w->totalTime, 0.0f);
    // The restart puts back the full alpha over the 0 written above.
    EXPECT_EQ(w->fadeAlpha, 255);
    for (int i = 0; i < 64; i++) EXPECT_EQ(w->particleTable[i].flag, 0);
    // The life of 0 was written into the stored data, which a restart does not reload, so it has
    // to be put back by hand before the next birth.
    w->particleData->ageMax = 1.0f;
    EXPECT_EQ(EfctParticleWorkUpdate(w, FRAME), 1);
    EXPECT_EQ(w->particleNum, 1);
    EXPECT_EQ(EfctParticleWorkRestart(nullptr), 0);
}

TEST_F(Particles, FadeAlphaRatesAndAnimations) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(60.0f));
    // The rate is clamped to 0 to 1 and scaled by 255 with the fraction cut: 0.5 gives 127.5,
    // stored as 127. NAN ends up as 0.
    const struct {
        float rate;
        u8 alpha;
    } rates[] = {{0.5f, 127}, {-1.0f, 0}, {1.0f, 255}, {2.0f, 255}, {NAN, 0}};
    for (const auto& r : rates) {
        EfctParticleWorkSetFadeAlpha(w, r.rate);
        EXPECT_EQ(w->fadeAlpha, r.alpha) << r.rate;
        EXPECT_EQ(w->particleTable[63].fadeAlpha, r.alpha) << "every record, alive or not";
    }
    // Over no time the alpha is set at once instead of dividing by zero.
    EfctParticleWorkSetFadeAlphaAnime(w, 0.2f, 0.0f);
    // 0.2 * 255 = 51.
    EXPECT_EQ(w->fadeAlpha, 51);
    EXPECT_FALSE(EfctParticleWorkCheckFlg(w, PARTICLE_WORK_ALPHA_ANIME));

    // 51 to 255 over 1 s: 204 a second, 3 a frame, the newborn take the work's.
    EfctParticleWorkSetFadeAlphaAnime(w, 1.0f, 1.0f);
    EXPECT_FLOAT_EQ(w->fadeRate, 204.0f);
    // 204 / 60 is 3.4, cut to 3, so 51 becomes 54.
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->fadeAlpha, 54);
    EXPECT_EQ(w->particleTable[0].fadeAlpha, 54) << "born at 51, stepped once";
    // Falling: a particle near its target stops there.
    EfctParticleWorkSetFadeAlphaAnime(w, 0.0f, 0.1f);
    w->particleTable[0].fadeAlpha = 5;
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleTable[0].fadeAlpha, 0);
}

TEST_F(Particles, AlphaAnimationsStepTowardTheirTargetFromWhereTheyStand) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(60.0f));
    EfctParticleWorkUpdate(w, FRAME);
    ASSERT_EQ(w->particleNum, 1);
    // A fall toward 51, then the alpha set at once below it: the set ends
    // the animation, nothing steps away from 0 (and wraps) afterwards.
    EfctParticleWorkSetFadeAlphaAnime(w, 0.2f, 1.0f);
    EfctParticleWorkUpdate(w, FRAME);
    EfctParticleWorkSetFadeAlpha(w, 0.0f);
    EXPECT_FALSE(EfctParticleWorkCheckFlg(w, PARTICLE_WORK_ALPHA_ANIME));
    // Ten more frames at 3 a frame would show if either alpha were still being stepped.
    for (int f = 0; f < 10; f++) EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->fadeAlpha, 0);
    EXPECT_EQ(w->particleTable[0].fadeAlpha, 0);
    // A fall (3 a frame) whose alpha stands below its target climbs to it.
    // The work steps before its particles: its last step ends the animation
    // before theirs.
    EfctParticleWorkSetFadeAlpha(w, 1.0f);
    EfctParticleWorkSetFadeAlphaAnime(w, 0.2f, 1.0f);
    // The fields are written directly because EfctParticleWorkSetFadeAlpha would end the animation
    // just started.
    w->fadeAlpha = w->particleTable[0].fadeAlpha = 40;
    // Both climb by 3 from 40. In the fourth frame 49 + 3 would pass 51, so the work stops at 51
    // and clears the animation flag; the particles, stepped after it, find no animation and stay
    // at 49.
    const struct {
        u8 work, particle;
    } steps[] = {{43, 43}, {46, 46}, {49, 49}, {51, 49}, {51, 49}};
    for (const auto& a : steps) {
        EfctParticleWorkUpdate(w, FRAME);
        EXPECT_EQ(w->fadeAlpha, a.work);
        EXPECT_EQ(w->particleTable[0].fadeAlpha, a.particle);
    }
    EXPECT_FALSE(EfctParticleWorkCheckFlg(w, PARTICLE_WORK_ALPHA_ANIME));
}

TEST_F(Particles, FadeAlphaReachesTheFogRenderersWork) {
    // Built by hand because the fixture's Record adds no render record.
    void* p = Place(mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc()),
                                                mk::BuildEmitterRecord(mk::SquareEmitterDesc()),
                                                mk::BuildRenderRecord(EFCT_P_FOG, mk::BuildFogRenderRecord({}))));
    EfctParticleWork* w = EfctParticleWorkCreateFromInitData(
        reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(p, 0)));
    ASSERT_NE(w, nullptr);
    // Registered by hand, since this work does not go through Make; the fixture then destroys it.
    works_.push_back(w);
    const auto* fog = static_cast<const EfctPFogRenderWork*>(w->renderWork.renderWork);
    ASSERT_NE(fog, nullptr);
    EXPECT_EQ(fog->fadeAlpha, 255);
    EfctParticleWorkSetFadeAlpha(w, 0.5f);
    EXPECT_EQ(fog->fadeAlpha, 127);
}

TEST_F(Particles, BirthKeysReachBackBeforeTheirFirstTime) {
    // Keys at 1 s and 2 s, read at 0 s: the first segment extended back, for
    // every kind of birth key. A rate that turns negative there emits
    // nothing and owes no births.
    const struct {
        const char* what;
        float per0, per1;   // rate keys
        int born;
        float birthTime;
    } rates[] = {{"rate 120 to 180: 60", 120.0f, 180.0f, 1, 0.0f}, {"rate 60 to 180: -60", 60.0f, 180.0f, 0, 0.0f}};
    // Per frame, a rate of 60 is one whole birth with nothing left over. A rate of -60 would be a
    // debt of one birth if it were added to the accumulator.
    for (const auto& r : rates) {
        mk::ParticleDesc d = mk::ParticleSampleDesc();
        d.per = {{1, 1.0f, r.per0, 0.0f}, {1, 2.0f, r.per1, 0.0f}};
        d.size = {{1, 1.0f, 3.0f, 0.0f}, {1, 2.0f, 4.0f, 0.0f}};
        d.vel = {{1, 1.0f, 3.0f, 0.0f, 0.0f}, {1, 2.0f, 4.0f, 0.0f, 0.0f}};
        d.rotate = {{1, 1.0f, 60.0f, 60.0f, 0.0f, 0.0f}, {1, 2.0f, 30.0f, 30.0f, 0.0f, 0.0f}};
        EfctParticleWork* w = Make(d);
        ASSERT_NE(w, nullptr) << r.what;
        EfctParticleWorkUpdate(w, FRAME);
        EXPECT_EQ(w->particleNum, r.born) << r.what;
        EXPECT_FLOAT_EQ(w->birthTime, r.birthTime) << r.what;
        if (r.born == 0) continue;
        EXPECT_EQ(w->particleTable[0].baseScale, 2 * 512) << "size 3 to 4: 2";
        EXPECT_FLOAT_EQ(w->particleTable[0].vel.y, 2.0f) << "speed 3 to 4: 2";
        EXPECT_EQ(w->particleTable[0].cRot, 402) << "angle 60 to 30: 90 degrees, 1.5708 x 256";
    }

    // A spread reaching back to -60 about a rate of 10: 5 in 12 of the rates
    // drawn at 0 s are below zero, and none lowers the accumulator.
    mk::ParticleDesc spread = mk::ParticleSampleDesc(0.0f, 200);
    spread.ageType = 2;
    // The rate is 10 at both keys while the spread goes from 0 to 60, so one second before the
    // first key it is -60. Draws then lie between -50 and 70, and 50 of those 120 are below zero.
    spread.per = {{1, 1.0f, 10.0f, 0.0f}, {1, 2.0f, 10.0f, 60.0f}};
    EfctParticleWork* s = Make(spread);
    for (int f = 0; f < 200; f++) {
        // Each update advances the time, so it is set back to keep reading the keys at 0 s.
        s->totalTime = 0.0f;
        EfctParticleWorkUpdate(s, FRAME);
        ASSERT_GE(s->birthTime, 0.0f) << "frame " << f;
    }
    // Dropping the negative draws must not stop the positive ones from emitting.
    EXPECT_GT(s->particleNum, 0);

    // Intervals rising from 0.1 s at 1 s to 1 s at 2 s reach back below zero
    // before 0.89 s: no bursts and no countdown owed there, so from key 0 on
    // the bursts come as they do for the same keys starting at 0 s.
    auto bursts = [this](float first, float from, float to, float* atFrom) {
        // Each burst is one particle, so particleNum counts bursts as long as none dies and the
        // cap of 200 is not reached.
        mk::ParticleDesc d = mk::ParticleSampleDesc(0.0f, 200);
        d.ageType = 2;
        d.pType = PARTICLE_TYPE_NORMAL_INTERVAL_EMIT;
        // Interval at time 0 for keys from 1 s: 0.1 - 0.9 = -0.8. It crosses zero where 0.1 + 0.9
        // * (t - 1) = 0, at about 0.89 s.
        d.interval = {{1, first, 1.0f, 0.1f, {0, 0}}, {1, first + 1.0f, 1.0f, 1.0f, {0, 0}}};
        EfctParticleWork* w = Make(d);
        int before = 0;
        while (w->totalTime < to) {
            // Read before the update, which advances totalTime. The last frame to start before the
            // first key therefore sets both the starting count and the countdown taken there.
            const bool reachedBack = w->totalTime < from;
            EfctParticleWorkUpdate(w, FRAME);
            if (reachedBack) {
                before = w->particleNum;
                *atFrom = w->birthTime;
            }
        }
        return w->particleNum - before;
    };
    float owed = 0.0f, unused = 0.0f;
    // Both runs count over 9 s from key 0: from 1 s to 10 s for the late keys and from 0 s to 9 s
    // for the early ones, which never reach back and so leave their countdown unset.
    const int late = bursts(1.0f, 1.0f, 10.0f, &owed), early = bursts(0.0f, 0.0f, 9.0f, &unused);
    // A countdown may pass zero by at most the one frame that triggers the next burst. Anything
    // lower would be time owed from before key 0.
    EXPECT_GE(owed, -FRAME) << "the countdown at key 0";
    EXPECT_NEAR(late, early, 1) << "bursts in the 9 s from key 0";
}

TEST_F(Particles, StartTable) {
    EfctParticle p{};
    p.renderFlag = 0x5A;
    p.colNo = 3;
    zuFVec pos = {1, 2, 3, 1}, vel = {4, 5, 6, 0};
    // The stored age scale is 16 divided by the input: 0.5 gives 32 and 4 gives 4. 0.05 would give
    // 320 and is held at 255, as is the division by 0; a negative input counts as 1. The size is
    // multiplied by 512, so 0.25 gives 128, and a negative size gives 0.
    const struct {
        float ageScale, size;
        u8 scale;
        u16 baseScale;
    } cases[] = {{1.0f, 1.0f, 16, 512}, {0.5f, 0.25f, 32, 128}, {0.05f, 1.0f, 255, 512},
                 {0.0f, 1.0f, 255, 512}, {-2.0f, -3.0f, 16, 0}, {4.0f, 0.0f, 4, 0}};
    for (const auto& c : cases) {
        ASSERT_EQ(EfctParticleStart(&p, &pos, &vel, 1.0f, -2.0f, c.ageScale, c.size, 200, 3.0f, 0.25f), &p);
        EXPECT_EQ(p.ageScale, c.scale) << c.ageScale;
        EXPECT_EQ(p.baseScale, c.baseScale) << c.size;
    }
    EXPECT_EQ(p.flag, 0x17);
    // A start leaves the render flag alone but resets the colour number, which was 3.
    EXPECT_EQ(p.renderFlag, 0x5A);
    EXPECT_EQ(p.colNo, 0);
    // Angles are stored at 256 to the unit: 1.0 becomes 256 and the turning speed -2.0 becomes
    // -512.
    EXPECT_EQ(p.cRot, 256);
    EXPECT_EQ(p.dRot, -512);
    EXPECT_EQ(p.timer, 0.25f);
    EXPECT_EQ(p.dt, 0.25f);
    EXPECT_EQ(p.m, 3.0f);
    EXPECT_EQ(p.fadeAlpha, 200);
    EXPECT_EQ(p.vel.z, 6.0f);
    EXPECT_EQ(EfctParticleStart(nullptr, &pos, &vel, 0, 0, 1, 1, 0, 1, 0), nullptr);
}

TEST_F(Particles, MotionAndMasslessParticles) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(0.0f, 2));
    EfctParticle* p = w->particleTable;
    for (int i = 0; i < 2; i++) {
        zuFVec pos = {0, 0, 0, 1}, vel = {1, 0, 0, 0};
        // The two differ in mass alone, 0 and 2. The last argument sets each record's own time
        // step to 0.5.
        EfctParticleStart(&p[i], &pos, &vel, 0, 0, 1, 1, 255, i == 0 ? 0.0f : 2.0f, 0.5f);
        p[i].force = {4, 4, 4, 0};
    }
    // The move is passed 0 but still covers 0.5 s, as it steps by the time stored in each record.
    EfctParticleTableMove(w, 0.0f);
    // Mass 0 moves by its velocity alone; mass 2: x += v dt + f/2 q dt.
    EXPECT_EQ(p[0].pos.x, 0.5f);
    EXPECT_EQ(p[0].pos.y, 0.0f);
    EXPECT_EQ(p[0].vel.x, 1.0f);
    // Force 4 over mass 2 is an acceleration f of 2, and q is 0.5 squared. So x = 1 * 0.5 + 1 *
    // 0.25 = 0.75, y = 0.25, and the speed along y grows by 2 * 0.5 = 1.
    EXPECT_EQ(p[1].pos.x, 0.75f);
    EXPECT_EQ(p[1].pos.y, 0.25f);
    EXPECT_EQ(p[1].vel.y, 1.0f);
    EXPECT_EQ(w->renderTop, &p[0]);
}

TEST_F(Particles, FreeRecordsAreTheLowestAndNeverWrap) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(0.0f, 4));
    EfctParticle* t = w->particleTable;
    for (int i = 0; i < 4; i++) {
        // Finding a record does not claim it. Without the reserve that follows, the next search
        // would return the same one.
        ASSERT_EQ(EfctParticleWorkGetFreeParticle(w), &t[i]);
        EfctParticleReserve(&t[i]);
    }
    EXPECT_EQ(EfctParticleWorkGetFreeParticle(w), nullptr) << "full";
    // A reserve sets the alive bit alone; a started particle has 0x17.
    EXPECT_EQ(t[0].flag, PARTICLE_ALIVE);
    // A kill-all frees from the first record again.
    EfctParticleWorkKillAll(w);
    EXPECT_EQ(EfctParticleWorkGetFreeParticle(w), &t[0]);
}

TEST_F(Particles, WarpMovesWorldRecordsOnly) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc(0.0f, 2));
    w->particleTable[1].pos = {1, 0, 0, 1};
    w->particleTable[1].vel = {0, 1, 0, 0};
    zuMat m = {};
    m.m[0][1] = 1;   // x -> y
    m.m[1][0] = -1;  // y -> -x
    m.m[2][2] = 1;
    m.m[3][3] = 1;
    m.m[3][0] = 10;
    EfctParticleWorkWarpParticles(w, &m);
    // Vectors are rows, so (1, 0, 0) picks up matrix row 0, giving y = 1, plus the 10 from row 3.
    // The velocity takes the rotation without the translation.
    EXPECT_EQ(w->particleTable[1].pos.x, 10.0f);
    EXPECT_EQ(w->particleTable[1].pos.y, 1.0f);
    EXPECT_EQ(w->particleTable[1].vel.x, -1.0f);
    EXPECT_EQ(w->particleTable[0].pos.x, 10.0f) << "dead records too";
    w->particleData->pType = PARTICLE_TYPE_LOCAL;
    EfctParticleWorkWarpParticles(w, &m);
    // A second warp would have moved x from 10 to -1 + 10 = 9, so 10 means the local particles
    // were left alone.
    EXPECT_EQ(w->particleTable[1].pos.x, 10.0f);
}

TEST_F(Particles, DataItCannotRunIsRefused) {
    struct Case {
        const char* what;
        void (*edit)(mk::ParticleDesc&);
    } cases[] = {
        {"age type 3", [](mk::ParticleDesc& d) { d.ageType = 3; }},
        {"no size keys", [](mk::ParticleDesc& d) { d.size.clear(); }},
        {"no rate keys", [](mk::ParticleDesc& d) { d.per.clear(); }},
        {"no rotation keys", [](mk::ParticleDesc& d) { d.rotate.clear(); }},
        {"particle type 2", [](mk::ParticleDesc& d) { d.pType = 2; }},
    };
    for (const Case& c : cases) {
        mk::ParticleDesc d = mk::ParticleSampleDesc();
        c.edit(d);
        EfctParticleWorkInitData* init = Record(d);
        // The loader returns the outer record even when it refuses a part. The refusal shows as a
        // zeroed address, and the create turns that into null.
        ASSERT_NE(init, nullptr);
        EXPECT_EQ(init->particleData.addr, 0u) << c.what;
        EXPECT_EQ(EfctParticleWorkCreateFromInitData(init), nullptr) << c.what;
    }
    // Without emitter data there is nothing to emit through.
    EfctParticleWorkInitData* init = Record(mk::ParticleSampleDesc());
    // The particle data is good here, which leaves the missing emitter as the only reason for the
    // refusal.
    init->emitterData.addr = 0;
    EXPECT_EQ(EfctParticleWorkCreateFromInitData(init), nullptr);
    // Emitter types that cannot emit are refused with the record.
    for (int type : {-1, 9, 12, 16, 19, 23, 28, 255}) {
        mk::EmitterDesc e = mk::SquareEmitterDesc();
        e.emitterType = static_cast<s16>(type);
        EXPECT_EQ(Record(mk::ParticleSampleDesc(), e)->emitterData.addr, 0u) << type;
    }
    mk::EmitterDesc keyless = mk::SquareEmitterDesc();
    keyless.keys.clear();
    keyless.keyNums = 0;
    EXPECT_EQ(Record(mk::ParticleSampleDesc(), keyless)->emitterData.addr, 0u) << "no shape keys";
}

TEST_F(Particles, OwnersEmittingThemselves) {
    mk::ParticleDesc d = mk::ParticleSampleDesc(60.0f);
    d.ageType = PARTICLE_AGE_ETERNAL;
    d.ageMax = 2.0f;
    d.ageMaxChange = 0.5f;
    d.flg = 1;   // the work's own update does not emit
    EfctParticleWork* w = Make(d);
    EfctParticleWorkUpdate(w, FRAME);
    EXPECT_EQ(w->particleNum, 0);

    // The weapon form: the particle's force is the given velocity and the
    // life spread is not divided by the life.
    zuFVec vel = {1, 2, 3, 0};
    float birthTime = 0.0f;
    // The caller supplies the accumulator, the counter and the cap. At 60 a second one frame makes
    // exactly one birth.
    EfctParticleWorkEmitting2(w, w->emitterWork, &vel, FRAME, 0.0f, &birthTime, &w->particleNum, 64);
    ASSERT_EQ(w->particleNum, 1);
    EXPECT_EQ(w->particleTable[0].force.z, 3.0f);
    EXPECT_EQ(EfctParticleWorkEmittingBySelfEmitter(w, FRAME, 0.0f, &birthTime), 1);
    EXPECT_EQ(w->particleNum, 2);
    // The self-emitting form is given no velocity, so the second particle starts without force.
    EXPECT_EQ(w->particleTable[1].force.z, 0.0f);
    // Stopping an eternal work kills its particles.
    EfctParticleWorkStopEmitting(w);
    EXPECT_EQ(w->particleTable[0].flag, 0);
    EXPECT_EQ(w->particleTable[1].flag, 0);
}

TEST_F(Particles, FlagsAndNullWorks) {
    EfctParticleWork* w = Make(mk::ParticleSampleDesc());
    EXPECT_EQ(EfctParticleWorkSetFlg(w, 0x40 | 0x100, 1), w);
    // The compare wants all the given bits set, while the check below is content with one of them:
    // 0x40 is set and 0x200 is not.
    EXPECT_EQ(EfctParticleWorkCompareFlg(w, 0x40 | 0x100), 1);
    EXPECT_EQ(EfctParticleWorkCompareFlg(w, 0x40 | 0x200), 0);
    EXPECT_EQ(EfctParticleWorkCheckFlg(w, 0x40 | 0x200), 1);
    EfctParticleWorkSetFlg(w, 0x40, 2);
    EXPECT_EQ(EfctParticleWorkCheckFlg(w, 0x40), 0) << "any mode but 1 clears";
    EfctParticleWorkSetAllParticleFlg(w, 0x120, 1);
    // A record's flag keeps the low byte, so 0x120 arrives as 0x20. Record 5 was never born, which
    // shows that free records are written too.
    EXPECT_EQ(w->particleTable[5].flag, 0x20);
    EXPECT_EQ(EfctParticleWorkGetEmitterType(w), EMITTER_TYPE_SQUARE);
    EXPECT_EQ(EfctParticleWorkGetMaxNums(w), 64);
    EXPECT_EQ(EfctParticleWorkGetEmitterFrame(w), &w->emitter.frame);
    EXPECT_EQ(EfctParticleWorkCheckFlg(nullptr, 1), 0);
    EXPECT_EQ(EfctParticleWorkGetEmitterType(nullptr), -1);
    EXPECT_EQ(EfctParticleWorkStartAnim(nullptr), nullptr);
    EXPECT_EQ(EfctParticleWorkDestroy(nullptr), nullptr);
}

}  // namespace
}  // namespace ptest
