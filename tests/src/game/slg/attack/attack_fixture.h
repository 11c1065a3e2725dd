// Attack playback and numbers over real unit records and the real
// formulas, with the attack data file in an archive: the battle layer of the
// battle fixture, the frame services, the numbers started (still shown), the
// units bordering an attacker when scripted, the text printed and the 2D
// objects of the gauges (from a small pool of the test's own) as recorded.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "src/game/g_2d.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_bashi_mark.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_sword_image.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_dar.h"
#include "tests/support/battle_fixture.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/system_start.h"
#include "tools/lib/slgattack_builder.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

struct NumberCall {
    int unit, value, type;
    bool operator==(const NumberCall&) const = default;
};
struct PrintCall {
    std::string text;
    int x, y;
    float scale;
    int alpha;
    int font_type;
};
struct AttackFake {
    std::vector<NumberCall> numbers;
    std::map<int, std::vector<int>> border;   // scripted neighbours by direction (none: the field's)
    std::vector<PrintCall> prints;
    std::vector<std::pair<const OBJECT2D_W*, float>> draws;   // object, drawn width
    int objects_free = 8;                    // 2D objects the pool still gives
    float camera_rate = 0;                   // SlgCamera_GetCameraModeRate
    OBJECT2D_W* objects = nullptr;           // the pool (engine heap)
    int objects_used = 0;
    // Balloons asked for: (unit, talk type, a number of the target showing).
    std::vector<std::tuple<int, int, bool>> balloons;
    int balloon_target = -1;
    // Exchanges handed out instead of the formulas' (first first), when any.
    std::vector<std::array<SlgAttackResult, 3>> results;
};
extern AttackFake af;
constexpr int kObjectPool = 300;

class Attack : public ::testing::Test {
protected:
    void SetUp() override { Begin(mk::SampleAttackInfoFile()); }
    void Begin(const std::vector<uint8_t>& file) {
        af = AttackFake{};
        system.Start(true);
        zuGraphicInit();   // the screen size the numbers are placed by
        gInitRefreshRate();   // frames to seconds
        gTaskInit();          // the frame's draw lists
        fx.Start(2000);
        data = DarFixtureAdd({{SLG_ATTACK_INFO_DATA_ID, 0, file}});
        ASSERT_NE(data, nullptr);
        SlgUnit_Init();
        SlgTask_Init();
        SlgNumber_Init();
        SlgBashi_Init();
        SlgSword_Init();
        SlgAttack_Init();
        af.objects = static_cast<OBJECT2D_W*>(zuCalloc(kObjectPool, sizeof(OBJECT2D_W)));
        SlgInitRand(1, 76);
        SlgMisc_CSrand(76);
        player = AddUnit(0, 0, 2, 2);
        enemy = AddUnit(1, 1, 2, 3);
    }
    void TearDown() override {
        SlgAttack_Quit();
        SlgSword_Quit();
        SlgBashi_Quit();
        SlgNumber_Quit();
        zuFree(af.objects);
        af.objects = nullptr;
        SlgTask_Quit();
        SlgUnit_Quit();
        DarFixtureRelease(data);
        fx.Stop();
        system.Stop();
        af = AttackFake{};
    }
    int AddUnit(int type, int chara, int v, int h) {
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
        EXPECT_NE(w, nullptr);
        w->unit_type = static_cast<s8>(type);
        w->chara[0].chara_id = chara;
        SlgChara_SetPreData(chara);   // level and parameters from the table
        SlgData_SetNowHpParam(chara, SlgData_GetParam(chara, 0));
        w->status = SlgData_GetStatusWork(chara);
        w->gpos = {static_cast<s8>(v), static_cast<s8>(h)};
        SlgUnit_DataInit(w->unit_index);
        return w->unit_index;
    }
    static bool AnyWork() {
        for (int i = 0; i < SLG_ATTACK_WORK_MAX; i++)
            if (local_attack_work[i].be) return true;
        return false;
    }
    // Frames of the task list until no attack plays (-1 at the cap).
    static int Play(int cap = 900) {
        for (int f = 1; f <= cap; f++) {
            SlgTask_Exec();
            gTaskExec(2);   // the numbers' one-frame draws
            if (!AnyWork()) return f;
        }
        return -1;
    }
    // A one-blow hit record of an exchange.
    static SlgAttackResult Blow(int source, int target, int damage) {
        SlgAttackResult r{};
        r.be = 1;
        r.source_index = static_cast<short>(source);
        r.target_index = static_cast<short>(target);
        r.result = SLG_ATTACK_RESULT_HIT;
        r.attack_count = r.hit_count = 1;
        r.target_damage[0] = r.target_total_damage = static_cast<short>(damage);
        return r;
    }
    static std::vector<NumberCall> Applied() {
        std::vector<NumberCall> out;
        for (const NumberCall& n : af.numbers)
            if (n.type == SLG_NUMBER_TYPE_DAMAGE || n.type == SLG_NUMBER_TYPE_RECOVER) out.push_back(n);
        return out;
    }
    TestSystemStart system;
    BattleFixture fx;
    void* data = nullptr;
    int player = -1, enemy = -1;
};

