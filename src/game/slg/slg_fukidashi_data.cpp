/*
 * Finds the balloon picture and line for a remark. A speaking unit and its partner are turned into
 * character ids, then into model ids, and the search follows the index of the loaded entry to the
 * speaker's record list. There a record meant for the partner wins over a general one. The answer
 * is a pointer to one shared static, so a caller has to use or copy it before the next successful
 * search overwrites it.
 */
#include "src/game/slg/slg_fukidashi_data.h"

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

// Balloon pictures whose ids changed; a record read is rewritten in place so
// the loaded data keeps the new id.
const s16 tex_change[][2] = {{16877, 18034}, {16878, 18038}, {16879, 18039}, {16880, 18040},
                             {17686, 18035}, {17687, 18036}, {17688, 18037}};
// A coarse filter only: 17000 passes it, matches no pair in the table and stays as it is. The new
// ids start at 18034, above the range, so a rewritten record is not looked up again.
constexpr s16 kTexChangeFirst = 16877, kTexChangeLast = 17688;

constexpr int INDEX_SIZE = 8;

s32 ReadS32(const u8* p) {
    return static_cast<s32>(static_cast<u32>(p[0]) | static_cast<u32>(p[1]) << 8 | static_cast<u32>(p[2]) << 16 |
                            static_cast<u32>(p[3]) << 24);
}
s16 ReadS16(const u8* p) { return static_cast<s16>(p[0] | p[1] << 8); }
void WriteS16(u8* p, s16 v) {
    p[0] = static_cast<u8>(v & 0xFF);
    p[1] = static_cast<u8>((v >> 8) & 0xFF);
}

// One record of the entry read field by field (offsets need not be aligned).
SLG_FUKIDASHI_DATA Record(u8* p) {
    // Every search reads a model's records again; most ids lie outside the
    // changed ones' range and need no look-up.
    const s16 tex = ReadS16(p);
    if (tex >= kTexChangeFirst && tex <= kTexChangeLast)
        for (const auto& t : tex_change)
            if (tex == t[0]) WriteS16(p, t[1]);
    // The picture id is read from the bytes once more instead of reusing `tex`, so a record that
    // held 16877 already comes back with 18034.
    return {ReadS16(p), ReadS16(p + 2), ReadS16(p + 4), ReadS16(p + 6), ReadS16(p + 8)};
}

// The start of the model's record list inside the entry, or -1.
long ListOffset(const u8* data, long size, int model) {
    for (long at = 0; at + INDEX_SIZE <= size; at += INDEX_SIZE) {
        const s32 id = ReadS32(data + at);
        if (id == 0) return -1;
        if (id != model) continue;
        const s32 off = ReadS32(data + at + 4);
        // An offset equal to the size is refused too, as no record could begin there.
        if (off < 0 || off >= size) {
            zulibc::printf("SlgFukidashiData: model %d: list offset %d outside the data\n", model, off);
            return -1;
        }
        return off;
    }
    zulibc::printf("SlgFukidashiData: the index has no end\n");
    return -1;
}

SlgFukidashiInfo found;

}  // namespace

SlgFukidashiInfo* SlgFukidashiData_GetInfo(int type, int chara_id, int love_chara, int love_point) {
    return slgFukidashiData_SearchModel(type, SlgData_GetModelIDNow(chara_id), SlgData_GetModelIDNow(love_chara),
                                        love_point);
}

SlgFukidashiInfo* slgFukidashiData_SearchModel(int type, int model, int partner, int love_point) {
    auto* data = static_cast<u8*>(DarDataAddress(SLG_FUKIDASHI_DATA_ID));
    if (!data) return nullptr;
    const long size = static_cast<long>(DarDataSize(SLG_FUKIDASHI_DATA_ID));
    long at = ListOffset(data, size, model);
    if (at < 0) return nullptr;
    bool have_default = false;
    SLG_FUKIDASHI_DATA def{};
    for (; at + static_cast<long>(sizeof(SLG_FUKIDASHI_DATA)) <= size; at += sizeof(SLG_FUKIDASHI_DATA)) {
        const SLG_FUKIDASHI_DATA r = Record(data + at);
        if (r.tex_id == -1) break;
        if (r.type != type) continue;
        // Model id 0 in a record stands for any partner, so it must not count as a match when
        // `partner` is 0 as well.
        const bool for_partner = r.love_model_id != 0 && r.love_model_id == partner;
        // The first fitting partner record in file order ends the search. With records for levels
        // 1 and 3 in that order and a bond of 4, the level 1 record is taken, so the order in the
        // data matters.
        if (for_partner && (r.love_point == 0 || r.love_point <= love_point)) {
            found = {r.tex_id, r.msg_id};
            return &found;
        }
        // The general record is only remembered, because a partner record may still follow. If
        // there are several, the last one before the end mark is used.
        if (r.love_model_id == 0 && r.love_point == 0) {
            def = r;
            have_default = true;
        }
    }
    if (!have_default) return nullptr;
    found = {def.tex_id, def.msg_id};
    return &found;
}

SlgFukidashiInfo* _SlgFukidashiData_GetInfo(int unit_index, int dest_index, int type) {
    const int chara = SlgUnit_GetCharaID(unit_index, 0);
    const int love = dest_index == -1 ? 0 : SlgUnit_GetCharaID(dest_index, 0);
    const int level = dest_index == -1 ? 0 : SlgUnit_GetLoveLevel(unit_index, dest_index);
    return SlgFukidashiData_GetInfo(type, chara, love, level);
}
