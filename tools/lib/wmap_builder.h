// The world map's menu archive (data 304 for language 0, 305 for the
// others): plain layout objects for the markers, route dots, cursor and
// piece; and the world-map texts (message kind 10, entry 54159) with the
// town events' names, which the resident archive carries, since the load
// screen at the title names the saves' places with them too. Shared by the demo disc writer and the tests.
#pragma once
#include <string>
#include <utility>
#include <vector>

#include "platform/cdvd/cd_darfile.h"

namespace mk {

constexpr int WMAP_MENU_FILE_0 = 304, WMAP_MENU_FILE_1 = 305;
constexpr int WMAP_MAP_ID = 320;
constexpr unsigned WMAP_MESSAGES = 54159;

// The archive as it sits at data id `file`.
bool BuildWorldMapMenuArchive(int file, std::vector<unsigned char>& out, std::string& error);

// The world-map texts (entry 54159) and the town events' names (message
// kind 21, entry 32065), appended to `out` as archive entries.
constexpr unsigned TOWN_EVENT_MESSAGES = 32065;
bool WorldMapMessageEntries(std::vector<CdDarEntry>& out, std::string& error);

// The place, camp and facility pictures, each data file one texture under
// the number the game registers it by, as (data id, file bytes) pairs: the
// facilities' fill their window's frame (FACILITY_PICTURE_W x _H, a room
// with shelves of goods and a counter), the others are tiny textures of one
// colour.
constexpr int FACILITY_PICTURE_W = 280, FACILITY_PICTURE_H = 240;
bool BuildWorldMapPictures(std::vector<std::pair<int, std::vector<unsigned char>>>& out, std::string& error);

}  // namespace mk
