#include "tests/src/game/menu/menu_input.h"

#include "tests/support/wrap_real.h"
#include "zu/zu_types.h"

MenuInput menu_input;

extern "C" u16 __real__Z10gPadRepeati(int);
extern "C" u16 __wrap__Z10gPadRepeati(int pad) { return menu_input.on ? menu_input.repeat : __real__Z10gPadRepeati(pad); }
extern "C" u16 __real__Z8gPadPushi(int);
extern "C" u16 __wrap__Z8gPadPushi(int pad) { return menu_input.on ? menu_input.push : __real__Z8gPadPushi(pad); }
extern "C" int __real__Z9gPadPushFii(int, int);
extern "C" int __wrap__Z9gPadPushFii(int pad, int func) {
    if (!menu_input.on) return __real__Z9gPadPushFii(pad, func);
    return func == 0 ? menu_input.choose : func == 1 ? menu_input.cancel : 0;
}
extern "C" void __real__Z12gSoundSECalli(int);
extern "C" void __wrap__Z12gSoundSECalli(int no) { menu_input.sounds.push_back(no); }
TEST_WRAP_REAL(__real__Z10gPadRepeati);
TEST_WRAP_REAL(__real__Z8gPadPushi);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
TEST_WRAP_REAL(__real__Z12gSoundSECalli);
