/*
 * Runs the modes that change a scene character itself: alpha, flash colour, scale, position,
 * matrix and visibility. An entry point passes the shared holder to an Init, which claims a slot
 * for the character and writes keys, lastTime and the ending flag into it. Update works at the
 * slot's current timer and advances it last; a slot flagged as ending is cleared once the timer
 * has passed lastTime. Swallow moves the character in its Render, and spit goes through numbered
 * steps. Death and dodge take their particles from data that their Prepare functions attach.
 */
#include "src/game/efct/efct_chara_state.h"

#include <cmath>

#include "src/game/efct/efct_btl_foot.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_dar_table.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_status_efct.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_shadow.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

// Key times are fractions of the fade, which InitMain stretches to 0.9 of the requested time. For
// a death of 2.0 the colour keys fall at 0, 0.36 and 0.54, and alpha is keyed at 1 until 0.18 and
// at 0 for 1.8. The second entry has a key count of 0.
const charaMonsterDeadTypeData monsterDeadTypeData[2] = {
    {3,
     {{0.0f, {1, 1, 1, 0}, 2, 4}, {0.2f, {1, 1, 1, 1}, 3, 3}, {0.3f, {1, 1, 1, 0}, 4, 2}},
     {{0.0f, 1.0f, 2, 2}, {0.1f, 1.0f, 2, 3}, {1.0f, 0.0f, 4, 2}},
     0},
    {},
};

namespace {

constexpr int MONSTER_DEAD_TABLE_NUMS = 3;
constexpr int NINJA_MODEL_TYPE = 23;
constexpr float NINJA_RETURN_TIME = 0.1f;
constexpr float NINJA_MODEL_FADE_TIME = 1.0f / 15.0f;
// An alpha this small leaves nothing of the character on screen.
constexpr float ALPHA_STEPS = 128.0f;
// The world's y axis points down.
constexpr zuFVec gravity = {0.0f, 489.99994f, 0.0f, 0.0f};
constexpr zuFVec upLength = {0.0f, -1000.0f, 0.0f, 0.0f};
constexpr zuFVec downLength = {0.0f, 1000.0f, 0.0f, 0.0f};
// Shares of the whole spit time: with a time of 2.0 the character rises until 0.6, is hidden until
// 1.0 and falls until 2.0. The fall is given SPIT_HIDE_END_RATE of the time, which equals what is
// left only because the rate is 0.5.
constexpr float SPIT_UP_RATE = 0.3f;
constexpr float SPIT_HIDE_END_RATE = 0.5f;

// Prepare makes one attachment per entry and Clear detaches once per filled entry, so the two stay
// balanced; a death picks an entry at random.
EfctInitData* efctCharaEffectMonsterDeadTable[MONSTER_DEAD_TABLE_NUMS];
EfctInitData* efctCharaEffectNinjaAvoidData;

struct RotateWork {
    int pad[3];
    int reset;
};

struct AttachWork {
    SubCharacter* target;
    int boneID;
    int index;
};

using CulcMatFunc = void (*)(SubCharacter* sc, const zuMat* m);
const CulcMatFunc culcMat[] = {attachXZRotate};

EfctCharaEffectWork* holder_work() { return static_cast<EfctCharaEffectWork*>(EfctBasicControlWorkGetCharaEffectWork()); }

void set_ending(EfctCharaEffect* slot, bool on) {
    if (on)
        slot->flg |= EFCT_CHARA_EFFECT_ENDING;
    else
        slot->flg &= static_cast<u16>(~EFCT_CHARA_EFFECT_ENDING);
}

// The test is strict, so an update that lands exactly on lastTime still plays. With a lastTime of
// 0 the update at timer 0 runs and the next one, after a step above 0, clears the slot.
bool ended(const EfctCharaEffect* slot) {
    return (slot->flg & EFCT_CHARA_EFFECT_ENDING) && slot->timer > slot->lastTime;
}

float alpha_key(EfctCharaEffect* slot) {
    float a = 0.0f;
    EfctCharaEffectGetCharaAlphaKey(slot, &a, slot->timer);
    return a;
}

// Two alpha (or scale) keys: from at 0 to `to` at time.
void two_keys(EfctCharaEffect* slot, float from, int fromOut, float to, int toIn, float time) {
    EfctCharaEffectSetCharaAlphaKey(slot, 0, from, 2, fromOut, 0.0f);
    EfctCharaEffectSetCharaAlphaKey(slot, 1, to, toIn, 2, time);
    EfctCharaEffectSetCharaAlphaKeyNums(slot, 2);
}

// Below one step of 128 the character is switched off: 0.007 * 128 is 0.896 and hides it, 0.008 *
// 128 is 1.024 and does not. keepShown holds back only the switching on, so a low alpha hides the
// character either way.
void show_by_alpha(SubCharacter* scp, float a, bool keepShown) {
    if (std::fabs(a * ALPHA_STEPS) < 1.0f)
        SCDisplaySwitch(scp, 0);
    else if (!keepShown)
        SCDisplaySwitch(scp, 1);
}

void status_marks(SubCharacter* scp, int on) {
    auto* w = reinterpret_cast<EfctStatusEfctWork*>(EfctBasicControlWorkGetStatusEfctWork());
    const int no = EfctControlWorkGetStatusEfctNoBySCP(scp);
    if (on)
        EfctStatusEfctWorkDispOnStatusEfct(w, no);
    else
        EfctStatusEfctWorkDispStopStatusEfct(w, no);
}

// w comes from a alone, and scale3 gives 0 there, so adding a scaled step to a position keeps the
// position's w.
zuFVec add3(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x + b.x, a.y + b.y, a.z + b.z, a.w}; }
zuFVec scale3(const zuFVec& a, float s) { return zuFVec{a.x * s, a.y * s, a.z * s, 0.0f}; }

// A row of no length keeps its place in the identity: a character shrunk to
// nothing must not turn its matrix into NaNs.
zuFVec unit_row(const zuFVec& v, int row) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // The negated test also sends a NaN length to the identity row.
    if (!(len > 0.0f)) return zuFVec{row == 0 ? 1.0f : 0.0f, row == 1 ? 1.0f : 0.0f, row == 2 ? 1.0f : 0.0f, 0.0f};
    return zuFVec{v.x / len, v.y / len, v.z / len, 0.0f};
}

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// Ballistic step over dt from the values before the step.
void integrate(SubCharacter* scp, float dt) {
    // Copied first because position and speed both need the value from before the step. The
    // gravity term makes the path exact for any frame length: from rest, a dt of 0.1 gives about
    // 2.45 units down and a speed of 49.
    const zuFVec v = scp->speed;
    zuFVec p = add3(add3(scp->pos, scale3(v, dt)), scale3(gravity, dt * dt / 2.0f));
    p.w = scp->pos.w;
    SCSetPos(scp, &p);
    scp->speed = add3(v, scale3(gravity, dt));
    scp->speed.w = v.w;
}

// The speed that covers `length` in t under gravity.
zuFVec launch_speed(const zuFVec& length, float t) {
    // Solves length = v * t + g * t * t / 2 for v, so t must not be 0. A rise of -1000 in 0.3
    // needs -3333.3 - 73.5, about -3406.8.
    return add3(scale3(length, 1.0f / t), scale3(gravity, -t / 2.0f));
}

EfctCharaEffect* claim(EfctCharaEffectWork* work, SubCharacter* scp, int* isNew) {
    // Without a work or a character no claim is made and isNew stays unwritten, so callers must
    // test the slot before they read isNew.
    return work && scp ? EfctCharaEffectWorkClaim(work, scp, isNew) : nullptr;
}

}  // namespace

// ---- fade ----

int EfctCharaEffectCharaFadeInit(EfctCharaEffectWork* work, SubCharacter* scp, float alpha, float time) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_FADE, 0, 0, 1, 0);
    // Starts from the alpha the character has now, so a fade begun in the middle of another does
    // not jump. Without time both keys carry the target, whichever of them is read.
    two_keys(slot, time > 0.0f ? SCAlpha(scp) : alpha, 4, alpha, 3, time);
    slot->timer = 0.0f;
    slot->blurNums = 0;
    set_ending(slot, true);
    slot->lastTime = time;
    // Puts the alpha on the character at once instead of at the next update. The step of 0 leaves
    // the timer at 0, so the slot is cleared by a later update.
    if (time == 0.0f) EfctCharaEffectCharaFadeUpdate(slot, 0.0f);
    return 1;
}

int EfctCharaEffectCharaFadeUpdate(EfctCharaEffect* slot, float realTime) {
    SubCharacter* scp = slot->scp;
    const float a = alpha_key(slot);
    SCSetAlpha(scp, a);
    show_by_alpha(scp, a, slot->flg & EFCT_CHARA_EFFECT_FADE_KEEP);
    if (ended(slot)) EfctCharaEffectClear(slot);
    slot->timer += realTime;
    return 1;
}

// ---- monster death ----

int EfctCharaEffectMonsterDeadInit(EfctCharaEffectWork* work, SubCharacter* scp, float time) {
    return EfctCharaEffectMonsterDeadInitMain(work, scp, &monsterDeadTypeData[0], 0, time);
}

int EfctCharaEffectMonsterDeadInitMain(EfctCharaEffectWork* work, SubCharacter* scp,
                                       const charaMonsterDeadTypeData* data, int blendType, float time) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot || !data) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_MONSTER_DEAD, 1, 0, 1, 0);
    const float t = 0.9f * time;
    int n = data->colorKeyNums;
    // Bounds the count to what the key arrays can hold. The colour count serves the alpha keys
    // too, so the data must fill as many of one as of the other.
    if (n < 0) n = 0;
    if (n > EFCT_MONSTER_DEAD_KEY_NUMS) n = EFCT_MONSTER_DEAD_KEY_NUMS;
    for (int k = 0; k < n; k++) {
        const auto& c = data->colorKey[k];
        const auto& a = data->alphaKey[k];
        EfctCharaEffectSetColorKey(slot, k, &c.color, c.inTan, c.outTan, c.time * t);
        EfctCharaEffectSetCharaAlphaKey(slot, k, a.alpha, a.inTan, a.outTan, a.time * t);
    }
    EfctCharaEffectSetColorKeyNums(slot, n);
    EfctCharaEffectSetCharaAlphaKeyNums(slot, n);
    slot->blurNums = 3;
    slot->lastTime = t;
    slot->index = 1;
    slot->blendType = static_cast<u8>(blendType);
    // An autoDestroy of 0 leaves the slot claimed after the last key: the update goes on writing
    // flash colour and alpha until something else clears or takes the slot.
    set_ending(slot, data->autoDestroy != 0);
    gSetShadowDensityModeSCID(scp, 0, 1);
    EfctHeader* e = EfctBasicCreate(efctCharaEffectMonsterDeadTable[Rand(MONSTER_DEAD_TABLE_NUMS)]);
    if (!e) return 1;
    slot->efct = e;
    EfctBasicStartInst(e);
    EfctBasicSetAutoDestroy(e, &slot->efct);
    EfctParticlePartsSetSubChara(e, static_cast<int>(scp->chara_id), scp);
    return 1;
}

int EfctCharaEffectMonsterDeadUpdate(EfctCharaEffect* slot, float realTime) {
    SubCharacter* scp = slot->scp;
    zuFVec c{};
    EfctCharaEffectGetColorKey(slot, &c, slot->timer);
    if (zuFVec* flash = SCFlashColor(scp)) *flash = c;
    SCSetFlashFlag(scp, 1);
    SCSetAlpha(scp, alpha_key(slot));
    if (ended(slot)) EfctCharaEffectClear(slot);
    slot->timer += realTime;
    return 1;
}

int EfctCharaEffectMonsterDeadRender(EfctCharaEffect*) { return 1; }

void EfctCharaEffectMonsterDeadPrepare() {
    // Entries that hold data are passed over, so a second call attaches nothing twice, and an
    // entry whose attach gave null is tried again.
    for (EfctInitData*& d : efctCharaEffectMonsterDeadTable)
        if (!d) d = EfctLoadingDataHeaderAttachAllData(EfctCharaEffectMonsterDeadGetEfctDarID(0));
}

void EfctCharaEffectMonsterDeadClear() {
    for (EfctInitData*& d : efctCharaEffectMonsterDeadTable) {
        if (!d) continue;
        EfctLoadingDataHeaderDetachAllData(EfctCharaEffectMonsterDeadGetEfctDarID(0));
        d = nullptr;
    }
}

// ---- swallow ----

int EfctCharaEffectCharaSwallowInit(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startPos,
                                    const zuFVec* endPos, float scale, float time) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot || !startPos || !endPos) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_SWALLOW, 1, 0, 1, 1);
    if (isNew) EfctCharaEffectSetPreDraw(slot);
    // The alpha keys carry the scale in this mode, and Render reads them back through alpha_key.
    two_keys(slot, time > 0.0f ? scp->scale : scale, 3, scale, 3, time);
    EfctCharaEffectSetPosKey(slot, 0, startPos, 2, 3, 0.0f);
    EfctCharaEffectSetPosKey(slot, 1, endPos, 4, 2, time);
    EfctCharaEffectSetPosKeyNums(slot, 2);
    slot->blurNums = 0;
    slot->timer = 0.0f;
    slot->lastTime = time;
    // pos[0] keeps the rotation, which Update gives back at the end, because Render replaces the
    // character's matrix in the meantime.
    slot->pos[0] = scp->rot;
    set_ending(slot, true);
    EfctBtlFootWorkEmitSwitch(scp, 0);
    status_marks(scp, 0);
    return 1;
}

int EfctCharaEffectCharaSwallowRender(EfctCharaEffect* slot) {
    SubCharacter* scp = slot->scp;
    const float s = alpha_key(slot);
    zuMat m = scp->mat;
    // The rows are brought to length 1 before the new scale goes on, so the scale of the last
    // frame does not multiply in: rows of length 0.5 with a key of 0.4 become 0.4, not 0.2. The
    // translation row is kept.
    for (int r = 0; r < 3; r++) m.v[r] = scale3(unit_row(m.v[r], r), s);
    SCSetRotMat(scp, &m);
    // Starts as the character's position, so if the node lookup fails and leaves root untouched,
    // the offset d is 0.
    zuFVec root = scp->pos;
    EfctSCGetSkeltonPos(&root, scp, 0);
    const zuFVec d{scp->pos.x - root.x, scp->pos.y - root.y, scp->pos.z - root.z, 0.0f};
    zuFVec p{};
    EfctCharaEffectGetPosKey(slot, &p, slot->timer);
    // The key says where skeleton node 0 should be. With the character at the origin and the node
    // at (0, -100, 0), d is (0, 100, 0); a key of (50, -300, 0) puts the character at (50, -200,
    // 0) and so the node on the key.
    p = add3(p, d);
    p.w = 1.0f;
    SCSetPos(scp, &p);
    SCUpdate(scp);
    return 1;
}

int EfctCharaEffectCharaSwallowUpdate(EfctCharaEffect* slot, float realTime) {
    if (ended(slot)) {
        SubCharacter* scp = slot->scp;
        const zuFVec rot = slot->pos[0];
        EfctCharaEffectClear(slot);
        SCSetScale(scp, 1.0f);
        SCDisplaySwitch(scp, 0);
        SCSetRot(scp, &rot);
    }
    slot->timer += realTime;
    return 1;
}

// ---- spit ----

int EfctCharaEffectCharaSpitInit(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec* startPos,
                                 const zuFVec* endPos, float scale, float time) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot || !startPos || !endPos) return 0;
    status_marks(scp, 1);
    // No time to fly: the character lands at once, as the spit ends.
    if (!(time > 0.0f)) {
        // This path also keeps launch_speed from dividing by a time of 0.
        EfctCharaEffectClear(slot);
        SCSetScale(scp, 1.0f);
        SCDisplaySwitch(scp, 1);
        SCSetPos(scp, endPos);
        EfctBtlFootWorkEmitSwitch(scp, 1);
        return 1;
    }
    const float tu = SPIT_UP_RATE * time;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_SPIT, 0, 0, 1, 0);
    // Grows from nothing to the given scale early in the rise: for a time of 2.0, tu is 0.6 and
    // the full scale comes at 0.18.
    two_keys(slot, 0.0f, 3, scale, 3, SPIT_UP_RATE * tu);
    slot->pos[0] = *endPos;
    set_ending(slot, true);
    slot->timer = 0.0f;
    slot->lastTime = time;
    slot->blurNums = 0;
    slot->step = 0;
    SCDisplaySwitch(scp, 1);
    SCSetPos(scp, startPos);
    scp->speed = launch_speed(upLength, tu);
    return 1;
}

int EfctCharaEffectCharaSpitUpdate(EfctCharaEffect* slot, float realTime) {
    SubCharacter* scp = slot->scp;
    SCSetScale(scp, alpha_key(slot));
    // Steps only move forward: rise (0 and 1), hidden and standing still (2), one frame that sets
    // up the fall (3), fall (4). A change made in steps 1 to 3 takes effect at the next update,
    // while the end test after the switch applies in any step.
    switch (slot->step) {
    case 0:
        slot->step = 1;
        [[fallthrough]];
    case 1:
        integrate(scp, realTime);
        if (slot->timer >= SPIT_UP_RATE * slot->lastTime) {
            slot->step = 2;
            SCDisplaySwitch(scp, 0);
        }
        break;
    case 2:
        if (slot->timer >= SPIT_HIDE_END_RATE * slot->lastTime) {
            slot->step = 3;
            SCDisplaySwitch(scp, 0);
        }
        break;
    case 3: {
        slot->step = 4;
        zuFVec above{slot->pos[0].x - downLength.x, slot->pos[0].y - downLength.y, slot->pos[0].z - downLength.z,
                     1.0f};
        SCSetPos(scp, &above);
        // Shown only after the move, so the character does not appear where the rise ended.
        SCDisplaySwitch(scp, 1);
        // For a time of 2.0 the fall lasts 1.0 and starts at 1000 - 245 = 755 downwards; gravity
        // adds the missing 245 units.
        scp->speed = launch_speed(downLength, SPIT_HIDE_END_RATE * slot->lastTime);
        EfctBtlFootWorkEmitSwitch(scp, 1);
        integrate(scp, realTime);
        break;
    }
    case 4: integrate(scp, realTime); break;
    default: break;
    }
    if (ended(slot)) {
        // Summed frame steps need not stop exactly on the target, so the landing point is set
        // outright. It is copied out before the slot is cleared.
        const zuFVec end = slot->pos[0];
        EfctCharaEffectClear(slot);
        SCSetScale(scp, 1.0f);
        SCDisplaySwitch(scp, 1);
        SCSetPos(scp, &end);
    }
    slot->timer += realTime;
    return 1;
}

// ---- ninja avoid ----

int EfctCharaEffectNinjaAvoidInit(EfctCharaEffectWork* work, SubCharacter* scp, float alpha, float time) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot) return 0;
    // The call that ends a dodge finds the slot in this mode already and must not initialise it
    // again: slot->efct from the start is needed below to fade its model out.
    if (isNew || slot->mode != EFCT_CHARA_EFFECT_MODE_NINJA_AVOID)
        EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_NINJA_AVOID, 0, 0, 1, 0);
    two_keys(slot, time > 0.0f ? SCAlpha(scp) : alpha, 4, alpha, 3, time);
    slot->blurNums = 0;
    slot->lastTime = time;
    slot->timer = 0.0f;
    if (efctCharaEffectNinjaAvoidData && alpha == 0.0f) {
        EfctHeader* e = EfctBasicCreate(efctCharaEffectNinjaAvoidData);
        if (!e) {
            set_ending(slot, true);
            return 1;
        }
        slot->efct = e;
        EfctBasicStartInst(e);
        EfctBasicSetAutoDestroy(e, &slot->efct);
        EfctBasicSetLocalPos(e, &scp->pos);
    } else if (slot->efct) {
        if (EfctHeader* m = EfctBasicSearchChildByName(slot->efct, NINJA_MODEL_TYPE, "modl_emzka_00"))
            EfctBasicSetFadeAlphaAnime(m, 0.0f, NINJA_MODEL_FADE_TIME);
    }
    set_ending(slot, true);
    return 1;
}

int EfctCharaEffectNinjaAvoidUpdate(EfctCharaEffect* slot, float realTime) {
    SubCharacter* scp = slot->scp;
    const float a = alpha_key(slot);
    SCSetAlpha(scp, a);
    show_by_alpha(scp, a, false);
    // While its effect still has the instance flag the slot is kept past lastTime, so slot->efct
    // stays reachable until the effect is done.
    if (ended(slot) && !(slot->efct && (slot->efct->core.flg & EFCT_FLG_INST))) EfctCharaEffectClear(slot);
    slot->timer += realTime;
    return 1;
}

void EfctCharaEffectNinjaAvoidPrepare() {
    if (efctCharaEffectNinjaAvoidData) return;
    efctCharaEffectNinjaAvoidData = EfctLoadingDataHeaderAttachAllData(EfctCharaEffectNinjaAvoidGetEfctDarID());
}

void EfctCharaEffectNinjaAvoidClear() {
    if (!efctCharaEffectNinjaAvoidData) return;
    EfctLoadingDataHeaderDetachAllData(EfctCharaEffectNinjaAvoidGetEfctDarID());
    efctCharaEffectNinjaAvoidData = nullptr;
}

// ---- rotate ----

namespace {

int rotate_init(EfctCharaEffectWork* work, SubCharacter* scp, const zuFVec& rotate, float time, int reset) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_ROTATE, 0, 0, 0, 1);
    EfctCharaEffectSetPosKey(slot, 0, &scp->rot, 2, 4, 0.0f);
    EfctCharaEffectSetPosKey(slot, 1, &rotate, 3, 2, time);
    EfctCharaEffectSetPosKeyNums(slot, 2);
    slot->blurNums = 0;
    slot->lastTime = time;
    slot->timer = 0.0f;
    set_ending(slot, true);
    auto* w = static_cast<RotateWork*>(EfctControlWorkCalloc(1, sizeof(RotateWork), __func__));
    if (w) w->reset = reset;
    EfctCharaEffectSetWork(slot, w, nullptr);
    return 1;
}

}  // namespace

int EfctCharaEffectCharaRotateInit(EfctCharaEffectWork* work, SubCharacter* scp, int, int, int, const zuFVec* rotate,
                                   float time) {
    return scp && rotate ? rotate_init(work, scp, *rotate, time, 0) : 0;
}

int EfctCharaEffectCharaRotateResetInit(EfctCharaEffectWork* work, SubCharacter* scp, int, int, int, float time) {
    // The target is the present rotation, so both keys are equal and the slot is merely held for
    // time. scp is tested first because it is read to form the argument.
    return scp ? rotate_init(work, scp, scp->rot, time, 1) : 0;
}

// The keyed rotation only keeps the slot busy for its time.
int EfctCharaEffectCharaRotateUpdate(EfctCharaEffect* slot, float realTime) {
    if (ended(slot)) EfctCharaEffectClear(slot);
    slot->timer += realTime;
    return 1;
}

// ---- attach ----

int EfctCharaEffectCharaAttachInit(EfctCharaEffectWork* work, SubCharacter* scp, SubCharacter* targetScp, int boneID,
                                   int) {
    int isNew;
    EfctCharaEffect* slot = claim(work, scp, &isNew);
    if (!slot) return 0;
    EfctCharaEffectInit(slot, scp, EFCT_CHARA_EFFECT_MODE_ATTACH, 0, 0, 0, 1);
    slot->blurNums = 0;
    slot->timer = 0.0f;
    slot->lastTime = 0.0f;
    // Attach has no end of its own: with the flag off, lastTime is not looked at and the slot
    // stays until something else clears or takes it.
    set_ending(slot, false);
    auto* w = static_cast<AttachWork*>(EfctControlWorkCalloc(1, sizeof(AttachWork), __func__));
    if (w) *w = AttachWork{targetScp, boneID, 0};
    EfctCharaEffectSetWork(slot, w, nullptr);
    return 1;
}

int EfctCharaEffectCharaAttachUpdate(EfctCharaEffect* slot, float realTime) {
    auto* w = static_cast<AttachWork*>(slot->work);
    zuMat m;
    // The order counts: the index is checked before culcMat is read, and m is used only when the
    // bone lookup has filled it.
    if (w && slot->scp && w->target && w->index >= 0 &&
        w->index < static_cast<int>(sizeof(culcMat) / sizeof(culcMat[0])) &&
        EfctSCGetSkeltonMat(&m, w->target, w->boneID))
        culcMat[w->index](slot->scp, &m);
    slot->timer += realTime;
    return 1;
}

void attachXZRotate(SubCharacter* sc, const zuMat* m) {
    const zuFVec y{0.0f, 1.0f, 0.0f, 0.0f};
    // A bone heading straight along y gives no heading: the character keeps
    // the one it has.
    const zuFVec x = cross(y, m->v[0]);
    if (x.x == 0.0f && x.y == 0.0f && x.z == 0.0f) return;
    const zuFVec r0 = unit_row(x, 0);
    // The z row becomes the horizontal part of the bone's first row. A first row of (3, 5, 4)
    // gives x = (4, 0, -3), so r0 is (0.8, 0, -0.6) and r2 is (0.6, 0, 0.8).
    const zuFVec r2 = unit_row(cross(r0, y), 2);
    const float s = sc->scale;
    sc->mat.v[0] = scale3(r0, s);
    sc->mat.v[1] = scale3(y, s);
    sc->mat.v[2] = scale3(r2, s);
}

// ---- entry points ----

void EfctCharaEffectCharaFade(SubCharacter* scp, float alpha, float time) {
    EfctCharaEffectCharaFadeInit(holder_work(), scp, alpha, time);
}

void EfctCharaEffectMonsterDead(SubCharacter* scp, float time) { EfctCharaEffectMonsterDeadInit(holder_work(), scp, time); }

// scale comes before the positions here and after them in the init, so the arguments are reordered
// on the way.
void EfctCharaEffectCharaSwallow(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                                 float time) {
    EfctCharaEffectCharaSwallowInit(holder_work(), scp, startPos, endPos, scale, time);
}

void EfctCharaEffectCharaSpit(SubCharacter* scp, float scale, const zuFVec* startPos, const zuFVec* endPos,
                              float time) {
    EfctCharaEffectCharaSpitInit(holder_work(), scp, startPos, endPos, scale, time);
}

void EfctCharaEffectNinjaAvoidStart(SubCharacter* scp) { EfctCharaEffectNinjaAvoidInit(holder_work(), scp, 0.0f, 0.0f); }

void EfctCharaEffectNinjaAvoidEnd(SubCharacter* scp) {
    EfctCharaEffectNinjaAvoidInit(holder_work(), scp, 1.0f, NINJA_RETURN_TIME);
}

void EfctCharaEffectCharaRotate(SubCharacter* scp, int ecdID, int targetType, int charaNo, const zuFVec* rotate,
                                float time) {
    // A turn without time is dropped here and so does not take the slot from a mode in progress.
    if (scp && time > 0.0f)
        EfctCharaEffectCharaRotateInit(holder_work(), scp, ecdID, targetType, charaNo, rotate, time);
}

void EfctCharaEffectCharaRotateReset(SubCharacter* scp, int ecdID, int targetType, int charaNo, float time) {
    if (scp) EfctCharaEffectCharaRotateResetInit(holder_work(), scp, ecdID, targetType, charaNo, time);
}

void EfctCharaEffectCharaAttachChara(SubCharacter* scp, SubCharacter* target, int boneID, int type) {
    EfctCharaEffectCharaAttachInit(holder_work(), scp, target, boneID, type);
}
