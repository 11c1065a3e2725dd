// The EE's DMA controller and the DMA library over it.
//
// Ten channel register blocks, D_CTRL and D_STAT. A send walks its source
// chain at once, handing every block to the channel's device (VIF0, VIF1, the
// GIF's PATH3, the scratchpad), and the channel's end interrupt is raised for
// the next delivery point of the kernel. Every address a tag or register holds
// is resolved through the checked conversion of platform/ee (plus the
// scratchpad and the vector units' memories); anything else stops the run.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/dma/dma_reset.h"

enum {
    DMA_CHANNEL_VIF0 = 0,
    DMA_CHANNEL_VIF1 = 1,
    DMA_CHANNEL_GIF = 2,
    DMA_CHANNEL_FROM_IPU = 3,
    DMA_CHANNEL_TO_IPU = 4,
    DMA_CHANNEL_FROM_SPR = 8,
    DMA_CHANNEL_TO_SPR = 9,
    DMA_CHANNELS = 10,
};

// Source-chain tag ids (bits 28 to 30 of a tag's first word).
enum {
    DMA_REFE = 0,
    DMA_CNT = 1,
    DMA_NEXT = 2,
    DMA_REF = 3,
    DMA_REFS = 4,
    DMA_CALL = 5,
    DMA_RET = 6,
    DMA_END = 7,
};

// One source-chain tag: quadword count, the id byte (PCE bits 2-3, ID bits
// 4-6, IRQ bit 7), the address word and two payload words (VIF codes when the
// channel transfers tags).
struct sceDmaTag {
    uint16_t qwc;
    uint8_t mark;
    uint8_t id;
    uint32_t next;
    uint32_t p[2];
};
static_assert(sizeof(sceDmaTag) == 16);

constexpr uint32_t DMA_TAG_SPR = 0x80000000u;   // address word: scratchpad offset

inline uint32_t DmaTagWord(int id, uint32_t qwc) { return (static_cast<uint32_t>(id) << 28) | (qwc & 0xffff); }
inline int DmaTagId(const sceDmaTag* t) { return (t->id >> 4) & 7; }
inline void DmaTagSetId(sceDmaTag* t, int id) { t->id = static_cast<uint8_t>((t->id & 0x8f) | (id << 4)); }

struct sceDmaChcr {
    uint32_t DIR : 1;
    uint32_t : 1;
    uint32_t MOD : 2;
    uint32_t ASP : 2;
    uint32_t TTE : 1;
    uint32_t TIE : 1;
    uint32_t STR : 1;
    uint32_t : 7;
    uint32_t TAG : 16;
};
static_assert(sizeof(sceDmaChcr) == 4);

// A channel's register block, registers 16 bytes apart as on the console.
struct sceDmaChan {
    sceDmaChcr chcr;
    uint32_t pad0[3];
    uint32_t madr;
    uint32_t pad1[3];
    uint32_t qwc;
    uint32_t pad2[3];
    uint32_t tadr;
    uint32_t pad3[3];
    uint32_t asr0;
    uint32_t pad4[3];
    uint32_t asr1;
    uint32_t pad5[3];
    uint32_t pad6[8];
    uint32_t sadr;
    uint32_t pad7[3];
};
static_assert(sizeof(sceDmaChan) == 0x90);

// The register block of channel 0-9, else null.
sceDmaChan* sceDmaGetChan(int id);
// Starts a source-chain transfer at tag; returns 0, or -1 for an unknown channel.
int sceDmaSend(sceDmaChan* d, void* tag);
// Starts a normal-mode transfer of qwc quadwords from (or, on the
// from-scratchpad channel, to) addr. The scratchpad channels use SADR.
int sceDmaSendN(sceDmaChan* d, void* addr, int qwc);
// Mode 0 waits until the channel is idle and returns 0; mode 1 returns nonzero
// while it runs. A wait or poll on a running channel is a spin point.
int sceDmaSync(sceDmaChan* d, int mode, int timeout);

// D_CTRL and D_STAT with the console's write rules: D_STAT status bits are
// cleared and mask bits toggled by writing 1. A channel's end interrupt is
// raised when its mask bit is set; the mask bits also enable the kernel's
// DMA-end handlers of the channel.
void EeDmaCtrlWrite(uint32_t value);
uint32_t EeDmaCtrlRead();
void EeDmaStatWrite(uint32_t value);
uint32_t EeDmaStatRead();

// Transfer log for tests: one entry per tag read and per normal transfer.
enum { DMA_LOG_TAG = 0, DMA_LOG_NORMAL = 1 };
struct EeDmaLogEntry {
    uint32_t send;        // number of the send (sceDmaSend / sceDmaSendN) since start-up
    uint8_t channel;
    uint8_t kind;         // DMA_LOG_*
    uint8_t id;           // tag id (chain entries)
    uint8_t asp;          // call depth after the tag
    uint32_t tag_addr;    // where the tag was read
    uint32_t tag[4];      // the tag's words
    uint32_t data_addr;   // the block's data
    uint32_t qwc;
};
// Clears the log and starts (or stops) logging; logging is off at start-up.
void EeDmaLogEnable(bool on);
const std::vector<EeDmaLogEntry>& EeDmaLog();
// Sends started on a channel since start-up (logged or not).
uint32_t EeDmaSendCount(int channel);
