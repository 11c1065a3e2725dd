/*
 * Checks which archive entry each effect lookup names, and what a non-magic effect start does with
 * and without its data loaded. The lookup test walks a table of calls and sets the fixture's
 * simulation option before each one. The other tests drive the control slots in order: a start
 * returns a slot number, the init data are taken through that number, and the end call undoes the
 * attaching. They work on the fixture's record and the entries loaded into its archive, so each
 * step depends on the state left by the step before.
 */
#include <cstring>
#include <functional>

#include "src/game/efct/efct_basic_control_no_magic.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/sys/s_dar.h"
#include "tools/lib/efct_builder.h"
#include "tests/src/game/efct/periphery/periphery_fixture.h"

namespace efctperiphery {
namespace {

using TablesTest = PeripheryTest;

TEST_F(TablesTest, ArchiveEntriesByKey) {
    struct Case {
        const char* what;
        // Only the balloon lookups are also run with 0: the model is 141 with 1 and 996 with 0,
        // while balloon 5 gives 12923 either way.
        int simulation;
        // Plain functions and captureless lambdas both fit here, so lookups without arguments are
        // named directly and the others bind theirs in a lambda.
        std::function<int()> get;
        // An argument outside a table gives 0 in many rows but not in all: hit marks 9 and -1 both
        // expect 32649, bow 7 expects 22038, and the gate falls back to the normal death effect,
        // 38062.
        int want;
    };
    // The status icon rows pass a 64-bit mask, and one set bit selects an icon. Bit 32 gives 4235,
    // but the mask 3 has bits 0 and 1 set and gives 0, as do the empty mask and bit 31, which has
    // no icon. The u64 operand matters: shifting a 32-bit one by 32 would be undefined.
    const Case cases[] = {
        {"status effects", 1, EfctStatusEfctDataDarIDGet, 4266},
        {"enchant count", 1, EfctEnchantDataGetHeaderIdNums, 22},
        {"magic no effect", 1, EfctStatusEfctGetMagicNoEffectDataDarID, 16059},
        {"auto recover", 1, EfctStatusEfctGetAutoRecoverDataDarID, 25106},
        {"drain", 1, EfctStatusEfctGetDrainDataDarID, 27285},
        {"ninja avoid", 1, EfctCharaEffectNinjaAvoidGetEfctDarID, 17203},
        {"arrow", 1, EfctArrowGetArrowInitDataDarID, 32582},
        {"bucket", 1, EfctBucketGetDarID, 142},
        {"common table", 1, EfctGetSlgCommonEfctDataTableDarID, 14102},
        {"defection", 1, EfctGetSlgDefectionEfct, 48176},
        {"glare", 1, EfctGetSystemGalreDarID, 42885},
        {"enchant 3", 1, [] { return EfctEnchantDataGetHeaderId(EFCT_MAGIC_WIND_ENCHANT_EFCT); }, 28752},
        {"enchant 21", 1, [] { return EfctEnchantDataGetHeaderId(21); }, 14960},
        {"enchant 22", 1, [] { return EfctEnchantDataGetHeaderId(22); }, 0},
        {"enchant -1", 1, [] { return EfctEnchantDataGetHeaderId(-1); }, 0},
        {"foot 1 2", 1, [] { return EfctFootEfctGetDarID(1, 2); }, 26603},
        {"foot 0 1", 1, [] { return EfctFootEfctGetDarID(0, 1); }, 0},
        {"foot 2 0", 1, [] { return EfctFootEfctGetDarID(2, 0); }, 0},
        {"foot 1 3", 1, [] { return EfctFootEfctGetDarID(1, 3); }, 0},
        {"warp 0", 1, [] { return EfctCharaEffectWarpGetEfctDarID(EFCT_CHARA_EFFECT_WARP1); }, 16054},
        {"warp 5", 1, [] { return EfctCharaEffectWarpGetEfctDarID(5); }, 0},
        {"balloon model", 1, EfctBalloonGetModelID, 141},
        {"balloon model, option 0", 0, EfctBalloonGetModelID, 996},
        {"balloon 1", 1, [] { return EfctBalloonGetTexID(1); }, 16564},
        {"balloon 1, option 0", 0, [] { return EfctBalloonGetTexID(1); }, 12925},
        {"balloon 5", 1, [] { return EfctBalloonGetTexID(5); }, 12923},
        {"balloon 5, option 0", 0, [] { return EfctBalloonGetTexID(5); }, 12923},
        {"monster dead 2", 1, [] { return EfctCharaEffectMonsterDeadGetEfctDarID(2); }, 33317},
        {"monster dead 3", 1, [] { return EfctCharaEffectMonsterDeadGetEfctDarID(3); }, 56000},
        {"sphere 10", 1, [] { return EfctEnchantGetEnchatIDByFSphere(10); }, EFCT_MAGIC_THUNDER_ENCHANT_EFCT},
        {"sphere 3", 1, [] { return EfctEnchantGetEnchatIDByFSphere(3); }, EFCT_MAGIC_WATER_ENCHANT_EFCT},
        {"sphere 11", 1, [] { return EfctEnchantGetEnchatIDByFSphere(11); }, 0},
        {"sword 4 2", 1, [] { return EfctSwordImageGetAtributeAnimeDarID(4, 2); }, 26398},
        {"sword 1 0", 1, [] { return EfctSwordImageGetAtributeAnimeDarID(1, 0); }, 26380},
        {"sword 5 0", 1, [] { return EfctSwordImageGetAtributeAnimeDarID(5, 0); }, 0},
        {"sword 0 3", 1, [] { return EfctSwordImageGetAtributeAnimeDarID(0, 3); }, 0},
        {"sword 1 -1", 1, [] { return EfctSwordImageGetAtributeAnimeDarID(1, -1); }, 0},
        {"added water", 1, [] { return EfctAddEffectGetInitDataDarID(EFCT_ADD_EFCT_WATER); }, 16308},
        {"added 6", 1, [] { return EfctAddEffectGetInitDataDarID(6); }, 0},
        {"bow knife", 1, [] { return EfctArrowGetBowInitDataDarID(EFCT_ARROW_TYPE_KNIFE); }, 32671},
        {"bow 7", 1, [] { return EfctArrowGetBowInitDataDarID(7); }, 22038},
        {"hit mark 7", 1, [] { return EfctBashiGetBashiMarkInitDataDarID(EFCT_BASHI_MARK_HAMMER_CRITICAL); }, 41505},
        {"hit mark 9", 1, [] { return EfctBashiGetBashiMarkInitDataDarID(9); }, 32649},
        {"hit mark -1", 1, [] { return EfctBashiGetBashiMarkInitDataDarID(-1); }, 32649},
        {"icon bit 32", 1, [] { return EfctGetSlgStatusEfctIcon(u64{1} << 32); }, 4235},
        {"icon bit 24", 1, [] { return EfctGetSlgStatusEfctIcon(u64{1} << 24); }, 11499},
        {"icon bits 0 and 1", 1, [] { return EfctGetSlgStatusEfctIcon(3); }, 0},
        {"icon bit 31", 1, [] { return EfctGetSlgStatusEfctIcon(u64{1} << 31); }, 0},
        {"icon none", 1, [] { return EfctGetSlgStatusEfctIcon(0); }, 0},
        {"dead big", 1, [] { return EfctGetSlgDeadEfct(1); }, 38069},
        {"dead normal", 1, [] { return EfctGetSlgDeadEfct(0); }, 38062},
        {"dead gate", 1, [] { return EfctGetSlgDeadEfct(2); }, 38062},
    };
    for (const Case& c : cases) {
        // The option has to be in place before the lookup runs. That is why the table holds
        // callables and not results, which would all be computed under one setting.
        rec.simulation = c.simulation;
        EXPECT_EQ(c.get(), c.want) << c.what;
    }
    // Number 1 has a file name with its own suffix; 7 gets the name without one.
    EXPECT_STREQ(EfctCharaEffectMOnsterDeadGetEfctDarName(1), "works/conv/dar/efct_pp01_m_death_1.dar");
    EXPECT_STREQ(EfctCharaEffectMOnsterDeadGetEfctDarName(7), "works/conv/dar/efct_pp01_m_death.dar");
}

// In this system no effect data id has a file of its own: a non-magic start
// is ready at once and names the data header at entry 0.
TEST_F(TablesTest, NonMagicStart) {
    // The argument is an effect id and the result a slot number. A negative result means no slot,
    // so the test stops there before the slot is dereferenced below.
    const int ecd = EfctBasicControlWorkStartEfctPrepare(0);
    ASSERT_GE(ecd, 0);
    EXPECT_EQ(EfctBasicControlWorkCheckEfctPrepare(ecd), 1);
    EXPECT_EQ(EfctBasicControlWorkGetControlData(ecd)->efctType, EFCT_CONTROL_DATA_NO_MAGIC);
    // No header is loaded: no init data, and the slot is released all the same.
    EXPECT_EQ(EfctBasicControlWorkGetEfctInitData(ecd), nullptr);
    // The check went from 1 to 0 because taking the init data frees the slot, even when the result
    // is null.
    EXPECT_EQ(EfctBasicControlWorkCheckEfctPrepare(ecd), 0);
    EXPECT_EQ(EfctBasicControlWorkGetEfctInitData(ecd), nullptr) << "released by the first";
    EXPECT_EQ(EfctBasicControlWorkEndEfct(0), 0) << "no data file was loaded";
    // Four slots; the fifth start is refused.
    for (int i = 0; i < 4; i++) EXPECT_EQ(EfctBasicControlWorkStartEfctPrepare(i), i);
    // The starts in the loop return 0 to 3 in turn, so slots are handed out from the lowest up,
    // and the first start's slot was free again. With all four taken, id 4 gets -1.
    EXPECT_EQ(EfctBasicControlWorkStartEfctPrepare(4), -1);
    // One below and one past the slot range. -1 is also what a refused start returns, so a caller
    // may well pass it on.
    for (int bad : {-1, 4}) {
        EXPECT_EQ(EfctBasicControlWorkCheckEfctPrepare(bad), 0);
        EXPECT_EQ(EfctBasicControlWorkGetEfctInitData(bad), nullptr);
    }
    // A slot number kept after its release does not free a spell's slot.
    EfctBasicControlWorkDelControlData(2);
    // Slot 2 was just emptied and the other three are taken, so the spell must land there.
    const int magic = EfctBasicControlWorkAddMagicControlData(7, 0, 0xFFFF0000u, 1, 1);
    ASSERT_EQ(magic, 2);
    // Marks the load as ended, so that the null below comes from the slot belonging to a spell and
    // not from an unfinished load.
    EfctBasicControlWorkGetControlData(magic)->loadStatus = static_cast<char>(EFCT_MAGIC_LOAD_STATUS_END);
    EXPECT_EQ(EfctBasicControlWorkGetEfctInitData(magic), nullptr);
    EXPECT_EQ(EfctBasicControlWorkGetControlDataEfctID(magic), 7);
}

// With the data header at entry 0 loaded, the init data come with its
// resources attached, and the end detaches them again.
TEST_F(TablesTest, NonMagicStartAttachesAndEndDetaches) {
    std::vector<std::pair<unsigned, mk::Bytes>> entries = {
        {0, mk::BuildEfctDataHeader(mk::EfctSampleHeaderDesc())},
        {static_cast<unsigned>(mk::EFCT_SAMPLE_BINARY_ENTRY), mk::EfctSampleBinary(5)}};
    for (int i = 0; i < 3; i++) entries.push_back({static_cast<unsigned>(mk::EFCT_SAMPLE_ANIM_ENTRY + i), mk::Bytes(16, 1)});
    // Offsets 0 and 2 only: offset 1 gets no entry. The 16 bytes of filler merely give each entry
    // some content.
    for (int i : {0, 2}) entries.push_back({static_cast<unsigned>(mk::EFCT_SAMPLE_TEX_ENTRY + i), mk::Bytes(16, 2)});
    // The entries go in before the start, so the header at entry 0 can be found. The same calls
    // without them end in null init data, as in the test above.
    AddEntries(entries);
    // The list head stays put and its next link is read afresh at each check. When nothing is
    // attached, the bottom follows the head directly.
    EfctDataList* textures = EfctBasicControlWorkGetTexDataListTop();
    const int ecd = EfctBasicControlWorkStartEfctPrepare(0);
    // The pointer must lead into the loaded archive entry itself, not to a copy, so it is good
    // only as long as that entry stays in memory.
    EXPECT_EQ(EfctBasicControlWorkGetEfctInitData(ecd),
              EfctBinaryHeaderGetData(static_cast<EfctBinaryHeader*>(DarDataAddress(mk::EFCT_SAMPLE_BINARY_ENTRY))));
    EXPECT_FALSE(EfctDataListCheckBottom(textures->next)) << "textures attached";
    // This is 0 here just as it is without any data, so the result does not show the detaching;
    // the list check after it does.
    EXPECT_EQ(EfctBasicControlWorkEndEfct(0), 0);
    EXPECT_TRUE(EfctDataListCheckBottom(textures->next)) << "and detached";
}

}  // namespace
}  // namespace efctperiphery
