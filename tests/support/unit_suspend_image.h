// Byte images of the unit block of the battle suspend data as the memory
// card holds it: 52 records of 24 bytes, little-endian, record i for unit
// index i; records not given hold unit index -1 and zeros.
#pragma once
#include <cstdint>
#include <vector>

namespace unitsuspend {

constexpr int RECORD_SIZE = 24;
constexpr int RECORD_NUM = 52;

struct Record {
    int slot;                  // which of the 52 records
    int16_t unit_index;
    int8_t chant_v, chant_h;
    int32_t chara_id[3];
    int8_t v, h, dir, unit_type;
    int16_t chant_rune_id, chant_magic_id;
};

std::vector<uint8_t> Image(const std::vector<Record>& records);
// A unit `chara` of `type` at (v, h) facing `dir` in record `slot`.
Record Unit(int slot, int type, int32_t chara, int v, int h, int dir, int32_t mount = 0);

}  // namespace unitsuspend
