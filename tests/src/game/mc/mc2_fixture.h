// Card controllers on a host card: a formatted card in slot 0 (slot 1 empty),
// controllers on the engine heap, and frames that advance the card layer
// until a controller settles.
#pragma once
#include <string>

#include "src/game/mc/g_mc2_controller.h"
#include "src/nr/nr_allocator.h"
#include "tests/support/mc_fixture.h"
#include "zu/sys/zu_memory.h"

class Mc2Test : public mctest::McTest {
protected:
    template <class C>
    C* make() {
        C* c = NR::ZuMallocNew<C>();
        held_.push_back(c);
        return c;
    }

    void SetUp() override {
        mctest::McTest::SetUp();
        blocks_ = zuMemBlockCount();
    }

    void TearDown() override {
        for (GMc2::McControllerBase* c : held_) {
            c->~McControllerBase();
            zuFree(c);
        }
        held_.clear();
        EXPECT_EQ(zuMemBlockCount(), blocks_) << "controllers left listings or results in the heap";
        mctest::McTest::TearDown();
    }

    // Runs frames until the controller is idle again; its result code.
    template <class C>
    static int settle(C& c, int limit = 3000) {
        for (int i = 0; i < limit; i++) {
            c.Update();
            if (c.IsStable()) return c.GetLastErrorCode();
            frame();
        }
        ADD_FAILURE() << "controller did not settle";
        return 0;
    }

    // The step's first move: examine the card in the controller's slot.
    template <class C>
    static int check_card(C& c, int slot = 0) {
        c.SetSlotNumber(slot);
        c.m_pFunc = &C::RequestCheckCard;
        return settle(c);
    }

    // A save image whose body is a byte pattern seeded by `seed`.
    template <class C>
    static void fill(C& c, int seed) {
        auto* p = reinterpret_cast<unsigned char*>(&c.m_SaveData);
        for (size_t i = 0; i < sizeof(c.m_SaveData); i++) p[i] = static_cast<unsigned char>(i * 7 + seed);
        c.m_SaveData.savedata.system.playtime = {3723, 0.0f};
        c.m_SaveData.savedata.system.playtime_overflow = 0;
        c.m_SaveData.savedata.system.player_level = 12;
    }

    template <class C>
    int write(C& c) {
        c.RequestWriteFile();
        return settle(c);
    }

    template <class C>
    int load(C& c) {
        c.RequestLoadFile();
        return settle(c);
    }

private:
    std::vector<GMc2::McControllerBase*> held_;
    int blocks_ = 0;
};
