// Running-magic slots and the magic look-ups: adding and numbering, the load,
// sound and presentation machines with their waits, special magics, and the
// answers of the look-ups without a magic list.
#include <algorithm>

#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_magic_data.h"
#include "src/game/sys/g_dataload.h"
#include "tests/src/game/efct/battle/battle_fixture.h"
#include "zu/sys/zu_memory.h"

// The look-ups themselves, behind the wraps of the slot tests.
extern "C" int __real__Z31EfctGetEnchantEfctIDFromMagicIDi(int);
// The names are mangled by the Itanium C++ rules: the digits give the length of the identifier,
// the trailing i or ii its int parameters. A changed signature needs a changed name here, or the
// link fails.
extern "C" int __real__Z39EfctCheckSpecialTypeMagicFromEfctDataIDi(int);
extern "C" int __real__Z29EfctControlWorkPrepareMagicSEii(int, int);

namespace efctbattle {
namespace {

using Slots = BattleTest;

// Shared by nearly all tests here. No magic list is loaded, so the number finds no data of its
// own; a test that needs an effect sets initData by hand.
constexpr int MAGIC = 40;

// Runs the slot's update once per frame and returns the status of the last update, so a test can
// compare it with an EFCT_MAGIC_STATUS value. With 0 frames it returns 0 without touching the
// slot.
int step(int no, int frames = 1) {
    int status = 0;
    for (int i = 0; i < frames; i++) status = EfctControlDataUpdate(EfctBasicControlWorkGetControlData(no));
    return status;
}

// Fills the table with a mix of the three kinds of slot, since they all draw on the same four
// places and the same controlDataNums.
TEST_F(Slots, AddingTakesTheLowestFreeSlotAndRefusesAFifth) {
    EXPECT_EQ(EfctBasicControlWorkAddMagicControlData(MAGIC, 0, 7, 1, 6), 0);
    EXPECT_EQ(EfctBasicControlWorkAddNoMagicControlData(5, EFCT_NO_LOAD_SYNC), 1);
    // The caster count 2 is passed beside the array, because the array carries no length of its
    // own; its second entry comes back as chantUnitNo[1].
    const char chant[2] = {3, 4};
    EXPECT_EQ(EfctBasicControlWorkAddFakeLoadMagicControlData(MAGIC, 1, 2, chant, 5), 2);
    EXPECT_EQ(EfctBasicControlWorkAddNoMagicControlData(6, 9), 3);
    EXPECT_EQ(EfctBasicControlWorkAddNoMagicControlData(7, 9), -1);
    EXPECT_EQ(EfctControlWorkGetWork()->controlDataNums, 4);

    EXPECT_EQ(EfctBasicControlWorkGetControlDataSyncID(0), 7);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataLoadStatus(0), EFCT_MAGIC_LOAD_STATUS_SET);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataLoadStatus(1), EFCT_MAGIC_LOAD_STATUS_END) << "no load: ready at once";
    // A slot added with EFCT_NO_LOAD_SYNC reports -1 as its sync, while slot 0 reports the 7 it
    // was given.
    EXPECT_EQ(EfctBasicControlWorkGetControlDataSyncID(1), -1);
    EfctControlData* fake = EfctBasicControlWorkGetControlData(2);
    EXPECT_EQ(fake->loadStatus, EFCT_MAGIC_LOAD_STATUS_NOTHING);
    EXPECT_EQ(fake->chantUnitNo[1], 4);
    // Without a magic list the load finds nothing to queue.
    EfctBasicControlWorkControlDataStartLoad(2);
    EXPECT_EQ(fake->loadStatus, EFCT_MAGIC_LOAD_STATUS_SET);
    EXPECT_EQ(fake->syncID, -1);

    // An index is answered with itself while it is below the slot's count. Slot 0 has 6 targets,
    // so 5 is the last valid index; slot 2 has 5 targets, so 5 is one past the end. The caster
    // checks do the same with a count of 2.
    EXPECT_EQ(EfctBasicControlWorkGetControlDataTargetID(0, 5), 5) << "6 targets";
    EXPECT_EQ(EfctBasicControlWorkGetControlDataTargetID(2, 5), -1) << "5 targets";
    EXPECT_EQ(EfctBasicControlWorkGetControlDataSourceID(2, 1), 1);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataSourceID(2, 2), -1);
    // One below and one past the slots 0 to 3. Deleting such a number must leave the table alone,
    // which the count of 3 after the one real deletion below confirms.
    for (int bad : {-1, 4}) {
        EXPECT_EQ(EfctBasicControlWorkGetControlDataEfctID(bad), -1);
        EXPECT_EQ(EfctBasicControlWorkGetControlDataStatus(bad), 0);
        EXPECT_EQ(EfctBasicControlWorkGetControlDataTargetID(bad, 0), -1);
        EfctBasicControlWorkDelControlData(bad);
    }

    // Frees a slot in the middle, so that the next add shows that the lowest gap is taken: the new
    // slot gets number 1 again.
    EfctBasicControlWorkDelControlData(1);
    EXPECT_EQ(EfctControlWorkGetWork()->controlDataNums, 3);
    EXPECT_TRUE(EfctControlDataCheckFree(EfctBasicControlWorkGetControlData(1)));
    EXPECT_EQ(EfctControlDataGetEcdID(EfctBasicControlWorkGetControlData(1)), 1) << "keeps its number";
    EXPECT_EQ(EfctBasicControlWorkAddNoMagicControlData(8, 9), 1);
}

// A slot without a magic still runs the load machine: as long as its sync, here 9, is reported as
// queued, the load status stays at WAIT.
TEST_F(Slots, NoMagicSlotWaitsForItsSync) {
    rec.syncQueued = {9};
    const int no = EfctBasicControlWorkAddNoMagicControlData(8, 9);
    // Several frames, to show that the wait depends on the queue and not on a number of updates.
    step(no, 3);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataLoadStatus(no), EFCT_MAGIC_LOAD_STATUS_WAIT);
    rec.syncQueued.clear();
    step(no);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataLoadStatus(no), EFCT_MAGIC_LOAD_STATUS_END);
    // No status was set for this slot, and the updates that moved the load status on must not have
    // moved this one.
    EXPECT_EQ(EfctBasicControlWorkGetControlDataStatus(no), 0) << "its status is the owner's";
}

// A magic that is not special, with a queued load, taken to the presentation.
class Presentation : public Slots {
protected:
    // Sync 7 is queued before the slot is made with it, so the load starts out waiting. Enchant
    // and presentation are both put at START, but no update has run yet: the tests do their own
    // stepping and clear syncQueued when they want no load wait.
    void SetUp() override {
        Slots::SetUp();
        rec.syncQueued = {7};
        no_ = EfctBasicControlWorkAddMagicControlData(MAGIC, 0, 7, 1, 1);
        ecd_ = EfctBasicControlWorkGetControlData(no_);
        EfctBasicControlWorkSetControlDataEnchantStatus(no_, EFCT_MAGIC_ENCHANT_STATUS_START);
        EfctBasicControlWorkSetControlDataStatus(no_, EFCT_MAGIC_STATUS_START);
    }
    int no_ = -1;
    // Points at the slot itself, so tests can read and force its fields between updates.
    EfctControlData* ecd_ = nullptr;
};

// Walks one slot through its whole life. The numbers of frames matter, as each wait is first shown
// to hold and then released by one change.
TEST_F(Presentation, QueuedLoadHoldsTheEnchantWait) {
    step(no_, 4);
    EXPECT_EQ(ecd_->loadStatus, EFCT_MAGIC_LOAD_STATUS_WAIT);
    // With the enchant moved on by hand, the queued load is what still keeps the presentation in
    // ENCHANT_WAIT.
    ecd_->enchantStatus = EFCT_MAGIC_ENCHANT_STATUS_MAGIC_START;
    EXPECT_EQ(step(no_, 3), EFCT_MAGIC_STATUS_ENCHANT_WAIT);
    EXPECT_EQ(ecd_->loadStatus, EFCT_MAGIC_LOAD_STATUS_WAIT);

    // With the queue empty, one update marks the data as loaded and goes on to the sound wait, and
    // the next update ends that wait.
    rec.syncQueued.clear();
    step(no_);
    EXPECT_EQ(ecd_->loadStatus, EFCT_MAGIC_LOAD_STATUS_SD_WAIT);
    EXPECT_EQ(ecd_->dataLoaded, 1);
    step(no_);
    EXPECT_EQ(static_cast<u8>(ecd_->seDataStatus), EFCT_SE_SYNC_STATUS_END);
    // No magic data exists, so the effect is never made, and once its target
    // is unlocked the slot runs on to its end, waiting for the battle's
    // permission there.
    EXPECT_EQ(step(no_, 4), EFCT_MAGIC_STATUS_UNLOCK);
    // The arguments mean target side, index 0, flag, on. The slot was made with a single target,
    // so this one unlock completes the set.
    EfctControlDataSetCharaStatusFlg(ecd_, 1, 0, EFCT_CHARA_STATUS_UNLOCKED, 1);
    EXPECT_EQ(step(no_, 12), EFCT_MAGIC_STATUS_END_WAIT);
    EXPECT_EQ(ecd_->dataFreed, 1);
    // Without this call the slot would stay in END_WAIT. With it one update reaches END, and the
    // update after that resets the load and enchant status to 0.
    EfctBasicControlWorkSetControlDataEnableMagicEnd(no_);
    EXPECT_EQ(step(no_), EFCT_MAGIC_STATUS_END);
    step(no_);
    EXPECT_EQ(ecd_->loadStatus, 0);
    EXPECT_EQ(ecd_->enchantStatus, 0);
}

// When the sound preparation reports failure, the slot falls back on counting frames in which the
// sound check answers ready, and goes on after the fifth.
TEST_F(Presentation, FailedSoundPreparationNeedsFiveReadyFrames) {
    // The load must not be the thing that waits, so its queue is emptied; both sound answers are
    // then set to not ready.
    rec.syncQueued.clear();
    rec.prepareReady = 0;
    rec.checkReady = 0;
    step(no_, 2);
    ASSERT_EQ(static_cast<u8>(ecd_->loadStatus), EFCT_MAGIC_LOAD_STATUS_END);
    ASSERT_EQ(ecd_->seDataStatus, EFCT_SE_SYNC_STATUS_WAIT);
    step(no_, 3);
    EXPECT_EQ(ecd_->count, 0) << "frames not ready do not count";
    rec.checkReady = 1;
    // Four ready frames are one short of the five, so both the sound wait and the enchant wait
    // still hold. The next single update is the fifth and also resets the count.
    step(no_, 4);
    EXPECT_EQ(ecd_->seDataStatus, EFCT_SE_SYNC_STATUS_WAIT);
    EXPECT_EQ(ecd_->status, EFCT_MAGIC_STATUS_ENCHANT_WAIT);
    step(no_);
    EXPECT_EQ(static_cast<u8>(ecd_->seDataStatus), EFCT_SE_SYNC_STATUS_END);
    EXPECT_EQ(ecd_->count, 0);
    EXPECT_EQ(ecd_->status, EFCT_MAGIC_STATUS_PREPARE_MAGIC0) << "in the same frame";
}

// The flag lies in the control work that all slots share, not in the slot, and it is tested at two
// points of the presentation.
TEST_F(Presentation, RunningFlagHoldsEnchantWaitAndTerminate) {
    rec.syncQueued.clear();
    EfctControlWorkGetWork()->flg |= EFCT_CONTROL_MAGIC_RUNNING;
    EXPECT_EQ(step(no_, 10), EFCT_MAGIC_STATUS_ENCHANT_WAIT);
    // The status is written directly, so the test reaches the second waiting point without playing
    // the states between.
    ecd_->status = EFCT_MAGIC_STATUS_TERMINATE;
    EXPECT_EQ(step(no_, 3), EFCT_MAGIC_STATUS_TERMINATE);
    EfctControlWorkGetWork()->flg &= ~EFCT_CONTROL_MAGIC_RUNNING;
    EXPECT_EQ(step(no_), EFCT_MAGIC_STATUS_TERMINATE1);
}

// With the special answer switched on, the slot runs through to NOTHING and raises its end flag
// without creating an effect, so efctNums stays 0.
TEST_F(Slots, SpecialMagicEndsWithoutAnEffect) {
    rec.special = 1;
    const int no = EfctBasicControlWorkAddMagicControlData(MAGIC, 0, EFCT_NO_LOAD_SYNC, 1, 1);
    EfctBasicControlWorkSetControlDataEnchantStatus(no, EFCT_MAGIC_ENCHANT_STATUS_START);
    EfctBasicControlWorkSetControlDataStatus(no, EFCT_MAGIC_STATUS_START);
    EXPECT_EQ(step(no, 8), EFCT_MAGIC_STATUS_NOTHING);
    EfctControlData* ecd = EfctBasicControlWorkGetControlData(no);
    EXPECT_TRUE(EfctControlDataCheckFlag(ecd, EFCT_CONTROL_DATA_MAGIC_END));
    EXPECT_EQ(ecd->efctHeader, nullptr);
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 0u);
}

// The slot's own effect: casters and targets handed to its magic control.
TEST_F(Slots, MagicByNumberCountsCastersAndTargetsFromOne) {
    // Two casters and three targets, which gives the five calls expected below.
    const int no = EfctBasicControlWorkAddMagicControlData(127, 0, EFCT_NO_LOAD_SYNC, 2, 3);
    EfctControlData* ecd = EfctBasicControlWorkGetControlData(no);
    // Normally the magic's data would supply this node. Without initData the creation step makes
    // nothing.
    ecd->initData = Node(TYPE_MAGIC, "M");
    // The two steps belong in this order: the first makes efctHeader, which the second needs when
    // it starts the script.
    EfctControlDataCreateMagicEfct1(ecd);
    ASSERT_NE(ecd->efctHeader, nullptr);
    EXPECT_TRUE(ecd->efctHeader->core.flg & 0x2);
    EfctControlDataCreateMagicEfct2(ecd);
    // Each entry reads index=number: indexes count from 0 and numbers from 1, so the third target
    // is "target 2=3".
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"source 0=1", "source 1=2", "target 0=1", "target 1=2",
                                                   "target 2=3"}));
    EXPECT_TRUE(ecd->efctHeader->core.flg & EFCT_FLG_INST) << "script entry 0 runs";
    // Destruction a few nodes per call, then gone.
    EXPECT_EQ(EfctControlDataDestroyEfct(ecd, 0), 1);
    // The return value 1 says that the destruction is complete, and the slot has dropped its
    // pointer. This effect is small enough to go in one call.
    EXPECT_EQ(ecd->efctHeader, nullptr);
}

// Checks the two conditions one at a time: first a slot that has data but no magic, then a slot
// that has a magic but no data.
TEST_F(Slots, CreationNeedsAMagicSlotWithData) {
    const int no = EfctBasicControlWorkAddNoMagicControlData(3, EFCT_NO_LOAD_SYNC);
    EfctControlData* ecd = EfctBasicControlWorkGetControlData(no);
    ecd->initData = Node(TYPE_PLAIN, "P");
    EfctControlDataCreateMagicEfct1(ecd);
    EXPECT_EQ(ecd->efctHeader, nullptr);
    const int magic = EfctBasicControlWorkAddMagicControlData(MAGIC, 0, EFCT_NO_LOAD_SYNC, 1, 1);
    EfctControlDataCreateMagicEfct1(EfctBasicControlWorkGetControlData(magic));
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, 0u);
}

// Uses one slot with a live effect and one without a magic, so both kinds go through the clean-up.
TEST_F(Slots, DestroyAllFreesEverySlot) {
    const int no = EfctBasicControlWorkAddMagicControlData(MAGIC, 0, EFCT_NO_LOAD_SYNC, 1, 1);
    EfctControlData* ecd = EfctBasicControlWorkGetControlData(no);
    ecd->initData = Node(TYPE_PLAIN, "P");
    EfctControlDataCreateMagicEfct1(ecd);
    EfctBasicControlWorkAddNoMagicControlData(3, EFCT_NO_LOAD_SYNC);
    EfctControlWorkGetWork()->flg |= EFCT_CONTROL_MAGIC_RUNNING;
    // Calls recorded during creation are dropped, so the search below can only find those made by
    // the destruction.
    rec.calls.clear();
    EfctControlWorkDestroyAllMagic();
    // Camera, quakes, lights and filters go back to the map's own at once.
    for (const char* call : {"EfctBasicCameraTransitionSystemCamera 0", "EfctBasicCameraTransitionSystemLookAt 0",
                             "EfctBasicCameraTransitionSystemAngle 0", "EfctBasicCameraTransitionSystemRoll 0",
                             "EfctCameraQuakeSetVerticalQuakeAmp 0 0", "EfctCameraQuakeSetHorizontalQuakeAmp 0 0",
                             "EfctAmbientChangeReset 0", "EfctMapLightChangeReset 0", "EfctFilterSetFakeBlur 0 0",
                             "EfctBGFilterReset 0"})
        EXPECT_NE(std::find(rec.calls.begin(), rec.calls.end(), call), rec.calls.end()) << call;
    EXPECT_EQ(EfctControlWorkGetWork()->controlDataNums, 0);
    EXPECT_FALSE(EfctControlWorkGetWork()->flg & EFCT_CONTROL_MAGIC_RUNNING);
    // Goes over the whole table, including the slots that were never used.
    for (int i = 0; i < EFCT_CONTROL_DATA_NUMS; i++)
        EXPECT_TRUE(EfctControlDataCheckFree(EfctBasicControlWorkGetControlData(i)));
}

// Casters and targets share one flag table, casters first. With 2 casters, target 1 is entry 2 + 1
// = 3.
TEST_F(Slots, LookAndUnlockFlags) {
    const int no = EfctBasicControlWorkAddMagicControlData(MAGIC, 0, EFCT_NO_LOAD_SYNC, 2, 2);
    EfctControlData* ecd = EfctBasicControlWorkGetControlData(no);
    EfctControlDataLookStart(ecd, 1, 1);
    EXPECT_TRUE(ecd->charaStatusFlg[3] & EFCT_CHARA_STATUS_LOOK) << "targets follow the casters";
    EXPECT_EQ(EfctControlDataAllTargetBtlCharaUnlock(ecd), 0);
    // Both targets have to be unlocked before the answer changes from 0 to 1.
    EfctControlDataSetCharaStatusFlg(ecd, 1, 0, EFCT_CHARA_STATUS_UNLOCKED, 1);
    EfctControlDataSetCharaStatusFlg(ecd, 1, 1, EFCT_CHARA_STATUS_UNLOCKED, 1);
    EXPECT_EQ(EfctControlDataAllTargetBtlCharaUnlock(ecd), 1);
    EXPECT_FALSE(EfctControlDataCheckLook(ecd, 1, 1)) << "the unlocked are no longer watched";
    // Numbers past the table change nothing.
    EfctControlDataSetCharaStatusFlg(ecd, 1, 20, EFCT_CHARA_STATUS_LOOK, 1);
    // Reading past the table is answered with 0, just as writing there is ignored.
    EXPECT_EQ(EfctControlDataCheckCharaStatusFlg(ecd, 1, 20, EFCT_CHARA_STATUS_LOOK), 0);
}

using Lookups = BattleTest;

// The defaults are not uniform: -1 for identifiers, 3 for the camera type, 0 for the enchant
// effect and 1 for sound preparation, so a caller must not test for one common failure value.
TEST_F(Lookups, WithoutMagicListEveryMagicGivesTheDefaults) {
    EXPECT_EQ(EfctGetDataIDFromMagicID(MAGIC, 0), -1);
    EXPECT_EQ(EfctGetHeaderDarIDFromMagicID(MAGIC, 0), -1);
    EXPECT_EQ(EfctSECallNoDataFromMagicID(MAGIC, 0), -1);
    EXPECT_EQ(EfctGetCameraTypeFromMagicID(MAGIC), 3);
    // These three go through the __real__ names, as a plain call would reach the wraps and return
    // the answers set for the slot tests.
    EXPECT_EQ(__real__Z31EfctGetEnchantEfctIDFromMagicIDi(MAGIC), 0);
    EXPECT_NE(__real__Z39EfctCheckSpecialTypeMagicFromEfctDataIDi(MAGIC), 0);
    EXPECT_EQ(__real__Z29EfctControlWorkPrepareMagicSEii(MAGIC, 0), 1);
    EXPECT_EQ(EfctCameraMoveTypeFromEfctDataID(MAGIC), -1);
    EXPECT_EQ(EfctGetDataIDFromEfctDataID(3), -1);
    // The room left in the load queue is compared before and after both load calls; an equal value
    // shows that neither took an entry.
    const int room = gDataLoadRoom();
    EXPECT_EQ(EfctControlWorkLoadMagicEfctData(MAGIC, 0), static_cast<u32>(-1));
    EXPECT_EQ(EfctControlWorkLoadNoMagicEfctData(3), EFCT_NO_LOAD_SYNC);
    EXPECT_EQ(gDataLoadRoom(), room) << "nothing queued";
    EXPECT_EQ(EfctControlWorkFreeMagicEfctData(MAGIC, 0), 0);
    EXPECT_EQ(EfctControlWorkFreeNoMagicEfctData(3), 0);
}

// The choice keeps its place between calls, so the order of the calls below is part of the test.
TEST_F(Lookups, CameraChoiceRotatesAndFallsBack) {
    auto* vars = static_cast<EfctMagicListCameraVariation*>(Alloc(6 * sizeof(EfctMagicListCameraVariation)));
    auto* md = static_cast<EfctMagicListMagicData*>(Alloc(sizeof(EfctMagicListMagicData)));
    md->cameraType = vars;
    // A value other than 0 marks a variation as present.
    for (int i = 0; i < 6; i++) vars[i].edhDarID = 100 + i;
    md->cameraTypeNums = 6;
    // Variations 3, 4 and 5 in turn.
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(md), 4);
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(md), 5);
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(md), 3);
    // After 4, 5 and 3 the turn is back at variation 4, so emptying that one makes the next call
    // meet the gap.
    vars[4].edhDarID = 0;
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(md), 3) << "an empty variation falls back to 3";
    // A magic without rotating variations takes variation 0.
    md->cameraTypeNums = 3;
    // Three entries are only the variations 0 to 2, so there is nothing to rotate through.
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(md), 0);
    EXPECT_EQ(EfctGetCameraTypeFromMagicData(nullptr), 3);
}

}  // namespace
}  // namespace efctbattle
