/*
 * Keeps the player's item sack as a linked list inside save data and answers questions about items
 * from read-only tables. The pool holds the objects and their index links, the sack holds the last
 * stack's index and the stack count, and adding or removing must change both together. Lookups by
 * item id go through a bounds-checked record fetch, then on to the use and equipment sub-records.
 * Equipment totals are summed over a character's slots through small id-to-value conversions.
 * SlgItem_InitItemSack has to run on a fresh sack before anything can be added.
 */
#include "src/game/slg/slg_item.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

constexpr int MSG_TYPE_ITEM = 6;
// Object 0 never holds a stack. It is the fixed head of the list, so the first stack has a real
// predecessor and needs no special case when linking or unlinking.
constexpr int HEAD_IDX = 0;
constexpr int EQUIP_SLOT_NUM = 10;
// Slots 0 and 1 stay outside the fixed sets: 2 + 8 reaches the end of the 10 slots.
constexpr int SPECIFY_SLOT_TOP = 2;
constexpr int SPECIFY_SLOT_NUM = 8;

// Sphere items and the runes they carry; the list ends with {0, 0}.
const int sphere_rune_table[][2] = {
    {41, 1},    {42, 3},    {43, 9},    {44, 5},    {45, 7},    {46, 2},    {47, 4},    {48, 10},
    {49, 6},    {50, 8},    {105, 18},  {106, 19},  {107, 20},  {108, 21},  {109, 22},  {110, 23},
    {111, 24},  {112, 25},  {113, 26},  {114, 27},  {115, 28},  {116, 29},  {117, 30},  {118, 31},
    {119, 32},  {120, 35},  {121, 36},  {122, 37},  {123, 38},  {124, 39},  {125, 40},  {126, 41},
    {127, 43},  {128, 44},  {129, 45},  {130, 46},  {131, 47},  {132, 48},  {133, 49},  {134, 51},
    {135, 52},  {136, 53},  {0, 0},
};

// Quest items {game flag, item id}: the flag set hides the item.
const int quest_item_table[][2] = {
    {167, 34},  {168, 233}, {169, 211}, {170, 275}, {171, 276},
    {172, 277}, {173, 278}, {174, 279}, {175, 284},
};

constexpr int SRANK_ITEM_FIRST = 237;
constexpr int SRANK_ITEM_LAST = 266;

// The fixed equipment sets worn in slots 2-9.
const int specify_item_table[2][SPECIFY_SLOT_NUM] = {
    {18, 18, 18, 18, 18, 18, 18, 18},
    {26, 26, 26, 26, 26, 26, 26, 26},
};

// Indexed by parameter id less 16 for gains and less 32 for losses, so both ranges share one list
// of magnitudes.
const s16 param_per_table[13] = {5, 10, 15, 20, 30, 40, 50, 80, 90, 100, 120, 150, 200};
const int skill_lv_table[10] = {1, 2, 3, 4, 5, -1, -2, -3, -4, -5};
// Entry i belongs to status id 33 + i. The bits are not a plain shift of the index, since 0x2 is
// left out: id 33 gives 0x1 and id 34 gives 0x4.
const u64 change_status_table[9] = {0x1, 0x4, 0x8, 0x10, 0x20, 0x40, 0x80, 0x100, 0x200};

// Single bits, because they are combined in ItemWork::reported.
enum { TABLE_ITEM = 1, TABLE_USE = 2, TABLE_EQUIP = 4 };

struct ItemWork {
    u32 reported;   // tables whose refusal has been printed
};
ItemWork item_work;

// Both ends are inclusive.
inline bool InRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

// The entry's data when it holds at least `need` bytes; a shorter entry is
// refused and the refusal printed once.
const u8* TableData(u_int entry, u32 need, u32 bit) {
    // A missing entry gives null without a message; the printed refusal is for an entry that
    // exists but is too short.
    const u8* data = static_cast<const u8*>(DarDataAddress(entry));
    if (!data) return nullptr;
    const u_int size = DarDataSize(entry);
    if (size >= need) return data;
    if (!(item_work.reported & bit)) {
        item_work.reported |= bit;
        std::fprintf(stderr, "SlgItem: table %u: %u bytes, record past its end (%u bytes needed)\n", entry, size,
                     need);
    }
    return nullptr;
}

SLG_ITEM_DATA* ItemRecord(int no) {
    if (!InRange(no, 0, SLG_ITEM_NUM - 1)) return nullptr;
    // The size asked for is that of the whole table, not just up to record `no`, so a short table
    // refuses every item alike.
    const u8* t = TableData(SLG_ITEM_DATA_ID, SLG_ITEM_NUM * sizeof(SLG_ITEM_DATA), TABLE_ITEM);
    return t ? const_cast<SLG_ITEM_DATA*>(reinterpret_cast<const SLG_ITEM_DATA*>(t) + no) : nullptr;
}

// Fetches record `no` of a use or equipment table. Number 0 means the item has no such record, so
// it gives null even though the table has a place for it. The size needed grows with the number:
// record 3 needs room for 4 records.
template <class T>
T* SubRecord(u_int entry, int no, u32 bit) {
    if (no == 0) return nullptr;
    const u8* t = TableData(entry, u32(no + 1) * sizeof(T), bit);
    return t ? const_cast<T*>(reinterpret_cast<const T*>(t) + no) : nullptr;
}

// ---- The pool ------------------------------------------------------------------
// Links come from the memory card: every index is checked against the pool
// and every walk stops after as many steps as the pool has objects, so a
// broken list ends a walk instead of leaving the pool or looping.

SlgItemObjectData* Pool() { return SlgSavedataGetItemObject(); }
SlgItemSackData* Sack() { return SlgSavedataGetItemSack(); }
inline bool ValidIdx(int i) { return InRange(i, 0, SLG_ITEM_OBJ_NUM - 1); }
inline SlgItemObject& Obj(int i) { return Pool()->obj[i]; }

// Index of the free object that follows the last stack, which is where the next new stack will be
// written. On a fresh sack end_idx is 0 and the head links to 1, so the answer is 1. A link that
// is out of range or leads back to the head gives -1, and adding a new stack is then refused.
int EndMarker() {
    const int last = Sack()->end_idx;
    if (!ValidIdx(last)) return -1;
    const int end = Obj(last).next_idx;
    return ValidIdx(end) && end != HEAD_IDX ? end : -1;
}

// The first stack, in list order from `from`, for which `pred` holds; -1 when
// the walk reaches the end marker (or `stop`) first.
template <class P>
int FindStack(P pred, int stop = -1) {
    // Read once before the walk, so `pred` must not change the links. It is handed the object's
    // index, not the object.
    const int end = EndMarker();
    int idx = Obj(HEAD_IDX).next_idx;
    for (int steps = 0; steps < SLG_ITEM_OBJ_NUM; steps++) {
        if (!ValidIdx(idx) || idx == HEAD_IDX || idx == end || idx == stop) return -1;
        if (pred(idx)) return idx;
        idx = Obj(idx).next_idx;
    }
    return -1;
}

int SortID(int item_id) {
    const SLG_ITEM_DATA* d = SlgItem_GetItemPointer(item_id);
    return d ? d->sort_id : 0;
}

// The same key read from the whole item table `t` (null when refused), for a
// walk over the sack: it looks the table up once, not once a stack.
int SortIDIn(const SLG_ITEM_DATA* t, int item_id) {
    // An unidentified item sorts under the key of the item it really is, as its mark is taken off
    // first.
    const int no = (item_id & SLG_ITEM_UNKNOWN) ? item_id - SLG_ITEM_UNKNOWN : item_id;
    if (!t || !InRange(no, 0, SLG_ITEM_NUM - 1) || t[no].un_used != 0) return 0;
    return t[no].sort_id;
}

// Holds a count to 0..hi so that the cast to u8 at the callers cannot wrap.
int ClampCount(int v, int hi) { return v < 0 ? 0 : (v > hi ? hi : v); }

// Puts `num` of an item in the sack, either on top of an existing stack or as a new stack at the
// tail that is then moved to its sorted place. Ids without a usable record are ignored.
void AddItemSackList(int item_id, int num) {
    if (item_id == 0) return;
    const SLG_ITEM_DATA* item = SlgItem_GetItemPointer(item_id);
    if (!item) return;
    // Unidentified items skip the merge, so each one added takes a stack of its own.
    if (!(item_id & SLG_ITEM_UNKNOWN)) {
        // A stack already at the limit still matches, so the surplus is dropped and no second
        // stack is opened. With a limit of 9, a stack of 7 and 5 more, the count becomes 9.
        const int s = FindStack([&](int i) { return Obj(i).id == item_id && Obj(i).num <= item->limit; });
        if (s >= 0) {
            Obj(s).num = static_cast<u8>(ClampCount(Obj(s).num + num, item->limit));
            zulibc::printf("AddItem: %d[%d]\n", item_id, Obj(s).num);
            return;
        }
    }
    const int n = EndMarker();
    if (n < 0) return;
    // The object after the new stack becomes the end marker: the free object
    // of lowest index. With none left the pool is full and the item refused.
    int next = -1;
    // Object n still has id 0 here and would be found as free, hence the test against it. Nothing
    // has been written yet, so a refusal leaves the list as it was. With the head and the marker
    // set aside, the pool holds at most SLG_ITEM_OBJ_NUM - 2 stacks.
    for (int i = 1; i < SLG_ITEM_OBJ_NUM && next < 0; i++)
        if (i != n && Obj(i).id == 0) next = i;
    if (next < 0) {
        zulibc::printf("AddNewItem: %d refused, item pool full\n", item_id);
        return;
    }
    // The old end marker becomes the new last stack and `next` the new marker. before_idx must be
    // taken from end_idx before end_idx moves on to n.
    SlgItemObject& o = Obj(n);
    o.id = static_cast<u16>(item_id);
    o.num = static_cast<u8>(ClampCount(num, 255));
    o.before_idx = Sack()->end_idx;
    o.next_idx = static_cast<s16>(next);
    Sack()->end_idx = static_cast<s16>(n);
    Sack()->num++;
    zulibc::printf("AddNewItem: %d[%d][next work no:%d]\n", item_id, o.num, next);

    // Sort it in before the first stack of a greater sort key; equal keys keep
    // the order of arrival.
    const u16 key = static_cast<u16>(SortID(item_id));
    const auto* table = reinterpret_cast<const SLG_ITEM_DATA*>(
        TableData(SLG_ITEM_DATA_ID, SLG_ITEM_NUM * sizeof(SLG_ITEM_DATA), TABLE_ITEM));
    // The new stack is already linked at the tail, so the walk stops at it and compares the older
    // ones alone.
    const int s = FindStack([&](int i) { return static_cast<u16>(SortIDIn(table, Obj(i).id)) > key; }, n);
    // No greater key means the tail is already the right place.
    if (s < 0 || !ValidIdx(Obj(s).before_idx) || !ValidIdx(o.before_idx)) return;
    // Unlink from the tail, then link in before s. With keys 10, 30 and a new 20, the 30 first
    // becomes the last stack and points at the marker; then 10 links to 20 and 20 to 30.
    // o.next_idx must be read for the unlinking before it is overwritten with s.
    const int pred = o.before_idx;
    Obj(pred).next_idx = o.next_idx;
    Sack()->end_idx = static_cast<s16>(pred);
    o.before_idx = Obj(s).before_idx;
    Obj(o.before_idx).next_idx = static_cast<s16>(n);
    o.next_idx = static_cast<s16>(s);
    Obj(s).before_idx = static_cast<s16>(n);
}

// Takes `num` from the first stack of the item. Answers 1 when there is no such stack and 0
// otherwise, also when more was asked for than the stack held: 3 less 5 removes the stack and
// still answers 0.
int SubItemSackList(int item_id, int num) {
    if (item_id == 0) return 1;
    const int s = FindStack([&](int i) { return Obj(i).id == item_id; });
    if (s < 0) return 1;
    SlgItemObject& o = Obj(s);
    const int r = o.num - num;
    if (r > 0) {
        o.num = static_cast<u8>(ClampCount(r, 255));
        zulibc::printf("SubItem: %d[%d]\n", item_id, o.num);
        return 0;
    }
    zulibc::printf("SubItem: %d delete from list.\n", item_id);
    // Both links are copied out before the object is cleared. For the last stack `succ` is the end
    // marker, which the predecessor then points at, so the marker stays in use.
    const int pred = o.before_idx, succ = o.next_idx;
    if (ValidIdx(pred)) Obj(pred).next_idx = static_cast<s16>(succ);
    if (ValidIdx(succ)) Obj(succ).before_idx = static_cast<s16>(pred);
    // When the only stack goes, its predecessor is the head, and the sack is back to the state of
    // a fresh one with end_idx 0.
    if (Sack()->end_idx == s) Sack()->end_idx = static_cast<s16>(ValidIdx(pred) ? pred : HEAD_IDX);
    // Clearing the id is what makes the object free for AddItemSackList to find again.
    std::memset(&o, 0, sizeof o);
    Sack()->num--;
    return 0;
}

// Adds up f(item id) over the ten slots of a character. f is also called for slots with nothing
// worn, so it has to give 0 for those.
template <class F>
int SumOverEquipment(int chara_id, F f) {
    int sum = 0;
    for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++) sum += f(SlgData_GetEquipItem(chara_id, slot));
    return sum;
}

}  // namespace

// ---- Life cycle ------------------------------------------------------------------

int SlgItem_Init() {
    // Forgetting the reported tables lets a refusal be printed again after a new start.
    std::memset(&item_work, 0, sizeof item_work);
    gMessageSetDarAddress(MSG_TYPE_ITEM, SLG_ITEM_MSG_ID);
    return 1;
}

void SlgItem_Quit() {
    gMessageDeleteDarAddress(MSG_TYPE_ITEM);
    std::memset(&item_work, 0, sizeof item_work);
}

// ---- Record lookups ----------------------------------------------------------------

SLG_ITEM_DATA* SlgItem_GetItemPointer(int item_id) {
    // Accepts marked and plain ids alike and leads both to the same record. Records with un_used
    // set count as missing.
    SLG_ITEM_DATA* d = ItemRecord((item_id & SLG_ITEM_UNKNOWN) ? item_id - SLG_ITEM_UNKNOWN : item_id);
    return d && d->un_used == 0 ? d : nullptr;
}

SLG_ITEM_USE_DATA* SlgItem_GetUseItemPointer(int item_id) {
    // Unlike SlgItem_GetItemPointer, the id is taken as it stands: the unknown mark is not removed
    // and un_used is not looked at. The equipment lookup below does the same.
    const SLG_ITEM_DATA* d = ItemRecord(item_id);
    return d ? SubRecord<SLG_ITEM_USE_DATA>(SLG_ITEM_USE_DATA_ID, d->use_data_no, TABLE_USE) : nullptr;
}

SLG_ITEM_EQUIP_DATA* SlgItem_GetEquipItemPointer(int item_id) {
    const SLG_ITEM_DATA* d = ItemRecord(item_id);
    return d ? SubRecord<SLG_ITEM_EQUIP_DATA>(SLG_ITEM_EQUIP_DATA_ID, d->equip_data_no, TABLE_EQUIP) : nullptr;
}

// ---- Item facts ----------------------------------------------------------------------

namespace {
// The record of an identified item: none for id 0 or unknown ids.
const SLG_ITEM_DATA* KnownItem(int item_id) {
    return (item_id == 0 || item_id >= SLG_ITEM_UNKNOWN) ? nullptr : SlgItem_GetItemPointer(item_id);
}
}  // namespace

int SlgItem_GetItemNameID(int item_id) { return KnownItem(item_id) ? KnownItem(item_id)->name_id : 0; }
int SlgItem_GetItemExplainID(int item_id) { return KnownItem(item_id) ? KnownItem(item_id)->explain_id : 0; }
// The table stores the amount in tens: 25 there is 250 here.
int SlgItem_GetItemPochi(int item_id) { return KnownItem(item_id) ? KnownItem(item_id)->pochi * 10 : 0; }
int SlgItem_GetItemNumMax(int item_id) {
    // Goes past KnownItem on purpose of range: unidentified items have a limit too, while their
    // name, text and pochi read as 0.
    const SLG_ITEM_DATA* d = item_id ? SlgItem_GetItemPointer(item_id) : nullptr;
    return d ? d->limit : 0;
}
int SlgItem_CheckTraitInfo(int item_id, int flg) {
    const SLG_ITEM_DATA* d = SlgItem_GetItemPointer(item_id);
    return d && (d->trait_info & static_cast<u_int>(flg)) ? 1 : 0;
}
int SlgItem_ChangeUnknown(int item_id) { return item_id; }

int SlgItem_SphereToRuneID(int item_id) {
    int rune = 0;
    for (const auto& p : sphere_rune_table)
        if (p[0] != 0 && p[0] == item_id) rune = p[1];
    return rune;
}
// Runes that no sphere carries, such as 33 or 42, give 0. The test of p[0] keeps the closing {0,
// 0} pair from matching.
int SlgItem_RuneToSphereID(int rune_id) {
    int sphere = 0;
    for (const auto& p : sphere_rune_table)
        if (p[0] != 0 && p[1] == rune_id) sphere = p[0];
    return sphere;
}

// Items outside the quest table are never hidden. Item 34, for one, is hidden once flag 167 is
// set.
int SlgItem_IsHideItem(int item_id) {
    for (const auto& q : quest_item_table)
        if (q[1] == item_id) return gFlagGetValue(static_cast<u_int>(q[0])) ? 1 : 0;
    return 0;
}
void SlgItem_SetHideItem(int item_id) {
    for (const auto& q : quest_item_table)
        if (q[1] == item_id) gFlagSetValue(static_cast<u_int>(q[0]), 1);
}
int SlgItem_IsSRankItem(int item_id) { return InRange(item_id, SRANK_ITEM_FIRST, SRANK_ITEM_LAST) ? 1 : 0; }

// ---- The sack ---------------------------------------------------------------------------

void SlgItem_InitItemSack() {
    SlgItem_QuitItemSack();
    // Makes object 1 the end marker. With the link left at 0 it would point at the head, EndMarker
    // would give -1 and every new stack would be refused.
    Obj(HEAD_IDX).next_idx = 1;
}

void SlgItem_QuitItemSack() {
    // The pool also contains the backups of the fixed equipment sets, so these are cleared along
    // with the stacks.
    std::memset(Pool(), 0, sizeof *Pool());
    std::memset(Sack(), 0, sizeof *Sack());
}

// Answers 0 whether or not the item found room.
int SlgItem_AddItemSack(int item_id, int num) {
    AddItemSackList(item_id, num);
    return 0;
}

int SlgItem_SubItemSack(int item_id, int num) { return SubItemSackList(item_id, num); }

int SlgItem_GetItemStackNum() { return Sack()->num; }

SlgItemObject* SlgItem_GetItemSackInfo(int no) {
    // Positions count from 0 in list order. This test comes first, so an empty sack gives null for
    // position 0 rather than the end marker.
    if (no >= Sack()->num) return nullptr;
    if (no < 1) return SlgItem_GetItemSackInfoTop();
    int k = 0;
    // The counter rises once per visited stack: for position 2 the predicate fails at 0 and 1 and
    // holds at the third stack.
    const int s = FindStack([&](int) { return k++ == no; });
    return s >= 0 ? &Obj(s) : nullptr;
}

// On an empty sack this is the end marker, an object with id 0, not null.
SlgItemObject* SlgItem_GetItemSackInfoTop() {
    const int first = Obj(HEAD_IDX).next_idx;
    return ValidIdx(first) ? &Obj(first) : nullptr;
}

// After the last stack this likewise gives the end marker, so a caller walking the sack stops on
// id 0 or by the stack count, not on null. The pointer has to lie in the live pool; one into the
// start-of-battle copy gives null.
SlgItemObject* SlgItem_GetItemSackInfoNext(const SlgItemObject* pp) {
    const SlgItemObject* base = Pool()->obj;
    if (!pp || pp < base || pp >= base + SLG_ITEM_OBJ_NUM) return nullptr;
    return ValidIdx(pp->next_idx) ? &Obj(pp->next_idx) : nullptr;
}

// Count of the first stack with this exact id, not a sum over stacks.
int SlgItem_GetItemNum(int item_id) {
    if (item_id == 0) return 0;
    const int s = FindStack([&](int i) { return Obj(i).id == item_id; });
    return s >= 0 ? Obj(s).num : 0;
}

int SlgItem_GetUnknownNum() {
    int n = 0;
    // The predicate never holds, which turns the search into a visit of the whole list.
    FindStack([&](int i) {
        if (Obj(i).id & SLG_ITEM_UNKNOWN) n++;
        return false;
    });
    return n;
}

int SlgItem_CheckUnknownMax() { return SlgItem_GetUnknownNum() >= SLG_ITEM_UNKNOWN_MAX ? 1 : 0; }

// ---- Equipment statuses ------------------------------------------------------------------

int SlgItem_CheckEquipItemStatus(int item_id, int status_id) {
    const SLG_ITEM_EQUIP_DATA* e = item_id ? SlgItem_GetEquipItemPointer(item_id) : nullptr;
    if (!e) return 0;
    // Each entry is a pair: the status id, then its parameter id.
    for (const auto& s : e->status)
        if (s[0] == status_id) return 1;
    return 0;
}

int SlgItem_GetEquipItemStatus(int item_id, int no) {
    const SLG_ITEM_EQUIP_DATA* e = item_id ? SlgItem_GetEquipItemPointer(item_id) : nullptr;
    return e && InRange(no, 0, 2) ? e->status[no][0] : 0;
}

int SlgItem_GetEquipItemStatusParam(int item_id, int status_id) {
    const SLG_ITEM_EQUIP_DATA* e = item_id ? SlgItem_GetEquipItemPointer(item_id) : nullptr;
    if (!e) return 0;
    for (const auto& s : e->status)
        if (s[0] == status_id) return s[1];
    return 0;
}

// Parameter ids 16-28 are gains and 32-44 the same amounts as losses: 19 gives 20 and 35 gives
// -20. Other ids give 0 and so add nothing to a total.
int SlgItem_EquipItemStatusParamID2Per(int param_id) {
    if (InRange(param_id, 16, 28)) return param_per_table[param_id - 16];
    if (InRange(param_id, 32, 44)) return -param_per_table[param_id - 32];
    return 0;
}

// Ids 48-52 become 1-5, leaving 0 to mean none.
int SlgItem_EquipItemStatusParamID2Atr(int param_id) { return InRange(param_id, 48, 52) ? param_id - 47 : 0; }

// Ids 64-68 give levels 1 to 5 and 69-73 give -1 to -5.
int SlgItem_EquipItemStatusParamID2SkillLv(int param_id) {
    return InRange(param_id, 64, 73) ? skill_lv_table[param_id - 64] : 0;
}

int SlgItem_RegistStatus2EquipItemStatusID(int no) { return InRange(no, 0, 10) ? 48 + no : 0; }
// Skills 1-35 map to status ids 96-130.
int SlgItem_Skill2EquipItemStatusID(int skill) { return InRange(skill, 1, 35) ? 95 + skill : 0; }
int SlgItem_IsEquipItemChangeStatus(int status_id) { return InRange(status_id, 33, 41) ? 1 : 0; }
u64 SlgItem_EquipItemStatusID2Status(int status_id) {
    return InRange(status_id, 33, 41) ? change_status_table[status_id - 33] : 0;
}

// Gains and losses of the worn items cancel: parameters 19 and 33 on two items make 20 - 10 = 10.
int SlgItem_GetEquipItemTotalParamPer(int chara_id, int status_id) {
    return SumOverEquipment(chara_id, [&](int item) {
        return SlgItem_EquipItemStatusParamID2Per(SlgItem_GetEquipItemStatusParam(item, status_id));
    });
}

int SlgItem_GetEquipItemStatusSkillLv(int chara_id, int skill) {
    const int status_id = SlgItem_Skill2EquipItemStatusID(skill);
    return SumOverEquipment(chara_id, [&](int item) {
        return SlgItem_EquipItemStatusParamID2SkillLv(SlgItem_GetEquipItemStatusParam(item, status_id));
    });
}

int SlgItem_IsEquipItemStatus(int chara_id, int status_id) {
    return SumOverEquipment(chara_id, [&](int item) { return SlgItem_CheckEquipItemStatus(item, status_id); }) ? 1
                                                                                                                : 0;
}

// Counts slots over all characters, so one wearing the item twice adds 2.
int SlgItem_GetEquipItemNum(int item_id) {
    int n = 0;
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        for (int slot = 0; slot < EQUIP_SLOT_NUM; slot++)
            if (SlgChara_GetEquipItem(id, slot) == item_id) n++;
    return n;
}

// ---- Fixed equipment sets ------------------------------------------------------------------

void SlgItem_SetSpecifyItem(int unit_index, int no) {
    if (!InRange(no, 0, 1)) return;
    const int c = SlgUnit_GetCharaID(unit_index, 0);
    SlgItemBackupData& b = Pool()->backup_item[no];
    b.chara_id = c;
    for (int k = 0; k < SPECIFY_SLOT_NUM; k++)
        b.item_id[k] = static_cast<s16>(SlgUnit_GetEquipItem(unit_index, SPECIFY_SLOT_TOP + k));
    // Runs only after all eight slots are saved, so the backup is complete before any slot
    // changes.
    for (int k = 0; k < SPECIFY_SLOT_NUM; k++)
        SlgData_SetEquipItem(c, SPECIFY_SLOT_TOP + k, specify_item_table[no][k]);
}

void SlgItem_RemoveSpecifyItem(int unit_index) {
    const int c = SlgUnit_GetCharaID(unit_index, 0);
    for (const SlgItemBackupData& b : Pool()->backup_item) {
        // The backup is found by character, not by set number, and the first match is restored.
        // Without a match the equipment stays as it is.
        if (b.chara_id != c) continue;
        for (int k = 0; k < SPECIFY_SLOT_NUM; k++) SlgData_SetEquipItem(c, SPECIFY_SLOT_TOP + k, b.item_id[k]);
        return;
    }
}

// ---- Start-of-battle copy ------------------------------------------------------------------

void SlgItem_SaveStartData() {
    // Pool and sack are copied as a pair, because end_idx and the stack count are only right for
    // the links they were saved with. The links are indices, not pointers, so they hold in the
    // copy too. The fixed-set backups travel with the pool.
    std::memcpy(SlgSavedataGetItemObjectStartData(), Pool(), sizeof(SlgItemObjectData));
    std::memcpy(SlgSavedataGetItemSackStartData(), Sack(), sizeof(SlgItemSackData));
}

void SlgItem_ReturnStartData() {
    // Anything gained, used or re-sorted since the save is undone, and pointers to stacks obtained
    // earlier may now show a different item.
    std::memcpy(Pool(), SlgSavedataGetItemObjectStartData(), sizeof(SlgItemObjectData));
    std::memcpy(Sack(), SlgSavedataGetItemSackStartData(), sizeof(SlgItemSackData));
}
