// The script interpreter: fetch and dispatch, the return codes within a
// pass, operands read again by waiting commands, jumps, and the refusal of
// unknown commands and of reads and jumps outside a script's data.
#include "event_fixture.h"

namespace {

// Runs one script in object 0, a step at a time, and reports where its current command stands.
class Interp : public EventTest {
protected:
    GFuncObject* obj = nullptr;
    const u8* top = nullptr;
    // Set by Start and used up by the next Step, which is where the script is really handed to the
    // object.
    bool pending = false;

    // The script starts in the next step, after that step's pre-step, as an
    // event slot starts it.
    void Start(const std::string& text) {
        // Each registration adds one block, so the entry number differs for every script of a
        // test: 500 for the first, 501 for the next.
        top = Script(500 + static_cast<u_int>(blocks.size()), text);
        ASSERT_NE(top, nullptr);
        obj = gFuncObjectGetPointer(0);
        pending = true;
    }
    void Step() {
        gFuncObjectExecPre(obj);
        // Set between the pre-step and the run, so a new script has timer 0 in its first step. Set
        // before the pre-step, it would already have been counted once.
        if (pending) gFuncObjectSetScript(obj, top, top + DarDataSizeAt(top));
        pending = false;
        gFuncObjectExec(obj);
    }
    // The code pointer is null once the object is free; -1 keeps that apart from offset 0, the
    // first command.
    long CodeOffset() const { return obj->code ? obj->code - top : -1; }
};

struct Case {
    const char* name;
    const char* text;
    int steps;
    bool busy;          // after the last step
    long code;          // offset of the current command, -1 once free
    int timer;
    int x_data;
    const char* printed;   // part of a refusal, or ""
};

// Offsets count from the script's first byte. A command word takes 2 bytes and a jump's address 4,
// so 10 filler bytes put the Break of the relative jump at 16. In the label row the skipped 2-byte
// command puts it at 8.
const Case cases[] = {
    {"failing condition ends the script", "IsEvent\nDie", 1, false, -1, 0, 0, ""},
    {"two NEXTs run in one pass", "Dummy\nDummy\nBreak", 1, true, 4, 0, 0, ""},
    {"break waits in the step it is reached", "Break\nDie", 1, true, 0, 0, 0, ""},
    {"break goes on at the next step", "Break\nBreak\nDie", 2, true, 2, 0, 0, ""},
    {"extra datum of the command word", "Break@1", 1, true, 0, 0, 1, ""},
    {"relative jump", "ADJump 16\n.u32 0\n.u32 0\n.u16 0\nBreak", 1, true, 16, 0, 0, ""},
    {"jump to a label", "ADJump here\ncmd 300\nhere:\nBreak", 1, true, 8, 0, 0, ""},
    {"die ends the script", "Dummy\nDie\nBreak", 1, false, -1, 0, 0, ""},
    {"unknown command fails", "Dummy\ncmd 147", 1, false, -1, 0, 0, "command 147 unknown"},
    {"jump outside the entry refused", "ADJump 1000", 1, false, -1, 0, 0, "address 0x3e8 outside"},
    {"absolute jump outside refused", "ADJump 0x00400000", 1, false, -1, 0, 0, "address 0x400000 outside"},
    {"operand past the end refused", "Dummy\ncmd 4", 1, false, -1, 0, 0, "operand"},
    {"running off the end refused", "Dummy", 1, false, -1, 0, 0, "command"},
    {"a command goes on past its operands", "JoinIn 3\nBreak", 1, true, 6, 0, 0, ""},
    {"a loop without a wait ends the pass", "loop:\nDummy\nADJump loop", 1, true, 0, 0, 0, "without a wait"},
};

TEST_F(Interp, ScriptTable) {
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The framework has already run SetUp once, so tearing down first keeps the pairs matched.
        // Every row then starts with a new heap, no archives and an empty console log.
        TearDown();
        SetUp();
        Start(c.text);
        for (int i = 0; i < c.steps; i++) Step();
        EXPECT_EQ(gFuncObjectIsBusy(obj), c.busy ? 1 : 0);
        EXPECT_EQ(CodeOffset(), c.code);
        EXPECT_EQ(obj->timer, c.timer);
        EXPECT_EQ(obj->x_data, c.x_data);
        EXPECT_EQ(obj->is_done, 1);
        if (*c.printed) {
            EXPECT_TRUE(Printed(c.printed)) << c.printed;
        } else {
            // A row without an expected text must leave the log empty, so an unexpected refusal
            // fails it. The message is only evaluated on failure, when front() has a line to
            // return.
            EXPECT_TRUE(EePrintfLog().empty()) << EePrintfLog().front();
        }
    }
}

TEST_F(Interp, WaitReadsItsOperandOnEveryAttempt) {
    // The wait's operand is read afresh on each attempt: changing it in
    // place while it waits shortens the wait.
    Start("Dummy\nWait 3\nBreak");
    std::vector<int> timers;
    for (int i = 0; i < 3; i++) {
        Step();
        EXPECT_EQ(CodeOffset(), 2);
        timers.push_back(obj->timer);
    }
    Step();
    // The Wait starts at 2 and takes 4 bytes, its word and a 16-bit operand, so the Break is at 6.
    EXPECT_EQ(CodeOffset(), 6) << "the wait ended at timer 3";
    EXPECT_EQ(timers, (std::vector<int>{0, 1, 2}));

    Start("Wait 9\nBreak");
    Step();
    Step();
    // This is the low byte of the operand, turning 9 into 2. The first two steps waited at timers
    // 0 and 1; the third has timer 2, which now suffices.
    const_cast<u8*>(top)[2] = 2;
    Step();
    EXPECT_EQ(CodeOffset(), 4);
}

TEST_F(Interp, AbsoluteAddressInsideTheScriptIsAccepted) {
    Start("ADJump 0\n.u32 0\nBreak");
    // The Break lies past the 6-byte jump and the 4 filler bytes, hence 10.
    const u32 target = EeAddr(top) + 10;
    ASSERT_NE(target & 0x0FF00000u, 0u) << "engine heap addresses carry the absolute bits";
    // The address is known only once the archive is in memory, so the assembled 0 is overwritten
    // here, before the step reads it.
    std::memcpy(const_cast<u8*>(top) + 2, &target, 4);
    Step();
    EXPECT_TRUE(gFuncObjectIsBusy(obj));
    EXPECT_EQ(CodeOffset(), 10);
}

TEST_F(Interp, ObjectNumbersAndNullScripts) {
    EXPECT_EQ(gFuncObjectGetPointer(10), nullptr);
    EXPECT_EQ(gFuncObjectGetPointer(-1), nullptr);
    gFuncObjectInitWork(12);   // nothing outside the pool is touched
    gFuncObjectSetScript(nullptr, nullptr, nullptr);
    obj = gFuncObjectGetPointer(0);
    // No Start came before, so Step sets no script and nothing resets the timer: three steps leave
    // it at 3.
    for (int i = 0; i < 3; i++) Step();
    EXPECT_TRUE(gFuncObjectIsBusy(obj)) << "a null script keeps its object busy and idle";
    EXPECT_EQ(obj->timer, 3);
}

TEST_F(Interp, ControlFunctions) {
    enum { WAIT, NEXT, FAIL };
    struct Case {
        const char* text;
        void (*setup)();
        int result;
    } cases[] = {
        {"CompareFlag 5 3 2", [] { fakes.flags[5] = 3; }, FAIL},
        {"CompareFlag 5 3 9", [] { fakes.flags[5] = 3; }, FAIL},
        {"CompareFlag 5 3 1", [] { fakes.flags[5] = 3; }, NEXT},
        {"CompareFlag 5 4 4", [] { fakes.flags[5] = 3; }, NEXT},
        {"CheckFlag 5", [] {}, FAIL},
        {"SetFlagValue 6 0x1FF\nCheckFlag 6", [] {}, NEXT},
        {"SetEventStatus 1\nIsEvent", [] {}, NEXT},
        {"CompareEventStatus 0", [] {}, NEXT},
        {"CompareMessageSelectResult 0 2 0", [] { gEventSetMessageSelectResult(2); }, NEXT},
        {"CompareMessageSelectResult 0 2 1", [] { gEventSetMessageSelectResult(2); }, FAIL},
        {"CompareMessageSelectResult 0 2 2", [] { gEventSetMessageSelectResult(2); }, FAIL},
        {"CheckEventDarAddress 12", [] {}, FAIL},
        {"SetEventDarAddress 12 500", [] {}, FAIL},
        {"SetEventDarAddress 3 500\nCheckEventDarAddress 3", [] {}, NEXT},
        {"IsNotEvent", [] {}, NEXT},
        {"IsNotEvent", [] { gEventSetEventStatus(2); }, FAIL},
        {"EventDialogExec", [] { gEventDialogDungeonEscape(); }, WAIT},
        {"EventDialogExec", [] {}, NEXT},
        {"WaitSec 0", [] {}, NEXT},
        {"PadDicided", [] { fakes.decide = 1; }, NEXT},
        {"PadCanceled", [] { fakes.decide = 1; }, FAIL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        TearDown();
        SetUp();
        c.setup();
        // The added Break holds the object after a command that goes on. Without it the script
        // would run off its end, be refused, and look like a failure.
        Start(std::string(c.text) + "\nBreak");
        Step();
        // The outcome is read from the object: free means the command failed, still at offset 0
        // means it waits, and anything further means it went on.
        const int got = !gFuncObjectIsBusy(obj) ? FAIL : CodeOffset() == 0 ? WAIT : NEXT;
        EXPECT_EQ(got, c.result);
    }
}

TEST_F(Interp, SetEventScriptClearsItsObjectEvenWhenNothingIsBound) {
    const u8* other = Script(400, "Wait 100");
    // Object 3 is made busy first, so that the clearing can be seen.
    gFuncObjectSetScript(gFuncObjectGetPointer(3), other, other + DarDataSize(400));
    Start("SetEventScript 3 5\nBreak");
    Step();
    EXPECT_FALSE(gFuncObjectIsBusy(gFuncObjectGetPointer(3)));
    // The failed command also ends the script that issued it.
    EXPECT_FALSE(gFuncObjectIsBusy(obj));
    // Bound: the buffer's script runs in the object named.
    ASSERT_EQ(gEventSetDarAddress(5, 400), 0);
    Start("SetEventScript 3 5\nBreak");
    Step();
    EXPECT_EQ(gFuncObjectGetPointer(3)->top_addr, other);
    EXPECT_EQ(CodeOffset(), 6);
}

TEST_F(Interp, EveryEntryReadsExactlyItsOperands) {
    // A command of each entry with zeroed operands, followed by a break:
    // entries that go on must land on the break.
    for (int i = 0; i < GFUNC_INFO_N; i++) {
        if (i == 1 || i == 3 || i == 8 || i == 9 || i == 27 || i == 29) continue;   // jump, end or replace the script
        if (i == 24) continue;   // would read data file 0
        std::string ops;
        for (const char* k = gfunc_operand_list[i].operands; *k; k++) ops += " 0";
        SCOPED_TRACE(gfunc_operand_list[i].name);
        TearDown();
        SetUp();
        Start(std::string(gfunc_operand_list[i].name) + ops + "\nBreak");
        Step();
        // Entries that wait or fail with zero operands are passed over; only those that went on
        // have an offset to compare.
        if (gFuncObjectIsBusy(obj) && CodeOffset() != 0) {
            EXPECT_EQ(CodeOffset(), 2 + gEventFuncOperandSize(static_cast<u_int>(i)));
        }
    }
    EXPECT_EQ(gEventFuncOperandSize(76), 16) << "u32 and three floats";
}

}  // namespace

namespace {

TEST(EventAssembler, EncodesCommandsAndRefusesBadLines) {
    mk::Bytes b;
    std::string error;
    ASSERT_TRUE(mk::AssembleScript("top:\ngFuncWait@2 3  # comment\nSetEventStatus -1\nADJump top", b, error)) << error;
    // The word 0x0804 holds command 4 in its low 10 bits and the extra datum 2 above them, low
    // byte first. The -1 fills four bytes, and the jump's address is 0 because `top` marks the
    // first byte.
    EXPECT_EQ(b, (mk::Bytes{0x04, 0x08, 3, 0, 38, 0, 0xFF, 0xFF, 0xFF, 0xFF, 9, 0, 0, 0, 0, 0}));
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"Nothing 1", "line 1: unknown command 'Nothing'"},
        {"Dummy\nWait", "line 2: Wait takes 1 operand(s)"},
        {"ADJump nowhere", "line 1: unknown label 'nowhere'"},
        {"a:\na:", "line 2: label 'a' defined twice"},
        {"Wait@64 1", "bad extra datum"},
        {"Wait x", "bad number 'x'"},
    };
    // The extra datum has the 6 bits left over from the 10-bit command number, so 63 is the
    // largest and 64 is refused.
    for (const Case& c : cases) {
        EXPECT_FALSE(mk::AssembleScript(c.text, b, error)) << c.text;
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    EXPECT_FALSE(mk::BuildEventArchive("script 5\nDummy\n", 0, b, error));
    EXPECT_NE(error.find("script without end"), std::string::npos) << error;
}

}  // namespace
