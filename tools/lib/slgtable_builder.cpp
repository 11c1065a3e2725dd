// The item, skill, rune and sphere tables written for the tools and tests
// (tools/lib/slgtable_builder.h).
#include "tools/lib/slgtable_builder.h"

#include <cstring>

namespace mk {

namespace {

// Packs records with no header into exactly `count` slots: surplus records are dropped and missing
// ones stay zero. ItemTable and SphereTable pass a fixed count, the use and equipment tables their
// own size.
template <class T>
std::vector<uint8_t> Records(const std::vector<T>& records, size_t count) {
    std::vector<uint8_t> out(count * sizeof(T), 0);
    for (size_t i = 0; i < records.size() && i < count; i++) std::memcpy(out.data() + i * sizeof(T), &records[i], sizeof(T));
    return out;
}

}  // namespace

std::vector<uint8_t> ItemTable(const std::vector<SLG_ITEM_DATA>& records) { return Records(records, SLG_ITEM_NUM); }
std::vector<uint8_t> ItemUseTable(const std::vector<SLG_ITEM_USE_DATA>& records) {
    return Records(records, records.size());
}
std::vector<uint8_t> ItemEquipTable(const std::vector<SLG_ITEM_EQUIP_DATA>& records) {
    return Records(records, records.size());
}

// Sets the count and stride only; the rest of the header stays zero.
std::vector<uint8_t> SkillTable(const std::vector<_SKILL_DATA>& records, int16_t data_size) {
    _SKILL_DATA_HEADER head{};
    head.data_nums = static_cast<s16>(records.size());
    head.data_size = data_size;
    return TableWithHeader(head, records, data_size);
}

// The count is stored in 16 bits and covers all records, even when the stride cuts them short.
std::vector<uint8_t> MagicTable(const std::vector<_SLG_MAGIC_DATA>& records, int16_t version, int16_t data_size) {
    _SLG_MAGIC_DATA_HEADER head{};
    head.version = version;
    head.data_size = data_size;
    head.data_num = static_cast<s16>(records.size());
    return TableWithHeader(head, records, data_size);
}

std::vector<uint8_t> SphereTable(const std::vector<_SLG_SPHERE_DATA>& records) {
    return Records(records, SLG_SPHERE_NUM);
}

std::vector<SLG_ITEM_DATA> SampleItems() {
    std::vector<SLG_ITEM_DATA> items(SLG_ITEM_NUM);
    for (int n = 0; n < SLG_ITEM_NUM; n++) {
        SLG_ITEM_DATA& d = items[size_t(n)];
        std::memset(&d, 0, sizeof d);
        d.name_id = static_cast<u16>(n);
        d.explain_id = static_cast<u16>(1000 + n);
        d.pochi = static_cast<u16>(5 * n);
        d.limit = 99;
        d.sort_id = static_cast<u16>(10 * n);
        // Items 1 to 10 point to the use record of the same number; other items keep 0, the blank
        // record.
        if (n >= 1 && n <= 10) d.use_data_no = static_cast<u16>(n);
        // Item 11 takes equipment record 1 and item 30 takes record 20, the last one
        // SampleItemEquips makes. Changing either range means changing the other.
        if (n >= 11 && n <= 30) d.equip_data_no = static_cast<u16>(n - 10);
        d.category = n <= 10 ? 1 : (n <= 30 ? 2 : 3);
        // Item 0 counts as disabled, like those above 40.
        d.un_used = n >= 1 && n <= 40 ? 0 : 1;
    }
    return items;
}

std::vector<SLG_ITEM_USE_DATA> SampleItemUses() {
    // Record 0 plus one for each usable item, 1 to 10.
    std::vector<SLG_ITEM_USE_DATA> uses(11);
    for (size_t k = 0; k < uses.size(); k++) {
        std::memset(&uses[k], 0, sizeof uses[k]);
        // Record 0 stays all zero, since items without a use refer to it.
        if (k == 0) continue;
        uses[k].attribute = static_cast<u8>(k % 6);
        uses[k].use_info = 1;
        // Gives magics 101 to 110, which lie inside SampleMagics' 140 records and above its runes.
        uses[k].magic_id = static_cast<u16>(100 + k);
        uses[k].p_value[0] = static_cast<s16>(50 * k);
    }
    return uses;
}

// Records 1-4 body armour (slot 0), 5-6 shields (slot 1), 7-20 accessories
// (slots 2-9, so items 18 and 26 of the fixed sets fit); every one fits class
// 0x8.
std::vector<SLG_ITEM_EQUIP_DATA> SampleItemEquips() {
    std::vector<SLG_ITEM_EQUIP_DATA> equips(21);
    for (size_t k = 0; k < equips.size(); k++) {
        SLG_ITEM_EQUIP_DATA& e = equips[k];
        std::memset(&e, 0, sizeof e);
        if (k == 0) continue;
        // One slot group plus the class bit: record 3 gets 0x9, record 5 gets 0x80A and record 7
        // gets 0xC.
        e.equip = (k <= 4 ? 0x1u : (k <= 6 ? 0x2u | 0x800u : 0x4u)) | 0x8u;
        e.param[5] = static_cast<s8>(2 * k);
        e.param[1] = static_cast<s8>(k % 4);
        // Records 12 and 13 are worn as items 22 and 23, because SampleItems subtracts 10. They
        // are the only ones here with status effects.
        if (k == 12) {
            e.status[0][0] = 33;   // changes a status condition
            e.status[1][0] = 48;   // resistance 0 + 20 %
            e.status[1][1] = 19;
        }
        if (k == 13) {
            e.status[0][0] = 98;   // skill 3 + 2 levels
            e.status[0][1] = 65;
        }
    }
    return equips;
}

std::vector<_SKILL_DATA> SampleSkills() {
    std::vector<_SKILL_DATA> skills(40);
    for (size_t s = 0; s < skills.size(); s++) {
        _SKILL_DATA& d = skills[s];
        std::memset(&d, 0, sizeof d);
        d.msg_id = static_cast<s16>(s);
        d.explain_id = static_cast<s16>(100 + s);
        for (int lv = 0; lv < SLG_SKILL_LEVEL_NUM; lv++) {
            // Grows with both level and position: level 3 gives 3, 6, 9 and 12, while level 0
            // gives zeros.
            for (int p = 0; p < 4; p++) d.data[lv].param[p] = static_cast<s16>(lv * (p + 1));
            d.data[lv].point = lv * 100;
        }
    }
    return skills;
}

// Magics 1-60 are runes of attribute 1 + (id % 9), 61-139 other types; use
// areas walk the two ladders and a few values off them.
std::vector<_SLG_MAGIC_DATA> SampleMagics() {
    std::vector<_SLG_MAGIC_DATA> magics(140);
    for (size_t m = 0; m < magics.size(); m++) {
        _SLG_MAGIC_DATA& d = magics[m];
        std::memset(&d, 0, sizeof d);
        d.name_id = static_cast<u16>(m);
        d.explain_id = static_cast<u16>(200 + m);
        d.long_explain_id = static_cast<u16>(400 + m);
        // Magic 0 also falls in the first group; 98 to 100 get type 4, and the others above 60 get
        // type 2.
        d.type = m <= 60 ? 1 : (m >= 98 && m <= 100 ? 4 : 2);
        d.attribute = static_cast<u8>(1 + m % 9);
        d.select_type = static_cast<u8>(m % 4);
        // The remainder by 3 picks the source: magic 9 gets 9, magic 10 gets 102 + 1 = 103 and
        // magic 11 gets 40. In the middle case m % 9 can only be 1, 4 or 7, so just 103, 106 and
        // 109 occur.
        d.Area[0].area[0] = static_cast<s16>(m % 3 == 0 ? m % 10 : (m % 3 == 1 ? 102 + m % 9 : 40));
        d.Area[0].area[1] = static_cast<s16>(m % 5);
        d.Area[1].area[0] = 1;
        d.Area[1].area[1] = 2;
        d.chant_turn = static_cast<s32>(m % 3);
        // Every twentieth magic, 0 included, gets 10 instead of 1.
        d.efct_type[0] = static_cast<s16>(m % 20 == 0 ? 10 : 1);
        d.efct_type[1] = 1;
        // Set explicitly because the memset would leave 0.
        d.source_status = -1;
    }
    return magics;
}

// Spheres fit every slot and weapon; 31/32 ride-on, 44 moves defence.
std::vector<_SLG_SPHERE_DATA> SampleSpheres() {
    std::vector<_SLG_SPHERE_DATA> spheres(SLG_SPHERE_NUM);
    for (size_t s = 0; s < spheres.size(); s++) {
        _SLG_SPHERE_DATA& d = spheres[s];
        std::memset(&d, 0, sizeof d);
        d.name_id = static_cast<u16>(s);
        d.explain_id = static_cast<u16>(300 + s);
        d.potch = static_cast<u32>(100 * s);
        d.info = 0x1 | 0x2 | 0x4;
        // Four consecutive runes, wrapping within 1 to 60 so that each number is a type 1 magic in
        // SampleMagics. Sphere 1 gets 2, 3, 4, 5 and sphere 59 gets 60, 1, 2, 3. Sphere 0 gets
        // none.
        for (int lv = 0; lv < 4; lv++) d.magic_no[lv] = static_cast<u8>(s == 0 ? 0 : (s + lv) % 60 + 1);
    }
    return spheres;
}

// The tables refer to each other by number (items to uses and equipment, spheres to magics), so
// they belong together as one set.
std::vector<CdDarEntry> SampleTableEntries() {
    return {
        {SLG_ITEM_DATA_ID, 0, ItemTable(SampleItems())},
        {SLG_ITEM_USE_DATA_ID, 0, ItemUseTable(SampleItemUses())},
        {SLG_ITEM_EQUIP_DATA_ID, 0, ItemEquipTable(SampleItemEquips())},
        {SLG_SKILL_DATA_ID, 0, SkillTable(SampleSkills())},
        {SLG_MAGIC_DATA_ID, 0, MagicTable(SampleMagics())},
        {SLG_SPHERE_DATA_ID, 0, SphereTable(SampleSpheres())},
    };
}

}  // namespace mk
