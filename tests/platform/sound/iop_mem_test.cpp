// IOP memory as the EE reaches it: SIF DMA into it and the IOP heap.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/ee/ee_sif_dma.h"

namespace {

class IopMem : public ::testing::Test {
protected:
    unsigned char* src = nullptr;
    sceSifDmaData* dma = nullptr;

    void SetUp() override {
        EeKernelShutdown();
        EeKernelInit();
        EeSifDmaReset();
        src = static_cast<unsigned char*>(EeMemalign(64, 4096));
        // The low byte of i * 7, so i = 37 stores 259 - 256 = 3. Neighbouring bytes differ, which
        // shows up a copy that is shifted.
        for (int i = 0; i < 4096; i++) src[i] = static_cast<unsigned char>(i * 7);
        dma = static_cast<sceSifDmaData*>(EeMemalign(64, 2 * sizeof(sceSifDmaData)));
    }
    void TearDown() override {
        EeMemFree(src);
        EeMemFree(dma);
        EeSifDmaReset();
    }
};

}  // namespace

TEST_F(IopMem, ATransferCopiesAtOnceAndFinishesAtTheNextDeliveryPoint) {
    dma[0] = sceSifDmaData{EeAddr(src), 0x1000, 4096, 0};
    // The same source through its uncached address, which must lead to the same bytes.
    dma[1] = sceSifDmaData{EeAddr(src) | EE_UNCACHED, 0x3000, 16, 0};
    unsigned int id = sceSifSetDma(dma, 2);
    ASSERT_NE(id, 0u);
    EXPECT_EQ(std::memcmp(IopMemPtr(0x1000, 4096), src, 4096), 0);
    EXPECT_EQ(std::memcmp(IopMemPtr(0x3000, 16), src, 16), 0);
    // Zero or more means still under way and a negative value finished, even though the bytes have
    // already arrived.
    EXPECT_GE(sceSifDmaStat(id), 0);
    GetThreadId();   // a delivery point
    EXPECT_LT(sceSifDmaStat(id), 0);
    // The count goes by calls, so a list of two entries is one transfer.
    EXPECT_EQ(EeSifDmaCount(), 1);

    EeSifDmaHold(true);
    id = sceSifSetDma(dma, 1);
    GetThreadId();
    EXPECT_GE(sceSifDmaStat(id), 0) << "held";
    // Lifting the hold is followed by another delivery point, where the transfer can finish.
    EeSifDmaHold(false);
    GetThreadId();
    EXPECT_LT(sceSifDmaStat(id), 0);
}

TEST_F(IopMem, BadTransfersAreRefusedWhole) {
    struct Case {
        const char* name;
        sceSifDmaData second;
    };
    // A data address of 0 is filled in with `src` by the loop, so those cases fail on their
    // destination or size alone. The second case runs 48 bytes past the image; the third ends at
    // 0x200010.
    const Case cases[] = {
        {"source outside the EE's memory", {0x0FFFFF00, 0x2000, 16, 0}},
        {"source running off the program image", {EeImageEnd() - 16, 0x2000, 64, 0}},
        {"destination past IOP memory", {0, 0x1FFFF0, 32, 0}},
        {"nothing to send", {0, 0x2000, 0, 0}},
    };
    for (const Case& c : cases) {
        // The first entry is valid, so a refusal must come from the second and has to cover the
        // whole list.
        dma[0] = sceSifDmaData{EeAddr(src), 0x1000, 64, 0};
        dma[1] = c.second;
        if (dma[1].data == 0) dma[1].data = EeAddr(src);
        EXPECT_EQ(sceSifSetDma(dma, 2), 0u) << c.name;
        EXPECT_EQ(IopMemPtr(0x1000, 1)[0], 0) << c.name << ": nothing was copied";
    }
    dma[0] = sceSifDmaData{EeAddr(src), 0x1000, 64, 0};
    // Refuses one transfer: the next call fails and the one after it goes through.
    EeSifDmaRefuse(1);
    EXPECT_EQ(sceSifSetDma(dma, 1), 0u);
    EXPECT_NE(sceSifSetDma(dma, 1), 0u);
    EXPECT_EQ(IopMemPtr(IOP_MEM_SIZE - 4, 4) != nullptr, true);
    // One byte more than the room left, and the whole range is turned down.
    EXPECT_EQ(IopMemPtr(IOP_MEM_SIZE - 4, 5), nullptr);
}

TEST_F(IopMem, HeapBlocks) {
    void* a = sceSifAllocIopHeap(100);
    void* b = sceSifAllocIopHeap(0x20010);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    // The heap hands out IOP addresses dressed as pointers, so they are compared as numbers and
    // not read through.
    uint32_t ia = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(a));
    uint32_t ib = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(b));
    EXPECT_EQ(ia, IOP_HEAP_BEGIN);
    // 100 bytes round up to 128, the next multiple of 64.
    EXPECT_EQ(ib, IOP_HEAP_BEGIN + 128) << "blocks are 64-aligned";
    EXPECT_EQ(sceSifAllocIopHeap(IOP_HEAP_END - IOP_HEAP_BEGIN), nullptr);
    EXPECT_EQ(sceSifAllocIopHeap(0), nullptr);
    EXPECT_EQ(sceSifFreeIopHeap(a), 0);
    // A block can be freed once; a second try reports -1.
    EXPECT_EQ(sceSifFreeIopHeap(a), -1);
    void* c = sceSifAllocIopHeap(64);
    EXPECT_EQ(c, a) << "the freed room is used again";
    EXPECT_EQ(sceSifFreeIopHeap(b), 0);
    EXPECT_EQ(sceSifFreeIopHeap(c), 0);
    // The whole heap fits in one block again, so freed neighbours must have been joined.
    EXPECT_NE(sceSifAllocIopHeap(IOP_HEAP_END - IOP_HEAP_BEGIN), nullptr);
}
