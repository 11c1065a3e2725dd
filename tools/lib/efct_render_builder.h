// Stored records of the trail (render type 13), lightning (14) and blade
// spark (15) particle renderers, with their key arrays, names and nested
// records, laid out as the runtime's unserializers read them: every offset
// counted from the start of the record that holds it, little-endian. Used by
// the tests, the fuzz corpora and mkefct.
#pragma once
#include <string>
#include <vector>

#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "src/game/efct/efct_p_r_thunder_epu.h"
#include "tools/lib/bytes.h"
#include "tools/lib/particle_builder.h"

namespace mk {

// The blade spark record (48 bytes): height keys (h, fStartH) and width keys
// of both ends, colour and animation keys and the 2D animation's name.
struct Spark2Desc {
    uint32_t flg = 0;   // bit 0 depth write, 1 untextured, 2 no side fade, 3 toward the camera
    std::vector<EfctSparkHKeyData> topH, bottomH;
    std::vector<EfctSonicBoomWKeyData> topWide, bottomWide;
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctAnimKey> anims;
    std::string texName;   // empty: none
    uint8_t blendMode = 0;
    uint8_t testMode = 0;
};
// ArrayPastEnd breaks the first key array, NameUnterminated the name.
Bytes BuildSpark2InitData(const Spark2Desc& desc, RecordBreak how = RecordBreak::None);

// The second-form ribbon record (56 bytes): head and tail colour keys and
// the 2D animation's name.
struct Ostrale2Desc {
    uint32_t flg = 0;   // bit 0 minimum length, bit 2 billboard
    uint8_t pointNums = 6;
    uint8_t maxInterNums = 0;
    uint8_t interType = 0;   // 1: curve
    uint8_t objNo = 0;
    std::string texName;
    std::vector<EfctRGBAKey> topColors, bottomColors;
    uint8_t blendMode = 0;
    uint8_t testMode = 0;
    float minLength = 0.0f;
    float maxLength = 0.0f;
};
Bytes BuildOstrale2InitData(const Ostrale2Desc& desc, RecordBreak how = RecordBreak::None);

// The trail renderer record (28 bytes) with its ribbon record after it.
struct POstraleDesc {
    float h = 1.0f;            // ribbon height at base scale 1
    bool hasRibbon = true;     // false: ostraleData 0
    Ostrale2Desc ribbon;
};
// ArrayPastEnd puts the nested ribbon record past the bytes; other breaks
// go to the ribbon record.
Bytes BuildPOstraleInitData(const POstraleDesc& desc, RecordBreak how = RecordBreak::None);

// The lightning generator record (40 bytes, no offsets).
Bytes BuildThunderInitData(const EfctThunderInitData& desc);

// The lightning renderer record (48 bytes): colour keys, the 2D animation's
// name and the generator record last.
struct PThunderDesc {
    uint16_t flg = 0;          // bit 0: untextured
    uint8_t thunderType = 1;   // 0 flat, 1 even steps, 2 shrinking steps
    std::vector<EfctRGBAKey> colors;
    float length = 1.0f;       // bolt length / 50
    bool hasThunder = true;    // false: thunderData 0
    EfctThunderInitData thunder{};
    std::string texName;
    uint8_t blendMode = 0;
    uint8_t testMode = 0;
    uint8_t normType = 0;      // 0, 1 along the velocity; 2 toward the target
};
// ArrayPastEnd puts the nested generator record past the bytes;
// NameUnterminated cuts the name's terminator.
Bytes BuildPThunderInitData(const PThunderDesc& desc, RecordBreak how = RecordBreak::None);

// Frees a heap copy made by a renderer's unserialize with allocFlg: keys,
// names and nested records, then the record.
void FreeSpark2InitDataCopy(void* copy);
void FreePOstraleInitDataCopy(void* copy);
void FreePThunderInitDataCopy(void* copy);
// By render type: FreeRenderRecordCopy (particle_builder.h).

// Samples, also the corpora's seeds: a white-to-red blade of 4 fading to 20
// units, faced to the camera; a six-point trail, additive, white head and
// blue tail; a bolt of 8 to 12 nodes with a branch chance of 30 % over
// 2 levels, 4 units wide, 100 units long.
Spark2Desc Spark2SampleDesc();
POstraleDesc POstraleSampleDesc();
EfctThunderInitData ThunderSampleData();
PThunderDesc PThunderSampleDesc();

// The particle-parts node records (BuildParticleWorkRecord) of a square
// emitter's particles drawn by each sample renderer.
Bytes TrailParticlesRecord();
Bytes LightningParticlesRecord();
Bytes BladeParticlesRecord();

}  // namespace mk
