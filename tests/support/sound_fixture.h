// The sound client on a fresh kernel, talking to the host's sound driver,
// which reads its data file from a disc directory made for the test. Frames
// are the client's step followed by the wait for the next vertical blank,
// where the driver's replies arrive.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_printf.h"
#include "platform/ee/ee_sif_dma.h"
#include "platform/ee/ee_sif_rpc.h"
#include "platform/sound/sd_data.h"
#include "platform/sound/sd_driver.h"
#include "platform/sound/sd_remote.h"
#include "src/game/sys/g_dt.h"
#include "src/sound/sound_main.h"

// Voice call numbers of the battle's characters, as the battle sound data
// would give them (a test program that intercepts the look-up answers from
// it).
extern std::map<int, std::pair<u_short, u_short>> g_voice_ranges;

using Words = std::vector<uint32_t>;

class SoundTest : public ::testing::Test {
protected:
    std::string disc_dir_before;
    std::string root;
    bool with_data_file = true;
    bool hold_replies = false;   // the driver's replies wait from the start

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        EeSifRpcReset();
        EeSifDmaReset();
        SdDrvReset();
        EePrintfClear();
        Sd_Quit_EESound();
        g_voice_ranges.clear();
        char tmpl[] = "/tmp/sound_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        disc_dir_before = CdHostDiscDir();
        gSetIPF(1);
        SetFrameTime(1.0f);
    }

    void TearDown() override {
        Sd_Quit_EESound();
        SdDrvReset();
        EeSifRpcReset();
        EeSifDmaReset();
        CdHostSetDiscDir(disc_dir_before);
        CdDiscUnmount();
        std::filesystem::remove_all(root);
    }

    // Brings the client up as the boot cycle does, without waiting for the driver.
    void Start() {
        if (with_data_file) {
            std::string error;
            ASSERT_TRUE(SdDataWriteDefault(root, error)) << error;
        }
        CdHostSetDiscDir(root);
        sceSdRemoteInit();
        if (hold_replies) SdDrvHoldReplies(true);
        ASSERT_EQ(Sd_Init_EESound(), 1);
    }

    // Starts the client and runs until bank 0 is in block 0.
    void Open() {
        Start();
        for (int i = 0; i < 10 && EeLabel(0) != 0; i++) Frame();
        ASSERT_EQ(EeLabel(0), 0u) << "the resident bank never arrived";
        SdDrvClearLog();
    }

    // The frame time the fade sees, in frames at 59.94 Hz.
    static void SetFrameTime(float frames) { gSetDT(frames * 100.0f / 5994.0f); }

    // One frame: the client's step, then the wait for the next vertical blank.
    static void Frame(int n = 1) {
        for (int i = 0; i < n; i++) {
            Sd_MainFunc();
            uint32_t v = EeVblankCount();
            while (EeVblankCount() == v) EeSpin();
        }
    }

    static u_int EeLabel(int block) {
        u_int label = 0;
        Sd_GetVagLabel_ChooseBlock(block, &label);
        return label;
    }

    static const NHSENDDATA& Fill() { return Sd_GetNHComuniAdres()->m_strNHSendResult.m_strNHSendData; }

    // The commands the driver has taken, as (command, audio, block, extra).
    static std::vector<Words> Taken() {
        std::vector<Words> out;
        for (const SdDrvCommand& c : SdDrvLog()) out.push_back(Words{c.word[0], c.word[1], c.word[2], c.word[3]});
        return out;
    }

    // The commands of one block the driver took.
    static std::vector<Words> TakenInBlock(int block) {
        std::vector<Words> out;
        for (const SdDrvCommand& c : SdDrvLog())
            if (c.block == block) out.push_back(Words{c.word[0], c.word[1], c.word[2], c.word[3]});
        return out;
    }

    // The commands now waiting in the fill block.
    static std::vector<Words> Waiting() {
        std::vector<Words> out;
        const NHSENDDATA& f = Fill();
        for (u_int i = 0; i < f.m_uiNowComNum; i++) {
            const NHQ& q = f.m_strNHQ[i];
            out.push_back(Words{q.m_uiComandetc, q.m_uiAudioetc, q.m_uiMemBlocketc, q.m_uiNANIKA});
        }
        return out;
    }

    // Voice data in the engine heap, as the system's buffers are.
    static unsigned char* VoiceData(unsigned char fill) {
        unsigned char* p = static_cast<unsigned char*>(EeMemalign(64, SD_TRANS_BLOCK_SIZE));
        for (u_int i = 0; i < SD_TRANS_BLOCK_SIZE; i++) p[i] = static_cast<unsigned char>(fill + i);
        return p;
    }
};
