// Screen capture to the development host.
#pragma once
#include "zu/zu_types.h"

void zuSetCapturePrefix(const char* prefix);
