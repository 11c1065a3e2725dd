#include "zu/cd/zu_cdfile.h"

// Filled in when this layer is built; the boot cycle already calls it.

int zuCdRegisterFileDirect(const char*, int) {
    return 1;
}
