/*
 * Builds effect binaries, data headers and typed records in memory, whole or deliberately
 * malformed in one chosen way, and frees node trees that were unserialized from them. A record
 * function lays out one type's fixed fields and arrays; its bytes go into the typeData of an
 * EfctNode, the nodes are handed to EfctBinaryBuilder::Add, and Build writes the image. Children
 * are named by the order of Add, so the sample functions must add nodes in the order their child
 * lists count on. Offsets in a record count from that record's start and offsets in a node from
 * that node's start, so both can be placed anywhere without fixing up.
 */
#include "tools/lib/efct_builder.h"

#include <algorithm>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "zu/sys/zu_memory.h"

namespace mk {

namespace {

// A stored node's fixed part. It is a multiple of four, like every piece that lay_out places after
// it, so nodes, tables and script words all stay word aligned behind the 16-byte head.
constexpr size_t NODE_SIZE = 68;
constexpr size_t BIN_HEAD_SIZE = 16;

// Where each piece of one node lands in the image, as positions from the start of the binary. A
// table position is set even when the table is empty; it then equals the position of the piece
// that follows.
struct Layout {
    size_t node, childTable, scriptTable, variantTable;
    std::vector<size_t> scripts, typeData;
    size_t end;
};

// Only measures and writes nothing, so Build can know every node's place before it stores the
// first offset. The order is node, child table, script table, scripts, variant table, type data.
Layout lay_out(const EfctNode& n, size_t at) {
    Layout l;
    l.node = at;
    at += NODE_SIZE;
    l.childTable = at;
    // Child and script tables get one word more than they have entries. It is left zero and ends
    // the table for a reader that walks it.
    if (!n.children.empty()) at += 4 * (n.children.size() + 1);
    l.scriptTable = at;
    if (!n.scripts.empty()) at += 4 * (n.scripts.size() + 1);
    for (const auto& s : n.scripts) {
        l.scripts.push_back(at);
        at += 4 * s.size();
    }
    l.variantTable = at;
    // A node with a version reaches its type data through a table with a zero end; one without a
    // version points at the data itself and needs no table.
    if (n.version && !n.typeData.empty()) at += 4 * (n.typeData.size() + 1);
    for (const auto& d : n.typeData) {
        l.typeData.push_back(at);
        // Rounds each block up to a multiple of four, so 13 bytes take 16, which keeps the next
        // block and the next node aligned.
        at += (d.size() + 3) & ~size_t{3};
    }
    l.end = at;
    return l;
}

// The cast keeps the low 32 bits, so a target that lies before the node gives a two's complement
// negative offset: from 100 back to 16 is 0xFFFFFFAC, or -84.
uint32_t rel(size_t to, size_t from) { return static_cast<uint32_t>(to - from); }

// A name cut to `room` - 1 bytes; the rest of its field stays zero.
void put_name(Bytes& out, size_t at, const std::string& name, size_t room) {
    std::memcpy(&out[at], name.data(), std::min(name.size(), room - 1));
}

}  // namespace

// The returned index is what other nodes put in their children. The first node added is the root,
// and a parent may name children that are added later, since offsets are resolved only in Build.
int EfctBinaryBuilder::Add(const EfctNode& node) {
    nodes_.push_back(node);
    return static_cast<int>(nodes_.size() - 1);
}

// An instruction is one word with the id in the upper half and the operand count in the lower,
// then the operands. EfctInst(3, {1}) gives 0x00030001 and 1.
std::vector<uint32_t> EfctInst(uint16_t id, std::vector<uint32_t> operands) {
    std::vector<uint32_t> w{static_cast<uint32_t>(operands.size()) | uint32_t{id} << 16};
    w.insert(w.end(), operands.begin(), operands.end());
    return w;
}

// Works in three passes: lay out all nodes, write them into a zeroed image, then damage that image
// as `how` asks. Every child index must name a node that was added. Table ends, name ends and
// padding are never written; they rely on the image starting as zeros.
Bytes EfctBinaryBuilder::Build(int epmID, EfctBreak how) const {
    std::vector<Layout> layouts;
    size_t at = BIN_HEAD_SIZE;
    for (const auto& n : nodes_) {
        layouts.push_back(lay_out(n, at));
        at = layouts.back().end;
    }
    Bytes out(at, 0);
    SetU32(out, 0, static_cast<uint32_t>(epmID));
    SetU32(out, 4, static_cast<uint32_t>(at));
    // The head's third word is the root's position, which is 16 when there is a node and 0 when
    // there is none.
    SetU32(out, 8, nodes_.empty() ? 0 : static_cast<uint32_t>(BIN_HEAD_SIZE));
    for (size_t i = 0; i < nodes_.size(); i++) {
        const EfctNode& n = nodes_[i];
        const Layout& l = layouts[i];
        SetU16(out, l.node + 0, n.id);
        out[l.node + 2] = 1;   // stored form
        out[l.node + 3] = static_cast<unsigned char>(n.priority);
        put_name(out, l.node + 4, n.name, 32);
        if (n.version) {
            // With a version, the field at 36 leads to the variant table, whose entries count from
            // the node and not from the table. Without one, the same field leads straight to the
            // first block.
            if (!n.typeData.empty()) {
                SetU32(out, l.node + 36, rel(l.variantTable, l.node));
                for (size_t v = 0; v < n.typeData.size(); v++)
                    SetU32(out, l.variantTable + 4 * v, rel(l.typeData[v], l.node));
            }
        } else if (!n.typeData.empty()) {
            SetU32(out, l.node + 36, rel(l.typeData[0], l.node));
        }
        for (size_t d = 0; d < n.typeData.size(); d++)
            std::memcpy(&out[l.typeData[d]], n.typeData[d].data(), n.typeData[d].size());
        if (!n.scripts.empty()) {
            SetU32(out, l.node + 40, rel(l.scriptTable, l.node));
            for (size_t s = 0; s < n.scripts.size(); s++) {
                SetU32(out, l.scriptTable + 4 * s, rel(l.scripts[s], l.node));
                for (size_t w = 0; w < n.scripts[s].size(); w++) SetU32(out, l.scripts[s] + 4 * w, n.scripts[s][w]);
            }
        }
        out[l.node + 44] = static_cast<unsigned char>(n.children.size());
        out[l.node + 45] = n.version;
        if (!n.children.empty()) {
            SetU32(out, l.node + 48, rel(l.childTable, l.node));
            for (size_t c = 0; c < n.children.size(); c++)
                SetU32(out, l.childTable + 4 * c, rel(layouts[n.children[c]].node, l.node));
        }
        PutAt(out, l.node + 52, n.boundingSphere);
        SetU16(out, l.node + 62, n.flg);
    }
    // The breaks below all work on nodes, so an empty binary is returned as its bare 16-byte head
    // whatever `how` says.
    if (nodes_.empty()) return out;
    const Layout& root = layouts[0];
    switch (how) {
    case EfctBreak::None: break;
    // The root needs a child here, or the write lands on whatever follows its empty table. Offsets
    // count from the root at 16, so the image size used as an offset points 16 bytes past the end.
    case EfctBreak::ChildPastEnd: SetU32(out, root.childTable, static_cast<uint32_t>(out.size())); break;
    // Needs a root whose first child has a child of its own. The root lies before that child, so
    // the stored offset is negative.
    case EfctBreak::Cycle: {
        // The first child's first child is the root again.
        const Layout& child = layouts[nodes_[0].children.at(0)];
        SetU32(out, child.childTable, rel(root.node, child.node));
        break;
    }
    // In EfctSampleBinary the first script starts at 108 and its End is at 116. The image is cut
    // to 124 bytes, so the word at 120, once the start of the second script, becomes the wait's
    // operand and nothing follows it. The size in the head is lowered to match, so the image
    // itself is consistent in length.
    case EfctBreak::ScriptNoEnd: {
        // The last word of the first script (its End) becomes a wait that
        // runs past the binary.
        const size_t last = root.scripts.at(0) + 4 * (nodes_[0].scripts[0].size() - 1);
        SetU32(out, last, 2u << 16 | 1u);
        out.resize(last + 8);
        SetU32(out, 4, static_cast<uint32_t>(out.size()));
        break;
    }
    // Cuts right after the last script entry, which drops the zero end together with the scripts
    // and all later nodes. In EfctSampleBinary the table starts at 96 and holds two entries, so
    // 104 bytes remain.
    case EfctBreak::TableNoTerminator:
        out.resize(root.scriptTable + 4 * nodes_[0].scripts.size());
        SetU32(out, 4, static_cast<uint32_t>(out.size()));
        break;
    case EfctBreak::NoSpareEntry: {
        // Walks back to the last node that has children, because a cut at an earlier table would
        // also remove the later ones. In EfctSampleBinary this is node 1, "a". If no node has
        // children, i ends at 0 and layouts.at throws.
        size_t i = nodes_.size();
        while (i > 0 && nodes_[i - 1].children.empty()) i--;
        const Layout& l = layouts.at(i - 1);
        out.resize(l.childTable + 4 * nodes_[i - 1].children.size());
        SetU32(out, 4, static_cast<uint32_t>(out.size()));
        break;
    }
    }
    return out;
}

// Writes 56 fixed bytes, then the lists in the order of the calls below, with offsets counted from
// the header's start. Three anims put their names at 56, texture ids at 440 and entries at 452,
// for 464 bytes in all. Counts are stored in single bytes, so a list must stay below 256 entries.
Bytes BuildEfctDataHeader(const EfctDataHeaderDesc& desc) {
    constexpr size_t NAME = 128;
    Bytes out(56, 0);
    SetU32(out, 0, static_cast<uint32_t>(desc.efctDarID));
    out[5] = static_cast<unsigned char>(desc.anims.size());
    out[4] = out[5];
    out[6] = static_cast<unsigned char>(desc.models.size());
    out[7] = static_cast<unsigned char>(desc.motions.size());
    out[9] = static_cast<unsigned char>(desc.bones.size());
    // Each name takes a fixed 128-byte slot, cut to 127 characters so that a zero always ends it.
    // An empty list leaves its offset at 0.
    auto names = [&out](size_t field, const std::vector<EfctResource>& list) {
        if (list.empty()) return;
        SetU32(out, field, static_cast<uint32_t>(out.size()));
        for (const auto& r : list) {
            const size_t at = out.size();
            out.resize(at + NAME, 0);
            put_name(out, at, r.name, NAME);
        }
    };
    auto ids = [&out](size_t field, const std::vector<EfctResource>& list, bool tex) {
        if (list.empty()) return;
        SetU32(out, field, static_cast<uint32_t>(out.size()));
        for (const auto& r : list) AppendU32(out, static_cast<uint32_t>(tex ? r.texEntry : r.entry));
    };
    names(12, desc.anims);
    ids(16, desc.anims, true);
    ids(20, desc.anims, false);
    ids(24, desc.models, false);
    ids(28, desc.motions, false);
    names(36, desc.bones);
    ids(40, desc.bones, false);
    names(44, desc.models);
    names(48, desc.motions);
    return out;
}

}  // namespace mk

namespace mk {

// The tree is root with children a and b, and a with child a1, added as nodes 0 to 3. This shape
// has what each EfctBreak needs: a first child with a child of its own, a root with scripts, and a
// child table to cut. A non-zero version gives every node two variants of its type data.
Bytes EfctSampleBinary(uint8_t version, EfctBreak how) {
    EfctBinaryBuilder b;
    auto node = [version](const char* name) {
        EfctNode n;
        n.name = name;
        n.version = version;
        n.flg = 0x3F;
        n.typeData.push_back(Bytes{1, 2, 3, 4, 5, 6, 7, 8});
        if (version) n.typeData.push_back(Bytes{9, 10, 11, 12, 13, 14, 15, 16});
        return n;
    };
    EfctNode root = node("root");
    std::vector<uint32_t> flag = EfctInst(3, {1}), loop = EfctInst(1);
    flag.insert(flag.end(), loop.begin(), loop.end());
    root.scripts = {EfctWaitScript(1.0f), flag};
    root.children = {1, 2};
    b.Add(root);
    EfctNode a = node("a");
    a.children = {3};
    b.Add(a);
    b.Add(node("b"));
    b.Add(node("a1"));
    return b.Build(0, how);
}

// The -1 given for "smoke" ends up in the header as 0xFFFFFFFF, since ids are stored as unsigned
// words.
EfctDataHeaderDesc EfctSampleHeaderDesc() {
    EfctDataHeaderDesc s;
    s.efctDarID = EFCT_SAMPLE_BINARY_ENTRY;
    s.anims = {{"spark", EFCT_SAMPLE_ANIM_ENTRY, EFCT_SAMPLE_TEX_ENTRY},
               {"smoke", EFCT_SAMPLE_ANIM_ENTRY + 1, -1},
               {"ring", EFCT_SAMPLE_ANIM_ENTRY + 2, EFCT_SAMPLE_TEX_ENTRY + 2}};
    return s;
}

}  // namespace mk

namespace mk {

// The layout is a 16-byte record, 16 bytes for each child copy, then a table of offsets to the
// copies with a zero end, all counted from the record's start. One copy stands at 16, the table at
// 32, and the record takes 40 bytes.
Bytes BuildEfctMagicControlRecord(const EfctMagicControlDesc& desc, EfctMagicControlBreak how) {
    constexpr size_t RECORD = 16, COPY = 16, PAST = 0x10000;
    const size_t n = desc.childCopies.size();
    Bytes out(RECORD, 0);
    SetU16(out, 0, static_cast<uint16_t>(desc.sourceNums));
    SetU16(out, 2, static_cast<uint16_t>(desc.targetNums));
    // Bit 0 is set whenever there are child copies, whatever the description's own flags say, so
    // flag and table cannot disagree.
    SetU32(out, 4, static_cast<uint32_t>(desc.flg | (n ? 1 : 0)));
    out[8] = static_cast<unsigned char>(desc.extraNums);
    out[9] = static_cast<unsigned char>(desc.gridNums);
    out[11] = static_cast<unsigned char>(n);
    // Without copies the record ends here with a table offset of 0. A requested break goes on even
    // then, since it needs a table to damage; that table holds only its zero end.
    if (n == 0 && how == EfctMagicControlBreak::None) return out;
    for (const EfctChildCopyDesc& c : desc.childCopies) {
        const size_t at = out.size();
        out.resize(at + COPY, 0);
        out[at + 0] = c.flg;
        // Negative numbers are kept as their low byte, so the -1 used by the samples is stored as
        // 0xFF.
        out[at + 1] = static_cast<unsigned char>(c.nums);
        out[at + 2] = static_cast<unsigned char>(c.targetNums);
        out[at + 3] = static_cast<unsigned char>(c.sourceNums);
        out[at + 5] = c.childNo;
    }
    const size_t table = out.size();
    SetU32(out, 12, static_cast<uint32_t>(table));
    for (size_t i = 0; i < n; i++) AppendU32(out, static_cast<uint32_t>(RECORD + COPY * i));
    AppendU32(out, 0);
    switch (how) {
    case EfctMagicControlBreak::None: break;
    // Far enough past the record's data to lie past any binary holding it.
    case EfctMagicControlBreak::TablePastEnd: SetU32(out, 12, static_cast<uint32_t>(out.size() + PAST)); break;
    case EfctMagicControlBreak::TableOutside: SetU32(out, 12, 0xB0000000u); break;
    // The first entry is replaced, which with no copies is the zero end itself, so the table then
    // holds one bad entry and no end.
    case EfctMagicControlBreak::EntryPastEnd: SetU32(out, table, static_cast<uint32_t>(out.size() + PAST)); break;
    case EfctMagicControlBreak::NoTerminator: out.resize(out.size() - 4); break;
    }
    return out;
}

namespace {
uint32_t FloatWord(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}
std::vector<uint32_t> Words(std::initializer_list<std::vector<uint32_t>> insts) {
    std::vector<uint32_t> out;
    for (const auto& i : insts) out.insert(out.end(), i.begin(), i.end());
    return out;
}
}  // namespace

std::vector<uint32_t> EfctWaitScript(float seconds) {
    return Words({EfctInst(EFCT_INST_WAIT_TIME, {FloatWord(seconds)}), EfctInst(EFCT_INST_END)});
}

EfctNode EfctMagicControlNode(uint16_t id, const char* name, const EfctMagicControlDesc& desc,
                              EfctMagicControlBreak how) {
    EfctNode n;
    n.id = id;
    n.name = name;
    n.scripts = {EfctWaitScript(1.0f)};
    n.typeData = {BuildEfctMagicControlRecord(desc, how)};
    return n;
}

// Node 2, "copy", is the root's second child, and the child copy's last value of 1 counts children
// from zero. `how` damages only the root's record; the children's records stay whole.
Bytes EfctMagicControlSampleBinary(EfctMagicControlBreak how) {
    EfctBinaryBuilder b;
    EfctMagicControlDesc rootDesc;
    rootDesc.sourceNums = 2;
    rootDesc.targetNums = 4;
    rootDesc.childCopies = {{0x2 | 0x20, 0, -1, -1, 1}};
    EfctNode root = EfctMagicControlNode(8, "mctrl", rootDesc, how);
    root.children = {1, 2};
    b.Add(root);
    EfctMagicControlDesc one;
    one.sourceNums = 1;
    one.targetNums = 1;
    b.Add(EfctMagicControlNode(48, "dmg", one));
    b.Add(EfctMagicControlNode(8, "copy", one));
    return b.Build();
}

namespace {

void AddProgramParts(EfctBinaryBuilder& b, const char* name, const EfctProgramPartsDesc& d, EfctRecordBreak how) {
    EfctNode n;
    n.id = 52;
    n.name = name;
    n.typeData = {EfctProgramPartsRecord(d, how)};
    b.Add(n);
}

}  // namespace

// The magic control record follows the 48 fixed bytes and word 0 holds its offset. Its inner
// offsets count from its own start, so it is appended unchanged. The type byte is stored only for
// `bita`.
Bytes EfctEnemyRecord(bool bita, uint8_t type, const EfctMagicControlDesc& emc, EfctMagicControlBreak how) {
    Bytes b(48, 0);
    if (bita) b[4] = type;
    SetU32(b, 0, 48u);
    const Bytes mc = BuildEfctMagicControlRecord(emc, how);
    b.insert(b.end(), mc.begin(), mc.end());
    return b;
}

// The `bita` form is a single node. The other form has three program parts as children, which must
// be added in the order of `kinds` to become nodes 1 to 3.
Bytes EfctSampleEnemyBinary(bool bita, EfctMagicControlBreak how) {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = bita ? 59 : 58;
    root.name = bita ? "bita" : "lbsa";
    EfctMagicControlDesc emc;
    emc.sourceNums = 1;
    emc.targetNums = 2;
    root.typeData = {EfctEnemyRecord(bita, 1, emc, how)};
    if (!bita) root.children = {1, 2, 3};
    b.Add(root);
    if (bita) return b.Build();
    const struct {
        const char* name;
        EfctProgramPartsDesc d;
    } kinds[] = {
        {"body", {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 0, {{{0, 0, 0, 10}}, {{0, 0, 0, 5}}, {{0, 0, 0, 8}}, {}}}},
        {"dead", {0, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {}}},
        {"fade", {0, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {{{1, 0, 0, 0}, {1, 0, 1, 1}}, {}, {}, {}}}},
    };
    for (const auto& k : kinds) AddProgramParts(b, k.name, k.d, EfctRecordBreak::None);
    return b.Build();
}

// Frees from the leaves up: children, scripts, records, then the child table and the node itself,
// because each step still reads pointers held by what is freed later. The nodes must form a tree;
// one reached by two paths would be freed twice.
void EfctFreeUnserializedCopy(EfctInitData* node) {
    if (!node) return;
    for (int i = 0; i < node->childNums; i++) EfctFreeUnserializedCopy(node->childInitData.get()[i].get());
    if (node->instTag) {
        // Both the script table and a versioned node's record table end in a null entry and carry
        // no count, so the loops over them depend on that end.
        for (EePtr32<EfctTag>* t = node->instTag.get(); *t; t++) zuFree(t->get());
        zuFree(node->instTag.get());
    }
    // The magic control's records are copied with their child-copy tables,
    // a unite attack's with its magic control's.
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(node->id);
    const bool copied = f && f->initDataUnserializeFunc == EfctMagicControlUnserialize;
    const bool unite = f && f->initDataUnserializeFunc == EfctUniteAttackUnserialize;
    const bool slg = f && f->initDataUnserializeFunc == EMCSlgUnserialize;
    auto destroy = [&](void* record) {
        if (copied) EfctMagicControlInitDataDestroy(static_cast<EfctMagicControlInitData*>(record));
        if (slg) EMCSlgInitDataDestroy(static_cast<EMCSlgInitData*>(record));
        // A unite attack's magic control is released first, since its pointer is read from the
        // record that is freed right after. The null test is needed because the record is
        // dereferenced here.
        if (unite && record) {
            EfctMagicControlInitDataDestroy(static_cast<EfctUniteAttackInitData*>(record)->emcInitData.get());
            zuFree(record);
        }
    };
    // With a version, initData is an allocated table of records and is freed after them. Without
    // one, it is the record itself and `destroy` alone deals with it.
    if (node->version) {
        if (node->initData)
            for (EePtr32<void>* v = static_cast<EePtr32<void>*>(node->initData.get()); *v; v++) destroy(v->get());
        zuFree(node->initData.get());
    } else {
        destroy(node->initData.get());
    }
    zuFree(node->childInitData.get());
    zuFree(node);
}

}  // namespace mk

namespace mk {

namespace {

// A record under construction: the fixed part, then what its offsets name.
struct Record {
    Bytes b;
    explicit Record(size_t fixed) : b(fixed, 0) {}
    // Appends the array and writes its offset at `field`; 0 for none.
    template <class K>
    void Array(size_t field, const std::vector<K>& keys) {
        if (keys.empty()) return;
        // A name added before may end at any byte, so the array is aligned first. Keys are
        // appended as they lie in memory, which makes the key struct's layout the stored layout.
        AlignTo(b, 4);
        SetU32(b, field, static_cast<uint32_t>(b.size()));
        for (const K& k : keys) Append(b, k);
    }
    // Names are not aligned and end in a zero byte; an empty one leaves its offset at 0. Names
    // belong after the arrays, because the NoTerminator break can only cut what stands last.
    void Name(size_t field, const std::string& s) {
        if (s.empty()) return;
        SetU32(b, field, static_cast<uint32_t>(b.size()));
        AppendRaw(b, s.data(), s.size());
        b.push_back(0);
    }
};

// The first array's offset past the end, its count one too many, or the
// record cut inside its last name's terminator.
Bytes broken(Record r, size_t offsetField, size_t countField, int countBytes, EfctRecordBreak how) {
    AlignTo(r.b, 4);
    switch (how) {
    case EfctRecordBreak::OffsetPastEnd:
        // Past the record and past any binary it may stand in.
        SetU32(r.b, offsetField, 0x100000u);
        break;
    case EfctRecordBreak::CountPastTable:
        // The count is a single byte in some records and a full word in others. A record without a
        // count must not pass this break on, because its countField of 0 would make the write hit
        // the first word.
        if (countBytes == 1)
            r.b[countField]++;
        else
            SetU32(r.b, countField, r.b[countField] + 1u);
        break;
    // Removes every zero byte at the end, padding included. A final "ring" takes five bytes and
    // three of padding; the cut leaves the g as the record's last byte.
    case EfctRecordBreak::NoTerminator:
        while (!r.b.empty() && r.b.back() == 0) r.b.pop_back();
        break;
    case EfctRecordBreak::None:
        break;
    }
    return r.b;
}

}  // namespace

Bytes EfctNodeRecord(uint32_t flg) {
    Bytes b(16, 0);
    SetU32(b, 0, flg);
    return b;
}

Bytes EfctFlashRecord(const EfctFlashDesc& d, EfctRecordBreak how) {
    Record r(28);
    SetU32(r.b, 0, static_cast<uint32_t>(d.flg));
    SetU32(r.b, 4, static_cast<uint32_t>(d.size.size()));
    PutAt(r.b, 12, d.fStartRate);
    PutAt(r.b, 16, d.fEndRate);
    r.b[24] = static_cast<uint8_t>(d.color.size());
    r.Array(8, d.size);
    r.Array(20, d.color);
    return broken(r, 8, 4, 4, how);
}

// Of the breaks, only OffsetPastEnd applies, as the record has no count and no name of its own;
// the others give a whole record. Without a magic control the offset at 4 stays 0.
Bytes EfctUniteAttackRecord(const EfctUniteAttackDesc& d, EfctRecordBreak how) {
    Record r(32);
    SetU32(r.b, 0, static_cast<uint32_t>(d.uniteAttackType));
    if (d.withMagicControl) {
        SetU32(r.b, 4, static_cast<uint32_t>(r.b.size()));
        const Bytes mc = BuildEfctMagicControlRecord(d.magicControl);
        r.b.insert(r.b.end(), mc.begin(), mc.end());
    }
    return broken(r, 4, 0, 0, how == EfctRecordBreak::OffsetPastEnd ? how : EfctRecordBreak::None);
}

// The magic control stands at 32, behind its offset in word 0 and seven words filled with
// `reserved`.
Bytes EfctSlgMagicRecord(const EfctMagicControlDesc& d, EfctRecordBreak how, uint32_t reserved) {
    Record r(32);
    SetU32(r.b, 0, static_cast<uint32_t>(r.b.size()));
    for (size_t at = 4; at < 32; at += 4) SetU32(r.b, at, reserved);
    const Bytes mc = BuildEfctMagicControlRecord(d);
    r.b.insert(r.b.end(), mc.begin(), mc.end());
    return broken(r, 0, 0, 0, how == EfctRecordBreak::OffsetPastEnd ? how : EfctRecordBreak::None);
}

// The two names have fields of 255 bytes, at 16 and at 271. Copying at most 254 characters leaves
// a zero at the end of each.
Bytes EfctEventDriveRecord(const EfctEventDriveDesc& d) {
    Bytes b(532, 0);
    SetU32(b, 0, d.eventType);
    SetU32(b, 4, d.eventDarID);
    SetU32(b, 8, d.eventStartFlg);
    SetU32(b, 12, d.eventEndFlg);
    std::copy_n(d.eventDataName.begin(), std::min<size_t>(d.eventDataName.size(), 254), b.begin() + 16);
    std::copy_n(d.chapName.begin(), std::min<size_t>(d.chapName.size(), 254), b.begin() + 271);
    return b;
}

// The arrays come before the names so that NoTerminator cuts a name: the splash texture's if there
// is one, else the line texture's.
Bytes EfctSailRecord(const EfctSailDesc& d, EfctRecordBreak how) {
    Record r(96);
    SetU16(r.b, 0, d.flg);
    PutAt(r.b, 44, d.initAngle);
    r.b[60] = static_cast<uint8_t>(d.color.size());
    r.Array(48, d.color);
    r.Name(36, d.lineTexName);
    r.Name(40, d.splashTexName);
    return broken(r, 48, 60, 1, how);
}

Bytes EfctFootPrintRecord(const EfctFootPrintDesc& d, EfctRecordBreak how) {
    Record r(32);
    PutAt(r.b, 4, d.lifeTime);
    PutAt(r.b, 8, d.awayTime);
    PutAt(r.b, 12, d.alpha);
    PutAt(r.b, 16, d.maxNum);
    r.Name(20, d.texName);
    // There is no counted array here, so CountPastTable is turned into None and gives a whole
    // record.
    return broken(r, 20, 0, 0, how == EfctRecordBreak::CountPastTable ? EfctRecordBreak::None : how);
}

Bytes EfctSphereRecord(const EfctSphereDesc& d, EfctRecordBreak how) {
    Record r(56);
    SetU16(r.b, 0, d.flg);
    r.b[5] = static_cast<uint8_t>(d.radius.size());
    r.b[6] = static_cast<uint8_t>(d.startSheeta.size());
    r.b[7] = static_cast<uint8_t>(d.endSheeta.size());
    SetU16(r.b, 8, d.sliceNums);
    SetU16(r.b, 10, d.sliceDivNums);
    PutAt(r.b, 12, d.uLoopVel);
    PutAt(r.b, 16, d.vLoopVel);
    r.b[20] = r.b[21] = 1;
    r.b[40] = static_cast<uint8_t>(d.color.size());
    r.Array(24, d.radius);
    r.Array(28, d.startSheeta);
    r.Array(32, d.endSheeta);
    r.Array(36, d.color);
    r.Name(52, d.texDataName);
    return broken(r, 24, 5, 1, how);
}

Bytes EfctOstralePartsRecord(const EfctOstralePartsDesc& d, EfctRecordBreak how) {
    Record r(36);
    r.b[0] = d.ostraleType;
    r.b[1] = d.target;
    r.b[2] = d.charaNo;
    r.b[3] = d.no1;
    r.b[4] = d.no2;
    r.b[7] = static_cast<uint8_t>(d.height.size());
    r.Array(8, d.height);
    // The ribbon's own 56-byte record, without keys or texture.
    AlignTo(r.b, 4);
    SetU32(r.b, 12, static_cast<uint32_t>(r.b.size()));
    // The position is kept before the ribbon's bytes are added, because its point count is written
    // relative to the ribbon's own start.
    const size_t ribbon = r.b.size();
    AppendZeros(r.b, 56);
    r.b[ribbon + 4] = d.pointNums;
    return broken(r, 8, 7, 1, how);
}

Bytes EfctMotionRecord(const EfctMotionDesc& d, EfctRecordBreak how) {
    Record r(36);
    SetU32(r.b, 0, d.flag);
    SetU32(r.b, 4, static_cast<uint32_t>(d.motionDarID));
    SetU32(r.b, 8, static_cast<uint32_t>(d.clusterDarID));
    SetU32(r.b, 12, static_cast<uint32_t>(d.jointFrames));
    PutAt(r.b, 16, d.animeSpeed);
    r.Name(20, d.motionName);
    r.Name(24, d.clusterName);
    return broken(r, 20, 0, 0, how == EfctRecordBreak::CountPastTable ? EfctRecordBreak::None : how);
}

namespace {

// Keys of `size` bytes: interType, time, then the values as floats or ints.
void blur_keys(Record& r, size_t field, size_t countField, const std::vector<EfctBlurKey>& keys, size_t size,
               bool ints) {
    r.b[countField] = static_cast<uint8_t>(keys.size());
    if (keys.empty()) return;
    AlignTo(r.b, 4);
    SetU32(r.b, field, static_cast<uint32_t>(r.b.size()));
    for (const EfctBlurKey& k : keys) {
        Append(r.b, k.interType);
        Append(r.b, k.time);
        for (size_t i = 0; i < (size - 8) / 4; i++) {
            if (ints)
                Append(r.b, static_cast<int32_t>(k.v[i]));
            else
                Append(r.b, k.v[i]);
        }
    }
}

}  // namespace

// The count bytes are not contiguous: they stand at 40 to 47, 64 to 67 and 82, so each call names
// its offset field and count field as a pair. The size argument must match the number of values
// the key type holds. The texture name goes last, where NoTerminator can cut it.
Bytes EfctBlurRecord(const EfctBlurDesc& d, EfctRecordBreak how) {
    Record r(136);
    SetU16(r.b, 0, d.flg);
    r.b[2] = d.mode;
    r.b[3] = d.colorMode;
    r.b[4] = d.blurNums;
    r.b[5] = d.target;
    r.b[6] = d.charano;
    r.b[7] = d.ztestMode;
    r.b[40] = static_cast<uint8_t>(d.color.size());
    r.Array(8, d.color);
    blur_keys(r, 12, 41, d.captureSize, 16, false);
    blur_keys(r, 16, 42, d.offset, 20, false);
    blur_keys(r, 20, 43, d.texSize, 16, true);
    blur_keys(r, 24, 44, d.interval, 12, false);
    blur_keys(r, 28, 45, d.dir, 20, false);
    blur_keys(r, 32, 46, d.diffX, 12, false);
    blur_keys(r, 36, 47, d.diffY, 12, false);
    blur_keys(r, 48, 64, d.ovlTexPos, 16, false);
    blur_keys(r, 56, 65, d.anim, 20, false);
    blur_keys(r, 60, 66, d.animFrame, 12, true);
    blur_keys(r, 84, 67, d.drawTexScale, 16, false);
    blur_keys(r, 88, 82, d.posOffset, 20, false);
    PutAt(r.b, 68, d.overlapTexRot);
    PutAt(r.b, 72, d.ovlTexWidthScale);
    PutAt(r.b, 76, d.ovlTexHeightScale);
    r.b[80] = d.texRepeatW;
    r.b[81] = d.texRepeatH;
    r.b[83] = d.blendMode;
    r.Name(52, d.texDataName);
    return broken(r, 8, 40, 1, how);
}

// Every key list has at least one key, so each array of the blur record is present and has a valid
// offset.
EfctBlurDesc EfctBlurSampleDesc(uint8_t mode) {
    EfctBlurDesc d;
    d.flg = 0x10;
    d.mode = mode;
    d.blurNums = 6;
    d.target = 1;
    d.blendMode = 1;
    d.color = {{1, 0, 255, 255, 255, 128}, {1, 1, 255, 128, 64, 0}};
    d.captureSize = {{1, 0, {40, 60}}, {0, 1, {50, 70}}};
    d.offset = {{1, 0, {0, -40, 0}}};
    d.texSize = {{1, 0, {128, 200}}, {1, 1, {256, 256}}};
    d.interval = {{1, 0, {0.05f}}};
    d.dir = {{1, 0, {60, 0, 0}}, {1, 1, {0, 0, 30}}};
    d.diffX = {{1, 0, {3}}};
    d.diffY = {{0, 0, {2}}};
    d.ovlTexPos = {{1, 0, {4, -4}}};
    d.anim = {{0, 0, {0, 0, 0}}};
    d.animFrame = {{1, 0, {0}}, {1, 1, {8}}};
    d.drawTexScale = {{1, 0, {1.2f, 1.2f}}};
    d.posOffset = {{1, 0, {0, 0, -10}}};
    d.texDataName = "ring";
    return d;
}

// The blur nodes become nodes 1 to 3 for modes 0 to 2, as the root's child list expects. `how`
// reaches only their records and leaves the root whole.
Bytes EfctBlurSampleBinary(EfctRecordBreak how) {
    EfctBinaryBuilder b;
    EfctMagicControlDesc rootDesc;
    rootDesc.sourceNums = 2;
    rootDesc.targetNums = 2;
    EfctNode root = EfctMagicControlNode(8, "blurs", rootDesc);
    root.children = {1, 2, 3};
    b.Add(root);
    for (uint8_t mode = 0; mode < 3; mode++) {
        EfctNode blur;
        blur.id = 40;
        blur.name = "blur" + std::to_string(mode);
        blur.scripts = {EfctWaitScript(1.0f)};
        blur.typeData = {EfctBlurRecord(EfctBlurSampleDesc(mode), how)};
        b.Add(blur);
    }
    return b.Build();
}

// The motions are a table of offsets with a zero end, each leading to a 16-byte record followed by
// its name. With model "m01" and motions "abc-0" and "abc-1", the name is at 28, the table at 32
// and the motion records at 44 and 68.
Bytes EfctModelRecord(const EfctModelDesc& d, EfctRecordBreak how) {
    Record r(28);
    SetU32(r.b, 0, static_cast<uint32_t>(d.flg));
    r.b[16] = d.blendMode;
    r.b[17] = d.createChara;
    r.Name(4, d.modelName);
    AlignTo(r.b, 4);
    const size_t table = r.b.size();
    SetU32(r.b, 8, static_cast<uint32_t>(table));
    // Reserves the whole table, zero end included, before any motion is added, so the entries can
    // be filled in while the record grows behind it. Without motions the table is just its zero
    // end.
    r.b.resize(table + 4 * (d.motionNames.size() + 1), 0);
    for (size_t i = 0; i < d.motionNames.size(); i++) {
        AlignTo(r.b, 4);
        const size_t at = r.b.size();
        SetU32(r.b, table + 4 * i, static_cast<uint32_t>(at));
        r.b.resize(at + 16, 0);
        // A motion's name is at an offset from its own record.
        SetU32(r.b, at, 16u);
        AppendRaw(r.b, d.motionNames[i].data(), d.motionNames[i].size());
        r.b.push_back(0);
    }
    AlignTo(r.b, 4);
    if (how == EfctRecordBreak::NoTerminator) {
        // The table's last word made non-zero and the record ending with it.
        r.b.resize(table + 4 * (d.motionNames.size() + 1));
        SetU32(r.b, table + 4 * d.motionNames.size(), 0xffffu);
        return r.b;
    }
    // The motion table has an end instead of a count, so there is nothing for CountPastTable to
    // raise and it gives a whole record.
    return broken(r, 4, 4, 0, how == EfctRecordBreak::CountPastTable ? EfctRecordBreak::None : how);
}

Bytes EfctProgramPartsRecord(const EfctProgramPartsDesc& d, EfctRecordBreak how) {
    Record r(128);
    const uint8_t head[8] = {d.flg, d.kind, d.target, d.charaNo, d.onoff, d.groupNo, d.sMax, d.lMax};
    for (int i = 0; i < 8; i++) r.b[i] = head[i];
    PutAt(r.b, 8, d.sRandTime);
    PutAt(r.b, 12, d.lRandTime);
    r.b[31] = d.texfakeType;
    PutAt(r.b, 64, d.time);
    // The four value lists have their offsets in words from 32 and their counts in bytes from 48,
    // both by list number. List 2, for example, uses 40 and 50.
    for (int k = 0; k < 4; k++) {
        r.b[48 + k] = static_cast<uint8_t>(d.values[k].size());
        r.Array(32 + 4 * k, d.values[k]);
    }
    return broken(r, 32, 48, 1, how);
}

// Each child is built with the same break, while the root's plain record stays whole. The model is
// node 1 and the four program parts follow as nodes 2 to 5.
Bytes EfctSampleModelBinary(EfctRecordBreak how) {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = 25;
    root.name = "models";
    root.typeData = {EfctNodeRecord(0)};
    root.children = {1, 2, 3, 4, 5};
    b.Add(root);
    EfctNode model;
    model.id = 36;
    model.name = "model";
    model.typeData = {EfctModelRecord({0, "m01", {"abc-0", "abc-1"}, 1, 1}, how)};
    b.Add(model);
    const struct {
        const char* name;
        EfctProgramPartsDesc d;
    } kinds[] = {
        {"splash", {0, 18, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {{{0, 0, 0, 10}}, {}, {}, {}}}},
        {"smoke", {0, 13, 0, 0, 0, 0, 2, 1, 0.5f, 0.5f, 0, 0, {{{0, 0, 0, 4}}, {{0, 0, 0, 4}}, {{0, 0, 0, 0.2f}}, {{0, 0, 0, 0.4f}}}}},
        {"group", {0, 8, 0, 0, 1, 3, 0, 0, 0, 0, 0, 0, {}}},
        {"scroll", {0, 12, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, {{{1, 0, 0, 0}, {1, 0, 1, 1}}, {{0, 0, 0, -1}}, {}, {}}}},
    };
    for (const auto& k : kinds) AddProgramParts(b, k.name, k.d, how);
    return b.Build();
}

// Replaces the one-second wait that EfctMagicControlNode sets, so the node lives for `life`
// seconds instead.
EfctNode EfctDamageReactionNode(float life) {
    EfctMagicControlDesc one;
    one.sourceNums = 1;
    one.targetNums = 1;
    EfctNode dmg = EfctMagicControlNode(48, "dmg", one);
    dmg.scripts = {EfctWaitScript(life)};
    return dmg;
}

// Child lists are filled before the nodes exist, so the order of the Add calls must match: the
// damage reaction is node 1, the grid node 2 if wanted, and the copied node comes last.
Bytes EfctSlgMagicBinary(const EfctSlgMagicDesc& d, EfctRecordBreak how) {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = 62;
    root.name = "slg";
    root.scripts = {d.script};
    EfctMagicControlDesc md;
    md.gridNums = d.gridNums;
    md.childCopies = d.childCopies;
    root.typeData = {EfctSlgMagicRecord(md, how, d.reserved)};
    root.children = {1};
    if (d.gridChild) root.children.push_back(2);
    // Gives the index the copied node will get: 3 when the grid child is present, as the list then
    // holds two entries, and 2 when it is not.
    if (!d.childCopies.empty()) root.children.push_back(static_cast<int>(root.children.size()) + 1);
    b.Add(root);
    b.Add(EfctDamageReactionNode(0.2f));
    if (d.gridChild) {
        EfctNode grid;
        grid.id = 63;
        grid.name = "grid";
        grid.typeData = {EfctNodeRecord(0)};
        grid.scripts = {EfctWaitScript(d.cellLife)};
        b.Add(grid);
    }
    if (!d.childCopies.empty()) {
        EfctMagicControlDesc one;
        one.sourceNums = 1;
        one.targetNums = 1;
        b.Add(EfctMagicControlNode(8, "copy", one));
    }
    return b.Build();
}

Bytes EfctSlgMagicSampleBinary(EfctRecordBreak how) {
    EfctSlgMagicDesc d;
    d.script = Words({EfctInst(0xC002, {FloatWord(0.1f), 1}), EfctInst(0xC006), EfctInst(0x802B, {FloatWord(0.2f)}),
                      EfctInst(EFCT_INST_END)});
    return EfctSlgMagicBinary(d, how);
}

Bytes EfctSlgMagicCopiesBinary() {
    EfctSlgMagicDesc d;
    d.script = Words({EfctInst(0xC002, {FloatWord(0.1f), 1}), EfctInst(0xC006), EfctInst(EFCT_INST_END)});
    // The final 2 is a position in the root's child list, counted from zero. It names the copied
    // node only while the grid child is there; without the grid that node would be at position 1.
    d.childCopies = {{0x22, 0, -1, -1, 2}};   // by target, target i alone
    d.reserved = 0xFFFFFFFFu;
    return EfctSlgMagicBinary(d);
}

Bytes EfctSlgMagicNoCellBinary() {
    EfctSlgMagicDesc d;
    d.script = Words({EfctInst(0xC004, {FloatWord(0.2f), 1}), EfctInst(0xC006), EfctInst(EFCT_INST_END)});
    d.gridChild = false;
    return EfctSlgMagicBinary(d);
}

// Each record function takes from `how` only what it can apply. OffsetPastEnd damages all three
// records, while CountPastTable changes only the sail, whose one colour key is then counted as
// two.
Bytes EfctUniteSampleBinary(EfctRecordBreak how) {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = 45;
    root.name = "unite";
    root.scripts = {EfctInst(0xC001), EfctInst(0xC002), EfctInst(EFCT_INST_END)};
    EfctUniteAttackDesc ud;
    ud.uniteAttackType = 3;
    ud.magicControl.sourceNums = 2;
    ud.magicControl.targetNums = 1;
    root.typeData = {EfctUniteAttackRecord(ud, how)};
    root.children = {1, 2};
    b.Add(root);
    EfctNode sail;
    sail.id = 30;
    sail.name = "sail";
    EfctSailDesc sd;
    sd.flg = 0x3;
    sd.initAngle = 270.0f;
    sd.color = {{0, 0, 255, 255, 255, 128}};
    sd.lineTexName = "ring";
    sail.typeData = {EfctSailRecord(sd, how)};
    b.Add(sail);
    EfctNode print;
    print.id = 55;
    print.name = "footprint";
    EfctFootPrintDesc fd;
    fd.texName = "smoke";
    print.typeData = {EfctFootPrintRecord(fd, how)};
    b.Add(print);
    return b.Build();
}

// `how` goes to the three children and not to the root. With CountPastTable each child claims
// three keys in its first array, for size, radius and height, where two are stored.
Bytes EfctSampleTypesBinary(EfctRecordBreak how) {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = 25;
    root.name = "types";
    root.typeData = {EfctNodeRecord(0)};
    root.children = {1, 2, 3};
    b.Add(root);
    EfctNode flash;
    flash.id = 5;
    flash.name = "flash";
    flash.typeData = {EfctFlashRecord({0, {{1, 1, 0, 10}, {1, 1, 1, 30}}, 1, 2, {{0, 0, 255, 128, 0, 255}}}, how)};
    b.Add(flash);
    EfctNode sphere;
    sphere.id = 13;
    sphere.name = "sphere";
    EfctSphereDesc sd;
    sd.radius = {{1, 1, 0, 1}, {1, 1, 1, 2}};
    sd.color = {{0, 0, 64, 64, 255, 255}};
    sd.texDataName = "ring";
    sphere.typeData = {EfctSphereRecord(sd, how)};
    b.Add(sphere);
    EfctNode ribbon;
    ribbon.id = 51;
    ribbon.name = "ribbon";
    ribbon.typeData = {EfctOstralePartsRecord({4, 0, 0, 0, 0, {{1, 0, 0, 5}, {0, 0, 1, 10}}, 16}, how)};
    b.Add(ribbon);
    return b.Build();
}

}  // namespace mk
