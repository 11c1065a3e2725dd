/*
 * Checks how word code, the binary form of an event script, is read into an ExecData with unit
 * records, timelines, containers and actions. Most tests write the script as text and pass it to
 * Load, which gives null when the reader refuses it; others hand raw words to WordCodeData. A
 * successful load must be released with Free, because the fixture compares the memory block count
 * around each test.
 */
#include <cstring>
#include "src/game/slg/me/action/sme_action_list.h"
#include "src/game/slg/me/sme_action.h"
#include "src/game/slg/slg_stage_data.h"
#include "tests/src/game/slg/me/sme_fixture.h"
#include "tests/support/wrap_real.h"
#include "zu/sys/zu_memory.h"

extern "C" int __real__Z18SlgStage_IsValidIDi(int);
TEST_WRAP_REAL(__real__Z18SlgStage_IsValidIDi);
// Stage validity comes from the fixture, which lets the scripts below use 5 as a valid stage and 7
// as an invalid one.
extern "C" int __wrap__Z18SlgStage_IsValidIDi(int id) { return smetest::StageValid(id) ? 1 : 0; }

namespace {

using smetest::Free;
using smetest::Load;

// Timeline 0 gets containers for unit 0, unit 1 and the map, in that order, and timeline 1 gets
// one for unit 1 only. Tests rely on these indexes and on unit 0 having no container on timeline
// 1.
const char* const HEAD =
    "version 1\n"
    "event 5 291\n"
    "unit 0 0 0 0 1 0 -1\n"
    "unit 1 1 2 0 0x10000005 1 -1\n"
    "timeline 0\n"
    "timeline 1\n"
    "ucontainer 0 0\n"
    "ucontainer 0 1\n"
    "mcontainer 0\n"
    "ucontainer 1 1\n";

class WordCode : public ::testing::Test {
protected:
    void SetUp() override { blocks_ = zuMemBlockCount(); }
    // Also catches a refused load that leaves part of its data allocated.
    void TearDown() override { EXPECT_EQ(zuMemBlockCount(), blocks_); }
    int blocks_ = 0;
};

TEST_F(WordCode, AWellFormedScriptBuildsRecordsTimelinesAndActions) {
    // The actions are deliberately out of container order, since each finds its place by timeline
    // and unit number. The line after "end" names timeline 9, which would make the reader refuse
    // the script if it were read.
    SME::ExecData* ed = Load(std::string(HEAD) +
                             "UAWait 0 1 1.5\n"
                             "MAWait 0 0.25\n"
                             "UAWait 0 0 2.0\n"
                             "UASetUnitDir 1 1 3\n"
                             "end\n"
                             "UAWait 9 9 1.0\n");   // after the end word
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->version, 1);
    EXPECT_EQ(ed->ev_no.stage, 5);
    EXPECT_EQ(ed->ev_no.no, 291);
    ASSERT_EQ(ed->unit_init_data.size(), 2u);
    const SMEUnitInitData& u = ed->unit_init_data[1];
    EXPECT_EQ(u.need, SME_UNIT_INIT_DATA_NEED_OPTIONAL);
    EXPECT_EQ(u.side, 2);
    EXPECT_EQ(u.chara_id, 0x10000005);
    EXPECT_EQ(u.deploy, SME_UNIT_INIT_DATA_DEPLOY_ABSENT);
    EXPECT_EQ(u.game_unit_no, -1);
    ASSERT_EQ(ed->timeline_data.size(), 2u);
    const auto& t0 = ed->timeline_data[0].containers;
    ASSERT_EQ(t0.size(), 3u);
    EXPECT_EQ(t0[0]->Size(), 1);   // unit 0
    EXPECT_EQ(t0[1]->Size(), 1);   // unit 1
    EXPECT_EQ(t0[2]->Size(), 1);   // map
    EXPECT_EQ(t0[1]->At(0)->GetType(), 11);
    const SME::ActionArgData* a = t0[1]->At(0)->Arg(0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->type, SME::ARG_REAL);
    EXPECT_FLOAT_EQ(a->d.r, 1.5f);
    // The timeline and unit numbers only route the action and are not kept as arguments, so the
    // wait's 1.5 is argument 0 and nothing follows it.
    EXPECT_EQ(t0[1]->At(0)->Arg(1), nullptr);
    EXPECT_EQ(t0[2]->At(0)->GetCategory(), SME::MAP_ACTION_DATA);
    EXPECT_EQ(ed->timeline_data[1].containers[0]->At(0)->GetType(), 6);
    EXPECT_EQ(ed->timeline_data[1].containers[0]->At(0)->Arg(0)->d.i, 3);
    Free(ed);
}

TEST_F(WordCode, AnEmptyScriptLoadsWithNothingInIt) {
    // The first word is already the end word, so the size is 0 and the two words after it are not
    // part of the code.
    const unsigned int words[] = {0x00000000u, 0x00010001u, 1u};
    EXPECT_EQ(SME::WordCodeData::CalcSize(words), 0u);
    SME::WordCodeData wc;
    ASSERT_TRUE(SME::WordCodeData::Create(wc, words));
    EXPECT_EQ(wc.Size(), 0u);
    SME::ExecData* ed = nullptr;
    ASSERT_NE(wc.ToExecData(ed), nullptr);
    EXPECT_TRUE(ed->unit_init_data.empty());
    EXPECT_TRUE(ed->timeline_data.empty());
    Free(ed);
}

// Scripts the reader refuses as a whole: nothing of the event survives.
TEST_F(WordCode, RefusedScripts) {
    struct Case {
        const char* name;
        std::string text;
    };
    // One record too many: AcceptedEdges loads 79 in the same way, and 80 are refused.
    std::string eighty = "version 1\nevent 5 1\n";
    for (int i = 0; i < 80; ++i) eighty += "unit " + std::to_string(i) + " 0 0 0 1 0 -1\n";
    // A word holds the opcode in its low half and the argument count in its high half. 0x00030012
    // thus announces three arguments for opcode 18, but only two words follow; 0x00050100
    // announces five and has one. The count is checked even for an opcode the reader does not
    // know.
    const Case cases[] = {
        {"first record numbered 1", "version 1\nunit 1 0 0 0 1 0 -1\n"},
        {"second timeline numbered 0", "timeline 0\ntimeline 0\n"},
        {"side 6", "unit 0 0 6 0 1 0 -1\n"},
        {"need 2", "unit 0 2 0 0 1 0 -1\n"},
        {"deploy 2", "unit 0 0 0 0 1 2 -1\n"},
        {"version 2", "version 2\n"},
        {"number 1000", "event 5 1000\n"},
        {"invalid stage", "event 7 1\n"},
        {"stage past the id range", "event 2147484 1\n"},
        {"negative stage", "event -5 1\n"},
        {"action on timeline 2 of two", std::string(HEAD) + "MAWait 2 1.0\n"},
        {"unit without its container", std::string(HEAD) + "UAWait 1 0 1.0\n"},
        {"map action without a container", "timeline 0\nMAWait 0 1.0\n"},
        {"container on a missing timeline", "timeline 0\nmcontainer 1\n"},
        {"wrong argument count", std::string(HEAD) + "op 18 0 0 1.0 7\n"},
        {"arguments past the code", std::string(HEAD) + "word 0x00030012 0 0\n"},
        {"unknown opcode past the code", "version 1\nword 0x00050100 1\n"},
        {"more records than battle units", eighty},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // There is nothing to free here, so TearDown's block count shows whether the reader gave
        // back what it had built before refusing.
        EXPECT_EQ(Load(c.text), nullptr);
    }
}

TEST_F(WordCode, AcceptedEdges) {
    SME::ExecData* ed = Load("version 1\nevent 5 999\n");
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->ev_no.no, 999);
    Free(ed);
    // Opcodes past the table are stepped over with their arguments.
    ed = Load(std::string(HEAD) + "op 73 0x00020012 0 0\nop 0xFFFF\nUAWait 0 0 1.0\n");
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->timeline_data[0].containers[0]->Size(), 1);
    Free(ed);
    std::string seventy_nine = "version 1\n";
    for (int i = 0; i < 79; ++i) seventy_nine += "unit " + std::to_string(i) + " 0 0 0 1 0 -1\n";
    ed = Load(seventy_nine);
    ASSERT_NE(ed, nullptr);
    EXPECT_EQ(ed->unit_init_data.size(), 79u);
    Free(ed);
}

TEST_F(WordCode, TwoContainersForOneUnitTheFirstTakesTheActions) {
    SME::ExecData* ed = Load("timeline 0\nucontainer 0 4\nucontainer 0 4\nUAWait 0 4 1.0\nUAWait 0 4 1.0\n");
    ASSERT_NE(ed, nullptr);
    // Both waits go to the first container that matches unit 4, and the second stays empty. No
    // unit record is needed for this.
    EXPECT_EQ(ed->timeline_data[0].containers[0]->Size(), 2);
    EXPECT_EQ(ed->timeline_data[0].containers[1]->Size(), 0);
    Free(ed);
}

TEST_F(WordCode, CreateFormsAndBounds) {
    SME::WordCodeData wc;
    // Here the size is given in bytes: 10 is no whole number of words and is refused, 12 makes 3.
    // The words are all zero, yet the size stays 3, since this form does not look for an end word.
    const unsigned char ten[12] = {};
    EXPECT_FALSE(SME::WordCodeData::Create(wc, ten, 10));
    EXPECT_TRUE(SME::WordCodeData::Create(wc, ten, 12));
    EXPECT_EQ(wc.Size(), 3u);
    EXPECT_TRUE(SME::WordCodeData::Create(wc, static_cast<const unsigned int*>(nullptr), 0));
    EXPECT_FALSE(SME::WordCodeData::Create(wc, static_cast<const unsigned int*>(nullptr), 2));
    // An end word must lie inside the stored entry.
    const unsigned int words[] = {0x00010001u, 1u, 0x00020002u, 5u, 1u, 0u};
    EXPECT_EQ(SME::WordCodeData::CalcSize(words), 5u);
    EXPECT_EQ(SME::WordCodeData::CalcSizeBounded(words, 6), 5);
    EXPECT_EQ(SME::WordCodeData::CalcSizeBounded(words, 5), -1);
    EXPECT_TRUE(SME::WordCodeData::CreateBounded(wc, words, 6));
    EXPECT_EQ(wc.Size(), 5u);
    EXPECT_FALSE(SME::WordCodeData::CreateBounded(wc, words, 5));
    // An argument count that jumps past the entry finds no end word.
    const unsigned int jump[] = {0xFFFF0001u, 0u, 0u};
    EXPECT_EQ(SME::WordCodeData::CalcSizeBounded(jump, 3), -1);
}

TEST_F(WordCode, EventNumberText) {
    std::string s;
    SME::EventNoData{12, 5}.ToStr(s);
    EXPECT_EQ(s, "m012_005");
}

// Copying a timeline hands its containers over, so each has one owner.
TEST_F(WordCode, TimelineCopiesMoveTheirContainers) {
    SME::ExecData* ed = Load("timeline 0\nmcontainer 0\nmcontainer 0\n");
    ASSERT_NE(ed, nullptr);
    {
        SME::TimelineData copy(ed->timeline_data[0]);
        EXPECT_EQ(copy.containers.size(), 2u);
        EXPECT_TRUE(ed->timeline_data[0].containers.empty());
        // Assignment hands the containers back before copy is destroyed at the end of the block;
        // otherwise they would be gone with it and the size check below would fail.
        ed->timeline_data[0] = copy;
        EXPECT_TRUE(copy.containers.empty());
    }
    EXPECT_EQ(ed->timeline_data[0].containers.size(), 2u);
    Free(ed);
}

}  // namespace
