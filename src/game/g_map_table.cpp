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

const char* gMapGetScenePrefix(int id) {
    static char battle[50][8];
    if (id == 0) return "dummy";
    const int k = id - 313;
    if (k < 1 || k > 50) return "";
    if (!battle[k - 1][0]) std::snprintf(battle[k - 1], sizeof battle[k - 1], "tslg%03d", k);
    return battle[k - 1];
}

// Rows whose prefix is not known yet ("") match nothing.
int gMapGetMapIDFromScenePrefix(const char* prefix) {
    if (!prefix || !prefix[0]) return -1;
    for (int id = 1; id < MAP_TABLE_NUM; id++)
        if (std::strcmp(prefix, gMapGetScenePrefix(id)) == 0) return id;
    return -1;
}
