/*
 * Counts start-up calls and makes each one install the sound driver.
 */
#include "platform/sound/sd_remote.h"

#include "platform/sound/sd_driver.h"

namespace {

int inits;

}  // namespace

int sceSdRemoteInit() {
    inits++;
    SdDrvInstall();
    return 0;
}

int EeSdRemoteInitCount() { return inits; }
