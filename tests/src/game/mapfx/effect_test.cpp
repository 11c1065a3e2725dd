// Map effects: list versions and refusals, missing data, the flag check,
// creation by attachment mode, the start pass, distance thinning of
// particles, unique ids, display and stop requests, characters, scroll
// triggers and release.
#include <algorithm>
#include <memory>

#include "mapfx_fixture.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_camera.h"
#include "src/game/g_map_effect.h"
#include "tools/lib/mapelem_effect_builder.h"

using fxtest::rec;
using mk::EffectEntry;

namespace {

// Runs the map effect code against the wrapped effect calls, which log into the shared record.
// Tests build a list, set it up, then compare the slots of the work table with what was logged.
class MapEffect : public testing::Test {
protected:
    void SetUp() override {
        zuInitHeap();
        blocks = zuMemBlockCount();
        // The record is global, so it is cleared here to keep one test's instances and logs out of
        // the next.
        rec = {};
        DarInit();
        gFlagInit();
        gMapEffectInit();
    }
    void TearDown() override {
        // The effects are released while their list is still registered; the archive entry and
        // then the archive system follow. The block count is compared last, when all three are
        // gone.
        gMapEffectRelease();
        archive.reset();
        DarQuit();
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // Sets up a list registered as an archive entry (its size bounds it).
    void SetUpList(const std::vector<MapEfctElem>& entries, int version = MAP_EFCT_VERSION) {
        SetUpBytes(mk::EffectList(entries, 12.5f, version));
    }
    void SetUpBytes(const mk::Bytes& b) {
        void* data;
        // The old entry has to go before the new one is made. With the assignment alone, the new
        // entry would be registered under 4000 while the old one still held that number, and the
        // old one would be torn down afterwards.
        archive.reset();
        archive = envtest::Entry(4000, b, &data);
        gMapEffectSetUp(data);
    }
    // Reads through the work pointer without a check, so it may be used only between init and
    // release.
    static const _MapEfctOneWork& Slot(int no) { return gMapEffectGetWork()->work[no]; }
    // Tells whether the effect was started at least once since SetUp, not whether it still runs.
    // The lookup adds an instance for an unknown id, which would then count as loaded, so pass ids
    // that were given to Loaded.
    static bool Started(int edhid) {
        EfctHeader* h = &rec.instances[edhid].root;
        return std::count(rec.started.begin(), rec.started.end(), h) > 0;
    }
    std::unique_ptr<envtest::Archive> archive;
    int blocks = 0;
};

TEST_F(MapEffect, OtherVersionCreatesNothingButLightsAreReady) {
    fxtest::Loaded(1);
    // The entry itself is valid and its data is loaded, so the version number 3 is what turns the
    // list away, before data is attached.
    SetUpList({EffectEntry(0, 1, 1, 0)}, 3);
    EXPECT_EQ(gMapEffectGetDataNum(), 0);
    EXPECT_TRUE(rec.attached.empty());
    EXPECT_EQ(rec.ambient_inits, 1);
    EXPECT_EQ(rec.light_inits, 1);
    gMapEffectSetUpNoEfct();
    EXPECT_EQ(rec.ambient_inits, 2);
}

TEST_F(MapEffect, MissingDataLeavesTheSlotUncreated) {
    fxtest::Loaded(1);
    fxtest::Loaded(3);
    // Three outcomes in one list: data 1 attaches and creates, data 2 was not loaded and cannot
    // attach, data 3 attaches but yields no instance.
    rec.no_create = {3};
    SetUpList({EffectEntry(0, 1, 1, 0), EffectEntry(1, 2, 1, 0), EffectEntry(2, 3, 1, 0)});
    EXPECT_EQ(gMapEffectGetDataNum(), 1);
    EXPECT_EQ(Slot(0).be, 1);
    EXPECT_EQ(Slot(1).be, 0);
    EXPECT_EQ(Slot(2).be, 0) << "data but no instance";
    EXPECT_EQ(gMapEffectGetEfctHeader(1), nullptr);
    EXPECT_EQ(gMapEffectGetHitID(0), 0);
    EXPECT_EQ(gMapEffectGetHitID(1), -1);
    EXPECT_EQ(rec.placed[&rec.instances[1].root].x, 0.0f) << "on event point 0";
    EXPECT_TRUE(Started(1));
    // Released here so that the logs can be read; TearDown releases a second time.
    gMapEffectRelease();
    EXPECT_EQ(rec.destroyed.size(), 1u);
    // Sorted because the order of the detaches is not part of the rule. Data 2 is absent from the
    // result, since its attach had failed.
    std::sort(rec.detached.begin(), rec.detached.end());
    EXPECT_EQ(rec.detached, (std::vector<int>{1, 3})) << "data attached without an instance is given back too";
    EXPECT_EQ(gMapEffectGetDataNum(), 0);
}

TEST_F(MapEffect, ListsThatBreakTheTableAreRefused) {
    fxtest::Loaded(1);
    std::vector<MapEfctElem> many;
    // The modulo keeps every slot number in range, so no entry is refused for its number; the 65th
    // entry comes back to slot 0.
    for (int i = 0; i < 65; i++) many.push_back(EffectEntry(i % 64, 1, 1));
    mk::Bytes cut = mk::EffectList({EffectEntry(0, 1, 1), EffectEntry(1, 1, 1)});
    // The header still announces two entries, but the last 8 bytes are missing. The size of the
    // archive entry is what gives the cut away.
    cut.resize(cut.size() - 8);
    const mk::Bytes cases[] = {
        mk::EffectList({EffectEntry(0, 1, 1), EffectEntry(0, 1, 1)}),   // one slot twice
        mk::EffectList({EffectEntry(64, 1, 1)}),                      // no slot 64
        mk::EffectList(many),                                         // more than 64
        cut,                                                                 // entries past the end
    };
    // The record is not cleared between the cases, so an attach in one of them would fail those
    // after it too, and the light inits add up to one for each list.
    for (const mk::Bytes& b : cases) {
        SetUpBytes(b);
        EXPECT_EQ(gMapEffectGetDataNum(), 0);
        EXPECT_TRUE(rec.attached.empty());
    }
    EXPECT_EQ(rec.light_inits, 4) << "the light states are set up all the same";
}

TEST_F(MapEffect, FlagCheck) {
    // Byte flags, so that a value of 2 can be stored.
    gFlagSetValue(2500, 1);
    gFlagSetValue(2501, 2);
    gFlagSetValue(2502, 0);
    // Groups 0 to 2 exist, with 1 off and 2 on; group 7 in the table below lies outside.
    rec.groups = 3;
    rec.group_flags[1] = 0;
    rec.group_flags[2] = 1;
    struct Case {
        int kind, start, end, group, want;
    } cases[] = {
        {1, 2500, 2500, -1, 1},    // one flag for both: on at value 1
        {1, 2501, 2501, -1, 0},    // ... and only 1
        {1, 2502, 2502, -1, 0},
        {1, -1, 2502, -1, 1},     // no start, end flag 0: on
        {1, -1, 2500, -1, 0},     // end flag 1: off
        {1, 2500, -1, -1, 1},
        {1, 2502, -1, -1, 0},
        {1, 2500, 2502, -1, 1},
        {1, -1, -1, 1, 0},       // its event group is off
        {1, -1, -1, 2, 1},
        {1, -1, -1, 7, 1},       // no such group: not consulted
        {42, -1, -1, -1, 0},     // never on by flags
        {16, -1, -1, -1, 0},
        {18, -1, -1, -1, 1},
    };
    std::vector<MapEfctElem> list;
    // Each case takes the slot of its own index, so a failure's number is the row, and slot 13
    // further down is the last row, kind 18.
    for (size_t i = 0; i < std::size(cases); i++) {
        MapEfctElem e = EffectEntry(static_cast<int>(i), 1, cases[i].kind);
        e.startflag = static_cast<s16>(cases[i].start);
        e.endflag = static_cast<s16>(cases[i].end);
        e.bg_group = static_cast<s16>(cases[i].group);
        list.push_back(e);
    }
    // No data is loaded in this test, so no slot gets an instance. The flag check still answers,
    // because it works from the list's entries.
    SetUpList(list);
    for (size_t i = 0; i < std::size(cases); i++) EXPECT_EQ(gMapEffectCheckEventFlag(static_cast<int>(i)), cases[i].want) << i;
    gFlagSetValue(2114, 1);
    EXPECT_EQ(gMapEffectCheckEventFlag(13), 0) << "kind 18 is off while flag 2114 is set";
}

TEST_F(MapEffect, AttachModesAndTheStartPass) {
    for (int i = 1; i <= 5; i++) fxtest::Loaded(i);
    MapEfctElem on_point = EffectEntry(0, 1, 1, 2);
    MapEfctElem grouped = EffectEntry(1, 2, 43);            // mode 2: at the origin
    MapEfctElem worn = EffectEntry(2, 3, 11, 1);            // mode 1: needs a character
    MapEfctElem off = EffectEntry(3, 4, 1, 0);
    off.startflag = 600;                                     // flag 600 is 0: off
    MapEfctElem ship = EffectEntry(4, 5, 1);
    // Must follow Loaded, which resets the whole instance, and precede the setup, which creates
    // the effect from it.
    rec.instances[5].root.core.id = 54;
    SetUpList({on_point, grouped, worn, off, ship});
    EXPECT_EQ(gMapEffectCheckAttachMode(&on_point), 0);
    EXPECT_EQ(gMapEffectCheckAttachMode(&grouped), 2);
    EXPECT_EQ(gMapEffectCheckAttachMode(&worn), 1);
    EXPECT_EQ(gMapEffectCheckAttachMode(&ship), -1);
    // Event point 2 sits at x = 10 * 2 in the wrapped lookup.
    EXPECT_EQ(rec.placed[&rec.instances[1].root].x, 20.0f);
    EXPECT_TRUE(Started(1));
    EXPECT_TRUE(Started(2));
    EXPECT_EQ(rec.placed[&rec.instances[2].root].x, 0.0f);
    EXPECT_FALSE(Started(3));
    // Its start flag 600 is 0, so the setup creates the effect but does not start it.
    EXPECT_FALSE(Started(4));

    gMapEffectAllStart(0);
    EXPECT_EQ(Slot(2).disp, 0) << "no character: stopped";
    EXPECT_EQ(Slot(3).disp, 0);
    gFlagSetValue(600, 1);
    gMapEffectAllStart(0);
    EXPECT_EQ(Slot(3).disp, 1);
    gFlagSetValue(600, 0);
    gMapEffectAllStart(0);
    EXPECT_EQ(Slot(3).disp, 0) << "shown and no longer allowed: stopped";
    // Flag 600 is 0 again at this point, so slot 3 comes on through the force argument alone.
    gMapEffectAllStart(1);
    EXPECT_EQ(Slot(3).disp, 1) << "forced";
}

// Kinds 4 and 8 are left as they stand; kind 5 is marked and, without a
// character at the map's start, stopped like every characterless slot.
TEST_F(MapEffect, TheStartPassLeavesKinds4And8AndStopsKind5) {
    for (int i = 1; i <= 3; i++) fxtest::Loaded(i);
    SetUpList({EffectEntry(0, 1, 4), EffectEntry(1, 2, 5), EffectEntry(2, 3, 8)});
    // Each slot is shown before the pass, so a display value of 1 afterwards means the pass left
    // it alone.
    for (int no = 0; no < 3; no++) gMapEffectStart(no);
    // Drops the stops logged up to here; the last check then sees those of the pass alone.
    rec.stopped.clear();
    gMapEffectAllStart(1);
    const struct {
        int no, disp, stat;
    } cases[] = {{0, 1, 0}, {1, 0, 1}, {2, 1, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(Slot(c.no).disp, c.disp) << "slot " << c.no;
        EXPECT_EQ(Slot(c.no).stat, c.stat) << "slot " << c.no;
    }
    EXPECT_EQ(rec.stopped, (std::vector<EfctHeader*>{&rec.instances[2].root}));
}

TEST_F(MapEffect, ParticlesThinOutWithTheCameraDistance) {
    fxtest::Loaded(1, {0, 0, 0, 1}, 10);
    fxtest::Loaded(2, {0, 0, 0, 1}, 1);
    MapEfctElem near = EffectEntry(0, 1, 1, 0);
    near.pp_dist = 100;
    near.pp_rate = 50;
    // A copy with the same distance settings, so the two slots differ in their particle count: 10
    // against 1.
    MapEfctElem few = near;
    few.efctno = 1;
    few.edhid = 2;
    SetUpList({near, few});
    // This is the instance's own work, which the effect code reaches through the particle part, so
    // its changes can be read here directly.
    const EfctParticleWork& pw = rec.instances[1].work;
    // At 240 the camera is beyond pp_dist, and two particles are taken off: 10 becomes 8, while
    // the single particle of the other effect stops at 0 and does not reach -1. Bit 0x200 marks
    // the reduced emission.
    rec.camera = {240, 0, 0, 1};
    gMapEffectUpdate();
    EXPECT_EQ(Slot(0).dec_nums, 2);
    EXPECT_EQ(pw.flag & 0x200, 0x200u);
    EXPECT_EQ(pw.particleEmitMax, 8);
    EXPECT_EQ(rec.instances[2].work.particleEmitMax, 0) << "never below none";
    // 90 is inside pp_dist and lies along z this time, so the distance cannot be taken from x
    // alone.
    rec.camera = {0, 0, 90, 1};
    gMapEffectUpdate();
    EXPECT_EQ(Slot(0).dec_nums, 0);
    EXPECT_EQ(pw.flag & 0x200, 0u) << "full emission again";
}

TEST_F(MapEffect, UniqueIdsAndLookups) {
    fxtest::Loaded(1);
    MapEfctElem zero = EffectEntry(0, 1, 1);
    // Slot 0 really carries id 0, so the lookup below would find it if 0 were accepted as an id.
    zero.uniqueID = 0;
    MapEfctElem three = EffectEntry(1, 1, 1);
    three.uniqueID = 3;
    fxtest::Loaded(2);
    three.edhid = 2;
    SetUpList({zero, three});
    EXPECT_EQ(gMapEffectGetEfctNoByUniqueID(0), -1) << "ids start at 1";
    EXPECT_EQ(gMapEffectGetEfctNoByUniqueID(3), 1);
    EXPECT_EQ(gMapEffectGetEfctNoByUniqueID(4), -1);
    EXPECT_EQ(gMapEffectGetEDHID(1), 2);
    // Slot 2 is in range but was not created, -1 is out of range; both answer null.
    EXPECT_EQ(gMapEffectGetEfctHeader(2), nullptr);
    EXPECT_EQ(gMapEffectGetEfctHeader(-1), nullptr);
    // 64 is the first number past the table. The calls without an answer just have to return
    // without touching a slot.
    for (int no : {-1, 64, 1000}) {
        gMapEffectStart(no);
        gMapEffectStop(no, 1);
        gMapEffectDispSwitch(no, 1);
        gMapEffectAttachSubChara(no, nullptr, 1);
        EXPECT_EQ(gMapEffectGetHitID(no), -1);
    }
}

TEST_F(MapEffect, DisplayStopAndFade) {
    fxtest::Loaded(1);
    SetUpList({EffectEntry(0, 1, 1, 0)});
    fxtest::Instance& in = rec.instances[1];
    gMapEffectDispSwitch(0, 1);
    // The display bits must reach the whole tree, from the root through its child to the particle
    // part.
    for (EfctHeader* h : {&in.root, &in.plain, &in.parts.head}) EXPECT_EQ(h->core.flg & 0xE0000, 0xE0000u);
    gMapEffectStop(0, 0);
    EXPECT_EQ(Slot(0).disp, 0);
    EXPECT_EQ(in.parts.head.core.flg & 0xE0000, 0u) << "stopped without fade: hidden";
    gMapEffectStart(0);
    gMapEffectDispSwitch(0, 1);
    // Given a known value so the change can be seen whole: the fading stop clears 0x1 and sets
    // 0x20. The slot counts as not displayed at once, though the root keeps its display bit.
    in.work.flag = 0x1;
    gMapEffectStop(0, 1);
    EXPECT_EQ(Slot(0).disp, 0);
    EXPECT_EQ(in.work.flag, 0x20u) << "the particles fade out";
    EXPECT_EQ(in.root.core.flg & 0x20000, 0x20000u) << "still shown while fading";
}

TEST_F(MapEffect, TransparencyAndFirstPersonMode) {
    fxtest::Loaded(1);
    fxtest::Loaded(2);
    MapEfctElem e = EffectEntry(0, 1, 3, 0);
    e.transparency_start = 100.0f;
    e.transparency_end = 200.0f;
    MapEfctElem save = EffectEntry(1, 2, 41, 1);
    SetUpList({e, save});
    gMapEffectStart(0);
    // Every call logs three numbers, so the last three belong to the latest call. The assert keeps
    // end() - 3 inside the vector.
    ASSERT_GE(rec.transparency.size(), 3u);
    EXPECT_EQ(std::vector<float>(rec.transparency.end() - 3, rec.transparency.end()), (std::vector<float>{100, 200, 0}));
    gMapEffectSetFpsMode(1);
    EXPECT_EQ(std::vector<float>(rec.transparency.end() - 3, rec.transparency.end()), (std::vector<float>{550, 500, 1}));
    gMapCameraForceFpsMode(1);
    gMapEffectStart(0);
    EXPECT_EQ(std::vector<float>(rec.transparency.end() - 3, rec.transparency.end()), (std::vector<float>{550, 500, 1}));
    gMapCameraForceFpsMode(0);
    gMapEffectStart(1);
    EXPECT_FLOAT_EQ(Slot(1).timer, 1.3f) << "the save sphere's timer";
}

TEST_F(MapEffect, CharactersAttachAndDetach) {
    fxtest::Loaded(1);
    fxtest::Loaded(2);
    SetUpList({EffectEntry(0, 1, 11), EffectEntry(1, 2, 2)});
    // Any address that is not null will do here; it is the record's own and must not be read as a
    // character.
    SubCharacter* sc = reinterpret_cast<SubCharacter*>(&rec);
    gMapEffectAttachSubChara(0, sc, 1);
    gMapEffectAttachSubChara(0, sc, 1);
    EXPECT_EQ(gMapEffectGetWork()->attachList.num, 1) << "one character per slot";
    EXPECT_EQ(Slot(0).setup, 1);
    gMapEffectStart(1);
    // Empties the attach list but leaves the shown kind 2 effect on, unlike the detach-all request
    // further down.
    gMapEffectPlayerEfctDetach();
    EXPECT_EQ(gMapEffectGetWork()->attachList.num, 0);
    EXPECT_EQ(gMapEffectGetWork()->attachList.list[0].type, 0);
    EXPECT_EQ(Slot(1).disp, 1);
    gMapEffectAttachSubChara(0, sc, 2);
    gMapEffectAllDetach();
    EXPECT_EQ(gMapEffectGetWork()->attachList.num, 0);
    EXPECT_EQ(Slot(1).disp, 0) << "kind 2 is stopped by the detach-all request";
}

TEST_F(MapEffect, ScrollTriggerAndEventGroups) {
    fxtest::Loaded(1);
    fxtest::Loaded(2);
    MapEfctElem trigger = EffectEntry(0, 1, 7, 0);
    trigger.tex_id0 = 77;
    trigger.start_frame0 = 30;
    MapEfctElem mist = EffectEntry(1, 2, 1, 1);
    mist.bg_group = 1;
    rec.groups = 2;
    rec.group_flags[1] = 0;
    SetUpList({trigger, mist});
    EXPECT_EQ(Slot(0).scr0_handle, 4);
    EXPECT_EQ(Slot(0).scr1_handle, -1);
    EfctHeader& root = rec.instances[1].root;
    // A negative answer means the scroll has not passed its frame. Passing it sets bit 0x8 on the
    // root and stat to 1, and the next negative answer puts stat back to 0 so the trigger can fire
    // again.
    rec.past = -1.0f;
    gMapEffectUpdate();
    EXPECT_EQ(root.core.flg & 0x8, 0u);
    rec.past = 3.0f;
    gMapEffectUpdate();
    EXPECT_EQ(root.core.flg & 0x8, 0x8u) << "the scroll passed its frame";
    EXPECT_EQ(Slot(0).stat, 1);
    rec.past = -1.0f;
    gMapEffectUpdate();
    EXPECT_EQ(Slot(0).stat, 0) << "ready for the next pass";

    EXPECT_FALSE(Started(2)) << "its group is off";
    rec.group_flags[1] = 1;
    gMapEffectDispChangeByMapEventGroup(1, 1);
    EXPECT_TRUE(Started(2));
    // The group's flag is still 1 here, so the effect is hidden by the argument and not by the
    // flag.
    gMapEffectDispChangeByMapEventGroup(1, 0);
    EXPECT_EQ(Slot(1).disp, 0);
}

TEST_F(MapEffect, PrefixesLeavingTheMapFolderAreRefused) {
    // Steps to the parent folder, both kinds of slash and an empty prefix are refused, so a prefix
    // has to be one plain folder name.
    for (const char* p : {"../x", "a/b", "", "..", "x\\y"}) EXPECT_EQ(gMapEffectReadBinary(p), nullptr) << p;
    EXPECT_EQ(gMapEffectReadBinary(nullptr), nullptr);
}

}  // namespace
