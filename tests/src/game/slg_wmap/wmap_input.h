// What the world map's tests feed in through wrapped services (pad, event
// check, loading, fades, map scene) and what they record (sounds, streams).
#pragma once
#include <functional>
#include <vector>

#include "zu/zu_types.h"

struct WmapInput {
    // Pad: direction and shoulder repeats, stick, held buttons; key functions
    // choose (0) and cancel (1) on this frame.
    u16 repeat = 0, press = 0, push = 0;
    float dir = 0, power = 0;
    int choose = 0, cancel = 0;
    // Event check result; `on_event` (when set) is called first with the
    // argument and may change it.
    int scene = 0;
    std::function<void(int run)> on_event;
    int loading = 0;
    int fade_end = 1;
    bool stream_playing = false;
    int stream_now = -1;   // tune of stream 1, -1 once faded out
    int camera_mode = -1;
    std::vector<int> sounds;
    std::vector<int> streams;   // tunes started on stream 1
    std::vector<int> scenes_read, scenes_deleted;
    std::vector<unsigned> files_loaded, files_freed;
    // The card menus: what they answer (1 backed out, 2 done, 3 loaded with
    // the opening event) and the modes they were run in, once per frame.
    int mc_result = 1;
    std::vector<int> mc_modes;
};
extern WmapInput wmap_in;
