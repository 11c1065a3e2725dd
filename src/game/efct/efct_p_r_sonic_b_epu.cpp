/*
 * Tells the generic EfctBasicUnserialize helpers how the ring effect's data blocks are laid out
 * and gives each block a typed entry point. The two init data layouts go through a record that
 * joins a slot table, a function table and one count, and each function in the table hands its own
 * slot to the shared slot helper. The slot order ties these pieces together, since functions pick
 * their slot by literal index. The scale, twist and work blocks have no slots and go through the
 * templated copy helper, while bare key arrays go straight to the key helper.
 */
#include "src/game/efct/efct_p_r_sonic_b_epu.h"

#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_p_r_sonic_b.h"

// The null tables go with the count of 0: this block has no member that needs a slot, so name and
// size are all the record carries. The size comes from sizeof and follows any change to the
// struct.
const EfctUnserializeRecord EfctSonicBoomScaleDistParamUnserializeRecord = {
    "EfctSonicBoomScaleDistParam", sizeof(EfctSonicBoomScaleDistParam), nullptr, nullptr, 0};

// Does not consult the record above. The type argument and the name are given again here, so a
// rename has to reach both places.
EfctSonicBoomScaleDistParam* EfctSonicBoomScaleDistParamUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSonicBoomScaleDistParam>(thisData, allocFlg, "EfctSonicBoomScaleDistParam");
}

const EfctUnserializeRecord EfctSonicBoomTwistDistParamUnserializeRecord = {
    "EfctSonicBoomTwistDistParam", sizeof(EfctSonicBoomTwistDistParam), nullptr, nullptr, 0};

EfctSonicBoomTwistDistParam* EfctSonicBoomTwistDistParamUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSonicBoomTwistDistParam>(thisData, allocFlg, "EfctSonicBoomTwistDistParam");
}

namespace {

// Row order is a contract: the functions below index this array by number, so a new row belongs at
// the end or every later index must move too. Each key row pairs a pointer member with the member
// holding its key count, while the name row has no count. The animNoKey row passes 20 where the
// other key rows pass 12.
const EfctUnserializeSlot efctSonicBoomInitDataSlots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, upperW, upperWKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, lowerW, lowerWKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, upperH, upperHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, lowerH, lowerHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSonicBoomInitData, texDataName),
};

}  // namespace

// Binds slot 0 to the three-argument form that the function table holds, which has no room for a
// slot parameter. The functions that follow differ only in the index, for example 4 for colorKey.
static void* EfctSonicBoomInitDataUnserializeUpperW(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[0]);
}

static void* EfctSonicBoomInitDataUnserializeLowerW(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[1]);
}

static void* EfctSonicBoomInitDataUnserializeUpperH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[2]);
}

static void* EfctSonicBoomInitDataUnserializeLowerH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[3]);
}

static void* EfctSonicBoomInitDataUnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[4]);
}

static void* EfctSonicBoomInitDataUnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[5]);
}

// Slot 6 is the name row, yet it takes the same helper as the key rows; only the slot's contents
// tell the two kinds apart.
static void* EfctSonicBoomInitDataUnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitDataSlots[6]);
}

// Entries stand in the same order as the slot rows, so entry n handles row n: entry 5 is the
// animNoKey function, which reads slot 5. The compiler does not check this pairing.
static const EfctUnserializeFunc EfctSonicBoomInitDataUnserializeFuncTable[] = {
    EfctSonicBoomInitDataUnserializeUpperW,      EfctSonicBoomInitDataUnserializeLowerW,
    EfctSonicBoomInitDataUnserializeUpperH,      EfctSonicBoomInitDataUnserializeLowerH,
    EfctSonicBoomInitDataUnserializeColorKey,    EfctSonicBoomInitDataUnserializeAnimNoKey,
    EfctSonicBoomInitDataUnserializeTexDataName,
};

// The literal 7 is the length of both the slot table and the function table. Adding a member means
// extending both and raising this count with them.
const EfctUnserializeRecord EfctSonicBoomInitDataUnserializeRecord = {
    "EfctSonicBoomInitData", sizeof(EfctSonicBoomInitData), efctSonicBoomInitDataSlots,
    EfctSonicBoomInitDataUnserializeFuncTable, 7};

// The generic routine returns an untyped pointer; the cast holds because the record passed in
// describes this same struct.
EfctSonicBoomInitData* EfctSonicBoomInitDataUnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSonicBoomInitData*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSonicBoomInitDataUnserializeRecord));
}

namespace {

// Repeats the first layout's seven rows in the same order and adds divideSheetaKey as the eighth.
// The rows name EfctSonicBoomInitData2, so they describe that struct's own members and the two
// tables are kept separately.
const EfctUnserializeSlot efctSonicBoomInitData2Slots[] = {
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, upperW, upperWKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, lowerW, lowerWKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, upperH, upperHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, lowerH, lowerHKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, colorKey, colorKeyNums, 12),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, animNoKey, animNoKeyNums, 20),
    EFCT_UNSERIALIZE_NAME(EfctSonicBoomInitData2, texDataName),
    EFCT_UNSERIALIZE_KEYS(EfctSonicBoomInitData2, divideSheetaKey, divideSheetaKeyNums, 12),
};

}  // namespace

// These functions must index efctSonicBoomInitData2Slots. The first layout's array has the same
// element type, so using it by mistake would still compile.
static void* EfctSonicBoomInitData2UnserializeUpperW(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[0]);
}

static void* EfctSonicBoomInitData2UnserializeLowerW(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[1]);
}

static void* EfctSonicBoomInitData2UnserializeUpperH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[2]);
}

static void* EfctSonicBoomInitData2UnserializeLowerH(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[3]);
}

static void* EfctSonicBoomInitData2UnserializeColorKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[4]);
}

static void* EfctSonicBoomInitData2UnserializeAnimNoKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[5]);
}

static void* EfctSonicBoomInitData2UnserializeTexDataName(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[6]);
}

// Slot 7 exists only in this second table; the first one ends at index 6.
static void* EfctSonicBoomInitData2UnserializeDivideSheetaKey(void* source, void* dest, int allocFlg) {
    return EfctBasicUnserializeSlotFunc(source, dest, allocFlg, efctSonicBoomInitData2Slots[7]);
}

static const EfctUnserializeFunc EfctSonicBoomInitData2UnserializeFuncTable[] = {
    EfctSonicBoomInitData2UnserializeUpperW,      EfctSonicBoomInitData2UnserializeLowerW,
    EfctSonicBoomInitData2UnserializeUpperH,      EfctSonicBoomInitData2UnserializeLowerH,
    EfctSonicBoomInitData2UnserializeColorKey,    EfctSonicBoomInitData2UnserializeAnimNoKey,
    EfctSonicBoomInitData2UnserializeTexDataName, EfctSonicBoomInitData2UnserializeDivideSheetaKey,
};

// The count is 8 here, one more than in the first record, to take in the divideSheetaKey row and
// its function.
const EfctUnserializeRecord EfctSonicBoomInitData2UnserializeRecord = {
    "EfctSonicBoomInitData2", sizeof(EfctSonicBoomInitData2), efctSonicBoomInitData2Slots,
    EfctSonicBoomInitData2UnserializeFuncTable, 8};

EfctSonicBoomInitData2* EfctSonicBoomInitData2UnserializeMain(void* thisData, int allocFlg) {
    return static_cast<EfctSonicBoomInitData2*>(
        EfctBasicUnserializeRecordMain(thisData, allocFlg, EfctSonicBoomInitData2UnserializeRecord));
}

// The helper takes keyNums before offset, the reverse of this function's own parameters. Both are
// ints, so swapping them would compile without complaint.
void* EfctSonicBoomWKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 12);
}

// Same body as the W version, including the 12, which matches the last argument of the upperH and
// lowerH rows in both slot tables.
void* EfctSonicBoomHKeyDataUnserialize(void* header, int offset, int keyNums, int allocFlg) {
    return EfctBasicUnserializeKeyFunc(header, allocFlg, keyNums, offset, 12);
}

// Passes only the type and its name. Unlike the init data, no slot rows describe pointer members
// such as upperWControl or mat.
EfctSonicBoomWork* EfctSonicBoomWorkUnserializeMain(void* thisData, int allocFlg) {
    return EfctBasicUnserializeCopy<EfctSonicBoomWork>(thisData, allocFlg, "EfctSonicBoomWork");
}
