// The demo map's effects: an ember fountain, a particle-parts effect on the
// map's event point 0, and a rain of streaks across the view, each with its
// effect data header, its binary and its effect list entry, as archive
// entries from the map's base.
#pragma once
#include <cstdint>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "tools/lib/bytes.h"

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

// The map's effect list naming the fountain and the rain, and every entry
// each needs.
Bytes DemoEffectList(uint32_t base);
std::vector<CdDarEntry> DemoEmberEntries(uint32_t base);
std::vector<CdDarEntry> DemoRainEntries(uint32_t base);

}  // namespace mk
