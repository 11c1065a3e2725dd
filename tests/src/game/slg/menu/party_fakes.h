// The battle state the party menus read, faked per test: which unit holds a
// character and its side, rune slots and their rules, the magics of a unit's
// runes, and the subtitle window of the explanations. Cleared by Reset().
#pragma once
#include <map>
#include <set>
#include <utility>
#include <vector>

struct PartyFakes {
    struct Magic {
        int id = 0, count = 0, max = 0;
    };
    struct Subtitle {
        int name_id, msg_id;
    };
    std::map<int, int> unit_of;     // character -> unit (else -1)
    std::map<int, int> unit_type;   // unit -> type (else friend)
    std::set<int> usable_runes;     // spheres the units may use now
    std::map<std::pair<int, int>, int> spheres;   // (character, slot) -> sphere
    std::set<std::pair<int, int>> no_slot;        // (character, slot) the character lacks
    std::set<std::pair<int, int>> fixed_slot;     // (character, slot) that may not be emptied
    std::set<int> refused_spheres;                // spheres no slot takes
    std::map<std::pair<int, int>, Magic> magics;  // (sphere, level) -> magic
    std::vector<Subtitle> subtitles;
    int subtitle_status = 0;
    bool subtitle_open = false;
};

extern PartyFakes fakes;
