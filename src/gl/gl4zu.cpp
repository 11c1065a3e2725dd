#include "src/gl/gl4zu.h"

// Filled in when this layer is built; the boot cycle already calls it.

void _gl4zu_init() {}
