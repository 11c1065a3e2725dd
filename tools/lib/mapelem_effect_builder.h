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
#include "tools/lib/bytes.h"

namespace mk {

// One sound entry: its shape (0 point, 1 path, 2 bounding cube; other
// values are stored as given) and where it is heard.
struct SoundEntry {
    int type = SE_PRIM_POINT;
    int id_se = 1;
    float start = 100.0f, end = 400.0f;   // fall-off distances
    float pos[4] = {0, 0, 0, 1};          // point position or box centre
    float half = 50.0f;                   // box half size
};

// The sound file: header, one offset per entry, then the entries from the
// next 16-byte boundary.
Bytes SoundFile(const std::vector<SoundEntry>& entries);

// Emitter groups: the points of each; an empty group is stored with offset 0.
Bytes EmitterFile(const std::vector<std::vector<zuFVec>>& groups);

// An effect list entry with nothing switched: no flags, no scrolls, no
// event group, full emission.
MapEfctElem EffectEntry(int efctno, int edhid, int kind, int hitid = -1);

// The effect list: its header, then the entries.
Bytes EffectList(const std::vector<MapEfctElem>& entries, float sea_height = 0.0f, int version = MAP_EFCT_VERSION);

// Samples: a point, a path and a box of sound; two emitter groups and an
// empty one; a list of a fire on event point 0, a glow switched by game
// flag 100 and a mist shown with map event group 1.
Bytes SampleSoundFile();

Bytes SampleEmitterFile();

Bytes SampleEffectList();

}  // namespace mk
