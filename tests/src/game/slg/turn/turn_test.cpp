// A unit's turn: computer turns from scripted AI lists (one action, three,
// none or too many, a move or attack the field refuses, the wait before the
// last action), player turns from the pad (move then undo, move and attack,
// the attack confirmation cancelled, wait, cancel after a committed move),
// browsing the turn order, the stage command menu's suspend, retry and
// cancel, and the step numbers other modules read.
#include <gtest/gtest.h>

#include <map>

#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

constexpr int DECIDE = 0, CANCEL = 1, STAGE_COMMAND = 16;
using Turn = TurnField;

// An AI list of the given actions, with a move cell and an attack target.
std::function<int(SLG_AI_RESULT_WORK*)> List(Ints actions, SLGGRID_POS move = P(2, 4),
                                              SLGGRID_POS target = P(2, 2)) {
    return [=](SLG_AI_RESULT_WORK* w) {
        for (size_t i = 0; i < actions.size() && i < 4; i++) w->action[i] = actions[i];
        w->action_num = static_cast<int>(actions.size());
        w->move_gpos = move;
        w->attack_gpos = target;
        w->attack_dir = -1;
        return 1;
    };
}

TEST_F(Turn, ComputerListsAreCarriedOutAndEveryTurnIsBookedOnce) {
    struct Case {
        const char* name;
        Ints actions;
        Ints moves, attacks;
        u_int status;
    } cases[] = {
        {"one wait", {SLG_AI_ACTION_WAIT}, {}, {}, 0x20100},
        {"move, attack, wait", {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK, SLG_AI_ACTION_WAIT},
         {Cell(P(2, 4))}, {0}, 0x20103},
        {"move then attack", {SLG_AI_ACTION_MOVE, SLG_AI_ACTION_ATTACK}, {Cell(P(2, 4))}, {0}, 0x20003},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tf.ai = List(c.actions);
        tf.moves.clear();
        tf.attacks.clear();
        tf.booked.clear();
        const SLGGRID_POS home = P(2, 5);
        SlgUnit_SetPos(enemy, &home);
        EXPECT_GT(RunTurn(enemy), 0);
        EXPECT_EQ(tf.booked, Ints{enemy});
        Ints moves, attacks;
        for (auto [u, cell] : tf.moves) moves.push_back(cell);
        for (auto [u, t] : tf.attacks) attacks.push_back(t);
        EXPECT_EQ(moves, c.moves);
        EXPECT_EQ(attacks, c.attacks);
        EXPECT_EQ(SlgPTurn_GetWork()->status, c.status);
        EXPECT_EQ(SlgTask_GetFunc(SlgPTurn_GetWork()->main_task), nullptr);
    }
}

TEST_F(Turn, OnlyTheLastActionCarriesTheEndOfTheTurn) {
    // Each action but the last ends its own main task without booking.
    tf.ai = List({SLG_AI_ACTION_MOVE, SLG_AI_ACTION_WAIT, SLG_AI_ACTION_WAIT});
    std::vector<int> true_end_at_action;
    for (int f = 0; f < 300; f++) {
        const SLG_P_TURN_WORK* w = SlgPTurn_GetWork();
        const int step = w->e_turn_step;
        const bool end = w->is_true_end;
        if (Frame(enemy)) break;
        if (end && (true_end_at_action.empty() || true_end_at_action.back() != step))
            true_end_at_action.push_back(step);
        if (!tf.booked.empty()) {
            EXPECT_EQ(SlgPTurn_GetWork()->e_turn_step, 2);
        }
    }
    EXPECT_EQ(true_end_at_action, Ints{2});
    EXPECT_EQ(tf.booked, Ints{enemy});
}

TEST_F(Turn, ComputerListsTheTurnCannotCarryOutEndInOneWait) {
    struct Case {
        const char* name;
        std::function<int(SLG_AI_RESULT_WORK*)> ai;
        std::set<long> bad_cells;
        std::set<int> no_attack;
    } cases[] = {
        {"no action", [](SLG_AI_RESULT_WORK* w) { w->action_num = 0; return 1; }, {}, {}},
        {"five actions",
         [](SLG_AI_RESULT_WORK* w) {
             for (int& a : w->action) a = SLG_AI_ACTION_MOVE;
             w->action_num = 5;
             return 1;
         },
         {},
         {}},
        {"a move cell the field refuses", List({SLG_AI_ACTION_MOVE}), {2 * 256 + 4}, {}},
        {"an attack target the field refuses", List({SLG_AI_ACTION_ATTACK}), {}, {0}},
        {"an attack on an empty cell", List({SLG_AI_ACTION_ATTACK}, P(2, 4), P(6, 6)), {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tf.ai = c.ai;
        tf.bad_cells = c.bad_cells;
        tf.no_attack = c.no_attack;
        tf.booked.clear();
        tf.moves.clear();
        tf.attacks.clear();
        EXPECT_GT(RunTurn(enemy), 0);
        EXPECT_EQ(tf.booked, Ints{enemy});
        EXPECT_TRUE(tf.moves.empty());
        EXPECT_TRUE(tf.attacks.empty());
        EXPECT_TRUE(SlgPTurn_CheckUnitAction(0x100));
    }
}

TEST_F(Turn, TheAIIsAskedEveryFrameUntilItAnswers) {
    int frames = 0;
    tf.ai = [&](SLG_AI_RESULT_WORK* w) { return ++frames < 4 ? 0 : List({SLG_AI_ACTION_WAIT})(w); };
    EXPECT_GT(RunTurn(enemy), 0);
    EXPECT_EQ(tf.ai_calls, 4);
    EXPECT_EQ(tf.se.front(), 132);   // a computer turn's start
}

TEST_F(Turn, AWaitedComputerConfirmationFollowsTheAISpeed) {
    // The attack's confirmation waits 3.5 s scaled by the speed and
    // truncated: 3 s at speed 2, 1 s at speed 3; at speed 1 it waits for the
    // decide button under the button-press sign.
    std::map<int, int> frames;
    for (int speed : {2, 3}) {
        tf.ai_speed = speed;
        tf.ai = List({SLG_AI_ACTION_ATTACK});
        frames[speed] = RunTurn(enemy);
    }
    // Plus the facing's 1 s wait at speed 2 (none at speed 3).
    EXPECT_EQ(frames[2] - frames[3], 60 + 29);
    EXPECT_EQ(tf.booked, (Ints{enemy, enemy}));

    tf.ai_speed = 1;
    EXPECT_EQ(RunTurn(enemy, 400), -1);
    EXPECT_EQ(SlgPTurn_GetStep(), 5);
    EXPECT_EQ(SlgMenu_GetWork(10)->loop, 1);   // the sign was opened
    Frame(enemy, {DECIDE});
    EXPECT_GT(RunTurn(enemy), 0);
    EXPECT_EQ(tf.attacks.size(), 3u);
}

TEST_F(Turn, PlayerMovesUndoesTheMoveAndMovesAgain) {
    EXPECT_GT(RunUntilStep(player, 17), 0);   // the command menu opens at once
    EXPECT_EQ(tf.se.front(), 133);
    EXPECT_EQ(SlgPTurn_GetActiveUnit(), player);
    EXPECT_EQ(SlgMenu_GetWork(0)->unit_index, player);

    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_MOVE, 4), 0);
    const SLGGRID_POS to = P(3, 2);
    SlgCursor_SetPos(&to);
    Frame(player, {DECIDE});
    EXPECT_EQ(SlgPTurn_GetStep(), 9);
    EXPECT_GT(RunUntilStep(player, 17), 0);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(0x1));
    SLGGRID_POS at;
    SlgUnit_GetPos(player, &at);
    EXPECT_EQ(Cell(at), Cell(to));

    // Cancel in the command menu puts the unit back and reopens the menu.
    tf.sub = SLG_MENUCOM_CANCEL;
    for (int f = 0; f < 20 && SlgPTurn_CheckUnitAction(0x1); f++) Frame(player);
    EXPECT_EQ(RunUntilStep(player, 17), 1);
    EXPECT_FALSE(SlgPTurn_CheckUnitAction(0x1));
    SlgUnit_GetPos(player, &at);
    EXPECT_EQ(Cell(at), Cell(P(2, 2)));
    EXPECT_EQ(tf.move_area[player], 1);

    // A refused cell keeps the choice open with the refusal sound.
    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_MOVE, 4), 0);
    tf.bad_cells = {Cell(P(5, 5))};
    const SLGGRID_POS bad = P(5, 5);
    SlgCursor_SetPos(&bad);
    tf.se.clear();
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.se, Ints{15});
    EXPECT_EQ(SlgPTurn_GetStep(), 4);
    Frame(player, {CANCEL});   // back to the command menu
    EXPECT_EQ(RunUntilStep(player, 17), 1);
    EXPECT_TRUE(tf.booked.empty());
}

TEST_F(Turn, ATutorialEventRunsBeforeTheMoveTargetIsChosen) {
    tf.first_move_event = 1;
    tf.event_frames = 3;
    EXPECT_GT(RunUntilStep(player, 17), 0);
    tf.sub = SLG_MENUCOM_MOVE;
    EXPECT_GT(RunUntilStep(player, 4), 0);
    EXPECT_EQ(tf.tutorial_main, 3);   // once a frame while the event runs
    EXPECT_EQ(tf.tutorial_end, 1);
}

TEST_F(Turn, PlayerAttacksAfterCancellingTheConfirmationOnce) {
    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_ATTACK, 5), 0);
    // An empty cell is refused.
    const SLGGRID_POS empty = P(4, 4);
    SlgCursor_SetPos(&empty);
    tf.se.clear();
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.se, Ints{15});
    const SLGGRID_POS target = P(2, 5);
    SlgCursor_SetPos(&target);
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.se.back(), 135);   // the confirmation opened
    for (int f = 0; f < 8; f++) Frame(player);           // its 0.2 s wait
    Frame(player, {CANCEL});
    EXPECT_EQ(SlgPTurn_GetStep(), 5);
    Frame(player, {DECIDE});
    for (int f = 0; f < 8; f++) Frame(player);
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.attacks, (std::vector<std::pair<int, int>>{{player, enemy}}));
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_EQ(tf.booked, Ints{player});
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(0x2));
}

TEST_F(Turn, PlayerWaitEndsTheTurn) {
    tf.sub = SLG_MENUCOM_WAIT;
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_EQ(tf.booked, Ints{player});
    EXPECT_EQ(SlgPTurn_GetWork()->status, 0x20100u);
}

TEST_F(Turn, StageCommandSuspendAndRetry) {
    // The stage command menu answers through its window; suspend asks the
    // card layer, retry asks for confirmation.
    struct Case {
        int choice;
        int answer;   // suspend answer of the card layer, or 1/-1 for the retry window
        bool ends;
    } cases[] = {{2, 2, true}, {2, 1, false}, {3, DECIDE, true}, {3, CANCEL, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice * 10 + c.answer);
        StepInit();
        SlgMenu_Quit();   // the menus of the previous case, killed mid-way
        SlgMenu_Init();
        SlgPTurn_Init();
        tf.booked.clear();
        tf.breaks = tf.retries = 0;
        tf.suspend_answer = c.choice == 2 ? c.answer : 0;
        EXPECT_GT(RunUntilStep(player, 17), 0);
        tf.sub = SLG_MENUCOM_CANCEL;   // the key cancels the command menu, then the stage menu opens
        Frame(player, {STAGE_COMMAND});
        EXPECT_GT(RunUntilStep(player, 19), 0);
        tf.sub = c.choice;
        int ended = 0;
        for (int f = 0; f < 60 && !ended; f++) ended = Frame(player, c.choice == 3 && f > 40 ? std::set<int>{c.answer} : std::set<int>{});
        EXPECT_EQ(ended != 0, c.ends);
        if (c.choice == 2) {
            EXPECT_EQ(tf.breaks, c.ends ? 1 : 0);
            if (c.ends) {
                EXPECT_EQ(tf.title_selection, 3);
            }
        } else {
            EXPECT_EQ(tf.retries, c.ends ? 1 : 0);
        }
        if (!c.ends) {
            EXPECT_EQ(SlgPTurn_GetStep(), 19);   // back at the stage command menu
        }
        EXPECT_TRUE(tf.booked.empty());
        SlgTask_KillTask(SlgPTurn_GetWork()->main_task);
    }
}

TEST_F(Turn, StepsReadByOtherModules) {
    EXPECT_EQ(SlgPTurn_GetStep(), 0);   // no main task
    EXPECT_GT(RunUntilStep(player, 17), 0);
    tf.status[player] = 0x80000000;
    tf.sub = SLG_MENUCOM_WAIT;
    EXPECT_GT(RunUntilStep(player, -1, 10), 0);   // the acting unit defeated
}

TEST_F(Turn, ShoulderButtonsBrowseTheTurnOrder) {
    constexpr int NEXT = 13, PREV = 14;
    const int ally = AddUnit(SLGUNIT_TYPE_ALLY, P(5, 5));
    const int object = AddUnit(SLGUNIT_TYPE_SPOBJ, P(6, 6));
    struct Case {
        const char* name;
        Ints order;
        int turn_cursor, under_cursor, key;
        int want_cursor, want_unit, moved;
    } cases[] = {
        {"forward to the next unit", {player, enemy, ally}, 0, player, NEXT, 1, enemy, 1},
        {"forward over a special object", {player, object, ally}, 0, player, NEXT, 2, ally, 1},
        {"forward at the end stays", {player, enemy, ally}, 2, ally, NEXT, 2, ally, 0},
        {"back to the acting unit first in the order", {player, enemy, ally}, 1, enemy, PREV, 0, player, 1},
        {"back at the first position stays", {player, enemy, ally}, 0, player, PREV, 0, player, 0},
        {"back to the acting unit elsewhere in the order", {enemy, player, ally}, 0, enemy, PREV, -1, player, 1},
    };
    SLG_P_TURN_WORK* w = SlgPTurn_GetWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tf.turn_order = c.order;
        w->action_unit_index = static_cast<short>(player);
        w->turn_cursor = static_cast<short>(c.turn_cursor);
        SlgCursor_SetUnitPos(c.under_cursor);
        tf.repeat = {c.key};
        tf.se.clear();
        EXPECT_EQ(SlgPTurn_UnitSelectPad(w), c.moved);
        EXPECT_EQ(w->turn_cursor, c.want_cursor);
        EXPECT_EQ(SlgUnit_GetUnitIndex(SlgCursor_GetPos()), c.want_unit);
        EXPECT_EQ(tf.se, c.moved ? Ints{148} : Ints{});
    }
    tf.repeat.clear();
}

TEST_F(Turn, LeavingTheStageCommandMenuSelectsTheActingUnitAgain) {
    tf.scripted_menus = {13};
    EXPECT_GT(RunUntilStep(player, 17), 0);
    tf.sub = SLG_MENUCOM_CANCEL;
    Frame(player, {STAGE_COMMAND});
    EXPECT_GT(RunUntilStep(player, 19), 0);
    EXPECT_FALSE(SlgPTurn_CheckUnitAction(0x20000));   // the turn starts over
    tf.select[13] = -1;
    EXPECT_GT(RunUntilStep(player, 17), 0);             // without a key press
    EXPECT_EQ(SlgPTurn_GetActiveUnit(), player);
}

TEST_F(Turn, CancelAfterACommittedMoveReturnsToUnitSelection) {
    EXPECT_GT(ChooseCommand(player, SLG_MENUCOM_MOVE, 4), 0);
    const SLGGRID_POS to = P(3, 2);
    SlgCursor_SetPos(&to);
    Frame(player, {DECIDE});
    EXPECT_GT(RunUntilStep(player, 17), 0);
    SlgPTurn_GetWork()->status |= 0x10000;   // a change or ride followed the move
    tf.sub = SLG_MENUCOM_CANCEL;
    EXPECT_GT(RunUntilStep(player, 1, 10), 0);
    SLGGRID_POS at;
    SlgUnit_GetPos(player, &at);
    EXPECT_EQ(Cell(at), Cell(to));   // the move stays
    EXPECT_EQ(SlgPTurn_GetActiveUnit(), -1);
}

}  // namespace
