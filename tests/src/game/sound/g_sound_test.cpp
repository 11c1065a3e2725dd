// The game sound layer over the sound client and the host's sound driver:
// deferred starts on a busy channel, stand-by readiness, music lowered under
// a voice or for a time, the bank-load queue and the driver's answers to a
// load (scripted through the linker where the driver would need a contrived
// state).
#include <deque>
#include <limits>
#include <string>

#include "src/game/g_sound.h"
#include "tests/support/sound_fixture.h"

namespace {

// Scripted answers; empty queues go to the real client.
std::deque<int> load_answers;
// Works like the load answers, but for the question whether a block already holds its bank.
std::deque<int> fin_answers;
std::vector<std::string> calls;
// Can force the loader to look busy; when false, the real loader still decides.
bool loader_busy;

// The upper half of a command's first word tells what it does and the lower half carries an
// argument. Starting stream 20, for instance, is 0x80400000 | 20.
constexpr u_int COM_MASK = 0xFFFF0000u;
constexpr u_int COM_PLAY_STREAM = 0x80400000u;
constexpr u_int COM_STOP_STREAM = 0x00400000u;
constexpr u_int COM_FADE_STREAM = 0xC1400000u;
constexpr u_int COM_STOP_ALL_SE = 0x10000000u;

}  // namespace

extern "C" int __real__Z9Sd_LoadSeii(int, int);
// The call is recorded in both cases, but a scripted answer is returned without reaching the
// client, so no bank is really loaded then.
extern "C" int __wrap__Z9Sd_LoadSeii(int block, int bank) {
    calls.push_back("load " + std::to_string(block) + " " + std::to_string(bank));
    if (load_answers.empty()) return __real__Z9Sd_LoadSeii(block, bank);
    int a = load_answers.front();
    load_answers.pop_front();
    return a;
}
extern "C" int __real__Z21Sd_CloseVag_Ibent_Mapv();
// The close calls are recorded and still carried out, since the tests check which one is chosen
// and not what it answers.
extern "C" int __wrap__Z21Sd_CloseVag_Ibent_Mapv() {
    calls.push_back("close map");
    return __real__Z21Sd_CloseVag_Ibent_Mapv();
}
extern "C" int __real__Z20Sd_CloseVag_EnemyAllv();
extern "C" int __wrap__Z20Sd_CloseVag_EnemyAllv() {
    calls.push_back("close enemies");
    return __real__Z20Sd_CloseVag_EnemyAllv();
}
extern "C" int __real__Z22Sd_CloseVagChooseBlockii(int, int);
extern "C" int __wrap__Z22Sd_CloseVagChooseBlockii(int block, int size) {
    calls.push_back("close block " + std::to_string(block) + " " + std::to_string(size));
    return __real__Z22Sd_CloseVagChooseBlockii(block, size);
}
extern "C" int __real__Z21Sd_CheckNormalLoadFinii(int, int);
extern "C" int __wrap__Z21Sd_CheckNormalLoadFinii(int block, int bank) {
    // Unlike loads, this question is recorded just when its answer is scripted, so polls answered
    // by the real client leave no entries in the list.
    if (fin_answers.empty()) return __real__Z21Sd_CheckNormalLoadFinii(block, bank);
    calls.push_back("fin " + std::to_string(block) + " " + std::to_string(bank));
    int a = fin_answers.front();
    fin_answers.pop_front();
    return a;
}
extern "C" int __real__Z14gDataIsLoadingv();
extern "C" int __wrap__Z14gDataIsLoadingv() { return loader_busy ? 1 : __real__Z14gDataIsLoadingv(); }

namespace {

class GameSound : public SoundTest {
protected:
    // The scripts are shared by the whole file, so answers a test did not use up are dropped
    // before the next one starts.
    void SetUp() override {
        SoundTest::SetUp();
        load_answers.clear();
        fin_answers.clear();
        calls.clear();
        loader_busy = false;
        gSoundInit();
    }
    void TearDown() override {
        // A status forced by a test would otherwise still be in place for the next one; -1 is the
        // value the tests use to end it.
        for (int ch = 0; ch < 3; ch++) SdDrvForceStreamStatus(ch, -1);
        SoundTest::TearDown();
    }

    // One game frame: the layer's step, then the client's and the blank.
    static void Step(int n = 1) {
        for (int i = 0; i < n; i++) {
            gSoundExec();
            Frame();
        }
    }

    // Word 0 holds the command and word 2 the channel. The log keeps growing until SdDrvClearLog,
    // so counts cover all frames since then.
    static std::vector<Words> TakenOf(u_int com, u_int ch) {
        std::vector<Words> out;
        for (const Words& w : Taken())
            if ((w[0] & COM_MASK) == com && w[2] == ch) out.push_back(w);
        return out;
    }

    // The audio word of a fade of channel 1's stream 10 to `vol`.
    static u_int FadeWord(int vol, int frames) {
        u_int v = static_cast<u_int>(Sd_GetPlayVol_Str(1, Sd_GetEachStrVol(vol, 10)));
        return v << 24 | v << 16 | static_cast<u_int>(frames);
    }
};

TEST_F(GameSound, PlayOnABusyChannelWaitsUntilTheDriverReportsItFree) {
    Open();
    gSoundStreamPlay(1, 10);
    Step(4);
    ASSERT_EQ(SdDrvStreamNumber(1), 10);
    ASSERT_EQ(SdDrvStreamStatus(1), SD_DRV_STR_PLAY);
    SdDrvClearLog();

    SdDrvForceStreamStatus(1, SD_DRV_STR_PLAY);   // still fading out
    gSoundStreamPlay(1, 20);
    EXPECT_EQ(gSoundStreamIsDelaying(1), 1);
    // The waiting tune is already reported as the channel's own, although its start has not been
    // sent.
    EXPECT_EQ(gSoundStreamGetPlayStrNo(1), 20);
    EXPECT_EQ(gSoundStreamIsReady(1), 0);
    Step(5);
    // Five steps with a busy channel must give a single stop, not one for each frame of waiting.
    EXPECT_EQ(TakenOf(COM_STOP_STREAM, 1), (std::vector<Words>{{COM_STOP_STREAM, 2, 1, 0}}));
    EXPECT_TRUE(TakenOf(COM_PLAY_STREAM, 1).empty()) << "nothing new sounds while the channel is busy";

    SdDrvForceStreamStatus(1, -1);   // the stop has gone through
    Step(3);
    ASSERT_EQ(TakenOf(COM_PLAY_STREAM, 1).size(), 1u);
    EXPECT_EQ(TakenOf(COM_PLAY_STREAM, 1)[0][0], COM_PLAY_STREAM | 20);
    EXPECT_EQ(gSoundStreamIsDelaying(1), 0);
    Step(3);
    EXPECT_EQ(SdDrvStreamNumber(1), 20);
}

TEST_F(GameSound, StandbyIsReadyOnceTheDriverWaitsOrAfter31IdleFrames) {
    Open();
    gSoundStreamStandby(2, 400);
    Step(4);
    EXPECT_EQ(SdDrvStreamStatus(2), SD_DRV_STR_STANDBY);
    EXPECT_EQ(gSoundStreamIsReady(2), 1);
    gSoundStreamStop(2);
    Step(2);

    // A driver that never reports stand-by.
    SdDrvForceStreamStatus(1, SD_DRV_STR_STOP);
    gSoundStreamStandby(1, 400);
    // Frames 1 to 30 must still answer 0 and frame 31 gives 1, so a game waiting on a silent
    // driver is held up for a limited time.
    for (int i = 1; i <= 31; i++) {
        Step();
        EXPECT_EQ(gSoundStreamIsReady(1), i >= 31 ? 1 : 0) << i;
    }
}

TEST_F(GameSound, MusicIsLoweredUnderAVoiceAndComesBack) {
    Open();
    gSoundStreamPlay(1, 10);
    Step(4);
    SdDrvClearLog();
    // Channel 0 is the voice channel here. Forcing its status is enough, as the layer looks at the
    // driver to see whether a voice is playing.
    SdDrvForceStreamStatus(0, SD_DRV_STR_PLAY);
    Step(10);
    // Ten steps under the voice give exactly one fade, down to 64 over 120 frames. Sending it
    // again each frame would keep restarting it.
    EXPECT_EQ(TakenOf(COM_FADE_STREAM, 1), (std::vector<Words>{{COM_FADE_STREAM, FadeWord(64, 120), 1, 0}}));
    SdDrvClearLog();
    SdDrvForceStreamStatus(0, -1);
    Step(10);
    // Once the voice has ended, the same fade length takes the music back to 127.
    EXPECT_EQ(TakenOf(COM_FADE_STREAM, 1), (std::vector<Words>{{COM_FADE_STREAM, FadeWord(127, 120), 1, 0}}));
}

TEST_F(GameSound, MuteTimeKeepsTheLongerTime) {
    Open();
    gSoundStreamPlay(1, 10);
    Step(4);
    SetFrameTime(1.0f);
    gSoundMuteTime(3.0f);
    // The shorter request must not replace the longer one: two seconds would bring the music back
    // after about 120 frames.
    gSoundMuteTime(2.0f);
    SdDrvClearLog();
    int back_at = -1;
    for (int f = 1; f <= 240 && back_at < 0; f++) {
        Step();
        // The log is not cleared inside the loop, so the first fade is the lowering and a second
        // one means that the music is coming back.
        if (TakenOf(COM_FADE_STREAM, 1).size() == 2) back_at = f;
    }
    // Three seconds at 59.94 frames per second; the fade back is sent the
    // frame after the time runs out.
    EXPECT_GE(back_at, 180);
    EXPECT_LE(back_at, 182);
}

TEST_F(GameSound, FadeTimesAreSecondsTimesSixty) {
    Open();
    gSoundStreamPlay(1, 10);
    Step(4);
    struct Case {
        void (*call)();
        u_int com, audio_low;   // command and the fade byte of its audio word
        int id_after;
    };
    // The rows depend on their order. A fade-out leaves the channel with no tune, so a play has to
    // come before the next one. Half a second gives 30 frames and a quarter gives 15, while 4.5
    // seconds would be 270 and is cut to 255.
    const Case cases[] = {
        {[] { gSoundStreamFadeTime(1, 80, 0.5f); }, COM_FADE_STREAM, 30, 10},
        {[] { gSoundStreamPauseTime(1, 1, 0.25f); }, 0xC0400000u, 15, 10},
        {[] { gSoundStreamPauseTime(1, 0, 1.0f); }, 0xC2400000u, 60, 10},
        {[] { gSoundStreamFadeout(1); }, COM_STOP_STREAM, 120, -1},
        {[] { gSoundStreamPlay(1, 10); }, COM_PLAY_STREAM, 0, 10},
        {[] { gSoundStreamFadeoutTime(1, 4.5f); }, COM_STOP_STREAM, 255, -1},   // the client keeps fades in a byte
        // Times from data past the int range saturate.
        {[] { gSoundStreamPlay(1, 10); }, COM_PLAY_STREAM, 0, 10},
        {[] { gSoundStreamFadeoutTime(1, 1e30f); }, COM_STOP_STREAM, 255, -1},
        {[] { gSoundStreamPlay(1, 10); }, COM_PLAY_STREAM, 0, 10},
        {[] { gSoundStreamFadeoutTime(1, std::numeric_limits<float>::quiet_NaN()); }, COM_STOP_STREAM, 255, -1},
    };
    for (const Case& c : cases) {
        // Gives the previous row's command time to go through before the log is cleared.
        Step(4);
        SdDrvClearLog();
        c.call();
        // The client's frame alone is enough to send the command, so the layer's own step cannot
        // add anything to the log.
        Frame();
        std::vector<Words> taken = TakenOf(c.com, 1);
        ASSERT_EQ(taken.size(), 1u) << std::hex << c.com;
        // A play has no fade time to compare, so its row is checked just by the count and the tune
        // left on the channel.
        if (c.com != COM_PLAY_STREAM) {
            EXPECT_EQ(taken[0][1] & 0xFF, c.audio_low) << std::hex << c.com;
        }
        // After a fade-out the tune is forgotten at once and not when the fade ends, so -1 is
        // expected after a single frame.
        EXPECT_EQ(gSoundStreamGetPlayStrNo(1), c.id_after);
    }
    // An effect's fade time from map data converts alike (the sanitizer
    // build stops on a conversion out of range).
    gSoundMapSEFadeOut(30, std::numeric_limits<float>::quiet_NaN());
    gSoundMapSEFadeOut(31, -1e30f);
}

TEST_F(GameSound, StopAllStopsEveryChannelAndEffect) {
    Open();
    gSoundStreamPlay(1, 10);
    gSoundStreamStandby(0, 400);
    Step(4);
    SdDrvClearLog();
    gSoundStopAll();
    Frame(2);
    // Channel 2 was given nothing to play and still gets its stop, so the stop does not depend on
    // what the layer believes is running.
    for (u_int ch = 0; ch < 3; ch++) EXPECT_EQ(TakenOf(COM_STOP_STREAM, ch).size(), 1u) << ch;
    int se_off = 0;
    // The comparison adds 1 for each matching word; the effects are silenced by one command and
    // not one by one.
    for (const Words& w : Taken()) se_off += w[0] == COM_STOP_ALL_SE;
    EXPECT_EQ(se_off, 1);
    for (int ch = 0; ch < 3; ch++) EXPECT_EQ(gSoundStreamGetPlayStrNo(ch), -1);
}

TEST_F(GameSound, ChannelsOutsideTheThreeAreIgnored) {
    Open();
    for (int ch : {-1, 3}) {
        gSoundStreamPlay(ch, 10);
        gSoundStreamStandby(ch, 10);
        gSoundStreamFadeTime(ch, 50, 1.0f);
        gSoundStreamPauseTime(ch, 1, 1.0f);
        gSoundStreamStop(ch);
        // A bad channel counts as ready, so code waiting for it does not wait for ever, while the
        // other questions answer that nothing is there.
        EXPECT_EQ(gSoundStreamIsReady(ch), 1);
        EXPECT_EQ(gSoundStreamIsPlaying(ch), 0);
        EXPECT_EQ(gSoundStreamIsDelaying(ch), 0);
        EXPECT_EQ(gSoundStreamGetPlayStrNo(ch), -1);
    }
    Frame();
    EXPECT_TRUE(Taken().empty());
}

TEST_F(GameSound, BankQueueHoldsTenAndSkipsTheMapBankAskedAgain) {
    loader_busy = true;   // nothing leaves the queue
    // Fills eight places with banks 40 to 47. Bank 5 takes the ninth, as its second request is
    // skipped, which leaves one place for 77.
    for (int i = 0; i < 8; i++) gSoundDataLoadAt(2, 40 + i);
    EXPECT_EQ(gSoundDataIsLoadMapData(), 0);
    gSoundDataLoad(5);
    gSoundDataLoad(5);
    EXPECT_EQ(gSoundDataIsLoadMapData(), 1);
    gSoundDataLoadAt(2, 77);   // the tenth
    gSoundDataLoadAt(2, 78);   // an eleventh: dropped
    // A negative bank is not queued, as the look-up below confirms.
    gSoundDataLoadAt(2, -3);
    EXPECT_EQ(gSoundDataIsLoadingID(40), 1);
    EXPECT_EQ(gSoundDataIsLoadingID(5), 1);
    EXPECT_EQ(gSoundDataIsLoadingID(77), 1);
    EXPECT_EQ(gSoundDataIsLoadingID(78), 0);
    EXPECT_EQ(gSoundDataIsLoadingID(-3), 0);
    // Bank 5 is still in the queue, as checked above; what has gone is the mark that a map bank is
    // on its way.
    EXPECT_EQ(gSoundDataIsLoadMapData(), 0) << "a load for a given block forgets the map bank";
    gSoundExec();
    EXPECT_TRUE(calls.empty()) << "loads wait for the data loader";
}

TEST_F(GameSound, DriverAnswersToALoad) {
    struct Case {
        int answer;
        std::vector<std::string> first;   // calls of the first step
        bool retried;                     // the entry is tried again next step
    };
    const Case cases[] = {
        {10, {"load 3 40"}, false},
        {14, {"load 3 40"}, false},
        {15, {"load 3 40"}, false},
        {16, {"load 3 40"}, false},
        {17, {"load 3 40"}, false},
        {11, {"load 3 40", "close map"}, true},
        {13, {"load 3 40", "close map"}, true},
        {18, {"load 3 40", "close map"}, true},
        {12, {"load 3 40", "close enemies"}, true},
        {19, {"load 3 40", "close block 3 1"}, true},
        {20, {"load 3 40"}, true},
        {21, {"load 3 40"}, true},
        {-1, {"load 3 40"}, false},   // refused: nothing to wait on
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        // Starts each row with an empty queue, so an entry left by the row before cannot be loaded
        // here.
        gSoundInit();
        calls.clear();
        // The 10 is for the second attempt and ends it. In rows without a retry it stays unused,
        // and the next assignment replaces it.
        load_answers = {c.answer, 10};
        gSoundDataLoadAt(3, 40);
        gSoundExec();
        EXPECT_EQ(calls, c.first);
        // An entry that will be tried again must still be reported as loading, or the game would
        // go on without its bank.
        EXPECT_EQ(gSoundDataIsLoadingID(40), c.retried ? 1 : 0);
        calls.clear();
        gSoundExec();
        // The retry asks for the same block and bank without closing anything more. After a final
        // answer the step makes no call at all.
        EXPECT_EQ(calls, c.retried ? std::vector<std::string>{"load 3 40"} : std::vector<std::string>{});
        EXPECT_EQ(gSoundDataIsLoadingID(40), 0);
    }
}

TEST_F(GameSound, AStartedLoadHoldsTheQueueUntilItsBlockHoldsTheBank) {
    // The answer 4 is the block the load went to, since -1 named none. The later questions are
    // therefore about block 4: -1 means the bank is not there yet and 0 that it is.
    load_answers = {4, 10};
    fin_answers = {-1, 0};
    gSoundDataLoadAt(-1, 40);
    gSoundDataLoadAt(-1, 41);
    gSoundExec();
    gSoundExec();
    EXPECT_EQ(gSoundDataIsLoadingID(40), 1);
    // The block reports the bank: the next entry starts in the same step.
    gSoundExec();
    EXPECT_EQ(calls, (std::vector<std::string>{"load -1 40", "fin 4 40", "fin 4 40", "load -1 41"}));
    EXPECT_EQ(gSoundDataIsLoadingID(40), 0);
    // Its load was answered with 10, which finishes the entry without any question to the block.
    EXPECT_EQ(gSoundDataIsLoadingID(41), 0);
}

TEST_F(GameSound, RealBankLoadThroughTheDriver) {
    Open();
    gSoundDataLoad(40);
    // The limit of 30 steps ends the loop even if the load fails to finish; the check after it
    // then reports the failure.
    for (int i = 0; i < 30 && gSoundDataIsLoadingID(40); i++) Step();
    EXPECT_EQ(gSoundDataIsLoadingID(40), 0);
    int holding = -1;
    for (int b = 0; b < SD_DRV_BLOCKS; b++)
        if (SdDrvBlockLabel(b) == 40) holding = b;
    // Stays at -1 if no block took the bank. A bank asked for without a block must also not land
    // in block 0.
    EXPECT_GE(holding, 1);
}

}  // namespace
