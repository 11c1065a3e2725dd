// The sphere (type 13): an additive, optionally textured sphere or spherical
// belt whose radius and latitude limits follow keys and whose texture
// scrolls.
#pragma once
#include "src/game/efct/efct_basic.h"

struct EfctSphereInitData;
struct EfctCtrl2DObj;

enum : u16 {
    EFCT_SPHERE_SHEETA_KEY = 0x1,   // latitude limits from keys, else the whole sphere
    EFCT_SPHERE_TEXTURE = 0x2,
    EFCT_SPHERE_ANIM_COLOR = 0x4,   // colour from the texture animation
};

struct EfctSphereWork {
    EfctHeader header;
    EfctSphereInitData* initData;
    float radius;
    float startSheeta, endSheeta;   // radians
    float uDiff, vDiff;             // texture scroll
    u8 objNo, animKeyNo, colNo;
    gKeyControl* radiusKeyWork;
    gKeyControl* startSheetaKeyWork;
    gKeyControl* endSheetaKeyWork;
    EfctCtrl2DObj* efctCtrl2D;
};

void EfctSphereAttachECW();
EfctHeader* EfctSphereCreate(void* initData);
int EfctSphereUpdate(EfctHeader* header, float realTime);
int EfctSphereRender(EfctHeader* header);
int EfctSphereDestroy(EfctHeader* header);
void* EfctSphereUnserialize(void* initData, int allocFlg);
