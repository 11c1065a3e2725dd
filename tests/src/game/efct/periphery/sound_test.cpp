/*
 * Builds small sound lists in memory, registers them as archive entries, starts sounds by record
 * index and compares the strings the fixture recorded. A start returns a slot from 1 to 10, or 0
 * when refused. Two clocks are driven by hand: SetTime moves the effect time that the restart
 * guard reads, while EfctBasicSDUpdate takes its own step for delayed volumes and music fades. The
 * engine writes its selection and prepared mark into the records, so state lasts until a list is
 * registered again.
 */
#include <cstring>

#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_global.h"
#include "src/sys/s_dar.h"
#include "tests/support/dar_fixture.h"
#include "tests/src/game/efct/periphery/periphery_fixture.h"

namespace efctperiphery {
namespace {

using Strings = std::vector<std::string>;

// The mode picks the entry of the call-number table: 0 random, 1 in turn, 2 by voice type, 3 by
// unison level, 4 by flag, 5 by flag and level together. Type 1 starts directly; type 4 has to be
// prepared first.
mk::EfctSoundRecord Sound(std::vector<int32_t> calls, int mode = 0, int type = 1) {
    mk::EfctSoundRecord r;
    r.callNo = std::move(calls);
    r.callNoTableType = mode;
    r.sdType = type;
    return r;
}

class SoundTest : public PeripheryTest {
protected:
    // The list, with the effect clock past the start-up guard.
    EfctBasicSoundDataHeader* List(const std::vector<mk::EfctSoundRecord>& records) {
        // A free slot counts as last started at time 0, so a clock below 0.3 s would refuse the
        // first start.
        SetTime(10.0f);
        return static_cast<EfctBasicSoundDataHeader*>(AddSoundList(mk::EfctSoundList(records)));
    }
    // The call numbers of n starts of sound no, each 1 s of effect time later.
    Strings Played(int no, int n, void (*between)(int) = nullptr) {
        rec.sound.clear();
        for (int i = 0; i < n; i++) {
            // One second is well beyond the 0.3 s guard, so a repeated call number is not refused
            // for coming too soon.
            SetTime(EfctControlWorkGetTime() + 1.0f);
            EfctBasicSDCall(no, nullptr);
            if (between) between(no);
        }
        Strings calls;
        // A search limited to position 0 is a starts-with test; it drops the volume strings that a
        // start also records.
        for (const std::string& s : rec.sound)
            if (s.rfind("call", 0) == 0) calls.push_back(s);
        return calls;
    }
    EfctFrame owner_{};
};

TEST_F(SoundTest, StartPlaysTheEntryAtItsVolumeAndGuardsRestarts) {
    mk::EfctSoundRecord s = Sound({40});
    s.volume = {100};
    List({s});
    const int slot = EfctBasicSDCall(0, &owner_);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(rec.sound, (Strings{"call 40", "volume 40 100"}));
    SetTime(10.29f);
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 0) << "within 0.3 s";
    SetTime(10.31f);
    // Slot 1 is still held by call number 40, so a result of 2 would mean the number had been
    // given a second slot.
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 1) << "the same call number takes its slot again";
    // Two accepted starts record a call and a volume each, which makes four; the refused one added
    // nothing.
    EXPECT_EQ(rec.sound.size(), 4u);
    // The guard counts from a free slot's time 0: nothing in the first 0.3 s.
    EfctBasicSDCallClear(1, &owner_);
    SetTime(0.2f);
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 0);
    // Without an owner no volume is set.
    SetTime(20.0f);
    rec.sound.clear();
    EXPECT_EQ(EfctBasicSDCallWorldPos(0, nullptr), 1);
    EXPECT_EQ(rec.sound, (Strings{"call 40"}));
    EXPECT_EQ(EfctBasicSDCall(1, nullptr), 0) << "no record 1";
}

TEST_F(SoundTest, OneCallNumberWhateverTheMode) {
    List({Sound({77}, 0), Sound({77}, 1), Sound({77}, 2), Sound({77}, 3), Sound({77}, 5), Sound({77}, 9)});
    // Voice type 2 and level 3 would both select entry 2, which a one-entry table does not have,
    // so the lookup must fall back to entry 0. Random mode must also accept a repeat when there is
    // no other entry.
    rec.slgVoice = 2;
    EfctBasicControlWorkSetUnisonLevel(3);
    for (int no = 0; no < 6; no++) {
        EXPECT_EQ(Played(no, 3), (Strings{"call 77", "call 77", "call 77"})) << "record " << no;
        // All the records share number 77, so the slot is freed to let the next record start
        // without finding the previous one's.
        EfctBasicSDCallClear(1, nullptr);
    }
}

TEST_F(SoundTest, InTurnAndPrepareAdvancesTheTurn) {
    List({Sound({41, 42, 43}, 1), Sound({44, 45}, 0)});
    // The turn advances before the entry is read, so from index 0 the four starts read entries 1,
    // 2, 0 and 1.
    EXPECT_EQ(Played(0, 4), (Strings{"call 42", "call 43", "call 41", "call 42"}));
    EfctBasicSDCallClear(1, nullptr);
    // A preparation is a lookup: it moves the turn once.
    EXPECT_EQ(Played(0, 2, [](int no) { EXPECT_EQ(EfctBasicSDCallPrepare(no), 1); }),
              (Strings{"call 43", "call 42"}));
    // Random never repeats the entry before.
    const Strings random = Played(1, 6);
    // With two entries, never repeating means strict alternation. Which one comes first is left
    // open, so neighbours are compared instead of a fixed sequence.
    for (size_t i = 1; i < random.size(); i++) EXPECT_NE(random[i], random[i - 1]);
}

TEST_F(SoundTest, SelectionByVoiceLevelAndFlag) {
    // The voice mode with two entries: voice type 2 names no entry (0).
    struct Case {
        // With simulation at 1 the voice comes from slgVoice, otherwise from settingVoice, and
        // flag is the value given to flag 2053. Levels 0 and 1 select index 0, level 2 index 1 and
        // level 3 index 2. Mode 5 adds 3 when the flag is set, so level 3 with the flag gives 2 +
        // 3 = 5. An index beyond the table becomes 0.
        int no, simulation, slgVoice, settingVoice, level, flag;
        int index;
    };
    const Case cases[] = {
        {0, 1, 2, 0, 0, 0, 0},   // past a two-entry table
        {0, 1, 1, 2, 0, 0, 1},   {1, 1, 2, 0, 0, 0, 2},   {1, 0, 2, 1, 0, 0, 1},   {1, 1, 5, 0, 0, 0, 0},
        {2, 1, 0, 0, 2, 0, 1},   {2, 1, 0, 0, 3, 0, 2},   {2, 1, 0, 0, 1, 0, 0},   {3, 1, 0, 0, 3, 0, 0},
        {4, 1, 0, 0, 0, 1, 1},   {4, 1, 0, 0, 0, 0, 0},   {5, 1, 0, 0, 0, 1, 3},   {5, 1, 0, 0, 2, 1, 4},
        {5, 1, 0, 0, 3, 1, 5},   {5, 1, 0, 0, 3, 0, 2},   {6, 1, 0, 0, 3, 1, 0},   // entry 5 of 4
    };
    for (const Case& c : cases) {
        rec.simulation = c.simulation;
        rec.slgVoice = c.slgVoice;
        rec.settingVoice = c.settingVoice;
        rec.flags[2053] = c.flag;
        EfctBasicControlWorkSetUnisonLevel(c.level);
        // The list is registered anew for each case because the selection is stored in the record,
        // and one left by the case before could hide a wrong result.
        EfctBasicSoundData sd = {};
        // The list is entry 53145 without the battle-mode option.
        AddSoundList(mk::EfctSoundList({Sound({1, 2}, 2), Sound({1, 2, 3}, 2), Sound({1, 2, 3}, 3), Sound({1, 2}, 3),
                                        Sound({1, 2}, 4), Sound({1, 2, 3, 4, 5, 6}, 5), Sound({1, 2, 3, 4}, 5)}),
                     c.simulation ? mk::EFCT_SOUND_LIST_DAR_ID : mk::EFCT_SOUND_LIST_DAR_ID_NO_SLG);
        // An assertion that stops the test, since binData is dereferenced next.
        ASSERT_EQ(EfctBasicSDDataGetEfctBasicSoundData(&sd, c.no), 1);
        EXPECT_EQ(sd.binData->callIndex, c.index) << "record " << c.no << " voice " << c.slgVoice << "/"
                                                  << c.settingVoice << " level " << c.level << " flag " << c.flag;
        // The tables hold 1, 2, 3 and so on, so the call number is the index plus one.
        EXPECT_EQ(EfctBasicSDDataGetCurrentCallNo(&sd), c.index + 1);
    }
}

TEST_F(SoundTest, SecondVolumeAfterItsTime) {
    mk::EfctSoundRecord s = Sound({44});
    s.volumeTime = {0.25f};
    s.volume2 = {30};
    mk::EfctSoundRecord prepared = Sound({60}, 0, 4);
    List({s, prepared, Sound({61})});
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 1);
    rec.sound.clear();
    // Steps of 0.125 are exact in binary, so two of them reach 0.25 without rounding and the
    // volume is due on the second step.
    EfctBasicSDUpdate(0.125f);
    EXPECT_TRUE(rec.sound.empty());
    EfctBasicSDUpdate(0.125f);
    EXPECT_EQ(rec.sound, (Strings{"volume 44 30"}));
    EfctBasicSDUpdate(1.0f);
    EXPECT_EQ(rec.sound.size(), 1u) << "once";
    // A slot freed with its second volume still pending and taken over by a
    // sound without one applies none.
    SetTime(11.0f);
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 1);
    EfctBasicSDCallClear(1, &owner_);
    SetTime(12.0f);
    EXPECT_EQ(EfctBasicSDCall(2, nullptr), 1);
    // Drops the strings of the start, so whatever remains after the update came from the update.
    // Its 1 s step is far past the 0.25 s the freed sound was waiting for.
    rec.sound.clear();
    EfctBasicSDUpdate(1.0f);
    EXPECT_TRUE(rec.sound.empty());
}

TEST_F(SoundTest, PreparedMarkAndOwnedClears) {
    auto* list = List({Sound({60}, 0, 4), Sound({61}, 0, 5), Sound({62})});
    // Points into the registered list itself, because the mark is written there. It must not be
    // used after another list is registered.
    auto* rec0 = reinterpret_cast<EfctBasicSoundBinData*>(reinterpret_cast<u8*>(list) + mk::EfctSoundRecordAt(0));
    // A result of 0 means not ready yet: the first request sets the mark, and the check below then
    // answers 1. A result of 1 also covers records that need no preparation or do not exist, so it
    // does not prove that a record is there.
    EXPECT_EQ(EfctBasicSDCallPrepare(0), 0);
    EXPECT_EQ(rec0->flg, EFCT_SD_BIN_PREPARED);
    EXPECT_EQ(EfctBasicSDCallPrepare(2), 1) << "type 1 needs nothing";
    EXPECT_EQ(EfctBasicSDCallPrepare(9), 1) << "not in the list";
    EXPECT_EQ(EfctBasicSDCallCheckPrepare(0), 1);
    rec.sound.clear();
    EXPECT_EQ(EfctBasicSDCall(0, &owner_), 1);
    EXPECT_TRUE(rec.sound.empty()) << "type 4 starts nothing here";
    // Another owner's clear leaves the slot but clears the mark.
    EfctFrame other{};
    EfctBasicSDCallClear(1, &other);
    // The slot keeps number 60 because its owner differs from the one clearing; -1, seen after the
    // real owner's clear, marks a free slot.
    EXPECT_EQ(EfctBasicSDGetSDCallData(1)->callNo, 60);
    EXPECT_EQ(rec0->flg, 0);
    EfctBasicSDCallClear(1, &owner_);
    EXPECT_EQ(EfctBasicSDGetSDCallData(1)->callNo, -1);
    // Slots run from 1 to 10, so 0 and 11 lie just outside and clearing them must do nothing.
    EfctBasicSDCallClear(0, &owner_);
    EfctBasicSDCallClear(11, &owner_);
    EXPECT_EQ(EfctBasicSDGetSDCallData(11), nullptr);
}

TEST_F(SoundTest, EleventhSoundRefused) {
    std::vector<mk::EfctSoundRecord> sounds;
    for (int i = 0; i < 11; i++) sounds.push_back(Sound({100 + i}));
    List(sounds);
    // All ten starts happen at the same effect time and are accepted, so the guard does not hold
    // back different call numbers.
    for (int i = 0; i < 10; i++) EXPECT_EQ(EfctBasicSDCall(i, nullptr), i + 1);
    EXPECT_EQ(EfctBasicSDCall(10, nullptr), 0);
    EXPECT_EQ(EfctBasicSDGetEfctBasicSDCallData(0), 0);
    // Number 105 belongs to record 5, which took slot 6.
    EXPECT_EQ(EfctBasicSDGetEfctBasicSDCallData(105), 6) << "a number already playing finds its slot";
    EfctBasicSDCallClear(4, nullptr);
    // The freed slot 4 is reused, which shows that the refusal came from full slots and not from
    // record 10.
    EXPECT_EQ(EfctBasicSDCall(10, nullptr), 4);
}

TEST_F(SoundTest, MusicDucking) {
    mk::EfctSoundRecord ducked = Sound({41});
    ducked.bgmVolume = 40;
    ducked.bgmFadeOutTime = 0.5f, ducked.bgmFadedTime = 1.0f, ducked.bgmFadeInTime = 0.5f;
    List({Sound({40}), ducked});
    // Leaves channel 1 as the one playing stream, so a fade string for channel 2 would mean that a
    // silent channel was touched.
    rec.streamPlaying[2] = false;
    EfctBasicSDCall(0, nullptr);
    // The record sets no volume of its own and gets 127. EfctBasicSDCall sets a volume even with a
    // null owner, unlike EfctBasicSDCallWorldPos.
    EXPECT_EQ(rec.sound, (Strings{"call 40", "volume 40 127"})) << "255 leaves the music";
    rec.sound.clear();
    EfctBasicSDCall(1, nullptr);
    EXPECT_EQ(rec.sound, (Strings{"fade 1 40 0.5", "call 41", "volume 41 127"})) << "playing channels only";
    rec.sound.clear();
    // Down over 0.5 s, held 1 s, back to 127 over 0.5 s, then over.
    for (int frame = 1; frame <= 12; frame++) {
        EfctBasicSDUpdate(0.25f);
        // At 0.25 s a step, the fade down takes steps 1 and 2 and the hold steps 3 to 6; the fade
        // back is requested on step 7. Steps 8 to 12 run past its end to show that it is requested
        // once.
        const size_t want = frame < 7 ? 0 : 1;
        ASSERT_EQ(rec.sound.size(), want) << "frame " << frame;
    }
    EXPECT_EQ(rec.sound, (Strings{"fade 1 127 0.5"}));
    // The script's own fades: down only, then back.
    rec.sound.clear();
    rec.streamPlaying[2] = true;
    // The requested 200 is limited to 127 in the recorded fade, and the following 255 means leave
    // the music alone, so it records nothing.
    EfctBasicSDBgmControlStartFadeOut(200, 1.0f);
    EfctBasicSDBgmControlStartFadeOut(255, 1.0f);
    // Five seconds pass without a string: a fade started this way has no hold time, and the music
    // returns when StartFadeIn is called.
    for (int i = 0; i < 10; i++) EfctBasicSDBgmControlUpdate(0.5f);
    EfctBasicSDBgmControlStartFadeIn(2.0f);
    EXPECT_EQ(rec.sound, (Strings{"fade 1 127 1", "fade 2 127 1", "fade 1 127 2", "fade 2 127 2"}));
}

// Every record, table and count is checked against the list's entry.
TEST_F(SoundTest, RecordsAndTablesOutsideTheEntryRefused) {
    const mk::Bytes good = mk::EfctSoundList({Sound({40, 41}, 1), Sound({42})});
    const size_t rec0 = mk::EfctSoundRecordAt(0);
    // One 32-bit value is written at byte offset "at", then record "no" is requested. The count
    // case asks for record 2, the first beyond the two that exist. The negative size is tried on
    // record 1, because a size multiplied by index 0 moves nothing.
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
        int no;
    };
    const Case cases[] = {
        {"count past the records", 0, 3, 2},
        {"records past the entry", 4, 0x10000, 0},
        {"record size negative", 16, -64, 1},
        {"call numbers past the entry", rec0 + 12, 0x1000, 0},
        {"volumes before the entry", rec0 + 16, -0x200, 0},
        {"volume times past the entry", rec0 + 40, 60, 0},
        {"second volumes misaligned", rec0 + 44, 2, 0},
        {"no entries", rec0 + 8, 0, 0},
        {"entries past the tables", rec0 + 8, 0x40000000, 0},
    };
    // Past the start-up guard, so a start that returns 0 below was refused for its record and not
    // for its time.
    SetTime(10.0f);
    for (const Case& c : cases) {
        // A fresh copy each time, so a case has a single wrong value and its refusal can be traced
        // to that value.
        mk::Bytes list = good;
        mk::SetU32(list, c.at, static_cast<uint32_t>(c.value));
        AddSoundList(list);
        rec.sound.clear();
        EfctBasicSoundData sd = {};
        const int no = c.no;
        EXPECT_EQ(EfctBasicSDDataGetEfctBasicSoundData(&sd, no), 0) << c.what;
        EXPECT_EQ(EfctBasicSDCall(no, nullptr), 0) << c.what;
        EXPECT_EQ(EfctBasicSDCallPrepare(no), 1) << c.what;
        EXPECT_TRUE(rec.sound.empty()) << c.what;
    }
    AddSoundList(good);
    EfctBasicSoundData sd = {};
    EXPECT_EQ(EfctBasicSDDataGetEfctBasicSoundData(&sd, -1), 0);
    ASSERT_EQ(EfctBasicSDDataGetEfctBasicSoundData(&sd, 0), 1);
    // In-turn mode advances before reading, so the first lookup selects entry 1, which is 41.
    EXPECT_EQ(EfctBasicSDDataGetCurrentCallNo(&sd), 41);
    // A stored selection past the tables reads entry 0.
    sd.binData->callIndex = 7;
    EXPECT_EQ(EfctBasicSDDataGetCurrentCallNo(&sd), 40);
    DarFixtureRelease(archive_);
    // Set to null so that tear-down does not release the same archive again.
    archive_ = nullptr;
    EXPECT_EQ(EfctBasicSDCall(0, nullptr), 0) << "no list";
}

TEST_F(SoundTest, MagicSoundListsInsideTheirEntry) {
    mk::Bytes shortList = mk::MagicSoundList({11, 12, 13});
    mk::SetU32(shortList, 0, 4);   // one number more than the entry holds
    // Both lists go in with one call, because a second AddEntries would release the first.
    AddEntries({{900, mk::MagicSoundList({11, 12, 13})}, {901, shortList}});
    const auto* list = static_cast<const EfctMagicSoundList*>(DarDataAddress(900));
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(list, 2), 13);
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(list, 3), -1);
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(list, -1), -1);
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(nullptr, 0), -1);
    const auto* bad = static_cast<const EfctMagicSoundList*>(DarDataAddress(901));
    // The count is 4 but three numbers are stored, so the whole list is refused: the count reads
    // as 0 and even index 0, which is present, gives -1.
    EXPECT_EQ(EfctMagicSoundListGetCallNums(bad), 0);
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(bad, 0), -1);
    // A list that is no archive entry has no size to check against.
    EfctMagicSoundList loose = {1, 8};
    EXPECT_EQ(EfctMagicSoundListGetEfctCallNo(&loose, 0), -1);
}

}  // namespace
}  // namespace efctperiphery
