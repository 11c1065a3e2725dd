// Hand-built DMA, VIF and GIF quadwords for the DMA, GIF and scheduler tests.
// The memory written to must be static or engine heap, never the stack.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/gs/gs_regs.h"

struct PacketWriter {
    uint32_t* p;

    explicit PacketWriter(void* at) : p(static_cast<uint32_t*>(at)) {}

    void* here() const { return p; }
    uint32_t addr() const { return EeAddr(p); }

    void words(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
        p[0] = a, p[1] = b, p[2] = c, p[3] = d;
        p += 4;
    }
    void tag(int id, uint32_t qwc, uint32_t address = 0, uint32_t w2 = 0, uint32_t w3 = 0) {
        words(DmaTagWord(id, qwc), address, w2, w3);
    }
    void qw(uint64_t lo, uint64_t hi) {
        std::memcpy(p, &lo, 8);
        std::memcpy(p + 2, &hi, 8);
        p += 4;
    }
    // A GIF primitive of n A+D writes (EOP set).
    void giftag_ad(uint32_t n) { qw(GifTagLo(n, 1, 0, 0, GIF_PACKED, 1), 0xe); }
    void ad(uint32_t reg, uint64_t value) { qw(value, reg); }
    // One GIF packet writing `value` to LABEL (0x62): 2 quadwords.
    void label(uint64_t value) {
        giftag_ad(1);
        ad(0x62, value);
    }
};

// The values written to LABEL, in order, in a frame's record.
inline std::vector<uint64_t> LabelsOf(const GsFrame& f) {
    std::vector<uint64_t> out;
    for (const GsWrite& w : f.writes)
        if (!w.priv && w.reg == GS_LABEL) out.push_back(w.value);
    return out;
}
