// Editing support: the operand printer, also for lines longer than its room,
// and the per-type init-data lists of both numberings, with ids that name no
// list refused.
#include <cstdarg>
#include <cstring>
#include <string>

#include "src/game/efct/efct_edit.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

using Edit = EfctTest;

TEST_F(Edit, PrintsOperandsByType) {
    // The second EFCT_TAG_BOOL follows the unprinted target type to show that printing goes on
    // after the gap.
    const char types[] = {EFCT_TAG_INT, EFCT_TAG_FLOAT, EFCT_TAG_BOOL, EFCT_TAG_HEX, EFCT_TAG_TARGET_TYPE, EFCT_TAG_BOOL};
    EfctPartsInst desc = {};
    desc.name = "Test";
    desc.inst = types;
    // Word 0 is the instruction itself and the operands start at words[1], which is why the calls
    // below pass that address.
    const std::vector<u32> words = inst(0, 3, 0.5f, 0, 0x1Fu, 7, 1);
    char buffer[128] = "unchanged";
    desc.memberNums = 3;
    EXPECT_STREQ(EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer), "(3,0.500000,OFF)");
    desc.memberNums = 6;
    EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer);
    EXPECT_STREQ(buffer, "(3,0.500000,OFF,0x1f,,TRUE)") << "an unprinted type leaves its place empty";
    // With no members the printer leaves the buffer untouched instead of writing an empty pair of
    // brackets.
    desc.memberNums = 0;
    std::strcpy(buffer, "unchanged");
    EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(EfctPartsInstRender(&desc, reinterpret_cast<const EfctTag*>(&words[1]), 1), 1);
    EXPECT_EQ(EfctPartsInstRender(nullptr, nullptr, 0), 0);
    EXPECT_EQ(EfctPartsInstGetMemType(&desc, 0), 0) << "out of range";
    // The member count sets the valid range, not the length of the type array: index 1 is the last
    // one allowed here, and index 0 was already refused with a count of 0.
    desc.memberNums = 2;
    EXPECT_EQ(EfctPartsInstGetMemType(&desc, 1), EFCT_TAG_FLOAT);
}

// Filled by the font print wrapper at the end of the file, which copies the text because the
// caller's buffer may not outlive the call.
std::string screenLine;   // the last line handed to the font print

TEST_F(Edit, LongLinesStayInTheirRoom) {
    // 32 floats of 1e38 take 25 characters each as the engine's "%f" prints
    // them: over 800 with their commas, for a room of 512.
    char types[32];
    // A dummy instruction word, so that the operands start at index 1 as they do in a real
    // instruction.
    std::vector<u32> words = {0};
    for (int i = 0; i < 32; i++) {
        types[i] = EFCT_TAG_FLOAT;
        words.push_back(inst(0, 1e38f)[1]);
    }
    EfctPartsInst desc = {};
    desc.name = "Long";
    desc.inst = types;
    desc.memberNums = 32;
    const EfctTag* tag = reinterpret_cast<const EfctTag*>(&words[1]);
    char operand[64];
    // Measured with the engine's own sprintf, so the expected lengths follow its digits.
    const int width = zulibc::sprintf(operand, "%f", 1e38);
    std::vector<char> buffer(EFCT_PARTS_INST_LINE_MAX, 'x');
    const std::string printed = EfctPartsInstDataPrint(&desc, tag, buffer.data());
    ASSERT_LT(printed.size(), buffer.size());
    const size_t piece = static_cast<size_t>(width) + 1;   // the operand and its comma
    // A line of n operands takes n * piece + 1 characters, counting both brackets and one comma
    // fewer than operands. With a width of 25 a piece is 26, so 19 operands make 495 characters,
    // and a twentieth would make 521, too many for 512.
    EXPECT_EQ((printed.size() - 1) % piece, 0u) << "whole operands only: " << printed;
    EXPECT_GT(printed.size() + piece + 1, buffer.size()) << "as many as fit";
    EXPECT_EQ(printed.substr(printed.size() - piece - 1), "," + std::string(operand) + ")") << "and closed";
    screenLine.clear();
    EXPECT_EQ(EfctPartsInstRender(&desc, tag, 1), 1);
    ASSERT_LT(screenLine.size(), static_cast<size_t>(EFCT_PARTS_INST_LINE_MAX));
    EXPECT_EQ(screenLine.substr(0, 7), "\n> Long");
    EXPECT_EQ(screenLine.substr(screenLine.size() - 3), "0)\n");
}

// The zeroed block keeps the name terminated after strncpy. The records belong to own, not to the
// lists, so refused ones are freed as well.
EfctInitDataList* Record(EfctTest*, std::vector<EfctInitDataList*>& own, const char* name) {
    EfctInitDataList* l = static_cast<EfctInitDataList*>(zuCalloc(1, sizeof(EfctInitDataList)));
    std::strncpy(l->name, name, sizeof(l->name) - 1);
    own.push_back(l);
    return l;
}

TEST_F(Edit, InitDataListsByNumbering) {
    std::vector<EfctInitDataList*> own;
    EXPECT_NE(efctControlWorkAddEfctInitDataListMain(2050, Record(this, own, "a")), nullptr);
    efctControlWorkAddEfctInitDataListMain(2050, Record(this, own, "b"));
    efctControlWorkAddEfctInitDataListMain(3, Record(this, own, "b"));
    // Id 2050 is shifted down by 1981 to list 69. The same shift would put 2046 on list 65, so a
    // check of the shifted number alone could let a bad id through.
    EXPECT_EQ(EfctControlWorkGetInitDataListIndex(2050), 69);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(2050), 2);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(3), 1) << "lists 3 and 69 are apart";
    EXPECT_STREQ(EfctControlWorkGetEfctInitDataList(2050, 1)->name, "b");
    EXPECT_EQ(EfctControlWorkGetEfctInitDataList(2050, 2), nullptr);
    EXPECT_EQ(EfctControlWorkSearchEfctInitDataList(2050, "a"), own[0]);
    // own[1] sits in list 69 and own[2], also named b, in list 3; the higher list wins.
    EXPECT_EQ(EfctControlWorkSearchAllEfctInitDataList("b"), own[1]) << "the last list holding it";
    // Ids that name no type have no list.
    for (int id : {66, 131, 132, 2046, 2113, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(EfctControlWorkGetInitDataListIndex(id), -1);
        EXPECT_EQ(efctControlWorkAddEfctInitDataListMain(id, Record(this, own, "x")), nullptr);
        EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(id), 0);
    }
    // This call takes the list index, 69, and not the type id 2050.
    EfctControlWorkDelleteEfctInitDataList(69);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(2050), 0);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(3), 1);
    // Clearing only unlinks the records, so it has to come before they are freed below.
    EfctControlWorkAllClearEfctInitDataList();
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListTop(3), nullptr);
    for (EfctInitDataList* l : own) zuFree(l);
}

// The entry set for 5 is what the read of 2052 finds, since the setter does not take 2052. Id 6
// was not set, and both it and 200 read as null.
TEST_F(Edit, FlagDataMapsTheSecondNumberingOnRead) {
    EfctFlagData data = {};
    EfctControlWorkSetFlagData(5, &data);
    EfctControlWorkSetFlagData(2052, &data);   // the setter takes type ids only
    EXPECT_EQ(EfctControlWorkGetFlagData(2052), &data);
    EXPECT_EQ(EfctControlWorkGetFlagData(6), nullptr);
    EXPECT_EQ(EfctControlWorkGetFlagData(200), nullptr);
}

}  // namespace
}  // namespace efcttest

// The linker sends calls of zuFontPrintf here through its wrap option. The name is already
// mangled, so extern "C" keeps it from being mangled again.
extern "C" int __wrap__Z12zuFontPrintfPKcz(const char* format, ...) {
    va_list ap;
    va_start(ap, format);
    // The argument is read only for a bare "%s", as under another format it need not be a string.
    if (std::string(format) == "%s") efcttest::screenLine = va_arg(ap, const char*);
    va_end(ap);
    return 0;
}
