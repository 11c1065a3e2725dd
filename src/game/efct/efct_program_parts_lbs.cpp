// The program-parts kinds made for particular enemies: the attribute body
// with its orbs and leaves, its death bursts, the face blends, the texture
// set-up and the cross-fade of one monster's body textures.
#include <cmath>

#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_program_parts.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_lbsa.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "src/sys/s_task.h"
#include "src/sys/s_tex.h"

namespace {

constexpr int ORB_TYPE = 21;
constexpr int LEAF_TYPE = 23;
constexpr int BURST_TYPE = 29;
constexpr int DEAD_ORB_TYPE = 23;
constexpr const char* ORB_NAMES[2] = {"00a0_msh0_00", "00a0_msh0_01"};
constexpr const char* LEAF_NAME = "00pl_lef0_00";
constexpr const char* burst_efct_name_table[2] = {"2_ev_elel_exp03", "2_ev_elel_exp02"};
constexpr const char* ball_efct_name_table[2] = {"s0a0_msh0_00", "s0a0_msh0_01"};
// Null numbers run from 0 to 53. The attribute body opens 0..26 on the first orb and 27..53 on the
// second.
constexpr int ORB_NULLS = 54;
constexpr int ORB_HALF = 27;
// Each burst closes three nulls, so nine of them use up one half: 9 * 3 = 27.
constexpr int BURSTS_PER_GROUP = 9;
constexpr int BODY_GROUP = 1;
// Brings the event keys down before they are passed on: a key of 100 arrives as 1.0.
constexpr float EVENT_SCALE = 0.01f;
// Keys this close to zero count as zero, so rounding left over from interpolation does not keep
// the draw hooks installed.
constexpr float EVENT_REST = 0.000005f;
constexpr float SCROLL_V = -0.001f;
constexpr u32 SETUP_TEX = 11792, SETUP_FAKE = 14409;
constexpr u32 DEAD_CHARA_ID = 847;
constexpr u32 DEAD_SOURCE_11799_STAND_IN = 13372;
constexpr int LBSC_ROWS = 7;

// Rows: source, unused, destination.
constexpr u32 lbsa_tex_tbl[LBSC_ROWS][3] = {
    {11787, 11787, 8463}, {11788, 11788, 8464}, {11789, 11789, 8465}, {11790, 11790, 8466},
    {11791, 8280, 8467},  {11792, 11792, 8468}, {11799, 11799, 8475},
};

// State of the texture cross-fade. It is shared by the whole file because the pre-draw hook
// receives just the character and has no way to reach the effect's work.
struct LbscWork {
    // One blend target per table row; 0 marks a row without an image.
    u_int image[LBSC_ROWS];
    float rate;
    float timer;
    // 0 holds the fade at its start, 1 plays it, and 2 or more shows the destination textures
    // directly. A negative step makes the pre-draw hook leave the textures alone.
    int step;
};
LbscWork lbsc_work;

// Gives null when no magic control is attached, and callers treat that as having no character to
// work on.
SubCharacter* source(EfctProgramPartsWork* w) {
    return w->header.magicControl ? EfctBasicGetSourceChara(&w->header, 0) : nullptr;
}

// Either entry may end up null, so both have to be checked before the orbs are used as a pair.
void orbs_lookup(EfctProgramPartsWork* w, int type, const char* const names[2]) {
    for (int i = 0; i < 2; i++) w->ballHeader[i] = EfctBasicSearchChildByName(&w->header, type, names[i]);
}

// Needs a character and both orbs. With skip 1 every null starts closed, ready to be opened one by
// one; with skip 0 all start open, ready to be closed by the bursts.
void orbs_bind(EfctProgramPartsWork* w, int skip) {
    for (EfctHeader* orb : w->ballHeader) {
        EfctBasicAttachScMat(orb, w->scp);
        EfctBasicSetBoneEmitter2AllPP(orb, w->scp);
        for (int n = 0; n < ORB_NULLS; n++) EfctNullEmitterSetSkipNullNo(orb, n, skip);
    }
}

// Undoes what the body effect did to the character: attribute back to 0, both draw hooks removed
// and the body group visible again. It does not clear scp, so a stop followed by a destroy simply
// repeats it.
void body_reset(EfctProgramPartsWork* w) {
    if (!w->scp) return;
    gEnemyLbsaSetNextAttribute(0);
    gEnemyLbsaReset(w->scp);
    SCSetPreDrawFunction(w->scp, nullptr);
    SCSetPostDrawFunction(w->scp, nullptr);
    SCSetGroupDrawFlag(w->scp, BODY_GROUP, 1);
}

// A burst of group g (0 or 1) number c at the orb null `nullNo`.
void burst(EfctProgramPartsWork* w, int index, int nullNo) {
    // A reference into the array, so a burst created here stays in its slot and is merely moved
    // and started again in later rounds.
    EfctHeader*& b = w->burstHeader[index];
    if (!b) {
        // The mask keeps the index at 0 or 1. If the chosen template is null the slot stays empty,
        // and a later round draws again.
        EfctInitData* d = w->burstInitData[Rand(2) & 1];
        if (d) b = EfctBasicCreate(d);
    }
    if (b) {
        zuFVec p{};
        EfctSCGetNullPos(&p, w->scp, EfctNullEmitterGetNullNo(w->ballHeader[0], nullNo));
        EfctBasicMoveByTime(b, &p, 0.0f);
        EfctBasicStartInst(b);
    }
    // Runs even when no burst could be made, so the orbs still disappear on schedule. For nullNo
    // 26 it closes 26, 25 and 24 on both orbs.
    for (EfctHeader* orb : w->ballHeader)
        for (int k = 0; k < 3; k++) EfctNullEmitterSetSkipNullNo(orb, nullNo - k, 1);
}

}  // namespace

// ---- kind 0: attribute body ----

int EfctLbsaCreateFunc(EfctProgramPartsWork*) { return 1; }

// Without a character it still returns 1, and the update and stop then do nothing because scp is
// null.
int EfctLbsaStartFunc(EfctProgramPartsWork* w) {
    w->scp = source(w);
    if (!w->scp) return 1;
    gEnemyLbsaReset(w->scp);
    // Hides the body group; body_reset shows it again.
    SCSetGroupDrawFlag(w->scp, BODY_GROUP, 0);
    orbs_lookup(w, ORB_TYPE, ORB_NAMES);
    // Counts the nulls opened so far on each orb.
    w->count = 0;
    if (w->ballHeader[0] && w->ballHeader[1]) {
        for (EfctHeader* orb : w->ballHeader) EfctLSBABallChangeSet(orb);
        orbs_bind(w, 1);
    }
    w->leafHeader = EfctBasicSearchChildByName(&w->header, LEAF_TYPE, LEAF_NAME);
    if (w->leafHeader) {
        EfctLSBALeafChangeSet(w->leafHeader);
        EfctBasicSetBoneEmitter2AllPP(w->leafHeader, w->scp);
    }
    return 1;
}

// Drives the body from the keys: value keys 1 and 2 feed the event mode, key 3 limits the leaves,
// and the init data's time paces the attributes.
int EfctLbsaUpdateFunc(EfctProgramPartsWork* w, float) {
    if (!w->scp) return 1;
    const float t = w->header.core.time;
    const float k1 = EfctProgramPartsValue(w, 1, t), k2 = EfctProgramPartsValue(w, 2, t), k3 = EfctProgramPartsValue(w, 3, t);
    const float period = w->initData->time;
    if (period > 0.0f) {
        // With a time of 2.0 and t at 7.0 the quotient is 3.5, cut to 3, then wrapped to the
        // number of attributes.
        const int a = static_cast<int>(t / period) % LBSA_ATR_NUMS;
        // The request is repeated on each update until the current attribute matches it.
        if (a != gEnemyLbsaGetCurrentAtr()) gEnemyLbsaSetNextAttribute(a);
    }
    // Both keys have to be at rest before the hooks go; one active key is enough to keep event
    // mode running.
    if (std::fabs(k1) <= EVENT_REST && std::fabs(k2) <= EVENT_REST) {
        SCSetPreDrawFunction(w->scp, nullptr);
        SCSetPostDrawFunction(w->scp, nullptr);
    } else {
        gEnemyLbsaEventMode(w->scp, k1 * EVENT_SCALE, k2 * EVENT_SCALE, 1);
    }
    // Opens at most one pair of nulls per update. With step_time 0.5 and t 1.2 the limit is 2.4,
    // so pairs 0, 1 and 2 are due; after a long frame the missing ones follow over the next
    // updates.
    if (w->step_time > 0.0f && w->count < ORB_HALF && w->ballHeader[0] && w->ballHeader[1] &&
        w->count < t / w->step_time) {
        EfctNullEmitterSetSkipNullNo(w->ballHeader[0], w->count, 0);
        EfctNullEmitterSetSkipNullNo(w->ballHeader[1], w->count + ORB_HALF, 0);
        w->count++;
    }
    // The cast cuts toward zero: -0.5 becomes 0 and stops emission, while -1 or lower leaves the
    // emit limit as it was.
    const int n = static_cast<int>(k3);
    EfctParticleWork* pw = w->leafHeader ? EfctParticlePartsWork(w->leafHeader) : nullptr;
    if (n >= 0 && pw) {
        EfctParticleWorkSetFlg(pw, PARTICLE_WORK_USE_EMIT_MAX, 1);
        // Clamped to the particle capacity before it is narrowed to 16 bits.
        const int max = EfctParticleWorkGetMaxNums(pw);
        pw->particleEmitMax = static_cast<u16>(n < max ? n : max);
    }
    return 1;
}

int EfctLbsaStopFunc(EfctProgramPartsWork* w) {
    body_reset(w);
    return 1;
}

int EfctLbsaDestroyFunc(EfctProgramPartsWork* w) { return EfctLbsaStopFunc(w); }

// ---- kind 5: death bursts ----

int EfctLbsbDeadCreateFunc(EfctProgramPartsWork*) { return 1; }

// Looks up templates, orbs and character once, then marks that with stat 1. Later starts just
// rewind the counters, until destroy sets stat back to 0.
int EfctLbsbDeadStartFunc(EfctProgramPartsWork* w) {
    if (w->stat != 1) {
        for (int i = 0; i < 2; i++) {
            EfctHeader* b = EfctBasicSearchChildByName(&w->header, BURST_TYPE, burst_efct_name_table[i]);
            // Keeps the init data of the child rather than the child itself, because burst()
            // creates its own instances from it.
            w->burstInitData[i] = b ? b->initData : nullptr;
        }
        orbs_lookup(w, DEAD_ORB_TYPE, ball_efct_name_table);
        w->scp = source(w);
        if (w->scp && w->ballHeader[0] && w->ballHeader[1]) orbs_bind(w, 0);
    }
    // The update idles while step_time is not above 0, so no burst appears until a positive value
    // is stored after this start.
    w->step_time = 0.0f;
    w->stat = 1;
    w->count = w->count2 = 0;
    return 1;
}

// Plays two rows of nine bursts, the second row half a step behind the first, with at most one
// burst per update.
int EfctLbsbDeadUpdateFunc(EfctProgramPartsWork* w, float) {
    const float T = w->step_time;
    if (!w->scp || !w->ballHeader[0] || !w->ballHeader[1] || !(T > 0.0f)) return 1;
    const float t = w->header.core.time;
    // Burst c is due once t passes (c + 1) * T. With T 0.4 the first comes after 0.4 and the
    // second after 0.8.
    if (w->count < BURSTS_PER_GROUP && w->count < t / T - 1.0f) {
        // Counts down from the top of the lower half: 26, 23 and so on to 2, whose burst also
        // closes 1 and 0.
        burst(w, w->count, ORB_HALF - 1 - 3 * w->count);
        w->count++;
    } else if (w->count2 < BURSTS_PER_GROUP && w->count2 < (t - T / 2.0f) / T - 1.0f) {
        // Takes burst slots 9..17 and nulls 53 down to 29. With T 0.4 its first burst is due after
        // 0.6.
        burst(w, BURSTS_PER_GROUP + w->count2, ORB_NULLS - 1 - 3 * w->count2);
        w->count2++;
    }
    // Once all 18 have been fired, the time and both counters go back to 0 and the sequence
    // repeats with the bursts already created.
    if (w->count >= BURSTS_PER_GROUP && w->count2 >= BURSTS_PER_GROUP) {
        w->count = w->count2 = 0;
        w->header.core.time = 0.0f;
    }
    return 1;
}

int EfctLbsbDeadStopFunc(EfctProgramPartsWork* w) {
    body_reset(w);
    return 1;
}

int EfctLbsbDeadDestroyFunc(EfctProgramPartsWork* w) {
    // Iterates by reference so that the array entry itself becomes null and cannot be destroyed
    // twice.
    for (EfctHeader*& b : w->burstHeader) {
        if (b) EfctBasicDestroy(b, 1, 0);
        b = nullptr;
    }
    w->stat = 0;
    return 1;
}

// ---- kinds 4 and 10: face blends ----

int EfctLbscTexFakeCreateFunc(EfctProgramPartsWork*) {
    // Start and destroy call this too, so the blend is put back to 0 at each of those points.
    gEnemyLbsaSetFaceTexBlend(0.0f);
    return 1;
}
int EfctLbscTexFakeStartFunc(EfctProgramPartsWork* w) { return EfctLbscTexFakeCreateFunc(w); }
int EfctLbscTexFakeDestroyFunc(EfctProgramPartsWork* w) { return EfctLbscTexFakeCreateFunc(w); }
int EfctLbscTexFakeUpdateFunc(EfctProgramPartsWork* w, float) {
    gEnemyLbsaSetFaceTexBlend(EfctProgramPartsValue(w, 1, w->header.core.time));
    return 1;
}

int EfctLbsaTexFakeCreateFunc(EfctProgramPartsWork*) { return 1; }

int EfctLbsaTexFakeStartFunc(EfctProgramPartsWork* w) {
    w->scp = source(w);
    gEnemyLbsaSetMode(2);
    gEnemyLbsaSetTexScrollSpeed(0.0f, SCROLL_V);
    gEnemyLbsaSetFaceTexBlend(0.0f);
    gEnemyLbsaSetNextAttribute(0);
    return 1;
}

int EfctLbsaTexFakeUpdateFunc(EfctProgramPartsWork* w, float) {
    const float k = EfctProgramPartsValue(w, 1, w->header.core.time);
    // While the key is below 1 the face fades in and the scroll slows with it: at 0.25 the speed
    // is 0.75 * -0.001 = -0.00075. From 1 on, mode 3 takes over and the scroll stands still.
    if (k < 1.0f) {
        gEnemyLbsaSetFaceTexBlend(k);
        gEnemyLbsaSetTexScrollSpeed(0.0f, (1.0f - k) * SCROLL_V);
    } else {
        gEnemyLbsaSetMode(3);
        gEnemyLbsaSetTexScrollSpeed(0.0f, 0.0f);
    }
    return 1;
}

int EfctLbsaTexFakeDestroyFunc(EfctProgramPartsWork*) {
    gEnemyLbsaSetFaceTexBlend(0.0f);
    return 1;
}

// ---- kind 14: texture set-up ----

int EfctLbscSetUpStartFunc(EfctProgramPartsWork* w) {
    w->scp = source(w);
    if (!w->scp) return 1;
    SCSetTexFake(w->scp, SETUP_TEX, SETUP_FAKE);
    SCSetGroupDrawFlag(w->scp, BODY_GROUP, 0);
    return 1;
}

// Takes back both changes made at start; a null scp means start changed nothing.
int EfctLbscSetUpStopFunc(EfctProgramPartsWork* w) {
    if (!w->scp) return 1;
    SCResetTexFake(w->scp);
    SCSetGroupDrawFlag(w->scp, BODY_GROUP, 1);
    return 1;
}

// ---- kind 6: cross-fade of the body textures ----

void EfctLbscDeadTexFakeSetStep(int step) { lbsc_work.step = step; }

int EfctLbscDeadTexFakeCreateFunc(EfctProgramPartsWork*) { return 1; }

int EfctLbscDeadTexFakeStartFunc(EfctProgramPartsWork* w) {
    w->scp = source(w);
    // The table fits one character's textures. Clearing scp for any other makes update and stop
    // return at once.
    if (!w->scp || w->scp->id != DEAD_CHARA_ID) {
        w->scp = nullptr;
        return 1;
    }
    lbsc_work.step = 0;
    lbsc_work.rate = 0.0f;
    for (int r = 0; r < LBSC_ROWS; r++) {
        // A texture missing from the loaded set gets no image and is skipped.
        const TexHeader* tex = TexAddress(lbsa_tex_tbl[r][0]);
        // The target takes the size of the source texture, since it is shown in that texture's
        // place.
        lbsc_work.image[r] = tex ? gGraphicTexAlloc(TexW(tex), TexH(tex), 0) : 0;
    }
    // Installed after the image table is filled, because the hook reads that table.
    SCSetPreDrawFunction(w->scp, EfctLbscDeadTexFakePreDrawFunc);
    return 1;
}

int EfctLbscDeadTexFakeUpdateFunc(EfctProgramPartsWork* w, float) {
    if (!w->scp) return 1;
    const EfctProgramPartsInitData* d = w->initData;
    switch (lbsc_work.step) {
    // Waits here with the timer at 0 until EfctLbscDeadTexFakeSetStep moves the step on, so the
    // keys play from their beginning whenever that happens.
    case 0:
        lbsc_work.timer = 0.0f;
        lbsc_work.rate = 0.01f;
        break;
    case 1:
        lbsc_work.timer += gGetDT();
        // The fade lasts as long as value key 1 has keys. Past the last key time the step becomes
        // 2, which ends blending.
        if (lbsc_work.timer <= EfctFloatKeyGetLastTime(d->valueKey.get(), d->valueKeyNums)) {
            lbsc_work.rate = EfctProgramPartsValue(w, 1, lbsc_work.timer);
        } else {
            lbsc_work.timer = 0.0f;
            lbsc_work.rate = 0.0f;
            lbsc_work.step = 2;
        }
        break;
    default:
        lbsc_work.timer = 0.0f;
        lbsc_work.rate = 0.0f;
        break;
    }
    return 1;
}

// Called for the character's draw; it points each source texture at a blended image, or at the
// final texture once the fade is over.
void EfctLbscDeadTexFakePreDrawFunc(SubCharacter* scp) {
    if (lbsc_work.step < 0) return;
    for (int r = 0; r < LBSC_ROWS; r++) {
        const u32 src = lbsa_tex_tbl[r][0];
        const u32 dst = lbsa_tex_tbl[r][2];
        // The destination replaces the source itself, so rows without an image are switched as
        // well.
        if (lbsc_work.step >= 2) {
            lbsc_work.rate = 0.0f;
            SCSetTexFake(scp, src, dst);
            continue;
        }
        if (!lbsc_work.image[r]) continue;
        const u32 from = src == 11799 ? DEAD_SOURCE_11799_STAND_IN : src;
        const u_int blended = gGraphicTextureBlendPre(from, dst, lbsc_work.rate);
        // If no blend could be made, the replacement set by an earlier draw stays in place.
        if (!blended) continue;
        gGraphicTexStoreImageByTask(blended, lbsc_work.image[r]);
        gGraphicTextureBlendPost(blended);
        SCSetTexFake(scp, src, lbsc_work.image[r]);
    }
}

int EfctLbscDeadTexFakeStopFunc(EfctProgramPartsWork* w) {
    // Stop clears scp at its end, so the later destroy returns here and frees nothing twice.
    if (!w->scp) return 1;
    // The character has to let go of the images, and the hook that writes them has to go, before
    // they are freed.
    SCResetTexFake(w->scp);
    SCSetPreDrawFunction(w->scp, nullptr);
    // The images are written by DMA tasks: none may run while they go.
    const int running = TaskIsRunning();
    TaskPause();
    for (u_int& image : lbsc_work.image) {
        if (image) gGraphicTexFree(image);
        image = 0;
    }
    // Restarts the tasks only if they were running on entry, so a pause set by the caller is kept.
    if (running) TaskStart();
    w->scp = nullptr;
    return 1;
}

int EfctLbscDeadTexFakeDestroyFunc(EfctProgramPartsWork* w) { return EfctLbscDeadTexFakeStopFunc(w); }
