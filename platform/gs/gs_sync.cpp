/*
 * Builds the library's sync calls on the kernel's vertical-blank count and callback.
 */
#include "platform/gs/gs_sync.h"

#include "platform/ee/ee_addr.h"
#include "platform/ee/ee_kernel.h"

int sceGsSyncV(int mode) {
    (void)mode;
    if (EeInInterrupt()) EeHalt("sceGsSyncV called in interrupt context");
    // Any change from this value ends the wait, even wraparound.
    uint32_t start = EeVblankCount();
    while (EeVblankCount() == start) EeSpin();
    return EeOddField();
}

int (*sceGsSyncVCallback(int (*func)(int)))(int) { return EeSetVblankCallback(func); }
