// Textures of the menu system file (data 302 and 303, docs/menu-windows.md)
// that the screens between battles draw besides the window plates of
// window_tex_builder.h: the calendar of the save list and the world map's
// date plate (day-type icons and names, their animated bands, the slashes
// and the date digit strips), the camp's equipment menus, and the world
// map's map-name window with its icons and the travel question's choice
// plates; and the faces of the characters. Drawn here, so that those
// screens sample nothing but their own pictures.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/cdvd/cd_darfile.h"
#include "src/game/slg/slg_chara.h"

namespace mk {

// The week's five day types (1 to 5) are the elements fire, wind, earth,
// thunder and water: their icons (32 x 32), their names (72 x 72, also the
// large icons) and their bands (8 x 8 cells of 32 x 32, one a frame).
constexpr uint32_t CALENDAR_ICON_SMALL[5] = {16462, 16468, 16460, 16464, 16466};
constexpr uint32_t CALENDAR_ICON_LARGE[5] = {16463, 16469, 16461, 16465, 16467};
constexpr uint32_t CALENDAR_BAND[5] = {16577, 16580, 16576, 16578, 16579};

// The screens' textures as kind-2 archive entries, appended to `out`.
bool MenuScreenTexEntries(std::vector<CdDarEntry>& out, std::string& error);

// The save list's mark of a cleared game (160 x 40: four frames of 40 x 40),
// appended to `out`.
constexpr uint32_t CLEAR_ICON_TEX = 17932;
bool ClearIconEntry(std::vector<CdDarEntry>& out, std::string& error);

// The battle tutorial's two status-effect pages, a picture of 640 x 480
// each over the page's ten boxes: the beneficial statuses (18024, in
// English 18196) and the harmful ones (18023, 18191), appended to `out`.
// The tutorial loads them with data file TUTORIAL_PAGE_FILE (316, every
// language's but Japanese).
constexpr uint32_t TUTORIAL_PAGE_FILE = 316;
bool TutorialPageEntries(std::vector<CdDarEntry>& out, std::string& error);

// Faces for the characters that wear a battle model (the party and the
// enemy): each gets face texture DEMO_FACE_TEX + its id in every row and
// face of its record, a 128 x 128 portrait (a head and shoulders over a
// ground of a hue of its own, its top-right corner clear) appended to
// `entries` (the resident archive),
// so that the menus' face grids and plates show whom they list.
constexpr uint32_t DEMO_FACE_TEX = 62400;
// The clear top-right corner of each face, where the talk window's name runs.
constexpr int DEMO_FACE_NAME_CORNER_W = 10, DEMO_FACE_NAME_CORNER_H = 14;
bool DemoFaceEntries(std::vector<SCharaDataPre>& charas, std::vector<CdDarEntry>& entries, std::string& error);

}  // namespace mk
