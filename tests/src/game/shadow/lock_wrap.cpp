// Texture locks that fail on request, to show that every pass hands the
// temporary textures back when it could not place one (wrap.txt).
#include "tests/src/game/shadow/shadow_fixture.h"

int lock_fail_from = -1;   // locks from this call on fail; -1: none fail
int lock_calls = 0;

extern "C" {
int __real__Z11TexTmpLock2ji(u_int no, int order);
int __wrap__Z11TexTmpLock2ji(u_int no, int order) {
    int n = lock_calls++;
    if (lock_fail_from >= 0 && n >= lock_fail_from) return 1;
    return __real__Z11TexTmpLock2ji(no, order);
}
}
