#include "zu/cd/zu_cd.h"

// Filled in when this layer is built; the boot cycle already calls it.

int zuSceCdInitMmode(int, int) {
    return 1;
}

void zuCdInit2(int, int) {}

void zuCdSetAccessDevice(int) {}

void zuCdSetAccessMode(int) {}

int zuCdCheckBusy() {
    return 0;
}
