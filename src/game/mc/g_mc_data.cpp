#include "src/game/mc/g_mc_data.h"

#include <cstring>

#include "src/game/slg/mc/g_mc_file.h"
#include "zu/sys/zu_memory.h"

namespace {

void* pData_ = nullptr;

}  // namespace

void* GMcDataGet() {
    if (!pData_) {
        // Cleared, so that readers of a buffer no save was loaded into see
        // zeros rather than old heap contents. The game's for good, whoever
        // reads it first: never charged to an effect whose script did.
        zuMemSuspendCharge();
        pData_ = zuMalloc(GMcDataGetSize());
        zuMemResumeCharge();
        std::memset(pData_, 0, static_cast<size_t>(GMcDataGetSize()));
    }
    return pData_;
}

int GMcDataGetSize() { return static_cast<int>(sizeof(GMcFileType_)); }

void* GMcDataGetSavedata() { return static_cast<u_char*>(GMcDataGet()) + sizeof(GMcHeadaerType_); }

void GMcDataFree() {
    if (pData_) zuFree(pData_);
    pData_ = nullptr;
}
