#include "src/game/g_map_table.h"

#include <cstdio>
#include <cstring>

// Only the battle maps' archives are known so far: rows 314 to 363 are
// "tslg001" to "tslg050", whose data ids follow from their number. The names
// of the other rows come with the game data.
int gMapGetFileIDFromMapID(int id) {
    const int k = id - 313;
    if (k >= 1 && k <= 15) return 407 + k;
    if (k >= 17 && k <= 47) return 406 + k;
    return 0;
}

int gMapGetDiffFileIDFromMapID(int) { return 0; }

const char* gMapGetSceneComment(int) { return ""; }

int gMapGetMapIDFromScenePrefix(const char* prefix) {
    if (!prefix) return -1;
    for (int id = 314; id < MAP_TABLE_NUM; id++) {
        char name[8];
        std::snprintf(name, sizeof name, "tslg%03d", id - 313);
        if (std::strcmp(prefix, name) == 0) return id;
    }
    return -1;
}
