// Page buffer: GS pages 372 to 511 handed out in runs of whole pages, cached
// least recently used first out, with locks that keep runs over passes.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_tex.h"

constexpr int TEX_TBUF_PAGE0 = 372;
constexpr int TEX_TBUF_PAGES = 140;
constexpr int TEX_TBUF_NODES = 160;
constexpr int TEX_PAGE_WORDS = 2048;        // 8 KiB
constexpr int TEX_BLOCK_WORDS = 64;

void TexTBufInit();
void TexTBufReset();
void TexTBufQuit();
// Makes the image of hp resident (uploading it into pk when it was not) and
// returns the image part of TEX0 (TEX_DEFAULT_TEX0 when it cannot be placed).
u_long TexTBufMakeLoadPacketGif(sceGifPacket* pk, const TexHeader* hp, int* made);
u_long TexTBufMakeLoadPacketVif1(sceVif1Packet* pk, const TexHeader* hp, int* made);
// Pages for a render target: order 0 from the low end, otherwise the high end.
int TexTBufLock(u_int no, int order);
int TexTBufLock0(u_int no);
void TexTBufUnlock(u_int no);
// An entry for GS memory owned by someone else (word address ba).
void TexTBufAddExtra(u_int no, u_int ba);
void TexTBufDelExtra(u_int no);
void TexTBufRemove(u_int no);
u_int TexTBufBaseAddress(u_int no);
u_int TexTBufTBA(u_int no);
u_long TexTBufRegTEX0(u_int no);
void TexTBufPrintInfo();

// One run of the address list, for diagnostics.
struct TexTBufRun {
    int page;
    int n_pages;
    u_int no;       // 0 = free
    int count;
};
// Copies up to max runs in address order; returns the number of runs.
int TexTBufGetRuns(TexTBufRun* out, int max);
// Lock count of the entry of no, -1 when not resident.
int TexTBufCount(u_int no);
// Entries in the cache list (runs and extra entries).
int TexTBufCacheCount();
