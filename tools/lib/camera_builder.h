// Builds event-camera scripts: a header, cut records and frame records that
// hold only what changed, with the floats of a record on a 4-byte boundary
// counted from the start of the script.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

namespace mk {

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
    void AddKey(const Key& k);

    // A hold: this frame and the next n - 1 repeat the previous key.
    void AddHold(int16_t n);

    // A key that sets everything.
    static Key Full(float px, float py, float pz, float lx, float ly, float lz, int16_t screen, float roll = 0,
                    bool cut = false);

    // The script: header, cut records, then the frame records.
    std::vector<uint8_t> Bytes() const;

private:
    struct Cut {
        int32_t offset, frame;
    };
    void Put(const void* p, size_t n);
    void Align();

    int32_t total_frame_;
    std::vector<Cut> cuts_;
    std::vector<uint8_t> body_;
};

}  // namespace mk
