#include "tools/lib/demo_embers.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_e_camera.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_particle_parts.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/mapelem_effect_builder.h"
#include "tools/lib/model_builder.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/twodo_builder.h"

namespace mk {

namespace {

// Map kind 1 on an event point: placed there and started with the map.
constexpr int EMBER_KIND = 1;
constexpr int EMBER_EVENT_POINT = 0;
constexpr uint16_t EFCT_INST_SET_FLAG = 3;
constexpr uint16_t EFCT_INST_START = 5;
// Particle-parts instructions: stop emitting, wait until every particle died.
constexpr uint16_t PP_INST_STOP_EMITTING = 0;
constexpr uint16_t PP_INST_WAIT_DEAD = 1;
constexpr uint8_t EMBER_BLEND_ADD = 1;
constexpr int EMBER_TEX_SIZE = 16;
constexpr const char* EMBER_ANIM_NAME = "ember";
constexpr const char* RAIN_ANIM_NAME = "rain";
constexpr int RAIN_TEX_W = 32;
constexpr int RAIN_TEX_H = 8;

}  // namespace

Bytes DemoEmberParticleRecord() {
    ParticleDesc d = ParticleSampleDesc(40.0f, 192);
    // Particle units are a tenth of the map's (a battle cell is 100 of
    // them). Thrown up at 150 units a second against a gravity of 75, an
    // ember tops out after two seconds some 150 units (a cell and a half)
    // up and falls back as long: it lives four.
    d.ageMax = 4.0f;
    d.ageMaxChange = 0.5f;
    // In a 15-degree cone the square emitter sends a positive speed along
    // -y: up the map.
    d.vel = {{0, 0.0f, 150.0f, 20.0f, 15.0f}};
    d.size = {{0, 0.0f, 10.0f, 2.0f}};
    return BuildParticleWorkRecordWithForces(BuildParticleData(d), BuildEmitterRecord(SquareEmitterDesc(30.0f, 30.0f)),
                                             DemoEmberRenderRecord(),
                                             {GravityForce(75.0f), TurbulenceForce(8.0f, 0.5f, 4.0f)});
}

Bytes DemoEmberRenderRecord() {
    SpriteRenderDesc r;
    // Embers glow: added to what lies behind them, yellow when thrown, orange
    // at the top, dark red as they fade out.
    r.blendMode = EMBER_BLEND_ADD;
    r.colors = {{1, 0.0f, 128, 112, 64, 128}, {1, 1.5f, 128, 64, 16, 128}, {1, 4.0f, 96, 24, 8, 0}};
    r.anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    r.scales = {{1, 0.0f, 1024}, {1, 4.0f, 512}};
    r.animName = EMBER_ANIM_NAME;
    return BuildSpriteRenderRecord(r);
}

std::vector<CdDarEntry> DemoOnePartAnimation(uint32_t anim, uint32_t tex, uint32_t texNo, int w, int h,
                                             const std::function<uint32_t(int, int)>& texel) {
    TwoDoPart part;
    part.texId = static_cast<int16_t>(texNo);
    part.texW = static_cast<int16_t>(w);
    part.texH = static_cast<int16_t>(h);
    part.cropMax[0] = static_cast<int16_t>(w - 1);
    part.cropMax[1] = static_cast<int16_t>(h - 1);
    TwoDoDesc desc;
    desc.parts = {part};
    desc.frames = {{TwoDoFrame{}}};
    return {{anim, 0, BuildTwoDo(desc)}, TexEntry(tex, texNo, w, h, texel)};
}

uint32_t DemoSparkTexel(int x, int y, int size, uint32_t rgb) {
    const float r = static_cast<float>(size) / 2.0f;
    const float dx = (static_cast<float>(x) + 0.5f - r) / r;
    const float dy = (static_cast<float>(y) + 0.5f - r) / r;
    const float k = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
    const auto a = static_cast<uint32_t>(128.0f * k);
    return a << 24 | (rgb & 0xFFFFFFu);
}

std::vector<CdDarEntry> DemoEmberAnimation(uint32_t base) {
    // A warm white spark.
    return DemoOnePartAnimation(base + DEMO_EMBER_ANIM, base + DEMO_EMBER_TEX, DEMO_EMBER_TEX_NO, EMBER_TEX_SIZE,
                                EMBER_TEX_SIZE,
                                [](int x, int y) { return DemoSparkTexel(x, y, EMBER_TEX_SIZE, 0x78C8FFu); });
}

Bytes DemoEffectList(uint32_t base) {
    return EffectList({EffectEntry(0, static_cast<int>(base + DEMO_EMBER_HEADER), EMBER_KIND, EMBER_EVENT_POINT),
                       EffectEntry(1, static_cast<int>(base + DEMO_RAIN_HEADER), EMBER_KIND, EMBER_EVENT_POINT)},
                      25.0f);
}

EfctNode DemoParticleNode(const char* name, Bytes record, bool start, float emitFor) {
    EfctNode node;
    node.id = EFCT_PARTICLE_PARTS;
    node.name = name;
    std::vector<uint32_t> s;
    const auto add = [&s](const std::vector<uint32_t>& inst) { s.insert(s.end(), inst.begin(), inst.end()); };
    if (start) add(EfctInst(EFCT_INST_START));
    add(EfctInst(EFCT_INST_SET_FLAG, {static_cast<uint32_t>(EFCT_FLG_VISIBLE), 1}));
    if (emitFor > 0.0f) {
        add(EfctInst(EFCT_INST_WAIT_TIME, {std::bit_cast<uint32_t>(emitFor)}));
        add(EfctInst(EFCT_INST_TYPE_BASE + PP_INST_STOP_EMITTING));
    }
    add(EfctInst(EFCT_INST_TYPE_BASE + PP_INST_WAIT_DEAD));
    add(EfctInst(0));
    node.scripts = {std::move(s)};
    node.typeData = {std::move(record)};
    return node;
}

std::vector<CdDarEntry> DemoParticleEffectEntries(EfctNode node, const char* animName, uint32_t header,
                                                  uint32_t binary, uint32_t anim, uint32_t tex) {
    EfctBinaryBuilder bin;
    bin.Add(std::move(node));
    EfctDataHeaderDesc desc;
    desc.efctDarID = static_cast<int32_t>(binary);
    // The renderer finds its 2D animation and texture by this name.
    desc.anims = {{animName, static_cast<int32_t>(anim), static_cast<int32_t>(tex)}};
    return {{header, 0, BuildEfctDataHeader(desc)}, {binary, 0, bin.Build()}};
}

std::vector<CdDarEntry> DemoEmberEntries(uint32_t base) {
    std::vector<CdDarEntry> e =
        DemoParticleEffectEntries(DemoParticleNode("embers", DemoEmberParticleRecord(), false), EMBER_ANIM_NAME,
                                  base + DEMO_EMBER_HEADER, base + DEMO_EMBER_BINARY, base + DEMO_EMBER_ANIM,
                                  base + DEMO_EMBER_TEX);
    for (CdDarEntry& a : DemoEmberAnimation(base)) e.push_back(std::move(a));
    return e;
}

Bytes DemoRainParticleRecord() {
    ParticleDesc d = ParticleSampleDesc(120.0f, 192);
    d.ageMax = 1.5f;
    // Straight down the map (+y) at 60 units a second, whatever the view.
    d.vel = {{0, 0.0f, 60.0f, 6.0f, 0.0f}};
    // Streaks trail up the screen from their drops.
    d.rotate = {{0, 0.0f, -90.0f, -90.0f, 0.0f, 0.0f}};
    // Across the view from 15 to 90 units out: the box widens sixfold with
    // depth, as the view does.
    EfctCameraEmitterKey k{};
    k.width = 9.4f;
    k.height = 7.0f;
    k.depth_rate = 5.0f;
    k.dist_min = 15.0f;
    k.dist_max = 90.0f;
    k.vel_y = 1.0f;
    EmitterDesc e;
    e.emitterType = 18;
    e.keys = KeyBytes(std::vector<EfctCameraEmitterKey>{k});
    e.keyNums = 1;
    // Drops that leave the view (with a margin of 5) or pass 120 units end.
    ForceDesc clip = ForceOf(FF_VIEW_CLIP, 0, {5.0f, 0.0f, 120.0f});
    LineRenderDesc r;
    r.blendMode = EMBER_BLEND_ADD;
    r.outWidth = {{0, 0.0f, 0.12f}};
    r.length = {{0, 0.0f, 2.5f}};
    r.minDist = {{0, 0.0f, 15.0f}};
    r.maxDist = {{0, 0.0f, 90.0f}};
    r.colors = {{0, 0.0f, 72, 88, 128, 96}};
    r.anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    r.animName = RAIN_ANIM_NAME;
    return BuildParticleWorkRecordWithForces(BuildParticleData(d), BuildEmitterRecord(e), BuildLineRenderRecord(r),
                                             {clip});
}

std::vector<CdDarEntry> DemoRainAnimation(uint32_t base) {
    // Pale blue, brightest along the streak's middle row (t) and fading
    // toward its far end (s).
    return DemoOnePartAnimation(base + DEMO_RAIN_ANIM, base + DEMO_RAIN_TEX, DEMO_RAIN_TEX_NO, RAIN_TEX_W, RAIN_TEX_H,
                            [](int x, int y) {
                                const float across =
                                    1.0f - std::fabs((static_cast<float>(y) + 0.5f) / (RAIN_TEX_H / 2.0f) - 1.0f);
                                const float along = 1.0f - static_cast<float>(x) / RAIN_TEX_W;
                                const auto a = static_cast<uint32_t>(128.0f * across * along);
                                return a << 24 | 0xFFE0C0u;
                            });
}

std::vector<CdDarEntry> DemoRainEntries(uint32_t base) {
    std::vector<CdDarEntry> e =
        DemoParticleEffectEntries(DemoParticleNode("rain", DemoRainParticleRecord(), false), RAIN_ANIM_NAME,
                                  base + DEMO_RAIN_HEADER, base + DEMO_RAIN_BINARY, base + DEMO_RAIN_ANIM,
                                  base + DEMO_RAIN_TEX);
    for (CdDarEntry& a : DemoRainAnimation(base)) e.push_back(std::move(a));
    return e;
}

}  // namespace mk
