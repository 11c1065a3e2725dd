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
    std::map<int, std::vector<int>> unit_unites;    // unit -> unite attack of slots 0..3
    std::map<int, std::vector<int>> chara_unites;   // character -> unite attacks taken part in
    std::set<int> learned, members_all;             // unite attacks learned; with every member able
    std::set<std::pair<int, int>> usable_unites;    // (unit, slot) usable now
    std::map<int, std::vector<int>> unite_members;  // unite attack -> members
    std::map<int, int> ride_chara;                  // ride-on type -> mount character
    std::map<std::pair<int, int>, int> unit_chara;  // (unit, slot) -> character
    std::set<std::pair<int, int>> ride_able;        // (unit, mount) the unit may ride
    std::vector<int> rides;                         // mounts put on (+id) and taken off (-id), in order
    bool data_fake = false;                         // the data and texture calls below are intercepted
    std::vector<int> loads, frees;                  // data files loaded at an address, released
    int loading_frames = 0;
    std::vector<void*> tex_added, tex_deleted;
    std::map<int, int> refusal_line;                // character -> message of its swap refusal
    std::vector<Subtitle> subtitles;
    int subtitle_status = 0;
    bool subtitle_open = false;
    // Skills: the real records answer where these hold nothing.
    std::map<int, int> level, skill_slots;          // character -> level, slot count
    bool skill_fake = false;                        // grow types and costs below
    std::set<int> skills;                           // skills the characters can have
    std::map<std::pair<int, int>, int> skill_cost;  // (skill, level) -> points
    std::set<int> skill_refused;                    // skills no slot takes
    int saw_tooth = 0;                              // vibrations started
};

extern PartyFakes fakes;
