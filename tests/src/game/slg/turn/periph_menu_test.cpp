// The battle menus' periphery: the help bar's slide and lines, the decide
// windows' lines, the skip icon, the rune and item choices and the stage
// command menu. Text is read from the lines drawn (message type, id, place).
#include <gtest/gtest.h>

#include <tuple>

#include "src/game/g_2d.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/sys/g_task.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

struct Line {
    int type, id, x, y, centre;
    bool operator==(const Line&) const = default;
};
std::vector<Line> drawn;
// 2D objects drawn: (texture, x, y, alpha).
std::vector<std::tuple<int, int, int, int>> objects;

// The choice screens' answers.
struct Screens {
    int magic_answer = 0, rune = 0, rune_row = 0, magic_under_cursor = 0;
    int bag_opened = 0, bag_answer = 0;
    std::vector<std::pair<int, float>> previews;   // (magic, wait)
} scr;

}  // namespace

extern "C" {
int __real__Z15SlgGame_GetModev();
void __real__Z14gObject2d_DrawP10OBJECT2D_W(OBJECT2D_W* o);
int __real__Z13gObject2dDrawiP10OBJECT2D_W(int, OBJECT2D_W* o);
int __real__Z18gMessageDrawDirectP12GMessageDataiiiiffii(GMessageData*, int, int, int, int, float, float, int, int);
int __real__Z19SlgMenu_SelectMagicv();
int __real__Z29SlgMenu_SelectMagic_GetRuneIDv();
int __real__Z30SlgMenu_SelectMagic_GetMagicIDv();
int __real__Z38SlgMenu_GetSelectMagic_GetRuneIDCursorv();
int __real__Z29SlgMenu_SelectItemFukuro_Initv();
int __real__Z24SlgMenu_SelectItemFukurov();
void __real__Z33SlgTurn_GetAfterOrderPreCheckSortif(int, float);
// Turns are running: the help bar runs. Outside these tests every call goes
// to the system's own function.
int __wrap__Z15SlgGame_GetModev() { return tf.periphery ? 1 : __real__Z15SlgGame_GetModev(); }
void __wrap__Z14gObject2d_DrawP10OBJECT2D_W(OBJECT2D_W* o) {
    if (!tf.periphery) return __real__Z14gObject2d_DrawP10OBJECT2D_W(o);
    objects.emplace_back(o->tinfo.tex_id, o->pos.x, o->pos.y, o->vinfo[0].col.w);
}
int __wrap__Z13gObject2dDrawiP10OBJECT2D_W(int id, OBJECT2D_W* o) {
    if (!tf.periphery) return __real__Z13gObject2dDrawiP10OBJECT2D_W(id, o);
    __wrap__Z14gObject2d_DrawP10OBJECT2D_W(o);
    return 0;
}
int __wrap__Z18gMessageDrawDirectP12GMessageDataiiiiffii(GMessageData* d, int type, int id, int x, int y, float sx,
                                                         float sy, int a, int centre) {
    if (!tf.periphery)
        return __real__Z18gMessageDrawDirectP12GMessageDataiiiiffii(d, type, id, x, y, sx, sy, a, centre);
    drawn.push_back({type, id, x, y, centre});
    return 0;
}
int __wrap__Z19SlgMenu_SelectMagicv() {
    return tf.periphery ? std::exchange(scr.magic_answer, 0) : __real__Z19SlgMenu_SelectMagicv();
}
int __wrap__Z29SlgMenu_SelectMagic_GetRuneIDv() {
    return tf.periphery ? scr.rune : __real__Z29SlgMenu_SelectMagic_GetRuneIDv();
}
int __wrap__Z30SlgMenu_SelectMagic_GetMagicIDv() {
    return tf.periphery ? scr.magic_under_cursor : __real__Z30SlgMenu_SelectMagic_GetMagicIDv();
}
int __wrap__Z38SlgMenu_GetSelectMagic_GetRuneIDCursorv() {
    return tf.periphery ? scr.rune_row : __real__Z38SlgMenu_GetSelectMagic_GetRuneIDCursorv();
}
int __wrap__Z29SlgMenu_SelectItemFukuro_Initv() {
    return tf.periphery ? ++scr.bag_opened : __real__Z29SlgMenu_SelectItemFukuro_Initv();
}
int __wrap__Z24SlgMenu_SelectItemFukurov() {
    return tf.periphery ? std::exchange(scr.bag_answer, 0) : __real__Z24SlgMenu_SelectItemFukurov();
}
void __wrap__Z33SlgTurn_GetAfterOrderPreCheckSortif(int magic, float wait) {
    if (!tf.periphery) return __real__Z33SlgTurn_GetAfterOrderPreCheckSortif(magic, wait);
    scr.previews.push_back({magic, wait});
}
}  // extern "C"

namespace {

class MenuPeriphery : public TurnField {
protected:
    void SetUp() override {
        TurnField::SetUp();
        tf.periphery = true;
        drawn.clear();
        scr = Screens{};
    }
    // One frame of the menu task and the 2D draw tasks it queued.
    void MenuFrame(std::set<int> keys = {}) {
        tf.push = std::move(keys);
        drawn.clear();
        objects.clear();
        SlgMenu_Exec(nullptr);
        gTaskExec(TID_2D);
        gTaskExec(TID_FRONT);
        tf.push.clear();
    }
    int RunMenu(int menu_no, int cap = 30) {
        for (int f = 1; f <= cap; f++) {
            MenuFrame();
            if (SlgMenu_IsEnd(menu_no)) return f;
        }
        return -1;
    }
};

// Objects of the 2D pool in use.
int ObjectsInUse() {
    std::vector<OBJECT2D_W*> held;
    while (OBJECT2D_W* o = gObject2d_SearchWork()) held.push_back(o);
    for (OBJECT2D_W* o : held) gObject2d_ClearWork(o);
    return OBJECT2D_MAX - static_cast<int>(held.size());
}

TEST_F(MenuPeriphery, HelpBarSlidesInWithinATenthOfASecondAndDrawsOnlyItsSetLines) {
    EXPECT_FLOAT_EQ(SlgMenu_GetHelpBarTime(), 1.0f);   // hidden at battle start
    EXPECT_GT(RunUntilStep(player, 17), 0);              // the command list opens the bar
    int frames = 0;
    while (SlgMenu_GetHelpBarTime() > 0.0f && frames < 10) {
        Frame(player);
        frames++;
    }
    EXPECT_LE(frames, 3);   // 0.1 s at 0.0334 s a frame
    drawn.clear();
    SlgMenu_Exec(nullptr);
    gTaskExec(TID_2D);
    // Line 0 was cleared (id 0: not drawn); line 1 is Move's help, at the
    // bar's shown place; line 2 is never drawn.
    SlgMenu_SetHelpMessage(11, 2, 99);
    EXPECT_EQ(drawn, (std::vector<Line>{{11, 38, 40, 16, 0}}));
    SlgMenu_SetHelpCloseMessage();
    for (int f = 0; f < 3; f++) SlgMenu_Exec(nullptr);
    EXPECT_FLOAT_EQ(SlgMenu_GetHelpBarTime(), 1.0f);
}

TEST_F(MenuPeriphery, HelpBarFollowsTheTurnStep) {
    // Choosing where to move: line 0 "move" (centred), line 1 its help.
    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_MOVE, 4), 0);
    for (int f = 0; f < 4; f++) Frame(player);
    drawn.clear();
    Frame(player);
    gTaskExec(TID_2D);
    EXPECT_EQ(drawn, (std::vector<Line>{{11, 1, 100, 42, 1}, {11, 38, 40, 16, 0}}));
    // A computer unit's turn with the stage command menu idle: the bar closes.
    SlgPTurn_GetWork()->play_type = 1;
    SlgPTurn_GetWork()->unit_index = enemy;
    for (int f = 0; f < 4; f++) SlgMenu_Exec(nullptr);
    EXPECT_FLOAT_EQ(SlgMenu_GetHelpBarTime(), 1.0f);
}

TEST_F(MenuPeriphery, DecideWindowLinesByMenuAndItsSlide) {
    // (menu, lines drawn at the fully open place x = 21)
    const std::vector<std::tuple<int, std::vector<Line>>> cases = {
        {SLG_MENU_TYPE_YESNO, {{11, 77, 21, 87, 0}, {11, 22, 21, 119, 0}, {11, 23, 21, 143, 0}}},
        {SLG_MENU_TYPE_AI_WAIT, {{11, 77, 21, 87, 0}, {11, 22, 21, 131, 0}}},
        {SLG_MENU_TYPE_RETRY_YESNO, {{11, 82, 21, 87, 0}, {11, 22, 21, 119, 0}, {11, 23, 21, 143, 0}}},
        {SLG_MENU_TYPE_CHANT_END, {{11, 35, 21, 87, 0}, {11, 22, 21, 119, 0}, {11, 83, 21, 143, 0}}},
    };
    // The decide window's own lines (the help bar draws at x 40 and 100).
    auto window_lines = [] {
        std::vector<Line> out;
        for (const Line& l : drawn)
            if (l.x < 40) out.push_back(l);
        return out;
    };
    for (const auto& [menu_no, lines] : cases) {
        SCOPED_TRACE(menu_no);
        SlgMenu_DispStart(menu_no);
        MenuFrame();                  // step 0: lines set, nothing drawn
        EXPECT_TRUE(window_lines().empty());
        for (int f = 0; f < 3; f++) MenuFrame();   // 0.05 s to slide in
        EXPECT_EQ(window_lines(), lines);
        EXPECT_EQ(SlgMenu_IsEnd(menu_no), 0);
        SlgMenu_EndLoop(menu_no);
        EXPECT_GT(RunMenu(menu_no), 2);   // it slides out before it ends
    }
}

TEST_F(MenuPeriphery, SkipIconSetTwiceIsOneIconThatKeepsItsFade) {
    const int before = ObjectsInUse();
    SlgMenu_SetSkipIcon(0);   // none exists: nothing happens
    EXPECT_EQ(ObjectsInUse(), before);
    SlgMenu_SetSkipIcon(1);
    for (int f = 0; f < 3; f++) MenuFrame();
    SlgMenu_SetSkipIcon(1);   // the same icon, its fade-in goes on
    EXPECT_EQ(ObjectsInUse(), before + 1);
    for (int f = 0; f < 4; f++) MenuFrame();   // 0.23 s in all: fully shown
    SlgMenu_SetSkipIcon(0);
    int f = 0;
    while (ObjectsInUse() > before && f < 20) {
        MenuFrame();
        f++;
    }
    EXPECT_EQ(f, 6);   // 0.2 s of fade-out, then the icon is gone
}

TEST_F(MenuPeriphery, RuneMenuCancelForgetsTheRowAndAChoiceKeepsIt) {
    SlgMenu_DispStartWithUnitIndex(SLG_MENU_TYPE_RUNE, player);
    MenuFrame();
    MenuFrame();
    scr.rune = 7;
    scr.rune_row = 2;
    scr.magic_answer = 41;
    EXPECT_GT(RunMenu(SLG_MENU_TYPE_RUNE), 0);
    EXPECT_EQ(SlgMenu_GetSelectRune(), 7);
    EXPECT_EQ(SlgMenu_GetSelectMagic(), 41);
    EXPECT_EQ(SlgMenu_GetWork(SLG_MENU_TYPE_RUNE)->previous_cursor, 2);
    ASSERT_EQ(scr.previews.size(), 1u);
    EXPECT_EQ(scr.previews[0].first, 41);
    EXPECT_FLOAT_EQ(scr.previews[0].second, SlgTurn_GetActionWaitTime(2));

    SlgMenu_DispStartWithUnitIndex(SLG_MENU_TYPE_RUNE, player);
    MenuFrame();
    MenuFrame();
    scr.magic_answer = -1;
    EXPECT_GT(RunMenu(SLG_MENU_TYPE_RUNE), 0);
    EXPECT_EQ(SlgMenu_GetSelectRune(), -1);
    EXPECT_EQ(SlgMenu_GetSelectMagic(), -1);
    EXPECT_EQ(SlgMenu_GetWork(SLG_MENU_TYPE_RUNE)->previous_cursor, 0);
}

TEST_F(MenuPeriphery, Character34AttackingUsesTheItemBagWhichRefusesItemsWithoutUse) {
    tf.chara[player] = 34;
    SlgMenu_GetWork(SLG_MENU_TYPE_COMMAND)->select = SLG_MENUCOM_ATTACK;
    SlgMenu_DispStartWithUnitIndex(SLG_MENU_TYPE_ITEM, player);
    MenuFrame();
    MenuFrame();
    EXPECT_EQ(scr.bag_opened, 1);
    EXPECT_EQ(SlgMenu_GetWork(SLG_MENU_TYPE_ITEM)->step, 7);
    scr.bag_answer = 12345;   // no use record
    MenuFrame();
    EXPECT_EQ(SlgMenu_GetSelectItem(SLG_MENU_TYPE_ITEM), 0);
    EXPECT_EQ(SlgMenu_GetWork(SLG_MENU_TYPE_ITEM)->step, 7);
    scr.bag_answer = -1;
    EXPECT_GT(RunMenu(SLG_MENU_TYPE_ITEM), 0);
    EXPECT_EQ(SlgMenu_GetSelectItem(SLG_MENU_TYPE_ITEM), -1);
}

TEST_F(MenuPeriphery, StageCommandChoiceKeepsTheRowAndThePauseButtonCancels) {
    SlgMenu_DispStart(SLG_MENU_TYPE_STAGE_COMMAND);
    for (int f = 0; f < 10; f++) MenuFrame();
    EXPECT_EQ(SlgMenu_GetWork(13)->step, 2);
    tf.sub = SLG_SMENUCOM_RETRY;
    MenuFrame();
    EXPECT_EQ(SlgMenu_GetSelect(13), SLG_SMENUCOM_RETRY);
    EXPECT_EQ(tf.se.back(), 8);
    SlgMenu_EndLoop(13);
    EXPECT_GT(RunMenu(13), 0);
    const int before = ObjectsInUse();

    SlgMenu_DispStart(SLG_MENU_TYPE_STAGE_COMMAND);
    for (int f = 0; f < 10; f++) MenuFrame();
    // The help line follows the row the menu opened on (the last choice).
    EXPECT_EQ(SlgMenu_GetWork(13)->menu_work->cursor_y, 2);
    MenuFrame({2});   // the pause button
    EXPECT_EQ(SlgMenu_GetSelect(13), SLG_SMENUCOM_CANCEL);
    EXPECT_EQ(tf.se.back(), 14);
    EXPECT_EQ(SlgMenu_GetWork(13)->previous_cursor, 0);
    SlgMenu_EndLoop(13);
    EXPECT_GT(RunMenu(13), 0);
    EXPECT_EQ(ObjectsInUse(), before);   // the picture freed after its fade
}

}  // namespace
