// The card screen parts and the 52-slot save list: squeezed texts, the
// scroll knob, the boot title's missing card, cursor and page moves with
// their window, the order of the background reads, card entries that name no
// slot, and the plates of loaded saves.
#include <gtest/gtest.h>

#include <cstring>
#include <deque>
#include <string>
#include <vector>

#include "src/game/mc/g_mc2_savelist.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/nr/nr_autoptr.h"
#include "src/game/sys/g_dt.h"
#include "tests/support/menu_harness.h"
#include "tests/support/wrap_real.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {
// Drives the card screen parts and the save list by setting their fields or handing over a made-up
// directory table, running a step and comparing the fields afterwards. This variable is the pad
// input: the wrapped gPadRepeat returns it, and move() sets it for a single Update. The fixture
// supplies a 640 by 448 scene and owns the directory tables until the test body, with its lists,
// has ended. Reads are never carried out here; the tests play the card's part through
// FinishLoadOne and SetFileStatus.
u16 repeat = 0;
}

extern "C" u16 __real__Z10gPadRepeati(int);
// Replaces gPadRepeat(int) through the linker's --wrap option and ignores the argument, so every
// pad reports the same input.
extern "C" u16 __wrap__Z10gPadRepeati(int) { return repeat; }
TEST_WRAP_REAL(__real__Z10gPadRepeati);

namespace {

using List = GMc2::SavedataListMenu;
constexpr u16 UP = 0x1000, RIGHT = 0x2000, DOWN = 0x4000, LEFT = 0x8000;

class SaveListTest : public MenuTest {
protected:
    void SetUp() override {
        MenuTest::SetUp();
        repeat = 0;
        scene_ = static_cast<zuScene*>(zuCalloc(1, sizeof(zuScene)));
        zuInitSceneContext(scene_);
        scene_->width = 640;
        scene_->height = 448;
        zuSetSceneContext(scene_);
    }
    void TearDown() override {
        // The lists are locals of the test bodies and are gone by now, so no list can still be
        // using a table.
        for (void* t : tables_) zuFree(t);
        // The context is unset before its memory is freed, so it never points at a freed scene.
        zuSetSceneContext(nullptr);
        zuFree(scene_);
        MenuTest::TearDown();
    }

    static void move(List& l, u16 dir) {
        repeat = dir;
        l.Update();
        // Cleared at once, so a later Update in the same test does not repeat the move.
        repeat = 0;
    }

    // A directory table of the given entry names on the engine heap, entry i
    // modified at second i.
    sceMcTblGetDir* table(const std::vector<std::string>& names) {
        // One zeroed entry more than there are names. The zeroed memory also ends each name,
        // because strncpy copies at most the field size less one.
        auto* t = static_cast<sceMcTblGetDir*>(zuCalloc(names.size() + 1, sizeof(sceMcTblGetDir)));
        for (size_t i = 0; i < names.size(); i++) {
            std::strncpy(t[i].EntryName, names[i].c_str(), sizeof t[i].EntryName - 1);
            // The fields run from a reserved byte through second, minute, hour, day and month to
            // the year, so i lands in the seconds.
            t[i]._Modify = {0, static_cast<unsigned char>(i), 0, 12, 1, 1, 2026};
        }
        tables_.push_back(t);
        return t;
    }

    // The front element is the read in flight, or -1 when there is none; the rest is the order in
    // which slots will be read.
    static std::vector<int> queue(const List& l) { return {l.m_deqLoadRequest.begin(), l.m_deqLoadRequest.end()}; }

    zuScene* scene_ = nullptr;
    std::vector<void*> tables_;
};

}  // namespace

TEST_F(SaveListTest, ScreenPartsSqueezeTextsPlaceTheKnobAndShowAMissingCard) {
    struct {
        int width, limit;
        float base, want;
    } scales[] = {{580, 580, 1.0f, 1.0f}, {581, 580, 1.0f, 580.0f / 581.0f}, {360, 360, 0.8f, 0.8f},
                  {361, 360, 0.8f, 0.8f * 360.0f / 361.0f}, {720, 360, 0.8f, 0.4f}};
    // A text up to the limit keeps its base scale; a wider one gets base times limit over width,
    // as 0.8 * 360 / 720 = 0.4.
    for (auto& s : scales) EXPECT_FLOAT_EQ(GMc2::Mc2TextScale(s.width, s.limit, s.base), s.want) << s.width;

    NR::AutoPtr<GMc2::ScrollBar> bar(NR::ZuMallocNew<GMc2::ScrollBar>(616, 72));
    struct {
        int pos, want;
    } knobs[] = {{48, 310}, {0, 0}, {4, 25}};
    // The offset is pos * 336 / 52 cut to an integer: 48 gives 310 and 4 gives 25, from 25.8.
    for (auto& k : knobs) {
        bar->SetButtonPosition(k.pos, 52);
        EXPECT_EQ(bar->m_Offset, k.want) << k.pos;
    }

    NR::AutoPtr<GMc2::BootTitleBarMenu> boot(NR::ZuMallocNew<GMc2::BootTitleBarMenu>(-1, 7936));
    EXPECT_EQ(std::string(boot->m_strTitle), "MEMORY CARD slot 1 and 2 --KB 7936KB free");
    NR::AutoPtr<GMc2::TitleBarMenu> title(NR::ZuMallocNew<GMc2::TitleBarMenu>(2, 100, 2));
    EXPECT_EQ(std::string(title->m_strTitle), "MEMORY CARD slot 2  100KB free");
}

TEST_F(SaveListTest, BackgroundDarkensToHalfInHalfASecond) {
    NR::AutoPtr<GMc2::BackgroundMenu> bg(NR::ZuMallocNew<GMc2::BackgroundMenu>());
    bg->SetDisplayFlag(true);
    gSetIPF(1);
    // Half a second in whole frames, with 0.5 added so that the cast rounds instead of cutting; at
    // 1/60 second a frame this is 30. gSetIPF comes first, so the frame time is read after that
    // setting.
    const int frames = static_cast<int>(0.5f / gGetDT() + 0.5f);
    Frames(frames - 1);
    EXPECT_LT(bg->m_fCounter, 1.0f);
    Frames(1);
    EXPECT_FLOAT_EQ(bg->m_fCounter, 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(bg->m_fCounter, 1.0f) << "it stays at half black";
}

TEST_F(SaveListTest, CursorAndPageMovesWrapAndTheWindowFollows) {
    // Four plates are in view, so the last window starts at 48. RIGHT and LEFT move cursor and
    // window by 4: 49 + 4 wraps to 1. A page left that would take the window below 0 stops both at
    // 0, as 5/3 does, but from a window already at 0 it wraps, 1/0 going to 49/48. UP and DOWN
    // shift the window only when the cursor leaves it.
    struct {
        int sel, start;
        u16 dir;
        int want_sel, want_start;
    } cases[] = {
        {51, 48, DOWN, 0, 0},   {0, 0, UP, 51, 48},    {49, 48, RIGHT, 1, 0}, {2, 1, LEFT, 0, 0},
        {5, 3, LEFT, 0, 0},     {10, 8, LEFT, 6, 4},   {1, 0, LEFT, 49, 48},  {3, 0, DOWN, 4, 1},
        {20, 20, UP, 19, 19},   {50, 48, UP, 49, 48},
    };
    for (auto& c : cases) {
        NR::AutoPtr<List> l(NR::ZuMallocNew<List>(false, 0));
        l->m_idxSelected = c.sel;
        l->m_idxStartViewPlate = c.start;
        move(*l, c.dir);
        EXPECT_EQ(l->m_idxSelected, c.want_sel) << c.sel << "/" << c.start << " dir " << std::hex << c.dir;
        EXPECT_EQ(l->m_idxStartViewPlate, c.want_start) << c.sel << "/" << c.start << " dir " << std::hex << c.dir;
        // The knob follows the window's start and not the cursor, so 50 to 49 inside window 48
        // leaves it at 310.
        EXPECT_EQ(l->m_ScrollBar.m_Offset, c.want_start * 336 / 52);
    }
}

TEST_F(SaveListTest, ReadsComeInFlightCursorViewThenByDistance) {
    NR::AutoPtr<List> l(NR::ZuMallocNew<List>(false, 0));
    // The newest entry (index 2, slot 7) is read first, behind the placeholder.
    l->SetMcTable(table({"DERAZI-68417-03", "DERAZI-68417-50", "DERAZI-68417-07", "DERAZI-68417-49"}), 4, 2);
    // The other slots follow by distance from the cursor on 7: slot 3 is 4 away, 49 is 42 and 50
    // is 43.
    EXPECT_EQ(queue(*l), (std::vector<int>{-1, 7, 3, 49, 50}));
    EXPECT_EQ(l->m_idxSelected, 7);
    // The window puts the cursor on its last plate, 7 - 3 = 4.
    EXPECT_EQ(l->m_idxStartViewPlate, 4);
    EXPECT_EQ(l->GetFileStatus(7), List::csWaitLoading);
    // Times are kept by slot and not by table index: slot 50 was entry 1, hence second 1.
    EXPECT_EQ(l->m_vectorModifiedTime[50].Sec, 1);

    // Cursor 50, window 48: in flight, 50, then 48, 49, 51, then the rest by
    // distance from 50.
    l->m_deqLoadRequest = {12, 3, 51, 49, 20, 50, 48, 7};
    l->m_idxSelected = 50;
    l->m_idxStartViewPlate = 48;
    l->SortLoadRequest();
    // Slot 12 stays in front although it is 38 slots from the cursor, since its read is already
    // running. Outside the window the distances are 30 for slot 20, 43 for 7 and 47 for 3.
    EXPECT_EQ(queue(*l), (std::vector<int>{12, 50, 48, 49, 51, 20, 7, 3}));

    // A cancelled read is taken again after the placeholder.
    l->CancelLoad();
    // Cancelling put -1 ahead of 12, so this finish removes only the placeholder; the next one
    // takes 12 and marks it loaded.
    EXPECT_EQ(l->FinishLoadOne(), -1);
    EXPECT_EQ(l->FinishLoadOne(), 12);
    EXPECT_EQ(l->GetFileStatus(12), List::csLoaded);
    l->SetFileStatus(49, List::csLoaded);
    EXPECT_EQ(queue(*l), (std::vector<int>{50, 48, 51, 20, 7, 3})) << "a loaded slot needs no read";
}

TEST_F(SaveListTest, EntriesThatNameNoSlotAreSkipped) {
    EXPECT_EQ(List::SlotFromEntryName("DERAZI-68417-00"), 0);
    EXPECT_EQ(List::SlotFromEntryName("DERAZI-68417-51"), 51);
    // 52 is the first number past the last slot. The colon follows '9' in ASCII, so digit
    // arithmetic without a check would read "0:" as 10.
    for (const char* bad : {"DERAZI-68417-52", "DERAZI-68417-7x", "DERAZI-68417-0:", "DERAZI-68417-99", "7", ""})
        EXPECT_EQ(List::SlotFromEntryName(bad), -1) << bad;

    NR::AutoPtr<List> l(NR::ZuMallocNew<List>(true, 0));
    // The newest entry names no slot: the queue still starts with "no read
    // in flight", so slot 5 is read rather than taken as read.
    l->SetMcTable(table({"DERAZI-68417-0:", "DERAZI-68417-05", "DERAZI-68417-7x", "DERAZI-68417-73"}), 4, 0);
    EXPECT_EQ(queue(*l), (std::vector<int>{-1, 5}));
    EXPECT_EQ(l->FinishLoadOne(), -1);
    EXPECT_EQ(l->GetNextLoadTarget(), 5);
    // With no slot for the newest entry the cursor stays at 0 and does not move to slot 5.
    EXPECT_EQ(l->m_idxSelected, 0);
    EXPECT_EQ(l->GetFileStatus(10), List::csNoData) << "'0:' is not slot 10";
    int waiting = 0;
    // Counting over all slots also catches a bad entry that was put down under some other number.
    for (int s = 0; s < List::SLOT_NUM; s++) waiting += l->GetFileStatus(s) == List::csWaitLoading;
    EXPECT_EQ(waiting, 1);
}

TEST_F(SaveListTest, PlatesShowTheSlotsStatusAndAClearedGame) {
    NR::AutoPtr<List> l(NR::ZuMallocNew<List>(false, 0));
    auto* file = static_cast<SlgMcFileType*>(zuCalloc(1, sizeof(SlgMcFileType)));
    file->savedata.system.player_level = 12;
    // 3723 seconds is 1:02:03; the added 100 hours make it 101:02:03 and show that three-digit
    // hours fit the plate.
    file->savedata.system.playtime.sec = 3723 + 100 * 3600;
    file->savedata.system.chapter_flag = 25;
    file->savedata.world.month = 3;
    file->savedata.world.day = 14;
    file->savedata.world.week = 2;
    l->SetDispData(1, *file);
    l->SetFileStatus(1, List::csLoaded);
    l->SetFileStatus(2, List::csFileBroken);
    l->SetFileStatus(3, List::csNowLoading);
    l->m_idxSelected = 1;
    // The plates are filled from the slots' data and status here, so those must be set before. The
    // window still starts at 0, so plate i shows slot i.
    l->UpdateScroll();
    const GMc2::NotePlateMenu* n = l->m_Note;
    EXPECT_EQ(std::string(n[0].m_strMessageLine[0]), "00:No save data");
    EXPECT_EQ(n[0].m_DisplayStyle, GMc2::NotePlateMenu::dsCenter);
    // The literal is split because a hex escape takes in every hex digit that follows; joined, the
    // digits 12 would become part of \x96.
    EXPECT_EQ(std::string(n[1].m_strMessageLine[0]), "01\x81\x46\x82\x6B\x82\x96" "12 101\x81\x46" "02\x81\x46" "03");
    EXPECT_EQ(std::string(n[1].m_strMessageLine[2]), "------");
    EXPECT_TRUE(n[1].m_bClearData);
    EXPECT_TRUE(n[1].m_bDisplayCalendar);
    EXPECT_EQ(n[1].m_Month * 100 + n[1].m_Date * 10 + n[1].m_DayType, 3 * 100 + 14 * 10 + 2);
    EXPECT_EQ(std::string(n[2].m_strMessageLine[0]), "02:Save data may be corrupt");
    EXPECT_EQ(std::string(n[3].m_strMessageLine[0]), "03:Checking");
    EXPECT_EQ(n[3].m_DisplayStyle, GMc2::NotePlateMenu::dsHalf);
    // The plate under the cursor is large and pushes the next one down.
    EXPECT_TRUE(n[1].m_bLarge);
    EXPECT_FALSE(n[0].m_bLarge);
    // The first plate is at 72. A small plate takes 80 and a large one 128, so plate 2 lies at 280
    // instead of 232.
    EXPECT_EQ(n[1].m_Y, 72 + 80);
    EXPECT_EQ(n[2].m_Y, 72 + 80 + 128);
    Frames(2);
    zuFree(file);
}
