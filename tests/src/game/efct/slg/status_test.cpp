// Status marks of the battle units: the cycling status icon, the body
// effects, the bucket and the balloons, and the slots' life with their
// characters' drawing hooks.
#include <cmath>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/efct/slg/slg_fixture.h"
#include "tools/lib/bytes.h"

namespace slgefct {
namespace {

// The one is widened to 64 bits before the shift, so bits above 31 are valid too.
constexpr u64 BIT(int b) { return u64{1} << b; }

class Status : public SlgEfctTest {
protected:
    void SetUp() override {
        // The base goes first because it initialises the archive system that the entries below are
        // added to.
        SlgEfctTest::SetUp();
        // Icon animations of bits 0 and 3.
        Archive({{11661, 0, mk::Bytes(64, 1)}, {7801, 0, mk::Bytes(64, 2)}});
    }
    // One frame of the character's drawing hook.
    void Draw(SubCharacter* sc) {
        // at() throws for a character without a hook, so a missing registration fails the test
        // instead of calling through null pointers.
        const Record::Hook& h = rec.hooks.at(sc);
        h.draw(sc, h.work);
    }
    const slgStatusEfct* Slot(s8 id) { return SlgStatusEfctWorkGetSlot(id); }
    // Icons are told apart by the address of their data inside the archive; the bytes are not
    // compared.
    static const void* Icon(int dar) { return DarDataAddress(static_cast<u_int>(dar)); }
};

TEST_F(Status, TwoStatusesTakeTurnsEachPlayingItsIconOnce) {
    SubCharacter* sc = Chara(1);
    const s8 id = SlgStatusEfctWorkAdd(sc);
    ASSERT_EQ(id, 0);
    SlgStatusEfctWorkAddStatus(id, BIT(0) | BIT(3));
    EXPECT_EQ(Slot(id)->icon.currentData, Icon(11661));
    std::vector<const void*> shown;
    // 95 frames at 30 per icon put the changes near frames 30, 60 and 90, so the loop ends a few
    // frames into the fourth turn, clear of any boundary. Only changes of the data pointer are
    // noted.
    for (int f = 0; f < 95; f++) {
        Draw(sc);
        if (shown.empty() || shown.back() != Slot(id)->icon.currentData) shown.push_back(Slot(id)->icon.currentData);
    }
    // 30 frames each at 60 a second.
    EXPECT_EQ(shown, (std::vector<const void*>{Icon(11661), Icon(7801), Icon(11661), Icon(7801)}));
    // The loop ended with the icon of bit 3 on show. No Draw follows, so the switch has to happen
    // inside the call that clears the bit.
    SlgStatusEfctWorkDelStatus(id, BIT(3));
    EXPECT_EQ(Slot(id)->icon.currentData, Icon(11661)) << "clearing the shown bit switches at once";
    SlgStatusEfctWorkDelStatus(id, BIT(0));
    EXPECT_EQ(Slot(id)->icon.currentData, nullptr);
    SlgStatusEfctWorkDelete(id);
}

TEST_F(Status, BitsWithoutAnIconShowNothing) {
    const s8 id = SlgStatusEfctWorkAdd(Chara(1));
    SlgStatusEfctWorkAddStatus(id, BIT(4));
    EXPECT_EQ(Slot(id)->icon.currentData, nullptr) << "bit 4 has no animation";
    SlgStatusEfctWorkAddStatus(id, BIT(1));
    EXPECT_EQ(Slot(id)->icon.currentData, nullptr) << "bit 1's animation is not loaded";
    // Both bits are still remembered although neither has anything to show.
    EXPECT_EQ(Slot(id)->icon.status, BIT(4) | BIT(1));
    SlgStatusEfctWorkDelete(id);
}

TEST_F(Status, BalloonsUpToThreeAndOneLessPerClearing) {
    SubCharacter* sc = Chara(1);
    const s8 id = SlgStatusEfctWorkAdd(sc);
    // The fourth report of the same bit finds three balloons already there and adds nothing.
    for (int i = 0; i < 4; i++) SlgStatusEfctWorkAddStatus(id, BIT(26));
    EXPECT_EQ(Slot(id)->balloon.balloonNums, 3);
    EXPECT_EQ(rec.models.size(), 3u);
    Draw(sc);
    EXPECT_EQ(rec.balloonsDrawn, 3);
    // Clearing the bit removes a single balloon and its model, where one might expect all three to
    // go.
    SlgStatusEfctWorkDelStatus(id, BIT(26));
    EXPECT_EQ(Slot(id)->balloon.balloonNums, 2);
    EXPECT_EQ(rec.models.size(), 2u);
    // Two balloons are still up here, so deleting the slot has to delete their models as well.
    SlgStatusEfctWorkDelete(id);
    EXPECT_TRUE(rec.models.empty());
}

TEST_F(Status, OneBucketWhateverTheReports) {
    SubCharacter* sc = Chara(14);
    const s8 id = SlgStatusEfctWorkAdd(sc);
    SlgStatusEfctWorkAddStatus(id, BIT(25));
    SlgStatusEfctWorkAddStatus(id, BIT(25));
    EXPECT_EQ(rec.modelsMade, 1);
    const EfctBucket& b = Slot(id)->bucket;
    ASSERT_NE(b.bucket, nullptr);
    // The bucket's model leads back to the slot's bucket record, and to the same object rather
    // than a copy.
    EXPECT_EQ(SlgStatusEfctWorkGetEfctBucket(b.bucket), &b);
    // Character 14: turned by pi about x, scaled 1.2, 5 along y.
    const float want[4][4] = {{1.2f, 0, 0, 0}, {0, -1.2f, 0, 0}, {0, 0, -1.2f, 0}, {0, 5, 0, 1}};
    for (int r = 0; r < 4; r++)
        for (int c = 0; c < 4; c++) EXPECT_NEAR(b.mat.m[r][c], want[r][c], 1e-5f) << r << "," << c;
    SlgStatusEfctWorkDelStatus(id, BIT(25));
    EXPECT_EQ(Slot(id)->bucket.bucket, nullptr);
    EXPECT_TRUE(rec.models.empty());
    SlgStatusEfctWorkDelete(id);
}

// Rows 1 and 3 are enough to tell the placements apart: a turn about x tips the y axis towards z,
// one about z tips it towards x. At -120 degrees and scale 3 the row is 3 * cos = -1.5 and 3 * sin
// = -2.598. The last two cases share one id and differ only in the model scale, 0.5 giving a
// bucket scale of 2 and 1.0 giving 1.2.
TEST_F(Status, BucketPlacementByCharacter) {
    struct Case {
        int chara;
        float scale;
        float row1[3];   // the turned y axis, scaled
        float trans[3];
    } cases[] = {
        {3, 1.0f, {0, -1, 0}, {0, 2.5f, 0}},                            // a party character
        {20, 1.0f, {0, 0, -1.2f}, {0, 0, 2.5f}},                        // -pi/2 about x
        {0x10000000 | 22, 1.0f, {0, -1.5f, -2.598076f}, {0, 0, 35}},    // -120 degrees
        {0x10000000 | 63, 1.0f, {-3, 0, 0}, {100, 50, 0}},               // 90 degrees about z
        {0x10000000 | 199, 0.5f, {0, -2, 0}, {0, 5, 0}},                 // small model
        {0x10000000 | 199, 1.0f, {0, -1.2f, 0}, {0, 5, 0}},
    };
    for (const Case& c : cases) {
        zuMat m;
        SlgStatusEfctBucketMatrix(&m, c.chara, c.scale);
        for (int i = 0; i < 3; i++) {
            EXPECT_NEAR(m.m[1][i], c.row1[i], 1e-4f) << std::hex << c.chara << " row 1";
            EXPECT_NEAR(m.m[3][i], c.trans[i], 1e-5f) << std::hex << c.chara << " translation";
        }
    }
}

TEST_F(Status, BodyEffectsComeWithTheirBitsAndGoWithTheSlot) {
    Data(55401, TYPE_PLAIN, WaitThenEnd(10.0f));
    Data(48254, TYPE_MAGIC, WaitThenEnd(10.0f));
    // The fixture initialised the status work before this data was registered, so it has to be
    // cleared and set up again to find the two entries.
    SlgStatuEfctWorkClear();
    SlgStatusEfctWorkInit();   // attaches the body effects' data
    SubCharacter* sc = Chara(6);
    const s8 id = SlgStatusEfctWorkAdd(sc);
    const u32 before = EfctControlWorkGetWork()->efctNums;
    // Three bits but two effects, since data is registered for two entries; the count check below
    // confirms the number.
    SlgStatusEfctWorkAddStatus(id, BIT(8) | BIT(9) | BIT(16));
    EfctHeader* const* parts = Slot(id)->partsEfct.partsEfct;
    ASSERT_NE(parts[0], nullptr);
    ASSERT_NE(parts[1], nullptr);
    EXPECT_EQ(parts[0]->checkSC, sc) << "drawn while the character is";
    // The complete list: just the magic-control effect is told its source character, and the plain
    // one causes no recorded call.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"source e48254 6"}));
    SlgStatusEfctWorkAddStatus(id, BIT(8));
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, before + 2) << "no second body effect";
    SlgStatusEfctWorkDelStatus(id, BIT(8));
    // Clearing the bit marks the effect and leaves it in place, so the pointer is still good here;
    // no frame has run that could destroy it.
    EXPECT_TRUE(parts[0]->core.statusFlg & EFCT_STATUS_AUTO_DESTROY);
    SlgStatusEfctWorkDelete(id);
    EXPECT_EQ(EfctControlWorkGetWork()->efctNums, before) << "the slot's clear destroys both at once";
}

TEST_F(Status, SlotsBeyondTheTableAndReusedSlots) {
    // The table holds 79 slots, 0 to 78, which makes 79 the first index past the end. Each call
    // must return without touching a slot.
    for (s8 bad : {s8{-1}, s8{79}, s8{100}}) {
        SlgStatusEfctWorkAddStatus(bad, BIT(26));
        SlgStatusEfctWorkSetEventIcon(bad, 11661);
        SlgStatusEfctWorkDelete(bad);
    }
    std::vector<SubCharacter*> charas;
    for (int i = 0; i < 79; i++) {
        charas.push_back(Chara(static_cast<u32>(i)));
        EXPECT_EQ(SlgStatusEfctWorkAdd(charas.back()), i);
    }
    // A full table answers -1 and does not evict anyone.
    EXPECT_EQ(SlgStatusEfctWorkAdd(Chara(200)), -1);
    EXPECT_TRUE(rec.models.empty());

    // Slot 5 handed to another character: the first character's hook no
    // longer reaches it.
    SubCharacter* first = charas[5];
    // Copied by value, so that the old functions and work pointer can still be called after the
    // slot is deleted.
    const Record::Hook old = rec.hooks.at(first);
    SlgStatusEfctWorkDelete(5);
    SubCharacter* next = Chara(300);
    ASSERT_EQ(SlgStatusEfctWorkAdd(next), 5);
    // Gives the new owner something to lose: if the stale destroy hook reached slot 5, the balloon
    // count below would fall to 0.
    SlgStatusEfctWorkAddStatus(5, BIT(26));
    old.draw(first, old.work);
    old.destroy(first, old.work);
    EXPECT_EQ(Slot(5)->scp, next);
    EXPECT_EQ(Slot(5)->balloon.balloonNums, 1);
    // The destructor of the hook clears its own slot.
    const Record::Hook now = rec.hooks.at(next);
    now.destroy(next, now.work);
    EXPECT_EQ(Slot(5), nullptr);
}

}  // namespace
}  // namespace slgefct
