#include "tools/lib/demo_embers.h"

#include "src/game/efct/efct_particle_parts.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/mapelem_effect_builder.h"
#include "tools/lib/particle_builder.h"

namespace mk {

namespace {

// Map kind 1 on an event point: placed there and started with the map.
constexpr int EMBER_KIND = 1;
constexpr int EMBER_EVENT_POINT = 0;

}  // namespace

Bytes DemoEmberParticleRecord() {
    ParticleDesc d = ParticleSampleDesc(40.0f, 96);
    d.ageMax = 2.0f;
    d.ageMaxChange = 0.5f;
    // In a 20-degree cone the square emitter sends a positive speed along
    // -y: up the map.
    d.vel = {{0, 0.0f, 40.0f, 10.0f, 20.0f}};
    d.size = {{0, 0.0f, 4.0f, 1.0f}};
    // The force records (gravity and turbulence) go into the work's force
    // table, which the record leaves empty for now.
    return BuildParticleWorkRecord(BuildParticleData(d), BuildEmitterRecord(SquareEmitterDesc(12.0f, 12.0f)), {},
                                   true);
}

std::vector<CdDarEntry> DemoEmberAnimation(uint32_t) { return {}; }

Bytes DemoEffectList(uint32_t base) {
    return EffectList({EffectEntry(0, static_cast<int>(base + DEMO_EMBER_HEADER), EMBER_KIND, EMBER_EVENT_POINT)},
                      25.0f);
}

std::vector<CdDarEntry> DemoEmberEntries(uint32_t base) {
    EfctNode node;
    node.id = EFCT_PARTICLE_PARTS;
    node.name = "embers";
    // The instance lives while its embers do: the emission never stops.
    node.scripts = {[] {
        std::vector<uint32_t> s = EfctInst(EFCT_INST_TYPE_BASE + 1);
        const std::vector<uint32_t> end = EfctInst(0);
        s.insert(s.end(), end.begin(), end.end());
        return s;
    }()};
    node.typeData = {DemoEmberParticleRecord()};
    EfctBinaryBuilder bin;
    bin.Add(node);
    EfctDataHeaderDesc header;
    header.efctDarID = static_cast<int32_t>(base + DEMO_EMBER_BINARY);
    std::vector<CdDarEntry> e = {{base + DEMO_EMBER_HEADER, 0, BuildEfctDataHeader(header)},
                                 {base + DEMO_EMBER_BINARY, 0, bin.Build()}};
    for (CdDarEntry& a : DemoEmberAnimation(base)) e.push_back(std::move(a));
    return e;
}

}  // namespace mk
