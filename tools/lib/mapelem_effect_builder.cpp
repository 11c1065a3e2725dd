// Bodies of the builder in tools/lib/mapelem_effect_builder.h.
#include "tools/lib/mapelem_effect_builder.h"

namespace mk {

// Serialises sounds, emitter points and effects into byte buffers, with sample data for each.
// SoundFile and EmitterFile reserve room for a header and table, write the data at a running
// offset `at`, and fill in the header once the total size is fixed. EffectList needs no table,
// because its entries have one fixed size and follow the header directly. Offsets count from the
// start of the file.
Bytes SoundFile(const std::vector<SoundEntry>& entries) {
    Bytes b;
    const size_t table = sizeof(SEHeader);
    size_t at = table + 4 * entries.size();
    // Rounds up to a multiple of 16: 28 becomes 32, while 32 stays.
    at = (at + 15) & ~size_t{15};
    std::vector<uint32_t> offsets;
    for (const SoundEntry& e : entries) {
        offsets.push_back(static_cast<uint32_t>(at));
        SEPrim_Union head = {};
        head.type = static_cast<s8>(e.type);
        head.min = 0;
        head.max = 127;
        head.idSe = e.id_se;
        head.idControl = -1;
        head.fStartFallOff = e.start;
        head.fEndFallOff = e.end;
        if (e.type == SE_PRIM_BOUNDING_CUBE) {
            SEPrim_BoundingCube c = {};
            c.head = head;
            std::memcpy(c.vecCenter, e.pos, sizeof c.vecCenter);
            // Even i is the face on the positive side of an axis, odd i the negative one, with
            // normals pointing outwards. For centre z -200 and half 50, plane 4 gets d = 150
            // (inside is z < -150) and plane 5 gets d = -250 (z > -250).
            for (int i = 0; i < 6; i++) {
                const int axis = i / 2;
                const float sign = i % 2 ? -1.0f : 1.0f;
                c.vecPlanes[i][axis] = sign;
                c.vecPlanes[i][3] = -(sign * e.pos[axis] + e.half);
            }
            for (int k = 0; k < 8; k++)
                for (int a = 0; a < 3; a++) c.vecAreaVertices[k][a] = e.pos[a] + (k >> a & 1 ? e.half : -e.half);
            PutAt(b, at, c);
            at += sizeof c;
        } else if (e.type == SE_PRIM_PATH) {
            // A path entry is the head alone; e.pos and e.half are not stored.
            PutAt(b, at, head);
            at += sizeof head;
        } else {
            // Any other type value also gets the point layout.
            SEPrim_Point p = {};
            p.head = head;
            std::memcpy(p.vecPosition, e.pos, sizeof p.vecPosition);
            PutAt(b, at, p);
            at += sizeof p;
        }
    }
    // Must come before the header, which records b.size(). It also covers the case of no entries.
    b.resize(at, 0);
    const SEHeader h = {static_cast<s32>(entries.size()), static_cast<s32>(b.size()), 0, 0};
    PutAt(b, 0, h);
    for (size_t i = 0; i < offsets.size(); i++) PutAt(b, table + 4 * i, offsets[i]);
    return b;
}

Bytes EmitterFile(const std::vector<std::vector<zuFVec>>& groups) {
    Bytes b;
    const size_t table = sizeof(EfctEmitterHeader);
    size_t at = (table + 8 * groups.size() + 15) & ~size_t{15};
    for (size_t g = 0; g < groups.size(); g++) {
        EfctEmitterTable t = {0, static_cast<u32>(groups[g].size())};
        // An empty group leaves `at` alone, so the next group's points follow the previous ones
        // without a gap.
        if (!groups[g].empty()) {
            t.offset = static_cast<u32>(at);
            for (const zuFVec& p : groups[g]) {
                PutAt(b, at, p);
                at += sizeof p;
            }
        }
        PutAt(b, table + 8 * g, t);
    }
    b.resize(at, 0);
    const EfctEmitterHeader h = {static_cast<s32>(b.size()), static_cast<s32>(groups.size()),
                                 static_cast<s32>(groups.size())};
    PutAt(b, 0, h);
    return b;
}

// Starts from all zeros, then puts -1 in the fields where zero would be a real number or index.
// uniqueID is efctno + 1, so effect 0 gets 1; ids differ as long as the effect numbers do.
MapEfctElem EffectEntry(int efctno, int edhid, int kind, int hitid) {
    MapEfctElem e = {};
    e.efctno = static_cast<u16>(efctno);
    e.hitid = static_cast<s16>(hitid);
    e.edhid = edhid;
    e.flag = static_cast<s16>(kind);
    e.modelid = -1;
    e.startflag = e.endflag = -1;
    e.uniqueID = static_cast<s16>(efctno + 1);
    e.tex_id0 = e.tex_id1 = -1;
    e.pp_dist = -1;
    e.se_no = -1;
    e.bg_group = -1;
    return e;
}

Bytes EffectList(const std::vector<MapEfctElem>& entries, float sea_height, int version) {
    Bytes b;
    MapEfctInfo h = {};
    h.version = static_cast<u8>(version);
    // The count is 16 bits wide, so a list can hold at most 65535 entries.
    h.dataNum = static_cast<u16>(entries.size());
    h.seaHeight = sea_height;
    PutAt(b, 0, h);
    for (size_t i = 0; i < entries.size(); i++) PutAt(b, sizeof h + sizeof(MapEfctElem) * i, entries[i]);
    b.resize(sizeof h + sizeof(MapEfctElem) * entries.size(), 0);
    return b;
}

Bytes SampleSoundFile() {
    SoundEntry point, path, box;
    point.pos[0] = 120.0f;
    path.type = SE_PRIM_PATH;
    path.id_se = 2;
    box.type = SE_PRIM_BOUNDING_CUBE;
    box.id_se = 3;
    box.pos[2] = -200.0f;
    return SoundFile({point, path, box});
}

Bytes SampleEmitterFile() {
    // The empty middle group exercises the zero offset between two filled groups.
    return EmitterFile({{{0, 0, 0, 1}, {50, -20, 0, 1}, {100, 0, 0, 1}}, {}, {{-40, -10, 60, 1}}});
}

Bytes SampleEffectList() {
    MapEfctElem fire = EffectEntry(0, 1, 1, 0);
    MapEfctElem glow = EffectEntry(1, 2, 1, 1);
    glow.startflag = 100;
    glow.pp_dist = 300;
    glow.pp_rate = 100;
    // With hitid left out, the mist takes the default -1, unlike the fire and the glow.
    MapEfctElem mist = EffectEntry(2, 3, 43);
    mist.bg_group = 1;
    return EffectList({fire, glow, mist}, 25.0f);
}
}  // namespace mk
