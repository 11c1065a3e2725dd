// Battle tables of items, skills, runes and spheres as archive entries, built
// on the host for mkslgdata and the tests: items 53192 (576 records), use
// data 53334, equipment data 53331, skills 52832, magics 52596 and spheres
// 52598 (60 records). Layouts in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"

namespace mk {

// A table entry: the header, then each record at `data_size` stride (cut
// to the stride, or zero-filled up to it; a stride below zero holds none).
template <class H, class T>
std::vector<uint8_t> TableWithHeader(const H& head, const std::vector<T>& records, int16_t data_size) {
    const size_t stride = data_size > 0 ? size_t(data_size) : 0;
    std::vector<uint8_t> out(sizeof head + records.size() * stride, 0);
    std::memcpy(out.data(), &head, sizeof head);
    const size_t n = sizeof(T) < stride ? sizeof(T) : stride;
    for (size_t i = 0; i < records.size(); i++) std::memcpy(out.data() + sizeof head + i * stride, &records[i], n);
    return out;
}

// Entry bytes. Item and sphere tables are padded with zero records to their
// fixed counts; use and equipment tables hold the records as given (record 0
// included, unused); the skill and magic tables get their 16-byte header.
std::vector<uint8_t> ItemTable(const std::vector<SLG_ITEM_DATA>& records);
std::vector<uint8_t> ItemUseTable(const std::vector<SLG_ITEM_USE_DATA>& records);
std::vector<uint8_t> ItemEquipTable(const std::vector<SLG_ITEM_EQUIP_DATA>& records);
std::vector<uint8_t> SkillTable(const std::vector<_SKILL_DATA>& records, int16_t data_size = sizeof(_SKILL_DATA));
std::vector<uint8_t> MagicTable(const std::vector<_SLG_MAGIC_DATA>& records, int16_t version = 1,
                                int16_t data_size = sizeof(_SLG_MAGIC_DATA));
std::vector<uint8_t> SphereTable(const std::vector<_SLG_SPHERE_DATA>& records);

// A small consistent set: items 1-40 exist (1-10 usable, 11-30 equipment,
// 31-40 plain), the rest are disabled; 40 skills; magics 1-139; 60 spheres.
std::vector<SLG_ITEM_DATA> SampleItems();
std::vector<SLG_ITEM_USE_DATA> SampleItemUses();
std::vector<SLG_ITEM_EQUIP_DATA> SampleItemEquips();
std::vector<_SKILL_DATA> SampleSkills();
std::vector<_SLG_MAGIC_DATA> SampleMagics();
std::vector<_SLG_SPHERE_DATA> SampleSpheres();

// The six entries of the sample set.
std::vector<CdDarEntry> SampleTableEntries();

}  // namespace mk
