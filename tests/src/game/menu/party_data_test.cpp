// Party menu data: the join rule as a table over the character records, the
// list builders and the reordering by the battle map, window colours,
// equipped counts, the item sack window and the yes/no dialogs.
#include <gtest/gtest.h>

#include <map>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_unit_data.h"
#include "tests/src/game/menu/menu_slg.h"
#include "tests/support/wrap_real.h"

namespace {

// Units of the battle map as the tests place them: character -> unit, and
// unit -> type.
std::map<int, int> unit_of;
std::map<int, int> unit_type;

}  // namespace

// The names form the linker's --wrap pair around a mangled C++ symbol, so extern "C" is needed to
// keep them from being mangled a second time. Nothing checks the signature here: the closing i of
// the name is the int parameter and must be kept in step by hand.
extern "C" int __real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int);
// With an empty map the real lookup answers. Once a test has placed one character the map alone
// decides, and whoever is not in it stands on no unit, which is -1.
extern "C" int __wrap__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(int chara_id) {
    if (unit_of.empty()) return __real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli(chara_id);
    auto it = unit_of.find(chara_id);
    return it == unit_of.end() ? -1 : it->second;
}
extern "C" int __real__Z19SlgUnit_GetUnitTypei(int);
// Place fills both maps together, so this lookup changes over to the test's data at the same
// moment as the one above.
extern "C" int __wrap__Z19SlgUnit_GetUnitTypei(int unit) {
    if (unit_type.empty()) return __real__Z19SlgUnit_GetUnitTypei(unit);
    auto it = unit_type.find(unit);
    return it == unit_type.end() ? -1 : it->second;
}
TEST_WRAP_REAL(__real__Z34SlgUnit_GetUnitIndexFromCharaIDAlli);
TEST_WRAP_REAL(__real__Z19SlgUnit_GetUnitTypei);

namespace {

class PartyData : public MenuSlgTest {
protected:
    void SetUp() override {
        MenuSlgTest::SetUp();
        unit_of.clear();
        unit_type.clear();
        // The maps are emptied before this call, so a unit lookup made from here on reaches the
        // real functions until a test calls Place.
        SlgGameWork_NewGameInit();
        // The third argument is the character id; 0 leaves the place without a character, so the
        // party order is only what a test sets itself.
        for (int i = 0; i < 12; i++) SlgGameWork_SetUnitCharaID(i, 0, 0);
    }
    void TearDown() override {
        // The maps have file scope and outlive the fixture. Entries left behind would keep the
        // wrappers answering from this test's units.
        unit_of.clear();
        unit_type.clear();
        MenuSlgTest::TearDown();
    }
    // The next unit index, of the given side.
    static void Place(int chara_id, int type) {
        // The size is read before the insertion, so the first character gets unit 0 and the next
        // unit 1. Place each character only once: a repeat takes a new index without growing the
        // map, and the next character would then share that index.
        const int u = static_cast<int>(unit_of.size());
        unit_of[chara_id] = u;
        unit_type[u] = type;
    }
    static void Join(int chara_id, int flags = 0x1) { SlgData_SetCharaFlag(chara_id, flags, 1); }
    // Reads the list left by the builder that ran last, through the public getters, so call a
    // builder first.
    static std::vector<int> List() {
        std::vector<int> out;
        for (int i = 0; i < SlgMenu_GetCharaMax(); i++) out.push_back(SlgMenu_GetCharaData(i));
        return out;
    }
    // The party of the join table: characters 3..13 each in one situation.
    void JoinTable() {
        // The record edits come before tables.Build(), and the saved flags and units are set on
        // top of the built tables.
        tables.charas[9].bit_flags = 0;       // neither battle nor support member
        tables.charas[10].bit_flags = 0x2;    // support member
        tables.charas[12].model[0] = 0;       // no model
        tables.charas[14].bit_flags = 0x11;   // cannot die
        tables.charas[57].bit_flags = 0x11;
        tables.Build();
        // Characters 4, 5 and 6 are left out on purpose: 5 and 6 differ only in the side of their
        // unit, and 4 has neither flag nor unit.
        for (int id : {3, 7, 8, 9, 10, 11, 12, 13, 14, 57}) Join(id);
        Join(8, 0x100);
        SlgData_SetDeadType(11, 1);
        // The order gives units 0 to 3 to characters 5, 6, 7 and 13. From here on characters such
        // as 3 and 10 are on no unit.
        Place(5, SLG_UNIT_TYPE_FRIEND);
        Place(6, SLG_UNIT_TYPE_NPC);
        Place(7, SLG_UNIT_TYPE_NPC);
        Place(13, SLG_UNIT_TYPE_ENEMY);
    }
};

// The side of the unit can overrule the join flag in both directions: a player unit lets 5 in
// without the flag and an NPC unit keeps 7 out despite it, while an enemy unit leaves the joined
// 13 in.
TEST_F(PartyData, JoinRule) {
    JoinTable();
    struct Case {
        int chara, join;
        const char* why;
    };
    for (Case c : {Case{3, 1, "joined"}, Case{4, 0, "not joined, on no unit"}, Case{5, 1, "not joined, in a player unit"},
                   Case{6, 0, "not joined, in an NPC unit"}, Case{7, 0, "joined, in an NPC unit"},
                   Case{8, 0, "away for the moment"}, Case{9, 0, "neither battle nor support member"},
                   Case{10, 1, "support member"}, Case{11, 0, "dead"}, Case{12, 0, "no model"},
                   Case{13, 1, "joined, in an enemy unit"}, Case{100, 0, "no saved record"}, Case{0, 0, "no character"}})
        EXPECT_EQ(SlgMenu_CheckJoinBattle(c.chara), c.join) << c.chara << ": " << c.why;
}

TEST_F(PartyData, BuildersAndTheirLists) {
    // Runs before JoinTable, while no character has the join flag, to show that the builders give
    // a count of 0 and not a filler entry.
    for (void (*build)() : {slg_menu_data_init, slg_menu_hunterquest_init, slg_menu_taikimember_init, slg_menu_smith_init}) {
        build();
        EXPECT_EQ(SlgMenu_GetCharaMax(), 0) << "nobody may fight";
    }
    // This list opens with an entry of -1 ahead of the characters, so its count is 1 even when
    // nobody may fight, and that entry's flag is 0.
    slg_menu_data_itemsell_init();
    EXPECT_EQ(List(), (std::vector<int>{-1}));
    EXPECT_EQ(SlgMenu_GetCharaDataFlag(0), 0);

    JoinTable();
    // The places hold 13, 8, 10 and 13 again. The first builder takes them in place order, drops 8
    // by the join rule and the second 13 as a duplicate, and then adds the others by id: 13, 10,
    // then 3, 5, 14, 57.
    SlgGameWork_SetUnitCharaID(0, 0, 13);
    SlgGameWork_SetUnitCharaID(1, 0, 8);   // away: listed nowhere, party or not
    SlgGameWork_SetUnitCharaID(2, 0, 10);
    SlgGameWork_SetUnitCharaID(3, 0, 13);
    slg_menu_data_init();
    EXPECT_EQ(List(), (std::vector<int>{13, 10, 3, 5, 14, 57}));
    // Goes by id and ignores the party places. Characters 14 and 57 carry the same flags 0x11, yet
    // only 14 is left out.
    slg_menu_hunterquest_init();
    EXPECT_EQ(List(), (std::vector<int>{3, 5, 10, 13, 57})) << "57 even though it cannot die";
    // Characters 5 and 13 may fight but drop out here because they stand on units.
    slg_menu_taikimember_init();
    EXPECT_EQ(List(), (std::vector<int>{3, 10, 14, 57})) << "off the battle map";
    slg_menu_smith_init();
    EXPECT_EQ(List(), (std::vector<int>{3, 5, 13, 14, 57})) << "no support members";
    slg_menu_data_itemsell_init();
    EXPECT_EQ(List(), (std::vector<int>{-1, 3, 5, 10, 13, 14, 57}));
    EXPECT_EQ(SlgMenu_GetCharaDataFlag(1), 1);
    // The list has seven entries, so 7 is the first index past the end. Such an index gives 0,
    // which differs from the -1 of the real first entry.
    for (int index : {-1, 7, 143, 1000}) {
        EXPECT_EQ(SlgMenu_GetCharaData(index), 0) << index;
        EXPECT_EQ(SlgMenu_GetCharaDataFlag(index), 0) << index;
    }
}

TEST_F(PartyData, OnTheMapFirstInTheirOrder) {
    JoinTable();
    slg_menu_data_itemsell_init();   // -1, 3, 5, 10, 13, 14, 57 with 5 and 13 on the map
    // Works as a stable partition behind the leading -1: those on a unit move forward, and both
    // groups keep their own order. Thus 5 and 13 pass 3 and 10 without changing places with each
    // other.
    slg_menu_taikimember_sort_active();
    EXPECT_EQ(List(), (std::vector<int>{-1, 5, 13, 3, 10, 14, 57}));
    slg_menu_taikimember_sort_active();
    EXPECT_EQ(List(), (std::vector<int>{-1, 5, 13, 3, 10, 14, 57})) << "already sorted";
    slg_menu_taikimember_init();
    slg_menu_taikimember_sort_active();
    EXPECT_EQ(List(), (std::vector<int>{3, 10, 14, 57})) << "none on the map";
    // Placed after the list was built: the sort asks for the units when it is called, and the list
    // itself is not rebuilt.
    Place(3, SLG_UNIT_TYPE_FRIEND);
    Place(10, SLG_UNIT_TYPE_FRIEND);
    Place(14, SLG_UNIT_TYPE_FRIEND);
    Place(57, SLG_UNIT_TYPE_FRIEND);
    slg_menu_taikimember_sort_active();
    EXPECT_EQ(List(), (std::vector<int>{3, 10, 14, 57})) << "all on the map";
}

TEST_F(PartyData, ColoursMonstersAndEquippedCounts) {
    JoinTable();
    // The bit 0x10000000 marks a monster id, but the bit alone is not enough: the check below also
    // wants the monster to be on a unit, so 2 passes and 3 does not.
    const int monster = 0x10000000 | 2;
    Place(monster, SLG_UNIT_TYPE_ENEMY);
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 0, 10, 10);
    struct Case {
        int chara, r, g, b;
    };
    // Only the enemy unit of 13 and the NPC unit of 6 tint the window. A player unit, no unit and
    // a negative id all give the neutral 128.
    for (Case c : {Case{13, 166, 120, 113}, Case{6, 100, 107, 78}, Case{5, 128, 128, 128}, Case{3, 128, 128, 128},
                   Case{-13, 128, 128, 128}}) {
        // Zeroed in each round, so the 128 expected below must have been written by the call.
        w->a_bk = 0;
        SlgMenu_SetCharaRGBA(c.chara, w);
        EXPECT_EQ((std::vector<int>{w->r, w->g, w->b, w->a, w->a_bk}), (std::vector<int>{c.r, c.g, c.b, 128, 128}))
            << c.chara;
    }
    MenuWindowFree(w);
    EXPECT_EQ(SlgMenu_IsMonsterID(monster), 1);
    EXPECT_EQ(SlgMenu_IsMonsterID(13), 0);
    EXPECT_EQ(SlgMenu_IsMonsterID(0x10000000 | 3), 0) << "on no unit";

    // Character 3 holds item 11 in slots 0 and 4 and character 5 in slot 2, which makes 3. The one
    // held by 4 would make it 4 if the join rule were not applied.
    SlgData_SetEquipItemForce(3, 0, 11);
    SlgData_SetEquipItemForce(3, 4, 11);
    SlgData_SetEquipItemForce(5, 2, 11);
    SlgData_SetEquipItemForce(4, 2, 11);   // may not fight: not counted
    SlgData_SetEquipSphereForce(3, 0, 1);
    SlgData_SetEquipSphereForce(10, 2, 1);
    EXPECT_EQ(SlgMenu_GetEquipItemNum(11), 3) << "two slots of one character count twice";
    EXPECT_EQ(SlgMenu_GetEquipRuneNum(1), 2);
    // No one was given item 41 in an equipment slot, so the 2 comes from the sphere positions of
    // characters 3 and 10.
    EXPECT_EQ(SlgMenu_GetEquipItemNum(41), 2) << "a rune sphere counts rune positions";
}

TEST_F(PartyData, SackWindowScrollsAndKeepsAValidRow) {
    tables.items[33].trait_info = 0x10;
    tables.items[41].un_used = 0;
    tables.Build();
    for (int id : {1, 2, 33, 41}) SlgItem_AddItemSack(id, 3);
    MenuWindowData* w = SlgMenu_FukuroInit(0);
    EXPECT_EQ((std::vector<float>{w->rx, w->x_start, w->ry}), (std::vector<float>{-336, -336, 72}));
    EXPECT_EQ(w->cursor_y_max, 4);
    EXPECT_EQ(w->menu_y_base, 0);
    EXPECT_EQ(w->tex_window_top, nullptr) << "under ten stacks: no markers";
    int grey = 0, figures = 0;
    // The strings are told apart by their values: red 55 marks a greyed text and five figures mark
    // a count, of which each of the four stacks has one.
    for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window) {
        grey += s->r == 55;
        figures += s->figure == 5;
    }
    EXPECT_EQ(grey, 2) << "the unavailable item's name and count";
    EXPECT_EQ(figures, 4);
    MenuWindowFree(w);
    w = SlgMenu_FukuroInit(1);
    EXPECT_EQ(w->cursor_y_max, 1) << "rune spheres only";
    for (MenuWindowDataStr* s = w->str_window_top; s; s = s->next_window) EXPECT_NE(s->r, 55);
    MenuWindowFree(w);

    for (int id = 3; id <= 10; id++) SlgItem_AddItemSack(id, 1);   // 12 stacks
    w = SlgMenu_FukuroInit(0);
    // Twelve stacks in ten rows allow a base of 0 to 2, so 2 is the largest valid one and the
    // remake must leave it alone.
    w->menu_y_base = 2;
    w->cursor_y = 9;
    SlgMenu_FukuroRemake(w, 0);
    EXPECT_EQ(w->menu_y_base, 2) << "the last ten";
    // Index 11 is base 2 plus row 9, the stack under the cursor. Removing its whole number leaves
    // 11 stacks, so the base has to fall to 11 - 10 = 1.
    const SlgItemObject* last = SlgMenu_GetItemSackInfo_Assort(0, 11);
    SlgItem_SubItemSack(last->id, last->num);
    SlgMenu_FukuroRemake(w, 0);
    EXPECT_EQ(w->menu_y_base, 1) << "up one so that ten rows stay filled";
    EXPECT_EQ(w->cursor_y_max, 11);

    w->menu_y_base = 0;
    w->cursor_y = 2;
    // Goes from the last stack to the first, so that taking one out cannot shift a stack still to
    // be visited.
    for (int i = SlgItem_GetItemStackNum() - 1; i >= 0; i--) {
        const SlgItemObject* s = SlgItem_GetItemSackInfo(i);
        SlgItem_SubItemSack(s->id, s->num);
    }
    SlgMenu_FukuroRemake(w, 0);
    EXPECT_EQ(w->menu_y_base, 0);
    EXPECT_EQ(w->cursor_y, 0) << "an empty list keeps a valid row";
    EXPECT_EQ(w->cursor_data_top, nullptr);
    MenuWindowFree(w);
}

TEST_F(PartyData, YesNoDialogs) {
    void* archive = DarFixtureAdd({{90010, 0,
                                    mk::BuildMsg(100, {{mk::MsgMessage({Text("One line")}),
                                                        mk::MsgMessage({Text("A\nBBBB\nCC")})}})}});
    // Ties message kind 10 to the fixture's archive, and must happen before a dialog measures its
    // texts.
    gMessageSetDarAddress(10, 90010);
    struct Case {
        int msg_id, y;
    };
    // The text starts higher the more lines it has: one line at 42, three lines at 18, which is 12
    // pixels for each further line.
    for (Case c : {Case{0, 42}, Case{1, 18}}) {
        MenuWindowData* w = SlgMenu_DialogInit(10, c.msg_id);
        EXPECT_EQ((std::vector<float>{w->w, w->h, w->w_start, w->ax, w->ay, w->w_end}),
                  (std::vector<float>{32, 32, 32, 112, 60, 256}));
        EXPECT_EQ((std::vector<int>{w->cursor_x_num, w->cursor_y_num, w->cursor_x, w->cursor_on}),
                  (std::vector<int>{2, 1, 1, WINCUR_CURSOR}))
            << "opens on the right-hand button";
        MenuWindowDataStr* msg = w->str_window;
        EXPECT_EQ(msg->ry, c.y);
        EXPECT_EQ(msg->rx, 128 - gMessageGetWidth(10, 0, c.msg_id, c.msg_id ? 1 : 0) / 2) << "centred on the widest";
        // The plates follow the cursor only through this call. The first plate in the list is the
        // left one, and the plate under the cursor gets 16199.
        SlgMenu_DialogRemake(w);
        EXPECT_EQ(w->tex_window_top->tex_id, 16198);
        EXPECT_EQ(w->tex_window->tex_id, 16199);
        w->cursor_x = 0;
        SlgMenu_DialogRemake(w);
        EXPECT_EQ(w->tex_window_top->tex_id, 16199);
        EXPECT_EQ(w->tex_window->tex_id, 16198);
        EXPECT_EQ(w->tex_window_top->next_window, w->tex_window) << "two plates, the old ones freed";
        MenuWindowFree(w);
    }
    MenuWindowData* w = SlgMenu_DialogInit2(10, 0);
    EXPECT_EQ(w->str_window->ry, 30);
    MenuWindowFree(w);
    w = SlgMenu_DialogDropInit(10, 1, 5);
    EXPECT_EQ((std::vector<int>{w->str_window->msg_type, w->str_window->rx, w->str_window->ry}),
              (std::vector<int>{6, 12, 39}));
    // The dialog's last string is the extra one, so the message is reached one step back, at the
    // same 18 as in the plain dialog.
    EXPECT_EQ(w->str_window->prev_window->ry, 18);
    MenuWindowFree(w);
    // The kind is unbound before its archive is released, so that it does not point at freed data.
    gMessageDeleteDarAddress(10);
    DarFixtureRelease(archive);
}

}  // namespace
