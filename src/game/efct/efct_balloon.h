// Balloons: small balloon models tied to a character's head by a thin
// string, floating above it and pushed apart when they touch.
#pragma once
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

// Bits of EfctBalloon::flg.
enum : u16 {
    EFCT_BALLOON_PULLED = 0x1,   // the string pulled the balloon this frame
    EFCT_BALLOON_DISP = 0x2,
    EFCT_BALLOON_HIDE = 0x4,     // showing is refused
};

struct EfctBalloon {
    SubCharacter* scp;       // owner
    SubCharacter* balloon;   // the balloon model; its speed is the velocity
    u8 no;                   // variant 0 to 2
    u16 flg;
    zuFVec tention;          // the string's pull this frame
    float m;
    float length;            // string length
    float radius;
    zuFVec dir;              // last direction from the anchor, for a zero distance
};

// The shortest distance the string keeps the balloon from its anchor.
constexpr float EFCT_BALLOON_MIN_LENGTH = 15.0f;

void EfctBalloonInit(EfctBalloon* balloon, SubCharacter* scp, int no);
void EfctBalloonUpdate(EfctBalloon* balloon, float dt, int held);
void EfctBalloonBoundingCheck(EfctBalloon* a, EfctBalloon* b);
void EfctBalloonRender(EfctBalloon* balloon);
void EfctBalloonDisp(EfctBalloon* balloon, int on);
void EfctBalloonClear(EfctBalloon* balloon);
void EfctBalloonGetLift(const EfctBalloon* balloon, zuFVec* out);
