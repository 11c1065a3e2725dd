#include "src/game/slg/me/sme_effect.h"

// Nothing is held yet.
SME::Effect::~Effect() = default;
