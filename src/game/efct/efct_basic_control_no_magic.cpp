/*
 * Runs the data side of an effect that is no magic: starting loads its file and stores the
 * returned sync value in a control-data slot, the caller polls that slot, then trades it for the
 * init data. From then on only the effect data id is needed, so the caller has to keep it for the
 * end call.
 */
#include "src/game/efct/efct_basic_control_no_magic.h"

#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_data.h"

int EfctBasicControlWorkStartEfctPrepare(int efctDataID) {
    const u32 sync = EfctControlWorkLoadNoMagicEfctData(efctDataID);
    return EfctBasicControlWorkAddNoMagicControlData(static_cast<short>(efctDataID), sync);
}

int EfctBasicControlWorkCheckEfctPrepare(int ecdID) {
    return EfctBasicControlWorkGetControlDataLoadStatus(ecdID) == EFCT_MAGIC_LOAD_STATUS_END ? 1 : 0;
}

EfctInitData* EfctBasicControlWorkGetEfctInitData(int ecdID) {
    // A slot number kept after its release may name a spell's slot since:
    // only a non-magic slot is handed out and freed here.
    const EfctControlData* ecd = EfctBasicControlWorkGetControlData(ecdID);
    if (!ecd || ecd->efctType != EFCT_CONTROL_DATA_NO_MAGIC || !EfctBasicControlWorkCheckEfctPrepare(ecdID))
        return nullptr;
    // The lookup goes through the slot, so it has to come before the slot is released.
    EfctInitData* initData = EfctBasicControlWorkGetEfctInitDataByControlData(ecdID);
    EfctBasicControlWorkDelControlData(ecdID);
    return initData;
}

int EfctBasicControlWorkEndEfct(int efctDataID) { return EfctBasicControlDetachAllEfctData(efctDataID); }

int EfctBasicControlDetachAllEfctData(int efctDataID) {
    EfctLoadingDataHeaderDetachAllData(EfctGetHeaderDarIDFromEfctDataID(efctDataID));
    return EfctControlWorkFreeNoMagicEfctData(efctDataID);
}
