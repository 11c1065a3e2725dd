/*
 * Builds 2do file paths in the caller's buffer, taking null as empty.
 */
#include "src/game/efct/efct_2danim.h"

#include <cstdio>

char* Efct2DAnimAnimDataFileFullPassName(const char* name, char* file) {
    if (!name) name = "";
    std::snprintf(file, 128, "works/conv/menu/%s/%s.2do", name, name);
    return file;
}
