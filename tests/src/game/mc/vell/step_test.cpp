// The data transfer at a new game over the earlier layer's load screens, on
// host cards with scripted buttons: the question's answers and fades, the
// load of a chosen save and what it carries over, the slot menu's notices
// and the list window; the layer's save screens (the write, the overwrite
// question, the format, the cleared game) and its boot-check step.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "src/game/g_exec.h"
#include "src/game/g_font.h"
#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/mc/g_mc_process.h"
#include "src/game/mc/g_mc_sl_menu.h"
#include "src/game/mc/g_mc_sl_menu_main.h"
#include "src/game/mc/g_mc_step.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/nr/nr_allocator.h"
#include "src/nr/nr_helper.h"
#include "src/nr/nr_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "src/game/sys/g_task.h"
#include "tests/src/game/mc/vell/vell_fixture.h"
#include "tests/support/dar_fixture.h"
#include "zu/sys/zu_memory.h"

void _inherit_save_data();

namespace {

constexpr unsigned short UP = 0x1000;
// Decide with up held: the load question's cursor goes to Yes first; the
// other screens do not read held buttons.
constexpr VellPad DECIDE_YES{0, 0, UP, true, false};

GMc::SLMenuData_* MenuData() {
    NRProcessType* p = NRProcessFind(GMc::SL_MENU_PROCESS_ID);
    if (!p) return nullptr;
    return static_cast<NR::ProcessHelper<GMc::SLMenuData_*>*>(NR::ProcessHelperBase::GetHelperInstance(p))->GetData();
}

std::string DialogText() {
    GMc::SLMenuData_* d = MenuData();
    return d && d->ap_dialog ? d->ap_dialog->GetStr() : "";
}

int Inherit() { return SlgMcStepInheritMain(); }

class VellStepTest : public VellTest {
protected:
    void SetUp() override {
        VellTest::SetUp();
        blocks_ = zuMemBlockCount();
        SlgSavedataInit();
    }
    void TearDown() override {
        EXPECT_EQ(zuMemBlockCount(), blocks_) << "the transfer left blocks in the heap";
        VellTest::TearDown();
    }
    // Presses decide every `every` frames until the step answers.
    int DecideUntilDone(VellPad pad, int every = 20) {
        for (int i = 0; i < 4000; i++) {
            if (i % every == every - 1) vell.pads.push_back(pad);
            else vell.pads.push_back({});
            if (int r = Frame(Inherit)) return r;
        }
        ADD_FAILURE() << "the transfer did not end";
        return 0;
    }
    int blocks_ = 0;
};

}  // namespace

TEST_F(VellStepTest, WithoutEarlierSavesTheNewGameGoesOnAtOnce) {
    int frames = 0;
    int r = 0;
    while (!(r = Frame(Inherit)) && frames < 100) frames++;
    EXPECT_EQ(r, 2);
    EXPECT_LT(frames, 20);
    EXPECT_TRUE(vell.loads.empty());
    EXPECT_TRUE(vell.fades.empty());
}

TEST_F(VellStepTest, NoAtTheQuestionEndsAtOnceAndLeavesTheRecord) {
    Put({});
    SlgInheritData before = *SlgSavedataGetInherit();
    // 0.8 s after the fade-in the question shows; down, then decide on No.
    Press(70, {0x4000, 0, 0, false, false});
    Press(0, DECIDE);
    int frames = 0, r = 0;
    while (!(r = Frame(Inherit)) && frames < 200) frames++;
    EXPECT_EQ(r, 2);
    EXPECT_LE(frames, 72);
    EXPECT_EQ(std::count(vell.fades.begin(), vell.fades.end(), "out 0.3"), 0);
    EXPECT_EQ(std::memcmp(&before, SlgSavedataGetInherit(), sizeof(before)), 0);
    EXPECT_EQ(vell.loads, std::vector<unsigned>{22});
    EXPECT_EQ(vell.frees, std::vector<unsigned>{22});
}

TEST_F(VellStepTest, CancelAtTheQuestionFadesOutThenBacksOut) {
    Put({});
    // No button is read before the question: the cancel at frame 40 is lost.
    Press(40, CANCEL);
    Press(29, CANCEL);
    int frames = 0, r = 0;
    while (!(r = Frame(Inherit)) && frames < 300) frames++;
    EXPECT_EQ(r, 1);
    EXPECT_EQ(vell.fades, (std::vector<std::string>{"in 0.3", "out 0.3"}));
    // The cancel comes at frame 70; the fade-out takes 18 frames.
    EXPECT_GE(frames, 70 + 18);
    EXPECT_LE(frames, 70 + 20);
}

TEST_F(VellStepTest, TransferCarriesNamesVoiceAndCharacterStates) {
    mk::VellSaveOptions s;
    s.no = 3;
    s.player = "ABCDEFGHIJKLMNOPQRST";   // longer than its field: cut at 16
    s.homebase = "0123456789abcdef";     // exactly 16 characters
    s.military = "Army";
    s.voice_type = 2;
    Put(s);
    SlgInheritData* r = SlgSavedataGetInherit();
    for (int i = 0; i < SLG_VELL_CHARA_MAX; i++) r->star108[i].unused = static_cast<u_char>(i % 8);
    EXPECT_EQ(DecideUntilDone(DECIDE_YES), 2);
    EXPECT_STREQ(r->name.player, "ABCDEFGHIJKLMNOP");
    EXPECT_STREQ(r->name.homebase, "0123456789abcdef");
    EXPECT_STREQ(r->name.military, "Army");
    EXPECT_EQ(r->voice_type, 2);
    const std::vector<uint8_t> file = mk::VellSaveDataFile(s);
    for (int i = 0; i < SLG_VELL_CHARA_MAX; i++) {
        GCharaData_ c;
        std::memcpy(&c, file.data() + 32 + offsetof(GSavedataType_, chara) + i * sizeof(GCharaData_), sizeof(c));
        EXPECT_EQ(r->star108[i].dead_state, c.dead_state & 0xF) << i;
        EXPECT_EQ(r->star108[i].is_membership, (c.flags >> 3) & 1) << i;
        EXPECT_EQ(r->star108[i].unused, i % 8) << i;
    }
    // The load was confirmed with sound 18; the buffer is gone.
    EXPECT_NE(std::find(vell.sounds.begin(), vell.sounds.end(), 18), vell.sounds.end());
    EXPECT_FALSE(GMcStepIsRunning());
}

TEST_F(VellStepTest, BackingOutOfTheLoadScreensAsksAgain) {
    Put({});
    // Yes at the question, then cancel at the slot choice.
    Press(70, DECIDE);
    Press(40, CANCEL);
    // The question stands on the picture with the key guide; over the load
    // screens the picture is hidden.
    auto drawn = [] {
        vell.textures.clear();
        vell.widths.clear();
        gTaskExec(2);
        const bool bg = std::count(vell.textures.begin(), vell.textures.end(), 17938u) > 0;
        const bool keys = std::count(vell.widths.begin(), vell.widths.end(), 9004) > 0;
        return std::make_pair(bg, keys);
    };
    for (int i = 0; i < 70; i++) Frame(Inherit);
    EXPECT_EQ(drawn(), std::make_pair(true, true));
    for (int i = 0; i < 30; i++) Frame(Inherit);
    EXPECT_EQ(drawn(), std::make_pair(false, true));
    // The load screens fade in and out; then the question's fade-in.
    ASSERT_TRUE(RunUntil(Inherit, [] { return std::count(vell.fades.begin(), vell.fades.end(), "in 0.3") == 3; }));
    EXPECT_EQ(vell.fades, (std::vector<std::string>{"in 0.3", "out 0.3", "in 0.3", "out 0.3", "in 0.3"}));
    // The question comes back 0.8 s later: a cancel held from now on is read
    // on its 48th frame, and the fade-out takes 18 more.
    int frames = 0, r = 0;
    while (!r && frames < 200) {
        vell.pads.push_back(CANCEL);
        r = Frame(Inherit);
        frames++;
    }
    EXPECT_EQ(r, 1);
    EXPECT_GE(frames, 48 + 18);
    EXPECT_LE(frames, 48 + 20);
}

TEST_F(VellStepTest, StepEntryRepeatsItsResultUntilTheOwnerMovesOn) {
    Press(10, DECIDE);   // slot 1
    Press(40, CANCEL);   // the unformatted-card notice does not show: a formatted empty card
    Press(20, CANCEL);   // back at the slot choice: cancel
    const int r = RunUntilDone(GMcStepLoadMenuMain, 400);
    EXPECT_EQ(r, 1);
    EXPECT_EQ(Frame(GMcStepLoadMenuMain), 1);
    EXPECT_FALSE(GMcStepIsRunning());
}

// The save screens write the card file buffer (with the icon model of the
// loaded archives) while the game is paused.
class VellSaveTest : public VellStepTest {
protected:
    void SetUp() override {
        VellStepTest::SetUp();
        CdDarEntry icon;
        icon.no = 20955;
        icon.bytes.assign(37764, 0x5A);
        dar_ = DarFixtureAdd({icon});
        Fill(1, 7);
    }
    void TearDown() override {
        DarFixtureRelease(dar_);
        GMcDataFree();
        VellStepTest::TearDown();
    }
    // A recognisable image in the buffer, saved at save point `point`.
    static void Fill(int seed, int point) {
        auto* image = static_cast<GMcFileType_*>(GMcDataGet());
        for (size_t i = 0; i < sizeof(image->data); i++) image->data[i] = static_cast<u_char>(i * 3 + seed);
        GSystemdataSetSavepoint(point, 0);
    }
    static std::string Body() {
        const auto* image = static_cast<const GMcFileType_*>(GMcDataGet());
        return std::string(reinterpret_cast<const char*>(image->data), sizeof(image->data));
    }
    std::string SavedBody(int no) const {
        char dir[32];
        std::snprintf(dir, sizeof dir, "BASLUS-68203vl%02d", no);
        const std::string file = mctest::read_file(card[0] + "/" + dir + "/" + dir);
        return file.size() == sizeof(GMcFileType_) ? file.substr(32) : std::string();
    }
    // Runs the save step until the dialog shows `text`.
    bool Shows(const std::string& text, int limit = 300) {
        return RunUntil(GMcStepSaveMenuMain, [&] { return DialogText() == text; }, limit);
    }
    static std::string Msg(int id) { return GMcMsgGet(id); }
    void* dar_ = nullptr;
};

TEST_F(VellSaveTest, SaveWritesTheBufferToAFreeNumberAndOverwritesOnlyAfterYes) {
    EXPECT_EQ(Frame(GMcStepSaveMenuMain), 0);
    EXPECT_EQ(gExecIsPaused(), 1) << "the game waits while the save screens run";
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU)));
    Press(0, DECIDE);   // slot 1: its list, the cursor on 00 (no save yet)
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    Press(5, DECIDE);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_SAVE_END_MENU_OK)));
    EXPECT_TRUE(MenuData()->is_saved);
    EXPECT_EQ(SavedBody(0), Body());
    auto* back = static_cast<GMcFileType_*>(zuMalloc(sizeof(GMcFileType_)));
    const std::string file = mctest::read_file(card[0] + "/BASLUS-68203vl00/BASLUS-68203vl00");
    std::memcpy(back, file.data(), sizeof(GMcFileType_));
    EXPECT_TRUE(GMc::Process::Load::IsValidFile(back, 0));
    zuFree(back);
    // The notice goes back to the slot choice; cancel leaves.
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU)));
    Press(0, CANCEL);
    EXPECT_EQ(RunUntilDone(GMcStepSaveMenuMain, 300), 1);
    EXPECT_EQ(gExecIsPaused(), 0);

    // 00 holds a save now: No keeps it, Yes writes over it.
    const std::string first = SavedBody(0);
    Fill(2, 7);
    StepInit();
    Press(5, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain,
                         [] { return MenuData()->file_data[0].state == GMc::FILE_STATE_VALID; }, 300));
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU)));
    Press(0, DECIDE);   // the cursor starts on No
    ASSERT_TRUE(Shows(""));
    EXPECT_EQ(SavedBody(0), first);
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU)));
    Press(0, DECIDE_YES);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_SAVE_END_MENU_OK)));
    EXPECT_EQ(SavedBody(0), Body());
    for (int i = 0; i < 20; i++) Press(9, CANCEL);
    EXPECT_EQ(RunUntilDone(GMcStepSaveMenuMain, 400), 1);
}

TEST_F(VellSaveTest, AFreeNumberWithoutRoomAndAPulledCardTellTheSaveFailed) {
    // Too little room: the free number's panel and its notice say so.
    McHostSetCapacity(0, 60);
    Press(5, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    EXPECT_EQ(std::string(GMc::Menu::Panel::Get(0)->GetStr()), "00: Insufficient space");
    Press(0, DECIDE);
    char num[16], need[32], ascii[16], text[512];
    GMc::SLMenuSlotTitle(num, -1);
    std::snprintf(ascii, sizeof ascii, "%d", GMc::Util::GetMcNeedSize());
    gFontConvertAscii2Sjis(need, ascii);
    std::snprintf(text, sizeof text, GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_ERROR_MENU_NOFREE), num, need);
    ASSERT_TRUE(Shows(text));
    EXPECT_TRUE(mctest::host_names(card[0]) == std::vector<std::string>{".mccard"}) << "nothing written";
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(""));

    // A card pulled while the save runs: the card is examined again and its
    // notice begins with the failure.
    McHostSetCapacity(0, 8000);
    Press(0, CANCEL);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU)));
    Press(0, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    Press(0, DECIDE);
    char saving[512];
    std::snprintf(saving, sizeof saving, GMcMsgGet(G_MC_MSG_SL_MENU_SAVE), num, num);
    ASSERT_TRUE(Shows(saving));
    McHostPullCard(0);
    std::snprintf(text, sizeof text, "%s\n", GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_FAILED));
    const size_t n = std::strlen(text);
    std::snprintf(text + n, sizeof text - n, GMcMsgGet(G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD), num);
    ASSERT_TRUE(Shows(text)) << DialogText();
    EXPECT_FALSE(MenuData()->is_saved);
    for (int i = 0; i < 20; i++) Press(9, CANCEL);
    EXPECT_EQ(RunUntilDone(GMcStepSaveMenuMain, 400), 1);
}

TEST_F(VellSaveTest, AnUnformattedCardIsFormattedOnlyAfterYes) {
    McHostUnformat(0);
    char num[16], question[512];
    GMc::SLMenuSlotTitle(num, -1);
    std::snprintf(question, sizeof question, GMcMsgGet(G_MC_MSG_SL_MENU_FORMAT_MENU), num);
    Press(5, DECIDE);
    ASSERT_TRUE(Shows(question));
    Press(0, DECIDE);   // the cursor starts on No
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU)));
    EXPECT_EQ(McHostCount(MC_FUNC_FORMAT), 0);
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(question));
    Press(0, VellPad{UP, 0, 0, false, false});
    Press(0, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepSaveMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300))
        << "formatted, the card's list opens";
    EXPECT_EQ(McHostCount(MC_FUNC_FORMAT), 1);
    for (int i = 0; i < 20; i++) Press(9, CANCEL);
    EXPECT_EQ(RunUntilDone(GMcStepSaveMenuMain, 400), 1);
}

TEST_F(VellSaveTest, AClearedGameIsAnnouncedAndLeftUnsavedOnlyAfterYes) {
    Fill(3, 196);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_SAVE_CLEAR_DATA)));
    Press(0, DECIDE);
    ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU)));
    for (bool yes : {false, true}) {
        Press(0, CANCEL);
        ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU)));
        if (yes) Press(0, VellPad{UP, 0, 0, false, false});
        Press(0, DECIDE);
        if (!yes) {
            ASSERT_TRUE(Shows(Msg(G_MC_MSG_SL_MENU_PORT_MENU))) << "No: back to the slot choice";
        }
    }
    EXPECT_EQ(RunUntilDone(GMcStepSaveMenuMain, 100), 1);
    EXPECT_EQ(McHostCount(MC_FUNC_OPEN), 0) << "nothing saved";
}

TEST_F(VellStepTest, BootStepWarnsOfACardWithoutRoomUntilYes) {
    auto dialog = [] {
        NRProcessType* p = NRProcessFind(GMc::SL_MENU_PROCESS_ID);
        if (!p) return std::string("(no menu)");
        auto* h = static_cast<NR::ProcessHelper<GMc::BootMenuData_*>*>(NR::ProcessHelperBase::GetHelperInstance(p));
        return h->GetData()->ap_dialog ? std::string(h->GetData()->ap_dialog->GetStr()) : std::string();
    };
    char need[16], no_card[512], no_free[512];
    std::snprintf(need, sizeof need, "%d", GMc::Util::GetMcNeedSize());
    std::snprintf(no_card, sizeof no_card, GMcMsgGet(G_MC_MSG_BOOT_MENU_NO_CARD), need);
    std::snprintf(no_free, sizeof no_free, GMcMsgGet(G_MC_MSG_BOOT_MENU_NO_FREE), "\x82\x50\x81\x45\x82\x51", need);

    // A roomy card in slot 1: no warning.
    EXPECT_EQ(RunUntilDone(GMcStepBootMenuMain, 300), 1);
    EXPECT_EQ(ResetDisabledBy(1), 0);

    const struct {
        const char* what;
        void (*make)(const std::string* card);
        const char* text;
    } cases[] = {
        {"no card in either slot", [](const std::string*) { McHostPullCard(0); }, no_card},
        {"both cards too full", [](const std::string* card) {
             std::filesystem::create_directory(card[1]);
             McHostFormat(1);
             for (int slot : {0, 1}) McHostInsertCard(slot);
             for (int slot : {0, 1}) McHostSetCapacity(slot, 20);
         }, no_free},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        StepInit();
        c.make(card);
        ASSERT_TRUE(RunUntil(GMcStepBootMenuMain, [&] { return dialog() == c.text; }, 300)) << dialog();
        EXPECT_EQ(ResetDisabledBy(1), 1);
        // "No" (the cursor's place) takes the warning down and checks again.
        Press(0, DECIDE);
        EXPECT_EQ(Frame(GMcStepBootMenuMain), 0);
        EXPECT_EQ(dialog(), "");
        ASSERT_TRUE(RunUntil(GMcStepBootMenuMain, [&] { return dialog() == c.text; }, 300)) << dialog();
        Press(0, VellPad{UP, 0, 0, false, false});
        Press(0, DECIDE);   // "Yes": begin anyway
        EXPECT_EQ(RunUntilDone(GMcStepBootMenuMain, 10), 1);
        EXPECT_EQ(ResetDisabledBy(1), 0);
        EXPECT_FALSE(GMcStepIsRunning());
    }
}

TEST_F(VellStepTest, CardNotices) {
    struct Case {
        const char* what;
        void (*make)();
        int mode, msg;
    };
    const Case cases[] = {
        {"unformatted", [] { McHostUnformat(0); }, GMc::NOCARD_UNFORMAT_MODE_, G_MC_MSG_SL_MENU_NOCARD_MENU_UNFORMAT},
        {"first-generation card", [] { McHostSetCardType(0, 1); }, GMc::NOCARD_NOPS2_MODE_,
         G_MC_MSG_SL_MENU_NOCARD_MENU_NOPS2},
        // A card whose format is neither state cannot be used.
        {"unknown format", [] {
             // Every search answers "the same card" and leaves the format as it is.
             McHostForceResult(MC_FUNC_GETINFO, 0, 100000);
             zuMcInfoAddress(mctest::SLOT0)->format = ZU_MC_FORMAT_UNKNOWN;
         }, GMc::NOCARD_NOPS2_MODE_,
         G_MC_MSG_SL_MENU_NOCARD_MENU_NOPS2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StepInit();
        c.make();
        char num[16], expect[512];
        std::snprintf(expect, sizeof(expect), GMcMsgGet(c.msg), GMc::SLMenuSlotTitle(num, -1));
        Press(5, DECIDE);
        const bool shown = RunUntil(GMcStepLoadMenuMain, [&] { return DialogText() == expect; }, 300);
        ASSERT_TRUE(shown) << DialogText();
        EXPECT_EQ(MenuData()->nocard_mode, c.mode);
        // The notice stays (no format question) until a button.
        for (int i = 0; i < 30; i++) Frame(GMcStepLoadMenuMain);
        EXPECT_EQ(DialogText(), expect);
        Press(0, CANCEL);
        Press(5, CANCEL);
        EXPECT_EQ(RunUntilDone(GMcStepLoadMenuMain, 200), 1);
        McHostReset();
        McHostFormat(0);
    }
}

TEST_F(VellStepTest, ListOpensAroundTheMostRecentSave) {
    for (int no : {10, 78}) {
        mk::VellSaveOptions s;
        s.no = no;
        Put(s);
    }
    // 78 is the more recent one.
    std::string index = mctest::read_file(card[0] + "/.mccard");
    const std::string line = "2001-01-01 12:00:00 BASLUS-68203vl78\n";
    ASSERT_NE(index.find(line), std::string::npos);
    index.replace(index.find(line), line.size(), "2002-01-01 12:00:00 BASLUS-68203vl78\n");
    mctest::write_file(card[0] + "/.mccard", index);
    // 80 and 99 are not save numbers of the list.
    mk::VellSaveOptions extra;
    extra.no = 99;
    Put(extra);
    Press(5, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepLoadMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    EXPECT_EQ(std::string(GMc::Menu::Panel::Get(0)->GetStr()).substr(0, 2), "75");
    EXPECT_TRUE(GMc::Menu::Panel::Get(3)->IsActive());
    GMc::SLMenuData_* d = MenuData();
    EXPECT_EQ(d->recent_file_no, 78);
    EXPECT_EQ(d->file_data[10].state == GMc::FILE_STATE_UNKNOWN || d->file_data[10].state == GMc::FILE_STATE_VALID,
              true);
    EXPECT_EQ(d->first_free_file_no, 0);
    // Down twice: 79, then round to 0.
    Press(0, {0, 0x4000, 0, false, false});
    Press(0, {0, 0x4000, 0, false, false});
    for (int i = 0; i < 3; i++) Frame(GMcStepLoadMenuMain);
    EXPECT_EQ(std::string(GMc::Menu::Panel::Get(0)->GetStr()).substr(0, 2), "00");
    EXPECT_TRUE(GMc::Menu::Panel::Get(0)->IsActive());
    // Up from 0: round to 79 on the last page.
    Press(0, {0, UP, 0, false, false});
    for (int i = 0; i < 2; i++) Frame(GMcStepLoadMenuMain);
    EXPECT_EQ(std::string(GMc::Menu::Panel::Get(4)->GetStr()).substr(0, 2), "79");
    EXPECT_TRUE(GMc::Menu::Panel::Get(4)->IsActive());
    // Leave: cancel the list, then the slot choice.
    for (int i = 0; i < 30; i++) Press(9, CANCEL);
    EXPECT_EQ(RunUntilDone(GMcStepLoadMenuMain, 300), 1);
}

TEST_F(VellStepTest, NamesThatFillTheirFieldsAreEndedAt16Characters) {
    // Fields without a terminator, as a save written elsewhere may hold them.
    GSystemdataNameData_* names = GSystemdataGetName();
    std::memset(names->player, 'P', sizeof(names->player));
    std::memset(names->homebase, 'H', sizeof(names->homebase));
    std::memset(names->military, 'M', sizeof(names->military));
    _inherit_save_data();
    const SlgInheritData* r = SlgSavedataGetInherit();
    EXPECT_EQ(std::string(r->name.player), std::string(16, 'P'));
    EXPECT_EQ(std::string(r->name.homebase), std::string(16, 'H'));
    EXPECT_EQ(std::string(r->name.military), std::string(16, 'M'));
    GMcDataFree();
}

TEST_F(VellStepTest, PanelTextsOfTheFileStates) {
    auto* d = NR::ZuMallocNew<GMc::SLMenuData_>();
    d->mode = 1;
    GMc::FileData_& f = d->file_data[5];
    f.state = GMc::FILE_STATE_VALID;
    std::memset(f.system_data.name.player, 'P', sizeof(f.system_data.name.player));
    f.system_data.player_lv = 7;
    f.system_data.playtime = {3600 * 1000, 0.0f};
    f.system_data.savepoint.point_no = 500;   // no such point: point 0, whose name is missing too
    char buf[GMc::Menu::STR_MAX + 1];
    const std::string valid = GMc::SLMenuMainPanelText(buf, d, 5);
    EXPECT_NE(valid.find("05: " + std::string(16, 'P') + " "), std::string::npos) << valid;
    EXPECT_EQ(valid.find(std::string(17, 'P')), std::string::npos);
    EXPECT_NE(valid.find("LVL07\n  \n  "), std::string::npos) << valid;
    EXPECT_NE(valid.find("999\x81\x46" "59\x81\x46" "59"), std::string::npos) << valid;
    struct Case {
        int state;
        const char* text;
    };
    for (const Case& c : {Case{GMc::FILE_STATE_UNKNOWN, "05: Checking"}, Case{GMc::FILE_STATE_NONE, "05: No save data"},
                          Case{GMc::FILE_STATE_BROKEN, "05: Save data may be corrupt"},
                          Case{GMc::FILE_STATE_FATAL, "05: Save data may be corrupt"}}) {
        f.state = c.state;
        EXPECT_EQ(std::string(GMc::SLMenuMainPanelText(buf, d, 5)), c.text);
    }
    // Saving: the number being saved, the others not read yet, a free
    // number on a card without room for a save.
    d->mode = 0;
    const int need = GMc::Util::GetMcNeedSize();
    struct SaveCase {
        int state, mc_free, saving_no;
        const char* text;
    };
    for (const SaveCase& c : {SaveCase{GMc::FILE_STATE_VALID, need, 5, "05: Saving"},
                              SaveCase{GMc::FILE_STATE_UNKNOWN, need, 6, "05: Unchecked save data"},
                              SaveCase{GMc::FILE_STATE_NONE, need, -1, "05: No save data"},
                              SaveCase{GMc::FILE_STATE_NONE, need - 1, -1, "05: Insufficient space"}}) {
        f.state = c.state;
        EXPECT_EQ(std::string(GMc::SLMenuMainPanelText(buf, d, 5, c.mc_free, c.saving_no)), c.text);
    }
    d->~SLMenuData_();
    zuFree(d);
}

TEST_F(VellStepTest, LoadQuestionAndTheCachedSave) {
    for (int no : {0, 1}) {
        mk::VellSaveOptions s;
        s.no = no;
        s.seed = static_cast<uint8_t>(10 + no);
        Put(s);
    }
    Press(5, DECIDE);
    ASSERT_TRUE(RunUntil(GMcStepLoadMenuMain, [] { return GMc::Menu::Panel::Get(0) != nullptr; }, 300));
    // Save 0 is still being checked: decide waits for it, then asks.
    ASSERT_NE(MenuData()->file_data[0].state, GMc::FILE_STATE_VALID);
    Press(0, DECIDE);
    const std::string question = GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU);
    ASSERT_TRUE(RunUntil(GMcStepLoadMenuMain, [&] { return DialogText() == question; }, 300));
    // Meanwhile save 1 is read into the same file image.
    ASSERT_TRUE(RunUntil(GMcStepLoadMenuMain,
                         [] { return MenuData()->file_data[1].state == GMc::FILE_STATE_VALID; }, 300));
    // Cancel and decide together: cancel.
    Press(0, {0, 0, UP, true, true});
    Frame(GMcStepLoadMenuMain);
    EXPECT_EQ(DialogText(), "");
    // Decide again: the cached save is asked about at once, and Yes takes it.
    Press(1, DECIDE);
    Frame(GMcStepLoadMenuMain);
    Frame(GMcStepLoadMenuMain);
    EXPECT_EQ(DialogText(), question);
    Press(0, DECIDE_YES);
    for (int i = 0; i < 40; i++) Press(9, DECIDE);
    EXPECT_EQ(RunUntilDone(GMcStepLoadMenuMain, 600), 2);
    mk::VellSaveOptions s;
    s.no = 0;
    s.seed = 10;
    std::vector<uint8_t> expect = mk::VellSaveDataFile(s);
    // The window type is set aside while the load screens run.
    GSystemData_ sys;
    std::memcpy(&sys, expect.data() + 32, sizeof(sys));
    sys.setting.window_type = 0;
    std::memcpy(expect.data() + 32, &sys, sizeof(sys));
    EXPECT_EQ(std::memcmp(GMcDataGet(), expect.data(), expect.size()), 0);
    EXPECT_NE(std::find(vell.sounds.begin(), vell.sounds.end(), 18), vell.sounds.end());
    GMcDataFree();
}

TEST_F(VellStepTest, SoftResetAtTheQuestionLeavesTheHeapAsFound) {
    Put({});
    for (int i = 0; i < 60; i++) Frame(Inherit);
    ASSERT_GT(zuMemBlockCount(), blocks_);
    ResetFuncTini();
    EXPECT_EQ(zuMemBlockCount(), blocks_);
}
