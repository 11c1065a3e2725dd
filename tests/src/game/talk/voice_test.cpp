// Event voice lines: each page of a speaker plays that speaker's next stream
// on channel 0; opening at a page takes the lines before it; automatic
// skipping shows pages without voice; voice tables are checked against their
// entry.
#include "talk_fixture.h"

#include <climits>

#include "platform/ee/ee_printf.h"
#include "src/game/g_event.h"
#include "src/game/g_event_data.h"
#include "src/game/g_event_voice.h"
#include "tools/lib/event_builder.h"

namespace {

// The 800 in this row is the entry number Table writes as "info 800", and 3, the row's first
// value, is what the tests pass to gEventSetVoiceData. The array has static storage because the
// event data is handed a pointer to it; TearDown withdraws it.
const GEventDarInfo rows[] = {
    {3, 1, 800, 0, 0, 0, 0, 0, 0, 0},
};

// A test loads its voice table with Table, calls gEventSetVoiceData, opens a subtitle and then
// draws it, by hand or through PlayToEnd. What was voiced is read from the fake sound layer
// through Played.
class Voice : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        talk.message_speed = 0;
        // The event work is global and outlives a test, so line counts and steps left by an
        // earlier one would shift the streams expected here.
        std::memset(static_cast<void*>(gEventGetLocalWork()), 0, sizeof(GEventLocalWork));
        gEventDataSetInfoList(rows, 1);
        // Subtitle 3: name message 6, text message 7 by character 5.
        Bind({{"N"}, {"N"}, {"N"}, {"N"}, {"N"}, {"N"}, {"N"}, {"{chara 5}A", "B", "C"}});
    }
    void TearDown() override {
        gEventDataSetInfoList(nullptr, 0);
        TalkTest::TearDown();
    }
    // The speakers become script text: {{5, {100, 101}}} gives "voice 808", " speaker 5 100 101"
    // and "end". A failed ASSERT leaves only this helper, not the calling test.
    void Table(const std::vector<mk::EventSpeaker>& speakers) {
        mk::Bytes archive;
        std::string error;
        // The info archive is loaded once per test, so a second Table call adds only the new voice
        // archive.
        if (!info_dar) {
            ASSERT_TRUE(mk::BuildEventArchive("info 800\n voice 808\nend\n", 0, archive, error)) << error;
            info_dar = Heap(archive);
            ASSERT_EQ(DarAddSize(info_dar, static_cast<u_int>(archive.size())), 0);
        }
        std::string text = "voice 808\n";
        for (const mk::EventSpeaker& s : speakers) {
            text += " speaker " + std::to_string(s.chara_id);
            for (uint32_t st : s.streams) text += " " + std::to_string(st);
            text += "\n";
        }
        ASSERT_TRUE(mk::BuildEventArchive(text + "end\n", 1, archive, error)) << error;
        voice_dar = Heap(archive);
        ASSERT_EQ(DarAddSize(voice_dar, static_cast<u_int>(archive.size())), 0);
    }
    // Kept so that a test can take the archive out with DarDel before loading another one with the
    // same entry 808.
    void* voice_dar = nullptr;
    void* info_dar = nullptr;
    // Plays the open subtitle to its end, confirming each complete page.
    int PlayToEnd() {
        int frames = 0;
        // A subtitle that never ends leaves with 601, since the failing comparison still
        // increments; callers therefore test for less than 600.
        while (gEventSubtitleDraw() && frames++ < 600) {
            // Confirm is set only while the page waits for a key and drops again on other frames.
            // It is set after the draw, so the next draw is the one that sees it.
            talk.push[0] = gMessageSubtitleGetStatus(0) == MSG_STATUS_WAIT_KEY;
            Flush();
        }
        talk.push[0] = 0;
        Flush();
        return frames;
    }
    std::vector<int> Played() const {
        std::vector<int> v;
        // A stream on another channel turns into -1000, so comparing the list with the expected
        // streams checks the channel as well.
        for (auto [ch, s] : talk.standby) v.push_back(ch == 0 ? s : -1000);
        return v;
    }
};

TEST_F(Voice, EachPagePlaysTheSpeakersNextLine) {
    Table({{5, {100, 101, 102}}, {6, {200}}});
    gEventSetVoiceData(3);
    ASSERT_EQ(gEventSubtitleInit(3, 0), 1);
    EXPECT_EQ(gEventGetLocalWork()->subtitle_chara_id, 5) << "the speaker of message 7";
    EXPECT_LT(PlayToEnd(), 600);
    EXPECT_EQ(Played(), (std::vector<int>{100, 101, 102}));
    EXPECT_EQ(talk.starts, 3);
    EXPECT_EQ(gMessageSubtitleGetStatus(0), 0);
    EXPECT_EQ(gEventGetLocalWork()->subtitle_step, 1);
    // The three pages took 100, 101 and 102, so a fourth request finds nothing. Each speaker has
    // its own count: 6 has not spoken and still starts at 200, while 7 is not in the table.
    EXPECT_EQ(GetVoiceStreamID(5), -1) << "lines past the list answer none";
    EXPECT_EQ(GetVoiceStreamID(6), 200);
    EXPECT_EQ(GetVoiceStreamID(7), -1);
}

TEST_F(Voice, OpeningAtPageTwoPlaysTheThirdLine) {
    Table({{5, {100, 101, 102}}});
    gEventSetVoiceData(3);
    // Pages count from 0, so page 2 is "C". The lines of pages 0 and 1 count as taken, which makes
    // 102 the first stream played.
    ASSERT_EQ(gEventSubtitleInitSetPage(3, 0, 2), 1);
    gEventSubtitleDraw();
    EXPECT_EQ(Played(), std::vector<int>{102});
    gEventSubtitleQuit();
}

TEST_F(Voice, AutomaticSkippingShowsPagesWithoutVoice) {
    Table({{5, {100, 101, 102}}});
    gEventSetVoiceData(3);
    ASSERT_EQ(gEventSubtitleInit(3, 0), 1);
    gMessageUsePressCancelON();
    // PlayToEnd changes only push, so these two presses stay set on every frame of the play.
    talk.press[9] = talk.press[1] = 1;
    EXPECT_LT(PlayToEnd(), 600);
    EXPECT_TRUE(Played().empty());
    EXPECT_EQ(gEventGetLocalWork()->voice_chara[0].page_cnt, 3) << "the lines still counted";
}

TEST_F(Voice, UnvoicedSubtitleAndStreamNotReady) {
    Table({{5, {100}}});
    gEventSetVoiceData(3);
    ASSERT_EQ(gEventSubtitleInit(3, 9), 1) << "a character named: unvoiced";
    gEventSubtitleDraw();
    EXPECT_TRUE(Played().empty());
    // Readiness needs a second draw even without a voice: 0 after the first, 1 after the next.
    EXPECT_EQ(gEventSubtitleStreamIsReady(), 0) << "the page's first call only draws";
    EXPECT_EQ(gEventGetLocalWork()->subtitle_step, 3);
    gEventSubtitleDraw();
    EXPECT_EQ(gEventSubtitleStreamIsReady(), 1);

    // With the stream never ready, five draws leave the step at 1, where the unvoiced subtitle had
    // reached 3 after one.
    talk.ready = 0;
    ASSERT_EQ(gEventSubtitleInit(3, 0), 1);
    for (int f = 0; f < 5; f++) gEventSubtitleDraw();
    EXPECT_EQ(gEventGetLocalWork()->subtitle_step, 1) << "waits for the stream";
    EXPECT_EQ(gEventSubtitleStreamIsReady(), 0);
    gEventSubtitleQuit();
}

TEST_F(Voice, TablesOutsideTheirLimitsAreRefused) {
    std::vector<mk::EventSpeaker> many;
    for (uint32_t i = 0; i < 17; i++) many.push_back({i + 1, {100 + i}});
    Table(many);
    EePrintfClear();
    gEventSetVoiceData(3);
    // Seventeen speakers are refused as a whole, not cut down to a number that fits: the count is
    // 0 and even speaker 1 has no line.
    EXPECT_EQ(gEventGetLocalWork()->total_voice_chara_num, 0);
    EXPECT_FALSE(EePrintfLog().empty());
    EXPECT_EQ(GetVoiceStreamID(1), -1);

    // A list whose offset lies beyond the table.
    ASSERT_EQ(DarDel(voice_dar), 0);
    Table({{5, {100, 101}}});
    u8* table = static_cast<u8*>(DarDataAddress(808));
    ASSERT_NE(table, nullptr);
    const u32 far = 4000;
    // Only the offset is overwritten in the loaded entry. 4000 lies far past a table of one
    // speaker with two lines.
    std::memcpy(table + 12, &far, 4);
    EePrintfClear();
    gEventSetVoiceData(3);
    // Here the speaker is still counted and only its list is dropped, unlike the table with too
    // many speakers. The log was cleared before the call, so the message found comes from this
    // table.
    EXPECT_EQ(gEventGetLocalWork()->total_voice_chara_num, 1);
    EXPECT_EQ(GetVoiceStreamID(5), -1);
    EXPECT_FALSE(EePrintfLog().empty());
}

// A script's subtitle number past the message pairs (2n + 1 beyond the int
// range) opens no text, as a number past the binary's last message does.
TEST_F(Voice, SubtitleNumbersPastEveryMessagePairOpenNothing) {
    Table({{5, {100}}});
    gEventSetVoiceData(3);
    // 40 asks for message 81 of 8. The others leave the int range, and wrapping would not be
    // enough: INT_MIN doubled wraps to 0, so the pair would be messages 0 and 1, which exist.
    for (int n : {40, 0x40000003, INT_MAX, INT_MIN}) {
        SCOPED_TRACE(n);
        EXPECT_EQ(gEventSubtitleInit(n, 0), 0);
        EXPECT_EQ(gEventGetLocalWork()->subtitle_chara_id, 0);
        EXPECT_EQ(gEventSubtitleInitSetPage(n, 9, 1), 0);
        gEventSubtitleQuit();
    }
    EXPECT_TRUE(Played().empty());
}

}  // namespace
