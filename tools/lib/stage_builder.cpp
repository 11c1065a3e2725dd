/*
 * Builds stage data as byte vectors whose parts are found by offsets from the start of the file.
 * BuildStageFile writes the common header with its offsets at zero, appends the blocks in a fixed
 * order and patches each offset once Place has told where the part landed. As the common header
 * itself fills offset 0, a zero can mark a block as absent. The small helpers make records for it,
 * and the Sample functions supply a ready set of input.
 */
#include "tools/lib/stage_builder.h"

#include "tools/lib/bytes.h"
#include "tools/lib/msg_builder.h"

namespace mk {
namespace {

// Appends `v` (little-endian, as the host lays it out) and answers where it starts.
template <typename T>
uint32_t Place(Bytes& b, const T& v) {
    // Taken before the append, so it is where v itself starts. An offset stays valid when the
    // vector grows, which a pointer might not.
    const auto at = static_cast<uint32_t>(b.size());
    Append(b, v);
    return at;
}

}  // namespace

STAGE_UNIT_DATA StageUnit(int chara_id, int v, int h, int dir) {
    STAGE_UNIT_DATA u;
    // Fields not set below must read as zero in the built file.
    std::memset(&u, 0, sizeof u);
    u.chara_id = chara_id;
    u.gpos = SLGGRID_POS{static_cast<s8>(v), static_cast<s8>(h)};
    u.dir = static_cast<u8>(dir);
    u.level = 1;
    return u;
}

STAGE_LAYOUT_DATA StageLayoutCell(int v, int h, int dir) {
    return STAGE_LAYOUT_DATA{SLGGRID_POS{static_cast<s8>(v), static_cast<s8>(h)}, static_cast<u8>(dir), 0};
}

STAGE_BCONDITION_DATA StageCondition(const std::vector<STAGE_CONDITION>& conditions,
                                     const std::vector<int>& relations) {
    STAGE_BCONDITION_DATA d{};
    // Entries past the fourth are dropped, and unused slots stay zero.
    for (size_t i = 0; i < conditions.size() && i < 4; i++) d.CONDITION[i] = conditions[i];
    for (size_t i = 0; i < relations.size() && i < 4; i++) d.relation[i] = static_cast<s8>(relations[i]);
    return d;
}

// Cell (14, 12) gives 14 * 256 + 12 = 3596. The column must stay within 0 to 255, or two cells
// could share a value.
int StagePosParam(int v, int h) { return v * 256 + h; }

std::vector<uint8_t> BuildStageFile(const StageFile& s, StageFileLayout* out) {
    StageFileLayout l;
    Bytes f;
    STAGE_DATA_COMMON c{};
    c.map_id = s.map_id;
    c.party_min = static_cast<u8>(s.party_min);
    c.party_max = static_cast<u8>(s.party_max);
    c.enemy_level = static_cast<u8>(s.enemy_level);
    c.potch = s.potch;
    c.skill_point = s.skill_point;
    c.bgm_id = s.bgm_id;
    Place(f, c);

    if (!s.groups.empty()) {
        const int n = static_cast<int>(s.groups.size());
        l.unit_block = Place(f, STAGE_UNIT_BLOCK_HEADER{static_cast<s16>(n), 0});
        const uint32_t table = static_cast<uint32_t>(f.size());
        // Reserves two offsets a group: first all group headers, then all layout headers. With two
        // groups, entries 0 and 1 lead to units, 2 and 3 to layouts.
        for (int i = 0; i < 2 * n; i++) AppendU32(f, 0);
        for (int g = 0; g < n; g++) {
            const StageGroup& grp = s.groups[g];
            const uint32_t gh = Place(f, STAGE_UNIT_GROUP_HEADER{static_cast<s16>(grp.units.size()), 8,
                                                              static_cast<s16>(sizeof(STAGE_UNIT_DATA)), 0});
            for (const STAGE_UNIT_DATA& u : grp.units) Place(f, u);
            SetU32(f, table + 4 * g, static_cast<int32_t>(gh));
            l.group_headers.push_back(gh);
            uint32_t lh = 0;
            if (grp.has_layout) {
                lh = Place(f, STAGE_UNIT_LAYOUT_HEADER{static_cast<s16>(grp.layout.size()), 8,
                                                    static_cast<s16>(sizeof(STAGE_LAYOUT_DATA)), 0});
                for (const STAGE_LAYOUT_DATA& d : grp.layout) Place(f, d);
                SetU32(f, table + 4 * (n + g), static_cast<int32_t>(lh));
            }
            // Pushed even when zero, so index g means the same group in both lists.
            l.layout_headers.push_back(lh);
        }
        SetU32(f, offsetof(STAGE_DATA_COMMON, unit_bheader_pos), l.unit_block);
    }
    // Unlike the groups, an empty item list with its flag set still gets a block, with count 0.
    if (s.has_items) {
        l.item_block = Place(f, STAGE_ITEM_BLOCK_HEADER{static_cast<s16>(s.items.size()), 0});
        const uint32_t table = static_cast<uint32_t>(f.size());
        // Records differ in length with the number of kinds they hold, so each item needs its own
        // offset.
        for (size_t i = 0; i < s.items.size(); i++) AppendU32(f, 0);
        for (size_t i = 0; i < s.items.size(); i++) {
            const StageItem& it = s.items[i];
            const uint32_t at = Place(f, STAGE_ITEM_DATA{static_cast<s16>(it.kinds.size()), it.gpos,
                                                      static_cast<u8>(it.treasure), static_cast<u8>(it.dir), 0});
            for (const STAGE_ITEM_KIND& k : it.kinds) Place(f, k);
            SetU32(f, table + 4 * static_cast<uint32_t>(i), static_cast<int32_t>(at));
            l.item_records.push_back(at);
        }
        SetU32(f, offsetof(STAGE_DATA_COMMON, item_bheader_pos), l.item_block);
    }
    if (s.has_conditions) {
        STAGE_BCONDITION_BLOCK_HEADER h{};
        h.game_conditon_nums = static_cast<s16>(s.events.size());
        // The header goes in with zero offsets; those at +4, +8 and +12 are filled in once the
        // records behind it have their places.
        l.condition_block = Place(f, h);
        const int32_t win = static_cast<int32_t>(Place(f, s.win));
        const int32_t lose = static_cast<int32_t>(Place(f, s.lose));
        const int32_t events = static_cast<int32_t>(static_cast<uint32_t>(f.size()));
        for (const STAGE_GCONDITION_DATA& e : s.events) Place(f, e);
        SetU32(f, l.condition_block + 4, win);
        SetU32(f, l.condition_block + 8, lose);
        // With no events, the saved position would belong to whatever is written next, so zero is
        // stored instead.
        SetU32(f, l.condition_block + 12, s.events.empty() ? 0 : events);
        SetU32(f, offsetof(STAGE_DATA_COMMON, bcondition_bheader_pos), l.condition_block);
    }
    if (s.has_rank) {
        l.rank_info = Place(f, s.rank);
        SetU32(f, offsetof(STAGE_DATA_COMMON, rank_info_pos), l.rank_info);
    }
    // Written for every stage: it has no flag, and its place is not reported in the layout.
    const uint32_t graphics = Place(f, STAGE_GRAPHICS_INFO{{255, 255, 255, 128}, {64, 128, 255, 64}});
    SetU32(f, offsetof(STAGE_DATA_COMMON, graphics_info_pos), graphics);
    AlignTo(f, 4);
    // The first word holds the total size, set after the padding so that it counts the padding
    // too.
    SetU32(f, 0, static_cast<int32_t>(static_cast<uint32_t>(f.size())));
    if (out) *out = l;
    return f;
}

std::vector<uint8_t> BuildStageAllData(const std::vector<STAGE_ALLDATA>& rows) {
    Bytes f;
    Place(f, STAGE_ALLDATA_HEADER{1, static_cast<s16>(rows.size()), sizeof(STAGE_ALLDATA_HEADER),
                               sizeof(STAGE_ALLDATA), {0, 0}});
    for (const STAGE_ALLDATA& r : rows) Place(f, r);
    return f;
}

std::vector<uint8_t> BuildStageMessages(const std::vector<std::string>& texts) {
    std::vector<MsgCodes> msgs;
    for (const std::string& t : texts) {
        MsgCodes c;
        std::string error;
        // A text that cannot be coded stays in the list with empty codes, so the later messages
        // keep their positions.
        if (!MsgText(t, c, error)) c.clear();
        msgs.push_back(MsgMessage({c}));
    }
    return BuildMsg(100, {msgs});
}

StageFile SampleStage() {
    StageFile s;
    s.map_id = 314;
    s.enemy_level = 2;
    s.potch = 300;
    s.skill_point = 200;
    s.bgm_id = 1;
    StageGroup party;
    party.units.push_back(StageUnit(75, 10, 10, 0));   // forced member
    party.has_layout = true;
    // Six cells, (10, 10) to (10, 15), as many as the default party_max; the first is also the
    // forced member's cell.
    for (int i = 0; i < 6; i++) party.layout.push_back(StageLayoutCell(10, 10 + i, 0));
    s.groups.push_back(party);
    StageGroup enemies;
    enemies.units.push_back(StageUnit(0x10000001, 14, 12, 1));
    // StageUnit leaves unit_type at zero, so it is set on the stored record.
    enemies.units.back().unit_type = 1;
    s.groups.push_back(enemies);
    s.has_items = true;
    StageItem box;
    box.gpos = SLGGRID_POS{12, 12};
    box.treasure = 1;
    box.kinds.push_back({11, 1});
    s.items.push_back(box);
    s.has_conditions = true;
    s.win = StageCondition({{4, {1, 0, 0}}}, {1});
    s.lose = StageCondition({{4, {0, 0, 0}}}, {1});
    s.has_rank = true;
    s.rank = STAGE_RANK_INFO{10, 100, 2, 240, 2, 12, 241, 20};
    return s;
}

std::vector<STAGE_ALLDATA> SampleStageRows() { return {STAGE_ALLDATA{2000, 0, 1, 2, 0, 200, {3000, 0}, 0}}; }

std::vector<std::string> SampleStageTexts() {
    return {"The first battle", "Defeat every enemy", "The party falls"};
}

}  // namespace mk
