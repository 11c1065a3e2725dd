// Making stored init-data records usable. A stored record's pointer fields
// hold offsets from the record's start to key arrays and names stored after
// it; a record's Main turns them into pointers, either in place (allocFlg 0:
// pointers into the loaded data) or in a heap copy whose every array and
// name is a heap block of its own (the stored record stays as it was).
//
// Each record module describes its variable parts once, as slots; its named
// fixers and its fixer table run over them. The Main checks the whole record
// (every array and name inside the binary being unserialized, counts not
// negative) before it writes or allocates anything, so a refused record
// leaves the stored data untouched.
#pragma once
#include <cstddef>

#include "src/game/efct/efct_key.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;
struct EfctHeaderCore;
union EfctTag;

// One variable part of a record: a key array (the offset and width of its
// count field, the bytes of one key) or, with countBytes 0, a name.
struct EfctUnserializeSlot {
    u16 field;
    u16 count;
    u8 countBytes;   // 1 u8, 2 u16, 4 s32; 0 a name
    u16 keyBytes;    // 0: the record's own fixer knows the size
};

// A fixer: the field of `dest` made usable from the stored record `source`.
typedef void* (*EfctUnserializeFunc)(void* source, void* dest, int allocFlg);

struct EfctUnserializeRecord {
    const char* name;
    u32 size;
    const EfctUnserializeSlot* slots;         // null for a record without variable parts
    const EfctUnserializeFunc* funcTable;     // one fixer per slot, in slot order
    int slotNums;
};

// The largest stored record with variable parts.
constexpr u32 EFCT_UNSERIALIZE_RECORD_MAX = 256;

#define EFCT_UNSERIALIZE_KEYS(Record, field, count, keyBytes) \
    EfctUnserializeSlot { offsetof(Record, field), offsetof(Record, count), sizeof(Record::count), keyBytes }
#define EFCT_UNSERIALIZE_NAME(Record, field) \
    EfctUnserializeSlot { offsetof(Record, field), 0, 0, 0 }

// The Main of a record: null for null or a refused record.
void* EfctBasicUnserializeRecordMain(void* thisData, int allocFlg, const EfctUnserializeRecord& record);
// The fixer of one slot; returns the field's new value.
void* EfctBasicUnserializeSlotFunc(void* source, void* dest, int allocFlg, const EfctUnserializeSlot& slot);

void* EfctBasicUnserializeBinaryFunc(void* source, int allocFlg, int size, const char* kind);
// The whole-record copy of a record without variable parts, claimed as
// `kind` (its type's name).
template <class T>
T* EfctBasicUnserializeCopy(void* thisData, int allocFlg, const char* kind) {
    return static_cast<T*>(EfctBasicUnserializeBinaryFunc(thisData, allocFlg, sizeof(T), kind));
}

// Key arrays whose count and offset the caller knows (header + offset).
void* EfctRGBAKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctIntKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctFloatKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctSphereRKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctSphereSheetaKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctAnimKeyUnserialize(void* header, int offset, int keyNums, int allocFlg);
void* EfctPosKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg);

// Whole-record copies.
zuFVec* ZuFVecUnserializeMain(void* thisData, int allocFlg);
zuMat* ZuMatUnserializeMain(void* thisData, int allocFlg);
EfctKeyHeader* EfctKeyHeaderUnserializeMain(void* thisData, int allocFlg);
EfctBezierKeyHeader* EfctBezierKeyHeaderUnserializeMain(void* thisData, int allocFlg);
EfctTag* EfctTagUnserializeMain(void* thisData, int allocFlg);
EfctColorVector* EfctColorVectorUnserializeMain(void* thisData, int allocFlg);
EfctHeaderCore* EfctHeaderCoreUnserializeMain(void* thisData, int allocFlg);
EfctHeader* EfctHeaderUnserializeMain(void* thisData, int allocFlg);
