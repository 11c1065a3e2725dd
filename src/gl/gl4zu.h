// GL-like drawing layer: context set-up.
#pragma once
#include "zu/zu_types.h"

void _gl4zu_init();
