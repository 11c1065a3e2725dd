// The map's windows (markers, route dots, piece, cursor) and the cursor
// steering by shoulder buttons, stick and magnet.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "tests/src/game/slg_wmap/wmap_input.h"
#include "tests/support/menu_harness.h"
#include "zu/sys/zu_memory.h"

namespace {

// Checks what the world map draws and how its cursor moves, then the money, date and background
// plates, then the picture buffers, by reading window positions, types and numbers straight from
// the menu's lists. FindObject searches a window tree depth first, children before the next
// sibling, and gives null when no window has the type. The display tests hang the whole map under
// one root window and call the cursor step directly, so input set in wmap_in stays until a test
// changes it. Save data, side, money and the file logs are shared by all tests and are put back or
// cleared by hand.
MenuWindowData* FindObject(MenuWindowData* wd, int tex_type) {
    for (; wd; wd = wd->next_window) {
        if (wd->tex_type == tex_type) return wd;
        if (MenuWindowData* c = FindObject(wd->child_window_top, tex_type)) return c;
    }
    return nullptr;
}

// The party stands at place 2 on a map that mixes visited, open and standby places and routes,
// with place 11 visited on the other side.
class WmapDisplay : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        wmap_in = WmapInput{};
        for (int kind : {84, 85, 87, 88, 90, 91, 92, 93, 94}) AddLayout(kind, MenuLayoutData(1, 8, 8));
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
        SlgWmap_SetPlaceID(2);
        SlgWmap_SetCursor(2);
        SlgWmap_SetPlaceFlag(1, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetPlaceFlag(2, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetPlaceFlag(3, SLG_WMAP_PLACE_PASSAGE);
        SlgWmap_SetPlaceFlag(6, SLG_WMAP_PLACE_PASSAGE_STANDBY);
        SlgWmap_SetPlaceFlag(11, SLG_WMAP_PLACE_DONE);
        SlgWmap_SetRouteFlag(0, SLG_WMAP_ROUTE_DONE);
        SlgWmap_SetRouteFlag(1, SLG_WMAP_ROUTE_PASSAGE);
        SlgWmap_SetRouteFlag(8, SLG_WMAP_ROUTE_PASSAGE_STANDBY);
        root_ = MenuWindowCreateCtrl2D(0);
        SlgWmapWmapSet(root_);
        MenuWindowOpenQuickly(root_);
        Frames(1);
        // cursor_ points into the tree under root_, so it is good only until TearDown frees the
        // root.
        cursor_ = FindObject(root_, SLG_WMAP_OBJ_CURSOR);
    }
    void TearDown() override {
        MenuWindowFree(root_);
        MenuTest::TearDown();
    }

    MenuWindowData* root_ = nullptr;
    MenuWindowData* cursor_ = nullptr;
};

TEST_F(WmapDisplay, MapShowsOpenPlacesAndRoutesOfTheCurrentSide) {
    ASSERT_NE(SlgWmap_GetPlacePoint(1), nullptr);
    EXPECT_EQ(SlgWmap_GetPlacePoint(1)->tex_type, SLG_WMAP_OBJ_PLACE_DONE);
    EXPECT_EQ(SlgWmap_GetPlacePoint(1)->rx, 124);
    EXPECT_EQ(SlgWmap_GetPlacePoint(1)->ry, 264);
    ASSERT_NE(SlgWmap_GetPlacePoint(3), nullptr);
    EXPECT_EQ(SlgWmap_GetPlacePoint(3)->tex_type, SLG_WMAP_OBJ_PLACE_PASSAGE);
    EXPECT_EQ(SlgWmap_GetPlacePoint(6), nullptr) << "standby places are not shown";
    EXPECT_EQ(SlgWmap_GetPlacePoint(11), nullptr) << "the other side";

    // Route 0 has dots 0 to 2; asking for dot 3 further down gives null.
    for (int d = 0; d < 3; d++) {
        ASSERT_NE(SlgWmap_GetRouteDotWork(0, d), nullptr) << d;
        EXPECT_EQ(SlgWmap_GetRouteDotWork(0, d)->tex_type, SLG_WMAP_OBJ_ROUTE_DONE);
    }
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 0)->rx, 128);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(0, 0)->ry, 288);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(1, 7)->tex_type, SLG_WMAP_OBJ_ROUTE_PASSAGE);
    EXPECT_EQ(SlgWmap_GetRouteDotWork(8, 0), nullptr) << "standby routes are not drawn";
    EXPECT_EQ(SlgWmapRouteDotSet(12, 0, 87), nullptr) << "no base for the other side's routes";
    EXPECT_EQ(SlgWmapRouteDotSet(0, 3, 87), nullptr) << "route 0 has three dots";

    MenuWindowData* koma = FindObject(root_, SLG_WMAP_OBJ_KOMA_STAND_0);
    ASSERT_NE(koma, nullptr);
    EXPECT_EQ(koma->rx, 144);
    EXPECT_EQ(koma->ry, 272);
    ASSERT_NE(cursor_, nullptr);
    EXPECT_EQ(cursor_->rx, 148);
    EXPECT_EQ(cursor_->ry, 308);

    // The piece's window type changes between standing and moving, so it is looked up again after
    // each switch.
    SlgWmap_SetKomaMove();
    EXPECT_EQ(FindObject(root_, SLG_WMAP_OBJ_KOMA_STAND_0), nullptr);
    EXPECT_NE(FindObject(root_, SLG_WMAP_OBJ_KOMA_MOVE_0), nullptr);
    SlgWmap_SetKomaPosXY(200, 300);
    // The position given is not the window's corner: x 200 puts the window at 184, 16 to the left.
    EXPECT_EQ(FindObject(root_, SLG_WMAP_OBJ_KOMA_MOVE_0)->rx, 184);
    SlgWmap_SetKomaStand();
    EXPECT_NE(FindObject(root_, SLG_WMAP_OBJ_KOMA_STAND_0), nullptr);
}

TEST_F(WmapDisplay, ShoulderButtonsJumpBetweenSelectablePlaces) {
    // Nothing clears the button between calls here, so each call counts as one more press.
    wmap_in.repeat = 0x0008;   // R1
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 3);
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 6) << "a standby place can be pointed at";
    EXPECT_EQ(cursor_->rx, 296);
    EXPECT_EQ(cursor_->ry, 260);
    // Place 11 has a higher number and is visited, but it lies on the other side and is passed
    // over.
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 6) << "nothing higher: the magnet step keeps the place";
    EXPECT_EQ(SlgWmap_GetCursor(), 6);
    wmap_in.repeat = 0x0004;   // L1
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 3);
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 2);
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 1);
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 1);
}

TEST_F(WmapDisplay, StickKeepsThePointOnScreenAndTheMagnetPulls) {
    SlgWmap_GetGotoCursor_Analog_Init();
    wmap_in.press = 0x2000;
    wmap_in.power = 1.0f;
    // The angle runs clockwise from up: 0 is up and a quarter turn is right.
    wmap_in.dir = 3.14159265f / 2;   // straight right
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 2) << "the place from before the step";
    // At full power one step is 10 pixels, from 148 to 158.
    EXPECT_NEAR(cursor_->rx, 158, 0.01);
    EXPECT_EQ(SlgWmap_GetCursor(), 2) << "still within reach";
    // 80 steps could cover 800 pixels, far more than the way to the edge, so the cursor must have
    // stopped at the limit. The upward run below works alike, from 308 to 72.
    for (int i = 0; i < 80; i++) SlgWmap_GetGotoCursor_Analog();
    EXPECT_FLOAT_EQ(cursor_->rx, 608);
    EXPECT_EQ(SlgWmap_GetCursor(), 0) << "nothing within reach";
    wmap_in.dir = 0;                 // up
    for (int i = 0; i < 80; i++) SlgWmap_GetGotoCursor_Analog();
    EXPECT_FLOAT_EQ(cursor_->ry, 72);

    // Released 20 pixels right of place 1's cursor spot.
    wmap_in = WmapInput{};
    SlgWmap_SetCursor(1);
    SlgWmap_SetCursorPos();
    // Moves the window alone; the selected place stays 1, and the magnet has an offset to work on.
    cursor_->rx += 20;
    MenuWindowOpenQuickly(root_);
    Frames(1);
    SlgWmap_GetGotoCursor_Analog_Init();
    EXPECT_EQ(SlgWmap_GetGotoCursor_Analog(), 1);
    // One step takes away about 0.318 of the distance: of 20 pixels some 6.4 go and 13.6 are left,
    // so x is about 125.6.
    EXPECT_NEAR(cursor_->rx, 112 + 20 * (1 - 0.31847134), 0.01);
}

}  // namespace

namespace {

class WmapPlates : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        AddLayout(95, MenuLayoutData(1, 8, 8));
        std::memset(SlgSavedataGetWorldmap(), 0, sizeof(SlgWorldmapSaveData));
    }
    void TearDown() override {
        // All three plates are closed whichever one the test opened, and the money goes back to 0
        // for the next test.
        SlgWmap_QuitPotch();
        SlgWmapQuitDateMessage();
        SlgWmap_QuitBGMenu();
        SlgGameWork_SetPotch(0);
        MenuTest::TearDown();
    }
    // Reads the first string of the topmost window, so it gives the money only while the money
    // plate lies on top.
    static MenuWindowDataStr* Number() { return MenuWindowGetWindowTop()->str_window_top; }
};

TEST_F(WmapPlates, MoneyCountsNinthsThenOneAFrame) {
    SlgGameWork_SetPotch(500);
    SlgWmap_InitPotch();
    MenuWindowData* potch = MenuWindowGetWindowTop();
    ASSERT_NE(potch, nullptr);
    ASSERT_NE(Number(), nullptr);
    EXPECT_EQ(Number()->number, 500);
    EXPECT_LT(potch->child_window_top->rx, -8) << "the coin stands left of the number";

    SlgWmap_SetAddPotch(100);
    // The stored money changes at once; the number on the plate catches up through
    // SlgWmap_AddPotch.
    EXPECT_EQ(SlgGameWork_GetPotch(), 600);
    std::vector<int> shown;
    for (int i = 0; i < 60 && (shown.empty() || shown.back() != 600); i++) {
        SlgWmap_AddPotch();
        shown.push_back(Number()->number);
    }
    // The check of the last eight steps also reads the entry before them, so at least nine are
    // needed.
    ASSERT_GE(shown.size(), 9u);
    // Each frame adds a ninth of what is left, rounded down: 100 / 9 = 11, then 89 / 9 = 9, then
    // 80 / 9 = 8. Once less than 18 is left the step is 1, which makes the final steps even.
    EXPECT_EQ(shown[0], 511);
    EXPECT_EQ(shown[1], 520);
    EXPECT_EQ(shown[2], 528);
    EXPECT_EQ(shown.back(), 600);
    for (size_t i = shown.size() - 8; i < shown.size(); i++) EXPECT_EQ(shown[i] - shown[i - 1], 1) << i;
    EXPECT_EQ(potch->child_window_top->anime_flag, 0) << "the coin stops with the count";

    SlgWmap_SetAddPotch(-700);
    SlgWmap_AddPotch();
    // A loss counts the same way: 700 / 9 = 77 off the first frame.
    EXPECT_EQ(Number()->number, 600 - 77);
    EXPECT_EQ(Number()->r, 222) << "the money is clamped at 0, not in debt";
    for (int i = 0; i < 80; i++) SlgWmap_AddPotch();
    // 600 - 700 = -100 on the plate, while the stored money stops at 0.
    EXPECT_EQ(Number()->number, -100) << "the shown number counts the whole change";
}

TEST_F(WmapPlates, DatePlateSpacesItsDigitsByWidth) {
    SlgWmap_SetDay(5);
    SlgWmap_SetMonth(12);
    SlgWmap_SetWeek(2);
    SlgWmapInitDateMessage();
    SlgWmap_SetDateMessage();
    struct Part { int tex; float x, y; short u, w; };
    std::vector<Part> parts;
    for (MenuWindowDataTex* t = MenuWindowGetWindowTop()->tex_window_top; t; t = t->next_window) {
        parts.push_back({t->tex_id, t->rx, t->ry, t->u, t->w});
    }
    auto find = [&](int tex, float x) {
        for (const Part& p : parts) {
            if (p.tex == tex && p.x == x) return p;
        }
        // A part that is not there comes back with texture 0 and width 0, so the checks fail on
        // values instead of reading a missing entry.
        return Part{0, 0, 0, 0, 0};
    };
    EXPECT_EQ(find(16503, 112).w, 36) << "no tens digit: the 5 at 112";
    // The digits lie side by side in the texture, so a digit starts at the sum of the widths
    // before it: 0 to 4 take 180, and the 5 begins there.
    EXPECT_EQ(find(16503, 112).u, 40 + 28 + 36 + 32 + 44);
    EXPECT_EQ(find(16504, 91).u, 35) << "the month's 2 ends at 108";
    // The digits are set from right to left: the 2 is 17 wide and starts at 91, the 1 is 15 wide
    // and starts at 91 - 15 = 76.
    EXPECT_EQ(find(16504, 76).w, 15) << "and its 1 just left of it";
    EXPECT_EQ(find(16469, 16).tex, 16469) << "week day 2's name";
    EXPECT_EQ(parts.size(), 6u);

    // A date from a card outside the plate's tables.
    SlgWmap_SetDay(0);
    SlgWmap_SetMonth(13);
    SlgWmap_SetWeek(9);
    // The plate's parts are replaced, not added to. Month 12 keeps two digits and day 1 has one,
    // so the count is six again.
    SlgWmap_SetDateMessage();
    int count = 0;
    for (MenuWindowDataTex* t = MenuWindowGetWindowTop()->tex_window_top; t; t = t->next_window) count++;
    EXPECT_EQ(count, 6) << "drawn as day 1 of month 12, week day 5";
}

TEST_F(WmapPlates, NewBackgroundPushesTheOldOneBack) {
    SlgWmap_InitBGMenu();
    MenuWindowData* first = SlgWmap_CreateNewBG();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->a, 0);
    EXPECT_EQ(first->w_end, 640);
    MenuWindowData* second = SlgWmap_CreateNewBG();
    EXPECT_EQ(SlgWmap_GetBG(), second);
    EXPECT_EQ(SlgWmap_GetBGOther(), first);
    // Argument 1 drops the background pushed back and keeps the current one; argument 2 below
    // leaves the current one in place too.
    SlgWmap_FreeBGMenu(1);
    EXPECT_EQ(SlgWmap_GetBGOther(), nullptr);
    SlgWmap_FreeBGMenu(2);
    EXPECT_EQ(SlgWmap_GetBG(), second);
}

}  // namespace

namespace {

// The file numbers asked for, in order. The list outlives a test, so a test clears it before
// counting.
std::vector<u_int> loads;
// Data files of a picture table sized by their number.
bool sized_files = false;

}  // namespace

extern "C" int __real__Z8DataSizei(int id);
// The linker's wrap option sends calls to DataSize(int) here. The names are already mangled, so C
// linkage keeps them from being mangled again.
extern "C" int __wrap__Z8DataSizei(int id) { return sized_files ? id * 100 : __real__Z8DataSizei(id); }

// Records the request and reports success without reading a file or touching the buffer.
extern "C" int __wrap__Z11gDataLoadAtiijPv(int kind, int pri, u_int file, void*) {
    EXPECT_EQ(kind, 1);
    EXPECT_EQ(pri, 3);
    loads.push_back(file);
    return 1;
}

namespace {

TEST(WmapPictures, FacilityEntriesOutsideTheTableLoadNothing) {
    loads.clear();
    SlgShisetsu_LoadTex(3);
    // The texture id is set even though nothing could be loaded.
    EXPECT_EQ(SlgShisetsu_GetTexID(), 16574);
    EXPECT_TRUE(loads.empty()) << "no buffer reserved";
    for (int bad : {0, 18, -1}) {
        SlgShisetsu_LoadTex(bad);
        EXPECT_EQ(SlgShisetsu_GetTexID(), 0) << bad;
    }
    EXPECT_TRUE(loads.empty());
    SlgBg_ResetCampAdr();
    SlgWmap_SetSide(1);
    SlgBg_LoadCampTex(2);
    EXPECT_EQ(SlgBg_CheckCampTex(), 7) << "side 1, level 2";
    EXPECT_EQ(SlgBg_GetCampTexID(), 17716);
    SlgBg_LoadCampTex(4);
    EXPECT_EQ(SlgBg_CheckCampTex(), 7) << "no level 4";
    SlgBg_FreeCampTex();
    // These tests have no fixture to restore the side, and the map tests expect side 0.
    SlgWmap_SetSide(0);
}

TEST(WmapPictures, EachBufferFitsTheLargestFileOfItsTable) {
    sized_files = true;
    // A file's size is its number times 100 here, so the largest file is the one with the highest
    // number in the table: 243 gives 24300.
    EXPECT_EQ(slgbg_file_size(), 243 * 100);
    EXPECT_EQ(slgbg_camp_file_size(), 267 * 100);
    EXPECT_EQ(slg_shisetsu_file_size(), 259 * 100);
    const int before = zuMemSize();
    SlgShisetsu_InitMalloc();
    // The memory in use must grow by exactly the computed size and return to its start after the
    // free.
    EXPECT_EQ(zuMemSize() - before, slg_shisetsu_file_size());
    SlgShisetsu_FreeMalloc();
    EXPECT_EQ(zuMemSize(), before);
    sized_files = false;
    EXPECT_EQ(slgbg_camp_file_size(), 0) << "no files: nothing to reserve";
}

}  // namespace
