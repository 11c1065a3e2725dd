// Bodies of the builder in tools/lib/camera_builder.h.
#include "tools/lib/camera_builder.h"

#include "tools/lib/bytes.h"

namespace mk {

// The flag bits tell a reader which values follow, so the order of the writes below is part of the
// format.
void CameraScriptBuilder::AddKey(const Key& k) {
    uint16_t flag = (k.has_screen ? 1 : 0) | (k.has_pos ? 2 : 0) | (k.has_look ? 4 : 0) | (k.has_roll ? 8 : 0) |
                    (k.cut ? 0x8000 : 0);
    Put(&flag, 2);
    if (k.has_screen) Put(&k.screen, 2);
    // The floats start on a multiple of 4. From an aligned start, flag and screen fill four bytes
    // and need no padding; a flag alone gets two zero bytes.
    if (k.has_pos || k.has_look || k.has_roll) Align();
    if (k.has_pos) Put(k.pos, 12);
    if (k.has_look) Put(k.look, 12);
    if (k.has_roll) Put(&k.roll, 4);
}

// A hold is told from a key by its zero flag, followed by n.
void CameraScriptBuilder::AddHold(int16_t n) {
    uint16_t flag = 0;
    Put(&flag, 2);
    Put(&n, 2);
}

// Sets all four parts, making a 32-byte record when it starts aligned.
CameraScriptBuilder::Key CameraScriptBuilder::Full(float px, float py, float pz, float lx, float ly, float lz,
                                                   int16_t screen, float roll, bool cut) {
    Key k;
    k.has_screen = k.has_pos = k.has_look = k.has_roll = true;
    k.pos[0] = px, k.pos[1] = py, k.pos[2] = pz;
    k.look[0] = lx, k.look[1] = ly, k.look[2] = lz;
    k.screen = screen;
    k.roll = roll;
    k.cut = cut;
    return k;
}

std::vector<uint8_t> CameraScriptBuilder::Bytes() const {
    std::vector<uint8_t> out(8 + 8 * cuts_.size());
    int32_t head[2] = {total_frame_, static_cast<int32_t>(cuts_.size())};
    std::memcpy(out.data(), head, 8);
    // Copies each cut as it lies in memory, so its type must stay 8 bytes without padding.
    for (size_t i = 0; i < cuts_.size(); i++) std::memcpy(out.data() + 8 + 8 * i, &cuts_[i], 8);
    // Records were laid out as if they started at offset 8; every cut
    // record is 8 bytes, so the 4-byte alignment holds where they land.
    out.insert(out.end(), body_.begin(), body_.end());
    return out;
}

void CameraScriptBuilder::Put(const void* p, size_t n) { AppendRaw(body_, p, n); }

void CameraScriptBuilder::Align() {
    while ((8 + body_.size()) % 4) body_.push_back(0);
}

}  // namespace mk
