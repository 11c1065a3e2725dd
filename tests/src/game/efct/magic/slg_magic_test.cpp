// The battle-map magic: cells added by the battle, their effects started in
// the five orders, the per-frame caps, and the waits on them.
#include <utility>

#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "tests/src/game/efct/magic/battle_fake.h"
#include "tests/src/game/efct/magic/magic_fixture.h"
#include "zu/sys/zu_memory.h"

namespace mctest {
namespace {

// Builds small battle-map magics from a script and a list of cells, runs them frame by frame and
// checks which cells start, in what order and when the script goes on. Cells and their characters
// are added first, then the source characters; the second initialisation and the start come after
// that, and updates drive the rest. Results are read from three places: the cells reported to the
// fake battle, the flags on the magic and its linked grid controls, and the damage effects found
// by damage-character number. Tests that need a cell effect to end give its script no duration.
constexpr int D = EMC_DAMAGE;
constexpr int R = EMC_RECOVER;
constexpr int S = EMC_STATUS_CHANGE;

struct Cell {
    int h, v;
    int reaction;   // -1: an empty cell
};

class SlgMagicTest : public McTest {
protected:
    // A battle-map magic running `words` over the cells, with a damage and a
    // recovery description and a grid-cell child whose script lasts `cellLife`.
    EfctHeader* Make(const std::vector<u32>& words, const std::vector<Cell>& cells, s8 gridNums = -1,
                     float cellLife = 100.0f, bool gridChild = true) {
        mk::EfctMagicControlDesc one;
        one.sourceNums = 1;
        one.targetNums = 1;
        // The two children supply the reactions: a test sees a reaction as started when the damage
        // child's effect can be fetched for that character.
        std::vector<EfctInitData*> kids = {McNode(48, "dmg", one, {}, {WaitScript(100.0f)}),
                                           McNode(49, "rcv", one, {}, {WaitScript(100.0f)})};
        // A grid-cell node (its record all zero).
        if (gridChild) kids.push_back(Node(63, "grid", {}, {WaitScript(cellLife)}, mk::Bytes(64, 0)));
        mk::EfctMagicControlDesc d;
        d.sourceNums = 4;
        d.targetNums = 47;
        d.gridNums = gridNums;
        EfctInitData* node = Node(62, "slg", kids, {words});
        auto* rec = static_cast<EMCSlgInitData*>(Alloc(sizeof(EMCSlgInitData)));
        rec->emcInitData.set(McRecord(d));
        node->initData.set(rec);
        EfctHeader* h = EfctBasicCreate(node);
        for (const Cell& c : cells) {
            // Cells are 10 units wide, so cell 2 puts its character at 25, the middle. An empty
            // cell passes null and reaction 0, which adds a cell but no target.
            SubCharacter* sc = c.reaction < 0 ? nullptr : Chara(c.h * 10.0f + 5.0f, 0, c.v * 10.0f + 5.0f);
            if (sc) targets_.push_back(sc);
            EMCSlgAddGridAndTargetChara(h, static_cast<short>(c.h), static_cast<short>(c.v), sc,
                c.reaction < 0 ? 0 : c.reaction);
        }
        EMCSlgSetTargetCenterGrid(h, 2, 2);
        return h;
    }
    // Call this only after every cell and source character has been added, as the tests do, since
    // it initialises from them and starts the script.
    void Begin(EfctHeader* h) {
        EMCSlg2ndInit(h);
        EfctBasicStart(h);
        EfctBasicStartInst(h);
    }
    static EfctMagicControlSlg* W(EfctHeader* h) { return EMCSlgOf(h); }
    // The cells the battle was told of, as (h, v).
    static std::vector<std::pair<int, int>> Told() {
        std::vector<std::pair<int, int>> out;
        // The order of the calls is kept, so comparing this list checks the visiting order as well
        // as the set of cells.
        for (const BattleCall& c : battle.of("cell")) out.emplace_back(c.a, c.b);
        return out;
    }
    std::vector<SubCharacter*> targets_;
};

std::vector<Cell> Row(int n, int reaction = D) {
    std::vector<Cell> cells;
    for (int i = 0; i < n; i++) cells.push_back({i, 0, reaction});
    return cells;
}

TEST_F(SlgMagicTest, CellsByNumberOnePerIntervalWithTheWaitHeld) {
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_BY_NO, 0.2f, 1),
                                 inst(EFCT_MC_CHARA_LOCK_END_FLG_SET), inst(EFCT_INST_END)}), Row(5));
    Begin(h);
    std::vector<int> startFrames;
    int goesOn = -1, finished = -1;
    // Five starts 12 frames apart span 48 frames, so 80 leave room for the last start and for the
    // script to move on.
    for (int f = 0; f < 80; f++) {
        EfctBasicUpdate(h, DT);
        while (startFrames.size() < battle.of("cell").size()) startFrames.push_back(f);
        if (finished < 0 && (W(h)->emcSlgFlg & EMC_SLG_FINISHED)) finished = f;
        if (goesOn < 0 && (h->core.flg & EMC_FLG_CHARA_LOCK_END)) goesOn = f;
    }
    EXPECT_EQ(Told(), (std::vector<std::pair<int, int>>{{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4,
        0}})) << "cell-number order";
    ASSERT_EQ(startFrames.size(), 5u);
    // One frame of slack allows for rounding when the 0.2 s interval is summed from frame times.
    for (size_t i = 1; i < 5; i++) EXPECT_NEAR(startFrames[i] - startFrames[i - 1], 12, 1) << "0.2 s apart";
    EXPECT_EQ(finished, startFrames[4]) << "finished with the fifth";
    EXPECT_GE(goesOn, finished) << "the wait operand holds the script until then";
    EXPECT_LE(goesOn, finished + 1);
    for (int n = 0; n < 5; n++) EXPECT_NE(EMCGetDamageEfct(h, 1, n), nullptr) << "each cell's damage reaction";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, GridNumsCapsStartsAndStopsPerFrame) {
    // A circle of no duration reaches every cell in its first frame; the
    // cell effects end one frame after they start.
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_FROM_CENTER, 0.0f, 0),
                                 inst(EFCT_INST_WAIT_TIME, 100.0f), inst(EFCT_INST_END)}),
                         Row(5), 2, 0.0f);
    Begin(h);
    std::vector<size_t> started, stopped;
    for (int f = 0; f < 8; f++) {
        EfctBasicUpdate(h, DT);
        started.push_back(battle.of("cell").size());
        size_t s = 0;
        // Stopped cells stay in the list with their flag set, so this is a running total and the
        // difference between two frames is what stopped in one.
        for (EMCGridControl* g = W(h)->gridControlTop; g; g = g->next) s += (g->flg & EMC_GRID_STOPPED) != 0;
        stopped.push_back(s);
    }
    for (size_t f = 1; f < started.size(); f++) {
        EXPECT_LE(started[f] - started[f - 1], 2u) << f;
        EXPECT_LE(stopped[f] - stopped[f - 1], 2u) << f;
    }
    // The loop above compares neighbouring frames, so the first frame's starts need their own
    // check. With a cap of 2, five cells take at least three frames.
    EXPECT_LE(started[0], 2u);
    EXPECT_EQ(started.back(), 5u);
    EXPECT_EQ(stopped.back(), 5u);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, SourceCellsCountAsFinishedForTheWaitOnAllCells) {
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_ALL_GRID_EFCT_DAMAGE),
                                 inst(EFCT_MC_SLG_WAIT_ALL_GRID_EFCT_END), inst(EFCT_MC_CHARA_LOCK_END_FLG_SET),
                                 inst(EFCT_INST_END)}),
                         Row(2), -1, 0.0f);
    SubCharacter* caster = Chara(45.0f, 0.0f, 45.0f);
    // The source is added after the targets, yet its cell is expected at the top of the list.
    // Position 45 falls in cell 4.
    EMCSlgAddSourceChara(h, caster, D);
    Begin(h);
    EMCGridControl* source = W(h)->gridControlTop;
    ASSERT_EQ(source->targetType, 0);
    EXPECT_EQ(source->grid_x, 4);
    // The mask is compared with itself because every bit in it must be set, not just one.
    EXPECT_EQ(source->flg & EMC_GRID_DONE, EMC_GRID_DONE);
    for (int f = 0; f < 5 && !(h->core.flg & EMC_FLG_CHARA_LOCK_END); f++) EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u) << "the source cell never shows an effect and is finished";
    EXPECT_EQ(Told().size(), 2u);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, TheRingAroundALargeCasterVisitsItsPositionsAndEnds) {
    struct Case {
        int facing, start, end;
        std::pair<int, int> missing;              // a cell not in the area
        std::vector<std::pair<int, int>> cells;   // (h, v) in the order visited
    } cases[] = {
        // Facing row−1: positions 11, 0, 1 around reference cell (h 5, v 5).
        {0, -1, 1, {-1, -1}, {{4, 4}, {5, 4}, {6, 4}}},
        // Facing column−1 (base 9): 11, 12, 13 are 11, 0, 1 again; the last
        // position reduced to 1 is never met by the unreduced one, and with
        // position 0 off the area the count of reactions is not reached either.
        {2, 2, 4, {5, 4}, {{4, 4}, {6, 4}}},
    };
    for (const Case& c : cases) {
        // The fake battle is global, so it is reset for each case; otherwise the cells told in the
        // first case would show up in the second.
        battle = BattleFake{};
        battle.sizeType = 1;
        battle.charaDir = c.facing;
        battle.unitGrid.h = 5;
        battle.unitGrid.v = 5;
        std::vector<Cell> cells;
        // The block of cells 3 to 8 surrounds the caster on all sides, so only the `missing` cell
        // can leave a gap in the ring. The pair (-1, -1) matches no cell and leaves the block
        // whole.
        for (int h = 3; h <= 8; h++)
            for (int v = 3; v <= 8; v++)
                if (std::make_pair(h, v) != c.missing) cells.push_back({h, v, D});
        EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_DAMAGE_EFCT_AROUND_SOURCE_CHARA, 0, c.start, c.end, 0.1f,
                                     1), inst(EFCT_INST_WAIT_TIME, 100.0f),
                                     inst(EFCT_INST_END)}),
                             cells);
        EMCSlgAddSourceChara(h, Chara(55.0f, 0.0f, 55.0f, 7), 0);
        Begin(h);
        // Steps of 0.1 s take about 6 frames each, so 60 frames are ample for three positions and
        // a ring that failed to end would still hold the script at instruction 0.
        for (int f = 0; f < 60; f++) EfctBasicUpdate(h, DT);
        EXPECT_EQ(Told(), c.cells) << c.facing;
        EXPECT_NE(W(h)->emcSlgFlg & EMC_SLG_FINISHED, 0u);
        EXPECT_EQ(h->core.currentInstNo, 1) << "the wait ended with the ring";
        EfctBasicDestroy(h, 1, 0);
    }
}

TEST_F(SlgMagicTest, DamageOnlyFinishesStatusCellsAndStartsTheirDamage) {
    // Targets: damage, status only, damage with a status change.
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_ONLY_BY_NO, 0.0f, 1),
                                 inst(EFCT_MC_SLG_WAIT_ALL_GRID_EFCT_END), inst(EFCT_MC_CHARA_LOCK_END_FLG_SET),
                                 inst(EFCT_INST_END)}),
                         {{0, 0, D}, {1, 0, S}, {2, 0, D | S}}, -1, 0.0f);
    Begin(h);
    // The loop stops as soon as the lock-end flag is up; the frame limit turns a wait that never
    // releases into a failed check instead of a hang.
    for (int f = 0; f < 10 && !(h->core.flg & EMC_FLG_CHARA_LOCK_END); f++) EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u) << "every cell finished or stopped";
    EXPECT_EQ(Told(), (std::vector<std::pair<int, int>>{{0, 0}})) << "status cells show nothing";
    // Damage characters: target 0 (n 0), target 1 (status only, n 1), target 2 (n 2).
    EXPECT_NE(EMCGetDamageEfct(h, 1, 0), nullptr);
    // The status-only target still takes up number 1, so the third target is looked up as 2 and
    // this slot stays empty.
    EXPECT_EQ(EMCGetDamageEfct(h, 1, 1), nullptr);
    EXPECT_NE(EMCGetDamageEfct(h, 1, 2), nullptr) << "its damage still lands";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, CellsStartTheReactionOfTheirCharacter) {
    // An empty cell, a recovering target, then a damaged one: the damaged
    // target is damage character 0, not number 1.
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_ALL_GRID_EFCT_DAMAGE), inst(EFCT_INST_WAIT_TIME, 100.0f),
                                 inst(EFCT_INST_END)}),
                         {{0, 0, -1}, {1, 0, R | S}, {2, 0, D}});
    Begin(h);
    EfctBasicUpdate(h, DT);
    EXPECT_NE(EMCGetDamageEfct(h, 1, 0), nullptr);
    // Targets are stored after the room kept for sources, so this index is the first target. That
    // is the recovering one, as the empty cell added no character.
    EXPECT_EQ(Mc(h)->charaControl[Mc(h)->sourceMaxNums].reaction, R) << "a recovery is reduced to recovery only";
    EXPECT_EQ(Told().size(), 3u);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, GrowingCircleWithoutCellEffectsReachesEveryTargetOnce) {
    // No grid-cell child: no cell shows an effect, yet each cell starts once.
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_FROM_CENTER, 0.5f, 1),
                                 inst(EFCT_MC_CHARA_LOCK_END_FLG_SET), inst(EFCT_INST_END)}),
                         Row(3), -1, 100.0f, false);
    Begin(h);
    // The circle grows for 0.5 s, about 30 frames, so the limit of 60 is reached only if the wait
    // is stuck.
    for (int f = 0; f < 60 && !(h->core.flg & EMC_FLG_CHARA_LOCK_END); f++) EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u);
    for (int n = 0; n < 3; n++) EXPECT_NE(EMCGetDamageEfct(h, 1, n), nullptr) << "target " << n << "'s reaction";
    for (EMCGridControl* g = W(h)->gridControlTop; g; g = g->next) EXPECT_NE(g->flg & EMC_GRID_STARTED, 0) << g->no;
    EXPECT_EQ(Told().size(), 3u) << "the battle hears of each cell once";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, CharacterCircleReachesEachCharacterOnce) {
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_DAMAGE_EFCT_FROM_CENTER, 0.5f, 1),
                                 inst(EFCT_MC_CHARA_LOCK_END_FLG_SET), inst(EFCT_INST_END)}),
                         {{1, 1, D}, {4, 4, D}, {6, 6, R}});
    Begin(h);
    for (int f = 0; f < 60; f++) EfctBasicUpdate(h, DT);
    EXPECT_NE(EMCGetDamageEfct(h, 1, 0), nullptr);
    EXPECT_NE(EMCGetDamageEfct(h, 1, 1), nullptr);
    // The recovering character at (6, 6) is not in this count, and a character reached again on a
    // later frame would push it above 2.
    EXPECT_EQ(W(h)->reactionNums[1], 2) << "each damaged character once";
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END, 0u);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, WaitsWithoutAnInitiationAndTheBirdWaitGoOn) {
    EfctHeader* h = Make(script({inst(EFCT_MC_SLG_START_ALL_GRID_EFCT, 0, 0, 1),
                                 inst(EFCT_MC_SLG_WAIT_GOSHAWK_MOTION_DIFF_WAIT, 2),
                                 inst(EFCT_MC_CHARA_LOCK_END_FLG_SET),
                                 inst(EFCT_INST_END)}),
                         Row(2));
    EMCSlgAddSourceChara(h, Chara(55.0f, 0.0f, 55.0f, 198), 0);
    Begin(h);
    // A single update must carry the script past both instructions to the flag, so a wait that
    // held for even one frame would fail here.
    EfctBasicUpdate(h, DT);
    EXPECT_NE(h->core.flg & EMC_FLG_CHARA_LOCK_END,
        0u) << "nothing running to wait for; a source of model 198 has no lag";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(SlgMagicTest, CellsOffTheGridOrWithoutGridNumsAreNotKept) {
    // Valid cell numbers run from 0 to 79. Only (79, 79) is kept, so it becomes grid index 0 with
    // its centre at 79 * 10 + 5 = 795, and index 1 has no position.
    EfctHeader* h = Make(script({inst(EFCT_INST_END)}), {{80, 0, D}, {0, -1, D}, {79, 79, D}});
    EXPECT_EQ(W(h)->gridControlNums, 1);
    EXPECT_EQ(Mc(h)->targetNums, 3) << "the characters are still targets";
    zuFVec p;
    EXPECT_EQ(EMCSlgGetGridPos(h, 0, &p), 1);
    EXPECT_FLOAT_EQ(p.x, 795.0f);
    EXPECT_EQ(EMCSlgGetGridPos(h, 1, &p), 0);
    EfctBasicDestroy(h, 1, 0);

    // With a cell count of 0 no grid control is made, yet all three characters are still
    // registered as targets.
    EfctHeader* none = Make(script({inst(EFCT_INST_END)}), Row(3), 0);
    EXPECT_EQ(W(none)->gridControlNums, 0);
    EXPECT_EQ(Mc(none)->targetNums, 3);
    EfctBasicDestroy(none, 1, 0);
}

}  // namespace
}  // namespace mctest
