/*
 * Tests hit marks, auras, added effects and the count that keeps the effect camera on. Works are
 * created directly and then driven either through their own functions or through the control
 * work's, which find the aura and added-effect works because creation registers them. The tests
 * fill tables until a request is refused, then check that removal gives back slots, heap budget,
 * camera holds and the character's draw function. MarksTest owns the shared data and frees it
 * after the effects that use it.
 */
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "src/game/efct/efct_aura.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_bashi_mark.h"
#include "src/game/efct/efct_basic_node_epu.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/types/types_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

using namespace efcttypes;

namespace {

// Does nothing; its address identifies the character's own draw, so a test can tell whether an
// aura has replaced it and whether it was put back.
void own_pre(SubCharacter*) {}

// The flag works in reverse: it is set while the effect camera is off, so a non-zero result means
// off.
u32 cameraOff() { return EfctControlWorkCheckFlg(EFCT_CONTROL_CAMERA); }

class MarksTest : public TypesTest {
protected:
    void SetUp() override {
        TypesTest::SetUp();
        node_ = static_cast<EfctInitData*>(zuCalloc(1, sizeof(EfctInitData)));
        nodeData_ = static_cast<EfctNodeInitData*>(zuCalloc(1, sizeof(EfctNodeInitData)));
        node_->id = 25;
        std::strcpy(node_->name, "mark");
        node_->initData.set(nodeData_);
        sc_ = static_cast<SubCharacter*>(zuCalloc(1, sizeof(SubCharacter)));
        sc_->pre_draw_function = own_pre;
    }
    // Live works go first, while the character and data they use still exist. A test that destroys
    // a work itself must null marks_ or aura_, or it would be destroyed twice here. The control
    // work is then made anew, so nothing registered or counted carries over.
    void TearDown() override {
        if (marks_) EfctBasicDestroy(&marks_->header, 1, 0);
        if (aura_) EfctBasicDestroy(&aura_->header, 1, 0);
        EfctControlWorkCleanUpAutoDestroyEfct();
        EfctControlWorkDestroy();
        EfctControlWorkCreate();
        zuFree(sc_);
        zuFree(nodeData_);
        zuFree(node_);
        if (particles_) zuFree(particles_);
        if (auraData_) zuFree(auraData_);
        TypesTest::TearDown();
    }
    // A hit-mark work whose eight descriptions make bare node effects.
    EfctBashiMarkWork* Marks() {
        marks_ = reinterpret_cast<EfctBashiMarkWork*>(EfctBashiMarkWorkCreate(nullptr));
        marks_->header.core.id = 10;
        // The loop variable is a reference to the pointer, so the table's own entries are
        // replaced.
        for (EfctInitData*& d : marks_->efctBashiMarkInitDataTable) d = node_;
        return marks_;
    }
    // An aura work with an anger aura of sample particles and no awake aura.
    EfctAuraWork* Aura(uint16_t pNumMax = 64) {
        const mk::Bytes b = mk::BuildParticleWorkRecord(mk::BuildParticleData(mk::ParticleSampleDesc(30.0f, pNumMax)),
                                                        mk::BuildEmitterRecord(mk::SquareEmitterDesc()));
        // The block stays in particles_ until TearDown, because the aura data refers to what is
        // unserialized from it.
        particles_ = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(particles_, b.data(), b.size());
        auraData_ = static_cast<EfctAuraInitData*>(zuCalloc(1, sizeof(EfctAuraInitData)));
        auraData_->angerAura.set(
            reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(particles_, 0)));
        aura_ = reinterpret_cast<EfctAuraWork*>(EfctAuraWorkCreate(auraData_));
        aura_->header.core.id = 41;
        return aura_;
    }

    EfctInitData* node_ = nullptr;
    EfctNodeInitData* nodeData_ = nullptr;
    SubCharacter* sc_ = nullptr;
    EfctBashiMarkWork* marks_ = nullptr;
    EfctAuraWork* aura_ = nullptr;
    void* particles_ = nullptr;
    EfctAuraInitData* auraData_ = nullptr;
};

// A mark counts as finished once its effect's EFCT_FLG_INST is clear. These two set that state by
// hand, so no script has to be played.
void finish(EfctBashiMark* m) { m->bashiEfct->core.flg &= ~EFCT_FLG_INST; }
void running(EfctBashiMark* m) { m->bashiEfct->core.flg |= EFCT_FLG_INST; }

}  // namespace

TEST_F(TypesTest, EffectCameraFollowsItsEnableCount) {
    // Starts from a known count of 0. Two enables give 2, the first release leaves 1 with the
    // camera still on, and the second switches it off.
    EfctControlWorkDisableEfctCamera();
    EfctControlWorkEnableEfctCamera(1);
    EfctControlWorkEnableEfctCamera(1);
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 2u);
    EXPECT_EQ(cameraOff(), 0u);
    EfctControlWorkEnableEfctCamera(0);
    EXPECT_EQ(cameraOff(), 0u) << "one user still holds it";
    EfctControlWorkEnableEfctCamera(0);
    EXPECT_NE(cameraOff(), 0u);
    EfctControlWorkEnableEfctCamera(0);
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 0u) << "never below 0";
    EXPECT_NE(cameraOff(), 0u);
    // The extra release above must leave no debt: one enable is enough to switch the camera on
    // again.
    EfctControlWorkEnableEfctCamera(1);
    EXPECT_EQ(cameraOff(), 0u);
    EfctControlWorkDisableEfctCamera();
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 0u);
    EXPECT_NE(cameraOff(), 0u);
}

// With no work registered, adding reports -1, while the start functions hand back the number they
// were given, 3 and 2 here. The status effect start differs and gives 0. The function table and
// file prefixes do not depend on a work.
TEST_F(TypesTest, CharacterServicesWithoutTheirWorkGiveTheEmptyResult) {
    const zuFVec pos{1.0f, 2.0f, 3.0f, 1.0f};
    EXPECT_EQ(EfctControlWorkStartBashiMark(-1, -1, &pos, &pos, 0), -1);
    EXPECT_EQ(EfctControlWorkAddAuraEfct(nullptr, 0), -1);
    EXPECT_EQ(EfctControlWorkAuraEfctStartAnim(3), 3);
    EXPECT_EQ(EfctControlWorkAuraEfctDelEfctBySubCharacter(nullptr), -1);
    EXPECT_EQ(EfctControlWorkAddAddEfct(0, 1, nullptr, &pos, 0), -1);
    EXPECT_EQ(EfctControlWorkAddEfctStartAnim(2, 0), 2);
    EXPECT_EQ(EfctControlWorkAddEfctDelEfctBySubCharacter(nullptr), -1);
    EXPECT_EQ(EfctControlWorkStartStatusEfct(nullptr, 0), 0);
    EXPECT_EQ(EfctControlWorkGetStatusEfctNoBySCP(nullptr), -1);
    for (int id : {10, 18, 41}) EXPECT_NE(EfctControlWorkGetFuncTable(id), nullptr) << id;
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(10), "bashi");
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(18), "adefc");
    EXPECT_STREQ(EfctControlWorkGetFilePrefix(41), "aura");
}

TEST_F(TypesTest, CharaEffectHolderIsMadeOnceAndUnregistered) {
    EfctControlWorkInitCharaEffect();
    void* holder = EfctBasicControlWorkGetCharaEffectWork();
    ASSERT_NE(holder, nullptr);
    EfctControlWorkInitCharaEffect();
    EXPECT_EQ(EfctBasicControlWorkGetCharaEffectWork(), holder);
    EfctControlWorkDestroyCharaEffect();
    EXPECT_EQ(EfctBasicControlWorkGetCharaEffectWork(), nullptr);
    // A second destroy, with no holder left, has to be harmless.
    EfctControlWorkDestroyCharaEffect();
}

// Marks fill the table from index 0 upwards. When the first ends, the later ones move down one
// place: the old second mark becomes entry 0, entry 15 becomes null, and the next start gets index
// 15.
TEST_F(MarksTest, SeventeenthMarkIsRefusedAndAFinishedMarkKeepsTheTablePacked) {
    EfctBashiMarkWork* w = Marks();
    const zuFVec pos{0.0f, 0.0f, 0.0f, 1.0f}, vec{1.0f, 0.0f, 0.0f, 0.0f};
    for (int i = 0; i < EFCT_BASHI_MARK_MAX; i++) ASSERT_EQ(EfctBashiMarkWorkStartBashiMark(w, -1, -1, &pos, &vec, 0), i);
    EXPECT_EQ(EfctBashiMarkWorkStartBashiMark(w, -1, -1, &pos, &vec, 0), -1);
    // Set on all marks so that only the one passed to finish below ends in the update.
    for (int i = 0; i < w->nums; i++) running(w->bashiMark[i]);
    EfctBashiMark* second = w->bashiMark[1];
    finish(w->bashiMark[0]);
    EfctBashiMarkWorkUpdate(&w->header, 1.0f / 60.0f);
    EXPECT_EQ(w->nums, 15);
    EXPECT_EQ(w->bashiMark[0], second);
    EXPECT_EQ(w->bashiMark[15], nullptr);
    EXPECT_EQ(EfctBashiMarkWorkStartBashiMark(w, -1, -1, &pos, &vec, 0), 15);
}

// The work takes a control-data slot for its non-magic data, gives it back
// once the data are taken, and a slot never taken goes back with the work:
// works made and destroyed one after another never run the slots out. Data
// taken (the header at entry 0, with its resources attached) are detached
// with the work.
TEST_F(MarksTest, NonMagicDataSlotIsHeldUntilTakenAndNeverKept) {
    DarInit();
    std::vector<CdDarEntry> entries = {{0, 0, mk::BuildEfctDataHeader(mk::EfctSampleHeaderDesc())},
                                       {mk::EFCT_SAMPLE_BINARY_ENTRY, 0, mk::EfctSampleBinary(5)}};
    for (int i = 0; i < 3; i++)
        entries.push_back({static_cast<uint32_t>(mk::EFCT_SAMPLE_ANIM_ENTRY + i), 0, mk::Bytes(16, 1)});
    for (int i : {0, 2}) entries.push_back({static_cast<uint32_t>(mk::EFCT_SAMPLE_TEX_ENTRY + i), 0, mk::Bytes(16, 2)});
    // The archive has to be in place before the works are created, since they load their data from
    // it.
    void* archive = DarFixtureAdd(entries);
    EfctDataList* textures = EfctBasicControlWorkGetTexDataListTop();
    auto freeSlots = [] {
        int n = 0;
        for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++)
            n += EfctControlDataCheckFree(EfctBasicControlWorkGetControlData(i)) ? 1 : 0;
        return n;
    };
    const int before = freeSlots();
    // One round more than there are slots, so a slot lost in each round would leave none for the
    // last.
    for (int round = 0; round < EFCT_CONTROL_DATA_NUMS + 1; round++) {
        EfctHeader* h = EfctBashiMarkWorkCreate(nullptr);
        h->core.id = 10;
        auto* w = reinterpret_cast<EfctBashiMarkWork*>(h);
        ASSERT_GE(w->normalBashiEcdID, 0) << round;
        const EfctControlData* ecd = EfctBasicControlWorkGetControlData(w->normalBashiEcdID);
        EXPECT_EQ(ecd->efctType, EFCT_CONTROL_DATA_NO_MAGIC);
        EXPECT_EQ(freeSlots(), before - 1);
        // Even rounds take the data with an update, which frees the slot and attaches the
        // textures; odd rounds destroy the work with the slot still held. Both must end with the
        // same number of free slots.
        if (round % 2 == 0) {
            EfctBashiMarkWorkUpdate(h, 1.0f / 60.0f);
            EXPECT_EQ(w->normalBashiEcdID, -1) << "ready at once, taken";
            EXPECT_EQ(freeSlots(), before);
            EXPECT_FALSE(EfctDataListCheckBottom(textures->next)) << "textures attached";
        }
        EfctBasicDestroy(h, 1, 0);
        EXPECT_EQ(freeSlots(), before) << round;
        EXPECT_TRUE(EfctDataListCheckBottom(textures->next)) << "nothing left attached, " << round;
    }
    DarFixtureRelease(archive);
}

// A critical mark holds the effect camera until it is gone, also when the
// work goes with it still live.
TEST_F(MarksTest, CriticalMarkHoldsTheEffectCamera) {
    EfctControlWorkDisableEfctCamera();
    EfctBashiMarkWork* w = Marks();
    const zuFVec pos{0.0f, 0.0f, 0.0f, 1.0f}, vec{1.0f, 0.0f, 0.0f, 0.0f};
    // EfctBashiMarkWorkAddBashiMark only reserves an entry and returns its index; starting the
    // mark is what takes the camera hold, raising the count from 0 to 1.
    EfctBashiMarkStart(w, w->bashiMark[EfctBashiMarkWorkAddBashiMark(w)], 0, &pos, &vec, &vec, 1);
    EXPECT_EQ(w->bashiMark[0]->armsType, 4);
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 1u);
    EXPECT_EQ(cameraOff(), 0u);
    EfctBasicDestroy(&w->header, 1, 0);
    // The work is already gone, so TearDown must not destroy it again.
    marks_ = nullptr;
    EXPECT_EQ(EfctBasicControlWorkGetCameraEnableCount(), 0u);
    EXPECT_NE(cameraOff(), 0u);
}

TEST_F(MarksTest, MarkFacesTheBlowAndAFacingAlongYLeavesNoNaN) {
    EfctBashiMarkWork* w = Marks();
    const zuFVec pos{5.0f, 6.0f, 7.0f, 1.0f};
    const zuFVec along_x{1.0f, 0.0f, 0.0f, 0.0f};
    ASSERT_EQ(EfctBashiMarkWorkStartBashiMark(w, -1, -1, &pos, &along_x, 0), 0);
    const zuMat& m = w->bashiMark[0]->bashiEfct->frame->matrix;
    // Kind 0: x along the blow (facing x up), y the third axis, z the side.
    EXPECT_EQ(Vec(m.v[0]), "(0 0 1)");
    EXPECT_EQ(Vec(m.v[1]), "(-1 0 0)");
    EXPECT_EQ(Vec(m.v[2]), "(0 1 0)");
    EXPECT_EQ(Vec(m.v[3]), "(5 6 7)");

    // This facing is parallel to the y axis, so a side vector taken from the two would have no
    // length and normalising it would give NaN. The length of 2 also shows that the input need not
    // be a unit vector.
    const zuFVec along_y{0.0f, 2.0f, 0.0f, 0.0f};
    ASSERT_EQ(EfctBashiMarkWorkStartBashiMark(w, -1, -1, &pos, &along_y, 0), 1);
    const zuMat& n = w->bashiMark[1]->bashiEfct->frame->matrix;
    for (int r = 0; r < 4; r++)
        for (float f : {n.v[r].x, n.v[r].y, n.v[r].z}) EXPECT_FALSE(std::isnan(f)) << r;
    EXPECT_EQ(Vec(n.v[0]), "(1 0 0)");
    EXPECT_EQ(Vec(n.v[3]), "(5 6 7)");
}

// All the auras sit on one character, whose draw function is replaced while it has any. Removing
// them restores own_pre, clears efct_work and frees the slots, so the next aura gets index 0.
// Destroying the work with an aura still live must restore the draw as well.
TEST_F(MarksTest, SeventeenthAuraIsRefusedAndRemovingAllRestoresTheDraw) {
    EfctAuraWork* w = Aura();
    EXPECT_EQ(EfctBasicControlWorkGetAuraEfctWork(), &w->header);
    for (int i = 0; i < EFCT_AURA_MAX; i++) ASSERT_EQ(EfctControlWorkAddAuraEfct(sc_, EFCT_AURA_ANGER), i);
    EXPECT_EQ(EfctControlWorkAddAuraEfct(sc_, EFCT_AURA_ANGER), -1);
    EXPECT_NE(sc_->pre_draw_function, own_pre);
    EXPECT_EQ(EfctControlWorkAuraEfctStartAnim(3), 3);
    EfctAuraWorkUpdate(&w->header, 1.0f / 60.0f);
    // The call gives -1 even when it removes auras, so success is read from the character's
    // fields.
    EXPECT_EQ(EfctControlWorkAuraEfctDelEfctBySubCharacter(sc_), -1);
    EXPECT_EQ(sc_->pre_draw_function, own_pre);
    EXPECT_EQ(sc_->efct_work, nullptr);
    EXPECT_EQ(EfctControlWorkAddAuraEfct(sc_, EFCT_AURA_ANGER), 0);
    EfctBasicDestroy(&w->header, 1, 0);
    aura_ = nullptr;
    EXPECT_EQ(EfctBasicControlWorkGetAuraEfctWork(), nullptr);
    EXPECT_EQ(sc_->pre_draw_function, own_pre);
}

// Auras started after their work's creation are charged to the instances'
// budget before they are made: four of full tables used to take the heap
// past its end; the one past the budget is left out, nothing of it made.
TEST_F(MarksTest, AurasOfFullTablesAreChargedBeforeTheyAreMade) {
    Aura(0xFFFF);
    // The size of one aura's work with its full table of 65535 particles, the largest count the
    // 16-bit maximum can hold.
    const u32 table = sizeof(EfctParticleWork) + 0xFFFF * sizeof(EfctParticle);
    int made = 0;
    testing::internal::CaptureStderr();
    for (int i = 0; i < 4; i++) {
        // The heap raised to its peak so far: a table made and given up
        // would raise the peak.
        const int peak = zuMemMaxSize();
        // Fills the gap between current use and the peak, so that a further allocation shows up as
        // a new peak.
        void* raise = zuMalloc(peak - zuMemSize());
        const int no = EfctControlWorkAddAuraEfct(sc_, EFCT_AURA_ANGER);
        if (no >= 0) {
            made++;
        } else {
            EXPECT_LT(zuMemMaxSize() - peak, static_cast<int>(table)) << i;
        }
        zuFree(raise);
    }
    const std::string out = testing::internal::GetCapturedStderr();
    // The budget admits as many whole tables as fit, the division dropping the remainder. The
    // charge may exceed the tables alone but never the budget.
    EXPECT_EQ(made, static_cast<int>(EFCT_INSTANCE_HEAP_MAX / table));
    EXPECT_GE(EfctControlWorkGetWork()->instanceHeap, made * table);
    EXPECT_LE(EfctControlWorkGetWork()->instanceHeap, EFCT_INSTANCE_HEAP_MAX);
    // One line for the refusals, however many.
    size_t lines = 0;
    for (size_t at = out.find("left out"); at != std::string::npos; at = out.find("left out", at + 1)) lines++;
    // Exactly one line also proves that at least one of the four tries was refused; had all
    // fitted, there would be none.
    EXPECT_EQ(lines, 1u) << out;
    EfctControlWorkAuraEfctDelEfctBySubCharacter(sc_);
    EXPECT_EQ(EfctControlWorkGetWork()->instanceHeap, 0u);
    EXPECT_GE(EfctControlWorkAddAuraEfct(sc_, EFCT_AURA_ANGER), 0) << "room given back";
    EfctControlWorkAuraEfctDelEfctBySubCharacter(sc_);
}

// An aura that cannot show does not take over the character's draw.
TEST_F(MarksTest, AuraOfAnotherTypeOrWithoutDataHooksNothing) {
    EfctAuraWork* w = Aura();
    // The awake aura is a known type without data, while 2 and -1 have no aura here. The int{}
    // gives the list a single element type, which the loop needs.
    for (int type : {int{EFCT_AURA_AWAKE}, 2, -1}) {
        EXPECT_EQ(EfctAuraWorkAura(w, 0, sc_, type), -1) << type;
        EXPECT_EQ(sc_->pre_draw_function, own_pre) << type;
        EXPECT_EQ(w->auraCharaWork[0].particleWork, nullptr) << type;
    }
}

// Two effects share the character: slot 0 runs out by time, slot 1 is held until it is removed.
// Slot 0 goes from run to waiting for its script, and is freed once that script has ended.
TEST_F(MarksTest, AddEffectSlotTimesOutWaitsForItsScriptAndFrees) {
    auto* w = reinterpret_cast<EfctAddEfctWork*>(EfctAddEfctWorkCreate(nullptr));
    w->header.core.id = 18;
    EXPECT_EQ(EfctBasicControlWorkGetAddEfctWork(), &w->header);
    EXPECT_EQ(EfctAddEfctWorkAddEfct(w, 0, sc_, nullptr, EFCT_ADD_EFCT_TYPE_NUMS), -1);
    // The table is global, so the entry is cleared again before TearDown frees node_.
    addEfctInitDataTable[0] = node_;
    const zuFVec pos{1.0f, 2.0f, 3.0f, 1.0f};
    ASSERT_EQ(EfctControlWorkAddAddEfct(0, 1, sc_, &pos, 0), 0);
    ASSERT_EQ(EfctControlWorkAddAddEfct(0, 1, sc_, &pos, 0), 1);
    EXPECT_EQ(EfctControlWorkAddEfctStartAnim(0, 0), 0);
    EfctAddEfctWorkStartEfct(w, 1, 1);
    EfctAddEfctCharaWork& timed = w->addEfctCharaWork[0];
    // Keeps the script running by hand. After 0.25 s the slot is still in its run step, after 0.5
    // s it waits for the end, and it stays there until the flag is cleared.
    timed.efct->core.flg |= EFCT_FLG_INST;
    EfctAddEfctWorkUpdate(&w->header, 0.25f);
    EXPECT_EQ(timed.step, EFCT_ADD_EFCT_RUN);
    EfctAddEfctWorkUpdate(&w->header, 0.25f);
    EXPECT_EQ(timed.step, EFCT_ADD_EFCT_WAIT_END);
    EfctAddEfctWorkUpdate(&w->header, 0.25f);
    EXPECT_EQ(timed.step, EFCT_ADD_EFCT_WAIT_END) << "its script still runs";
    timed.efct->core.flg &= ~EFCT_FLG_INST;
    EfctAddEfctWorkUpdate(&w->header, 0.25f);
    // Two updates are allowed after the flag clears before the slot must be empty.
    EfctAddEfctWorkUpdate(&w->header, 0.25f);
    EXPECT_EQ(timed.efct, nullptr);
    EXPECT_NE(w->addEfctCharaWork[1].efct, nullptr) << "a held effect stays";
    EXPECT_EQ(EfctControlWorkAddEfctDelEfctBySubCharacter(sc_), -1);
    EXPECT_EQ(w->addEfctCharaWork[1].efct, nullptr);
    addEfctInitDataTable[0] = nullptr;
    // This work is not kept in a fixture member, so the test has to destroy it itself.
    EfctBasicDestroy(&w->header, 1, 0);
    EXPECT_EQ(EfctBasicControlWorkGetAddEfctWork(), nullptr);
}
