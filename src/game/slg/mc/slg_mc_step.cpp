#include "src/game/slg/mc/slg_mc_step.h"

#include "platform/ee/ee_kernel.h"
#include "src/sys/s_vsync.h"
#include "zu/mc/zu_mc.h"

void SlgMcWaitCardIdle() {
    while (zuMcBusy()) {
        const u_int count = VSyncGetCount();
        while (VSyncGetCount() == count) EeSpin();
        zuMcServer();
    }
}
