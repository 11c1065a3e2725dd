// Battle sound over the game sound layer and the host's sound driver: music
// changes through the battle task list, the event music's precedence, voices
// by record kind, the voice-bank blocks a unite attack borrows, reverb and
// footsteps. Units are a small table answered through the linker.
#include <map>
#include <string>
#include <vector>

#include "src/game/g_sound.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_task.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/support/sound_fixture.h"
#include "tools/lib/slgsound_builder.h"

namespace {

// Runs the battle sound functions over the task list, the sound layer and the stream driver, and
// checks what comes out. Music tests read the driver's stream numbers and status after a few
// frames. The tests of voices, banks, loops, reverb and footsteps compare text lines instead,
// which the linker-wrapped functions append to a shared list in call order, so an extra or
// reordered call fails too. The same wrappers answer unit and cell queries from a small table and
// one cell kind that a test sets first. The fixture clears this shared state before it starts the
// sound system.
struct FakeUnit {
    int type = 1;
    int model = 0;
    bool air = false;
};
std::map<int, FakeUnit> units;
std::vector<std::string> calls;
int grid_kind = 0;

}  // namespace

// Character numbers are 1000 plus the unit, and the model lookup below subtracts 1000 again. Unit
// 1 with model 200 gives character 1001, which leads back to 200; a unit missing from the table
// gives -1 in both.
extern "C" int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int) { return units.count(unit) ? 1000 + unit : -1; }
extern "C" int __wrap__Z21SlgData_GetModelIDNowi(int chara) {
    auto it = units.find(chara - 1000);
    return it == units.end() ? -1 : it->second.model;
}
extern "C" int __wrap__Z20SlgUnit_IsValidIndexi(int unit) { return units.count(unit) ? 1 : 0; }
extern "C" int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return units.count(unit) ? units[unit].type : -1; }
extern "C" int __wrap__Z17SlgUnit_IsAirUniti(int unit) { return units.count(unit) && units[unit].air ? 1 : 0; }
extern "C" int __wrap__Z19SlgGrid_GetGridKindPK11SLGGRID_POS(const SLGGRID_POS*) { return grid_kind; }
extern "C" void __real__Z12gSoundSECalli(int);
// Logs the call and still passes it on to the real sound layer, unlike the stop, fade, bank and
// reverb wrappers below, which end at the log.
extern "C" void __wrap__Z12gSoundSECalli(int no) {
    calls.push_back("se " + std::to_string(no));
    __real__Z12gSoundSECalli(no);
}
extern "C" void __wrap__Z12gSoundSEStopi(int no) { calls.push_back("stop " + std::to_string(no)); }
// std::to_string writes a float with six decimals, so a fade of 0.5 seconds is logged as
// "0.500000", and expected lines must spell it that way.
extern "C" void __wrap__Z18gSoundMapSEFadeOutif(int no, float sec) {
    calls.push_back("fade " + std::to_string(no) + " " + std::to_string(sec));
}
extern "C" void __wrap__Z16gSoundSEDataCallii(int no, int vol) {
    calls.push_back("ee " + std::to_string(no) + " " + std::to_string(vol));
}
// The block comes first and the bank second, so "bank 1 38" is bank 38 going into block 1. No bank
// is loaded, so these tests need no bank files.
extern "C" void __wrap__Z16gSoundDataLoadAtii(int block, int id) {
    calls.push_back("bank " + std::to_string(block) + " " + std::to_string(id));
}
extern "C" void __wrap__Z16gSoundSetReverveii(int type, int depth) {
    calls.push_back("reverb " + std::to_string(type) + " " + std::to_string(depth));
}
extern "C" void __wrap__Z18gSoundResetRevervev() { calls.push_back("reverb off"); }

namespace {

class BattleSound : public SoundTest {
protected:
    void* archive = nullptr;

    // The shared table and log outlive a test, so they are cleared here, before the inits run. The
    // task list comes up before the battle sound, whose music changes run as tasks on it.
    void SetUp() override {
        SoundTest::SetUp();
        units.clear();
        calls.clear();
        grid_kind = 0;
        DarInit();
        gSoundInit();
        SlgTask_Init();
        SlgSound_Init();
    }
    // Takes things down in the reverse order: the battle sound before the task list it uses, and
    // the archive before the archive system that holds it.
    void TearDown() override {
        SlgSound_Quit();
        SlgTask_Quit();
        DarFixtureRelease(archive);
        DarQuit();
        for (int ch = 0; ch < 3; ch++) SdDrvForceStreamStatus(ch, -1);
        SoundTest::TearDown();
    }

    // Swaps the sound data file: the former archive is released before the new one is added, so a
    // test can call this repeatedly and a lookup finds the latest file. Tests that need a second
    // entry fill the archive member themselves.
    void AddFile(const std::vector<uint8_t>& bytes) {
        DarFixtureRelease(archive);
        archive = DarFixtureAdd({{SLG_SOUND_DATA_DAR_ID, 0, bytes}});
    }

    // One battle frame: the task list, the sound layer, the client and the blank.
    static void Step(int n = 1) {
        for (int i = 0; i < n; i++) {
            SlgTask_Exec();
            gSoundExec();
            Frame();
        }
    }
};

TEST_F(BattleSound, NothingPlayingStartsAtOnceAndAChangeCrossesChannels) {
    Open();
    // Type 1 always plays its own stream, whatever the request names.
    EXPECT_EQ(SlgSound_ChangeBGM(1, 77, 0.5f), nullptr);
    Step(4);
    EXPECT_EQ(SdDrvStreamNumber(1), 1419);

    SlgSound_StopBGM(0, 0.0f);
    Step(10);
    // The channel must be silent here, or the next request would become a crossing change instead
    // of an immediate start.
    ASSERT_EQ(gSoundStreamIsPlaying(1), 0);
    EXPECT_EQ(SlgSound_ChangeBGM(2, 10, 0.1f), nullptr);
    Step(4);
    ASSERT_EQ(SdDrvStreamStatus(1), SD_DRV_STR_PLAY);

    // Three requests that start no task while stream 10 plays: the same stream again, type 5, and
    // stream number -1.
    EXPECT_EQ(SlgSound_ChangeBGM(2, 10, 0.1f), nullptr) << "the stream already playing";
    EXPECT_EQ(SlgSound_ChangeBGM(5, 20, 0.1f), nullptr);
    EXPECT_EQ(SlgSound_ChangeBGM(2, -1, 0.1f), nullptr);
    // A different stream while one is playing does need a task. It moves the music from channel 1
    // to channel 2, as the checks at the end show.
    SLGTASK* task = SlgSound_ChangeBGM(2, 20, 0.1f);
    ASSERT_NE(task, nullptr);
    EXPECT_EQ(SlgSound_IsBgmChanging(), 1);
    EXPECT_EQ(SlgSound_ChangeBGM(2, 30, 0.1f), nullptr) << "one change at a time";
    int frames = 0;
    // The cap turns a change that never finishes into a failed assertion instead of a hanging
    // test.
    while (SlgTask_IsRunning(task) && frames < 300) {
        Step();
        frames++;
    }
    ASSERT_LT(frames, 300) << "the change never ended";
    EXPECT_EQ(SlgSound_IsBgmChanging(), 0);
    Step(4);
    EXPECT_EQ(gSoundStreamIsPlaying(1), 0);
    // Stream 20 here also shows that the request for 30, made during the change, was dropped and
    // not queued.
    EXPECT_EQ(SdDrvStreamNumber(2), 20);
    EXPECT_EQ(SdDrvStreamStatus(2), SD_DRV_STR_PLAY);
}

TEST_F(BattleSound, EventMusicHoldsUntilAnEventRequestOrStop) {
    Open();
    // Type 3 is the event request. Once stream 10 plays under it, the type 2 and type 0 requests
    // and the type 2 stop that follow must all leave it alone.
    EXPECT_EQ(SlgSound_ChangeBGM(3, 10, 0.1f), nullptr);
    Step(4);
    EXPECT_EQ(SlgSound_ChangeBGM(2, 20, 0.1f), nullptr);
    EXPECT_EQ(SlgSound_ChangeBGM(0, 0, 0.1f), nullptr);
    SlgSound_StopBGM(2, 0.0f);
    Step(4);
    EXPECT_EQ(SdDrvStreamNumber(1), 10) << "a plain stop leaves the event music";

    // A second event request overrides a running change.
    SLGTASK* task = SlgSound_ChangeBGM(3, 30, 0.1f);
    ASSERT_NE(task, nullptr);
    SlgSound_ChangeBGM(3, 40, 0.1f);
    Step(30);
    // Which channel ends up with stream 40 depends on how far the first change had got, so either
    // is accepted, but 30 may remain on neither.
    EXPECT_TRUE(SdDrvStreamNumber(1) == 40 || SdDrvStreamNumber(2) == 40);
    EXPECT_NE(SdDrvStreamNumber(1), 30);
    EXPECT_NE(SdDrvStreamNumber(2), 30);

    // A stop of type 3 does release the event music, so the plain type 2 request after it starts
    // at once.
    SlgSound_StopBGM(3, 0.0f);
    Step(20);
    // The bitwise or is zero only when both channels report zero.
    EXPECT_EQ(gSoundStreamIsPlaying(1) | gSoundStreamIsPlaying(2), 0);
    EXPECT_EQ(SlgSound_ChangeBGM(2, 20, 0.1f), nullptr);
    Step(4);
    EXPECT_EQ(SdDrvStreamNumber(1), 20);
}

TEST_F(BattleSound, SuspendModeTakesTheReservedEventMusicOnce) {
    Open();
    // The second argument of the suspend call decides the fate of the reservation: with 1 stream
    // 50 is dropped and the plain request for 10 plays, with 0 further down stream 60 is kept.
    SlgSound_SetReserveBGM(4, 50);
    SlgSound_SetBGMSuspendMode(1, 1);   // a retry forgets a talk event's music
    SlgSound_ChangeBGM(2, 10, 0.1f);
    Step(4);
    EXPECT_EQ(SdDrvStreamNumber(1), 10);

    SlgSound_StopBGM(3, 0.0f);
    Step(20);
    SlgSound_SetReserveBGM(3, 60);
    SlgSound_SetBGMSuspendMode(1, 0);
    // The request itself names stream 0, yet 60 comes out, because the reserved music takes its
    // place. From then on it holds like event music, so the type 2 request for 20 is refused.
    SlgSound_ChangeBGM(0, 0, 0.1f);
    Step(4);
    EXPECT_EQ(SdDrvStreamNumber(1), 60);
    EXPECT_EQ(SlgSound_ChangeBGM(2, 20, 0.1f), nullptr) << "the reserved event music holds";
}

TEST_F(BattleSound, VoicesByRecordKind) {
    AddFile(mk::SoundDataFile(mk::SampleSoundRecords()));
    // Each row gives model, voice type, ee_mode, the result and the exact log. Model 1 with type 5
    // gives number 1000 + 5 at volume 127. Types 16 and -1 lie just outside the range 0 to 15 and
    // give 0 with no call.
    struct Case {
        int model, type, ee_mode, result;
        std::vector<std::string> calls;
    } cases[] = {
        {200, 3, 0, 1, {"se 2003"}},
        {200, 4, 0, 1, {"se 2003"}},   // the bank has no voice 4
        {1, 5, 1, 1, {"ee 1005 127"}},
        {200, 16, 0, 0, {}},
        {200, -1, 0, 0, {}},
        {1, 3, 0, 0, {}},              // no voice bank for the character
        {99, 3, 1, 0, {}},
    };
    for (const Case& c : cases) {
        calls.clear();
        EXPECT_EQ(SlgSound_CallVoiceByModelID(c.model, c.type, c.ee_mode), c.result) << c.model << " " << c.type;
        EXPECT_EQ(calls, c.calls) << c.model << " " << c.type;
    }
    // A main-memory model without voice 4 plays nothing, and says so as played.
    SOUND_DATA quiet = mk::SoundRecord(3, 0, 1200);
    quiet.call_no[4] = 0;
    AddFile(mk::SoundDataFile({quiet}));
    calls.clear();
    EXPECT_EQ(SlgSound_CallVoiceByModelID(3, 4, 1), 1);
    EXPECT_TRUE(calls.empty());

    // The fields are type and model. Unit 0 is of type 0 with model 1, so voice 6 goes out as "ee
    // 1006 127"; unit 1 is of type 1 with model 200, and its missing voice 4 falls back to 2003.
    units[0] = {0, 1};
    units[1] = {1, 200};
    AddFile(mk::SoundDataFile(mk::SampleSoundRecords()));
    calls.clear();
    EXPECT_EQ(SlgSound_CallVoice(0, 6), 1);
    EXPECT_EQ(SlgSound_CallVoice(1, 4), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"ee 1006 127", "se 2003"}));
    u_short lo = 0, hi = 0;
    // The range is inclusive: sixteen voices from 1000 make 1015 the last number. Model 200, whose
    // voices come from a bank, has no such range and returns 0.
    EXPECT_EQ(SlgSound_GetVoiceCallNoRange(1, &lo, &hi), 1);
    EXPECT_EQ(lo, 1000);
    EXPECT_EQ(hi, 1015);
    EXPECT_EQ(SlgSound_GetVoiceCallNoRange(200, &lo, &hi), 0);
}

// The client sends whole transfer blocks, so a shorter entry is no voice data.
TEST_F(BattleSound, AVoiceEntryShorterThanOneBlockIsNotSent) {
    Open();
    // The second entry is one byte short of a transfer block. The next test uses exactly one block
    // and is accepted, so the two pin the limit from both sides.
    archive = DarFixtureAdd({{SLG_SOUND_DATA_DAR_ID, 0, mk::SoundDataFile(mk::SampleSoundRecords())},
                             {58642, 0, std::vector<uint8_t>(SD_TRANS_BLOCK_SIZE - 1, 0x5A)}});
    ASSERT_NE(archive, nullptr);
    units[0] = {0, 1};
    SlgSound_InitVoiceDataTrans();
    EXPECT_EQ(SlgSound_GetVoiceDataAddress(0), nullptr);
    EXPECT_EQ(SlgSound_StartVoiceDataTrans(0), -1);
}

TEST_F(BattleSound, APlayersVoiceDataGoesToATransferBlockOnce) {
    Open();
    archive = DarFixtureAdd({{SLG_SOUND_DATA_DAR_ID, 0, mk::SoundDataFile(mk::SampleSoundRecords())},
                             {58642, 0, std::vector<uint8_t>(SD_TRANS_BLOCK_SIZE, 0x5A)}});
    ASSERT_NE(archive, nullptr);
    units[0] = {0, 1};
    units[1] = {1, 200};
    units[2] = {0, 2};   // its voice data entry is missing
    SlgSound_InitVoiceDataTrans();
    EXPECT_EQ(SlgSound_StartVoiceDataTrans(2), -1);
    EXPECT_EQ(SlgSound_StartVoiceDataTrans(1), -1) << "an enemy has a voice bank instead";
    int block = SlgSound_StartVoiceDataTrans(0);
    ASSERT_EQ(block, 0);
    EXPECT_EQ(SlgSound_StartVoiceDataTrans(0), 0) << "the model is there already";
    // Of the pairs tried, only 0 and 0 match, since unit 0's model went to block 0; the others
    // give -1.
    EXPECT_EQ(SlgSound_CheckVoiceDataTrans(0, 0), 1);
    EXPECT_EQ(SlgSound_CheckVoiceDataTrans(0, 1), -1);
    EXPECT_EQ(SlgSound_CheckVoiceDataTrans(0, 5), -1);
    EXPECT_EQ(SlgSound_CheckVoiceDataTrans(1, 0), -1);
    // No frame has run since the transfer was started, so it must still be pending. The loop below
    // steps frames until it ends, capped at 20.
    EXPECT_EQ(SlgSound_IsVoiceDataTransEnd(), 0);
    EXPECT_EQ(SlgSound_IsVoiceDataTransEndOne(3), 1) << "an empty block";
    int frames = 0;
    while (!SlgSound_IsVoiceDataTransEnd() && frames < 20) {
        Step();
        frames++;
    }
    EXPECT_LT(frames, 20);
    EXPECT_EQ(SlgSound_IsVoiceDataTransEndOne(0), 1);
}

TEST_F(BattleSound, DamagedFilesGiveNoRecord) {
    std::vector<uint8_t> good = mk::SoundDataFile(mk::SampleSoundRecords());
    std::vector<uint8_t> past = good;
    past[4] = 4;   // four records in a file of three
    std::vector<uint8_t> negative = good;
    // Bytes 4 and 5 become 0xFFFF, which is -1 as a signed 16-bit number, so a check for too many
    // records alone might let it through.
    negative[4] = 0xFF;
    negative[5] = 0xFF;
    const std::vector<uint8_t> files[] = {
        mk::SoundDataFile(mk::SampleSoundRecords(), 0, 47),
        mk::SoundDataFile(mk::SampleSoundRecords(), 0, 50),   // records would lie unaligned
        past,
        negative,
        std::vector<uint8_t>(good.begin(), good.begin() + 10),
    };
    for (const std::vector<uint8_t>& f : files) {
        AddFile(f);
        EXPECT_EQ(SlgSound_GetData(200, 0), nullptr);
    }
    // The control case: 52 is a multiple of 4 where 50 is not, and the same records now load. The
    // nulls above therefore come from the damage and not from a missing model 200.
    AddFile(mk::SoundDataFile(mk::SampleSoundRecords(), 0, 52));
    ASSERT_NE(SlgSound_GetData(200, 0), nullptr);
    EXPECT_EQ(SlgSound_GetData(200, 0)->call_no[3], 2003);
    EXPECT_EQ(SlgSound_GetData(-1, 0), nullptr);
}

TEST_F(BattleSound, AUniteBankBorrowsBlockZeroWhenEveryBankIsATargetsAndGivesItBack) {
    const int models[8] = {69, 102, 99, 103, 113, 73, 72, 118};   // banks 38, 57, 58, 59, 40, 42, 43, 48
    for (int u = 0; u < 8; u++) units[u] = {1, models[u]};
    units[8] = {1, 124};   // bank 53: no block left for it
    units[9] = {0, 1};     // a player unit has no bank
    SlgSound_StartEnemyVoiceDataTransAll();
    // Ten units give eight loads: eight blocks take units 0 to 7 in order, unit 8 finds none left
    // and unit 9 needs none. Blocks are logged from 1, so unit 0 has block 1.
    ASSERT_EQ(calls.size(), 8u);
    EXPECT_EQ(calls[0], "bank 1 38");
    EXPECT_EQ(calls[7], "bank 8 48");
    EXPECT_EQ(SlgSound_StartUniteVoiceDataTrans(1), 0) << "no empty block";

    calls.clear();
    const short targets[8] = {0, 1, 2, 3, 4, 5, 6, 7};
    // With all eight banks belonging to targets, the first block is taken anyway and bank 123
    // replaces 38. Restoring loads 38 back, and a second restore returns 0 because nothing is on
    // loan.
    EXPECT_EQ(SlgSound_ForceStartUniteVoiceDataTrans(1, targets, 8), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bank 1 123"}));
    calls.clear();
    EXPECT_EQ(SlgSound_RestoreEnemyVoice(), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bank 1 38"}));
    EXPECT_EQ(SlgSound_RestoreEnemyVoice(), 0);

    // With one bank not a target's, that block is lent instead.
    calls.clear();
    // Skipping the first entry leaves units 1 to 7 as targets, so unit 0's block is the one that
    // can be lent.
    EXPECT_EQ(SlgSound_ForceStartUniteVoiceDataTrans(2, targets + 1, 7), 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"bank 1 118"}));
    EXPECT_EQ(SlgSound_ForceStartUniteVoiceDataTrans(30, targets, 8), 0) << "unite 30 has no bank";
}

TEST_F(BattleSound, TheBattleLoopOfTheMapPlaysOnceAndFadesAtTheEnd) {
    SlgGameWork_SetMapID(324);
    SlgSound_CallMapSE(2);
    SlgSound_CallMapSE(2);
    SlgSound_CallMapSE(3);
    // One line for three calls: the repeated 2 does not restart a running loop, and 3 plays
    // nothing on this map.
    EXPECT_EQ(calls, (std::vector<std::string>{"se 191"}));
    EXPECT_EQ(SlgSound_GetMapBGMID(), 0);
    // Stopping also forgets that the loop runs, which is why the fade logs nothing and the next
    // call starts 191 again. Leaving the simulation then fades that running loop.
    SlgSound_StopMapSE(2);
    SlgSound_FadeOutMapSE(2);   // already stopped: nothing to fade
    SlgSound_CallMapSE(2);
    SlgSound_ExitSimulation();
    EXPECT_EQ(calls, (std::vector<std::string>{"se 191", "stop 191", "se 191", "fade 191 0.500000"}));

    calls.clear();
    SlgGameWork_SetMapID(314);   // a map without sounds
    SlgSound_CallMapSE(2);
    SlgSound_StopMapSE(2);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(SlgSound_GetMapBGMID(), -1);
}

TEST_F(BattleSound, ReverbByMap) {
    // Neighbouring maps such as 345 and 346, or 360 and 361, sit on either side of a change.
    // Exactly one call is expected per map, with reverb switched off explicitly where there is
    // none.
    const std::pair<int, std::string> cases[] = {
        {339, "reverb 4 40"}, {344, "reverb 4 60"}, {345, "reverb 4 40"}, {346, "reverb off"},
        {351, "reverb 4 40"}, {360, "reverb 4 40"}, {361, "reverb off"},
    };
    for (const auto& [map, call] : cases) {
        calls.clear();
        SlgGameWork_SetMapID(map);
        SlgSound_ReverveInit();
        EXPECT_EQ(calls, (std::vector<std::string>{call})) << map;
    }
}

TEST_F(BattleSound, ExtraFootstepsByCellKindExceptInTheAir) {
    units[0] = {1, 200};
    units[1] = {1, 200, true};
    // Pairs of cell kind and expected sound, where 0 stands for no sound. Both units step on the
    // same cell, so for kind 2 a single "se 128" proves that the flying unit added nothing.
    const std::pair<int, int> kinds[] = {{2, 128}, {4, 126}, {5, 126}, {6, 127}, {3, 0}};
    SLGGRID_POS cell{};
    for (const auto& [kind, se] : kinds) {
        grid_kind = kind;
        calls.clear();
        SlgSound_CallAddFootSE(0, &cell);
        SlgSound_CallAddFootSE(1, &cell);
        EXPECT_EQ(calls, se ? std::vector<std::string>{"se " + std::to_string(se)} : std::vector<std::string>{})
            << kind;
    }
}

}  // namespace
