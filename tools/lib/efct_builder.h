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

// The script words "WaitTime(seconds), End".
std::vector<uint32_t> EfctWaitScript(float seconds);

// A node of the given type running "WaitTime(1), End" with the magic
// control's record made from desc: the roots and members of the sample
// effects.
EfctNode EfctMagicControlNode(uint16_t id, const char* name, const EfctMagicControlDesc& desc,
                              EfctMagicControlBreak how = EfctMagicControlBreak::None);

// A magic-control effect: a type 8 root (child copies of its second child by
// target, one target each) running "WaitTime(1), End", with a damage
// reaction description (type 48) and a magic-control child (type 8), each
// with its own record.
Bytes EfctMagicControlSampleBinary(EfctMagicControlBreak how = EfctMagicControlBreak::None);

// The 48-byte description of the enemy variants (type 58 without `type`,
// type 59 with it at byte 4), its magic-control record embedded after it.
Bytes EfctEnemyRecord(bool bita, uint8_t type, const EfctMagicControlDesc& emc,
                      EfctMagicControlBreak how = EfctMagicControlBreak::None);

// A type 58 root with program parts of the attribute body, the death bursts
// and the body cross-fade; with `bita` a type 59 root of variant 1 instead.
Bytes EfctSampleEnemyBinary(bool bita, EfctMagicControlBreak how = EfctMagicControlBreak::None);

}  // namespace mk

namespace mk {

// Frees a heap copy of a tree made by EfctInitDataUnserialize with allocFlg,
// for types whose type data were not copied (no unserialize operation) and
// the magic control's family, whose records are.
void EfctFreeUnserializedCopy(EfctInitData* node);

}  // namespace mk

namespace mk {

// Type records of the node, flash, sphere and ribbon-parts types and the
// effect-motion record, in stored form: the fixed record first, then its key
// arrays and names, every offset from the record's start. Each can be broken
// for the loader's refusals.
enum class EfctRecordBreak {
    None,
    OffsetPastEnd,    // the first array's offset points 1 MiB on, past the record and its binary
    CountPastTable,   // the first array's count is one more than the keys stored (inside a
                      // binary the extra key reads what follows; refused only at its end)
    NoTerminator,     // the record cut inside its last name's terminator
};

struct EfctKey12 {         // 12-byte keys: tangents (or interpolation) and time, then one value
    int16_t inTanType = 1;
    int16_t outTanType = 1;
    float time = 0;
    float value = 0;
};

struct EfctColorKey {
    int32_t interType = 0;
    float time = 0;
    uint8_t r = 255, g = 255, b = 255, a = 255;
};

Bytes EfctNodeRecord(uint32_t flg);

struct EfctFlashDesc {
    int32_t flg = 0;                       // bit 0: no light
    std::vector<EfctKey12> size;
    float fStartRate = 1, fEndRate = 2;
    std::vector<EfctColorKey> color;
};
Bytes EfctFlashRecord(const EfctFlashDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

struct EfctSphereDesc {
    uint16_t flg = 0;                      // bit 0 latitude keys, 1 textured, 2 colour from the animation
    uint16_t sliceNums = 8, sliceDivNums = 16;
    float uLoopVel = 0, vLoopVel = 0;
    std::vector<EfctKey12> radius, startSheeta, endSheeta;   // angles in degrees
    std::vector<EfctColorKey> color;
    std::string texDataName;               // empty: none
};
Bytes EfctSphereRecord(const EfctSphereDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

struct EfctOstralePartsDesc {
    uint8_t ostraleType = 4, target = 0, charaNo = 0, no1 = 0, no2 = 0;
    std::vector<EfctKey12> height;         // interType in inTanType's place (int)
    uint8_t pointNums = 16;                // the ribbon's own record follows the keys
};
Bytes EfctOstralePartsRecord(const EfctOstralePartsDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

struct EfctMotionDesc {
    uint32_t flag = 1;
    int32_t motionDarID = 0, clusterDarID = 0, jointFrames = 0;
    float animeSpeed = 1;
    std::string motionName, clusterName;
};
Bytes EfctMotionRecord(const EfctMotionDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

struct EfctModelDesc {
    int32_t flg = 0;                       // bit 0: the character keeps its own alpha id
    std::string modelName;                 // empty: none
    std::vector<std::string> motionNames;  // the 0-ended motion table
    uint8_t blendMode = 0, createChara = 1;
};
// The 28-byte record, its model name, then the motion table (offsets from
// the record's start, 0-ended), the 16-byte motion records and their names.
// NoTerminator leaves the motion table without its 0.
Bytes EfctModelRecord(const EfctModelDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

struct EfctProgramPartsDesc {
    uint8_t flg = 0, kind = 0, target = 0, charaNo = 0, onoff = 0, groupNo = 0, sMax = 0, lMax = 0;
    float sRandTime = 0, lRandTime = 0, time = 0;
    uint8_t texfakeType = 0;
    std::vector<EfctKey12> values[4];      // interType in inTanType's place (int)
};
Bytes EfctProgramPartsRecord(const EfctProgramPartsDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

// A root node (type 25) with an effect model and program parts of the
// splash, smoke, model-group and texture-scroll kinds.
Bytes EfctSampleModelBinary(EfctRecordBreak how = EfctRecordBreak::None);

// A sample effect whose root node (type 25) has a flash, a sphere and a
// ribbon-parts child, for the loader and the type operations.
Bytes EfctSampleTypesBinary(EfctRecordBreak how = EfctRecordBreak::None);

// A key of the character blur record: interpolation type, time and up to
// three values, written as the table's key size takes them (floats, or
// ints for the texture-size and frame tables; the animation key packs its
// part and loop count into the first value's word).
struct EfctBlurKey {
    int32_t interType = 1;
    float time = 0;
    float v[3] = {};
};

// The 136-byte character blur record with its key tables and name.
struct EfctBlurDesc {
    uint16_t flg = 0;
    uint8_t mode = 0, colorMode = 0, blurNums = 5, target = 0, charano = 0, ztestMode = 0;
    std::vector<EfctColorKey> color;
    std::vector<EfctBlurKey> captureSize, offset, texSize, interval, dir, diffX, diffY;
    std::vector<EfctBlurKey> ovlTexPos, anim, animFrame, drawTexScale, posOffset;
    std::string texDataName;
    float overlapTexRot = 0, ovlTexWidthScale = 1, ovlTexHeightScale = 1;
    uint8_t texRepeatW = 1, texRepeatH = 1, blendMode = 0;
};
Bytes EfctBlurRecord(const EfctBlurDesc& d, EfctRecordBreak how = EfctRecordBreak::None);
// A record of every key kind, with the given mode.
EfctBlurDesc EfctBlurSampleDesc(uint8_t mode);
// A magic control (type 8, two sources, two targets) over three blurs, one
// per mode, of the sample records.
Bytes EfctBlurSampleBinary(EfctRecordBreak how = EfctRecordBreak::None);

// Unite attack (32 bytes): the unite type, then the magic control's record
// (BuildEfctMagicControlRecord) right after, its offset at 4; OffsetPastEnd
// points that offset past the record.
struct EfctUniteAttackDesc {
    int32_t uniteAttackType = 1;
    bool withMagicControl = true;
    EfctMagicControlDesc magicControl;
};
Bytes EfctUniteAttackRecord(const EfctUniteAttackDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

// Event-scene record (532 bytes, the unused pointer word at 528).
struct EfctEventDriveDesc {
    uint32_t eventType = 0, eventDarID = 0, eventStartFlg = 0, eventEndFlg = 0;
    std::string eventDataName, chapName;   // at most 254 characters each
};
Bytes EfctEventDriveRecord(const EfctEventDriveDesc& d);

// Sail wake (96 bytes) with its colour keys and its two texture names.
struct EfctSailDesc {
    uint16_t flg = 0;
    float initAngle = 0;
    std::vector<EfctColorKey> color;
    std::string lineTexName, splashTexName;
};
Bytes EfctSailRecord(const EfctSailDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

// A unite attack (type 45, unite type 3, two sources and a target) whose
// script starts its event scene and waits for its end, over a sail wake
// (type 30) and a footprint (type 55) child.
Bytes EfctUniteSampleBinary(EfctRecordBreak how = EfctRecordBreak::None);

// Battle-map magic (32 bytes): the offset at 0 of the magic control's
// record (BuildEfctMagicControlRecord), which follows right after, and seven
// reserved words (each `reserved`); OffsetPastEnd points that offset past
// the record.
Bytes EfctSlgMagicRecord(const EfctMagicControlDesc& d, EfctRecordBreak how = EfctRecordBreak::None,
                         uint32_t reserved = 0);

// A damage reaction description (type 48, one source and one target) that
// lives `life` seconds.
EfctNode EfctDamageReactionNode(float life);

// A battle-map magic (type 62) running `script`, over a damage reaction
// (type 48) that lives 0.2 s and a grid-cell child (type 63) that lives
// `cellLife` seconds.
struct EfctSlgMagicDesc {
    std::vector<uint32_t> script;
    int8_t gridNums = 1;
    float cellLife = 0.3f;
    // With child copies, a third child (type 8) is what they copy.
    std::vector<EfctChildCopyDesc> childCopies;
    uint32_t reserved = 0;   // the record's reserved words
    bool gridChild = true;   // false: no grid-cell child
};
Bytes EfctSlgMagicBinary(const EfctSlgMagicDesc& d, EfctRecordBreak how = EfctRecordBreak::None);
// One cell effect at a time: its cells started by number every 0.1 s, waited
// for, and the magic ended.
Bytes EfctSlgMagicSampleBinary(EfctRecordBreak how = EfctRecordBreak::None);
// The same copying a third child (type 8) once per target, one target each,
// with every reserved word of its record set.
Bytes EfctSlgMagicCopiesBinary();
// A battle-map magic without a grid-cell child whose cells start in a circle
// growing from the target centre.
Bytes EfctSlgMagicNoCellBinary();

// Footprint (32 bytes) and its texture name.
struct EfctFootPrintDesc {
    float lifeTime = 3, awayTime = 1, alpha = 1, maxNum = 4;
    std::string texName;
};
Bytes EfctFootPrintRecord(const EfctFootPrintDesc& d, EfctRecordBreak how = EfctRecordBreak::None);

}  // namespace mk
