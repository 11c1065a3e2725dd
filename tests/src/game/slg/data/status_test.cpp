// Unit status conditions: counts by unit, countdowns at turn start and end,
// combinations and exclusive groups, balloons and floating away, chants,
// turn-end damage and regeneration, hidden marks, permanent conditions,
// record set-up and swallowing.
#include <cstring>
#include <string>
#include <vector>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/slg/data/data_fixture.h"
#include "zu/sys/zu_memory.h"

namespace {

// Checks how a battle unit gains, counts down and loses status conditions, by calling the status
// functions and reading back bits, counts and the calls recorded in dfake. Each test starts with
// units a (character 30) and b (character 31) on an 8 by 8 grid, then changes tables, equipment or
// dfake as it needs. SlgUnit_SetStatus gives or takes a condition, the turn-start and turn-end
// updates move the counts, and expiry shows up as an entry in dfake.clears. The dfake lists grow
// within a test, so they are emptied before a step whose entries are compared as a whole.
class Status : public Battle {
protected:
    void SetUp() override {
        Battle::SetUp();
        Grid(8, 8);
        a = Unit(30, 1, 1);
        b = Unit(31, 1, 3);
    }
    // Asks for every bit at once, so comparing the whole result also proves that no other
    // condition was set on the side.
    u64 Bits(int unit) { return SlgUnit_CheckStatus2(unit, ~0ull); }
    // Builds the text of one entry in dfake.clears: unit, type, bit number. In the expectations
    // below type 2 goes with attack up and guard, type 1 with no-move and off-guard.
    static std::string Clear(int unit, int type, int bit) {
        return std::to_string(unit) + " " + std::to_string(type) + " " + std::to_string(bit);
    }
    // Unit indices, not character ids: the SlgUnit calls take these, while the SlgChara and
    // SlgData calls take 30 and 31.
    int a = -1, b = -1;
};

// The active unit gets one turn more, because the end of the turn in which the condition was given
// already takes one off. So a goes from 4 to 3 before the loop, b starts at 3, and both reach 0 on
// the third pass.
TEST_F(Status, ATimedConditionLastsTheSameTurnsOfItsOwnerWhoeverGaveIt) {
    dfake.active_unit = a;
    SlgUnit_SetStatus(a, SLG_STATUS_ATTACK_UP, 1);
    SlgUnit_SetStatus(b, SLG_STATUS_ATTACK_UP | SLG_STATUS_NO_MOVE, 1);
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_ATTACK_UP), 4) << "given during its own turn";
    EXPECT_EQ(SlgUnit_GetStatusParam(b, SLG_STATUS_ATTACK_UP), 3);
    SlgUnit_UpdateStatus_TurnEnd(a);   // the turn it was given in
    for (int turn = 1; turn <= 3; turn++) {
        dfake.clears.clear();
        SlgUnit_UpdateStatus_TurnEnd(a);
        SlgUnit_UpdateStatus_TurnEnd(b);
        // Order matters here: a's turn ends before b's, and b's two conditions come in rising bit
        // order, 2 before 19.
        const std::vector<std::string> want =
            turn < 3 ? std::vector<std::string>{}
                     : std::vector<std::string>{Clear(a, 2, 2), Clear(b, 2, 2), Clear(b, 1, 19)};
        EXPECT_EQ(dfake.clears, want) << "owner's turn end " << turn;
    }
    EXPECT_EQ(dfake.damage.back(), std::to_string(b) + " 1 0 0") << "a bad condition queues a bad-status clear";
    // Turn start leaves post conditions alone.
    SlgUnit_SetStatus(a, SLG_STATUS_STUN, 1);
    dfake.clears.clear();
    // Five starts would use up a count of 3 or 4, so an empty list shows that turn start does not
    // count stun down.
    for (int i = 0; i < 5; i++) SlgUnit_UpdateStatus_TurnStart(a);
    EXPECT_TRUE(dfake.clears.empty());
}

// dfake only records a clear and leaves the bit set, which is why off-guard is reported again at a
// later start. Guard goes 3, 2, 1, 0 and is reported at the third.
TEST_F(Status, OffGuardGoesAtTheNextTurnStartWhileGuardCountsDown) {
    SlgUnit_SetStatus(a, SLG_STATUS_OFF_GUARD | SLG_STATUS_GUARD, 1);
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_GUARD), 3);
    SlgUnit_UpdateStatus_TurnStart(a);
    EXPECT_EQ(dfake.clears, std::vector<std::string>{Clear(a, 1, 20)});
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_OFF_GUARD), 3) << "its count is not touched";
    SlgUnit_UpdateStatus_TurnStart(a);
    dfake.clears.clear();
    SlgUnit_UpdateStatus_TurnStart(a);
    EXPECT_EQ(dfake.clears, (std::vector<std::string>{Clear(a, 2, 16), Clear(a, 1, 20)}));
}

TEST_F(Status, DeathTakesPrecedenceOverBalloonsInOneCall) {
    // Both bits go in with one call, so the result cannot come from the order of two calls.
    SlgUnit_SetStatus(a, SLG_STATUS_BALLOON | SLG_STATUS_DEAD, 1);
    EXPECT_EQ(Bits(a), SLG_STATUS_DEAD);
    EXPECT_EQ(dfake.dead_start, std::vector<int>{a});
    const SLGGRID_POS at = P(1, 1);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&at), -1) << "the dead leave the unit map";
    EXPECT_EQ(SlgUnit_GetUnitWork(a)->bDeadTurn, 1u);
}

// Each give adds one level and each removal takes one off. Reaching level 3 sets FLOAT_AWAY and
// takes the unit off the turn list and the unit map; falling back to 2 clears the bit.
TEST_F(Status, ThreeBalloonsFloatAUnitAwayAndOneLessBringsItBack) {
    SlgUnit_GetCharaWork(a, 0)->pos = {100.0f, -50.0f, 200.0f, 1.0f};
    for (int level = 1; level <= 3; level++) {
        SlgUnit_SetStatus(a, SLG_STATUS_BALLOON, 1);
        EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_BALLOON), level);
    }
    EXPECT_TRUE(Bits(a) & SLG_STATUS_FLOAT_AWAY);
    // ASSERT stops the test here if nothing rose, since the next line reads element 0.
    ASSERT_EQ(dfake.rise.size(), 1u);
    EXPECT_FLOAT_EQ(dfake.rise[0].second, -1050.0f) << "it rises 1000 units (y points down)";
    EXPECT_FLOAT_EQ(dfake.rise_time, 20.0f);
    EXPECT_EQ(dfake.deleted_from_turn, std::vector<int>{a});
    const SLGGRID_POS at = P(1, 1);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&at), -1);
    SlgUnit_SetStatus(a, SLG_STATUS_BALLOON, 0);
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_BALLOON), 2);
    EXPECT_FALSE(Bits(a) & SLG_STATUS_FLOAT_AWAY);
    // Only single steps move the level.
    SlgUnit_SetStatusParam(a, SLG_STATUS_BALLOON, 0);
    // The request would jump from 2 to 0 in one go, so it is ignored.
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_BALLOON), 2);
    // A unit on an owl cannot hold balloons.
    SlgUnit_GetUnitWork(b)->chara[1].chara_id = 81;
    SlgUnit_SetStatus(b, SLG_STATUS_BALLOON, 1);
    EXPECT_FALSE(Bits(b) & SLG_STATUS_BALLOON);
}

TEST_F(Status, AngerOnAStaffBecomesMagicAngerWithTheAngerTypesTurns) {
    chara[5].wp_type = 7;
    chara[5].angry_type = 2;
    // The changed entries must be in the loaded tables before the unit is created from them.
    LoadTables(chara, monster);
    const int staff = Unit(5, 4, 4);
    dfake.active_unit = staff;
    SlgUnit_SetStatus(staff, SLG_STATUS_ANGRY, 1);
    EXPECT_EQ(Bits(staff), SLG_STATUS_ANGRY_MAGIC);
    // Anger type 2 gives 5 turns, and one is added because this unit is the active one.
    EXPECT_EQ(SlgUnit_GetStatusParam(staff, SLG_STATUS_ANGRY_MAGIC), 5 + 1);
    SlgUnit_SetStatus(a, SLG_STATUS_ANGRY, 1);
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_ANGRY), 0) << "anger type 0 gives no turns";
    SlgUnit_SetStatusParam(a, SLG_STATUS_ANGRY, 9);
    EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_ANGRY), 0) << "anger counts are not set from outside";
}

// Within each of the two groups the condition given last replaces the one before it, so the masked
// bits equal a single condition.
TEST_F(Status, ElementBodiesAndOwnElementsExcludeEachOther) {
    SlgUnit_SetStatus(a, SLG_STATUS_BODY_FIRE, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_BODY_WIND, 1);
    EXPECT_EQ(Bits(a) & SLG_STATUS_MASK_BODY, SLG_STATUS_BODY_WIND);
    SlgUnit_SetStatus(a, SLG_STATUS_ATR_FIRE, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_ATR_THUNDER, 1);
    EXPECT_EQ(Bits(a) & SLG_STATUS_MASK_ATR, SLG_STATUS_ATR_THUNDER);
    EXPECT_EQ(SlgUnit_GetStatusAttribute(a), 4);
    EXPECT_EQ(SlgUnit_GetStatusAttribute(b), 0);
    // NO_ATTACK is not given directly: bit 34 alone leaves it clear, and adding bit 35 sets it.
    SlgUnit_SetStatus(b, 1ull << 34, 1);
    EXPECT_FALSE(Bits(b) & SLG_STATUS_NO_ATTACK);
    SlgUnit_SetStatus(b, 1ull << 35, 1);
    EXPECT_TRUE(Bits(b) & SLG_STATUS_NO_ATTACK);
    EXPECT_EQ(SlgUnit_IsInvalidAttackStatus(b), 1);
}

// NO_MOVE is the counter-case: it restricts the unit but must leave the chant running and record
// no cancel.
TEST_F(Status, DisablingConditionsStopAChant) {
    for (u64 bit : {SLG_STATUS_SUIKOMI, SLG_STATUS_STUN, SLG_STATUS_SLEEP, SLG_STATUS_SILENCE, SLG_STATUS_NO_MOVE}) {
        // Removes what the previous round gave, so that an old stun or sleep cannot stop the new
        // chant. The cancel list is emptied afterwards, so nothing from this reset is counted.
        SlgUnit_SetStatus(a, ~0ull & ~SLG_STATUS_CHANT & ~(1ull << 29) & ~(1ull << 31) & ~SLG_STATUS_BALLOON, 0);
        dfake.chant_cancel.clear();
        SlgUnit_SetStatus(a, SLG_STATUS_CHANT, 1);
        EXPECT_EQ(SlgUnit_GetStatusParam(a, SLG_STATUS_CHANT), 0) << "a chant has no count";
        SlgUnit_SetStatus(a, bit, 1);
        const bool stops = bit != SLG_STATUS_NO_MOVE;
        EXPECT_EQ((Bits(a) & SLG_STATUS_CHANT) == 0, stops) << __builtin_ctzll(bit);
        EXPECT_EQ(dfake.chant_cancel.size(), stops ? 1u : 0u);
        // The reset at the top leaves CHANT out, so a chant that survived its round has to be
        // ended here.
        SlgUnit_SetStatus(a, SLG_STATUS_CHANT, 0);
    }
}

// Parameter 0 is the maximum HP. An entry in dfake.damage reads unit, kind, amount, wait; the
// kinds here are 4 poison, 5 being swallowed, 7 regeneration, 3 grid damage and 6 grid recovery.
TEST_F(Status, TurnEndDamageAndRegenerationFollowMaximumHp) {
    SlgChara_SetParam(30, 0, 9);
    SlgChara_SetEquipSphereForce(30, 0, 0x27);
    SlgUnit_SetStatus(a, SLG_STATUS_POISON, 1);
    SlgUnit_UpdateStatus_TurnEnd(a);
    EXPECT_EQ(dfake.damage, (std::vector<std::string>{std::to_string(a) + " 4 0 8", std::to_string(a) + " 7 1 8"}))
        << "poison of 9 HP is 0; regeneration is never below 1 and waits as the poison does";
    dfake.damage.clear();
    SlgChara_SetParam(31, 0, 200);
    // Regeneration of 10 percent of 200 HP gives 20, next to 60 lost for being swallowed. Without
    // poison there is no wait, so both entries end in 0.
    dfake.param_per[0x20] = 10;
    SlgUnit_SetStatus(b, SLG_STATUS_SUIKOMI, 1);
    SlgUnit_UpdateStatus_TurnEnd(b);
    EXPECT_EQ(dfake.damage, (std::vector<std::string>{std::to_string(b) + " 5 60 0", std::to_string(b) + " 7 20 0"}));
    // Grid damage and recovery of the turn's unit and of changed cells.
    dfake.damage.clear();
    dfake.param_per.clear();
    SlgChara_SetParam(30, 0, 3);
    SlgUnit_SetStatus(a, SLG_STATUS_GRID_BAD, 1);
    SlgUnit_SetTurnFlag(b, SLG_TURN_FLAG_GRID_RECOVER, 1);
    // Ending a's turn also pays b's recovery, 40 of 200 HP, because the turn flag counts whichever
    // unit's turn ends.
    SlgUnit_GridAttribute_TurnEnd(a);
    EXPECT_EQ(dfake.damage, (std::vector<std::string>{std::to_string(a) + " 3 1 0", std::to_string(b) + " 6 40 0"}));
    dfake.damage.clear();
    // The recover flag is still set after the first pass, so b is paid again, while a's grid
    // damage is left out.
    SlgUnit_GridAttribute_TurnEnd(b);
    EXPECT_EQ(dfake.damage, std::vector<std::string>{std::to_string(b) + " 6 40 0"}) << "bit 33 counts for its own turn only";
}

// A mark entry is a sign for on or off and a number: 22 for poison, 26 for a balloon. Two balloon
// levels hold two marks, so 26 is expected twice both when hiding and when showing.
TEST_F(Status, EventModeHidesEveryMarkAndShowsThemAgain) {
    SlgUnit_SetStatus(a, SLG_STATUS_POISON, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_BALLOON, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_BALLOON, 1);
    dfake.marks.clear();
    SlgUnit_SetStatus(a, SLG_STATUS_EFCT_OFF, 1);
    EXPECT_EQ(dfake.marks, (std::vector<std::string>{"+45", "-22", "-26", "-26", "-45"}));
    dfake.marks.clear();
    SlgUnit_SetStatus(a, SLG_STATUS_EFCT_OFF, 1);
    EXPECT_EQ(dfake.marks, std::vector<std::string>{"+45"}) << "already hidden";
    dfake.marks.clear();
    SlgUnit_SetStatus(a, SLG_STATUS_EFCT_OFF, 0);
    EXPECT_EQ(dfake.marks, (std::vector<std::string>{"-45", "+22", "+26", "+26"}));
}

// SlgUnit_SetStatus takes the slot from the unit's status_efct_id, while SlgStatus_SwitchEfct uses
// the slot passed to it, here 7 although the unit names 3.
TEST_F(Status, MarksGoToTheStatusEffectSlotNamed) {
    SlgUnit_GetUnitWork(a)->status_efct_id = 3;
    SlgUnit_SetStatus(a, SLG_STATUS_POISON, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_POISON, 0);
    SlgStatus_SwitchEfct(a, 7, SLG_STATUS_POISON, 1);
    SlgStatus_SwitchEfct(a, 7, SLG_STATUS_POISON, 0);
    EXPECT_EQ(dfake.marks, (std::vector<std::string>{"+22", "-22", "+22", "-22"}));
    EXPECT_EQ(dfake.mark_slots, (std::vector<int>{3, 3, 7, 7}));
}

TEST_F(Status, PermanentConditionsSurviveRemovalAndCountdownsUntilUnequipped) {
    dfake.item_status[50] = {36, 0, 41};   // defence up and magic invalid
    SlgStatus_AddStatusFromEquipItem(a, 50);
    EXPECT_EQ(Bits(a), SLG_STATUS_DEFENSE_UP | SLG_STATUS_MAGIC_INVALID);
    // Shifting by 20 leaves bits 0 to 43, so this tries to remove both equipment conditions along
    // with the rest.
    SlgUnit_SetStatus(a, ~0ull >> 20, 0);
    // Six turn ends are more than the 3 or 4 that a timed condition lasts.
    for (int i = 0; i < 6; i++) SlgUnit_UpdateStatus_TurnEnd(a);
    EXPECT_EQ(Bits(a), SLG_STATUS_DEFENSE_UP | SLG_STATUS_MAGIC_INVALID);
    EXPECT_TRUE(dfake.clears.empty());
    SlgStatus_DelStatusFromEquipItem(a, 50);
    EXPECT_EQ(Bits(a), 0u);
    // A blocked condition cannot be given at all.
    SlgUnit_SetStatusFlag(a, SLG_STATUS_SLEEP, SLG_STATUS_FLAG_BLOCK, 1);
    SlgUnit_SetStatus(a, SLG_STATUS_SLEEP, 1);
    EXPECT_EQ(Bits(a), 0u);
}

TEST_F(Status, ARecordStartsWithTheModelsAndTheEquipmentsPermanentConditions) {
    chara[30].model[0] = 101;
    chara[30].wp_type = 7;
    LoadTables(chara, monster);
    dfake.item_status[60] = {33, 0, 0};
    SlgChara_GetCharaData(30)->equip[2] = 60;
    SLGUNIT_STATUS* s = SlgData_GetStatusWork(30);
    s->status = SLG_STATUS_POISON;
    // Unit a was created before the tables and equipment changed, so its record is built again.
    // The poison written just above must not survive this.
    SlgUnit_DataInit(a);
    EXPECT_EQ(s->status, SLG_STATUS_BODY_FIRE | SLG_STATUS_ANGRY_MAGIC) << "anger on a staff is magic anger";
    // Flags are indexed by bit number: 10 is the fire body that comes from model 101, 1 the magic
    // anger that comes from item 60.
    EXPECT_EQ(s->status_flag[10], SLG_STATUS_FLAG_PERMANENT);
    EXPECT_EQ(s->status_flag[1], SLG_STATUS_FLAG_PERMANENT);
    EXPECT_EQ(s->suikomi_index, -1);
    const int lasa = SlgMonster_AttachData(SLG_MONSTER_ID_FLAG | 0x4C);
    SlgMonster_SetPreData(lasa, 1);
    EXPECT_EQ(SlgMonster_GetStatusWork(lasa)->status, SLG_STATUS_LASA);
    // The count of this condition holds the phase level, which starts at 1.
    EXPECT_EQ(SlgMonster_GetStatusWork(lasa)->status_param[37], 1);
}

// The link is kept on both sides: the swallower's record names the swallowed unit, and the
// swallowed unit's SUIKOMI count holds the swallower's index. Both must be -1 again after release.
TEST_F(Status, ASwallowedUnitTravelsWithItsSwallowerAndComesOutWhereItStands) {
    // b rides: a scene character in each of its slots.
    SubCharacter* sc[2];
    for (int slot = 0; slot < 2; slot++) {
        sc[slot] = static_cast<SubCharacter*>(zuMalloc(sizeof(SubCharacter)));
        std::memset(static_cast<void*>(sc[slot]), 0, sizeof(SubCharacter));
        sc[slot]->status = SCB_DISPLAY;
        SlgUnit_GetCharaWork(b, slot)->scp = sc[slot];
    }
    auto shown = [&](int slot) { return (sc[slot]->status & SCB_DISPLAY) != 0; };
    // No unit was placed at index 79: the index is stored, but no condition appears on a.
    SlgUnit_SuikomiSet(a, 79);
    EXPECT_EQ(SlgUnit_GetSuikomiUnitIndex(a), 79);
    EXPECT_EQ(Bits(a), 0u);
    SlgUnit_SuikomiSet(a, b);
    EXPECT_FALSE(shown(0));
    EXPECT_FALSE(shown(1));
    EXPECT_TRUE(Bits(b) & SLG_STATUS_SUIKOMI);
    EXPECT_EQ(SlgUnit_GetStatusParam(b, SLG_STATUS_SUIKOMI), a);
    const SLGGRID_POS old_b = P(1, 3);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&old_b), -1);
    const SLGGRID_POS to = P(5, 6);
    SlgUnit_SetPos(a, &to);
    SLGGRID_POS got = P(0, 0);
    // Only a was moved, so b's position has to be read through its swallower.
    SlgUnit_GetPos(b, &got);
    EXPECT_EQ(got.v, 5);
    EXPECT_EQ(got.h, 6);
    EXPECT_EQ(SlgUnit_GetUnitIndex(&to), a) << "the swallowed stays off the map";
    SlgUnit_SuikomiReset(a);
    EXPECT_FALSE(Bits(b) & SLG_STATUS_SUIKOMI);
    EXPECT_EQ(SlgUnit_GetStatusParam(b, SLG_STATUS_SUIKOMI), -1);
    EXPECT_EQ(SlgUnit_GetSuikomiUnitIndex(a), -1);
    EXPECT_EQ(SlgUnit_GetUnitWork(b)->gpos.v, 5);
    EXPECT_TRUE(shown(0)) << "released: shown again";
    EXPECT_TRUE(shown(1));
    // The characters are detached before they are freed, because the calls below still work on b.
    for (int slot = 0; slot < 2; slot++) {
        SlgUnit_GetCharaWork(b, slot)->scp = nullptr;
        zuFree(sc[slot]);
    }
    // Records that swallow each other (as a damaged save could hold) cannot
    // send placing or reading round in circles.
    SlgUnit_SetSuikomiUnitIndex(a, b);
    // The loop is built with the plain setters: each record names the other as swallowed and each
    // count names the other as swallower.
    SlgUnit_SetSuikomiUnitIndex(b, a);
    SlgUnit_SetStatus(a, SLG_STATUS_SUIKOMI, 1);
    SlgUnit_SetStatusParam(a, SLG_STATUS_SUIKOMI, static_cast<s8>(b));
    SlgUnit_SetStatus(b, SLG_STATUS_SUIKOMI, 1);
    SlgUnit_SetStatusParam(b, SLG_STATUS_SUIKOMI, static_cast<s8>(a));
    const SLGGRID_POS back = P(2, 2);
    SlgUnit_SetPos(a, &back);
    // Following the links without a limit would not return, so getting here is half the check; the
    // other half is that a still reports its own new row.
    SlgUnit_GetPos(a, &got);
    EXPECT_EQ(got.v, 2);
}

}  // namespace
