// The demo battle's effects (tools/lib/demo_rune.h).
#include "tools/lib/demo_rune.h"

#include <array>
#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "tools/lib/demo_embers.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/efct_screen_builder.h"
#include "tools/lib/particle_builder.h"
#include "tools/lib/slgdata_builder.h"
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
// The marks' sparks: one 2D animation and texture shared by every mark (the
// texture's number is its own).
constexpr uint32_t HIT_SPARK_ANIM = 61903;
constexpr uint32_t HIT_SPARK_TEX = 61904;
constexpr uint32_t HIT_SPARK_TEX_NO = 0x1023;
constexpr int HIT_SPARK_TEX_SIZE = 16;
constexpr const char* HIT_SPARK_ANIM_NAME = "hitspark";
// A mark throws its sparks for this long; each spark lives about this long,
// at full strength for its first 0.2 s.
constexpr float HIT_SPARK_EMIT = 0.05f;
constexpr float HIT_SPARK_LIFE = 0.35f;
// The death effect's binary, its motes' 2D animation and texture, and how
// long it plays.
constexpr uint32_t DEATH_BINARY = 61916;
constexpr uint32_t DEATH_MOTE_ANIM = 61917;
constexpr uint32_t DEATH_MOTE_TEX = 61918;
constexpr uint32_t DEATH_MOTE_TEX_NO = 0x1024;
constexpr const char* DEATH_MOTE_ANIM_NAME = "deathmote";
constexpr float DEATH_TIME = 0.3f;
// The magic's binary beside its header, and its sparks' 2D animation and
// texture (the texture's number is its own).
constexpr uint32_t RUNE_BINARY = 61900;
constexpr uint32_t RUNE_SPARK_ANIM = 61901;
constexpr uint32_t RUNE_SPARK_TEX = 61902;
constexpr uint32_t RUNE_SPARK_TEX_NO = 0x1022;
constexpr int RUNE_SPARK_TEX_SIZE = 16;
constexpr const char* RUNE_SPARK_ANIM_NAME = "runespark";
// The node type: an instance that only runs its script.
constexpr uint16_t NODE_TYPE = 25;
// The rune's effect area: the aimed cell alone (the sample areas leave out
// the centre), in an area type nothing else of the demo uses.
constexpr s16 DEMO_RUNE_EFFECT_AREA = 139;
// The magic's target selection: units not of the caster's side.
constexpr u8 DEMO_RUNE_SELECT_ENEMIES = 2;
// The magic's one status entry: damage (kind 1) to every unit not of the
// caster's side (target kind 2), with this power added to the caster's MAG.
constexpr s8 DEMO_RUNE_TARGET_ENEMIES = 2;
constexpr s8 DEMO_RUNE_KIND_DAMAGE = 1;
constexpr s32 DEMO_RUNE_POWER = 30;
// Effect ids the battle starts from table 0 (support commands, unit changes,
// level up, the end of an attack, damage cells).
constexpr int TABLE0_IDS = 21;
// Basic instruction: start the instance (its waits then see the frame time).
constexpr uint16_t INST_START = 5;
// Hangs a child's frame under this instance's (child, reset to identity).
constexpr uint16_t INST_CHILD_FRAME_SET_PARENT = 13;
// Starts a child's script (child, script entry): nothing runs a child's
// script but its parent's.
constexpr uint16_t INST_SET_CHILD_INST = 15;
// The rune's glare part among its root's instances. The damage reaction is
// a description only, made on demand, so the root holds the grid-cell node
// and the glare; children are numbered from the one made last.
constexpr uint32_t ROOT_GLARE_CHILD = 0;
// Battle-map magic instructions: damage cells started by number, the wait
// for every cell's effect, the end of the magic (which releases the
// characters).
constexpr uint16_t INST_SLG_DAMAGE_BY_NO = 0xC002;
constexpr uint16_t INST_SLG_WAIT_ALL_CELLS = 0xC006;
constexpr uint16_t INST_END_MAGIC = 0x802B;

std::vector<uint32_t> Script(std::initializer_list<std::vector<uint32_t>> parts) {
    std::vector<uint32_t> s;
    for (const auto& p : parts) s.insert(s.end(), p.begin(), p.end());
    return s;
}

uint32_t FloatBits(float v) {
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return bits;
}

std::vector<uint32_t> Wait(float t) { return EfctInst(EFCT_INST_WAIT_TIME, {FloatBits(t)}); }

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

// The glare a cast eases into (key 1): a soft glow of what stands out
// brighter than light grey (the units, the sparks), laid back at half
// strength and a little wider than the picture, so it halos them and leaves
// the darkened ground dark.
FilterPartsDesc DemoSystemGlareDesc() {
    FilterPartsDesc d = SystemGlareDesc();
    d.head.drawCount = 3;
    d.colorKey = {{1, 0.0f, 72, 72, 72, 0}, {1, 1.0f, 72, 72, 72, 128}};
    d.valueKey = {{1, 0.0f, 1.0f}, {1, 1.0f, 1.12f}};
    return d;
}

// A burst of sparks flung every way from where it starts (a cone of 180
// degrees), each fading from full strength after 0.2 s to `fade` over its
// life.
Bytes SparkBurstRecord(const char* animName, float rate, int count, float life, float speed,
                       const std::array<uint8_t, 3>& fade) {
    ParticleDesc d = ParticleSampleDesc(rate, count);
    d.ageMax = life;
    d.ageMaxChange = 0.05f;
    d.vel = {{0, 0.0f, speed, speed / 4.0f, 180.0f}};
    d.size = {{0, 0.0f, 18.0f, 4.0f}};
    SpriteRenderDesc r;
    r.blendMode = 1;
    r.colors = {{1, 0.0f, 128, 128, 128, 128}, {1, 0.2f, 128, 128, 128, 128}, {1, life, fade[0], fade[1], fade[2], 0}};
    r.anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    r.scales = {{1, 0.0f, 1024}, {1, life, 512}};
    r.animName = animName;
    return BuildParticleWorkRecord(BuildParticleData(d), BuildEmitterRecord(SquareEmitterDesc(4.0f, 4.0f)),
                                   BuildSpriteRenderRecord(r));
}

// A hit mark's sparks: magenta stars added to what lies behind them, a
// colour nothing else of the battle shows.
Bytes HitSparkRecord() { return SparkBurstRecord(HIT_SPARK_ANIM_NAME, 800.0f, 64, HIT_SPARK_LIFE, 240.0f, {112, 48, 128}); }

}  // namespace

std::vector<CdDarEntry> DemoQuietEffect(uint32_t header, uint32_t binary, const char* name, float seconds) {
    return NodeEffect(header, binary, name, Script({EfctInst(INST_START), Wait(seconds), EfctInst(EFCT_INST_END)}));
}

std::vector<CdDarEntry> DemoDeathEffectEntries(const std::vector<uint32_t>& headers) {
    // A root that hangs the burst on its frame, starts it and ends after
    // DEATH_TIME (the battle takes the unit off the map then), and the burst
    // of pale motes fading to grey-blue.
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = NODE_TYPE;
    root.name = "death";
    root.typeData = {EfctNodeRecord(0)};
    root.scripts = {Script({EfctInst(INST_START), EfctInst(INST_CHILD_FRAME_SET_PARENT, {0, 1}),
                            EfctInst(INST_SET_CHILD_INST, {0, 0}), Wait(DEATH_TIME), EfctInst(EFCT_INST_END)})};
    root.children = {1};
    b.Add(root);
    b.Add(DemoParticleNode(DEATH_MOTE_ANIM_NAME,
                           SparkBurstRecord(DEATH_MOTE_ANIM_NAME, 400.0f, 48, DEATH_TIME, 120.0f, {64, 72, 96}), true,
                           0.1f));
    EfctDataHeaderDesc desc;
    desc.efctDarID = static_cast<int32_t>(DEATH_BINARY);
    desc.anims = {{DEATH_MOTE_ANIM_NAME, static_cast<int32_t>(DEATH_MOTE_ANIM), static_cast<int32_t>(DEATH_MOTE_TEX)}};
    std::vector<CdDarEntry> out = {{DEATH_BINARY, 0, b.Build()}};
    for (uint32_t header : headers) out.push_back({header, 0, BuildEfctDataHeader(desc)});
    for (CdDarEntry& e : DemoOnePartAnimation(DEATH_MOTE_ANIM, DEATH_MOTE_TEX, DEATH_MOTE_TEX_NO, HIT_SPARK_TEX_SIZE,
                                              HIT_SPARK_TEX_SIZE, [](int x, int y) {
                                                  return DemoSparkTexel(x, y, HIT_SPARK_TEX_SIZE, 0xF0E8E0u);
                                              }))
        out.push_back(std::move(e));
    return out;
}

std::vector<CdDarEntry> DemoBattleEffectEntries() {
    std::vector<SlgEfctTableEntry> table0(TABLE0_IDS, SlgEfctTableEntry{COMMON_HEADER, 0});
    std::vector<SlgEfctTableEntry> table1(4, SlgEfctTableEntry{COMMON_HEADER, 0});
    std::vector<CdDarEntry> out = BuildSlgCommonEfctTables({TABLE0_ENTRY, TABLE1_ENTRY}, {table0, table1});
    for (CdDarEntry& e : DemoQuietEffect(COMMON_HEADER, COMMON_BINARY, "common", 0.5f)) out.push_back(std::move(e));
    // The system glare, which a rune's cast eases the glare into.
    out.push_back({static_cast<uint32_t>(EFCT_SYSTEM_GLARE_HEADER_ENTRY), 0, BuildSystemGlareHeader()});
    const Bytes glare = BuildFilterPartsRecord(DemoSystemGlareDesc());
    out.push_back({static_cast<uint32_t>(EFCT_SYSTEM_GLARE_BINARY_ENTRY), 0,
                   BuildOneNodeBinary(EFCT_TYPE_FILTER_PARTS, "system_glare", glare)});
    // Each mark is the burst alone, which the battle places and starts at the
    // blow; it ends when its last spark has died.
    for (uint32_t mark : HIT_MARKS)
        for (CdDarEntry& e : DemoParticleEffectEntries(DemoParticleNode("hitmark", HitSparkRecord(), false, HIT_SPARK_EMIT),
                                                       HIT_SPARK_ANIM_NAME, mark, mark + 1, HIT_SPARK_ANIM, HIT_SPARK_TEX))
            out.push_back(std::move(e));
    for (CdDarEntry& e : DemoOnePartAnimation(HIT_SPARK_ANIM, HIT_SPARK_TEX, HIT_SPARK_TEX_NO, HIT_SPARK_TEX_SIZE,
                                              HIT_SPARK_TEX_SIZE, [](int x, int y) {
                                                  return DemoSparkTexel(x, y, HIT_SPARK_TEX_SIZE, 0xE020FFu);
                                              }))
        out.push_back(std::move(e));
    return out;
}

void DemoGiveHeroRune(std::vector<SCharaDataPre>& charas, std::vector<CdDarEntry>& entries, int hero) {
    if (hero < 0 || static_cast<size_t>(hero) >= charas.size()) return;
    charas[static_cast<size_t>(hero)].sphere[0] = DEMO_RUNE_SPHERE;
    std::vector<_SLG_SPHERE_DATA> spheres = SampleSpheres();
    // Info bits 0x100 and 0x8: the battle offers the rune and lets it be cast.
    spheres[DEMO_RUNE_SPHERE].info |= 0x8 | 0x100;
    // The magic strikes the aimed cell alone, where the enemy stands.
    std::vector<_SLG_MAGIC_DATA> magics = SampleMagics();
    magics[DEMO_RUNE_MAGIC].Area[0].area[1] = DEMO_RUNE_EFFECT_AREA;
    // Enemies on it are its targets (the sample's select type 1 takes none).
    magics[DEMO_RUNE_MAGIC].select_type = DEMO_RUNE_SELECT_ENEMIES;
    // The sample magics carry no status entry, and a magic without one gives
    // its targets no result: no damage, and no damage reaction on the cell.
    magics[DEMO_RUNE_MAGIC].Status[0] = {{DEMO_RUNE_TARGET_ENEMIES, DEMO_RUNE_KIND_DAMAGE, 0, 0}, DEMO_RUNE_POWER};
    std::vector<AreaShape> areas = SampleAreaShapes();
    areas[DEMO_RUNE_EFFECT_AREA] = {{SLGGRID_POS{}}, 0};
    for (CdDarEntry& e : entries) {
        if (e.no == SLG_SPHERE_DATA_ID) e.bytes = SphereTable(spheres);
        if (e.no == SLG_MAGIC_DATA_ID) e.bytes = MagicTable(magics);
        if (e.no == SLGGRID_AREA_DATA_ID) e.bytes = AreaData(areas);
    }
}

int DemoRuneDataID() { return efct_data[DEMO_RUNE_MAGIC].data_id; }

namespace {

// The sparks on the struck cell: pale blue stars thrown up from the whole
// cell, high above the unit standing on it, added to what lies behind them.
Bytes RuneSparkRecord() {
    ParticleDesc d = ParticleSampleDesc(80.0f, 192);
    d.ageMax = 1.5f;
    d.ageMaxChange = 0.3f;
    d.vel = {{0, 0.0f, 60.0f, 10.0f, 10.0f}};
    d.size = {{0, 0.0f, 8.0f, 2.0f}};
    SpriteRenderDesc r;
    r.blendMode = 1;
    r.colors = {{1, 0.0f, 128, 128, 128, 128}, {1, 1.0f, 96, 112, 128, 128}, {1, 1.5f, 64, 80, 128, 0}};
    r.anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    r.scales = {{1, 0.0f, 1024}, {1, 1.5f, 768}};
    r.animName = RUNE_SPARK_ANIM_NAME;
    return BuildParticleWorkRecordWithForces(BuildParticleData(d), BuildEmitterRecord(SquareEmitterDesc(90.0f, 90.0f)),
                                             BuildSpriteRenderRecord(r), {GravityForce(2.0f)});
}

// The cast's own glare part: the system glare's head with keys that show
// nothing (no colour); as the battle's glare work it is eased into the
// system glare while the rune is cast.
Bytes RuneGlareRecord() {
    FilterPartsDesc d = SystemGlareDesc();
    d.colorKey = {{1, 0.0f, 0, 0, 0, 0}, {1, 1.0f, 0, 0, 0, 0}};
    d.valueKey = {{1, 0.0f, 1.0f}, {1, 1.0f, 1.0f}};
    return BuildFilterPartsRecord(d);
}

// Magic 9 on the battle map: the struck cell's sparks and its damage
// reaction start at once; the cast holds three seconds, then the magic ends
// and releases the characters.
Bytes RuneBinary() {
    EfctBinaryBuilder b;
    EfctNode root;
    root.id = EFCT_TYPE_SLG_MAGIC;
    root.name = "rune";
    root.scripts = {Script({EfctInst(INST_SET_CHILD_INST, {ROOT_GLARE_CHILD, 0}),
                            EfctInst(INST_SLG_DAMAGE_BY_NO, {FloatBits(0.1f), 1}), Wait(3.0f),
                            EfctInst(INST_SLG_WAIT_ALL_CELLS), EfctInst(INST_END_MAGIC, {FloatBits(0.2f)}),
                            EfctInst(EFCT_INST_END)})};
    EfctMagicControlDesc md;
    md.gridNums = 1;
    root.typeData = {EfctSlgMagicRecord(md)};
    root.children = {1, 2, 4};
    b.Add(root);
    // The damage reaction the struck target plays: its one target is the
    // struck unit, whose damage it hands to the battle at once (operand:
    // target 0); the battle shows the hit, plays the damage motion and takes
    // the hit off the unit's HP. A cell only starts this effect.
    EfctNode dmg = EfctDamageReactionNode(0.5f);
    dmg.scripts = {Script({EfctInst(EFCT_MC_TARGET_LAST_DAMAGE, {0}), Wait(0.5f), EfctInst(EFCT_INST_END)})};
    b.Add(dmg);
    // The grid-cell effect: a node that lives 2.5 s over the sparks.
    EfctNode cell;
    cell.id = 63;
    cell.name = "cell";
    cell.typeData = {EfctNodeRecord(0)};
    cell.scripts = {Script({EfctInst(INST_CHILD_FRAME_SET_PARENT, {0, 1}), EfctInst(INST_SET_CHILD_INST, {0, 0}),
                            Wait(2.5f), EfctInst(EFCT_INST_END)})};
    cell.children = {3};
    b.Add(cell);
    b.Add(DemoParticleNode("sparks", RuneSparkRecord(), true));
    EfctNode glare;
    glare.id = EFCT_TYPE_FILTER_PARTS;
    glare.name = "glare";
    glare.typeData = {RuneGlareRecord()};
    glare.scripts = {Script({EfctInst(INST_START), EfctInst(EFCT_INST_END)})};
    b.Add(glare);
    return b.Build();
}

}  // namespace

bool DemoRuneArchive(std::vector<unsigned char>& out, std::string& error) {
    const uint32_t header = static_cast<uint32_t>(efct_data[DEMO_RUNE_MAGIC].edh_id);
    EfctDataHeaderDesc desc;
    desc.efctDarID = static_cast<int32_t>(RUNE_BINARY);
    desc.anims = {{RUNE_SPARK_ANIM_NAME, static_cast<int32_t>(RUNE_SPARK_ANIM), static_cast<int32_t>(RUNE_SPARK_TEX)}};
    std::vector<CdDarEntry> entries = {{header, 0, BuildEfctDataHeader(desc)}, {RUNE_BINARY, 0, RuneBinary()}};
    for (CdDarEntry& e : DemoOnePartAnimation(RUNE_SPARK_ANIM, RUNE_SPARK_TEX, RUNE_SPARK_TEX_NO, RUNE_SPARK_TEX_SIZE,
                                              RUNE_SPARK_TEX_SIZE, [](int x, int y) {
                                                  return DemoSparkTexel(x, y, RUNE_SPARK_TEX_SIZE, 0xFFD8B0u);
                                              }))
        entries.push_back(std::move(e));
    return CdDarBuild(entries, static_cast<uint32_t>(DemoRuneDataID()), out, error);
}

}  // namespace mk
