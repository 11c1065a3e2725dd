// Name slots: defaults, the army name composed from the hero's, Latin-1
// letters of typed names, and slots cut to their 20 codes.
#include "talk_fixture.h"

#include "src/game/g_fontcode.h"
#include "src/game/g_subtitle.h"

namespace {

class Names : public TalkTest {
protected:
    void SetUp() override {
        TalkTest::SetUp();
        gMessageNameInit();
    }
    // Reads up to the end code, or MSG_NAME_LEN codes if there is none, so a slot without a
    // terminator cannot run into the next one.
    static std::vector<u16> Slot(int n) {
        std::vector<u16> v;
        for (int i = 0; i < MSG_NAME_LEN && msg_value[n][i] != FONTCODE_END; i++) v.push_back(msg_value[n][i]);
        return v;
    }
    // The buffer is filled with end codes first, so the reading loop stops right after the
    // converted text. The text must convert to fewer than 256 codes.
    static std::vector<u16> Conv(const char* s) {
        u16 out[256];
        for (u16& c : out) c = FONTCODE_END;
        GFontcodeGetStr(reinterpret_cast<const u_char*>(s), out, 0);
        std::vector<u16> v;
        for (int i = 0; out[i] != FONTCODE_END; i++) v.push_back(out[i]);
        return v;
    }
};

TEST_F(Names, DefaultsAndTheArmyName) {
    EXPECT_TRUE(Slot(MSG_VALUE_SHU).empty()) << "unwritten slots are empty";
    // The army name is built from the hero's slot, which is still empty here, so the default comes
    // out. Once the slot holds "Lan", the same call gives "Lan Army".
    gMessageSetNamePlayerForces(nullptr, 0);
    EXPECT_EQ(Slot(MSG_VALUE_GUN), Conv("Hero's Army")) << "no hero's name yet";
    gMessageSetNamePlayer(nullptr, 0);
    EXPECT_EQ(Slot(MSG_VALUE_SHU), Conv("Hero"));
    gMessageSetNameBaseShip(nullptr, 0);
    EXPECT_EQ(Slot(MSG_VALUE_FUNE), Conv("The ship of RUDA"));
    gMessageSetNamePlayer("Lan", 0);
    gMessageSetNamePlayerForces(nullptr, 0);
    EXPECT_EQ(Slot(MSG_VALUE_GUN), Conv("Lan Army"));
    // An empty string is taken as a name and empties the slot, whereas nullptr asks for the
    // default.
    gMessageSetNamePlayer("", 0);
    EXPECT_TRUE(Slot(MSG_VALUE_SHU).empty());
}

TEST_F(Names, SlotsAreCutToNineteenCodes) {
    gMessageSetNamePlayer("ABCDEFGHIJKLMNOP", 0);   // 16 letters
    EXPECT_EQ(Slot(MSG_VALUE_SHU).size(), 16u);
    gMessageSetNamePlayerForces(nullptr, 0);
    const std::vector<u16> army = Slot(MSG_VALUE_GUN);
    // 16 letters and the 5 codes of " Army" make 21, cut to 19 so that the end code fits in the
    // last place. What is left is the letters, the space and "Ar".
    ASSERT_EQ(army.size(), 19u) << "hero and \" Army\" cut to the slot";
    EXPECT_EQ(msg_value[MSG_VALUE_GUN][19], FONTCODE_END);
    EXPECT_EQ(std::vector<u16>(army.begin(), army.begin() + 17), Conv("ABCDEFGHIJKLMNOP "));
    gMessageSetNameBaseShip("ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0);
    EXPECT_EQ(Slot(MSG_VALUE_FUNE).size(), 19u);
    EXPECT_EQ(msg_value[MSG_VALUE_FUNE][19], FONTCODE_END);
}

TEST_F(Names, LatinOneLettersBecomeOneCode) {
    // The hex escape ends at n, which is no hex digit, so the name is three characters.
    gMessageSetNamePlayer("R\xE9n", 0);
    const std::vector<u16> v = Slot(MSG_VALUE_SHU);
    ASSERT_EQ(v.size(), 3u);
    EXPECT_EQ(v[1], 0xEF49);
}

TEST_F(Names, CharacterNamesUpToTheirPageBreak) {
    std::vector<mk::MsgCodes> names = {mk::MsgMessage({Text("Bob"), Text("X")}),
                                      mk::MsgMessage({Text("ABCDEFGHIJKLMNOPQRSTUVWXYZ")})};
    BindMessages(4, 100, {names});
    // Character 5 uses message 0, whose second page "X" must not reach the slot; character 6 uses
    // message 1, which is longer than a slot.
    talk.name_ids = {{5, 0}, {6, 1}};
    gMessageSetNamePartyMember(3, 5);
    EXPECT_EQ(Slot(3).size(), 3u) << "the name's first page";
    gMessageSetNameChara(6);
    EXPECT_EQ(Slot(MSG_VALUE_FREENAME).size(), 19u);
    EXPECT_EQ(msg_value[MSG_VALUE_FREENAME][19], FONTCODE_END);
    gMessageSetNamePartyMember(7, 5);
    gMessageSetNamePartyMember(-1, 5);
    gMessageSetNamePartyMember(4, 0);
    // Character 9 is not in name_ids, so the wrapped lookup answers -1 and slot 4 must stay as it
    // was.
    gMessageSetNamePartyMember(4, 9);
    EXPECT_TRUE(Slot(4).empty()) << "slot 7 and above, character 0 and nameless ones change nothing";
}

}  // namespace
