// The map table: for each map id (0 to 363) its archive's data ids and its
// display name.
#pragma once

constexpr int MAP_TABLE_NUM = 364;

int gMapGetFileIDFromMapID(int id);
int gMapGetDiffFileIDFromMapID(int id);
const char* gMapGetSceneComment(int id);
// The map's scene prefix: "dummy" for row 0, "tslg001" to "tslg050" for the
// battle maps 314 to 363; the other rows come with the game data (so far "").
const char* gMapGetScenePrefix(int id);
// The map id (1 to 363) whose scene prefix is `prefix`, -1 when none.
int gMapGetMapIDFromScenePrefix(const char* prefix);
