// The shops' face grids: who can take an item, who has it, and whether it
// would raise or lower their defence.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "tests/support/menu_harness.h"

namespace {

// A fake party: members in list order with their slots, what each slot
// accepts, and a defence that sums the equipped items' values.
struct Member {
    int id;
    std::map<int, int> accepts;   // slot -> item it accepts (rune: position -> rune)
    int items[10] = {};
    int spheres[3] = {};
};
std::vector<Member> party;
std::map<int, int> defence_of;   // item -> defence it gives
int writes = 0;

Member* Find(int id) {
    for (Member& m : party)
        if (m.id == id) return &m;
    return nullptr;
}

}  // namespace

extern "C" {
int __wrap__Z19SlgMenu_GetCharaMaxv() { return static_cast<int>(party.size()); }
int __wrap__Z20SlgMenu_GetCharaDatai(int i) { return party[i].id; }
int __wrap__Z20SlgData_GetEquipItemii(int id, int slot) { return Find(id)->items[slot]; }
int __wrap__Z22SlgData_GetEquipSphereii(int id, int pos) { return Find(id)->spheres[pos]; }
int __wrap__Z22SlgData_CheckEquipItemiii(int id, int slot, int item) {
    auto& a = Find(id)->accepts;
    return a.count(slot) && a[slot] == item ? 0 : -1;
}
int __wrap__Z24SlgData_CheckEquipSphereiii(int id, int pos, int rune) {
    auto& a = Find(id)->accepts;
    return a.count(100 + pos) && a[100 + pos] == rune ? 1 : 0;
}
int __wrap__Z26SlgData_SetEquipItemNoEfctiii(int id, int slot, int item) {
    writes++;
    Find(id)->items[slot] = item;
    return 1;
}
// The preview puts the worn item back without the check.
int __wrap__Z25SlgData_SetEquipItemForceiii(int id, int slot, int item) {
    return __wrap__Z26SlgData_SetEquipItemNoEfctiii(id, slot, item);
}
int __wrap__Z23SlgData_GetTotalDefensei(int id) {
    int d = 0;
    for (int item : Find(id)->items) d += defence_of.count(item) ? defence_of[item] : 0;
    return d;
}
int __wrap__Z22SlgItem_SphereToRuneIDi(int item) { return item >= 500 ? item - 500 : 0; }
}

namespace {

class FaceGrid : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        party.clear();
        defence_of.clear();
        writes = 0;
        grid_ = SlgWmap_EquipItemFaceInit();
    }
    void TearDown() override {
        MenuWindowFree(grid_);
        MenuTest::TearDown();
    }
    // (tex id, x, y) of the grid's texture parts in order.
    std::vector<std::vector<int>> Parts() {
        std::vector<std::vector<int>> v;
        for (MenuWindowDataTex* t = grid_->tex_window_top; t; t = t->next_window) {
            const int what = t->disp_type == WINTEX_FACE_SLG ? -t->chara_id : t->tex_id;
            v.push_back({what, static_cast<int>(t->rx), static_cast<int>(t->ry)});
        }
        return v;
    }
    MenuWindowData* grid_ = nullptr;
};

TEST_F(FaceGrid, EquipmentMarksWhoHasItAndTheDefenceChange) {
    // Member 1: body armour 10 worn (defence 5) -> 11 raises it.
    // Member 2: has 11 already. Member 3 cannot take it. Member 4: slot 2
    // only, no defence preview. Member 5: slot 0, same defence -> no mark.
    party = {{1, {{1, 11}}}, {2, {{1, 11}}}, {3, {}}, {4, {{2, 11}}}, {5, {{0, 11}}}};
    party[0].items[1] = 10;
    party[1].items[1] = 11;
    party[4].items[0] = 20;
    defence_of = {{10, 5}, {11, 9}, {20, 9}};
    SlgWmap_EquipItemFaceRemake(grid_, 11);
    const std::vector<std::vector<int>> want = {
        {-1, 8, 8},  {16805, 8, 24},    // raised
        {-2, 40, 8}, {16848, 40, 24},   // equipped
        {-4, 72, 8},                    // slot 2: no preview
        {-5, 104, 8},                   // no change: no mark
    };
    EXPECT_EQ(Parts(), want);
    EXPECT_EQ(party[0].items[1], 10) << "the worn item is put back";
    EXPECT_EQ(party[4].items[0], 20);

    defence_of[11] = 1;
    SlgWmap_EquipItemFaceRemake(grid_, 11);
    EXPECT_EQ(Parts()[1], (std::vector<int>{16804, 8, 24})) << "lowered";

    writes = 0;
    SlgWmap_EquipItemFaceRemake(grid_, 0);
    EXPECT_TRUE(Parts().empty()) << "item 0 only clears the grid";
    EXPECT_EQ(writes, 0);
}

TEST_F(FaceGrid, RuneSpheresListWhoCanCarryTheRuneOnAnEightColumnGrid) {
    for (int id = 1; id <= 10; id++) party.push_back({id, {{100 + id % 3, 7}}});
    party[9].spheres[1] = 7;
    party.push_back({11, {}});
    SlgWmap_ItemFaceRemake(grid_, 507);
    const std::vector<std::vector<int>> parts = Parts();
    ASSERT_EQ(parts.size(), 11u);
    EXPECT_EQ(parts[7], (std::vector<int>{-8, 232, 8}));
    EXPECT_EQ(parts[8], (std::vector<int>{-9, 8, 40})) << "the ninth starts the second row";
    EXPECT_EQ(parts[10], (std::vector<int>{16848, 40, 56})) << "member 10 carries it";
}

}  // namespace
