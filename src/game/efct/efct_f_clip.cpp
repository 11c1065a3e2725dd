/*
 * Registers three camera-bound force kinds and runs them on batches of particles. Each particle
 * callback takes its settings from the field's keys at time t, then edits the particles in place:
 * end timer, position, force or fade alpha. The view and fog clips work out their result afresh
 * from the current camera, and share local_space() and through() to take a local work's positions
 * to world space and back. The camera force instead keeps the previous camera in FFCameraWork, so
 * its result depends on earlier calls and on how many particles have passed through since the last
 * recording.
 */
#include "src/game/efct/efct_f_clip.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/efct/efct_control.h"
#include "src/map3d/m3_view.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

// Two times closer than this count as the same frame when the camera force decides whether to
// record the camera.
constexpr float CAMERA_TIME_EPS = 5e-6f;

// Falls back to 0 when the work or its emitter is missing, so callers can compare the result
// without null checks.
int emitter_type(const ForceFieldInputParticle* input) {
    const EfctParticleWork* w = input->particleWork;
    return w && w->emitterWork ? w->emitterWork->emitterType : 0;
}

// A local work's positions and world space, through the matrices the view
// clip names: the camera's for the emitters that sit in the camera, the
// emitter's own otherwise. Identity for a world work.
struct LocalSpace {
    // While this is false, through() returns its point before touching a matrix, and local_space()
    // assigns neither of them.
    bool local = false;
    zuMat toWorld, toLocal;
};

LocalSpace local_space(const ForceFieldInputParticle* input) {
    LocalSpace s;
    // A null inverse emitter matrix is what marks a world work.
    if (!input->invEmitterLTM) return s;
    s.local = true;
    const int type = emitter_type(input);
    // The two branches start from opposite ends: here the matrix to world is at hand and its
    // inverse is computed, while below the inverse is supplied and the forward matrix is computed
    // from it.
    if (type == EMITTER_TYPE_BG_GROUND || type == EMITTER_TYPE_CAMERA || type == EMITTER_TYPE_RAIN) {
        s.toWorld = *CameraMatrixR();
        sceVu0InversMatrix(s.toLocal.m, s.toWorld.m);
    } else {
        s.toLocal = *input->invEmitterLTM;
        sceVu0InversMatrix(s.toWorld.m, s.toLocal.m);
    }
    return s;
}

// The point is transformed with w = 1 so that the matrix's translation applies, then the caller's
// own w is put back, since a particle's w must survive the trip to world space and back.
zuFVec through(const LocalSpace& s, const zuMat& m, const zuFVec& p) {
    if (!s.local) return p;
    const zuFVec r = EfctForceApplyPoint(m, zuFVec{p.x, p.y, p.z, 1.0f});
    return zuFVec{r.x, r.y, r.z, p.w};
}

zuFVec sub(const zuFVec& a, const zuFVec& b) { return zuFVec{a.x - b.x, a.y - b.y, a.z - b.z, a.w - b.w}; }

// A zero-length vector gives a zero vector instead of a division by zero.
zuFVec normalized(const zuFVec& v) {
    const float l = EfctForceLength(v);
    return l != 0.0f ? zuFVec{v.x / l, v.y / l, v.z / l, 0.0f} : zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
}

// Tests a world-space point against each frustum plane, whose normals point inward; one failed
// plane is enough. With plane (1, 0, 0, 5) and radius 2, x = -7 gives -7 + 5 + 2 = 0 and is
// outside, while x = -6 gives 1 and passes. Without a current scene nothing counts as outside.
bool outside_view(const zuFVec& w, float radius) {
    const zuScene* scene = zu_scene_global_work.current;
    if (!scene) return false;
    for (const zuFVec& pl : scene->sissor_plane_in_world)
        if (pl.x * w.x + pl.y * w.y + pl.z * w.z + pl.w + radius <= 0.0f) return true;
    return false;
}

// Into the box of size s about o; an axis of size 0 is left as it is.
float wrap_axis(float x, float s, float o) {
    // This also protects the divisions by s below.
    if (s == 0.0f) return x;
    const float h = s * 0.5f;
    if (x < o - h) {
        // Adding the half size measures from the opposite face, so the quotient counts the whole
        // boxes to move. With s = 10 and o = 0, x = -15 gives (-15 - 5) / 10 = -2, and adding 20
        // lands on 5.
        const int k = EfctFloatToInt((x - o - h) / s);
        x += static_cast<float>(k < 0 ? -static_cast<long long>(k) : k) * s;
    } else if (x > o + h) {
        // The mirror case: x = 15 gives (15 + 5) / 10 = 2, and subtracting 20 lands on -5. The
        // count is widened to long long before negation because the lowest int has no positive
        // counterpart.
        const int k = EfctFloatToInt((x - o + h) / s);
        x -= static_cast<float>(k < 0 ? -static_cast<long long>(k) : k) * s;
    }
    return x;
}

// Clamping has to come before the narrowing cast: 300 would otherwise wrap to 44 instead of
// staying at full alpha.
u8 alpha_of(float a) {
    const int i = EfctFloatToInt(a);
    return static_cast<u8>(i < 0 ? 0 : (i > 255 ? 255 : i));
}

// The direction is left unnormalized, so moving the look centre nearer or farther changes it just
// as turning the camera does.
void cam_dir(zuFVec* dir, zuFVec* pos) {
    *pos = *CameraPos();
    *dir = sub(*LookCenter(), *pos);
}

}  // namespace

// ---- view clip ----

int EfctFViewClipAttach() {
    EfctForceFieldRegisterKind(FF_VIEW_CLIP, ForceViewClipInit, ForceViewClipParticles, ForceViewClipDestroy,
                               EfctFViewClipRender, EfctViewClipFieldUnserialize, ForceViewClipInvalidCheck);
    return 1;
}

EfctForceField* ForceViewClipInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void ForceViewClipParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input) return;
    float v[3];
    // The three floats are those after the key's time: radius, near and far. v[1] is skipped
    // because near has no part in the test.
    if (!EfctForceFieldSample(ff, sizeof(EfctViewClipField), t, 3, v)) return;
    const float radius = v[0], far = v[2];
    zuGetWorldViewMatrix();
    // With both limits negative there is nothing to test, so the loop is skipped.
    if (radius < 0.0f && far < 0.0f) return;
    const LocalSpace space = local_space(input);
    const zuFVec cam = *CameraPos();
    const zuFVec look = normalized(sub(*LookCenter(), cam));
    for (int i = 0; i < input->particleNum; i++) {
        EfctParticle& p = input->particle[i];
        // The frustum planes and the camera position are in world space, so the particle has to be
        // too.
        const zuFVec w = through(space, space.toWorld, p.pos);
        if (radius >= 0.0f && outside_view(w, radius)) {
            // Outside warp mode the particle is finished here, and the distance test below is not
            // needed.
            if (ff->type != FORCE_CLIPTYPE_WARP) {
                p.timer = FORCE_END_TIMER;
                continue;
            }
            // Back to the side of the view direction opposite to where it left.
            const zuFVec off = sub(w, cam);
            const float l = EfctForceLength(off);
            const zuFVec n = normalized(off);
            // Mirrors the offset about the view direction sideways while keeping the particle in
            // front. With the camera at the origin, look (0, 0, 1) and offset (3, 0, 4), l is 5
            // and n is (0.6, 0, 0.8), which gives (-3, 0, 6).
            const zuFVec moved{cam.x + (2.0f * look.x - n.x) * l, cam.y + (2.0f * look.y - n.y) * l,
                               cam.z + (2.0f * look.z - n.z) * l, p.pos.w};
            p.pos = through(space, space.toLocal, moved);
        }
        // w still holds the position from before a warp, so a particle that left the view at or
        // beyond far is ended even though it was just moved.
        if (far >= 0.0f && EfctForceLength(sub(w, cam)) >= far) p.timer = FORCE_END_TIMER;
    }
}

void ForceViewClipDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFViewClipRender(EfctForceField*) {}

void* EfctViewClipFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctViewClipField));
}

// Returns 1 when the field can have no effect: no keys, or each key has both limits negative. A
// single key with one usable limit makes it 0. Records are copied out with memcpy, so the key
// block needs no particular alignment.
int ForceViewClipInvalidCheck(void* keys, int keyNums) {
    if (!keys || keyNums < 1) return 1;
    for (int k = 0; k < keyNums; k++) {
        EfctViewClipField key;
        std::memcpy(&key, static_cast<const u8*>(keys) + k * sizeof key, sizeof key);
        if (key.radius >= 0.0f || key.far >= 0.0f) return 0;
    }
    return 1;
}

// ---- camera ----

int EfctFCameraAttach() {
    EfctForceFieldRegisterKind(FF_CAMERA, ForceCameraInit, ForceCameraParticles, ForceCameraDestroy, EfctFCameraRender,
                               EfctCameraFieldUnserialize, ForceCameraInvalidCheck);
    return 1;
}

// Sets up the state that ForceCameraParticles carries between calls. If the work allocation fails
// the field is still returned, and the particle callback then leaves at its check of ff->work.
EfctForceField* ForceCameraInit(EfctForceFieldInitData*) {
    EfctForceField* ff = EfctForceFieldAlloc();
    if (ff) {
        auto* w = static_cast<FFCameraWork*>(EfctControlWorkCalloc(1, sizeof(FFCameraWork), __func__));
        // A time of -1 differs from a first frame at t = 0, so that frame can be recorded; the
        // zero left by calloc would look already recorded.
        if (w) w->total_time = -1.0f;
        ff->work = w;
    }
    EfctNoiseInit(1000);
    return ff;
}

// Moves or pushes particles by how far the camera has changed since the last recording. Type 0
// shifts positions, type 1 adds to the force, and other types only keep the recording up to date.
void ForceCameraParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input || !ff || !ff->initData || !ff->work) return;
    auto* W = static_cast<FFCameraWork*>(ff->work);
    float rate;
    if (!EfctForceFieldSample(ff, sizeof(EfctCameraField), t, 1, &rate)) return;
    EfctParticle* p = input->particle;
    // Until a camera has been recorded there is nothing to compare with, so the first frame only
    // records.
    if (W->initialized && (ff->type == 0 || ff->type == 1)) {
        cam_dir(&W->nowCamDir, &W->nowCamPos);
        // Both differences are old minus current, which decides the signs used below.
        const zuFVec dirDiff = sub(W->oldCamDir, W->nowCamDir);
        const zuFVec posDiff = sub(W->oldCamPos, W->nowCamPos);
        if (ff->type == 0) {
            // Only type 0 turns the direction change by the camera matrix; the position change is
            // added as it is.
            const zuMat& r = *CameraMatrixR();
            const zuFVec d{dirDiff.x * r.m[0][0] + dirDiff.y * r.m[1][0] + dirDiff.z * r.m[2][0] +
                               dirDiff.w * r.m[3][0] + posDiff.x,
                           dirDiff.x * r.m[0][1] + dirDiff.y * r.m[1][1] + dirDiff.z * r.m[2][1] +
                               dirDiff.w * r.m[3][1] + posDiff.y,
                           dirDiff.x * r.m[0][2] + dirDiff.y * r.m[1][2] + dirDiff.z * r.m[2][2] +
                               dirDiff.w * r.m[3][2] + posDiff.z,
                           dirDiff.x * r.m[0][3] + dirDiff.y * r.m[1][3] + dirDiff.z * r.m[2][3] +
                               dirDiff.w * r.m[3][3] + posDiff.w};
            // Negated so that particles follow the camera. If it moves from x = 0 to x = 2 without
            // turning, posDiff.x is -2, and a rate of 0.5 gives a shift of +1.
            W->addPos = zuFVec{-d.x * rate, -d.y * rate, -d.z * rate, -d.w * rate};
            for (int i = 0; i < input->particleNum; i++) {
                p[i].pos.x += W->addPos.x;
                p[i].pos.y += W->addPos.y;
                p[i].pos.z += W->addPos.z;
                p[i].pos.w += W->addPos.w;
            }
        } else {
            const zuFVec d{dirDiff.x + posDiff.x, dirDiff.y + posDiff.y, dirDiff.z + posDiff.z, dirDiff.w + posDiff.w};
            // The sign is kept here, so the same move with rate 0.5 adds -1 to force.x, against
            // the camera's motion. Height changes are dropped.
            W->addPos = zuFVec{d.x * rate, 0.0f, d.z * rate, d.w * rate};
            for (int i = 0; i < input->particleNum; i++) {
                p[i].force.x += W->addPos.x;
                p[i].force.z += W->addPos.z;
                p[i].force.w += W->addPos.w;
            }
        }
    }
    // The camera is recorded once every record of the frame has been seen.
    const int seen = W->culc_nums + input->particleNum;
    W->culc_nums = static_cast<s16>(seen > 32767 ? 32767 : seen);
    // Without particle data the batch's own size is the goal, so a single call is enough.
    const int pNumMax = input->particleWork && input->particleWork->particleData
                            ? input->particleWork->particleData->pNumMax
                            : input->particleNum;
    // The time test stops a second recording at the same t.
    if (std::fabs(W->total_time - t) > CAMERA_TIME_EPS && W->culc_nums >= pNumMax) {
        W->total_time = t;
        W->culc_nums = 0;
        // This must come after the particles have been moved, and only once the count is reached;
        // recording earlier would leave later batches of the frame with no difference to apply.
        cam_dir(&W->oldCamDir, &W->oldCamPos);
        W->initialized = 1;
    }
}

void ForceCameraDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFCameraRender(EfctForceField*) {}

void* EfctCameraFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctCameraField));
}

int ForceCameraInvalidCheck(void* keys, int keyNums) {
    return EfctForceKeysAllSmall(keys, keyNums, sizeof(EfctCameraField), 0);
}

// ---- fog clip ----

int EfctFFogClipAttach() {
    EfctForceFieldRegisterKind(FF_FOG_CLIP, ForceFogClipInit, ForceFogClipParticles, ForceFogClipDestroy,
                               EfctFFogClipRender, EfctFogClipFieldUnserialize, ForceFogClipInvalidCheck);
    return 1;
}

EfctForceField* ForceFogClipInit(EfctForceFieldInitData*) { return EfctForceFieldAllocRefillNoise(); }

void _efctKeyCopyToParam(FogClipParam* param, EfctFogClipField* key) {
    EfctFogClipField k;
    std::memcpy(&k, key, sizeof k);
    param->rate = k.rate;
    param->nearDist = k.nearDist;
    param->zeroDist = k.zeroDist;
    param->clip = zuFVec{k.width, k.height, k.depth, 0.0f};
    param->offset = zuFVec{k.offset_x, k.offset_y, k.offset_z, 0.0f};
}

// Reads key and key + 1, so the caller must make sure that a following record exists.
void _efctKeyCopyToParamByTime(FogClipParam* param, EfctFogClipField* key, float time) {
    EfctFogClipField a, b;
    std::memcpy(&a, key, sizeof a);
    std::memcpy(&b, key + 1, sizeof b);
    const float span = b.time - a.time;
    // Equal key times hold the first key.
    if (!(span != 0.0f)) {
        _efctKeyCopyToParam(param, key);
        return;
    }
    // Not limited to 0..1. Between key times 10 and 20, time 15 gives 0.5 and turns rates 0.2 and
    // 0.6 into 0.4; time 5, before the first key, gives -0.5 and extrapolates.
    const float f = (time - a.time) / span;
    auto mix = [f](float x, float y) { return x + (y - x) * f; };
    param->rate = mix(a.rate, b.rate);
    param->nearDist = mix(a.nearDist, b.nearDist);
    param->zeroDist = mix(a.zeroDist, b.zeroDist);
    param->clip = zuFVec{mix(a.width, b.width), mix(a.height, b.height), mix(a.depth, b.depth), 0.0f};
    param->offset = zuFVec{mix(a.offset_x, b.offset_x), mix(a.offset_y, b.offset_y), mix(a.offset_z, b.offset_z), 0.0f};
}

// Picks the key or key pair for the given time. With no usable keys param is left untouched, so
// the caller has to initialize it.
void _efctFogClipGetParam(FogClipParam* param, EfctFogClipField* key, int keyNums, float time) {
    if (!param || !key || keyNums < 1) return;
    if (keyNums == 1) {
        _efctKeyCopyToParam(param, key);
        return;
    }
    int i = 0;
    // Counts the later keys already reached, which equals the index of the current key only if the
    // times ascend. Times 0, 10, 20 at time 12 give i = 1. At the last key no segment follows, so
    // its values are held.
    for (int k = 1; k < keyNums; k++) {
        float kt;
        // The time sits 4 bytes into the record, right after interType.
        std::memcpy(&kt, reinterpret_cast<const u8*>(key + k) + 4, sizeof kt);
        if (kt <= time) i++;
    }
    s32 firstInter;
    std::memcpy(&firstInter, key, sizeof firstInter);
    // The first key decides for every segment.
    if (firstInter != 0 && i < keyNums - 1)
        _efctKeyCopyToParamByTime(param, key + i, time);
    else
        _efctKeyCopyToParam(param, key + i);
}

void ForceFogClipParticles(ForceFieldInputParticle* input, EfctForceField* ff, float t, float) {
    if (!input || !ff || !ff->initData) return;
    const EfctParticleWork* pw = input->particleWork;
    auto* keys = static_cast<EfctFogClipField*>(ff->initData->paramKey.get());
    if (!pw || !pw->emitterWork || !keys || ff->initData->paramKeyNums < 1) return;
    FogClipParam param{};
    _efctFogClipGetParam(&param, keys, ff->initData->paramKeyNums, t);
    zuFVec size = param.clip, centre = param.offset;
    // INTERLOCK has the same value as WARP, so type 1 means this only for the fog clip. The box
    // then comes from the fog emitter, while the fade distances still come from the keys.
    if (ff->type == FORCE_CLIPTYPE_INTERLOCK && pw->emitterWork->emitterType == EMITTER_TYPE_FOG) {
        size = pw->emitterWork->vec1;
        centre = pw->emitterWork->vec2;
    }
    zuGetWorldViewMatrix();
    // A negative rate switches the whole force off, wrapping included.
    if (param.rate < 0.0f) return;
    // A local work's positions are taken to world space and back.
    const LocalSpace space = local_space(input);
    const zuMat view = *CameraNowMatrix();
    const zuMat viewToWorld = *CameraMatrixR();
    // F is the view-space z of the box's far face and f is where the far fade starts. Depth 100
    // with offset 50 gives F = 100, and rate 0.8 gives f = 80; a particle at z = 90 is then
    // halfway faded.
    const float F = size.z * 0.5f + centre.z;
    const float f = F * param.rate;
    for (int i = 0; i < input->particleNum; i++) {
        EfctParticle& p = input->particle[i];
        const zuFVec w = through(space, space.toWorld, p.pos);
        zuFVec v = EfctForceApplyPoint(view, zuFVec{w.x, w.y, w.z, 1.0f});
        // Wrapping happens in view space, so the box turns with the camera and a particle leaving
        // through one face comes back in at the opposite one.
        v.x = wrap_axis(v.x, size.x, centre.x);
        v.y = wrap_axis(v.y, size.y, centre.y);
        v.z = wrap_axis(v.z, size.z, centre.z);
        if (v.z > f) {
            p.fadeAlpha = alpha_of(255.0f - (v.z - f) / (F - f) * 255.0f);
        } else {
            // The near fade uses the distance from the camera, which is the origin of view space.
            // With zeroDist 10 and nearDist 30, a distance of 20 gives half alpha. The divisor is
            // positive whenever that branch is reached, since d is then at least zeroDist and
            // below nearDist.
            const float d = EfctForceLength(v);
            if (d < param.zeroDist)
                p.fadeAlpha = 0;
            else if (d < param.nearDist)
                p.fadeAlpha = alpha_of((d - param.zeroDist) * 255.0f / (param.nearDist - param.zeroDist));
            else
                p.fadeAlpha = 255;
        }
        // The position is written back even when no axis wrapped, and the particle keeps its own
        // w.
        const zuFVec back = EfctForceApplyPoint(viewToWorld, zuFVec{v.x, v.y, v.z, 1.0f});
        p.pos = through(space, space.toLocal, zuFVec{back.x, back.y, back.z, p.pos.w});
    }
}

void ForceFogClipDestroy(EfctForceField* ff) { EfctForceFieldFree(ff); }

void EfctFFogClipRender(EfctForceField*) {}

void* EfctFogClipFieldUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg) {
    return EfctForceKeysUnserialize(base, offset, keyNums, allocFlg, sizeof(EfctFogClipField));
}

// Keys are not examined here; a negative rate is handled on each call in ForceFogClipParticles.
int ForceFogClipInvalidCheck(void*, int) { return 0; }
