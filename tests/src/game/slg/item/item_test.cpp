// Items: the sorted item sack with its stack limits, unknown items, removal,
// a full pool and broken links from a save; record lookups and lists; the
// equipment-status vocabulary and per-character sums; fixed sets.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "tests/support/slg_tables.h"

namespace {

using Stacks = std::vector<std::pair<int, int>>;   // (id, count) in list order

// Objects are named by their index in the saved pool, the same number that the next and back links
// hold. Object 0 is the list's head and holds no stack.
SlgItemObject* Obj(int i) { return &SlgSavedataGetItemObject()->obj[i]; }
int Idx(const SlgItemObject* o) { return static_cast<int>(o - Obj(0)); }

// The stacks as the menus walk them (top, then next up to the end marker),
// checking that every back link matches.
Stacks List() {
    Stacks out;
    // The last stack's next link leads to an object that is already reserved for the next stack
    // and holds none yet. That object is the end marker where the walk stops.
    const SlgItemSackData* sack = SlgSavedataGetItemSack();
    const SlgItemObject* end = Obj(Obj(sack->end_idx)->next_idx);
    // The first stack links back to the head, index 0, and so does an empty sack's end index.
    // Starting from 0 therefore lets the same checks cover an empty list.
    int prev = 0;
    for (SlgItemObject* o = SlgItem_GetItemSackInfoTop(); o && o != end && out.size() < 600;
         o = SlgItem_GetItemSackInfoNext(o)) {
        EXPECT_EQ(o->before_idx, prev) << "back link of stack " << out.size();
        prev = Idx(o);
        out.emplace_back(o->id, o->num);
    }
    EXPECT_EQ(sack->end_idx, prev);
    EXPECT_EQ(static_cast<int>(out.size()), SlgItem_GetItemStackNum());
    return out;
}

// Builds on the shared tables: the base SetUp fills them, a test may then change records, and
// Build passes the changes on. An edit without a later Build is not seen by the code under test.
class Item : public SlgTables {
protected:
    void SetUp() override {
        SlgTables::SetUp();
        items[4].sort_id = 10;   // sorts with item 1
        Build();
    }
};

TEST_F(Item, SackKeepsStacksSortedWithinTheirLimits) {
    constexpr int U7 = SLG_ITEM_UNKNOWN + 7;
    struct Row {
        char op;
        int id, num, ret;
        Stacks after;
    };
    const Stacks base = {{1, 2}, {4, 1}, {2, 1}, {3, 1}};
    const Stacks top = {{1, 99}, {4, 1}, {2, 1}, {3, 1}};
    // Each row works on the sack the rows before it left, so they can't be reordered or run alone.
    const Row rows[] = {
        {'+', 3, 1, 0, {{3, 1}}},
        {'+', 1, 2, 0, {{1, 2}, {3, 1}}},
        {'+', 2, 1, 0, {{1, 2}, {2, 1}, {3, 1}}},
        {'+', 4, 1, 0, base},   // equal sort keys keep their order of arrival
        {'+', 1, 97, 0, top},
        {'+', 1, 5, 0, top},    // the limit drops the rest
        {'+', 5, 150, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}}},   // a new stack ignores the limit
        {'+', 5, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}}},   // 150 is past it
        {'+', 6, 300, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}}},
        {'+', U7, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}}},
        {'+', U7, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}, {U7, 1}}},
        {'+', 0, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}, {U7, 1}}},
        {'+', 50, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}, {U7, 1}}},
        {'+', SLG_ITEM_UNKNOWN + 50, 1, 0,
         {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}, {U7, 1}}},
        {'-', U7, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {3, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}}},
        {'-', 3, 1, 0, {{1, 99}, {4, 1}, {2, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}}},
        {'-', 2, 5, 0, {{1, 99}, {4, 1}, {5, 150}, {5, 1}, {6, 255}, {U7, 1}}},
        {'-', 5, 20, 0, {{1, 99}, {4, 1}, {5, 130}, {5, 1}, {6, 255}, {U7, 1}}},
        {'-', 9, 1, 1, {{1, 99}, {4, 1}, {5, 130}, {5, 1}, {6, 255}, {U7, 1}}},
        {'-', 0, 1, 1, {{1, 99}, {4, 1}, {5, 130}, {5, 1}, {6, 255}, {U7, 1}}},
    };
    // Adding returns 0 even when nothing is stored, as for ids 0 and 50, so only the list shows a
    // refusal. Removal returns 1 when no stack matches. Taking 5 of a stack of 1 removes it and
    // still returns 0, while taking 20 from 150 leaves 130.
    for (const Row& r : rows) {
        const int ret = r.op == '+' ? SlgItem_AddItemSack(r.id, r.num) : SlgItem_SubItemSack(r.id, r.num);
        EXPECT_EQ(ret, r.ret) << r.op << r.id << " x" << r.num;
        EXPECT_EQ(List(), r.after) << r.op << r.id << " x" << r.num;
    }
    // The second stack of id 5 is not added in: the answer is 130 and not 131.
    EXPECT_EQ(SlgItem_GetItemNum(5), 130) << "the first stack of the id";
    EXPECT_EQ(SlgItem_GetItemNum(0), 0);
    EXPECT_EQ(SlgItem_GetItemNum(3), 0);
    EXPECT_EQ(SlgItem_GetUnknownNum(), 1);
    EXPECT_EQ(SlgItem_CheckUnknownMax(), 0);
}

TEST_F(Item, AnUnknownStackSortsByItsItemsKey) {
    constexpr int U7 = SLG_ITEM_UNKNOWN + 7;
    SlgItem_AddItemSack(U7, 1);
    SlgItem_AddItemSack(50, 1);   // an unused record: refused
    SlgItem_AddItemSack(3, 1);
    SlgItem_AddItemSack(9, 1);
    // The unknown form of item 7 lands between 3 and 9, although it was added first and its own id
    // is the largest of the three.
    EXPECT_EQ(List(), (Stacks{{3, 1}, {U7, 1}, {9, 1}}));
}

TEST_F(Item, RemovingTheLastStackKeepsTheEndMarkerAndPositionsCount) {
    SlgItem_AddItemSack(1, 1);
    SlgItem_AddItemSack(2, 1);
    SlgItem_AddItemSack(3, 1);
    SlgItemSackData* sack = SlgSavedataGetItemSack();
    // Three adds to an empty sack are expected to use objects 1, 2 and 3 in turn. The -1 makes the
    // ASSERT stop the test if that ever changes, since the checks below name objects by number.
    const int second = sack->end_idx == 3 ? 2 : -1;
    const int marker = Obj(sack->end_idx)->next_idx;
    ASSERT_EQ(second, 2);
    EXPECT_EQ(SlgItem_SubItemSack(3, 1), 0);
    // Removing object 3 moves the end back to object 2, which takes over the link to the old
    // marker. Object 3 becomes free, but the marker stays in place.
    EXPECT_EQ(sack->end_idx, second);
    EXPECT_EQ(Obj(sack->end_idx)->next_idx, marker);
    EXPECT_EQ(Obj(3)->id, 0) << "the removed object is free again";

    // A negative position counts as the first one, while a position past the last stack gives
    // null.
    EXPECT_EQ(SlgItem_GetItemSackInfo(-3), Obj(1));
    EXPECT_EQ(SlgItem_GetItemSackInfo(1), Obj(2));
    EXPECT_EQ(SlgItem_GetItemSackInfo(2), nullptr);
    // Item 5 goes into the old marker, not into the free object 3. Object 3 then becomes the
    // marker, so the list order no longer follows the pool order.
    SlgItem_AddItemSack(5, 1);
    EXPECT_EQ(Idx(SlgItem_GetItemSackInfo(2)), marker) << "the next stack is written at the end marker";
    EXPECT_EQ(Obj(sack->end_idx)->next_idx, 3) << "the lowest free object is the new end marker";
}

TEST_F(Item, AFullPoolRefusesANewStack) {
    constexpr int U1 = SLG_ITEM_UNKNOWN + 1;
    // Unknown items don't stack, so one id is enough to use up a pool object with each call.
    for (int i = 0; i < 575; i++) SlgItem_AddItemSack(U1, 1);
    EXPECT_EQ(SlgItem_GetItemStackNum(), 575);
    SlgItem_AddItemSack(U1, 1);
    SlgItem_AddItemSack(2, 1);
    EXPECT_EQ(SlgItem_GetItemStackNum(), 575);
    EXPECT_EQ(SlgItem_GetItemNum(2), 0);
    EXPECT_EQ(List().size(), 575u);
    EXPECT_EQ(SlgItem_CheckUnknownMax(), 1);
    // A freed object makes room again.
    EXPECT_EQ(SlgItem_SubItemSack(U1, 1), 0);
    SlgItem_AddItemSack(2, 3);
    EXPECT_EQ(SlgItem_GetItemNum(2), 3);
    EXPECT_EQ(List().back(), std::make_pair(2, 3)) << "sorted after the unknown items of sort 10";
}

TEST_F(Item, BrokenLinksFromASaveEndEveryWalk) {
    for (int id : {1, 2, 3}) SlgItem_AddItemSack(id, 1);
    // Second stack linked back to the first: the list never reaches its end.
    Obj(2)->next_idx = 1;
    // Objects 1 and 2 now form a loop, so neither the end marker nor item 9 is ever reached. Each
    // of these walks has to stop by itself and report that nothing was found.
    EXPECT_EQ(SlgItem_GetItemNum(9), 0);
    EXPECT_EQ(SlgItem_GetUnknownNum(), 0);
    EXPECT_EQ(SlgItem_SubItemSack(9, 1), 1);
    SlgItem_AddItemSack(9, 1);
    // Following the loop, a third position still exists, although the walk only meets the same
    // stacks again.
    EXPECT_NE(SlgItem_GetItemSackInfo(2), nullptr);
    // Links and the last index outside the pool.
    Obj(1)->next_idx = 30000;
    // Object 3 still holds its item, but the link that led toward it now points outside the pool,
    // so the search ends before it.
    EXPECT_EQ(SlgItem_GetItemNum(3), 0);
    EXPECT_EQ(SlgItem_GetItemSackInfoNext(Obj(1)), nullptr);
    Obj(0)->next_idx = -7;
    EXPECT_EQ(SlgItem_GetItemSackInfoTop(), nullptr);
    EXPECT_EQ(SlgItem_GetItemSackInfo(1), nullptr);
    // New stacks are appended through the end index, so a bad one makes the add store nothing.
    SlgSavedataGetItemSack()->end_idx = 900;
    SlgItem_AddItemSack(8, 1);
    EXPECT_EQ(SlgItem_GetItemNum(8), 0);
    EXPECT_EQ(SlgItem_GetItemSackInfoNext(nullptr), nullptr);
}

TEST_F(Item, StartCopyRestoresPoolAndSack) {
    SlgItem_AddItemSack(1, 5);
    SlgItem_SaveStartData();
    SlgItem_AddItemSack(2, 1);
    SlgItem_SubItemSack(1, 5);
    // Both changes made after the save are undone: item 2 disappears, and the stack of 5 that was
    // removed completely returns with its count and links.
    SlgItem_ReturnStartData();
    EXPECT_EQ(List(), (Stacks{{1, 5}}));
    SlgItem_QuitItemSack();
    EXPECT_EQ(SlgItem_GetItemStackNum(), 0);
    EXPECT_EQ(Obj(1)->id, 0);
}

TEST_F(Item, LookupsAndLists) {
    constexpr int U7 = SLG_ITEM_UNKNOWN + 7;
    items[7].pochi = 12;
    items[7].trait_info = 0x30;
    // SetUp has already built the tables, so the two fields changed above need a second Build.
    Build();
    // An unknown item shares the record of its plain id but hides part of it: the name and the
    // price come back as 0, while the stack limit is still given.
    EXPECT_EQ(SlgItem_GetItemPointer(U7), SlgItem_GetItemPointer(7));
    ASSERT_NE(SlgItem_GetItemPointer(7), nullptr);
    EXPECT_EQ(SlgItem_GetItemNameID(U7), 0);
    EXPECT_EQ(SlgItem_GetItemNameID(7), 7);
    EXPECT_EQ(SlgItem_GetItemExplainID(7), 1007);
    // The record's pochi value is in tens: 12 * 10 = 120.
    EXPECT_EQ(SlgItem_GetItemPochi(7), 120);
    EXPECT_EQ(SlgItem_GetItemPochi(U7), 0);
    EXPECT_EQ(SlgItem_GetItemNumMax(U7), 99);
    EXPECT_EQ(SlgItem_GetItemNumMax(0), 0);
    EXPECT_EQ(SlgItem_CheckTraitInfo(7, 0x10), 1);
    EXPECT_EQ(SlgItem_CheckTraitInfo(7, 0x1), 0);
    for (int id : {50, 576, -1, SLG_ITEM_UNKNOWN + 576}) EXPECT_EQ(SlgItem_GetItemPointer(id), nullptr) << id;
    EXPECT_EQ(SlgItem_GetItemNameID(50), 0) << "disabled record";
    ASSERT_NE(SlgItem_GetUseItemPointer(3), nullptr);
    EXPECT_EQ(SlgItem_GetUseItemPointer(3)->magic_id, 103);
    EXPECT_EQ(SlgItem_GetUseItemPointer(11), nullptr);
    EXPECT_EQ(SlgItem_GetEquipItemPointer(3), nullptr);
    ASSERT_NE(SlgItem_GetEquipItemPointer(22), nullptr);
    EXPECT_EQ(SlgItem_GetEquipItemPointer(22)->status[0][0], 33);

    // The two directions are tested with different pairs, 43 to 9 and 53 to 136. Inputs without a
    // partner give 0.
    EXPECT_EQ(SlgItem_SphereToRuneID(43), 9);
    EXPECT_EQ(SlgItem_RuneToSphereID(53), 136);
    EXPECT_EQ(SlgItem_SphereToRuneID(0), 0);
    EXPECT_EQ(SlgItem_RuneToSphereID(0), 0);
    EXPECT_EQ(SlgItem_RuneToSphereID(42), 0);
    EXPECT_EQ(SlgItem_IsHideItem(233), 0);
    SlgItem_SetHideItem(233);
    EXPECT_EQ(gFlagGetValue(168), 1);
    EXPECT_EQ(SlgItem_IsHideItem(233), 1);
    EXPECT_EQ(SlgItem_IsHideItem(7), 0);
    // The S rank ids run from 237 to 266 with both ends included; 236 and 267 are the neighbours
    // just outside.
    for (auto [id, s] : {std::pair{236, 0}, {237, 1}, {266, 1}, {267, 0}}) EXPECT_EQ(SlgItem_IsSRankItem(id), s);
    EXPECT_EQ(SlgItem_ChangeUnknown(U7), U7);
}

TEST_F(Item, TablesShorterThanTheirRecordsAreRefused) {
    // Twelve records are numbered 0 to 11. Item 21 uses record 11, the last one present, and item
    // 22 would need record 12.
    entries[SLG_ITEM_EQUIP_DATA_ID].resize(12 * sizeof(SLG_ITEM_EQUIP_DATA));
    Build();
    EXPECT_NE(SlgItem_GetEquipItemPointer(21), nullptr) << "record 11 fits";
    // Capture has to begin before the first refused look-up, because the reports are part of what
    // is checked below.
    testing::internal::CaptureStderr();
    EXPECT_EQ(SlgItem_GetEquipItemPointer(22), nullptr);
    EXPECT_NE(SlgItem_GetItemPointer(22), nullptr);
    items.clear();
    entries[SLG_ITEM_DATA_ID].resize(100 * sizeof(SLG_ITEM_DATA));
    Build();
    // Records 7 and 8 would fit into a table of 100, yet both are refused: the item table is
    // turned down as a whole, unlike the equipment table above. Two refusals in a row also show
    // that the report is not repeated.
    EXPECT_EQ(SlgItem_GetItemPointer(7), nullptr);
    EXPECT_EQ(SlgItem_GetItemPointer(8), nullptr);
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("53331"), std::string::npos);
    EXPECT_NE(said.find("53192"), std::string::npos);
    EXPECT_EQ(said.find("53192", said.find("53192") + 1), std::string::npos) << "reported once";
}

TEST_F(Item, EquipmentStatusVocabulary) {
    struct Row {
        int id, per, atr, skill_lv;
    };
    // The rows sit at the ends of each range and at ids outside it. Ids 48 to 52 give 1 to 5, 64
    // to 68 give skill levels 1 to 5, and 69 to 73 give -1 to -5.
    const Row rows[] = {{15, 0, 0, 0},  {16, 5, 0, 0},    {28, 200, 0, 0}, {29, 0, 0, 0}, {32, -5, 0, 0},
                        {44, -200, 0, 0}, {47, 0, 0, 0},  {48, 0, 1, 0},   {52, 0, 5, 0}, {53, 0, 0, 0},
                        {63, 0, 0, 0},  {64, 0, 0, 1},    {68, 0, 0, 5},   {69, 0, 0, -1}, {73, 0, 0, -5},
                        {74, 0, 0, 0}};
    for (const Row& r : rows) {
        EXPECT_EQ(SlgItem_EquipItemStatusParamID2Per(r.id), r.per) << r.id;
        EXPECT_EQ(SlgItem_EquipItemStatusParamID2Atr(r.id), r.atr) << r.id;
        EXPECT_EQ(SlgItem_EquipItemStatusParamID2SkillLv(r.id), r.skill_lv) << r.id;
    }
    // Registered statuses 0 to 10 map to 48 + n, so 10 gives 58 and 11 is refused. Skills start at
    // 1 and map to 95 + n, so 35 gives 130.
    EXPECT_EQ(SlgItem_RegistStatus2EquipItemStatusID(0), 48);
    EXPECT_EQ(SlgItem_RegistStatus2EquipItemStatusID(10), 58);
    EXPECT_EQ(SlgItem_RegistStatus2EquipItemStatusID(11), 0);
    EXPECT_EQ(SlgItem_Skill2EquipItemStatusID(1), 96);
    EXPECT_EQ(SlgItem_Skill2EquipItemStatusID(35), 130);
    EXPECT_EQ(SlgItem_Skill2EquipItemStatusID(0), 0);
    EXPECT_EQ(SlgItem_IsEquipItemChangeStatus(32), 0);
    EXPECT_EQ(SlgItem_IsEquipItemChangeStatus(33), 1);
    EXPECT_EQ(SlgItem_EquipItemStatusID2Status(33), 0x1u);
    EXPECT_EQ(SlgItem_EquipItemStatusID2Status(34), 0x4u);
    EXPECT_EQ(SlgItem_EquipItemStatusID2Status(41), 0x200u);
    EXPECT_EQ(SlgItem_EquipItemStatusID2Status(42), 0u);

    EXPECT_EQ(SlgItem_CheckEquipItemStatus(22, 48), 1);
    EXPECT_EQ(SlgItem_CheckEquipItemStatus(0, 0), 0);
    EXPECT_EQ(SlgItem_GetEquipItemStatus(22, 1), 48);
    EXPECT_EQ(SlgItem_GetEquipItemStatus(22, 3), 0);
    EXPECT_EQ(SlgItem_GetEquipItemStatusParam(22, 48), 19);
    // An item without the asked status answers 0, the same value as for no effect.
    EXPECT_EQ(SlgItem_GetEquipItemStatusParam(21, 48), 0);
}

TEST_F(Item, PerCharacterSumsOverTheTenSlots) {
    SlgChara_SetPreData(3);
    ASSERT_EQ(SlgChara_SetEquipItem(3, 2, 22), 22);
    ASSERT_EQ(SlgChara_SetEquipItem(3, 4, 22), 22);
    ASSERT_EQ(SlgChara_SetEquipItem(3, 5, 23), 23);
    // A second character wears item 22 as well. The sums for character 3 must leave this copy out,
    // while the count over all characters includes it: 2 + 1 = 3.
    SlgChara_SetEquipItem(4, 2, 22);
    EXPECT_EQ(SlgItem_GetEquipItemTotalParamPer(3, 48), 40);
    EXPECT_EQ(SlgItem_GetEquipItemStatusSkillLv(3, 3), 2);
    EXPECT_EQ(SlgItem_GetEquipItemStatusSkillLv(3, 4), 0);
    EXPECT_EQ(SlgItem_IsEquipItemStatus(3, 33), 1);
    EXPECT_EQ(SlgItem_IsEquipItemStatus(3, 34), 0);
    EXPECT_EQ(SlgItem_GetEquipItemNum(22), 3) << "over every character";
    EXPECT_EQ(SlgItem_GetEquipItemTotalParamPer(0x10010005, 48), 0) << "a monster without a record";
}

TEST_F(Item, FixedSetsAreWornAndTakenOffAgain) {
    // The unit work is set up after the grid and torn down before it.
    SlgGrid_Init();
    SlgUnit_Init();
    SlgChara_SetPreData(3);
    ASSERT_EQ(SlgChara_SetEquipItem(3, 3, 21), 21);
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, 0);
    ASSERT_NE(w, nullptr);
    // The set functions take a unit index, and this field leads from the unit to character 3,
    // whose slots they change.
    w->chara[0].chara_id = 3;
    SlgItem_SetSpecifyItem(w->unit_index, 2);
    EXPECT_EQ(SlgChara_GetEquipItem(3, 3), 21) << "only sets 0 and 1";
    SlgItem_SetSpecifyItem(w->unit_index, 1);
    for (int slot = 2; slot < 10; slot++) EXPECT_EQ(SlgChara_GetEquipItem(3, slot), 26) << slot;
    EXPECT_EQ(SlgSavedataGetItemObject()->backup_item[1].chara_id, 3);
    // Taking the set off must restore what each slot held before: item 21 in slot 3, and nothing
    // in slot 2, which was empty.
    SlgItem_RemoveSpecifyItem(w->unit_index);
    EXPECT_EQ(SlgChara_GetEquipItem(3, 3), 21);
    EXPECT_EQ(SlgChara_GetEquipItem(3, 2), 0);
    SlgUnit_Quit();
    SlgGrid_Quit();
}

TEST_F(Item, ARecordsEquipmentPutsItsConditionsOnTheCharactersUnit) {
    SlgGrid_Init();
    SlgUnit_Init();
    SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, 0);
    ASSERT_NE(w, nullptr);
    // The unit is tied to character 3 and to its status work before the equipment is loaded, so
    // that the conditions set during loading have a unit to appear on.
    w->chara[0].chara_id = 3;
    w->status = SlgData_GetStatusWork(3);
    charas[3].equip_info[5].item_id = 22;   // anger
    Build();
    // This call is what puts the record's item 22 into slot 5. It has to follow Build, which makes
    // the changed record visible.
    SlgChara_SetPreData(3);
    EXPECT_EQ(SlgChara_GetEquipItem(3, 5), 22);
    EXPECT_NE(SlgUnit_CheckStatus2(w->unit_index, SLG_STATUS_ANGRY | SLG_STATUS_ANGRY_MAGIC), 0u);
    // Item 0 empties the slot, and the condition must go with the item that brought it.
    ASSERT_EQ(SlgChara_SetEquipItem(3, 5, 0), 0);
    EXPECT_EQ(SlgUnit_CheckStatus2(w->unit_index, SLG_STATUS_ANGRY | SLG_STATUS_ANGRY_MAGIC), 0u);
    SlgUnit_Quit();
    SlgGrid_Quit();
}

}  // namespace
