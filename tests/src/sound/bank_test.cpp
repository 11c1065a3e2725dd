// Effect banks: where a load goes and when it is refused, the EE's labels
// reconciled with the driver's while loading, closing and after a reset, and
// the block an effect plays from.
#include "tests/support/sound_fixture.h"

namespace {

using Bank = SoundTest;

}  // namespace

TEST_F(Bank, TheTableMatchesTheDriversDataFile) {
    // The size is asserted before the loop because data.banks is indexed up to SD_BANK_MAX, and a
    // shorter table would be read past its end.
    SdData data = SdDataDefault();
    ASSERT_EQ(data.banks.size(), static_cast<size_t>(SD_BANK_MAX));
    for (int b = 0; b < SD_BANK_MAX; b++) {
        EXPECT_EQ(g_sstrstrNHVagInfo[b].uiMaxCallNo, data.banks[b].max_call) << b;
        EXPECT_EQ(g_sstrstrNHVagInfo[b].uiMinCallNo, data.banks[b].min_call) << b;
        EXPECT_EQ(g_sstrstrNHVagInfo[b].uiHDSectaNo, data.banks[b].sector) << b;
    }
    u_int max = 0, min = 0;
    // Bank 96 runs from call number 5005 to 5007. Number 125 is refused with -1, the same answer
    // Sd_LoadSe gives for it.
    EXPECT_EQ(Sd_GetSeMaxMinCallNo(96, &max, &min), 0);
    EXPECT_EQ(max, 5007u);
    EXPECT_EQ(min, 5005u);
    EXPECT_EQ(Sd_GetSeMaxMinCallNo(125, &max, &min), -1);
}

TEST_F(Bank, EnemyBanksTakeTheLowestEmptyBlocks) {
    Open();
    // Passing -1 leaves the choice of block to the client, and the return value is the block it
    // chose. Block 0 already holds the resident bank after Open(), so the first load gets block 1.
    // That block is marked as loading at once, which sends the second load to block 2 before any
    // frame has run.
    EXPECT_EQ(Sd_LoadSe(-1, 38), 1);
    EXPECT_EQ(Sd_LoadSe(-1, 40), 2);
    EXPECT_EQ(EeLabel(1), SD_LABEL_LOADING);
    EXPECT_EQ(Sd_CheckNormalLoadProcess(), -1);
    EXPECT_EQ(Sd_CheckUwagaki(1), 0x4000000u);
    int block = 0;
    Sd_GetMemoryBlockNo_FromCallNo(2015, &block);
    EXPECT_EQ(block, 1023) << "not loaded until the driver says so";
    EXPECT_EQ(Sd_PlaySe(2015, 100), 0);
    EXPECT_EQ(Waiting().size(), 2u) << "the two loads, no play";

    Frame();
    EXPECT_EQ(EeLabel(1), SD_LABEL_LOADING) << "the driver still loads";
    // The bank number replaces the loading label only after three frames in all, which is why
    // other tests run Frame(3) after a load.
    Frame(2);
    EXPECT_EQ(EeLabel(1), 38u);
    EXPECT_EQ(EeLabel(2), 40u);
    EXPECT_EQ(Sd_CheckNormalLoadFin(1, 38), 0);
    EXPECT_EQ(Sd_CheckNormalLoadFin(1, 40), -1);
    EXPECT_EQ(Sd_CheckNormalLoadProcess(), 0);
    EXPECT_EQ(Sd_CheckUwagaki(1), 0x80000000u);
    Sd_GetMemoryBlockNo_FromCallNo(2025, &block);
    EXPECT_EQ(block, 2);
    Sd_PlaySe(2015, 100);
    EXPECT_EQ(Waiting().at(0).at(2), 1u) << "the effect plays from block 1";
}

TEST_F(Bank, LoadsThatWouldCollideAreRefused) {
    Open();
    EXPECT_EQ(Sd_LoadSe(-1, 125), -1);
    EXPECT_EQ(Sd_LoadSe(0, 0), MISS_STAY_BLOCK);
    EXPECT_EQ(Sd_LoadSe(9, 40), ENEMY_OR_ATTA_MISS_CHOOSE);
    EXPECT_EQ(Sd_LoadSe(-2, 40), ENEMY_OR_ATTA_MISS_CHOOSE);
    EXPECT_EQ(Sd_LoadSe(3, 40), 3);
    // The refusal code for a chosen block follows the state of that block, so the same call is
    // repeated as block 3 changes: one code while it loads, another once it holds bank 40, and a
    // third while it closes.
    EXPECT_EQ(Sd_LoadSe(3, 41), ENEMY_OR_ATTA_MISS_RESERVE) << "still loading";
    EXPECT_EQ(Sd_LoadSe(-1, 5), IBENT_MISS_ENEMY_OR_ATTA) << "an event bank needs blocks 1 to 8 empty";
    Frame(3);
    EXPECT_EQ(Sd_LoadSe(3, 41), ENEMY_OR_ATTA_MISS_ENEMY_OPEN);
    Sd_CloseVagChooseBlock(3, eVAB_BLOCK_SIZE_YOMIKAE_ENEMY);
    EXPECT_EQ(EeLabel(3), SD_LABEL_CLOSING);
    EXPECT_EQ(Sd_CheckUwagaki(3), 0x2000000u);
    EXPECT_EQ(Sd_LoadSe(3, 41), ENEMY_CLOSING);
    EXPECT_EQ(Sd_LoadSe(-1, 5), ENEMY_CLOSING);
    Frame(2);
    EXPECT_EQ(EeLabel(3), SD_LABEL_EMPTY);

    // An event bank goes to block 1 and keeps the other blocks out.
    EXPECT_EQ(Sd_LoadSe(-1, 5), 1);
    EXPECT_EQ(Sd_LoadSe(-1, 40), ENEMY_OR_ATTA_MISS_IBENT);
    EXPECT_EQ(Sd_LoadSe(-1, 6), IBENT_MISS_OTHER_IBENT);
    Frame(3);
    EXPECT_EQ(EeLabel(1), 5u);
    EXPECT_EQ(Sd_LoadSe(4, 40), ENEMY_OR_ATTA_MISS_IBENT_OPEN);
    Sd_CloseVag_Ibent_Map();
    // The second word packs the bank's highest call number, 10049, above its lowest, 10040.
    EXPECT_EQ(Waiting().back(), (Words{0x20000000, 10049u << 16 | 10040, 0x21, 2}));
    EXPECT_EQ(Sd_LoadSe(-1, 6), IBENT_CLOSING);
    EXPECT_EQ(Sd_LoadSe(-1, 40), IBENT_CLOSING);
    Frame(2);
    EXPECT_EQ(Sd_LoadSe(-1, 40), 1) << "block 1 is free again";
}

TEST_F(Bank, ALoadIntoTheResidentBlockWhileItClosesWaitsForTheDriver) {
    Open();
    Sd_CloseVagChooseBlock(0, eVAB_BLOCK_SIZE_JYOCYUU);
    // Unlike blocks 1 and up, which refuse a load while they close, block 0 accepts it and parks
    // it under the wait label. The label turns to loading only once the close has been reported.
    EXPECT_EQ(Sd_LoadSe(0, 0), 0);
    EXPECT_EQ(EeLabel(0), SD_LABEL_LOAD_WAIT);
    Frame();
    EXPECT_EQ(EeLabel(0), SD_LABEL_LOAD_WAIT);
    Frame();
    EXPECT_EQ(EeLabel(0), SD_LABEL_LOADING) << "the driver reported the block empty";
    Frame();
    EXPECT_EQ(EeLabel(0), 0u);
}

TEST_F(Bank, AfterAResetTheBlocksWaitUntilTheDriverEmptiesThem) {
    Open();
    ASSERT_EQ(Sd_LoadSe(-1, 38), 1);
    Frame(3);
    ASSERT_EQ(EeLabel(1), 38u);
    Sd_Reset();
    for (int b = 1; b < eVAB_BLOCK_MAX; b++) EXPECT_EQ(EeLabel(b), SD_LABEL_RESET) << b;
    // This 0 is the number of the resident bank, not a mark for an empty block: the reset leaves
    // block 0 loaded.
    EXPECT_EQ(EeLabel(0), 0u);
    // With -1 there is no empty block to pick, so the answer is "full". Naming block 2 reports
    // that block's own state, closing.
    EXPECT_EQ(Sd_LoadSe(-1, 40), ENEMY_OR_ATTA_MISS_FULL);
    EXPECT_EQ(Sd_LoadSe(2, 40), ENEMY_CLOSING);
    Frame(2);
    for (int b = 1; b < eVAB_BLOCK_MAX; b++) EXPECT_EQ(EeLabel(b), SD_LABEL_EMPTY) << b;
    EXPECT_EQ(SdDrvBlockLabel(1), SD_DRV_LABEL_EMPTY);
    EXPECT_EQ(Sd_LoadSe(-1, 40), 1);
}

TEST_F(Bank, LabelsWrittenOverAClosingBlockWaitForIt) {
    u_int words[3] = {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF};
    // Loading written over closing (block 4) or reset (block 5) is stored as the wait label, while
    // over a loaded bank number (block 6) it is stored as it is. Block 4 lies in word 1 at bit 10
    // and block 5 at bit 20. Block 3 is never written and keeps its ten set bits, which read as
    // empty.
    Sd_SetLoadStet(4, SD_LABEL_CLOSING, words);
    Sd_SetLoadStet(4, SD_LABEL_LOADING, words);
    Sd_SetLoadStet(5, SD_LABEL_RESET, words);
    Sd_SetLoadStet(5, SD_LABEL_LOADING, words);
    Sd_SetLoadStet(6, 77, words);
    Sd_SetLoadStet(6, SD_LABEL_LOADING, words);
    // Block b sits in word b / 3 at bit 10 * (b % 3).
    EXPECT_EQ(words[0], 0xFFFFFFFFu);
    EXPECT_EQ(words[1], 0xC0000000u | SD_LABEL_LOAD_WAIT << 20 | SD_LABEL_LOAD_WAIT << 10 | SD_LABEL_EMPTY);
    EXPECT_EQ(words[2], 0xFFFFFC00u | SD_LABEL_LOADING);
}

TEST_F(Bank, ARequestThatFindsTheCommandBlockFullChangesNothing) {
    Open();
    ASSERT_EQ(Sd_LoadSe(-1, 38), 1);
    Frame(3);
    ASSERT_EQ(EeLabel(1), 38u);
    // Stream stops are not merged as duplicates, so each call takes a slot and the loop fills the
    // command block.
    for (int i = 0; i < SD_QUEUE_MAX; i++) Sd_StopStream(0, i);
    EXPECT_EQ(Sd_LoadSe(-1, 40), ENEMY_OR_ATTA_MISS_FULL);
    EXPECT_EQ(EeLabel(2), SD_LABEL_EMPTY);
    Sd_CloseVagChooseBlock(1, eVAB_BLOCK_SIZE_YOMIKAE_ENEMY);
    EXPECT_EQ(EeLabel(1), 38u);
    Sd_Reset();
    EXPECT_EQ(EeLabel(1), 38u);
    EXPECT_EQ(EeLabel(3), SD_LABEL_EMPTY);
    Frame(4);
    EXPECT_EQ(Sd_CheckResetPermit(), 0) << "nothing waits for a command that was never sent";
    // Block 1 still holds bank 38, as neither the close nor the reset was queued, so the next load
    // goes to block 2.
    EXPECT_EQ(Sd_LoadSe(-1, 40), 2);
}
