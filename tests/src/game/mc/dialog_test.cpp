// Card menu widgets and dialogs: cursors, layout, bounded texts, scroll-bar
// ratios, the pad answers and their sounds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_suspend.h"
#include "src/nr/nr_autoptr.h"
#include "tests/support/menu_harness.h"
#include "src/game/sys/g_dt.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_reset_func.h"
#include "tests/support/wrap_real.h"

namespace {

// State behind the wrapped pad and sound calls: a test sets the input fields, the menu code reads
// them through the wrappers, and each requested sound number is appended in order. Input stays set
// until the test clears it.
struct Pad {
    u16 push = 0, press = 0;
    bool decide = false, cancel = false;
    std::vector<int> sounds;
} pad;

}  // namespace

// Under the linker's --wrap option a call to a function goes to its __wrap_ name, and __real_
// names the function replaced. The wrappers here ignore the pad number and never forward to the
// real functions.
extern "C" u16 __real__Z8gPadPushi(int);
extern "C" u16 __real__Z9gPadPressi(int);
extern "C" u16 __wrap__Z9gPadPressi(int) { return pad.press; }
extern "C" u16 __wrap__Z8gPadPushi(int) { return pad.push; }
extern "C" int __real__Z9gPadPushFii(int, int);
// Function 0 answers from decide and 1 from cancel; any other number reads as not pushed.
extern "C" int __wrap__Z9gPadPushFii(int, int func) { return func == 0 ? pad.decide : func == 1 ? pad.cancel : 0; }
extern "C" void __real__Z12gSoundSECalli(int);
extern "C" void __wrap__Z12gSoundSECalli(int no) { pad.sounds.push_back(no); }
TEST_WRAP_REAL(__real__Z8gPadPushi);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
TEST_WRAP_REAL(__real__Z12gSoundSECalli);

namespace {

// The defaulted comparison covers all five members, so one expectation checks place, size and
// alpha together.
struct Box {
    int x, y, w, h, alpha;
    bool operator==(const Box&) const = default;
};
// SetUp does not empty these, so a test that reads them clears them first.
std::vector<Box> frames, cursors;

}  // namespace

extern "C" void __real__Z19MenuWindowDispFrameiisssssPK6zuCVec(int, int, short, short, short, short, short,
                                                               const zuCVec*);
// The linker matches this by name alone, and the mangled name spells out the parameter types: a
// changed signature of the real function needs both a new name and a new list here. Only position,
// size and the colour's alpha are kept.
extern "C" void __wrap__Z19MenuWindowDispFrameiisssssPK6zuCVec(int, int, short x, short y, short, short w, short h,
                                                               const zuCVec* c) {
    frames.push_back({x, y, w, h, c->w});
}
extern "C" void __real__Z20MenuWindowDispCursorisssssPK6zuCVec(int, short, short, short, short, short,
                                                                const zuCVec*);
extern "C" void __wrap__Z20MenuWindowDispCursorisssssPK6zuCVec(int, short x, short y, short, short w, short h,
                                                                const zuCVec* c) {
    cursors.push_back({x, y, w, h, c->w});
}
TEST_WRAP_REAL(__real__Z19MenuWindowDispFrameiisssssPK6zuCVec);
TEST_WRAP_REAL(__real__Z20MenuWindowDispCursorisssssPK6zuCVec);

namespace {

using GMc2::Menu;

class McMenuTest : public MenuTest {
protected:
    void SetUp() override {
        // The base set-up runs first and its tear-down last, so the scene is allocated and freed
        // while the base fixture is in place.
        MenuTest::SetUp();
        pad = Pad{};
        scene_ = static_cast<zuScene*>(zuCalloc(1, sizeof(zuScene)));
        zuInitSceneContext(scene_);
        // The middle of this screen is (320, 224), which the expected widget positions are worked
        // out from.
        scene_->width = 640;
        scene_->height = 448;
        zuSetSceneContext(scene_);
    }
    void TearDown() override {
        // The context is cleared before the scene is freed, so it never points at released memory.
        zuSetSceneContext(nullptr);
        zuFree(scene_);
        MenuTest::TearDown();
    }
    zuScene* scene_ = nullptr;
    // One frame of input.
    static Menu::ResultType press(GMc2::DialogMenu& d, u16 push, bool decide = false, bool cancel = false) {
        // Input lasts for this one update and is cleared after it, so the next press starts from
        // an idle pad.
        pad.push = push;
        pad.decide = decide;
        pad.cancel = cancel;
        Menu::ResultType r = d.Update();
        pad.push = 0;
        pad.decide = pad.cancel = false;
        return r;
    }
};

// Bits of the push word for the two directions.
constexpr u16 UP = 0x1000, DOWN = 0x4000;

}  // namespace

TEST_F(McMenuTest, DialogCursorWrapsOnlyWhenSetDirectly) {
    const char* sel[3] = {"a", "b", "c"};
    NR::AutoPtr<GMc::Menu::Dialog> three(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::SAVE, 6, 3, 0, "t", sel));
    struct {
        int in, out;
    } cases[] = {{-1, 2}, {3, 0}, {-4, 2}, {7, 1}};
    // The cursor wraps by the number of answers, also over more than one round: with three, -4
    // becomes -4 + 6 = 2 and 7 becomes 7 - 6 = 1.
    for (auto& c : cases) EXPECT_EQ(three->SetCursor(c.in), c.out) << c.in;
    NR::AutoPtr<GMc::Menu::Dialog> one(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::SAVE, 4, 1, 0, "t", sel));
    NR::AutoPtr<GMc::Menu::Dialog> none(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::SAVE, 1, 0, 0, "t", nullptr));
    EXPECT_EQ(one->SetCursor(-1), 0);
    // With no answers there is no count to wrap by, and the cursor must still come out as 0.
    EXPECT_EQ(none->SetCursor(5), 0);

    // A boot box sits 50 pixels lower; moving it moves its texts with it.
    NR::AutoPtr<GMc::Menu::Dialog> boot(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::BOOT, 6, 3, 0, "t", sel));
    EXPECT_EQ(boot->m_Data.pos_and_size.y - three->m_Data.pos_and_size.y, 50);
    // Text positions are in sixteenths of a pixel while the box is in whole pixels, so 50 pixels
    // are 800 units here and the move by -3 below is -48.
    EXPECT_EQ(boot->m_Data.font.pos.y - three->m_Data.font.pos.y, 50 * 16);
    int font_x = boot->m_Data.sel_font[2].pos.x;
    boot->AddPosition(-3, 10);
    EXPECT_EQ(boot->m_Data.sel_font[2].pos.x, font_x - 48);
    // z holds the box's width, which a move leaves alone.
    EXPECT_EQ(boot->m_Data.pos_and_size.z, 544);
    boot->SetFontType(3);
    EXPECT_EQ(boot->m_Data.font.font_type, 3);
    // The font type applies to the message only; the answers keep theirs.
    EXPECT_NE(boot->m_Data.sel_font[0].font_type, 3);
}

TEST_F(McMenuTest, TextsAreCutAt1024BytesAndRatiosClamped) {
    std::string long_text(2000, 'x');
    NR::AutoPtr<GMc::Menu::TitleBar> bar(NR::ZuMallocNew<GMc::Menu::TitleBar>(GMc::Menu::SAVE));
    // Reading the text back as a C string also needs a terminator behind the 1024 kept characters.
    EXPECT_EQ(std::string(bar->SetStr(long_text.c_str())), long_text.substr(0, 1024));
    NR::AutoPtr<GMc::Menu::Dialog> box(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::SAVE, 1, 0, 0, long_text.c_str(), nullptr));
    EXPECT_EQ(std::string(box->GetStr()).size(), 1024u);

    struct {
        float min, max, r0, r1;
    } cases[] = {{0.5f, 0.2f, 0.5f, 0.5f}, {-1.0f, 2.0f, 0.0f, 1.0f}, {0.25f, 0.75f, 0.25f, 0.75f}};
    // Both ends are held within 0 to 1, and the upper one is not allowed below the lower: (0.5,
    // 0.2) becomes (0.5, 0.5).
    for (auto& c : cases) {
        NR::AutoPtr<GMc::Menu::ScrollBar> s(NR::ZuMallocNew<GMc::Menu::ScrollBar>(c.min, c.max));
        EXPECT_EQ(s->GetRatio()[0], c.r0);
        EXPECT_EQ(s->GetRatio()[1], c.r1);
    }

    EXPECT_EQ(GMc::Menu::Panel::Get(0), nullptr);
    ASSERT_TRUE(GMc::Menu::Panel::Create());
    GMc::Menu::Panel* first = GMc::Menu::Panel::Get(0);
    // A second Create succeeds without building anew: the first panel is still the same object.
    // Valid indexes are 0 to 4, and beyond them Get answers null.
    EXPECT_TRUE(GMc::Menu::Panel::Create());
    EXPECT_EQ(GMc::Menu::Panel::Get(0), first);
    EXPECT_EQ(GMc::Menu::Panel::Get(4)->no, 4);
    EXPECT_EQ(GMc::Menu::Panel::Get(5), nullptr);
    GMc::Menu::Panel::Get(1)->SetActive(true);
    Frames(2);
    EXPECT_TRUE(GMc::Menu::Panel::Destroy());
    EXPECT_EQ(GMc::Menu::Panel::Get(0), nullptr);

    // While they exist a soft reset takes the panels with it before the heap
    // goes.
    int hooks = ResetFuncNAttached();
    ASSERT_TRUE(GMc::Menu::Panel::Create());
    EXPECT_EQ(ResetFuncNAttached(), hooks + 1);
    GMc::Menu::Panel::Destroy();
    EXPECT_EQ(ResetFuncNAttached(), hooks);
}

TEST_F(McMenuTest, DialogAnswersAndSounds) {
    NR::AutoPtr<GMc2::DialogMenu> d(NR::ZuMallocNew<GMc2::OverwriteMenu>());
    // The menu opens on its second answer, so the first DOWN below is already a move against the
    // end.
    EXPECT_EQ(d->GetSelectedCursor(), 1);
    // The cursor stops at the ends; a stopped move still reads decide.
    EXPECT_EQ(press(*d, DOWN), Menu::typeRunning);
    EXPECT_EQ(press(*d, UP), Menu::typeRunning);
    EXPECT_EQ(d->GetSelectedCursor(), 0);
    EXPECT_EQ(d->GetCursor(), 0);
    // A move ends the frame's input.
    EXPECT_EQ(press(*d, DOWN, true), Menu::typeRunning);
    // With both directions pushed UP wins: the cursor goes from 1 to 0, and decide is passed over
    // because a move took place.
    EXPECT_EQ(press(*d, UP | DOWN, true), Menu::typeRunning);
    EXPECT_EQ(d->GetSelectedCursor(), 0);
    EXPECT_EQ(press(*d, UP, true), Menu::typeEnter);
    EXPECT_EQ(press(*d, 0, false, true), Menu::typeCancel);
    // The three 7s are the moves 1 to 0, 0 to 1 and 1 to 0. The moves stopped at an end are
    // silent, 13 is the decide and 14 the cancel.
    EXPECT_EQ(pad.sounds, (std::vector<int>{7, 7, 7, 13, 14}));
    d.Reset();
    EXPECT_EQ(pad.sounds.size(), 5u) << "no closing sound";

    // A notice answers silently and sounds its close once, even unanswered.
    pad.sounds.clear();
    d.Reset(NR::ZuMallocNew<GMc2::BrokenFileMenu>());
    EXPECT_EQ(press(*d, 0, true), Menu::typeEnter);
    EXPECT_EQ(press(*d, 0, false, true), Menu::typeCancel);
    d.Reset();
    // The log was emptied before the notice was made, so it spans the notice's whole life; neither
    // answer adds the 13 or 14 of a question.
    EXPECT_EQ(pad.sounds, (std::vector<int>{17, 10}));
}

TEST_F(McMenuTest, ClearNoticeIsDeafAtFirst) {
    NR::AutoPtr<GMc2::ClearAnnounseMenu> d(NR::ZuMallocNew<GMc2::ClearAnnounseMenu>());
    EXPECT_EQ(d->m_Data.pos_and_size.x, 48);
    EXPECT_EQ(d->m_Data.pos_and_size.y, 272);
    int deaf = 0;
    // Counts the frames in which decide is held but not taken. The limit ends the loop if the
    // notice never starts to listen.
    while (press(*d, 0, true) == Menu::typeRunning && deaf < 1000) {
        deaf++;
        Frames(1);
    }
    // 1.5 seconds of frames at the game's frame time.
    EXPECT_GT(deaf, 0);
    // Two frames of slack, since the wait ends on a whole frame: at 1/60 s a frame, 1.5 s is 90
    // frames and 88 to 92 would pass.
    EXPECT_NEAR(deaf * gGetDT(), 1.5f, 2 * gGetDT());
}

TEST_F(McMenuTest, SlotAndSizeFieldsOfTheMessages) {
    struct Case {
        GMc2::DialogMenu* d;
        int lines;
        std::string has;
        int count;
    };
    // Each row gives the box's line count, a piece of its text and how often that piece occurs.
    // The two sizes of the boot message are added up: 118 + 286 = 404.
    std::vector<Case> cases = {
        {NR::ZuMallocNew<GMc2::UpdateNowMenu>(2), 5, "slot 2", 2},
        {NR::ZuMallocNew<GMc2::WritingNowMenu>(1), 4, "slot 1", 1},
        {NR::ZuMallocNew<GMc2::FormatConfirmMenu>(2), 7, "slot 2", 1},
        {NR::ZuMallocNew<GMc2::FailSaveNoCardMenu>(1), 3, "Save failed!\nNo memory card(PS2)\nin MEMORY CARD slot 1.", 1},
        {NR::ZuMallocNew<GMc2::FailSaveRemainMenu>(2, 118), 5, "at least 118KB", 1},
        {NR::ZuMallocNew<GMc2::BootNoCardMenu>(118, 286), 9, "total of 404KB", 1},
        {NR::ZuMallocNew<GMc2::BootFewSuspendDataCapacityMenu>(286), 8, "least 286KB", 1},
    };
    for (Case& c : cases) {
        std::string text = c.d->GetStr();
        EXPECT_EQ(c.d->m_Data.lines, c.lines) << text;
        int found = 0;
        for (size_t at = text.find(c.has); at != std::string::npos; at = text.find(c.has, at + 1)) found++;
        EXPECT_EQ(found, c.count) << text;
        // A percent sign left in the text would mean a format field that was not filled in.
        EXPECT_EQ(text.find('%'), std::string::npos) << text;
        // Takes over the menu made in the table, so it is released at the end of its round.
        NR::AutoPtr<GMc2::DialogMenu> own(c.d);
    }
}

TEST_F(McMenuTest, MenuBaseDrawsOnlyWhileShown) {
    struct Part : GMc2::Menu {
        int draws = 0;
        // A priority of -1 selects the default, which reads back as 5.
        Part() : GMc2::Menu(true, -1) {}
        void Draw() override { draws++; }
    };
    NR::AutoPtr<Part> p(NR::ZuMallocNew<Part>());
    EXPECT_EQ(p->m_DrawPriority, 5);
    EXPECT_EQ(p->Update(), Menu::typeRunning);
    // Draw is reached through the task run, not through Update, and a new menu starts hidden, so
    // this run draws nothing.
    gTaskExec(2);
    EXPECT_EQ(p->draws, 0);
    p->SetDisplayFlag(true);
    gTaskExec(2);
    EXPECT_EQ(p->draws, 1);
}

// Where the widgets draw on a 640 x 448 screen.
TEST_F(McMenuTest, WidgetsDrawWhereTheScreenPlacesThem) {
    frames.clear();
    cursors.clear();
    const char* sel[2] = {"Yes", "No"};
    NR::AutoPtr<GMc::Menu::Dialog> d(NR::ZuMallocNew<GMc::Menu::Dialog>(GMc::Menu::SAVE, 5, 2, 1, "t", sel));
    // Half the blend takes the frame's alpha from 128 to 64, and the cursor's with it.
    d->SetBlendRatio(0.5f);
    gTaskExec(2);
    // Frame: 544 x (5 x 24 + 32) centred 26 pixels above the middle; the
    // cursor bar on the second of the last two lines.
    ASSERT_EQ(frames.size(), 1u);
    // Left edge (640 - 544) / 2 = 48; top 224 - 26 - 76 = 122, where 76 is half the height of 152.
    EXPECT_EQ(frames[0], (Box{48, 224 - 26 - 76, 544, 152, 64}));
    ASSERT_EQ(cursors.size(), 1u);
    // The box's middle is 122 + 76 = 198. Half of five 24-pixel lines below it the text ends at
    // 258; two lines up is the first answer at 210, one down the second at 234, and the bar starts
    // a pixel above. It is 14 pixels narrower than the frame on each side.
    EXPECT_EQ(cursors[0], (Box{62, 122 + 76 + 60 - 48 + 24 - 1, 516, 26, 64}));
    d->SetDisplayFlag(false);
    gTaskExec(2);
    EXPECT_EQ(frames.size(), 1u);
    d.Reset();

    // Panels from 156 above the middle; the active one 8 to the left.
    frames.clear();
    ASSERT_TRUE(GMc::Menu::Panel::Create());
    GMc::Menu::Panel::Get(0)->SetLineType(GMc::Menu::LINE_3);
    GMc::Menu::Panel::Get(1)->SetActive(true);
    gTaskExec(2);
    ASSERT_EQ(frames.size(), 5u);
    // The first top is 224 - 156 = 68. A three-line panel is 84 high and the others 62, with 4
    // pixels between them, hence the steps of 88 and 66.
    EXPECT_EQ(frames[0], (Box{20, 68, 576, 84, 128}));
    EXPECT_EQ(frames[1], (Box{12, 68 + 88, 576, 62, 128}));
    EXPECT_EQ(frames[2], (Box{20, 68 + 88 + 66, 576, 62, 128}));
    GMc::Menu::Panel::Destroy();

    // The thumb spans the visible part of the list.
    NR::AutoPtr<GMc::Menu::ScrollBar> bar(NR::ZuMallocNew<GMc::Menu::ScrollBar>(0.5f, 0.75f));
    gTaskExec(2);
    OBJECT2D_W* thumb = bar->p_o2d[2];
    ASSERT_NE(thumb, nullptr);
    EXPECT_EQ(thumb->pos.y, 224 + 171 - 151);
    EXPECT_EQ(thumb->pos.x, 320 + 285);
    // The thumb's length is the visible share of the list: 0.75 - 0.5 = 0.25.
    EXPECT_FLOAT_EQ(thumb->scale_y, 0.25f);

    NR::AutoPtr<GMc::Menu::TitleBar> title(NR::ZuMallocNew<GMc::Menu::TitleBar>(GMc::Menu::SAVE));
    // Again in sixteenths of a pixel: the two texts stand 115 pixels apart.
    EXPECT_EQ(title->m_Data.font[1].pos.x - title->m_Data.font[0].pos.x, (10 + 105) * 16);
}

namespace {

// The suspend summary's pad answers after its blur and delay.
struct Display {
    // Declared before the menu, which is built from this pointer; members are destroyed in
    // reverse, so the menu goes before the data it was given.
    NR::AutoPtr<SlgMcSuspendFileType> file{static_cast<SlgMcSuspendFileType*>(zuCalloc(1, sizeof(SlgMcSuspendFileType)))};
    NR::AutoPtr<GMc2::SuspenddataDisplayMenu> menu{NR::ZuMallocNew<GMc2::SuspenddataDisplayMenu>(file.Get())};
    // Updates until the question is open; the number of updates.
    int open() {
        int n = 0;
        // The update that opens the question is counted too. The limit of 200 ends the loop if it
        // never opens.
        while (!menu->m_apDialog && n < 200) {
            EXPECT_EQ(menu->Update(), Menu::typeRunning);
            n++;
        }
        return n;
    }
};

}  // namespace

TEST_F(McMenuTest, SuspendDisplayBlursThenAsksAfterHalfASecond) {
    gSetDT(0.125f);
    Display d;
    for (int i = 0; i < 50; i++) {
        // The blur count starts at 50 and drops by one per update, whatever the frame time; the
        // delay only starts once it reaches 0.
        EXPECT_EQ(d.menu->m_numBlur, 50 - i);
        pad.decide = true;   // ignored until the question is open
        EXPECT_EQ(d.menu->Update(), Menu::typeRunning);
    }
    pad.decide = false;
    EXPECT_EQ(d.menu->m_numBlur, 0);
    // 0.5 s at 0.125 s a frame: the plate comes on the fourth update, still
    // hidden in that frame.
    EXPECT_EQ(d.open(), 4);
    EXPECT_FALSE(d.menu->m_Note.GetDisplayFlag());
    EXPECT_EQ(d.menu->Update(), Menu::typeRunning);
    EXPECT_TRUE(d.menu->m_Note.GetDisplayFlag());
    // Square held hides plate and question; released, they come back.
    pad.press = 0x80;
    // Square is read as held, through gPadPress, so it stays in effect until the test clears
    // press.
    d.menu->Update();
    EXPECT_FALSE(d.menu->m_Note.GetDisplayFlag());
    EXPECT_FALSE(d.menu->m_apDialog->m_Data.disp);
    pad.press = 0;
    d.menu->Update();
    EXPECT_TRUE(d.menu->m_Note.GetDisplayFlag());
    EXPECT_TRUE(d.menu->m_apDialog->m_Data.disp);
}

TEST_F(McMenuTest, SuspendDisplayAnswers) {
    gSetDT(0.1f);
    struct Case {
        u16 push;
        bool decide, cancel;
        Menu::ResultType want;
    };
    // The question opens on its first answer: decide alone enters, while decide after a DOWN lands
    // on the second answer and gives the same result as cancel.
    for (const Case c : {Case{0, true, false, Menu::typeEnter}, Case{DOWN, true, false, Menu::typeCancel},
                         Case{0, false, true, Menu::typeCancel}}) {
        Display d;
        d.open();
        // The move goes straight to the dialog, and press clears the pad afterwards; the answer
        // itself is then read through the menu's own update.
        if (c.push) press(*d.menu->m_apDialog, c.push);
        pad.decide = c.decide;
        pad.cancel = c.cancel;
        EXPECT_EQ(d.menu->Update(), c.want);
        pad.decide = pad.cancel = false;
        // An answer also closes the question: the menu no longer holds a dialog.
        EXPECT_FALSE(d.menu->m_apDialog);
    }
}

TEST(SuspendDisplaySepia, TableEnds) {
    u_int clut[256];
    // Called as a static function on a plain array, so no menu has to be built.
    GMc2::SuspenddataDisplayMenu::CallbackFunc_AlphaToSepia(clut, nullptr);
    EXPECT_EQ(clut[0], 0x8000001Eu);     // (30, 0, 0)
    EXPECT_EQ(clut[255], 0x80E1FFFFu);   // (255, 255, 225)
    // Entries hold alpha 0x80 on top, then blue, green and red in the lowest byte. Entry i is (i +
    // 30, i, i - 30) held within 0 to 255, which is why entry 0 has no blue and entry 255 has its
    // red capped.
    EXPECT_EQ(clut[100], 0x80466482u);   // (130, 100, 70)
}
