/*
 * Image lays out an empty block and then writes the given records over it at fixed byte offsets;
 * Unit fills a record for the common case, ready to pass to Image.
 */
#include "tests/support/unit_suspend_image.h"

#include <cstddef>

namespace unitsuspend {

namespace {
// Lowest byte first, whatever the host's byte order. The caller keeps at + bytes within the
// buffer.
void Put(std::vector<uint8_t>& out, std::size_t at, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; i++) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}
}  // namespace

std::vector<uint8_t> Image(const std::vector<Record>& records) {
    std::vector<uint8_t> out(RECORD_SIZE * RECORD_NUM, 0);
    for (int i = 0; i < RECORD_NUM; i++) Put(out, static_cast<std::size_t>(i) * RECORD_SIZE, 0xFFFF, 2);
    for (const Record& r : records) {
        // A slot outside the block is skipped without a report; of two records for one slot, the
        // later overwrites the earlier.
        if (r.slot < 0 || r.slot >= RECORD_NUM) continue;
        const std::size_t at = static_cast<std::size_t>(r.slot) * RECORD_SIZE;
        Put(out, at + 0, static_cast<uint16_t>(r.unit_index), 2);
        Put(out, at + 2, static_cast<uint8_t>(r.chant_v), 1);
        Put(out, at + 3, static_cast<uint8_t>(r.chant_h), 1);
        for (int s = 0; s < 3; s++) Put(out, at + 4 + 4 * s, static_cast<uint32_t>(r.chara_id[s]), 4);
        Put(out, at + 16, static_cast<uint8_t>(r.v), 1);
        Put(out, at + 17, static_cast<uint8_t>(r.h), 1);
        Put(out, at + 18, static_cast<uint8_t>(r.dir), 1);
        Put(out, at + 19, static_cast<uint8_t>(r.unit_type), 1);
        Put(out, at + 20, static_cast<uint16_t>(r.chant_rune_id), 2);
        Put(out, at + 22, static_cast<uint16_t>(r.chant_magic_id), 2);
    }
    return out;
}

Record Unit(int slot, int type, int32_t chara, int v, int h, int dir, int32_t mount) {
    // Cleared first, so the chant fields and the third character id stay 0.
    Record r{};
    r.slot = slot;
    r.unit_index = static_cast<int16_t>(slot);
    r.chara_id[0] = chara;
    r.chara_id[1] = mount;
    r.v = static_cast<int8_t>(v);
    r.h = static_cast<int8_t>(h);
    r.dir = static_cast<int8_t>(dir);
    r.unit_type = static_cast<int8_t>(type);
    return r;
}

}  // namespace unitsuspend
