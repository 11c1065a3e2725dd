// The opening title type (60, "op00"): a title or credit text during the
// opening whose characters swell in one by one, each starting a ripple of
// the screen wave, stay, and shrink out; or a title picture that fades in
// through the same ripple.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctOpeningInitData;
struct gWaveWork;

constexpr int EFCT_TYPE_OPENING = 60;
// Message type of the opening's texts.
constexpr int EFCT_OPENING_MSG_TYPE = 14;
// The title picture of picture mode.
constexpr int EFCT_OPENING_TEX = 14235;
constexpr int EFCT_OPENING_MSG_NUMS = 36;
constexpr int EFCT_OPENING_FONT_NUMS = 3;

// init data flg bits.
enum {
    EFCT_OPENING_LINE0 = 0x1,
    EFCT_OPENING_LINE1 = 0x2,
    EFCT_OPENING_PICTURE = 0x4,
};

// Stages of the effect (stat).
enum {
    EFCT_OPENING_STAT_ARRIVE = 0,   // characters arriving (picture: fading in)
    EFCT_OPENING_STAT_SHOWN = 1,    // all shown, ripple fading (picture: shown)
    EFCT_OPENING_STAT_LEAVE = 2,    // characters leaving
    EFCT_OPENING_STAT_END = 3,      // finished: nothing drawn
};

// One displayed character; flg is its state: 0 waiting, 1 swelling in,
// 2 shown, 3 shrinking out, 4 gone.
struct FontDispWork {
    int flg;
    float time;
    int x, y, w, h;   // pixels from the draw area's origin
    u16 code[2];      // the font code and the end code
    int font;         // font type
};

struct EfctOpeningWork {
    EfctHeader header;
    EfctOpeningInitData* initData;
    int stat;
    gWaveWork* data;        // the screen wave, owned
    FontDispWork* data2;    // num characters in reveal order, owned
    int num;
    float time, time2;
    int w, h;               // size of the title picture
};

// Message ids (type 14) of the line indices, and the font types of the
// font indices.
extern const int efctOpeningMsgId[EFCT_OPENING_MSG_NUMS];
extern const int font_tbl[EFCT_OPENING_FONT_NUMS];

EfctHeader* EfctOpeningCreate(void* initData);
int EfctOpeningUpdate(EfctHeader* header, float realTime);
int EfctOpeningRender(EfctHeader* header);
int EfctOpeningDestroy(EfctHeader* header);
int EfctOpeningStart(EfctHeader* header);
int EfctOpeningStop(EfctHeader* header);
int EfctOpeningRestart(EfctHeader* header);
void* EfctOpeningUnserialize(void* initData, int allocFlg);
int EfctOpeningAttachECW();
int EfctOpeningEEditParamAttachECW();
