/*
 * Answers queries about grouped world points straight out of one bound block, without copying
 * them. Binding checks the alignment, the table and the groups' ranges once, so the getters
 * afterwards only test the group index. They share the single pointer in s_Work, so the block must
 * stay in memory until it is released or another one is bound.
 */
#include "src/game/g_map_emitter.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/debug/dd.h"
#include "src/game/g_map_element.h"

namespace {

struct Work {
    EfctEmitterHeader* pData;
};

Work s_Work;

// Entries follow the 12-byte head at 8 bytes each, so group 2 is read from byte 28. The index is
// not checked here; the callers do that.
EfctEmitterTable table_entry(const EfctEmitterHeader* h, int group) {
    EfctEmitterTable t;
    std::memcpy(&t, reinterpret_cast<const unsigned char*>(h) + sizeof(EfctEmitterHeader) + 8 * static_cast<u32>(group),
                sizeof t);
    return t;
}

// Whether the table and every group's points lie inside the block; points
// are read as quadwords, so their offset must keep that alignment.
bool check_block(const EfctEmitterHeader* h, u32 size) {
    if (size < sizeof(EfctEmitterHeader)) return false;
    // Dividing the remaining size avoids overflow from a huge table_num: a 64-byte block has room
    // for (64 - 12) / 8 = 6 entries.
    if (h->table_num < 0 || h->group_num < 0 ||
        static_cast<u32>(h->table_num) > (size - sizeof(EfctEmitterHeader)) / sizeof(EfctEmitterTable))
        return false;
    for (int g = 0; g < h->table_num; g++) {
        const EfctEmitterTable t = table_entry(h, g);
        if (t.offset == 0) continue;
        if (t.offset % 16 || t.offset > size || t.num > (size - t.offset) / sizeof(zuFVec)) return false;
    }
    return true;
}

// The group's table entry; groups outside the table have none.
bool group_of(int group, EfctEmitterTable* t) {
    const EfctEmitterHeader* h = s_Work.pData;
    if (!h || group < 0 || group >= h->table_num) return false;
    *t = table_entry(h, group);
    return true;
}

}  // namespace

void gMapEmitterBindBinary(void* data) {
    // Cleared first, so a null or refused block leaves nothing bound instead of the previous one.
    s_Work.pData = nullptr;
    if (!data) return;
    EfctEmitterHeader* h = static_cast<EfctEmitterHeader*>(data);
    const u32 size = gMapElementLimitAt(data, offsetof(EfctEmitterHeader, data_size));
    if (EeAddr(data) % 16 || !check_block(h, size)) {
        gMapElementRefuse("gMapEmitterBindBinary", "emitter points", data, size, "groups outside it");
        return;
    }
    s_Work.pData = h;
}

void gMapEmitterRelease() { s_Work.pData = nullptr; }

int gMapEmitterGetGroupNum() { return s_Work.pData ? s_Work.pData->group_num : 0; }

int gMapEmitterGetGroupMax() { return s_Work.pData ? s_Work.pData->table_num - 1 : 0; }

int gMapEmitterGetVertexNum(int group_index) {
    EfctEmitterTable t;
    return group_of(group_index, &t) ? static_cast<int>(t.num) : 0;
}

zuFVec* gMapEmitterGetVertexBuffer(int group_index) {
    EfctEmitterTable t;
    if (!group_of(group_index, &t) || t.offset == 0) return nullptr;
    return reinterpret_cast<zuFVec*>(reinterpret_cast<unsigned char*>(s_Work.pData) + t.offset);
}

void gMapEmitterDraw(int group_index) {
    const zuFVec* p = gMapEmitterGetVertexBuffer(group_index);
    const int n = gMapEmitterGetVertexNum(group_index);
    // The count alone is no guide: a group at offset 0 may carry a nonzero num while its buffer is
    // null.
    if (!p) return;
    for (int i = 0; i < n; i++) ddAxis2(nullptr, &p[i], 10.0f);
}
