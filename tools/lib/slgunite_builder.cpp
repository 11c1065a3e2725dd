/*
 * Builds unite records and packs them behind a header through TableWithHeader.
 */
#include "tools/lib/slgunite_builder.h"

#include "tools/lib/slgtable_builder.h"

namespace mk {

std::vector<uint8_t> UniteDataFile(const std::vector<SLG_UNITE_INFO_MAIN>& records, int16_t data_size,
                                   int16_t data_nums) {
    SLG_UNITE_INFO_HEADER h{};
    // A negative `data_nums` means the real count; any other value is written as given, even if it
    // disagrees with the records.
    h.data_nums = data_nums >= 0 ? data_nums : static_cast<short>(records.size());
    h.data_size = data_size;
    return TableWithHeader(h, records, data_size);
}

SLG_UNITE_INFO_MAIN UniteRecord(int unite_id, int magic_id, std::vector<int> members, int unite_type,
                                int formation, int turn) {
    SLG_UNITE_INFO_MAIN u{};
    u.unite_id = static_cast<short>(unite_id);
    u.magic_id = static_cast<short>(magic_id);
    // Members beyond the maximum are dropped, and unused places stay 0.
    for (size_t i = 0; i < members.size() && i < SLG_UNITE_MEMBER_MAX; i++) u.chara_id[i] = members[i];
    u.unite_type = static_cast<short>(unite_type);
    u.formation = static_cast<short>(formation);
    u.fix_formation = -1;
    u.formation_sub = -1;
    u.turn = static_cast<signed char>(turn);
    return u;
}

std::vector<SLG_UNITE_INFO_MAIN> SampleUniteRecords() {
    // The zeroed record 0 makes each later record's index equal its unite id.
    std::vector<SLG_UNITE_INFO_MAIN> recs{SLG_UNITE_INFO_MAIN{}};
    // Unite 7 gets magic 407 and type 1.
    for (int id = 1; id <= SLG_UNITE_ID_MAX; id++) recs.push_back(UniteRecord(id, 400 + id, {1, 2}, id % 6, 1, 3));
    return recs;
}

}  // namespace mk
