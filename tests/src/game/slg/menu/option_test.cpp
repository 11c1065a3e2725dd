// Options menu: a held volume stops at its top, vibration switches only
// towards the other state, the screen-position screen's cancel, reset and
// confirm, and the title bar made only when none is shown.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_option.h"
#include "src/game/slg/menu/slg_menu_titlebar.h"
#include "src/game/slg/slg_setting.h"
#include "tests/src/game/slg/menu/party_menu.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int ROW_VIBRATION = 3, ROW_SCREEN = 4, ROW_BGM = 6;

// Each test starts with the menu initialised but not yet stepped, on faked data loads and a
// centred screen.
class Option : public PartyMenuTest {
protected:
    // The base SetUp clears the fakes, so data_fake can be set only after it, and it must be on
    // before Init for the menu's load to be recorded.
    void SetUp() override {
        PartyMenuTest::SetUp();
        SlgSettingInit();
        zuGraphicSetScreenAdjust(0, 0);
        menu_input.on = true;
        fakes.data_fake = true;
        SlgMenu_Option_Init();
    }
    // The screen offset is global and would carry over into later tests.
    void TearDown() override {
        zuGraphicSetScreenAdjust(0, 0);
        PartyMenuTest::TearDown();
    }
    // Opens the menu and puts its cursor on a row.
    static void OpenOn(int row) {
        // Sixty idle frames let the opening finish before the first key. The cursor then needs one
        // press per row, which the check below confirms.
        for (int i = 0; i < 60; i++) SlgMenu_Option();
        for (int i = 0; i < row; i++) Key(SlgMenu_Option, PAD_DOWN);
        ASSERT_EQ(List()->cursor_y, row);
    }
    // Picks the list out by its nine rows, because other windows such as the title bar may be
    // present too. Null once the menu has closed.
    static MenuWindowData* List() {
        for (MenuWindowData* w : MenuWindowGlobalList())
            if (w->cursor_y_max == 9) return w;
        return nullptr;
    }
    static void Close() {
        Press(SlgMenu_Option, false, true);
        ASSERT_EQ(Until(SlgMenu_Option), 1);
    }
    // Sets the held state alone, without a new press or repeat, which is what the faked gPadPress
    // returns.
    static int Held(uint16_t pad) {
        menu_input.press = pad;
        const int r = SlgMenu_Option();
        menu_input.press = 0;
        return r;
    }
};

TEST_F(Option, AHeldVolumeStepsEveryFrameAndStopsAtTheTop) {
    // One below the top: the first held frame reaches 127 with a sound, and the next two change
    // nothing and stay silent.
    SlgSettingSetSoundBGMVolume(126);
    OpenOn(ROW_BGM);
    // Drops the sounds made on the way to the row, so that the count below covers the volume
    // alone.
    menu_input.sounds.clear();
    Held(PAD_RIGHT);
    EXPECT_EQ(SlgSettingGetSoundBGMVolume(), 127);
    Held(PAD_RIGHT);
    Held(PAD_RIGHT);
    EXPECT_EQ(SlgSettingGetSoundBGMVolume(), 127);
    EXPECT_EQ(menu_input.sounds.size(), 1u) << "no sound at the end";
    SlgSettingSetSoundBGMVolume(1);
    Held(PAD_LEFT);
    Held(PAD_LEFT);
    EXPECT_EQ(SlgSettingGetSoundBGMVolume(), 0);
    Close();
    EXPECT_TRUE(MenuWindowGlobalList().empty());
    // File 306 is loaded once and released once over the menu's whole life.
    EXPECT_EQ(fakes.loads, (std::vector<int>{306}));
    EXPECT_EQ(fakes.frees, (std::vector<int>{306}));
}

TEST_F(Option, VibrationSwitchesOnlyTowardsTheOtherState) {
    SlgSettingSetEnablePadActuator(0);
    OpenOn(ROW_VIBRATION);
    // Right is the off side and left the on side. Pressing towards the current state does nothing,
    // so the vibration count rises only on the change from off to on.
    Key(SlgMenu_Option, PAD_RIGHT);
    EXPECT_EQ(SlgSettingIsEnablePadActuator(), 0);
    EXPECT_EQ(fakes.saw_tooth, 0);
    Key(SlgMenu_Option, PAD_LEFT);
    EXPECT_EQ(SlgSettingIsEnablePadActuator(), 1);
    EXPECT_EQ(fakes.saw_tooth, 1) << "turning it on shows it";
    Key(SlgMenu_Option, PAD_LEFT);
    EXPECT_EQ(fakes.saw_tooth, 1);
    Key(SlgMenu_Option, PAD_RIGHT);
    EXPECT_EQ(SlgSettingIsEnablePadActuator(), 0);
    EXPECT_EQ(fakes.saw_tooth, 1);
    Close();
}

TEST_F(Option, ScreenPositionCancelRestoresResetCentresConfirmStores) {
    // SetUp left the live offset at 0, 0, so the 3, -2 seen after the cancel can come only from
    // this setting.
    SlgSettingSetScreenAdjustXY(3, -2);
    OpenOn(ROW_SCREEN);
    auto adjust = [] {
        Press(SlgMenu_Option, true);
        for (int i = 0; i < 40; i++) SlgMenu_Option();
    };
    adjust();
    // At one unit per press, thirty presses would take 3 to 33 and -2 to -32. Both stop at the
    // limit, and up counts as negative.
    for (int i = 0; i < 30; i++) Key(SlgMenu_Option, PAD_RIGHT | PAD_UP);
    EXPECT_EQ(zuGraphicScreenAdjustX(), 24) << "kept within 24";
    EXPECT_EQ(zuGraphicScreenAdjustY(), -24);
    Press(SlgMenu_Option, false, true);
    EXPECT_EQ(zuGraphicScreenAdjustX(), 3) << "cancel restores the offsets shown before";
    EXPECT_EQ(zuGraphicScreenAdjustY(), -2);
    for (int i = 0; i < 40; i++) SlgMenu_Option();
    EXPECT_EQ(List()->cursor_y, ROW_SCREEN) << "back on the list";

    adjust();
    Key(SlgMenu_Option, PAD_LEFT);
    menu_input.reset = true;
    SlgMenu_Option();
    menu_input.reset = false;
    EXPECT_EQ(zuGraphicScreenAdjustX(), 0) << "game function 12 centres";
    EXPECT_EQ(zuGraphicScreenAdjustY(), 0);
    // Two presses down from the centre give y 2, which the confirm writes to the setting as the
    // second of two chars.
    Key(SlgMenu_Option, PAD_DOWN);
    Key(SlgMenu_Option, PAD_DOWN);
    Press(SlgMenu_Option, true);
    const char* stored = SlgSettingGetScreenAdjust();
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[1], 2) << "confirm stores";
    for (int i = 0; i < 40; i++) SlgMenu_Option();
    Close();
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(Option, MakesATitleBarOnlyWhenNoneIsShown) {
    for (int i = 0; i < 60; i++) SlgMenu_Option();
    EXPECT_NE(SlgMenu_GetTitlebar(), nullptr);
    Close();
    EXPECT_EQ(SlgMenu_GetTitlebar(), nullptr) << "its own bar is deleted";

    // This bar exists before Init, so the menu uses it and leaves it alone on closing. The test
    // made it and has to delete it.
    MenuWindowData* camp_bar = SlgMenu_CreateTitlebar();
    SlgMenu_Option_Init();
    for (int i = 0; i < 60; i++) SlgMenu_Option();
    EXPECT_EQ(SlgMenu_GetTitlebar(), camp_bar);
    Close();
    EXPECT_EQ(SlgMenu_GetTitlebar(), camp_bar) << "the camp's bar stays";
    SlgMenu_DeleteTitlebar();
}

}  // namespace
