/*
 * Plays a stored motion on a character by resolving its animation data, starting the skeleton and
 * cluster animations, and then setting loop, frame or pause state. Nothing is kept here between
 * calls: the end test asks the character what it is playing and compares that with the motion's
 * address.
 */
#include "src/game/efct/efct_basic_motion.h"

#include "src/game/sys/g_dt.h"
#include "src/map3d/anime.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"

namespace {

void* cluster_data(EfctMotionData* m) {
    if (m->clusterData) return m->clusterData.get();
    return m->clusterDarID ? DarDataAddress(static_cast<u_int>(m->clusterDarID)) : nullptr;
}

void start_animations(SubCharacter* sc, EfctMotionData* m) {
    SCJointAnime(sc, EfctBasicMotionGetMotionData(m), 1, m->jointFrames);
    SCSetAnimeSpeed(sc, m->animeSpeed);
}

void start_cluster(SubCharacter* sc, EfctMotionData* m) {
    if (void* cluster = cluster_data(m)) SCSetClusterAnime(sc, cluster, 1);
}

}  // namespace

void* EfctBasicMotionGetMotionData(EfctMotionData* m) {
    if (!m) return nullptr;
    // A resolved pointer wins over the archive entry, so the end test compares the same address
    // that was started.
    if (m->motionData) return m->motionData.get();
    return DarDataAddress(static_cast<u_int>(m->motionDarID));
}

void EfctBasicMotionStart(SubCharacter* sc, EfctMotionData* m) {
    if (!sc || !m) return;
    start_animations(sc, m);
    SCLoopAnimeSwitch(sc, (m->flag & EFCT_MOTION_LOOP) ? 1 : 0);
    start_cluster(sc, m);
}

void EfctBasicMotionSetAnimeFrame(SubCharacter* sc, EfctMotionData* m, int frame, int anime) {
    if (!sc || !m) return;
    start_animations(sc, m);
    start_cluster(sc, m);
    SCSetAnimeFrame(sc, frame);
    if (anime == 0) {
        // Animation is switched on just long enough for the update to build the pose at `frame`;
        // the switch below then pauses it.
        SCAnimeSwitch(sc, 1);
        SCUpdate(sc);
        SCAnimeMatrixUpdate(sc);
    }
    SCAnimeSwitch(sc, anime);
}

void EfctBasicMotionEnd(SubCharacter*, EfctMotionData*) {}

int EfctBasicMotionCheckEnd(SubCharacter* sc, EfctMotionData* m) {
    if (!sc || !m) return 0;
    if (!IsSCAnimeRunning(sc)) return 1;
    // A different running animation also counts as the end, so a motion that was replaced does not
    // keep its caller waiting.
    return IsSCAnimeAddrSameToAnimeAddr(sc, EfctBasicMotionGetMotionData(m)) ? 0 : 1;
}

float EfctBasicMotionGetAnimeTime(EfctMotionData* m) {
    void* anime = EfctBasicMotionGetMotionData(m);
    if (!anime) return 0.0f;
    // A speed of 0 would never end: the motion is timed at speed 1.
    const float speed = m->animeSpeed != 0.0f ? m->animeSpeed : 1.0f;
    // 60 frames at speed 2 last 30 frames; at speed 0 they count as 60.
    float frames = static_cast<float>(zuGetAnime3dFrames(anime)) / speed;
    // Written as negated tests so that a NaN is caught too and becomes -1.0e9; both limits fit an
    // int, which keeps the cast below defined.
    if (!(frames > -1.0e9f)) frames = -1.0e9f;
    if (!(frames < 1.0e9f)) frames = 1.0e9f;
    return gGetFtoT(static_cast<int>(frames));
}
