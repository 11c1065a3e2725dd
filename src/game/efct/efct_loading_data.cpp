#include "src/game/efct/efct_loading_data.h"

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <vector>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_script.h"
#include "platform/ee/ee_printf.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr u32 NODE_SIZE = sizeof(EfctInitData);

// ---- checks of stored data ----

// Marks per word of a binary under check: a word rewritten in place may
// belong to one record only, and a script read later must not share a word
// with anything rewritten.
enum : u8 { MARK_WRITTEN = 1, MARK_READ = 2 };

struct BinaryCheck {
    const u8* base;
    u64 size;
    bool usable;   // the tree is unserialized already: references are addresses
    u32 baseAddr;
    u8* marks;     // one per word
};

u32 word_at(const BinaryCheck& c, u64 pos) {
    u32 v;
    std::memcpy(&v, c.base + pos, sizeof v);
    return v;
}

bool span(const BinaryCheck& c, u64 pos, u64 len) { return pos <= c.size && len <= c.size - pos; }

// The position a reference of the record at `from` names: an offset from the
// record in stored form, an address in usable form.
bool resolve(const BinaryCheck& c, u64 from, u32 value, u64* pos) {
    // Offsets count modulo 2^32, so a record may name one stored before it.
    *pos = c.usable ? u32(value - c.baseAddr) : u32(from + value);
    return *pos < c.size && *pos % 4 == 0;
}

bool mark(BinaryCheck& c, u64 pos, u64 len, u8 how) {
    if (!span(c, pos, len)) return false;
    for (u64 w = pos / 4; w < (pos + len + 3) / 4; w++) {
        const u8 m = c.marks[w];
        if ((m & MARK_WRITTEN) || (how == MARK_WRITTEN && (m & (MARK_WRITTEN | MARK_READ)))) return false;
        c.marks[w] |= how;
    }
    return true;
}

// A zero-terminated table of words at pos, its terminator inside; marks it
// rewritten and gives its entry count.
bool check_zero_table(BinaryCheck& c, u64 pos, u32* nums) {
    u32 n = 0;
    for (;; n++) {
        if (!span(c, pos + 4u * n, 4)) return false;
        if (word_at(c, pos + 4u * n) == 0) break;
    }
    *nums = n;
    return mark(c, pos, 4u * (n + 1), MARK_WRITTEN);
}

// A script: instructions up to its End or Loop, all inside.
bool check_script(BinaryCheck& c, u64 pos) {
    const u64 start = pos;
    for (;;) {
        if (!span(c, pos, 4)) return false;
        const u32 head = word_at(c, pos);
        if ((head >> 16) == EFCT_INST_END || (head >> 16) == EFCT_INST_LOOP) break;
        pos += 4u * (1u + (head & 0xFFFFu));
    }
    return mark(c, start, pos + 4 - start, MARK_READ);
}

bool check_node(BinaryCheck& c, u64 pos, int depth) {
    if (depth > EFCT_INIT_DATA_DEPTH_MAX || pos % 4 || !mark(c, pos, NODE_SIZE, MARK_WRITTEN)) return false;
    EfctInitData node;
    std::memcpy(static_cast<void*>(&node), c.base + pos, NODE_SIZE);
    if ((node.binaryFlg == 0) != c.usable) return false;
    u64 at;
    if (node.initData.addr) {
        if (!resolve(c, pos, node.initData.addr, &at)) return false;
        if (node.version == 0) {
            if (!mark(c, at, 4, MARK_WRITTEN)) return false;
        } else {
            u32 nums;
            if (!check_zero_table(c, at, &nums)) return false;
            for (u32 i = 0; i < nums; i++) {
                u64 data;
                if (!resolve(c, pos, word_at(c, at + 4u * i), &data) || !mark(c, data, 4, MARK_WRITTEN)) return false;
            }
        }
    }
    if (node.instTag.addr) {
        u32 nums;
        if (!resolve(c, pos, node.instTag.addr, &at) || !check_zero_table(c, at, &nums)) return false;
        for (u32 i = 0; i < nums; i++) {
            u64 script;
            if (!resolve(c, pos, word_at(c, at + 4u * i), &script) || !check_script(c, script)) return false;
        }
    }
    if (node.childInitData.addr) {
        // The child table holds a spare entry for the terminator.
        if (!resolve(c, pos, node.childInitData.addr, &at) || !mark(c, at, 4u * (node.childNums + 1u), MARK_WRITTEN))
            return false;
        if (c.usable && word_at(c, at + 4u * node.childNums) != 0) return false;
        for (u32 i = 0; i < node.childNums; i++) {
            const u32 ref = word_at(c, at + 4u * i);
            u64 child;
            if (!ref || !resolve(c, pos, ref, &child) || !check_node(c, child, depth + 1)) return false;
        }
    } else if (node.childNums) {
        return false;
    }
    return true;
}

// The data header's tables and names lie inside its entry.
bool check_data_header(const EfctDataHeader* h, u32 size) {
    if (size < sizeof(EfctDataHeader)) return false;
    auto inside = [size](u32 offset, u32 nums, u32 elem) {
        return offset == 0 || (u64{offset} + u64{nums} * elem <= size);
    };
    const u32 name = EFCT_DATA_HEADER_NAME_SIZE;
    return inside(h->animNameTable, h->animNums, name) && inside(h->texDarIDTable, h->animNums, 4) &&
           inside(h->animDarIDTable, h->animNums, 4) && inside(h->modelIDTable, h->modelNums, 4) &&
           inside(h->motionDarIDTable, h->motionNums, 4) && inside(h->eventDarIDTable, h->eventNums, 4) &&
           inside(h->boneNameTable, h->boneNums, name) && inside(h->boneDarIDTable, h->boneNums, 4) &&
           inside(h->modelNameTable, h->modelNums, name) && inside(h->motionNameTable, h->motionNums, name) &&
           inside(h->eventNameTable, h->eventNums, name);
}

// ---- the data header's resources ----

const u8* header_at(const EfctDataHeader* h, u32 offset) { return reinterpret_cast<const u8*>(h) + offset; }

int id_at(const EfctDataHeader* h, u32 table, int i) {
    s32 v;
    std::memcpy(&v, header_at(h, table) + 4 * i, sizeof v);
    return v;
}

// Name i of a table, cut to the key size (stored names need not end inside
// their 128 bytes).
const char* name_at(const EfctDataHeader* h, u32 table, int i, char* out) {
    std::memcpy(out, header_at(h, table) + EFCT_DATA_HEADER_NAME_SIZE * i, EFCT_DATA_HEADER_NAME_SIZE);
    out[EFCT_DATA_HEADER_NAME_SIZE - 1] = '\0';
    return out;
}

bool overlaps(const void* a, u32 aSize, const void* b, u32 bSize) {
    const u64 at = EeAddr(a), bt = EeAddr(b);
    return at < bt + bSize && bt < at + aSize;
}

void* entry_data(int no) { return DarDataAddress(static_cast<u_int>(no)); }

using AddFunc = void* (*)(void* data, const char* name, int darID);
using DelFunc = void* (*)(void* data, const char* name);

// Entries -1 are skipped; so is the whole step when a table is missing.
void attach_entries(const EfctDataHeader* h, int nums, u32 idTable, u32 nameTable, AddFunc add) {
    if (!idTable || !nameTable) return;
    char name[EFCT_DATA_HEADER_NAME_SIZE];
    for (int i = 0; i < nums; i++) {
        const int no = id_at(h, idTable, i);
        if (no != -1) add(entry_data(no), name_at(h, nameTable, i, name), no);
    }
}

void detach_entries(const EfctDataHeader* h, int nums, u32 idTable, u32 nameTable, DelFunc del) {
    if (!idTable || !nameTable) return;
    char name[EFCT_DATA_HEADER_NAME_SIZE];
    for (int i = 0; i < nums; i++) {
        const int no = id_at(h, idTable, i);
        if (no != -1) del(entry_data(no), name_at(h, nameTable, i, name));
    }
}

// ---- unserializing ----

// A record's offset made an address, modulo 2^32 as the console counts.
u8* at(void* base, u32 offset) { return static_cast<u8*>(EePtr(EeAddr(base) + offset)); }

void* type_data(const EfctBasicFunc* f, void* source, int allocFlg) {
    // A type without its own operation uses its stored data as it lies.
    return f && f->initDataUnserializeFunc ? f->initDataUnserializeFunc(source, allocFlg) : source;
}

u32 zero_table_nums(const u32* table) {
    u32 n = 0;
    while (table[n]) n++;
    return n;
}

// Words of a script up to and including its End or Loop head.
u32 script_words(const u32* script) {
    u32 n = 0;
    while ((script[n] >> 16) != EFCT_INST_END && (script[n] >> 16) != EFCT_INST_LOOP) n += 1 + (script[n] & 0xFFFFu);
    return n + 1;
}

// One claimant of an effect binary's words: a node, a table, a script, a
// record, a key array or a name, known by what it is and its extent.
// Claiming its own block again merges.
struct Claimant {
    const char* what;
    u32 at;        // byte offset in the binary
    u32 len;
    bool written;  // some claim of it rewrites its words
    u32 next;      // 1 + the next claimant starting in the same word, 0 none
};

// The binary that stored records must lie in while it is set.
struct UnserializeSpan {
    u32 base;
    u32 size;
    // Per word of an effect binary (null: no claims): 1 + the index of a
    // claimant holding it, 0 none; whether read claimants share it; 1 + the
    // first claimant starting in it.
    u32* owners;
    u8* shared;
    u32* starts;
    Claimant* claimants;
    u32 claimantNums, claimantMax;
    const u8* stored;       // in a claim pass: the binary as stored, which the pass runs over a copy of
    bool set;
    bool reported;          // one report per binary
    u32 refusals;
    u32 conflicts;          // claims refused because they met another
    EfctClaimHookFunc claimHook;
    EfctSpanHookFunc spanHook;
};
UnserializeSpan unserializeSpan;

bool span_holds(u32 addr, u64 len) {
    const UnserializeSpan& s = unserializeSpan;
    if (!s.set) return true;
    const u32 at = addr - s.base;
    return addr >= s.base && at <= s.size && len <= u64{s.size} - at;
}

void refuse(const char* what, u32 addr) {
    UnserializeSpan& s = unserializeSpan;
    s.refusals++;
    if (!s.reported) scePrintf("effect data: %s at 0x%08x lies outside its binary, record refused\n", what, addr);
    s.reported = true;
}

// A claim refused as it meets another claimant (reported once per binary).
void meet(const char* what, u32 addr, const char* why) {
    UnserializeSpan& s = unserializeSpan;
    s.refusals++;
    s.conflicts++;
    if (!s.reported) scePrintf("effect data: %s at 0x%08x %s, record refused\n", what, addr, why);
    s.reported = true;
}

// The claimant `what` of len bytes at `at`, 1 + its index, or 0.
u32 claimant_of(const char* what, u32 at, u64 len) {
    const UnserializeSpan& s = unserializeSpan;
    for (u32 i = s.starts[at / 4]; i; i = s.claimants[i - 1].next) {
        const Claimant& c = s.claimants[i - 1];
        if (c.at == at && c.len == len && std::strcmp(c.what, what) == 0) return i;
    }
    return 0;
}

u32 new_claimant(const char* what, u32 at, u64 len) {
    UnserializeSpan& s = unserializeSpan;
    if (s.claimantNums == s.claimantMax) {
        const u32 max = s.claimantMax ? 2 * s.claimantMax : 64;
        auto* more = static_cast<Claimant*>(zuCallocOrNull(static_cast<int>(max), sizeof(Claimant)));
        if (!more) return 0;
        if (s.claimantNums) std::memcpy(static_cast<void*>(more), s.claimants, s.claimantNums * sizeof(Claimant));
        zuFree(s.claimants);
        s.claimants = more;
        s.claimantMax = max;
    }
    s.claimants[s.claimantNums] = Claimant{what, at, static_cast<u32>(len), false, s.starts[at / 4]};
    s.starts[at / 4] = ++s.claimantNums;
    return s.claimantNums;
}

// Claims len bytes at addr (inside the span) for the record, table, script,
// key array or name `what` of that extent, read or rewritten in place. The
// words of a claimant that rewrites are its own alone: any other claim on
// one of them meets it and is refused, whatever byte either starts at.
// Claimants that only read may share words (names are packed by the byte).
// In a claim pass a claim is refused too over a word the pass rewrote
// already: a claimant claims what it rewrites before it rewrites it.
bool claim(u32 addr, u64 len, u8 how, const char* what) {
    UnserializeSpan& s = unserializeSpan;
    if (s.set && s.claimHook) s.claimHook(what, addr - s.base, len, how == MARK_WRITTEN);
    if (!s.owners || len == 0) return true;
    const u32 at = addr - s.base;
    const u8* now = static_cast<const u8*>(EePtr(s.base));
    const u64 first = at / 4, last = (u64{at} + len + 3) / 4;
    u32 mine = claimant_of(what, at, len);
    const bool writes = how == MARK_WRITTEN || (mine && s.claimants[mine - 1].written);
    bool ok = true;
    for (u64 w = first; ok && w < last; w++) {
        const u32 o = s.owners[w];
        if (o && o == mine) ok = !writes || !s.shared[w];
        else if (o) ok = !writes && !s.claimants[o - 1].written;
        // The binary's last word may be cut short by its size.
        const u64 bytes = u64{s.size} - 4 * w < 4 ? u64{s.size} - 4 * w : 4;
        if (s.stored && std::memcmp(now + 4 * w, s.stored + 4 * w, bytes) != 0) ok = false;
    }
    if (!ok) {
        meet(what, addr, "shares words with another");
        return false;
    }
    if (!mine) mine = new_claimant(what, at, len);
    if (!mine) {
        meet(what, addr, "cannot be checked in the heap left");
        return false;
    }
    for (u64 w = first; w < last; w++) {
        if (!s.owners[w]) s.owners[w] = mine;
        else if (s.owners[w] != mine) s.shared[w] = 1;
    }
    if (writes) s.claimants[mine - 1].written = true;
    return true;
}

// The span check and the claim of a block read or rewritten in place.
bool claim_block(u32 addr, u64 len, u8 how, const char* what) {
    if (!span_holds(addr, len)) {
        refuse(what, addr);
        return false;
    }
    return claim(addr, len, how, what);
}

// Effect data left out (missing, or refused by the checks), each reported
// once: callers that try again every frame would fill the log. An entry
// that attaches is forgotten, so that it is reported again should it break.
constexpr int REPORTED_MAX = 16;
struct LeftOutEffects {
    int no[REPORTED_MAX];
    u32 n;
};
LeftOutEffects leftOut;

// `what` is "header" or "binary"; `binaryNo` the binary's entry when known.
void left_out(int no, const char* what, const char* why, int binaryNo = -1) {
    LeftOutEffects& r = leftOut;
    for (u32 i = 0; i < r.n && i < REPORTED_MAX; i++)
        if (r.no[i] == no) return;
    r.no[r.n++ % REPORTED_MAX] = no;
    if (binaryNo >= 0) scePrintf("effect data %d: %s %d %s, effect left out\n", no, what, binaryNo, why);
    else scePrintf("effect data %d: %s %s, effect left out\n", no, what, why);
}

void attached(int no) {
    LeftOutEffects& r = leftOut;
    for (u32 i = 0; i < r.n && i < REPORTED_MAX; i++)
        if (r.no[i] == no) r.no[i] = -1;
}

void* heap_copy(const void* source, u32 size) {
    void* p = zuMalloc(static_cast<int>(size));
    std::memcpy(p, source, size);
    return p;
}

u16 flags_of_version(u16 flg, u8 version) {
    if (version == 6) return flg;
    if (version == 5) return flg & 0xF;
    if (version == 4) return flg & 0x3;
    if (version <= 3) return flg & 0x1;
    return flg & 0xFF;
}

}  // namespace

namespace {

// The word marks of a binary that passes the check, else null.
u8* checked_marks(const EfctBinaryHeader* binHeader, u32 size) {
    if (!binHeader || size < sizeof(EfctBinaryHeader)) return nullptr;
    const u64 binSize = static_cast<u32>(binHeader->binSize);
    if (binHeader->binSize < static_cast<s32>(sizeof(EfctBinaryHeader)) || binSize > size) return nullptr;
    const u64 root = static_cast<u32>(binHeader->offset);
    if (root % 4 || root + NODE_SIZE > binSize) return nullptr;
    BinaryCheck c;
    c.base = reinterpret_cast<const u8*>(binHeader);
    c.size = binSize;
    c.baseAddr = EeAddr(binHeader);
    c.usable = reinterpret_cast<const EfctInitData*>(c.base + root)->binaryFlg == 0;
    // The check refuses what it has no memory to check, rather than halt.
    c.marks = static_cast<u8*>(zuCallocOrNull(static_cast<int>(binSize / 4 + 1), 1));
    if (!c.marks) return nullptr;
    if (mark(c, 0, sizeof(EfctBinaryHeader), MARK_WRITTEN) && check_node(c, root, 0)) return c.marks;
    zuFree(c.marks);
    return nullptr;
}

// One claim pass: the tree of a stored binary made usable in place over a
// copy of it, every record, table and script claiming its words as it goes,
// the binary itself untouched. False when two claims met, or when the copy
// has a word rewritten that no claim holds or that two claims hold.
bool claim_pass(const EfctBinaryHeader* bin, u32 binSize, void* copy) {
    std::memcpy(copy, bin, binSize);
    EfctBasicUnserializeSetSpan(copy, binSize);
    UnserializeSpan& s = unserializeSpan;
    bool ok = s.owners != nullptr;
    if (ok) {
        // The pass is silent: the loader reports the binary once.
        s.reported = true;
        s.stored = reinterpret_cast<const u8*>(bin);
        const u32 conflicts = s.conflicts;
        EfctInitDataUnserialize(EfctBinaryHeaderGetData(static_cast<EfctBinaryHeader*>(copy)), 0);
        ok = s.conflicts == conflicts;
        const u8* now = static_cast<const u8*>(copy);
        for (u32 w = 0; ok && w < binSize / 4; w++) {
            if (std::memcmp(now + 4 * w, s.stored + 4 * w, 4) == 0) continue;
            // Every word rewritten belongs to the one claimant that claimed
            // it written; any other is a type that rewrites what it did not
            // claim so.
            const bool held = s.owners[w] && s.claimants[s.owners[w] - 1].written && !s.shared[w];
            assert(held && "effect data word rewritten in place without its written claim");
            if (!held) ok = false;
        }
    }
    EfctBasicUnserializeSetSpan(nullptr, 0);
    return ok;
}

// Whether the in-place pass over a stored binary rewrites only words that
// one claim holds. Two passes over copies at different addresses: a word
// whose stored value happens to equal what one pass writes there still
// changes in the other.
bool claims_hold(const EfctBinaryHeader* bin, u32 binSize) {
    void* copies[2] = {zuCallocOrNull(static_cast<int>(binSize), 1), zuCallocOrNull(static_cast<int>(binSize), 1)};
    const bool ok = copies[0] && copies[1] && claim_pass(bin, binSize, copies[0]) && claim_pass(bin, binSize, copies[1]);
    zuFree(copies[0]);
    zuFree(copies[1]);
    return ok;
}

// Binaries this module made usable in place, with the usable image it made:
// only such a binary is taken again in usable form, as data from a disc, a
// card or a file is always stored. The image is compared whole (the nodes'
// reference counts aside, the one run-time write), so that whatever a read
// put over the binary since, by any path into any buffer, is refused unless
// it is the very image made here, which the checks passed. One entry per
// place: a binary made usable over another's bytes replaces it, and one
// whose heap block is gone is dropped as the next is added. The block is
// known by its start, so that whether it still lives is one lookup, not a
// walk of the heap's blocks; a binary in no heap block is never taken again,
// so it is not remembered.
struct UsableBinary {
    u32 addr;
    u32 blockStart;
    u32 block;   // its serial
    std::vector<u8> image;
    std::vector<u32> counts;   // byte offsets of its nodes' reference counts, ascending
};
struct UsableBinaries {
    std::vector<UsableBinary> list;
};
UsableBinaries usableBinaries;

constexpr u32 REF_COUNT_AT = offsetof(EfctInitData, refCount);
constexpr u32 REF_COUNT_SIZE = sizeof(EfctInitData::refCount);

bool image_holds(const UsableBinary& b, const u8* now) {
    const u8* was = b.image.data();
    u32 from = 0;
    for (u32 at : b.counts) {
        if (std::memcmp(now + from, was + from, at - from) != 0) return false;
        from = at + REF_COUNT_SIZE;
    }
    return std::memcmp(now + from, was + from, b.image.size() - from) == 0;
}

bool block_lives(const UsableBinary& b) { return zuMemBlockSerial(EePtr(b.blockStart)) == b.block; }

bool made_usable(const EfctBinaryHeader* bin, u32 binSize) {
    for (const UsableBinary& b : usableBinaries.list)
        if (b.addr == EeAddr(bin) && b.image.size() == binSize && block_lives(b))
            return image_holds(b, reinterpret_cast<const u8*>(bin));
    return false;
}

// The reference counts of the nodes the pass just made usable: the "node"
// claimants of the binary set.
std::vector<u32> node_counts() {
    const UnserializeSpan& s = unserializeSpan;
    std::vector<u32> counts;
    for (u32 i = 0; i < s.claimantNums; i++)
        if (std::strcmp(s.claimants[i].what, "node") == 0) counts.push_back(s.claimants[i].at + REF_COUNT_AT);
    std::sort(counts.begin(), counts.end());
    return counts;
}

void add_usable(const EfctBinaryHeader* bin, u32 binSize, std::vector<u32> counts) {
    std::vector<UsableBinary>& list = usableBinaries.list;
    const u32 addr = EeAddr(bin);
    std::erase_if(list, [addr, binSize](const UsableBinary& b) {
        const bool over = b.addr < addr + u64{binSize} && addr < b.addr + u64{b.image.size()};
        return over || !block_lives(b);
    });
    const void* start = zuMemBlockStart(bin);
    if (!start) return;
    const auto* p = reinterpret_cast<const u8*>(bin);
    list.push_back(UsableBinary{addr, EeAddr(start), zuMemBlockSerial(start), std::vector<u8>(p, p + binSize),
                                std::move(counts)});
}

// The tree of a binary that passed, made usable against its bounds.
EfctInitData* unserialize_checked(EfctBinaryHeader* bin, int allocFlg) {
    const u32 binSize = static_cast<u32>(bin->binSize);
    // A tree made usable in place already is what it is.
    if (!EfctBinaryHeaderGetData(bin)->binaryFlg) return EfctBinaryHeaderGetData(bin);
    EfctBasicUnserializeSetSpan(bin, binSize);
    EfctInitData* root = EfctInitDataUnserialize(EfctBinaryHeaderGetData(bin), allocFlg);
    std::vector<u32> counts = root && !allocFlg ? node_counts() : std::vector<u32>{};
    EfctBasicUnserializeSetSpan(nullptr, 0);
    if (root && !allocFlg) add_usable(bin, binSize, std::move(counts));
    return root;
}

}  // namespace

int EfctBinaryHeaderCheck(const EfctBinaryHeader* binHeader, u32 size) {
    u8* marks = checked_marks(binHeader, size);
    zuFree(marks);
    return marks ? 1 : 0;
}

int EfctBinaryHeaderClaimsHold(const EfctBinaryHeader* binHeader, u32 size) {
    if (!EfctBinaryHeaderCheck(binHeader, size)) return 0;
    const auto* root = reinterpret_cast<const EfctInitData*>(reinterpret_cast<const u8*>(binHeader) +
                                                             static_cast<u32>(binHeader->offset));
    const u32 binSize = static_cast<u32>(binHeader->binSize);
    // A usable tree is not rewritten again; one that merely says it is
    // usable is refused.
    if (!root->binaryFlg) return made_usable(binHeader, binSize) ? 1 : 0;
    return claims_hold(binHeader, binSize) ? 1 : 0;
}

EfctInitData* EfctBinaryHeaderUnserialize(EfctBinaryHeader* binHeader, u32 size, int allocFlg) {
    if (!EfctBinaryHeaderClaimsHold(binHeader, size)) return nullptr;
    return unserialize_checked(binHeader, allocFlg);
}

int EfctInitDataCheckInSpan(const EfctInitData* const* nodes, int nums, const u32* reserved, int reservedNums) {
    const UnserializeSpan& s = unserializeSpan;
    if (!s.set) return 1;
    BinaryCheck c;
    c.base = static_cast<const u8*>(EePtr(s.base));
    c.size = s.size;
    c.baseAddr = s.base;
    c.marks = static_cast<u8*>(zuCallocOrNull(static_cast<int>(s.size / 4 + 1), 1));
    bool ok = c.marks != nullptr;
    for (int i = 0; ok && i < reservedNums; i++)
        ok = span_holds(reserved[2 * i], reserved[2 * i + 1]) &&
             mark(c, reserved[2 * i] - s.base, reserved[2 * i + 1], MARK_WRITTEN);
    for (int i = 0; ok && i < nums; i++) {
        const u32 addr = EeAddr(nodes[i]);
        ok = nodes[i] && addr % 4 == 0 && span_holds(addr, NODE_SIZE);
        if (!ok) break;
        c.usable = nodes[i]->binaryFlg == 0;
        ok = check_node(c, addr - s.base, 0);
    }
    zuFree(c.marks);
    return ok ? 1 : 0;
}

EfctInitData* EfctLoadingDataHeaderAttachAllData(int edhid) {
    void* data = DarDataAddress(static_cast<u_int>(edhid));
    if (!data) {
        left_out(edhid, "header", "not loaded");
        return nullptr;
    }
    return EfctLoadingDataHeaderAttachAllDataMain(static_cast<EfctDataHeader*>(data), nullptr);
}

EfctInitData* EfctLoadingDataHeaderAttachAllDataByDataAddress(EfctDataHeader* data, EfctBinaryHeader* emdData) {
    if (!data) {
        zulibc::printf("EfctLoadingDataHeaderAttachAllDataByDataAddress  Miss :%x\n", 0u);
        return nullptr;
    }
    return EfctLoadingDataHeaderAttachAllDataMain(data, emdData);
}

namespace {

EfctInitData* attach_all(EfctDataHeader* data, EfctBinaryHeader* emdData) {
    // Everything is checked before anything is attached, so a refused file
    // leaves no references behind.
    if (!data) return nullptr;
    const int no = DarDataNoAt(data);
    if (!check_data_header(data, DarDataSizeAt(data))) {
        left_out(no, "header", "damaged");
        return nullptr;
    }
    EfctBinaryHeader* bin = emdData ? emdData : static_cast<EfctBinaryHeader*>(entry_data(data->efctDarID));
    const int binaryNo = emdData ? DarDataNoAt(emdData) : data->efctDarID;
    if (!bin) {
        left_out(no, "binary", "not loaded", binaryNo);
        return nullptr;
    }
    if (!EfctBinaryHeaderCheck(bin, DarDataSizeAt(bin))) {
        left_out(no, "binary", "damaged", binaryNo);
        return nullptr;
    }
    // The header's tables and names are read again at detach, and the fix
    // rewrites its binary in place: a binary over the header's own words
    // would change the names the detach reads.
    if (overlaps(data, DarDataSizeAt(data), bin, DarDataSizeAt(bin))) {
        left_out(no, "binary", "lies over its header", binaryNo);
        return nullptr;
    }
    attach_entries(data, data->animNums, data->texDarIDTable, data->animNameTable, EfctBasicControlWorkAddTexData);
    attach_entries(data, data->animNums, data->animDarIDTable, data->animNameTable, EfctBasicControlWorkAddAnimData);
    if (data->modelIDTable && data->modelNameTable) {
        char name[EFCT_DATA_HEADER_NAME_SIZE];
        for (int i = 0; i < data->modelNums; i++) {
            const int id = id_at(data, data->modelIDTable, i);
            if (id != -1) EfctBasicControlWorkAddModelData(name_at(data, data->modelNameTable, i, name), id);
        }
    }
    attach_entries(data, data->motionNums, data->motionDarIDTable, data->motionNameTable,
                   EfctBasicControlWorkAddMotionData);
    attach_entries(data, data->boneNums, data->boneDarIDTable, data->boneNameTable, EfctBasicControlWorkAddBoneData);
    // The claims are tried with the resources in place, as the types will
    // find them; a binary whose claims meet is refused before anything of it
    // is rewritten, and its resources go again.
    if (!EfctBinaryHeaderClaimsHold(bin, DarDataSizeAt(bin))) {
        EfctLoadingDataHeaderDetachAllDataMain(data);
        left_out(no, "binary", "damaged", binaryNo);
        return nullptr;
    }
    attached(no);
    // The types' records are fixed in place against the binary's bounds.
    return unserialize_checked(bin, 0);
}

}  // namespace

EfctInitData* EfctLoadingDataHeaderAttachAllDataMain(EfctDataHeader* data, EfctBinaryHeader* emdData) {
    // An attach is the loaded file's, shared by every holder and kept past
    // the instance that happened to attach first: what it takes is never
    // charged to an instance, even when one attaches inside its creation.
    zuMemSuspendCharge();
    EfctInitData* root = attach_all(data, emdData);
    zuMemResumeCharge();
    return root;
}

EfctInitData* EfctLoadingDataHeaderDetachAllData(int edhid) {
    return EfctLoadingDataHeaderDetachAllDataMain(static_cast<EfctDataHeader*>(entry_data(edhid)));
}

EfctInitData* EfctLoadingDataHeaderDetachAllDataByDataAddress(EfctDataHeader* data) {
    return EfctLoadingDataHeaderDetachAllDataMain(data);
}

EfctInitData* EfctLoadingDataHeaderDetachAllDataMain(EfctDataHeader* data) {
    if (!data || !check_data_header(data, DarDataSizeAt(data))) return nullptr;
    detach_entries(data, data->animNums, data->texDarIDTable, data->animNameTable,
                   EfctBasicControlWorkDeleteTexData);
    detach_entries(data, data->animNums, data->animDarIDTable, data->animNameTable,
                   EfctBasicControlWorkDeleteAnimData);
    if (data->modelIDTable && data->modelNameTable) {
        char name[EFCT_DATA_HEADER_NAME_SIZE];
        for (int i = 0; i < data->modelNums; i++) {
            if (id_at(data, data->modelIDTable, i) != -1)
                EfctBasicControlWorkDeleteModelData(name_at(data, data->modelNameTable, i, name));
        }
    }
    detach_entries(data, data->motionNums, data->motionDarIDTable, data->motionNameTable,
                   EfctBasicControlWorkDeleteMotionData);
    detach_entries(data, data->boneNums, data->boneDarIDTable, data->boneNameTable,
                   EfctBasicControlWorkDeleteBoneData);
    return nullptr;
}

EfctInitData* EfctBinaryHeaderGetData(EfctBinaryHeader* binHeader) {
    if (!binHeader) return nullptr;
    return reinterpret_cast<EfctInitData*>(at(binHeader, static_cast<u32>(binHeader->offset)));
}

namespace {

// A stored node claims what it rewrites in place (itself, its variant,
// script and child tables) and what it reads (its scripts) before it is
// read any further; false, with nothing written, when a claim meets another.
// Words from p to the span's end (all of memory without a span).
u64 words_left(const void* p) {
    const UnserializeSpan& s = unserializeSpan;
    if (!s.set) return ~u64{0};
    const u32 at = EeAddr(p) - s.base;
    return at < s.size ? (s.size - at) / 4 : 0;
}

// The words of a zero-terminated table, or of a script up to its End or
// Loop, found inside the span: a word rewritten before its claim may have
// moved the end. 0 when the end lies past it.
u64 table_words(const u32* table) {
    const u64 room = words_left(table);
    for (u64 n = 0; n < room; n++)
        if (!table[n]) return n + 1;
    return 0;
}

u64 script_words_in_span(const u32* script) {
    const u64 room = words_left(script);
    for (u64 n = 0; n < room; n += 1 + (script[n] & 0xFFFFu))
        if ((script[n] >> 16) == EFCT_INST_END || (script[n] >> 16) == EFCT_INST_LOOP) return n + 1;
    return 0;
}

bool usable_node_holds(const EfctInitData* node) {
    UnserializeSpan& s = unserializeSpan;
    if (!s.owners) return true;
    const u32 at = EeAddr(node) - s.base;
    if (claimant_of("node", at, NODE_SIZE)) return true;
    meet("node", EeAddr(node), "rewritten by another");
    return false;
}

// A table or script of `words` words at p, claimed. The tree passed its
// check as stored, so one whose end is no longer found has had words
// rewritten by another claimant: that meets it.
bool claim_words(const u32* p, u64 words, u8 how, const char* what) {
    if (words) return claim_block(EeAddr(p), 4 * words, how, what);
    meet(what, EeAddr(p), "rewritten by another");
    return false;
}

bool claim_node(EfctInitData* node) {
    const u32 addr = EeAddr(node);
    if (!claim_block(addr, NODE_SIZE, MARK_WRITTEN, "node")) return false;
    if (node->initData.addr && node->version) {
        const u32* table = reinterpret_cast<const u32*>(at(node, node->initData.addr));
        if (!claim_words(table, table_words(table), MARK_WRITTEN, "variant table")) return false;
    }
    if (node->instTag.addr) {
        const u32* table = reinterpret_cast<const u32*>(at(node, node->instTag.addr));
        const u64 words = table_words(table);
        if (!claim_words(table, words, MARK_WRITTEN, "script table")) return false;
        for (u64 i = 0; i + 1 < words; i++) {
            const u32* script = reinterpret_cast<const u32*>(at(node, table[i]));
            if (!claim_words(script, script_words_in_span(script), MARK_READ, "script")) return false;
        }
    }
    return !node->childInitData.addr ||
           claim_block(addr + node->childInitData.addr, 4u * (node->childNums + 1u), MARK_WRITTEN, "child table");
}

}  // namespace

EfctInitData* EfctInitDataUnserialize(EfctInitData* efctInitData, int allocFlg) {
    if (!efctInitData) return nullptr;
    if (!efctInitData->binaryFlg) {
        // Inside a stored binary a node is usable only once its own pass
        // made it so: one whose flag another claimant rewrote is refused.
        return usable_node_holds(efctInitData) ? efctInitData : nullptr;
    }
    if (!claim_node(efctInitData)) return nullptr;
    const u32 nums = efctInitData->childNums;
    const u32 tableOffset = efctInitData->childInitData.addr;
    EfctInitData* u = EfctInitDataUnserializeMain(efctInitData, allocFlg);
    if (!tableOffset) {
        u->childInitData.addr = 0;
        return u;
    }
    u32* stored = reinterpret_cast<u32*>(at(efctInitData, tableOffset));
    EePtr32<EfctInitData>* table =
        allocFlg ? u->childInitData.get() : reinterpret_cast<EePtr32<EfctInitData>*>(stored);
    for (u32 i = 0; i < nums; i++) {
        EfctInitData* child = reinterpret_cast<EfctInitData*>(at(efctInitData, stored[i]));
        table[i].set(EfctInitDataUnserialize(child, allocFlg));
    }
    if (table) table[nums].addr = 0;
    u->childInitData.set(table);
    return u;
}

EfctInitData* EfctInitDataUnserializeMain(EfctInitData* efctInitData, int allocFlg) {
    EfctInitData* node = efctInitData;
    EfctInitData* u = node;
    if (allocFlg) {
        u = static_cast<EfctInitData*>(heap_copy(node, NODE_SIZE));
        u->childInitData.addr = 0;
        if (node->childNums) u->childInitData.set(static_cast<EePtr32<EfctInitData>*>(zuCalloc(node->childNums + 1, 4)));
    }
    const u8 version = node->version;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(node->id);
    const u32 dataOffset = node->initData.addr;
    if (!dataOffset) {
        u->initData.addr = 0;
    } else if (version == 0) {
        u->initData.set(type_data(f, at(node, dataOffset), allocFlg));
    } else {
        u32* stored = reinterpret_cast<u32*>(at(node, dataOffset));
        const u32 nums = zero_table_nums(stored);
        EePtr32<void>* table = allocFlg ? static_cast<EePtr32<void>*>(zuCalloc(static_cast<int>(nums + 1), 4))
                                        : reinterpret_cast<EePtr32<void>*>(stored);
        for (u32 i = 0; i < nums; i++) table[i].set(type_data(f, at(node, stored[i]), allocFlg));
        table[nums].addr = 0;
        u->initData.set(table);
    }
    if (node->instTag.addr)
        u->instTag.set(EfctBasicInstUnserialize(node, at(node, node->instTag.addr), node->id, allocFlg));
    u->refCount = 0;
    u->binaryFlg = 0;
    if (allocFlg) u->changeFlg = 0;
    u->flg = flags_of_version(u->flg, version);
    if (version) u->version = 6;
    u->dispOffFlg = 0;
    return u;
}

EePtr32<EfctTag>* EfctBasicInstUnserialize(void* top, void* instTag, int, int allocFlg) {
    if (!instTag) return nullptr;
    u32* stored = static_cast<u32*>(instTag);
    const u32 nums = zero_table_nums(stored);
    EePtr32<EfctTag>* table = allocFlg ? static_cast<EePtr32<EfctTag>*>(zuCalloc(static_cast<int>(nums + 1), 4))
                                       : reinterpret_cast<EePtr32<EfctTag>*>(stored);
    for (u32 i = 0; i < nums; i++) {
        EfctTag* script = reinterpret_cast<EfctTag*>(at(top, stored[i]));
        if (allocFlg)
            script = static_cast<EfctTag*>(heap_copy(script, 4 * script_words(reinterpret_cast<const u32*>(script))));
        table[i].set(script);
    }
    table[nums].addr = 0;
    return table;
}

u32* EfctBasicPTableSerialize(EePtr32<void>* pTable, void* top, EfctPTableSerializeFunc serializeFunc) {
    if (!pTable) return nullptr;
    u32 nums = 0;
    while (pTable[nums]) nums++;
    u32* out = static_cast<u32*>(EfctControlWorkGetBuffer(static_cast<int>(4 * (nums + 1))));
    if (!out) return nullptr;
    for (u32 i = 0; i < nums; i++) out[i] = EeAddr(serializeFunc(pTable[i].get())) - EeAddr(top);
    out[nums] = 0;
    return out;
}

EePtr32<void>* EfctBasicPTableUnserialize(u32 tableTop, void* dataTop, EfctPTableUnserializeFunc unserializeFunc,
                                          int allocFlg, const char* kind) {
    if (!tableTop) return nullptr;
    u32 nums = 0;
    u32* stored = EfctBasicUnserializeZeroTable(dataTop, tableTop, ~0u - 1, &nums, kind);
    if (!stored) return nullptr;
    EePtr32<void>* table = allocFlg ? static_cast<EePtr32<void>*>(zuCalloc(static_cast<int>(nums + 1), 4))
                                    : reinterpret_cast<EePtr32<void>*>(stored);
    for (u32 i = 0; i < nums; i++) table[i].set(unserializeFunc(stored[i], dataTop, allocFlg));
    table[nums].addr = 0;
    return table;
}

void EfctBasicPTableDestroy(EePtr32<void>* pTable, EfctPTableDestroyFunc destroyFunc) {
    if (!pTable) return;
    for (u32 i = 0; pTable[i]; i++) destroyFunc(pTable[i].get());
    zuFree(pTable);
}

void* EfctBasicUnserializeKeyFunc(void* source, int allocFlg, int key_nums, int offset, int size) {
    if (!source || key_nums <= 0 || size <= 0) return nullptr;
    const u32 addr = EeAddr(source) + static_cast<u32>(offset);
    const u64 bytes = u64(key_nums) * u64(size);
    if (addr % 4 || !span_holds(addr, bytes)) {
        refuse("key array", addr);
        return nullptr;
    }
    if (!claim(addr, bytes, MARK_READ, "key array")) return nullptr;
    void* keys = EePtr(addr);
    return allocFlg ? heap_copy(keys, static_cast<u32>(bytes)) : keys;
}

void* EfctBasicUnserializeBinaryFunc(void* source, int allocFlg, int size, const char* kind) {
    if (!source || size < 0) return nullptr;
    // A record is its fixer's to rewrite in place: claimed written.
    if (!claim_block(EeAddr(source), static_cast<u32>(size), MARK_WRITTEN, kind)) return nullptr;
    return allocFlg ? heap_copy(source, static_cast<u32>(size)) : source;
}

void* EfctBasicUnserializeRecordAt(void* source, u32 offset, u32 size, const char* kind) {
    if (!source) return nullptr;
    const u32 addr = EeAddr(source) + offset;
    if (addr % 4 || !span_holds(addr, size)) {
        refuse(kind, addr);
        return nullptr;
    }
    if (!claim(addr, size, MARK_WRITTEN, kind)) return nullptr;
    return EePtr(addr);
}

int EfctBasicUnserializeInSpan(const void* source, u32 offset, u32 size) {
    if (!source) return 0;
    const u32 addr = EeAddr(source) + offset;
    return addr % 4 == 0 && span_holds(addr, size) ? 1 : 0;
}

char* EfctBasicUnserializeStrFunc(void* source, int allocFlg, int offset) {
    if (!source) return nullptr;
    const u32 addr = EeAddr(source) + static_cast<u32>(offset);
    const UnserializeSpan& s = unserializeSpan;
    u32 len;
    if (s.set) {
        // The name and its terminator inside the binary.
        if (!span_holds(addr, 1)) {
            refuse("name", addr);
            return nullptr;
        }
        const u32 room = s.size - (addr - s.base);
        len = static_cast<u32>(strnlen(static_cast<const char*>(EePtr(addr)), room));
        if (len == room) {
            refuse("name", addr);
            return nullptr;
        }
        if (!claim(addr, len + 1, MARK_READ, "name")) return nullptr;
    } else {
        len = static_cast<u32>(std::strlen(static_cast<const char*>(EePtr(addr))));
    }
    char* text = static_cast<char*>(EePtr(addr));
    return allocFlg ? static_cast<char*>(heap_copy(text, len + 1)) : text;
}

namespace {

void drop_maps(UnserializeSpan& s) {
    zuFree(s.owners);
    zuFree(s.shared);
    zuFree(s.starts);
    s.owners = nullptr;
    s.shared = nullptr;
    s.starts = nullptr;
}

}  // namespace

void EfctBasicUnserializeSetSpan(const void* base, u32 size) {
    UnserializeSpan& s = unserializeSpan;
    if (s.set && s.spanHook) s.spanHook(EePtr(s.base), s.size, 1);
    drop_maps(s);
    zuFree(s.claimants);
    s.claimants = nullptr;
    s.claimantNums = s.claimantMax = 0;
    s.stored = nullptr;
    s.set = base != nullptr;
    s.base = base ? EeAddr(base) : 0;
    s.size = base ? size : 0;
    s.reported = false;
    // An effect binary that passes its check gets a claim map, so that the
    // tree and the records fixed in place claim their words against each
    // other.
    if (u8* marks = base ? checked_marks(static_cast<const EfctBinaryHeader*>(base), size) : nullptr) {
        zuFree(marks);
        const int words = static_cast<int>(size / 4 + 1);
        s.owners = static_cast<u32*>(zuCallocOrNull(words, sizeof(u32)));
        s.shared = static_cast<u8*>(zuCallocOrNull(words, 1));
        s.starts = static_cast<u32*>(zuCallocOrNull(words, sizeof(u32)));
        // Without all three maps there are no claims: a claim pass then fails
        // and the binary is refused.
        if (!s.owners || !s.shared || !s.starts) drop_maps(s);
    }
    if (base && s.spanHook) s.spanHook(base, size, 0);
}

void EfctBasicUnserializeSetHooks(EfctClaimHookFunc claimHook, EfctSpanHookFunc spanHook) {
    unserializeSpan.claimHook = claimHook;
    unserializeSpan.spanHook = spanHook;
}

int EfctBasicUnserializeClaim(const void* p, u32 len, int written, const char* kind) {
    if (!unserializeSpan.set) return 1;
    return claim_block(EeAddr(p), len, written ? MARK_WRITTEN : MARK_READ, kind) ? 1 : 0;
}

u32* EfctBasicUnserializeZeroTable(void* source, u32 offset, u32 maxNums, u32* nums, const char* kind) {
    *nums = 0;
    if (!source) return nullptr;
    const u32 addr = EeAddr(source) + offset;
    for (u32 n = 0; n <= maxNums; n++) {
        if (addr % 4 || !span_holds(addr, 4u * (n + u64{1}))) break;
        if (static_cast<const u32*>(EePtr(addr))[n] != 0) continue;
        if (!claim(addr, 4u * (n + u64{1}), MARK_WRITTEN, kind)) return nullptr;
        *nums = n;
        return static_cast<u32*>(EePtr(addr));
    }
    refuse(kind, addr);
    return nullptr;
}

void EfctBasicUnserializeOverlap(const char* who) {
    UnserializeSpan& s = unserializeSpan;
    s.refusals++;
    s.conflicts++;
    scePrintf("%s: records lie over each other, refused\n", who);
}

u32 EfctBasicUnserializeRefusals() { return unserializeSpan.refusals; }
