// Texture locks that fail on request, to show that a pass hands the
// temporary textures back when it could not place one. Linked into the test
// programs that wrap TexTmpLock2 (their wrap.txt); the others never pull it.
#include "src/sys/s_tex_tmp.h"

int lock_fail_from = -1;   // locks from this call on fail; -1: none fail
int lock_calls = 0;

// One lock asked for: 1 when it is to fail.
int TestLockFails() {
    int n = lock_calls++;
    return lock_fail_from >= 0 && n >= lock_fail_from ? 1 : 0;
}

extern "C" {
int __real__Z11TexTmpLock2ji(u_int no, int order);
int __wrap__Z11TexTmpLock2ji(u_int no, int order) {
    if (TestLockFails()) return 1;
    return __real__Z11TexTmpLock2ji(no, order);
}
}
