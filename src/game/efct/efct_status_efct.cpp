/*
 * Serves effect type 9 by registering its function table and file prefix with the effect control
 * and supplying the callbacks in that table. Create attaches the type's loading data and destroy
 * detaches it, so the two must stay paired. The particle work is made only when a sprite
 * description exists; it is null here, so render, start and restart test the pointer before using
 * it. The two display calls merely report whether a mark record exists.
 */
#include "src/game/efct/efct_status_efct.h"

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int STATUS_EFCT_TYPE = 9;

const EfctBasicFunc statusEfctFuncTable = {
    EfctStatusEfctWorkCreate,  EfctStatusEfctWorkUpdate, EfctStatusEfctWorkRender, nullptr,
    EfctStatusEfctWorkDestroy, EfctStatusEfctWorkStart,  EfctStatusEfctWorkStop,   EfctStatusEfctWorkRestart,
    nullptr,                   nullptr,                  nullptr,                  nullptr,
    nullptr,                   0,
};

// The status sprites exist only for marks, and no mark is ever handed to
// this type: there is no built-in sprite description, so no particle
// system is made.
EfctParticleWorkInitData* const efctStatusEfctParticleInitData = nullptr;

// The cast works because header is the first member of the work; keep it there.
EfctStatusEfctWork* status(EfctHeader* header) { return reinterpret_cast<EfctStatusEfctWork*>(header); }

// A mark record exists only for a number from 0 to 15 that holds one.
bool has_record(EfctStatusEfctWork* work, int no) {
    // The unsigned cast folds both range checks into one: -1 becomes 4294967295 and fails the
    // comparison with 16, so the array is never indexed with it.
    return work && static_cast<unsigned>(no) < EFCT_STATUS_EFCT_CHARA_MAX && work->statusEfct[no];
}

}  // namespace

void EfctStatusEfctAttachECW() {
    EfctControlWorkSetFuncTable(STATUS_EFCT_TYPE, &statusEfctFuncTable);
    EfctControlWorkSetFilePrefix(STATUS_EFCT_TYPE, "stim");
}

EfctHeader* EfctStatusEfctWorkCreate(void*) {
    auto* w = static_cast<EfctStatusEfctWork*>(EfctControlWorkCalloc(1, sizeof(EfctStatusEfctWork), __func__));
    // Leaving here comes before the attach, so a failed allocation has nothing to detach.
    if (!w) return nullptr;
    EfctLoadingDataHeaderAttachAllData(EfctStatusEfctDataDarIDGet());
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->header.core.flg |= EFCT_FLG_KEEP;
    if (efctStatusEfctParticleInitData)
        w->particleWork = EfctParticleWorkCreateFromInitData(efctStatusEfctParticleInitData);
    return &w->header;
}

int EfctStatusEfctWorkUpdate(EfctHeader* header, float) { return header ? 1 : 0; }

int EfctStatusEfctWorkRender(EfctHeader* header) {
    if (header && status(header)->particleWork) EfctParticleWorkRender(status(header)->particleWork);
    return 1;
}

int EfctStatusEfctWorkDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctStatusEfctWork* w = status(header);
    if (w->particleWork) EfctParticleWorkDestroy(w->particleWork);
    // Balances the one attach made in create. The work is freed last because the particle work is
    // reached through it.
    EfctLoadingDataHeaderDetachAllData(EfctStatusEfctDataDarIDGet());
    EfctControlWorkFree(w);
    return 1;
}

int EfctStatusEfctWorkStart(EfctHeader* header) {
    if (header && status(header)->particleWork) EfctParticleWorkStartAnim(status(header)->particleWork);
    return 1;
}

int EfctStatusEfctWorkStop(EfctHeader*) { return 1; }

int EfctStatusEfctWorkRestart(EfctHeader* header) {
    if (header && status(header)->particleWork) EfctParticleWorkRestart(status(header)->particleWork);
    return 1;
}

int EfctStatusEfctWorkDispStopStatusEfct(EfctStatusEfctWork* work, int no) { return has_record(work, no) ? 1 : 0; }

int EfctStatusEfctWorkDispOnStatusEfct(EfctStatusEfctWork* work, int no) { return has_record(work, no) ? 1 : 0; }
