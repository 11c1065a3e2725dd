// The demo battle's effects (tools/lib/demo_rune.h).
#include "tools/lib/demo_rune.h"

#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/slgefct_builder.h"
#include "tools/lib/slgtable_builder.h"

namespace mk {

namespace {

// Entries of the common effects: tables 0 and 1, the effect's header and
// binary.
constexpr uint32_t TABLE0_ENTRY = 14103;
constexpr uint32_t TABLE1_ENTRY = 14104;
constexpr uint32_t COMMON_HEADER = 14105;
constexpr uint32_t COMMON_BINARY = 14106;
// The hero's (75) hit marks, normal and critical, and the enemy's sword
// blows, normal and critical; each names a binary at entry + 1.
constexpr uint32_t HIT_MARKS[] = {43624, 43627, 51622, 54123};
// The magic's binary beside its header.
constexpr uint32_t RUNE_BINARY = 61900;
// The node type: an instance that only runs its script.
constexpr uint16_t NODE_TYPE = 25;
// Effect ids the battle starts from table 0 (support commands, unit changes,
// level up, the end of an attack, damage cells).
constexpr int TABLE0_IDS = 21;
// The demo battle's enemy (battle_builder.h's DEMO_ENEMY).
constexpr size_t DEMO_ENEMY_CHARA = 2;
// Basic instructions: set or clear flag bits, start the instance (its
// waits then see the frame time).
constexpr uint16_t INST_SET_FLAG = 3;
constexpr uint16_t INST_START = 5;

std::vector<uint32_t> Script(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> s;
    for (const auto& p : parts) s.insert(s.end(), p.begin(), p.end());
    return s;
}

std::vector<uint32_t> Wait(float t) {
    uint32_t bits;
    std::memcpy(&bits, &t, 4);
    return EfctInst(EFCT_INST_WAIT_TIME, {bits});
}

// A node that runs `script` and draws nothing.
std::vector<CdDarEntry> NodeEffect(uint32_t header, uint32_t binary, const char* name, std::vector<uint32_t> script) {
    EfctNode node;
    node.id = NODE_TYPE;
    node.name = name;
    node.scripts = {std::move(script)};
    node.typeData = {EfctNodeRecord(0)};
    EfctBinaryBuilder bin;
    bin.Add(node);
    EfctDataHeaderDesc desc;
    desc.efctDarID = static_cast<int32_t>(binary);
    return {{header, 0, BuildEfctDataHeader(desc)}, {binary, 0, bin.Build()}};
}

}  // namespace

std::vector<CdDarEntry> DemoBattleEffectEntries() {
    std::vector<SlgEfctTableEntry> table0(TABLE0_IDS, SlgEfctTableEntry{COMMON_HEADER, 0});
    std::vector<SlgEfctTableEntry> table1(4, SlgEfctTableEntry{COMMON_HEADER, 0});
    std::vector<CdDarEntry> out = BuildSlgCommonEfctTables({TABLE0_ENTRY, TABLE1_ENTRY}, {table0, table1});
    for (CdDarEntry& e : NodeEffect(COMMON_HEADER, COMMON_BINARY, "common", Script({EfctInst(INST_START), Wait(0.5f), EfctInst(EFCT_INST_END)})))
        out.push_back(std::move(e));
    for (uint32_t mark : HIT_MARKS)
        for (CdDarEntry& e : NodeEffect(mark, mark + 1, "hitmark", Script({EfctInst(INST_START), Wait(0.3f), EfctInst(EFCT_INST_END)})))
            out.push_back(std::move(e));
    return out;
}

void DemoGiveHeroRune(std::vector<SCharaDataPre>& charas, std::vector<CdDarEntry>& entries, int hero) {
    if (hero < 0 || static_cast<size_t>(hero) >= charas.size()) return;
    charas[static_cast<size_t>(hero)].sphere[0] = DEMO_RUNE_SPHERE;
    // A blunt enemy: a rune that does no harm leaves the enemy a turn, and
    // the hero must live through its blow to win with the next one.
    for (u8& p : charas[DEMO_ENEMY_CHARA].wp_param) p = 1;
    std::vector<_SLG_SPHERE_DATA> spheres = SampleSpheres();
    // Info bits 0x100 and 0x8: the battle offers the rune and lets it be cast.
    spheres[DEMO_RUNE_SPHERE].info |= 0x8 | 0x100;
    for (CdDarEntry& e : entries)
        if (e.no == SLG_SPHERE_DATA_ID) e.bytes = SphereTable(spheres);
}

int DemoRuneDataID() { return efct_data[DEMO_RUNE_MAGIC].data_id; }

bool DemoRuneArchive(std::vector<unsigned char>& out, std::string& error) {
    // Three seconds of cast, then the released bit (0x1) for the battle's
    // rune wait, half a second more, and the end of the script.
    const std::vector<uint32_t> script =
        Script({Wait(3.0f), EfctInst(INST_SET_FLAG, {1u, 1u}), Wait(0.5f), EfctInst(EFCT_INST_END)});
    const uint32_t header = static_cast<uint32_t>(efct_data[DEMO_RUNE_MAGIC].edh_id);
    return CdDarBuild(NodeEffect(header, RUNE_BINARY, "rune", script), static_cast<uint32_t>(DemoRuneDataID()), out,
                      error);
}

}  // namespace mk
