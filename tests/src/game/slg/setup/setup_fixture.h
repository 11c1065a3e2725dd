// The menu system over the sample tables and a small battle map for the
// setup's menus: three characters who may fight and may be moved and
// replaced, b standing at (1, 1) on a mount facing west, a placement area
// of three cells, and frame helpers with the confirm and cancel keys.
#pragma once
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_member.h"
#include "src/game/slg/setup/slg_setup_member.h"
#include "src/game/slg/setup/slg_setup_menu.h"
#include "src/game/slg/slg_data.h"
#include "src/sys/s_step.h"
#include "tests/src/game/menu/menu_slg.h"
#include "tests/src/game/slg/setup/setup_world.h"
#include "zu/sys/zu_memory.h"

constexpr int ERROR_SE = 14, MOUNT = 77;
constexpr uint16_t PAD_RIGHT = 0x2000;

class SetupTest : public MenuSlgTest {
protected:
    void SetUp() override {
        MenuSlgTest::SetUp();
        world = {};
        world.area_block = zuMalloc(sizeof(SLGGRID_AREAINFO));
        StepInit();
        for (int id = 1; id < 143 && static_cast<int>(ids.size()) < 3; id++) {
            SlgData_SetCharaFlag(id, 1, 1);
            if (SlgMenu_CheckJoinBattle(id)) {
                SlgData_SetCharaFlag(id, SLG_SETUP_FLAG_MOVE | SLG_SETUP_FLAG_CHANGE, 1);
                ids.push_back(id);
            } else {
                SlgData_SetCharaFlag(id, 1, 0);
            }
        }
        a = ids.at(0), b = ids.at(1), c = ids.at(2);
        world.area = {{1, 1}, {1, 2}, {2, 2}};
        world.default_dir[{2, 2}] = 1;
        world.units[0] = {b, MOUNT, 1, 1, 2, 0};   // b rides the mount at (1, 1) facing west
        world.cursor = {2, 2};
        menu_input.on = true;
    }
    void TearDown() override {
        zuFree(world.area_block);
        world = {};
        MenuSlgTest::TearDown();
    }
    static int Frame() { return SlgMenu_MemberList(); }
    static int SetupFrame() { return SlgMenu_SetupMain(); }
    static int LastSound() { return menu_input.sounds.empty() ? 0 : menu_input.sounds.back(); }
    static int Confirm() { return Press(Frame, true); }
    static int Cancel() { return Press(Frame, false, true); }
    static int Frames(int n) {
        int r = 0;
        for (int i = 0; i < n && r == 0; i++) r = Frame();
        return r;
    }
    // Opens the list and waits until it takes input.
    static void Open() { Frames(60); }
    static void Close() {
        Cancel();
        EXPECT_EQ(Until(Frame), 1);
        EXPECT_TRUE(MenuWindowGlobalList().empty());
    }
    static MenuWindowData* List() { return MenuWindowGlobalList().at(0); }
    static int Highlighted() { return SlgMenu_MemberListGetCharaID(List()); }
    static int Step() {
        StepLowerLevel();
        const int v = StepValue();
        StepUpperLevel();
        return v;
    }
    static void Up() {
        menu_input.push = menu_input.repeat = 0x1000;
        Frame();
        menu_input.push = menu_input.repeat = 0;
    }
    // Confirms the highlighted character and the first command.
    static void Command() {
        Confirm();
        Frames(30);
        Confirm();
    }
    void Refused(SLGGRID_POS cell) {
        Open();
        Command();
        Frames(30);
        ASSERT_EQ(Step(), 18);
        const auto before = world.units;
        world.cursor = cell;
        Confirm();
        EXPECT_EQ(LastSound(), ERROR_SE);
        EXPECT_EQ(Step(), 18);
        ASSERT_EQ(world.units.size(), before.size());
        EXPECT_EQ(world.units.begin()->second.chara, b);
        Cancel();
        Frames(30);
        Close();
    }
    std::vector<int> ids;
    int a = 0, b = 0, c = 0;
};

