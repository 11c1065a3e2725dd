#include "platform/sound/sd_remote.h"

namespace {

int inits;

}  // namespace

int sceSdRemoteInit() {
    inits++;
    return 0;
}

int EeSdRemoteInitCount() { return inits; }
