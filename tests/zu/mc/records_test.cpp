// Card records, results, file sets, block counts, icon descriptions and texts.
#include <gtest/gtest.h>

#include <cstring>

#include "tests/support/mc_fixture.h"
#include "zu/sys/zu_memory.h"

using namespace mctest;

// Checks the card library's record handling through its public calls: block counts, file sets,
// icon descriptions, texts, results and slot assignment. The plain tests build their records by
// hand and compare what the calls return or write, often starting from memory filled with junk so
// that a field left unwritten shows. The tests on the McRecords fixture work on a started library,
// whose start-up search has already filled one record for each port. The last of them stops that
// library, starts it again on its own array, and must leave a started one behind for the
// tear-down.
TEST(McBlocks, NewDirectoryCountsFilesAndEntryClusters) {
    struct Case {
        std::vector<int> sizes;
        int type;
        // For type 2 a positive size rounds up to whole KB, and (files with data + 3) / 2 + 1 is
        // added for the directory. Sizes {1024, 1025, -5} give 1 + 2 for the data and (2 + 3) / 2
        // + 1 = 3 for the directory, 6 in all; the negative size adds neither data nor an entry.
        int blocks;
    } cases[] = {
        {{0, 0, 0}, 2, 2},                // entries only: (0 + 3) / 2 + 1
        {{20000}, 2, 23},                 // 20 + (1 + 3) / 2 + 1
        {{20000}, 1, 24},                 // 3 clusters of 8 KB, no entry clusters
        {{20000}, 3, 24},
        {{20000}, 0, 23},                 // type 0 counts as type 2
        {{1024, 1025, -5}, 2, 1 + 2 + 2 + 1},
        {{1, 1, 1}, 2, 3 + 3 + 1},
        {{0x7FFFFFFF}, 2, 2097152 + 2 + 1},   // no overflow near the int limit
    };
    for (const Case& c : cases) {
        std::vector<std::pair<std::string, int>> files;
        for (size_t i = 0; i < c.sizes.size(); i++) files.push_back({"F" + std::to_string(i), 0});
        Set set("SET", files);
        // Each file is built with size 0 and only its record is changed here, so the cases of -5
        // and 0x7FFFFFFF bytes need no buffer of that size.
        for (size_t i = 0; i < c.sizes.size(); i++) set.data[i].size = c.sizes[i];   // buffers are never read
        EXPECT_EQ(zuMcFileSizeWithType(&set.file, c.type), c.blocks) << c.type << " " << c.sizes[0];
    }
    // The same formula with no files: (0 + 3) / 2 + 1 = 2.
    EXPECT_EQ(zuMcFileSizeWithType(nullptr, 2), 2) << "no set: the directory alone";
}

TEST(McFileSet, SettersCopyBoundedNamesAndIgnoreNullRecords) {
    zuMcFile file;
    // With no zero byte in the record beforehand, the terminator checked below can only come from
    // the setter.
    std::memset(&file, 'x', sizeof file);
    zuMcSetFile(&file, "A-NAME-OF-MORE-THAN-24-CHARACTERS", nullptr, 0);
    // 23 characters are kept, and the terminator takes the 24th byte.
    EXPECT_STREQ(file.name, "A-NAME-OF-MORE-THAN-24-");
    EXPECT_STREQ(zuMcFileName(&file), "A-NAME-OF-MORE-THAN-24-");
    zuMcFileData fd;
    zuMcSetFileData(&fd, "DATA", &file, 12);
    // A null name clears the "DATA" set just before; it does not leave the old name standing.
    zuMcSetFileDataName(&fd, nullptr);
    EXPECT_STREQ(fd.name, "");
    zuMcSetFileDataName(&fd, "NEW");
    zuMcSetFileDataSize(&fd, 7);
    zuMcSetFileDataAddress(&fd, nullptr);
    EXPECT_STREQ(fd.name, "NEW");
    EXPECT_EQ(fd.size, 7);
    EXPECT_EQ(fd.data, nullptr);
    // The calls on null records have no result to compare; they pass by returning without touching
    // memory.
    zuMcSetFile(nullptr, "X", nullptr, 0);
    zuMcSetFileData(nullptr, "X", nullptr, 0);
    zuMcSetFileDataSize(nullptr, 1);
    EXPECT_EQ(zuMcFileName(nullptr), nullptr);
}

TEST(McFileSet, RolesFindTheMainFileTheIconDescriptionAndItsIcons) {
    // Roles are found by name, not by position: "icon.sys" is the description, the file named like
    // the set is the main file, and the icons are whatever the description names. "gone" is named
    // by nothing, so its size of 3 must survive.
    Set set("SAVE", {{"icon.sys", 0}, {"SAVE", 10}, {"view", 1}, {"copy", 2}, {"gone", 3}});
    set.make_icon(0, "view", "copy", "del");
    int marker = 0;
    zuMcSetNumberFileSize(&set.file, ZU_MC_SAVEDATA, 99);
    zuMcSetNumberFileAddress(&set.file, ZU_MC_VIEWICON, &marker);
    zuMcSetNumberFileSize(&set.file, ZU_MC_COPYICON, 55);
    zuMcSetNumberFileSize(&set.file, ZU_MC_DELETEICON, 77);   // "del" is not in the set
    zuMcSetNumberFileSize(&set.file, 9, 66);                   // no such role
    EXPECT_EQ(set.data[1].size, 99);
    EXPECT_EQ(set.data[2].data, &marker);
    EXPECT_EQ(set.data[3].size, 55);
    EXPECT_EQ(set.data[4].size, 3);
    zuMcSetNumberFileSize(&set.file, ZU_MC_ICONSYS, 964);
    EXPECT_EQ(set.data[0].size, 964);

    // An icon description shorter than the record names no icons.
    set.data[0].size = 100;
    // With the description unreadable, "view" cannot be found by its role and keeps its size of 1,
    // although it is still in the set.
    zuMcSetNumberFileSize(&set.file, ZU_MC_VIEWICON, 1234);
    EXPECT_EQ(set.data[2].size, 1);
    EXPECT_STREQ(NumberFileString(ZU_MC_DELETEICON), "DELETEICON");
    EXPECT_STREQ(NumberFileString(5), "undef");
}

TEST(McIcon, DefaultDescriptionAndBoundedNames) {
    sceMcIconSys icon;
    // The 0x55 fill makes the zero checks below mean something: reserved fields must be cleared by
    // the call itself.
    std::memset(&icon, 0x55, sizeof icon);
    std::string long_title(100, 'T');
    zuMcDefaultIconSys(&icon, long_title.c_str(), 12);
    EXPECT_EQ(std::memcmp(icon.Head, "PS2D", 4), 0);
    EXPECT_EQ(icon.Reserv1, 0);
    EXPECT_EQ(icon.OffsLF, 12);
    EXPECT_EQ(icon.Reserv2, 0u);
    EXPECT_EQ(icon.TransRate, 88u);
    const int bg[4][4] = {{255, 255, 255, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}, {255, 0, 255, 0}};
    EXPECT_EQ(std::memcmp(icon.BgColor, bg, sizeof bg), 0);
    EXPECT_FLOAT_EQ(icon.LightDir[1][2], -1.0f);
    EXPECT_FLOAT_EQ(icon.LightColor[2][0], 0.3f);
    EXPECT_FLOAT_EQ(icon.LightColor[1][3], 1.0f);
    EXPECT_FLOAT_EQ(icon.Ambient[3], 0.0f);
    EXPECT_EQ(std::strlen(icon.TitleName), 67u) << "the title keeps its terminator";
    EXPECT_STREQ(icon.FnameView, "icon_1");
    EXPECT_STREQ(icon.FnameCopy, "icon_2");
    EXPECT_STREQ(icon.FnameDel, "icon_3");
    for (unsigned char b : icon.Reserve3) ASSERT_EQ(b, 0);

    // 80 characters are cut to 63 plus a terminator, and the neighbouring names must stay as they
    // were.
    std::string long_name(80, 'n');
    zuMcSetIconFileName(&icon, ZU_MC_COPYICON, long_name.c_str());
    zuMcSetIconFileName(&icon, ZU_MC_DELETEICON, "d");
    // Role 1 is the description itself, which has no icon name field to set, so the call changes
    // nothing.
    zuMcSetIconFileName(&icon, 1, "ignored");
    EXPECT_EQ(std::strlen(icon.FnameCopy), 63u);
    EXPECT_STREQ(icon.FnameDel, "d");
    EXPECT_STREQ(icon.FnameView, "icon_1");
    EXPECT_STREQ(zuMcIconFileName(1), "icon.sys");
    EXPECT_STREQ(zuMcIconFileName(4), "icon_3");
    // Roles 1 to 4 have default names; 0 and 5 are the first values outside on either side.
    EXPECT_EQ(zuMcIconFileName(0), nullptr);
    EXPECT_EQ(zuMcIconFileName(5), nullptr);
}

// The codes run without a gap from -127 to -118, with 1 for success. 0 and -128 lie just outside,
// so they catch a table lookup that is off by one.
TEST(McTexts, CodesTypesAndFormats) {
    struct Case {
        int code;
        const char* text;
    } codes[] = {{1, "OK"},          {-127, "NOCARD"},    {-126, "NOUSE"},      {-125, "CHANGED"},
                 {-124, "UNFORMAT"}, {-123, "NOFREE"},    {-122, "FATAL"},      {-121, "FILEEXIST"},
                 {-120, "FILEBROKEN"}, {-119, "NOFILE"},  {-118, "NOPERMIT"},   {0, "undef"},
                 {-128, "undef"}};
    for (const Case& c : codes) EXPECT_STREQ(zuMcResultCodeString(c.code), c.text) << c.code;
    EXPECT_STREQ(zuMcTypeString(0), "NotExist");
    EXPECT_STREQ(zuMcTypeString(2), "MC2");
    EXPECT_STREQ(zuMcTypeString(3), "PDA");
    EXPECT_STREQ(zuMcTypeString(4), "undef");
    EXPECT_STREQ(zuMcFormatString(-1), "NotExist");
    EXPECT_STREQ(zuMcFormatString(2), "Unformated");
    EXPECT_STREQ(zuMcFormatString(3), "undef");
}

TEST(McResult, NullRecordsAreFinishedAndOnlyOwnedPointersAreFreed) {
    // A null record counts as finished, so a loop that polls until the result is nonzero ends.
    EXPECT_EQ(zuMcGetResult(nullptr), 1);
    EXPECT_EQ(zuMcGetResultNumber(nullptr), 0);
    EXPECT_EQ(zuMcGetResultPointer(nullptr), nullptr);
    int blocks = zuMemBlockCount();
    // The last member says whether the record owns its pointer. With 1 the block is freed, and the
    // block count returns to its earlier value; with 0, as in the borrowed record below, the
    // pointer is left alone.
    zuMcResult r{0, 3, zuMalloc(64), 1};
    zuMcFreeResult(&r);
    EXPECT_EQ(zuMemBlockCount(), blocks);
    EXPECT_EQ(r.status, 0);
    int local = 0;
    zuMcResult borrowed{1, 1, &local, 0};
    zuMcFreeResult(&borrowed);
    EXPECT_EQ(borrowed.pointer, &local);
}

TEST(McSlots, AssignmentModesFillPortsAndSlots) {
    const int slots_per_port[2] = {2, 3};
    struct Case {
        // Mode 0 gives each port its slot 0 only. Mode 1 goes across the ports before moving to
        // the next slot, skipping a port that has run out: after {1, 1} comes {1, 2}, as port 0
        // has just two slots. Mode 2 fills one port completely before the next. Entries left over
        // become {-1, -1}.
        int mode;
        int n;
        std::vector<std::pair<int, int>> want;
    } cases[] = {
        {0, 4, {{0, 0}, {1, 0}, {-1, -1}, {-1, -1}}},
        {1, 5, {{0, 0}, {1, 0}, {0, 1}, {1, 1}, {1, 2}}},
        {1, 3, {{0, 0}, {1, 0}, {0, 1}}},
        {2, 6, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {1, 2}, {-1, -1}}},
    };
    for (const Case& c : cases) {
        std::vector<zuPadSlot> slots(static_cast<size_t>(c.n));
        int filled = zuPadAssignSlotSub(slots.data(), c.n, 2, c.mode, slots_per_port);
        // The return value counts assigned entries, not the array's length: mode 2 with 6 entries
        // fills only the 2 + 3 = 5 slots there are.
        int expect_filled = 0;
        for (size_t i = 0; i < c.want.size(); i++) {
            EXPECT_EQ(slots[i].port, c.want[i].first) << c.mode << " " << i;
            EXPECT_EQ(slots[i].slot, c.want[i].second) << c.mode << " " << i;
            expect_filled += c.want[i].first >= 0;
        }
        EXPECT_EQ(filled, expect_filled);
    }
}

class McRecords : public McTest {};

TEST_F(McRecords, InitAssignsOnePortEachAndQueriesOfUnknownSlotsAreNeutral) {
    ASSERT_EQ(zuMcInfoNumber(), 2);
    zuMcInfo* a = zuMcInfoAddressByNumber(0);
    zuMcInfo* b = zuMcInfoAddressByNumber(1);
    EXPECT_EQ(zuMcInfoAddressByNumber(2), nullptr);
    EXPECT_EQ(zuMcInfoAddressByNumber(-1), nullptr);
    EXPECT_EQ(zuMcInfoSlot(a).port, 0);
    EXPECT_EQ(zuMcInfoSlot(a).slot, 0);
    EXPECT_EQ(zuMcInfoSlot(b).port, 1);
    EXPECT_EQ(zuMcInfoSlot(b).slot, 0);
    EXPECT_EQ(zuMcInfoSlot(nullptr).port, -1);
    EXPECT_EQ(zuMcInfoAddress(SLOT1), b);

    // The start-up search filled both records: a formatted card and an empty slot.
    EXPECT_EQ(zuMcInfoType(SLOT0), 2);
    EXPECT_EQ(zuMcInfoFormat(SLOT0), 1);
    EXPECT_GT(zuMcInfoFree(SLOT0), 7900);
    EXPECT_EQ(zuMcInfoType(SLOT1), 0);
    EXPECT_EQ(zuMcInfoFormat(SLOT1), -1);

    // Port 0 exists but has no record for slot 1, so each query gives its "no card" answer; for
    // the format that is -1, since 0 would not mean absent.
    zuPadSlot unknown = {0, 1};
    EXPECT_EQ(zuMcInfoAddress(unknown), nullptr);
    EXPECT_EQ(zuMcInfoType(unknown), 0);
    EXPECT_EQ(zuMcInfoFree(unknown), 0);
    EXPECT_EQ(zuMcInfoFormat(unknown), -1);
    EXPECT_EQ(zuMcInfoChange(unknown), 0);
    // A port of -1 never matches, even a record that has one.
    b->slot = {-1, 0};
    EXPECT_EQ(zuMcInfoAddress(zuPadSlot{-1, 0}), nullptr);
    // Gives the record its real slot back, so that the library is left as the fixture started it.
    b->slot = SLOT1;
}

TEST_F(McRecords, CallerStorageExtraRecordsAndQuit) {
    // The fixture has already started the library, so it is stopped before being started on other
    // storage.
    zuMcQuit();
    EXPECT_EQ(zuMcInfoNumber(), 0);
    EXPECT_EQ(zuMcInfoAddress(SLOT0), nullptr);
    zuMcInfo own[3];
    // The fill is neither 0 nor -1, so the values checked in the third record must have been
    // written by the start.
    std::memset(own, 0x7F, sizeof own);
    McHostForceResult(MC_FUNC_INIT, -120);
    McHostForceResult(MC_FUNC_INIT, -5);
    zuMcInit2(own, 3, 0);   // both failures are retried
    EXPECT_EQ(zuMcInfoNumber(), 3);
    EXPECT_EQ(zuMcInfoAddressByNumber(0), &own[0]);
    EXPECT_EQ(own[2].slot.port, -1) << "two ports with one slot each";
    EXPECT_EQ(own[2].slot.slot, -1);
    EXPECT_EQ(own[2].format, -1);
    EXPECT_EQ(own[2].status, 0);

    // The search of every record records the third one as no card.
    zuMcResult r{};
    // The unassigned slot asks for every record instead of one, and the result then points at the
    // caller's own array with its count of 3.
    ASSERT_EQ(zuMcSearchCard(zuNotAssignedSlot(), &r), 1);
    EXPECT_EQ(run(r), ZU_MC_OK);
    EXPECT_EQ(r.number, 3);
    EXPECT_EQ(r.pointer, own);
    EXPECT_EQ(own[0].type, 2);
    EXPECT_EQ(own[2].type, 0);
    EXPECT_EQ(own[2].status, ZU_MC_STATUS_LOST);
    EXPECT_EQ(McHostCount(MC_FUNC_GETINFO), 1 + 2) << "the empty slot is asked again once; the third record has no slot";
    // The records live in this test's local array, so the library must let go of them before the
    // function returns.
    zuMcQuit();
    zuMcInit(2, 0);   // the fixture's tear-down quits this one
}
