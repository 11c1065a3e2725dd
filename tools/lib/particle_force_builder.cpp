/*
 * Builds the byte layout of particle force fields and reads forces from text values. A ForceDesc
 * holds a kind, a type and raw key bytes; it is wrapped in a record, the record in a named node,
 * and the nodes are hung on a particle work record through an offset table. Offsets count from the
 * start of the structure that holds them, so a layer can be built alone and then appended whole. A
 * separate function frees the records of a node's copy.
 */
#include <cstring>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_loading_data.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace mk {

// Listed kinds have a fixed key size. The 8 in the default is the interType word plus the time, so
// three values give 8 + 12 = 20 bytes.
int ForceKeyBytes(uint16_t kind, int values) {
    switch (kind) {
        case FF_GRAVITY:
        case FF_WIND:
        case FF_SPHERE_DEFLECTOR: return 16;
        case FF_TURBULENCE:
        case FF_AIR_RESIST:
        case FF_VIEW_CLIP:
        case FF_CAMERA: return 20;
        case FF_ROTATER:
        case FF_ROTATER2:
        case FF_GROUND_DEFLECTOR:
        case FF_NULL_POS_SET: return 32;
        case FF_TWIST:
        case FF_SEA_HEIGHT: return 12;
        case FF_FOG_CLIP: return 48;
        case FF_SPIRAL: return 24;
        default: return 8 + 4 * values;
    }
}

Bytes ForceKey(uint16_t kind, const std::vector<float>& values, float time, int32_t interType) {
    Bytes b;
    Append(b, interType);
    Append(b, time);
    for (float v : values) Append(b, v);
    // The resize both pads and cuts: two values for FF_SPIRAL make 16 bytes and are padded with
    // zeros to 24, while a second value for FF_TWIST falls off at 12.
    const size_t size = static_cast<size_t>(ForceKeyBytes(kind, static_cast<int>(values.size())));
    b.resize(size, 0);
    return b;
}

ForceDesc ForceOf(uint16_t kind, uint8_t type, const std::vector<float>& values) {
    ForceDesc d;
    d.kind = kind;
    d.type = type;
    d.keys = ForceKey(kind, values);
    d.keyNums = 1;
    return d;
}

ForceDesc GravityForce(float strength, float decay) { return ForceOf(FF_GRAVITY, 0, {strength, decay}); }

ForceDesc TurbulenceForce(float amp, float frequency, float octaves) {
    return ForceOf(FF_TURBULENCE, 0, {amp, frequency, octaves});
}

Bytes BuildForceFieldRecord(const ForceDesc& desc) {
    Bytes b(sizeof(EfctForceFieldInitData), 0);
    SetU16(b, 0, desc.kind);
    b[2] = desc.type;
    b[3] = static_cast<unsigned char>(desc.keyNums);
    // Counted from the record's own start; 0 stands for no keys.
    SetU32(b, 4, desc.keys.empty() ? 0u : static_cast<uint32_t>(sizeof(EfctForceFieldInitData)));
    SetU16(b, 8, desc.flg);
    for (int i = 0; i < 3; i++) {
        PutAt(b, 16 + 4 * i, desc.pos[i]);
        PutAt(b, 32 + 4 * i, desc.rot[i]);
    }
    AppendRaw(b, desc.keys.data(), desc.keys.size());
    return b;
}

Bytes BuildForceFieldNode(const ForceDesc& desc, const std::string& name) {
    Bytes b(sizeof(EfctInitData), 0);
    SetU16(b, 0, FORCE_FIELD_TYPE);
    b[2] = 1;  // offsets not yet fixed
    // At most 31 bytes are copied, so byte 35 stays zero and ends the name before the offset at
    // 36.
    std::memcpy(b.data() + 4, name.data(), name.size() < 31 ? name.size() : 31);
    SetU32(b, 36, static_cast<uint32_t>(sizeof(EfctInitData)));
    const Bytes record = BuildForceFieldRecord(desc);
    AppendRaw(b, record.data(), record.size());
    AlignTo(b, 4);
    return b;
}

Bytes BuildParticleWorkRecordWithForces(const Bytes& particleData, const Bytes& emitter, const Bytes& render,
                                        const std::vector<ForceDesc>& forces) {
    Bytes out = BuildParticleWorkRecord(particleData, emitter, render);
    if (forces.empty()) return out;
    AlignTo(out, 4);
    const size_t table = out.size();
    SetU32(out, 12, static_cast<uint32_t>(table));
    // One word per force plus a zero word that ends the table; with two forces the first node
    // starts 12 bytes after the table's start.
    AppendZeros(out, 4 * (forces.size() + 1));
    for (size_t i = 0; i < forces.size(); i++) {
        AlignTo(out, 4);
        SetU32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        const Bytes node = BuildForceFieldNode(forces[i], "ff" + std::to_string(i));
        AppendRaw(out, node.data(), node.size());
    }
    return out;
}

bool ParticleForceFromText(const std::string& key, const std::vector<float>& v, std::vector<ForceDesc>* forces) {
    auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
    // Accepts only whole numbers from 0 to hi, so the casts to narrower types below lose nothing;
    // NaN fails the first comparison.
    auto small = [](float f, float hi) { return f >= 0.0f && f <= hi && f == static_cast<float>(static_cast<int>(f)); };
    ForceDesc d;
    if ((key == "gravity" || key == "wind") && !v.empty() && v.size() <= 3 && small(at(2, 0), 255)) {
        d = ForceOf(key == "gravity" ? FF_GRAVITY : FF_WIND, static_cast<uint8_t>(at(2, 0)), {v[0], at(1, 0)});
    } else if (key == "turbulence" && v.size() >= 3 && v.size() <= 4 && small(at(3, 0), 255)) {
        d = ForceOf(FF_TURBULENCE, static_cast<uint8_t>(at(3, 0)), {v[0], v[1], v[2]});
    } else if (key == "drag" && !v.empty() && v.size() <= 3) {
        d = ForceOf(FF_AIR_RESIST, 0, {v[0], at(1, 0), at(2, 0)});
    } else if (key == "force" && v.size() >= 2 && v.size() <= 12 && small(v[0], 65535) && small(v[1], 255)) {
        // Up to ten raw values follow the kind and type; ForceKey pads or cuts them to the kind's
        // size.
        d = ForceOf(static_cast<uint16_t>(v[0]), static_cast<uint8_t>(v[1]),
                    std::vector<float>(v.begin() + 2, v.end()));
    } else {
        return false;
    }
    forces->push_back(d);
    return true;
}

void FreeForceFieldNodeCopy(EfctInitData* node) {
    if (!node || EfctControlWorkMapID(node->id) != FORCE_FIELD_TYPE || !node->initData) return;
    auto free_record = [](void* r) {
        auto* d = static_cast<EfctForceFieldInitData*>(r);
        if (!d) return;
        // The keys go first, because their pointer is read from the record.
        zuFree(d->paramKey.get());
        zuFree(d);
    };
    if (node->version) {
        // Walks records up to a zero entry. Clearing an entry does not end the walk, since v has
        // moved on before the next test. Neither the table nor the node is freed here.
        for (EePtr32<void>* v = static_cast<EePtr32<void>*>(node->initData.get()); *v; v++) {
            free_record(v->get());
            v->addr = 0;
        }
        return;
    }
    free_record(node->initData.get());
    node->initData.addr = 0;
}

}  // namespace mk
