#include "tools/lib/demo_embers.h"

#include <algorithm>
#include <cmath>

#include "src/game/efct/efct_basic.h"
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
constexpr uint8_t EMBER_BLEND_ADD = 1;
constexpr int EMBER_TEX_SIZE = 16;
constexpr const char* EMBER_ANIM_NAME = "ember";

}  // namespace

Bytes DemoEmberParticleRecord() {
    ParticleDesc d = ParticleSampleDesc(40.0f, 192);
    // Thrown up at 20 units a second against a gravity of 9.8, an ember
    // tops out after two seconds some 20 units up and falls back as long:
    // it lives four.
    d.ageMax = 4.0f;
    d.ageMaxChange = 0.5f;
    // In a 15-degree cone the square emitter sends a positive speed along
    // -y: up the map.
    d.vel = {{0, 0.0f, 20.0f, 3.0f, 15.0f}};
    d.size = {{0, 0.0f, 2.5f, 0.5f}};
    return BuildParticleWorkRecordWithForces(BuildParticleData(d), BuildEmitterRecord(SquareEmitterDesc(12.0f, 12.0f)),
                                             DemoEmberRenderRecord(),
                                             {GravityForce(9.8f), TurbulenceForce(1.0f, 0.5f, 4.0f)});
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

std::vector<CdDarEntry> DemoEmberAnimation(uint32_t base) {
    // One part showing the whole texture, one frame.
    TwoDoPart part;
    part.texId = static_cast<int16_t>(DEMO_EMBER_TEX_NO);
    part.texW = part.texH = EMBER_TEX_SIZE;
    part.cropMax[0] = part.cropMax[1] = EMBER_TEX_SIZE - 1;
    TwoDoDesc anim;
    anim.parts = {part};
    anim.frames = {{TwoDoFrame{}}};
    // A soft round spark: warm white at the heart, its alpha falling to
    // nothing at the rim.
    constexpr float R = EMBER_TEX_SIZE / 2.0f;
    CdDarEntry tex = TexEntry(base + DEMO_EMBER_TEX, DEMO_EMBER_TEX_NO, EMBER_TEX_SIZE, EMBER_TEX_SIZE,
                              [](int x, int y) {
                                  const float dx = (static_cast<float>(x) + 0.5f - R) / R;
                                  const float dy = (static_cast<float>(y) + 0.5f - R) / R;
                                  const float k = std::max(0.0f, 1.0f - std::sqrt(dx * dx + dy * dy));
                                  const auto a = static_cast<uint32_t>(128.0f * k);
                                  return a << 24 | 0x78C8FFu;
                              });
    return {{base + DEMO_EMBER_ANIM, 0, BuildTwoDo(anim)}, std::move(tex)};
}

Bytes DemoEffectList(uint32_t base) {
    return EffectList({EffectEntry(0, static_cast<int>(base + DEMO_EMBER_HEADER), EMBER_KIND, EMBER_EVENT_POINT)},
                      25.0f);
}

std::vector<CdDarEntry> DemoEmberEntries(uint32_t base) {
    EfctNode node;
    node.id = EFCT_PARTICLE_PARTS;
    node.name = "embers";
    // Shown (only visible instances join the drawing list), then it lives
    // while its embers do: the emission never stops.
    node.scripts = {[] {
        std::vector<uint32_t> s = EfctInst(EFCT_INST_SET_FLAG, {static_cast<uint32_t>(EFCT_FLG_VISIBLE), 1});
        const std::vector<uint32_t> wait = EfctInst(EFCT_INST_TYPE_BASE + 1);
        s.insert(s.end(), wait.begin(), wait.end());
        const std::vector<uint32_t> end = EfctInst(0);
        s.insert(s.end(), end.begin(), end.end());
        return s;
    }()};
    node.typeData = {DemoEmberParticleRecord()};
    EfctBinaryBuilder bin;
    bin.Add(node);
    EfctDataHeaderDesc header;
    header.efctDarID = static_cast<int32_t>(base + DEMO_EMBER_BINARY);
    // The sprite renderer finds its 2D animation and texture by this name.
    header.anims = {{EMBER_ANIM_NAME, static_cast<int32_t>(base + DEMO_EMBER_ANIM),
                     static_cast<int32_t>(base + DEMO_EMBER_TEX)}};
    std::vector<CdDarEntry> e = {{base + DEMO_EMBER_HEADER, 0, BuildEfctDataHeader(header)},
                                 {base + DEMO_EMBER_BINARY, 0, bin.Build()}};
    for (CdDarEntry& a : DemoEmberAnimation(base)) e.push_back(std::move(a));
    return e;
}

}  // namespace mk
