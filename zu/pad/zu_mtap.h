// Multitap support of the controller library. No multitap is used: every port
// holds one controller.
#pragma once
#include "zu/zu_types.h"

struct zuMtapWork {
    int port;
    int req_port;
};

void zuMtapInit();
int zuMtapBusy(int port);   // always 0
