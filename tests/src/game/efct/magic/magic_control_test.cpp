// The magic control: capacities, characters, reactions and their effects,
// child copies, staged destruction, positions and the hit test.
#include <cmath>
#include <cstring>

#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "tests/src/game/efct/magic/magic_fixture.h"
#include "zu/sys/zu_memory.h"

namespace mctest {
namespace {

// Builders for the trees and characters the tests share. WithReactions appends to `sources_` and
// `targets_` in the order of registration, so as long as a test calls it once, targets_[n] is
// target n and stands at x = 30 * n.
class MagicControlTest : public McTest {
protected:
    // A ball at `at` whose hits h's hit test looks for within `range`; the
    // hit test is switched on.
    EfctHeader* HitBall(EfctHeader* h, const zuFVec& at, float range) {
        EfctHeader* ball = EfctBasicCreate(Node(TYPE_PLAIN, "ball"));
        EfctBasicSetWorldPos(ball, &at);
        EfctMagicControl* mc = Mc(h);
        // The control only points at the ball; the caller keeps it and destroys it separately from
        // h.
        mc->hitTargetEfct = ball;
        mc->hitTargetRange = range;
        h->core.flg |= EMC_FLG_HIT_CHECK;
        return ball;
    }
    // A magic control of one source and targetNums targets whose one copy
    // row (flg) copies its child childNo, a plain magic control of the same
    // capacities.
    EfctInitData* CopyingMc(u8 flg, u8 childNo, int targetNums) {
        mk::EfctMagicControlDesc copyDesc;
        copyDesc.sourceNums = 1;
        copyDesc.targetNums = targetNums;
        EfctInitData* copy = McNode(8, "copy", copyDesc);
        mk::EfctMagicControlDesc d;
        d.sourceNums = 1;
        d.targetNums = targetNums;
        // The row names the child by its number from 0. The tree has one child, so childNo 0 is
        // `copy` and 1 names nothing.
        d.childCopies = {{flg, 0, -1, -1, childNo}};
        return McNode(8, "mc", d, {copy});
    }

    // A magic control with a damage reaction description, sources and
    // targets registered, and the given target reactions.
    EfctHeader* WithReactions(int sources, const std::vector<u16>& reactions, int sourceCap = -1) {
        // A reaction effect is itself a magic control with room for one caster and one reacting
        // character, hence the capacities of one each.
        mk::EfctMagicControlDesc one;
        one.sourceNums = 1;
        one.targetNums = 1;
        // The long wait keeps a started reaction effect running through the few DT steps of a
        // test, so its slot empties only when the test makes it end.
        EfctInitData* dmg = McNode(48, "dmg", one, {}, {WaitScript(100.0f)});
        mk::EfctMagicControlDesc d;
        // A negative sourceCap means just enough slots for the sources registered here; a larger
        // one leaves free slots for sources a test adds later.
        d.sourceNums = static_cast<s16>(sourceCap < 0 ? sources : sourceCap);
        d.targetNums = static_cast<s16>(reactions.size());
        EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d, {dmg}));
        // The comma joins both calls into the one statement of the loop, so each new character is
        // registered as soon as it is stored.
        for (int i = 0; i < sources; i++) sources_.push_back(Chara(0, 0, 0)), EMCAddSourceChara(h, sources_.back());
        for (size_t i = 0; i < reactions.size(); i++) {
            targets_.push_back(Chara(static_cast<float>(i) * 30.0f, 0, 0));
            const int at = EMCAddTargetChara(h, targets_.back());
            // The reaction is written straight into the slot, before the caller runs EMC2ndInit,
            // and the tests' reaction numbers count only slots whose reaction matches.
            Mc(h)->charaControl[Mc(h)->sourceMaxNums + at].reaction = reactions[i];
        }
        return h;
    }
    std::vector<SubCharacter*> sources_, targets_;
};

TEST_F(MagicControlTest, CapacitiesComeFromTheRecord) {
    // A capacity of -1 in the record selects the defaults, 12 sources and 47 targets. The last two
    // rows differ only in the flag: both ask for 3 extras, but the row without it gets none.
    struct Case {
        s16 sources, targets;
        s32 flg;
        s8 extras;
        int sourceMax, targetMax, extraMax;
    } cases[] = {
        {-1, -1, 0, 0, 12, 47, 0},
        {2, 3, EMC_INIT_FLG_EXTRA, 3, 2, 3, 3},
        {2, 3, 0, 3, 2, 3, 0},   // extras only with flg bit 1
    };
    for (const Case& c : cases) {
        mk::EfctMagicControlDesc d;
        d.sourceNums = c.sources;
        d.targetNums = c.targets;
        d.flg = c.flg;
        d.extraNums = c.extras;
        EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d));
        ASSERT_NE(h, nullptr);
        EfctMagicControl* mc = Mc(h);
        EXPECT_EQ(mc->sourceMaxNums, c.sourceMax);
        EXPECT_EQ(mc->targetMaxNums, c.targetMax);
        EXPECT_EQ(mc->extraMaxNums, c.extraMax);
        EXPECT_EQ(mc->slg_index, -1);
        EXPECT_EQ(mc->ecdID, -1);
        for (u16 bone : mc->commonBoneID) EXPECT_EQ(bone, 1);
        for (int i = 0; i < c.extraMax; i++) {
            // Extra slots lie behind the sources and targets: with capacities 2 and 3 they are
            // slots 5, 6 and 7.
            const EMCCharaControl& x = mc->charaControl[c.sourceMax + c.targetMax + i];
            EXPECT_EQ(x.subChara, nullptr);
            EXPECT_EQ(x.swImID, -1);
        }
        zuFVec p;
        // No extra character was registered, so there is no position to give, even where the slot
        // exists.
        EXPECT_EQ(EMCGetExtraCharaPos(h, 0, &p), 0);
        EXPECT_EQ(h->core.flg & EFCT_FLG_BATTLE_MODE, EFCT_FLG_BATTLE_MODE) << "the simulation mode is always on";
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(MagicControlTest, EffectModelsAreCountedBelowTheDescription) {
    mk::EfctMagicControlDesc d;
    // The second model sits one level further down, under a plain node, so a count of the direct
    // children alone would give 1 and not 2.
    EfctInitData* deep = Node(TYPE_PLAIN, "deep", {Node(36 + EFCT_ID_SECOND, "model2")});
    EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d, {Node(36, "model1"), deep}));
    EfctMagicControl* mc = Mc(h);
    ASSERT_EQ(mc->eModelMaxNums, 2);
    SubCharacter* a = Chara(1, 0, 0);
    SubCharacter* b = Chara(2, 0, 0);
    // The result is the number of records now in use, not an index, and one character may take
    // several: `a` fills both, which leaves no room for `b`.
    EXPECT_EQ(EMCAddEModelChara(h, a), 1);
    EXPECT_EQ(EMCAddEModelChara(h, a), 2);
    EXPECT_EQ(EMCAddEModelChara(h, b), -1) << "full";
    zuFVec p;
    ASSERT_EQ(EMCGetCharaPos(h, EFCT_INST_CHARA_EFCT_MODEL, 1, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    EXPECT_EQ(EMCDelEModelChara(h, b), -1);
    // The result is the number of records left. Both belonged to `a`, so one call takes it from 2
    // to 0.
    EXPECT_EQ(EMCDelEModelChara(h, a), 0) << "every record bound to it goes";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, ReactionCountsAndLookups) {
    EfctHeader* h = WithReactions(1, {EMC_STATUS_CHANGE, EMC_DAMAGE | EMC_STATUS_CHANGE, EMC_RECOVER, EMC_DAMAGE});
    // A status change alone counts as damage too, so targets 0, 1 and 3 make the three. That is
    // why damage number 2 below resolves to target 3.
    EXPECT_EQ(EMCGetTargetDamageCharaNums(h), 3);
    EXPECT_EQ(EMCGetTargetRecoverCharaNums(h), 1);
    EXPECT_EQ(EMCGetTargetStatusChangeCharaNo(h, 0), 0) << "exactly a status change";
    EXPECT_EQ(EMCGetTargetStatusChangeCharaNo(h, 1), -1) << "damage with a status change is damage only";
    EXPECT_EQ(EMCGetReactionCharaID(h, 1, EMC_DAMAGE, 2), 3);
    EXPECT_EQ(EMCGetReactionCharaID(h, 1, EMC_RECOVER, 0), 2);
    EXPECT_EQ(EMCGetReactionCharaID(h, 1, EMC_DAMAGE, 3), -1);
    EXPECT_EQ(EMCGetReactionCharaID(h, 1, EMC_DAMAGE, -1), -1);
    // With EMC_ALL the number is the plain target number, and 3 stays 3. The second argument is
    // the side, 0 for sources and 1 for targets; side 2 does not exist and gives -1.
    EXPECT_EQ(EMCGetReactionCharaID(h, 1, EMC_ALL, 3), 3);
    EXPECT_EQ(EMCGetReactionCharaID(h, 2, EMC_ALL, 3), -1);
    EXPECT_EQ(EMCGetSourceDamageCharaNums(h), 0);
    // Nothing outside the family.
    EfctHeader* plain = EfctBasicCreate(Node(TYPE_PLAIN, "plain"));
    // On an effect outside the family the counts read 0 and the calls that add or remove a
    // character give -1, so a caller gets an answer without testing the type first.
    EXPECT_EQ(EMCGetTargetDamageCharaNums(plain), 0);
    EXPECT_EQ(EMCAddSourceChara(plain, sources_[0]), -1);
    EXPECT_EQ(EMCDelSourceChara(plain, sources_[0]), -1);
    EfctBasicDestroy(plain, 1, 0);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, ReactionEffectsAreLimitedToFourRunning) {
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE});
    EfctMagicControl* mc = Mc(h);
    // An arbitrary value, set before any reaction effect starts so that the check further down can
    // see it handed on.
    mc->slg_index = 0x10001;
    // This sizes the reaction tables by the characters registered so far, so it has to come after
    // them and before the first start.
    EMC2ndInit(h);
    EXPECT_EQ(EMCCheckDamageEfctEnd(h, 1, 0), 1) << "an empty slot counts as ended";
    for (int n = 0; n < 3; n++) EMCDamageEfctStart(h, 1, n);
    EXPECT_EQ(mc->reactionEfctNo, 0);
    EfctHeader* first = EMCGetDamageEfct(h, 1, 0);
    ASSERT_NE(first, nullptr);
    // Asking again for a running effect leaves it as it is and does not count towards the limit,
    // or the start of number 3 below would already be the fifth.
    EMCDamageEfctStart(h, 1, 0);
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 0), first) << "one effect per reaction number";
    EXPECT_EQ(EMCCheckDamageEfctEnd(h, 1, 0), 0) << "its script runs";
    // The reaction effect: the reacting target, the caster, the battle index.
    EfctMagicControl* re = Mc(first);
    EXPECT_EQ(re->charaControl[re->sourceMaxNums].subChara, targets_[0]);
    EXPECT_EQ(re->charaControl[re->sourceMaxNums].reaction, EMC_DAMAGE);
    EXPECT_EQ(re->charaControl[0].subChara, sources_[0]);
    EXPECT_EQ(re->slg_index, 0x10001);
    EXPECT_TRUE(first->core.flg & EFCT_FLG_BATTLE_MODE);
    // The effect knows the table slot that holds it, which lets the slot be emptied when the
    // effect ends by itself. Sources come first in the table, so target number 0 sits at index
    // reactionSourceSlots.
    EXPECT_EQ(first->headerP, &mc->damageEffectWorkTable[mc->reactionSourceSlots].efct);
    EMCDamageEfctStart(h, 1, 3);
    EXPECT_EQ(mc->reactionEfctNo, 1) << "the fourth stops the first";
    EMCDamageEfctStart(h, 1, 4);
    EXPECT_EQ(mc->reactionEfctNo, 2) << "the fifth stops the second";
    // The numbers run from 0 to 4 here. One past them reads as ended, like an empty slot, so a
    // script waiting on it is not held up.
    EXPECT_EQ(EMCCheckDamageEfctEnd(h, 1, 5), 1) << "past the count";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, AfterAnEarlySelfEndTheLimitStopsNothing) {
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE, EMC_DAMAGE});
    EfctMagicControl* mc = Mc(h);
    EMC2ndInit(h);
    EMCDamageEfctStart(h, 1, 0);
    // Its script ends: the effect destroys itself and empties its slot.
    EMCGetDamageEfct(h, 1, 0)->core.flg &= ~EFCT_FLG_INST;
    // The cleared flag marks the script as finished; it is the parent's update that then lets the
    // effect go, which is why the slot is checked only after it.
    EfctMagicControlUpdate(h, DT);
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 0), nullptr);
    EXPECT_EQ(EMCCheckDamageEfctEnd(h, 1, 0), 1);
    // These four make five starts in all, which in the test above stopped two effects. Here the
    // first has already gone by itself, so reactionEfctNo stays 0 and all four keep running.
    for (int n = 1; n < 5; n++) EMCDamageEfctStart(h, 1, n);
    EXPECT_EQ(mc->reactionEfctNo, 0);
    for (int n = 1; n < 5; n++) EXPECT_NE(EMCGetDamageEfct(h, 1, n), nullptr);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, ReactionTablesKeepTheirSplitWhenSourcesComeLater) {
    // Capacity for three sources, but only one is registered when EMC2ndInit runs.
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE, EMC_DAMAGE}, 3);
    EMC2ndInit(h);
    EMCAddSourceChara(h, Chara(0, 0, 0));
    EMCAddSourceChara(h, Chara(0, 0, 0));
    EMCDamageEfctStart(h, 1, 1);
    EfctMagicControl* mc = Mc(h);
    // One source and two targets were present at the second initialisation, hence 3 slots. Target
    // 1 is at index 1 + 1 = 2; a split by the three sources present now would put it at 3 + 1 = 4,
    // past the table.
    ASSERT_EQ(mc->reactionSlots, 3);
    EXPECT_EQ(mc->damageEffectWorkTable[2].efct, EMCGetDamageEfct(h, 1, 1));
    EXPECT_NE(EMCGetDamageEfct(h, 1, 1), nullptr);
    // Neither a negative number nor a side without a damaged character starts anything, so
    // reactionEfctNums stays at the one real start.
    EMCDamageEfctStart(h, 1, -1);
    EMCDamageEfctStart(h, 0, 0);   // no damaged source
    // Target number 2 would be index 1 + 2 = 3 in a table of 3.
    EXPECT_EQ(EMCSetDamgeEfct(h, 1, 2, nullptr), -1) << "past the table";
    EXPECT_EQ(mc->reactionEfctNums, 1);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, SourceReactionsAndRestart) {
    // Damage descriptions for targets and, with record bit 2, for sources;
    // a recovery description serves both sides.
    mk::EfctMagicControlDesc one;
    one.sourceNums = 1;
    one.targetNums = 1;
    mk::EfctMagicControlDesc sourceSide = one;
    sourceSide.flg = EMC_INIT_FLG_SOURCE_REACTION;
    // Both damage descriptions carry the same node id; only the flag in the record tells them
    // apart. The unflagged one goes to index 0, for targets, and the flagged one to index 1, for
    // sources.
    EfctInitData* dmg = McNode(48, "dmg", one, {}, {WaitScript(100.0f)});
    EfctInitData* dmgSource = McNode(48, "dmg source", sourceSide, {}, {WaitScript(100.0f)});
    EfctInitData* rcv = McNode(49, "rcv", one, {}, {WaitScript(100.0f)});
    mk::EfctMagicControlDesc d;
    d.sourceNums = 1;
    d.targetNums = 1;
    EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d, {dmg, dmgSource, rcv}));
    EMCAddSourceChara(h, Chara(0, 0, 0));
    EMCAddTargetChara(h, Chara(10, 0, 0));
    EfctMagicControl* mc = Mc(h);
    // With both bits set the source runs a damage and a recovery effect at once, each held in a
    // table of its own.
    mc->charaControl[0].reaction = EMC_DAMAGE | EMC_RECOVER;
    mc->charaControl[1].reaction = EMC_DAMAGE;
    EMC2ndInit(h);
    EXPECT_EQ(mc->damageEffectInitData[0], dmg);
    EXPECT_EQ(mc->damageEffectInitData[1], dmgSource);
    EXPECT_EQ(mc->recoverEffectInitData[0], rcv);
    EMCDamageEfctStart(h, 0, 0);
    EMCDamageEfctStart(h, 1, 0);
    EMCRecoverEfctStart(h, 0, 0);
    EMCRecoverEfctStart(h, 1, 0);   // the target does not recover
    ASSERT_NE(EMCGetDamageEfct(h, 0, 0), nullptr);
    EXPECT_STREQ(EMCGetDamageEfct(h, 0, 0)->name, "dmg source");
    EXPECT_STREQ(EMCGetDamageEfct(h, 1, 0)->name, "dmg");
    EXPECT_STREQ(EMCGetRecoverEfct(h, 0, 0)->name, "rcv");
    EXPECT_EQ(EMCGetRecoverEfct(h, 1, 0), nullptr);
    // The reacting source takes the target slot of its effect, slot 1 behind the single source
    // slot, and carries only the reaction that effect is for, not both of its bits.
    EXPECT_EQ(Mc(EMCGetRecoverEfct(h, 0, 0))->charaControl[1].reaction, EMC_RECOVER);
    // A restart restarts the reaction effects in place and forgets the hits.
    EfctHeader* kept = EMCGetDamageEfct(h, 1, 0);
    // A time that is not zero tells an effect that was restarted from one merely left alone.
    kept->core.time = 5.0f;
    mc->charaControl[1].flg = 1;
    EMCAttachFrameToTargetPos(h, 0, 0);
    EfctMagicControlRestart(h);
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 0), kept);
    EXPECT_EQ(kept->core.time, 0.0f);
    EXPECT_EQ(mc->charaControl[1].flg, 0);
    EXPECT_EQ(mc->charaControl[1].charFrameNums, 0);
    EXPECT_EQ(mc->reactionEfctNums, 0);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, PreDestroyWaitsForTheReactionEffects) {
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE, EMC_DAMAGE});
    EMC2ndInit(h);
    EMCDamageEfctStart(h, 1, 0);
    EMCDamageEfctStart(h, 1, 1);
    // Returning h means it is still alive and must be called again. Each call takes one reaction
    // effect, the later slot first, so with two effects the second call finishes and returns
    // nullptr; h is gone then and is not destroyed again below.
    EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), h) << "one damage effect still to go";
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 1), nullptr);
    EXPECT_NE(EMCGetDamageEfct(h, 1, 0), nullptr);
    EXPECT_EQ(EfctBasicDestroyRecursive(h, 1, 0), nullptr);
}

TEST_F(MagicControlTest, ChildCopiesPerDamagedTarget) {
    // Targets 0, 2 and 4 are damaged, so the first two rows end with 3 children, the one the tree
    // made included. The damaged targets set only the number: with one target each, child i takes
    // target i, here 0, 1 and 2. Without that flag each child holds all five.
    struct Case {
        u8 flg;
        u8 childNo;
        int children;
        int targetsEach;   // 1: copy i holds target i
    } cases[] = {
        {EMC_CHILD_COPY_BY_TARGET | EMC_CHILD_COPY_DAMAGE | EMC_CHILD_COPY_ONE_TARGET, 0, 3, 1},
        {EMC_CHILD_COPY_BY_TARGET | EMC_CHILD_COPY_DAMAGE, 0, 3, 5},
        {EMC_CHILD_COPY_BY_TARGET, 1, 1, 0},   // no such child: no copies
    };
    for (const Case& c : cases) {
        EfctHeader* h = EfctBasicCreate(CopyingMc(c.flg, c.childNo, 5));
        SubCharacter* source = Chara(0, 0, 0);
        EMCAddSourceChara(h, source);
        std::vector<SubCharacter*> targets;
        for (int i = 0; i < 5; i++) {
            targets.push_back(Chara(static_cast<float>(i), 0, 0));
            EMCAddTargetChara(h, targets.back());
            if (i % 2 == 0) Mc(h)->charaControl[1 + i].reaction = EMC_DAMAGE;
        }
        EMC2ndInit(h);
        ASSERT_EQ(h->core.childNums, c.children);
        // Copies are added at the head: the last made comes first.
        int i = c.children - 1;
        // The last row has targetsEach 0 and skips the loop, since its only child is the tree's
        // own and was given no characters.
        for (EfctHeader* ch = h->child; ch && c.targetsEach; ch = ch->next, i--) {
            EfctMagicControl* cm = Mc(ch);
            EXPECT_EQ(cm->targetNums, c.targetsEach);
            EXPECT_EQ(cm->charaControl[cm->sourceMaxNums].subChara, targets[c.targetsEach == 1 ? i : 0]);
            EXPECT_EQ(cm->sourceNums, 1);
            EXPECT_EQ(cm->charaControl[0].subChara, source);
        }
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(MagicControlTest, RemovingTheFirstOfThreeKeepsTheOthersWhole) {
    mk::EfctMagicControlDesc d;
    d.sourceNums = 3;
    d.targetNums = 0;
    EfctHeader* h = EfctBasicCreate(McNode(8, "mc", d));
    SubCharacter* s[3] = {Chara(0, 0, 0), Chara(1, 0, 0), Chara(2, 0, 0)};
    for (SubCharacter* sc : s) EMCAddSourceChara(h, sc);
    EfctMagicControl* mc = Mc(h);
    EfctFrame* attached = EMCAttachFrameToSourcePos(h, 1, 1);
    // Taken by value, because the removal overwrites these slots and the test must compare with
    // what they held before.
    const EMCCharaControl before1 = mc->charaControl[1], before2 = mc->charaControl[2];
    // Set after the copies, as a mark to follow from slot 1 to slot 0.
    mc->charaControl[1].swImID = 5;
    EXPECT_EQ(EMCDelSourceChara(h, Chara(9, 0, 0)), -1);
    // The result is the number of sources left. The later slots move down by one with their
    // frames, and the freed last slot goes back to its empty state, a null frame and swImID -1.
    EXPECT_EQ(EMCDelSourceChara(h, s[0]), 2);
    EXPECT_EQ(mc->charaControl[0].subChara, s[1]);
    EXPECT_EQ(mc->charaControl[0].charaFrame, before1.charaFrame);
    // The frame itself has not moved, only the slot that refers to it, so a pointer returned by
    // the attach call stays valid after another character is removed.
    EXPECT_EQ(&mc->charaControl[0].charaFrameTop->frame, attached);
    EXPECT_EQ(mc->charaControl[0].charFrameNums, 1);
    EXPECT_EQ(mc->charaControl[0].swImID, 5);
    EXPECT_EQ(mc->charaControl[1].charaFrame, before2.charaFrame);
    EXPECT_EQ(mc->charaControl[2].charaFrame, nullptr);
    EXPECT_EQ(mc->charaControl[2].swImID, -1);
    // The 5 was only the test's mark and stands for nothing the engine made, so it is taken off
    // before the destruction.
    mc->charaControl[0].swImID = -1;
    EfctBasicDestroy(h, 1, 0);
}

// Types that keep the magic control's record behind an offset of their own
// record copy children by it as the magic control proper does; their own
// record's reserved words are never read, whatever they hold.
TEST_F(MagicControlTest, EveryMemberCopiesChildrenByItsOwnMagicControlRecord) {
    struct Case {
        int type;
        size_t size;        // of the type's own record
        size_t at;          // offset of its magic-control record pointer
        u8 reserved;        // byte its other words are filled with
    } cases[] = {
        {8, 0, 0, 0},
        {EFCT_TYPE_SLG_MAGIC, 32, 0, 0},
        {EFCT_TYPE_SLG_MAGIC, 32, 0, 0x7F},
        {EFCT_LSBA, 48, 0, 0x7F},
        {EFCT_BITA, 48, 0, 0x00},
        {EFCT_TYPE_UNITE_ATTACK, 32, 4, 0x7F},
    };
    // Each row starts from the same plain node. Where the type has a record of its own, the magic
    // control record is taken off the node and hung behind that record at offset `at`, then the
    // node gets the new id and record.
    for (const Case& c : cases) {
        EfctInitData* node = CopyingMc(EMC_CHILD_COPY_BY_TARGET | EMC_CHILD_COPY_ONE_TARGET, 0, 3);
        if (c.size) {
            auto* emc = static_cast<EfctMagicControlInitData*>(node->initData.get());
            auto* own = static_cast<u8*>(Alloc(c.size));
            // The fill has to come before the single fields are written, or it would wipe them
            // out.
            std::memset(own, c.reserved, c.size);
            if (c.type == EFCT_TYPE_UNITE_ATTACK) reinterpret_cast<EfctUniteAttackInitData*>(own)->uniteAttackType = 3;
            if (c.type == EFCT_BITA) own[4] = EFCT_BITA_TYPE_NUM;   // no ball of its own
            reinterpret_cast<EePtr32<EfctMagicControlInitData>*>(own + c.at)->set(emc);
            node->id = static_cast<u16>(c.type);
            node->initData.set(own);
        }
        EfctHeader* h = EfctBasicCreate(node);
        ASSERT_NE(h, nullptr) << c.type;
        EMCAddSourceChara(h, Chara(0, 0, 0));
        for (int i = 0; i < 3; i++) EMCAddTargetChara(h, Chara(static_cast<float>(i), 0, 0));
        EMC2ndInit(h);
        // The copy row has no damage flag, so all three targets count although none has a
        // reaction: the tree's own child and two copies.
        ASSERT_EQ(h->core.childNums, 3) << "one copy per target, type " << c.type;
        for (EfctHeader* ch = h->child; ch; ch = ch->next) EXPECT_EQ(Mc(ch)->targetNums, 1) << c.type;
        EfctBasicDestroy(h, 1, 0);
    }
}

// A hit on target n starts target n's own damage reaction, on its character.
TEST_F(MagicControlTest, HitTestStartsTheHitTargetsOwnReaction) {
    // Reaction numbers skip the recovering target: target 1 is damage number 0 and target 2 is
    // damage number 1. A hit on target 2 must therefore start number 1, not 2.
    EfctHeader* h = WithReactions(1, {EMC_RECOVER, EMC_DAMAGE, EMC_DAMAGE});
    EMC2ndInit(h);
    EfctHeader* ball = HitBall(h, {60.0f, 0.0f, 0.0f, 1.0f}, 5.0f);   // at the third target
    EfctMagicControlUpdate(h, DT);
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 0), nullptr) << "target 1 was not hit";
    EfctHeader* hit = EMCGetDamageEfct(h, 1, 1);
    ASSERT_NE(hit, nullptr) << "target 2 is the second damaged target";
    EXPECT_EQ(Mc(hit)->charaControl[Mc(hit)->sourceMaxNums].subChara, targets_[2]);
    // The rest of the targets: target 1 takes damage, target 0 only recovers.
    EfctMagicControlDamageHitEfctTargetRest(h);
    ASSERT_NE(EMCGetDamageEfct(h, 1, 0), nullptr);
    EXPECT_EQ(Mc(EMCGetDamageEfct(h, 1, 0))->charaControl[1].subChara, targets_[1]);
    EfctBasicDestroy(ball, 1, 0);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, HitTestIgnoresHeightAndHitsOnce) {
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE, EMC_DAMAGE});
    EMC2ndInit(h);
    // The ball is 10 away from target 0 along x, exactly the range, so the border itself counts as
    // a hit; target 1 at x = 30 is 20 away. Negative y is up.
    EfctHeader* ball = HitBall(h, {10.0f, -100.0f, 0.0f, 1.0f}, 10.0f);   // high above
    EfctMagicControl* mc = Mc(h);
    EfctMagicControlUpdate(h, DT);
    EfctHeader* hit = EMCGetDamageEfct(h, 1, 0);
    EXPECT_NE(hit, nullptr) << "target 0 lies 10 away horizontally";
    EXPECT_EQ(mc->charaControl[mc->sourceMaxNums].flg & 1, 1);
    EXPECT_EQ(mc->charaControl[mc->sourceMaxNums + 1].flg & 1, 0) << "target 1 lies 20 away";
    // Bit 0 of the slot's flg remembers the hit, and a marked character is not reported again. The
    // second update therefore leaves the running effect in place.
    EXPECT_EQ(EMCCylinderHitCheckChara(h, EFCT_INST_CHARA_TARGET, 0), 0) << "hit once";
    EfctMagicControlUpdate(h, DT);
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 0), hit);
    // Treats the targets not yet hit as hit now, wherever the ball is, which sets the bit for
    // target 1 as well.
    EfctMagicControlDamageHitEfctTargetRest(h);
    EXPECT_EQ(mc->charaControl[mc->sourceMaxNums + 1].flg & 1, 1);
    EfctBasicDestroy(ball, 1, 0);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, PositionsOfCharacters) {
    EfctHeader* h = WithReactions(2, {EMC_DAMAGE, EMC_DAMAGE});
    zuFVec p;
    // The source stands at the origin, so the values below are the damage point's offset from it:
    // 50 up, as y grows downwards, and 12.5 along z.
    ASSERT_EQ(EMCGetCharaDmgPos(h, EFCT_INST_CHARA_SOURCE, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    EXPECT_FLOAT_EQ(p.y, -50.0f);
    EXPECT_FLOAT_EQ(p.z, 12.5f);
    for (int kind : {8, 9, 12, -1}) EXPECT_EQ(EMCGetCharaPos(h, kind, 0, &p), 0) << kind;
    EXPECT_EQ(EMCGetCharaPos(h, EFCT_INST_CHARA_TARGET, 2, &p), 0) << "beyond the capacity";
    ASSERT_EQ(EMCGetCharaPos(h, EFCT_INST_CHARA_TARGET_DAMAGE, 1, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 30.0f);
    // Centres: the mean of those chosen; none chosen writes nothing.
    EMCGetCharaCenterPos(h, EFCT_INST_CHARA_TARGET, &p);
    EXPECT_FLOAT_EQ(p.x, 15.0f);
    const zuFVec unset = {7.0f, 7.0f, 7.0f, 7.0f};
    // The marker values show whether the call writes at all; the comparison covers all four
    // components.
    p = unset;
    EXPECT_EQ(EMCGetCharaCenterPos(h, EFCT_INST_CHARA_TARGET_RECOVER, &p), 0);
    EXPECT_EQ(std::memcmp(&p, &unset, sizeof p), 0);
    // A rider answers with its mount's place but its own in the damage centre.
    rec.rider = sources_[0];
    // The mount is placed far from the rider, 100 against 0, so the x read back tells whose place
    // was used.
    rec.mount = Chara(100.0f, 0, 0);
    ASSERT_EQ(EMCGetSourceCharaPos(h, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 100.0f);
    EMCGetSourceDamageCharaCenterPos(h, &p);
    EXPECT_FLOAT_EQ(p.x, 0.0f);
    // Spells hit model 70 above its origin.
    targets_[1]->id = 70;
    // The result is 0 although the position is filled in, so for this call 0 does not mean that
    // there is no position.
    EXPECT_EQ(EMCGetCharaMagicDamagePos(h, EFCT_INST_CHARA_TARGET, 1, &p), 0);
    EXPECT_FLOAT_EQ(p.x, 30.0f);
    EXPECT_FLOAT_EQ(p.y, -150.0f);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, FramesFollowTheCommonBones) {
    EfctHeader* h = WithReactions(1, {EMC_DAMAGE});
    // A negative bone number picks an entry of commonBoneID: -2 reads entry 2. That entry starts
    // as 1, and once it is set to 3 the same call gives bone 3.
    EfctFrame* f = EMCAttachFrameToSourceBone(h, 0, -2, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->skNo, 1);
    Mc(h)->commonBoneID[2] = 3;
    EXPECT_EQ(EMCAttachFrameToSourceBone(h, 0, -2, 0)->skNo, 3);
    EXPECT_EQ(EMCAttachFrameToSourceBone(h, 1, 0, 0), nullptr) << "no such source";
    // The refused call for source 1 adds nothing, so only the two frames attached above count. The
    // start then drops them, and whoever needs a frame has to attach it again afterwards.
    EXPECT_EQ(Mc(h)->charaControl[0].charFrameNums, 2);
    EfctMagicControlStart(h);
    EXPECT_EQ(Mc(h)->charaControl[0].charFrameNums, 0);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(MagicControlTest, ChildCopyTablesAreCheckedInsideTheirBinary) {
    using B = mk::EfctMagicControlBreak;
    mk::EfctMagicControlDesc d;
    // Only the table's layout is checked here: child number 2 is accepted although this record
    // stands alone without any children.
    d.childCopies = {{EMC_CHILD_COPY_BY_TARGET, 0, -1, -1, 2}};
    for (B how : {B::None, B::TablePastEnd, B::EntryPastEnd, B::NoTerminator, B::TableOutside}) {
        const mk::Bytes bytes = mk::BuildEfctMagicControlRecord(d, how);
        void* data = Alloc(bytes.size());
        std::memcpy(data, bytes.data(), bytes.size());
        // Tells the check how far the data reaches, which is what lets it refuse a table or entry
        // outside it. The span is cleared right after the call so that it does not apply to data
        // read later.
        EfctBasicUnserializeSetSpan(data, static_cast<u32>(bytes.size()));
        auto* r = static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(data, 0));
        EfctBasicUnserializeSetSpan(nullptr, 0);
        if (how != B::None) {
            EXPECT_EQ(r, nullptr);
            EXPECT_EQ(std::memcmp(data, bytes.data(), bytes.size()), 0) << "nothing fixed";
            continue;
        }
        ASSERT_NE(r, nullptr);
        // The table ends with an empty pointer, not with a count: entry 0 is the one row and entry
        // 1 the terminator.
        EePtr32<EMCChildCopyInit>* table = r->childCopyTable.get();
        EXPECT_EQ(table[0].get()->childNo, 2);
        EXPECT_FALSE(table[1]);
    }
    // The heap copy owns its record and table.
    const mk::Bytes bytes = mk::BuildEfctMagicControlRecord(d);
    void* data = Alloc(bytes.size());
    std::memcpy(data, bytes.data(), bytes.size());
    // The 1 asks for a copy on the heap in place of fixing the data where it lies. The caller owns
    // that copy and has to give it back with EfctMagicControlInitDataDestroy.
    auto* copy = static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(data, 1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->childCopyTable.get()[0].get()->childNo, 2);
    EXPECT_NE(static_cast<void*>(copy), data);
    EfctMagicControlInitDataDestroy(copy);
}

TEST_F(MagicControlTest, AStoredTreeCopiesItsChildPerTarget) {
    using B = mk::EfctMagicControlBreak;
    for (B how : {B::None, B::TablePastEnd, B::EntryPastEnd, B::NoTerminator, B::TableOutside}) {
        const mk::Bytes bytes = mk::EfctMagicControlSampleBinary(how);
        auto* bin = static_cast<EfctBinaryHeader*>(Alloc(bytes.size()));
        std::memcpy(bin, bytes.data(), bytes.size());
        // The header check passes for all of these, because the damage lies inside the root's
        // record; it shows only when the tree is unserialized.
        ASSERT_EQ(EfctBinaryHeaderCheck(bin, static_cast<u32>(bytes.size())), 1);
        EfctInitData* root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bytes.size()), 0);
        if (how == B::NoTerminator) {
            EXPECT_EQ(root, nullptr) << "a table running on over the next node refuses the binary";
            continue;
        }
        EfctHeader* h = EfctBasicCreate(root);
        ASSERT_NE(h, nullptr);
        // With these breaks the tree stays usable and only the root loses its record. The control
        // is still created, but with room for no targets, so there is nothing to copy per target.
        if (how != B::None) {
            EXPECT_EQ(root->initData.get(), nullptr) << "the root's record is refused";
            EXPECT_EQ(Mc(h)->targetMaxNums, 0);
            EfctBasicDestroy(h, 1, 0);
            continue;
        }
        EMCAddSourceChara(h, Chara(0, 0, 0));
        std::vector<SubCharacter*> targets;
        for (int i = 0; i < 4; i++) targets.push_back(Chara(static_cast<float>(i), 0, 0)), EMCAddTargetChara(h, targets.back());
        EMC2ndInit(h);
        ASSERT_EQ(h->core.childNums, 4) << "the child the tree made and three copies";
        // The head of the child list is the last one made, so the walk meets targets 3, 2, 1 and 0
        // in that order.
        int i = 3;
        for (EfctHeader* c = h->child; c; c = c->next, i--) {
            EfctMagicControl* cm = Mc(c);
            ASSERT_EQ(cm->targetNums, 1);
            EXPECT_EQ(cm->charaControl[cm->sourceMaxNums].subChara, targets[i]);
        }
        EXPECT_NE(Mc(h)->damageEffectInitData[0], nullptr);
        EfctBasicDestroy(h, 1, 0);
    }
}

}  // namespace
}  // namespace mctest
