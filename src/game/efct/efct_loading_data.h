// Effect data headers of the loaded effect archives, and the node of a
// stored effect description.
#pragma once
#include "zu/zu_types.h"

union EfctTag;

// One node of an effect description: a tree through its child table. Stored
// and usable forms share the layout; in the usable form the offsets are
// 32-bit addresses.
struct EfctInitData {
    u16 id;                                       // effect type
    u8 binaryFlg;                                 // nonzero: offsets not yet fixed
    s8 priority;                                  // drawing priority
    char name[32];
    EePtr32<void> initData;                       // type data, or (version != 0) a zero-terminated table of variants
    EePtr32<EePtr32<EfctTag>> instTag;            // zero-terminated table of scripts
    u8 childNums;
    u8 version;
    // Live instances made from the node: the one run-time write into a
    // stored node, sound as every sharer of the node means to count them.
    u16 refCount;
    EePtr32<EePtr32<EfctInitData>> childInitData; // zero-terminated child table
    float boundingSphere;                         // culling radius
    float m;
    u8 changeFlg;
    u8 dispOffFlg;                                // nonzero hides the node's instances
    u16 flg;
    u32 dummy;
};
static_assert(sizeof(EfctInitData) == 68);

// Node flags read at creation and update.
enum : u16 {
    EFCT_INIT_FLG_PRIORITY_TOP = 0x1,   // heads a priority-sorted drawing chain
    EFCT_INIT_FLG_CULL = 0x2,           // culled by its bounding sphere
    EFCT_INIT_FLG_NO_CREATE = 0x4,      // not made by ordinary creation
    EFCT_INIT_FLG_GROUND = 0x8,         // its frame is bound to the ground
    EFCT_INIT_FLG_PUNISH_OFF = 0x10,    // disabled while the punishing attack does no damage
    EFCT_INIT_FLG_FOLLOW_VEL = 0x20,    // the frame's up axis follows the velocity
};

// A data header (one archive entry): the resources an effect needs and the
// entry of its binary. Offsets are from the header's start; 0 means none.
struct EfctDataHeader {
    s32 efctDarID;            // archive entry of the effect binary
    u8 texNums;               // stored, not used: textures pair with the animations
    u8 animNums;              // 2D animations, and their paired textures
    u8 modelNums;
    u8 motionNums;
    u8 eventNums;             // not attached
    u8 boneNums;
    u16 spad;
    u32 animNameTable;        // animNums names of 128 bytes (also the textures' names)
    u32 texDarIDTable;        // s32[animNums], -1 none
    u32 animDarIDTable;       // s32[animNums]
    u32 modelIDTable;         // s32[modelNums]
    u32 motionDarIDTable;     // s32[motionNums]
    u32 eventDarIDTable;      // s32[eventNums]
    u32 boneNameTable;        // boneNums names of 128 bytes
    u32 boneDarIDTable;       // s32[boneNums]
    u32 modelNameTable;       // modelNums names of 128 bytes
    u32 motionNameTable;      // motionNums names of 128 bytes
    u32 eventNameTable;       // eventNums names of 128 bytes
};
static_assert(sizeof(EfctDataHeader) == 56);

constexpr int EFCT_DATA_HEADER_NAME_SIZE = 128;

// The head of an effect binary.
struct EfctBinaryHeader {
    s32 epmID;
    s32 binSize;              // bytes of the binary, this header included
    s32 offset;               // of the root node from this header
    u8 texDataNums, animDataNums, modelDataNums, motionDataNums;
};
static_assert(sizeof(EfctBinaryHeader) == 16);

// Trees deeper than the instance tree's own walk are refused.
constexpr int EFCT_INIT_DATA_DEPTH_MAX = 64;

// The root of the effect of data header `edhid` (an archive entry) with all
// its resources attached and its tree unserialized in place; null when the
// header or its binary is not loaded or is broken (nothing is attached then).
EfctInitData* EfctLoadingDataHeaderAttachAllData(int edhid);
// The same for a header at `data`; `emdData`, when given, is the binary. Both
// must be archive entries, whose sizes bound every offset.
EfctInitData* EfctLoadingDataHeaderAttachAllDataByDataAddress(EfctDataHeader* data, EfctBinaryHeader* emdData);
EfctInitData* EfctLoadingDataHeaderAttachAllDataMain(EfctDataHeader* data, EfctBinaryHeader* emdData);
// Release the resources of one attach again; return null.
EfctInitData* EfctLoadingDataHeaderDetachAllData(int edhid);
EfctInitData* EfctLoadingDataHeaderDetachAllDataByDataAddress(EfctDataHeader* data);
EfctInitData* EfctLoadingDataHeaderDetachAllDataMain(EfctDataHeader* data);

EfctInitData* EfctBinaryHeaderGetData(EfctBinaryHeader* binHeader);
// 1 when the binary of `size` bytes can be unserialized safely: every
// offset, table, terminator and script inside, 4-aligned, the child tables'
// spare entry present, no node reached twice, at most 64 levels. A tree
// unserialized in place already is checked in its usable form.
int EfctBinaryHeaderCheck(const EfctBinaryHeader* binHeader, u32 size);
// 1 when the binary passes the check, is in stored form, and no two of its
// claimants meet in the in-place pass, every word the pass rewrites claimed
// written by its one claimant: tried over copies of the binary, which stays
// as it is. A binary already usable passes only when this module made it so
// in place, where it lies, and every byte of it but the nodes' reference
// counts is still as made (data from a disc, card or file is stored form).
int EfctBinaryHeaderClaimsHold(const EfctBinaryHeader* binHeader, u32 size);
// The usable tree of a binary of `size` bytes (in place, or a heap copy with
// allocFlg) when its claims hold, else null with nothing rewritten.
EfctInitData* EfctBinaryHeaderUnserialize(EfctBinaryHeader* binHeader, u32 size, int allocFlg);

// 1 when the trees of nodes named from inside a type's record lie wholly in
// the binary being unserialized, checked together as EfctBinaryHeaderCheck
// checks a root, and nothing of them that is rewritten in place lies over
// another tree or over the reserved (address, bytes) pairs; 1 without such a
// binary.
int EfctInitDataCheckInSpan(const EfctInitData* const* nodes, int nums, const u32* reserved, int reservedNums);
// The usable tree of a node (in place, or as a heap copy with allocFlg); a
// node already usable is returned as it is. The tree must have passed
// EfctBinaryHeaderCheck.
EfctInitData* EfctInitDataUnserialize(EfctInitData* efctInitData, int allocFlg);
EfctInitData* EfctInitDataUnserializeMain(EfctInitData* efctInitData, int allocFlg);
// The usable script table of the stored table at instTag (entries relative to
// top).
EePtr32<EfctTag>* EfctBasicInstUnserialize(void* top, void* instTag, int efctID, int allocFlg);

// Zero-terminated pointer tables of type data.
typedef void* (*EfctPTableSerializeFunc)(void* entry);
typedef void* (*EfctPTableUnserializeFunc)(u32 entry, void* dataTop, int allocFlg);
typedef void (*EfctPTableDestroyFunc)(void* entry);
u32* EfctBasicPTableSerialize(EePtr32<void>* pTable, void* top, EfctPTableSerializeFunc serializeFunc);
// The table is claimed as `kind` (see EfctBasicUnserializeClaim).
EePtr32<void>* EfctBasicPTableUnserialize(u32 tableTop, void* dataTop, EfctPTableUnserializeFunc unserializeFunc,
                                          int allocFlg, const char* kind);
void EfctBasicPTableDestroy(EePtr32<void>* pTable, EfctPTableDestroyFunc destroyFunc);

// Shared by the types' unserialize operations; null for a null source.
// Offsets count from the source, modulo 2^32. Key arrays must be 4-aligned;
// a count of 0 (or below) and keys of 0 bytes give null. A whole record is
// claimed written as its kind (see EfctBasicUnserializeClaim).
void* EfctBasicUnserializeKeyFunc(void* source, int allocFlg, int key_nums, int offset, int size);
void* EfctBasicUnserializeBinaryFunc(void* source, int allocFlg, int size, const char* kind);
char* EfctBasicUnserializeStrFunc(void* source, int allocFlg, int offset);

// The binary whose stored records are being made usable (null: none). While
// it is set, the three functions above refuse (null, reported once per
// binary) every block, key array or name that does not lie wholly inside it.
// Without one the caller vouches for the data (records it built in memory).
void EfctBasicUnserializeSetSpan(const void* base, u32 size);
// Every block a record's fixer reads in place (the three functions above) or
// rewrites claims its words; so do the tree's nodes, tables and scripts. A
// claimant is its kind with its extent, and owns its words alone: a claim
// any of whose words belongs to another claimant is refused (0, reported),
// whatever byte either starts at; only the same kind claiming the same
// block again merges. A record's kind is its type's name (the name its
// EfctUnserializeRecord carries, "EfctMagicControlInitData"), a table's
// what it lists ("force-field table"), the same wherever that record or
// table is claimed, so that two records of different types over one block
// meet. Records and tables are claimed written (their fixers rewrite them),
// key arrays, names and scripts read; every word rewritten in place must be
// claimed written by its claimant before it is written.
// EfctBasicUnserializeClaim claims len bytes at p as `kind`: 0 outside the
// binary or where it meets another claimant, 1 without a binary set.
int EfctBasicUnserializeClaim(const void* p, u32 len, int written, const char* kind);
// The record `kind` of `size` bytes at source + offset, claimed written:
// null (refused, reported) when it is not 4-aligned, not wholly inside the
// binary set, or meets another claimant.
void* EfctBasicUnserializeRecordAt(void* source, u32 offset, u32 size, const char* kind);
// 1 when the 4-aligned block at source + offset lies wholly inside the binary
// set (or none is set), to be looked at before its claimant claims it.
int EfctBasicUnserializeInSpan(const void* source, u32 offset, u32 size);
// The zero-terminated table of words at source + offset whose entries are
// rewritten in place: aligned, inside the binary set with its 0, at most
// maxNums entries, and claimed whole, written, as `kind`. Null (refused)
// otherwise; *nums gets its entry count.
u32* EfctBasicUnserializeZeroTable(void* source, u32 offset, u32 maxNums, u32* nums, const char* kind);
// Records that a type finds lying over each other (its own check of the
// records it names): reported for `who` and counted as claims that meet, so
// that an effect binary's claim pass refuses the binary whole.
void EfctBasicUnserializeOverlap(const char* who);
// Refusals since start: a caller compares the count before and after.
u32 EfctBasicUnserializeRefusals();
// For tools that mutate stored binaries (fuzz/mutate_main.cpp): told of
// every claim made while a binary is set (what claims, its byte offset in
// the binary, its bytes, written or read), and of each binary as it is set
// (ending 0) and cleared (ending 1), so that they can find every claimant
// and every word the pass rewrote. Null: none.
typedef void (*EfctClaimHookFunc)(const char* what, u32 offset, u64 len, int written);
typedef void (*EfctSpanHookFunc)(const void* base, u32 size, int ending);
void EfctBasicUnserializeSetHooks(EfctClaimHookFunc claimHook, EfctSpanHookFunc spanHook);
