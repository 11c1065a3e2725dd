/*
 * Linker symbol wrapping sends Rand(int) through one script shared by the whole program, so unused
 * values stay queued until drawn or cleared.
 */
#include "tests/src/game/slg_town/rand_script.h"

#include "tests/support/wrap_real.h"

RandScript& TownRand() {
    static RandScript script;
    return script;
}

extern "C" int __real__Z4Randi(int);
extern "C" int __wrap__Z4Randi(int max) {
    RandScript& s = TownRand();
    s.bounds.push_back(max);
    if (s.next.empty()) return __real__Z4Randi(max);
    const int v = s.next.front();
    s.next.pop_front();
    // With max 5, a scripted 9 gives 4; a bound of 0 or less leaves the value as it is.
    return max > 0 && v >= max ? max - 1 : v;
}
TEST_WRAP_REAL(__real__Z4Randi);
