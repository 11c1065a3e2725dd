/*
 * Manages ordering tables that share one packet buffer: callers take packet space, append packets
 * by depth, then send, queue or discard the current table. Packet and append calls act on the
 * table chosen by ot2_current. Ending a table records how many quadwords lie below its packet
 * pointer and rewinds the pointer to the buffer start. Ot2SelectNext starts the next table from
 * that record, so the current one has to be ended first.
 */
#include "src/sys/s_ot2.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/sys/s_task.h"
#include "zu/libc/zu_libc.h"

namespace {

sceDmaTag ot2_1[OT2_TABLE_MAX][OT2_LENGTH];
sceDmaTag ot2_2[OT2_TABLE_MAX][OT2_LENGTH];
alignas(64) u_long128 ot2_packet_buffer[OT2_PACKET_QWC];
Ot2Work ot2_work[OT2_TABLE_MAX];
int ot2_current;

// The DMA tag counts 7 quadwords, the GIF tag plus six register writes, and the GIF tag's loop
// count is 6, so adding a register means raising both.
alignas(16) const InitPacket init_packet = {
    {0x70000007, 0},
    {0x1000000000008006ull, 0xe},
    {
        {0x44, 0x42},      // ALPHA_1: (Cs - Cd) * As + Cd
        {0x48, 0x43},      // ALPHA_2: Cs * As + Cd
        {0x5150d, 0x47},   // TEST_1: alpha GEQUAL 0x50, failing pixels colour only; Z GEQUAL
        {0x51001, 0x48},   // TEST_2: alpha NEVER, colour only; Z GEQUAL
        {0x61, 0x14},      // TEX1_1: bilinear, fixed LOD
        {0x61, 0x15},      // TEX1_2
    },
};

Ot2Work& cur() { return ot2_work[ot2_current]; }

u_long128* align64(u_long128* p) {
    uintptr_t v = (reinterpret_cast<uintptr_t>(p) + 63) & ~uintptr_t{63};
    return reinterpret_cast<u_long128*>(v);
}

void* send_address(const void* p) { return const_cast<void*>(p); }

}  // namespace

void Ot2Init() {
    std::memset(&cur(), 0, sizeof(Ot2Work));
    for (int i = 0; i < OT2_TABLE_MAX; i++) {
        ot2_current = i;
        Ot2Work& w = cur();
        zuGifOt2Init(&w.ot2, OT2_BITS, ot2_1[i], OT2_BITS, ot2_2[i]);
        w.packet_top = w.packet = ot2_packet_buffer;
        w.packet_end = ot2_packet_buffer + OT2_PACKET_QWC;
    }
    ot2_current = 0;
}

void Ot2Quit() {}

void Ot2Select(int num, u_long128* packet) {
    if (num < 0 || num >= OT2_TABLE_MAX) {
        zulibc::printf("Ot2Select: no table %d\n", num);
        return;
    }
    if (num == ot2_current) return;
    ot2_current = num;
    if (packet) cur().packet = packet;
}

void Ot2SelectNext() {
    if (ot2_current + 1 >= OT2_TABLE_MAX) {
        zulibc::printf("Ot2SelectNext: table %d is the last\n", ot2_current);
        return;
    }
    u_int used = cur().last_used_qwc;
    ot2_current++;
    // The tables share one packet_top, so the recorded use is cumulative: if table 0 used 100
    // quadwords, table 1 starts at 100, and after 50 more it records 150 for table 2.
    cur().packet = cur().packet_top + used;
}

int Ot2Current() { return ot2_current; }

u_long128* Ot2RequestPacket(int qwc) {
    Ot2Work& w = cur();
    // A request equal to the space left is refused too, so an empty area grants at most 65,535
    // quadwords; a refusal leaves the pointer where it was.
    if (qwc < 0 || qwc >= w.packet_end - w.packet) {
        zulibc::printf("Ot2RequestPacket: packet over\n");
        return nullptr;
    }
    u_long128* p = w.packet;
    w.packet += qwc;
    return p;
}

u_long128* Ot2RequestPacketSync(int qwc) {
    Ot2SyncPacket();
    return Ot2RequestPacket(qwc);
}

u_long128* Ot2RequestPacketAligned64(int qwc) {
    Ot2AlignPacket64();
    return Ot2RequestPacket(qwc);
}

u_long128* Ot2PacketAddress() { return cur().packet; }

u_long128* Ot2PacketAddressSync() {
    Ot2SyncPacket();
    return cur().packet;
}

u_long128* Ot2PacketAddressAligned64() {
    Ot2AlignPacket64();
    return cur().packet;
}

void Ot2SetPacketAddress(void* address) {
    cur().packet = static_cast<u_long128*>(EePtr(EeAddr(address) & EE_PHYS_MASK));
}

void Ot2SyncPacket() {
    u_long128* p = cur().packet;
    // A pointer inside a 64-byte cache line may share it with the end of earlier data, so that
    // line is synced; an aligned pointer starts a line of its own.
    if (reinterpret_cast<uintptr_t>(p) & 63) SyncDCache(p, reinterpret_cast<u_char*>(p) + 15);
}

void Ot2AlignPacket64() { cur().packet = align64(cur().packet); }

int Ot2UsedPacketQWC() { return static_cast<int>(cur().packet - cur().packet_top); }
int Ot2RestPacketQWC() { return OT2_PACKET_QWC - Ot2UsedPacketQWC(); }
int Ot2LastUsedPacketQWC() { return static_cast<int>(cur().last_used_qwc); }
int Ot2LastRestPacketQWC() { return OT2_PACKET_QWC - Ot2LastUsedPacketQWC(); }

void Ot2Append(int depth, void* packet) { zuGifOt2Append(&cur().ot2, static_cast<u_int>(depth), packet); }

void Ot2AppendChain(int depth, void* chain, void* last) {
    zuGifOt2AppendChain(&cur().ot2, static_cast<u_int>(depth), chain, last);
}

zuGifOt2* Ot2ZuGifOt2Pointer() { return &cur().ot2; }

void Ot2Exec() {
    Ot2Work& w = cur();
    zuGifSend(send_address(&init_packet));
    w.last_used_qwc = static_cast<u_int>(Ot2UsedPacketQWC());
    zuGifOt2Kick(&w.ot2);
    w.packet = w.packet_top;
}

void Ot2ExecByTask() {
    Ot2Work& w = cur();
    TaskAddDmaSend(TASK_CHANNEL_GIF, 0, send_address(&init_packet), 0);
    // Recorded before the rewind, which would make it 0. The rewind does not wait for the queued
    // send, so Ot2SelectNext uses this count to place the next packets beyond those still to be
    // sent.
    w.last_used_qwc = static_cast<u_int>(Ot2UsedPacketQWC());
    sceDmaTag* chain = zuGifOt2Kick0(&w.ot2);
    TaskAddDmaSend(TASK_CHANNEL_GIF, 0, chain, 0);
    w.packet = w.packet_top;
}

void Ot2Discard() {
    Ot2Work& w = cur();
    w.last_used_qwc = static_cast<u_int>(Ot2UsedPacketQWC());
    zuGifOt2Reset(&w.ot2);
    w.packet = w.packet_top;
}

u_int Ot2Count() { return cur().count; }

const InitPacket* Ot2InitPacket() { return &init_packet; }
