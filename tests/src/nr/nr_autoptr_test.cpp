/*
 * Puts NR::AutoPtr through its ways of letting go of an object: scope end, assignment, Reset and
 * Release. The fakes add to one shared counter in their destructors, and the fixture zeroes it and
 * notes the heap's block count before each test. Owners sit in an inner scope, so that the count
 * can be compared once they are gone.
 */
#include "src/nr/nr_autoptr.h"

#include <gtest/gtest.h>

#include <list>
#include <vector>

#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_suspend.h"
#include "src/game/slg/mc/g_mc_file.h"
#include "src/game/slg/mc/g_mc_menu.h"
#include "src/game/slg/me/sme_effect.h"
#include "src/game/slg/me/sme_engine.h"
#include "src/game/slg/me/sme_exec_data.h"
#include "zu/sys/zu_memory.h"

namespace {

int destroyed;   // destructor calls of the fakes below

// Shaped like the card menu parts: destroyed through the virtual table, and
// owning a block of its own.
struct MenuPart {
    virtual ~MenuPart() { destroyed++; }
};
// One Dialog destroyed adds 2 to the counter, as its base destructor counts too. Were only
// ~MenuPart run, the count would be 1 and the text block would stay on the heap.
struct Dialog : MenuPart {
    Dialog() : text(zuMalloc(64)) {}
    ~Dialog() override {
        zuFree(text);
        destroyed++;
    }
    void* text;
};

// Shaped like the event engine's data: a plain destructor.
struct ExecData {
    ~ExecData() { destroyed++; }
    int words[4];
};

// A part held through its second base, which does not start the block.
struct Other {
    virtual ~Other() { destroyed++; }
    int x = 0;
};
// The Other part lies behind the MenuPart part, so an Other pointer is not the address the heap
// gave out; the release has to find the block's start from it.
struct Both : MenuPart, Other {};

class AutoPtrTest : public ::testing::Test {
protected:
    void SetUp() override {
        destroyed = 0;
        blocks_ = zuMemBlockCount();
    }
    void ExpectHeapRestored() { EXPECT_EQ(zuMemBlockCount(), blocks_); }

private:
    int blocks_ = 0;
};

TEST_F(AutoPtrTest, DestroysOnceThroughTheVirtualDestructorAndFrees) {
    {
        NR::AutoPtr<MenuPart> ap(NR::ZuMallocNew<Dialog>());
        EXPECT_TRUE(ap);
        EXPECT_EQ(destroyed, 0);
    }
    EXPECT_EQ(destroyed, 2);   // Dialog, then its base, once each
    ExpectHeapRestored();
}

TEST_F(AutoPtrTest, PlainDestructorAndPlainData) {
    {
        NR::AutoPtr<ExecData> ap(NR::ZuMallocNew<ExecData>());
        NR::AutoPtr<GMcFileType_> file(NR::ZuMallocNew<GMcFileType_>());
        file->data[57919] = 1;
    }
    EXPECT_EQ(destroyed, 1);
    ExpectHeapRestored();
}

TEST_F(AutoPtrTest, ResetAssignAndRelease) {
    NR::AutoPtr<ExecData> ap;
    EXPECT_FALSE(ap);
    ExecData* first = NR::ZuMallocNew<ExecData>();
    ap = first;
    ap.Reset(first);   // the same object again: nothing happens
    EXPECT_EQ(destroyed, 0);
    ap = NR::ZuMallocNew<ExecData>();
    EXPECT_EQ(destroyed, 1);
    // Release gives up ownership without destroying, so the Reset below finds nothing and the
    // counter stays at 1. From here the test must destroy and free the object itself.
    ExecData* kept = ap.Release();
    EXPECT_EQ(ap.Get(), nullptr);
    ap.Reset();
    EXPECT_EQ(destroyed, 1);
    std::destroy_at(kept);
    zuFree(kept);
    ExpectHeapRestored();
}

TEST_F(AutoPtrTest, HeldThroughASecondBaseReleasesTheWholeBlock) {
    { NR::AutoPtr<Other> ap(NR::ZuMallocNew<Both>()); }
    EXPECT_EQ(destroyed, 2);
    ExpectHeapRestored();
}

TEST_F(AutoPtrTest, SystemPartsReleaseTheirBlocks) {
    {
        NR::AutoPtr<GMc2::SuspenddataDisplayMenu> display(NR::ZuMallocNew<GMc2::SuspenddataDisplayMenu>(nullptr));
        NR::AutoPtr<GMc::Menu::Panel> panel(NR::ZuMallocNew<GMc::Menu::Panel>());
        NR::AutoPtr<SME::ExecData> ed(NR::ZuMallocNew<SME::ExecData>());
        NR::AutoPtr<SME::Effect> effect(NR::ZuMallocNew<SME::Effect>());
        NR::AutoPtr<SME::Engine::CameraBase> cam(NR::ZuMallocNew<SME::Engine::CameraBase>());
    }
    ExpectHeapRestored();
}

TEST_F(AutoPtrTest, ContainersOnTheEngineHeap) {
    {
        std::vector<int, NR::ZuMallocAllocator<int>> v;
        std::list<int, NR::ZuMallocAllocator<int>> l;
        for (int i = 0; i < 100; i++) {
            v.push_back(i);
            l.push_back(i);
        }
        // The list takes a block for each of its 100 nodes and the vector's buffer adds at least
        // one more.
        EXPECT_GT(zuMemBlockCount(), 100);
    }
    ExpectHeapRestored();
}

}  // namespace
