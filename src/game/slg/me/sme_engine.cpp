#include "src/game/slg/me/sme_engine.h"

// The base frees nothing itself.
SME::Engine::CameraBase::~CameraBase() = default;
