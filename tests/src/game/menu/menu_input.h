// The pad bits and sound calls the menu test program sees: set per frame by
// the tests (the pad layer answers while `on` is false), recorded sounds;
// and what reached the drawing primitives: texts handed to the font code
// conversion, frames and archive messages drawn.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct MenuInput {
    bool on = false;
    uint16_t push = 0, repeat = 0, press = 0;
    bool choose = false, cancel = false, help = false, pause = false, reset = false;   // reset: game function 12
    std::vector<int> sounds;
};

extern MenuInput menu_input;

struct MenuDrawn {
    struct Frame {
        int tex_type, x, y, w, h;
    };
    struct Message {
        int x, y, msg_type, msg_id;
    };
    std::vector<std::string> texts;
    std::vector<Frame> frames;
    std::vector<Message> messages;
};

extern MenuDrawn menu_drawn;
