// The magic commands of a unit's turn: a rune cast with or without chant
// turns, a use cell the field refuses, paying with rune uses or items, and
// the chanting unit's later turns (continue or abandon, from the pad and
// from the AI's answer).
#include <gtest/gtest.h>

#include "src/game/slg/slg_p_turn.h"
#include "tests/src/game/slg/turn/turn_fakes.h"

namespace {

constexpr int DECIDE = 0, CANCEL = 1;
constexpr int MAGIC = 5, RUNE = 3;

class RuneTurn : public TurnField {
protected:
    void SetUp() override {
        TurnField::SetUp();
        tf.scripted_selects = true;
        tf.closed_menus = {SLG_MENU_TYPE_RUNE, SLG_MENU_TYPE_ITEM, 8};
        tf.item_use = static_cast<SLG_ITEM_USE_DATA*>(zuCalloc(1, sizeof(SLG_ITEM_USE_DATA)));
        tf.item_use->magic_id = 9;
    }
    void TearDown() override {
        zuFree(tf.item_use);
        tf.item_use = nullptr;
        TurnField::TearDown();
    }
    // Chooses `command` (the list's rows for runes and items are enabled by
    // what the unit carries, so the choice is scripted) and runs until its
    // menu asks for the choice.
    void OpenMenu(int command, const int* asks) {
        Choose(command);
        const int before = *asks;
        for (int f = 0; f < 20 && *asks == before; f++) Frame(player);
        ASSERT_GT(*asks, before);
    }
    void Choose(int command) {
        tf.scripted_menus.insert(0);
        tf.select[0] = command;
    }
    // The rune menu answers with the magic; the next frame reaches the use
    // cell (or the chant cell) with `keys` pressed.
    void PickRune(std::set<int> keys = {}) {
        OpenMenu(SLG_MENUCOM_RUNE, &tf.magic_asks);
        tf.magic = MAGIC;
        tf.rune = RUNE;
        Frame(player);
        tf.magic = 0;
        Frame(player, std::move(keys));
    }
    // Confirms the effect area once its 0.2 s wait has passed.
    void Confirm() {
        for (int f = 0; f < 8; f++) Frame(player);
        Frame(player, {DECIDE});
    }
    // A computer or player turn of a chanting unit (wait type 1 or 3).
    void ChantTurn(int unit, int wait_type) {
        tf.entry = SLG_TURN_PRIM{};
        tf.entry.unit_index = static_cast<short>(unit);
        tf.entry.wait_type = static_cast<s8>(wait_type);
        tf.entry.magic_id = MAGIC;
        SlgUnit_GetUnitWork(unit)->chant_rune_id = RUNE;
    }
};

TEST_F(RuneTurn, WithoutChantTurnsTheUseCellIsReadInTheSameFrame) {
    PickRune({DECIDE});
    EXPECT_EQ(tf.usable_checks, 1);
    EXPECT_FALSE(SlgPTurn_GetWork()->is_chant);
    EXPECT_EQ(tf.se.back(), 135);
    Confirm();
    const SLGGRID_POS cell = *SlgCursor_GetPos();
    ASSERT_EQ(tf.casts.size(), 1u);
    EXPECT_EQ(tf.casts[0], (Ints{RUNE, MAGIC, player, tf.casts[0][3], -1}));
    EXPECT_EQ(Cell(cell), Cell(P(2, 2)));   // the cursor is back on the caster
    EXPECT_EQ(tf.paid_runes, (std::vector<std::pair<int, int>>{{player, RUNE}}));
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_EQ(tf.booked, Ints{player});
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_RUNE));
}

TEST_F(RuneTurn, WithChantTurnsTheChantCellComesFirstAndTheTurnEndsChanting) {
    tf.chant_turns = 2;
    PickRune({DECIDE});   // read by nothing yet: the chant cell waits for the next frame
    EXPECT_EQ(tf.usable_checks, 0);
    EXPECT_TRUE(SlgPTurn_GetWork()->is_chant);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_CHANTING));
    Frame(player, {DECIDE});   // the chant cell
    Confirm();                 // the chant's start
    EXPECT_EQ(tf.chant_starts, Ints{player});
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_CHANT_START));
    EXPECT_TRUE(tf.casts.empty());
}

TEST_F(RuneTurn, AUseCellTheFieldRefusesSoundsAndStays) {
    tf.usable = false;
    PickRune({DECIDE});
    EXPECT_EQ(tf.usable_checks, 1);
    EXPECT_EQ(tf.se.back(), 15);
    Frame(player, {DECIDE});
    EXPECT_EQ(tf.usable_checks, 2);
    EXPECT_EQ(SlgPTurn_GetStep(), 6);
    EXPECT_TRUE(tf.casts.empty());
    // Cancel goes back to the rune menu.
    const int asks = tf.magic_asks;
    Frame(player, {CANCEL});
    Frame(player);
    EXPECT_GT(tf.magic_asks, asks);
}

TEST_F(RuneTurn, ItemsArePaidFromTheirSlotUnlessTheyAreKept) {
    struct Case {
        bool kept;
        Ints slots;
    } cases[] = {{false, {2}}, {true, {}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kept);
        tf.kept_items = c.kept ? std::set<int>{40} : std::set<int>{};
        tf.item_slots_used.clear();
        tf.casts.clear();
        tf.booked.clear();
        SlgPTurn_Init();
        Choose(SLG_MENUCOM_ITEM);
        tf.item = 40;
        tf.item_pos = 2;
        for (int f = 0; f < 20 && SlgPTurn_GetStep() != 6; f++) Frame(player);
        tf.item = 0;
        Frame(player, {DECIDE});
        Confirm();
        ASSERT_EQ(tf.casts.size(), 1u);
        EXPECT_EQ(tf.casts[0][0], 58);
        EXPECT_EQ(tf.casts[0][1], 9);
        EXPECT_EQ(tf.item_slots_used, c.slots);
        EXPECT_TRUE(tf.paid_runes.empty());
        EXPECT_GT(RunTurn(player), 0);
        EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_ITEM));
    }
}

TEST_F(RuneTurn, ARuneCastAfterAnItemWasPutBackIsPaidWithItsUses) {
    Choose(SLG_MENUCOM_ITEM);
    tf.item = 40;
    for (int f = 0; f < 20 && SlgPTurn_GetStep() != 6; f++) Frame(player);
    tf.item = -1;
    Frame(player, {CANCEL});   // back to the item menu, which is cancelled
    for (int f = 0; f < 10; f++) Frame(player);
    tf.item = 0;
    PickRune({DECIDE});
    Confirm();
    ASSERT_EQ(tf.casts.size(), 1u);
    EXPECT_EQ(tf.casts[0][0], RUNE);
    EXPECT_EQ(tf.paid_runes, (std::vector<std::pair<int, int>>{{player, RUNE}}));
    EXPECT_TRUE(tf.item_slots_used.empty());
}

TEST_F(RuneTurn, TheItemCharactersItemsComeFromTheSackAgainAfterACancel) {
    tf.chara[player] = 34;
    Choose(SLG_MENUCOM_ATTACK);
    tf.item = 40;
    for (int f = 0; f < 20 && SlgPTurn_GetStep() != 6; f++) Frame(player);
    ASSERT_EQ(SlgPTurn_GetStep(), 6);
    EXPECT_EQ(SlgPTurn_GetWork()->rune_id, 57);
    tf.item = 0;
    Frame(player, {CANCEL});   // back to the item menu, still the sack's
    EXPECT_TRUE(SlgPTurn_GetWork()->is_item_sack);
    tf.item = 41;
    for (int f = 0; f < 20 && SlgPTurn_GetStep() != 6; f++) Frame(player);
    tf.item = 0;
    Frame(player, {DECIDE});
    Choose(SLG_MENUCOM_ATTACK);   // the command list's choice, read when paying
    Confirm();
    ASSERT_EQ(tf.casts.size(), 1u);
    EXPECT_EQ(tf.casts[0][0], 57);
    EXPECT_EQ(tf.sack_items_used, Ints{41});
    EXPECT_TRUE(tf.item_slots_used.empty());
    EXPECT_GT(RunTurn(player), 0);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_SUPPORT));
}

TEST_F(RuneTurn, AComputerMagicTheTurnCannotCarryOutEndsInAWait) {
    struct Case {
        const char* name;
        int action, magic, item;
        bool usable;
    } cases[] = {
        {"a rune without magic", SLG_AI_ACTION_RUNE, 0, 0, true},
        {"an item without id", SLG_AI_ACTION_ITEM, 0, 0, true},
        {"a rune the field refuses", SLG_AI_ACTION_RUNE, MAGIC, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SlgPTurn_Init();
        tf.ai = [&](SLG_AI_RESULT_WORK* w) {
            w->action[0] = c.action;
            w->action_num = 1;
            w->magic_id = c.magic;
            w->sphere_id = RUNE;
            w->item_id = c.item;
            w->attack_gpos = P(2, 3);
            return 1;
        };
        tf.usable = c.usable;
        tf.booked.clear();
        EXPECT_GT(RunTurn(enemy), 0);
        EXPECT_EQ(tf.booked, Ints{enemy});
        EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_WAIT));
        EXPECT_TRUE(tf.casts.empty());
    }
}

TEST_F(RuneTurn, TheChantsReleaseCastsOrIsAbandonedAndTheTurnEnds) {
    // The computer answers 6 (cast) or 7 (abandon); any other answer
    // abandons too. The player cancels the use cell to abandon.
    struct Case {
        const char* name;
        bool ai;
        int code;
        bool cast;
    } cases[] = {
        {"computer casts", true, SLG_AI_ACTION_CHANT_CONTINUE, true},
        {"computer abandons", true, SLG_AI_ACTION_CHANT_CANCEL, false},
        {"computer answers a wait", true, SLG_AI_ACTION_WAIT, false},
        {"player cancels", false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int u = c.ai ? enemy : player;
        ChantTurn(u, 3);
        tf.ai = [&](SLG_AI_RESULT_WORK* w) {
            w->action[0] = c.code;
            w->action_num = 1;
            w->attack_gpos = P(2, 3);
            return 1;
        };
        tf.casts.clear();
        tf.booked.clear();
        tf.chant_stops.clear();
        tf.chant_cancels.clear();
        int frames = -1;
        // A player cancels the use cell, then confirms the facing at the turn's end.
        for (int f = 1; f <= 300 && frames < 0; f++) {
            std::set<int> keys;
            if (!c.ai && f == 3) keys = {CANCEL};
            if (!c.ai && f > 10) keys = {DECIDE};
            if (Frame(u, keys)) frames = f;
        }
        EXPECT_GT(frames, 0);
        EXPECT_EQ(tf.booked, Ints{u});
        EXPECT_EQ(tf.casts.size(), c.cast ? 1u : 0u);
        EXPECT_EQ(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_CHANT_CANCEL), c.cast ? 0 : 1);
        EXPECT_EQ(tf.chant_stops, c.cast ? Ints{} : Ints{u});
        EXPECT_EQ(tf.chant_cancels, c.cast ? Ints{} : Ints{u});
        if (c.cast) {
            EXPECT_EQ(tf.casts[0][3], Cell(P(2, 3)));
        }
    }
}

TEST_F(RuneTurn, APlayerAbandoningAnIntermediateChantTurnGetsTheCommandList) {
    ChantTurn(player, 1);
    Frame(player);
    Frame(player);
    Frame(player, {CANCEL});
    EXPECT_EQ(tf.chant_cancels, Ints{player});
    EXPECT_FALSE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_CHANTING));
    Frame(player);
    EXPECT_EQ(SlgPTurn_GetStep(), 17);   // the command list
}

TEST_F(RuneTurn, AComputerAbandoningAnIntermediateChantTurnPlansAgain) {
    ChantTurn(enemy, 1);
    tf.ai = [](SLG_AI_RESULT_WORK* w) {
        w->action[0] = SLG_AI_ACTION_WAIT;   // no chant answer: abandons
        w->action_num = 1;
        return 1;
    };
    EXPECT_GT(RunTurn(enemy), 0);
    EXPECT_EQ(tf.chant_cancels, Ints{enemy});
    EXPECT_EQ(tf.ai_calls, 2);
    EXPECT_TRUE(SlgPTurn_CheckUnitAction(SLG_PTURN_ACT_WAIT));
}

}  // namespace
