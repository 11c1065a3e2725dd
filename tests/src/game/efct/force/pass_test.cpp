// The registry, the list of a particle work and the force pass.
#include <bit>
#include <cmath>
#include <string>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_f_normal.h"
#include "src/game/efct/efct_frame.h"
#include "tests/src/game/efct/force/force_fixture.h"

namespace {

using ftest::ForceTest;
using ftest::P;

// Recording kinds: A and B are forces, C and D deflectors.
std::vector<std::string> calls;
// Grows in step with calls: true where the batch came with an inverse emitter matrix.
std::vector<bool> invGiven;

std::string letter(int kind) {
    switch (kind) {
        case FF_MOTOR: return "A";
        case FF_EXPLODE: return "B";
        case FF_SQUARE_DEFLECTOR: return "C";
        case FF_VEL_REGULATER: return "D";
        default: return "?";
    }
}

// The record is ignored, so the kind that rec_particles reads has to be filled in outside this
// function.
EfctForceField* rec_construct(EfctForceFieldInitData*) { return EfctForceFieldAlloc(); }
void rec_particles(ForceFieldInputParticle* in, EfctForceField* ff, float, float) {
    // An entry joins the kind's letter and the batch size, so "A96" is one batch of 96 records
    // given to FF_MOTOR.
    calls.push_back(letter(ff->kind) + std::to_string(in->particleNum));
    invGiven.push_back(in->invEmitterLTM != nullptr);
}
void* rec_keys(EfctForceFieldInitData* base, u32 offset, int n, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, n, allocFlg, 12);
}

class PassTest : public ForceTest {
protected:
    void SetUp() override {
        ForceTest::SetUp();
        calls.clear();
        invGiven.clear();
        // This has to follow ForceTest::SetUp, because attaching the type there empties the
        // registry and would remove the recorders.
        for (int kind : {FF_MOTOR, FF_EXPLODE, FF_SQUARE_DEFLECTOR, FF_VEL_REGULATER}) {
            EfctForceFieldRegistry(kind, rec_construct, rec_particles, EfctForceFieldFree, nullptr);
            EfctForceFieldRegisterUnserialize(kind, rec_keys);
        }
    }
    static mk::ForceDesc Kind(uint16_t kind) { return mk::ForceOf(kind, 0, {1.0f}); }
};

TEST_F(PassTest, WorldWorkRunsBatchesOf96AndClearsEveryForce) {
    EfctParticleWork* w = MakeWith(mk::ParticleSampleDesc(30.0f, 200), {Kind(FF_MOTOR)});
    ASSERT_NE(w, nullptr);
    // Each record starts with a nonzero force, w included, so the zeros checked below can only
    // come from the pass.
    for (int i = 0; i < 200; i++) w->particleTable[i].force = {1, 2, 3, 4};
    EfctForceGetParticles(w->forceFieldWork, w, ptest::FRAME);
    // The table of 200 is split as 96 + 96 + 8, and the short rest still gets its own call.
    EXPECT_EQ(calls, (std::vector<std::string>{"A96", "A96", "A8"}));
    EXPECT_EQ(invGiven, (std::vector<bool>{false, false, false}));
    // Live or not, every record starts the frame without force.
    for (int i = 0; i < 200; i++) EXPECT_EQ(w->particleTable[i].force.w, 0.0f) << i;
}

TEST_F(PassTest, LocalWorkRunsOneBatchOfTheWholeTable) {
    mk::ParticleDesc d = mk::ParticleSampleDesc(30.0f, 200);
    // Particles of a local work are held in the emitter's space, so each force is handed the
    // inverse matrix to bring its own placement there.
    d.pType = PARTICLE_TYPE_LOCAL;
    EfctParticleWork* w = MakeWith(d, {Kind(FF_MOTOR), Kind(FF_SQUARE_DEFLECTOR)});
    ASSERT_NE(w, nullptr);
    EfctParticleWorkCulcForceFieldCore(w, w->forceFieldWork, ptest::FRAME);
    EXPECT_EQ(calls, (std::vector<std::string>{"A200", "C200"}));
    EXPECT_EQ(invGiven, (std::vector<bool>{true, true}));
}

TEST_F(PassTest, ForcesActNewestFirstThenDeflectorsInOrderAndUnknownKindsAreSkipped) {
    // Kinds 7 and 259 have no functions: they make nothing and stop nothing.
    EfctParticleWork* w =
        MakeWith(mk::ParticleSampleDesc(), {Kind(FF_MOTOR), Kind(FF_PUSH), Kind(FF_EXPLODE), Kind(FF_SQUARE_DEFLECTOR),
                                            Kind(FF_VEL_LIMITTER), Kind(FF_VEL_REGULATER)});
    ASSERT_NE(w, nullptr);
    EfctForceFieldWork* ffw = w->forceFieldWork;
    ASSERT_NE(ffw, nullptr);
    // Six forces are named, but FF_PUSH and FF_VEL_LIMITTER have no functions, which leaves four.
    EXPECT_EQ(ffw->FFNums, 4);
    EfctForceGetParticles(ffw, w, ptest::FRAME);
    // Forces go in at the head of the list and deflectors at the tail. Naming A, B, C, D therefore
    // gives the list B, A, C, D, and the positions used below count along that list.
    EXPECT_EQ(calls, (std::vector<std::string>{"B64", "A64", "C64", "D64"}));
    // Positions past the count stop at the last node; one more is refused.
    EXPECT_EQ(EfctFFWorkGetFFFromWork(ffw, 4), EfctFFWorkGetFFFromWork(ffw, 3));
    EXPECT_EQ(EfctFFWorkGetFFFromWork(ffw, 3)->kind, FF_VEL_REGULATER);
    EXPECT_EQ(EfctFFWorkGetFFFromWork(ffw, 5), nullptr);
    EXPECT_EQ(EfctFFWorkGetFFFromWork(ffw, -1), nullptr);
    EXPECT_EQ(EfctFFWorkGetFFNoByName(ffw, ""), 0);
    EXPECT_EQ(EfctFFWorkGetFFNoByName(ffw, "ff0"), -1);
    int n = 0;
    EXPECT_EQ(EfctForceFieldWorkGetFFNums(ffw, &n), 4);
    // Deleting the tail makes its predecessor the tail; a node not listed is refused.
    EXPECT_EQ(EfctFFDeleteByNo(ffw, 3), 1);
    EXPECT_EQ(ffw->pFFLast->pForceField->kind, FF_SQUARE_DEFLECTOR);
    EXPECT_EQ(EfctFFDelete(ffw, nullptr), 0);
    // Position 0 is B. With D already gone, A and C remain, so the count is 2 and A becomes the
    // head.
    EXPECT_EQ(EfctFFDelete(ffw, EfctFFWorkGetFFFromWork(ffw, 0)), 1);
    EXPECT_EQ(ffw->FFNums, 2);
    EXPECT_EQ(ffw->pFFList->pForceField->kind, FF_MOTOR);
}

TEST_F(PassTest, FlagBit0HangsTheForceUnderTheEmitterFrame) {
    mk::ForceDesc hung = Kind(FF_MOTOR);
    hung.flg = FF_FLG_EMITTER_CHILD;
    EfctParticleWork* w = MakeWith(mk::ParticleSampleDesc(), {hung, Kind(FF_EXPLODE)});
    ASSERT_NE(w, nullptr);
    EfctFrame* emitter = EfctParticleWorkGetEmitterFrame(w);
    // The hung force was named first but sits at position 1, because the second one was put in
    // front of it.
    EXPECT_EQ(EfctFrameGetParent(EfctFFWorkGetFFFromWork(w->forceFieldWork, 1)->header.frame), emitter);
    EXPECT_EQ(EfctFrameGetParent(EfctFFWorkGetFFFromWork(w->forceFieldWork, 0)->header.frame), nullptr);
    // Moved with the emitter: the force's world position follows it.
    const zuFVec at{0, 3, 0, 1};
    EfctFrameTranslate(emitter, &at);
    // Row 3 of the matrix holds the translation. The force has no offset of its own, so it shows
    // the emitter's 3.
    EXPECT_EQ(EfctFrameGetLTM(EfctFFWorkGetFFFromWork(w->forceFieldWork, 1)->header.frame)->m[3][1], 3.0f);
}

TEST_F(PassTest, FrameTakesRotationInRadiansWithinPlusMinusPi) {
    mk::ForceDesc d = Kind(FF_MOTOR);
    // 270 degrees is beyond half a turn, so it is expected to come out as 270 - 360 = -90 degrees.
    d.rot[1] = 270.0f;
    d.pos[0] = 5.0f;
    EfctForceField* ff = Force(d);
    ASSERT_NE(ff, nullptr);
    zuMat want;
    sceVu0UnitMatrix(want.m);
    // The constant is the float just below pi, about 3.1415925, so half of it with a minus sign is
    // the -90 degree turn.
    sceVu0RotMatrixY(want.m, want.m, -std::bit_cast<float>(0x40490FDAu) / 2.0f);
    const zuMat* m = EfctFrameGetMatrix(ff->header.frame);
    for (int r = 0; r < 3; r++)
        for (int c = 0; c < 3; c++) EXPECT_NEAR(m->m[r][c], want.m[r][c], 1e-6f) << r << c;
    EXPECT_EQ(m->m[3][0], 5.0f);
    // An angle of many turns is reduced at once, not turn by turn.
    d.rot[1] = 1e30f;
    // Taking one turn off a float this large leaves it unchanged, so a loop that did so would
    // never end.
    ff = Force(d);
    ASSERT_NE(ff, nullptr);
    EXPECT_TRUE(std::isfinite(EfctFrameGetMatrix(ff->header.frame)->m[0][0]));
}

TEST_F(PassTest, TransparencySetsAlphaByViewDepth) {
    std::vector<EfctParticle> ps = {P({0, 0, 40, 1}), P({0, 0, 75, 1}), P({0, 0, 100, 1}), P({0, 0, 10, 1})};
    // Zeroed so that the work's own transparency flag is off and only the auto-alpha mode turns
    // the fade on at first.
    EfctParticleWork work{};
    ForceFieldInputParticle in{ps.data(), 4, &work, nullptr};
    ftest::cam.autoAlpha = 1;
    // Alpha climbs from 0 at depth 50 to 255 at depth 100. Depth 75 gives 0.5 * 255 = 127.5, cut
    // to 127, and depth 40 lies before the range and gives 0.
    EfctForceTransparencyParticle(&in, nullptr, 100.0f, 50.0f);
    EXPECT_EQ(ps[0].fadeAlpha, 0);
    EXPECT_EQ(ps[1].fadeAlpha, 127);
    EXPECT_EQ(ps[2].fadeAlpha, 255);
    // With a matrix the position goes through it first.
    zuMat ltm;
    sceVu0UnitMatrix(ltm.m);
    // The particle at depth 10 moves to 10 + 65 = 75 and so gets the same 127 as above.
    ltm.m[3][2] = 65.0f;
    EfctForceTransparencyParticle(&in, &ltm, 100.0f, 50.0f);
    EXPECT_EQ(ps[3].fadeAlpha, 127);
    // Without the mode or the work's flag every record is opaque.
    ftest::cam.autoAlpha = 0;
    EfctForceTransparencyParticle(&in, nullptr, 100.0f, 50.0f);
    EXPECT_EQ(ps[0].fadeAlpha, 255);
    // The work's flag alone is enough: the mode is still off, yet the near record fades to 0
    // again.
    work.flag = PARTICLE_WORK_TRANSPARENCY;
    EfctForceTransparencyParticle(&in, nullptr, 100.0f, 50.0f);
    EXPECT_EQ(ps[0].fadeAlpha, 0);
}

TEST_F(PassTest, UnserializeRefusesKindsWithoutFunctionsAndCopiesOnRequest) {
    // Kinds outside 0..21 and 256..262 have no registry row to read.
    for (uint16_t kind :
         {uint16_t(22), uint16_t(255), uint16_t(263), uint16_t(300), uint16_t(65535), uint16_t(FF_PUSH)})
        EXPECT_EQ(Record(mk::ForceOf(kind, 0, {1.0f})), nullptr) << kind;
    // Registering a kind outside the table must not make it usable, so its record is still refused
    // afterwards.
    EfctForceFieldRegistry(300, rec_construct, rec_particles, EfctForceFieldFree, nullptr);
    EfctForceFieldRegisterUnserialize(300, rec_keys);
    EXPECT_EQ(Record(mk::ForceOf(300, 0, {1.0f})), nullptr);

    mk::ForceDesc d = mk::GravityForce(0.0005f);
    d.pos[0] = 7.0f;
    const mk::Bytes stored = mk::BuildForceFieldRecord(d);
    void* p = Place(stored);
    // With 1 as the second argument the result is a separate allocation that the test owns, which
    // is why it is freed by hand at the end.
    auto* copy = static_cast<EfctForceFieldInitData*>(EfctForceFieldInitDataUnserialize(p, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(std::memcmp(p, stored.data(), stored.size()), 0) << "the stored record stays as it was";
    EXPECT_EQ(copy->kind, FF_GRAVITY);
    EXPECT_EQ(copy->pos[0], 7.0f);
    EXPECT_EQ(copy->pos[3], 0.0f);
    // Strength below 0.001 cannot act; the kinds without a check always can.
    EXPECT_EQ(EfctForceFieldInitDataValidCheck(copy), 1);
    // The check answers 1 for a force that cannot act and 0 for one that can, the reverse of what
    // its name suggests.
    EXPECT_EQ(EfctForceFieldInitDataValidCheck(Record(mk::GravityForce(0.5f))), 0);
    EXPECT_EQ(EfctForceFieldInitDataValidCheck(Record(mk::ForceOf(FF_SEA_HEIGHT, 0, {0.0f}))), 0);
    EXPECT_EQ(EfctForceFieldInitDataSerialize(copy), nullptr);
    // The copy's keys are a block of their own. They go first, since their address is read from
    // the copy.
    zuFree(copy->paramKey.get());
    zuFree(copy);
}

TEST_F(PassTest, KeyTimesThatAreNoNumberAreRefusedAndNeverReadPast) {
    // A gravity whose second key has no time: refused with its record.
    mk::ForceDesc d = mk::GravityForce(2.0f);
    d.keys = mk::ForceKey(FF_GRAVITY, {2.0f, 0.0f}, 0.0f, 1);
    const mk::Bytes second = mk::ForceKey(FF_GRAVITY, {3.0f, 0.0f}, NAN, 1);
    d.keys.insert(d.keys.end(), second.begin(), second.end());
    d.keyNums = 2;
    EXPECT_EQ(Record(d), nullptr);
    // Both keys have the same size, so half of the bytes is exactly the first key. The same record
    // is now accepted, which pins the refusal on the second key's time.
    d.keys.resize(d.keys.size() / 2);
    d.keyNums = 1;
    EXPECT_NE(Record(d), nullptr);
    // The sampling over such keys (two, exactly): no segment matches, the
    // last key holds and nothing past it is read.
    std::vector<EfctNormalField> keys = {{1, 0.0f, 2.0f, 0.0f}, {1, NAN, 3.0f, 0.0f}};
    // Comparisons with NaN are false, so a time before, between or after the keys finds no segment
    // and takes the last key's 3.0.
    for (float t : {-1.0f, 0.5f, 5.0f}) {
        float v[2] = {};
        EXPECT_EQ(EfctForceSampleKeys(keys.data(), 2, sizeof(EfctNormalField), t, 2, v), 1);
        EXPECT_EQ(v[0], 3.0f) << t;
    }
}

TEST_F(PassTest, AttachesRegisterTheTypeAndEveryKind) {
    EXPECT_NE(EfctControlWorkGetFuncTable(FORCE_FIELD_TYPE), nullptr);
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(FORCE_FIELD_TYPE), "ff00");
    for (uint16_t kind : {1, 2, 3, 4, 5, 10, 11, 18, 19, 20, 21, 257, 258, 261, 262}) {
        // Goes the whole way from stored bytes to a created field, so it fails if a kind lacks its
        // unserialize or construct function.
        EfctForceField* ff = Force(mk::ForceOf(kind, 0, {1.0f, 1.0f}));
        ASSERT_NE(ff, nullptr) << kind;
        EXPECT_EQ(ff->kind, kind);
    }
    // A second attach is enough to lose the kinds that SetUp registered; gravity worked in the
    // loop above and is refused now.
    EfctForceFieldAttachECW();
    EXPECT_EQ(Force(mk::ForceOf(FF_GRAVITY, 0, {1.0f})), nullptr) << "attaching the type empties the registry";
}

}  // namespace
