/*
 * Resets two port records to -1 and answers 0 for any port.
 */
#include "zu/pad/zu_mtap.h"

namespace {

zuMtapWork mtap_work[2];

}  // namespace

void zuMtapInit() {
    for (zuMtapWork& m : mtap_work) m = {-1, -1};
}

int zuMtapBusy(int) { return 0; }
