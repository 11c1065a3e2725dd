// The demo map's effects: an ember fountain, a particle-parts effect on the
// map's event point 0, and a rain of streaks across the view, each with its
// effect data header, its binary and its effect list entry, as archive
// entries from the map's base.
#pragma once
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/bytes.h"
#include "tools/lib/efct_builder.h"

namespace mk {

// Entries of the fountain from the map's base (past the demo map's own).
constexpr uint32_t DEMO_EMBER_HEADER = 40;
constexpr uint32_t DEMO_EMBER_BINARY = 41;
constexpr uint32_t DEMO_EMBER_ANIM = 42;
constexpr uint32_t DEMO_EMBER_TEX = 43;
// The ember texture's number.
constexpr uint32_t DEMO_EMBER_TEX_NO = 0x1020;

// Entries of the rain, and its streak texture's number.
constexpr uint32_t DEMO_RAIN_HEADER = 44;
constexpr uint32_t DEMO_RAIN_BINARY = 45;
constexpr uint32_t DEMO_RAIN_ANIM = 46;
constexpr uint32_t DEMO_RAIN_TEX = 47;
constexpr uint32_t DEMO_RAIN_TEX_NO = 0x1021;

// The fountain's particle work: a square emitter throwing embers up (-y),
// which gravity and turbulence bring down again, drawn as sprites.
Bytes DemoEmberParticleRecord();
// Its sprite renderer's record, naming the fountain's 2D animation.
Bytes DemoEmberRenderRecord();

// The fountain's 2D animation data and its texture (entries DEMO_EMBER_ANIM
// and DEMO_EMBER_TEX).
std::vector<CdDarEntry> DemoEmberAnimation(uint32_t base);

// The rain's particle work: drops scattered across the view by a camera
// emitter (type 18), falling, ended by a view-clip force when they leave
// the view, drawn as streaks (render type 1).
Bytes DemoRainParticleRecord();
// The rain's streak texture's 2D animation and texture (entries
// DEMO_RAIN_ANIM and DEMO_RAIN_TEX).
std::vector<CdDarEntry> DemoRainAnimation(uint32_t base);

// A one-part, one-frame 2D animation showing the whole of a w x h texture,
// and the texture: entries anim and tex.
std::vector<CdDarEntry> DemoOnePartAnimation(uint32_t anim, uint32_t tex, uint32_t texNo, int w, int h,
                                             const std::function<uint32_t(int, int)>& texel);
// A soft round spark of `rgb` (0xBBGGRR) for the sprite renderers: the
// colour at the heart, its alpha falling to nothing at the rim.
uint32_t DemoSparkTexel(int x, int y, int size, uint32_t rgb);

// A shown particle-parts node of `record` (only visible instances join the
// drawing list) that lives while its particles do; with `start` it starts
// itself (a child, which nothing else starts); with `emitFor` above 0 it
// stops emitting after that many seconds, so that it ends once the particles
// thrown by then have died.
EfctNode DemoParticleNode(const char* name, Bytes record, bool start, float emitFor = 0.0f);

// An effect of one particle node: its data header, naming the node's one 2D
// animation and texture, and its binary (entries header and binary).
std::vector<CdDarEntry> DemoParticleEffectEntries(EfctNode node, const char* animName, uint32_t header,
                                                  uint32_t binary, uint32_t anim, uint32_t tex);

// The map's effect list naming the fountain and the rain, and every entry
// each needs.
Bytes DemoEffectList(uint32_t base);
std::vector<CdDarEntry> DemoEmberEntries(uint32_t base);
std::vector<CdDarEntry> DemoRainEntries(uint32_t base);

}  // namespace mk
