// The textures the engine binds by fixed number, for the resident
// model-texture archive (data id 9): the models' specular highlight, the
// units' circle shadow and the sky's cloud atlas.
#pragma once
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

constexpr unsigned SPECULAR_TEX = 195;
constexpr unsigned CIRCLE_SHADOW_TEX = 320;
constexpr unsigned CLOUD_ATLAS_TEX = 8855;

// The three textures as kind-2 entries from entry `first` on: the specular
// highlight (64 x 64, a white spot fading out to its rim), the circle shadow
// (64 x 64, a black disc whose alpha fades out to its rim) and the cloud
// atlas (512 x 1024: 32 frames of a white cloud slowly changing shape, 128
// x 64 each in 4 columns and 8 rows over the top half, and at texel (256,
// 512) a 128 x 64 strip of cloud shadows that repeats across its width).
std::vector<CdDarEntry> DemoModelTexEntries(unsigned first);

}  // namespace mk
