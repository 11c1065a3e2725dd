// Screen capture to the development host: the displayed frame buffer (and on
// request the Z buffer) read back from GS memory and written as 24-bit BMP
// files through the host device. An interlaced frame-mode display holds one
// field per buffer: it takes two calls, one per field, merged into one image
// of twice the height.
#pragma once
#include "platform/gs/gs_lib.h"
#include "zu/zu_types.h"

constexpr int CAPTURE_WIDTH = 640;      // widest display a capture takes
constexpr int CAPTURE_PREFIX_SIZE = 32;
constexpr int CAPTURE_FILE_NAME_SIZE = 64;

// The file-name prefix: at most 31 letters, digits, '_' or '-'; anything else
// is refused with a message and leaves no prefix. Null clears it.
void zuSetCapturePrefix(const char* prefix);
const char* zuCapturePrefix();
// A name for the next capture only (null: numbered again). Refused with a
// message, leaving captures numbered, when it is empty, longer than 63
// characters or holds a path or device separator.
void zuSetCaptureFileName(const char* name);
// Captures the display `disp` describes; with `psmz` nonzero the Z buffer in
// that format first.
void zuCaptureScreen(const sceGsDispEnv* disp, int psmz);
// 1 while the second field of a two-field capture is awaited.
int zuCaptureNext();
