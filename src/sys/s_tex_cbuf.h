// CLUT buffer: 80 one-kilobyte slots of GS memory (pages 362 to 371) that
// cache the colour tables of the textures being drawn.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_tex.h"

constexpr int TEX_CBUF_SLOTS = 80;
constexpr int TEX_CBUF_CBP0 = 11584;        // block address of slot 0 (word 0xB5000)

void TexCBufInit();
void TexCBufReset();
void TexCBufQuit();
// Makes the CLUT of hp resident (uploading it into pk when it was not) and
// returns the CLUT part of TEX0; *made (may be null) = 1 when a slot was given.
u_long TexCBufMakeLoadPacketGif(sceGifPacket* pk, const TexHeader* hp, int* made);
u_long TexCBufMakeLoadPacketVif1(sceVif1Packet* pk, const TexHeader* hp, int* made);
int TexCBufLock(u_int no);
void TexCBufUnlock(u_int no);
void TexCBufRemove(u_int no);
u_int TexCBufBaseAddress(u_int no);
u_long TexCBufRegTEX0(u_int no);
// Lock count of the slot holding no, -1 when none (diagnostics).
int TexCBufCount(u_int no);
