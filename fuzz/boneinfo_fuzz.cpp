// Bone info records as an archive entry: registered in the effect's bone
// data list by name, loaded by a bone emitter and a null emitter that name
// it, bound to a character (whose model has no skeleton, so every node is at
// its origin), 100 emissions from each in world and local space, released.
#include <cstring>

#include "fuzz/fuzz_support.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_camera.h"
#include "src/map3d/m3_sc.h"
#include "tools/lib/particle_builder.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr const char* NAME = "fuzzbone";
constexpr uint32_t ENTRY = 52990;

EfctEmitterInitData* bone;
EfctEmitterInitData* nulls;
SubCharacterDisp chara;

EfctEmitterInitData* record(int16_t type, const mk::Bytes& keys) {
    mk::EmitterDesc e;
    e.emitterType = type;
    e.keys = keys;
    e.keyNums = 1;
    e.version = 2;
    e.boneDataName = NAME;
    const mk::Bytes b = mk::BuildEmitterRecord(e);
    // Kept for the whole run: the emitters read it in place.
    auto* p = static_cast<char*>(zuMalloc(static_cast<int>(b.size() + 4)));
    std::memcpy(p + 4, b.data(), b.size());
    return EfctEmitterInitDataUnserialize(4, p, 0);
}

void emit(EfctEmitterWork* ew) {
    for (int i = 0; i < 100; i++) {
        EfctEmitterFuncParam param{};
        param.pType = i & 1;
        param.emitterWork = ew;
        param.birthVel = 1.0f;
        param.birthVelChange = 0.5f;
        param.time = static_cast<float>(i) * 0.01f;
        zuFVec pos, vel;
        fuzz_sink = fuzz_sink ^ EfctEmitterWorkEmit(ew, &param, &pos, &vel);
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzStartData();
    gInitCameraContext();
    EfctControlWorkCreate();
    bone = record(EMITTER_TYPE_BONE, mk::KeyBytes(std::vector<EfctBoneEmitterKey>{{0, 0.0f, 1.0f, 0}}));
    nulls = record(EMITTER_TYPE_NULL, mk::KeyBytes(std::vector<EfctNullEmitterKey>{{0, 0.0f, 0.5f, 1.0f, 255, 0}}));
    std::memset(static_cast<void*>(&chara), 0, sizeof chara);
    chara.sc.status = 2;
    chara.sc.scale = 1.0f;
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (void* d = FuzzDarWrap(data, size, ENTRY, 0)) {
        EfctBasicControlWorkAddBoneData(d, NAME, static_cast<int>(ENTRY));
        EfctEmitterWork* b = EfctEmitterWorkCreate(bone);
        EfctEmitterWork* n = EfctEmitterWorkCreate(nulls);
        EfctBoneEmitterSetSCP(b, static_cast<EfctBoneInfoHeader*>(b->boneInfoData), &chara.sc);
        EfctNullEmitterSetChara(n, 0, &chara.sc);
        emit(b);
        emit(n);
        EfctParticle p[4] = {};
        for (int i = 0; i < 4; i++) p[i].emitterNo = static_cast<u8>(i * 20);
        EfctNullEmitterParticleAttachNull(n, p, 4);
        EfctEmitterWorkDestroy(b);
        EfctEmitterWorkDestroy(n);
        EfctBasicControlWorkDeleteAllBoneData();
    }
    FuzzDarRelease();
    return 0;
}
