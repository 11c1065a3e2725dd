// Whole-screen filters of the effects: the three screen filter works (fake
// blur, colour filter, screen flash), the filter-parts type (43) with its
// blur, double-image and glare passes, the battle's system glare, the
// frame-buffer alpha rewrite, and the map background tint.
#pragma once
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_key.h"
#include "zu/zu_types.h"

struct EfctHeader;
struct EfctFilterPartsInitData;
struct gKeyControl;

// One screen filter work: 0 fake blur, 1 colour filter, 2 screen flash.
struct EfctFilterWork {
    u8 be;        // in use
    u8 type;      // equal to the work number
    u8 flag;
    u8 count;     // screen flash: flashes still to come
    u8 counter;
    float time;   // easing time, or the flash interval
    float timer;  // seconds elapsed
    EfctColorVector color;   // flash colour
    gKeyControl* key;        // fake blur rate (1 element) or colour (4)
    gKeyControl* key2;       // colour filter alpha (4)
};

enum { EFCT_FILTER_FAKE_BLUR = 0, EFCT_FILTER_COLOR = 1, EFCT_FILTER_FLASH = 2, EFCT_FILTER_WORK_NUMS = 3 };

void EfctFilterInit();
void EfctFilterDestroy();
void EfctFilterUpdate(float dt);

// Sets the fake-blur rate (kept within 0 to 0.9), at once or over time seconds.
void EfctFilterSetFakeBlur(float rate, float time);
// Sets the colour filter (four floats each), at once or over time seconds.
void EfctFilterSetColorFilter(const float color[4], const float alpha[4], float time);
// The screen flashes count times, interval seconds apart (at least two
// frames), in preset colour colorNo (0 white, 1 black, 2 red, 3 yellow,
// 4 blue, 5 green) or r, g, b.
void EfctFilterSetScreenFlash(int colorNo, int count, float interval);
void EfctFilterSetScreenFlashDirect(int r, int g, int b, int count, float interval);
// A controller of two keys of nums floats: from at 0, to at time.
gKeyControl* EfctFilterKeyCreate(const float* from, const float* to, int nums, float time);
// Work no (0 to 2), cleared; what it held is killed first. Null for another no.
EfctFilterWork* _efctFilterGetWork(int no);

// Rewrites the frame buffer's alpha: alpha * alpha / 128 where it is at least
// least_alpha, 0 elsewhere; colours stay.
void EfctFilterSetFrameBufferAlpha(unsigned char least_alpha, unsigned char alpha);

// The filter-parts type (43, "fi00").
constexpr int EFCT_TYPE_FILTER_PARTS = 43;
struct EfctFilterPartsWork;
int EfctFilterPartsAttachECW();
int EfctFilterPartsEEditParamAttachECW();

// The system glare: the battle eases the registered glare part into and out
// of the glare of its own data file while a rune is cast.
void EfctFilterSystemGlareInit();
void EfctFilterSystemGlareClear();
void EfctFilterSystemGlareStart(float time);
void EfctFilterSystemGlareEnd(float time);

// The map background tint, laid where the frame's alpha top bit is clear:
// cleared with the control work, destroyed with it, advanced once a frame
// and drawn before the effects.
void EfctBGFilterInit();
void EfctBGFilterClear();
void EfctBGFilterUpdate(float dt);
void EfctBGFilterRender();
// Eases the tint to r, g, b, a (0 to 1) over time seconds (at once for 0).
void EfctBGFilterSet(float r, float g, float b, float a, float time);
// Eases the tint back to none over time seconds (at once for 0).
void EfctBGFilterReset(float time);
// Whether the current map takes the tint: every map does.
int EfctBGFilterCheckMapID();

// ---- Filter parts -----------------------------------------------------------

enum {
    EFCT_FILTER_KIND_FAKE_BLUR = 0,
    EFCT_FILTER_KIND_COLOR = 1,
    EFCT_FILTER_KIND_COLOR_ALPHA = 2,
    EFCT_FILTER_KIND_FADEIN = 3,
    EFCT_FILTER_KIND_FADEOUT = 4,
    EFCT_FILTER_KIND_CROSS_FADE = 5,
    EFCT_FILTER_KIND_FIX_FADE = 6,
    EFCT_FILTER_KIND_HALF_BLUR = 7,
    EFCT_FILTER_KIND_FULL_BLUR = 8,
    EFCT_FILTER_KIND_DIFF = 9,
    EFCT_FILTER_KIND_GLARE = 10,
};
// Bits of EfctFilterPartsInitData::flg.
enum : u16 { EFCT_FILTER_PARTS_BLUR15 = 0x1, EFCT_FILTER_PARTS_GLARE_DEST_ALPHA = 0x4 };
// Bits of EfctFilterPartsWork::flg.
enum { EFCT_FILTER_PARTS_SYSTEM_GLARE = 0x1, EFCT_FILTER_PARTS_SYSTEM_GLARE_END = 0x2 };
constexpr int EFCT_GLARE_MODE_NUMS = 3;
constexpr int EFCT_GLARE_DRAW_MAX = 8;
// The glare capture's alpha test by glare mode.
extern const u_long efct_glare_copy_test[EFCT_GLARE_MODE_NUMS];

struct EfctFilterPartsWork {
    EfctHeader header;
    int flg;
    EfctFilterPartsInitData* initData;
    gKeyControl* posKeyControl;   // offsets of the double image (x, y), or null
    int kind;
    int stat;
    u8 count;
    u8 counter;
    float interVal;
    float timer;
};

EfctHeader* EfctFilterPartsCreate(void* initData);
int EfctFilterPartsUpdate(EfctHeader* header, float realTime);
int EfctFilterPartsRender(EfctHeader* header);
int EfctFilterPartsDestroy(EfctHeader* header);
int EfctFilterPartsStart(EfctHeader* header);
int EfctFilterPartsStop(EfctHeader* header);
int EfctFilterPartsRestart(EfctHeader* header);
void* EfctFilterPartsUnserialize(void* initData, int allocFlg);

// The screen passes, run once as game tasks of group 1; data is the part.
int _efctFilterBlurAddFunc(void* data);
int _efctFilterDiffAddFunc(void* data);
int _efctFilterGlareFunc(void* data);

// The glare part the battle eases, or null.
EfctFilterPartsWork* EfctFilterSystemGlareGetWork();
