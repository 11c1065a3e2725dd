// The unite attacks' services live in slg_unite_attack.
#pragma once
#include "src/game/slg/slg_unite_attack.h"
