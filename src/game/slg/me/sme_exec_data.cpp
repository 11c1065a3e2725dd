#include "src/game/slg/me/sme_exec_data.h"

// Nothing is held yet.
void SME::ExecData::Clear() {}

SME::ExecData::~ExecData() { Clear(); }
