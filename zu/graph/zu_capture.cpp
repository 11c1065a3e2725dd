#include "zu/graph/zu_capture.h"

// Filled in when this layer is built; the boot cycle already calls it.

void zuSetCapturePrefix(const char*) {}
