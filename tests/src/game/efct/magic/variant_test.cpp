// The magic control's variants: registration, and their own instructions.
#include <string>

#include "src/game/efct/efct_mc_variant.h"
#include "tests/src/game/efct/magic/magic_fixture.h"

namespace mctest {
namespace {

// Each test builds a magic control node of one type id around a short script, starts it and steps
// it with EfctBasicUpdate. It then reads currentInstNo, the index of the instruction the script
// stands at, to see how far a frame carried it. A test destroys its own instance at the end.
class VariantTest : public McTest {
protected:
    // An instance of type id running script words from the start.
    EfctHeader* Running(int id, std::vector<u32> script) {
        mk::EfctMagicControlDesc d;
        EfctHeader* h = EfctBasicCreate(McNode(id, "v", d, {}, {std::move(script)}));
        EfctBasicStartInst(h);
        return h;
    }
    // An instruction without operands is one word: the id in the upper half and zero below, so
    // 0x8000 becomes 0x80000000.
    static std::vector<u32> Inst(u32 id) { return {id << 16}; }
};

TEST_F(VariantTest, TheFamilyIsRegistered) {
    struct Case {
        int id;
        const char* prefix;
        int insts;
    } cases[] = {{8, "mctrl", 88}, {48, "dmg", 88},    {49, "rcv", 88},  {11, "encntm", 97},
                 {14, "evefct", 88}, {15, "mpefct", 88}, {37, "spa0", 92}, {47, "mnstr", 0}};
    for (const Case& c : cases) {
        const EfctBasicFunc* f = EfctControlWorkGetFuncTable(c.id);
        // An assert, since the lines below read through f.
        ASSERT_NE(f, nullptr) << c.id;
        EXPECT_STREQ(EfctControlWorkGetFilePrefix(c.id), c.prefix);
        EXPECT_EQ(f->funcTableNums, c.insts) << c.id;
        // A type with no instructions of its own, as 47 here, must have a null table and not an
        // empty one.
        EXPECT_EQ(f->funcTable != nullptr, c.insts > 0) << c.id;
        EXPECT_EQ(f->initDataUnserializeFunc, EfctMagicControlUnserialize) << c.id;
    }
    EXPECT_EQ(EfctControlWorkGetFuncTable(47)->stopFunc, nullptr);
}

TEST_F(VariantTest, SpecialAttackRunMovesOnOneInstructionAFrame) {
    EfctHeader* h = Running(37, script({Inst(EFCT_SPATTACK_KNGA_RUN), Inst(EFCT_SPATTACK_KNGA_RETURN), {0}}));
    EXPECT_EQ(h->core.id, 37);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 1);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 2);
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(VariantTest, MonsterPartsPassOverTypeInstructions) {
    // Type 47 has a table of zero entries, yet both instructions are passed in one frame, so the
    // script reaches index 2 at once.
    EfctHeader* h = Running(47, script({Inst(0x8000), Inst(0xC001), WaitScript(100.0f)}));
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 2) << "at the wait in the first frame";
    EfctBasicDestroy(h, 1, 0);
}

TEST_F(VariantTest, EnchantWaitsOnItsFlags) {
    EfctHeader* h = Running(11, script({Inst(EFCT_MENCHANT_WAIT_START_ENCHANT), Inst(EFCT_MENCHANT_START_MATTACK_AFTER_WAIT),
                                       Inst(EFCT_MENCHANT_END_EMBLEM), Inst(EFCT_MENCHANT_WAIT_START_MAGIC),
                                       Inst(EFCT_MENCHANT_START_ENCHANT_OK), WaitScript(100.0f)}));
    EfctMagicControl* mc = Mc(h);
    EfctBasicUpdate(h, DT);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 0) << "until the chant allows it";
    // The test raises the flag itself, standing in for the chant.
    mc->commonFlg |= EFCT_MENCHANT_FLG_ENCHANT_OK;
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 1);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 1) << "one frame's wait";
    EXPECT_TRUE(h->core.flg & EFCT_FLG_WAIT);
    EfctBasicUpdate(h, DT);
    // Instruction 2 takes no frame of its own, so the script goes from 1 to 3, which waits for the
    // magic flag.
    EXPECT_EQ(h->core.currentInstNo, 3) << "then on in the same frame through the emblem's end";
    EXPECT_TRUE(mc->commonFlg & EFCT_MENCHANT_FLG_EMBLEM_END);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 3);
    // With this flag up, 3 is left and 4 passes without a wait, which leaves the script at 5, the
    // long wait.
    mc->commonFlg |= EFCT_MENCHANT_FLG_MAGIC_OK;
    EfctBasicUpdate(h, DT);
    EfctBasicUpdate(h, DT);
    EXPECT_EQ(h->core.currentInstNo, 5) << "allowing the enchant goes straight on";
    EfctBasicDestroy(h, 1, 0);
}

}  // namespace
}  // namespace mctest
