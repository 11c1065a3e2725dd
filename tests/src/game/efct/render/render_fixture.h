// The effects' packets over the display, task layer, textures and draw
// environment of the frame-draw tests; every VIF1 chain queued is decoded
// (and its first bytes kept) at the moment it is queued, before the task
// layer joins or frees it.
#pragma once
#include <cstring>
#include <vector>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_test.h"
#include "tests/src/game/draw/draw_fixture.h"
#include "tests/support/gs_writes.h"
#include "tests/support/pkt_chain.h"

struct SentChain {
    PktChain chain;
    const void* at;
    unsigned char head[256];   // the chain's first bytes as queued
};
extern std::vector<SentChain> sentChains;

class EfctRenderTest : public DrawTest {
protected:
    void SetUp() override {
        DrawTest::SetUp();
        zuSetWorldViewMatrix(&zu_unit_matrix);
        EfctControlWork* w = EfctControlWorkGetWork();
        w->flg = 0;
        EfctCpatexWorkInit(&w->capTexWork);
        EfctControlWorkSetDefaultTest();
        GsRecordClear();
        sentChains.clear();
    }

    // An open DMA-buffer packet of `size` bytes; Send closes and queues it.
    EfctGifPacket* Open(int size = 4096) {
        EfctGifPacketInit(&pk_, size);
        EfctPacketOpenGifTag(&pk_);
        return &pk_;
    }
    const SentChain& Send() {
        EfctPacketCloseGifTag(&pk_);
        EfctGifPacketDestroy(&pk_);
        EXPECT_FALSE(sentChains.empty());
        return sentChains.back();
    }
    // Writes since the open GIF tag of pk_.
    std::vector<uint64_t> SentValues(int reg) { return Send().chain.Values(reg); }

    EfctGifPacket pk_;
};
