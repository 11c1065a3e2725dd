// A magic being executed: its targets decided in advance, and the battle
// task that plays it with a scripted magic control.
#include "tests/src/game/slg/calc/rune_fixture.h"

#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_dt.h"

namespace {

constexpr int SPHERE = 10, BOLT = 7;

class Rune : public RuneTest {
protected:
    void SetUp() override {
        RuneTest::SetUp();
        AddCaster();
        AddMagic(BOLT, 2, 1, 10, 2, {});   // damage with power 10 on anyone not a partner
    }
    SLGUNIT_WORK& Enemy(int u, s8 v, s8 h, int hp = 200) {
        CalcAddUnit(u, 1, 1, hp);
        cw.works[u].gpos = {v, h};
        cw.unit[u].pos = {v, h};
        return cw.works[u];
    }
    SLG_RUNE_WORK* Cast(int magic, SLGGRID_POS aim = {1, 0}) {
        SLG_RUNE_WORK* w = SlgRune_SetStartInfo(SPHERE, magic, 0, &aim, -1);
        if (w) SlgTask_AddTaskMain(SLG_RUNE_TASK_PRI, SlgRune_TaskStart, w, "rune");
        return w;
    }
};

TEST_F(Rune, LineStopsAtTheFirstUnitUnlessThrough) {
    rw.magic[BOLT].cells = {{1, 0}, {2, 0}, {3, 0}, {4, 0}};
    Enemy(1, 2, 0), Enemy(2, 3, 0);
    SLG_RUNE_WORK* w = SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gpos_nums, 2);
    ASSERT_EQ(w->target_nums, 1);
    EXPECT_EQ(w->target_index[0], 1);
    EXPECT_EQ(w->target_posno[0], 1);
    EXPECT_GT(w->target_result[0].damage, 0);

    rw.magic[BOLT].through = 1;
    SLG_RUNE_WORK* t = SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1);
    ASSERT_TRUE(t);
    EXPECT_EQ(t->gpos_nums, 4);
    EXPECT_EQ(t->target_nums, 2);
    // Both works in use: nothing is cast.
    EXPECT_EQ(SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1), nullptr);
}

TEST_F(Rune, RandomPicksGatherRepeatsIntoTheFirstEntry) {
    cw.magic[BOLT].type = 1;   // random magics take anyone of magic type 1
    cw.magic[BOLT].stat[0][0] = 28;   // a hit per pick
    rw.magic[BOLT].select = 24;
    rw.magic[BOLT].cells = {{1, 0}, {1, 1}, {1, 2}};
    SLG_RUNE_WORK* none = SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1);
    ASSERT_TRUE(none);
    EXPECT_EQ(none->target_nums, 0);
    EXPECT_EQ(none->gpos_nums, 0);
    SlgRune_Quit();

    Enemy(1, 1, 1);
    SLG_RUNE_WORK* w = SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->target_nums, 8);
    EXPECT_EQ(w->gpos_nums, 8);
    EXPECT_EQ(w->target_result[0].damage_count, 8);   // computed again at each repeat, a hit each
    for (int i = 1; i < 8; i++) {
        EXPECT_EQ(w->target_index[i], 1);
        EXPECT_EQ(w->target_result[i].unit_index, 1);
        EXPECT_EQ(w->target_result[i].damage, 0) << i;
        EXPECT_EQ(w->target_result[i].result, w->target_result[0].result) << i;
    }
}

TEST_F(Rune, AttributeScanHitsAnywhereOncePerUnit) {
    cw.magic[BOLT].target_attr[0] = 3;
    cw.magic[BOLT].target_attr[1] = 3;
    Enemy(1, 8, 8);
    cw.cell_attr[8 * 256 + 8] = 3;
    cw.cell_attr[5 * 256 + 5] = 3;   // no unit there
    SLG_RUNE_WORK* w = SlgRune_SetStartInfo(SPHERE, BOLT, 0, nullptr, -1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->gpos_nums, 2);   // the cell per matching entry
    ASSERT_EQ(w->target_nums, 1);
    EXPECT_EQ(w->target_index[0], 1);
}

TEST_F(Rune, TargetsStopAt47AndCellsPast127KeepTheirTarget) {
    // Every unit of a large battle stands on a target attribute.
    cw.magic[BOLT].target_attr[0] = 3;
    rw.nums_v = rw.nums_h = 20;
    for (int u = 1; u < 61; u++) {
        Enemy(u, static_cast<s8>(10 + u / 20), static_cast<s8>(u % 20));
        cw.cell_attr[(10 + u / 20) * 256 + u % 20] = 3;
    }
    SLG_RUNE_WORK* w = SlgRune_SetStartInfo(SPHERE, BOLT, 0, nullptr, -1);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->target_nums, SLG_RUNE_TARGET_MAX);
    EXPECT_EQ(w->gpos_nums, 60);
    SlgRune_Quit();

    // A through line of 200 cells with one unit on cell 150.
    cw.magic[BOLT].target_attr[0] = 0;
    for (int u = 1; u < 61; u++) cw.unit[u].used = false;
    rw.magic[BOLT].through = 1;
    for (int i = 0; i < 200; i++) rw.magic[BOLT].cells.push_back({static_cast<s8>(i / 20), static_cast<s8>(i % 20)});
    rw.magic[BOLT].cells[0] = {19, 19};   // keep the caster's own cell out
    Enemy(70, 7, 10);   // cell 150
    SLG_RUNE_WORK* t = SlgRune_SetStartInfo(SPHERE, BOLT, 0, &rw.magic[BOLT].cells[0], -1);
    ASSERT_TRUE(t);
    ASSERT_EQ(t->target_nums, 1);
    EXPECT_EQ(t->target_posno[0], 150);
    EXPECT_EQ(t->gpos[t->target_posno[0]].v, 7);
    EXPECT_EQ(t->gpos[t->target_posno[0]].h, 10);
}

TEST_F(Rune, ScriptedEffectPlaysTheCastToItsEnd) {
    rw.magic[BOLT].cells = {{1, 0}};
    Enemy(1, 1, 0);
    rw.load_frames = 3;
    rw.script.at.insert({0, [](EfctMagicControl* mc) { SlgAccess_StartDamage(mc->slg_index, &rw.sc[1]); }});
    rw.script.release_frame = 2;
    rw.script.end_frame = 4;
    ASSERT_TRUE(Cast(BOLT));
    const int frames = RunRune(600);
    ASSERT_GT(frames, 0);
    EXPECT_EQ(rw.created, 1);
    EXPECT_EQ(rw.destroyed, 1);
    ASSERT_EQ(rw.efct_cells.size(), 1u);
    ASSERT_EQ(rw.numbers.size(), 1u);
    EXPECT_EQ(rw.numbers[0].unit, 1);
    EXPECT_EQ(rw.numbers[0].type, 0);
    EXPECT_EQ(cw.unit[1].hp, 200 - rw.numbers[0].value);
    EXPECT_EQ(SlgRune_GetWork(0), nullptr);
    Frames(60);   // the chant waits for its cast voice
    EXPECT_EQ(SlgTask_IsRunning(SlgUnit_GetChantTask(0)), 0);   // the chant ended with the cast
}

TEST_F(Rune, EffectThatNeverEndsIsWaitedFor120SecondsInEachStep) {
    rw.magic[BOLT].cells = {{1, 0}};
    Enemy(1, 1, 0);
    rw.script.release_frame = -1;
    rw.script.end_frame = -1;
    ASSERT_TRUE(Cast(BOLT));
    const int frames = RunRune(20000);
    // Two waits of 120 s each, at the game frame time.
    const int per_wait = static_cast<int>(SLG_RUNE_FORCE_TIME / gGetDT());
    EXPECT_GE(frames, 2 * per_wait);
    EXPECT_LE(frames, 2 * per_wait + 30);
    EXPECT_EQ(rw.destroyed, 1);
}

TEST_F(Rune, WithoutEffectDataMovesStatusesAndAttributesStillApply) {
    rw.has_efct = false;
    CalcMagic sleep;   // sleep for 3 turns at base 100, blows the target off, marks the cell
    sleep.type = 2;
    sleep.flags = 16;
    sleep.stat[0][0] = 4;
    sleep.stat[0][1] = 11;
    sleep.stat[0][2] = 3;
    sleep.stat[0][3] = 100;
    cw.magic[BOLT] = sleep;
    rw.magic[BOLT].cells = {{1, 0}};
    rw.magic[BOLT].atr_change = 4;
    rw.magic[BOLT].atr_turns = 2;
    Enemy(1, 1, 0);
    SLG_RUNE_WORK* w = Cast(BOLT);
    ASSERT_TRUE(w);
    ASSERT_EQ(w->target_result[0].move_flag, 1);
    ASSERT_GT(w->target_result[0].status_on_nums, 0);
    ASSERT_GT(RunRune(600), 0);
    EXPECT_EQ(rw.created, 0);
    EXPECT_NE(cw.unit[1].status & (1ull << 23), 0u);   // asleep
    EXPECT_EQ(cw.works[1].gpos.v, 2);                   // pushed one cell on
    ASSERT_EQ(rw.atr_changes.size(), 1u);
    EXPECT_EQ(rw.atr_changes[0].second, 4);
    EXPECT_TRUE(rw.numbers.empty());   // hits are shown only by the effect
}

TEST_F(Rune, UniteStealTakesOneItemPerTargetThroughTheDialog) {
    constexpr int STEAL = 60;
    AddMagic(STEAL, 3, 1, 10, 2, {{1, 0}, {1, 1}, {1, 2}});
    rw.magic[STEAL].through = 1;
    rw.unite_of[STEAL] = 20;
    CalcAddUnit(5, 0, 0);
    cw.unite_members = {0, 5};
    Enemy(1, 1, 0).unit_index = 1;
    Enemy(2, 1, 1);
    Enemy(3, 1, 2);
    cw.unit[1].steal[0] = {30, 2, 0, 0};
    cw.unit[3].steal[1] = {31, 1, 0, 0};   // unit 2 carries nothing
    SLG_RUNE_WORK* w = Cast(STEAL);
    ASSERT_TRUE(w);
    EXPECT_EQ(w->source_nums, 2);
    ASSERT_GT(RunRune(600), 0);
    EXPECT_EQ(rw.items, (std::vector<std::pair<int, int>>{{30, 2}, {31, 1}}));
    EXPECT_EQ(cw.unit[1].steal[0].stolen, 1);
    EXPECT_EQ(cw.unit[3].steal[1].stolen, 1);
}

TEST_F(Rune, SupportCommandVoices) {
    // Stream draws at their middle: SlgRand(1, n) gives n / 2.
    for (auto [magic, voice] : {std::pair{97, 6}, std::pair{98, 7}}) {
        AddMagic(magic, 4, 1, 10, 2, {{1, 0}});
        rw.voices.clear();
        ASSERT_TRUE(Cast(magic));
        ASSERT_GT(RunRune(600), 0);
        EXPECT_EQ(rw.voices, (std::vector<std::pair<int, int>>{{0, voice}})) << magic;
    }
}

TEST_F(Rune, EffectDataTableRows) {
    int with = 0;
    for (int m = 0; m < SLG_RUNE_EFCTDATA_NUM; m++) {
        EXPECT_EQ(efct_data[m].magic_id, m);
        with += efct_data[m].data_id != 0;
    }
    EXPECT_EQ(with, 204);
    EXPECT_EQ(efct_data[36].data_id, 0);
    EXPECT_EQ(efct_data[92].data_id, 0);
    EXPECT_EQ(efct_data[51].data_id, 809);
    EXPECT_EQ(efct_data[220].edh_id, 60180);
}

}  // namespace
