/*
 * Stands between the game code and its pad, sound, font and window drawing functions: the linker
 * sends their calls to the __wrap_ versions here, and __real_ reaches the game's own. Pad
 * questions are answered from menu_input once a test switches it on. Sounds are only noted, while
 * texts, frames and messages are noted and then passed on, so drawing still runs in full. Both
 * records grow until a test or its fixture empties them.
 */
#include "tests/src/game/menu/menu_input.h"

#include "src/game/menu/menu_window.h"
#include "tests/support/wrap_real.h"
#include "zu/zu_types.h"

MenuInput menu_input;
MenuDrawn menu_drawn;

// The names are the mangled C++ ones, so they hold the parameter types: a changed signature in the
// game needs a new name here as well. extern "C" keeps them from being mangled a second time.
extern "C" u16 __real__Z10gPadRepeati(int);
extern "C" u16 __wrap__Z10gPadRepeati(int pad) { return menu_input.on ? menu_input.repeat : __real__Z10gPadRepeati(pad); }
extern "C" u16 __real__Z8gPadPushi(int);
extern "C" u16 __wrap__Z8gPadPushi(int pad) { return menu_input.on ? menu_input.push : __real__Z8gPadPushi(pad); }
extern "C" int __real__Z9gPadPushFii(int, int);
extern "C" int __wrap__Z9gPadPushFii(int pad, int func) {
    if (!menu_input.on) return __real__Z9gPadPushFii(pad, func);
    // Each game function number has its own flag, and a number without one answers 0, so a menu
    // that asks for another needs a branch here. The pad number is ignored.
    return func == 0 ? menu_input.choose : func == 1 ? menu_input.cancel : func == 2 ? menu_input.pause : func == 4 ? menu_input.help : func == 12 ? menu_input.reset : 0;
}
extern "C" void __real__Z12gSoundSECalli(int);
// Noted whether or not `on` is set, and never passed on.
extern "C" void __wrap__Z12gSoundSECalli(int no) { menu_input.sounds.push_back(no); }
TEST_WRAP_REAL(__real__Z10gPadRepeati);
TEST_WRAP_REAL(__real__Z8gPadPushi);
TEST_WRAP_REAL(__real__Z9gPadPushFii);
TEST_WRAP_REAL(__real__Z12gSoundSECalli);

extern "C" u_short* __real__Z15GFontcodeGetStrPKhPti(const u_char*, u_short*, int);
extern "C" u_short* __wrap__Z15GFontcodeGetStrPKhPti(const u_char* in, u_short* out, int type) {
    // Noted before conversion, as the bytes the caller gave, which must end in a zero. Texts that
    // are only measured can land here too, so the last entry is the one to look at.
    menu_drawn.texts.emplace_back(reinterpret_cast<const char*>(in));
    return __real__Z15GFontcodeGetStrPKhPti(in, out, type);
}
extern "C" void __real__Z19MenuWindowDispFrameiisssssPK6zuCVec(int, int, short, short, short, short, short,
                                                               const zuCVec*);
extern "C" void __wrap__Z19MenuWindowDispFrameiisssssPK6zuCVec(int tex_type, int tile, short x, short y, short z, short w,
                                                               short h, const zuCVec* color) {
    // Tile, depth and colour are not kept, so tests can check only a frame's type, place and size.
    menu_drawn.frames.push_back({tex_type, x, y, w, h});
    __real__Z19MenuWindowDispFrameiisssssPK6zuCVec(tex_type, tile, x, y, z, w, h, color);
}
extern "C" void __real__Z23MenuWindowDispMessageIDissccPK6zuCVeciii(int, short, short, char, char, const zuCVec*, int,
                                                                    int, int);
extern "C" void __wrap__Z23MenuWindowDispMessageIDissccPK6zuCVeciii(int font_type, short x, short y, char shadow, char right,
                                                                    const zuCVec* color, int msg_type, int msg_id,
                                                                    int kaigyou) {
    menu_drawn.messages.push_back({x, y, msg_type, msg_id});
    __real__Z23MenuWindowDispMessageIDissccPK6zuCVeciii(font_type, x, y, shadow, right, color, msg_type, msg_id, kaigyou);
}
TEST_WRAP_REAL(__real__Z15GFontcodeGetStrPKhPti);
TEST_WRAP_REAL(__real__Z19MenuWindowDispFrameiisssssPK6zuCVec);
TEST_WRAP_REAL(__real__Z23MenuWindowDispMessageIDissccPK6zuCVeciii);
