// The unite data file (archive entry 52812) built on the host for mkslgdata
// and the tests: a 16-byte header (version, count, record size) and 36-byte
// records by unite id, record 0 included. Layout in docs/unite-attacks.md.
#pragma once
#include <cstdint>
#include <vector>

#include "src/game/slg/slg_unite_attack.h"

namespace mk {

// The entry's bytes: header then `records` at `data_size` stride (a larger
// stride pads each record with zeros); `data_nums` defaults to the count.
std::vector<uint8_t> UniteDataFile(const std::vector<SLG_UNITE_INFO_MAIN>& records, int16_t data_size = 36,
                                   int16_t data_nums = -1);

// A record: members, boot position type, formation and points needed.
SLG_UNITE_INFO_MAIN UniteRecord(int unite_id, int magic_id, std::vector<int> members, int unite_type,
                                int formation, int turn);

// The sample file: records 0..34; unite i casts magic 400 + i with
// characters 1 and 2 (the sample characters), boot type i mod 6, formation
// area type 1 (the cells next to the base unit), needing 3 points.
std::vector<SLG_UNITE_INFO_MAIN> SampleUniteRecords();

}  // namespace mk
