// Whole-file reads from the development host, for the debug paths.
#pragma once
#include "zu/zu_types.h"

constexpr int IO_NAME_SIZE = 1024;

void IoInit();
void IoQuit();
// A new buffer (zeroed, the file's size rounded up to 2048 bytes plus 64)
// holding the whole host file, or null. The owner frees it with zuFree.
void* Load0(const char* name);
// The size Load0 gave the last file it read, when `name` is that file;
// otherwise the host file's size rounded up to 2048 bytes.
int Load0Size(const char* name);
