/*
 * Serialises the battle's effect tables and character effect records field by field.
 * BuildSlgCommonEfctTables calls BuildSlgEfctTable for the top level and again for each table it
 * names.
 */
#include "tools/lib/slgefct_builder.h"

namespace mk {

Bytes BuildSlgEfctTable(const std::vector<SlgEfctTableEntry>& entries, SlgEfctTableBreak how) {
    const uint32_t n = static_cast<uint32_t>(entries.size());
    const uint32_t darDiff = 32;
    // Two entries give offsets 32 and 40 and a size of 48.
    const uint32_t flgDiff = darDiff + 4 * n;
    Bytes b;
    Append(b, how == SlgEfctTableBreak::NegativeCount ? int32_t{-1} : static_cast<int32_t>(n));
    // Starts the table 4 bytes beyond the end.
    AppendU16(b, how == SlgEfctTableBreak::DarTablePastEnd ? flgDiff + 4 * n + 4 : darDiff);
    // Starts one entry late, so only the last flag lies outside.
    AppendU16(b, how == SlgEfctTableBreak::FlagTablePastEnd ? flgDiff + 4 : flgDiff);
    AppendZeros(b, 24);
    for (const SlgEfctTableEntry& e : entries) AppendU32(b, e.darID);
    for (const SlgEfctTableEntry& e : entries) AppendU32(b, e.flags);
    // Cut last, leaving the count and offsets intact.
    if (how == SlgEfctTableBreak::ShortHeader) b.resize(20);
    return b;
}

std::vector<CdDarEntry> BuildSlgCommonEfctTables(const std::vector<uint32_t>& tableEntries,
                                                const std::vector<std::vector<SlgEfctTableEntry>>& tables) {
    std::vector<SlgEfctTableEntry> top;
    for (uint32_t e : tableEntries) top.push_back({e, 0});
    std::vector<CdDarEntry> out = {{SLG_COMMON_EFCT_TOP_ENTRY, 0, BuildSlgEfctTable(top)}};
    // Surplus tables are dropped; surplus names stay in the top level without an entry.
    for (size_t k = 0; k < tables.size() && k < tableEntries.size(); k++)
        out.push_back({tableEntries[k], 0, BuildSlgEfctTable(tables[k])});
    return out;
}

// Twelve ids, then their flags in the same order, 48 bytes further on.
Bytes BuildSlgCharaSpecificRecord(const SlgCharaSpecificDesc& d) {
    Bytes b;
    for (int32_t v : {d.normal, d.guard, d.damage, d.down, d.special}) Append(b, v);
    for (int32_t v : d.bashi) Append(b, v);
    for (int32_t v : d.extra) Append(b, v);
    for (int32_t v : {d.normalFlg, d.guardFlg, d.damageFlg, d.downFlg, d.specialFlg}) Append(b, v);
    for (int32_t v : d.bashiFlg) Append(b, v);
    for (int32_t v : d.extraFlg) Append(b, v);
    return b;
}

}  // namespace mk
