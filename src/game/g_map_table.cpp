/*
 * Builds the archive path, scene prefix, display name and archive number of each map id at compile
 * time, and answers lookups in them. Row functions turn an id into a text, and the public arrays
 * hold pointers into those constant texts, so a returned string stays valid for the life of the
 * program and is never freed. The getters check the id before indexing, while the reverse lookup
 * compares prefixes row by row.
 */
#include "src/game/g_map_table.h"

#include <array>
#include <cstring>

namespace {

// The rows' texts, built at compile time. Rows 1 to 313 (event and field
// maps) come with the game data; until then they are numbered stand-ins
// "area001" to "area313".
constexpr int kTextMax = 40;
using Text = std::array<char, kTextMax>;

// Writes no terminator, so the buffer must start zeroed and keep a spare byte. The longest text, a
// path, takes 15 + 7 + 4 = 26 of the 40.
constexpr void put(Text& out, int& at, const char* s) {
    while (*s) out[at++] = *s++;
}
constexpr void put3(Text& out, int& at, int n) {
    out[at++] = static_cast<char>('0' + n / 100);
    out[at++] = static_cast<char>('0' + n / 10 % 10);
    out[at++] = static_cast<char>('0' + n % 10);
}

// "dummy" for row 0, else a word and the row's number in its group.
constexpr Text numbered(int id, const char* field, const char* battle) {
    Text t{};
    int at = 0;
    if (id == 0) put(t, at, "dummy");
    else if (id < MAP_TABLE_BATTLE_FIRST) put(t, at, field), put3(t, at, id);
    else put(t, at, battle), put3(t, at, id - MAP_TABLE_BATTLE_FIRST + 1);
    return t;
}

constexpr Text prefix_of(int id) { return numbered(id, "area", "tslg"); }

constexpr Text path_of(int id) {
    Text t{};
    int at = 0;
    const Text p = prefix_of(id);
    put(t, at, "works/conv/dar/");
    put(t, at, p.data());
    put(t, at, ".dar");
    return t;
}

constexpr Text comment_of(int id) { return numbered(id, "field map ", "battle map "); }

// Battle map k's archive; 16 and 48 to 50 are read by path.
constexpr int darid_of(int id) {
    // The numbers run on across map 16, which has none: id 328 is k = 15 and gives 422, id 330 is
    // k = 17 and gives 423.
    const int k = id - MAP_TABLE_BATTLE_FIRST + 1;
    if (k >= 1 && k <= 15) return 407 + k;
    if (k >= 17 && k <= 47) return 406 + k;
    return 0;
}

template <class F>
constexpr auto rows(F f) {
    std::array<Text, MAP_TABLE_NUM> out{};
    for (int i = 0; i < MAP_TABLE_NUM; i++) out[i] = f(i);
    return out;
}

constexpr auto kPaths = rows(path_of);
constexpr auto kPrefixes = rows(prefix_of);
constexpr auto kComments = rows(comment_of);

// Row 363 is battle map 363 - 314 + 1 = 50, "tslg050", so changing the row count or the first
// battle row without the other stops the build.
static_assert(prefix_of(MAP_TABLE_NUM - 1)[6] == '0' && prefix_of(MAP_TABLE_NUM - 1)[5] == '5');

bool valid(int id) { return id >= 0 && id < MAP_TABLE_NUM; }

template <const std::array<Text, MAP_TABLE_NUM>& T>
constexpr MapTableTexts pointers() {
    MapTableTexts out{};
    for (int i = 0; i < MAP_TABLE_NUM; i++) out[i] = T[i].data();
    return out;
}

template <class F>
constexpr MapTableIds ids(F f) {
    MapTableIds out{};
    for (int i = 0; i < MAP_TABLE_NUM; i++) out[i] = f(i);
    return out;
}

}  // namespace

constexpr MapTableTexts maptable_filepath = pointers<kPaths>();
constexpr MapTableTexts maptable_sceneprefix = pointers<kPrefixes>();
constexpr MapTableTexts maptable_comment = pointers<kComments>();
constexpr MapTableIds maptable_darid = ids(darid_of);
constexpr MapTableIds bmaptable_darid = ids([](int) { return 0; });

const char* gMapGetFilePath(int id) { return valid(id) ? maptable_filepath[id] : ""; }
const char* gMapGetScenePrefix(int id) { return valid(id) ? maptable_sceneprefix[id] : ""; }
const char* gMapGetSceneComment(int id) { return valid(id) ? maptable_comment[id] : ""; }
int gMapGetFileIDFromMapID(int id) { return valid(id) ? maptable_darid[id] : 0; }
int gMapGetDiffFileIDFromMapID(int id) { return valid(id) ? bmaptable_darid[id] : 0; }

int gMapGetMapIDFromScenePrefix(const char* prefix) {
    if (!prefix) return -1;
    for (int id = 1; id < MAP_TABLE_NUM; id++)
        if (std::strcmp(prefix, maptable_sceneprefix[id]) == 0) return id;
    return -1;
}
