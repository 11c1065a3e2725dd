// The magic-control instruction set, its character operations and the
// battle reactions: timed sequences, the end and reset of the magic, jumps,
// operands past an instruction, rotations, and what the battle is told.
#include <algorithm>
#include <cmath>

#include "src/game/efct/efct_map.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_script.h"
#include "tests/src/game/efct/magic/battle_fake.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

namespace mctest {
namespace {

constexpr u16 D = EMC_DAMAGE;
constexpr u16 R = EMC_RECOVER;

class McInstTest : public McTest {
protected:
    // A magic control (type 8) running `words`, with a damage and a recovery
    // description, one source and targets of the given reactions.
    EfctHeader* Make(const std::vector<u32>& words, const std::vector<u16>& reactions, int sources = 1) {
        // Both reaction descriptions take one source and one target, since one instance of them
        // serves a single reacting character. Their long wait keeps a started effect alive while a
        // test looks at it.
        mk::EfctMagicControlDesc one;
        one.sourceNums = 1;
        one.targetNums = 1;
        EfctInitData* dmg = McNode(48, "dmg", one, {}, {WaitScript(100.0f)});
        EfctInitData* rcv = McNode(49, "rcv", one, {}, {WaitScript(100.0f)});
        mk::EfctMagicControlDesc d;
        d.sourceNums = 4;
        d.targetNums = 8;
        EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d, {dmg, rcv, Node(TYPE_PLAIN, "plain")}, {words}));
        for (int i = 0; i < sources; i++) {
            sources_.push_back(Chara(0, 0, -100.0f * (i + 1)));
            EMCAddSourceChara(h, sources_.back());
        }
        for (size_t i = 0; i < reactions.size(); i++) {
            targets_.push_back(Chara(30.0f * static_cast<float>(i), 0, 0));
            const int at = EMCAddTargetChara(h, targets_.back());
            // The character table holds the sources first and the targets after them, so the index
            // of a target has to be shifted by sourceMaxNums. That is the room for sources, not
            // the number added.
            Mc(h)->charaControl[Mc(h)->sourceMaxNums + at].reaction = reactions[i];
        }
        // Characters and reactions are in place before the second initialisation and the start. No
        // update happens here, so the first instruction runs in the test's first EfctBasicUpdate,
        // which the tests count as frame 0.
        EMC2ndInit(h);
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        return h;
    }
    // The number counts reaction effects, not targets: with the reactions D, R, D effect 1 belongs
    // to target 2.
    static bool Started(EfctHeader* h, int n) { return EMCGetDamageEfct(h, 1, n) != nullptr; }
    static int InstNo(EfctHeader* h) { return h->core.currentInstNo; }
    std::vector<SubCharacter*> sources_, targets_;
};

// ---- timed sequences ----

TEST_F(McInstTest, TimedDamageEffectsFollowTheIntervalAndItsSign) {
    struct Case {
        float interval;
        int order[3];         // reaction effects in the order they start
        int frames[3];        // the frame each starts (the instruction is reached in frame 0)
    } cases[] = {
        {0.5f, {0, 1, 2}, {1, 31, 61}},
        {-0.5f, {2, 1, 0}, {1, 31, 61}},
        {0.0f, {0, 1, 2}, {1, 1, 1}},   // the shortcut: all in one frame
    };
    // At 60 frames a second an interval of 0.5 is 30 frames, which gives starts at frames 1, 31
    // and 61; a negative interval keeps the spacing and reverses the order. The 80 frames below
    // leave room for the last start, and the tolerance of one frame absorbs rounding in the summed
    // time.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.interval);
        EfctHeader* h = Make(script({inst(EFCT_MC_START_DAMAGE_EFCT, 1, c.interval, 0.0f),
                                     inst(EFCT_INST_WAIT_TIME, 100.0f),
                                     inst(EFCT_INST_END)}),
                             {D, D, D});
        int startedAt[3] = {-1, -1, -1};
        int goesOnAt = -1;
        for (int f = 0; f < 80; f++) {
            EfctBasicUpdate(h, DT);
            for (int n = 0; n < 3; n++)
                if (startedAt[n] < 0 && Started(h, n)) startedAt[n] = f;
            // Instruction 1 is the wait after the timed row, so the first frame that shows it is
            // the frame in which the row finished.
            if (goesOnAt < 0 && InstNo(h) == 1) goesOnAt = f;
        }
        for (int k = 0; k < 3; k++) EXPECT_NEAR(startedAt[c.order[k]], c.frames[k], 1) << "effect " << c.order[k];
        EXPECT_EQ(goesOnAt, startedAt[c.order[2]]) << "the script goes on in the frame of the last start";
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(McInstTest, TimedRowsWithoutShortcutStepOncePerFrameAndEmptyRowsGoOn) {
    // An interval of 0 does not collapse this row into one frame, unlike the damage effect row
    // above: it handles one target in each update after the one that reaches it.
    EfctHeader* h = Make(script({inst(EFCT_MC_ALL_TARGET_L_DAMAGE_BY_TIME, 0, 0.0f, 0.0f),
                                 inst(EFCT_INST_WAIT_TIME, 100.0f),
                                 inst(EFCT_INST_END)}),
                         {D, R, D});
    std::vector<size_t> damagesAfter;
    std::vector<int> effectsAfter;
    for (int f = 0; f < 5; f++) {
        EfctBasicUpdate(h, DT);
        damagesAfter.push_back(battle.of("damage").size());
        effectsAfter.push_back(Started(h, 0) + Started(h, 1));
    }
    // Frame 0 reaches the row, frames 1 to 3 handle targets 0 to 2, and frame 4 adds nothing. The
    // recovering target 1 is told as damage too, which is why the count goes up to three.
    EXPECT_EQ(damagesAfter, (std::vector<size_t>{0, 1, 2, 3, 3}));
    // Each damaged target starts its own reaction effect at its step; the
    // recovering one starts none.
    EXPECT_EQ(effectsAfter, (std::vector<int>{0, 1, 1, 2, 2}));
    const auto damages = battle.of("damage");
    for (int i = 0; i < 3; i++) EXPECT_EQ(damages[i].sc, targets_[i]) << "targets by character number";
    EXPECT_EQ(battle.of("status").size(), 3u);
    EfctBasicDestroy(h, 1, 0);

    // No recovering source: the row goes on at once.
    EfctHeader* e = Make(script({inst(EFCT_MC_START_RECOVER_EFCT, 0, 0.5f, 0.0f), inst(EFCT_INST_WAIT_TIME, 100.0f),
                                 inst(EFCT_INST_END)}),
                         {D});
    // A single update has to get past the row: with nobody to recover, the interval of 0.5 is not
    // waited for.
    EfctBasicUpdate(e, DT);
    EXPECT_EQ(InstNo(e), 1);
    EfctBasicDestroy(e, 1, 0);
}

// ---- end, reset and jumps ----

TEST_F(McInstTest, EndMagicSetsTheEndFlagAndHidesTheChildrenAfterItsTime) {
    struct Case {
        std::vector<u32> words;
        int flagFrame;   // the frame the end flag is first seen
        int doneFrame;   // the frame the script goes past END_MAGIC
        int after;       // the instruction after END_MAGIC
    } cases[] = {
        {script({inst(EFCT_MC_END_MAGIC, 1.0f), inst(EFCT_INST_WAIT_TIME, 100.0f), inst(EFCT_INST_END)}), 0, 59, 1},
        {script({inst(EFCT_MC_END_MAGIC, 0.0f), inst(EFCT_INST_WAIT_TIME, 100.0f), inst(EFCT_INST_END)}), 0, 0, 1},
        {script({inst(EFCT_MC_RESET_INST_EFFECT, 2.0f), inst(EFCT_MC_END_MAGIC, 1.0f),
                 inst(EFCT_INST_WAIT_TIME, 100.0f),
                 inst(EFCT_INST_END)}),
         59, 59, 2},
    };
    // Without an end time the flag is set at once and the script waits the full second, until
    // frame 59. With the reset to 2.0 the one second is counted back from that end time, 2.0 - 1.0
    // = 1.0, so the flag comes at frame 59 and the script goes on in about the same frame.
    for (const Case& c : cases) {
        EfctHeader* h = Make(c.words, {D});
        const int endInst = c.after;
        ASSERT_NE(h->child, nullptr);
        // Made visible by hand, so that the cleared flag at the end is the work of the instruction
        // and not the state the child started in.
        h->child->core.flg |= EFCT_FLG_VISIBLE;
        int flagAt = -1, doneAt = -1;
        for (int f = 0; f < 70; f++) {
            EfctBasicUpdate(h, DT);
            if (flagAt < 0 && (h->core.flg & EMC_FLG_CHARA_LOCK_END)) flagAt = f;
            if (doneAt < 0 && InstNo(h) == endInst) doneAt = f;
        }
        EXPECT_NEAR(flagAt, c.flagFrame, 1);
        EXPECT_NEAR(doneAt, c.doneFrame, 1);
        EXPECT_EQ(h->child->core.flg & EFCT_FLG_VISIBLE, 0u) << "the children are no longer drawn";
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(McInstTest, ResetSetsTheEndTimeFromTheEffectsTime) {
    EfctHeader* h = Make(script({inst(EFCT_MC_RESET_INST_EFFECT, 0.5f), inst(EFCT_INST_WAIT_TIME, 100.0f),
                                 inst(EFCT_INST_END)}),
                         {D});
    // One step short of 3 seconds, so that the update brings the time to 3.0 and the end time
    // becomes 3.0 + 0.5 = 3.5. A result of 0.5 would mean that the effect's own time was left out.
    h->core.time = 3.0f - DT;
    EfctBasicUpdate(h, DT);
    EXPECT_FLOAT_EQ(Mc(h)->endTime, 3.5f);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, JumpSetSkipsToTheJumpPointOrStopsOnTheEnd) {
    struct Case {
        bool jump, point;
        bool flagSet;      // the instruction after JUMP_SET ran
        bool scriptRuns;   // still in the script (the wait after the point)
    } cases[] = {
        {false, true, true, true},
        {true, true, false, true},
        {true, false, false, false},   // no point: it stops on the End, which runs next
    };
    for (const Case& c : cases) {
        std::vector<std::vector<u32>> insts = {inst(EFCT_MC_JUMP_SET), inst(EFCT_MC_CHARA_LOCK_END_FLG_SET)};
        if (c.point) insts.push_back(inst(EFCT_MC_JUMP_POINT));
        insts.push_back(inst(EFCT_INST_WAIT_TIME, 100.0f));
        // Without a jump point the first End goes directly after the flag instruction, at index 2,
        // ahead of the wait. A jump that finds no point must stop there and not run on into the
        // wait behind it.
        if (!c.point) insts.insert(insts.begin() + 2, inst(EFCT_INST_END));
        insts.push_back(inst(EFCT_INST_END));
        std::vector<u32> words;
        for (const auto& i : insts) words.insert(words.end(), i.begin(), i.end());
        EfctHeader* h = Make(words, {D});
        if (c.jump) h->core.flg |= EMC_FLG_JUMP;
        // Two updates, because a jump without a point only stops on the End in the first one; the
        // End itself runs in the second and clears the script flag.
        EfctBasicUpdate(h, DT);
        EfctBasicUpdate(h, DT);
        EXPECT_EQ((h->core.flg & EMC_FLG_CHARA_LOCK_END) != 0, c.flagSet);
        EXPECT_EQ((h->core.flg & EFCT_FLG_INST) != 0, c.scriptRuns);
        // The jump request is used up in all three cases, so it cannot trigger a later jump set.
        EXPECT_EQ(h->core.flg & EMC_FLG_JUMP, 0u);
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(McInstTest, WaitNextStepGoesOnInTheSameFrameWhenAlreadyAsked) {
    EfctHeader* h = Make(script({inst(EFCT_MC_WAIT_NEXT_STEP), inst(EFCT_MC_CHARA_LOCK_END_FLG_SET),
                                 inst(EFCT_INST_END)}), {D});
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u) << "waits while not asked";
    // The request is set between two updates. The next one has to clear it and also run the
    // following instruction, which the lock end flag shows.
    h->core.flg |= EMC_FLG_NEXT_STEP;
    EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u);
    EXPECT_EQ(h->core.flg & EMC_FLG_NEXT_STEP, 0u);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, FadesTakeAMinimumTimeAndOperandsPastTheInstructionReadZero) {
    struct Case {
        int type;
        std::vector<u32> fade;
        std::vector<float> times;   // the fade-in times the screen gets
    } cases[] = {
        {8, inst(EFCT_MC_SET_FADE_IN, 0.0f), {0.01f}},
        {8, inst(EFCT_MC_SET_FADE_IN, 0.5f), {0.5f}},
        // No operand: the next instruction's head is not read as the time.
        {8, inst(EFCT_MC_SET_FADE_IN), {0.01f}},
        {14, inst(EFCT_MC_SET_FADE_IN, 0.5f), {}},   // an event effect has no screen fades
    };
    for (const Case& c : cases) {
        // The fake collects calls across effects, so it is emptied for each case; otherwise the
        // fade times of the case before would be counted again.
        battle = BattleFake{};
        mk::EfctMagicControlDesc d;
        EfctHeader* h = EfctBasicCreate(
            McNode(c.type, "mc", d, {}, {script({c.fade, inst(EFCT_INST_WAIT_TIME, 100.0f), inst(EFCT_INST_END)})}));
        // The 0.0 operand and the missing operand both end up as the minimum of 0.01: a missing
        // operand reads as zero and is then raised like any other zero.
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        EfctBasicUpdate(h, DT);
        std::vector<float> times;
        for (const BattleCall& call : battle.of("fade in")) times.push_back(call.f);
        EXPECT_EQ(times, c.times);
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(McInstTest, RotationOperandsAreWrappedIntoPlusMinusPi) {
    // One turn is added to bring -190 degrees into range: -190 + 360 = 170, and the result is in
    // radians.
    EXPECT_NEAR(EfctMcInstWrapAngle(-190.0f), 170.0f * 0.01745329f, 1e-5f);
    EXPECT_NEAR(EfctMcInstWrapAngle(90.0f), 1.5707963f, 1e-5f);
    // An angle so large that a 2π step no longer changes it still ends.
    for (float huge : {1e30f, -3e38f, 123456789.0f}) {
        const float a = EfctMcInstWrapAngle(huge);
        EXPECT_LE(std::fabs(a), 3.1415927f) << huge;
    }
    // Infinity has no angle to wrap to, so the defined answer is 0 and not a NaN that would spread
    // into the rotation.
    EXPECT_EQ(EfctMcInstWrapAngle(INFINITY), 0.0f);

    // The y operand of 450 degrees is one full turn too many: 450 - 360 = 90 degrees, which
    // reaches the battle as 1.5707963. The last operand, 0.25, is passed on as the time and is not
    // converted.
    EfctHeader* h = Make(script({inst(EFCT_MC_CHARA_ROTATE, 1, 0, 0.0f, 450.0f, 0.0f, 0.25f),
                                 inst(EFCT_INST_END)}), {D});
    EfctBasicUpdate(h, DT);
    const auto rot = battle.of("rotate");
    ASSERT_EQ(rot.size(), 1u);
    EXPECT_EQ(rot[0].sc, targets_[0]);
    EXPECT_NEAR(rot[0].v.y, 1.5707963f, 1e-5f);
    EXPECT_FLOAT_EQ(rot[0].f, 0.25f);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, WaitingForANormalAttackEndsWithoutARuneWork) {
    const std::vector<u32> words =
        script({inst(EFCT_MC_WAIT_SLG_NORMAL_ATTACK_END, 1, -1), inst(EFCT_MC_CHARA_LOCK_END_FLG_SET),
                inst(EFCT_INST_END)});
    // The fake reports an attack still running, so the first effect can get past the wait only
    // because its slg_index is -1.
    battle.normalAttackEnd = 0;
    EfctHeader* h = Make(words, {D, D});
    EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u) << "slg_index -1: no attack to wait for";
    EfctBasicDestroy(h, 1, 0);

    EfctHeader* r = Make(words, {D, D});
    // With an index other than -1 the wait does ask the battle, and it holds until the fake's
    // answer changes to 1.
    Mc(r)->slg_index = 0x10000;
    EfctBasicUpdate(r, DT);
    EXPECT_EQ(r->core.flg & EMC_FLG_CHARA_LOCK_END, 0u) << "waits while the battle's attack runs";
    battle.normalAttackEnd = 1;
    EfctBasicUpdate(r, DT);
    EXPECT_NE(r->core.flg & EMC_FLG_CHARA_LOCK_END, 0u);
    EfctBasicDestroy(r, 1, 0);
}

// ---- battle reactions ----

TEST_F(McInstTest, LastDamageTellsTheBattleForEachDamagedCharacterAndStartsItsEffect) {
    // The number -1 means all damaged targets, and other numbers count the damaged ones alone:
    // with D, R, D number 1 is target 2, whose effect is number 1. The index is expected to reach
    // the battle unchanged, even when it is -1.
    struct Case {
        int no, index;
        std::vector<int> told;      // targets the battle is told about
        std::vector<int> effects;   // damage reaction effects started
    } cases[] = {
        {-1, 0x10001, {0, 2}, {0, 1}},
        {1, 0x10001, {2}, {1}},
        {-1, -1, {0, 2}, {0, 1}},   // not started by the battle: the calls name no rune work
    };
    for (const Case& c : cases) {
        battle = BattleFake{};
        // Make appends to this list, so without the clear targets_[0] would still be a character
        // of the previous case.
        targets_.clear();
        EfctHeader* h = Make(WaitScript(100.0f), {D, R, D});
        Mc(h)->slg_index = c.index;
        EMCSetTargetLastDamageAndDamageEfct(h, c.no);
        const auto damage = battle.of("damage");
        const auto status = battle.of("status");
        ASSERT_EQ(damage.size(), c.told.size());
        ASSERT_EQ(status.size(), c.told.size());
        // Damage and status are told in the same order, so entry i of both lists must name the
        // same target.
        for (size_t i = 0; i < c.told.size(); i++) {
            EXPECT_EQ(damage[i].sc, targets_[c.told[i]]);
            EXPECT_EQ(damage[i].index, c.index);
            EXPECT_EQ(status[i].sc, targets_[c.told[i]]);
        }
        for (int n = 0; n < 2; n++)
            EXPECT_EQ(Started(h, n), std::find(c.effects.begin(), c.effects.end(), n) != c.effects.end()) << n;
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(McInstTest, RecoveryAndMotionsReachTheBattle) {
    EfctHeader* h = Make(WaitScript(100.0f), {R, D, R});
    EMCSetTargetRecoverEnd(h, 5);
    EXPECT_TRUE(battle.calls.empty()) << "a number past the registered targets does nothing";
    EMCSetTargetRecoverStart(h, -1);
    // This local list hides the fixture's rec inside the test; here rec holds battle calls, not
    // the camera and map record.
    const auto rec = battle.of("recover");
    ASSERT_EQ(rec.size(), 2u);
    EXPECT_EQ(rec[0].sc, targets_[0]);
    EXPECT_EQ(rec[1].sc, targets_[2]);
    // Recovery effects are numbered among the recovering targets, so number 1 belongs to target 2,
    // the second R.
    EXPECT_NE(EMCGetRecoverEfct(h, 1, 1), nullptr);

    battle = BattleFake{};
    // The plain target kind with -1 takes all three targets whatever their reaction, unlike the
    // recovery call above, which passed over target 1.
    EMCSetSlgCharaMotion(h, EFCT_INST_CHARA_TARGET, -1, 7, 8, 0, 1, 0);
    const auto motions = battle.of("motion");
    ASSERT_EQ(motions.size(), 3u);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(motions[i].sc, targets_[i]);
        EXPECT_EQ(motions[i].index, 7);
        EXPECT_EQ(motions[i].a, 8) << "blend frames";
        EXPECT_EQ(motions[i].b, 0) << "not the mount";
        EXPECT_EQ(motions[i].c, 1) << "back to neutral";
    }
    EXPECT_EQ(EMCCheckSlgNormalAttackEnd(h, EFCT_INST_CHARA_EXTRA, -1), 1) << "no characters: nothing to wait for";

    battle = BattleFake{};
    EMCSlgCallSourceCharaCommonVoice(h, -1, 3);
    ASSERT_EQ(battle.of("voice").size(), 1u);
    EXPECT_EQ(battle.of("voice")[0].a, 3);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, ModelSpecificFunctionsOnlyOnTheArmedModel) {
    EfctHeader* h = Make(WaitScript(100.0f), {D, D});
    // The functions act on a character with this id. The three calls before the check each miss
    // one condition: target 0 keeps the id 1 from Chara, and the numbers -1 and 4 are outside the
    // table although target 1 has the right id.
    targets_[1]->id = 118;
    EmcSlgModelSpecifiFuncExec(h, EFCT_INST_CHARA_TARGET, 0, 0);
    EmcSlgModelSpecifiFuncExec(h, EFCT_INST_CHARA_TARGET, 1, -1);
    EmcSlgModelSpecifiFuncExec(h, EFCT_INST_CHARA_TARGET, 1, 4);
    EXPECT_TRUE(rec.calls.empty());
    EmcSlgModelSpecifiFuncExec(h, EFCT_INST_CHARA_TARGET, 1, 0);
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"left arm 0"}));
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, PlacingByAMatrixGivesUnitRowsAtTheCharactersScale) {
    EfctHeader* h = Make(WaitScript(100.0f), {D});
    SubCharacter* sc = targets_[0];
    // Characters come from zeroed memory, so the scale would be 0 and the expected unit rows would
    // shrink to nothing.
    sc->scale = 1.0f;
    zuMat m = {};
    // Rows 0 and 2 have length 2, so a plain copy would fail the check for unit length. Row 1 has
    // length 0, where dividing by the length would give values that are not finite.
    m.v[0] = zuFVec{2.0f, 0.0f, 0.0f, 0.0f};
    m.v[1] = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};   // no direction: the unit axis stands for it
    m.v[2] = zuFVec{0.0f, 0.0f, -2.0f, 0.0f};
    m.v[3] = zuFVec{5.0f, 6.0f, 7.0f, 1.0f};
    EMCSlgSetSlgCharaMat(h, EFCT_INST_CHARA_TARGET, 0, 0, &m);
    for (int r = 0; r < 3; r++) {
        const zuFVec& row = sc->mat.v[r];
        EXPECT_NEAR(std::sqrt(row.x * row.x + row.y * row.y + row.z * row.z), 1.0f, 1e-5f) << r;
        EXPECT_TRUE(std::isfinite(row.x) && std::isfinite(row.y) && std::isfinite(row.z)) << r;
    }
    // The sign has to survive the normalising: (0, 0, -2) becomes (0, 0, -1), not the unit axis.
    EXPECT_NEAR(sc->mat.v[2].z, -1.0f, 1e-5f);
    const auto placed = battle.of("place");
    ASSERT_EQ(placed.size(), 1u);
    // The battle is given the translation from row 3, so the place call carries 5 and 7 as x and
    // z.
    EXPECT_EQ(placed[0].v.x, 5.0f);
    EXPECT_EQ(placed[0].v.z, 7.0f);
    EfctBasicDestroy(h, 1, 0);
}

// ---- character operations ----

TEST_F(McInstTest, TurningKeepsTheHeadingOnTheSideOfTheCurrentOne) {
    EfctHeader* h = Make(WaitScript(100.0f), {D, D});
    SubCharacter* turner = targets_[0];
    // The aim is slightly to +x of straight along −z: a heading near +π.
    targets_[1]->pos = zuFVec{turner->pos.x + 0.01f, 0.0f, turner->pos.z - 1.0f, 1.0f};
    struct Case {
        float current;
        // The aim lies at about 3.1316. From -3.0 that would be a turn of more than 6 radians, so
        // a full turn is taken off and the target becomes about -3.1516, just 0.15 away; from 3.0
        // the angle is used as it is. The result may therefore lie outside plus or minus pi.
        float expected;
    } cases[] = {{-3.0f, std::atan2(0.01f, -1.0f) - 2.0f * 3.1415925f}, {3.0f, std::atan2(0.01f, -1.0f)}};
    for (const Case& c : cases) {
        battle = BattleFake{};
        turner->rot.y = c.current;
        EMCCharaRotateToChara(h, EFCT_INST_CHARA_TARGET, 0, EFCT_INST_CHARA_TARGET, 1, EFCT_INST_CHARA_POS, 0, 0.5f);
        const auto rot = battle.of("rotate");
        ASSERT_EQ(rot.size(), 1u);
        EXPECT_EQ(rot[0].sc, turner);
        EXPECT_NEAR(rot[0].v.y, c.expected, 2e-3f) << c.current;
        EXPECT_EQ(rot[0].v.x, 0.0f);
        EXPECT_EQ(rot[0].v.z, 0.0f);
    }
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, KindResolutionAndSpeeds) {
    // Target 2 is the first recovering one, target 0 the first damaged one.
    EfctHeader* h = Make(WaitScript(100.0f), {D, 0, R});
    // The same kind and number lead to different characters in these two calls: the speed goes to
    // target 2, the first recovering one, and the rotation reset to target 0, the first damaged
    // one. Giving both a common lookup would change one of them.
    EMCSetMotionSpeed(h, EFCT_INST_CHARA_TARGET_RECOVER, 0, 0.75f);   // exact
    EMCCharaResetRotate(h, EFCT_INST_CHARA_TARGET_RECOVER, 0, 0.1f);    // damage list
    ASSERT_EQ(battle.of("speed").size(), 1u);
    EXPECT_EQ(battle.of("speed")[0].sc, targets_[2]);
    ASSERT_EQ(battle.of("rotate reset").size(), 1u);
    EXPECT_EQ(battle.of("rotate reset")[0].sc, targets_[0]);

    // Emptied so that the single speed call from above does not add to the three expected below.
    battle = BattleFake{};
    EMCSetMotionSpeed(h, EFCT_INST_CHARA_TARGET, -1, 0.5f);
    EMCSetAnimeSpeed(h, EFCT_INST_CHARA_TARGET, -1, 0.5f);
    const auto speeds = battle.of("speed");
    ASSERT_EQ(speeds.size(), 3u) << "every target once, the anime speed form none";
    for (int i = 0; i < 3; i++) EXPECT_EQ(speeds[i].sc, targets_[i]);
    EfctBasicDestroy(h, 1, 0);
}

// The wait for the motions' end looks at the examined character itself.
TEST_F(McInstTest, WaitMotionEndWatchesTheNamedCharacter) {
    EfctHeader* h = Make(script({inst(EFCT_MC_WAIT_MOTION_END, 1, 1), inst(EFCT_INST_WAIT_TIME, 100.0f),
                                 inst(EFCT_INST_END)}),
                         {D, D});
    // Target 0 has a zero status and so counts as finished; a wait that looked at the wrong
    // character would end in the first update.
    targets_[1]->status |= SCB_ANIME_EXEC;
    for (int f = 0; f < 3; f++) EfctBasicUpdate(h, DT);
    EXPECT_EQ(InstNo(h), 0) << "target 1 still plays its motion";
    targets_[1]->status &= ~SCB_ANIME_EXEC;
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(InstNo(h), 1);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(McInstTest, HitMarksBetweenASourceAndEveryTargetAtMidHeight) {
    EfctHeader* h = Make(WaitScript(100.0f), {D, D, D});
    // Up is negative y. The raised source makes its height differ from that of the targets, so a
    // mark placed at either one's own height would not pass for the middle.
    sources_[0]->mat.v[3].y = -40.0f;   // the source stands higher
    const zuFVec offset = {1.0f, 0.0f, 0.0f, 0.0f};
    // Source 0, arms number 2, and -1 for all targets. The offset moves the mark by 1 along x, and
    // that is added to the target's position, not to the midpoint.
    EMCStartBashi(h, 0, 2, -1, &offset);
    const auto marks = battle.of("mark");
    ASSERT_EQ(marks.size(), 3u);
    for (int i = 0; i < 3; i++) {
        zuFVec s, t;
        EMCGetSourceCharaDmgPos(h, 0, &s);
        EMCGetTargetCharaDmgPos(h, i, &t);
        EXPECT_FLOAT_EQ(marks[i].v.y, (s.y + t.y) * 0.5f);
        EXPECT_FLOAT_EQ(marks[i].v.x, t.x + 1.0f);
        EXPECT_EQ(marks[i].index, -1);
        EXPECT_EQ(marks[i].a, 2) << "arms number";
        EXPECT_FLOAT_EQ(marks[i].f, 1.0f) << "the target's z axis";
    }
    EfctBasicDestroy(h, 1, 0);
}

}  // namespace
}  // namespace mctest

namespace mctest {
namespace {

TEST_F(McInstTest, TypeBoundRowsActOnlyOnTheirType) {
    // The row's sizes are full lengths while the stored square keeps half of width and depth: 200
    // becomes 100 and 50 becomes 25. The last operand is the on/off value.
    const std::vector<u32> words =
        script({inst(EFCT_MC_MAP_HIT_SQUARE, 1.0f, 2.0f, 3.0f, 200.0f, 50.0f, 10.0f, 0.0f, 1), inst(EFCT_INST_END)});
    // Type 15 is the map effect and type 8 a plain magic control, which must pass over the row
    // without storing an area.
    for (int type : {15, 8}) {
        mk::EfctMagicControlDesc d;
        EfctHeader* h = EfctBasicCreate(McNode(type, "mc", d, {}, {words}));
        EfctBasicStart(h);
        EfctBasicStartInst(h);
        EfctBasicUpdate(h, DT);
        if (type == 15) {
            // The cast holds for the map type alone, so the area table is read only inside this
            // branch.
            const EfctMapControl* map = reinterpret_cast<EfctMapControl*>(h);
            ASSERT_EQ(map->hitNums, 1);
            EXPECT_FLOAT_EQ(map->hitWork[0].prim.square.width, 100.0f);
            EXPECT_FLOAT_EQ(map->hitWork[0].prim.square.depth, 25.0f);
            EXPECT_EQ(map->hitWork[0].prim.square.onoff, 1);
        }
        EXPECT_EQ(h->core.flg & EFCT_FLG_INST, 0u) << "the script goes on past the row on type " << type;
        EfctBasicDestroy(h, 1, 0);
    }
}

}  // namespace
}  // namespace mctest
