/*
 * Builds the stored byte form of particle effect records, in which pointer fields hold offsets,
 * and frees the copies later made from such records. A text description is read line by line into
 * descriptions of particles, emitter, forces and renderer; each becomes a record of its own, and
 * the records are then joined into one work record. Most records come from a shared routine driven
 * by a layout table that names the fixed size and the offset and count fields. The freeing
 * functions walk the same tables, so the key lists handed to a builder must follow the slot order
 * of its layout.
 */
#include "tools/lib/particle_builder.h"

#include <sstream>

#include "platform/ee/ee_addr.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_camera.h"
#include "src/game/efct/efct_e_fog.h"
#include "src/game/efct/efct_e_cuboid.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_e_grid.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_e_sphere.h"
#include "src/game/efct/efct_e_square.h"
#include "src/game/efct/efct_p_r_anim_epu.h"
#include "src/game/efct/efct_model.h"
#include "src/game/efct/efct_p_r_dist_epu.h"
#include "src/game/efct/efct_p_r_fog_epu.h"
#include "src/game/efct/efct_p_r_ground_sonic_epu.h"
#include "src/game/efct/efct_p_r_line_epu.h"
#include "src/game/efct/efct_p_r_model_epu.h"
#include "src/game/efct/efct_p_r_overlap_anim_epu.h"
#include "src/game/efct/efct_p_r_point_epu.h"
#include "src/game/efct/efct_p_r_sonic_b_epu.h"
#include "src/game/efct/efct_p_r_spherical_sonic_epu.h"
#include "src/game/efct/efct_particle.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/efct_render_builder.h"
#include "zu/sys/zu_memory.h"

namespace mk {

namespace {

// Writes the count in the width the layout gives: one byte, two, or four for any other value.
// Writing too wide would overwrite the fields next to it.
void PutCount(Bytes& out, const EfctUnserializeSlot& slot, int count) {
    switch (slot.countBytes) {
    case 1: out[slot.count] = static_cast<unsigned char>(count); break;
    case 2: SetU16(out, slot.count, static_cast<uint32_t>(count)); break;
    default: SetU32(out, slot.count, static_cast<uint32_t>(count)); break;
    }
}

// The render record of `type` whose renderer is r stored with its slots.
template <class Record>
Bytes StoredRenderRecord(int32_t type, const EfctUnserializeRecord& layout, const Record& r,
                         const std::vector<StoredSlot>& slots) {
    // The inner record is finished first, with offsets from its own start, and is then wrapped in
    // the render record that carries the type.
    return BuildRenderRecord(type, BuildStoredRecord(layout, Raw(r), slots));
}

}  // namespace

// Starts with the fixed part and appends each slot's array or name behind it, patching the slot's
// field with the offset. Slots pair with the layout by index; when fewer are given, the remaining
// fields keep what `record` held. `how` damages the finished record in one chosen way.
Bytes BuildStoredRecord(const EfctUnserializeRecord& layout, Bytes record, const std::vector<StoredSlot>& slots,
                        RecordBreak how) {
    Bytes out = std::move(record);
    // Brings the fixed part to exactly the layout's size, cutting or zero-filling, so that the
    // appended data cannot overlap a field.
    out.resize(layout.size, 0);
    // Index of the first array and of the first name really written, -1 while there is none. The
    // breaks at the end act on these, and do nothing if the record has no such slot.
    int firstKeys = -1;
    int firstName = -1;
    for (int i = 0; i < layout.slotNums && i < static_cast<int>(slots.size()); i++) {
        const EfctUnserializeSlot& slot = layout.slots[i];
        const StoredSlot& s = slots[i];
        // Must come before out.size() is taken as an offset, so that arrays start on a multiple of
        // 4.
        AlignTo(out, 4);
        // A count width of zero marks a name slot; the others are key arrays.
        if (slot.countBytes == 0) {
            // A skipped slot leaves its field untouched, which is zero when the caller passed a
            // cleared record.
            if (!s.hasName) continue;
            if (firstName < 0) firstName = i;
            SetU32(out, slot.field, static_cast<uint32_t>(out.size()));
            // One byte more than the length, to store the terminating zero as well.
            AppendRaw(out, s.name.c_str(), s.name.size() + 1);
        } else {
            // Skipped only when both are empty: a count without keys, or keys with a count of 0,
            // is still written as given.
            if (s.count == 0 && s.keys.empty()) continue;
            if (firstKeys < 0) firstKeys = i;
            // The offset is the size before the keys go in. With a fixed part of 28 bytes and a
            // first array of 20, the first two offsets are 28 and 48.
            SetU32(out, slot.field, static_cast<uint32_t>(out.size()));
            PutCount(out, slot, s.count);
            AppendRaw(out, s.keys.data(), s.keys.size());
        }
    }
    AlignTo(out, 4);
    if (how == RecordBreak::ArrayPastEnd && firstKeys >= 0) {
        const EfctUnserializeSlot& slot = layout.slots[firstKeys];
        // Moves the offset so that the array ends 4 bytes beyond the record. In a record of 100
        // bytes with 40 bytes of keys the offset becomes 64, and the array would end at 104.
        SetU32(out, slot.field, static_cast<uint32_t>(out.size() - slots[firstKeys].keys.size() + 4));
    } else if (how == RecordBreak::CountZero && firstKeys >= 0) {
        // Only the count changes; the offset still points at the keys.
        PutCount(out, layout.slots[firstKeys], 0);
    } else if (how == RecordBreak::NameUnterminated && firstName >= 0) {
        // The name and whatever follows it run to the end without a zero.
        uint32_t at;
        // Reads back the offset stored in the loop, as the name's position is not kept anywhere
        // else.
        std::memcpy(&at, out.data() + layout.slots[firstName].field, sizeof at);
        // Cuts the record right behind the last character, which removes the terminating zero and
        // any later slot's data. The length may then no longer be a multiple of 4.
        out.resize(at + slots[firstName].name.size());
    }
    return out;
}

// Releases a copy whose slot fields hold 32-bit addresses of blocks allocated one by one. Pointers
// outside the layout's slots are not followed, so a caller must free nested records first, while
// the copy can still be read.
void FreeStoredRecordCopy(const EfctUnserializeRecord& layout, void* copy) {
    if (!copy) return;
    for (int i = 0; i < layout.slotNums; i++) {
        uint32_t addr;
        std::memcpy(&addr, static_cast<const unsigned char*>(copy) + layout.slots[i].field, sizeof addr);
        // Zero means the slot was absent and owns no block.
        if (addr) zuFree(EePtr(addr));
    }
    // Comes last because the addresses are read out of this block.
    zuFree(copy);
}

Bytes BuildParticleData(const ParticleDesc& d) {
    // Cleared first, so the offset and count fields of absent slots read as zero.
    EfctParticleData rec{};
    rec.pType = d.pType;
    rec.ageType = d.ageType;
    rec.pNumMax = d.pNumMax;
    rec.ageMax = d.ageMax;
    rec.ageMaxChange = d.ageMaxChange;
    rec.mass = d.mass;
    rec.massChange = d.massChange;
    rec.flg = d.flg;
    rec.version = d.version;
    // Interval and rate keys share the second slot, and bit 0x80 of pType tells which kind is
    // there. The list not chosen is left out even if the description fills it.
    const bool interval = (d.pType & 0x80) != 0;
    return BuildStoredRecord(EfctParticleDataUnserializeRecord, Raw(rec),
                             {Keys(d.vel), interval ? Keys(d.interval) : Keys(d.per), Keys(d.size), Keys(d.rotate)});
}

// Writes the fields by byte position, since the meaning of the bytes from 12 on depends on the
// version: version 0 holds the rotation there, and other versions hold an offset to it.
Bytes BuildEmitterRecord(const EmitterDesc& d) {
    Bytes out(sizeof(EfctEmitterInitData), 0);
    SetU16(out, 0, static_cast<uint16_t>(d.emitterType));
    SetU16(out, 2, static_cast<uint16_t>(d.keyNums));
    SetU16(out, 8, static_cast<uint16_t>(d.emitPointNums));
    out[10] = d.emitterBirthType;
    out[11] = d.version;
    if (d.version == 0) {
        // The rotation itself, over the rotate, initFlg and name fields.
        out.resize(28, 0);
        // The record has been widened to 28 bytes for this, before the keys are appended, so the
        // key offset taken next lies behind the rotation.
        PutAt(out, 12, d.rotate);
        AlignTo(out, 4);
    }
    // Without keys the offset at byte 4 stays 0, while keyNums keeps whatever the description
    // says.
    if (!d.keys.empty()) {
        SetU32(out, 4, static_cast<uint32_t>(out.size()));
        AppendRaw(out, d.keys.data(), d.keys.size());
    }
    // Here the rotation follows the keys, and byte 12 receives its offset, taken after aligning.
    if (d.version != 0) {
        AlignTo(out, 4);
        SetU32(out, 12, static_cast<uint32_t>(out.size()));
        Append(out, d.rotate);
    }
    // Only version 2 stores a bone data name, with its offset at byte 20. The final alignment
    // keeps the record's length a multiple of 4 after a string of any length.
    if (d.version == 2 && !d.boneDataName.empty()) {
        SetU32(out, 20, static_cast<uint32_t>(out.size()));
        AppendRaw(out, d.boneDataName.c_str(), d.boneDataName.size() + 1);
        AlignTo(out, 4);
    }
    return out;
}

// Joins finished records behind a table of offsets. Each part's inner offsets count from the
// part's own start, so it can be appended unchanged at any aligned place.
Bytes BuildParticleWorkRecord(const Bytes& particleData, const Bytes& emitter, const Bytes& render, bool forceTable) {
    Bytes out(sizeof(EfctParticleWorkInitData), 0);
    auto place = [&out](size_t field, const Bytes& part) {
        // An empty part leaves its offset 0, which marks it as absent.
        if (part.empty()) return;
        AlignTo(out, 4);
        SetU32(out, field, static_cast<uint32_t>(out.size()));
        AppendRaw(out, part.data(), part.size());
    };
    place(0, particleData);
    place(4, emitter);
    place(8, render);
    // Four zero bytes are a force table holding nothing but its end mark: present, but without
    // forces.
    if (forceTable) place(12, Bytes(4, 0));
    AlignTo(out, 4);
    return out;
}

Bytes BuildSpriteRenderRecord(const SpriteRenderDesc& desc) {
    EfctP2DAnimRenderInitData r{};
    r.animInitFlg = desc.animInitFlg;
    r.blendMode = desc.blendMode;
    // Fixed here rather than taken from the description.
    r.blurRate = 512;
    return StoredRenderRecord(EFCT_P_ANIM, EfctP2DAnimRenderInitDataUnserializeRecord, r,
                              {Keys(desc.colors), Keys(desc.anims), Keys(desc.scales), Name(desc.animName)});
}

// Frees a work record's copy from the inside out: each nested block goes before the one holding
// its address. The parts may be null.
void FreeParticleWorkRecordCopy(EfctParticleWorkInitData* copy) {
    if (!copy) return;
    FreeStoredRecordCopy(EfctParticleDataUnserializeRecord, copy->particleData.get());
    EfctEmitterInitDataDestroy(copy->emitterData.get());
    // The type must be read before this block is freed, since it selects the layout for the
    // renderer's record. FreeRenderRecordCopy is asked first; when it returns true it has already
    // done the freeing, hence the empty branch.
    if (EfctParticleRenderInitData* render = copy->pRenderData.get()) {
        // The renderer's own record, copied with its keys and name.
        void* renderer = render->renderInitData.get();
        // The trail, lightning and blade records hold nested records.
        if (FreeRenderRecordCopy(render->type, renderer)) {
        } else if (render->type == EFCT_P_POINT)
            FreeStoredRecordCopy(EfctPPointRenderInitDataUnserializeRecord, renderer);
        else if (render->type == EFCT_P_ANIM)
            FreeStoredRecordCopy(EfctP2DAnimRenderInitDataUnserializeRecord, renderer);
        else if (render->type == EFCT_P_DIST)
            FreeStoredRecordCopy(EfctPDistRenderInitDataUnserializeRecord, renderer);
        else if (render->type == EFCT_P_SPHERICAL_SONIC)
            FreeStoredRecordCopy(EfctSphericalSonicInitDataUnserializeRecord, renderer);
        else if (render->type == EFCT_P_SONIC_B)
            FreeStoredRecordCopy(EfctSonicBoomInitDataUnserializeRecord, renderer);
        else if (render->type == EFCT_P_NEW_SONIC_B && renderer) {
            // This block is not among the layout's slots, so it has to be freed by hand while the
            // renderer can still be read.
            zuFree(static_cast<EfctSonicBoomInitData2*>(renderer)->texParamData.get());
            FreeStoredRecordCopy(EfctSonicBoomInitData2UnserializeRecord, renderer);
        } else if (render->type == EFCT_P_OVERLAP_ANIM && renderer) {
            // The texture table is a block of its own, each entry a copy.
            auto* d = static_cast<EfctPOverlap2DAnimRenderInitData*>(renderer);
            if (EePtr32<EfctPOverlap2DTexData>* table = d->texDataTable.get()) {
                // The table carries no count; a null entry ends it. Entries go first, then the
                // table, then the renderer that points to it.
                for (int i = 0; table[i]; i++)
                    FreeStoredRecordCopy(EfctPOverlap2DTexDataUnserializeRecord, table[i].get());
                zuFree(table);
            }
            FreeStoredRecordCopy(EfctPOverlap2DAnimRenderInitDataUnserializeRecord, renderer);
        } else {
            // A type without a known layout is taken to be one block with nothing nested in it.
            zuFree(renderer);
        }
        zuFree(render);
    }
    if (EePtr32<EfctInitData>* table = copy->forceFieldDataTable.get()) {
        // Ends at the null entry. What an entry's nodes own is released before the entry itself,
        // and the table is destroyed after the loop.
        for (int i = 0; table[i]; i++) {
            FreeForceFieldNodeCopy(table[i].get());
            EfctFreeUnserializedCopy(table[i].get());
        }
        EfctParticleFFTableDestroy(reinterpret_cast<EfctInitData**>(table));
    }
    zuFree(copy);
}

// One key per list at time 0: speed 1, size 1, no spin and the given birth rate. The text reader
// starts from this, so a text that sets nothing still gives a complete record.
ParticleDesc ParticleSampleDesc(float rate, uint16_t pNumMax) {
    ParticleDesc d;
    d.pNumMax = pNumMax;
    d.vel = {{0, 0.0f, 1.0f, 0.0f, 0.0f}};
    d.per = {{0, 0.0f, rate, 0.0f}};
    d.size = {{0, 0.0f, 1.0f, 0.0f}};
    d.rotate = {{0, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f}};
    return d;
}

EmitterDesc SquareEmitterDesc(float width, float height) {
    EmitterDesc e;
    e.emitterType = 0;
    e.keys = KeyBytes(std::vector<EfctEmitterSizeKey>{{0, 0.0f, width, height}});
    // `keys` is raw bytes, so the number of keys has to be set alongside it and kept in step by
    // hand.
    e.keyNums = 1;
    return e;
}

// The entry table follows directly behind the header, and its offset at byte 12 is therefore the
// header's size.
Bytes BuildBoneInfoRecord(const BoneInfoDesc& d) {
    Bytes out(sizeof(EfctBoneInfoHeader), 0);
    SetU16(out, 0, static_cast<uint16_t>(d.charaID));
    out[2] = d.charaType;
    // The count is a single byte and stops at 255. With 300 entries it reads 255, while the table
    // below still holds all 300.
    out[3] = static_cast<unsigned char>(d.entries.size() > 255 ? 255 : d.entries.size());
    out[5] = static_cast<unsigned char>(d.version);
    // Offset 0 stands for no table.
    SetU32(out, 12, d.entries.empty() ? 0 : static_cast<uint32_t>(sizeof(EfctBoneInfoHeader)));
    const Bytes table = KeyBytes(d.entries);
    out.insert(out.end(), table.begin(), table.end());
    return out;
}

// Tries the key and its values against each emitter shape and fills in *e on a match. On false *e
// is unchanged, which lets the caller offer the same line to the next parser.
bool ShapeEmitterFromText(const std::string& key, const std::vector<float>& v, EmitterDesc* e) {
    // Supplies the default for an optional value that was left off the end of the line.
    auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
    // Replaces type, keys and key count together, as they must agree. Rotation, birth type and
    // point count are left as earlier lines set them.
    auto one = [&](int16_t type, Bytes keys) {
        e->emitterType = type;
        e->keys = std::move(keys);
        e->keyNums = 1;
        return true;
    };
    // Only some shapes take their type from the first value; for the others it is simply the first
    // measure. The -1 avoids reading an empty list and matches no type.
    const int type = v.empty() ? -1 : static_cast<int>(v[0]);
    if (key == "ring" && v.size() >= 5 && v.size() <= 6 &&
        (type == 3 || type == 4 || type == 5 || type == 7 || type == 26)) {
        // The five ring types share one key layout. The sixth value is optional and defaults to
        // 65535.
        const uint32_t rnd = static_cast<uint32_t>(at(5, 65535));
        return one(static_cast<int16_t>(type), KeyBytes(std::vector<EfctDonutsEmitterKey>{{0, 0.0f, v[1], v[2], v[3], v[4], rnd}}));
    }
    // Types 8 and 24 use different key structs, so the type decides which is built. Type 24 also
    // accepts two more values, both 1 when omitted.
    if (key == "ring5" && type == 8 && v.size() == 7)
        return one(8, KeyBytes(std::vector<EfctDonuts5EmitterKey>{{0, 0.0f, v[1], v[2], v[3], v[4], v[5], v[6], 65535}}));
    if (key == "ring5" && type == 24 && (v.size() == 7 || v.size() == 9))
        return one(24, KeyBytes(std::vector<EfctDonuts6EmitterKey>{
                           {0, 0.0f, v[1], v[2], v[3], v[4], v[5], v[6], at(7, 1.0f), at(8, 1.0f), 65535}}));
    if (key == "shell" && v.size() >= 2 && v.size() <= 3) {
        EfctSpecialSphereEmitterKey k{};
        k.r1 = v[0];
        k.r2 = v[1];
        // Only the vertical rate can be given, as the third value; the other two stay at 1.
        k.xRate = k.zRate = 1.0f;
        k.yRate = at(2, 1.0f);
        k.rand = 65535;
        return one(13, KeyBytes(std::vector<EfctSpecialSphereEmitterKey>{k}));
    }
    if (key == "bone" && v.size() == 1) return one(1, KeyBytes(std::vector<EfctBoneEmitterKey>{{0, 0.0f, v[0], 0}}));
    if (key == "null" && v.size() == 2)
        return one(22, KeyBytes(std::vector<EfctNullEmitterKey>{{0, 0.0f, v[0], v[1], 65535, 0}}));
    // Takes five values, or eight with a velocity. Six or seven are refused, so a velocity is
    // given with its three parts or not at all.
    if (key == "camera" && (v.size() == 5 || v.size() == 8) && (type == 17 || type == 18 || type == 20)) {
        EfctRainEmitterKey k{};
        k.width = v[1];
        k.height = v[2];
        k.dist_min = v[3];
        k.dist_max = v[4];
        k.vel_x = at(5, 0.0f);
        k.vel_y = at(6, 0.0f);
        k.vel_z = at(7, 0.0f);
        Bytes keys = KeyBytes(std::vector<EfctRainEmitterKey>{k});
        // Types 17 and 18 use the shorter camera key. Cutting the bytes to that size relies on the
        // two structs having the same leading fields, so their layouts must stay in step.
        if (type != 20) keys.resize(sizeof(EfctCameraEmitterKey));
        return one(static_cast<int16_t>(type), std::move(keys));
    }
    if (key == "fog" && (v.size() == 3 || v.size() == 6))
        return one(21, KeyBytes(std::vector<EfctFogEmitterKey>{
                           {0, 0.0f, v[0], v[1], v[2], 0.0f, 0.0f, 0.0f, at(3, 0.0f), at(4, 0.0f), at(5, 0.0f)}}));
    // The second value, a maximum count, is 0 when omitted.
    if (key == "grid" && v.size() >= 1 && v.size() <= 2) {
        EfctGridEmitterKey k{};
        k.y = v[0];
        k.maxNums = static_cast<s16>(at(1, 0));
        return one(25, KeyBytes(std::vector<EfctGridEmitterKey>{k}));
    }
    return false;
}

// Starts from the sample particle and a square emitter and lets each line change a part, so of two
// lines for the same setting the later one holds. An error returns an empty record, with the
// reason in *error if that is not null.
Bytes ParticleRecordFromText(const std::string& text, std::string* error) {
    ParticleDesc d = ParticleSampleDesc();
    EmitterDesc e = SquareEmitterDesc();
    std::vector<ForceDesc> forces;
    BatchRenderText render;
    Bytes renderRecord;  // of a "render" line
    std::istringstream lines(text);
    std::string line;
    int lineNo = 0;
    // Line numbers start at 1, because the counter is raised before a line is parsed.
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return Bytes{};
    };
    while (std::getline(lines, line)) {
        lineNo++;
        // Comments are cut before the line is split, so a '#' ends the line even in the middle of
        // a word.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream in(line);
        std::string key;
        // Blank and comment lines are skipped here but have been counted, so error messages match
        // the text.
        if (!(in >> key)) continue;
        // Handled ahead of the number parsing, since its arguments are names.
        if (key == "render") {
            std::vector<std::string> words;
            for (std::string w; in >> w;) words.push_back(w);
            if (!RenderRecordFromText(key, words, &renderRecord)) return fail("'render' takes line, spark, ground, model, fog or plate");
            continue;
        }
        std::vector<float> v;
        std::string word;
        std::string mode;
        std::vector<std::string> names;
        while (in >> word) {
            try {
                size_t used = 0;
                v.push_back(std::stof(word, &used));
                // stof stops at the first character it cannot use, so "1.5x" parses as 1.5 with
                // used = 3 and is caught by this comparison.
                if (used != word.size()) return fail("'" + word + "' is not a number");
            } catch (...) {
                // Words that are no numbers reach this handler through stof's exception. These
                // three keys collect them as names, "age" keeps one as its mode, and elsewhere
                // they are an error.
                if (key == "layers" || key == "sonic" || key == "dome") {
                    names.push_back(word);
                    continue;
                }
                if (key != "age") return fail("'" + word + "' is not a number");
                mode = word;
            }
        }
        // Tests the number of values. A known key with too few, too many or out-of-range values
        // fails its branch and ends up at the error below the chain.
        auto need = [&](size_t lo, size_t hi) { return v.size() >= lo && v.size() <= hi; };
        auto at = [&](size_t i, float dflt) { return i < v.size() ? v[i] : dflt; };
        if (key == "particles" && need(1, 1) && v[0] >= 0 && v[0] <= 65535) {
            d.pNumMax = static_cast<uint16_t>(v[0]);
        } else if (key == "life" && need(1, 2)) {
            d.ageMax = v[0];
            d.ageMaxChange = at(1, 0);
        } else if (key == "mass" && need(1, 2)) {
            d.mass = v[0];
            d.massChange = at(1, 0);
        } else if (key == "rate" && need(1, 2)) {
            // Clears bit 0x80 so that BuildParticleData stores the rate keys; the lower bits,
            // including the one set by "local", survive.
            d.pType &= 0x7F;
            d.per = {{0, 0.0f, v[0], at(1, 0)}};
        } else if (key == "burst" && need(2, 2)) {
            // The counterpart of "rate": the bit makes BuildParticleData store the interval keys.
            // Of a "rate" and a "burst" line the later decides.
            d.pType |= 0x80;
            d.interval = {{0, 0.0f, v[0], v[1], {0, 0}}};
        } else if (key == "size" && need(1, 2)) {
            d.size = {{0, 0.0f, v[0], at(1, 0)}};
        } else if (key == "speed" && need(1, 3)) {
            d.vel = {{0, 0.0f, v[0], at(1, 0), at(2, 0)}};
        } else if (key == "spin" && need(2, 4)) {
            d.rotate = {{0, 0.0f, v[0], v[1], at(2, 0), at(3, 0)}};
        } else if (key == "age" && v.empty() && (mode == "time" || mode == "anim" || mode == "eternal")) {
            // time, anim and eternal are stored as 0, 1 and 2. The condition has already ruled out
            // other words.
            d.ageType = mode == "time" ? 0 : mode == "anim" ? 1 : 2;
        } else if (key == "local" && v.empty()) {
            d.pType |= 1;
        } else if (key == "square" && need(2, 3) && at(2, 1) >= 1 && at(2, 1) <= 32767) {
            // The optional third value is a number of keys, limited to what the 16-bit keyNums can
            // hold.
            const int n = static_cast<int>(at(2, 1));
            std::vector<EfctEmitterSizeKey> keys;
            // The keys have equal sizes and differ only in time: "square 2 3 4" gives four keys of
            // 2 by 3 at 0, 0.001, 0.002 and 0.003.
            for (int k = 0; k < n; k++) keys.push_back({n > 1 ? 1 : 0, 0.001f * static_cast<float>(k), v[0], v[1]});
            e.emitterType = 0;
            e.keys = KeyBytes(keys);
            e.keyNums = static_cast<int16_t>(n);
        } else if (key == "sphere" && need(2, 3)) {
            e.emitterType = 2;
            e.keys = KeyBytes(std::vector<EfctSphereEmitterKey>{{0, 0.0f, v[0], v[1], static_cast<uint32_t>(at(2, 65535))}});
            e.keyNums = 1;
        } else if (key == "cuboid" && need(3, 4)) {
            e.emitterType = 27;
            e.keys = KeyBytes(std::vector<EfctCuboidEmitterKey>{{0, 0.0f, v[0], v[1], v[2]}});
            e.keyNums = 1;
            // Overwrites the birth type even when the fourth value is missing, so a "points" line
            // must come after "cuboid" to keep its own setting.
            e.emitterBirthType = static_cast<uint8_t>(at(3, 1));
        } else if (key == "rotate" && need(3, 3)) {
            e.rotate = {v[0], v[1], v[2], 0.0f};
        } else if (key == "points" && need(1, 1) && v[0] >= 0 && v[0] <= 255) {
            e.emitPointNums = static_cast<int16_t>(v[0]);
            // Points come with birth type 3, which stays in force until a later "cuboid" line.
            e.emitterBirthType = 3;
        } else if (key == "lightning" && need(1, 3) && at(1, 12) >= 0 && at(1, 12) <= 255 && at(2, 2) >= 0 &&
                   at(2, 2) <= 255) {
            PThunderDesc t = PThunderSampleDesc();
            // Setting minimum and maximum to the same value leaves no spread, so the text fixes
            // the shape. "lightning 0.5" has 12 nodes and level 2 by default.
            t.thunder.branchLengthMinRate = t.thunder.branchLengthMaxRate = v[0];
            t.thunder.nodeMinNums = t.thunder.nodeMaxNums = static_cast<uint8_t>(at(1, 12));
            t.thunder.level = static_cast<uint8_t>(at(2, 2));
            t.thunder.branchRate = 100;
            renderRecord = BuildRenderRecord(EFCT_P_THUNDER, BuildPThunderInitData(t));
        } else if (key == "ribbon" && need(1, 2) && v[0] >= 0 && v[0] <= 255 && at(1, 0) >= 0 && at(1, 0) <= 255) {
            POstraleDesc r = POstraleSampleDesc();
            r.ribbon.pointNums = static_cast<uint8_t>(v[0]);
            r.ribbon.maxInterNums = static_cast<uint8_t>(at(1, 0));
            // Interpolation is switched on only if there are points to insert: "ribbon 8" gives
            // type 0, and "ribbon 8 3" gives type 1.
            r.ribbon.interType = r.ribbon.maxInterNums ? 1 : 0;
            renderRecord = BuildRenderRecord(EFCT_P_OSTRALE, BuildPOstraleInitData(r));
        } else if (ShapeEmitterFromText(key, v, &e)) {
        } else if (ParticleForceFromText(key, v, &forces)) {
        } else if (BatchRenderFromText(key, v, names, &render)) {
        } else {
            // Reached by unknown keys and by known ones with unsuitable values. The empty branches
            // just above did their work inside their conditions.
            return fail("'" + key + "' with these values is not understood");
        }
    }
    // Joined only now because the batch renderer needs the final ageMax. It is used only if no
    // "render", "lightning" or "ribbon" line made a record; among those three the last line holds.
    return BuildParticleWorkRecordWithForces(BuildParticleData(d), BuildEmitterRecord(e),
                                             renderRecord.empty() ? BuildBatchRender(render, d.ageMax) : renderRecord,
                                             forces);
}

// ---- Spark, ground ring, model, fog, streak and plate records ----------------

namespace {

// The effect model's record (28 bytes), its name, its motion table (offsets
// from the model record, ended by 0) and the motion records with their names.
Bytes ModelRecord(const ModelRenderDesc& d) {
    EfctModelInitData m{};
    m.blendMode = d.blendMode;
    m.createChara = d.createChara;
    Bytes out = BuildStoredRecord(EfctModelInitDataUnserializeRecord, Raw(m), {NameOrNone(d.modelName)});
    // Without motions the table offset stays 0 and the record ends after the name.
    if (d.motions.empty()) return out;
    AlignTo(out, 4);
    const size_t table = out.size();
    SetU32(out, offsetof(EfctModelInitData, motionDataTable), static_cast<uint32_t>(table));
    // Reserves one word per motion plus a zero word as end mark: two motions take 12 bytes. The
    // space must exist before the motions are appended behind it.
    AppendZeros(out, 4 * (d.motions.size() + 1));
    for (size_t i = 0; i < d.motions.size(); i++) {
        AlignTo(out, 4);
        // `table` is an offset and not a pointer, so it stays valid while `out` grows and moves.
        SetU32(out, table + 4 * i, static_cast<uint32_t>(out.size()));
        // The name's offset counts from the motion record's own start, so the record can be built
        // apart and appended as it is.
        const Bytes motion = BuildStoredRecord(EfctModelMotionDataUnserializeRecord, Raw(EfctModelMotionData{}),
                                               {Name(d.motions[i])});
        AppendRaw(out, motion.data(), motion.size());
    }
    AlignTo(out, 4);
    return out;
}

// The motion table is not one of the layout's slots, so it and its entries are freed here before
// the general routine releases the name and the model record.
void FreeModelRecordCopy(EfctModelInitData* m) {
    if (!m) return;
    if (EePtr32<EfctModelMotionData>* table = m->motionDataTable.get()) {
        for (int i = 0; table[i]; i++) FreeStoredRecordCopy(EfctModelMotionDataUnserializeRecord, table[i].get());
        zuFree(table);
    }
    FreeStoredRecordCopy(EfctModelInitDataUnserializeRecord, m);
}

}  // namespace

// The key lists follow the layout's slot order, with the texture animation's name last. Swapping
// two would still build, but would put keys under the wrong field.
Bytes BuildLineRenderRecord(const LineRenderDesc& d) {
    EfctPLineInitData r{};
    r.blendMode = d.blendMode;
    return StoredRenderRecord(EFCT_P_LINE, EfctPLineInitDataUnserializeRecord, r,
                              {Keys(d.outWidth), Keys(d.length), Keys(d.colors), Keys(d.minDist), Keys(d.maxDist),
                               Keys(d.anims), NameOrNone(d.animName)});
}

Bytes BuildSparkRenderRecord(const SparkRenderDesc& d) {
    EfctSparkInitData r{};
    r.flg = d.flg;
    r.blendMode = d.blendMode;
    return StoredRenderRecord(EFCT_P_SPARK, EfctSparkInitDataUnserializeRecord, r,
                              {Keys(d.topH), Keys(d.bottomH), Keys(d.topSheeta), Keys(d.bottomSheeta),
                               Keys(d.colors), Keys(d.anims), NameOrNone(d.animName)});
}

// Twelve key lists and a name, in slot order. Front and back edge have separate height, angle,
// speed and colour lists, so keep the pairs in this order when adding a field.
Bytes BuildGroundRenderRecord(const GroundRenderDesc& d) {
    EfctGroundSonicInitData r{};
    r.flg = d.flg;
    r.blendMode = d.blendMode;
    r.w_seg = d.w_seg;
    r.h_seg = d.h_seg;
    return StoredRenderRecord(EFCT_P_GROUND_SONIC, EfctGroundSonicInitDataUnserializeRecord, r,
                              {Keys(d.frontH), Keys(d.backH), Keys(d.wide), Keys(d.frontSheeta), Keys(d.backSheeta),
                               Keys(d.frontOmega), Keys(d.backOmega), Keys(d.vSheeta), Keys(d.vWide),
                               Keys(d.frontColors), Keys(d.backColors), Keys(d.anims), NameOrNone(d.animName)});
}

// The only renderer here with a whole record nested behind its keys. Keys and model use different
// offset bases, so the model cannot go through the slot list.
Bytes BuildModelRenderRecord(const ModelRenderDesc& d) {
    EfctPModelRenderInitData r{};
    r.flg = d.flg;
    r.normType = d.normType;
    Bytes renderer = BuildStoredRecord(EfctPModelRenderInitDataUnserializeRecord, Raw(r),
                                       {Keys(d.colors), Keys(d.anims), Keys(d.scales)});
    // The model's offset counts from the render record, 8 bytes before.
    AlignTo(renderer, 4);
    // Taken after aligning and before appending, so it points at the model's first byte. A
    // renderer of 96 bytes stores 8 + 96 = 104.
    SetU32(renderer, offsetof(EfctPModelRenderInitData, modelInitData), static_cast<uint32_t>(8 + renderer.size()));
    const Bytes model = ModelRecord(d);
    AppendRaw(renderer, model.data(), model.size());
    return BuildRenderRecord(EFCT_P_MODEL, renderer);
}

Bytes BuildFogRenderRecord(const FogRenderDesc& d) {
    EfctPFogRenderInitData r{};
    r.animInitFlg = d.animInitFlg;
    r.blendMode = d.blendMode;
    r.sTime = d.sTime;
    r.sOffset = d.sOffset;
    r.tTime = d.tTime;
    r.tOffset = d.tOffset;
    r.texRate = d.texRate;
    r.alphaTime = d.alphaTime;
    r.alphaRate = d.alphaRate;
    return StoredRenderRecord(EFCT_P_FOG, EfctPFogRenderInitDataUnserializeRecord, r,
                              {Keys(d.colors), Keys(d.anims), Keys(d.scales), NameOrNone(d.animName)});
}

// Segment counts and direction values are copied into the fixed part; the measures that vary over
// time go in as key lists.
Bytes BuildPlateRenderRecord(const PlateRenderDesc& d) {
    EfctParticlePlateInitData r{};
    r.flg = d.flg;
    r.blendMode = d.blendMode;
    r.w_seg = d.w_seg;
    r.h_seg = d.h_seg;
    r.dir_base = d.dirBase;
    r.dir_rand = d.dirRand;
    return StoredRenderRecord(EFCT_P_PLATE, EfctParticlePlateInitDataUnserializeRecord, r,
                              {Keys(d.width), Keys(d.height), Keys(d.radius), Keys(d.amp), Keys(d.colors),
                               Keys(d.anims), NameOrNone(d.animName)});
}

// The first word picks the renderer and the optional second one names its animation or model;
// without it the description's defaults apply. On false *render is not written.
bool RenderRecordFromText(const std::string& key, const std::vector<std::string>& words, Bytes* render) {
    if (key != "render" || words.empty() || words.size() > 2) return false;
    const std::string& kind = words[0];
    const std::string name = words.size() > 1 ? words[1] : "";
    // A single all-zero key, used where a named animation needs at least one key to go with it.
    const std::vector<EfctAnimKey> anims = {{0, 0.0f, 0, 0, 0.0f, 0.0f}};
    if (kind == "line") {
        LineRenderDesc d;
        if (!name.empty()) d.animName = name;
        *render = BuildLineRenderRecord(d);
    } else if (kind == "spark") {
        SparkRenderDesc d;
        // A name changes three settings together: flg is cleared, the one animation key is added
        // and the name is stored. Ground and plate do the same.
        if (!name.empty()) {
            d.flg = 0;
            d.anims = anims;
            d.animName = name;
        }
        *render = BuildSparkRenderRecord(d);
    } else if (kind == "ground") {
        GroundRenderDesc d;
        if (!name.empty()) {
            d.flg = 0;
            d.anims = anims;
            d.animName = name;
        }
        *render = BuildGroundRenderRecord(d);
    } else if (kind == "model") {
        ModelRenderDesc d;
        if (!name.empty()) {
            d.modelName = name;
            // Gives the model one motion, named after it: a model "abc" gets "abc-0".
            d.motions = {name + "-0"};
        }
        *render = BuildModelRenderRecord(d);
    } else if (kind == "fog") {
        FogRenderDesc d;
        if (!name.empty()) d.animName = name;
        *render = BuildFogRenderRecord(d);
    } else if (kind == "plate") {
        PlateRenderDesc d;
        if (!name.empty()) {
            d.flg = 0;
            d.anims = anims;
            d.animName = name;
        }
        *render = BuildPlateRenderRecord(d);
    } else {
        return false;
    }
    return true;
}

// True means the type is known and the copy has been released. On false nothing was touched and
// the caller still owns the renderer.
bool FreeRenderRecordCopy(int type, void* renderer) {
    switch (type) {
    case EFCT_P_LINE: FreeStoredRecordCopy(EfctPLineInitDataUnserializeRecord, renderer); return true;
    case EFCT_P_SPARK: FreeStoredRecordCopy(EfctSparkInitDataUnserializeRecord, renderer); return true;
    case EFCT_P_GROUND_SONIC: FreeStoredRecordCopy(EfctGroundSonicInitDataUnserializeRecord, renderer); return true;
    case EFCT_P_FOG: FreeStoredRecordCopy(EfctPFogRenderInitDataUnserializeRecord, renderer); return true;
    case EFCT_P_PLATE: FreeStoredRecordCopy(EfctParticlePlateInitDataUnserializeRecord, renderer); return true;
    case EFCT_P_OSTRALE: FreePOstraleInitDataCopy(renderer); return true;
    case EFCT_P_THUNDER: FreePThunderInitDataCopy(renderer); return true;
    case EFCT_P_SPARK2: FreeSpark2InitDataCopy(renderer); return true;
    case EFCT_P_MODEL:
        // The model's address lives inside the renderer, so the model has to go first. The null
        // test guards that read; the general routine below accepts null itself.
        if (renderer) FreeModelRecordCopy(static_cast<EfctPModelRenderInitData*>(renderer)->modelInitData.get());
        FreeStoredRecordCopy(EfctPModelRenderInitDataUnserializeRecord, renderer);
        return true;
    default: return false;
    }
}

}  // namespace mk
