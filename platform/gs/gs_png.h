// Displayed pictures as PNG files (libpng): written as 8-bit RGB, since the
// screen has no transparency, and read back for checks.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/gs/gs_present.h"

// Writes the picture's colours to "PATH.part" and renames it to `path` when
// complete; false with `error` naming the file and the reason when it cannot
// be written (no partial file is left).
bool GsPngWrite(const std::string& path, const GsPicture& picture, std::string& error);
// Reads any PNG as 8-bit RGBA rows (top to bottom); false with `error` set.
bool GsPngRead(const std::string& path, uint32_t& width, uint32_t& height, std::vector<uint8_t>& rgba,
               std::string& error);
