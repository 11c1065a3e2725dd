// Map element files of the map's sounds, emitters and effects, built on the
// host for mkmapelem, the tests and the fuzz corpora: sound entries (".sei"),
// emitter points (".emt") and the effect list ("_effect.efb"). Layouts in
// docs/map-elements.md.
#pragma once
#include <cstdint>
#include <cstring>
#include <vector>

#include "src/game/g_map_effect.h"
#include "src/game/g_map_emitter.h"
#include "src/game/g_map_sound.h"

namespace mkmapelem {

using Bytes = std::vector<uint8_t>;

template <class T>
void Put(Bytes& b, size_t at, const T& v) {
    if (b.size() < at + sizeof v) b.resize(at + sizeof v, 0);
    std::memcpy(b.data() + at, &v, sizeof v);
}

// One sound entry: its shape (0 point, 1 path, 2 bounding cube; other
// values are stored as given) and where it is heard.
struct SoundEntry {
    int type = SE_PRIM_POINT;
    int id_se = 1;
    float start = 100.0f, end = 400.0f;   // fall-off distances
    float pos[4] = {0, 0, 0, 1};          // point position or box centre
    float half = 50.0f;                   // box half size
};

inline Bytes SoundFile(const std::vector<SoundEntry>& entries) {
    Bytes b;
    const size_t table = sizeof(SEHeader);
    size_t at = table + 4 * entries.size();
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
            for (int i = 0; i < 6; i++) {
                const int axis = i / 2;
                const float sign = i % 2 ? -1.0f : 1.0f;
                c.vecPlanes[i][axis] = sign;
                c.vecPlanes[i][3] = -(sign * e.pos[axis] + e.half);
            }
            for (int k = 0; k < 8; k++)
                for (int a = 0; a < 3; a++) c.vecAreaVertices[k][a] = e.pos[a] + (k >> a & 1 ? e.half : -e.half);
            Put(b, at, c);
            at += sizeof c;
        } else if (e.type == SE_PRIM_PATH) {
            Put(b, at, head);
            at += sizeof head;
        } else {
            SEPrim_Point p = {};
            p.head = head;
            std::memcpy(p.vecPosition, e.pos, sizeof p.vecPosition);
            Put(b, at, p);
            at += sizeof p;
        }
    }
    b.resize(at, 0);
    const SEHeader h = {static_cast<s32>(entries.size()), static_cast<s32>(b.size()), 0, 0};
    Put(b, 0, h);
    for (size_t i = 0; i < offsets.size(); i++) Put(b, table + 4 * i, offsets[i]);
    return b;
}

// Emitter groups: the points of each; an empty group is stored with offset 0.
inline Bytes EmitterFile(const std::vector<std::vector<zuFVec>>& groups) {
    Bytes b;
    const size_t table = sizeof(EfctEmitterHeader);
    size_t at = (table + 8 * groups.size() + 15) & ~size_t{15};
    for (size_t g = 0; g < groups.size(); g++) {
        EfctEmitterTable t = {0, static_cast<u32>(groups[g].size())};
        if (!groups[g].empty()) {
            t.offset = static_cast<u32>(at);
            for (const zuFVec& p : groups[g]) {
                Put(b, at, p);
                at += sizeof p;
            }
        }
        Put(b, table + 8 * g, t);
    }
    b.resize(at, 0);
    const EfctEmitterHeader h = {static_cast<s32>(b.size()), static_cast<s32>(groups.size()),
                                 static_cast<s32>(groups.size())};
    Put(b, 0, h);
    return b;
}

// An effect list entry with nothing switched: no flags, no scrolls, no
// event group, full emission.
inline MapEfctElem EffectEntry(int efctno, int edhid, int kind, int hitid = -1) {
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

inline Bytes EffectList(const std::vector<MapEfctElem>& entries, float sea_height = 0.0f, int version = MAP_EFCT_VERSION) {
    Bytes b;
    MapEfctInfo h = {};
    h.version = static_cast<u8>(version);
    h.dataNum = static_cast<u16>(entries.size());
    h.seaHeight = sea_height;
    Put(b, 0, h);
    for (size_t i = 0; i < entries.size(); i++) Put(b, sizeof h + sizeof(MapEfctElem) * i, entries[i]);
    b.resize(sizeof h + sizeof(MapEfctElem) * entries.size(), 0);
    return b;
}

// Samples: a point, a path and a box of sound; two emitter groups and an
// empty one; a list of a fire on event point 0, a glow switched by game
// flag 100 and a mist shown with map event group 1.
inline Bytes SampleSoundFile() {
    SoundEntry point, path, box;
    point.pos[0] = 120.0f;
    path.type = SE_PRIM_PATH;
    path.id_se = 2;
    box.type = SE_PRIM_BOUNDING_CUBE;
    box.id_se = 3;
    box.pos[2] = -200.0f;
    return SoundFile({point, path, box});
}

inline Bytes SampleEmitterFile() {
    return EmitterFile({{{0, 0, 0, 1}, {50, -20, 0, 1}, {100, 0, 0, 1}}, {}, {{-40, -10, 60, 1}}});
}

inline Bytes SampleEffectList() {
    MapEfctElem fire = EffectEntry(0, 1, 1, 0);
    MapEfctElem glow = EffectEntry(1, 2, 1, 1);
    glow.startflag = 100;
    glow.pp_dist = 300;
    glow.pp_rate = 100;
    MapEfctElem mist = EffectEntry(2, 3, 43);
    mist.bg_group = 1;
    return EffectList({fire, glow, mist}, 25.0f);
}

}  // namespace mkmapelem
