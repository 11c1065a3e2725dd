// Builds event-camera scripts: a header, cut records and frame records that
// hold only what changed, with the floats of a record on a 4-byte boundary
// counted from the start of the script.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

class CameraScriptBuilder {
public:
    struct Key {
        bool has_screen = false, has_pos = false, has_look = false, has_roll = false, cut = false;
        int16_t screen = 0;
        float pos[3] = {0, 0, 0};
        float look[3] = {0, 0, 0};
        float roll = 0;
    };

    explicit CameraScriptBuilder(int total_frame) : total_frame_(total_frame) {}

    void AddCut(int offset, int frame) { cuts_.push_back({offset, frame}); }

    // One frame record.
    void AddKey(const Key& k) {
        uint16_t flag = (k.has_screen ? 1 : 0) | (k.has_pos ? 2 : 0) | (k.has_look ? 4 : 0) | (k.has_roll ? 8 : 0) |
                        (k.cut ? 0x8000 : 0);
        Put(&flag, 2);
        if (k.has_screen) Put(&k.screen, 2);
        if (k.has_pos || k.has_look || k.has_roll) Align();
        if (k.has_pos) Put(k.pos, 12);
        if (k.has_look) Put(k.look, 12);
        if (k.has_roll) Put(&k.roll, 4);
    }

    // A hold: this frame and the next n - 1 repeat the previous key.
    void AddHold(int16_t n) {
        uint16_t flag = 0;
        Put(&flag, 2);
        Put(&n, 2);
    }

    static Key Full(float px, float py, float pz, float lx, float ly, float lz, int16_t screen, float roll = 0,
                    bool cut = false) {
        Key k;
        k.has_screen = k.has_pos = k.has_look = k.has_roll = true;
        k.pos[0] = px, k.pos[1] = py, k.pos[2] = pz;
        k.look[0] = lx, k.look[1] = ly, k.look[2] = lz;
        k.screen = screen;
        k.roll = roll;
        k.cut = cut;
        return k;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> out(8 + 8 * cuts_.size());
        int32_t head[2] = {total_frame_, static_cast<int32_t>(cuts_.size())};
        std::memcpy(out.data(), head, 8);
        for (size_t i = 0; i < cuts_.size(); i++) std::memcpy(out.data() + 8 + 8 * i, &cuts_[i], 8);
        // Records were laid out as if they started at offset 8; every cut
        // record is 8 bytes, so the 4-byte alignment holds where they land.
        out.insert(out.end(), body_.begin(), body_.end());
        return out;
    }

private:
    struct Cut {
        int32_t offset, frame;
    };
    void Put(const void* p, size_t n) {
        const uint8_t* b = static_cast<const uint8_t*>(p);
        body_.insert(body_.end(), b, b + n);
    }
    void Align() {
        while ((8 + body_.size()) % 4) body_.push_back(0);
    }

    int32_t total_frame_;
    std::vector<Cut> cuts_;
    std::vector<uint8_t> body_;
};
