/*
 * Builds force fields and particle works from records in their stored form, and runs a single
 * force's particle function on a hand-made batch without the force pass. Record unserializes the
 * built bytes in place, Force creates a field from the result, and MakeWith takes the longer way
 * through a whole particle-work record. Act wraps a vector as one batch and picks the function by
 * the field's kind. The replaced camera, auto-alpha and map-hit calls answer from the shared cam,
 * which SetUp resets, so a test steers the forces by writing to cam.
 */
#include "tests/src/game/efct/force/force_fixture.h"

#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_d_deflector.h"
#include "src/game/efct/efct_f_clip.h"
#include "src/game/efct/efct_f_normal.h"
#include "src/game/efct/efct_f_rotater.h"
#include "src/game/efct/efct_f_turbulence.h"
#include "src/game/g_map_hit.h"

namespace ftest {

CameraRec cam;

namespace {

// The particle function of the force's kind, as the pass calls it.
void run_kind(EfctForceField* ff, ForceFieldInputParticle* in, float t, float dt) {
    switch (ff->kind) {
        case FF_GRAVITY: ForceGravityParticles(in, ff, t, dt); break;
        case FF_WIND: ForceWindParticles(in, ff, t, dt); break;
        case FF_TURBULENCE: ForceTurbulenceParticles(in, ff, t, dt); break;
        case FF_ROTATER: ForceRotaterParticles(in, ff, t, dt); break;
        case FF_ROTATER2: ForceRotater2Particles(in, ff, t, dt); break;
        case FF_AIR_RESIST: ForceAirResistParticles(in, ff, t, dt); break;
        case FF_TWIST: ForceTwistParticles(in, ff, t, dt); break;
        case FF_VIEW_CLIP: ForceViewClipParticles(in, ff, t, dt); break;
        case FF_CAMERA: ForceCameraParticles(in, ff, t, dt); break;
        case FF_FOG_CLIP: ForceFogClipParticles(in, ff, t, dt); break;
        case FF_SPIRAL: ForceSpiralParticles(in, ff, t, dt); break;
        case FF_SPHERE_DEFLECTOR: DeflectSphereParticles(in, ff, t, dt); break;
        case FF_GROUND_DEFLECTOR: DeflectGroundParticles(in, ff, t, dt); break;
        case FF_SEA_HEIGHT: DeflectSeaHeightParticles(in, ff, t, dt); break;
        case FF_NULL_POS_SET: DeflectNullPosParticles(in, ff, t, dt); break;
        // A kind with no case fails the test, which could otherwise pass because nothing touched
        // the particles.
        default: ADD_FAILURE() << "kind " << ff->kind;
    }
}

}  // namespace

void ForceTest::SetUp() {
    ptest::ParticleTest::SetUp();
    // The type has to be attached before the kinds: attaching it empties the registry and would
    // drop kinds registered earlier.
    EfctForceFieldAttachECW();
    EfctForceFieldAttachKinds();
    cam = CameraRec{};
    // The two matrices are set separately. A test that moves one must change the other as well if
    // it needs them to stay inverse.
    sceVu0UnitMatrix(cam.now.m);
    sceVu0UnitMatrix(cam.r.m);
    cam.pos = {0, 0, 0, 1};
    cam.look = {0, 0, 1, 1};
    savedScene_ = zu_scene_global_work.current;
    // The global now points into this fixture object, which ends with the test, so TearDown must
    // put the old pointer back.
    zu_scene_global_work.current = &scene_;
}

void ForceTest::TearDown() {
    // Only fields made through Force are listed here; those that MakeWith creates are in their
    // work's own list.
    for (EfctForceField* ff : ffs_) EfctForceFieldDestroy(&ff->header);
    zu_scene_global_work.current = savedScene_;
    ptest::ParticleTest::TearDown();
}

EfctForceFieldInitData* ForceTest::Record(const mk::ForceDesc& d) {
    return static_cast<EfctForceFieldInitData*>(
        EfctForceFieldInitDataUnserialize(Place(mk::BuildForceFieldRecord(d)), 0));
}

EfctForceField* ForceTest::Force(const mk::ForceDesc& d) {
    auto* ff = reinterpret_cast<EfctForceField*>(EfctForceFieldCreate(Record(d)));
    // A field that could not be made is returned as null and not listed. Such a null must not go
    // to Act, which reads its kind.
    if (ff) ffs_.push_back(ff);
    return ff;
}

EfctParticleWork* ForceTest::MakeWith(const mk::ParticleDesc& d, const std::vector<mk::ForceDesc>& forces) {
    void* p = Place(mk::BuildParticleWorkRecordWithForces(mk::BuildParticleData(d),
                                                          mk::BuildEmitterRecord(mk::SquareEmitterDesc()), {}, forces));
    auto* rec = reinterpret_cast<EfctParticleWorkInitData*>(EfctParticleWorkInitDataUnserialize(p, 0));
    EfctParticleWork* w = EfctParticleWorkCreateFromInitData(rec);
    if (!w) return nullptr;
    // Listed before it is started, so works_ holds the work even if starting it returns null.
    works_.push_back(w);
    return EfctParticleWorkStartAnim(w);
}

EfctParticle P(zuFVec pos, zuFVec vel, float m, u8 flag, float dt) {
    EfctParticle p{};
    p.pos = pos;
    p.vel = vel;
    p.m = m;
    p.flag = flag;
    p.dt = dt;
    return p;
}

void Act(EfctForceField* ff, std::vector<EfctParticle>& ps, float t, float dt, EfctParticleWork* work, zuMat* inv) {
    // The batch points into ps, so the force's results land in the caller's records. However many
    // there are, they go as one batch.
    ForceFieldInputParticle in{ps.data(), static_cast<int>(ps.size()), work, inv};
    run_kind(ff, &in, t, dt);
}

}  // namespace ftest

extern "C" {

zuMat* __wrap__Z15CameraNowMatrixv() { return &ftest::cam.now; }
zuMat* __wrap__Z13CameraMatrixRv() { return &ftest::cam.r; }
zuFVec* __wrap__Z9CameraPosv() { return &ftest::cam.pos; }
zuFVec* __wrap__Z10LookCenterv() { return &ftest::cam.look; }
int __wrap__Z25gGetAutoAlphaBlendingModev() { return ftest::cam.autoAlpha; }
zuMat* __wrap__Z20zuGetWorldViewMatrixv() { return &ftest::cam.now; }
int __wrap__Z20gMapHitDetectByPointPvS_PFbRKN9collision9CIdentityEE(void*, void*, MapHitCallbackFucntion) {
    // Counted whether or not ground is found, so a test can also tell that no probe was made.
    ftest::cam.probes++;
    return ftest::cam.ground ? 1 : 0;
}
void __wrap__Z20gMapHitGetResultNearP9HitResulti(HitResult* result, int) {
    // Every other field of the result is zero; only the height carries a value.
    std::memset(static_cast<void*>(result), 0, sizeof *result);
    result->vecPoint.y = ftest::cam.groundY;
}
void __wrap__Z18gMapHitResultClearv() {}

}  // extern "C"
