// Bodies of the builder in tools/lib/slgdata_builder.h.
#include "tools/lib/slgdata_builder.h"

#include "tools/lib/bytes.h"
#include "tools/lib/slgtable_builder.h"

namespace mk {

// Clears the record byte by byte, so every field not set below reads 0. The work index has to be
// set by hand, because 0 is a real saved record (character 0 uses it in SampleCharaRecords) and
// only -1 means none.
SCharaDataPre BlankChara(int id) {
    SCharaDataPre c;
    std::memset(&c, 0, sizeof c);
    c.chara_id = static_cast<u16>(id);
    c.work_index = -1;
    return c;
}

// Starts from BlankChara and overwrites the -1 work index last; fields not named here stay 0.
SCharaDataPre SampleChara(int id, int work_index) {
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
    // Gives 10, 15, 20 and so on up to 45 for the eight entries.
    for (int i = 0; i < 8; i++) c.wp_param[i] = static_cast<u8>(10 + 5 * i);
    c.weapon_info[0] = {1, 500};
    c.weapon_info[1] = {4, 501};
    c.weapon_info[2] = {7, 502};
    // All ten slots take 0x8, the bit SampleItemEquips sets in each record except record 0, so the
    // sample equipment matches this character's class.
    for (int i = 0; i < 10; i++) c.equip_info[i].type = 0x8;
    c.bit_flags = 0x1;
    c.height_move_power = 2;
    c.equip_skill_nums = 4;
    c.skill_sense[3] = 1;
    c.work_index = static_cast<s16>(work_index);
    return c;
}

// Only the version and stride go into the header here; unlike MonsterTable, no record count is
// stored. The stride is written as given, even when it is zero or negative and TableWithHeader
// therefore writes no records.
std::vector<uint8_t> CharaTable(const std::vector<SCharaDataPre>& records, int16_t version, int16_t data_size) {
    _SCharaDataPreHeader head{};
    head.version = version;
    head.data_size = data_size;
    return TableWithHeader(head, records, data_size);
}

std::vector<SCharaDataPre> SampleCharaRecords() {
    std::vector<SCharaDataPre> recs;
    // A record's position equals its id, and a playable character's id doubles as its work index.
    for (int id = 0; id < SLG_CHARA_NUM; id++)
        recs.push_back(id < SLG_CHARA_WORK_NUM ? SampleChara(id, id) : BlankChara(id));
    return recs;
}

// Appends the shapes one after another behind a table of offsets that is sized first and filled in
// as each shape's start becomes known.
std::vector<uint8_t> AreaData(const std::vector<AreaShape>& shapes, int32_t version) {
    const size_t table = 8 + 4 * shapes.size();
    std::vector<uint8_t> out(table);
    SetU32(out, 0, static_cast<uint32_t>(version));
    SetU32(out, 4, static_cast<uint32_t>(shapes.size()));
    for (size_t t = 0; t < shapes.size(); t++) {
        // The offset must be taken before the resize below, while out.size() is still this shape's
        // start. It counts from the end of the offset table, so the first shape has offset 0.
        SetU32(out, 8 + 4 * t, static_cast<uint32_t>(out.size() - table));
        const size_t at = out.size();
        const size_t n = shapes[t].cells.size();
        // Count, two bytes per cell, two bytes of padding for an odd n, then the distance. Five
        // cells take 4 + 10 + 2 + 4 = 20 bytes and four take 4 + 8 + 4 = 16, so each shape starts
        // on a multiple of 4.
        out.resize(at + 4 + 2 * n + (n & 1 ? 2 : 0) + 4, 0);
        SetU32(out, at, static_cast<uint32_t>(n));
        for (size_t i = 0; i < n; i++) {
            out[at + 4 + 2 * i] = static_cast<uint8_t>(shapes[t].cells[i].v);
            out[at + 5 + 2 * i] = static_cast<uint8_t>(shapes[t].cells[i].h);
        }
        // Written from the end of the shape, which places it after the padding whether n is odd or
        // even.
        SetU32(out, out.size() - 4, static_cast<uint32_t>(shapes[t].max_dist));
    }
    return out;
}

// Walks outwards ring by ring, which gives the nearest-first order. Ring d has 4 x d cells, so
// radius 2 gives 4 + 8 = 12. The user's own cell is left out because d starts at 1, and a radius
// below 1 gives no cells. Offsets are stored as s8, so r must not exceed 127.
AreaShape Diamond(int r) {
    AreaShape s;
    for (int d = 1; d <= r; d++)
        for (int v = -d; v <= d; v++) {
            const int h = d - (v < 0 ? -v : v);
            s.cells.push_back({static_cast<s8>(v), static_cast<s8>(h)});
            // At v = -d and v = d the offset h is 0, and mirroring it would list the same cell
            // twice.
            if (h) s.cells.push_back({static_cast<s8>(v), static_cast<s8>(-h)});
        }
    s.max_dist = r;
    return s;
}

std::vector<AreaShape> SampleAreaShapes() {
    std::vector<AreaShape> shapes;
    for (int t = 0; t < 140; t++) shapes.push_back(Diamond(1 + t % 3));
    // Replaces the radius 1 diamond the loop put here. Diamonds have an even number of cells, so
    // this five-cell line is the one sample shape that makes AreaData pad.
    shapes[3] = {{{-1, 0}, {-2, 0}, {-3, 0}, {-4, 0}, {-5, 0}}, 5};
    return shapes;
}

SMonsterDataPre SampleMonster(int kind) {
    SMonsterDataPre m;
    std::memset(&m, 0, sizeof m);
    m.msg_id = static_cast<s16>(kind);
    m.model_id = static_cast<u16>(200 + kind);
    m.hit_radius = 50;
    m.height = 150;
    m.wp_type = 2;
    m.old = 10;
    m.weapon_msg_id = 700;
    m.move_power = 4;
    m.height_move_power = 2;
    for (auto& g : m.grow_type) g = 1;
    m.have_attribute = 1;
    m.skill[0] = 3;
    m.skill_level[0] = 2;
    m.skill_grow_type[0] = 1;
    for (int i = 0; i < 12; i++) m.magic_resist_type[i] = static_cast<u8>(i);
    m.resist_status[4] = 30;
    m.drop_potch = 100;
    m.drop_potch_rate = 10;
    m.drop_skill_point = 5;
    m.drop_skill_point_rate = 1;
    m.item_id[0] = 40;
    m.item_nums[0] = 1;
    m.item_probability[0] = 50;
    m.item_id[4] = 41;
    m.item_nums[4] = 2;
    m.item_probability[4] = 25;
    // The second value is the number of uses per battle, with -1 for no limit.
    m.sp_attack[0] = {300, 2, 40};
    m.sp_attack[1] = {301, -1, 20};
    m.angry_type = 1;
    m.attack_area = 1;
    m.scale = 1.25f;
    m.wp_param[0] = 20;
    m.wp_param[1] = 50;
    m.dead_msg_id = 900;
    return m;
}

// The header's count comes from the records passed in and is held in 16 bits, so it must stay
// within 32767.
std::vector<uint8_t> MonsterTable(const std::vector<SMonsterDataPre>& records, int16_t version, int16_t data_size) {
    _SMonsterDataPreHeader head{};
    head.version = version;
    head.data_size = data_size;
    head.data_nums = static_cast<s16>(records.size());
    return TableWithHeader(head, records, data_size);
}

std::vector<SMonsterDataPre> SampleMonsterRecords(int nums) {
    std::vector<SMonsterDataPre> recs;
    for (int kind = 0; kind < nums; kind++) recs.push_back(SampleMonster(kind));
    return recs;
}

std::vector<uint8_t> ModelTable(const std::vector<std::pair<int, ModelRow>>& rows, int model_num,
                                int data_num, int16_t version) {
    // One column more than the data kinds, for the type. With the sample's 112 kinds a row is 113
    // x 2 = 226 bytes, and model 2's row starts at 32 + 2 x 226 = 484.
    const size_t width = static_cast<size_t>(data_num) + 1;
    // The vector starts zeroed, which is what leaves missing rows and unlisted kinds at 0. There
    // are model_num + 1 rows because model_num is the highest id, not a count.
    std::vector<uint8_t> out(sizeof(SLG_MODELDATA_HEADER) + (static_cast<size_t>(model_num) + 1) * width * 2);
    SLG_MODELDATA_HEADER head{};
    head.version = version;
    head.model_num = static_cast<int16_t>(model_num);
    head.data_num = static_cast<int16_t>(data_num);
    head.add_data_num = 1;
    std::memcpy(out.data(), &head, sizeof head);
    for (const auto& [id, row] : rows) {
        // Ids outside the table are skipped without an error. If an id appears twice, the later
        // row overwrites the type and only as many columns as it has entries.
        if (id < 0 || id > model_num) continue;
        uint8_t* at = out.data() + sizeof head + static_cast<size_t>(id) * width * 2;
        // Stopping at data_num keeps a long row from running into the type column; a short row
        // leaves the rest 0.
        for (size_t c = 0; c < row.entries.size() && c < static_cast<size_t>(data_num); c++)
            std::memcpy(at + c * 2, &row.entries[c], 2);
        std::memcpy(at + static_cast<size_t>(data_num) * 2, &row.type, 2);
    }
    return out;
}

// Each model owns 112 consecutive numbers: model 1 kind 16 is 60000 + 112 + 16 = 60128, and model
// 2 starts at 60224. Kinds must stay below 112 or they fall into the next model's range, and the
// result must fit 16 bits, which holds for whole models up to id 48.
uint16_t SampleModelEntry(int model_id, int kind) {
    return static_cast<uint16_t>(SAMPLE_MODEL_ENTRY_BASE + model_id * SAMPLE_MODEL_DATA_NUM + kind);
}

std::vector<std::pair<int, ModelRow>> SampleModelRows() {
    std::vector<std::pair<int, ModelRow>> rows;
    for (int m = 1; m <= 2; m++) {
        ModelRow r;
        r.entries.assign(SAMPLE_MODEL_DATA_NUM, 0);
        for (int kind : {0, 16, 17}) r.entries[kind] = SampleModelEntry(m, kind);
        rows.emplace_back(m, r);
    }
    return rows;
}

std::vector<uint8_t> SampleModelTable() { return SampleModelTable(SampleModelRows()); }

std::vector<uint8_t> SampleModelTable(const std::vector<std::pair<int, ModelRow>>& rows) {
    // ModelTable wants the highest id, hence the count less one.
    return ModelTable(rows, SLG_MODEL_TABLE_NUM - 1, SAMPLE_MODEL_DATA_NUM);
}

std::vector<u8> SampleMotion(float amplitude) {
    AnimeDesc d;
    d.loop = true;
    d.roots = {true};
    for (int f = 0; f < 30; f++) {
        AnimeKey k;
        k.type = TYPE_ROT;
        // A triangle wave from 0 up to `amplitude` at frame 15 and back down. Frame 29 is at 1/15
        // of the peak, so the loop returns to frame 0 without a jump.
        k.r[1] = amplitude * static_cast<float>(f < 15 ? f : 30 - f) / 15.0f;
        d.frames.push_back({k});
    }
    return BuildAnime(d);
}

ModelDesc SampleBattleModel(int model_id) {
    ModelDesc d;
    d.initial = {Unit()};
    d.textures = {SampleModelTexNo(model_id)};
    PartDesc body = BoxPart(30, 120, 20, 0);
    // The part is lit before it is copied into the model's list below; lighting it afterwards
    // would leave that copy unchanged.
    LitPart(body);
    d.vu1_parts = {body};
    d.has_box = true;
    d.box_min = body.bound[0];
    d.box_max = body.bound[1];
    return d;
}

// Uses the same SampleModelEntry numbers as SampleModelRows, so the table's columns for kinds 0,
// 16 and 17 lead to these entries.
std::vector<CdDarEntry> SampleModelEntries(int model_id) {
    // Blue is in the high byte and red in the low byte.
    const u32 fill = model_id == 1 ? 0xE08040u : 0x4050E0u;
    return {
        {SampleModelEntry(model_id, 0), 0, BuildModel(SampleBattleModel(model_id))},
        {SampleModelEntry(model_id, 16), 0, SampleMotion(0.1f)},
        {SampleModelEntry(model_id, 17), 0, SampleMotion(0.4f)},
        ModelTexEntry(SampleModelEntry(model_id, 100), SampleModelTexNo(model_id), fill, 0xF0F0F0u),
    };
}

// Builds once to learn the unpadded size, then, if that is below `pad_to`, builds again with a
// filler entry. Returns false as soon as a build fails.
bool SampleModelArchive(int model_id, size_t pad_to, std::vector<unsigned char>& out, std::string& error) {
    std::vector<CdDarEntry> entries = SampleModelEntries(model_id);
    if (!CdDarBuild(entries, static_cast<uint32_t>(SLG_MODEL_FILE_BASE + model_id), out, error)) return false;
    if (pad_to <= out.size()) return true;
    // The filler covers just the missing bytes, measured before the second build replaces `out`.
    // Kind 111 is the last number of the model's range, so the list stays in ascending order.
    entries.push_back({SampleModelEntry(model_id, 111), 0, std::vector<unsigned char>(pad_to - out.size(), 0)});
    return CdDarBuild(entries, static_cast<uint32_t>(SLG_MODEL_FILE_BASE + model_id), out, error);
}
}  // namespace mk
