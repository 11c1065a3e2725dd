// The radar's neighbours as its tests script them: the battle mode, grid
// size, attributes and units, and a recorder of the GL-like drawing (squares
// of the triangle strips with their colours, faces, bound textures).
#pragma once
#include <map>
#include <utility>
#include <vector>

namespace radarfake {

struct Square {
    float x0, y0, x1, y1;   // first and last vertex
    float rgba[4];
};

struct Radar {
    int game_mode = 1;
    int nums_v = 8, nums_h = 8;
    int dist_mode = 1;
    std::map<std::pair<int, int>, int> attr;       // (v, h) -> attribute
    std::map<std::pair<int, int>, int> unit_at;    // (v, h) -> unit
    std::map<int, std::pair<int, int>> own;        // unit -> its own cell
    std::map<int, int> size, type;                 // unit -> size, unit type
    int face_tex = 900;                            // every unit's face texture
    bool face_loaded = true;                       // whether that texture is loaded
    // Records.
    std::vector<Square> squares;
    std::vector<float> face_scales;   // the scale in force at each face drawn
    std::vector<int> textures;        // glBindTexture names, in order
    int queued = 0, exec_pause = 0, exec_start = 0, draw_pause = 0, draw_start = 0;
    std::vector<int> grid_switch;
    std::vector<unsigned> depth_funcs;   // glDepthFunc calls, in order
    // Drawing state.
    float colour[4] = {0, 0, 0, 0};
    float scale = 1.0f;
    bool in_kc = false;
    bool open = false;   // a square of cells is being drawn
};
extern Radar radar;

}  // namespace radarfake
