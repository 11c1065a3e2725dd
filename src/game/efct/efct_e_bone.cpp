/*
 * Places newborn particles on cylinders around a character's bones or around a weapon's blade.
 * Init allocates a work block, a setter then binds the character and bone record or the sword
 * image, and the Func entry points return 0 until that binding exists. A bone birth draws one
 * entry from the tables filled at binding, turns its two nodes into points and picks a spot on the
 * cylinder between them. A blade birth does the same with the two points the sword image reports.
 * Both take the radius from the emitter's keys at the current time and add the emitter's velocity.
 */
#include "src/game/efct/efct_e_bone.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_key.h"
#include "src/game/efct/efct_sword_image.h"
#include "src/game/efct/efct_control.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

constexpr float TWO_PI = 6.28319f;
constexpr u32 SCB_MODEL = 2;

EfctBoneEmitterWork* bone_work(EfctEmitterWork* ew) {
    return ew ? static_cast<EfctBoneEmitterWork*>(ew->work) : nullptr;
}

// One float value of the emitter's keys at time t.
float key_value(const EfctEmitterWork* ew, float t) {
    const EfctEmitterInitData* data = ew->initData;
    float v = 0.0f;
    // The stride of 16 matches both EfctBoneEmitterKey and EfctArmsEmitterKey, so the two shapes
    // can share this lookup.
    EfctEmitterShapeKeyLookup(data->paramKey.get(), 16, data->paramKeyNums, t, 1, &v);
    return v;
}

}  // namespace

int _efctBoneEmitterSetCharaMain(EfctBoneEmitterWork* w, int charaType, int id, EfctBoneInfoHeader* info, SubCharacter* scp) {
    w->subChara = scp;
    w->efctBoneInfo = info;
    // Both pointers are stored before this test, so passing a null one also unbinds the emitter.
    if (!info || !scp || !(scp->status & SCB_MODEL)) return 0;
    // The entry tables and childBoneNums stay as an earlier binding left them.
    if (charaType == 0 && id != -1) return 1;
    const int n = EfctBoneInfoUsableNums(info, true);
    const EfctBoneInfo* table = info->boneInfoTable.get();
    // n must fit both the EFCT_BONE_INFO_MAX slots of each table and the char that keeps the
    // count.
    for (int i = 0; i < n; i++) {
        w->parentBoneNo[i] = table[i].parentBoneID;
        w->childBoneNo[i] = table[i].childBoneID;
        w->boneInfoNo[i] = static_cast<short>(i);
    }
    w->childBoneNums = static_cast<char>(n);
    return 1;
}

namespace {

void bind(EfctEmitterWork* ew, EfctBoneEmitterWork* w, EfctBoneInfoHeader* info, SubCharacter* scp) {
    if (ew->emitterFrame) EfctFrameAttachSkelton(ew->emitterFrame, scp, 0);
    _efctBoneEmitterSetCharaMain(w, info->charaType, static_cast<int>(scp->id), info, scp);
    w->timer = 0.0f;
    // Eight records give 2 / 8 = 0.25; an empty record gives 0 instead of dividing by zero.
    w->waitTime = info->boneInfoNums ? 2.0f / static_cast<float>(info->boneInfoNums) : 0.0f;
}

// The translation of a node's model-local matrix, as a point through C.
zuFVec node_point(SubCharacter* sc, int node, const zuMat& C) {
    zuMat m;
    // Without a node matrix the point falls on C's own translation.
    if (!EfctSCGetLocalSkeltonMat(&m, sc, node)) sceVu0UnitMatrix(m.m);
    zuFVec p;
    zuVu0ApplyMatrixXYZ1(&p, &C, &m.v[3]);
    return p;
}

}  // namespace

void* EfctBoneEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctBoneEmitterWork*>(EfctControlWorkAlloc(sizeof(EfctBoneEmitterWork), __func__));
    if (!w) return nullptr;
    // Zeroed pointers make EfctBoneEmitterFunc refuse births until a character is bound.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    emitterWork->work = w;
    return w;
}

void EfctBoneEmitterDestroy(EfctEmitterWork* emitterWork) {
    EfctControlWorkFree(emitterWork->work);
    // bone_work returns null from here on, which turns later setter and restart calls into no-ops.
    emitterWork->work = nullptr;
}

void EfctBoneEmitterRestart(EfctEmitterWork* emitterWork) {
    EfctBoneEmitterWork* w = bone_work(emitterWork);
    if (!w) return;
    w->timer = 0.0f;
    w->index = 0;
}

void EfctBoneEmitterSetChara(EfctEmitterWork* emitterWork, int, SubCharacter* scp) {
    EfctBoneEmitterWork* w = bone_work(emitterWork);
    if (!w) return;
    // The record is looked up by the character's id; the int parameter is ignored.
    EfctBoneInfoHeader* info = scp ? EfctBoneInfoGetByModelID(static_cast<int>(scp->id)) : nullptr;
    if (!info) {
        if (scp) w->waitTime = 0.0f;
        // Clearing the pointers is enough to stop births, so the entry tables are left alone.
        w->subChara = nullptr;
        w->efctBoneInfo = nullptr;
        return;
    }
    bind(emitterWork, w, info, scp);
}

void EfctBoneEmitterSetSCP(EfctEmitterWork* emitterWork, EfctBoneInfoHeader* boneInfo, SubCharacter* scp) {
    EfctBoneEmitterWork* w = bone_work(emitterWork);
    if (!w) return;
    if (!boneInfo || !scp) {
        w->subChara = nullptr;
        w->efctBoneInfo = nullptr;
        return;
    }
    bind(emitterWork, w, boneInfo, scp);
}

int EfctBoneEmitterGetChildLTM(EfctBoneEmitterWork* work, int i, zuMat* out) {
    // The bound is the table capacity, not childBoneNums, so a caller that wants only filled
    // entries must check the count itself.
    if (!work || !work->subChara || i < 0 || i >= EFCT_BONE_INFO_MAX) return 0;
    return EfctSCGetLocalSkeltonMat(out, work->subChara, work->childBoneNo[i]);
}

int EfctBoneEmitterGetParentLTM(EfctBoneEmitterWork* work, int i, zuMat* out) {
    if (!work || !work->subChara || i < 0 || i >= EFCT_BONE_INFO_MAX) return 0;
    return EfctSCGetLocalSkeltonMat(out, work->subChara, work->parentBoneNo[i]);
}

void EfctBoneEmitterGetCulcMat(zuMat* dest, SubCharacter* scp) { EfctNullEmitterGetCulcMat(dest, scp); }

namespace {

// Surface and edge births place alike on the bone's cylinder.
int efctBoneEmitterFuncMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    EfctBoneEmitterWork* w = bone_work(ew);
    zuMat C;
    if (param->pType == 1) EfctBoneEmitterGetCulcMat(&C, w->subChara);
    else C = w->subChara->mat;
    const float rate = key_value(ew, param->time);
    int e = 0;
    EfctEmitterWorkGetRnd(ew, &e, 1, w->childBoneNums);
    // The draw indexes fixed tables, so an out-of-range result falls back to entry 0.
    if (e < 0 || e >= EFCT_BONE_INFO_MAX) e = 0;
    const zuFVec P0 = node_point(w->subChara, w->childBoneNo[e], C);
    const zuFVec P1 = node_point(w->subChara, w->parentBoneNo[e], C);
    // The axis runs from the child node to the parent. With the child at (0,0,0) and the parent at
    // (0,3,4), len is 5 and u[0] = 0.5 asks for a point 2.5 from the child.
    const zuFVec A = {P1.x - P0.x, P1.y - P0.y, P1.z - P0.z, 0.0f};
    const float len = std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z);
    // Entries beyond the usable records (a charaType-0 binding with no
    // earlier one) read the first record.
    const int usable = EfctBoneInfoUsableNums(w->efctBoneInfo);
    const int infoNo = w->boneInfoNo[e] < usable ? w->boneInfoNo[e] : 0;
    // With no usable record the zeroed copy gives radius 0, which puts the birth on the axis
    // itself.
    EfctBoneInfo I{};
    if (usable > 0) I = w->efctBoneInfo->boneInfoTable.get()[infoNo];
    const float d = I.sheeta_e - I.sheeta_s;
    float u[2];
    float theta;
    // A record with a positive span limits births to an arc: sheeta_s 0.5 and sheeta_e 1.5 give
    // 0.5 + RandF(1.0). A version above 0 with no positive span means the full circle, which takes
    // a second random number.
    if (d > 0.0f || w->efctBoneInfo->version <= 0) {
        EfctEmitterWorkGetRndReal(ew, u, 1, 65535);
        theta = I.sheeta_s + RandF(d);
    } else {
        EfctEmitterWorkGetRndReal(ew, u, 2, 65535);
        theta = u[1] * TWO_PI;
    }
    zuFVec pos, dir;
    EfctGetCylinderPos(&pos, &dir, &P0, &A, len * u[0], I.r * rate, theta);
    const float s = EfctEmitterShapeSpeed(param, true);
    const zuFVec& add = ew->vel;
    *particlePos = pos;
    *particleVel = {dir.x * s + add.x, dir.y * s + add.y, dir.z * s + add.z, add.w};
    // Adding 1 keeps entry 0 distinct from the 0 that means no birth.
    return e + 1;
}

// Indexed by emitterBirthType, so the check in EfctBoneEmitterFunc must keep larger values out.
const EfctEmitterFunc efctBoneEmitterFuncTable[2] = {efctBoneEmitterFuncMain, efctBoneEmitterFuncMain};

}  // namespace

int EfctBoneEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    EfctBoneEmitterWork* w = bone_work(ew);
    // efctBoneEmitterFuncMain dereferences all three without testing them.
    if (!w || !w->efctBoneInfo || !w->subChara) return 0;
    // Vertex, point and centre births have no placement on a bone.
    const u8 birth = ew->initData->emitterBirthType;
    if (birth >= EMITTER_BIRTH_VERTEX) return 0;
    return efctBoneEmitterFuncTable[birth](param, particlePos, particleVel);
}

void* EfctArmsEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctArmsEmitterWork*>(EfctControlWorkAlloc(sizeof(EfctArmsEmitterWork), __func__));
    if (!w) return nullptr;
    // A null image makes EfctArmsEmitterFunc return 0 until EfctArmsEmitterSetSwordImage supplies
    // one.
    w->si = nullptr;
    emitterWork->work = w;
    return w;
}

void EfctArmsEmitterDestroy(EfctEmitterWork* emitterWork) {
    EfctControlWorkFree(emitterWork->work);
    emitterWork->work = nullptr;
}

void EfctArmsEmitterSetSwordImage(EfctEmitterWork* emitterWork, EfctSwordImage* si) {
    if (emitterWork && emitterWork->work) static_cast<EfctArmsEmitterWork*>(emitterWork->work)->si = si;
}

int EfctArmsEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew || !ew->work) return 0;
    EfctSwordImage* si = static_cast<EfctArmsEmitterWork*>(ew->work)->si;
    if (!si) return 0;
    const float radius = key_value(ew, param->time);
    // A NaN marks points the trail did not write: no blade, no birth.
    zuFVec p[2];
    const float unset = std::nanf("");
    p[0] = p[1] = {unset, unset, unset, unset};
    EfctSwordImageGetBladePos(si, p);
    // Testing x alone suffices because both points were filled with NaN beforehand.
    if (std::isnan(p[0].x) || std::isnan(p[1].x)) return 0;
    const zuFVec A = {p[1].x - p[0].x, p[1].y - p[0].y, p[1].z - p[0].z, 0.0f};
    const float len = std::sqrt(A.x * A.x + A.y * A.y + A.z * A.z);
    float u[2];
    EfctEmitterWorkGetRndReal(ew, u, 2, 65535);
    zuFVec pos, dir;
    // Unlike bones, a blade has no arc limits, so the angle always spans the full circle.
    EfctGetCylinderPos(&pos, &dir, &p[0], &A, len * u[0], radius, u[1] * TWO_PI);
    const float s = EfctEmitterShapeSpeed(param, false);
    const zuFVec& add = ew->vel;
    *particlePos = pos;
    *particleVel = {dir.x * s + add.x, dir.y * s + add.y, dir.z * s + add.z, add.w};
    return 1;
}
