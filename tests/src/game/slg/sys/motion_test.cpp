// Unit motions and looks: the remapping of a requested motion, returns to
// neutral, delayed motions, the special idle, model scale, edge-filter ids
// and shadow colours. They sit with the battle models' tests because they
// play the models' motion entries through the same recorders.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_dar.h"
#include "tests/src/game/slg/sys/look_fakes.h"
#include "zu/sys/zu_memory.h"

namespace {

using mk::ModelRow;

// Drives the unit motion and display calls and checks them mostly through a text log kept by the
// `look` recorder, not through rendered output. The fixture builds a small model table, maps
// character ids to its models and creates units whose scene characters have predictable ids. A
// test then calls a SlgUnit function and compares the log or the fields left in the unit's work.
// Entry numbers are a model's base plus the motion number, so a logged number shows both which
// model played and which motion the request became. Event mode and the units are shared state, so
// the order of calls within a test matters.
constexpr int DATA_NUM = 112;
constexpr int MONSTER = 0x10000000;

// Kinds that are not listed keep entry 0, which stands for a motion the model lacks. The kinds
// index the row unchecked, so they must stay below DATA_NUM. For example, base 2000 with kind 16
// stores 2016 at index 16.
ModelRow Row(int base, std::vector<int> kinds) {
    ModelRow r;
    r.entries.assign(DATA_NUM, 0);
    for (int k : kinds) r.entries[static_cast<size_t>(k)] = static_cast<uint16_t>(base + k);
    return r;
}

// Model 1: a fighter with most motions (entries 1000 + motion); model 2: a
// mount (2000 + motion); model 3: a support character without motion 4;
// model 4: a fighter without motion 38 (pinch).
const std::vector<int> FIGHTER = {0, 4, 5, 9, 16, 17, 21, 23, 25, 30, 38, 50, 64, 69};

// Unit() borrows the work from the unit system, while the statuses and the archive belong to the
// fixture. Units may be made only after SetUp has run SlgUnit_Init.
class Motion : public LookTest {
protected:
    void SetUp() override {
        LookTest::SetUp();
        gInitRefreshRate();
        std::vector<uint16_t> entries;
        // Fills two things from one list: the row for the model table and the flat list of entries
        // given to the archive. Building both here keeps the table from naming an entry the
        // archive was not given.
        auto add = [&](int base, const std::vector<int>& kinds) {
            for (int k : kinds) entries.push_back(static_cast<uint16_t>(base + k));
            return Row(base, kinds);
        };
        std::vector<int> no_pinch = {0, 5, 16, 21, 64};
        archive = new ModelArchive(mk::ModelTable({{1, add(1000, FIGHTER)},
                                                          {2, add(2000, {0, 5, 16, 18})},
                                                          {3, add(3000, {0, 5, 9, 16})},
                                                          {4, add(4000, no_pinch)}},
                                                         10, DATA_NUM),
                                   entries);
        // A fatal failure in SetUp makes the framework skip the test body, so no test runs on an
        // archive that did not load.
        ASSERT_TRUE(archive->ok());
        SlgUnit_Init();
        // Characters 1 to 4 use the model of the same number. The monster id shares model 1 with
        // character 1, so a difference in behaviour between them comes from the character id and
        // not from the motions available.
        for (int c = 1; c <= 4; c++) look.model_now[c] = c;
        look.model_now[MONSTER | 7] = 1;
    }
    void TearDown() override {
        SlgUnit_Quit();
        // The unit works point at these statuses, so they are released only once the unit system
        // has shut down.
        for (SLGUNIT_STATUS* s : statuses) zuFree(s);
        delete archive;
        LookTest::TearDown();
    }
    // A unit at `index` whose slots hold the given characters, each with a
    // scene character of id index * 10 + slot.
    SLGUNIT_WORK* Unit(int index, int type, std::vector<int> charas) {
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(index, type);
        w->unit_type = static_cast<s8>(type);
        auto* st = static_cast<SLGUNIT_STATUS*>(zuMalloc(sizeof(SLGUNIT_STATUS)));
        std::memset(static_cast<void*>(st), 0, sizeof *st);
        // Zero would be a valid unit index, so a merely cleared status would read as swallowing
        // unit 0. The value -1 means nobody is swallowed.
        st->suikomi_index = -1;
        statuses.push_back(st);
        w->status = st;
        for (size_t s = 0; s < charas.size(); s++) {
            w->chara[s].chara_id = charas[s];
            SubCharacter* sc = static_cast<SubCharacter*>(zuMalloc(sizeof(SubCharacter)));
            std::memset(static_cast<void*>(sc), 0, sizeof *sc);
            // The id is what the log prints: unit 3, slot 1 appears as 31.
            sc->id = static_cast<u32>(index * 10 + static_cast<int>(s));
            look.created.push_back(sc);
            w->chara[s].scp = sc;
            w->chara[s].model_scale = 1.0f;
        }
        return w;
    }
    ModelArchive* archive = nullptr;
    std::vector<SLGUNIT_STATUS*> statuses;
};

TEST_F(Motion, RidersPlayTheirOwnVersionAndTheMountThePlainOne) {
    SLGUNIT_WORK* w = Unit(3, 0, {1, 2});
    // Slot 0 becomes the rider and slot 1 the mount. The rider's version lies 48 above the
    // requested motion, so 16 becomes 64 and is logged as entry 1064, while the mount plays plain
    // 16 as 2016.
    w->bRideOn = 1;
    SlgUnit_ChangeMotion(3, 16, 5);
    // Take() also empties the log, so each expectation covers just the calls made since the
    // previous one. The number after the slash is the blend frame count passed in.
    EXPECT_EQ(look.Take(), "joint 30 1064 /5; loop 1; joint 31 2016 /5; loop 1");
    EXPECT_EQ(SlgUnit_GetMotionNow(3, 0), 64);
    EXPECT_EQ(SlgUnit_GetMotionNow(3, 1), 16);
    SlgUnit_ChangeMotionForChara(3, 0, -1, 0);
    SlgUnit_ChangeMotionForChara(3, 0, 112, 0);
    EXPECT_EQ(look.Take(), "") << "motion numbers outside 0..111";
    // 18 + 48 = 66 is not in FIGHTER, so its entry is 0 and the rider is passed over without
    // stopping the mount, which does have 18.
    SlgUnit_ChangeMotion(3, 18, 0);
    EXPECT_EQ(look.Take(), "joint 31 2018 /0; loop 0") << "the rider has no motion 66: only the mount plays";
}

TEST_F(Motion, StatusesRemapTheNeutral) {
    SLGUNIT_WORK* w = Unit(0, 1, {1});
    // Swallowing outranks pinch: with both set, neutral 16 becomes 64 and not 38. Pinch alone
    // changes the neutral but leaves damage 21 as it is.
    struct Case {
        const char* what;
        u64 status;
        int suikomi;
        bool force;
        int asked, played;
    } cases[] = {
        {"plain neutral", 0, -1, false, 16, 16},
        {"pinch with motion 38", SLG_STATUS_PINCH, -1, false, 16, 38},
        {"pinch during a transformation", SLG_STATUS_PINCH, -1, true, 16, 16},
        {"pinch while swallowing", SLG_STATUS_PINCH, 5, false, 16, 64},
        {"chanting", SLG_STATUS_CHANT, -1, false, 5, 23},
        {"swallowing", 0, 5, false, 16, 64},
        {"damage while swallowing", 0, 5, false, 21, 69},
        {"damage", SLG_STATUS_PINCH, -1, false, 21, 21},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        w->status->status = c.status;
        w->status->suikomi_index = static_cast<s16>(c.suikomi);
        w->chara[0].bChangeMotionForce = c.force;
        // One unit serves all the cases, so its current motion is reset to keep a case from
        // depending on the motion played before it.
        w->chara[0].motion_type = 0;
        SlgUnit_ChangeMotionForChara(0, 0, c.asked, 3);
        EXPECT_EQ(SlgUnit_GetMotionNow(0, 0), c.played);
        // The force flag lasts for a single motion change: it must read 0 afterwards, also in the
        // case that set it.
        EXPECT_EQ(w->chara[0].bChangeMotionForce, 0u);
    }
    Unit(1, 1, {4})->status->status = SLG_STATUS_PINCH;
    SlgUnit_ChangeMotionForChara(1, 0, 16, 3);
    EXPECT_EQ(SlgUnit_GetMotionNow(1, 0), 16) << "a model without motion 38 keeps its neutral";

    // The same status without a swallowed unit gave motion 38 in the table above, so event mode
    // alone accounts for the plain 16 here.
    unit_local_work->is_event_mode = 1;
    w->status->status = SLG_STATUS_PINCH;
    w->status->suikomi_index = -1;
    SlgUnit_ChangeMotionForChara(0, 0, 16, 3);
    EXPECT_EQ(SlgUnit_GetMotionNow(0, 0), 16) << "no status remapping in event mode";
}

TEST_F(Motion, SupportCharactersTreasureBoxesAndBlendFrames) {
    // Model 3 does have motion 16, so getting 3005 for it shows a deliberate remap to 5 for
    // support characters and not a fallback. Motion 4 also becomes 5, and 17 becomes 9.
    look.support[3] = 1;
    Unit(0, 2, {3});
    SlgUnit_ChangeMotion(0, 16, 4);
    SlgUnit_ChangeMotion(0, 4, 4);
    SlgUnit_ChangeMotion(0, 17, 4);
    EXPECT_EQ(look.Take(), "joint 0 3005 /4; loop 1; joint 0 3005 /4; loop 1; joint 0 3009 /4; loop 1");

    SLGUNIT_WORK* box = Unit(1, 3, {MONSTER | 7});
    box->sp_obj_type = 3;
    // Hit points are looked up by unit index, and a box with none left counts as opened, which
    // turns the neutral 16 into 30.
    look.hp[1] = 0;
    SlgUnit_ChangeMotion(1, 16, 4);
    EXPECT_EQ(SlgUnit_GetMotionNow(1, 0), 30) << "an opened box";
    SlgUnit_ReserveChangeNeutralMotion(1, 0);
    EXPECT_EQ(box->chara[0].bChangeNeutral, 0u) << "a box never returns to neutral";

    SLGUNIT_WORK* w = Unit(2, 1, {1});
    // Damage is played first only to make 21 the current motion. The neutral that follows asks for
    // 6 blend frames but must be logged with 0, while 25 keeps its 6.
    SlgUnit_ChangeMotion(2, 21, 4);
    look.log.clear();
    SlgUnit_ChangeMotion(2, 16, 6);
    SlgUnit_ChangeMotion(2, 25, 6);
    EXPECT_EQ(look.Take(), "joint 20 1016 /0; loop 1; joint 20 1025 /6; loop 0; speed 2.0")
        << "after damage the neutral comes at once; 25 plays at double speed";
    SlgUnit_ReserveChangeNeutralJointMotionWaitFrame(2, 0, 7, 30);
    EXPECT_EQ(w->chara[0].bChangeNeutral, 1u);
    EXPECT_EQ(w->chara[0].neutral_frame, 7);
    EXPECT_FLOAT_EQ(w->chara[0].neutral_wait_time, gGetFtoT(30));
    SlgUnit_CancelChangeNeutralMotion(2, 0);
    EXPECT_EQ(w->chara[0].bChangeNeutral, 0u);
}

TEST_F(Motion, AMotionChangeCancelsAWaitingDelayedMotion) {
    SLGUNIT_WORK* w = Unit(4, 0, {1});
    // The arguments show up again below: motion 21 with 3 blend frames after a delay of 30 frames,
    // then a return to neutral with frame 5 and a wait of 10 frames. Delays are given in frames
    // and stored as time.
    SlgUnit_ChangeMotionReserve(4, 21, 3, 30, 1, 5, 10);
    ASSERT_NE(look.task_func, nullptr);
    EXPECT_FLOAT_EQ(look.task_wait, gGetFtoT(30));
    EXPECT_NE(w->motion_task, nullptr);
    SlgUnit_ChangeMotion(4, 17, 0);
    look.log.clear();
    // The recorder keeps the task instead of scheduling it, so the test runs it by hand. A
    // cancelled task still reports 1 and clears the unit's task pointer, but must not touch the
    // motion.
    EXPECT_EQ(look.task_func(look.task_data), 1);
    EXPECT_EQ(look.Take(), "") << "the task runs at its time but plays nothing";
    EXPECT_EQ(w->motion_task, nullptr);

    SlgUnit_ChangeMotionReserve(4, 21, 3, 30, 1, 5, 10);
    SlgUnit_ChangeMotionReserve(4, 21, 3, 30, 1, 5, 10);
    // The count is still 1 after three reservations: the first had already run and cleared its
    // pointer, so only the second was there to be killed by the third.
    EXPECT_EQ(look.tasks_killed, 1) << "a new delayed motion replaces the waiting one";
    EXPECT_EQ(look.task_func(look.task_data), 1);
    EXPECT_EQ(look.Take(), "joint 40 1021 /3; loop 0");
    EXPECT_EQ(w->chara[0].bChangeNeutral, 1u);
    EXPECT_EQ(w->chara[0].neutral_frame, 5);
    EXPECT_FLOAT_EQ(w->chara[0].neutral_wait_time, gGetFtoT(10));
}

TEST_F(Motion, MonstersPlayTheirSpecialIdleAfterAMinute) {
    SLGUNIT_WORK* w = Unit(5, 1, {MONSTER | 7});
    Unit(6, 0, {1});
    SlgUnit_ChangeMotion(5, 16, 0);
    SlgUnit_ChangeMotion(6, 16, 0);
    look.log.clear();
    // The elapsed time adds up over calls: 59.5 stays short of a minute, and the later 0.5 reaches
    // exactly 60. Unit 6 gets 70 seconds at once and uses the same model, yet plays nothing
    // because its character is human.
    SlgUnit_ControlSPMotion(5, 59.5f);
    SlgUnit_ControlSPMotion(6, 70.0f);
    EXPECT_EQ(look.Take(), "") << "not yet; human characters never";
    SlgUnit_ControlSPMotion(5, 0.5f);
    EXPECT_EQ(look.Take(), "joint 50 1050 /0; loop 0");
    EXPECT_EQ(w->chara[0].bChangeNeutral, 1u);
    // The timer restarts somewhere from 0 up to 30 rather than always at 0, so the next special
    // idle is due after a varying 30 to 60 seconds.
    EXPECT_GE(w->chara[0].spmotion_timer, 0.0f);
    EXPECT_LT(w->chara[0].spmotion_timer, 30.0f);
}

TEST_F(Motion, ModelScaleFollowsTheCameraDistance) {
    SLGUNIT_WORK* unit = Unit(0, 0, {1});
    SLGUNIT_WORK* obj = Unit(1, 3, {MONSTER | 7});
    // A scale other than 1 shows that the camera factor multiplies the model's own scale: 2.0 ×
    // 1.3 = 2.6 at distance 2, 2.0 × 1.25 = 2.5 for the linear 1.5, and 2.0 × 1.0 at distance 3.
    unit->chara[0].model_scale = 2.0f;
    SlgUnit_SetModelScaleAll(2);
    EXPECT_FLOAT_EQ(unit->chara[0].scp->scale, 2.6f);
    EXPECT_FLOAT_EQ(obj->chara[0].scp->scale, 1.0f) << "special objects keep their scale";
    SlgUnit_SetModelScaleAllLinear(1.5f);
    EXPECT_FLOAT_EQ(unit->chara[0].scp->scale, 2.5f);
    SlgUnit_SetModelScaleAll(3);
    EXPECT_FLOAT_EQ(unit->chara[0].scp->scale, 2.0f);
    unit_local_work->is_event_mode = 1;
    SlgUnit_SetModelScaleAll(2);
    EXPECT_FLOAT_EQ(unit->chara[0].scp->scale, 2.0f) << "event mode draws at 1.0";
}

// Ids start one below the maximum and fall by the step: 13 for the unit in the area, 11 for the
// middle id, then 9, 7 and 5 for the remaining characters in unit and slot order. The next would
// be 3, under the minimum of 4, so the last two units share 4.
TEST_F(Motion, EdgeIdsGoDownFromTheTopAndNeverLeaveTheRange) {
    look.id_min = 4;
    look.id_max = 14;
    look.id_step = 2;
    Unit(0, 0, {1});
    Unit(1, 0, {1, 2});
    Unit(2, 1, {1});
    Unit(3, 1, {1});
    Unit(5, 1, {1});
    SLGUNIT_WORK* lamp = Unit(4, 3, {MONSTER | 8});
    look.model_now[MONSTER | 8] = 291;
    SlgUnit_MakeUnitMap(nullptr);
    // The position is written straight into the work, so the unit map is made again before the
    // area's cells are matched to units.
    unit_local_work->unit_work[2].gpos = {3, 3};
    SlgUnit_MakeUnitMap(nullptr);
    auto* area = static_cast<SLGGRID_AREAINFO*>(zuMalloc(sizeof(SLGGRID_AREAINFO)));
    area->pos_nums = 2;
    area->pos[0] = {3, 3};
    area->pos[1] = {9, 9};
    SlgUnit_SetAlphaIDAll(-1, area);
    zuFree(area);
    auto id = [](int u, int s) { return SlgUnit_GetSCP(u, s)->alpha_id; };
    EXPECT_EQ(id(2, 0), 13) << "the area's unit first";
    EXPECT_EQ(SlgUnit_GetSCAlphaIDMiddle(), 11);
    EXPECT_EQ(id(0, 0), 9);
    EXPECT_EQ(id(1, 0), 7);
    EXPECT_EQ(id(1, 1), 5);
    EXPECT_EQ(id(3, 0), 4) << "the range's minimum";
    EXPECT_EQ(id(5, 0), 4) << "shared rather than below the range";
    EXPECT_EQ(lamp->chara[0].scp->alpha_id, 2) << "model 291 sits just below the range";
}

TEST_F(Motion, ShadowColoursAndDirections) {
    Unit(0, 0, {1});
    Unit(1, 2, {1});
    Unit(2, 1, {1});
    // Units of types 0, 1 and 2 get their type plus one as shadow colour, while this special
    // object gets 0.
    Unit(3, 3, {1})->sp_obj_type = 7;
    SlgUnit_SetShadowColorAll(0);
    EXPECT_EQ(look.Take(),
              "shadow colour 0 1; shadow colour 10 3; shadow colour 20 2; shadow colour 30 0");
    look.unit_shadow_setting = 1;
    SlgUnit_SetShadowColor(2, 0);
    EXPECT_EQ(look.Take(), "shadow colour 20 0") << "the setting gives every unit the event colour";

    // Directions outside 0 to 3 give 0. The two functions use different ranges: direction 2 is 270
    // in degrees but -π/2 in radians, so one result cannot simply be converted and compared with
    // the other.
    const struct {
        int dir, degree;
        float radian;
    } dirs[] = {{0, 0, 0.0f}, {1, 180, 3.1415927f}, {2, 270, -1.5707964f}, {3, 90, 1.5707964f}, {4, 0, 0.0f},
                {-1, 0, 0.0f}};
    for (const auto& d : dirs) {
        EXPECT_EQ(SlgUnit_GetDirDegree(d.dir), d.degree) << d.dir;
        EXPECT_FLOAT_EQ(SlgUnit_GetDirRadian(d.dir), d.radian) << d.dir;
    }
}

TEST_F(Motion, ShowingSkipsGoneUnitsAndHidingSkipsNone) {
    Unit(0, 0, {1});
    // The dead unit separates the three calls: showing passes over it, while hiding and the forced
    // call include it.
    Unit(1, 1, {1})->status->status = SLG_STATUS_DEAD;
    Unit(2, 1, {1, 2});
    SlgUnit_DispSwitchAll(1);
    EXPECT_EQ(look.Take(), "disp 0 1; disp 20 1; disp 21 1") << "the dead unit stays hidden";
    SlgUnit_DispSwitchAll(0);
    EXPECT_EQ(look.Take(), "disp 0 0; disp 10 0; disp 20 0; disp 21 0");
    SlgUnit_DispSwitchAllForce(1);
    EXPECT_EQ(look.Take(), "disp 0 1; disp 10 1; disp 20 1; disp 21 1");
    SlgUnit_DispSwitch(0, 2, 1);
    SlgUnit_DispSwitch(9, 0, 1);
    EXPECT_EQ(look.Take(), "") << "no character in the slot, no unit";
}

TEST_F(Motion, EventAndBattleLooks) {
    SLGUNIT_WORK* w = Unit(0, 0, {1});
    w->chara[0].model_scale = 1.0f;
    // Raises the drawn scale above 1.0 first, so the 1.0 expected later shows that entering event
    // mode reset it.
    SlgUnit_SetModelScaleAll(2);
    SlgUnit_ChangeEventMode(0);
    // Neutral 16 is played as 5 in event mode, hence entry 1005. Going back to battle mode
    // restores 1016 and the shadow colour of the unit's type.
    EXPECT_EQ(look.Take(), "equip 0; joint 0 1005 /5; loop 1; shadow colour 0 0");
    EXPECT_EQ(unit_local_work->is_event_mode, 1);
    EXPECT_FLOAT_EQ(w->chara[0].scp->scale, 1.0f);
    SlgUnit_ChangeBattleMode(0);
    EXPECT_EQ(look.Take(), "equip 5; joint 0 1016 /5; loop 1; shadow colour 0 1");
    EXPECT_EQ(unit_local_work->is_event_mode, 0);
    SlgUnit_EquipBattle(nullptr, 1);
    EXPECT_EQ(look.Take(), "");
}

}  // namespace
