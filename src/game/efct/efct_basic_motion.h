// Effect motions: a stored skeleton (and optional cluster) animation and the
// operations that play it on a scene character.
#pragma once
#include "platform/ee/ee_addr.h"
#include "zu/zu_types.h"

struct SubCharacter;

struct EfctMotionData {
    u32 flag;                    // bit 0: the skeleton animation loops
    s32 motionDarID;             // archive entry of the skeleton animation
    s32 clusterDarID;            // archive entry of the cluster animation, 0 none
    s32 jointFrames;             // frames blended in from the current pose
    float animeSpeed;            // frames per frame
    EePtr32<char> motionName;
    EePtr32<char> clusterName;
    EePtr32<void> motionData;    // resolved animation, or null: by motionDarID
    EePtr32<void> clusterData;   // resolved cluster animation, or null: by clusterDarID
};
static_assert(sizeof(EfctMotionData) == 36);

enum : u32 { EFCT_MOTION_LOOP = 0x1 };

void EfctBasicMotionStart(SubCharacter* sc, EfctMotionData* motionData);
// Starts the motion at `frame`; anime 0 shows that pose and leaves it paused.
void EfctBasicMotionSetAnimeFrame(SubCharacter* sc, EfctMotionData* motionData, int frame, int anime);
void EfctBasicMotionEnd(SubCharacter* sc, EfctMotionData* motionData);
// 1 once the character no longer plays this motion.
int EfctBasicMotionCheckEnd(SubCharacter* sc, EfctMotionData* motionData);
// The skeleton animation's address; null for null.
void* EfctBasicMotionGetMotionData(EfctMotionData* motionData);
// The motion's length in seconds.
float EfctBasicMotionGetAnimeTime(EfctMotionData* motionData);
