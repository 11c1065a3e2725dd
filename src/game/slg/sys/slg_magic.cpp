/*
 * Answers questions about a magic by its id, either from the loaded data table or from fixed id
 * lists. Table reads go through gSlgMagicGetData, which has Table check the loaded entry anew and
 * then steps to the record. The getters turn a null record into a fallback value, so a bad id or
 * an absent table needs no check by the caller. gSlgMagicInit resets the once-only report and
 * registers the message table that gSlgMagicQuit removes.
 */
#include "src/game/slg/sys/slg_magic.h"

#include <cstdio>
#include <cstring>

#include "src/game/g_message.h"
#include "src/game/slg/slg_misc.h"
#include "src/sys/s_dar.h"

namespace {

constexpr int MSG_TYPE_MAGIC = 8;
constexpr int GRID_ATTRIBUTE_CHANGE_EFCT = 10;

// Use areas climb one step per magic level along the ladder holding them.
const s16 use_range_table[10] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 131};
// LadderIndex finds a step by its value and this ladder is searched second, so an area listed in
// both would climb the first one.
const s16 use_range_table2[9] = {102, 103, 104, 105, 106, 107, 108, 109, 132};

// Magics that aim at cells of given attributes: {magic id, attribute 0, 1}.
const int target_attribute_table[4][3] = {{4, 1, 0}, {18, 2, 0}, {29, 4, 0}, {131, 5, 4}};

struct MagicWork {
    int reported;   // the refusal of the table has been printed
};
MagicWork magic_work;

void MagicTableShape(const void* head, int* count, int* stride) {
    _SLG_MAGIC_DATA_HEADER h;
    std::memcpy(&h, head, sizeof h);
    *count = h.data_num;
    *stride = h.data_size;
}

// The table header when it is of version 1 and the records it announces lie
// inside the entry; a refusal of the records is printed once, as the table
// is looked up on every read.
const _SLG_MAGIC_DATA_HEADER* Table() {
    const void* data = DarDataAddress(SLG_MAGIC_DATA_ID);
    if (!data) return nullptr;
    // Stays zero when the entry is shorter than a header; the version is then not tested and
    // SlgMisc_FindRecordTable judges the entry.
    _SLG_MAGIC_DATA_HEADER head{};
    if (DarDataSize(SLG_MAGIC_DATA_ID) >= sizeof head) {
        std::memcpy(&head, data, sizeof head);
        if (head.version != 1) return nullptr;
    }
    return static_cast<const _SLG_MAGIC_DATA_HEADER*>(SlgMisc_FindRecordTable(
        SLG_MAGIC_DATA_ID, sizeof(_SLG_MAGIC_DATA_HEADER), sizeof(_SLG_MAGIC_DATA), alignof(_SLG_MAGIC_DATA),
        MagicTableShape, "gSlgMagic", "magic table", &magic_work.reported));
}

template <size_t N>
int LadderIndex(const s16 (&ladder)[N], int area) {
    for (size_t i = 0; i < N; i++)
        if (ladder[i] == area) return static_cast<int>(i);
    return -1;
}

const int* TargetAttributeRow(int magic_id) {
    for (const auto& row : target_attribute_table)
        if (row[0] == magic_id) return row;
    return nullptr;
}

}  // namespace

void gSlgMagicInit() {
    std::memset(&magic_work, 0, sizeof magic_work);
    gMessageSetDarAddress(MSG_TYPE_MAGIC, SLG_MAGIC_MSG_ID);
}

void gSlgMagicQuit() { gMessageDeleteDarAddress(MSG_TYPE_MAGIC); }

_SLG_MAGIC_DATA* gSlgMagicGetData(int magic_id) {
    const _SLG_MAGIC_DATA_HEADER* h = Table();
    if (!h || magic_id < 1 || magic_id >= h->data_num) return nullptr;
    // Records are stepped by the stride in the header, not by sizeof. With a stride of 80, magic 2
    // starts 16 + 2 * 80 = 176 bytes into the entry. Record 0 takes up its place but is never
    // handed out.
    const u8* base = reinterpret_cast<const u8*>(h) + sizeof *h;
    return const_cast<_SLG_MAGIC_DATA*>(
        reinterpret_cast<const _SLG_MAGIC_DATA*>(base + size_t(magic_id) * size_t(h->data_size)));
}

// Each getter looks the record up afresh and gives its own fallback without one. The -1 cannot be
// mistaken for data in the unsigned fields, but the signed ones could also store it.
#define MAGIC_FIELD(name, field, missing)                 \
    int name(int magic_id) {                              \
        const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id); \
        return d ? d->field : (missing);                  \
    }
MAGIC_FIELD(gSlgMagicGetNameMsgID, name_id, -1)
MAGIC_FIELD(gSlgMagicGetExplainMsgID, explain_id, -1)
MAGIC_FIELD(gSlgMagicGetLongExplainMsgID, long_explain_id, -1)
MAGIC_FIELD(gSlgMagicGetMagicType, type, -1)
MAGIC_FIELD(gSlgMagicGetSelectType, select_type, -1)
MAGIC_FIELD(gSlgMagicGetAttribure, attribute, -1)
MAGIC_FIELD(gSlgMagicGetChantTurn, chant_turn, -1)
MAGIC_FIELD(gSlgMagicGetAttributeChange, change_atr, -1)
MAGIC_FIELD(gSlgMagicGetAttributeChangeTurn, change_atr_turn, -1)
MAGIC_FIELD(gSlgMagicGetSourceStatus, source_status, 1)
MAGIC_FIELD(gSlgMagicGetSourceStatusTime, source_status_time, -1)
MAGIC_FIELD(gSlgMagicGetSourceDamage, source_damage, 0)
#undef MAGIC_FIELD

int gSlgMagicGetArea(int magic_id, int range, int level) {
    const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id);
    if (!d) return -1;
    if (range == SLG_MAGIC_RANGE_EFFECT) return d->Area[0].area[1];
    if (range != SLG_MAGIC_RANGE_USE) return -1;
    const int a = d->Area[0].area[0];
    // The stored area is the step at level 0 and the level is added to its index, held within the
    // ladder. Area 7 at level 2 gives index 9, so 131; area 108 at level 3 would be index 9, is
    // held at 8 and gives 132.
    if (const int i = LadderIndex(use_range_table, a); i >= 0) {
        const int j = i + level;
        return use_range_table[j < 0 ? 0 : (j > 9 ? 9 : j)];
    }
    if (const int i = LadderIndex(use_range_table2, a); i >= 0) {
        const int j = i + level;
        return use_range_table2[j < 0 ? 0 : (j > 8 ? 8 : j)];
    }
    // An area on neither ladder is the same at every level.
    return a;
}

int gSlgMagicGetCursorFreeArea(int magic_id, int range) {
    const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id);
    // Both values come from the second Area pair as stored; no ladder or level applies here.
    return d && (range == 0 || range == 1) ? d->Area[1].area[range] : -1;
}

int gSlgMagicGetStatusData(int magic_id, int target, int type) {
    const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id);
    if (!d || target < 0 || target > 3) return -1;
    // Types 0 to 3 are signed bytes and type 4 is the separate 32-bit param, so -1 may be stored
    // data as well as a refusal.
    if (type >= 0 && type <= 3) return d->Status[target].stat[type];
    return type == SLG_MAGIC_ST_PARAM ? d->Status[target].param : -1;
}

int gSlgMagicCheckFlag(int magic_id, int flag) {
    const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id);
    // Gives the masked bits, not 0 or 1: compare with zero. A mask of several bits answers nonzero
    // when one of them is set.
    return d ? static_cast<int>(d->flag & static_cast<u32>(flag)) : 0;
}

int gSlgMagicGetEfctType(int magic_id, int type) {
    const _SLG_MAGIC_DATA* d = gSlgMagicGetData(magic_id);
    // The fallback 1 differs from GRID_ATTRIBUTE_CHANGE_EFCT, so gSlgMagicIsGridAttributeChange
    // answers 0 for a missing magic.
    return d && (type == 0 || type == 1) ? d->efct_type[type] : 1;
}

int gSlgMagicIsGridAttributeChange(int magic_id) {
    return gSlgMagicGetEfctType(magic_id, SLG_MAGIC_ETYPE_SOURCE) == GRID_ATTRIBUTE_CHANGE_EFCT ? 1 : 0;
}

// These tests compare the id alone, so they work without the table and do not check that the magic
// exists.
int gSlgMagicIsMagicSword(int magic_id) { return magic_id >= 87 && magic_id <= 91 ? 1 : 0; }
int gSlgMagicIsRandomTarget(int magic_id) { return magic_id == 23 || magic_id == 33 ? 1 : 0; }
int gSlgMagicIsInvalidAirUnit(int magic_id) { return magic_id == 23 ? 1 : 0; }
// Every id but 51 passes, invalid ones included.
int gSlgMagicIsThrough(int magic_id) { return magic_id != 51 ? 1 : 0; }
int gSlgMagicIsUma1(int magic_id) { return magic_id == 93 ? 1 : 0; }
int gSlgMagicIsMagicTargetAttribute(int magic_id) { return TargetAttributeRow(magic_id) ? 1 : 0; }
int gSlgMagicGetTargetAttribute(int magic_id, int no) {
    const int* row = TargetAttributeRow(magic_id);
    // 0 is both a listed second attribute and the answer for an unlisted magic;
    // gSlgMagicIsMagicTargetAttribute tells them apart. Magic 131 gives 5 for no 0 and 4 for no 1.
    return row && (no == 0 || no == 1) ? row[1 + no] : 0;
}
