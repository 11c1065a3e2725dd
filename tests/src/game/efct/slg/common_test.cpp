// The battle's common-effect slots over the two-level tables, the event
// effects, the rune cast's framing, the emblem of a chant and the choice of
// a death effect.
#include <cmath>

#include "src/game/efct/slg/slg_btl_common_efct.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/efct/slg/slg_status_efct.h"
#include "tests/src/game/efct/slg/slg_fixture.h"
#include "tests/support/efct_inst.h"
#include "tests/support/efct_node.h"
#include "tools/lib/slgefct_builder.h"

namespace slgefct {
namespace {

using mk::SlgEfctTableBreak;
using mk::SlgEfctTableEntry;

// Tests follow an effect from a table entry, an archive number with flags, through a starter to a
// slot index, and use that index for every later call. The battle's starter reads table 0, the
// common event starter table 1, and the event's own starter the table chosen beforehand with
// SlgEventEfctSetCommonEfctID. All three share one set of slots, so the event calls for checking
// and clearing serve battle effects too. The rune, chant and death tests at the end use no slots
// and check the recorded calls, references and chosen entry numbers directly.
constexpr u32 KEEP = mk::SLG_COMMON_EFCT_KEEP;
// The flag has an effect only through the event's own starter; the battle's starter treats such an
// entry as ordinary effect data.
constexpr u32 ICON = mk::SLG_COMMON_EFCT_EVENT_ICON;

class Common : public SlgEfctTest {
protected:
    // Table 0 (battle), 1 (event common) and 2 (an event's own); effect data
    // at 500 + n.
    void Tables() {
        // The first list is the top level and names the archive entry of each table. Looking up
        // table 0, effect 1 goes through 7000 to its second pair and gives 501 with KEEP.
        Archive(mk::BuildSlgCommonEfctTables(
            {7000, 7001, 7002},
            {{{500, 0}, {501, KEEP}, {502, ICON}},
             {{510, 0}, {511, KEEP}},
             {{520, KEEP}, {521, ICON}, {522, 0}}}));
    }
    const slgCommonEfctWork* Slot(int i) { return SlgCommonEfctControlWorkGetSlot(i); }
};

TEST_F(Common, TableLookupsStayInsideBothLevels) {
    Tables();
    EXPECT_EQ(SlgCommonEfctHeaderGetDarID(0, 1), 501);
    EXPECT_EQ(SlgCommonEfctHeaderGetFlag(0, 1), KEEP);
    EXPECT_EQ(SlgCommonEfctHeaderGetDarID(2, 2), 522);
    // Table 0 has three effects, so ids 0 to 2 are valid and 3 is the first one past the end.
    EXPECT_EQ(SlgCommonEfctHeaderGetDarID(0, 3), 0) << "effect id at nums";
    EXPECT_EQ(SlgCommonEfctHeaderGetDarID(0, -1), 0);
    EXPECT_EQ(SlgCommonEfctHeaderGetDarID(3, 0), 0) << "table number at the top level's nums";
    EXPECT_EQ(SlgCommonEfctHeaderGetFlag(-1, 0), 0u);
}

TEST_F(Common, MalformedTablesGiveNothing) {
    struct Case {
        const char* what;
        SlgEfctTableBreak how;
    } cases[] = {
        {"entry numbers past the entry", SlgEfctTableBreak::DarTablePastEnd},
        {"flags past the entry", SlgEfctTableBreak::FlagTablePastEnd},
        {"negative count", SlgEfctTableBreak::NegativeCount},
        {"short header", SlgEfctTableBreak::ShortHeader},
    };
    // Each break is tried at both levels, since a lookup reads a table of the same form twice and
    // either reading can meet bad data.
    for (const Case& c : cases) {
        const std::vector<SlgEfctTableEntry> t = {{500, KEEP}, {501, KEEP}};
        // The broken table as the top level, and as a second-level table.
        Archive({{mk::SLG_COMMON_EFCT_TOP_ENTRY, 0, mk::BuildSlgEfctTable({{7000, 0}}, c.how)},
                 {7000, 0, mk::BuildSlgEfctTable(t)}});
        EXPECT_EQ(SlgCommonEfctHeaderGetDarID(0, 1), 0) << c.what << " (top level)";
        Archive({{mk::SLG_COMMON_EFCT_TOP_ENTRY, 0, mk::BuildSlgEfctTable({{7000, 0}})},
                 {7000, 0, mk::BuildSlgEfctTable(t, c.how)}});
        EXPECT_EQ(SlgCommonEfctHeaderGetDarID(0, 1), 0) << c.what;
        EXPECT_EQ(SlgCommonEfctHeaderGetFlag(0, 1), 0u) << c.what;
    }
    // The archive still holds the last case, a second-level table with a short header, so the
    // starter finds no entry number and takes no slot.
    EXPECT_EQ(SlgBtlCommonEfctStartEfct(1), -1) << "no data for entry 0";
}

TEST_F(Common, KeptEffectStaysUntilStoppedAndCheckEndAnswersOneMeanwhile) {
    Tables();
    Data(501, TYPE_PLAIN, WaitThenEnd(0.05f));
    const int i = SlgBtlCommonEfctStartEfct(1);
    ASSERT_EQ(i, 0);
    EXPECT_EQ(SlgBtlCommonEfctCheckEnd(i), 0) << "the script runs";
    for (int f = 0; f < 10; f++) Frame();
    // Ended and free are separate answers: the first says that the script is over, the second that
    // the slot can be used again. A kept effect is ended but not free until it is stopped.
    EXPECT_EQ(SlgBtlCommonEfctCheckEnd(i), 1);
    EXPECT_NE(Slot(i)->efct, nullptr) << "kept after its script";
    EXPECT_EQ(SlgEventEfctCheckFree(i), 0);
    EXPECT_EQ(rec.attached[501], 1);
    SlgBtlCommonEfctStopEfct(i);
    // Stopping does not have to empty the slot at once, so up to three frames are allowed for it.
    for (int f = 0; f < 3 && !SlgEventEfctCheckFree(i); f++) Frame();
    EXPECT_EQ(SlgEventEfctCheckFree(i), 1);
    EXPECT_EQ(rec.attached[501], 0);
}

TEST_F(Common, EffectWithoutKeepGoesInTheFirstFrameAfterItsScript) {
    Tables();
    Data(500, TYPE_PLAIN, WaitThenEnd(0.05f));
    const int i = SlgBtlCommonEfctStartEfct(0);
    int frames = 0;
    // The cap of 20 frames keeps a slot that is never freed from hanging the test; the real limit
    // is the five frames checked below.
    while (!SlgEventEfctCheckFree(i) && frames < 20) {
        Frame();
        frames++;
    }
    EXPECT_EQ(SlgEventEfctCheckFree(i), 1);
    EXPECT_LE(frames, 5);
    EXPECT_EQ(rec.attached[500], 0);
}

TEST_F(Common, StopNowZeroWaitsForTheScriptThenDestroysOverFrames) {
    Tables();
    // A tree: the stepwise destruction takes a frame per child.
    rec.data[501] = EfctTestNode(blocks_, TYPE_PLAIN, "e501", {Node(TYPE_PLAIN, "k1"), Node(TYPE_PLAIN, "k2")},
                                 {WaitThenEnd(0.1f)});
    const int i = SlgBtlCommonEfctStartEfct(1);
    ASSERT_GE(i, 0);
    SlgBtlCommonEfctStopEfct(i);
    EXPECT_EQ(SlgEventEfctCheckFree(i), 0) << "the script still runs";
    int frames = 0;
    while (!SlgEventEfctCheckFree(i) && frames < 40) {
        Frame();
        frames++;
        // At the third frame the slot must still be taken, which shows that the stop did not cut
        // the effect short.
        if (frames == 3) {
            EXPECT_EQ(SlgEventEfctCheckFree(i), 0);
        }
    }
    EXPECT_EQ(SlgEventEfctCheckFree(i), 1);
    EXPECT_GE(frames, 6) << "0.1 s of script, then the children one by one";
    EXPECT_EQ(rec.attached[501], 0);
}

TEST_F(Common, StartersHonourTheFlagsTheirTablesAsk) {
    Tables();
    // Entry 521 is left out on purpose: it is started below as an icon, which needs no effect
    // data.
    for (int d : {502, 510, 511, 520, 522}) Data(d, TYPE_PLAIN, WaitThenEnd(0.02f));
    // The battle's starter takes an icon entry as effect data.
    const int battleIcon = SlgBtlCommonEfctStartEfct(2);
    ASSERT_GE(battleIcon, 0);
    EXPECT_EQ(Slot(battleIcon)->statusEfct, 0);
    // Entry 502 lacks KEEP, so the slot is marked to empty itself after the script. KEEP turns
    // autoDestroy off, but only where the starter honours it.
    EXPECT_EQ(Slot(battleIcon)->autoDestroy, 1);
    // The common event starter ignores keep, the event's own honours it.
    const int common = SlgEventCommonEfctStartEfct(1);
    // Entry 511 does carry KEEP, so the 1 here comes from the starter and not from the table.
    EXPECT_EQ(Slot(common)->autoDestroy, 1);
    SlgEventEfctSetCommonEfctID(2);
    const int own = SlgEventEfctStartEfct(0);
    EXPECT_EQ(Slot(own)->autoDestroy, 0);
    EXPECT_EQ(Slot(own)->darID, 520);
    const int icon = SlgEventEfctStartEfct(1);
    EXPECT_EQ(Slot(icon)->statusEfct, 1);
    EXPECT_EQ(Slot(icon)->darID, 521);
    // Counting the key, not indexing the map, matters here: indexing would create the entry and
    // hide whether an attach took place.
    EXPECT_EQ(rec.attached.count(521), 0u) << "an icon attaches no effect data";
    SlgEventEfctClearEfctAll();
    // The clear covers the slots of all three starters, including the one the battle's starter
    // took.
    for (int s = 0; s < SLG_COMMON_EFCT_NUMS; s++) EXPECT_EQ(SlgEventEfctCheckFree(s), 1);
}

TEST_F(Common, EventIconShowsOnTheCharactersStatusSlotUntilStopped) {
    Tables();
    // Table 2 is given again so that its effect 1 names 9100, an icon entry that is archived here
    // along with it.
    Archive({{mk::SLG_COMMON_EFCT_TOP_ENTRY, 0, mk::BuildSlgEfctTable({{7000, 0}, {7001, 0}, {7002, 0}})},
             {7002, 0, mk::BuildSlgEfctTable({{0, 0}, {9100, ICON}})},
             {9100, 0, mk::Bytes(64, 1)}});
    SubCharacter* sc = Chara(3);
    const s8 st = SlgStatusEfctWorkAdd(sc);
    // The recorder supplies the link from a character to its status slot, so it must be set before
    // the icon is given its character.
    rec.statusEfctID[sc] = st;
    SlgEventEfctSetCommonEfctID(2);
    const int i = SlgEventEfctStartEfct(1);
    ASSERT_GE(i, 0);
    EXPECT_EQ(SlgEventEfctCheckFree(i), 0);
    EXPECT_EQ(SlgBtlCommonEfctCheckEnd(i), 0) << "an icon does not end by itself";
    // The icon appears on the status slot once the character is known; starting it only reserves
    // the common slot.
    SlgEventEfctSetSourceChara(i, sc);
    EXPECT_NE(SlgStatusEfctWorkGetSlot(st)->eventIcon.currentData, nullptr);
    for (int f = 0; f < 5; f++) Frame();
    EXPECT_EQ(SlgEventEfctCheckFree(i), 0);
    SlgEventEfctStopEfct(i);
    // No frame runs between the stop and this check: an icon has no script to wait for, so its
    // slot is free at once and the status slot is emptied with it.
    EXPECT_EQ(SlgEventEfctCheckFree(i), 1);
    EXPECT_EQ(SlgStatusEfctWorkGetSlot(st)->eventIcon.currentData, nullptr);
    SlgStatusEfctWorkDelete(st);
}

TEST_F(Common, IndicesOutsideTheSlotsAddressNothing) {
    Tables();
    Data(500, TYPE_MAGIC);
    const zuFVec p = {1, 2, 3, 1};
    for (int i : {-1, 20, 1000}) {
        SlgBtlCommonEfctSetSourceChara(i, Chara(1));
        SlgBtlCommonEfctSetTargetChara(i, Chara(1));
        SlgBtlCommonEfctSetWorldPos(i, &p);
        SlgBtlCommonEfctSetGridPos(i, 1, 1);
        SlgEventEfctSetRotate(i, &p);
        SlgBtlCommonEfctStopEfct(i);
        EXPECT_EQ(SlgBtlCommonEfctCheckEnd(i), 1) << i;
        // An index outside the slots is ended but not free, so a loop that waits for it to become
        // free would not finish.
        EXPECT_EQ(SlgEventEfctCheckFree(i), 0) << i;
    }
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Common, FullSlotsRefuseAndLeaveNoDataAttached) {
    Tables();
    Data(501, TYPE_PLAIN, WaitThenEnd(10.0f));
    for (int n = 0; n < SLG_COMMON_EFCT_NUMS; n++) EXPECT_EQ(SlgBtlCommonEfctStartEfct(1), n);
    EXPECT_EQ(SlgBtlCommonEfctStartEfct(1), -1);
    // The refused start must not leave a reference behind, so the count equals the number of slots
    // and not one more.
    EXPECT_EQ(rec.attached[501], SLG_COMMON_EFCT_NUMS);
    SlgEventEfctClearEfctAll();
    EXPECT_EQ(rec.attached[501], 0);
}

TEST_F(Common, PlacementAndCharacters) {
    Tables();
    Data(500, TYPE_MAGIC, WaitThenEnd(1.0f));
    Data(522, TYPE_PLAIN, WaitThenEnd(1.0f));
    const int magic = SlgBtlCommonEfctStartEfct(0);
    SlgBtlCommonEfctSetSourceChara(magic, Chara(4));
    SlgBtlCommonEfctSetTargetChara(magic, Chara(5));
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"source e500 4", "target e500 5"}));
    SlgEventEfctSetCommonEfctID(2);
    const int plain = SlgEventEfctStartEfct(2);
    rec.calls.clear();
    SlgEventEfctSetSourceChara(plain, Chara(4));
    EXPECT_TRUE(rec.calls.empty()) << "only the magic-control family takes characters";

    const EfctHeader* h = Slot(magic)->efct;
    // The second number runs along x and the first along z, ten units a cell: cell (3, 7) lies at
    // x 70, z 30.
    SlgBtlCommonEfctSetGridPos(magic, 3, 7);
    zuFVec pos = {};
    EfctBasicGetWorldPos(const_cast<EfctHeader*>(h), &pos);
    EXPECT_FLOAT_EQ(pos.x, 70.0f);
    EXPECT_FLOAT_EQ(pos.z, 30.0f);
    // Each pair is off the grid on one axis only, so both axes are checked at both ends. A refused
    // cell leaves the effect where the last good one put it.
    for (auto [v, hh] : {std::pair{80, 0}, {0, 80}, {-1, 5}, {5, -1}}) {
        SlgBtlCommonEfctSetGridPos(magic, v, hh);
        EfctBasicGetWorldPos(const_cast<EfctHeader*>(h), &pos);
        EXPECT_FLOAT_EQ(pos.x, 70.0f) << "cell (" << v << ", " << hh << ") lies off the grid";
        EXPECT_FLOAT_EQ(pos.z, 30.0f);
    }
    SlgEventEfctClearEfctAll();
}

TEST_F(Common, RuneCastDarkensByMapAndEndsInReverse) {
    struct Case {
        int map;
        const char* bg;
    } cases[] = {{330, "bg set 0 0 0 0.7 1"}, {317, "bg set 0 0 0 0.7 1"}, {336, "bg set 0 0 0 0.8 1"},
                 {343, "bg set 0 0 0 0.8 1"}, {100, "bg set 0 0 0 0.6 1"}};
    // The fourth number is the darkness: 0.7 for maps 330 and 317, 0.8 for 336 and 343, and 0.6
    // for map 100, which stands for the rest.
    for (const Case& c : cases) {
        rec.calls.clear();
        rec.mapID = c.map;
        SlgRuneStartEfcts();
        EXPECT_EQ(rec.calls, (std::vector<std::string>{"glare start 1.000000", c.bg})) << c.map;
    }
    rec.calls.clear();
    // The background is reset before the glare ends, the opposite order to the start.
    SlgRuneEndEfcts();
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"bg reset 1.000000", "glare end 1.000000"}));
}

TEST_F(Common, ChantEmblemByRuneId) {
    SubCharacter* sc = Chara(2);
    // The 8 is no real effect; it is there so that the null below shows that the call wrote to the
    // pointer.
    EfctHeader* h = reinterpret_cast<EfctHeader*>(8);
    EXPECT_EQ(SlgMagicEnchantEfctCreate(&h, 60, sc, 0), 1);
    EXPECT_EQ(h, nullptr) << "no emblem from rune id 60 on";
    EXPECT_EQ(SlgMagicEnchantEfctCreate(&h, -1, sc, 1), 1);

    Data(53476, TYPE_MAGIC, WaitThenEnd(5.0f));
    // With 0 as the last argument the creation may be spread over several calls and returns 0
    // until it is done. The cap of ten keeps a failure from looping forever.
    int calls = 0;
    while (!SlgMagicEnchantEfctCreate(&h, 4, sc, 0) && calls < 10) calls++;
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"source e53476 2"}));
    EXPECT_TRUE(h->core.flg & EFCT_FLG_INST) << "started";
    EXPECT_EQ(rec.attached[53476], 1);
    EXPECT_EQ(SlgMagicEnchantGetInitData(4), rec.data[53476]) << "cached";
    // Rune 3 is asked for the first time here and attaches the same data once more, while the
    // repeated request for rune 4 above added nothing.
    EXPECT_EQ(SlgMagicEnchantGetInitData(3), rec.data[53476]) << "runes 3 and 4 share one emblem";
    EXPECT_EQ(rec.attached[53476], 2) << "each rune id keeps its own reference";
    while (h) h = SlgMagicEnchantEfctClear(h, 4, 0);
    // Clearing the effect released only rune 4's reference, so rune 3's has to be released by
    // itself.
    SlgMagicEnchantClearInitData(3);
    EXPECT_EQ(rec.attached[53476], 0);

    Data(7824, TYPE_MAGIC);
    // Rune 59 is the last with an emblem. With 1 as the last argument both creation and clearing
    // finish in a single call, and the clearing also releases the data.
    EXPECT_EQ(SlgMagicEnchantEfctCreate(&h, 59, sc, 1), 1);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(SlgMagicEnchantEfctClear(h, 59, 1), nullptr);
    EXPECT_EQ(rec.attached[7824], 0);
}

TEST_F(Common, DeathEffectChoice) {
    SubCharacter* sc = Chara(7);
    rec.deadForGood = 0;
    EXPECT_EQ(SlgDeadEfctCheckExist(sc), 48176) << "only knocked out: the defection effect";
    rec.deadForGood = 1;
    EXPECT_EQ(SlgDeadEfctCheckExist(sc), 38062);
    // The size type matters only in the choice of the effect for a final death: type 1 changes
    // 38062 to 38069.
    rec.sizeType = 1;
    EXPECT_EQ(SlgDeadEfctCheckExist(sc), 38069);
    // The recorder still says dead for good with size type 1, so the 0 comes from the character's
    // id alone.
    sc->id = 0;
    EXPECT_EQ(SlgDeadEfctCheckExist(sc), 0) << "a character without a death effect";
    EXPECT_EQ(SlgDeadEfctCheckExist(nullptr), 0);
}

}  // namespace
}  // namespace slgefct
