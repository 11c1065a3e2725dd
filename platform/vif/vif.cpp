#include "platform/vif/vif.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"

namespace {

enum {
    VIF_NOP = 0x00,
    VIF_STCYCL = 0x01,
    VIF_OFFSET = 0x02,
    VIF_BASE = 0x03,
    VIF_ITOP = 0x04,
    VIF_STMOD = 0x05,
    VIF_MSKPATH3 = 0x06,
    VIF_MARK = 0x07,
    VIF_FLUSHE = 0x10,
    VIF_FLUSH = 0x11,
    VIF_FLUSHA = 0x13,
    VIF_MSCAL = 0x14,
    VIF_MSCALF = 0x15,
    VIF_MSCNT = 0x17,
    VIF_STMASK = 0x20,
    VIF_STROW = 0x30,
    VIF_STCOL = 0x31,
    VIF_MPG = 0x4a,
    VIF_DIRECT = 0x50,
    VIF_DIRECTHL = 0x51,
};

struct Vif {
    VifRegisters regs;
    uint32_t cmd;        // command whose data words are awaited
    uint32_t need;       // data words still expected by STMASK / STROW / STCOL
    uint32_t got;
    uint32_t direct_qw;  // DIRECT / DIRECTHL quadwords still expected
    uint32_t pos;        // stream position inside its quadword (0-3)
    uint32_t part[4];    // DIRECT data quadword being assembled from loose words
    uint32_t part_n;
};

struct VifWork {
    Vif vif[2];
    alignas(16) uint8_t vu0_micro[VU0_MEM_SIZE];
    alignas(16) uint8_t vu0_data[VU0_MEM_SIZE];
    alignas(16) uint8_t vu1_micro[VU1_MEM_SIZE];
    alignas(16) uint8_t vu1_data[VU1_MEM_SIZE];
};

VifWork work;

bool vif1_only(uint32_t cmd) {
    switch (cmd) {
    case VIF_OFFSET:
    case VIF_BASE:
    case VIF_MSKPATH3:
    case VIF_FLUSH:
    case VIF_FLUSHA:
    case VIF_DIRECT:
    case VIF_DIRECTHL:
        return true;
    default:
        return false;
    }
}

void data_word(Vif& v, uint32_t w) {
    switch (v.cmd) {
    case VIF_STMASK:
        v.regs.mask = w;
        break;
    case VIF_STROW:
        v.regs.row[v.got] = w;
        break;
    case VIF_STCOL:
        v.regs.col[v.got] = w;
        break;
    }
    v.got++;
    if (--v.need == 0) v.cmd = 0;
}

// `at` is the code's position inside its quadword.
void command(int unit, Vif& v, uint32_t code, uint32_t at) {
    uint32_t cmd = (code >> 24) & 0x7f;   // bit 31 (interrupt) has no stall to cause here
    uint32_t imm = code & 0xffff;
    v.regs.code = code;
    if (unit == 0 && vif1_only(cmd)) EeHalt("VIF0: code 0x%08x is a VIF1 command", code);
    switch (cmd) {
    case VIF_NOP:
    case VIF_FLUSHE:
    case VIF_FLUSH:
    case VIF_FLUSHA:
        return;
    case VIF_STCYCL:
        v.regs.cycle = imm;
        return;
    case VIF_OFFSET:
        v.regs.ofst = imm & 0x3ff;
        v.regs.dbf = 0;
        v.regs.tops = v.regs.base;
        return;
    case VIF_BASE:
        v.regs.base = imm & 0x3ff;
        return;
    case VIF_ITOP:
        v.regs.itops = imm & 0x3ff;
        return;
    case VIF_STMOD:
        v.regs.mode = imm & 3;
        return;
    case VIF_MARK:
        v.regs.mark = imm;
        return;
    case VIF_STMASK:
        v.cmd = cmd, v.need = 1, v.got = 0;
        return;
    case VIF_STROW:
    case VIF_STCOL:
        v.cmd = cmd, v.need = 4, v.got = 0;
        return;
    case VIF_DIRECT:
    case VIF_DIRECTHL:
        // The data must start on a quadword, so the code is the last word of one.
        if (at != 3) EeHalt("VIF1: DIRECT code 0x%08x is not the last word of a quadword", code);
        v.direct_qw = imm ? imm : 0x10000;
        v.part_n = 0;
        return;
    case VIF_MSCAL:
    case VIF_MSCALF:
    case VIF_MSCNT:
    case VIF_MPG:
    case VIF_MSKPATH3:
        EeHalt("VIF%d: command 0x%08x is not supported on this host yet", unit, code);
    default:
        if (cmd >= 0x60) EeHalt("VIF%d: UNPACK 0x%08x is not supported on this host yet", unit, code);
        EeHalt("VIF%d: invalid code 0x%08x", unit, code);
    }
}

}  // namespace

uint8_t* VuMemory(uint32_t addr, uint32_t bytes) {
    struct Area {
        uint32_t base, size;
        uint8_t* mem;
    };
    const Area areas[] = {{VU0_MICRO_ADDR, VU0_MEM_SIZE, work.vu0_micro},
                          {VU0_DATA_ADDR, VU0_MEM_SIZE, work.vu0_data},
                          {VU1_MICRO_ADDR, VU1_MEM_SIZE, work.vu1_micro},
                          {VU1_DATA_ADDR, VU1_MEM_SIZE, work.vu1_data}};
    for (const Area& a : areas)
        if (addr >= a.base && addr - a.base <= a.size && bytes <= a.size - (addr - a.base)) return a.mem + (addr - a.base);
    return nullptr;
}

void VifWrite(int unit, const uint32_t* words, size_t n) {
    if (unit != 0 && unit != 1) EeHalt("VifWrite: no VIF%d", unit);
    Vif& v = work.vif[unit];
    size_t i = 0;
    while (i < n) {
        if (v.direct_qw) {
            // Whole quadwords go to the GIF as they stand; loose words are
            // gathered first.
            if (v.part_n == 0 && v.pos == 0 && n - i >= 4) {
                size_t k = (n - i) / 4;
                if (k > v.direct_qw) k = v.direct_qw;
                GifPathWrite(GIF_PATH2, words + i, k);
                v.direct_qw -= static_cast<uint32_t>(k);
                i += k * 4;
                continue;
            }
            v.part[v.part_n++] = words[i++];
            v.pos = (v.pos + 1) & 3;
            if (v.part_n == 4) {
                v.part_n = 0;
                v.direct_qw--;
                GifPathWrite(GIF_PATH2, v.part, 1);
            }
            continue;
        }
        uint32_t w = words[i++];
        uint32_t at = v.pos;
        v.pos = (v.pos + 1) & 3;
        if (v.cmd) {
            data_word(v, w);
            continue;
        }
        command(unit, v, w, at);
    }
}

void VifWriteTag(int unit, const uint32_t* words) {
    if (unit != 0 && unit != 1) EeHalt("VifWriteTag: no VIF%d", unit);
    // A transferred tag's two codes fill the upper half of its quadword.
    work.vif[unit].pos = 2;
    VifWrite(unit, words, 2);
}

void VifReset(int unit) {
    if (unit != 0 && unit != 1) return;
    work.vif[unit] = Vif{};
}

const VifRegisters* VifRegs(int unit) { return unit == 0 || unit == 1 ? &work.vif[unit].regs : nullptr; }

uint32_t EeVif0StatRead() { return 0; }
uint32_t EeVif1StatRead() { return 0; }
