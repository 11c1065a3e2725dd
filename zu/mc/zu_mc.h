// Memory-card library: slot watch and the operation server.
#pragma once
#include "zu/zu_types.h"

void zuMcInit(int n_port, int option);
void zuMcServer();
