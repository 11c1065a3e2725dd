/*
 * Keeps reference-counted lists of loaded effect data, one per kind, so that data asked for twice
 * under one name is shared. The list heads live in the control work and must be set up by the Init
 * functions before use. Ends are marked by self links: the head's prev and the last node's next
 * point to themselves, so an empty list is a head that is both. Adding or loading raises a node's
 * count, and deleting lowers it and removes the node at zero. Nodes with an archive number can
 * look their data's address up again.
 */
#include "src/game/efct/efct_data_list.h"

#include <cstring>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_model.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

// The full file names of the kinds keyed by them are built here.
char fullName[EFCT_DATA_NAME_SIZE];

// A null name is stored as an empty one. strncpy writes no terminator when the name fills the
// space, so the last byte is set by hand.
void copy_name(char* dest, const char* name) {
    if (!name) name = "";
    std::strncpy(dest, name, EFCT_DATA_NAME_SIZE - 1);
    dest[EFCT_DATA_NAME_SIZE - 1] = '\0';
}

// Compares only as many characters as a node can store, so a name that was cut on storing is still
// found. Two long names that differ only beyond that length count as the same.
bool same_name(const EfctDataList* node, const char* name) {
    return std::strncmp(node->name, name, EFCT_DATA_NAME_SIZE - 1) == 0;
}

EfctDataList* top_of(short kind) {
    EfctControlWork* w = EfctControlWorkGetWork();
    switch (kind) {
    case EFCT_DATA_TYPE_TEX: return &w->texDataListTop;
    case EFCT_DATA_TYPE_ANIM: return &w->animDataListTop;
    case EFCT_DATA_TYPE_MODEL: return &w->modelDataListTop;
    case EFCT_DATA_TYPE_MOTION: return &w->motionDataListTop;
    case EFCT_DATA_TYPE_EVENT: return &w->eventDataListTop;
    // Any kind not listed above ends up in the bone list, so a new kind needs its own case.
    default: return &w->boneDataListTop;
    }
}

// The data a node stands for now: through its archive entry when it has one.
void* current_data(EfctDataList* node) {
    // The address is asked for afresh on each call and not written back to the node, so node->data
    // may differ from what is returned here.
    return node->darID ? DarDataAddress(static_cast<u_int>(node->darID)) : node->data;
}

// Returns the data to use, which may not be the data passed in: if the name is already listed, its
// count goes up and the stored pointer comes back, while the new data and darID are ignored.
void* add_kind(short kind, void* data, const char* key, int darID) {
    // A name that makes no file name (a motion without its folder) is not listed.
    if (!key) return data;
    EfctDataList* top = top_of(kind);
    if (EfctDataList* node = EfctDataListSearchByName(top, key)) {
        EfctDataListAddCount(node);
        return node->data;
    }
    // The 1 marks the node as noDel, so deleting it never hands the data back for freeing. The
    // name was just found missing, so this node is new and its darID can be set freely.
    EfctDataList* node = EfctDataListAddData(top, data, key, 1, kind);
    node->darID = darID;
    return data;
}

// Never creates a node: an unlisted name gives null. A hit takes a reference, which a later delete
// call has to give back.
void* load_kind(short kind, const char* key) {
    EfctDataList* node = EfctDataListSearchByName(top_of(kind), key);
    if (!node) return nullptr;
    EfctDataListAddCount(node);
    return current_data(node);
}

void init_list(short kind) {
    EfctDataList* top = top_of(kind);
    // Must come before the links are set, since it clears them. Nodes still in the list are
    // forgotten, not freed, so the list has to be emptied first.
    std::memset(static_cast<void*>(top), 0, sizeof(*top));
    EfctDataListInitTop(top);
}

EfctDataList* bottom_of(short kind) { return EfctDataListSearchBottom(top_of(kind)); }

// A bone record's table offset (the word at 12) is made the table's address
// once, in place, and byte 4 set. The stored bytes decide nothing by
// themselves: only a word this code wrote, an aligned address inside the
// entry past the header, counts as fixed; any other word is an offset, which
// must lie inside the archive entry, or the record is refused.
bool bone_table_fixed(u8* data) {
    constexpr u32 HEADER = 16;
    const u32 size = DarDataSizeAt(data);
    if (size < HEADER) return false;
    u32 word;
    // Copied byte by byte, so the word is read and written without any demand on the record's
    // alignment.
    std::memcpy(&word, data + 12, sizeof word);
    const u32 base = EeAddr(data);
    // The subtraction is unsigned: a word below base wraps to a huge number and fails the size
    // test. With base 0x1000 and size 64, offset 32 becomes 0x1020 on the first call; on the next,
    // 0x1020 - 0x1000 = 32 lies within 16 to 63 and the record is left as it is.
    if (data[4] == 1 && (word == 0 || (word % 4 == 0 && word - base >= HEADER && word - base < size))) return true;
    // An offset of 0 means no table and is accepted; other offsets must lie past the header,
    // inside the entry and on a 4-byte step. A refused record has not been changed yet.
    if (word != 0 && (word < HEADER || word >= size || word % 4)) return false;
    data[4] = 1;
    const u32 addr = word ? base + word : 0;
    std::memcpy(data + 12, &addr, sizeof addr);
    return true;
}

}  // namespace

// Not charged: a loaded file's list, the loader's.
EfctDataList* EfctDataListCreate() { return static_cast<EfctDataList*>(zuCalloc(1, sizeof(EfctDataList))); }

// Not charged: a loaded file's list, the loader's.
void EfctDataListDestroy(EfctDataList* data) { zuFree(data); }

// Links the head to itself both ways, which is an empty list. The other fields are not touched.
void EfctDataListInitTop(EfctDataList* top) { top->prev = top->next = top; }
void EfctDataListInitBottom(EfctDataList* bottom) { bottom->next = bottom; }
int EfctDataListCheckTop(EfctDataList* list) { return list->prev == list; }
int EfctDataListCheckBottom(EfctDataList* list) { return list->next == list; }

EfctDataList* EfctDataListSearchTop(EfctDataList* node) {
    while (!EfctDataListCheckTop(node)) node = node->prev;
    return node;
}

EfctDataList* EfctDataListSearchBottom(EfctDataList* top) {
    while (!EfctDataListCheckBottom(top)) top = top->next;
    return top;
}

// Starts at the given node itself, so the head is compared too; callers that change what they find
// must check for it.
EfctDataList* EfctDataListSearchByName(EfctDataList* listTop, const char* name) {
    if (!name) return nullptr;
    // A list whose head was never set up (no control work yet) holds nothing.
    for (EfctDataList* n = listTop; n; n = n->next) {
        if (same_name(n, name)) return n;
        if (EfctDataListCheckBottom(n)) return nullptr;
    }
    return nullptr;
}

// Unlike the search by name it does not stop on a null link, so the list must have been set up.
EfctDataList* EfctDataListSearchByData(EfctDataList* listTop, const void* data) {
    for (EfctDataList* n = listTop;; n = n->next) {
        if (n->data == data) return n;
        if (EfctDataListCheckBottom(n)) return nullptr;
    }
}

// Gives the first node with the key, or the last node when there is none; it never gives null. The
// result serves as the place to insert after.
EfctDataList* EfctDataListSearchKeyNoTop(EfctDataList* node, short keyNo) {
    for (EfctDataList* n = node;; n = n->next) {
        if (n->keyNo == keyNo || EfctDataListCheckBottom(n)) return n;
    }
}

// Counts from the given node to the end, that node included.
int EfctDataListGetKeyNoDataNums(EfctDataList* list, short keyNo) {
    int nums = 0;
    for (EfctDataList* n = list;; n = n->next) {
        if (n->keyNo == keyNo) nums++;
        if (EfctDataListCheckBottom(n)) return nums;
    }
}

// Inserts a node directly after the given one, with a count of 1 for the caller. Names are not
// checked for duplicates here; EfctDataListAddData does that.
EfctDataList* EfctDataListAddList(EfctDataList* list, void* data, const char* name, char noDel, short keyNo,
                                  void* pc) {
    EfctDataList* node = EfctDataListCreate();
    node->data = data;
    copy_name(node->name, name);
    node->noDel = noDel;
    node->keyNo = keyNo;
    node->pc = pc;
    node->count = 1;
    node->prev = list;
    if (EfctDataListCheckBottom(list)) {
        EfctDataListInitBottom(node);
    } else {
        // The old next node must be relinked before list->next is overwritten below, or the rest
        // of the list would be lost.
        node->next = list->next;
        list->next->prev = node;
    }
    list->next = node;
    return node;
}

void EfctDataListDelete(EfctDataList* list) {
    // The head is part of the control work and is never taken out.
    if (EfctDataListCheckTop(list)) return;
    EfctDataList* prev = list->prev;
    if (EfctDataListCheckBottom(list)) {
        // The node before the removed last one becomes the new end; if that is the head, the list
        // is empty again.
        EfctDataListInitBottom(prev);
    } else {
        prev->next = list->next;
        list->next->prev = prev;
    }
    // Frees the node only; its data stays with whoever owns it.
    EfctDataListDestroy(list);
}

// If the name is listed, the existing node comes back with a raised count and the new data is
// ignored. Otherwise the node goes behind the first one with the same key: adding key 5 to A(5),
// B(7) gives A, new, B, while key 9 goes after B.
EfctDataList* EfctDataListAddData(EfctDataList* top, void* data, const char* name, char noDelete, short keyNo) {
    if (EfctDataList* node = EfctDataListSearchByName(top, name)) {
        EfctDataListAddCount(node);
        return node;
    }
    return EfctDataListAddList(EfctDataListSearchKeyNoTop(top, keyNo), data, name, noDelete, keyNo,
                               __builtin_return_address(0));
}

// Gives back one reference, found by name or, without a name, by data pointer. A count of 2 drops
// to 1 and gives null; the next call removes the node and returns its data for the caller to free,
// or null when noDel is set.
void* EfctDataListDecData(EfctDataList* top, const char* name, void* dataP) {
    EfctDataList* node = name ? EfctDataListSearchByName(top, name) : EfctDataListSearchByData(top, dataP);
    // With neither name nor data the search can match the head, whose data is null after setup;
    // the head must not be counted down.
    if (!node || EfctDataListCheckTop(node)) return nullptr;
    if (EfctDataListDecCount(node) > 0) {
        // The pointer being given up is the one the other users share, so the node is marked
        // invalid and its address looked up again at once.
        if (node->data == dataP) {
            EfctDataListSetInvalidData(node, 1);
            EfctDataListRefreshData(node);
        }
        return nullptr;
    }
    // Read before the delete, which frees the node.
    void* data = node->noDel ? nullptr : node->data;
    EfctDataListDelete(node);
    return data;
}

// Removes every node whatever its count. The data goes to the callback only when there is one, the
// pointer is set and noDel is clear. destroyTop also frees the head, so it is only for heads made
// by EfctDataListCreate, not those inside the control work.
void EfctDataListDestroyAllList(EfctDataList* top, int destroyTop, EfctDataListDestroyFunc dataDestroyFunc) {
    EfctDataList* n = top->next;
    if (n != top) {
        for (;;) {
            EfctDataList* next = n->next;
            // The end is recognised and the next pointer saved before the node is freed.
            const bool last = (next == n);
            if (dataDestroyFunc && n->data && !n->noDel) dataDestroyFunc(n->data);
            EfctDataListDestroy(n);
            if (last) break;
            n = next;
        }
    }
    EfctDataListInitTop(top);
    if (destroyTop) {
        if (dataDestroyFunc && top->data && !top->noDel) dataDestroyFunc(top->data);
        EfctDataListDestroy(top);
    }
}

void EfctDataListRefreshData(EfctDataList* node) {
    if (!node || !node->invalidData || node->darID < 1) return;
    void* data = DarDataAddress(static_cast<u_int>(node->darID));
    // The mark is cleared only when the archive gives a different address. If it still gives the
    // old one, the node stays invalid and a later call tries again.
    if (data != node->data) {
        node->data = data;
        node->invalidData = 0;
    }
}

// Visits nodes from startList up to but not including endList; a null endList runs to the end of
// the list. A callback that returns 0 stops the walk.
void EfctDataListCallBack(EfctDataList* startList, EfctDataList* endList, EfctDataListCallBackFunc callBack,
                          void* data) {
    for (EfctDataList* n = startList; n && n != endList; n = n->next) {
        // The node's links are read after the callback returns, so the callback must not free the
        // node it is given.
        if (!callBack(n, data) || EfctDataListCheckBottom(n)) return;
    }
}

short EfctDataListGetKeyNo(EfctDataList* list) { return list->keyNo; }
void* EfctDataListGetPc(EfctDataList* list) { return list->pc; }
u32 EfctDataListAddCount(EfctDataList* list) {
    // Stops at the largest value instead of wrapping to 0, which would make a shared node look
    // unused.
    if (list->count != ~0u) list->count++;
    return list->count;
}
u32 EfctDataListDecCount(EfctDataList* list) {
    // Stops at 0, so an extra release cannot wrap to a huge count.
    if (list->count) list->count--;
    return list->count;
}
void* EfctDataListGetData(EfctDataList* list) { return list->data; }
void EfctDataListSetData(EfctDataList* list, void* data) { list->data = data; }
void EfctDataListSetName(EfctDataList* list, const char* name) { copy_name(list->name, name); }
const char* EfctDataListGetName(EfctDataList* list) { return list->name; }
void EfctDataListSetInvalidData(EfctDataList* list, int invalid) { list->invalidData = invalid ? 1 : 0; }
int EfctDataListCheckInvalidData(EfctDataList* list) { return list ? list->invalidData : 0; }
void EfctDataListSetDarID(EfctDataList* list, int darID) { list->darID = darID; }
int EfctDataListGetDarID(EfctDataList* list) { return list->darID; }
void EfctDataListSetModelID(EfctDataList* list, int modelID) { list->modelID = modelID; }
int EfctDataListGetModelID(EfctDataList* list) { return list->modelID; }

// Textures are keyed by the name as given, as bones are; animations, models and motions are keyed
// by a full file name.
void* EfctBasicControlWorkAddTexData(void* data, const char* name, int darID) {
    return add_kind(EFCT_DATA_TYPE_TEX, data, name, darID);
}
void* EfctBasicControlWorkLoadTexData(const char* name) { return load_kind(EFCT_DATA_TYPE_TEX, name); }
void* EfctBasicControlWorkDeleteTexData(void* data, const char* name) {
    return EfctDataListDecData(top_of(EFCT_DATA_TYPE_TEX), name, data);
}

void* EfctBasicControlWorkAddAnimData(void* data, const char* name, int darID) {
    // The full name is built in the one shared buffer, which the next such call overwrites. That
    // is enough, because a new node copies it.
    return add_kind(EFCT_DATA_TYPE_ANIM, data, Efct2DAnimAnimDataFileFullPassName(name, fullName), darID);
}
void* EfctBasicControlWorkLoadAnimData(const char* name) {
    return load_kind(EFCT_DATA_TYPE_ANIM, Efct2DAnimAnimDataFileFullPassName(name, fullName));
}
void* EfctBasicControlWorkLoadAnimDataWithList(const char* name, EfctDataList** listP) {
    EfctDataList* node =
        EfctDataListSearchByName(top_of(EFCT_DATA_TYPE_ANIM), Efct2DAnimAnimDataFileFullPassName(name, fullName));
    // Written on a miss as well, so the caller's pointer becomes null then.
    if (listP) *listP = node;
    if (!node) return nullptr;
    EfctDataListAddCount(node);
    // Unlike the plain load, this stores the fresh address in the node, so the caller can go on
    // reading it from there.
    node->data = current_data(node);
    return node->data;
}
void* EfctBasicControlWorkDeleteAnimData(void* data, const char* name) {
    return EfctDataListDecData(top_of(EFCT_DATA_TYPE_ANIM),
                               name ? Efct2DAnimAnimDataFileFullPassName(name, fullName) : nullptr, data);
}

// Models are listed by ID, with no data pointer: a new node holds null and that is returned. If
// the name is already listed, its first modelID stays.
void* EfctBasicControlWorkAddModelData(const char* name, int modelID) {
    EfctDataList* top = top_of(EFCT_DATA_TYPE_MODEL);
    const char* key = EfctModelGetModelDataFileFullPassName(name, fullName);
    if (EfctDataList* node = EfctDataListSearchByName(top, key)) {
        EfctDataListAddCount(node);
        return node->data;
    }
    EfctDataListAddData(top, nullptr, key, 1, EFCT_DATA_TYPE_MODEL)->modelID = modelID;
    return nullptr;
}
void* EfctBasicControlWorkLoadModelData(const char* name, int* modelID) {
    EfctDataList* node =
        EfctDataListSearchByName(top_of(EFCT_DATA_TYPE_MODEL), EfctModelGetModelDataFileFullPassName(name, fullName));
    if (!node) return nullptr;
    EfctDataListAddCount(node);
    // Written only when the name is found. Since listed models start with null data, a caller
    // should set its variable beforehand and check that, not the return value.
    if (modelID) *modelID = node->modelID;
    return node->data;
}
void* EfctBasicControlWorkDeleteModelData(const char* name) {
    return EfctDataListDecData(top_of(EFCT_DATA_TYPE_MODEL), EfctModelGetModelDataFileFullPassName(name, fullName),
                               nullptr);
}

void* EfctBasicControlWorkAddMotionData(void* data, const char* name, int darID) {
    return add_kind(EFCT_DATA_TYPE_MOTION, data, EfctModelGetMotionDataFileFullPassName(name, fullName), darID);
}
void* EfctBasicControlWorkLoadMotionData(const char* name) {
    return load_kind(EFCT_DATA_TYPE_MOTION, EfctModelGetMotionDataFileFullPassName(name, fullName));
}
void* EfctBasicControlWorkDeleteMotionData(void* data, const char* name) {
    return EfctDataListDecData(top_of(EFCT_DATA_TYPE_MOTION),
                               name ? EfctModelGetMotionDataFileFullPassName(name, fullName) : nullptr, data);
}

void* EfctBasicControlWorkAddBoneData(void* data, const char* name, int darID) {
    return add_kind(EFCT_DATA_TYPE_BONE, data, name, darID);
}

void* EfctBasicControlWorkLoadBoneData(const char* name) {
    EfctDataList* node = EfctDataListSearchByName(top_of(EFCT_DATA_TYPE_BONE), name);
    if (!node) return nullptr;
    u8* data = static_cast<u8*>(current_data(node));
    // Checked before the count is raised, so a refused record takes no reference. Null data passes
    // through and does count.
    if (data && !bone_table_fixed(data)) return nullptr;
    EfctDataListAddCount(node);
    return data;
}

void* EfctBasicControlWorkDeleteBoneData(void* data, const char* name) {
    return EfctDataListDecData(top_of(EFCT_DATA_TYPE_BONE), name, data);
}

// Like the other DeleteAll functions, frees the nodes but neither the head, which is part of the
// control work, nor the data, since no callback is given.
void EfctBasicControlWorkDeleteAllTexData() { EfctDataListDestroyAllList(top_of(EFCT_DATA_TYPE_TEX), 0, nullptr); }
void EfctBasicControlWorkDeleteAllAnimData() { EfctDataListDestroyAllList(top_of(EFCT_DATA_TYPE_ANIM), 0, nullptr); }
void EfctBasicControlWorkDeleteAllModelData() {
    EfctDataListDestroyAllList(top_of(EFCT_DATA_TYPE_MODEL), 0, nullptr);
}
void EfctBasicControlWorkDeleteAllBoneData() { EfctDataListDestroyAllList(top_of(EFCT_DATA_TYPE_BONE), 0, nullptr); }
void EfctBasicControlWorkDeleteAllMotionData() {
    EfctDataListDestroyAllList(top_of(EFCT_DATA_TYPE_MOTION), 0, nullptr);
}

void EfctBasicControlWorkInitTexDataList() { init_list(EFCT_DATA_TYPE_TEX); }
void EfctBasicControlWorkInitAnimDataList() { init_list(EFCT_DATA_TYPE_ANIM); }
void EfctBasicControlWorkInitModelDataList() { init_list(EFCT_DATA_TYPE_MODEL); }
void EfctBasicControlWorkInitMotionDataList() { init_list(EFCT_DATA_TYPE_MOTION); }
void EfctBasicControlWorkInitBoneDataList() { init_list(EFCT_DATA_TYPE_BONE); }
void EfctBasicControlWorkInitEventDataList() { init_list(EFCT_DATA_TYPE_EVENT); }

// The head carries no data of its own; the first real entry is its next, unless that is the head
// itself.
EfctDataList* EfctBasicControlWorkGetTexDataListTop() { return top_of(EFCT_DATA_TYPE_TEX); }
EfctDataList* EfctBasicControlWorkGetAnimDataListTop() { return top_of(EFCT_DATA_TYPE_ANIM); }
EfctDataList* EfctBasicControlWorkGetModelDataListTop() { return top_of(EFCT_DATA_TYPE_MODEL); }
EfctDataList* EfctBasicControlWorkGetMotionDataListTop() { return top_of(EFCT_DATA_TYPE_MOTION); }
EfctDataList* EfctBasicControlWorkGetBoneDataListTop() { return top_of(EFCT_DATA_TYPE_BONE); }
EfctDataList* EfctBasicControlWorkGetEventDataListTop() { return top_of(EFCT_DATA_TYPE_EVENT); }
// Gives the head when the list is empty. The walk relies on the self link at the end, so the list
// must have been set up.
EfctDataList* EfctBasicControlWorkGetTexDataListBottom() { return bottom_of(EFCT_DATA_TYPE_TEX); }
EfctDataList* EfctBasicControlWorkGetAnimDataListBottom() { return bottom_of(EFCT_DATA_TYPE_ANIM); }
EfctDataList* EfctBasicControlWorkGetModelDataListBottom() { return bottom_of(EFCT_DATA_TYPE_MODEL); }
EfctDataList* EfctBasicControlWorkGetMotionDataListBottom() { return bottom_of(EFCT_DATA_TYPE_MOTION); }
EfctDataList* EfctBasicControlWorkGetBoneDataListBottom() { return bottom_of(EFCT_DATA_TYPE_BONE); }
EfctDataList* EfctBasicControlWorkGetEventDataListBottom() { return bottom_of(EFCT_DATA_TYPE_EVENT); }
