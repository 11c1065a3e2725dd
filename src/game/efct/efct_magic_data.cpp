/*
 * Finds the data id, header entry and sound list of a magic's camera variation, and uses them to
 * queue loads, free data and ready sounds. Magic look-ups go from id to magic record to
 * variation_of, and a miss at any step comes out as null or -1. Since
 * EfctGetEfctMagicListMagicData returns null, magic ids load nothing, free nothing and report
 * their sounds as ready. EfctGetCameraTypeFromMagicData also accepts a record directly and may
 * advance its previousNo.
 */
#include "src/game/efct/efct_magic_data.h"

#include "src/game/efct/efct_basic_sd.h"
#include "src/game/efct/efct_control.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"
#include "zu/libc/zu_libc.h"

namespace {

// Flag bits are masked off before indexing, so 0x23 finds entry 3. An index at or past
// cameraTypeNums gives null.
EfctMagicListCameraVariation* variation_of(EfctMagicListMagicData* md, int cameraType) {
    if (!md || !md->cameraType) return nullptr;
    const int no = cameraType & EFCT_CAMERA_TYPE_MASK;
    return no < md->cameraTypeNums ? &md->cameraType[no] : nullptr;
}

// The next variation chosen in rotation. A magic with no rotating variation
// (three or fewer) takes variation 0 rather than dividing by zero.
int next_rotating(EfctMagicListMagicData* md) {
    const int rotating = md->cameraTypeNums - EFCT_CAMERA_TYPE_ROTATE_TOP;
    if (rotating <= 0) return 0;
    // previousNo counts from the first rotating variation, not from 0 of the table. With 6
    // variations, rotating is 3, so a previousNo of 2 wraps to 0 and variation 3 is returned.
    md->previousNo = static_cast<u16>((md->previousNo + 1) % rotating);
    return md->previousNo + EFCT_CAMERA_TYPE_ROTATE_TOP;
}

}  // namespace

// No magic list is part of this system.
EfctMagicListMagicData* EfctGetEfctMagicListMagicData(int) { return nullptr; }

EfctMagicListCameraVariation* EfctGetEfctMagicListCameraVariation(int magicID, int cameraType) {
    return variation_of(EfctGetEfctMagicListMagicData(magicID), cameraType);
}

int EfctGetDataIDFromMagicID(int magicID, int cameraType) {
    const EfctMagicListCameraVariation* v = EfctGetEfctMagicListCameraVariation(magicID, cameraType);
    return v ? v->dataID : -1;
}

int EfctGetHeaderDarIDFromMagicID(int magicID, int cameraType) {
    const EfctMagicListCameraVariation* v = EfctGetEfctMagicListCameraVariation(magicID, cameraType);
    return v ? v->edhDarID : -1;
}

int EfctSECallNoDataFromMagicID(int magicID, int cameraType) {
    const EfctMagicListCameraVariation* v = EfctGetEfctMagicListCameraVariation(magicID, cameraType);
    return v ? v->scnDarID : -1;
}

int EfctGetCameraTypeFromMagicData(EfctMagicListMagicData* md) {
    if (!md) return EFCT_CAMERA_TYPE_ROTATE_TOP;
    int type = EfctBasicCameraCheckShipRukei() ? EFCT_CAMERA_TYPE_SHIP : next_rotating(md);
    // A variation whose edhDarID is 0 counts as absent. An absent variation 2 is retried once with
    // a rotating one marked 0x20; next_rotating gives 0 or at least 3, so while the table fits the
    // five index bits the second pass returns. An absent rotating choice falls back to variation 3
    // with its flag bits kept, for example 0x25 becomes 0x23.
    for (;;) {
        const EfctMagicListCameraVariation* v = variation_of(md, type);
        if (v && v->edhDarID != 0) return type;
        if ((type & EFCT_CAMERA_TYPE_MASK) != EFCT_CAMERA_TYPE_SHIP)
            return EFCT_CAMERA_TYPE_ROTATE_TOP | (type & ~EFCT_CAMERA_TYPE_MASK);
        type = next_rotating(md) | EFCT_CAMERA_TYPE_ROTATED;
    }
}

int EfctGetCameraTypeFromMagicID(int magicID) {
    return EfctGetCameraTypeFromMagicData(EfctGetEfctMagicListMagicData(magicID));
}

int EfctGetEnchantEfctIDFromMagicID(int) { return 0; }
int EfctCheckLoadDemandFromMagicID(int) { return 1; }
int EfctCheckSpecialTypeMagicFromEfctDataID(int) { return -1; }
int EfctCameraMoveTypeFromEfctDataID(int) { return -1; }
int EfctCheckLoadDemandFromEfctDataID(int) { return 1; }
int EfctGetHeaderDarIDFromEfctDataID(int) { return 0; }
// The negative id makes EfctControlWorkLoadNoMagicEfctData answer EFCT_NO_LOAD_SYNC and its free
// counterpart return 0.
int EfctGetDataIDFromEfctDataID(int) { return -1; }

u32 EfctControlWorkLoadMagicEfctData(int magicID, int cameraType) {
    const int dataID = EfctGetDataIDFromMagicID(magicID, cameraType);
    // A magic without a data id is reported as -1, while one that needs no load gets
    // EFCT_NO_LOAD_SYNC, so callers can tell the two apart.
    if (dataID < 0) return static_cast<u32>(-1);
    if (!EfctCheckLoadDemandFromMagicID(magicID)) return EFCT_NO_LOAD_SYNC;
    if (!gDataLoad(2, 3, static_cast<u_int>(dataID))) {
        zulibc::printf("load failed\n");
        return static_cast<u32>(-1);
    }
    return static_cast<u32>(gDataLoadSyncSet(3));
}

u32 EfctControlWorkLoadNoMagicEfctData(int efctDataID) {
    const int dataID = EfctGetDataIDFromEfctDataID(efctDataID);
    // Unlike the magic version, a missing data id is not an error here: it shares the no-load
    // code.
    if (dataID < 0 || !EfctCheckLoadDemandFromEfctDataID(efctDataID)) return EFCT_NO_LOAD_SYNC;
    if (!gDataLoad(2, 3, static_cast<u_int>(dataID))) return static_cast<u32>(-1);
    return static_cast<u32>(gDataLoadSyncSet(3));
}

int EfctControlWorkFreeMagicEfctData(int magicID, int cameraType) {
    const int dataID = EfctGetDataIDFromMagicID(magicID, cameraType);
    // Returns 0 when there was no data id to free and 1 after the free was requested.
    if (dataID < 0) return 0;
    gDataFree(static_cast<u_int>(dataID));
    return 1;
}

int EfctControlWorkFreeNoMagicEfctData(int efctDataID) {
    const int dataID = EfctGetDataIDFromEfctDataID(efctDataID);
    if (dataID < 0 || !EfctCheckLoadDemandFromEfctDataID(efctDataID)) return 0;
    gDataFree(static_cast<u_int>(dataID));
    return 1;
}

namespace {

// Walks the magic's sound-call list (none: all ready); with `stop` the walk
// ends at the first call not ready.
int walk_magic_se(int magicID, int cameraType, int (*ready)(int efctSDNo), bool stop) {
    const int scn = EfctSECallNoDataFromMagicID(magicID, cameraType);
    // A negative entry number never reaches the archive; it leaves the list null, which counts as
    // all ready.
    const auto* list = scn >= 0 ? static_cast<const EfctMagicSoundList*>(DarDataAddress(static_cast<u_int>(scn))) : nullptr;
    if (!list) return 1;
    int all = 1;
    const int nums = EfctMagicSoundListGetCallNums(list);
    for (int i = 0; i < nums; i++) {
        if (ready(EfctMagicSoundListGetEfctCallNo(list, i))) continue;
        all = 0;
        if (stop) break;
    }
    return all;
}

}  // namespace

// Passes stop as false so that every call in the list gets its prepare request, even after one has
// reported not ready.
int EfctControlWorkPrepareMagicSE(int magicID, int cameraType) {
    return walk_magic_se(magicID, cameraType, EfctBasicSDCallPrepare, false);
}

// One call that is not ready already settles the answer as 0, so the walk stops there.
int EfctControlWorkCheckPrepareMagicSE(int magicID, int cameraType) {
    return walk_magic_se(magicID, cameraType, EfctBasicSDCallCheckPrepare, true);
}
