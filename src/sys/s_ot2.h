// Frame ordering tables: four depth-sorted GIF tables (one per camera pass),
// 6 + 6 depth bits each (depths 0 to 4,095), taking their packets from one
// shared 1 MiB area. Each table is sent after a fixed GIF set-up packet.
#pragma once
#include "zu/graph/zu_gif.h"
#include "zu/zu_types.h"

constexpr int OT2_TABLE_MAX = 4;
constexpr int OT2_BITS = 6;
constexpr int OT2_LENGTH = 1 << OT2_BITS;
constexpr int OT2_PACKET_QWC = 65536;

struct Ot2Work {
    zuGifOt2 ot2;
    u_long128* packet_top;
    u_long128* packet_end;
    u_long128* packet;        // next free position
    u_int last_used_qwc;      // quadwords used when the table was last sent or discarded
    u_int count;
};

// The set-up packet sent before every table: an END tag, an A+D GIF tag and
// six register writes (blending, tests, texture filtering).
struct InitPacket {
    u_long dmatag[2];
    u_long giftag[2];
    u_long ad[6][2];
};
static_assert(sizeof(InitPacket) == 128);

void Ot2Init();
void Ot2Quit();
// Makes table num current (and, with a packet, starts its packets there);
// numbers outside 0..3 are ignored.
void Ot2Select(int num, u_long128* packet);
// The next table becomes current, its packets following the previous pass's;
// past table 3 nothing changes.
void Ot2SelectNext();
int Ot2Current();

// qwc free quadwords of the packet area, or null when they would reach its end.
u_long128* Ot2RequestPacket(int qwc);
u_long128* Ot2RequestPacketSync(int qwc);
u_long128* Ot2RequestPacketAligned64(int qwc);
u_long128* Ot2PacketAddress();
u_long128* Ot2PacketAddressSync();
u_long128* Ot2PacketAddressAligned64();
void Ot2SetPacketAddress(void* address);
void Ot2SyncPacket();
void Ot2AlignPacket64();
int Ot2UsedPacketQWC();
int Ot2RestPacketQWC();
int Ot2LastUsedPacketQWC();
int Ot2LastRestPacketQWC();

void Ot2Append(int depth, void* packet);
void Ot2AppendChain(int depth, void* chain, void* last);
zuGifOt2* Ot2ZuGifOt2Pointer();

// Sends the set-up packet and the closed table on the GIF channel directly.
void Ot2Exec();
// Queues both on the task scheduler's GIF channel.
void Ot2ExecByTask();
void Ot2Discard();
u_int Ot2Count();

const InitPacket* Ot2InitPacket();
