// Builds the stored records of effect data that the effect runtime makes
// usable in place or as heap copies: a record's fixed bytes followed by the
// key arrays and names of its slots (each on a 4-byte boundary), with the
// count fields set and every offset counted from the record's start. The
// record layouts are the runtime's own (EfctUnserializeRecord), so a record
// built here is laid out exactly as the loader reads it. Broken variants for
// the loader's refusals are made from good ones.
#pragma once
#include <string>
#include <vector>

#include "src/game/efct/efct_bone_info.h"
#include "src/game/efct/efct_basic_epu.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_p_r_dist.h"
#include "src/game/efct/efct_p_r_overlap_anim_epu.h"
#include "src/game/efct/efct_p_r_plate_epu.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_p_r_spark_epu.h"
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"
#include "src/game/efct/efct_particle_epu.h"
#include "src/game/efct/efct_sphere_sheeta_key.h"
#include "zu/zu_vector.h"
#include "tools/lib/bytes.h"

namespace mk {

// The keys of one slot of a record, or its name.
struct StoredSlot {
    Bytes keys;          // the key records, as stored
    int count = 0;       // written to the slot's count field
    std::string name;    // a name slot's text
    bool hasName = false;
};

// The bytes of a key array.
template <class T>
Bytes KeyBytes(const std::vector<T>& keys) {
    Bytes b;
    for (const T& k : keys) Append(b, k);
    return b;
}

template <class T>
StoredSlot Keys(const std::vector<T>& keys) {
    return {KeyBytes(keys), static_cast<int>(keys.size()), {}, false};
}

inline StoredSlot Name(const std::string& text) { return {{}, 0, text, true}; }
// A name slot, or an empty one for no name.
inline StoredSlot NameOrNone(const std::string& text) { return text.empty() ? StoredSlot{} : Name(text); }

// Ways to break a good record.
enum class RecordBreak {
    None,
    ArrayPastEnd,       // the first key array's offset makes it end past the record's bytes
    CountZero,          // the first key array's count is 0, its offset kept
    NameUnterminated,   // the first name runs to the end without its terminator
};

// The stored record: `record` (its fixed fields; padded or cut to the
// layout's size) and then, in slot order, each slot's keys or name. Slots
// past the end of `slots`, and empty ones, keep offset and count 0.
Bytes BuildStoredRecord(const EfctUnserializeRecord& layout, Bytes record, const std::vector<StoredSlot>& slots,
                        RecordBreak how = RecordBreak::None);

// Frees a heap copy made by a record's Main with allocFlg: each array and
// name the copy holds, then the copy.
void FreeStoredRecordCopy(const EfctUnserializeRecord& layout, void* copy);

// The stored particle parameters (48 bytes) and their birth keys. `per`
// holds rate keys, or `interval` keys when pType has bit 7.
struct ParticleDesc {
    uint8_t pType = 0;
    uint8_t ageType = 0;
    uint16_t pNumMax = 16;
    float ageMax = 1.0f, ageMaxChange = 0.0f, mass = 1.0f, massChange = 0.0f;
    uint16_t flg = 0;
    uint8_t version = 1;
    std::vector<EfctBirthVelKey> vel;
    std::vector<EfctBirthPerKey> per;
    std::vector<EfctBirthIntervalKey> interval;
    std::vector<EfctBirthSizeKey> size;
    std::vector<EfctBirthRotateKey> rotate;
};
Bytes BuildParticleData(const ParticleDesc& desc);

// A stored emitter (24 bytes): its shape keys after it, the rotation inline
// at offset 12 in version 0 and after the keys otherwise, and (version 2) the
// skeleton attachment name last.
struct EmitterDesc {
    int16_t emitterType = 0;
    Bytes keys;                 // the shape keys, as stored
    int16_t keyNums = 0;
    int16_t emitPointNums = 0;
    uint8_t emitterBirthType = 0;
    uint8_t version = 1;
    zuFVec rotate = {0, 0, 0, 0};   // degrees
    std::string boneDataName;
};
Bytes BuildEmitterRecord(const EmitterDesc& desc);

// The stored particle work (16 bytes) followed by its particle data, its
// emitter and, when given, its renderer record and an empty force-field table
// (offset 0 when `forceTable` is false). As an EfctNode's type data it makes a
// particle-parts node.
Bytes BuildParticleWorkRecord(const Bytes& particleData, const Bytes& emitter, const Bytes& render = {},
                              bool forceTable = false);

// The renderer record of the 2D-animation sprite renderer (render type 2),
// as BuildParticleWorkRecord takes it: its colour, animation and scale keys
// and the name of its 2D animation data (also its texture's name).
struct SpriteRenderDesc {
    uint16_t animInitFlg = 0;
    uint8_t blendMode = 0;
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctAnimKey> anims;
    std::vector<EfctIntKey> scales;
    std::string animName;
};
Bytes BuildSpriteRenderRecord(const SpriteRenderDesc& desc);

// ---- Spark, ground ring, model, fog, streak and plate records ----------------
// Each desc's defaults make a record that draws: one key of each kind.

// The render record of `type` (8 bytes: the type, then the offset 8) with the
// renderer's own record right after it.
Bytes BuildRenderRecord(int32_t type, const Bytes& renderer);

// Streaks (render type 1): width and length of the far end, the band of
// camera distances, colour and the 2D animation's objects.
struct LineRenderDesc {
    uint8_t blendMode = 1;
    std::vector<EfctFloatKey> outWidth = {{0, 0.0f, 0.1f}}, length = {{0, 0.0f, 2.0f}};
    std::vector<EfctFloatKey> minDist = {{0, 0.0f, 1.0f}}, maxDist = {{0, 0.0f, 100.0f}};
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 128, 128, 128, 128}};
    std::vector<EfctAnimKey> anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    std::string animName = "line";
};
Bytes BuildLineRenderRecord(const LineRenderDesc& desc);

// Sparks (render type 4); flg bit 1 untextured, bit 0 depth written.
struct SparkRenderDesc {
    uint32_t flg = 2;
    uint8_t blendMode = 1;
    std::vector<EfctSparkHKeyData> topH = {{0, 0, 0.0f, 2.0f, 0.0f}}, bottomH = {{0, 0, 0.0f, 1.0f, 0.0f}};
    std::vector<EfctSparkSheetaKeyData> topSheeta = {{0, 0, 0.0f, 30.0f}}, bottomSheeta = {{0, 0, 0.0f, 30.0f}};
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 128, 128, 128, 128}};
    std::vector<EfctAnimKey> anims;
    std::string animName;
};
Bytes BuildSparkRenderRecord(const SparkRenderDesc& desc);

// Ground rings (render type 8), untextured by default (flg 0x4000).
struct GroundRenderDesc {
    uint16_t flg = 0x4000;
    uint8_t blendMode = 1;
    uint16_t w_seg = 8, h_seg = 1;
    std::vector<EfctSonicBoomHKeyData> frontH = {{0, 0, 0.0f, 1.0f}}, backH = {{0, 0, 0.0f, 1.0f}};
    std::vector<EfctSonicBoomWKeyData> wide = {{0, 0, 0.0f, 2.0f}}, vWide = {{0, 0, 0.0f, 1.0f}};
    std::vector<EfctSphereSheetaKeyData> frontSheeta = {{0, 0, 0.0f, 360.0f}}, backSheeta = {{0, 0, 0.0f, 360.0f}};
    std::vector<EfctSphereSheetaKeyData> frontOmega = {{0, 0, 0.0f, 0.0f}}, backOmega = {{0, 0, 0.0f, 0.0f}};
    std::vector<EfctSphereSheetaKeyData> vSheeta = {{0, 0, 0.0f, 90.0f}};
    std::vector<EfctRGBAKey> frontColors = {{0, 0.0f, 128, 128, 128, 128}}, backColors = {{0, 0.0f, 64, 64, 64, 128}};
    std::vector<EfctAnimKey> anims;
    std::string animName;
};
Bytes BuildGroundRenderRecord(const GroundRenderDesc& desc);

// Model particles (render type 10): the renderer's keys and, after it, the
// effect model's record with its motion table.
struct ModelRenderDesc {
    uint32_t flg = 1;
    uint8_t normType = 0;
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 128, 128, 128, 128}};
    std::vector<EfctAnimKey> anims = {{0, 0.0f, 0, -1, 0.0f, 0.0f}};
    std::vector<EfctIntKey> scales = {{0, 0.0f, 1024}};
    std::string modelName = "model";
    std::vector<std::string> motions = {"model-0"};
    uint8_t blendMode = 0;
    uint8_t createChara = 1;
};
Bytes BuildModelRenderRecord(const ModelRenderDesc& desc);

// Fog puffs (render type 16).
struct FogRenderDesc {
    uint16_t animInitFlg = 0;
    uint8_t blendMode = 0;
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 128, 128, 128, 128}};
    std::vector<EfctAnimKey> anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    std::vector<EfctIntKey> scales = {{0, 0.0f, 1024}};
    std::string animName = "fog";
    float sTime = 4.0f, sOffset = 0.0f, tTime = 0.0f, tOffset = 0.0f, texRate = 0.5f;
    float alphaTime = 2.0f, alphaRate = 0.5f;
};
Bytes BuildFogRenderRecord(const FogRenderDesc& desc);

// Plates (render type 12), untextured by default (flg 0x4000).
struct PlateRenderDesc {
    uint16_t flg = 0x4000;
    uint8_t blendMode = 1;
    uint8_t w_seg = 2, h_seg = 2;
    std::vector<EfctPlateFloatKey> width = {{0, 0, 0.0f, 2.0f}}, height = {{0, 0, 0.0f, 1.0f}};
    std::vector<EfctPlateFloatKey> radius = {{0, 0, 0.0f, 1.0f}}, amp = {{0, 0, 0.0f, 0.5f}};
    std::vector<EfctRGBAKey> colors = {{0, 0.0f, 128, 128, 128, 128}};
    std::vector<EfctAnimKey> anims;
    std::string animName;
    float dirBase = 0.0f, dirRand = 0.0f;
};
Bytes BuildPlateRenderRecord(const PlateRenderDesc& desc);

// The render line of ParticleRecordFromText: "render KIND [NAME]", KIND one
// of line, spark, ground, model, fog, plate, each with its desc's defaults
// (NAME the 2D animation's or the model's name; spark, ground and plate are
// textured when one is given). False when the key is not "render" or KIND
// is not one of these.
bool RenderRecordFromText(const std::string& key, const std::vector<std::string>& words, Bytes* render);
// Frees the heap copy of a renderer record of these types and of the trail,
// lightning and blade records (efct_render_builder.h); false for others.
bool FreeRenderRecordCopy(int type, void* renderer);

// Frees a heap copy made by EfctParticleWorkInitDataUnserialize with
// allocFlg: its particle data and keys, emitter, force-field table and nodes.
void FreeParticleWorkRecordCopy(EfctParticleWorkInitData* copy);

// A sample particle system: a square emitter of 2 x 1 (or the given keys)
// emitting `rate` particles per second upward at speed 1, life 1 s.
ParticleDesc ParticleSampleDesc(float rate = 30.0f, uint16_t pNumMax = 64);
EmitterDesc SquareEmitterDesc(float width = 2.0f, float height = 1.0f);

// A stored bone info record (16 bytes and 16 per entry, the table right
// after the head) as the bone and null emitters read it.
struct BoneInfoDesc {
    uint8_t charaType = 1;
    char version = 1;
    std::vector<EfctBoneInfo> entries;
    int16_t charaID = 0;
};
Bytes BuildBoneInfoRecord(const BoneInfoDesc& desc);

// The emitter shapes on rings, shells, characters, the camera and the grid
// from one text line ("ring", "shell", "bone", "null", "camera", "fog",
// "grid"; see ParticleRecordFromText); false when the key is not one of them
// or the values do not fit it.
bool ShapeEmitterFromText(const std::string& key, const std::vector<float>& v, EmitterDesc* e);

// The particle description of a short text, one "key value..." per line:
//   particles N | life A [CHANGE] | mass M [CHANGE] | rate R [CHANGE] |
//   burst NUMS INTERVAL | size S [CHANGE] | speed V [CHANGE [CONE]] |
//   spin MIN MAX [DMIN DMAX] | age time|anim|eternal | local |
//   square W H [KEYS] (the key KEYS times, a millisecond apart) | sphere R1 R2 [RAND] | cuboid X Y Z [AXIS] | rotate X Y Z |
//   points N | ring TYPE R1 R2 H1 H2 [RAND] (TYPE 3-5, 7, 26) |
//   ring5 TYPE R1 R2 H1 H2 V1 V2 [XRATE ZRATE] (TYPE 8, 24) |
//   shell R1 R2 [YRATE] | bone RATE | null R1 R2 | camera TYPE W H DMIN DMAX
//   [VX VY VZ] (TYPE 17, 18, 20) | fog W H D [VX VY VZ] | grid Y [MAX] |
//   the force lines of ParticleForceFromText, the renderer lines of
//   BatchRenderFromText (below) | render KIND [NAME] (RenderRecordFromText) |
//   lightning LENGTHRATE [NODES [LEVEL]] (the sample bolt, every node
//   branching, each branch LENGTHRATE times its parent's length) |
//   ribbon POINTS [STEPS] (the sample trail; STEPS curve steps between points)
// '#' starts a comment. Empty on error, with the reason in *error.
Bytes ParticleRecordFromText(const std::string& text, std::string* error);

}  // namespace mk

namespace mk {

// A stored force field (48 bytes) with its key records after it, as the type
// data of a type-3 node; a particle work names such nodes in its force-field
// table.
struct ForceDesc {
    uint16_t kind = 1;
    uint8_t type = 0;
    uint16_t flg = 0;
    float pos[3] = {0, 0, 0};
    float rot[3] = {0, 0, 0};   // degrees
    Bytes keys;                 // key records, as stored
    int keyNums = 0;
};

// Bytes of one key record of `kind` (its kind's stored size; kinds without one take
// interType, time and `values` floats).
int ForceKeyBytes(uint16_t kind, int values);
// One key record of `kind`: interType, time, the values, padded to its size.
Bytes ForceKey(uint16_t kind, const std::vector<float>& values, float time = 0.0f, int32_t interType = 0);
// A force of one held key.
ForceDesc ForceOf(uint16_t kind, uint8_t type, const std::vector<float>& values);
// Gravity along the frame's Y axis (planar), and turbulence (variant 0): the
// demo disc's ember fountain carries these two.
ForceDesc GravityForce(float strength, float decay = 0.0f);
ForceDesc TurbulenceForce(float amp, float frequency, float octaves);

Bytes BuildForceFieldRecord(const ForceDesc& desc);
// The 68-byte node (type 3, version 0, no scripts or children) and its record.
Bytes BuildForceFieldNode(const ForceDesc& desc, const std::string& name = "ff");
// BuildParticleWorkRecord with a force-field table naming one node per force,
// in order.
Bytes BuildParticleWorkRecordWithForces(const Bytes& particleData, const Bytes& emitter, const Bytes& render,
                                        const std::vector<ForceDesc>& forces);
// The force lines of ParticleRecordFromText:
//   gravity S [DECAY [SHAPE]] | wind S [DECAY [SHAPE]] | turbulence AMP FREQ OCTAVES [VARIANT] |
//   drag C [MINVEL [CHANGE]] | force KIND TYPE [VALUES...]
// false when the key is not one of them or the values do not fit.
bool ParticleForceFromText(const std::string& key, const std::vector<float>& v, std::vector<ForceDesc>* forces);
// Frees the force record and keys a heap copy of a type-3 node holds (made by
// EfctInitDataUnserialize with allocFlg), leaving the node.
void FreeForceFieldNodeCopy(EfctInitData* node);

}  // namespace mk

namespace mk {

// The records of the renderers that batch their particles: distortion lenses
// (render type 6), overlapped layers (5), rings (3 and 9) and spherical
// shells (7). Each takes the record's fixed fields (its pointer and count
// fields are set from the keys) and its key arrays in slot order, and gives
// the renderer's record alone; BuildRenderRecord puts the render type before
// it, as BuildParticleWorkRecord takes it.

struct DistRenderDesc {
    EfctPDistRenderInitData head{};
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctIntKey> scales;
    std::vector<EfctRefractionKey> refractions;
};
Bytes BuildDistRenderRecord(const DistRenderDesc& d, RecordBreak how = RecordBreak::None);

// The texture table follows the keys: its offsets (ended by 0), then each
// entry (8 bytes) with its 2D animation's name. NameUnterminated cuts the
// last name's terminator off.
struct OverlapRenderDesc {
    EfctPOverlap2DAnimRenderInitData head{};
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctAnimKey> anims;  // objNo: an entry of the table
    std::vector<EfctIntKey> scales;
    std::vector<std::string> animNames;
};
Bytes BuildOverlapRenderRecord(const OverlapRenderDesc& d, RecordBreak how = RecordBreak::None);

// The key arrays the two ring records share.
struct SonicBoomKeys {
    std::vector<EfctSonicBoomWKeyData> upperW, lowerW;
    std::vector<EfctSonicBoomHKeyData> upperH, lowerH;
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctAnimKey> anims;
    std::string texName;  // empty: none
};
struct SonicBoomRenderDesc {
    EfctSonicBoomInitData head{};
    SonicBoomKeys keys;
};
Bytes BuildSonicBoomRenderRecord(const SonicBoomRenderDesc& d, RecordBreak how = RecordBreak::None);
// Type 9: its arc keys, and the parameter block of its texture mapping
// (the bytes of an EfctSonicBoomScaleDistParam or EfctSonicBoomTwistDistParam)
// last.
struct SonicBoom2RenderDesc {
    EfctSonicBoomInitData2 head{};
    SonicBoomKeys keys;
    std::vector<EfctSphereSheetaKeyData> divide;
    Bytes texParam;
};
Bytes BuildSonicBoom2RenderRecord(const SonicBoom2RenderDesc& d, RecordBreak how = RecordBreak::None);

struct SphericalSonicRenderDesc {
    EfctSphericalSonicInitData head{};
    std::vector<EfctSphereRKeyData> radius;
    std::vector<EfctSphereSheetaKeyData> upper, lower;
    std::vector<EfctRGBAKey> colors;
    std::vector<EfctAnimKey> anims;
    std::string texName;  // empty: none
    std::vector<EfctSphereSheetaKeyData> divide;
    std::vector<EfctPosKeyData> scales;  // read with version 1
};
Bytes BuildSphericalSonicRenderRecord(const SphericalSonicRenderDesc& d, RecordBreak how = RecordBreak::None);

// The renderer lines of ParticleRecordFromText, each fading white over the
// particle's life:
//   lens SIZE REFRACTION [CHANGE [FLAGS [NORMTYPE]]] |
//   layers SIZE FLAGS NAME... (the named 2D animations shown in turn) |
//   sonic TYPE W1 W2 H1 H2 GROW [WSEG [HSEG [FLAGS [TEXMAP [NORMTYPE]]]]] [NAME]
//     (TYPE 3 or 9; radii W1 and W2 grow GROW times over the life) |
//   dome R GROW UPPER LOWER [WSEG [HSEG [FLAGS [YTYPE [NORMTYPE]]]]] [NAME]
//     (polar angles in degrees; FLAGS 0x200 flattens it over the life) |
//   arc DEGREES [RANDOM] (after a type 9 sonic or a dome line)
// Without a NAME rings and shells are untextured (rings of TEXMAP 3 and 4
// refract the screen).
struct BatchRenderText {
    int type = -1;  // none yet
    std::vector<float> values;
    std::vector<std::string> names;
    bool arc = false;
    float arcDegrees = 0.0f, arcRandom = 0.0f;
};
// false when the key is not one of them or the values do not fit.
bool BatchRenderFromText(const std::string& key, const std::vector<float>& v, const std::vector<std::string>& names,
                         BatchRenderText* t);
// The render record of the last renderer line; empty without one.
Bytes BuildBatchRender(const BatchRenderText& t, float life);

}  // namespace mk
