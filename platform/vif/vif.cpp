/*
 * Interprets VIF code streams for both units: it unpacks data into VU memory, loads micro memory,
 * starts VU programs and passes DIRECT data to the GIF on PATH2. VifWrite takes words in pieces of
 * whatever size and keeps the unfinished command in the unit's Vif until the rest arrives. Micro
 * memory holds marked images, not instructions; a start looks up the mark at the address and calls
 * the registered VuProgram. Packets a program kicks go out on PATH1, directly or through a queue
 * that is emptied when the program ends. Programs must be registered before a start reaches their
 * image.
 */
#include "platform/vif/vif.h"

#include <emmintrin.h>

#include <algorithm>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "platform/gs/gif.h"
#include "platform/vif/vu_program.h"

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

// Field widths and sizes of one UNPACK. num counts quadwords written, vectors counts input vectors
// read; the two differ when fill cycles write without reading.
struct UnpackShape {
    uint32_t vl, vn, num, vectors, bytes_per_vector, words;
};

// At most one of cmd, direct_qw and bulk_code is pending, because a new code is read only when all
// three are zero. This state survives between VifWrite calls, so a stream may be cut at any word.
struct Vif {
    VifRegisters regs;
    uint32_t cmd;        // command whose data words are awaited
    uint32_t need;       // data words still expected by STMASK / STROW / STCOL
    uint32_t got;
    uint32_t direct_qw;  // DIRECT / DIRECTHL quadwords still expected
    uint32_t pos;        // stream position inside its quadword (0-3)
    uint32_t part[4];    // DIRECT data quadword being assembled from loose words
    uint32_t part_n;
    uint32_t bulk_code;  // UNPACK or MPG whose data is being gathered
    UnpackShape shape;   // of that UNPACK, worked out from its code and CYCLE once
    uint32_t bulk_need;  // words still missing
    uint32_t bulk_n;     // words gathered
    uint32_t bulk[1024]; // largest UNPACK (256 V4-32) or MPG (256 instructions)
};

// Holds the callers' pointers, so a registered VuProgram must stay alive as long as its image can
// be started.
struct ProgramTable {
    const VuProgram* prog[2][64];
    uint32_t n[2];
};

// Also the largest packet the queue accepts; VuXgkickQueued sends longer ones straight from VU1
// memory.
constexpr uint32_t KICK_QUEUE_QW = 512;

struct VifWork {
    Vif vif[2];
    VuUnit vu[2];
    alignas(16) uint8_t vu0_micro[VU0_MEM_SIZE];
    alignas(16) uint8_t vu0_data[VU0_MEM_SIZE];
    alignas(16) uint8_t vu1_micro[VU1_MEM_SIZE];
    alignas(16) uint8_t vu1_data[VU1_MEM_SIZE];
    alignas(16) uint8_t kick_queue[16 * KICK_QUEUE_QW];   // packets of VuXgkickQueued not yet sent
    uint32_t kick_qw;
};

VifWork work;
// Programs register when their images are built, which is independent of the
// VIF's own resets, so the table lives outside the reset block.
ProgramTable programs;

// Wires a unit to its memories on first use. The static block starts zeroed, so a null data
// pointer means not yet set up; other code should reach a VuUnit through here, not through
// work.vu.
VuUnit& unit_state(int unit) {
    VuUnit& vu = work.vu[unit];
    if (!vu.data) {
        vu.unit = unit;
        vu.data = unit ? work.vu1_data : work.vu0_data;
        vu.micro = unit ? work.vu1_micro : work.vu0_micro;
        vu.qw_mask = unit ? 0x3ffu : 0xffu;
    }
    return vu;
}

uint32_t micro_instrs(int unit) { return (unit ? VU1_MEM_SIZE : VU0_MEM_SIZE) / 8; }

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

// got is the index into row or col, and command() sets need to 1 or 4 beforehand. Clearing cmd
// after the last word makes the next word a code again.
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

// Written in place: a shape built aside and copied whole would be read back
// in one wide load over the narrow stores just made, which stalls.
void unpack_shape(int unit, const Vif& v, uint32_t code, UnpackShape& u) {
    uint32_t cmd = (code >> 24) & 0x7f;
    u.vl = cmd & 3;
    u.vn = (cmd >> 2) & 3;
    // Width code 3 exists only with four fields, the packed 5:5:5:1 colour.
    if (u.vl == 3 && u.vn != 3) EeHalt("VIF%d: invalid UNPACK 0x%08x", unit, code);
    u.num = (code >> 16) & 0xff;
    if (u.num == 0) u.num = 256;
    uint32_t cl = v.regs.cycle & 0xff, wl = (v.regs.cycle >> 8) & 0xff;
    // Write length is a divisor here and in unpack().
    if (wl == 0) EeHalt("VIF%d: UNPACK 0x%08x with write length 0", unit, code);
    // With cl below wl, only the first cl cycles of each group of wl read input. For cl 2, wl 4
    // and num 10: two full groups read 4 vectors, the remaining 2 cycles read 2, so 6 in all.
    u.vectors = cl >= wl ? u.num : cl * (u.num / wl) + std::min(u.num % wl, cl);
    u.bytes_per_vector = u.vl == 3 ? 2 : ((32u >> u.vl) * (u.vn + 1)) / 8;
    // Input is padded to whole words: five vectors of three bytes are 15 bytes, hence 4 words.
    u.words = (u.vectors * u.bytes_per_vector + 3) / 4;
}

// Widens one 32-, 16- or 8-bit field to 32 bits. usn picks zero extension over sign extension, so
// the byte 0xff gives 255 or -1; it makes no difference to 32-bit fields.
int32_t element(const uint8_t* p, uint32_t vl, bool usn) {
    switch (vl) {
    case 0: {
        uint32_t w;
        std::memcpy(&w, p, 4);
        return static_cast<int32_t>(w);
    }
    case 1: {
        uint16_t h;
        std::memcpy(&h, p, 2);
        return usn ? static_cast<int32_t>(h) : static_cast<int32_t>(static_cast<int16_t>(h));
    }
    default:
        return usn ? static_cast<int32_t>(p[0]) : static_cast<int32_t>(static_cast<int8_t>(p[0]));
    }
}

// Decodes one input vector into four words.
void read_vector(const UnpackShape& u, const uint8_t* in, uint32_t in_bytes, uint32_t i, bool usn, uint32_t out[4]) {
    const uint8_t* p = in + i * u.bytes_per_vector;
    if (u.vl == 3) {
        uint16_t c;
        std::memcpy(&c, p, 2);
        // Colour fields move up without filling the low bits, so the maximum 31 becomes 248, and
        // the single alpha bit becomes 0 or 128.
        out[0] = (c & 0x1fu) << 3;
        out[1] = ((c >> 5) & 0x1fu) << 3;
        out[2] = ((c >> 10) & 0x1fu) << 3;
        out[3] = ((c >> 15) & 1u) << 7;
        return;
    }
    uint32_t esize = 4u >> u.vl;
    uint32_t count = u.vn + 1;
    for (uint32_t e = 0; e < count; e++) out[e] = static_cast<uint32_t>(element(p + e * esize, u.vl, usn));
    switch (u.vn) {
    case 0:
        out[1] = out[2] = out[3] = out[0];
        break;
    case 1:   // x, y, x, y
        out[2] = out[0];
        out[3] = out[1];
        break;
    case 2: {
        // w takes the element that follows in the stream, 0 past the data.
        uint32_t off = i * u.bytes_per_vector + 3 * esize;
        // in_bytes is the word-rounded length, so the last vector may take a padding byte here.
        // The check keeps the read inside the data.
        out[3] = off + esize <= in_bytes ? static_cast<uint32_t>(element(in + off, u.vl, usn)) : 0;
        break;
    }
    default:
        break;
    }
}

// Writes num quadwords, using the shape worked out when the code arrived. words may be null only
// when the shape needs no input.
void unpack(int unit, Vif& v, uint32_t code, const UnpackShape& u, const uint32_t* words) {
    VuUnit& vu = unit_state(unit);
    VifRegisters& r = v.regs;
    bool masked = (code >> 28) & 1;
    bool usn = (code >> 14) & 1;
    uint32_t addr = code & 0x3ff;
    // Bit 15 makes the address relative to the buffer the VIF is filling, which only VIF1 has.
    if (unit == 1 && (code & 0x8000)) addr += r.tops;
    uint32_t cl = r.cycle & 0xff, wl = (r.cycle >> 8) & 0xff;
    uint32_t mode = r.mode;
    const uint8_t* in = reinterpret_cast<const uint8_t*>(words);
    uint32_t in_bytes = u.words * 4;
    if (!masked && mode == 0 && u.vl == 0 && u.vn == 3 && cl >= wl) {
        // V4-32 as it stands: the common case, copied quadword by quadword,
        // or in runs up to the end of memory when nothing is skipped.
        if (cl == wl) {
            for (uint32_t k = 0; k < u.num;) {
                // Masking the start and cutting each run at the end of memory keeps a single copy
                // from running past it; the next run starts at quadword 0.
                uint32_t at = (addr + k) & vu.qw_mask;
                uint32_t run = std::min(u.num - k, vu.qw_mask + 1 - at);
                std::memcpy(VuQwU(vu, at), in + 16 * k, 16 * run);
                k += run;
            }
            return;
        }
        // With cl above wl, each group of wl writes is followed by a gap. For cl 4 and wl 1 the
        // quadwords land at addr, addr+4, addr+8.
        for (uint32_t k = 0; k < u.num; k++)
            std::memcpy(VuQwU(vu, addr + cl * (k / wl) + k % wl), in + 16 * k, 16);
        return;
    }
    // Counts input vectors apart from k, since fill cycles advance the destination but not the
    // input.
    uint32_t read = 0;
    for (uint32_t k = 0; k < u.num; k++) {
        uint32_t cyc = k % wl;
        // Skipping spreads the groups cl apart, while filling writes without gaps. For cl 1 and wl
        // 4, cycle 0 reads a vector and cycles 1 to 3 are fill.
        uint32_t dst = cl >= wl ? addr + cl * (k / wl) + cyc : addr + k;
        bool fill = cl < wl && cyc >= cl;
        uint32_t data[4] = {0, 0, 0, 0};
        if (!fill) read_vector(u, in, in_bytes, read++, usn, data);
        // The mask and column registers have four rows; cycles from the fourth on share the last.
        uint32_t row = cyc < 3 ? cyc : 3;
        uint32_t* out = VuQwU(vu, dst);
        for (uint32_t e = 0; e < 4; e++) {
            // Two mask bits per field, eight per row: cycle 1, field 2 is at bit 12. The values
            // choose 0 data, 1 row register, 2 column register, 3 leave memory as it is.
            uint32_t field = masked ? (r.mask >> (8 * row + 2 * e)) & 3 : 0;
            switch (field) {
            case 0:
                if (u.vl == 3 || mode == 0) out[e] = data[e];
                else if (mode == 1) out[e] = data[e] + r.row[e];
                else if (mode == 2) out[e] = r.row[e] = r.row[e] + data[e];
                else EeHalt("VIF%d: UNPACK with addition mode 3", unit);
                break;
            case 1:
                out[e] = r.row[e];
                break;
            case 2:
                out[e] = r.col[row];
                break;
            default:
                break;
            }
        }
    }
}

// The address counts 8-byte instructions and wraps at the end of micro memory; a count of 0 means
// 256.
void mpg(int unit, uint32_t code, const uint32_t* words) {
    uint32_t num = (code >> 16) & 0xff;
    if (num == 0) num = 256;
    uint32_t at = code & 0xffff;
    uint32_t total = micro_instrs(unit);
    uint8_t* micro = unit_state(unit).micro;
    for (uint32_t i = 0; i < num; i++) std::memcpy(micro + ((at + i) % total) * 8, words + 2 * i, 8);
}

// Finds which program's image covers an address. Each image slot carries the mark, the program id
// and its own index, so a start in the middle of an image also resolves. On failure it returns
// null and leaves *entry unset.
const VuProgram* program_of(int unit, uint32_t instr, uint32_t* entry) {
    VuUnit& vu = unit_state(unit);
    uint32_t total = micro_instrs(unit);
    const uint32_t* w = reinterpret_cast<const uint32_t*>(vu.micro + (instr % total) * 8);
    if (w[0] != VU_IMAGE_MARK) return nullptr;
    uint32_t id = w[1] >> 16;
    for (uint32_t i = 0; i < programs.n[unit]; i++)
        if (programs.prog[unit][i]->id == id) {
            *entry = w[1] & 0xffff;
            return programs.prog[unit][i];
        }
    return nullptr;
}

uint32_t run_at(VuUnit& vu, uint32_t instr) {
    uint32_t entry = 0;
    const VuProgram* p = program_of(vu.unit, instr, &entry);
    if (!p) EeHalt("VU%d: no program image covers micro address 0x%x", vu.unit, instr);
    // Programs count from their own start. With an image loaded at 100, a start at 104 gives entry
    // 4 and load 100; if the program returns 10, pc becomes 110, where MSCNT resumes.
    uint32_t load = instr - entry;
    uint32_t next = p->run(vu, entry);
    // Queued packets must leave before the VIF goes on, or a following DIRECT would overtake them
    // at the GIF.
    VuXgkickFlush();
    vu.pc = (load + next) % micro_instrs(vu.unit);
    return next;
}

// MSCAL / MSCALF / MSCNT: the VIF hands the program its buffers, then the
// program runs to its end.
void start_program(int unit, Vif& v, uint32_t instr) {
    VuUnit& vu = unit_state(unit);
    VifRegisters& r = v.regs;
    r.itop = r.itops;
    vu.itop = r.itops;
    if (unit == 1) {
        // The program gets the buffer just filled, then tops moves to the other one. With base 0
        // and offset 512, successive starts see top 0, 512, 0, while UNPACK fills the opposite
        // half. Taking top after the swap would hand over the wrong buffer.
        r.top = r.tops;
        vu.top = r.tops;
        if (r.dbf == 0) {
            r.tops = (r.base + r.ofst) & 0x3ff;
            r.dbf = 1;
        } else {
            r.tops = r.base;
            r.dbf = 0;
        }
    }
    vu.runs++;
    run_at(vu, instr);
}

void bulk_done(int unit, Vif& v, const uint32_t* words) {
    uint32_t code = v.bulk_code;
    // Ends the gathering state, so the word after the data is read as a code.
    v.bulk_code = 0;
    if (((code >> 24) & 0x7f) == VIF_MPG) mpg(unit, code, words);
    else unpack(unit, v, code, v.shape, words);
}

// `at` is the code's position inside its quadword.
void command(int unit, Vif& v, uint32_t code, uint32_t at) {
    uint32_t cmd = (code >> 24) & 0x7f;   // bit 31 (interrupt) has no stall to cause here
    uint32_t imm = code & 0xffff;
    v.regs.code = code;
    if (unit == 0 && vif1_only(cmd)) EeHalt("VIF0: code 0x%08x is a VIF1 command", code);
    if (cmd >= 0x60) {
        unpack_shape(unit, v, code, v.shape);
        // Happens with a read cycle length of 0. Recording a need of 0 words would delay the
        // writes until another word arrived.
        if (v.shape.words == 0) {   // nothing but fill cycles
            unpack(unit, v, code, v.shape, nullptr);
            return;
        }
        v.bulk_code = code;
        v.bulk_need = v.shape.words;
        v.bulk_n = 0;
        return;
    }
    switch (cmd) {
    case VIF_NOP:
    case VIF_FLUSHE:
    case VIF_FLUSH:
    case VIF_FLUSHA:
        // A program runs to its end inside start_program, so none is left running for a flush to
        // wait on.
        return;
    case VIF_STCYCL:
        v.regs.cycle = imm;
        return;
    case VIF_OFFSET:
        v.regs.ofst = imm & 0x3ff;
        // Restarts double buffering at the base buffer. BASE alone leaves tops as it is until the
        // next OFFSET or program start.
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
    case VIF_MSKPATH3:
        v.regs.path3_masked = (imm >> 15) & 1;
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
        // A count of 0 means 65,536 quadwords.
        v.direct_qw = imm ? imm : 0x10000;
        v.part_n = 0;
        return;
    case VIF_MPG: {
        // The instructions must start on a 64-bit boundary.
        if ((at & 1) == 0) EeHalt("VIF%d: MPG code 0x%08x is not the last word of a doubleword", unit, code);
        uint32_t num = (code >> 16) & 0xff;
        v.bulk_code = code;
        // Two words per instruction, and a count field of 0 means 256 instructions, or 512 words.
        v.bulk_need = (num ? num : 256) * 2;
        v.bulk_n = 0;
        return;
    }
    case VIF_MSCAL:
    case VIF_MSCALF:
        start_program(unit, v, imm);
        return;
    case VIF_MSCNT:
        start_program(unit, v, unit_state(unit).pc);
        return;
    default:
        EeHalt("VIF%d: invalid code 0x%08x", unit, code);
    }
}

// Quadwords of the GIF packet chain at `qw`: tag after tag until one with EOP.
uint32_t kick_length(const VuUnit& vu, uint32_t qw) {
    uint32_t sent = 0;
    for (;;) {
        const uint32_t* tag = reinterpret_cast<const uint32_t*>(vu.data + ((qw & 0x3ff) << 4));
        uint32_t nloop = tag[0] & 0x7fff;
        bool eop = (tag[0] >> 15) & 1;
        uint32_t flg = (tag[1] >> 26) & 3;
        uint32_t nreg = (tag[1] >> 28) & 15;
        if (nreg == 0) nreg = 16;
        // Data quadwords after the tag: PACKED uses one per register, REGLIST packs two registers
        // in one, otherwise nloop counts quadwords. Three loops of three registers take 9 in
        // PACKED and 5 in REGLIST.
        uint32_t data = flg == GIF_PACKED ? nloop * nreg : flg == GIF_REGLIST ? (nloop * nreg + 1) / 2 : nloop;
        sent += 1 + data;
        // Each tag adds at least one, so this also stops a chain that has no EOP and would circle
        // through memory.
        if (sent > 0x400) EeHalt("XGKICK: the packet at quadword 0x%x is longer than VU1 memory", qw);
        qw = (qw + 1 + data) & 0x3ff;
        if (eop) return sent;
    }
}

// Calls f(address, quadwords) for the pieces of `count` quadwords from `qw`,
// split where the memory wraps.
template <class F>
void each_piece(const VuUnit& vu, uint32_t qw, uint32_t count, F f) {
    while (count) {
        uint32_t a = qw & 0x3ff;
        uint32_t k = std::min(count, 0x400u - a);
        f(vu.data + a * 16, k);
        qw += k;
        count -= k;
    }
}

// Sends `count` quadwords of VU1 memory from `qw` down PATH1, in the pieces
// the wrap at the end of memory makes.
void send_chain(const VuUnit& vu, uint32_t qw, uint32_t count) {
    each_piece(vu, qw, count, [](const uint8_t* at, uint32_t k) { GifPathWrite(GIF_PATH1, at, k); });
}

}  // namespace

// Maps an EE address range to host memory. The whole range must lie in one of the four areas,
// otherwise the result is null; comparing against the space left avoids overflow in addr + bytes.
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
        if (v.bulk_code) {
            // UNPACK / MPG data: used in place when it is all here, gathered
            // otherwise.
            if (v.bulk_n == 0 && n - i >= v.bulk_need) {
                size_t k = v.bulk_need;
                // Position and index move past the data before it is used, so the pointer passed
                // on steps back by k.
                v.pos = static_cast<uint32_t>((v.pos + k) & 3);
                i += k;
                bulk_done(unit, v, words + i - k);
                continue;
            }
            size_t k = std::min<size_t>(n - i, v.bulk_need - v.bulk_n);
            std::memcpy(v.bulk + v.bulk_n, words + i, k * 4);
            v.bulk_n += static_cast<uint32_t>(k);
            v.pos = static_cast<uint32_t>((v.pos + k) & 3);
            i += k;
            if (v.bulk_n == v.bulk_need) bulk_done(unit, v, v.bulk);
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

// Setting the position lets a DIRECT in the second code pass its last-word check, and leaves the
// stream at a quadword start for the data that follows.
void VifWriteTag(int unit, const uint32_t* words) {
    if (unit != 0 && unit != 1) EeHalt("VifWriteTag: no VIF%d", unit);
    // A transferred tag's two codes fill the upper half of its quadword.
    work.vif[unit].pos = 2;
    VifWrite(unit, words, 2);
}

// Drops partly received data and clears the registers, but keeps micro and data memory and the
// registered programs. CYCLE becomes 0, so a STCYCL must come before the next UNPACK.
void VifReset(int unit) {
    if (unit != 0 && unit != 1) return;
    work.vif[unit] = Vif{};
    // Packets still queued are discarded, not sent.
    if (unit == 1) work.kick_qw = 0;
    VuUnit& vu = unit_state(unit);
    vu.top = vu.itop = vu.pc = vu.runs = 0;
}

// Registering an id again replaces its entry, so repeated image builds do not fill the table. Ids
// are limited to 16 bits because an image slot stores them in the upper half of a word.
void VuProgramRegister(int unit, const VuProgram* prog) {
    if ((unit != 0 && unit != 1) || !prog || prog->id > 0xffff || !prog->run)
        EeHalt("VuProgramRegister: bad program for VU%d", unit);
    for (uint32_t i = 0; i < programs.n[unit]; i++)
        if (programs.prog[unit][i]->id == prog->id) {
            programs.prog[unit][i] = prog;
            return;
        }
    if (programs.n[unit] == 64) EeHalt("VuProgramRegister: too many programs for VU%d", unit);
    programs.prog[unit][programs.n[unit]++] = prog;
}

// Fills image, which must have room for 8 bytes per instruction, with the slots program_of reads.
// Instruction 5 of program 3 gets the second word 0x00030005.
void VuProgramImage(int unit, const VuProgram* prog, void* image) {
    VuProgramRegister(unit, prog);
    if (prog->instrs == 0 || prog->instrs > micro_instrs(unit)) EeHalt("VuProgramImage: %s does not fit VU%d", prog->name, unit);
    uint32_t* w = static_cast<uint32_t*>(image);
    for (uint32_t i = 0; i < prog->instrs; i++) {
        w[2 * i] = VU_IMAGE_MARK;
        w[2 * i + 1] = (prog->id << 16) | i;
    }
}

int VuProgramAt(int unit, uint32_t instr) {
    if (unit != 0 && unit != 1) return -1;
    uint32_t entry;
    const VuProgram* p = program_of(unit, instr, &entry);
    return p ? static_cast<int>(p->id) : -1;
}

VuUnit* VuUnitOf(int unit) { return unit == 0 || unit == 1 ? &unit_state(unit) : nullptr; }

uint32_t VuRunAt(VuUnit& vu, uint32_t instr) { return run_at(vu, instr); }

uint32_t VuXgkick(uint32_t qw) {
    // Earlier queued packets go first, so direct and queued kicks keep their order on PATH1.
    VuXgkickFlush();
    VuUnit& vu = unit_state(1);
    uint32_t n = kick_length(vu, qw);
    send_chain(vu, qw, n);
    return n;
}

// Copies the packet at once, so the program may overwrite its buffer before the queue is sent. A
// packet too long for the queue goes out directly, after a flush to keep the order.
uint32_t VuXgkickQueued(uint32_t qw) {
    VuUnit& vu = unit_state(1);
    uint32_t n = kick_length(vu, qw);
    if (n > KICK_QUEUE_QW) {
        VuXgkickFlush();
        send_chain(vu, qw, n);
        return n;
    }
    // Quadword by quadword: a packet is a dozen quadwords, too few for a
    // library copy's set-up.
    __m128i* to = reinterpret_cast<__m128i*>(VuXgkickQueueRoom(n));
    each_piece(vu, qw, n, [&to](const uint8_t* at, uint32_t k) {
        const __m128i* from = reinterpret_cast<const __m128i*>(at);
        // Aligned loads and stores are valid because both buffers are 16-byte aligned and advance
        // by whole quadwords.
        for (uint32_t i = 0; i < k; i++) _mm_store_si128(to + i, _mm_load_si128(from + i));
        to += k;
    });
    return n;
}

// Reserves contiguous room that counts as used immediately, so the caller must fill it before the
// next flush. With 500 quadwords queued and 20 wanted, the queue is sent first and the room starts
// at its beginning.
uint8_t* VuXgkickQueueRoom(uint32_t qwc) {
    if (qwc > KICK_QUEUE_QW) EeHalt("VuXgkickQueueRoom: %u quadwords exceed the queue", qwc);
    if (work.kick_qw + qwc > KICK_QUEUE_QW) VuXgkickFlush();
    uint8_t* at = work.kick_queue + 16 * work.kick_qw;
    work.kick_qw += qwc;
    return at;
}

void VuXgkickFlush() {
    if (!work.kick_qw) return;
    uint32_t n = work.kick_qw;
    work.kick_qw = 0;
    GifPathWrite(GIF_PATH1, work.kick_queue, n);
}

const VifRegisters* VifRegs(int unit) { return unit == 0 || unit == 1 ? &work.vif[unit].regs : nullptr; }

// VifWrite processes the words it is given before it returns, so status reads report no activity.
uint32_t EeVif0StatRead() { return 0; }
uint32_t EeVif1StatRead() { return 0; }
