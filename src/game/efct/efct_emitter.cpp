/*
 * Loads stored emitter records, builds emitter works from them and passes each step to the shape
 * that the record's type selects. Tables indexed by type do the dispatch, and the type is checked
 * before it indexes one. A record goes through EfctEmitterInitDataUnserialize first;
 * EfctEmitterWorkInit then prepares frame, seeds and bone data before the shape's own setup, and
 * only then can the work emit. The work keeps a pointer to its record, so the record has to stay
 * alive as long as the work is used.
 */
#include "src/game/efct/efct_emitter.h"

#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_camera.h"
#include "src/game/efct/efct_e_cuboid.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_e_fog.h"
#include "src/game/efct/efct_e_grid.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_e_sphere.h"
#include "src/game/efct/efct_e_square.h"
#include "src/game/efct/efct_e_arms_epu.h"
#include "src/game/efct/efct_e_bone_epu.h"
#include "src/game/efct/efct_e_camera_epu.h"
#include "src/game/efct/efct_e_cuboid_epu.h"
#include "src/game/efct/efct_e_donuts_epu.h"
#include "src/game/efct/efct_e_fog_epu.h"
#include "src/game/efct/efct_e_grid_epu.h"
#include "src/game/efct/efct_e_null_epu.h"
#include "src/game/efct/efct_e_rain_epu.h"
#include "src/game/efct/efct_e_sp_sphere_epu.h"
#include "src/game/efct/efct_e_sphere_epu.h"
#include "src/game/efct/efct_e_square_epu.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_control.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

// Records used in place point here when they have no rotation to point at, so
// EfctEmitterInitDataDestroy compares addresses with it before freeing a rotation.
const zuFVec efct_zero_vector = {0.0f, 0.0f, 0.0f, 0.0f};

namespace {

constexpr float DEG_TO_RAD = 3.14159265358979f / 180.0f;
// Longest skeleton attachment name kept.
constexpr u32 BONE_NAME_MAX = 127;

// Not charged: the loader's copy of stored data, no instance's.
static void efctZuFree(void* keys) { zuFree(keys); }

// The types filled here are the same five as in emitterDestroyFuncTable, so a shape with its own
// setup also has its own release.
const EfctEmitterInitFunc emitterInitFuncTable[EMITTER_TYPE_NUMS] = {
    nullptr, EfctBoneEmitterInit, nullptr, nullptr, nullptr, nullptr, EfctArmsEmitterInit, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, EfctRainEmitterInit, nullptr, EfctNullEmitterInit, nullptr,
    nullptr, EfctGridEmitterInit, nullptr, nullptr,
};

// Reached only while the emitter's work pointer is set.
const EfctEmitterDestroyFunc emitterDestroyFuncTable[EMITTER_TYPE_NUMS] = {
    nullptr, EfctBoneEmitterDestroy, nullptr, nullptr, nullptr, nullptr, EfctArmsEmitterDestroy, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, EfctRainEmitterDestroy, nullptr, EfctNullEmitterDestroy, nullptr,
    nullptr, EfctGridEmitterDestroy, nullptr, nullptr,
};

// Types with an empty slot (9 to 12, 14 to 16, 19 and 23) cannot emit, and EfctEmitterTypeUsable
// refuses their records.
const EfctEmitterFunc emitterFuncTable[EMITTER_TYPE_NUMS] = {
    EfctSpecialSquareEmitterFunc, EfctBoneEmitterFunc, EfctSphereEmitterFunc, EfctDonutsEmitterFunc,
    EfctDonutsEmitterFunc2, EfctDonutsEmitterFunc3, EfctArmsEmitterFunc, EfctDonutsEmitterFunc4,
    EfctDonutsEmitterFunc5, nullptr, nullptr, nullptr,
    nullptr, EfctSpecialSphereEmitterFunc, nullptr, nullptr,
    nullptr, EfctBgGroundEmitterFunc, EfctCameraEmitterFunc, nullptr,
    EfctRainEmitterFunc, EfctFogEmitterFunc, EfctNullEmitterFunc, nullptr,
    EfctDonutsEmitterFunc6, EfctGridEmitterFunc, EfctDonutsEmitterFunc7, EfctCuboidEmitterFunc,
};

const EfctEmitterRestartFunc emitterRestartFuncTable[EMITTER_TYPE_NUMS] = {
    nullptr, EfctBoneEmitterRestart, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, EfctGridEmitterRestart, nullptr, nullptr,
};

const EfctEmitterUpdateFunc emitterUpdateFuncTable[EMITTER_TYPE_NUMS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, nullptr, nullptr, EfctGridEEmitterUpdate, nullptr, nullptr,
};

// Filled for exactly the types that emitterFuncTable fills. A new shape needs a slot in both, and
// one in emitterParamKeyDestroyFuncTable, or its heap keys are not freed.
const EfctEmitterKeyUnserializeFunc emitterKeyUnserializeFuncTable[EMITTER_TYPE_NUMS] = {
    EfctEmitterSizeKeyUnserialize, EfctBoneEmitterKeyUnserialize, EfctSphereEmitterKeyUnserialize,
    EfctDonutsEmitterKeyUnserialize, EfctDonutsEmitterKeyUnserialize, EfctDonutsEmitterKeyUnserialize,
    EfctArmsEmitterKeyUnserialize, EfctDonutsEmitterKeyUnserialize, EfctDonuts5EmitterKeyUnserialize,
    nullptr, nullptr, nullptr,
    nullptr, EfctSpecialSphereEmitterKeyUnserialize, nullptr, nullptr,
    nullptr, EfctCameraEmitterKeyUnserialize, EfctCameraEmitterKeyUnserialize, nullptr,
    EfctRainEmitterKeyUnserialize, EfctFogEmitterKeyUnserialize, EfctNullEmitterKeyUnserialize, nullptr,
    EfctDonuts6EmitterKeyUnserialize, EfctGridEmitterKeyUnserialize, EfctDonutsEmitterKeyUnserialize,
    EfctCuboidEmitterKeyUnserialize,
};

// Each filled slot is the same plain free, so a shape's heap keys must be one single block.
const EfctEmitterParamKeyDestroyFunc emitterParamKeyDestroyFuncTable[EMITTER_TYPE_NUMS] = {
    efctZuFree, efctZuFree, efctZuFree, efctZuFree, efctZuFree, efctZuFree, efctZuFree, efctZuFree,
    efctZuFree, nullptr,    nullptr,    nullptr,    nullptr,    efctZuFree, nullptr,    nullptr,
    nullptr,    efctZuFree, efctZuFree, nullptr,    efctZuFree, efctZuFree, efctZuFree, nullptr,
    efctZuFree, efctZuFree, efctZuFree, efctZuFree,
};

// Types are signed 16-bit numbers from stored data, so a negative one is possible and both ends
// are tested.
bool known(int type) { return type >= 0 && type < EMITTER_TYPE_NUMS; }

// These two types get no frame at setup: emitterFrame stays null, and the functions that place or
// move the frame return early.
bool frameless(int type) { return type == EMITTER_TYPE_FRAME || type == EMITTER_TYPE_ATOMIC; }

// The caller owns the copy and frees it with EfctControlWorkFree. A longer name is cut at 127
// characters, so the block never exceeds 128 bytes; a 5-letter name takes 6.
char* copy_name(const char* name) {
    const u32 len = static_cast<u32>(strnlen(name, BONE_NAME_MAX));
    char* copy = static_cast<char*>(EfctControlWorkAlloc(static_cast<int>(len + 1), __func__));
    if (!copy) return nullptr;
    std::memcpy(copy, name, len);
    copy[len] = '\0';
    return copy;
}

// Start of the fixed seeds for one draw of n values.
int seed_start(const EfctEmitterWork* ew) { return Rand(ew->emitPointNums); }

// The fixed seeds need the point birth type and a seed array that was really allocated. The count
// must be above 0 because the callers take indices modulo it.
bool seeded(const EfctEmitterWork* ew) {
    return ew->rndSeeds && ew->initData && ew->initData->emitterBirthType == EMITTER_BIRTH_POINT &&
           ew->emitPointNums > 0;
}

}  // namespace

void* EfctRecordAt(char* top, u32 offset, u32 size, const char* kind) {
    return EfctBasicUnserializeRecordAt(top, offset, size, kind);
}

// Both slots are required because EfctEmitterInitDataUnserialize calls the key slot without a null
// test. Type 12 is a known number, for example, but has neither slot, so it gives 0.
int EfctEmitterTypeUsable(int type) {
    return known(type) && emitterFuncTable[type] && emitterKeyUnserializeFuncTable[type];
}

// Key 0 is read whatever keyNums says, so at least one key must exist, and times must ascend
// because the number of keys passed serves as the index. With keys at times 0, 10 and 20, time 15
// gives index 1 and t = 0.5; if their values are 2, 4 and 8, the result is 6.
int EfctEmitterShapeKeyLookup(const void* keys, int keyBytes, int keyNums, float time, int floats, float* out) {
    const auto* base = static_cast<const unsigned char*>(keys);
    auto key_time = [&](int k) {
        float t;
        std::memcpy(&t, base + k * keyBytes + 4, sizeof t);
        return t;
    };
    auto values = [&](int k, float* v) { std::memcpy(v, base + k * keyBytes + 8, sizeof(float) * floats); };
    int idx = 0;
    if (keyNums > 1) {
        // Key 0 is not tested, so a time before it still gives index 0. Keys of equal time are all
        // counted, and the last of them wins.
        for (int k = 1; k < keyNums; k++)
            if (key_time(k) <= time) idx++;
    }
    s32 interType;
    std::memcpy(&interType, base + idx * keyBytes, sizeof interType);
    values(idx, out);
    // An interType of 0 holds the key's values. The last key holds too, having no successor to
    // blend with.
    if (keyNums <= 1 || interType == 0 || idx >= keyNums - 1) return idx;
    const float span = key_time(idx + 1) - key_time(idx);
    // The negated comparison also catches a NaN span, besides the zero one that would break the
    // division.
    if (!(span > 0.0f)) return idx;
    const float t = (time - key_time(idx)) / span;
    // Value by value: a key holds as many floats as its shape asks for.
    for (int i = 0; i < floats; i++) {
        float next;
        std::memcpy(&next, base + (idx + 1) * keyBytes + 8 + 4 * i, sizeof next);
        out[i] += (next - out[i]) * t;
    }
    return idx;
}

EfctEmitterWork* EfctEmitterWorkCreate(EfctEmitterInitData* data) {
    if (!data) return nullptr;
    // The memory must be zeroed: EfctEmitterWorkInit does not write emitterFrame, work or the bone
    // pointers for types that lack them, and later calls test these.
    auto* ew = static_cast<EfctEmitterWork*>(EfctControlWorkCalloc(1, sizeof(EfctEmitterWork), __func__));
    if (!ew) return nullptr;
    return EfctEmitterWorkInit(ew, data);
}

EfctEmitterWork* EfctEmitterWorkInit(EfctEmitterWork* ew, EfctEmitterInitData* data) {
    if (!ew || !data) return nullptr;
    ew->emitterType = data->emitterType;
    // A stored 300 becomes 44 points, and 256 becomes 0, which also means no seeds.
    ew->emitPointNums = static_cast<u8>(data->emitPointNums & 0xFF);
    ew->rndSeeds = nullptr;
    if (ew->emitPointNums > 0) {
        // A failed allocation is tolerated: the loop is skipped and seeded() sends later draws to
        // Rand. The bound 2^28 - 1 goes with the factor 1 / 2^28 in EfctEmitterWorkGetRndReal.
        ew->rndSeeds = static_cast<int*>(EfctControlWorkCalloc(ew->emitPointNums, sizeof(int), __func__));
        for (int i = 0; ew->rndSeeds && i < ew->emitPointNums; i++) ew->rndSeeds[i] = Rand(0x0FFFFFFF);
    }
    if (!frameless(ew->emitterType)) ew->emitterFrame = EfctFrameInit(&ew->frame);
    ew->vel = zuFVec{0.0f, 0.0f, 0.0f, ew->vel.w};
    ew->tmp1 = 0.0f;
    if (ew->emitterFrame && data->rotate) {
        // Stored vectors lie on 4-byte boundaries only: copied through an
        // untyped pointer, as a zuFVec* would promise the compiler 16 bytes.
        zuFVec r;
        std::memcpy(&r, EePtr(data->rotate.addr), sizeof r);
        // A stored 90 becomes about 1.571.
        const zuFVec rot = {r.x * DEG_TO_RAD, r.y * DEG_TO_RAD, r.z * DEG_TO_RAD, 1.0f};
        EfctFrameRotateXYZ(ew->emitterFrame, &rot);
    }
    ew->initData = data;
    // Other types ignore a bone name in their record. The work keeps its own copy because
    // EfctEmitterWorkClear must pass the name again to delete the bone data.
    if (data->boneDataName &&
        (ew->emitterType == EMITTER_TYPE_BONE || ew->emitterType == EMITTER_TYPE_NULL)) {
        ew->boneInfoData = EfctBasicControlWorkLoadBoneData(data->boneDataName.get());
        ew->boneDataName = copy_name(data->boneDataName.get());
        // Its name refused by the effects' budget, the emitter holds no bones.
        if (!ew->boneDataName && ew->boneInfoData) {
            // The record's name is passed here, as the copy does not exist.
            EfctBasicControlWorkDeleteBoneData(ew->boneInfoData, data->boneDataName.get());
            ew->boneInfoData = nullptr;
        }
    }
    // Runs last so that the shape's setup finds frame, seeds, record and bone data in place. Its
    // return value is dropped, so the caller gets ew whatever the setup reports.
    if (known(ew->emitterType) && emitterInitFuncTable[ew->emitterType])
        emitterInitFuncTable[ew->emitterType](ew);
    return ew;
}

// Releases what the work holds but not the struct itself, so it also fits a work embedded in
// something larger. The record is left alone, since the work only points at it.
void EfctEmitterWorkClear(EfctEmitterWork* ew) {
    if (!ew) return;
    // The built-in frame is cleared rather than emitterFrame, which EfctEmitterWorkSetFrame may
    // have pointed at a frame owned elsewhere.
    if (!frameless(ew->emitterType)) EfctFrameClear(&ew->frame);
    EfctControlWorkFree(ew->rndSeeds);
    ew->rndSeeds = nullptr;
    // The shape's release comes before the bone data is deleted, so it can still reach
    // boneInfoData and the name. The seeds are already gone.
    if (ew->work && known(ew->emitterType) && emitterDestroyFuncTable[ew->emitterType])
        emitterDestroyFuncTable[ew->emitterType](ew);
    // This call needs the name, which is therefore freed after it.
    if (ew->boneInfoData) EfctBasicControlWorkDeleteBoneData(ew->boneInfoData, ew->boneDataName);
    ew->boneInfoData = nullptr;
    EfctControlWorkFree(ew->boneDataName);
    ew->boneDataName = nullptr;
}

// Meant for works from EfctEmitterWorkCreate, as the struct itself is freed too.
void EfctEmitterWorkDestroy(EfctEmitterWork* ew) {
    if (!ew) return;
    EfctEmitterWorkClear(ew);
    EfctControlWorkFree(ew);
}

// Only the grid has a slot; for other types nothing happens.
void EfctEmitterWorkUpdate(EfctEmitterWork* ew, float time) {
    if (ew && known(ew->emitterType) && emitterUpdateFuncTable[ew->emitterType])
        emitterUpdateFuncTable[ew->emitterType](ew, time);
}

// Only bone and grid have a slot. The fixed seeds are not redrawn here.
void EfctEmitterWorkRestart(EfctEmitterWork* ew) {
    if (ew && known(ew->emitterType) && emitterRestartFuncTable[ew->emitterType])
        emitterRestartFuncTable[ew->emitterType](ew);
}

// The shape receives param but not ew, so param->emitterWork has to name this same emitter. When 0
// comes from the tests here, pos and vel are untouched.
int EfctEmitterWorkEmit(EfctEmitterWork* ew, EfctEmitterFuncParam* param, zuFVec* pos, zuFVec* vel) {
    if (!ew || !known(ew->emitterType) || !emitterFuncTable[ew->emitterType]) return 0;
    return emitterFuncTable[ew->emitterType](param, pos, vel);
}

// Has no effect until the shape's setup has filled ew->work, so it must come after
// EfctEmitterWorkInit.
void EfctEmitterWorkSetSubChara(EfctEmitterWork* ew, int charaID, void* subChara) {
    if (!ew || !ew->work) return;
    auto* sc = static_cast<SubCharacter*>(subChara);
    if (ew->emitterType == EMITTER_TYPE_BONE) EfctBoneEmitterSetChara(ew, charaID, sc);
    else if (ew->emitterType == EMITTER_TYPE_NULL) EfctNullEmitterSetChara(ew, charaID, sc);
}

void EfctEmitterWorkGetRndReal(EfctEmitterWork* ew, float* value, int valueNum, int rnd) {
    if (!ew || !value) return;
    if (rnd < 1) rnd = 1;   // a resolution of 0 would give no valid number
    // Without seeds, a draw of 3 at rnd 4 gives 0.75.
    if (!seeded(ew)) {
        for (int k = 0; k < valueNum; k++) value[k] = static_cast<float>(Rand(rnd)) / static_cast<float>(rnd);
        return;
    }
    // One random start picks the whole group of values, and the seeds that follow are read in a
    // ring: with 4 points and start 3, three values use seeds 3, 0 and 1. A given start thus
    // repeats the same values, which is what keeps the birth points fixed.
    const int p = seed_start(ew);
    for (int k = 0; k < valueNum; k++)
        value[k] = static_cast<float>(ew->rndSeeds[(p + k) % ew->emitPointNums]) * (1.0f / 268435456.0f);
}

void EfctEmitterWorkGetRnd(EfctEmitterWork* ew, int* value, int valueNum, int max) {
    if (!ew || !value) return;
    // The limit is also a divisor below, so it may not be 0. A seed of 1000 with max 300 gives
    // 100.
    const int m = max < 1 ? 1 : max;
    if (!seeded(ew)) {
        for (int k = 0; k < valueNum; k++) value[k] = Rand(m);
        return;
    }
    const int p = seed_start(ew);
    for (int k = 0; k < valueNum; k++) value[k] = ew->rndSeeds[(p + k) % ew->emitPointNums] % m;
}

// Builds an offset of length moveToCameraRate from the emitter towards the camera centre, turns it
// by the matrices and hands it to EfctFrameTranslate. The length does not depend on the distance.
void EfctEmitterMoveToCameraPos(EfctEmitterWork* ew) {
    if (!ew || !ew->emitterFrame) return;
    EfctFrame* frame = ew->emitterFrame;
    const zuFVec ePos = EfctFrameGetLTM(frame)->v[3];
    const zuFVec cPos = *CameraCenter();
    // The parent's matrix is inverted because the frame's own matrix is relative to it; a frame
    // without a parent uses its own.
    EfctFrame* ref = frame->parent ? frame->parent : frame;
    zuMat inv, mat;
    sceVu0InversMatrix(inv.m, EfctFrameGetLTM(ref)->m);
    sceVu0MulMatrix(mat.m, zuGetViewWorldMatrix()->m, CameraNowMatrix()->m);
    sceVu0MulMatrix(mat.m, inv.m, mat.m);
    zuFVec d = {cPos.x - ePos.x, cPos.y - ePos.y, cPos.z - ePos.z, 0.0f};
    const float len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    // With the camera 10 away and a rate of 2, k is 0.2. An emitter exactly at the camera centre
    // gets no offset instead of a division by zero.
    const float k = len > 0.0f ? ew->moveToCameraRate / len : 0.0f;
    d = {d.x * k, d.y * k, d.z * k, 0.0f};
    zuFVec trans;
    zuVu0ApplyMatrixXYZ0(&trans, &mat, &d);
    EfctFrameTranslate(frame, &trans);
}

void EfctEmitterWorkInitFrame(EfctEmitterWork* ew, EfctFrame* parentFrame, zuMat* matrix) {
    if (!ew || !ew->emitterFrame) return;
    EfctFrameSetIdentity(ew->emitterFrame);
    if (parentFrame) {
        // The frame leaves its old parent before it joins the new one, so it never hangs in two
        // child lists. Without a parentFrame the existing link stays.
        EfctFrameRemoveChild(ew->emitterFrame);
        EfctFrameAddChild(parentFrame, ew->emitterFrame);
        EfctFrameUpdateObjects(parentFrame);
    }
    // Written straight into the frame, so the update call has to follow it.
    if (matrix) ew->emitterFrame->matrix = *matrix;
    EfctFrameUpdateObjects(ew->emitterFrame);
}

// The frame is borrowed: the built-in one stays in the work, and EfctEmitterWorkClear still clears
// only that.
void EfctEmitterWorkSetFrame(EfctEmitterWork* ew, EfctFrame* frame) {
    if (!ew) return;
    ew->emitterFrame = frame;
    EfctFrameUpdateObjects(frame);
}

void EfctEmitterWorkUpdateVel(EfctEmitterWork* ew, zuFVec* vel) {
    if (ew && vel) ew->vel = *vel;
}

void EfctEmitterWorkClearVel(EfctEmitterWork* ew) {
    // Keeps w, as EfctEmitterWorkInit does, whereas EfctEmitterWorkUpdateVel overwrites all four
    // components.
    if (ew) ew->vel = zuFVec{0.0f, 0.0f, 0.0f, ew->vel.w};
}

void EfctEmitterWorkRender(EfctEmitterWork*, float) {}

// With allocFlg the result is a heap copy for EfctEmitterInitDataDestroy; without it the stored
// record itself is rewritten, its offsets replaced by addresses.
EfctEmitterInitData* EfctEmitterInitDataUnserialize(u32 offset, char* top, int allocFlg) {
    if (!offset || !top) return nullptr;
    // Taken first so that a null from the key function can be told apart later: a changed count
    // means a refusal was already counted, an equal one that there were simply no keys.
    const u32 refusals = EfctBasicUnserializeRefusals();
    auto* rec = static_cast<EfctEmitterInitData*>(EfctRecordAt(top, offset, sizeof(EfctEmitterInitData), "EfctEmitterInitData"));
    if (!rec) return nullptr;
    const int type = rec->emitterType;
    // Must precede the key call below, which uses the type's slot unchecked.
    if (!EfctEmitterTypeUsable(type)) {
        scePrintf("EfctEmitterInitDataUnserialize: emitter type %d cannot emit, record refused\n", type);
        return nullptr;
    }
    const u8 version = rec->version;
    // A version-0 record carries its rotation inline, 4 bytes past its end:
    // those are read only, into the copy.
    if (version == 0 && allocFlg && !EfctBasicUnserializeKeyFunc(rec, 0, 1, sizeof(EfctEmitterInitData), 4))
        return nullptr;
    // Everything the record names is checked before anything is written or taken.
    // The stored rotation lies on a 4-byte boundary only: it is held and
    // copied untyped, as a zuFVec* would promise the compiler 16 bytes.
    const void* rotate = nullptr;
    // Offset 0 means no rotation and is accepted, but an offset that cannot be resolved refuses
    // the whole record.
    if (version != 0) {
        if (rec->rotate.addr) rotate = EfctBasicUnserializeKeyFunc(rec, 0, 1, static_cast<int>(rec->rotate.addr), sizeof(zuFVec));
        if (rec->rotate.addr && !rotate) return nullptr;
    }
    char* name = nullptr;
    if (version == 2 && rec->boneDataName.addr) {
        name = EfctBasicUnserializeStrFunc(rec, 0, static_cast<int>(rec->boneDataName.addr));
        if (!name) return nullptr;
    }
    // A shape without keys has nothing to emit from.
    void* keys = emitterKeyUnserializeFuncTable[type](rec, static_cast<int>(rec->paramKey.addr), rec->paramKeyNums,
                                                      allocFlg);
    if (!keys) {
        if (EfctBasicUnserializeRefusals() == refusals)
            scePrintf("EfctEmitterInitDataUnserialize: emitter type %d without shape keys, record refused\n", type);
        return nullptr;
    }
    if (allocFlg) {
        // Not charged: the loader's copy of stored data, no instance's.
        auto* copy = static_cast<EfctEmitterInitData*>(zuCalloc(1, sizeof(EfctEmitterInitData)));
        copy->emitterType = rec->emitterType;
        copy->paramKeyNums = rec->paramKeyNums;
        copy->emitPointNums = rec->emitPointNums;
        copy->emitterBirthType = rec->emitterBirthType;
        copy->initFlg = rec->initFlg;
        // Not charged: the loader's copy of stored data, no instance's.
        auto* rot = static_cast<zuFVec*>(zuMalloc(sizeof(zuFVec)));
        // The inline vector covers bytes 12 to 27, overlapping rotate, initFlg and boneDataName,
        // so it is copied from the raw bytes and not through those fields.
        if (version == 0) std::memcpy(rot, reinterpret_cast<char*>(rec) + 12, sizeof(zuFVec));
        else if (rotate) std::memcpy(rot, rotate, sizeof(zuFVec));
        else *rot = efct_zero_vector;
        // The copy gets a rotation block of its own even when it is zero, so it can be freed like
        // any other.
        copy->rotate.set(rot);
        if (name) copy->boneDataName.set(EfctBasicUnserializeStrFunc(name, 1, 0));
        // Whatever the stored version was, the copy has the version 2 form, and this number makes
        // EfctEmitterInitDataDestroy free both rotation and name.
        copy->version = 2;
        copy->paramKey.set(keys);
        return copy;
    }
    // In place, a version-0 record gets the zero vector: the pointer written here takes the first
    // 4 bytes of its inline rotation.
    if (version == 1 || version == 2) rec->rotate.addr = rotate ? EeAddr(rotate) : EeAddr(&efct_zero_vector);
    else rec->rotate.set(&efct_zero_vector);
    // Below version 2 name is null, which clears whatever those bytes held.
    rec->boneDataName.set(name);
    rec->paramKey.set(keys);
    return rec;
}

// Keys, rotation and name are freed before the record, since it holds the only pointers used to
// reach them.
void EfctEmitterInitDataDestroy(EfctEmitterInitData* data) {
    if (!data) return;
    if (known(data->emitterType) && emitterParamKeyDestroyFuncTable[data->emitterType])
        emitterParamKeyDestroyFuncTable[data->emitterType](data->paramKey.get());
    // Not charged: the loader's copy of stored data, no instance's.
    if (data->version != 0 && data->rotate && data->rotate.get() != &efct_zero_vector) zuFree(data->rotate.get());
    // Not charged: the loader's copy of stored data, no instance's.
    if (data->version == 2) zuFree(data->boneDataName.get());
    // Not charged: the loader's copy of stored data, no instance's.
    zuFree(data);
}
