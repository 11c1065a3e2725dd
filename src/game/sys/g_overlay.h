// Code overlay slots.
#pragma once
#include "zu/zu_types.h"

void gOverlayUnloadAll();
