// Builds effect data files: a data header (56 bytes) naming the resources of
// an effect and the archive entry of its binary, and the binary itself (a
// 16-byte head, then a tree of 68-byte nodes, each followed by its child
// table with its spare entry, its script table and scripts, and its type
// data), all in stored form with node-relative offsets. Broken binaries for
// the loader's refusals are made from good ones.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "src/game/efct/efct_loading_data.h"
#include "tools/lib/bytes.h"

namespace mk {

struct EfctNode {
    uint16_t id = 1;
    int8_t priority = 0;
    std::string name;
    uint8_t version = 0;       // 0: one type data block; nonzero: a table of variants
    uint16_t flg = 0;
    float boundingSphere = 0;
    std::vector<std::vector<uint32_t>> scripts;   // words, each ending in End or Loop
    std::vector<Bytes> typeData;                  // version 0: at most one
    std::vector<int> children;                    // indices of later nodes
};

// Ways to break a good binary.
enum class EfctBreak {
    None,
    ChildPastEnd,        // the root's first child offset points past the binary
    Cycle,               // the root's first child names the root again
    ScriptNoEnd,         // the root's first script runs off the binary (its End removed)
    TableNoTerminator,   // the root's script table is not zero-terminated inside the binary
    NoSpareEntry,        // binSize ends inside the last node's child table terminator
};

class EfctBinaryBuilder {
public:
    // Node 0 is the root; children must come after their parent.
    int Add(const EfctNode& node);
    Bytes Build(int epmID = 0, EfctBreak how = EfctBreak::None) const;

private:
    std::vector<EfctNode> nodes_;
};

// The script words of one instruction: the head (operand count low, id high)
// and its operands.
std::vector<uint32_t> EfctInst(uint16_t id, std::vector<uint32_t> operands = {});

struct EfctResource {
    std::string name;
    int32_t entry = -1;        // archive entry (model id for models), -1 none
    int32_t texEntry = -1;     // animations: the paired texture's entry
};

struct EfctDataHeaderDesc {
    int32_t efctDarID = 0;
    std::vector<EfctResource> anims, models, motions, bones;
};

Bytes BuildEfctDataHeader(const EfctDataHeaderDesc& desc);

}  // namespace mk

namespace mk {

// A sample effect of type 1 nodes: a root with two children, the first with
// a child of its own; the root runs "WaitTime(1), End" and "SetFlag(1), Loop";
// every node has 8 bytes of type data (two variants when `version` is
// nonzero) and flags 0x3F.
Bytes EfctSampleBinary(uint8_t version, EfctBreak how = EfctBreak::None);

// Archive entries the sample data header names: the binary, then three
// animations (the second without a texture) with their textures.
constexpr int32_t EFCT_SAMPLE_BINARY_ENTRY = 9000;
constexpr int32_t EFCT_SAMPLE_ANIM_ENTRY = 9010;   // 9010..9012
constexpr int32_t EFCT_SAMPLE_TEX_ENTRY = 9020;    // 9020, 9022
EfctDataHeaderDesc EfctSampleHeaderDesc();

}  // namespace mk

namespace mk {

// The magic control's 16-byte stored record with its child-copy table:
// the record, then the 16-byte child-copy records, then the 0-ended table
// of their offsets from the record's start.
struct EfctChildCopyDesc {
    uint8_t flg = 0;
    int8_t nums = 0;
    int8_t targetNums = -1;
    int8_t sourceNums = -1;
    uint8_t childNo = 0;
};

struct EfctMagicControlDesc {
    int16_t sourceNums = -1;
    int16_t targetNums = -1;
    int32_t flg = 0;
    int8_t extraNums = 0;
    int8_t gridNums = 0;
    std::vector<EfctChildCopyDesc> childCopies;   // flg bit 0 is set when any is given
};

enum class EfctMagicControlBreak {
    None,
    TablePastEnd,   // the child-copy table's offset points far past the record's data
    EntryPastEnd,   // the first table entry points far past it
    TableOutside,   // the table's offset leads outside the console's memory
    NoTerminator,   // the table's terminating 0 is cut off (the record's data ends there)
};

Bytes BuildEfctMagicControlRecord(const EfctMagicControlDesc& desc,
                                  EfctMagicControlBreak how = EfctMagicControlBreak::None);

// A magic-control effect: a type 8 root (child copies of its second child by
// target, one target each) running "WaitTime(1), End", with a damage
// reaction description (type 48) and a magic-control child (type 8), each
// with its own record.
Bytes EfctMagicControlSampleBinary(EfctMagicControlBreak how = EfctMagicControlBreak::None);

}  // namespace mk

namespace mk {

// Frees a heap copy of a tree made by EfctInitDataUnserialize with allocFlg,
// for types whose type data were not copied (no unserialize operation) and
// the magic control's family, whose records are.
void EfctFreeUnserializedCopy(EfctInitData* node);

}  // namespace mk
