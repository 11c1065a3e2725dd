// Particle renderers that hand batches to packet builders, run without a
// GS: the builders, the scratchpad packet, its render-state writes and the
// screen captures are recording fakes. Render works are made by hand from
// in-memory records; particles are a list of plain records.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <utility>
#include <vector>

#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_particle.h"
#include "zu/sys/zu_memory.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

namespace lens {

// One builder call, its arrays copied.
struct BuilderCall {
    const char* builder;
    u32 nums;
    std::vector<zuFVec> pos;
    std::vector<float> size, refraction, sheeta;
    std::vector<u32> rgba;
    std::vector<const zuFVec*> vel;
    u64 tag;
    int texOn;
};

// One shell builder call, its arrays copied.
struct ShellCall {
    bool scaled;
    u32 nums;
    std::vector<zuMat> mats;
    std::vector<float> radius, upperGamma, lowerGamma, sSheeta, divideSheeta;
    std::vector<u32> rgba;
    std::vector<zuFVec> scale;
    int texFlg, topFadeFlg, bottomFadeFlg, uMode, vMode, ymode;
};

// One ring builder call.
struct RingCall {
    const char* builder;
    u32 nums;
    std::vector<float> upperR, lowerR, dSheeta1, divideSheeta;
    int top, bottom, side;
    bool viewLoaded;  // the batch transforms loaded for this pass
    zuMat wv;         // their world-view matrix
};

// One overlapped-sprite builder call: particles, their layer counts and the
// layers' rectangles.
struct OverlapCall {
    const char* builder;
    u32 nums;
    std::vector<int> layers;
    std::vector<zuFVec> st;
    int uClamp, vClamp;
};

// 2D animations by name: "one", "three" and "five" have that many objects.
// Rectangles are (layer, 0, layer + 10, 1); past age 5 the animation ends.
constexpr float FAKE_LAST_FRAME_TIME = 2.5f;

struct Record {
    std::vector<OverlapCall> overlaps;
    int animsMade = 0, animsDestroyed = 0;
    std::vector<RingCall> rings;
    std::vector<int> mainPacketBytes;
    std::vector<ShellCall> shells;
    std::vector<std::pair<u32, u64>> gsAD;
    std::vector<BuilderCall> calls;
    u32 controlFlg = 0;
    int captures = 0, captureW = 0, captureH = 0, tagReads = 0, releases = 0;
    int packetsOpened = 0, packetsSent = 0;
    std::vector<int> zWrite, blend;
    std::vector<unsigned> testModes;
};
Record& Rec();

constexpr u64 OWN_CAPTURE_TAG = 0xC0FFEE;
constexpr u64 FRAME_CAPTURE_TAG = 0xF00D;

class LensTest : public testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // n zeroed objects in an engine-heap block freed at the end (records
    // and keys must lie where 32-bit addresses reach).
    template <class T>
    T* Block(int n = 1) {
        void* p = zuMalloc(static_cast<int>(sizeof(T)) * n);
        std::memset(p, 0, sizeof(T) * static_cast<size_t>(n));
        blocks_.push_back(p);
        return static_cast<T*>(p);
    }
    // n particles of age t, linked as a render list.
    EfctParticle* Particles(int n, float t = 0.0f, u16 baseScale = 512);
    // The render work of type over the renderer record.
    EfctParticleRenderWork* Work(int type, void* record);

    std::vector<EfctParticle> particles_;
    EfctParticleRenderInitData renderInit_{};
    EfctParticleRenderWork renderWork_{};
    bool made_ = false;
    std::vector<void*> blocks_;
    int heap_ = 0;
};

}  // namespace lens
