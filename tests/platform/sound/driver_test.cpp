// The sound driver as server 0, spoken to directly: the path call and its
// data file, command blocks and the state in each reply, stream states over
// virtual time, transfer blocks, and the test controls.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/cdvd/cd_disc.h"
#include "platform/cdvd/cd_host_dirs.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_rpc.h"
#include "platform/sound/sd_data.h"
#include "platform/sound/sd_driver.h"

namespace {

using Cmd = std::vector<uint32_t>;

// Each test starts from a restarted kernel, RPC layer and driver, with an empty temporary
// directory standing in for the disc. Path and Block both go through Call, which leaves the answer
// in `reply`; Label, Stream and Trans decode that buffer, so they show the state as of the last
// finished call and not the present one.
class Driver : public ::testing::Test {
protected:
    // The disc directory is a setting outside the fixture, so the old one is kept here and put
    // back in TearDown.
    std::string root, disc_dir_before;
    sceSifClientData* client = nullptr;
    uint32_t* send = nullptr;    // a command block: 16 words of header, 16 words per command
    uint32_t* reply = nullptr;   // 16 words

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        EeSifRpcReset();
        SdDrvReset();
        // mkdtemp overwrites the X's in place, so this has to be a writable array and not a
        // pointer to a literal.
        char tmpl[] = "/tmp/sound_driver_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        root = tmpl;
        disc_dir_before = CdHostDiscDir();
        CdHostSetDiscDir(root);
        client = static_cast<sceSifClientData*>(EeMemalign(64, sizeof(sceSifClientData)));
        // Zeroing makes `serve` null beforehand, so finding it set after the bind shows that the
        // bind filled it in.
        std::memset(static_cast<void*>(client), 0, sizeof *client);
        // Room for the header and 70 commands, six more than the driver takes from one block, so
        // that a test can overfill it.
        send = static_cast<uint32_t*>(EeMemalign(64, 64 + 64 * 70));
        reply = static_cast<uint32_t*>(EeMemalign(64, 64));
        SdDrvInstall();
        ASSERT_EQ(sceSifBindRpc(client, SD_DRIVER_SERVER, 0), 0);
        ASSERT_NE(client->serve, nullptr);
    }

    void TearDown() override {
        SdDrvReset();
        EeSifRpcReset();
        EeMemFree(client);
        EeMemFree(send);
        EeMemFree(reply);
        CdHostSetDiscDir(disc_dir_before);
        CdDiscUnmount();
        std::filesystem::remove_all(root);
    }

    void WriteData(const SdData& data) {
        std::vector<unsigned char> bytes = SdDataBytes(data);
        FILE* f = fopen((root + "/sd.bin").c_str(), "wb");   // the disc matches names in either case
        ASSERT_NE(f, nullptr);
        fwrite(bytes.data(), 1, bytes.size(), f);
        fclose(f);
        // Unmounting makes the next path call look at the directory afresh, since an earlier call
        // may have mounted it before this file was there.
        CdDiscUnmount();
    }

    // Calls and waits for the reply; returns reply word 0.
    uint32_t Call(unsigned int fno, int ssize) {
        // The fill keeps words of the previous reply from passing for new ones: a word the driver
        // does not write reads 0xEEEEEEEE.
        std::memset(reply, 0xEE, 64);
        EXPECT_EQ(sceSifCallRpc(client, fno, SIF_RPCM_NOWAIT, send, ssize, reply, 64, nullptr, nullptr), 0);
        while (sceSifCheckStatRpc(&client->rpcd)) EeSpin();
        return reply[0];
    }

    uint32_t Path(const char* path) {
        // At most 63 characters are copied over 64 zeroed bytes, so even a cut path ends in a
        // zero.
        std::memset(send, 0, 64);
        std::strncpy(reinterpret_cast<char*>(send), path, 63);
        return Call(0, 64);
    }

    // Each command must have at least four words; they go to the start of its 16-word slot and the
    // rest stays zero, so command 1 begins at word 32. An empty list sends the bare header, which
    // the tests use to fetch the current state. `count_word` overrides the count in the header,
    // with 0xFFFFFFFF meaning the real number.
    uint32_t Block(const std::vector<Cmd>& cmds, uint32_t count_word = 0xFFFFFFFF) {
        std::memset(send, 0, 64 + 64 * 70);
        send[0] = count_word == 0xFFFFFFFF ? static_cast<uint32_t>(cmds.size()) : count_word;
        for (size_t i = 0; i < cmds.size() && i < 70; i++)
            for (size_t k = 0; k < 4; k++) send[16 + 16 * i + k] = cmds[i][k];
        return Call(1, static_cast<int>(64 + 64 * (cmds.size() < 70 ? cmds.size() : 70)));
    }

    // Words 1 to 3 hold nine 10-bit labels, three to a word. Block 4 is in word 2, bits 10 to 19.
    // An empty block reads 1023, all ten bits set.
    int Label(int block) const { return static_cast<int>(reply[1 + block / 3] >> (10 * (block % 3)) & 0x3FF); }
    // Word 4 has one byte per channel, 0 to 3; channel 2 is bits 16 to 23.
    int Stream(int ch) const { return static_cast<int>(reply[4] >> (8 * ch) & 0xFF); }
    // Five signed words from word 6 on, -1 for a block that is not open.
    int32_t Trans(int tb) const { return static_cast<int32_t>(reply[6 + tb]); }

    // Lets virtual time pass by `ms` milliseconds.
    static void Wait(int ms) {
        // The clock counts nanoseconds, and the product must be 64 bits wide: Wait(10000) is
        // 10,000,000,000, too much for a 32-bit int. The loop ends because spinning moves virtual
        // time on.
        int64_t until = EeClockNow() + int64_t{ms} * 1000000;
        while (EeClockNow() < until) EeSpin();
    }

    // The path call answers 2 once the data is loaded and 0 when it is not.
    void Ready() {
        WriteData(SdDataDefault());
        ASSERT_EQ(Path("\\SD.BIN;1"), 2u);
    }
};

}  // namespace

// The file is a 16-byte header, 125 bank records of 16 bytes and 3000 stream records of 8, which
// makes 26016 bytes.
TEST(SoundData, DefaultDataRoundTrips) {
    SdData data = SdDataDefault();
    std::vector<unsigned char> bytes = SdDataBytes(data);
    EXPECT_EQ(bytes.size(), 16u + 16 * 125 + 8 * 3000);
    SdData back;
    std::string error;
    ASSERT_TRUE(SdDataParse(bytes.data(), bytes.size(), back, error)) << error;
    EXPECT_EQ(back.banks.size(), 125u);
    EXPECT_EQ(back.data_sectors, 375u);
    EXPECT_EQ(back.streams.size(), 3000u);
    EXPECT_EQ(back.streams[1433].length_ms, 2500u);
    EXPECT_EQ(back.streams[10].flags, SD_STREAM_LOOPS);
    // The four groups of banks cover their effect numbers without a gap.
    struct Group {
        int first, last;
        uint32_t lo, hi;
    };
    for (Group g : {Group{0, 0, 1, 600}, Group{1, 37, 10000, 10489}, Group{38, 95, 2000, 2835},
                    Group{96, 124, 5000, 5319}}) {
        // One flag per effect number, counted from `lo`: effect 10000 is flag 0 of its group. The
        // two range checks below must come before the marking, because the vector is indexed
        // unchecked. Banks that overlap would pass; a number in no bank fails.
        std::vector<bool> seen(g.hi - g.lo + 1);
        for (int b = g.first; b <= g.last; b++) {
            ASSERT_GE(back.banks[b].min_call, g.lo) << b;
            ASSERT_LE(back.banks[b].max_call, g.hi) << b;
            for (uint32_t n = back.banks[b].min_call; n <= back.banks[b].max_call; n++) seen[n - g.lo] = true;
        }
        for (size_t i = 0; i < seen.size(); i++) EXPECT_TRUE(seen[i]) << "effect " << g.lo + i;
    }
}

TEST(SoundData, DamagedFilesAreRefused) {
    const std::vector<unsigned char> good = SdDataBytes(SdDataDefault());
    auto put = [](std::vector<unsigned char>& b, size_t at, uint32_t v) { std::memcpy(&b[at], &v, 4); };
    // `put` is handed in as an argument because a lambda that captured it could not become a plain
    // function pointer.
    struct Case {
        const char* name;
        void (*damage)(std::vector<unsigned char>&, decltype(put));
    };
    // The offsets follow the file layout: the bank count is at byte 4, bank records start at 16
    // and stream records at 2016. Sector 374 is the last of the 375, so the start of that bank is
    // still inside and its length carries it out. The last case changes the second stream record,
    // at byte 2024.
    const Case cases[] = {
        {"magic", [](auto& b, auto) { b[0] = 'X'; }},
        {"short", [](auto& b, auto) { b.pop_back(); }},
        {"no banks", [](auto& b, auto p) { p(b, 4, 0); }},
        {"too many banks", [](auto& b, auto p) { p(b, 4, 1019); }},
        {"range upside down", [](auto& b, auto p) { p(b, 16 + 4, 700); }},
        {"bank outside the data", [](auto& b, auto p) { p(b, 16 + 16 * 124 + 8, 374); }},
        {"empty bank", [](auto& b, auto p) { p(b, 16 + 12, 0); }},
        {"streams out of order", [](auto& b, auto) { b[16 + 16 * 125 + 8] = 0; }},
    };
    for (const Case& c : cases) {
        // Every case damages a fresh copy, so a refusal comes from that one change.
        std::vector<unsigned char> bad = good;
        c.damage(bad, put);
        SdData out;
        std::string error;
        EXPECT_FALSE(SdDataParse(bad.data(), bad.size(), out, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

TEST_F(Driver, ThePathCallLoadsTheDataFileFromTheDisc) {
    EXPECT_EQ(Path("\\SD.BIN;1"), 0u) << "no data file on the disc";
    EXPECT_FALSE(SdDrvDataLoaded());
    EXPECT_NE(SdDrvDataError().find("not on the disc"), std::string::npos);

    std::vector<unsigned char> bad = SdDataBytes(SdDataDefault());
    bad[0] = 0;
    FILE* f = fopen((root + "/SD.BIN").c_str(), "wb");
    fwrite(bad.data(), 1, bad.size(), f);
    fclose(f);
    CdDiscUnmount();
    EXPECT_EQ(Path("\\SD.BIN;1"), 0u);
    EXPECT_NE(SdDrvDataError().find("damaged"), std::string::npos);
    // Ready() writes sd.bin in lower case. On a host that tells cases apart both files would
    // exist, and the disc, which matches either, could find the damaged one.
    std::filesystem::remove(root + "/SD.BIN");

    Ready();
    EXPECT_TRUE(SdDrvDataLoaded());
    // 0x3FFFFFFF is three labels of 1023 side by side.
    for (int b = 0; b < 3; b++) EXPECT_EQ(reply[1 + b], 0x3FFFFFFFu) << "every block empty";
    EXPECT_EQ(reply[4], 0u);
    EXPECT_EQ(reply[5], SD_DRV_TRANS_AREA);
    for (int tb = 0; tb < 5; tb++) EXPECT_EQ(Trans(tb), -1);
    EXPECT_EQ(reply[11], 0u);
    EXPECT_EQ(reply[15], SD_DRV_MOVIE_BUF);
    // Failed calls count too: the missing file, the damaged one and the good one from Ready().
    EXPECT_EQ(SdDrvPathCalls(), 3);
}

TEST_F(Driver, BanksLoadCloseAndReset) {
    Ready();
    // From the top: the place in the data file (114), the bank (38) and, in the low four bits, the
    // block (1).
    const uint32_t load38 = 114u << 14 | 38u << 4 | 1;
    EXPECT_EQ(Block({{0x40000000, 0, 0, 0}, {0x40000000, 0, load38, 0}, {0x40000000, 0, 5u << 14 | 38u << 4 | 2, 0}}),
              3u);
    EXPECT_EQ(Label(0), 1023) << "a bank shows once it is in";
    EXPECT_EQ(Label(1), 1023);
    EXPECT_EQ(reply[11], 3u) << "queue use: the commands just taken";
    // The refusal is known as soon as the block is taken, before any loading time passes, and it
    // changes neither reply word 0 nor the queue use.
    EXPECT_FALSE(SdDrvLog().back().done) << "a load from the wrong place is refused";
    Wait(4);
    EXPECT_EQ(Block({}), 3u);
    EXPECT_EQ(Label(0), 0);
    EXPECT_EQ(Label(1), 38);
    EXPECT_EQ(Label(2), 1023);

    // The low bits carry the effect number and the third word the block: effect 30 in block 0,
    // then 2015 (0x7DF) in block 0 and in block 1. Just the last finds bank 38, whose range holds
    // 2015.
    EXPECT_EQ(Block({{0x8000001E, 0x5A5A003F, 0, 0}, {0x800007DF, 0, 0, 0}, {0x800007DF, 0, 1, 0}}), 3u);
    const std::vector<SdDrvCommand>& log = SdDrvLog();
    // The log still holds the earlier loads, so these entries are counted from its end.
    ASSERT_GE(log.size(), 3u);
    EXPECT_TRUE(log[log.size() - 3].done);
    EXPECT_FALSE(log[log.size() - 2].done) << "effect 2015 is not in block 0";
    EXPECT_TRUE(log[log.size() - 1].done);

    // A close shows in the reply to its own block, whereas a load needs time to pass first.
    EXPECT_EQ(Block({{0x20000000, 2019u << 16 | 2010, 0x11, 2}}), 3u);
    EXPECT_EQ(Label(1), 1023);
    EXPECT_EQ(Block({{0x40000000, 0, load38, 0}}), 3u);
    Wait(4);
    EXPECT_EQ(Block({{0x50000000, 0, 0, 0}}), 3u);
    EXPECT_EQ(Label(1), 1023) << "a reset empties blocks 1 to 8";
    EXPECT_EQ(Label(0), 0) << "and keeps the resident bank";
}

TEST_F(Driver, StreamsRunTheirCourseInVirtualTime) {
    Ready();
    // Stream 304 lasts 2 seconds, stream 10 loops, 60000 does not exist.
    EXPECT_EQ(Block({{0x80400130, 0x50500000, 0, 0}, {0x8040000A, 0, 1, 0}, {0x8040EA60, 0, 2, 0}}), 3u);
    // The states met in this test are 0 idle, 1 preparing, 2 ready and waiting, 3 playing, 4
    // paused and 5 for a stream that does not exist.
    EXPECT_EQ(Stream(0), 1);
    EXPECT_EQ(Stream(1), 1);
    EXPECT_EQ(Stream(2), 5);
    EXPECT_EQ(SdDrvStreamVolume(0, 0), 0x50);
    Wait(40);
    Block({});
    EXPECT_EQ(Stream(0), 3);
    EXPECT_EQ(Stream(1), 3);

    // Paused, the stream keeps the rest of its time.
    Block({{0xC0400000, 0, 0, 0}});
    EXPECT_EQ(Stream(0), 4);
    // Longer than the whole stream, so it would have ended here if its time ran on during the
    // pause.
    Wait(5000);
    Block({{0xC2400000, 0x40400000, 0, 0}});
    EXPECT_EQ(Stream(0), 3);
    // With at most about 40 ms played before the pause, this comes to some 1940 ms of 2000, so the
    // stream still plays; the 200 ms that follow take it past its end.
    Wait(1900);
    Block({});
    EXPECT_EQ(Stream(0), 3);
    Wait(200);
    Block({});
    EXPECT_EQ(Stream(0), 0);
    EXPECT_EQ(Stream(1), 3) << "a looping stream never ends";

    // Standby: prepared, then waiting until started.
    Block({{0x8A400130, 0, 2, 0}, {0x00400000, 30, 1, 0}});
    EXPECT_EQ(Stream(1), 0);
    Wait(40);
    Block({});
    EXPECT_EQ(Stream(2), 2);
    // Five times the stream's length, yet it is still there to be started, as waiting uses up none
    // of its time.
    Wait(10000);
    Block({{0xC6400000, 0, 2, 0}});
    EXPECT_EQ(Stream(2), 3);
    Block({{0x10400000, 0, 0, 0}});
    // The whole word is compared, so all four channels must be idle, the looping one included.
    EXPECT_EQ(reply[4], 0u);

    // A forced state hides the real one in replies until -1 lifts it; channel 1 then shows idle
    // again.
    SdDrvForceStreamStatus(1, 2);
    Block({});
    EXPECT_EQ(Stream(1), 2);
    SdDrvForceStreamStatus(1, -1);
    Block({});
    EXPECT_EQ(Stream(1), 0);
}

TEST_F(Driver, TransferBlocksOpenAndClose) {
    Ready();
    // Commands run in order within a block: the first opens transfer block 2, so the second can
    // already play effect 3005 (0xBBD) from it. The third names block 3.
    EXPECT_EQ(Block({{0x70000000, 0, 7u << 4 | 2, 0}, {0xA0000BBD, 0x4646003F, 7u << 4 | 2, 0},
                     {0xA0000BBD, 0x4646003F, 7u << 4 | 3, 0}}),
              3u);
    EXPECT_EQ(Trans(2), 7);
    const std::vector<SdDrvCommand>& log = SdDrvLog();
    EXPECT_TRUE(log[1].done);
    EXPECT_FALSE(log[2].done) << "block 3 is not open";
    Block({{0x60000000, 3009u << 16 | 3000, 2, 0}});
    EXPECT_EQ(Trans(2), -1);

    // Forced values replace the driver's own in the reply. Once lifted, the block reads closed and
    // the queue use is 0, because the last block carried no commands.
    SdDrvForceTransState(4, -3, true);
    SdDrvForceQueueUse(90);
    Block({});
    EXPECT_EQ(Trans(4), -3);
    EXPECT_EQ(reply[11], 90u);
    SdDrvForceTransState(4, 0, false);
    SdDrvForceQueueUse(-1);
    Block({});
    EXPECT_EQ(Trans(4), -1);
    EXPECT_EQ(reply[11], 0u);
}

TEST_F(Driver, ABlockIsTakenUpToSixtyFourCommands) {
    Ready();
    // All 70 commands are sent and counted in the header, so the limit of 64 is the driver's own.
    std::vector<Cmd> cmds(70, Cmd{0x30000000, 0, 0, 0});
    EXPECT_EQ(Block(cmds), 3u);
    EXPECT_EQ(SdDrvLog().size(), 64u);
    SdDrvClearLog();
    // A count beyond what was sent is cut to what was sent.
    std::memset(send, 0, 128);
    // 128 bytes hold the header and a single command, whatever the count of 40 says.
    send[0] = 40;
    send[16] = 0x30000001;
    EXPECT_EQ(Call(1, 128), 3u);
    EXPECT_EQ(SdDrvLog().size(), 1u);
    // Clearing the log leaves the count of blocks alone, so both calls are in it.
    EXPECT_EQ(SdDrvBlocksTaken(), 2);
}

TEST_F(Driver, HeldRepliesWait) {
    Ready();
    SdDrvHoldReplies(true);
    std::memset(send, 0, 64);
    // Sent directly, because Call() waits for the reply and would spin forever while replies are
    // held.
    ASSERT_EQ(sceSifCallRpc(client, 1, SIF_RPCM_NOWAIT, send, 64, reply, 64, nullptr, nullptr), 0);
    Wait(100);
    EXPECT_EQ(sceSifCheckStatRpc(&client->rpcd), 1);
    // The hold keeps the block itself from being taken, not just its answer from arriving.
    EXPECT_EQ(SdDrvBlocksTaken(), 0);
    SdDrvHoldReplies(false);
    while (sceSifCheckStatRpc(&client->rpcd)) EeSpin();
    EXPECT_EQ(SdDrvBlocksTaken(), 1);
    EXPECT_EQ(reply[0], 3u);
}
