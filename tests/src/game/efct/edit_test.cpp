// Editing support: the operand printer and the per-type init-data lists of
// both numberings, with ids that name no list refused.
#include <cstring>

#include "src/game/efct/efct_edit.h"
#include "tests/src/game/efct/efct_fixture.h"
#include "zu/sys/zu_memory.h"

namespace efcttest {
namespace {

using Edit = EfctTest;

TEST_F(Edit, PrintsOperandsByType) {
    const char types[] = {EFCT_TAG_INT, EFCT_TAG_FLOAT, EFCT_TAG_BOOL, EFCT_TAG_HEX, EFCT_TAG_TARGET_TYPE, EFCT_TAG_BOOL};
    EfctPartsInst desc = {};
    desc.name = "Test";
    desc.inst = types;
    const std::vector<u32> words = inst(0, 3, 0.5f, 0, 0x1Fu, 7, 1);
    char buffer[128] = "unchanged";
    desc.memberNums = 3;
    EXPECT_STREQ(EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer), "(3,0.500000,OFF)");
    desc.memberNums = 6;
    EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer);
    EXPECT_STREQ(buffer, "(3,0.500000,OFF,0x1f,,TRUE)") << "an unprinted type leaves its place empty";
    desc.memberNums = 0;
    std::strcpy(buffer, "unchanged");
    EfctPartsInstDataPrint(&desc, reinterpret_cast<const EfctTag*>(&words[1]), buffer);
    EXPECT_STREQ(buffer, "unchanged");
    EXPECT_EQ(EfctPartsInstRender(&desc, reinterpret_cast<const EfctTag*>(&words[1]), 1), 1);
    EXPECT_EQ(EfctPartsInstRender(nullptr, nullptr, 0), 0);
    EXPECT_EQ(EfctPartsInstGetMemType(&desc, 0), 0) << "out of range";
    desc.memberNums = 2;
    EXPECT_EQ(EfctPartsInstGetMemType(&desc, 1), EFCT_TAG_FLOAT);
}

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
    EXPECT_EQ(EfctControlWorkGetInitDataListIndex(2050), 69);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(2050), 2);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(3), 1) << "lists 3 and 69 are apart";
    EXPECT_STREQ(EfctControlWorkGetEfctInitDataList(2050, 1)->name, "b");
    EXPECT_EQ(EfctControlWorkGetEfctInitDataList(2050, 2), nullptr);
    EXPECT_EQ(EfctControlWorkSearchEfctInitDataList(2050, "a"), own[0]);
    EXPECT_EQ(EfctControlWorkSearchAllEfctInitDataList("b"), own[1]) << "the last list holding it";
    // Ids that name no type have no list.
    for (int id : {66, 131, 132, 2046, 2113, -1}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(EfctControlWorkGetInitDataListIndex(id), -1);
        EXPECT_EQ(efctControlWorkAddEfctInitDataListMain(id, Record(this, own, "x")), nullptr);
        EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(id), 0);
    }
    EfctControlWorkDelleteEfctInitDataList(69);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(2050), 0);
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListNums(3), 1);
    EfctControlWorkAllClearEfctInitDataList();
    EXPECT_EQ(EfctControlWorkGetEfctInitDataListTop(3), nullptr);
    for (EfctInitDataList* l : own) zuFree(l);
}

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
