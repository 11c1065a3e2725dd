/*
 * Serves the drive-sharing calls from one shared record: requests use up scripted refusals first,
 * then mark the EE as owner until a release.
 */
#include "platform/cdvd/cd_sdstr3.h"

#include <cstring>
#include <string>

#include "platform/cdvd/libcdvd.h"
#include "platform/ee/ee_sif_rpc.h"

namespace {

struct StreamModule {
    int deny;
    bool ee_owns;
};

StreamModule sdstr3;

void serve(unsigned int fno, const void*, int, void* receive, int rsize) {
    CdHostLogAdd("sdstr3 " + std::to_string(fno));
    int answer = 0;
    if (fno == 0 || fno == 1) {
        if (sdstr3.deny > 0) {
            sdstr3.deny--;
        } else {
            sdstr3.ee_owns = true;
            answer = 1;
        }
    } else if (fno == 2) {
        sdstr3.ee_owns = false;
    }
    // Only the first word of the reply is written, and only if the caller's buffer has room for
    // it.
    if (receive && rsize >= 4) std::memcpy(receive, &answer, sizeof answer);
}

}  // namespace

void CdSdStr3Install() {
    // Repeated installs must not reset the owner or the pending refusals.
    if (EeSifRpcHasServer(CD_SDSTR3_SERVER)) return;
    sdstr3 = StreamModule{};
    EeSifRpcAddServer(CD_SDSTR3_SERVER, serve);
}

void CdSdStr3Deny(int count) { sdstr3.deny = count > 0 ? count : 0; }

bool CdSdStr3EeOwnsDrive() { return sdstr3.ee_owns; }
