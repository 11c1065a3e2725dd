/*
 * Follows DMA tags from block to block, steps through each block's VIF codes and feeds the
 * quadwords of DIRECT transfers to a GIF tag parser, which records register writes and vertices.
 * PktDecodeChain drives the walk and vif_block handles one block. One GifStream serves the whole
 * chain, so a GIF tag opened in one block can take its data from later ones. All of them fill the
 * same PktChain, and a code that cannot be decoded sets its error and ends the walk with what was
 * gathered so far.
 */
#include "tests/support/pkt_chain.h"

#include <cstring>

#include "platform/ee/ee_addr.h"

namespace {

constexpr int REG_PRIM = 0x00, REG_RGBAQ = 0x01, REG_ST = 0x02, REG_XYZF2 = 0x04, REG_XYZ2 = 0x05;
constexpr int REG_XYZF3 = 0x0C, REG_XYZ3 = 0x0D, DESC_AD = 0x0E, DESC_NOP = 0x0F;

struct Words {
    uint32_t w[4];
};

Words words_at(const unsigned char* p) {
    Words q;
    std::memcpy(q.w, p, 16);
    return q;
}

uint64_t lo64(const Words& q) { return q.w[0] | static_cast<uint64_t>(q.w[1]) << 32; }
uint64_t hi64(const Words& q) { return q.w[2] | static_cast<uint64_t>(q.w[3]) << 32; }

// The GIF's state across DIRECT transfers: the open tag and what remains.
class GifStream {
public:
    explicit GifStream(PktChain& out) : out_(out) {}

    void Quadword(const Words& q, PktBlock& block) {
        // left_ counts what the open tag still expects: quadwords in PACKED and IMAGE mode, single
        // registers in REGLIST. At zero the quadword is read as a new tag, so a tag with nloop 0
        // is followed directly by another tag.
        if (left_ == 0) {
            Open(q, block);
            return;
        }
        switch (tag_.flg) {
        case 0: Packed(q); break;
        case 1:
            Reg(lo64(q));
            // An odd register count leaves the last upper half as padding: 3 registers take two
            // quadwords, and the second one's upper half is skipped.
            if (left_ > 0) Reg(hi64(q));
            break;
        default: left_--; break;   // image data
        }
    }

private:
    void Open(const Words& q, PktBlock& block) {
        PktGifTag t{};
        t.lo = lo64(q);
        t.hi = hi64(q);
        t.nloop = static_cast<int>(t.lo & 0x7FFF);
        t.eop = (t.lo >> 15) & 1;
        t.pre = (t.lo >> 46) & 1;
        t.prim = static_cast<uint32_t>((t.lo >> 47) & 0x7FF);
        t.flg = static_cast<int>((t.lo >> 58) & 3);
        t.nreg = static_cast<int>(t.lo >> 60);
        // The 4-bit field writes 16 as 0; the change also keeps the modulo in Next from dividing
        // by zero.
        if (t.nreg == 0) t.nreg = 16;
        // Taken before the PRIM write below, so that write counts as this tag's first entry.
        t.first_write = out_.writes.size();
        block.tags.push_back(t);
        tag_ = t;
        q_ = 0x3F800000u;
        reg_index_ = 0;
        left_ = t.flg == 2 ? t.nloop : t.nloop * t.nreg;
        if (t.pre && t.flg != 2) Write(REG_PRIM, t.prim);
    }

    // Descriptors are 4 bits each from the lowest up: with nreg 3 and hi 0x412 the loop reads 2,
    // 1, 4, which is ST, RGBAQ, XYZF2.
    int Desc() const { return static_cast<int>((tag_.hi >> (4 * reg_index_)) & 0xF); }
    void Next() {
        reg_index_ = (reg_index_ + 1) % tag_.nreg;
        left_--;
    }

    void Packed(const Words& q) {
        const int d = Desc();
        Next();
        switch (d) {
        case DESC_AD: Write(static_cast<int>(q.w[2] & 0xFF), lo64(q)); break;
        case DESC_NOP: break;
        case REG_ST:
            // Q arrives with ST but is written with RGBAQ, so it affects only colours that come
            // after it in the tag.
            q_ = q.w[2];
            Write(REG_ST, lo64(q));
            break;
        case REG_RGBAQ:
            // Each component is the low byte of its own word: 0x11, 0x22, 0x33, 0x80 make the low
            // half 0x80332211.
            Write(REG_RGBAQ, (q.w[0] & 0xFF) | (q.w[1] & 0xFF) << 8 | (q.w[2] & 0xFF) << 16 | (q.w[3] & 0xFF) << 24 |
                                 static_cast<uint64_t>(q_) << 32);
            break;
        case REG_XYZ2:
            Write((q.w[3] >> 15) & 1 ? REG_XYZ3 : REG_XYZ2,
                  (q.w[0] & 0xFFFF) | static_cast<uint64_t>(q.w[1] & 0xFFFF) << 16 | static_cast<uint64_t>(q.w[2]) << 32);
            break;
        case REG_XYZF2:
            // Z starts at bit 4 of word 2 and fog at bit 4 of word 3, so a word 2 of 0x1230 gives
            // Z 0x123. Bit 15 of word 3 selects the register that does not kick.
            Write((q.w[3] >> 15) & 1 ? REG_XYZF3 : REG_XYZF2,
                  (q.w[0] & 0xFFFF) | static_cast<uint64_t>(q.w[1] & 0xFFFF) << 16 |
                      static_cast<uint64_t>((q.w[2] >> 4) & 0xFFFFFF) << 32 |
                      static_cast<uint64_t>((q.w[3] >> 4) & 0xFF) << 56);
            break;
        default: Write(d, lo64(q)); break;
        }
    }

    void Reg(uint64_t v) {
        const int d = Desc();
        Next();
        // These two descriptors use up their 64 bits without recording a write.
        if (d != DESC_AD && d != DESC_NOP) Write(d, v);
    }

    void Write(int reg, uint64_t value) {
        out_.writes.push_back({reg, value});
        // st_ and rgbaq_ are not reset when a tag opens, so a vertex can take values written under
        // an earlier tag.
        if (reg == REG_ST) st_ = value;
        if (reg == REG_RGBAQ) rgbaq_ = value;
        if (reg == REG_XYZ2 || reg == REG_XYZ3 || reg == REG_XYZF2 || reg == REG_XYZF3)
            out_.vertices.push_back({st_, rgbaq_, value, reg});
    }

    PktChain& out_;
    PktGifTag tag_{};
    int left_ = 0;
    int reg_index_ = 0;
    uint32_t q_ = 0x3F800000u;
    uint64_t st_ = 0, rgbaq_ = 0;
};

// The VIF codes and data of one block; false (with the error set) on a code
// the decoder does not take.
bool vif_block(PktChain& out, GifStream& gif, PktBlock& block, const unsigned char* data) {
    std::vector<uint32_t> w = {block.vif[0], block.vif[1]};
    // The tag's codes are words 2 and 3 of its quadword: data that follows
    // starts quadword-aligned after word 3.
    size_t i = 0;
    const size_t n_data = static_cast<size_t>(block.qwc) * 4;
    auto word = [&](size_t k) {
        uint32_t v;
        std::memcpy(&v, data + 4 * (k - 2), 4);
        return v;
    };
    const size_t total = 2 + n_data;
    while (i < total) {
        const uint32_t code = i < 2 ? w[i] : word(i);
        const uint32_t cmd = (code >> 24) & 0x7F;
        i++;
        if (cmd == 0x00 || cmd == 0x10 || cmd == 0x11 || cmd == 0x13) continue;   // NOP, FLUSHE, FLUSH, FLUSHA
        if (cmd == 0x50 || cmd == 0x51) {
            // A count of 0 stands for 65536. A DIRECT in data word 0 leaves i at 3, and the
            // alignment below moves it to 6, the start of data quadword 1.
            const size_t qwc = (code & 0xFFFF) ? (code & 0xFFFF) : 65536;
            // Position i counts the tag's two codes first: word k of the data
            // is position k + 2, so quadword boundaries fall at 2 mod 4.
            while ((i + 2) % 4 != 0) i++;
            // Checked before any quadword is read, so the loop below stays inside the block's
            // data.
            if (i + qwc * 4 > total) {
                out.error = "DIRECT runs past its block";
                return false;
            }
            for (size_t k = 0; k < qwc; k++) gif.Quadword(words_at(data + 4 * (i - 2) + 16 * k), block);
            i += qwc * 4;
            continue;
        }
        out.error = "VIF code " + std::to_string(cmd) + " not decoded";
        return false;
    }
    return true;
}

}  // namespace

std::vector<uint64_t> PktChain::Values(int reg) const {
    std::vector<uint64_t> v;
    for (const PktWrite& w : writes)
        if (w.reg == reg) v.push_back(w.value);
    return v;
}

int PktChain::CountBlocks(uint32_t qwc) const {
    int n = 0;
    for (const PktBlock& b : blocks) n += b.qwc == qwc;
    return n;
}

PktChain PktDecodeChain(const void* chain, int max_blocks) {
    PktChain out;
    GifStream gif(out);
    const unsigned char* start = static_cast<const unsigned char*>(chain);
    const unsigned char* p = start;
    bool contiguous = true;
    for (int n = 0; n < max_blocks; n++) {
        const Words t = words_at(p);
        PktBlock b{};
        b.id = static_cast<int>((t.w[0] >> 28) & 7);
        b.qwc = t.w[0] & 0xFFFF;
        b.addr = t.w[1];
        b.vif[0] = t.w[2];
        b.vif[1] = t.w[3];
        // Offsets from the start mean nothing once a NEXT tag has jumped, so later blocks get
        // SIZE_MAX.
        b.offset = contiguous ? static_cast<size_t>(p - start) : SIZE_MAX;
        const unsigned char* data = p + 16;
        const unsigned char* next = data + 16 * b.qwc;
        switch (b.id) {
        case 1: break;                                                // CNT
        case 7: break;                                                // END
        // NEXT keeps its data inline and moves only the following tag; the reference tags below do
        // the opposite.
        case 2: next = static_cast<const unsigned char*>(EePtr(b.addr)); break;   // NEXT
        case 0: case 3: case 4:                                       // REFE, REF, REFS
            data = static_cast<const unsigned char*>(EePtr(b.addr));
            next = p + 16;
            break;
        default: out.error = "DMA tag id " + std::to_string(b.id) + " not decoded"; return out;
        }
        // Stored before its data is decoded, so GIF tags attach to the stored block and a block
        // that fails is still listed.
        out.blocks.push_back(b);
        if (!vif_block(out, gif, out.blocks.back(), data)) return out;
        // Inline data of CNT and END counts: a first CNT with qwc 3 gives 16 + 48 = 64 bytes. A
        // REF adds only its 16-byte tag.
        if (contiguous) out.bytes = static_cast<size_t>((b.id == 1 || b.id == 7 ? next : p + 16) - start);
        if (b.id == 7 || b.id == 0) {
            out.ended = true;
            return out;
        }
        if (b.id == 2) contiguous = false;
        p = next;
    }
    out.error = "no END within the blocks walked";
    return out;
}
