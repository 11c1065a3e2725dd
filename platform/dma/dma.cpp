/*
 * Runs DMA transfers synchronously: a send has moved all its data by the time it returns. Both
 * kinds of send go through start, which checks and counts, then move the data, then go through
 * finish, which clears STR, records the end in the status word and raises the interrupt if it is
 * unmasked. Channel registers, control and status words, counters and the log live in one static
 * object. A bad address, channel or state ends in EeHalt, not in an error return.
 */
#include <cstring>

#include "platform/dma/libdma.h"
#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"
#include "platform/gs/gif.h"
#include "platform/vif/vif.h"

namespace {

constexpr uint32_t STAT_STATUS_BITS = 0x0000e3ffu;   // CIS0-9, SIS, MEIS, BEIS: cleared by 1
constexpr uint32_t STAT_MASK_BITS = 0x63ff0000u;     // CIM0-9, SIM, MEIM: toggled by 1
constexpr uint32_t CTRL_DMAE = 1;
// A chain longer than this is taken to loop for ever.
constexpr uint32_t CHAIN_TAG_LIMIT = 1u << 22;

struct DmaWork {
    sceDmaChan chan[DMA_CHANNELS];
    // Enabled from the beginning, so sends work before the first sceDmaReset.
    uint32_t ctrl = CTRL_DMAE;
    uint32_t stat;
    uint32_t sends[DMA_CHANNELS];
    uint32_t send_total;
    int resets;
    bool logging;
    std::vector<EeDmaLogEntry> log;
};

DmaWork& work() {
    // Static storage is zeroed first, so the members without an initialiser begin at 0 or false.
    static DmaWork w;
    return w;
}

// Turns a register block pointer into its index. The range check comes first because the index is
// later used for sends[] and as a bit number in the status word.
int channel_of(const sceDmaChan* d) {
    DmaWork& w = work();
    if (d < w.chan || d >= w.chan + DMA_CHANNELS) EeHalt("DMA: %p is not a channel register block", static_cast<const void*>(d));
    return static_cast<int>(d - w.chan);
}

// Scratchpad addresses come in two forms: the marker bit 31 of tags, or a top hex digit of 7 as in
// a CPU pointer.
bool is_spr(uint32_t addr) { return (addr & DMA_TAG_SPR) || (addr >> 28) == 7; }

uint8_t* spr_base() { return static_cast<uint8_t*>(EePtr(EE_SCRATCHPAD)); }

// Host pointer to [addr, addr + bytes) of main memory or a vector unit's
// memory; the scratchpad is handled by the callers, which wrap inside it.
uint8_t* resolve(int ch, uint32_t addr, uint32_t bytes) {
    if (addr & 15) EeHalt("DMA channel %d: address 0x%08x is not quadword aligned", ch, addr);
    uint32_t top = addr >> 28;
    if (top == 1) {
        uint8_t* p = VuMemory(addr, bytes);
        if (!p) EeHalt("DMA channel %d: 0x%08x + %u bytes is outside the vector units' memories", ch, addr, bytes);
        return p;
    }
    // Top digits 2 and 3 pass as well as 0, because EePtr masks such addresses down before
    // checking them.
    if (top != 0 && top != 2 && top != 3) EeHalt("DMA channel %d: address 0x%08x is outside the console's memory", ch, addr);
    uint8_t* p = static_cast<uint8_t*>(EePtr(addr));
    if (!p) EeHalt("DMA channel %d: null address", ch);
    // EePtr checked the first byte, this checks the last. A count of 0 has no last byte, and p - 1
    // could fall outside the memory.
    if (bytes && !EeAddrValid(p + bytes - 1))
        EeHalt("DMA channel %d: 0x%08x + %u bytes runs outside the console's memory", ch, addr, bytes);
    return p;
}

void log_entry(int ch, int kind, int id, int asp, uint32_t tag_addr, const uint32_t* tag, uint32_t data_addr,
               uint32_t qwc) {
    DmaWork& w = work();
    if (!w.logging) return;
    // Value-initialised, so a normal transfer, which passes no tag, logs four zero words.
    EeDmaLogEntry e{};
    e.send = w.send_total;
    e.channel = static_cast<uint8_t>(ch);
    e.kind = static_cast<uint8_t>(kind);
    e.id = static_cast<uint8_t>(id);
    e.asp = static_cast<uint8_t>(asp);
    e.tag_addr = tag_addr;
    if (tag) std::memcpy(e.tag, tag, sizeof e.tag);
    e.data_addr = data_addr;
    e.qwc = qwc;
    w.log.push_back(e);
}

void to_device(int ch, const uint8_t* p, uint32_t qwc) {
    if (!qwc) return;
    switch (ch) {
    case DMA_CHANNEL_VIF0:
    case DMA_CHANNEL_VIF1:
        // VifWrite counts in 32-bit words, four to a quadword, while GifPathWrite takes quadwords.
        VifWrite(ch, reinterpret_cast<const uint32_t*>(p), size_t{qwc} * 4);
        break;
    case DMA_CHANNEL_GIF:
        GifPathWrite(GIF_PATH3, p, qwc);
        break;
    default:
        EeHalt("DMA channel %d: no device takes its data on this host", ch);
    }
}

// Hands qwc quadwords at addr to the channel's device, wrapping inside the
// scratchpad. Returns the address just past the data.
uint32_t send_block(int ch, uint32_t addr, uint32_t qwc) {
    if (!is_spr(addr)) {
        to_device(ch, resolve(ch, addr, qwc * 16), qwc);
        return addr + qwc * 16;
    }
    uint32_t off = addr & (EE_SCRATCHPAD_SIZE - 1);
    if (off & 15) EeHalt("DMA channel %d: scratchpad address 0x%08x is not quadword aligned", ch, addr);
    // Each pass sends up to the scratchpad's end, then goes on from offset 0. With 5 quadwords
    // starting 32 bytes before the end, the first pass sends 2 and the second 3. The alignment
    // check above keeps n at 1 or more, so the loop ends.
    while (qwc) {
        uint32_t n = (EE_SCRATCHPAD_SIZE - off) / 16;
        if (n > qwc) n = qwc;
        to_device(ch, spr_base() + off, n);
        off = (off + n * 16) & (EE_SCRATCHPAD_SIZE - 1);
        qwc -= n;
    }
    return DMA_TAG_SPR | off;
}

const uint32_t* read_tag(int ch, uint32_t tadr) {
    if (is_spr(tadr)) {
        uint32_t off = tadr & (EE_SCRATCHPAD_SIZE - 1);
        if (off & 15) EeHalt("DMA channel %d: tag address 0x%08x is not quadword aligned", ch, tadr);
        return reinterpret_cast<const uint32_t*>(spr_base() + off);
    }
    return reinterpret_cast<const uint32_t*>(resolve(ch, tadr, 16));
}

// A tag's address word: a scratchpad offset keeps its marker bit.
uint32_t tag_addr_after(uint32_t tadr, uint32_t qwc) {
    // Skips the 16-byte tag and qwc quadwords of data: a tag at 0x00200000 with qwc 3 gives
    // 0x00200040. In the scratchpad the sum wraps and the marker bit is put back.
    if (is_spr(tadr)) return DMA_TAG_SPR | ((tadr + 16 + qwc * 16) & (EE_SCRATCHPAD_SIZE - 1));
    return tadr + 16 + qwc * 16;
}

void start(sceDmaChan* d, int ch) {
    DmaWork& w = work();
    if (!(w.ctrl & CTRL_DMAE)) EeHalt("DMA channel %d: started while DMA is disabled in D_CTRL", ch);
    if (d->chcr.STR) EeHalt("DMA channel %d: started while it is running", ch);
    w.sends[ch]++;
    // Incremented before anything is logged, so the first send has number 1 in the log.
    w.send_total++;
}

void finish(sceDmaChan* d, int ch) {
    DmaWork& w = work();
    // STR must be clear before the interrupt is raised, since start halts on a channel still
    // marked as running.
    d->chcr.STR = 0;
    d->qwc = 0;
    // Set even when the channel is masked, so that EeDmaStatWrite can raise the interrupt later,
    // on unmasking.
    w.stat |= 1u << ch;
    if (w.stat & (1u << (16 + ch))) {
        // The kernel's mask follows D_STAT's; re-assert it in case the kernel
        // was restarted since the mask bit was set.
        iEnableDmac(ch);
        EeRaiseDmac(ch);
    }
}

// Follows the chain from TADR. Each tag decides two things: where its data lies (right after the
// tag, or at its address word) and where the next tag is. The registers are updated at every step,
// so they show where the chain stopped.
void walk(sceDmaChan* d, int ch) {
    bool tte = d->chcr.TTE && (ch == DMA_CHANNEL_VIF0 || ch == DMA_CHANNEL_VIF1);
    uint32_t tadr = d->tadr;
    for (uint32_t n = 0;; n++) {
        if (n == CHAIN_TAG_LIMIT) EeHalt("DMA channel %d: chain of more than %u tags (a loop?)", ch, CHAIN_TAG_LIMIT);
        const uint32_t* tag = read_tag(ch, tadr);
        uint32_t qwc = tag[0] & 0xffff;
        int id = (tag[0] >> 28) & 7;
        bool irq = (tag[0] >> 31) != 0;
        uint32_t addr = tag[1];
        d->chcr.TAG = tag[0] >> 16;
        // The tag's last two words reach the VIF before the tag's data, as they hold the codes
        // that apply to it.
        if (tte) VifWriteTag(ch, tag + 2);

        uint32_t data = tag_addr_after(tadr, 0), next = 0;
        bool end = false;
        switch (id) {
        case DMA_REFE:
            data = addr;
            next = tag_addr_after(tadr, 0);
            end = true;
            break;
        case DMA_CNT:
            next = tag_addr_after(tadr, qwc);
            break;
        case DMA_NEXT:
            next = addr;
            break;
        case DMA_REF:
        case DMA_REFS:
            data = addr;
            next = tag_addr_after(tadr, 0);
            break;
        case DMA_CALL:
            if (ch > DMA_CHANNEL_GIF) EeHalt("DMA channel %d: CALL tag on a channel without a call stack", ch);
            // The return address is the tag after this one's data. ASP counts the addresses held:
            // the first call fills ASR0, a nested one ASR1, and a third halts.
            if (d->chcr.ASP == 0) d->asr0 = tag_addr_after(tadr, qwc);
            else if (d->chcr.ASP == 1) d->asr1 = tag_addr_after(tadr, qwc);
            else EeHalt("DMA channel %d: CALL tag at 0x%08x with the call stack full", ch, tadr);
            d->chcr.ASP = d->chcr.ASP + 1;
            next = addr;
            break;
        case DMA_RET:
            if (ch > DMA_CHANNEL_GIF) EeHalt("DMA channel %d: RET tag on a channel without a call stack", ch);
            // Pops the newest address: ASR1 at depth 2, ASR0 at depth 1. At depth 0 there is
            // nowhere to return to, so the chain ends once this tag's data is sent.
            if (d->chcr.ASP == 2) next = d->asr1;
            else if (d->chcr.ASP == 1) next = d->asr0;
            else end = true;
            if (d->chcr.ASP) d->chcr.ASP = d->chcr.ASP - 1;
            break;
        case DMA_END:
            end = true;
            break;
        }
        log_entry(ch, DMA_LOG_TAG, id, d->chcr.ASP, tadr, tag, data, qwc);
        d->madr = send_block(ch, data, qwc);
        if (id != DMA_REFE && id != DMA_END) d->tadr = next;
        else d->tadr = tag_addr_after(tadr, id == DMA_END ? qwc : 0);
        // A tag with its IRQ bit set stops the chain only if TIE is set, and only after its data
        // has gone out.
        if (end || (irq && d->chcr.TIE)) break;
        tadr = next;
    }
}

void copy_spr(int ch, uint32_t sadr, uint8_t* mem, uint32_t qwc) {
    // Only the scratchpad side wraps; the memory side runs straight on. The low four bits of SADR
    // are dropped, not rejected.
    uint32_t off = sadr & (EE_SCRATCHPAD_SIZE - 1) & ~15u;
    while (qwc) {
        uint32_t n = (EE_SCRATCHPAD_SIZE - off) / 16;
        if (n > qwc) n = qwc;
        if (ch == DMA_CHANNEL_FROM_SPR) std::memmove(mem, spr_base() + off, n * 16);
        else std::memmove(spr_base() + off, mem, n * 16);
        mem += n * 16;
        off = (off + n * 16) & (EE_SCRATCHPAD_SIZE - 1);
        qwc -= n;
    }
}

void set_kernel_mask(int ch, bool on) {
    // Interrupt handlers have to use the kernel's i-prefixed calls, so the context picks the
    // variant.
    if (EeInInterrupt()) on ? iEnableDmac(ch) : iDisableDmac(ch);
    else on ? EnableDmac(ch) : DisableDmac(ch);
}

}  // namespace

sceDmaChan* sceDmaGetChan(int id) { return id >= 0 && id < DMA_CHANNELS ? &work().chan[id] : nullptr; }

int sceDmaSend(sceDmaChan* d, void* tag) {
    int ch = channel_of(d);
    if (ch == DMA_CHANNEL_FROM_SPR || ch > DMA_CHANNEL_TO_SPR || (ch >= 3 && ch <= 7))
        EeHalt("sceDmaSend: channel %d has no source chain on this host", ch);
    start(d, ch);
    uint32_t tadr = EeAddr(tag);
    // Rewrites a scratchpad pointer into the tag form, so 0x70000010 becomes 0x80000010, the form
    // tag_addr_after also produces.
    if ((tadr >> 28) == 7) tadr = DMA_TAG_SPR | (tadr & (EE_SCRATCHPAD_SIZE - 1));
    d->tadr = tadr;
    d->qwc = 0;
    d->chcr.DIR = 1;
    d->chcr.MOD = 1;
    // Empties the call stack, which a previous chain may have left filled by ending inside a
    // called part. TTE and TIE stay as the caller set them.
    d->chcr.ASP = 0;
    d->chcr.STR = 1;
    if (ch == DMA_CHANNEL_TO_SPR) EeHalt("sceDmaSend: chains to the scratchpad are not supported on this host");
    walk(d, ch);
    finish(d, ch);
    return 0;
}

int sceDmaSendN(sceDmaChan* d, void* addr, int qwc) {
    int ch = channel_of(d);
    if (qwc < 0 || qwc > 0xffff) EeHalt("sceDmaSendN: channel %d: %d quadwords", ch, qwc);
    start(d, ch);
    // The vector units' memories are given by their device addresses
    // (0x11000000-0x1100FFFF), which are not host addresses.
    uintptr_t raw = reinterpret_cast<uintptr_t>(addr);
    uint32_t madr = raw >= VU0_MICRO_ADDR && raw < VU1_DATA_ADDR + VU1_MEM_SIZE ? static_cast<uint32_t>(raw) : EeAddr(addr);
    d->madr = madr;
    d->qwc = static_cast<uint32_t>(qwc);
    d->chcr.MOD = 0;
    d->chcr.STR = 1;
    uint32_t n = static_cast<uint32_t>(qwc);
    // Logged before the copy, while SADR still holds the transfer's starting offset.
    log_entry(ch, DMA_LOG_NORMAL, 0, 0, d->sadr, nullptr, madr, n);
    if (ch == DMA_CHANNEL_FROM_SPR || ch == DMA_CHANNEL_TO_SPR) {
        if (is_spr(madr)) EeHalt("sceDmaSendN: channel %d: memory address 0x%08x is in the scratchpad", ch, madr);
        copy_spr(ch, d->sadr, resolve(ch, madr, n * 16), n);
        // SADR and MADR move past the data, so a following transfer can carry on from them.
        d->sadr = (d->sadr + n * 16) & (EE_SCRATCHPAD_SIZE - 1);
        d->madr = madr + n * 16;
    } else if (ch <= DMA_CHANNEL_GIF) {
        d->madr = send_block(ch, madr, n);
    } else {
        EeHalt("sceDmaSendN: channel %d has no device on this host", ch);
    }
    finish(d, ch);
    return 0;
}

int sceDmaSync(sceDmaChan* d, int mode, int) {
    // Called only for its check: a pointer that is no channel block halts here.
    channel_of(d);
    if (mode) {
        if (!d->chcr.STR) return 0;
        EeSpin();
        return d->chcr.STR ? 1 : 0;
    }
    while (d->chcr.STR) EeSpin();
    return 0;
}

int sceDmaReset(int) {
    DmaWork& w = work();
    // Writing back the mask bits that are set toggles each of them to 0, and the status bits are
    // cleared by 1. No interrupt is raised, as no channel becomes unmasked.
    EeDmaStatWrite((w.stat & STAT_MASK_BITS) | STAT_STATUS_BITS);
    // Clears STR too, leaving the channels idle. Send counts and the log survive a reset.
    for (sceDmaChan& c : w.chan) std::memset(&c, 0, sizeof c);
    w.ctrl = CTRL_DMAE;
    w.resets++;
    return 0;
}

int EeDmaResetCount() { return work().resets; }

void EeDmaCtrlWrite(uint32_t value) { work().ctrl = value; }
uint32_t EeDmaCtrlRead() { return work().ctrl; }

void EeDmaStatWrite(uint32_t value) {
    DmaWork& w = work();
    // Status is cleared before the masks change. If channel 1 has finished and is masked, writing
    // 0x00020002 drops its pending end and unmasks it silently, while 0x00020000 unmasks it and
    // raises the interrupt.
    w.stat &= ~(value & STAT_STATUS_BITS);
    uint32_t toggled = value & STAT_MASK_BITS;
    w.stat ^= toggled;
    for (int ch = 0; ch < DMA_CHANNELS; ch++) {
        uint32_t mask = 1u << (16 + ch);
        if (!(toggled & mask)) continue;
        bool on = (w.stat & mask) != 0;
        set_kernel_mask(ch, on);
        // A channel that already finished interrupts as soon as it is unmasked.
        if (on && (w.stat & (1u << ch))) EeRaiseDmac(ch);
    }
}

uint32_t EeDmaStatRead() { return work().stat; }

void EeDmaLogEnable(bool on) {
    DmaWork& w = work();
    // Stopping clears the log as well, so read the entries before turning logging off.
    w.log.clear();
    w.logging = on;
}

// Refers to the live log: later sends add to it, and growth can invalidate iterators and pointers
// to entries.
const std::vector<EeDmaLogEntry>& EeDmaLog() { return work().log; }

uint32_t EeDmaSendCount(int channel) { return channel >= 0 && channel < DMA_CHANNELS ? work().sends[channel] : 0; }
