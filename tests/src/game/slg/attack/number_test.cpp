// Numbers over units and life gauges: HP changed as the number starts, the
// digits printed, the experience mark, the rising, bouncing and fading kinds, the gauge steps,
// the draw scale of the far camera, a full pool and too few 2D objects.
#include <cmath>

#include "tests/src/game/slg/attack/attack_fixture.h"

namespace {

// Starts numbers over units and checks them frame by frame through what the fixture records:
// af.prints for the digits, af.draws for the gauge's objects. Frame() empties both lists before it
// runs the tasks and the draws, so they describe one frame only. HP changes inside
// SlgNumber_Start, while position, alpha, scale and gauge width are seen only after frames have
// run. First() reads record 0, which is the number just started only while the pool is empty, so
// tests that start several in turn reset the pool between them.
class Number : public Attack {
protected:
    // One battle frame: the task list, then the frame's draws.
    static void Frame() {
        af.prints.clear();
        af.draws.clear();
        SlgTask_Exec();
        gTaskExec(2);
    }
    static std::vector<std::string> Texts() {
        std::vector<std::string> t;
        for (const PrintCall& p : af.prints) t.push_back(p.text);
        return t;
    }
    static SLG_NUMBER_WORK* First() { return SlgNumber_GetWork(0); }
};

TEST_F(Number, DigitsPrintFromTheThousandsGroup) {
    // The thousands print as one text and the rest digit by digit: 12345 gives 12345 / 1000 = 12,
    // then 3, 4 and 5. Leading zeros are dropped, but the zero inside 305 stays and a plain 0
    // still prints.
    const struct {
        int value;
        std::vector<std::string> texts;
    } cases[] = {{0, {"0"}}, {7, {"7"}}, {305, {"3", "0", "5"}}, {12345, {"12", "3", "4", "5"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        SlgNumber_Start(enemy, c.value, SLG_NUMBER_TYPE_DAMAGE_F, 0);
        Frame();
        EXPECT_EQ(Texts(), c.texts);
        // Quit, killing the tasks and Init together give the next value an empty pool, with no
        // task left over from this one.
        SlgNumber_Quit();
        SlgTask_KillTaskAll();
        SlgNumber_Init();
    }
}

TEST_F(Number, DamageAndRecoveryChangeHpAsTheyStart) {
    const int hp = SlgUnit_GetHP(enemy);
    SlgNumber_Start(enemy, 3, SLG_NUMBER_TYPE_DAMAGE, 30);
    // No frame has run yet, so the HP is taken by the start call itself, even with 30 as the last
    // argument.
    EXPECT_EQ(SlgUnit_GetHP(enemy), hp - 3);
    SlgNumber_Start(enemy, 2, SLG_NUMBER_TYPE_RECOVER, 0);
    EXPECT_EQ(SlgUnit_GetHP(enemy), hp - 1);
    // These kinds only show a value: 50 on each must leave HP at hp - 3 + 2 = hp - 1.
    for (int t : {SLG_NUMBER_TYPE_DAMAGE_F, SLG_NUMBER_TYPE_RECOVER_F, SLG_NUMBER_TYPE_EXP})
        SlgNumber_Start(enemy, 50, t, 0);
    EXPECT_EQ(SlgUnit_GetHP(enemy), hp - 1);
    EXPECT_EQ(SlgNumber_IsDisp(enemy), 1);
    EXPECT_EQ(SlgNumber_IsDisp(player), 0);
}

TEST_F(Number, KindsRiseBounceAndFade) {
    struct Seen {
        int first_y = 0, last_y = 0, min_alpha = 255, first_alpha = -1;
        // The extremes start outside the expected range, so the first printed frame replaces them.
        float min_scale = 9, max_scale = 0;
    };
    auto watch = [&](int type) {
        SlgNumber_Start(enemy, 5, type, 0);
        SLG_NUMBER_WORK* n = First();
        Seen s;
        bool started = false;
        // The sum is non-zero while something is printed or nothing has been yet: 0 + 1 before the
        // first print, 1 + 0 while it shows, 0 + 0 once it has gone, which ends the loop. The
        // limit of 60 covers a number that never appears.
        for (int f = 0; f < 60 && !af.prints.empty() + !started; f++) {
            Frame();
            if (af.prints.empty()) continue;
            if (!started) {
                s.first_y = af.prints[0].y;
                s.first_alpha = n->alpha;
                started = true;
            }
            s.last_y = af.prints[0].y;
            s.min_alpha = std::min<int>(s.min_alpha, n->alpha);
            s.min_scale = std::min(s.min_scale, n->scale[0]);
            s.max_scale = std::max(s.max_scale, n->scale[0]);
        }
        SlgNumber_Quit();
        SlgTask_KillTaskAll();
        SlgNumber_Init();
        return s;
    };
    const Seen plain = watch(SLG_NUMBER_TYPE_DAMAGE_F);
    // Print positions are in sixteenths of a pixel and shrink upwards, so the rise must be more
    // than 480 units and at most 640.
    EXPECT_LT(plain.last_y, plain.first_y - 30 * 16) << "a number-only kind rises about 40 pixels";
    EXPECT_GE(plain.last_y, plain.first_y - 40 * 16);
    EXPECT_FLOAT_EQ(plain.min_scale, 1.0f);
    EXPECT_FLOAT_EQ(plain.max_scale, 1.0f);
    EXPECT_EQ(plain.min_alpha, 255);

    const Seen recover = watch(SLG_NUMBER_TYPE_RECOVER);
    EXPECT_EQ(recover.last_y, recover.first_y);
    EXPECT_LT(recover.first_alpha, 255) << "a recovery fades in";
    EXPECT_LT(recover.min_alpha, 100) << "and out";
    EXPECT_GT(recover.max_scale, 1.1f);
    EXPECT_LT(recover.min_scale, 0.9f);

    const Seen damage = watch(SLG_NUMBER_TYPE_DAMAGE);
    EXPECT_EQ(damage.min_alpha, 255) << "a damage number does not fade";
    EXPECT_GT(damage.max_scale, 1.1f);
}

TEST_F(Number, ExperienceEndsWithItsMark) {
    // The mark is text: the escape and the kanji for experience, which the
    // digits' font type converts into the experience icon.
    SlgNumber_Start(enemy, 12, SLG_NUMBER_TYPE_EXP, 0);
    Frame();
    ASSERT_EQ(Texts(), (std::vector<std::string>{"1", "2", "\x81\x8f\x8c\x6f"}));
    u_short codes[4];
    // The conversion uses the font type of the print itself; the four bytes must become one code
    // followed by the end code.
    GFontcodeGetStr(reinterpret_cast<const u_char*>(af.prints[2].text.c_str()), codes, af.prints[2].font_type);
    EXPECT_EQ(codes[0], 0xE400);
    EXPECT_EQ(codes[1], FONTCODE_END);
}

TEST_F(Number, FarCameraDrawsAtFourFifths) {
    af.camera_rate = 2.0f;
    SlgNumber_Start(enemy, 5, SLG_NUMBER_TYPE_DAMAGE_F, 0);
    Frame();
    ASSERT_EQ(af.prints.size(), 1u);
    // A number-only kind keeps its own scale at 1.0, so the 0.8 comes from the camera alone.
    EXPECT_FLOAT_EQ(af.prints[0].scale, 0.8f);
}

TEST_F(Number, GaugeSlidesFromOldToNewAndHoldsIsDisp) {
    const int max = SlgUnit_GetMaxHP(enemy);
    // The damage of 4 must leave some HP, or the gauge would end at zero.
    ASSERT_GT(max, 4);
    SlgNumber_Start(enemy, 4, SLG_NUMBER_TYPE_DAMAGE, 0);
    const SLG_NUMBER_WORK* n = First();
    ASSERT_TRUE(n->be & SLG_NUMBER_BE_GAUGE);
    EXPECT_FLOAT_EQ(n->hp_width, -4.0f);
    std::vector<float> front;
    int frames = 0, number_gone = -1;
    for (; frames < 120 && SlgNumber_IsDisp(enemy); frames++) {
        Frame();
        if (number_gone < 0 && af.prints.empty()) number_gone = frames;
        // Three draws mean the whole gauge is up; the last of them is the front bar, whose width
        // is followed here.
        if (af.draws.size() == 3) front.push_back(af.draws[2].second);
    }
    ASSERT_LT(frames, 120);
    EXPECT_GT(number_gone, 0);
    EXPECT_GT(frames, number_gone + 5) << "IsDisp held until the gauge finished";
    // The full bar is 56 wide and widths are rounded down: with 20 max HP it goes from 56 to
    // floor(16 * 56 / 20) = floor(44.8) = 44.
    const float old_w = std::floor((max)*56.0f / max), new_w = std::floor((max - 4) * 56.0f / max);
    ASSERT_FALSE(front.empty());
    EXPECT_FLOAT_EQ(front.front(), old_w);
    EXPECT_FLOAT_EQ(front.back(), new_w);
    for (size_t i = 1; i < front.size(); i++) EXPECT_LE(front[i], front[i - 1]);
}

TEST_F(Number, ZeroDamageHoldsTheGauge) {
    SlgNumber_Start(enemy, 0, SLG_NUMBER_TYPE_DAMAGE, 0);
    std::vector<float> widths;
    for (int f = 0; f < 120 && SlgNumber_IsDisp(enemy); f++) {
        Frame();
        // The obj_ita draw is left out, so the widths kept are those of the gauge's other objects,
        // which must stay equal to each other and from frame to frame.
        for (const auto& d : af.draws)
            if (d.first != First()->obj_ita) widths.push_back(d.second);
    }
    ASSERT_FALSE(widths.empty());
    for (float w : widths) EXPECT_FLOAT_EQ(w, widths.front());
}

TEST_F(Number, FullPoolAndTooFewObjects) {
    // Two objects: no gauge, the number alone for 0.8 s.
    af.objects_free = 2;
    SlgNumber_Start(enemy, 1, SLG_NUMBER_TYPE_DAMAGE, 0);
    EXPECT_FALSE(First()->be & SLG_NUMBER_BE_GAUGE);
    EXPECT_FLOAT_EQ(First()->disp_time, 0.8f);
    Frame();
    EXPECT_EQ(af.prints.size(), 1u);
    EXPECT_TRUE(af.draws.empty());
    // 79 records in use: the 80th still changes HP.
    for (int i = 1; i < SLG_NUMBER_WORK_MAX; i++) SlgNumber_Start(player, 1, SLG_NUMBER_TYPE_EXP, 0);
    // HP is read again because the first number above has already taken 1.
    const int hp = SlgUnit_GetHP(enemy);
    SlgNumber_Start(enemy, 2, SLG_NUMBER_TYPE_DAMAGE, 0);
    EXPECT_EQ(SlgUnit_GetHP(enemy), hp - 2);
    int on_enemy = 0;
    // A number that finds no free record must not overwrite one in use, so only the very first
    // number still names the enemy.
    for (int i = 0; i < SLG_NUMBER_WORK_MAX; i++) on_enemy += SlgNumber_GetWork(i)->unit_index == enemy;
    EXPECT_EQ(on_enemy, 1);
}

}  // namespace
