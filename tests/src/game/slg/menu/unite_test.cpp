// Unite attack menus: the battle list (learned attacks only, the dark and
// refused unusable ones, the ride-on attacks' riders), the status page's
// filters, and the formation picture with its reset hooks.
#include <gtest/gtest.h>

#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_unite.h"
#include "src/sys/s_reset_func.h"
#include "tests/src/game/slg/menu/party_menu.h"

namespace {

// Runs the battle menu that picks a unite attack, the status page that lists them, and the
// formation picture shown with an attack's explanation. The fixture places LEADER on UNIT and
// member 4 on another unit, leaving 9 without one, so attack 2 has an absent member. Tests give
// the unit or character its attacks, mark some as learned or usable, then step the menu by frames
// and read the entry windows under the list. The last three follow the picture's data, texture and
// reset hooks from loading to release.
constexpr int UNIT = 2, LEADER = 3;

class Unite : public PartyMenuTest {
protected:
    void SetUp() override {
        PartyMenuTest::SetUp();
        fakes.unit_chara[{UNIT, 0}] = LEADER;
        fakes.unit_of[LEADER] = UNIT;
        fakes.unit_of[4] = 6;
        fakes.unite_members[1] = {LEADER, 4};
        fakes.unite_members[2] = {LEADER, 4, 9};   // 9 is on no unit
        fakes.unite_members[3] = {LEADER, 4};
    }
    static MenuWindowData* List() { return MenuWindowGlobalList().at(0); }
    static std::vector<MenuWindowData*> Entries(MenuWindowData* w) { return MenuWindowList(w->cursor_window_top); }
    // An entry carries its attack id in frame_num, which lets the tests check content and order
    // without comparing names.
    static std::vector<int> Ids(MenuWindowData* w) {
        std::vector<int> out;
        for (MenuWindowData* e : Entries(w)) out.push_back(e->frame_num);
        return out;
    }
    static int Faces(MenuWindowData* e, int alpha) {
        int n = 0;
        for (MenuWindowDataTex* t = e->tex_window_top; t; t = t->next_window) n += t->disp_type == WINTEX_FACE_SLG2 && t->a == alpha;
        return n;
    }
    void Open(int unit = UNIT) {
        ASSERT_EQ(SlgMenu_SelectUnite_Init(unit), 1);
        ASSERT_EQ(Until(SlgMenu_SelectUnite_Open), 1);
    }
};

// The unit has attacks 1 and 2 but neither is learned, so no entry is made. Help then loads
// nothing, confirm gives the error sound and cancel still ends with -1.
TEST_F(Unite, WithoutLearnedAttacksTheListIsEmptyAndRefuses) {
    fakes.unit_unites[UNIT] = {1, 2, 0, 0};
    Open();
    EXPECT_TRUE(Entries(List()).empty());
    EXPECT_EQ(List()->cursor_y_max, 0);
    menu_input.on = true;
    EXPECT_EQ(Help(SlgMenu_SelectUnite), 0);
    EXPECT_EQ(SlgMenu_SelectUnite(), 0);
    EXPECT_TRUE(fakes.loads.empty()) << "nothing to explain";
    EXPECT_EQ(Press(SlgMenu_SelectUnite, true), 0);
    EXPECT_EQ(LastSound(), List()->se_error);
    EXPECT_EQ(Press(SlgMenu_SelectUnite, false, true), -1);
    EXPECT_EQ(Until(SlgMenu_SelectUnite_Quit), -1);
}

TEST_F(Unite, UnusableEntriesAreDarkAndRefusedUsableOnesChosen) {
    // The 0 leaves no gap in the list and attack 3 is dropped as not learned, so the entries are 1
    // and 2. Attack 2 is marked usable, and its face of member 9 is not dimmed even though 9 is on
    // no unit.
    fakes.unit_unites[UNIT] = {1, 0, 2, 3};
    fakes.learned = {1, 2};
    fakes.usable_unites = {{UNIT, 2}};
    fakes.unite_members[1] = {LEADER, 9};
    Open();
    EXPECT_EQ(Ids(List()), (std::vector<int>{1, 2})) << "only learned attacks";
    EXPECT_NE(Text(List(), 9, 99), nullptr) << "key help";
    menu_input.on = true;
    SlgMenu_SelectUnite();
    const std::vector<MenuWindowData*> e = Entries(List());
    EXPECT_TRUE(Grey(Texts(e[0]).at(0))) << "attack 1 is not usable";
    EXPECT_FALSE(Grey(Texts(e[1]).at(0)));
    EXPECT_EQ(Faces(e[0], 48), 1) << "the absent member's face is dimmed";
    EXPECT_EQ(Faces(e[1], 48), 0) << "a usable entry is not dark";
    EXPECT_EQ(Press(SlgMenu_SelectUnite, true), 0);
    EXPECT_EQ(LastSound(), List()->se_error);
    Key(SlgMenu_SelectUnite, PAD_DOWN);
    EXPECT_EQ(SlgMenu_SelectUnite_GetUniteID(), 2);
    EXPECT_EQ(Press(SlgMenu_SelectUnite, true), 2);
    // Close takes the window off the screen but keeps it, so List() still works below; Quit is
    // what returns the chosen attack.
    EXPECT_EQ(Until(SlgMenu_SelectUnite_Close), 1);
    EXPECT_EQ(Text(List(), 9, 99), nullptr) << "key help removed once out";
    EXPECT_EQ(Until(SlgMenu_SelectUnite_Quit), 2);
}

TEST_F(Unite, RideOnAttackMembersAreTheRidersOfTheMountsPresent) {
    // The lookup goes from mount to unit to rider: for attack 14, mount 40 is on unit 10, whose
    // first character is 20. Mounts 41 and 43 are on no unit, so positions 1 and 3 give 0.
    fakes.ride_chara = {{0, 40}, {1, 41}, {2, 42}, {3, 43}, {4, 44}, {5, 45}};
    fakes.unit_of[40] = 10;
    fakes.unit_of[42] = 12;
    fakes.unit_of[44] = 80;   // not a unit index
    fakes.unit_chara[{10, 0}] = 20;
    fakes.unit_chara[{12, 0}] = 22;
    EXPECT_EQ((std::vector<int>{SlgMenu_UniteGetJoinCharaID(14, 0), SlgMenu_UniteGetJoinCharaID(14, 1),
                                SlgMenu_UniteGetJoinCharaID(14, 2), SlgMenu_UniteGetJoinCharaID(14, 3)}),
              (std::vector<int>{20, 0, 22, 0}));
    EXPECT_EQ(SlgMenu_UniteGetJoinCharaID(15, 1), 0);
    EXPECT_EQ(SlgMenu_UniteGetJoinCharaID(1, 1), 4) << "other attacks ask the attack's table";
}

// The status page: in battle an attack with an absent member is left out, at
// the setup it is dark with that member's face dimmed, by character none is
// dark; with nothing listed one empty entry.
TEST_F(Unite, StatusPageFilters) {
    fakes.unit_unites[UNIT] = {1, 2, 0, 0};
    fakes.chara_unites[LEADER] = {2, 1};
    fakes.learned = {1, 2};
    // Attack 1 alone has its members present. Flag 0 therefore lists just 1, flag 1 lists both
    // with 2 dark, and flag 3 takes the character's own list in its order, 2 then 1.
    fakes.members_all = {1};
    struct Case {
        int disp_flag;
        std::vector<int> ids;
        int dimmed_faces;
    };
    MenuWindowData* page = SlgMenu_DispUnite_Init(0, 0, 1);
    for (const Case& c : {Case{0, {1}, 0}, Case{1, {1, 2}, 1}, Case{3, {2, 1}, 0}}) {
        SlgMenu_DispUnite_Remake(page, LEADER, c.disp_flag, 1);
        EXPECT_EQ(Ids(page), c.ids) << c.disp_flag;
        int dimmed = 0, dark = 0;
        for (MenuWindowData* e : Entries(page)) {
            dimmed += Faces(e, 48);
            dark += Grey(Texts(e).at(0));
        }
        EXPECT_EQ(dimmed, c.dimmed_faces) << c.disp_flag;
        // The same figure serves for dark entries and dimmed faces because the one dark attack
        // here has one absent member.
        EXPECT_EQ(dark, c.dimmed_faces) << c.disp_flag;
    }
    fakes.learned.clear();
    SlgMenu_DispUnite_Remake(page, LEADER, 1, 1);
    ASSERT_EQ(Entries(page).size(), 1u);
    EXPECT_NE(Text(Entries(page)[0], 9, 17), nullptr) << "the no-attack text";
    MenuWindowFree(page);
}

TEST_F(Unite, HelpShowsTheFormationOfAnUnusableEntryAndFreesIt) {
    fakes.data_fake = true;
    fakes.unit_unites[UNIT] = {3, 0, 0, 0};
    fakes.learned = {3};
    Open();
    // Counted beforehand because other hooks may be attached; the explanation adds two and has to
    // take both off again.
    const int hooks = ResetFuncNAttached();
    Help(SlgMenu_SelectUnite);
    fakes.subtitle_status = 1;
    // The explanation may open some frames after the request; the limit of 40 keeps a failure from
    // hanging the test.
    for (int i = 0; i < 40 && !fakes.subtitle_open; i++) SlgMenu_SelectUnite();
    ASSERT_TRUE(fakes.subtitle_open);
    EXPECT_EQ(SlgMenu_GetHelpMessageFlag(), 1);
    EXPECT_EQ(fakes.loads, (std::vector<int>{unite_formation_tex_data[3].data_id}));
    EXPECT_EQ(fakes.tex_added.size(), 1u);
    EXPECT_EQ(ResetFuncNAttached(), hooks + 2) << "the buffer and the picture";
    MenuWindowData* picture = MenuWindowGlobalList().back();
    EXPECT_EQ(Textures(picture), (std::vector<int>{unite_formation_tex_data[3].tex_id}));

    fakes.subtitle_status = 0;
    for (int i = 0; i < 60 && SlgMenu_GetHelpMessageFlag(); i++) SlgMenu_SelectUnite();
    EXPECT_FALSE(fakes.subtitle_open);
    EXPECT_EQ(fakes.tex_deleted, fakes.tex_added);
    EXPECT_EQ(fakes.frees, fakes.loads);
    EXPECT_EQ(ResetFuncNAttached(), hooks);
    SlgMenu_SelectUnite();
    EXPECT_EQ(MenuWindowGlobalList().size(), 1u) << "the picture window freed";
    EXPECT_NE(Text(List(), 9, 99), nullptr) << "key help back";
    EXPECT_EQ(Until(SlgMenu_SelectUnite_Quit), -1);
}

// A soft reset during the explanation runs the two hooks; the explanation's
// own release afterwards frees nothing twice.
TEST_F(Unite, AResetDuringTheExplanationFreesThePictureOnce) {
    fakes.data_fake = true;
    fakes.unit_unites[UNIT] = {3, 0, 0, 0};
    fakes.learned = {3};
    Open();
    Help(SlgMenu_SelectUnite);
    fakes.subtitle_status = 1;
    for (int i = 0; i < 40 && !fakes.subtitle_open; i++) SlgMenu_SelectUnite();
    ASSERT_TRUE(ResetFuncIsAttached(SlgForm_FreeTex) && ResetFuncIsAttached(SlgForm_FreeMalloc));
    SlgForm_FreeTex();   // newest first, as the reset calls them
    SlgForm_FreeMalloc();
    EXPECT_EQ(fakes.tex_deleted.size(), 1u);
    EXPECT_EQ(fakes.frees.size(), 1u);
    fakes.subtitle_status = 0;
    // The subtitle ends only now, and the menu releases a picture that the hooks have already
    // freed: the counts must stay at 1 and both hooks must be off.
    for (int i = 0; i < 60 && SlgMenu_GetHelpMessageFlag(); i++) SlgMenu_SelectUnite();
    EXPECT_EQ(fakes.tex_deleted.size(), 1u);
    EXPECT_EQ(fakes.frees.size(), 1u);
    EXPECT_FALSE(ResetFuncIsAttached(SlgForm_FreeTex) || ResetFuncIsAttached(SlgForm_FreeMalloc));
    EXPECT_EQ(Until(SlgMenu_SelectUnite_Quit), -1);
}

TEST_F(Unite, FormationTableRowsOutsideTheTableLoadNothing) {
    fakes.data_fake = true;
    SlgForm_InitMalloc();
    // Zero, a negative id, the table's limit itself and an id far beyond it: none may lead to a
    // load or a texture, and with nothing loaded the frees have nothing to release.
    for (int id : {0, -1, SLG_UNITE_FORMATION_MAX, 1000}) {
        SlgForm_LoadTex(id);
        SlgForm_SetTex(id);
        SlgForm_FreeTex();
    }
    SlgForm_FreeMalloc();
    EXPECT_TRUE(fakes.loads.empty());
    EXPECT_TRUE(fakes.tex_added.empty());
    EXPECT_TRUE(fakes.frees.empty());
}

}  // namespace
