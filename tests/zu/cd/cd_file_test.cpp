// File references: their kinds, their resolution through registered tables,
// the disc's name form and the packed data file's table.
#include <bit>
#include <cstring>
#include <string>

#include "cd_fixture.h"

namespace {

// Name table: records back to back, ended by a record of number 0.
zuCdFileName* MakeNameTable(const std::vector<std::pair<int, std::string>>& rows) {
    // The cleared block supplies the terminator's zero number. All rows together have to fit in
    // its 512 bytes, as nothing here checks.
    u_char* t = static_cast<u_char*>(zuCalloc(1, 512));
    u_char* p = t;
    for (const auto& [number, name] : rows) {
        p[0] = 0x10;
        p[2] = static_cast<u_char>(number);
        p[3] = static_cast<u_char>(number >> 8);
        std::strcpy(reinterpret_cast<char*>(p + 4), name.c_str());
        // Four header bytes, the text and its NUL: "\two.bin" has 8 characters, so the next record
        // starts 13 bytes on, with no alignment.
        p += 5 + name.size();
    }
    p[0] = 0x10;   // terminator: number 0
    return reinterpret_cast<zuCdFileName*>(t);
}

zuCdFileSect Sect(u16 number, u32 sector, u32 size) {
    zuCdFileSect s{};
    s.number = number;
    s.sector = sector;
    s.size = size;
    return s;
}

class CdFile : public ::testing::Test {
protected:
    void SetUp() override { zuCdFileInit(); }
    // The file layer is reset before the heap is released, because the tables the tests register
    // live in that heap.
    void TearDown() override {
        zuCdFileInit();
        zuFreeAll();
    }
    static ZU_FILE_DT Ref(const void* p) { return reinterpret_cast<ZU_FILE_DT>(p); }
};

}  // namespace

TEST(CdFileRecord, SectorRecordIsOneLittleEndianWord) {
    // From the low end the word holds 16 bits of number, 24 of sector and 24 of size, so each
    // field shows up as its own group of hex digits.
    zuCdFileSect s = Sect(0x0009, 0x123456, 0xABCDEF);
    EXPECT_EQ(std::bit_cast<u64>(s), 0xABCDEF1234560009ull);
    zuCdFileSect d{};
    // A direct record carries the number 0x40 in its low 16 bits, with sector 0x2000 and size 3
    // above it.
    zuCdFileSetSector(&d, 0x2000, 3);
    EXPECT_EQ(std::bit_cast<u64>(d), 0x0000030020000040ull);
    EXPECT_TRUE(zuCdFileDirectSect(&d));
    EXPECT_FALSE(zuCdFileDirectSect(&s));
}

TEST_F(CdFile, KindsOfReferences) {
    zuCdFileSect* sect = static_cast<zuCdFileSect*>(zuCalloc(2, sizeof(zuCdFileSect)));
    sect[0] = Sect(9, 100, 2);
    zuCdFileSetSector(&sect[1], 5000, 1);
    NameRecord* name = MakeName(0x10, 9, "\\nine.bin");
    // Same number and text as the record before; only the first byte differs, and that makes it a
    // direct name.
    NameRecord* direct_name = MakeName('0', 9, "\\nine.bin");
    struct Case {
        const char* what;
        ZU_FILE_DT file;
        int kind;
    } cases[] = {
        {"zero", 0, ZU_FILE_KIND_NONE},
        {"number 9", 9, ZU_FILE_KIND_NUMBER},
        {"number 9 for the host", 0x8009, ZU_FILE_KIND_NUMBER},
        {"sector record", Ref(&sect[0]), ZU_FILE_KIND_SECT},
        {"direct sector record", Ref(&sect[1]), ZU_FILE_KIND_SECT},
        {"name record", Ref(name), ZU_FILE_KIND_NAME},
        {"direct name record", Ref(direct_name), ZU_FILE_KIND_NAME},
    };
    // Small values count as numbers, with or without bit 15, while pointers are told apart by the
    // record they lead to.
    for (const Case& c : cases) EXPECT_EQ(zuCdFileKind(c.file), c.kind) << c.what;
    EXPECT_STREQ(zuCdFileKindToString(ZU_FILE_KIND_SECT), "SECT");
    EXPECT_TRUE(zuCdFileDirectName(zuCdFileGetNameAddress(Ref(direct_name))));
    EXPECT_FALSE(zuCdFileDirectName(zuCdFileGetNameAddress(Ref(name))));
}

TEST_F(CdFile, WithoutTablesOnlyPointersResolve) {
    zuCdFileSect* sect = static_cast<zuCdFileSect*>(zuCalloc(1, sizeof(zuCdFileSect)));
    *sect = Sect(0x8000 | 9, 100, 2);
    NameRecord* name = MakeName(0x10, 10, "\\ten.bin");

    for (ZU_FILE_DT none : {ZU_FILE_DT{0}, ZU_FILE_DT{9}}) {
        EXPECT_EQ(zuCdFileGetSectAddress(none), nullptr);
        EXPECT_EQ(zuCdFileGetNameAddress(none), nullptr);
        EXPECT_EQ(zuCdFilePriorityHost(none), 0);
        EXPECT_EQ(zuCdFileSize(none), 0);
    }
    EXPECT_EQ(zuCdFileGetNumber(0), 0);
    EXPECT_EQ(zuCdFileGetNumber(0x8009), 9);

    EXPECT_EQ(zuCdFileGetSectAddress(Ref(sect)), sect);
    // The record was made with 0x8000 | 9: bit 15 is masked out of the number and comes back as
    // the host priority.
    EXPECT_EQ(zuCdFileGetNumber(Ref(sect)), 9);
    EXPECT_EQ(zuCdFilePriorityHost(Ref(sect)), 1);
    EXPECT_EQ(zuCdFileGetNameAddress(Ref(sect)), nullptr);
    // Record sizes count sectors of 2048 bytes, so 2 gives 4096.
    EXPECT_EQ(zuCdFileSize(Ref(sect)), 2 * 2048);

    EXPECT_STREQ(zuCdFileGetNameStringAddress(Ref(name)), "\\ten.bin");
    EXPECT_EQ(zuCdFileGetNumber(Ref(name)), 0) << "a name finds its number only in a name table";
    EXPECT_EQ(zuCdFileGetSectAddress(Ref(name)), nullptr);
}

TEST_F(CdFile, RegisteredTablesResolveNumbersAndNames) {
    // Numbers 1..7, 9..15, ... as the packed data file's table has them.
    const int n = 40;
    // One record more than is filled; the cleared last one has number 0 and ends the table.
    zuCdFileSect* table = static_cast<zuCdFileSect*>(zuCalloc(n + 1, sizeof(zuCdFileSect)));
    for (int i = 0; i < n; i++) table[i] = Sect(static_cast<u16>(CdPackNumber(i)), 50 + 3 * i, 3);
    // Sets only the host-priority bit. The loop below still has to find this row by its plain
    // number.
    table[10].number |= 0x8000;
    EXPECT_EQ(zuCdRegisterSectTable(table), nullptr);
    // The lowest sector of the rows, which are laid out from 50 in steps of 3.
    EXPECT_EQ(zuCdFileMinSectInTable(), 50);

    for (int i = 0; i < n; i++) EXPECT_EQ(zuCdFileGetSectAddress(CdPackNumber(i)), &table[i]) << i;
    // Row 39 has the table's last number, 39 + 39 / 7 + 1 = 45, so these three all lie beyond it.
    for (ZU_FILE_DT missing : {ZU_FILE_DT{0x3F}, ZU_FILE_DT{0x7FFF}, ZU_FILE_DT{0x41}})
        EXPECT_EQ(zuCdFileGetSectAddress(missing), nullptr) << missing;
    EXPECT_EQ(zuCdFilePriorityHost(CdPackNumber(10)), 1);
    EXPECT_EQ(zuCdFileGetSectAddress(0x8000 | CdPackNumber(3)), &table[3]) << "bit 15 is not part of the number";

    zuCdFileName* names = MakeNameTable({{2, "\\two.bin"}, {CdPackNumber(10), "\\eleven.bin"}});
    zuCdRegisterNameTable(names);
    EXPECT_STREQ(zuCdFileGetNameStringAddress(2), "\\two.bin");
    // The sector record leads to a name through its number: table[1] has number 2, which the name
    // table lists, while number 1 of table[0] is not there.
    EXPECT_STREQ(zuCdFileGetNameStringAddress(Ref(&table[1])), "\\two.bin");
    EXPECT_EQ(zuCdFileGetNameStringAddress(Ref(&table[0])), nullptr);

    // The record's own number is 0, so only its text can match. The name table turns the text into
    // row 10's number, 10 + 10 / 7 + 1 = 12, and the sector table turns that into the row.
    NameRecord* eleven = MakeName(0x10, 0, "\\eleven.bin");
    EXPECT_EQ(zuCdFileGetNumber(Ref(eleven)), static_cast<int>(CdPackNumber(10)));
    EXPECT_EQ(zuCdFileGetSectAddress(Ref(eleven)), &table[10]);
    EXPECT_EQ(zuCdFilePriorityHost(Ref(eleven)), 1);

    // Registering returns the table that was in force before; with none left, the minimum falls
    // back to the largest int.
    EXPECT_EQ(zuCdRegisterSectTable(nullptr), table);
    EXPECT_EQ(zuCdFileMinSectInTable(), 0x7fffffff);
}

TEST_F(CdFile, RegisteringANumberAsAFileIsRefused) {
    // A number carries no text to register by; it must not be read as one.
    EXPECT_EQ(zuCdRegisterFile(9), 0);
    EXPECT_EQ(zuCdRegisterFile(0), 0);
    zuCdFileSect* sect = static_cast<zuCdFileSect*>(zuCalloc(1, sizeof(zuCdFileSect)));
    *sect = Sect(9, 777, 1);
    // Success returns the file's start sector, which then also reads back as the registered
    // offset.
    EXPECT_EQ(zuCdRegisterFile(Ref(sect)), 777);
    EXPECT_EQ(zuCdRegisterOffset(), 777);
}

TEST(CdIsoName, ConvertsToTheDiscForm) {
    // The default path puts a backslash in front even when the name has one, hence the doubled
    // separator. Slashes become backslashes, letters upper case, and ";1" is added; prefix 1 puts
    // the drive's name first.
    struct Case {
        const char* src;
        int prefix;
        const char* want;
    } cases[] = {
        {"\\filedata.bin", 0, "\\\\FILEDATA.BIN;1"},
        {"\\filedata.bin", 1, "cdrom0:\\\\FILEDATA.BIN;1"},
        {"movie/op.pss", 0, "\\MOVIE\\OP.PSS;1"},
        {"Iop/Mod.irx", 1, "cdrom0:\\IOP\\MOD.IRX;1"},
    };
    char* out = static_cast<char*>(zuMalloc(ZU_CD_ISO_NAME_SIZE));
    for (const Case& c : cases) {
        EXPECT_EQ(zuCdConvertIso9660(c.src, out, c.prefix), 1) << c.src;
        EXPECT_STREQ(out, c.want) << c.src;
    }
    zuFree(out);
}

TEST(CdIsoName, DropsTheHostPathAndRefusesWhatDoesNotFit) {
    char host_path[] = "host:";
    char iso_path[] = "\\DATA";
    zuCdSetNamePath(host_path, iso_path);
    EXPECT_STREQ(zuCdConvertIso9660Static("host:x.bin", 0), "\\DATA\\X.BIN;1");
    // The paths stay set between calls, so they are put back before the defaults are checked and
    // before other tests convert names.
    zuCdSetNamePath(nullptr, nullptr);
    EXPECT_STREQ(zuCdConvertIso9660Static("a", 0), "\\A;1") << "the defaults";

    // The longest name that fits, and one more character.
    std::string fits(ZU_CD_ISO_NAME_SIZE - 1 - 3, 'a');   // "\" + name + ";1" + NUL
    ASSERT_NE(zuCdConvertIso9660Static(fits.c_str(), 0), nullptr);
    // Three characters are added to the name, which fills the buffer up to its last byte, kept for
    // the NUL.
    EXPECT_EQ(std::strlen(zuCdConvertIso9660Static(fits.c_str(), 0)), static_cast<size_t>(ZU_CD_ISO_NAME_SIZE - 1));
    std::string longer = fits + "a";
    EXPECT_EQ(zuCdConvertIso9660Static(longer.c_str(), 0), nullptr);
    char* out = static_cast<char*>(zuMalloc(ZU_CD_ISO_NAME_SIZE));
    EXPECT_EQ(zuCdConvertIso9660(longer.c_str(), out, 0), 0);
    // A refused name leaves an empty string, not a cut-off one.
    EXPECT_STREQ(out, "");
    zuFree(out);
}

TEST(CdFileTable, FollowsTheDiscsTable) {
    std::string dir = MakeTempDir();
    std::string error;
    ASSERT_TRUE(CdPackWrite(dir, {{"a", Pattern(10, 1)}, {"b", Pattern(4097, 2)}, {"c", {}}}, error)) << error;
    ASSERT_TRUE(CdPackLoadTable(dir, error)) << error;
    EXPECT_EQ(zuCdFileSectInit(), 3);
    EXPECT_EQ(zuCdFileSectCount(), 3);
    struct Row {
        int id;
        u32 number, sector, size;
    } rows[] = {{0, 1, 0, 1}, {1, 2, 1, 3}, {2, 3, 4, 0}};
    // Sizes round up to sectors and files follow each other: 10 bytes take sector 0, 4097 bytes
    // take sectors 1 to 3, and the empty file stands at 4 with size 0.
    for (const Row& r : rows) {
        ASSERT_EQ(file_list[r.id], &filesect[r.id]);
        EXPECT_EQ(file_list[r.id]->number, r.number);
        EXPECT_EQ(file_list[r.id]->sector, r.sector);
        EXPECT_EQ(file_list[r.id]->size, r.size);
    }
    // Rows the disc lacks keep their numbers, take no space and have no entry.
    EXPECT_EQ(file_list[3], nullptr);
    EXPECT_EQ(FILE_SLGMAPEDIT_BIN.number, 9u);
    EXPECT_EQ(FILE_GAMEOVER_DAR.number, 18u);
    // The numbers skip multiples of 8: 2342 + 2342 / 7 + 1 = 2677, or 0xA75. Its sector is the end
    // of the last packed file.
    EXPECT_EQ(filesect[2342].number, 0xA75u);
    EXPECT_EQ(filesect[2342].sector, 4u);
    EXPECT_EQ(filesect[2342].size, 0u);
    EXPECT_EQ(zuCdFileKind(reinterpret_cast<ZU_FILE_DT>(&FILE_GAMEOVER_DAR)), ZU_FILE_KIND_SECT);
    // The loaded table outlives the test unless cleared, and no fixture does it here.
    CdPackClearTable();
    std::filesystem::remove_all(dir);
}
