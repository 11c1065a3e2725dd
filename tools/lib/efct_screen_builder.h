// Stored records of the screen-filter, ambient and light effect types, laid
// out by the runtime's own slot descriptions (particle_builder.h), and the
// system glare data file: a data header and a binary of one glare part.
#pragma once
#include <string>
#include <vector>

#include "src/game/efct/efct_ambient_chara_epu.h"
#include "src/game/efct/efct_ambient_epu.h"
#include "src/game/efct/efct_filter_epu.h"
#include "src/game/efct/efct_flare_filter_epu.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_light_epu.h"
#include "src/game/efct/efct_opening_epu.h"
#include "src/game/efct/efct_shadow_light_epu.h"
#include "src/game/efct/efct_flare_epu.h"
#include "src/game/efct/efct_shipwave_epu.h"
#include "src/game/efct/efct_slash_epu.h"
#include "src/game/efct/efct_texfilter.h"
#include "src/game/efct/efct_texfilter_epu.h"
#include "tools/lib/particle_builder.h"

namespace mk {

// Each takes the record's fixed fields (its pointer and count fields are
// set from the keys) and its key arrays in slot order.
struct FilterPartsDesc {
    EfctFilterPartsInitData head{};
    std::vector<EfctRGBAKey> colorKey, colorAlphaKey;
    std::vector<EfctFloatKey> valueKey;
    std::vector<EfctFilterPosKey> posKey;
};
Bytes BuildFilterPartsRecord(const FilterPartsDesc& d, RecordBreak how = RecordBreak::None);

struct AmbientDesc {
    EfctAmbientInitData head{};
    std::vector<EfctAmbientColorKey> colorKey;
    std::vector<EfctFloatKey> mapLightKey, mapAmbientKey;
};
Bytes BuildAmbientRecord(const AmbientDesc& d, RecordBreak how = RecordBreak::None);

struct AmbientCharaDesc {
    EfctAmbientCharaInitData head{};
    std::vector<EfctAmbientCharaColorKey> colorKey;
};
Bytes BuildAmbientCharaRecord(const AmbientCharaDesc& d, RecordBreak how = RecordBreak::None);

struct FlareFilterDesc {
    EfctFlareFilterInitData head{};
    std::vector<EfctSphereRKeyData> radiusKey, rateKey;
    std::vector<EfctRGBAKey> colorKey;
    std::vector<EfctSphereRKeyData> alphaKey, fluctKey;
    std::vector<EfctFilterPosKey> posKey;
};
Bytes BuildFlareFilterRecord(const FlareFilterDesc& d, RecordBreak how = RecordBreak::None);

struct LightDesc {
    EfctLightInitData head{};
    std::vector<EfctLightColorKey> colorKey;
    std::vector<EfctLightDirKey> dirKey;
    std::vector<EfctLightFallOffKey> falloffKey;
    std::vector<EfctLightSpreadKey> spreadKey;
    std::vector<EfctLightFloatKey> fluctWidthKey;
    std::vector<EfctLightColorKey> circleColorKey;
};
Bytes BuildLightRecord(const LightDesc& d, RecordBreak how = RecordBreak::None);

struct ShadowLightDesc {
    EfctShadowLightInitData head{};
    std::vector<EfctRGBAKey> colorKey;
    std::vector<EfctShadowLightDirKey> dirKey;
    std::vector<EfctShadowLightDensityKey> densityKey;
    std::vector<EfctShadowLightHeightKey> heightKey;
};
Bytes BuildShadowLightRecord(const ShadowLightDesc& d, RecordBreak how = RecordBreak::None);

// The slash, lens-flare, ship-wave and texture-filter records (the slash's
// ArrayPastEnd puts its name's offset past any binary).
struct SlashDesc {
    EfctSlashInitData head{};
    std::string texName;   // empty: none
};
Bytes BuildSlashRecord(const SlashDesc& d, RecordBreak how = RecordBreak::None);

struct LensFlareDesc {
    EfctFlareInitData head{};
    std::vector<EfctRGBAKey> colorKey;
    std::vector<EfctFloatKey> scaleKey, fallOffKey, limitKey, limitStrayKey;
    std::string texDataName;
};
Bytes BuildLensFlareRecord(const LensFlareDesc& d, RecordBreak how = RecordBreak::None);

struct ShipWaveDesc {
    EfctShipWaveInitData head{};
    std::vector<EfctRGBAKey> colorKey, tmpColorKey;
    std::string texName;
};
Bytes BuildShipWaveRecord(const ShipWaveDesc& d, RecordBreak how = RecordBreak::None);

struct TexFilterDesc {
    EfctTexFilterInitData head{};
    std::vector<EfctRGBAKey> colorKey;
    std::vector<EfctTexFilterPosKey> posKey;
    std::vector<EfctTexFilterScaleKey> scaleKey;
    std::vector<EfctFloatKey> rotKey;
    std::vector<EfctAnimKey> animKey;
    std::string texDataName;
};
Bytes BuildTexFilterRecord(const TexFilterDesc& d, RecordBreak how = RecordBreak::None);

// Sample records: a slash of 0.4 s stroke and 1 s burst; a lens flare
// with its fall-off at 300 pixels; a ring-mode ship wave; a turning
// mirrored texture filter in plain colour.
SlashDesc SampleSlashDesc();
LensFlareDesc SampleLensFlareDesc();
ShipWaveDesc SampleShipWaveDesc();
TexFilterDesc SampleTexFilterDesc();

// An effect binary of one node of type id holding record.
Bytes BuildOneNodeBinary(uint16_t id, const std::string& name, const Bytes& record);

// The opening title record (112 bytes, no arrays): its fields as they are;
// Cut keeps only its first `keep` bytes (a record the binary ends inside).
Bytes BuildOpeningRecord(const EfctOpeningInitData& d, size_t keep = sizeof(EfctOpeningInitData));
// Samples: two text lines (indices 1 and 2) centred over the whole screen,
// and the title picture fading in from 0.5 to 1.5 s.
EfctOpeningInitData SampleOpeningTextData();
EfctOpeningInitData SampleOpeningPictureData();

// The system glare: a glare part (type 43, kind 10) whose key 1 holds the
// colour and spread the battle eases to while a rune is cast.
FilterPartsDesc SystemGlareDesc();
// Archive entries of the system glare data header and its binary.
constexpr int32_t EFCT_SYSTEM_GLARE_HEADER_ENTRY = 42885;
constexpr int32_t EFCT_SYSTEM_GLARE_BINARY_ENTRY = 42886;
Bytes BuildSystemGlareBinary();
Bytes BuildSystemGlareHeader();

}  // namespace mk
