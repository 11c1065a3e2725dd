/*
 * Places fog particles at random in a box in camera space and gives them the same kind of velocity
 * as the camera shape. The key lookup and blending come from the templates in efct_e_camera.h,
 * which fill this module's own EmitterParam; the world transform and velocity are the camera
 * module's functions. Each emission also records the box's size and offset in the emitter's work.
 */
#include "src/game/efct/efct_e_fog.h"

#include <cmath>
#include <cstring>

#include "src/game/efct/efct_e_camera.h"
#include "src/sys/s_main.h"

namespace {

// The fog shape's working parameters, filled from its keys at each emission.
struct EmitterParam {
    zuFVec initVel;
    float emit_width, emit_height, emit_depth;
    zuFVec offset;
};

// Found by the shared lookup through EmitterParam's namespace, like its ByTime partner, so both
// stay beside the record.
void _efctKeyCopyToParam(EmitterParam* param, const EfctFogEmitterKey* key) {
    EfctFogEmitterKey k;
    std::memcpy(&k, key, sizeof k);
    param->initVel = zuFVec{k.vel_x, k.vel_y, k.vel_z, 0.0f};
    param->emit_width = k.width;
    param->emit_height = k.height;
    param->emit_depth = k.depth;
    param->offset = zuFVec{k.offset_x, k.offset_y, k.offset_z, 0.0f};
}

void _efctKeyCopyToParamByTime(EmitterParam* param, const EfctFogEmitterKey* key, float time) {
    const EfctFogEmitterKey k = EfctCameraSpaceKeyMix(key, time);
    _efctKeyCopyToParam(param, &k);
}

void _efctFogEmitterGetParam(EmitterParam* param, const EfctFogEmitterKey* keys, int keyNums, float time) {
    EfctCameraSpaceKeyGetParam(param, keys, keyNums, time);
}

}  // namespace

int _efctFogEmitterCalcMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, int) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    // Zeroed because the lookup writes nothing when there are no keys.
    EmitterParam p{};
    _efctFogEmitterGetParam(&p, static_cast<const EfctFogEmitterKey*>(ew->initData->paramKey.get()),
                            ew->initData->paramKeyNums, param->time);
    const float w = p.emit_width, h = p.emit_height, depth = p.emit_depth;
    // The depth is centred on offset.z: offset 100, depth 40 and a draw of 10 give 90. A depth of
    // 0 leaves z at the offset.
    float z = p.offset.z - depth / 2.0f;
    if (depth > 0.0f) z += RandF(depth);
    ew->vec1.x = w;
    ew->vec1.y = h;
    ew->vec1.z = depth;
    ew->vec2.x = p.offset.x;
    ew->vec2.y = p.offset.y;
    ew->vec2.z = p.offset.z;
    // The box's cross offsets are recorded but do not move the particles.
    const float x = RandF(std::fabs(w)) - w / 2.0f;
    const float y = RandF(std::fabs(h)) - h / 2.0f;
    // The point stays in camera space only for particle type 1 on a fog emitter; otherwise it is
    // taken into the world.
    if (param->pType == 1 && ew->emitterType == EMITTER_TYPE_FOG) *particlePos = {x, y, z, 0.0f};
    else *particlePos = EfctCameraEmitterWorldPoint(x, y, z);
    EfctCameraEmitterVelocity(param, p.initVel, EfctCameraEmitterEdgeBirth(ew), particleVel);
    return 1;
}

int EfctFogEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    return _efctFogEmitterCalcMain(param, particlePos, particleVel, 0);
}
