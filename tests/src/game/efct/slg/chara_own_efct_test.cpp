// The battle characters' own effects: records by character (own or
// borrowed by model), starts by battle motion with their flags, death
// effects, the per-frame update and the release of every reference.
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/efct/slg/slg_efct.h"
#include "tests/src/game/efct/slg/slg_fixture.h"
#include "tools/lib/slgefct_builder.h"

namespace slgefct {
namespace {

// Each test adds a character to get a slot id, starts effects in that slot by battle motion, by
// effect type or by death, runs frames and then deletes the slot's effects. Results are read from
// three places: the slot's own fields, the ordered log in rec.calls, and the reference counts in
// rec.attached, which must be back at zero once an effect's data is let go. Tests that need a
// character's record archive it before they add the character.
constexpr int CHARA43 = 48242;   // character 43's record
// The high bit marks a monster kind, so this is a different character from plain 65: motion 43
// gives extra 2 here and nothing for 65.
constexpr int MONSTER65 = 0x10000000 | 65;

class Specific : public SlgEfctTest {
protected:
    // Character 43's record: normal 600, damage 602 (stops the normal),
    // down 603, extra 2 606; monster kind 65's record (entry 43869):
    // extras 2 and 3 at 616, 617.
    void Records(mk::SlgCharaSpecificDesc d43 = Default43()) {
        // The extra array counts from zero, so extra[1] is the effect type EXTRA2 and extra[2] is
        // EXTRA3.
        mk::SlgCharaSpecificDesc m65;
        m65.extra[1] = 616;
        m65.extra[2] = 617;
        Archive({{CHARA43, 0, mk::BuildSlgCharaSpecificRecord(d43)},
                 {43869, 0, mk::BuildSlgCharaSpecificRecord(m65)}});
        // Ten seconds of script outlast the few frames a test runs, so none of these effects ends
        // by itself in the middle of a check.
        for (int d : {600, 602, 603, 606, 616, 617}) Data(d, TYPE_PLAIN, WaitThenEnd(10.0f));
    }
    static mk::SlgCharaSpecificDesc Default43() {
        mk::SlgCharaSpecificDesc d;
        d.normal = 600;
        d.damage = 602;
        d.damageFlg = 2;
        d.down = 603;
        d.extra[1] = 606;
        return d;
    }
    // The id indexes the array unchecked, so pass only one that the add call returned, not its -1.
    SlgCharaSpecificEfct* Slot(int id) {
        return &EfctControlWorkGetSlgCharaSpecificEfctWork()->charaSpecificEfct[id];
    }
};

TEST_F(Specific, DamageWithFlagTwoStopsTheNormalEffectAndTheNextNormalStartRestartsIt) {
    Records();
    SubCharacter* sc = Chara(43);
    const int id = EfctControlWorkAddSlgCharaSpecificEfct(sc);
    ASSERT_EQ(id, 0);
    EfctControlWorkStartSlgCharaSpecificEfct(id, 16);
    EfctHeader* normal = Slot(id)->efctWork[SLG_CHARA_SP_EFCT_NORMAL];
    ASSERT_NE(normal, nullptr);
    EXPECT_EQ(normal->checkSC, sc) << "the normal effect follows the character's visibility";
    EfctControlWorkStartSlgCharaSpecificEfct(id, 21);
    EXPECT_NE(Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DAMAGE], nullptr);
    EXPECT_EQ(Slot(id)->flg & SLG_CSE_SLOT_NORMAL_STOPPED, SLG_CSE_SLOT_NORMAL_STOPPED);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"stop e600"}));
    // The log is compared whole, so it has to be emptied before each step whose calls are checked.
    rec.calls.clear();
    // Motion 38 asks for the normal effect again. With the stopped flag set, the start restarts
    // the effect already in the slot and clears the flag, which is why motion 64 below finds
    // nothing to do.
    EfctControlWorkStartSlgCharaSpecificEfct(id, 38);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"restart e600"}));
    EXPECT_EQ(Slot(id)->flg & SLG_CSE_SLOT_NORMAL_STOPPED, 0);
    rec.calls.clear();
    EfctControlWorkStartSlgCharaSpecificEfct(id, 64);
    EXPECT_TRUE(rec.calls.empty()) << "a running normal effect is left alone";
    EfctControlWorkSlgCharaSpecificEfctDelEfct(id);
    for (int d : {600, 602}) EXPECT_EQ(rec.attached[d], 0);
}

TEST_F(Specific, MotionsMapToEffectTypesByCharacter) {
    struct Case {
        int motion, chara, type;
    } cases[] = {
        {16, 1, SLG_CHARA_SP_EFCT_NORMAL}, {98, 1, SLG_CHARA_SP_EFCT_NORMAL},  {27, 1, SLG_CHARA_SP_EFCT_GUARD},
        {69, 1, SLG_CHARA_SP_EFCT_DAMAGE}, {17, 1, SLG_CHARA_SP_EFCT_EXTRA1},  {29, 43, SLG_CHARA_SP_EFCT_EXTRA2},
        {29, 42, -1},                      {43, MONSTER65, SLG_CHARA_SP_EFCT_EXTRA2},
        {44, MONSTER65, SLG_CHARA_SP_EFCT_EXTRA3}, {43, 65, -1},               {15, 1, -1},
        {99, 1, -1},
    };
    // Motions 15 and 99 lie just outside 16 and 98, which both give the normal effect, and yield
    // -1. Motion 29 depends on the character: extra 2 for 43, nothing for 42.
    for (const Case& c : cases)
        EXPECT_EQ(slgCharaSpecificEfctSlgMotionToEfctMotion(c.motion, c.chara), c.type) << c.motion << " " << c.chara;

    Records();
    const int a = EfctControlWorkAddSlgCharaSpecificEfct(Chara(43));
    EfctControlWorkStartSlgCharaSpecificEfct(a, 29);
    EXPECT_NE(Slot(a)->efctWork[SLG_CHARA_SP_EFCT_EXTRA2], nullptr);
    // Character 44 borrows 43's record through its model, but motion 29
    // starts nothing for it.
    rec.modelID[43] = rec.modelID[44] = 77;
    const int b = EfctControlWorkAddSlgCharaSpecificEfct(Chara(44));
    // The record must have been found here, or the empty EXTRA2 slot below would prove only a
    // missing record and not the refusal of motion 29.
    ASSERT_NE(Slot(b)->initDataHeader, nullptr);
    EfctControlWorkStartSlgCharaSpecificEfct(b, 29);
    EXPECT_EQ(Slot(b)->efctWork[SLG_CHARA_SP_EFCT_EXTRA2], nullptr);
}

TEST_F(Specific, RecordsOwnOrBorrowedByModel) {
    rec.modelID[43] = 77;
    rec.modelID[12] = 77;
    rec.modelID[0x10000000 | 3] = 91;
    rec.modelID[0x10000000 | 151] = 91;
    struct Case {
        int chara, dar;
    } cases[] = {
        {43, CHARA43}, {69, 44020}, {12, CHARA43}, {13, 0}, {0x10000000 | 76, 14216},
        {0x10000000 | 3, 47774}, {0x10000000 | 215, 0}, {143, 0}, {-5, 0},
    };
    // These ids come out before any record is archived. Character 12 shares model 77 with 43 and
    // so gets 48242, while 13 has no model set here and gets 0.
    for (const Case& c : cases) EXPECT_EQ(SlgCharaSpecificEfctDataGetInitDataDarID(c.chara), c.dar) << c.chara;

    mk::SlgCharaSpecificDesc d = Default43();
    d.bashi[0] = 700;
    d.bashi[1] = 701;
    Records(d);
    EXPECT_EQ(SlgCharaSpecificEfctDataGetBashiEfctDarID(43, 1), 701);
    EXPECT_EQ(SlgCharaSpecificEfctDataGetBashiEfctDarID(12, 0), 700) << "borrowed";
    EXPECT_EQ(SlgCharaSpecificEfctDataGetBashiEfctDarID(43, 3), 0);
    // Character 69 does have a record id, 44020, but Records archives only those of 43 and monster
    // kind 65, so there is nothing to read.
    EXPECT_EQ(SlgCharaSpecificEfctDataGetBashiEfctDarID(69, 0), 0) << "record not loaded";
}

TEST_F(Specific, DeathWhileTheDownEffectRunsStartsNothingNew) {
    Records();
    SubCharacter* sc = Chara(43);
    const int id = EfctControlWorkAddSlgCharaSpecificEfct(sc);
    // Starts the type directly, without the mapping from motions.
    EfctControlWorkStartCharaSPEfctByDirectID(id, SLG_CHARA_SP_EFCT_DOWN);
    EfctHeader* down = Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DOWN];
    ASSERT_NE(down, nullptr);
    // The death effect's data is made available, so the zero count below shows that it was not
    // asked for, not that it could not be had.
    Data(38062, TYPE_PLAIN);
    SlgDeadEfctStart(sc);
    EXPECT_EQ(Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DOWN], down);
    EXPECT_EQ(rec.attached[38062], 0);
    EXPECT_EQ(SlgDeadEfctCheckEnd(sc), 0);
    down->core.flg |= EFCT_FLG_END;
    EXPECT_EQ(SlgDeadEfctCheckEnd(sc), 1) << "the end flag ends it";
    EfctControlWorkSlgCharaSpecificEfctDelEfct(id);
}

TEST_F(Specific, DeathDataIsReleasedOnlyWithItsEffect) {
    SubCharacter* sc = Chara(5);   // no record of its own
    const int id = EfctControlWorkAddSlgCharaSpecificEfct(sc);
    // A character without a record still gets a slot, and the death effect needs one to live in.
    ASSERT_EQ(id, 0);
    EXPECT_EQ(Slot(id)->initDataHeader, nullptr);
    Data(38062, TYPE_PLAIN, WaitThenEnd(0.05f));
    SlgDeadEfctStart(sc);
    EfctHeader* down = Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DOWN];
    ASSERT_NE(down, nullptr);
    EXPECT_EQ(rec.attached[38062], 1);
    // The end flag reports the end while the script still runs: the effect
    // stays, and so must its data.
    down->core.flg |= EFCT_FLG_END;
    // The end check and the release follow different conditions: the flag is enough for the first,
    // but the slot and its reference wait for the script to finish.
    Frame();
    EXPECT_EQ(Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DOWN], down);
    EXPECT_EQ(rec.attached[38062], 1);
    EXPECT_EQ(Slot(id)->deadEfctDarID, 38062);
    // Six more frames outlast the 0.05 s script, so the slot is emptied and the reference given
    // back. An empty slot then also counts as ended.
    for (int f = 0; f < 6; f++) Frame();
    EXPECT_EQ(Slot(id)->efctWork[SLG_CHARA_SP_EFCT_DOWN], nullptr);
    EXPECT_EQ(rec.attached[38062], 0);
    EXPECT_EQ(SlgDeadEfctCheckEnd(sc), 1);
    EfctControlWorkSlgCharaSpecificEfctDelEfct(id);
}

TEST_F(Specific, UpdateFollowsPauseAndVisibility) {
    Records();
    SubCharacter* sc = Chara(43);
    const int id = EfctControlWorkAddSlgCharaSpecificEfct(sc);
    EfctControlWorkStartSlgCharaSpecificEfct(id, 16);
    EfctHeader* normal = Slot(id)->efctWork[SLG_CHARA_SP_EFCT_NORMAL];
    // Assigning the whole status word also drops the display bit, so one line both pauses and
    // hides the character. The assignment of SCB_DISPLAY below undoes both.
    sc->status = SCB_ANIME_PAUSE;   // paused and hidden
    Frame();
    EXPECT_TRUE(normal->core.statusFlg & EFCT_STATUS_PAUSE);
    EXPECT_TRUE(normal->core.statusFlg & EFCT_STATUS_HIDE);
    sc->status = SCB_DISPLAY;
    Frame();
    EXPECT_FALSE(normal->core.statusFlg & EFCT_STATUS_PAUSE);
    EXPECT_FALSE(normal->core.statusFlg & EFCT_STATUS_HIDE);
    // An event motion stops the effects with flag 16 only.
    EfctControlWorkSlgCharaSpecificEfctSetEventMotion(sc, nullptr);
    // Character 43's record sets only damage flag 2, so the running normal effect is not stopped.
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(Specific, SlotsOutsideTheWorkAndWithoutWork) {
    for (int bad : {-1, 79, 200}) {
        EfctControlWorkStartSlgCharaSpecificEfct(bad, 16);
        EfctControlWorkStartDeadEfct(bad, 38062);
        EfctControlWorkSlgCharaSpecificEfctDelEfct(bad);
        // A slot that does not exist counts as ended, so a caller waiting for the end does not
        // wait forever.
        EXPECT_EQ(EfctControlWorkCheckCharaSPEfctEndByDirectID(bad, 3), 1);
    }
    // Slots are handed out in order from 0, whether or not the character has a record.
    for (int i = 0; i < SLG_CHARA_SP_EFCT_SLOT_NUMS; i++)
        EXPECT_EQ(EfctControlWorkAddSlgCharaSpecificEfct(Chara(static_cast<u32>(i))), i);
    EXPECT_EQ(EfctControlWorkAddSlgCharaSpecificEfct(Chara(1)), -1);
    SlgEfctClear();
    EXPECT_EQ(EfctBasicControlWorkGetCharaSpecificEfct(), nullptr);
    EXPECT_EQ(EfctControlWorkAddSlgCharaSpecificEfct(Chara(1)), -1) << "outside battle";
    // The work was dropped above, so it is set up again before the test ends.
    SlgEfctInit();
}

}  // namespace
}  // namespace slgefct
