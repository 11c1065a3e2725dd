// The pad bits and sound calls the menu test program sees: set per frame by
// the tests (the pad layer answers while `on` is false), recorded sounds.
#pragma once
#include <cstdint>
#include <vector>

struct MenuInput {
    bool on = false;
    uint16_t push = 0, repeat = 0;
    bool choose = false, cancel = false;
    std::vector<int> sounds;
};

extern MenuInput menu_input;
