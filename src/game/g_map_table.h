// The map table: for each map id (0 to 363) its archive path, scene prefix
// (the stem of the map's element file names), display name and the data ids
// of its archive in the packed data file.
#pragma once
#include <array>

constexpr int MAP_TABLE_NUM = 364;
// Rows 314 to 363 are the battle maps "tslg001" to "tslg050".
constexpr int MAP_TABLE_BATTLE_FIRST = 314;

using MapTableTexts = std::array<const char*, MAP_TABLE_NUM>;
using MapTableIds = std::array<int, MAP_TABLE_NUM>;
// The five parallel rows: archive path ("works/conv/dar/" + prefix + ".dar"),
// scene prefix, display name, data id of the archive (0: read by path) and
// the battle-map variant's data id (0 in every row).
extern const MapTableIds maptable_darid;
extern const MapTableIds bmaptable_darid;
extern const MapTableTexts maptable_filepath;
extern const MapTableTexts maptable_sceneprefix;
extern const MapTableTexts maptable_comment;

// Ids outside 0..363 (scripts hand them over) give "" and 0.
const char* gMapGetFilePath(int id);
const char* gMapGetScenePrefix(int id);
const char* gMapGetSceneComment(int id);
int gMapGetFileIDFromMapID(int id);
int gMapGetDiffFileIDFromMapID(int id);
// The first map id from 1 to 363 whose prefix is `prefix` (exact); -1 when
// none, so "dummy" (row 0) gives -1.
int gMapGetMapIDFromScenePrefix(const char* prefix);
