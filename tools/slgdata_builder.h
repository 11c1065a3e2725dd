// Battle tables as archive entries, built on the host for mkslgdata and the
// tests: the character table (entry 52666, a 16-byte header and 143 records
// of 640 bytes). Layouts in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/slg/slg_chara.h"

namespace mkslgdata {

// A blank character record: no saved record (work index -1), no model.
inline SCharaDataPre BlankChara(int id) {
    SCharaDataPre c;
    std::memset(&c, 0, sizeof c);
    c.chara_id = static_cast<u16>(id);
    c.work_index = -1;
    return c;
}

// A playable character with saved record `work_index`: one model, sword
// (weapon type 1), every growth type 1, slots 0 and 1 taking class 0x8.
inline SCharaDataPre SampleChara(int id, int work_index) {
    SCharaDataPre c = BlankChara(id);
    c.name_msg_id = static_cast<u16>(id);
    c.model[0] = static_cast<u16>(100 + id);
    c.hit_radius[0] = 40;
    c.height = 180;
    c.exp_pre = 1500;
    c.move_power = 4;
    c.wplv_pre = 1;
    for (auto& g : c.grow_type) g = 1;
    c.wp_type = 1;
    for (int i = 0; i < 8; i++) c.wp_param[i] = static_cast<u8>(10 + 5 * i);
    c.weapon_info[0] = {1, 500};
    c.weapon_info[1] = {4, 501};
    c.weapon_info[2] = {7, 502};
    for (int i = 0; i < 10; i++) c.equip_info[i].type = 0x8;
    c.bit_flags = 0x1;
    c.height_move_power = 2;
    c.equip_skill_nums = 4;
    c.skill_sense[3] = 1;
    c.work_index = static_cast<s16>(work_index);
    return c;
}

// The entry's bytes: header then the records at `data_size` stride.
inline std::vector<uint8_t> CharaTable(const std::vector<SCharaDataPre>& records, int16_t version = 0,
                                       int16_t data_size = sizeof(SCharaDataPre)) {
    std::vector<uint8_t> out(sizeof(_SCharaDataPreHeader) + records.size() * static_cast<size_t>(data_size));
    _SCharaDataPreHeader head{};
    head.version = version;
    head.data_size = data_size;
    std::memcpy(out.data(), &head, sizeof head);
    for (size_t i = 0; i < records.size(); i++)
        std::memcpy(out.data() + sizeof head + i * static_cast<size_t>(data_size), &records[i],
                    sizeof(SCharaDataPre) < size_t(data_size) ? sizeof(SCharaDataPre) : size_t(data_size));
    return out;
}

// A full table: characters 0..88 keep saved records 0..88, 89..142 have none.
inline std::vector<SCharaDataPre> SampleCharaRecords() {
    std::vector<SCharaDataPre> recs;
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        recs.push_back(id < SLG_CHARA_WORK_NUM ? SampleChara(id, id) : BlankChara(id));
    return recs;
}

}  // namespace mkslgdata
