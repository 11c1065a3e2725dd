// Displayed frames written as PNG files (game --dump-frames DIR).
#pragma once
#include <cstdint>
#include <string>

#include "platform/gs/gs_present.h"

struct AppFrameDump {
    std::string dir;
    long every = 1;        // every Nth displayed frame (display switches N, 2N, ...)
    long written = 0;
    std::string error;     // the first failure; nothing more is written after it
};

// The file of display switch `count`: DIR/frameNNNNNN.png.
std::string AppFrameFileName(const std::string& dir, uint32_t count);
// Writes the picture when its number is due. False once a write has failed.
bool AppFrameDumpWrite(AppFrameDump& dump, const GsPicture& picture, uint32_t count);
