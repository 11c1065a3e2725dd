// The frame draw with a camera at the origin looking along +z, the effect
// control work with the character-effect holder, and characters of a quad
// model with a bounding box; every chain queued on channel 1 is decoded when
// it is queued, the referenced stamps still in place.
#pragma once
#include <vector>

#include "src/game/efct/efct_chara_effect.h"
#include "src/map3d/m3_sc.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tests/support/pkt_chain.h"

extern int lock_fail_from;
extern int lock_calls;
extern std::vector<PktChain> sentChains;

class CharaEfctTest : public DrawTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // Frees a test's own heap blocks once the control work is gone.
    virtual void FreeBlocks() {}

    // A displayed character of the quad model at (x, y, z).
    SubCharacter* Chara(float x, float y, float z);
    SubCharacter* NoModelChara();
    EfctCharaEffectWork* Work();
    EfctCharaEffect* Slot(int no) { return &Work()->charaEffect[no]; }
    // Draws scp's post-draw hooks as the frame would.
    void DrawHooks(SubCharacter* scp);
    // Stamp rectangles (x0, y0, x1, y1 in 12.4) of the last chain sent,
    // from one column's reference.
    struct Stamp {
        int x0, y0, x1, y1;
        uint64_t rgba;
    };
    static std::vector<Stamp> Stamps(const PktChain& c);
    // The capture's main chain: the one that replays the stamps (PRIM 0x156);
    // the model's own packets go between the set-up and it.
    static const PktChain* MainChain();
    // The stamps of every chain sent since sentChains was cleared.
    static std::vector<Stamp> AllStamps();

    EfctHeader* holder_ = nullptr;
    void* quad_ = nullptr;
};
