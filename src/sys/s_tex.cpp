#include "src/sys/s_tex.h"

// Filled in when this layer is built; the boot cycle already calls it.

void TexInit() {}

void TexQuit() {}

int TexAdd(void*) {
    return 1;
}

int TexDel(void*) {
    return 1;
}
