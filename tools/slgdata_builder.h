// Battle tables as archive entries, built on the host for mkslgdata and the
// tests: the character table (entry 52666, a 16-byte header and 143 records
// of 640 bytes). Layouts in docs/battle-field.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_grid_area.h"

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

// One shape of the area data: (v, h) offsets for a north-facing user, in
// the order that decides where a line of fire stops, and its max distance.
struct AreaShape {
    std::vector<SLGGRID_POS> cells;
    int32_t max_dist = 0;
};

// The area data entry (52294): version, N, N offsets counted from 8 + 4N,
// then each shape {n, n offsets, padding to 4, max distance}.
inline std::vector<uint8_t> AreaData(const std::vector<AreaShape>& shapes, int32_t version = 0) {
    const size_t table = 8 + 4 * shapes.size();
    std::vector<uint8_t> out(table);
    auto put32 = [&](size_t at, int32_t v) { std::memcpy(out.data() + at, &v, 4); };
    put32(0, version);
    put32(4, static_cast<int32_t>(shapes.size()));
    for (size_t t = 0; t < shapes.size(); t++) {
        put32(8 + 4 * t, static_cast<int32_t>(out.size() - table));
        const size_t at = out.size();
        const size_t n = shapes[t].cells.size();
        out.resize(at + 4 + 2 * n + (n & 1 ? 2 : 0) + 4, 0);
        put32(at, static_cast<int32_t>(n));
        for (size_t i = 0; i < n; i++) {
            out[at + 4 + 2 * i] = static_cast<uint8_t>(shapes[t].cells[i].v);
            out[at + 5 + 2 * i] = static_cast<uint8_t>(shapes[t].cells[i].h);
        }
        put32(out.size() - 4, shapes[t].max_dist);
    }
    return out;
}

// The cells at grid distance 1..r around the user, nearest first.
inline AreaShape Diamond(int r) {
    AreaShape s;
    for (int d = 1; d <= r; d++)
        for (int v = -d; v <= d; v++) {
            const int h = d - (v < 0 ? -v : v);
            s.cells.push_back({static_cast<s8>(v), static_cast<s8>(h)});
            if (h) s.cells.push_back({static_cast<s8>(v), static_cast<s8>(-h)});
        }
    s.max_dist = r;
    return s;
}

// The sample area data: 140 types, type t the diamond of radius 1 + t mod 3,
// except type 3, a line of five cells ahead of the user.
inline std::vector<AreaShape> SampleAreaShapes() {
    std::vector<AreaShape> shapes;
    for (int t = 0; t < 140; t++) shapes.push_back(Diamond(1 + t % 3));
    shapes[3] = {{{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}}, 5};
    return shapes;
}

}  // namespace mkslgdata
