// Stored init-data records made usable: every record's slots where the
// stored layouts put them, each record fixed in place and copied (twice,
// independently, the stored offsets kept), counts of 0 and names of offset
// 0, refusals of arrays and names outside the binary, the birth-rate keys
// sized by emission type, the whole-record copies of run-time records, and
// the pool of init-data list records.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_add_efct_epu.h"
#include "src/game/efct/efct_add_shadow_epu.h"
#include "src/game/efct/efct_alpha_chara.h"
#include "src/game/efct/efct_alpha_chara_epu.h"
#include "src/game/efct/efct_ambient.h"
#include "src/game/efct/efct_ambient_chara_epu.h"
#include "src/game/efct/efct_ambient_epu.h"
#include "src/game/efct/efct_aura.h"
#include "src/game/efct/efct_aura_epu.h"
#include "src/game/efct/efct_bashi_mark.h"
#include "src/game/efct/efct_bashi_mark_epu.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_basic_node.h"
#include "src/game/efct/efct_basic_node_epu.h"
#include "src/game/efct/efct_bita_epu.h"
#include "src/game/efct/efct_blur.h"
#include "src/game/efct/efct_blur_epu.h"
#include "src/game/efct/efct_filter.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_flare.h"
#include "src/game/efct/efct_flare_epu.h"
#include "src/game/efct/efct_flare_filter.h"
#include "src/game/efct/efct_flare_filter_epu.h"
#include "src/game/efct/efct_flash.h"
#include "src/game/efct/efct_flash_epu.h"
#include "src/game/efct/efct_footprint.h"
#include "src/game/efct/efct_footprint_epu.h"
#include "src/game/efct/efct_init_data_list.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_light.h"
#include "src/game/efct/efct_light_epu.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_lsba_epu.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "src/game/efct/efct_magic_control_slg_epu.h"
#include "src/game/efct/efct_model.h"
#include "src/game/efct/efct_model_epu.h"
#include "src/game/efct/efct_opening.h"
#include "src/game/efct/efct_opening_epu.h"
#include "src/game/efct/efct_ostrale2.h"
#include "src/game/efct/efct_ostrale2_epu.h"
#include "src/game/efct/efct_ostrale_parts.h"
#include "src/game/efct/efct_ostrale_parts_epu.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "src/game/efct/efct_p_r_dist_epu.h"
#include "src/game/efct/efct_p_r_fog_epu.h"
#include "src/game/efct/efct_p_r_ground_sonic.h"
#include "src/game/efct/efct_p_r_ground_sonic_epu.h"
#include "src/game/efct/efct_p_r_line.h"
#include "src/game/efct/efct_p_r_line_epu.h"
#include "src/game/efct/efct_p_r_model_epu.h"
#include "src/game/efct/efct_p_r_ostrale.h"
#include "src/game/efct/efct_p_r_ostrale_epu.h"
#include "src/game/efct/efct_p_r_overlap_anim_epu.h"
#include "src/game/efct/efct_p_r_plate.h"
#include "src/game/efct/efct_p_r_plate_epu.h"
#include "src/game/efct/efct_p_r_point.h"
#include "src/game/efct/efct_p_r_point_epu.h"
#include "src/game/efct/efct_p_r_sonic_b.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_p_r_spark.h"
#include "src/game/efct/efct_p_r_spark2.h"
#include "src/game/efct/efct_p_r_spark2_epu.h"
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "src/game/efct/efct_p_r_spherical_sonic.h"
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"
#include "src/game/efct/efct_p_r_thunder_epu.h"
#include "src/game/efct/efct_p_render.h"
#include "src/game/efct/efct_p_render_epu.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_particle_epu.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/efct/efct_program_parts_epu.h"
#include "src/game/efct/efct_sail.h"
#include "src/game/efct/efct_sail_epu.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_shadow_light.h"
#include "src/game/efct/efct_shadow_light_epu.h"
#include "src/game/efct/efct_ship_wave.h"
#include "src/game/efct/efct_shipwave_epu.h"
#include "src/game/efct/efct_slash.h"
#include "src/game/efct/efct_slash_epu.h"
#include "src/game/efct/efct_sphere.h"
#include "src/game/efct/efct_sphere_epu.h"
#include "src/game/efct/efct_sword_particle.h"
#include "src/game/efct/efct_sword_particle_epu.h"
#include "src/game/efct/efct_texfilter.h"
#include "src/game/efct/efct_texfilter_epu.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

using MainFunc = void* (*)(void* thisData, int allocFlg);

struct Record {
    const EfctUnserializeRecord* layout;
    MainFunc main;
};

// Pastes both names from R, and wraps the typed function in a lambda without captures, which
// converts to the plain MainFunc pointer and lets its typed result pass as void*.
#define RECORD(R) Record{&R##UnserializeRecord, [](void* p, int a) -> void* { return R##UnserializeMain(p, a); }}

// The order matters: expected below is matched to this table by index, so a new record goes into
// both at the same place.
const Record records[] = {
    RECORD(EMCChildCopyInit), RECORD(EfctMagicControlInitData), RECORD(EfctLightInitData),
    RECORD(EfctSphereInitData), RECORD(EfctShadowLightInitData), RECORD(EfctParticleData),
    RECORD(EfctFlashInitData), RECORD(EfctParticleRenderInitData), RECORD(EfctSphericalSonicInitData),
    RECORD(EfctSparkInitData), RECORD(EfctSonicBoomScaleDistParam), RECORD(EfctSonicBoomTwistDistParam),
    RECORD(EfctSonicBoomInitData), RECORD(EfctSonicBoomInitData2), RECORD(EfctPPointRenderInitData),
    RECORD(EfctPOverlap2DTexData), RECORD(EfctPOverlap2DAnimRenderInitData), RECORD(EfctGroundSonicInitData),
    RECORD(EfctPDistRenderInitData), RECORD(EfctP2DAnimRenderInitData), RECORD(EfctBashiMarkInitData),
    RECORD(EfctAddEfctInitData), RECORD(EfctSwordParticleControlInitData), RECORD(EfctParticlePlateInitData),
    RECORD(EfctFlareInitData), RECORD(EfctNodeInitData), RECORD(EfctSailInitData), RECORD(EfctModelMotionData),
    RECORD(EfctModelInitData), RECORD(EfctAmbientInitData), RECORD(EfctAmbientCharaInitData),
    RECORD(EfctBlurInitData), RECORD(EfctAuraInitData), RECORD(EfctTexFilterInitData), RECORD(EfctPOstraleInitData),
    RECORD(EfctOstrale2InitData), RECORD(EfctFilterPartsInitData), RECORD(EfctAlphaCharaInitData),
    RECORD(EfctUniteAttackInitData), RECORD(EfctAddShadowInitData), RECORD(EfctThunderInitData),
    RECORD(EfctPThunderInitData), RECORD(EfctOstralePartsInitData), RECORD(EfctPModelRenderInitData),
    RECORD(EfctPFogRenderInitData), RECORD(EfctSpark2InitData), RECORD(EfctProgramPartsInitData),
    RECORD(EfctShipWaveInitData), RECORD(EfctFootPrintInitData), RECORD(EfctSlashInitData),
    RECORD(EfctLSBAInitData), RECORD(EfctBITAInitData), RECORD(EfctOpeningInitData), RECORD(EfctPLineInitData),
    RECORD(EfctFlareFilterInitData), RECORD(EMCSlgInitData),
};

// Where the stored layouts put each record's slots, in slot order: field
// offset, count offset (-1 for a name), count bytes and key bytes.
struct Slot {
    // A keyBytes of 0 on an array means that its key size is not fixed; the second slot of
    // EfctParticleData is the one case, sized by the record's pType.
    int field, count, countBytes, keyBytes;
};
struct Expected {
    const char* name;
    u32 size;
    std::vector<Slot> slots;
};
// A name ends at its zero byte and so has no count; countBytes 0 is what marks it, and the -1
// makes the layout check pass over the count offset.
constexpr Slot NAME(int field) { return {field, -1, 0, 0}; }
// For the usual one-byte count. Wider ones are written out: {8, 4, 4, 12} is an array whose offset
// is at 8 and whose four-byte count is at 4, with keys of 12 bytes.
constexpr Slot K8(int field, int count, int keyBytes) { return {field, count, 1, keyBytes}; }

// Slots are compared by index, so their order counts too, and it does not always follow the field
// offsets: EfctBlurInitData has 88 second, and EfctGroundSonicInitData has 96 and 100 before 24.
const Expected expected[] = {
    {"EMCChildCopyInit", 16, {}}, {"EfctMagicControlInitData", 16, {}},
    {"EfctLightInitData", 48, {K8(4, 20, 24), K8(8, 21, 24), K8(12, 22, 16), K8(16, 23, 16), K8(28, 26, 12),
                               K8(40, 44, 24)}},
    {"EfctSphereInitData", 56, {K8(24, 5, 12), K8(28, 6, 12), K8(32, 7, 12), K8(36, 40, 12), K8(44, 48, 20),
                                NAME(52)}},
    {"EfctShadowLightInitData", 40, {K8(4, 20, 12), K8(8, 21, 24), K8(12, 22, 12), K8(16, 23, 12)}},
    {"EfctParticleData", 48, {K8(24, 20, 20), K8(28, 21, 0), K8(32, 22, 16), K8(36, 23, 24)}},
    {"EfctFlashInitData", 28, {{8, 4, 4, 12}, K8(20, 24, 12)}},
    {"EfctParticleRenderInitData", 8, {}},
    {"EfctSphericalSonicInitData", 72, {{4, 16, 2, 12}, K8(8, 18, 12), K8(12, 19, 12), K8(24, 28, 12),
                                        K8(32, 36, 20), NAME(40), K8(48, 52, 12), K8(56, 60, 20)}},
    {"EfctSparkInitData", 48, {K8(8, 4, 16), K8(12, 5, 16), K8(16, 6, 12), K8(20, 7, 12), K8(24, 28, 12),
                               K8(32, 36, 20), NAME(40)}},
    {"EfctSonicBoomScaleDistParam", 20, {}}, {"EfctSonicBoomTwistDistParam", 32, {}},
    {"EfctSonicBoomInitData", 88, {K8(4, 20, 12), K8(8, 21, 12), K8(12, 22, 12), K8(16, 23, 12), K8(28, 32, 12),
                                   K8(36, 40, 20), NAME(44)}},
    {"EfctSonicBoomInitData2", 100, {K8(4, 20, 12), K8(8, 21, 12), K8(12, 22, 12), K8(16, 23, 12), K8(28, 32, 12),
                                     K8(36, 40, 20), NAME(44), K8(76, 80, 12)}},
    {"EfctPPointRenderInitData", 32, {{4, 2, 2, 12}, NAME(12)}},
    {"EfctPOverlap2DTexData", 8, {NAME(0)}},
    {"EfctPOverlap2DAnimRenderInitData", 36, {K8(4, 8, 12), K8(12, 16, 20), K8(20, 24, 12)}},
    {"EfctGroundSonicInitData", 104, {K8(4, 32, 12), K8(8, 33, 12), K8(12, 34, 12), K8(16, 35, 12), K8(20, 36, 12),
                                      K8(96, 94, 12), K8(100, 95, 12), K8(24, 37, 12), K8(28, 38, 12),
                                      K8(48, 52, 12), K8(56, 60, 12), K8(64, 68, 20), NAME(72)}},
    {"EfctPDistRenderInitData", 32, {K8(4, 8, 12), K8(12, 16, 12), K8(20, 24, 16)}},
    {"EfctP2DAnimRenderInitData", 36, {K8(4, 8, 12), K8(12, 16, 20), K8(20, 24, 12), NAME(32)}},
    {"EfctBashiMarkInitData", 64, {}}, {"EfctAddEfctInitData", 48, {}}, {"EfctSwordParticleControlInitData", 64, {}},
    {"EfctParticlePlateInitData", 96, {K8(4, 28, 12), K8(8, 29, 12), K8(12, 30, 12), K8(20, 31, 12),
                                       K8(40, 44, 12), K8(48, 52, 20), NAME(56)}},
    {"EfctFlareInitData", 44, {K8(4, 24, 12), K8(8, 25, 12), K8(12, 26, 12), K8(16, 27, 12), K8(20, 28, 12),
                               NAME(32)}},
    {"EfctNodeInitData", 16, {}},
    {"EfctSailInitData", 96, {K8(48, 60, 12), K8(52, 61, 12), K8(56, 62, 20), NAME(36), NAME(40), K8(64, 68, 12),
                              K8(72, 69, 12)}},
    {"EfctModelMotionData", 16, {NAME(0)}}, {"EfctModelInitData", 28, {NAME(4)}},
    {"EfctAmbientInitData", 44, {K8(4, 8, 24), K8(12, 9, 12), K8(16, 20, 12)}},
    {"EfctAmbientCharaInitData", 40, {K8(4, 8, 24)}},
    {"EfctBlurInitData", 136, {K8(8, 40, 12), K8(88, 82, 20), K8(12, 41, 16), K8(16, 42, 20), K8(20, 43, 16),
                               K8(84, 67, 16), K8(24, 44, 12), K8(28, 45, 20), K8(32, 46, 12), K8(36, 47, 12),
                               NAME(52), K8(48, 64, 16), K8(56, 65, 20), K8(60, 66, 12)}},
    {"EfctAuraInitData", 32, {}},
    {"EfctTexFilterInitData", 80, {K8(4, 20, 12), K8(8, 21, 20), K8(12, 22, 16), K8(28, 32, 12), K8(16, 23, 20),
                                   NAME(24)}},
    {"EfctPOstraleInitData", 28, {}},
    {"EfctOstrale2InitData", 56, {NAME(8), K8(12, 16, 12), K8(20, 24, 12)}},
    {"EfctFilterPartsInitData", 64, {K8(4, 16, 12), K8(8, 17, 12), K8(12, 18, 12), K8(24, 28, 16)}},
    {"EfctAlphaCharaInitData", 32, {K8(8, 12, 12)}},
    {"EfctUniteAttackInitData", 32, {}},
    {"EfctAddShadowInitData", 56, {K8(8, 24, 12), K8(12, 25, 20), K8(20, 27, 12), K8(16, 26, 12), K8(28, 32, 12)}},
    {"EfctThunderInitData", 40, {}},
    {"EfctPThunderInitData", 48, {K8(4, 8, 12), NAME(20)}},
    {"EfctOstralePartsInitData", 36, {K8(8, 7, 12)}},
    {"EfctPModelRenderInitData", 60, {K8(8, 12, 12), K8(16, 20, 20), K8(24, 28, 12)}},
    {"EfctPFogRenderInitData", 64, {K8(4, 8, 12), K8(12, 16, 20), K8(20, 24, 12), NAME(32)}},
    {"EfctSpark2InitData", 48, {K8(8, 4, 16), K8(12, 5, 16), K8(16, 6, 12), K8(20, 7, 12), K8(24, 28, 12),
                                K8(32, 36, 20), NAME(40)}},
    {"EfctProgramPartsInitData", 128, {K8(16, 28, 12), K8(32, 48, 12), K8(36, 49, 12), K8(40, 50, 12),
                                       K8(44, 51, 12)}},
    {"EfctShipWaveInitData", 80, {K8(32, 40, 12), K8(36, 41, 12), NAME(24)}},
    {"EfctFootPrintInitData", 32, {NAME(20)}}, {"EfctSlashInitData", 84, {NAME(24)}},
    {"EfctLSBAInitData", 48, {}}, {"EfctBITAInitData", 48, {}}, {"EfctOpeningInitData", 112, {}},
    {"EfctPLineInitData", 104, {K8(8, 21, 12), K8(12, 22, 12), K8(16, 23, 12), K8(24, 32, 12), K8(28, 33, 12),
                                K8(36, 40, 20), NAME(44)}},
    {"EfctFlareFilterInitData", 68, {K8(16, 7, 12), K8(20, 8, 12), K8(24, 9, 12), K8(28, 10, 12), K8(32, 11, 12),
                                     K8(36, 12, 16)}},
    {"EMCSlgInitData", 32, {}},
};

// Reads a slot as a 32-bit word, whether it holds a stored offset or a converted address. The
// memcpy lets it read from a plain byte buffer without regard to alignment.
u32 WordAt(const void* p, u32 at) {
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(p) + at, sizeof v);
    return v;
}

// Every slot filled: two keys of patterned bytes, or a name.
std::vector<mk::StoredSlot> Filled(const EfctUnserializeRecord& r) {
    std::vector<mk::StoredSlot> slots;
    for (int i = 0; i < r.slotNums; i++) {
        const EfctUnserializeSlot& s = r.slots[i];
        if (s.countBytes == 0) {
            slots.push_back(mk::Name("name" + std::to_string(i)));
            continue;
        }
        // The birth-rate keys of a record of pType 0 are 16 bytes.
        const int bytes = s.keyBytes ? s.keyBytes : 16;
        mk::Bytes keys(2 * bytes);
        // Each slot starts 16 higher than the one before: slot 0 begins with 0, 1, 2 and slot 3
        // with 48, 49, 50. The 14 slots of the longest record therefore all begin with a different
        // byte, and an array copied from the wrong slot shows.
        for (size_t b = 0; b < keys.size(); b++) keys[b] = static_cast<u8>(i * 16 + b);
        slots.push_back({keys, 2, {}, false});
    }
    return slots;
}

// A stored record in the engine heap, unserialized against its own bytes.
class Unserialize : public ::testing::Test {
protected:
    // TearDown compares with this count, so a test that loses a block, or code under test that
    // allocates and then gives up, fails there.
    void SetUp() override { blocks_ = zuMemBlockCount(); }
    void TearDown() override {
        // The span outlives the fixture, so it is cleared before the blocks it may point into are
        // freed.
        EfctBasicUnserializeSetSpan(nullptr, 0);
        for (void* p : owned_) zuFree(p);
        EXPECT_EQ(zuMemBlockCount(), blocks_);
    }
    // Puts the bytes in the engine heap and names them as the span that offsets are checked
    // against. Each call moves the span to the new block, so a record must be unserialized before
    // the next binary is made. The block itself stays until TearDown.
    u8* Binary(const mk::Bytes& bytes) {
        u8* p = static_cast<u8*>(zuMalloc(static_cast<int>(bytes.size())));
        std::memcpy(p, bytes.data(), bytes.size());
        owned_.push_back(p);
        EfctBasicUnserializeSetSpan(p, static_cast<u32>(bytes.size()));
        return p;
    }
    std::vector<void*> owned_;
    int blocks_ = 0;
};

TEST(UnserializeLayout, EverySlotLiesWhereTheStoredLayoutPutsIt) {
    ASSERT_EQ(std::size(records), std::size(expected));
    for (size_t i = 0; i < std::size(records); i++) {
        const EfctUnserializeRecord& r = *records[i].layout;
        const Expected& e = expected[i];
        EXPECT_STREQ(r.name, e.name);
        EXPECT_EQ(r.size, e.size) << e.name;
        ASSERT_EQ(r.slotNums, static_cast<int>(e.slots.size())) << e.name;
        for (int s = 0; s < r.slotNums; s++) {
            const EfctUnserializeSlot& got = r.slots[s];
            const Slot& want = e.slots[s];
            EXPECT_EQ(got.field, want.field) << e.name << " slot " << s;
            EXPECT_EQ(got.countBytes, want.countBytes) << e.name << " slot " << s;
            if (want.count >= 0) {
                EXPECT_EQ(got.count, want.count) << e.name << " slot " << s;
            }
            EXPECT_EQ(got.keyBytes, want.keyBytes) << e.name << " slot " << s;
            EXPECT_NE(r.funcTable[s], nullptr) << e.name << " slot " << s;
        }
    }
}

TEST_F(Unserialize, EveryRecordInPlaceAndCopiedTwice) {
    for (const Record& rec : records) {
        const EfctUnserializeRecord& r = *rec.layout;
        // The fixed part is all zeros, which gives EfctParticleData the pType 0 that Filled counts
        // on for its 16-byte keys. The code under test works on a heap copy, so stored remains the
        // reference for every later comparison.
        const mk::Bytes stored = mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), Filled(r));
        u8* bin = Binary(stored);
        // Two copies: each array and name a block of its own, the stored
        // record as it was.
        void* a = rec.main(bin, 1);
        // A second copy from the same bytes works only if the first left the offsets alone; had it
        // written addresses into the binary, this call would take them for offsets.
        void* b = rec.main(bin, 1);
        ASSERT_NE(a, nullptr) << r.name;
        ASSERT_NE(b, nullptr) << r.name;
        EXPECT_EQ(std::memcmp(bin, stored.data(), stored.size()), 0) << r.name << ": stored offsets kept";
        for (int s = 0; s < r.slotNums; s++) {
            const u32 offset = WordAt(stored.data(), r.slots[s].field);
            const u32 pa = WordAt(a, r.slots[s].field);
            const u32 pb = WordAt(b, r.slots[s].field);
            EXPECT_NE(pa, pb) << r.name << " slot " << s;
            const EfctUnserializeSlot& slot = r.slots[s];
            // Two keys, as Filled stored them, or the name with its zero byte: for 12-byte keys 24
            // bytes are compared, and for "name0" 6.
            const size_t n = slot.countBytes ? 2u * (slot.keyBytes ? slot.keyBytes : 16)
                                             : std::strlen(reinterpret_cast<const char*>(bin + offset)) + 1;
            EXPECT_EQ(std::memcmp(EePtr(pa), bin + offset, n), 0) << r.name << " slot " << s;
        }
        // The helper knows the slots and frees the arrays and names along with the record; zuFree
        // on the record alone would leave their blocks and fail the count in TearDown.
        mk::FreeStoredRecordCopy(r, a);
        mk::FreeStoredRecordCopy(r, b);
        // In place: the same record, its offsets now addresses into the binary.
        void* in = rec.main(bin, 0);
        // This step has to come last, because it overwrites the offsets in the binary and the
        // bytes can't be unserialized again after it.
        ASSERT_EQ(in, bin) << r.name;
        // Offsets count from the start of the binary: a stored 64 must now read as the address of
        // bin plus 64.
        for (int s = 0; s < r.slotNums; s++)
            EXPECT_EQ(WordAt(bin, r.slots[s].field), EeAddr(bin) + WordAt(stored.data(), r.slots[s].field))
                << r.name << " slot " << s;
    }
    EXPECT_EQ(EfctSphereInitDataUnserializeMain(nullptr, 0), nullptr);
}

TEST_F(Unserialize, EmptyArraysAndNamesGiveNull) {
    const EfctUnserializeRecord& r = EfctSphereInitDataUnserializeRecord;
    const std::vector<EfctRGBAKey> colors = {{1, 0.0f, 1, 2, 3, 4}, {0, 1.0f, 5, 6, 7, 8}};
    // One entry for each of the sphere's six slots, five arrays and a name. Left empty, an entry
    // stores nothing, and index 3 is the slot of colorKey.
    std::vector<mk::StoredSlot> slots(6);
    slots[3] = mk::Keys(colors);
    // The first array stored with count 0, and no name.
    mk::Bytes stored = mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), slots, mk::RecordBreak::CountZero);
    // The offset is not 0, so the null colorKey expected below can come only from the count. For
    // radiusKey and texDataName nothing was stored at all.
    EXPECT_NE(WordAt(stored.data(), offsetof(EfctSphereInitData, colorKey)), 0u) << "an offset kept";
    // Each mode gets a binary of its own, because the in-place run changes the bytes it works on.
    for (int allocFlg : {0, 1}) {
        u8* bin = Binary(stored);
        auto* d = EfctSphereInitDataUnserializeMain(bin, allocFlg);
        ASSERT_NE(d, nullptr);
        EXPECT_FALSE(d->colorKey) << allocFlg;
        EXPECT_FALSE(d->texDataName) << allocFlg;
        EXPECT_FALSE(d->radiusKey) << allocFlg;
        if (allocFlg) mk::FreeStoredRecordCopy(r, d);
    }
    // With its count the array is found, in place and copied.
    stored = mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), slots);
    auto* d = EfctSphereInitDataUnserializeMain(Binary(stored), 1);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->colorKeyNums, 2);
    // Key 1 was stored with the colour 5, 6, 7, 8, so a g of 6 shows that the second key was
    // copied too and lies where the type's size puts it.
    EXPECT_EQ(d->colorKey.get()[1].g, 6);
    mk::FreeStoredRecordCopy(r, d);
}

TEST_F(Unserialize, PartsOutsideTheBinaryRefuseTheRecord) {
    // how names the damage done to the stored record. The sphere has arrays and a name, the flash
    // a four-byte count on its first array, and the model a name and no array, so the checks are
    // met on different kinds of slot.
    struct Case {
        Record rec;
        mk::RecordBreak how;
    } cases[] = {
        {RECORD(EfctSphereInitData), mk::RecordBreak::ArrayPastEnd},
        {RECORD(EfctSphereInitData), mk::RecordBreak::NameUnterminated},
        {RECORD(EfctFlashInitData), mk::RecordBreak::ArrayPastEnd},
        {RECORD(EfctModelInitData), mk::RecordBreak::NameUnterminated},
    };
    for (const Case& c : cases) {
        const EfctUnserializeRecord& r = *c.rec.layout;
        // Filled gives every slot a part, so the broken one is refused although the others are
        // whole. The sphere's name is its last slot: five good arrays come before the one that
        // fails.
        const mk::Bytes stored = mk::BuildStoredRecord(r, mk::Bytes(r.size, 0), Filled(r), c.how);
        u8* bin = Binary(stored);
        // Taken after Binary, so that the binary's own block is part of the baseline.
        const int blocks = zuMemBlockCount();
        const u32 refusals = EfctBasicUnserializeRefusals();
        // The copying run and the in-place run share one binary, which works because a refusal
        // must leave it as it was.
        for (int allocFlg : {1, 0}) EXPECT_EQ(c.rec.main(bin, allocFlg), nullptr) << r.name << " " << allocFlg;
        EXPECT_GT(EfctBasicUnserializeRefusals(), refusals);
        EXPECT_EQ(zuMemBlockCount(), blocks) << r.name << ": nothing allocated";
        // Converting each slot as soon as it is checked would break this: a fault in the last slot
        // would leave earlier offsets already turned into addresses and the record half fixed.
        EXPECT_EQ(std::memcmp(bin, stored.data(), stored.size()), 0) << r.name << ": nothing written";
    }
    // A record that does not fit, and one off its words.
    const EfctUnserializeRecord& f = EfctFlashInitDataUnserializeRecord;
    mk::Bytes flash = mk::BuildStoredRecord(f, mk::Bytes(f.size, 0), Filled(f));
    // 20 bytes are fewer than the 28 of the record's fixed part, so it is refused whatever its
    // slots hold.
    u8* bin = Binary(mk::Bytes(flash.begin(), flash.begin() + 20));
    EXPECT_EQ(EfctFlashInitDataUnserializeMain(bin, 0), nullptr);
    // Four bytes of padding and a start at +2 put the record two bytes off a word. From there the
    // binary still holds two bytes more than the record needs, so the refusal is due to the
    // alignment and not to the length.
    mk::Bytes shifted(4, 0);
    shifted.insert(shifted.end(), flash.begin(), flash.end());
    EXPECT_EQ(EfctFlashInitDataUnserializeMain(Binary(shifted) + 2, 0), nullptr);
    // A negative count (the one signed count field) holds no keys.
    mk::SetU32(flash, offsetof(EfctFlashInitData, sizeKeyNums), 0xFFFFFFFEu);
    auto* d = EfctFlashInitDataUnserializeMain(Binary(flash), 0);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->sizeKey);
    EXPECT_TRUE(d->colorKey);
}

TEST_F(Unserialize, BirthRateKeysAreSizedByTheEmissionType) {
    const EfctUnserializeRecord& r = EfctParticleDataUnserializeRecord;
    // pType selects the key size, so the same stored bytes give 16-byte keys, 24-byte keys or
    // none. Type 7 is a value without a key size: its array becomes null, but the record is not
    // refused.
    struct Case {
        u8 pType;
        int keyBytes;   // 0: none
    } cases[] = {{PARTICLE_TYPE_NORMAL, 16}, {PARTICLE_TYPE_LOCAL, 16}, {PARTICLE_TYPE_NORMAL_INTERVAL_EMIT, 24},
                 {PARTICLE_TYPE_LOCAL_INTERVAL_EMIT, 24}, {7, 0}};
    for (const Case& c : cases) {
        std::vector<mk::StoredSlot> slots(4);
        // 48 bytes hold two keys of the larger size, 24; for a 16-byte type the two keys end at
        // 32, still inside what is stored. Index 1 is the birth-rate slot.
        slots[1] = {mk::Bytes(48, 0x5A), 2, {}, false};
        mk::Bytes fixed(r.size, 0);
        fixed[0] = c.pType;
        const mk::Bytes stored = mk::BuildStoredRecord(r, fixed, slots);
        u8* bin = Binary(stored);
        // Measured after the binary is in the heap, so the difference is the copy alone.
        const int before = zuMemSize();
        auto* d = EfctParticleDataUnserializeMain(bin, 1);
        ASSERT_NE(d, nullptr) << int{c.pType};
        // The record takes 48 bytes and the keys follow: 48 + 32 = 80 for the normal type, 48 + 48
        // = 96 for the interval types, and just 48 for type 7.
        EXPECT_EQ(zuMemSize() - before, 48 + 2 * c.keyBytes) << int{c.pType};
        if (c.keyBytes) {
            EXPECT_TRUE(d->bPerKey) << int{c.pType};
        } else {
            EXPECT_FALSE(d->bPerKey) << "no keys for an unknown emission type";
        }
        mk::FreeStoredRecordCopy(r, d);
    }
}

// Whole-record copies: a run-time record (or a record without variable
// parts) survives its copy byte for byte, in a block of its own.
TEST_F(Unserialize, WholeRecordCopiesKeepEveryByte) {
    struct Copy {
        const char* name;
        size_t size;
        MainFunc main;
    };
// Works like RECORD, with sizeof in place of a layout. zuMat and zuFVec are written out by hand at
// the end, because their functions begin with a capital Z and the pasted name would not match.
#define COPY(R) Copy{#R, sizeof(R), [](void* p, int a) -> void* { return R##UnserializeMain(p, a); }}
    const Copy copies[] = {
        COPY(EfctMagicControl),
        COPY(EfctLightWork),
        COPY(EfctSphereWork),
        COPY(EfctShadowLightWork),
        COPY(EfctParticleWork),
        COPY(EfctParticleWorkInitData),
        COPY(EfctFlashWork),
        COPY(EfctParticleRenderWork),
        COPY(EfctSphericalSonicWork),
        COPY(EfctSparkWork),
        COPY(EfctSonicBoomWork),
        COPY(EfctPPointRenderWork),
        COPY(EfctGroundSonicWork),
        COPY(EfctKeyHeader),
        COPY(EfctBezierKeyHeader),
        COPY(EfctTag),
        COPY(EfctColorVector),
        COPY(EfctHeaderCore),
        COPY(EfctHeader),
        COPY(EfctBashiMarkWork),
        COPY(EfctAddEfctWork),
        COPY(EfctSwordParticleControl),
        COPY(EfctParticlePlateWork),
        COPY(EfctFlareWork),
        COPY(EfctNodeWork),
        COPY(EfctSailWork),
        COPY(EfctModelWork),
        COPY(EfctAmbientWork),
        COPY(EfctAmbientCharaWork),
        COPY(EfctBlurWork),
        COPY(EfctAuraWork),
        COPY(EfctTexFilterWork),
        COPY(EfctPOstraleWork),
        COPY(EfctOstrale2Work),
        COPY(EfctFilterPartsWork),
        COPY(EfctAlphaCharaWork),
        COPY(EfctUniteAttackWork),
        COPY(EfctAddShadowWork),
        COPY(EfctOstralePartsWork),
        COPY(EfctSpark2Work),
        COPY(EfctProgramPartsWork),
        COPY(EfctShipWaveWork),
        COPY(EfctFootPrintWork),
        COPY(EfctSlashWork),
        COPY(EfctLSBA),
        COPY(EfctBITA),
        COPY(EfctOpeningWork),
        COPY(EfctPLineWork),
        COPY(EfctFlareFilterWork),
        COPY(EfctMagicControlSlg),
        Copy{"zuMat", sizeof(zuMat), [](void* p, int a) -> void* { return ZuMatUnserializeMain(p, a); }},
        Copy{"zuFVec", sizeof(zuFVec), [](void* p, int a) -> void* { return ZuFVecUnserializeMain(p, a); }},
    };
#undef COPY
    for (const Copy& c : copies) {
        mk::Bytes bytes(c.size);
        // The values run 3, 10, 17 and so on, and as 7 is odd they repeat only after 256 bytes, so
        // a shifted or shortened copy shows. Where a type has pointer fields they get these bytes
        // as well, and the copy must carry them over without following them.
        for (size_t i = 0; i < bytes.size(); i++) bytes[i] = static_cast<u8>(i * 7 + 3);
        u8* record = Binary(bytes);
        void* copy = c.main(record, 1);
        ASSERT_NE(copy, nullptr) << c.name;
        EXPECT_NE(copy, record) << c.name;
        EXPECT_EQ(std::memcmp(copy, bytes.data(), c.size), 0) << c.name;
        // One zuFree returns the whole copy, since a whole-record copy brings no blocks of its own
        // for arrays or names.
        zuFree(copy);
        EXPECT_EQ(c.main(record, 0), record) << c.name << ": in place, the record itself";
        EXPECT_EQ(c.main(nullptr, 1), nullptr) << c.name;
    }
}

TEST(InitDataListPool, RecordsAreTakenAndGivenBack) {
    // There is no fixture here, so the test keeps its own block count and has to clear the pool
    // itself at the end.
    const int blocks = zuMemBlockCount();
    // Holds only while no pool exists, so it has to come before the init; the pool is global and
    // would carry over from an earlier test that left one.
    EXPECT_EQ(EfctInitDataListCreate(1, "none"), nullptr) << "no pool yet";
    EfctInitDataListWorkInit();
    EfctInitDataList* first = EfctInitDataListCreate(2050, "spark");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->trueID, 2050);
    EXPECT_EQ(first->use, 1);
    EXPECT_STREQ(first->name, "spark");
    const std::string longName(100, 'x');
    EfctInitDataList* second = EfctInitDataListCreate(3, longName.c_str());
    // Records come from one array and the lowest free one is taken, so the second create lands
    // right behind the first.
    EXPECT_EQ(second, first + 1);
    EXPECT_EQ(std::strlen(second->name), 63u) << "names are cut to 63 characters";
    EfctInitDataListDestroyDelete(first);
    EXPECT_EQ(first->use, 0);
    // second is still in use, so the search begins at the front again instead of going on from the
    // last record handed out.
    EXPECT_EQ(EfctInitDataListCreate(4, "again"), first) << "the first free record";
    EfctInitDataListDestroyDelete(nullptr);
    EfctInitDataListWorkSetFreeAll();
    // second is still read here, which is possible because freeing all records clears their use
    // flags and keeps the pool's memory.
    EXPECT_EQ(second->use, 0);
    EXPECT_EQ(EfctInitDataListCreate(5, "after"), first) << "record 0 after freeing all";
    // Every record taken: the next create finds none.
    for (int i = 1; i < EFCT_INIT_DATA_LIST_POOL_NUMS; i++) ASSERT_NE(EfctInitDataListCreate(6, "n"), nullptr) << i;
    // "after" held record 0 and the loop took the others from 1 up, so the pool is used up and
    // create returns null.
    EXPECT_EQ(EfctInitDataListCreate(7, "full"), nullptr);
    // Pointers from the first pool must not be used after this, since its block is given back.
    EfctInitDataListWorkInit();
    EXPECT_EQ(zuMemBlockCount(), blocks + 1) << "a second init replaces the pool";
    EfctInitDataListWorkClear();
    // Freeing all records must also cope with a pool that is already gone.
    EfctInitDataListWorkSetFreeAll();
    EXPECT_EQ(zuMemBlockCount(), blocks);
}

}  // namespace
