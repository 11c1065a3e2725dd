// Texture upload packets, and the load-request ring that reserves GS memory
// for a whole scene pass and uploads it on the GIF channel.
#pragma once
#include "platform/pkt/libpkt.h"
#include "src/sys/s_tex.h"

constexpr u_int TEX_LOAD_CHUNK_QWC = 32760;     // below the 15-bit NLOOP limit
constexpr int RTEX_WORK_MAX = 4;
constexpr int RTEX_NODE_MAX = 256;
constexpr int RTEX_PACKET_SIZE = 16 * 1024;
constexpr int RTEX_CBA0 = 0xB5000;
constexpr int RTEX_TBA0 = 0xBA000;
constexpr int RTEX_TBA_END = 0x100000;

// Appends an image transfer of qwc quadwords at data (16-byte aligned) to a
// GIF (ch 2) or VIF1 (ch 1) packet, by reference.
void TexPkRefLoadImage(sceGifPacket* pk, u_long bitbltbuf, u_long trxreg, const void* data, u_int qwc, int ch);
void TexPkRefLoadImage(sceVif1Packet* pk, u_long bitbltbuf, u_long trxreg, const void* data, u_int qwc, int ch);

// Makes texture no (after substitution) resident and returns its TEX0.
u_long TexMakeLoadPacketVif1(sceVif1Packet* pk, u_int no);
u_long TexMakeLoadPacketGif(sceGifPacket* pk, u_int no);
u_long TexReg_TEX0();

void RTexInit();
void RTexReset();
void RTexQuit();
void RTexReport();
void RTexSelect(int num);
void RTexSelectNext();
u_long RTexReserve(u_int no);
void RTexAddExtra(u_int no, u_int tba);
void RTexLoadByTask();
void RTexLoad();
// The current record's request packet (diagnostics).
int RTexCurrent();
const sceGifPacket* RTexPacket();
