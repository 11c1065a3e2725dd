// Tutorial pages: the topics listed by their flags, a long list's ten rows
// and arrows, and the status-effect pages with their data file by language.
#include <gtest/gtest.h>

#include "src/game/g_flag.h"
#include "src/game/g_option.h"
#include "src/game/slg/menu/slg_menu_tutorial.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Opens the tutorial list under different event flags and languages and checks which topics it
// holds, how it scrolls and what its status-effect pages load. SetUp turns on the faked data
// loading, so loads and frees can be compared as file numbers. Flags have to be set before Init,
// which builds the list; some thirty frames then bring it in before keys are pressed, and a cancel
// in the list ends it with -1.
class Tutorial : public PartyMenuTest {
protected:
    void SetUp() override {
        PartyMenuTest::SetUp();
        fakes.data_fake = true;
        menu_input.on = true;
        gOptionSetLanguage(0);
    }
    void TearDown() override {
        // The language is a global option, so it is put back for the tests that follow.
        gOptionSetLanguage(0);
        PartyMenuTest::TearDown();
    }
    static MenuWindowData* List() { return MenuWindowGlobalList().at(0); }
    // For example, texture 16454 on the tenth row reads 916454, and a texture on row 0 keeps its
    // bare number.
    static std::vector<int> Arrows() {
        std::vector<int> out;   // row * 100000 + texture
        int k = 0;
        for (MenuWindowData* row : MenuWindowList(List()->cursor_window_top)) {
            for (int t : Textures(row)) out.push_back(k * 100000 + t);
            k++;
        }
        return out;
    }
    // The page textures of the open status-effect page.
    static std::vector<int> PageTextures() {
        std::vector<int> out;
        for (MenuWindowData* w : MenuWindowGlobalList())
            for (MenuWindowData* c : MenuWindowList(w->child_window_top))
                if (c->win_type == WINDOW_TYPE_TEXTURE) out.push_back(c->tex_type);
        return out;
    }
};

TEST_F(Tutorial, WithoutFlagsOnlyTheTwoStatusPagesAreListed) {
    ASSERT_EQ(SlgMenu_Tutorial_Init(), 1);
    EXPECT_EQ(SlgWmap_TutorialGetNum(), 2);
    EXPECT_EQ(SlgWmap_TutorialGetEvent(0), 0);
    EXPECT_EQ(SlgWmap_TutorialGetEvent(1), 0);
    EXPECT_EQ(MenuWindowList(List()->cursor_window_top).size(), 2u);
    EXPECT_TRUE(Arrows().empty());
    for (int i = 0; i < 30; i++) SlgMenu_Tutorial();
    Press(SlgMenu_Tutorial, false, true);
    EXPECT_EQ(Until(SlgMenu_Tutorial), -1);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

TEST_F(Tutorial, ElevenTopicsScrollInTenRows) {
    for (int f = 94; f < 94 + 9; f++) gFlagSetValue(f, 1);   // nine topics and the two pages
    ASSERT_EQ(SlgMenu_Tutorial_Init(), 1);
    ASSERT_EQ(SlgWmap_TutorialGetNum(), 11);
    EXPECT_EQ(SlgWmap_TutorialGetEvent(0), 838);
    EXPECT_EQ(List()->cursor_y_max, 11);
    EXPECT_EQ(Arrows(), (std::vector<int>{9 * 100000 + 16454}));
    for (int i = 0; i < 30; i++) SlgMenu_Tutorial();
    // Ten steps from topic 0 reach topic 10, the eleventh; ten rows are visible, so the base moves
    // to 10 - 9 = 1.
    for (int i = 0; i < 10; i++) Key(SlgMenu_Tutorial, PAD_DOWN);
    EXPECT_EQ(List()->menu_y_base, 1);
    EXPECT_EQ(Arrows(), (std::vector<int>{16457})) << "scrolled to the end: the up arrow only";
    Press(SlgMenu_Tutorial, false, true);
    EXPECT_EQ(Until(SlgMenu_Tutorial), -1);
}

TEST_F(Tutorial, TheTopicOfFlag176OpensTheHarmfulPage) {
    gFlagSetValue(176, 1);
    gOptionSetLanguage(3);
    ASSERT_EQ(SlgMenu_Tutorial_Init(), 1);
    ASSERT_EQ(SlgWmap_TutorialGetNum(), 3);
    for (int i = 0; i < 30; i++) SlgMenu_Tutorial();
    Press(SlgMenu_Tutorial, true);
    for (int i = 0; i < 5; i++) SlgMenu_Tutorial();
    EXPECT_EQ(fakes.loads, (std::vector<int>{316}));
    EXPECT_EQ(PageTextures(), (std::vector<int>{18023}));
    Press(SlgMenu_Tutorial, false, true);
    EXPECT_EQ(fakes.frees, (std::vector<int>{316}));
    EXPECT_TRUE(PageTextures().empty());

    // The list stays open while the language changes, and the next page loads file 315, not 316,
    // so the choice of file is made when a page opens.
    gOptionSetLanguage(0);
    Key(SlgMenu_Tutorial, PAD_DOWN);   // the beneficial page
    Press(SlgMenu_Tutorial, true);
    for (int i = 0; i < 5; i++) SlgMenu_Tutorial();
    EXPECT_EQ(fakes.loads.back(), 315);
    EXPECT_EQ(PageTextures(), (std::vector<int>{18024}));
    // Confirm closes the page as cancel did before, so the cancel after it ends the list.
    Press(SlgMenu_Tutorial, true);
    Press(SlgMenu_Tutorial, false, true);
    EXPECT_EQ(Until(SlgMenu_Tutorial), -1);
    EXPECT_TRUE(MenuWindowGlobalList().empty());
}

}  // namespace
