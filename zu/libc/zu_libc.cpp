#include "zu/libc/zu_libc.h"

namespace zulibc {

// Diagnostics are discarded without reading the arguments.
int printf(const char*, ...) { return 0; }
int puts(const char*) { return 0; }
int putchar(int) { return 0; }

}  // namespace zulibc

int zuFontPrintf(const char*, ...) { return 0; }
