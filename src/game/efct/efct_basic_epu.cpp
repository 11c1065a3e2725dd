/*
 * Stored records become usable here in two passes. EfctBasicUnserializeRecordMain first runs a
 * record's fixer table against a scratch copy and watches the refusal counter, then repeats the
 * run on the real destination. Fixers built on EfctBasicUnserializeSlotFunc read offsets and
 * counts from the source record and write the resulting pointer into the destination, which may be
 * the same memory. The other public functions need no table: they pass a key size or a record size
 * to the shared key and binary functions.
 */
#include "src/game/efct/efct_basic_epu.h"

#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_sphere_r_key.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"

namespace {

// Copies the bytes out, so `at` may be unaligned and the declared type of the field does not
// matter.
u32 word_at(const void* record, u32 at) {
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(record) + at, sizeof v);
    return v;
}

// Counts of one or two bytes are zero-extended, so a stored 0xFF gives 255; a four-byte count
// keeps its sign and a negative one goes on to the key function. Names (countBytes 0) must not
// come here, as they would be read as four bytes.
int count_at(const void* record, const EfctUnserializeSlot& slot) {
    const u8* p = static_cast<const u8*>(record) + slot.count;
    switch (slot.countBytes) {
        case 1:
            return *p;
        case 2: {
            u16 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
        default: {
            s32 v;
            std::memcpy(&v, p, sizeof v);
            return v;
        }
    }
}

// The fixers' results are dropped, so the caller learns of a refusal only through the refusal
// counter. A null entry leaves its field in dest alone, and with slotNums 0 the table is not read
// and may be null.
void run_fixers(void* source, void* dest, int allocFlg, const EfctUnserializeRecord& r) {
    for (int i = 0; i < r.slotNums; i++)
        if (r.funcTable[i]) r.funcTable[i](source, dest, allocFlg);
}

}  // namespace

void* EfctBasicUnserializeRecordMain(void* thisData, int allocFlg, const EfctUnserializeRecord& record) {
    if (!thisData) return nullptr;
    // Records hold words; one that is not aligned cannot be read in place.
    if (EeAddr(thisData) % 4 || record.size > EFCT_UNSERIALIZE_RECORD_MAX) return nullptr;
    const u32 refusals = EfctBasicUnserializeRefusals();
    if (!EfctBasicUnserializeBinaryFunc(thisData, 0, static_cast<int>(record.size), record.name)) return nullptr;
    // A dry run into a scratch copy finds every array and name outside the
    // binary before anything is written or allocated.
    alignas(16) u8 probe[EFCT_UNSERIALIZE_RECORD_MAX];
    std::memcpy(probe, thisData, record.size);
    // With allocFlg 0 this run takes no heap blocks, and its pointers land in probe, so thisData
    // still holds plain offsets for the real run.
    run_fixers(thisData, probe, 0, record);
    if (EfctBasicUnserializeRefusals() != refusals) return nullptr;
    void* dest = EfctBasicUnserializeBinaryFunc(thisData, allocFlg, static_cast<int>(record.size), record.name);
    run_fixers(thisData, dest, allocFlg, record);
    return dest;
}

void* EfctBasicUnserializeSlotFunc(void* source, void* dest, int allocFlg, const EfctUnserializeSlot& slot) {
    if (!source || !dest) return nullptr;
    // Read before the field is set: in place, source and dest are one record and the new pointer
    // overwrites the offset.
    const u32 stored = word_at(source, slot.field);
    EePtr32<void>* field = reinterpret_cast<EePtr32<void>*>(static_cast<u8*>(dest) + slot.field);
    if (slot.countBytes == 0) {
        // A name offset of 0 leaves the field as it is (0 in stored data).
        if (stored) field->set(EfctBasicUnserializeStrFunc(source, allocFlg, static_cast<int>(stored)));
        return field->get();
    }
    field->set(
        EfctBasicUnserializeKeyFunc(source, allocFlg, count_at(source, slot), static_cast<int>(stored), slot.keyBytes));
    return field->get();
}

// Here and in the key functions below, offset comes before keyNums, while
// EfctBasicUnserializeKeyFunc takes the count first; both are ints, so a swap would still compile.
void* EfctRGBAKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctRGBAKey));
}

void* EfctIntKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctIntKey));
}

void* EfctFloatKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctFloatKey));
}

void* EfctSphereRKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctSphereRKeyData));
}

void* EfctSphereSheetaKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctSphereSheetaKeyData));
}

void* EfctAnimKeyUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctAnimKey));
}

void* EfctPosKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, sizeof(EfctPosKeyData));
}

// No fixer table runs for this and the following records. Each claims sizeof its type, so the
// struct must keep the size of the stored record.
zuFVec* ZuFVecUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<zuFVec>(thisData, allocFlg, "zuFVec");
}
zuMat* ZuMatUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<zuMat>(thisData, allocFlg, "zuMat");
}

EfctKeyHeader* EfctKeyHeaderUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctKeyHeader>(thisData, allocFlg, "EfctKeyHeader");
}

EfctBezierKeyHeader* EfctBezierKeyHeaderUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctBezierKeyHeader>(thisData, allocFlg, "EfctBezierKeyHeader");
}

EfctTag* EfctTagUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctTag>(thisData, allocFlg, "EfctTag");
}

EfctColorVector* EfctColorVectorUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctColorVector>(thisData, allocFlg, "EfctColorVector");
}

EfctHeaderCore* EfctHeaderCoreUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctHeaderCore>(thisData, allocFlg, "EfctHeaderCore");
}

EfctHeader* EfctHeaderUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctHeader>(thisData, allocFlg, "EfctHeader");
}
