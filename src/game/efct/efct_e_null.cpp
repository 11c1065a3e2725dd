/*
 * Emits particles around the nulls of a character's model, taking the nulls in turn. A bind
 * through EfctNullEmitterSetChara or EfctNullEmitterSetSCP must come first: it stores the
 * character and copies the null numbers into the work, and without bone info EfctNullEmitterFunc
 * gives no births. Each try moves count on by one null, offsets the particle from that null's
 * centre by a radius from the keys and sends it along that offset.
 * EfctNullEmitterParticleAttachNull can later put particles back on their nulls, using the
 * localParticles state that the last emission left.
 */
#include "src/game/efct/efct_e_null.h"

#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_particle_parts.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/efct/efct_control.h"
#include "zu/misc/zu_imath.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float ONE = 1.0f / 16384.0f;

EfctNullEmitterWork* null_work(EfctEmitterWork* ew) {
    return ew ? static_cast<EfctNullEmitterWork*>(ew->work) : nullptr;
}

// Without info only the frame and the character change and the old null list stays. The skip flags
// are not reset, so they carry over by list position to the new nulls.
void bind(EfctEmitterWork* ew, EfctNullEmitterWork* w, EfctBoneInfoHeader* info, SubCharacter* scp) {
    if (ew->emitterFrame) EfctFrameAttachSkelton(ew->emitterFrame, scp, 0);
    w->subChara = scp;
    if (!info) return;
    w->efctBoneInfo = info;
    w->nullNums = 0;
    const int n = EfctBoneInfoUsableNums(info, true);
    const EfctBoneInfo* table = info->boneInfoTable.get();
    for (int i = 0; i < n; i++) w->nullNo[w->nullNums++] = table[i].parentBoneID;
    // A rebinding to fewer nulls must not leave the counter past the list.
    if (w->nullNums > 0) w->count %= w->nullNums;
    else w->count = 0;
}

// The null emitter work of a particle-parts effect whose emitter is a null
// emitter; null otherwise.
EfctNullEmitterWork* parts_null_work(EfctHeader* header) {
    if (!header || !EfctCheckParticleParts(header)) return nullptr;
    EfctParticleWork* pw = EfctParticlePartsWork(header);
    if (!pw || EfctParticleWorkGetEmitterType(pw) != EMITTER_TYPE_NULL) return nullptr;
    return null_work(pw->emitterWork);
}

// The centre of null nullNo[no]: its world position, or for local particles
// its place in the frame of skeleton node 0.
bool null_centre(EfctNullEmitterWork* w, int no, bool local, zuFVec* centre) {
    if (!local) return EfctSCGetNullPos(centre, w->subChara, w->nullNo[no]) != 0;
    zuMat inv, L;
    EfctNullEmitterGetCulcMat(&inv, w->subChara);
    if (!EfctSCGetLocalNullMat(&L, w->subChara, w->nullNo[no])) return false;
    zuVu0ApplyMatrixXYZ1(centre, &inv, &L.v[3]);
    return true;
}

}  // namespace

void* EfctNullEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctNullEmitterWork*>(EfctControlWorkAlloc(sizeof(EfctNullEmitterWork), __func__));
    if (!w) return nullptr;
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    emitterWork->work = w;
    return w;
}

void EfctNullEmitterDestroy(EfctEmitterWork* emitterWork) {
    EfctControlWorkFree(emitterWork->work);
    emitterWork->work = nullptr;
}

void EfctNullEmitterSetChara(EfctEmitterWork* emitterWork, int, SubCharacter* scp) {
    EfctNullEmitterWork* w = null_work(emitterWork);
    if (!w) return;
    // Only the character is dropped here; the bone info and the null list stay.
    // EfctNullEmitterSetSCP clears the bone info too, which stops the births.
    if (!scp) {
        w->subChara = nullptr;
        return;
    }
    bind(emitterWork, w, static_cast<EfctBoneInfoHeader*>(emitterWork->boneInfoData), scp);
}

void EfctNullEmitterSetSCP(EfctEmitterWork* emitterWork, EfctBoneInfoHeader* nullInfo, SubCharacter* scp) {
    EfctNullEmitterWork* w = null_work(emitterWork);
    if (!w) return;
    if (!nullInfo || !scp) {
        w->efctBoneInfo = nullptr;
        w->subChara = nullptr;
        return;
    }
    bind(emitterWork, w, nullInfo, scp);
}

void EfctNullEmitterGetCulcMat(zuMat* dest, SubCharacter* scp) {
    zuMat m;
    if (!EfctSCGetLocalSkeltonMat(&m, scp, 0)) sceVu0UnitMatrix(m.m);
    sceVu0InversMatrix(dest->m, m.m);
}

int EfctNullEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    EfctNullEmitterWork* w = null_work(ew);
    if (!w || !w->efctBoneInfo) return 0;
    if (w->nullNums <= 0 || w->skipNums == w->nullNums) return 0;
    const int no = w->count % w->nullNums;
    // The counter moves on before the skip test, so a skipped null uses up its try. With three
    // nulls and null 1 skipped, successive calls return 1, 0, 3, then 1 again.
    w->count = (no + 1) % w->nullNums;
    if (w->skipNo[no]) return 0;
    // null_centre leaves this untouched when a local null has no matrix, and the birth then
    // happens around the origin.
    zuFVec centre = {0.0f, 0.0f, 0.0f, 1.0f};
    w->localParticles = param->pType == 1;
    null_centre(w, no, w->localParticles != 0, &centre);
    const EfctEmitterInitData* data = ew->initData;
    // rand is the fifth float-sized word: looked up with the radii, it is
    // interpolated as a real number between the two keys.
    const auto* keys = static_cast<const EfctNullEmitterKey*>(data->paramKey.get());
    float v[3] = {};
    const int idx = EfctEmitterShapeKeyLookup(keys, sizeof(EfctNullEmitterKey), data->paramKeyNums, param->time, 2, v);
    float rnd = static_cast<float>(EfctEmitterResolution(EfctEmitterKeyWord(keys, sizeof(EfctNullEmitterKey), idx, 16)));
    const int n = data->paramKeyNums;
    s32 interType;
    std::memcpy(&interType, &keys[idx].interType, sizeof interType);
    // Resolutions of 100 at time 0 and 300 at time 10 give 200 at time 5. The last key has no
    // successor and two keys at one time have no span to divide by, so the first value is kept
    // then.
    if (n > 1 && interType != 0 && idx < n - 1) {
        float t0, t1;
        std::memcpy(&t0, &keys[idx].time, sizeof t0);
        std::memcpy(&t1, &keys[idx + 1].time, sizeof t1);
        if (t1 - t0 > 0.0f) {
            const float next = static_cast<float>(EfctEmitterResolution(EfctEmitterKeyWord(keys, sizeof(EfctNullEmitterKey), idx + 1, 16)));
            rnd += (next - rnd) * (param->time - t0) / (t1 - t0);
        }
    }
    float u[3];
    EfctEmitterWorkGetRndReal(ew, u, 3, EfctFloatToInt(rnd));
    const float r = v[0] + (v[1] - v[0]) * u[0];
    const int a = EfctFloatToInt(u[1] * 4096.0f), b = EfctFloatToInt(u[2] * 0.5f * 4096.0f);
    const float ca = static_cast<float>(zuCos(a)) * ONE, sa = static_cast<float>(zuSin(a)) * ONE;
    const float cb = static_cast<float>(zuCos(b)) * ONE, sb = static_cast<float>(zuSin(b)) * ONE;
    // The squares of the three factors sum to 1, so the offset is r long whatever the angles.
    const zuFVec offset = {r * ca * cb, r * sa, r * ca * sb, 0.0f};
    const zuFVec dir = EfctEmitterNormalize(offset);
    const float s = EfctEmitterShapeSpeed(param, true);
    *particlePos = {centre.x + offset.x, centre.y + offset.y, centre.z + offset.z, centre.w};
    const zuFVec& add = ew->vel;
    *particleVel = {dir.x * s + add.x, dir.y * s + add.y, dir.z * s + add.z, add.w};
    // One more than the null's index, so that null 0 does not read as a failed try.
    return no + 1;
}

void EfctNullEmitterGetPos(EfctEmitterWork* emitterWork, zuFVec* particlePos, int no) {
    EfctNullEmitterWork* w = null_work(emitterWork);
    if (!w || !w->efctBoneInfo || no < 0 || no >= w->nullNums) return;
    EfctSCGetNullPos(particlePos, w->subChara, w->nullNo[no]);
}

void EfctNullEmitterParticleAttachNull(EfctEmitterWork* emitterWork, EfctParticle* particles, int particleNums) {
    EfctNullEmitterWork* w = null_work(emitterWork);
    if (!w || !w->efctBoneInfo || !particles) return;
    // Local particles were born in the frame of skeleton node 0: they are
    // glued there too, as their emission placed them.
    for (int i = 0; i < particleNums; i++) {
        EfctParticle* p = &particles[i];
        // An emitterNo beyond the list, as after binding to fewer nulls, keeps its position. For
        // the others pos becomes the null's centre itself, so the offset drawn at birth is lost.
        if (p->emitterNo >= w->nullNums) continue;
        if (w->localParticles) null_centre(w, p->emitterNo, true, &p->pos);
        else EfctNullEmitterGetPos(emitterWork, &p->pos, p->emitterNo);
    }
}

void EfctNullEmitterSetSkipNullNo(EfctHeader* header, int no, int skip) {
    EfctNullEmitterWork* w = parts_null_work(header);
    if (!w || no < 0 || no >= EFCT_BONE_INFO_MAX) return;
    if (skip) {
        // skipNums moves only when the flag really changes; repeated calls would otherwise spoil
        // its comparison with nullNums in EfctNullEmitterFunc.
        if (!w->skipNo[no]) {
            w->skipNo[no] = 1;
            w->skipNums++;
        }
    } else if (w->skipNo[no]) {
        w->skipNo[no] = 0;
        w->skipNums--;
    }
}

// Gives -1 for an effect without a null emitter or an index out of range. The range is
// EFCT_BONE_INFO_MAX, not the length of the bound list, so an unused slot still returns what it
// holds.
int EfctNullEmitterGetNullNo(EfctHeader* header, int no) {
    EfctNullEmitterWork* w = parts_null_work(header);
    if (!w || no < 0 || no >= EFCT_BONE_INFO_MAX) return -1;
    return w->nullNo[no];
}
