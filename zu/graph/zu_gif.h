// Direct GIF (DMA channel 2) and VIF0 (channel 0) sends that wait for their
// channel to fall idle, double packet buffers, and the two-level GIF ordering
// table that sorts packets by depth into one DMA chain.
#pragma once
#include "platform/dma/libdma.h"
#include "zu/zu_types.h"

// Two fixed halves used alternately.
struct zuPkBuf {
    int page;
    void* current;
    void* buffers[2];
    int buffer_size;   // bytes per half
};

// The ordering table's control block. A depth d falls into level-1 bucket
// d & mask_1 and level-2 entry d >> n_bits_1. The table keeps its links in
// the first quadword of every packet it holds: word 1 the next packet of the
// bucket, word 2 the packet's last tag (a NEXT tag, linked when the table is
// closed), word 3 the level-2 entry.
struct zuGifOt2 {
    sceDmaTag* top_1;   // level 1: length_1 bucket heads (address in word 1)
    sceDmaTag* top_2;   // level 2: length_2 NEXT tags
    u_int n_bits_1;
    u_int n_bits_2;
    u_int length_1;
    u_int length_2;
    u_int mask_1;
    u_int mask_2;
};

void zuGifInit();
void zuVif0Init();
sceDmaChan* zuGifDmaChan();
sceDmaChan* zuVif0DmaChan();
void zuGifWait();
void zuVif0Wait();
// Also waits until VIF0 has drained its FIFO and is idle.
void zuVif0Wait2();
void zuGifSend(void* packet);
void zuVif0Send(void* packet, int tte);
int zuGifIsBusy();
int zuVif0IsBusy();
int zuVif0IsBusy2();

void zuPkBufInit(zuPkBuf* p, void* buf0, void* buf1, int size);
void* zuPkBufNext(zuPkBuf* p);
void zuPkBufDiscard(zuPkBuf* p);
void* zuPkBufCurrent(const zuPkBuf* p);
void* zuPkBufOpposite(const zuPkBuf* p);
int zuPkBufSize(const zuPkBuf* p);
void zuPkBufFlushCurrent(const zuPkBuf* p);
void zuPkBufFlushOpposite(const zuPkBuf* p);
void zuPkBufInvalidCurrent(const zuPkBuf* p);
void zuPkBufInvalidOpposite(const zuPkBuf* p);

// The GIF packet buffer (two halves of 64 KiB) and the VIF0 one (4 KiB).
void zuGifPkBufInit(void* buf0, void* buf1, int size);
void* zuGifPkBufNext();
void zuGifPkBufDiscard();
void* zuGifPkBufCurrent();
void* zuGifPkBufOpposite();
int zuGifPkBufSize();
void zuGifPkBufFlushCurrent();
void zuGifPkBufFlushOpposite();
void zuGifPkBufInvalidCurrent();
void zuGifPkBufInvalidOpposite();
void zuVif0PkBufInit(void* buf0, void* buf1, int size);
void* zuVif0PkBufNext();
void zuVif0PkBufDiscard();
void* zuVif0PkBufCurrent();
void* zuVif0PkBufOpposite();
int zuVif0PkBufSize();
void zuVif0PkBufFlushCurrent();
void zuVif0PkBufFlushOpposite();
void zuVif0PkBufInvalidCurrent();
void zuVif0PkBufInvalidOpposite();

void zuGifOt2Init(zuGifOt2* ot, u_int n_bits_1, sceDmaTag* top_1, u_int n_bits_2, sceDmaTag* top_2);
void zuGifOt2Reset(zuGifOt2* ot);
// A one-tag packet (its own last tag); ignored when the depth is out of range.
void zuGifOt2Append(zuGifOt2* ot, u_int depth, void* packet_);
// As Append, with the links written into entity_, a working copy of the
// packet's first quadword that the caller moves to packet_ before the close.
void zuGifOt2AppendFake(zuGifOt2* ot, u_int depth, void* packet_, void* entity_);
// A chain of several tags whose last tag is last_, or, when last_ is null, the
// first NEXT tag with address 0 found by following the chain.
void zuGifOt2AppendChain(zuGifOt2* ot, u_int depth, void* chain_, void* last_);
// Closes the table into one chain and sends it on the GIF channel.
void zuGifOt2Kick(zuGifOt2* ot);
// Closes the table and returns the chain (its level-2 table) for the caller.
sceDmaTag* zuGifOt2Kick0(zuGifOt2* ot);
