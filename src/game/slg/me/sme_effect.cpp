#include "src/game/slg/me/sme_effect.h"

// Nothing is held yet.
SME::Effect::~Effect() = default;

// Filled in with the event effects; until then an event starts none.
SME::Effect* SME::Effect::Create(const EventNoData&) { return nullptr; }
void SME::Effect::Run() {}
