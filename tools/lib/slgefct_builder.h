// The battle's effect tables: the two-level common-effect tables (a top
// level whose entry k names common-effect table k; each table maps an effect
// id to the archive entry of its effect data and its flags) and the
// 96-byte character-specific effect records.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/bytes.h"

namespace mk {

// The top-level table's archive entry.
constexpr uint32_t SLG_COMMON_EFCT_TOP_ENTRY = 14102;
// Entry flags: an event icon (the entry is an icon animation), kept after
// its script ends.
constexpr uint32_t SLG_COMMON_EFCT_EVENT_ICON = 1;
constexpr uint32_t SLG_COMMON_EFCT_KEEP = 2;

struct SlgEfctTableEntry {
    uint32_t darID = 0;
    uint32_t flags = 0;
};

// Ways to break a table, for the refusal tests and the fuzz corpus.
enum class SlgEfctTableBreak {
    None,
    DarTablePastEnd,   // the entry-number table runs past the entry
    FlagTablePastEnd,  // the flag table runs past the entry
    NegativeCount,
    ShortHeader,       // fewer bytes than the 32-byte header
};

// One table (32-byte header, then the entry numbers, then the flags).
Bytes BuildSlgEfctTable(const std::vector<SlgEfctTableEntry>& entries, SlgEfctTableBreak how = SlgEfctTableBreak::None);
// A top level at SLG_COMMON_EFCT_TOP_ENTRY naming the tables in order, and
// each table at tableEntries[k].
std::vector<CdDarEntry> BuildSlgCommonEfctTables(const std::vector<uint32_t>& tableEntries,
                                                const std::vector<std::vector<SlgEfctTableEntry>>& tables);

struct SlgCharaSpecificDesc {
    int32_t normal = 0, guard = 0, damage = 0, down = 0, special = 0;
    int32_t bashi[3] = {};
    int32_t extra[4] = {};
    int32_t normalFlg = 0, guardFlg = 0, damageFlg = 0, downFlg = 0, specialFlg = 0;
    int32_t bashiFlg[3] = {};
    int32_t extraFlg[4] = {};
};
Bytes BuildSlgCharaSpecificRecord(const SlgCharaSpecificDesc& d);

}  // namespace mk
