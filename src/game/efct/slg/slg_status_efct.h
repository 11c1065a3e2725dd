// Status marks of the battle units: for each unit's scene character a slot
// that turns its status bits into a status icon above the head (cycling
// through the statuses), two body effects, a bucket on the head and up to
// three balloons, plus the event icon of the battle event scripts. The slot
// is updated and drawn from the character's post-draw hook.
#pragma once
#include "src/game/efct/efct_balloon.h"
#include "src/game/g_ctrl2d.h"
#include "src/map3d/m3_sc.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

struct EfctHeader;

constexpr int SLG_STATUS_EFCT_NUMS = 79;
constexpr int SLG_STATUS_EFCT_BALLOON_MAX = 3;

struct SlgBalloons {
    EfctBalloon balloon[SLG_STATUS_EFCT_BALLOON_MAX];
    u8 balloonNums;
    u8 flg;
};

struct EfctBucket {
    SubCharacter* bucket;   // the bucket model, null when absent
    SubCharacter* scp;      // the unit's character
    zuMat mat;              // offset from the head's attach point
};

struct SlgStatusEfctIcon {
    GCtrl2DSingleObj icon;
    u64 status;             // status icon: bits wanting an icon; event icon: its archive entry
    u8 currentStatusBit;
    u8 objNo;
    u8 eventIcon;
    float time;             // since the shown animation began
    const void* currentData;   // the animation shown, null for none
    SubCharacter* scp;
};

struct SlgStatusEfctPartsEfct {
    EfctHeader* partsEfct[2];
};

struct slgStatusEfct {
    SlgBalloons balloon;
    EfctBucket bucket;
    SlgStatusEfctIcon icon;
    SlgStatusEfctIcon eventIcon;
    SlgStatusEfctPartsEfct partsEfct;
    SubCharacter* scp;      // null: the slot is free
};

struct slgStatusEfctWork {
    slgStatusEfct statusEfct[SLG_STATUS_EFCT_NUMS];
};

void SlgStatusEfctWorkInit();
void SlgStatuEfctWorkClear();
// The two body effects' data, attached for the battle and released.
void SlgStatusEfctPartsEfctPreparetData();
void SlgStatusEfctPartsEfctCleanData();
void SlgStatusEfctWorkAddStatus(s8 stEfctID, u64 status);
void SlgStatusEfctWorkDelStatus(s8 stEfctID, u64 status);
// The slot for a scene character, -1 when none is free.
s8 SlgStatusEfctWorkAdd(SubCharacter* scp);
void SlgStatusEfctWorkDelete(s8 stEfctID);
void SlgStatusEfctWorkSetEventIcon(s8 stEfctID, int darID);
void SlgStatusEfctWorkDelEventIcon(s8 stEfctID, int darID);
// The bucket record whose model is sc, or null.
EfctBucket* SlgStatusEfctWorkGetEfctBucket(SubCharacter* sc);
const slgStatusEfct* SlgStatusEfctWorkGetSlot(int stEfctID);
// The bucket's offset from the head for a battle character id.
void SlgStatusEfctBucketMatrix(zuMat* mat, int charaID, float modelScale);
