/*
 * Writes the displayed frames that are due as PNG files; the first failed write leaves its message
 * in the dump's error, and that blocks later ones.
 */
#include "app/app_frames.h"

#include <cstdio>

#include "platform/gs/gs_png.h"

std::string AppFrameFileName(const std::string& dir, uint32_t count) {
    char name[32];
    std::snprintf(name, sizeof name, "frame%06u.png", count);
    return dir + "/" + name;
}

bool AppFrameDumpWrite(AppFrameDump& dump, const GsPicture& picture, uint32_t count) {
    if (!dump.error.empty()) return false;
    // With every at 3, counts 3 and 6 are written; a skipped frame still returns true.
    if (dump.every < 1 || count % static_cast<uint32_t>(dump.every) != 0) return true;
    if (!GsPngWrite(AppFrameFileName(dump.dir, count), picture, dump.error)) return false;
    dump.written++;
    return true;
}
