// Recorders for what the map camera and the paths hand on: view calls, scene
// settings, GL drawing and messages; a scripted right stick; collision
// answers chosen per test.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "src/game/g_map_camera.h"
#include "src/game/sys/g_dt.h"
#include "zu/sys/zu_memory.h"

namespace mapcam {

struct Record {
    std::vector<std::string> calls;      // view and scene calls, in order
    std::vector<std::string> gl;         // GL and debug drawing calls
    std::vector<std::string> messages;
    float stick_power = 0.0f;
    float stick_dir = 0.0f;
    // Collision answers; null: open space (0).
    std::function<int(const zuFVec* target, zuFVec* pos)> correct;
    std::function<int(const zuFVec* current, const zuFVec* ideal, zuFVec* via, float* pitch, float* yaw)> trace;
    int correct_calls = 0;
    int trace_calls = 0;
};
extern Record rec;

// Calls of one kind (the text before the first space).
std::vector<std::string> Calls(const std::vector<std::string>& list, const std::string& kind);

// Bytes in engine memory, as a loaded element lies.
struct HeapBytes {
    void* data = nullptr;
    explicit HeapBytes(const std::vector<uint8_t>& b) {
        data = zuMalloc(static_cast<int>(b.size()));
        std::memcpy(data, b.data(), b.size());
    }
    ~HeapBytes() { zuFree(data); }
    HeapBytes(const HeapBytes&) = delete;
    HeapBytes& operator=(const HeapBytes&) = delete;
};

// One frame of 1/29.97 s, so the agility factor is the record's percent.
constexpr float kFrame = 1.0f / 29.97f;

class MapCameraTest : public testing::Test {
protected:
    void SetUp() override {
        rec = Record{};
        gSetDT(kFrame);
        gMapCameraInit();
    }
    void TearDown() override {
        gMapCameraRelease();
        gSetDT(kFrame);
    }
};

inline zuFVec V(float x, float y, float z, float w = 1.0f) { return {x, y, z, w}; }
inline float Dist(const zuFVec& a, const zuFVec& b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) + (a.z - b.z) * (a.z - b.z));
}

}  // namespace mapcam

#define EXPECT_VEC_NEAR(a, b, tol)            \
    do {                                      \
        const zuFVec a_ = (a), b_ = (b);      \
        EXPECT_NEAR(a_.x, b_.x, tol) << #a;   \
        EXPECT_NEAR(a_.y, b_.y, tol) << #a;   \
        EXPECT_NEAR(a_.z, b_.z, tol) << #a;   \
    } while (0)
