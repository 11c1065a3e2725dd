// Emission, particle start, ageing by age type, motion and the render list:
// the per-particle half of the particle work.
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <limits>

#include "src/game/efct/efct_e_camera.h"
#include "src/game/efct/efct_force.h"
#include "src/game/efct/efct_particle.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"

namespace {

// Degrees to radians as the float 0.0174533.
constexpr float DEG_TO_RAD = 0.0174533f;

// u: a uniform number in [0, 1) of 2^24 steps.
float unit_rand() { return static_cast<float>(Rand(0xFFFFFF)) * (1.0f / 16777216.0f); }
// Runs from just above -1 to 1 inclusive, since unit_rand never returns 1. The callers scale it by
// a key's change value to get a symmetric spread.
float spread() { return 1.0f - 2.0f * unit_rand(); }

// The segment of the birth keys at time T: the key the values start from,
// and t toward the next key (below 0 before key 0's time: the first segment
// reaches back, as the shape and force keys do), or NaN when the key's values
// are held (one key, past the last key, a zero span). interType is left to
// the kind; `blends` tells a t to interpolate with.
template <class Key>
int segment(const Key* keys, int n, float T, float* t) {
    *t = std::numeric_limits<float>::quiet_NaN();
    if (n <= 1) return 0;
    int i = n - 1;
    // Picks the first key whose successor is at or after T. With keys at 0, 10 and 20, T = 5 gives
    // key 0 and t = 0.5, T = -5 gives key 0 and t = -0.5, and T = 25 finds none, so i stays at the
    // last key with t left NaN.
    for (int k = 0; k <= n - 2; k++) {
        if (T <= keys[k + 1].time) {
            i = k;
            break;
        }
    }
    if (keys[n - 1].time <= T || i >= n - 1) return i;
    // Two keys at the same time would divide by zero, so t stays NaN and key i is held.
    const float span = keys[i + 1].time - keys[i].time;
    if (span > 0.0f) *t = (T - keys[i].time) / span;
    return i;
}

// A finite t also proves that key i + 1 exists, because segment leaves NaN whenever it returns the
// last key. Test this before reading k[i + 1].
bool blends(float t) { return std::isfinite(t); }

// t is not clamped: a t below 0 extends the line backwards from a.
float lerp(float a, float b, float t) { return a + (b - a) * t; }

struct Birth {
    float birthSize, sizeDiff;
    float rotMin, rotMax, dRotMin, dRotMax;
    float birthMass, massDiff;
};

void size_at(const EfctParticleData* d, float T, Birth* b) {
    const auto* k = d->bSizeKey.get();
    float t;
    const int i = segment(k, d->bSizeKeysNum, T, &t);
    b->birthSize = k[i].particleSize;
    b->sizeDiff = k[i].particleSizeChange;
    // Any nonzero interType blends here, while the rotation and velocity keys blend on 1 alone.
    if (blends(t) && k[i].interType != 0) {
        b->birthSize = lerp(k[i].particleSize, k[i + 1].particleSize, t);
        b->sizeDiff = lerp(k[i].particleSizeChange, k[i + 1].particleSizeChange, t);
    }
}

void rotate_at(const EfctParticleData* d, float T, Birth* b) {
    const auto* k = d->bRotateKey.get();
    float t;
    const int i = segment(k, d->bRotateKeysNum, T, &t);
    float v[4] = {k[i].cRotMin, k[i].cRotMax, k[i].dRotMin, k[i].dRotMax};
    if (blends(t) && k[i].interType == 1) {
        const float w[4] = {k[i + 1].cRotMin, k[i + 1].cRotMax, k[i + 1].dRotMin, k[i + 1].dRotMax};
        const double td = t;
        for (int j = 0; j < 4; j++) v[j] = static_cast<float>(double(v[j]) * (1.0 - td) + double(w[j]) * td);
    }
    // The keys hold degrees. Converting after the blend keeps the interpolation in the keys' own
    // unit.
    b->rotMin = v[0] * DEG_TO_RAD;
    b->rotMax = v[1] * DEG_TO_RAD;
    b->dRotMin = v[2] * DEG_TO_RAD;
    b->dRotMax = v[3] * DEG_TO_RAD;
}

// Reached back before key 0 (t below 0), a rate or an interval may turn
// negative, which no key gives: that frame has no birth, and the accumulator
// or the countdown is left as it was. Owing births there would hold back (or,
// as a countdown far below zero, bring forward) the ones the keys ask for
// from key 0 on.
bool owed_before_first_key(float t, float v) { return t < 0.0f && v < 0.0f; }

// The rate of the keys at T, its spread drawn; 0 without a draw for a key of
// an unknown interpolation inside the key range.
float rate_at(const EfctBirthPerKey* k, int n, float T) {
    float t;
    const int i = segment(k, n, T, &t);
    float per = k[i].birthPer, change = k[i].birthPerChange;
    if (blends(t)) {
        if (k[i].interType != 0 && k[i].interType != 1) return 0.0f;
        if (k[i].interType == 1) {
            per = lerp(per, k[i + 1].birthPer, t);
            change = lerp(change, k[i + 1].birthPerChange, t);
        }
    }
    const float rate = per + spread() * change;
    // Only a t below 0 triggers the cut to 0. A held key has t = NaN, which fails that comparison,
    // so its rate passes as drawn.
    return owed_before_first_key(t, rate) ? 0.0f : rate;
}

// The burst count and interval of the keys at T; false when the interval
// reached back before key 0 is negative (no burst, the countdown left alone).
bool interval_at(const EfctBirthIntervalKey* k, int n, float T, float* nums, float* interval) {
    float t;
    const int i = segment(k, n, T, &t);
    *nums = k[i].birthNums;
    *interval = k[i].birthInterval;
    if (!blends(t)) return true;
    if (k[i].interType == 1) {
        *nums = lerp(*nums, k[i + 1].birthNums, t);
        *interval = lerp(*interval, k[i + 1].birthInterval, t);
    } else if (k[i].interType != 0) {
        *nums = 0.0f;   // no burst; the interval is held
    }
    return !owed_before_first_key(t, *interval);
}

// Frees a record and pulls the search cursor back to it when it lies earlier.
// EfctParticleWorkGetFreeParticle never looks behind the cursor, so without this the slot would be
// lost to later births.
void kill(EfctParticleWork* work, EfctParticle* p) {
    p->flag = 0;
    if (p < work->lastAccessParticle) work->lastAccessParticle = p;
    EfctParticleRenderKillParticle(&work->renderWork, p);
}

enum class Form { Core, Core2 };

// What stays the same for all births of one emit call. The exceptions are param's particlePos and
// particleVel, which the emitter overwrites for each birth, and the counter behind pNums.
struct Emission {
    EfctParticleWork* work;
    EfctEmitterWork* emitter;
    EfctEmitterFuncParam param;
    Birth birth;
    float ageSpread;    // ageMaxChange / ageMax (Core2: ageMaxChange)
    bool ageFixed;      // ageMax of 0 or below: age scale 1
    const zuFVec* force;
    u16* pNums;
    int pNumMax;
};

// Born filled a record and Empty used up a birth for which the emitter gave nothing. Stop ends the
// frame's births: either no record was free, or the birth just made reached pNumMax.
enum class Step { Born, Empty, Stop };

Step emit_one(Emission& e, float dt) {
    // The record is fetched before the emitter runs, so a full table costs no emitter call. It is
    // not marked as taken until EfctParticleStart, so an Empty step leaves it free for the next
    // one.
    EfctParticle* rec = EfctParticleWorkGetFreeParticle(e.work);
    if (!rec) return Step::Stop;
    const int n = EfctEmitterWorkEmit(e.emitter, &e.param, &e.param.particlePos, &e.param.particleVel);
    if (n == 0) return Step::Empty;
    const Birth& b = e.birth;
    // The number is drawn even if ageFixed then discards it, so both cases consume the same count
    // of random draws.
    float ageScale = 1.0f + spread() * e.ageSpread;
    if (e.ageFixed) ageScale = 1.0f;
    const float rot = b.rotMin + unit_rand() * (b.rotMax - b.rotMin);
    const float dRot = b.dRotMin + unit_rand() * (b.dRotMax - b.dRotMin);
    const float size = b.birthSize + spread() * b.sizeDiff;
    const float mass = b.birthMass + spread() * b.massDiff;
    EfctParticleStart(rec, &e.param.particlePos, &e.param.particleVel, rot, dRot, ageScale, size, e.work->fadeAlpha,
                      mass, dt);
    EfctParticleRenderInitParticle(&e.work->renderWork, rec);
    // The emitter's result is one-based, with 0 meaning no birth, so the stored index is one less.
    rec->emitterNo = static_cast<u8>(n - 1);
    // Must follow EfctParticleStart, which zeroes the force's x, y and z.
    if (e.force) rec->force = *e.force;
    (*e.pNums)++;
    return *e.pNums >= e.pNumMax ? Step::Stop : Step::Born;
}

// Drops the whole births of a backlog and keeps the part below one: 3.75 becomes 0.75.
float fraction(float v) { return v - std::floor(v); }

// Both emission forms in one. Core scales the age spread by ageMax, obeys the interval mode and
// refreshes the rain emitter's view. Core2 gives each particle a force and uses rates alone.
// Returns 1 whether or not anything was born, and work must have its particleData set.
int emit(Form form, EfctParticleWork* work, EfctEmitterWork* emitterWork, const zuFVec* vel, float realTime,
         float totalTime, float* birthTime, u16* pNums, int pNumMax) {
    // Leaving here keeps birthTime as it was, so no backlog builds up while emission is off or the
    // count is at its limit.
    if (!work || !(work->flag & PARTICLE_WORK_EMITTING) || !emitterWork || *pNums >= pNumMax) return 1;
    const EfctParticleData* d = work->particleData;
    const float T = totalTime;
    Emission e{};
    e.work = work;
    e.emitter = emitterWork;
    e.pNums = pNums;
    e.pNumMax = pNumMax;
    e.force = form == Form::Core2 ? vel : nullptr;
    size_at(d, T, &e.birth);
    rotate_at(d, T, &e.birth);
    EfctEmitterGetBirthVel(d->bVelKey.get(), d->bVelKeysNum, T, &e.param.birthVel, &e.param.birthVelChange,
                           &e.param.birthVelEmission);
    // The low seven bits are the particle type. Bit 0x80 is separate and selects bursts at
    // intervals, tested below.
    e.param.pType = d->pType & 0x7F;
    e.param.emitterWork = emitterWork;
    e.param.time = T;
    if (form == Form::Core) e.param.realTime = realTime;
    e.birth.birthMass = d->mass;
    e.birth.massDiff = d->massChange;
    e.ageFixed = form == Form::Core && !(d->ageMax > 0.0f);
    // Core turns the change into a share of ageMax: ageMax 2 with a change of 0.5 gives 0.25,
    // hence age scales from 0.75 to 1.25. Core2 takes ageMaxChange as that share directly.
    e.ageSpread = form == Form::Core2 ? d->ageMaxChange : (e.ageFixed ? 0.0f : d->ageMaxChange * (1.0f / d->ageMax));
    // Each step fills a record or uses up a birth; no frame takes more steps
    // than the table has records, however large the backlog.
    const int stepsMax = d->pNumMax;
    if (form == Form::Core2 || !(d->pType & 0x80)) {
        // In this mode birthTime counts births owed. A rate of 30 over a realTime of 0.05 adds
        // 1.5: one particle is born and 0.5 is carried to the next call.
        const float rate = rate_at(static_cast<const EfctBirthPerKey*>(d->bPerKey.get()), d->bPerKeysNum, T) *
                           work->birthRate;
        *birthTime += rate * realTime;
        int born = 0;
        for (int steps = 0; *birthTime >= 1.0f; steps++) {
            if (steps >= stepsMax) {
                *birthTime = fraction(*birthTime);
                break;
            }
            // Staggers the starting ages within the frame. With realTime 1 and rate 4 the four
            // births start at 0, 0.25, 0.5 and 0.75. Empty steps do not advance born, so they
            // leave no gap in the ages.
            const Step s = emit_one(e, static_cast<float>(born) * realTime / rate);
            // Births that found no room are forgotten. Kept, they would all burst out once records
            // came free.
            if (s == Step::Stop) {
                *birthTime = fraction(*birthTime);
                break;
            }
            if (s == Step::Born) born++;
            *birthTime -= 1.0f;
        }
    } else {
        // In this mode birthTime is a countdown to the next burst, and interval_at gives the
        // burst's size.
        float nums, interval;
        const bool due = interval_at(static_cast<const EfctBirthIntervalKey*>(d->bPerKey.get()), d->bPerKeysNum, T,
                                     &nums, &interval);
        if (due) *birthTime -= work->birthRate * realTime;
        // Adding the interval instead of assigning it keeps the overshoot: a countdown of -0.25
        // with interval 2 restarts at 1.75. One call makes at most one burst.
        if (due && *birthTime <= 0.0f) {
            *birthTime += interval;
            // A fractional count is cut down, so 2.5 gives two steps. Empty steps count against it
            // too.
            for (int steps = 0; nums >= 1.0f && steps < stepsMax; steps++, nums -= 1.0f)
                if (emit_one(e, 0.0f) == Step::Stop) break;
        }
    }
    // Stored after the births, so during them the rain work still held the earlier view. It is
    // stored even when nothing was due this time.
    if (form == Form::Core && emitterWork->emitterType == EMITTER_TYPE_RAIN && emitterWork->work) {
        auto* rain = static_cast<EfctRainEmitterWork*>(emitterWork->work);
        const zuFVec* look = LookCenter();
        const zuFVec* cam = CameraPos();
        rain->oldCamDir = {look->x - cam->x, look->y - cam->y, look->z - cam->z, look->w - cam->w};
        rain->oldCamPos = *cam;
        rain->setup = 0;
        rain->initialized = 1;
    }
    return 1;
}

// The age step: the renderer's update, then age and angle.
void age(EfctParticleWork* work, EfctParticle* p, float realTime) {
    EfctParticleRenderUpdateParticle(&work->renderWork, p, realTime);
    // EfctParticleTableMove steps by this stored value and not by its own argument.
    p->dt = realTime;
    // ageScale is in sixteenths: 16 runs the timer at normal speed, 8 at half speed, so the
    // particle lives twice as long.
    p->timer += realTime * static_cast<float>(p->ageScale) * 0.0625f;
    // Angles are in 1/256 radian, so 804 is about π and 1608 a full turn: 800 + 20 = 820 wraps to
    // -788. The sum is an int so that it cannot overflow s16 before wrapping.
    int rot = p->cRot + EfctFloatToS16(static_cast<float>(p->dRot) * realTime);
    while (rot < -804) rot += 1608;
    while (rot > 804) rot -= 1608;
    p->cRot = static_cast<s16>(rot);
}

// The fade step of one record (a fade-out kills at alpha 0).
void fade(EfctParticleWork* work, EfctParticle* p, float realTime) {
    // Fade-out takes precedence when both flags are set. With alpha 100 and a step of 40 it goes
    // to 60, then 20, and the next step kills.
    if (work->flag & PARTICLE_WORK_FADE_OUT) {
        const int s = EfctFloatToS16(work->fadeRate * realTime);
        if (p->fadeAlpha < s) {
            kill(work, p);
            p->fadeAlpha = 0;
        } else {
            // The upper bound matters when the step is negative, which would push alpha past what
            // a u8 holds.
            p->fadeAlpha = static_cast<u8>(std::min(255, p->fadeAlpha - s));
        }
    } else if (work->flag & PARTICLE_WORK_ALPHA_ANIME) {
        EfctParticleAlphaStep(&p->fadeAlpha, work->targetAlpha, work->fadeRate, realTime);
    }
}

// The loop shared by the age types, which differ only in dies. That test comes before ageing, so a
// particle whose timer passes its limit in this call stays until the next one. The result counts
// the records that dies let through.
template <class Dies>
int update_table(EfctParticleWork* work, float realTime, Dies dies) {
    if (!work || !work->particleData) return 0;
    int count = 0;
    const int n = work->particleData->pNumMax;
    for (int i = 0; i < n; i++) {
        EfctParticle* p = &work->particleTable[i];
        if (!(p->flag & PARTICLE_UPDATE)) continue;
        fade(work, p, realTime);
        if (dies(p)) {
            kill(work, p);
            continue;
        }
        age(work, p, realTime);
        count++;
    }
    return count;
}

}  // namespace

int EfctParticleWorkEmittingCore(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, float realTime,
                                 float totalTime, float* birthTime, u16* pNums, int pNumMax) {
    return emit(Form::Core, particleWork, emitterWork, nullptr, realTime, totalTime, birthTime, pNums, pNumMax);
}

int EfctParticleWorkEmitting(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, float realTime,
                             float totalTime, float* birthTime, u16* pNum, u16 pNumMax) {
    return EfctParticleWorkEmittingCore(particleWork, emitterWork, realTime, totalTime, birthTime, pNum, pNumMax);
}

// Emits from the work's own emitter, with its particleNum as the counter and the table size as the
// limit. Returns 0 only when the work or its data is null.
int EfctParticleWorkEmittingBySelfEmitter(EfctParticleWork* particleWork, float realTime, float totalTime,
                                          float* birthTime) {
    if (!particleWork || !particleWork->particleData) return 0;
    return EfctParticleWorkEmittingCore(particleWork, particleWork->emitterWork, realTime, totalTime, birthTime,
                                        &particleWork->particleNum, particleWork->particleData->pNumMax);
}

int EfctParticleWorkEmittingCore2(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, zuFVec* vel,
                                  float realTime, float totalTime, float* birthTime, u16* pNums, int pNumMax) {
    // emit reads a null force as none to set, so a null vel is replaced by a zero vector, which
    // also clears the force's w.
    static const zuFVec none = {0.0f, 0.0f, 0.0f, 0.0f};
    return emit(Form::Core2, particleWork, emitterWork, vel ? vel : &none, realTime, totalTime, birthTime, pNums,
                pNumMax);
}

int EfctParticleWorkEmitting2(EfctParticleWork* particleWork, EfctEmitterWork* emitterWork, zuFVec* vel,
                              float realTime, float totalTime, float* birthTime, u16* pNums, int pNumMax) {
    return EfctParticleWorkEmittingCore2(particleWork, emitterWork, vel, realTime, totalTime, birthTime, pNums,
                                         pNumMax);
}

void EfctEmitterGetBirthVel(EfctBirthVelKey* k, int n, float time, float* vel, float* velChange,
                            float* velEmission) {
    // Without keys the outputs are left untouched, so they must already hold usable values.
    if (!k || n <= 0) return;
    float t;
    const int i = segment(k, n, time, &t);
    float v[3] = {k[i].birthVel, k[i].birthVelChange, k[i].birthVelEmission};
    if (blends(t) && k[i].interType == 1) {
        v[0] = lerp(v[0], k[i + 1].birthVel, t);
        v[1] = lerp(v[1], k[i + 1].birthVelChange, t);
        v[2] = lerp(v[2], k[i + 1].birthVelEmission, t);
    }
    *vel = v[0];
    *velChange = v[1];
    *velEmission = v[2];
}

// Returns the first free record from the cursor on, or null. The record is not marked: until
// EfctParticleStart or EfctParticleReserve sets PARTICLE_ALIVE, the next call returns the same
// one.
EfctParticle* EfctParticleWorkGetFreeParticle(EfctParticleWork* particleWork) {
    if (!particleWork || !particleWork->particleData) return nullptr;
    EfctParticle* end = particleWork->particleTable + particleWork->particleData->pNumMax;
    for (EfctParticle* p = particleWork->lastAccessParticle; p < end; p++) {
        if (!(p->flag & PARTICLE_ALIVE)) {
            particleWork->lastAccessParticle = p;
            return p;
        }
    }
    return nullptr;
}

// Sets only the alive bit, so the free search skips the record while update, movement and the
// render list, which test other bits, pass over it.
void EfctParticleReserve(EfctParticle* particle) {
    if (particle) particle->flag |= PARTICLE_ALIVE;
}

// Fills a record and makes it live. A null pos or vel keeps what the record already held.
EfctParticle* EfctParticleStart(EfctParticle* p, zuFVec* pos, zuFVec* vel, float cRot, float dRot, float ageScale,
                                float baseScale, u8 fadeAlpha, float mass, float dt) {
    if (!p) return nullptr;
    p->flag = 0;
    p->timer = dt;
    p->noIndex = p->dispNo = p->colNo = 0;
    // Stored inverted, as a timer speed in sixteenths: an ageScale of 2 becomes 8, half speed and
    // twice the life. Speeds too large for the u8 are capped at 255.
    const float q = 16.0f / ageScale;
    int scale = q >= 256.0f ? 255 : EfctFloatToInt(q);
    // A zero would freeze the timer in age, and a negative value would wrap in the u8, so both
    // fall back to normal speed.
    if (scale <= 0) scale = 16;
    p->ageScale = static_cast<u8>(scale);
    if (baseScale < 0.0f) baseScale = 0.0001f;
    if (pos) p->pos = *pos;
    if (vel) p->vel = *vel;
    p->cRot = static_cast<s16>(EfctFloatToS16(cRot * 256.0f));
    p->dRot = static_cast<s16>(EfctFloatToS16(dRot * 256.0f));
    // Size in steps of 1/512: 1.0 is stored as 512, and the clamp caps it just under 128.
    p->baseScale = static_cast<u16>(std::clamp(EfctFloatToInt(baseScale * 512.0f), 0, 65535));
    p->force = {0.0f, 0.0f, 0.0f, p->force.w};
    p->m = mass;
    p->dt = dt;
    p->fadeAlpha = fadeAlpha;
    p->flag = PARTICLE_ALIVE | PARTICLE_RENDER | PARTICLE_UPDATE | PARTICLE_FORCE;
    return p;
}

int EfctParticleTableUpdate(EfctParticleWork* particleWork, float realTime) {
    typedef int (*UpdateFunc)(EfctParticleWork*, float);
    // Indexed by ageType, so the order here must match the age type constants.
    static const UpdateFunc efctParticleUpdateTable[PARTICLE_AGE_TYPE_NUMS] = {
        EfctParticleTableUpdateNormalType, EfctParticleTableUpdateAnimType, EfctParticleTableUpdateEternalType};
    if (!particleWork || !particleWork->particleData) return 0;
    const u8 type = particleWork->particleData->ageType;
    return type < PARTICLE_AGE_TYPE_NUMS ? efctParticleUpdateTable[type](particleWork, realTime) : 0;
}

int EfctParticleTableUpdateNormalType(EfctParticleWork* particleWork, float realTime) {
    const float ageMax = particleWork && particleWork->particleData ? particleWork->particleData->ageMax : 0.0f;
    // The comparison is strict: a timer equal to ageMax still lives.
    return update_table(particleWork, realTime, [ageMax](const EfctParticle* p) { return ageMax < p->timer; });
}

int EfctParticleTableUpdateAnimType(EfctParticleWork* particleWork, float realTime) {
    // Death depends on the flag alone; the timer keeps running but is not consulted.
    return update_table(particleWork, realTime, [](const EfctParticle* p) { return (p->flag & PARTICLE_ANIM_END) != 0; });
}

int EfctParticleTableUpdateEternalType(EfctParticleWork* particleWork, float realTime) {
    // Age never ends these, but the fade-out in update_table still can.
    return update_table(particleWork, realTime, [](const EfctParticle*) { return false; });
}

EfctParticle* EfctParticleTableMove(EfctParticleWork* particleWork, float) {
    if (!particleWork || !particleWork->particleData) return nullptr;
    const int n = particleWork->particleData->pNumMax;
    for (int i = 0; i < n; i++) {
        EfctParticle* p = &particleWork->particleTable[i];
        if (!(p->flag & PARTICLE_UPDATE)) continue;
        // Set by the last age step, or by EfctParticleStart for a particle born since, which then
        // moves only for its own share of the frame.
        const float dt = p->dt;
        p->pos.x += p->vel.x * dt;
        p->pos.y += p->vel.y * dt;
        p->pos.z += p->vel.z * dt;
        // A massless particle moves by its velocity alone.
        if (p->m != 0.0f) {
            // Adds half the acceleration times dt squared to the position, then the acceleration
            // times dt to the velocity. With dt 0.5, mass 2 and force 8, the position gains 0.5
            // and the velocity 2.
            const float q = dt / p->m;
            const float h = 0.5f * q * dt;
            p->pos.x += p->force.x * h;
            p->pos.y += p->force.y * h;
            p->pos.z += p->force.z * h;
            p->vel.x += p->force.x * q;
            p->vel.y += p->force.y * q;
            p->vel.z += p->force.z * q;
        }
    }
    return EfctParticleTableUpdateRenderList(particleWork);
}

// Relinks the drawable records in table order. Killed records drop out only here, so run it after
// anything that kills. An empty table gives a null renderTop.
EfctParticle* EfctParticleTableUpdateRenderList(EfctParticleWork* particleWork) {
    if (!particleWork || !particleWork->particleData) return nullptr;
    EfctParticle* top = nullptr;
    // link points at the pointer to fill next, first top and then each record's next, so the first
    // record needs no special case.
    EfctParticle** link = &top;
    const int n = particleWork->particleData->pNumMax;
    for (int i = 0; i < n; i++) {
        EfctParticle* p = &particleWork->particleTable[i];
        if (p->flag & PARTICLE_RENDER) {
            *link = p;
            link = &p->next;
        }
    }
    *link = nullptr;
    particleWork->renderTop = top;
    return top;
}

// Neither pointer is checked here; EfcParticleWorkCulcForceField does that before calling.
void EfctParticleWorkCulcForceFieldCore(EfctParticleWork* particleWork, EfctForceFieldWork* ffWork, float realTime) {
    if ((particleWork->particleData->pType & 0x7F) == PARTICLE_TYPE_LOCAL)
        EfctForceGetLocalParticles(ffWork, particleWork, realTime);
    else
        EfctForceGetParticles(ffWork, particleWork, realTime);
}

void EfcParticleWorkCulcForceField(EfctParticleWork* particleWork, EfctForceFieldWork* ffWork, float realTime) {
    if (particleWork && ffWork) EfctParticleWorkCulcForceFieldCore(particleWork, ffWork, realTime);
}
