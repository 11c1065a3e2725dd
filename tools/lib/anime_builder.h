// Skeleton animation file builder, shared by tools/mkanim.cpp and the tests.
// Encodes key frames in any of the three stream versions, in the plain or
// the extended layout (optionally with a table of immediate frames).
#pragma once
#include <cmath>
#include <cstring>
#include <vector>

#include "src/map3d/anime.h"
#include "tools/lib/bytes.h"

namespace mk {

struct AnimeKey {
    int type = TYPE_NOP;
    bool flag = false;               // key flag (bit 3 of the code)
    float s[3] = {0, 0, 0};          // complement start position (type 6)
    float t[3] = {0, 0, 0};          // translation target
    float r[3] = {0, 0, 0};          // rotation angles, radians
    float axis[4] = {0, 0, 1, 0};    // complement axis and angle
    u16 c_delta = 0;
};

struct AnimeDesc {
    int version = ANIME_VERSION_F;   // 2, 4 or 6
    bool loop = false;
    bool extended = false;
    std::vector<int> imm_frames;     // frames listed in the table (extended only)
    std::vector<bool> roots;         // per bone: has no parent
    std::vector<std::vector<AnimeKey>> frames;  // frames[f][bone]
    u16 speed = 0;
    u16 models = 1;
};

// Float to half precision as the player reads it back (no subnormals,
// infinities or NaNs; the mantissa is rounded to nearest).
u16 FloatToHalf(float f);

// v in steps of `unit`, clamped to 16 bits.
s16 AnimeFixed(float v, float unit);

// The step of a stored angle in the stream version.
float AnimeAngleUnit(int version);

// One translation, wide or half precision as the version and bone ask.
void AppendAnimeTrans(Bytes& b, const float* v, int version, bool root);

// One frame: key codes eight to a word, each followed by its values.
void AppendAnimeFrame(Bytes& b, const AnimeDesc& d, const std::vector<AnimeKey>& keys);

// The animation file of `d`, padded to 16 bytes.
Bytes BuildAnime(const AnimeDesc& d);

}  // namespace mk
