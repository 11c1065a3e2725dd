// Voice transfer: DMA into the driver's transfer blocks, opening, playing,
// replacing an open block, and every refusal.
#include <cstring>

#include "tests/support/sound_fixture.h"

namespace {

// Fixture that sends one data buffer again and again under different character numbers; what
// counts is the block each transfer lands in. A successful Sd_TransSdData_ToIOP returns that
// block's number, which State and Sd_CheckDmaAndOpenFin then take.
class Voice : public SoundTest {
protected:
    unsigned char* data = nullptr;

    void SetUp() override {
        SoundTest::SetUp();
        data = VoiceData(3);
    }
    void TearDown() override {
        EeMemFree(data);
        SoundTest::TearDown();
    }

    // Call this before the first transfer: voice numbers are matched to blocks through these
    // ranges, and a close command carries them too. Both ends belong to the range, so 3009 is
    // character 7's and 3010 is character 8's.
    void OpenWithVoices() {
        Open();
        // Characters 7, 8 and 10 to 13 have voices; 9 has none.
        g_voice_ranges = {{7, {3000, 3009}},  {8, {3010, 3019}},  {10, {3020, 3029}},
                          {11, {3030, 3039}}, {12, {3040, 3049}}, {13, {3050, 3059}}};
        Sd_SetStrMVol(VOICE_CH, 90);
    }

    static int State(int block) { return Sd_CheckIopFreeTransBlock_ChoseBlock(block); }
};

}  // namespace

TEST_F(Voice, TransferredVoiceIsOpenedAndPlayed) {
    OpenWithVoices();
    ASSERT_EQ(Sd_TransSdData_ToIOP(data, 7), 0);
    EXPECT_EQ(State(0), SD_TRANS_DMA);
    EXPECT_EQ(std::memcmp(IopMemPtr(SD_DRV_TRANS_AREA, SD_TRANS_BLOCK_SIZE), data, SD_TRANS_BLOCK_SIZE), 0);
    EXPECT_EQ(Sd_PlayEETrans(3005, 100), -1) << "nothing open yet";

    Frame(2);
    // Character 7 with the top bit set means that the data has arrived but the driver has not yet
    // confirmed the open.
    EXPECT_EQ(static_cast<u_int>(State(0)), 0x80000007u);
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0x70000000, 0, 0x70, 0}}));
    Frame(2);
    EXPECT_EQ(SdDrvTransState(0), 7);
    EXPECT_EQ(Sd_CheckDmaAndOpenFin(0, 7), 1);
    EXPECT_EQ(Sd_GetMikataLoadCharaID_FromBlockNo(0), 0x40000007);
    EXPECT_EQ(Sd_GetMikataLoadBlockNo_FromCollNo(3009), 0);
    EXPECT_EQ(Sd_GetMikataLoadBlockNo_FromCollNo(3010), -1);

    EXPECT_EQ(Sd_PlayEETrans(3005, 100), 0);
    // The repeated request also succeeds but queues nothing more: a single command is waiting
    // below.
    EXPECT_EQ(Sd_PlayEETrans(3005, 100), 0);
    EXPECT_EQ(Sd_PlayEETrans(3015, 100), -1) << "character 8 has no block";
    // 0xBBD is 3005. The second word holds the volume twice, then the centre pan 63 (0x3F); 0x46
    // is 70, which fits 100 * 90 / 127 rounded down.
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0xA0000BBD, 0x4646003F, 0x70, 0}}));
    Frame(2);
    ASSERT_FALSE(SdDrvLog().empty());
    EXPECT_TRUE(SdDrvLog().back().done) << "the driver plays the voice of an open block";
}

TEST_F(Voice, AnOpenBlockIsClosedBeforeNewVoiceGoesIn) {
    OpenWithVoices();
    const u_int charas[] = {7, 9, 10, 11, 12};
    for (int b = 0; b < 5; b++) ASSERT_EQ(Sd_TransSdData_ToIOP(data, charas[b]), b);
    Frame(5);
    for (int b = 0; b < 5; b++) ASSERT_EQ(Sd_CheckDmaAndOpenFin(b, charas[b]), 1) << b;

    // All five blocks are open, so the turn is back at block 0. The call returns its number at
    // once, though character 7 must be closed before the new data can go in.
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 8), 0);
    EXPECT_EQ(State(0), SD_TRANS_CLOSING);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 13), 1);
    // Character 9 has no voice numbers; its block is closed all the same.
    EXPECT_EQ(Waiting(), (std::vector<Words>{{0x60000000, 3009u << 16 | 3000, 0, 0}, {0x60000000, 0, 1, 0}}));
    EXPECT_EQ(Sd_CheckResetPermit(), -1);

    Frame(6);
    EXPECT_EQ(Sd_CheckDmaAndOpenFin(0, 8), 1);
    EXPECT_EQ(Sd_CheckDmaAndOpenFin(1, 13), 1);
    EXPECT_EQ(Sd_PlayEETrans(3005, 100), -1) << "character 7 left";
    EXPECT_EQ(Sd_PlayEETrans(3015, 100), 0);
    EXPECT_EQ(Sd_CheckResetPermit(), 0);
}

TEST_F(Voice, TransfersAreRefusedWhenTheyCannotGo) {
    OpenWithVoices();
    EeSifDmaRefuse(1);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 7), -8);
    // The refused DMA uses up no block, so the transfers below still begin at 0.
    EXPECT_EQ(State(0), SD_TRANS_FREE);

    // Five at a time.
    EeSifDmaHold(true);
    for (int b = 0; b < 5; b++) ASSERT_EQ(Sd_TransSdData_ToIOP(data, 7 + b), b) << "the round robin starts at 0";
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 12), -7);
    EeSifDmaHold(false);
    Frame(5);

    // A driver whose queue is nearly full takes none.
    SdDrvForceQueueUse(85);
    // The frames let this side pick up the driver's queue count; 85 refuses a transfer and 84 lets
    // it through.
    Frame(2);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 12), -5);
    SdDrvForceQueueUse(84);
    Frame(2);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 12), 0);

    Frame(6);
    ASSERT_EQ(Sd_CheckDmaAndOpenFin(0, 12), 1);

    // A block the driver keeps open stays closing and is passed over.
    SdDrvForceTransState(1, 8, true);
    ASSERT_EQ(Sd_TransSdData_ToIOP(data, 13), 1);
    for (int b : {2, 3, 4, 0}) {
        ASSERT_EQ(Sd_TransSdData_ToIOP(data, 13), b);
        Frame(6);
    }
    EXPECT_EQ(State(1), SD_TRANS_CLOSING);
    // Blocks 2, 3, 4 and 0 have had their turn, which brings it back to block 1, still closing.
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 13), -2);
    EXPECT_EQ(Sd_CheckResetPermit(), -1) << "a transfer still waits for its block";
}

TEST_F(Voice, TransferredButUnopenedBlocksAreNotReused) {
    OpenWithVoices();
    SdDrvHoldReplies(true);
    ASSERT_EQ(Sd_TransSdData_ToIOP(data, 7), 0);
    Frame(2);
    ASSERT_EQ(static_cast<u_int>(State(0)), 0x80000007u);
    for (int b = 1; b < 5; b++) ASSERT_EQ(Sd_TransSdData_ToIOP(data, 8), b);
    // Block 0 is next, but with replies held its open is never confirmed. That gives -6, unlike
    // the -7 for a DMA still under way.
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 8), -6);
    EXPECT_EQ(Sd_PlayEETrans(3005, 100), -1);
}

TEST_F(Voice, BlockStatesTakenFromTheDriver) {
    OpenWithVoices();
    SdDrvForceTransState(0, -5, true);
    Frame(2);
    EXPECT_EQ(State(0), -5);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 7), -6);

    // A character the driver holds open that this side never opened.
    Sd_InitEESoundLoadTrans_Info();
    SdDrvForceTransState(0, 12, true);
    Frame(2);
    EXPECT_EQ(State(0), 12);
    EXPECT_EQ(Sd_PlayEETrans(3045, 100), -1) << "not open on this side";
    EePrintfClear();
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 7), -9);
    // The character is printed in hexadecimal, so 12 appears as c.
    EXPECT_EQ(EePrintfLog(),
              (std::vector<std::string>{"BlockNo0 is CharaID(x)c Dma Only Fin.But Open is no fin yet.\n"}));
}

TEST_F(Voice, AnOpenBlockIsNotTakenWhenItsCloseCannotBeSent) {
    OpenWithVoices();
    for (int b = 0; b < 5; b++) ASSERT_EQ(Sd_TransSdData_ToIOP(data, 7), b);
    Frame(5);
    ASSERT_EQ(Sd_CheckDmaAndOpenFin(0, 7), 1);
    // No frame runs in between, so these stops fill the send queue and leave no room for the close
    // command.
    for (int i = 0; i < SD_QUEUE_MAX; i++) Sd_StopStream(0, i);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 8), -5);
    // The refusal must leave character 7 open in block 0; once two frames have drained the queue,
    // the same request takes that block.
    EXPECT_EQ(Sd_CheckDmaAndOpenFin(0, 7), 1);
    Frame(2);
    EXPECT_EQ(Sd_CheckResetPermit(), 0);
    EXPECT_EQ(Sd_TransSdData_ToIOP(data, 8), 0);
}
