// The link to the sound driver: the path handshake, one command block per
// frame while the driver keeps up, duplicates, the 64-command block, a failed
// call, the command words of the requests, and the reset permit.
#include <functional>

#include "tests/support/sound_fixture.h"

namespace {

// These four are queued in this order once the driver has accepted the path. The last one puts
// bank 0 into block 0.
const Words kDebugOff{0x30000000, 0, 0, 0};
const Words kReverb{0xCE000000, 0x400, 0, 0};
const Words kMedia{0xE0000000, 0, 0, 0};
const Words kLoadResident{0x40000000, 0, 0, 0};

using Link = SoundTest;

}  // namespace

TEST_F(Link, NothingIsSentBeforeTheDriverAcceptsThePath) {
    // The hold has to be set before Start(), since the path call goes out while starting and its
    // reply must already be held back.
    hold_replies = true;
    Start();
    EXPECT_EQ(Sd_PlayStream(1433, BGM_0_CH, 0, 0), 1);
    Frame(3);
    EXPECT_EQ(EeSifRpcCallCount(SD_DRIVER_SERVER), 1) << "only the path call went out";
    EXPECT_EQ(SdDrvBlocksTaken(), 0);
    // The low digits 0x599 are stream 1433 and the third word is the channel. The request is
    // queued although the link is shut, so callers need not wait for the handshake.
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0x80400599, 0x6F6F0000, 1, 0}}));

    SdDrvHoldReplies(false);
    Frame(2);
    EXPECT_EQ(SdDrvPathCalls(), 1);
    // The request made while waiting goes first, then the driver's set-up.
    EXPECT_EQ(TakenInBlock(1),
              (std::vector<Words>{{0x80400599, 0x6F6F0000, 1, 0}, kDebugOff, kReverb, kMedia, kLoadResident}));
    Frame(2);
    EXPECT_EQ(EeLabel(0), 0u);
    EXPECT_EQ(Sd_GetIopMovieBufAddres(), SD_DRV_MOVIE_BUF);
}

// The path call does reach the driver here, but without its data the link never opens. The stop
// command therefore stays queued after three frames, and the permit must not depend on the queue
// being empty.
TEST_F(Link, ADriverWithoutItsDataFileLeavesTheLinkShut) {
    EXPECT_EQ(Sd_CheckResetPermit(), 0) << "a client never started has nothing to wait for";
    with_data_file = false;
    Start();
    Frame(3);
    EXPECT_EQ(SdDrvPathCalls(), 1);
    EXPECT_FALSE(SdDrvDataLoaded());
    Sd_StopStream(0, 0);
    Frame(3);
    EXPECT_EQ(SdDrvBlocksTaken(), 0);
    EXPECT_EQ(Waiting().size(), 1u);
    EXPECT_EQ(Sd_CheckResetPermit(), 0) << "a silent driver must not hold up a soft reset";
}

TEST_F(Link, CommandsOfFramesWhileABlockIsOutGoTogether) {
    Open();
    int before = SdDrvBlocksTaken();
    // Only one block can be out at a time. The stop with value 1 leaves in the first frame and its
    // reply is held, so the stops of frames 2 to 4 gather in the next block and leave together.
    SdDrvHoldReplies(true);
    Sd_StopStream(0, 1);
    Frame();
    for (int f = 2; f <= 4; f++) {
        Sd_StopStream(0, f);
        Frame();
    }
    EXPECT_EQ(SdDrvBlocksTaken(), before);
    EXPECT_EQ(Waiting().size(), 3u);

    SdDrvHoldReplies(false);
    Frame(2);
    EXPECT_EQ(TakenInBlock(before + 1), (std::vector<Words>{{0x00400000, 1, 0, 0}}));
    EXPECT_EQ(TakenInBlock(before + 2),
              (std::vector<Words>{{0x00400000, 2, 0, 0}, {0x00400000, 3, 0, 0}, {0x00400000, 4, 0, 0}}));
}

TEST_F(Link, RepeatedRequestsOfOneFrameAreQueuedOnce) {
    Open();
    struct Case {
        const char* name;
        std::function<void()> request;
        size_t queued;
    };
    // An effect play merges with an earlier play of the same effect whatever its volume or pan,
    // while stream fades and output modes merge only when their values match. Standby plays and
    // stream stops are queued each time. Effect 30 is in the resident bank, so no case has to load
    // anything first.
    const Case cases[] = {
        {"effect twice", [] { Sd_PlaySe(30, 100), Sd_PlaySe(30, 100); }, 1},
        {"effect at two volumes", [] { Sd_PlaySe(30, 100), Sd_PlaySe(30, 50); }, 1},
        {"effect with pan", [] { Sd_PlaySe(30, 100), Sd_PlaySe_Pan(30, 100, 10); }, 1},
        {"stream twice", [] { Sd_PlayStream(5, 1, 0, 0), Sd_PlayStream(5, 1, 0, 0); }, 1},
        {"standby stream twice", [] { Sd_PlayStream(5, 1, 0, 1), Sd_PlayStream(5, 1, 0, 1); }, 2},
        {"stream fade twice", [] { Sd_SetStrFade(1, 10, 100, 100), Sd_SetStrFade(1, 10, 100, 100); }, 1},
        {"stream fades differing", [] { Sd_SetStrFade(1, 10, 100, 100), Sd_SetStrFade(1, 11, 100, 100); }, 2},
        {"stream volume twice", [] { Sd_ChangeStreamVol2(1, 80), Sd_ChangeStreamVol2(1, 80); }, 1},
        {"output mode twice", [] { Sd_SetSteMono(1), Sd_SetSteMono(1); }, 1},
        {"output modes differing", [] { Sd_SetSteMono(1), Sd_SetSteMono(0); }, 2},
        {"effect volume at its play's volume", [] { Sd_PlaySe(30, 100), Sd_ChangeSeVol(100, 30); }, 1},
        {"effect volume at another volume", [] { Sd_PlaySe(30, 100), Sd_ChangeSeVol(50, 30); }, 2},
        {"effect master twice", [] { Sd_SetSeMVolAndChangePlaySeVol(90), Sd_SetSeMVolAndChangePlaySeVol(90); }, 1},
        {"stream stop twice", [] { Sd_StopStream(1, 0), Sd_StopStream(1, 0); }, 2},
    };
    for (const Case& c : cases) {
        c.request();
        EXPECT_EQ(Waiting().size(), c.queued) << c.name;
        // This frame empties the queue, so no case can merge with a command left by the one before
        // it.
        Frame();
        EXPECT_TRUE(Waiting().empty()) << c.name;
    }
    // Duplicates are of one block: the same play next frame goes again.
    SdDrvClearLog();
    Sd_PlaySe(30, 100);
    Frame();
    Sd_PlaySe(30, 100);
    Frame(2);
    int plays = 0;
    // 0x8000001E is the play command for effect 30 (0x1E). The log was cleared above, so the plays
    // made by the table are not counted.
    for (const Words& w : Taken()) plays += w[0] == 0x8000001E;
    EXPECT_EQ(plays, 2);
}

TEST_F(Link, ABlockHoldsSixtyFourCommandsAndAFailedCallLosesNothing) {
    Open();
    NHCOMMUNICATE* area = Sd_GetNHComuniAdres();
    // The second word differs in each command, so the block read back can be told apart entry by
    // entry. Sd_QueueIn returns 1 when it stores a command and 0 when the block has no room.
    for (int i = 0; i < 64; i++) ASSERT_EQ(Sd_QueueIn(area, 0x00400000, static_cast<u_int>(i), 0, 0), 1);
    EXPECT_EQ(Sd_QueueIn(area, 0x00400000, 64, 0, 0), 0) << "the fill block is full";
    int first = SdDrvBlocksTaken() + 1;
    Frame(2);
    EXPECT_EQ(TakenInBlock(first).size(), 64u);

    // The driver's server is gone for a frame: the call fails and keeps its
    // commands, and the link tries again.
    EeSifRpcRemoveServer(SD_DRIVER_SERVER);
    for (int i = 0; i < 10; i++) Sd_StopStream(1, i);
    // Sd_QueueOut is called directly instead of through Frame() so that its 0 for the failed call
    // can be seen. The ten commands stay in the send block, and the may-send flag stays set so
    // that a later frame tries again.
    EXPECT_EQ(Sd_QueueOut(), 0);
    EXPECT_EQ(area->m_strNHSendResult.m_strNHCallData.m_uiNowComNum, 10u);
    EXPECT_TRUE(area->m_ucCommuniStetasFlag & SD_FLAG_MAY_SEND);
    // The fill block is free again because the ten failed commands sit in the send block, so it
    // takes a full 64. That makes 74 waiting, more than one block can carry.
    for (int i = 0; i < 64; i++) Sd_StopStream(2, i);
    SdDrvInstall();
    int next = SdDrvBlocksTaken() + 1;
    Frame(3);

    // 64 go out: the ten held back, then 54 of the frame's; its last ten follow.
    std::vector<Words> want;
    // The third word is the channel, 1 for the held commands and 2 for the later ones, so this
    // comparison also proves that the older ones go first.
    for (u_int i = 0; i < 10; i++) want.push_back(Words{0x00400000, i, 1, 0});
    for (u_int i = 0; i < 54; i++) want.push_back(Words{0x00400000, i, 2, 0});
    EXPECT_EQ(TakenInBlock(next), want);
    want.clear();
    for (u_int i = 54; i < 64; i++) want.push_back(Words{0x00400000, i, 2, 0});
    EXPECT_EQ(TakenInBlock(next + 1), want);
}

TEST_F(Link, RequestsBecomeTheirCommandWords) {
    Open();
    // Effect master 127, stream masters 127, 100, 100; bank 0 (effects 1 to 600) in block 0.
    struct Case {
        const char* name;
        std::function<void()> request;
        std::vector<Words> words;
    };
    // The order of the cases matters. The effect plays come before the case that lowers the effect
    // master from 127 to 100, and "effect not loaded" comes before bank 38, which holds effect
    // 2015, is loaded. In the words, 0x1E is effect 30, a stop value of 300 is limited to 255, and
    // the low halves 0x0014 and 0x000A are the 20 and 10 passed in. For the effect master, 0x640
    // is 100 times 16, and the words after it match the block labels with bank 0 in block 0 and
    // the rest empty.
    const Case cases[] = {
        {"play effect", [] { Sd_PlaySe(30, 100); }, {{0x8000001E, 0x5A5A003F, 0, 0}}},
        {"play effect panned left", [] { Sd_PlaySe_Pan(30, 100, 0); }, {{0x8000001E, 0x5A000000, 0, 0}}},
        {"stop effect", [] { Sd_StopSe(30); }, {{0x0000001E, 0, 0, 0}}},
        {"effect not loaded", [] { Sd_PlaySe(2015, 100), Sd_StopSe(2015); }, {}},
        {"play stream", [] { Sd_PlayStream(1433, 1, 0, 0); }, {{0x80400599, 0x6F6F0000, 1, 0}}},
        {"play stream in standby", [] { Sd_PlayStream(1433, 1, 0, 1); }, {{0x8A400599, 0x6F6F0000, 1, 0}}},
        {"stop stream", [] { Sd_StopStream(2, 300); }, {{0x00400000, 255, 2, 0}}},
        {"pause stream", [] { Sd_PauseStream_Ch_Fade(1, 30); }, {{0xC0400000, 30, 1, 0}}},
        {"resume stream", [] { Sd_PauseKaijyoStream_Ch_Fade(1, 20, 127); }, {{0xC2400000, 0x6F6F0014, 1, 0}}},
        {"fade stream", [] { Sd_SetStrFade(1, 10, 127, 0); }, {{0xC1400000, 0x6F21000A, 1, 0}}},
        {"stream master", [] { Sd_SetStrMVolAndChangePlayStrVol(1, 100); }, {{0xC8400000, 0x6F6F003F, 1, 0}}},
        {"effect master", [] { Sd_SetSeMVolAndChangePlaySeVol(100); },
         {{0xC7000640, 0xFFFFFC00, 0xFFFFFFFF, 0xFFFFFFFF}}},
        {"output mode", [] { Sd_SetSteMono(1); }, {{0xC3000000, 1, 0, 0}}},
        {"bad channel", [] { Sd_PlayStream(1, 3, 0, 0), Sd_StopStream(-1, 0); }, {}},
        {"load enemy bank", [] { Sd_LoadSe(-1, 38); }, {{0x40000000, 0, 0x001C8261, 0}}},
        {"all sound off", [] { Sd_AllSoundOff(); }, {{0x10400000, 0, 0, 0}, {0x10000000, 0, 0, 0}}},
    };
    for (const Case& c : cases) {
        c.request();
        EXPECT_EQ(Waiting(), c.words) << c.name;
        Frame();
    }
    Frame(2);
    ASSERT_EQ(EeLabel(1), 38u);
    Sd_CloseVagChooseBlock(1, eVAB_BLOCK_SIZE_YOMIKAE_ENEMY);
    // 0x07E3 is 2019 and 0x07DA is 2010, the highest and lowest call numbers of bank 38.
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0x20000000, 0x07E307DA, 0x11, 2}}));
    Frame();
    // The status is forced in the driver, and the frames that follow carry it back to the client,
    // which checks it before queuing a standby start.
    SdDrvForceStreamStatus(2, 2);
    Frame(2);
    Sd_StandbyOffStream(2);
    Sd_StandbyOffStream(1);
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0xC6400000, 0, 2, 0}})) << "only a stream in standby starts";
    EXPECT_EQ(Sd_PauseStream_Ch_Fade(2, 0), -1);
    Frame();
    Sd_Reset();
    // A reset queues the same two commands as Sd_AllSoundOff and then its own, so the sound is
    // stopped first.
    EXPECT_EQ(Waiting(),
              (std::vector<Words>{{0x10400000, 0, 0, 0}, {0x10000000, 0, 0, 0}, {0x50000000, 0, 0, 0}}));
}

TEST_F(Link, TheResetPermitWaitsForBankLoadsAndVoiceTransfers) {
    Open();
    EXPECT_EQ(Sd_CheckResetPermit(), 0);
    ASSERT_EQ(Sd_LoadSe(-1, 38), 1);
    EXPECT_EQ(Sd_CheckResetPermit(), -1);

    // The soft reset's drain: five quiet passes in a row.
    int passes = 0, quiet = 0;
    // The increment follows the clear, so a busy pass leaves quiet at 1. Passes 1 and 2 are busy,
    // then passes 3 to 6 raise it from 1 to 5, which gives the six expected below. The limit of
    // 100 ends the loop if the permit never comes.
    while (quiet < 5 && passes < 100) {
        Frame();
        passes++;
        if (Sd_CheckResetPermit()) quiet = 0;
        quiet++;
    }
    EXPECT_EQ(EeLabel(1), 38u);
    EXPECT_EQ(passes, 6) << "the bank arrives in the second reply";

    // The resident block does not count.
    Sd_CloseVagChooseBlock(0, eVAB_BLOCK_SIZE_JYOCYUU);
    Sd_LoadSe(0, 0);
    EXPECT_EQ(EeLabel(0), SD_LABEL_LOAD_WAIT);
    EXPECT_EQ(Sd_CheckResetPermit(), 0);

    // A voice transfer holds it until its block is open.
    unsigned char* data = VoiceData(1);
    EeSifDmaHold(true);
    // The transfer is started with the DMA held, so it cannot finish during the next three frames.
    // Releasing it is not enough: the permit returns only after the block has also been opened.
    ASSERT_EQ(Sd_TransSdData_ToIOP(data, 7), 0);
    Frame(3);
    EXPECT_EQ(Sd_CheckResetPermit(), -1);
    EeSifDmaHold(false);
    Frame();
    EXPECT_EQ(Sd_CheckResetPermit(), -1) << "the block is not open yet";
    Frame(3);
    EXPECT_EQ(Sd_CheckDmaAndOpenFin(0, 7), 1);
    EXPECT_EQ(Sd_CheckResetPermit(), 0);
    // The buffer is the source of the transfer, so it is freed only after the transfer has been
    // seen to finish.
    EeMemFree(data);
}
