// Step counters, vertical-blank callbacks, updaters, update queue,
// post-ordering-table functions, system flags, reset functions, memory slots
// and the utilities of the boot module.
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_kernel.h"
#include "platform/gs/gs_sync.h"
#include "src/sys/s_main.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_pad.h"
#include "src/sys/s_post_ot_func.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "src/sys/s_update_queue.h"
#include "src/sys/s_updater.h"
#include "src/sys/s_vsync.h"
#include "zu/sys/zu_memory.h"

namespace {

// The log outlives a single test, so each test that compares it clears it first; otherwise entries
// from an earlier test would show up in the comparison.
std::vector<std::string> calls;
// The data pointer must be a terminated string. Its text is copied into the log at the time of the
// call, so the log shows both which callback ran and in what order.
int note(void* data) {
    calls.emplace_back(static_cast<const char*>(data));
    return 0;
}
void note_cb(void* data) { note(data); }

}  // namespace

// Values and timers are kept per level. Setting 6 on the middle level zeroes its timer and also
// wipes the 7 and the two ticks left on the level below, which then reads 0 and 0.
TEST(Step, SettingAValueRestartsDeeperLevels) {
    StepInit();
    StepLowerLevel();
    StepLowerLevel();
    StepSetValue(5);
    StepLowerLevel();
    StepSetValue(7);
    StepDo();
    StepDo();
    StepUpperLevel();
    StepSetValue(6);
    EXPECT_EQ(StepTimer(), 0);
    StepLowerLevel();
    EXPECT_EQ(StepValue(), 0);
    EXPECT_EQ(StepTimer(), 0);
    StepDo();
    EXPECT_EQ(StepTimer(), 1);
    StepUpperLevel();
    // The one StepDo was issued a level deeper, yet this level's timer also reads 1: a tick counts
    // on the current level and on the one above it.
    EXPECT_EQ(StepTimer(), 1);
    EXPECT_EQ(StepValue(), 6);
    StepNextValue();
    EXPECT_EQ(StepValue(), 7);
    StepSetValue(0);
    // Values are signed and are not held at zero, so stepping back from 0 gives -1.
    StepPrevValue();
    EXPECT_EQ(StepValue(), -1);
}

// StepInit leaves the counters at the top, so a single step up is already outside. Each
// EXPECT_EXIT statement runs in a child process, which means the parent still stands at the top
// when the downward check starts.
TEST(StepDeathTest, LevelsOutsideTheCountersHalt) {
    StepInit();
    EXPECT_EXIT(StepUpperLevel(), testing::ExitedWithCode(3), "StepUpperLevel");
    EXPECT_EXIT(
        {
            for (int i = 0; i < 16; i++) StepLowerLevel();
        },
        testing::ExitedWithCode(3), "StepLowerLevel");
}

TEST(VSyncCallback, RunAtEachBlankInOrderAndDetachKeepsOrder) {
    PadQuit();  // the pad library keeps kernel objects across soft resets
    EeKernelShutdown();
    EeKernelInit();
    VSyncCallbackInit();
    calls.clear();
    char a[] = "a", b[] = "b", c[] = "c";
    EXPECT_EQ(VSyncCallbackAttach(note_cb, a), 0);
    EXPECT_EQ(VSyncCallbackAttach(note_cb, b), 0);
    EXPECT_EQ(VSyncCallbackAttach(note_cb, c), 0);
    // Three entries are attached above and five more here, which fills the table of eight: a, b
    // and six times c.
    for (int i = 3; i < 8; i++) EXPECT_EQ(VSyncCallbackAttach(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackAttach(note_cb, a), 1) << "a ninth entry is refused";
    // Each call removes one matching pair of function and data, not all of them. Five calls take
    // five of the six c entries and leave a, b, c.
    EXPECT_EQ(VSyncCallbackDetachWithData(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackDetachWithData(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackDetachWithData(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackDetachWithData(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackDetachWithData(note_cb, c), 0);
    EXPECT_EQ(VSyncCallbackDetach(note_cb), 0);  // removes "a", the first entry
    // The count is compared with its value before the blank, so the test does not depend on where
    // the counter started.
    u_int count = VSyncGetCount();
    sceGsSyncV(0);
    EXPECT_EQ(VSyncGetCount(), count + 1);
    EXPECT_EQ(calls, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(VSyncCallbackDetach(note_cb), 0);
    EXPECT_EQ(VSyncCallbackDetach(note_cb), 0);
    EXPECT_EQ(VSyncCallbackDetach(note_cb), 1) << "nothing left to detach";
    VSyncCallbackQuit();
    sceGsSyncV(0);
    // The counter stands still as well, because it is the attached dispatcher that advances it,
    // not sceGsSyncV.
    EXPECT_EQ(VSyncGetCount(), count + 1) << "no dispatcher after quit";
}

// Orders 0 to 5 exist. Registration here runs 2, 0, 2, 5, but execution goes by ascending order,
// and entries of the same order keep the sequence in which they were registered.
TEST(Updater, OrdersRunInRangeAndResetEmptiesThem) {
    UpdaterInit();
    calls.clear();
    char o0[] = "0", o2[] = "2", o2b[] = "2b", o5[] = "5";
    EXPECT_EQ(UpdaterRegister(2, note, o2), 0);
    EXPECT_EQ(UpdaterRegister(0, note, o0), 0);
    EXPECT_EQ(UpdaterRegister(2, note, o2b), 0);
    EXPECT_EQ(UpdaterRegister(5, note, o5), 0);
    EXPECT_EQ(UpdaterRegister(6, note, o5), 1) << "order outside the table";
    // The upper bound is exclusive: 2 to 2 is an empty range, while 0 to 6 reaches order 5.
    UpdaterExec(2, 2);
    EXPECT_TRUE(calls.empty());
    UpdaterExec(0, 6);
    EXPECT_EQ(calls, (std::vector<std::string>{"0", "2", "2b", "5"}));
    UpdaterReset();
    calls.clear();
    UpdaterExec(0, 6);
    EXPECT_TRUE(calls.empty());
    for (int i = 0; i < 32; i++) EXPECT_EQ(UpdaterRegister(4, note, o0), 0);
    EXPECT_EQ(UpdaterRegister(4, note, o0), 1) << "the 33rd registration of a frame is refused";
    UpdaterQuit();
}

TEST(UpdateQueue, HoldsSixtyFourEntriesAndEmptiesWhenRun) {
    UpdateQueueInit();
    calls.clear();
    char x[] = "x";
    for (int i = 0; i < 64; i++) EXPECT_EQ(UpdateQueueRegister(note, x), 0);
    EXPECT_EQ(UpdateQueueRegister(note, x), 1);
    UpdateQueueExec();
    EXPECT_EQ(calls.size(), 64u);
    // The first run emptied the queue, so the second adds nothing and the log stays at 64.
    UpdateQueueExec();
    EXPECT_EQ(calls.size(), 64u);
}

// Slots 0 to 13 are valid and hold one function each. A second registration returns 1 and leaves
// the first in place, so the run logs "first" and not "second".
TEST(PostOtFunc, SlotsAreOneShotAndKeepTheFirstRegistration) {
    PostOtFuncInit();
    calls.clear();
    char first[] = "first", second[] = "second", last[] = "last";
    EXPECT_EQ(PostOtFuncRegister(3, note, first), 0);
    EXPECT_EQ(PostOtFuncRegister(3, note, second), 1);
    EXPECT_EQ(PostOtFuncRegister(13, note, last), 0);
    EXPECT_EQ(PostOtFuncRegister(14, note, last), 1);
    EXPECT_EQ(PostOtFuncRegister(-1, note, last), 1);
    PostOtFuncExec();
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "last"}));
    EXPECT_EQ(PostOtFuncRegister(3, note, second), 0) << "the slot freed itself";
    PostOtFuncTini();
}

// The causes form a bit mask that starts at 1, which is cause 0. Adding cause 1 gives 3, and
// dropping cause 0 leaves 2, the value ResetDisabled returns; reset is enabled when the mask is 0.
TEST(Misc, CausesAndFlags) {
    MiscInit();
    EXPECT_EQ(ResetDisabled(), 1);
    EXPECT_EQ(NoWaitDisabledBy(0), 1);
    SetResetDisableBy(1, 1);
    SetResetDisableBy(0, 0);
    EXPECT_EQ(ResetEnabled(), 0) << "cause 1 remains";
    EXPECT_EQ(ResetDisabled(), 2);
    FlipResetDisabledBy(1);
    EXPECT_EQ(ResetEnabled(), 1);
    SetResetDisableBy(8, 1);
    EXPECT_EQ(ResetEnabled(), 1) << "a cause outside 0..7 is ignored";
    SoftResetSetFlag(1);
    EXPECT_EQ(SoftResetFlag(), 1);
    FlipMessageDisabled();
    EXPECT_EQ(MessageDisabled(), 1);
    MiscTini();
    EXPECT_EQ(SoftResetFlag(), 0);
    EXPECT_EQ(ResetDisabled(), 0);
}

namespace {
std::string order;
void fa() { order += "A"; }
void fb() { order += "B"; }
void fc() { order += "C"; }
// The table needs 33 different functions, one more than the limit. Attaching the same pointer
// again does not raise the count, so a repeated function could not fill the list.
void (*const many[])() = {
    [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
    [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
    [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {}, [] {},
};
}  // namespace

TEST(ResetFunc, RunNewestFirstOnce) {
    ResetFuncInit();
    // A null pointer is refused with 0, whereas a function already in the list returns 1 without
    // being added twice.
    EXPECT_EQ(ResetFuncAttach(nullptr), 0);
    EXPECT_EQ(ResetFuncAttach(fa), 1);
    EXPECT_EQ(ResetFuncAttach(fa), 1);
    EXPECT_EQ(ResetFuncNAttached(), 1);
    ResetFuncAttach(fb);
    ResetFuncAttach(fc);
    EXPECT_EQ(ResetFuncIsAttached(fb), 1);
    order.clear();
    ResetFuncTini();
    EXPECT_EQ(order, "CBA");
    EXPECT_EQ(ResetFuncNAttached(), 0);
    EXPECT_EQ(ResetFuncIsCalling(), 0);
    // The list can be used again straight after ResetFuncTini, with no new ResetFuncInit.
    ResetFuncAttach(fa);
    ResetFuncAttach(fb);
    EXPECT_EQ(ResetFuncDetach(fa), 1);
    EXPECT_EQ(ResetFuncDetach(fa), 0);
    EXPECT_EQ(ResetFuncIsAttached(fb), 1);
    EXPECT_EQ(ResetFuncNAttached(), 1);
}

TEST(ResetFuncDeathTest, The33rdFunctionHalts) {
    ResetFuncInit();
    for (int i = 0; i < 32; i++) ResetFuncAttach(many[i]);
    EXPECT_EQ(ResetFuncNAttached(), 32);
    EXPECT_EXIT(ResetFuncAttach(many[32]), testing::ExitedWithCode(3), "ResetFuncAttach");
}

TEST(Memory, SlotsAreSingleOwner) {
    MemoryInit();
    // The baseline is taken before any slot is filled, so the last check can tell that MemoryTini
    // gave back the blocks of the slots still occupied.
    int blocks = zuMemBlockCount();
    void* p = MemoryAllocClear(MEMORY_SCORE, 300);
    EXPECT_EQ(MemoryAddress(MEMORY_SCORE), p);
    EXPECT_EQ(static_cast<u_char*>(p)[299], 0);
    MemoryAlloc(MEMORY_TESTDEBUG, 10);
    EXPECT_EQ(MemoryNAllocated(), 2);
    MemoryFree(MEMORY_CAMERA);  // empty: nothing happens
    MemoryFree(MEMORY_MAX);     // outside: refused
    EXPECT_EQ(MemoryAddress(MEMORY_MAX), nullptr);
    EXPECT_EQ(MemoryAllocatedSize(), 0);
    EXPECT_EQ(MemoryHeapMaxSize(), 25331348);
    MemoryTini();
    EXPECT_EQ(MemoryNAllocated(), 0);
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

TEST(MemoryDeathTest, OccupiedOrMissingSlotHalts) {
    MemoryInit();
    // Both failing calls run in child processes, so the parent still owns just this one block when
    // MemoryTini releases it.
    MemoryAlloc(MEMORY_OBJECT2D, 16);
    EXPECT_EXIT(MemoryAlloc(MEMORY_OBJECT2D, 16), testing::ExitedWithCode(3), "already allocated");
    EXPECT_EXIT(MemoryAlloc(17, 16), testing::ExitedWithCode(3), "slot 17");
    MemoryTini();
}

TEST(Utility, HostAddressFromTheFirstArgument) {
    struct Case {
        const char* arg;
        int result;
        std::string address;
    } cases[] = {
        {"atfile:10.1.2.3,dir/file", 1, "10.1.2.3"},
        {"atfile:host", 1, "host"},
        {"atfile:", 1, ""},
        {"cdrom0:\\MAIN.ELF;1", 0, ""},
        {nullptr, 0, ""},
    };
    char buffer[64];
    for (const Case& c : cases) {
        // The fill contains no terminator, so comparing the buffer as a string also proves that
        // one is written, even when the result is 0.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(get_host_ip_address(buffer, c.arg), c.result) << (c.arg ? c.arg : "null");
        EXPECT_EQ(std::string(buffer), c.address);
    }
    // The call passes no buffer size, so the caller has to supply 64 bytes: the 70 characters are
    // cut to 63 plus the terminator.
    std::string long_arg = "atfile:" + std::string(70, 'a');
    get_host_ip_address(buffer, long_arg.c_str());
    EXPECT_EQ(std::string(buffer), std::string(63, 'a'));
}

TEST(Utility, ArgumentsBeyondTheCountAreNull) {
    char a0[] = "atfile:1.2.3.4", a1[] = "shot";
    char* argv[] = {a0, a1, nullptr};
    StoreArguments(2, argv);
    EXPECT_EQ(GetArgumentNum(), 2);
    EXPECT_STREQ(GetArgument(1), "shot");
    EXPECT_EQ(GetArgument(2), nullptr);
    EXPECT_EQ(GetArgument(31), nullptr);
    EXPECT_EQ(GetArgument(32), nullptr);
    StoreArguments(0, nullptr);   // the strings above live on this stack frame
}

TEST(Utility, RandomSequenceAndBounds) {
    InitRand(1);
    EXPECT_EQ(Rand(100), 54);
    EXPECT_EQ(Rand(100), 60);
    EXPECT_EQ(Rand(100), 1);
    // The next state is 0xFFFFFFC0, whose float rounds to 2^32: f is 1.0.
    InitRand(0x3e3fa326);
    // With f at 1.0 the product is 7, one past the range 0 to 6, so the result is held at the last
    // valid value.
    EXPECT_EQ(Rand(7), 6);
    InitRand(0x3e3fa326);
    EXPECT_EQ(Rand(INT_MAX), INT_MAX - 1) << "2^31 as a float, not converted";
    InitRand(0x3e3fa326);
    // Unlike Rand, RandF can return its upper bound itself.
    EXPECT_EQ(RandF(2.5f), 2.5f);
    InitRand(5);
    for (int i = 0; i < 1000; i++) EXPECT_EQ(Rand(1), 0);
    InitRand(1);
    // Seed 1 yields 54, 60, 1 for a range of 100. Rand(0) uses up the first number, so the next
    // call gives 60.
    EXPECT_EQ(Rand(0), 0) << "an empty range gives 0";
    EXPECT_EQ(Rand(100), 60) << "and still steps the generator";
}

// Exponent rounds the base-2 logarithm up: 128 gives 7 and 129 gives 8. Power is 2 to that
// exponent, so for 0x80000001 it would be 2^32, which does not fit in 32 bits and comes out as 0.
TEST(Utility, ExponentAndPower) {
    struct Case {
        u_int x;
        int exponent;
        u_int power;
    } cases[] = {
        {0, 0, 1}, {1, 0, 1}, {2, 1, 2}, {3, 2, 4}, {128, 7, 128}, {129, 8, 256},
        {0x80000000u, 31, 0x80000000u}, {0x80000001u, 32, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Exponent(c.x), c.exponent) << c.x;
        EXPECT_EQ(Power(c.x), c.power) << c.x;
    }
}

namespace {
int ctor_calls;
void count_ctor() { ctor_calls++; }
}  // namespace

TEST(Utility, StaticListCallsOnlyCodeWords) {
    // The all-ones word in front and the zero at the end lie outside the text range and are
    // skipped. The function listed twice is called twice, hence the result 2.
    uintptr_t list[] = {~uintptr_t{0}, reinterpret_cast<uintptr_t>(&count_ctor),
                        reinterpret_cast<uintptr_t>(&count_ctor), 0};
    ctor_calls = 0;
    EXPECT_EQ(CallGlobalCDtors(list, list + 4, EeImageBegin(), EeTextEnd()), 2);
    EXPECT_EQ(ctor_calls, 2);
}
