// The script functions: every entry reads exactly the operand bytes its list
// gives, whatever it does with them, and the functions' results and effects
// on the layers they call.
#include "event_fixture.h"

#include "src/game/g_event_func.h"
#include "src/game/g_map_hit.h"

namespace {

class Func : public EventTest {
protected:
    GFuncObject* obj = nullptr;
    const u8* top = nullptr;

    // Runs the first command of `text` once in object 9, as a step fetches it.
    int Call(const std::string& text) {
        top = Script(600 + static_cast<u_int>(blocks.size()), text + "\nBreak");
        EXPECT_NE(top, nullptr);
        if (!top) return -1;
        obj = gFuncObjectGetPointer(9);
        gFuncObjectSetScript(obj, top, top + DarDataSizeAt(top));
        obj->data = obj->code + 2;
        return gEventFuncCall((top[0] | top[1] << 8) & 0x3FF, obj);
    }
    long Read() const { return obj->data - obj->code; }
};

TEST_F(Func, EveryEntryReadsExactlyItsOperandBytes) {
    // Operands of 1 (a data id out of range for 24 and 25, so no file is
    // read; the address 0), whatever the entry makes of them. Die and the
    // jump move the cursor by design and are checked elsewhere.
    for (int i = 0; i < GFUNC_INFO_N; i++) {
        if (i == 8 || i == 9) continue;
        std::string text = gfunc_operand_list[i].name;
        for (const char* k = gfunc_operand_list[i].operands; *k; k++)
            text += *k == 'a' ? " 0" : (i == 24 || i == 25) && k[1] == 0 ? " 5000" : " 1";
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        const int r = Call(text);
        EXPECT_TRUE(r == G_NEXT || r == G_WAIT || r == G_FAIL) << r;
        EXPECT_FALSE(obj->fault);
        EXPECT_EQ(Read(), 2 + gEventFuncOperandSize(static_cast<u_int>(i)));
    }
    // The effect placeholder with a position: the next command word 18 bytes on.
    EXPECT_EQ(2 + gEventFuncOperandSize(76), 18);
}

TEST_F(Func, OperandsPastTheEndAreFaults) {
    // Each kind of operand cut off by the end of the data.
    for (const char* text : {"cmd 4", "cmd 100\n.u32 0\n.u32 0", "cmd 45\n.u32 1\n.u32 1\n.u16 0",
                             "cmd 11\n.u32 0\n.u32 0"}) {
        SCOPED_TRACE(text);
        TearDown();
        SetUp();
        top = Script(700, std::string(text));
        ASSERT_NE(top, nullptr);
        obj = gFuncObjectGetPointer(9);
        gFuncObjectSetScript(obj, top, top + DarDataSizeAt(top));
        obj->data = obj->code + 2;
        gEventFuncCall((top[0] | top[1] << 8) & 0x3FF, obj);
        EXPECT_TRUE(obj->fault) << "the interpreter ends the script after the command";
    }
}

struct Case {
    const char* text;
    int result;
    void (*setup)();
};

const Case cases[] = {
    // flags: the flag comparison codes
    {"CompareFlag 10 3 0", G_NEXT, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 1", G_NEXT, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 2", G_FAIL, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 2 2", G_NEXT, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 3", G_NEXT, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 4", G_FAIL, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 5", G_FAIL, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 3 9", G_FAIL, [] { fakes.flags[10] = 3; }},
    {"CompareFlag 10 4 9", G_FAIL, [] { fakes.flags[10] = 3; }},
    // items: codes differ from the flags'; 0 means at least
    {"CompareItemNum 7 2 0", G_NEXT, [] { fakes.item_num[7] = 2; }},
    {"CompareItemNum 7 3 0", G_FAIL, [] { fakes.item_num[7] = 2; }},
    {"CompareItemNum 7 2 1", G_NEXT, [] { fakes.item_num[7] = 2; }},
    {"CompareItemNum 7 1 1", G_FAIL, [] { fakes.item_num[7] = 2; }},
    {"CompareItemNum 7 2 2", G_NEXT, [] { fakes.item_num[7] = 2; }},
    {"CompareItemNum 7 2 3", G_FAIL, [] { fakes.item_num[7] = 2; }},
    // the stored choice, equality codes
    {"CompareMessageSelectResult 0 1 0", G_NEXT, [] { gEventSetMessageSelectResult(1); }},
    {"CompareMessageSelectResult 0 1 1", G_FAIL, [] { gEventSetMessageSelectResult(1); }},
    {"CompareMessageSelectResult 0 1 2", G_FAIL, [] { gEventSetMessageSelectResult(1); }},
    // pad
    {"PadDicided", G_NEXT, [] { fakes.decide = 1; }},
    {"PadDicided", G_FAIL, [] {}},
    {"CheckPad1Push 0", G_NEXT, [] { fakes.decide = 1; }},
    {"CheckPad2Push 0", G_FAIL, [] { fakes.decide = 1; }},
    // party types: 0 bit 2, 1 bit 1, 7 bit 512 (dead), others no bit
    {"CompareParty 4 7 0 0", G_NEXT, [] { fakes.chara_flags[4] = 512; }},
    {"CompareParty 4 7 0 1", G_FAIL, [] { fakes.chara_flags[4] = 512; }},
    {"CompareParty 4 1 0 0", G_FAIL, [] { fakes.chara_flags[4] = 512; }},
    {"CompareParty 4 0 0 0", G_NEXT, [] { fakes.chara_flags[4] = 2; }},
    {"CompareParty 4 5 0 0", G_FAIL, [] { fakes.chara_flags[4] = 0xFFFF; }},
    {"CompareParty 4 5 0 1", G_NEXT, [] { fakes.chara_flags[4] = 0xFFFF; }},
    {"CompareParty 4 7 0 2", G_FAIL, [] { fakes.chara_flags[4] = 512; }},
    {"CompareCharaLevel 1 1 1", G_FAIL, [] {}},
    {"ComparePlayerPotch 0 0", G_FAIL, [] {}},
    {"IsWorldMap", G_FAIL, [] {}},
    {"CheckMapHitON 3", G_FAIL, [] {}},
    {"CheckMapHitOFF 3", G_NEXT, [] {}},
    // world map: place 0 is the current place
    {"CheckWorldMapID 0 2 0", G_NEXT, [] { fakes.place = 12, fakes.wmap_start_type = 2; }},
    {"CheckWorldMapID 0 3 0", G_FAIL, [] { fakes.place = 12, fakes.wmap_start_type = 2; }},
    {"CheckWorldMapID 11 2 0", G_FAIL, [] { fakes.place = 12, fakes.wmap_start_type = 2; }},
    {"CheckWorldMapID 11 2 1", G_NEXT, [] { fakes.place = 12, fakes.wmap_start_type = 2; }},
    {"CheckWorldMapID 12 2 4", G_FAIL, [] { fakes.place = 12, fakes.wmap_start_type = 2; }},
    {"CheckShopID 0 0", G_NEXT, [] { fakes.shop_mode = 3; }},
    {"CheckShopID 0 1", G_FAIL, [] { fakes.shop_mode = 3; }},
    {"CheckShopID 2 1", G_NEXT, [] { fakes.shop_mode = 3; }},
    // customer level L against level: 0 =, 1 !=, 2 L <= level, 3 L >= level
    {"CheckCIPLevel 2 2", G_NEXT, [] { fakes.cip_level = 1; }},
    {"CheckCIPLevel 2 3", G_FAIL, [] { fakes.cip_level = 1; }},
    {"CheckCIPLevel 1 0", G_NEXT, [] { fakes.cip_level = 1; }},
    {"CheckCIPLevel 1 1", G_FAIL, [] { fakes.cip_level = 1; }},
    {"CheckCIPLevel 1 4", G_FAIL, [] { fakes.cip_level = 1; }},
    // stages share a base id when equal but for the last digit
    {"CheckSimulationStageID 125 0", G_NEXT, [] { fakes.stage_id = 121; }},
    {"CheckSimulationStageID 131 0", G_FAIL, [] { fakes.stage_id = 121; }},
    {"CheckSimulationStageID 131 1", G_NEXT, [] { fakes.stage_id = 121; }},
    // companions of the earlier save: 0 alive companion, 1 anything else
    {"CheckVellNakamaFlag 9 1", G_NEXT, [] {}},
    {"CheckVellNakamaFlag 9 0", G_FAIL, [] {}},
    {"CheckVellNakamaFlag 9 0", G_NEXT, [] { fakes.vell_fellow[9] = 1; }},
    {"CheckVellNakamaFlag 9 1", G_NEXT, [] { fakes.vell_fellow[9] = 1, fakes.vell_dead[9] = 1; }},
    {"CheckVellNakamaFlag 9 2", G_FAIL, [] {}},
    // camp and party checks over the character flags
    {"CheckCharaCampEvent 5", G_NEXT, [] { fakes.chara_flags[5] = 1; }},
    {"CheckCharaCampEvent 5", G_FAIL, [] { fakes.chara_flags[5] = 1 | 256; }},
    {"CheckCharaCampEvent 5", G_FAIL, [] {}},
    {"CheckCharaDeadOrLeave 5", G_FAIL, [] { fakes.chara_flags[5] = 512; }},
    {"CheckCharaDeadOrLeave 5", G_NEXT, [] { fakes.chara_flags[5] = 1 | 512; }},
    {"CheckCharaDeadOrLeave 5", G_FAIL, [] { fakes.chara_flags[5] = 1; }},
    {"CheckCurrentCharaID 0", G_FAIL, [] {}},
    {"CheckVudeLand 3", G_FAIL, [] {}},
    // data ids outside the data file are refused, not read
    {"DataLoadDar 0 0 2343", G_FAIL, [] {}},
    {"DataLoadDar 0 0 4", G_FAIL, [] {}},   // in range, but no such file on the disc
    {"DataFree 4000000000", G_FAIL, [] {}},
    // window numbers outside 0 to 2
    {"GetSubtitleMessageEnd 3", G_FAIL, [] {}},
    {"GetSubtitleMessageEnd 2", G_NEXT, [] {}},
};

TEST_F(Func, ConditionsAndComparisons) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        c.setup();
        EXPECT_EQ(Call(c.text), c.result);
    }
}

TEST_F(Func, CheckVudeLandAsksTheBattleConditionOfItsCode) {
    const struct {
        const char* text;
        std::array<int, 4> asked;
    } cases[] = {
        {"CheckVudeLand 0", {22, 1, 4, 0}},
        {"CheckVudeLand 1", {22, 4, 1, 0}},
        {"CheckVudeLand 2", {34, 4, 1, 0}},
    };
    for (const auto& c : cases) {
        for (int answer : {0, 3}) {
            SCOPED_TRACE(std::string(c.text) + " answered " + std::to_string(answer));
            TearDown();
            SetUp();
            fakes.check_direct = answer;
            EXPECT_EQ(Call(c.text), answer ? G_NEXT : G_FAIL);
            const std::vector<std::array<int, 4>> asked{c.asked};
            EXPECT_EQ(fakes.direct_checks, asked);
        }
    }
}

TEST_F(Func, WaitsAndBreaks) {
    // Wait 3 on four consecutive steps; a break never goes on in its first step.
    const struct {
        const char* text;
        std::vector<int> results;
    } waits[] = {
        {"Wait 3", {G_WAIT, G_WAIT, G_WAIT, G_NEXT}},
        {"Wait 0", {G_NEXT}},
        {"Break", {G_WAIT, G_NEXT}},
        {"BreakEvent", {G_WAIT, G_NEXT}},
    };
    for (const auto& w : waits) {
        SCOPED_TRACE(w.text);
        Call(w.text);
        for (size_t t = 0; t < w.results.size(); t++) {
            obj->timer = static_cast<u16>(t);
            obj->data = obj->code + 2;
            EXPECT_EQ(gEventFuncCall((top[0] | top[1] << 8) & 0x3FF, obj), w.results[t]) << t;
        }
    }
}

TEST_F(Func, ScriptStartsAndChoiceJumps) {
    // An unbound buffer still clears object `who` before failing.
    gFuncObjectSetScript(gFuncObjectGetPointer(4), Script(650, "Break"), nullptr);
    ASSERT_TRUE(gFuncObjectIsBusy(gFuncObjectGetPointer(4)));
    EXPECT_EQ(Call("SetEventScript 4 6"), G_FAIL);
    EXPECT_FALSE(gFuncObjectIsBusy(gFuncObjectGetPointer(4)));

    // A choice that does not match goes on with the next command; a match jumps.
    fakes.select_result = 1;
    EXPECT_EQ(Call("ADJumpSelectMessage 0 0 there\nDummy\nthere:"), G_NEXT);
    EXPECT_EQ(obj->data - top, 14);
    EXPECT_EQ(Call("ADJumpSelectMessage 0 1 there\nDummy\nthere:"), G_NEXT);
    EXPECT_EQ(obj->data - top, 16);
    EXPECT_EQ(Call("ADJumpSelectMessage 5 1 there\nDummy\nthere:"), G_FAIL);
    EXPECT_TRUE(Printed("window 5 refused"));
}

TEST_F(Func, ItemsMoneyAndCharacters) {
    EXPECT_EQ(Call("AddItemValue 7 2"), G_NEXT);
    EXPECT_EQ(Call("SubItemValue 7 1"), G_NEXT);
    EXPECT_EQ(fakes.sack, (std::vector<std::pair<int, int>>{{7, 2}, {7, -1}}));
    EXPECT_EQ(gEventDialogGetWork()->item_info_cnt, 2);

    // Money paid: lowered by 500 and the paid dialog for 500.
    fakes.potch = 300;
    EXPECT_EQ(Call("AddPlayerPotch -500"), G_NEXT);
    EXPECT_EQ(fakes.potch, 0);
    const GEVENTDIALOG_WORK& w = *gEventDialogGetWork();
    ASSERT_EQ(w.potch_info_cnt, 1);
    EXPECT_EQ(w.potch_info[0].potch, 500);
    EXPECT_EQ(Call("AddPlayerPotch 20"), G_NEXT);
    EXPECT_EQ(fakes.potch, 20);
    ASSERT_EQ(w.potch_info_cnt, 2);
    EXPECT_NE(w.potch_info[1].type, w.potch_info[0].type);

    EXPECT_EQ(Call("JoinIn 6"), G_NEXT);
    EXPECT_EQ(fakes.chara_flags[6], 1);
    EXPECT_EQ(w.party_info_cnt, 1);
    EXPECT_EQ(Call("NakamaOutMoment 6"), G_NEXT);
    EXPECT_EQ(fakes.chara_flags[6], 257);
    EXPECT_EQ(Call("NakamaReturn 6"), G_NEXT);
    EXPECT_EQ(Call("JoinOut 6"), G_NEXT);
    EXPECT_EQ(fakes.chara_flags[6], 0);
    EXPECT_EQ(Call("SetCharaFlags 6 0x300 1"), G_NEXT);
    EXPECT_EQ(fakes.chara_flags[6], 0x300);
    EXPECT_EQ(Call("NakamaOutMomentExceptViver"), G_NEXT);
    EXPECT_EQ(fakes.chara_flags[1], 0);
    EXPECT_EQ(fakes.chara_flags[0], 256);
    EXPECT_EQ(fakes.chara_flags[142], 256);
    EXPECT_EQ(fakes.chara_flags.count(143), 0u);
}

TEST_F(Func, CampAndStoryFlags) {
    // The camp event runs once per place.
    fakes.place = 14;
    EXPECT_EQ(Call("CampEventCheck"), G_NEXT);
    EXPECT_EQ(fakes.flags[2054], 14);
    EXPECT_EQ(Call("CampEventCheck"), G_FAIL);
    fakes.place = 15;
    fakes.item_num[33] = fakes.item_num[34] = 1;
    fakes.flags[2048] = 20;
    EXPECT_EQ(Call("CampEventCheck"), G_FAIL) << "both keys late in the story";

    for (u32 id = 6890; id < 6945; id++) fakes.flags[id] = 1;
    EXPECT_EQ(Call("ClearVudeLandFlag"), G_NEXT);
    int cleared = 0;
    for (u32 id = 6890; id < 6945; id++) cleared += fakes.flags[id] == 0;
    EXPECT_EQ(cleared, 15);
    EXPECT_EQ(fakes.flags[6896], 0);
    EXPECT_EQ(fakes.flags[6938], 0);
    EXPECT_EQ(fakes.flags[6897], 1);
}

TEST_F(Func, SubtitleAndMessageCommands) {
    // Subtitle number name_id / 2: messages 6 and 7 for name_id 7.
    EXPECT_EQ(Call("InitSubtitleMessage 0 7 0 0"), G_NEXT);
    EXPECT_EQ(fakes.subtitle_inits, (std::vector<int>{3}));
    EXPECT_EQ(Call("SetMessageDarAddress 22 1"), G_NEXT);
    EXPECT_TRUE(Printed("message type 22 refused"));
    EXPECT_EQ(Call("SetMessageDarAddress 2 9"), G_NEXT);
    EXPECT_EQ(fakes.message_binds, (std::vector<int>{9}));
}

TEST_F(Func, WorldMapAndBattleRequests) {
    fakes.place = 12;
    EXPECT_EQ(Call("SetWorldMapChange 0 3"), G_NEXT);
    EXPECT_EQ(gEventGetWorldMapPlace(), 12);
    EXPECT_EQ(gEventGetWorldMapStartType(), 3);
    EXPECT_EQ(Call("IsWorldMapChange"), G_FAIL);
    EXPECT_EQ(Call("SetSimulationChange 250"), G_NEXT);
    EXPECT_EQ(Call("IsSimulationChange"), G_FAIL);
    EXPECT_EQ(Call("MapSceneSetEventGroupFlag 100 1"), G_NEXT);
    EXPECT_TRUE(Printed("map group 100 refused"));
    // Group 0 leaves special hit polygons ignored whichever way it is switched.
    for (const char* text : {"MapSceneSetEventGroupFlag 0 0", "MapSceneSetEventGroupFlag 0 1"}) {
        gMapHitSetIgnoreSpecialHitFlag(0);
        EXPECT_EQ(Call(text), G_NEXT);
        EXPECT_NE(gMapHitGetIgnoreSpecialHitFlag(), 0u) << text;
    }
}

}  // namespace
