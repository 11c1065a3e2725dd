/*
 * Wraps one particle work in an effect instance and registers the same callbacks under five effect
 * ids. Creation builds the work first, then the header, and hangs the emitter's frame under the
 * instance's frame; update, render, start, stop and restart then pass straight through to the
 * work. The script instructions act on that same work: each gives EFCT_RET_END when there is no
 * current tag, the waiting ones give EFCT_RET_CONT until their condition holds, and the rest
 * finish in one call. The service functions let other effect code reach the work through the
 * header alone.
 */
#include "src/game/efct/efct_particle_parts.h"

#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_e_bone.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_spad.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_map_hit.h"
#include "zu/sys/zu_memory.h"

namespace {

// Bit 0 of the instance's flag word stops the work's timer.
constexpr u32 EFCT_FLG_STOP_TIMER = 0x1;
// The map hit filter of the ground wait.
constexpr int GROUND_HIT_FILTER = 3;
// The ground probe is a tenth of the particle's velocity: a fall of 30 along y gives a probe of 3.
constexpr float GROUND_PROBE_STEP = 0.1f;

// The cast holds only because header is the first member of EfctParticleParts; moving it would
// break this and EfctParticlePartsWork.
EfctParticleParts* parts(EfctHeader* header) { return reinterpret_cast<EfctParticleParts*>(header); }


// The spell character a bind instruction names: side 0 a source, any other
// side a target; null when the index lies outside that side or the entry has
// no character.
SubCharacter* spell_chara(EfctHeader* header, int side, int index) {
    EfctMagicControl* mc = EfctMagicControlOf(header->magicControl);
    if (!mc || !mc->charaControl || index < 0) return nullptr;
    int entry;
    if (side == 0) {
        if (index >= mc->sourceMaxNums) return nullptr;
        // The character table lists the sources first and the targets after them: with
        // sourceMaxNums 1, target index 2 is entry 3. Each side is checked against its own limit,
        // so a source index cannot run into the targets.
        entry = index;
    } else {
        if (index >= mc->targetMaxNums) return nullptr;
        entry = mc->sourceMaxNums + index;
    }
    return mc->charaControl[entry].subChara;
}

// Instructions 5 and 8: the emitter of `type` bound to a spell character.
int bind_emitter(EfctHeader* header, int type) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctParticleWork* w = EfctParticlePartsWork(header);
    EfctEmitterWork* ew = w ? w->emitterWork : nullptr;
    // Missing arguments, another emitter type or absent bone data skip the binding but still
    // finish the instruction, so a script is not held up by a work it does not fit.
    if (EfctInstHasArgs(header, 2) && ew && ew->emitterType == type && ew->boneInfoData) {
        SubCharacter* sc = spell_chara(header, EfctInstArg(header, 1).i, EfctInstArg(header, 2).i);
        auto* info = static_cast<EfctBoneInfoHeader*>(ew->boneInfoData);
        if (sc && type == EMITTER_TYPE_BONE) EfctBoneEmitterSetSCP(ew, info, sc);
        else if (sc) EfctNullEmitterSetSCP(ew, info, sc);
    }
    return EfctInstFinish(&header->core);
}

// Value initialization clears whatever callback is not assigned here. funcTableNums must match the
// length of efctParticlePartsFuncTable, since it tells the user of the table how many instructions
// there are.
const EfctBasicFunc EfctBasicFuncTable = [] {
    EfctBasicFunc f{};
    f.createFunc = EfctParticlePartsCreate;
    f.updateFunc = EfctParticlePartsUpdate;
    f.renderFunc = EfctParticlePartsRender;
    f.destroyFunc = EfctParticlePartsDestroy;
    f.startFunc = EfctParticlePartsStart;
    f.stopFunc = EfctParticlePartsStop;
    f.restartFunc = EfctParticlePartsRestart;
    f.initDataUnserializeFunc = EfctParticlePartsUnserialize;
    f.funcTable = efctParticlePartsFuncTable;
    f.warpFunc = EfctParticlePartsWarp;
    f.funcTableNums = EFCT_PARTICLE_PARTS_INST_NUMS;
    return f;
}();

}  // namespace

// The position is the instruction's number in stored scripts: EfctPPInstFadeOut at index 7 is
// 0x8007. Reordering or removing an entry would make existing scripts run other instructions, so
// new ones belong at the end, with EFCT_PARTICLE_PARTS_INST_NUMS raised.
const EfctFunc efctParticlePartsFuncTable[EFCT_PARTICLE_PARTS_INST_NUMS] = {
    EfctPPInstStopEmitting,       EfctPPInstWaitDead,           EfctPPInstWaitFlag,
    EfctPPInstStopPTimer,         EfctPPInstMoveSetEmitterToCamera, EfctPPInstSetBoneEmitterChara,
    EfctPPInstWaitHitGrpund,      EfctPPInstFadeOut,            EfctPPInstSetNullEmitterChara,
    EfctPPInstAttachTargetCharaNull, EfctPPInstSetTargetPos,
};

// Ids and prefixes are paired by index, and the ids are not consecutive: 2 goes with "pp00", 20
// with "pp01" and so on to 23 with "pp04".
int EfctParticlePartsAttachECW() {
    static const int efctid[5] = {EFCT_PARTICLE_PARTS, EFCT_PARTICLE_PARTS1, EFCT_PARTICLE_PARTS2,
                                  EFCT_PARTICLE_PARTS3, EFCT_PARTICLE_PARTS4};
    static const char* const prefix[5] = {"pp00", "pp01", "pp02", "pp03", "pp04"};
    const EfctBasicFunc* t = nullptr;
    for (int i = 0; i < 5; i++) {
        t = EfctControlWorkSetFuncTable(efctid[i], &EfctBasicFuncTable);
        EfctControlWorkSetFilePrefix(efctid[i], prefix[i]);
    }
    return t != nullptr;
}

int EfctParticlePartsEEDitParamAttachECW() { return 1; }

EfctHeader* EfctParticlePartsCreate(void* initData) {
    auto* p = static_cast<EfctParticleParts*>(EfctControlWorkCalloc(1, sizeof(EfctParticleParts), __func__));
    if (!p || !initData) {
        EfctControlWorkFree(p);
        return nullptr;
    }
    p->particleWork = EfctParticleWorkCreateFromInitData(static_cast<EfctParticleWorkInitData*>(initData));
    // An instance without its particle work could do nothing: the create fails.
    if (!p->particleWork) {
        EfctControlWorkFree(p);
        return nullptr;
    }
    // The header is set up only once the work exists, so the failure paths above have just the one
    // block to give back. The emitter's frame can be attached only after this call, because
    // header.frame is still empty in the cleared block.
    EfctHeaderInit(&p->header, nullptr, 1, 1, 1);
    if (EfctFrame* ef = EfctParticleWorkGetEmitterFrame(p->particleWork)) EfctFrameAddChild(p->header.frame, ef);
    return &p->header;
}

int EfctParticlePartsUpdate(EfctHeader* header, float realTime) {
    EfctParticleWork* w = EfctParticlePartsWork(header);
    // The flag is written on every update, set or cleared, and before the work advances, so a
    // change of the instance's bit takes effect in the same frame.
    EfctParticleWorkSetFlg(w, PARTICLE_WORK_STOP_TIMER, (header->core.flg & EFCT_FLG_STOP_TIMER) ? 1 : 0);
    EfctParticleWorkUpdate(w, realTime);
    return 0;
}

int EfctParticlePartsRender(EfctHeader* header) {
    EfctParticleWorkRender(EfctParticlePartsWork(header));
    return 0;
}

int EfctParticlePartsDestroy(EfctHeader* header) {
    // The work goes first, because its pointer is read from the block that the next line frees.
    EfctParticleWorkDestroy(EfctParticlePartsWork(header));
    EfctControlWorkFree(parts(header));
    return 1;
}

int EfctParticlePartsStart(EfctHeader* header) {
    EfctParticleWorkStartAnim(EfctParticlePartsWork(header));
    return 0;
}

int EfctParticlePartsStop(EfctHeader* header) {
    EfctParticleWorkStopEmitting(EfctParticlePartsWork(header));
    return 0;
}

int EfctParticlePartsRestart(EfctHeader* header) {
    EfctParticleWorkRestart(EfctParticlePartsWork(header));
    return 0;
}

void* EfctParticlePartsUnserialize(void* initData, int allocFlg) {
    return initData ? EfctParticleWorkInitDataUnserialize(initData, allocFlg) : nullptr;
}

// Carries the particles along when the instance jumps to a new place. The matrix undoes the old
// world transform kept in tmpMat and applies the frame's current one: without rotation, a move
// from x 10 to x 25 shifts each particle's place by 15.
int EfctParticlePartsWarp(EfctHeader* header) {
    if (!header->frame) return 0;
    auto* warp = static_cast<zuMat*>(EfctPushSPad(sizeof(zuMat)));
    zuMat local;
    // When the scratchpad gives no room the matrix lives on the stack; the pop below is tied to
    // the same test so that pushes and pops stay balanced.
    zuMat* m = warp ? warp : &local;
    zuMat inv;
    sceVu0InversMatrix(inv.m, header->tmpMat.m);
    // Old world place back to the frame, then the frame's new place.
    sceVu0MulMatrix(m->m, EfctFrameGetLTM(header->frame)->m, inv.m);
    EfctParticleWorkWarpParticles(EfctParticlePartsWork(header), m);
    if (warp) EfctPopSPad();
    return 1;
}

void EfctParticlePartsSetSubChara(EfctHeader* header, int charaID, SubCharacter* subChara) {
    // The check must precede EfctParticlePartsWork, which casts the header without looking at its
    // type.
    if (!EfctCheckParticleParts(header)) return;
    EfctParticleWorkSetChara(EfctParticlePartsWork(header), charaID, subChara);
}

// birthTime belongs to the caller, so an owner that emits by itself keeps its own accumulator or
// burst countdown between calls, apart from the work's field.
int EfctParticlePartsEmitting(EfctHeader* header, float realTime, float totalTime, float* birthTime) {
    return EfctParticleWorkEmittingBySelfEmitter(EfctParticlePartsWork(header), realTime, totalTime, birthTime);
}

int EfctParticlePartsSetFakeTex(EfctHeader* header, int objNo, int fakeTexNo) {
    return EfctParticleWorkSetFakeTex(EfctParticlePartsWork(header), objNo, static_cast<u32>(fakeTexNo));
}

int EfctParticlePartsResetFakeTex(EfctHeader* header, int objNo) {
    return static_cast<int>(EfctParticleWorkResetFakeTex(EfctParticlePartsWork(header), objNo));
}

void EfctParticlePartsSetFakeCtrl2DObj(EfctHeader* header, void* ctrl2dObj) {
    EfctParticleWorkSetFakeCtrl2DObj(EfctParticlePartsWork(header), ctrl2dObj);
}

void EfctParticlePartsSetPreRenderFunc(EfctHeader* header, EfctPPreRenderFunc func, void* data) {
    EfctParticleWorkSetPreRenderFunc(EfctParticlePartsWork(header), func, data);
}

void EfctParticlePartsSetPostRenderFunc(EfctHeader* header, EfctPPostRenderFunc func, void* data) {
    EfctParticleWorkSetPostRenderFunc(EfctParticlePartsWork(header), func, data);
}

void EfctParticlePartsSetTargetParent(EfctHeader* header, EfctFrame* parent) {
    EfctParticleWorkSetTargetParent(EfctParticlePartsWork(header), parent);
}

EfctFrame* EfctParticlePartsGetTargetFrame(EfctHeader* header) {
    return EfctParticleWorkGetTargetFrame(EfctParticlePartsWork(header));
}

void EfctParticlePartsSetFadeAlpha(EfctHeader* header, float fadeAlpha) {
    if (!EfctCheckParticleParts(header)) return;
    EfctParticleWork* w = EfctParticlePartsWork(header);
    EfctParticleWorkSetFadeAlpha(w, fadeAlpha);
    // Set before the script runs, the alpha survives the coming start.
    if (!(header->core.flg & EFCT_FLG_INST)) EfctParticleWorkSetFlg(w, PARTICLE_WORK_KEEP_ALPHA, 1);
}

// Unlike EfctParticlePartsSetFadeAlpha, this leaves PARTICLE_WORK_KEEP_ALPHA as it is.
void EfctParticlePartsSetFadeAlphaAnime(EfctHeader* header, float fadeAlpha, float time) {
    if (!EfctCheckParticleParts(header)) return;
    EfctParticleWorkSetFadeAlphaAnime(EfctParticlePartsWork(header), fadeAlpha, time);
}

// ---- Instructions -----------------------------------------------------------------

int EfctPPInstStopEmitting(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctParticleWorkStopEmitting(EfctParticlePartsWork(header));
    return EfctInstFinish(&header->core);
}

int EfctPPInstWaitDead(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    // Returning without EfctInstFinish leaves the instruction current, so the test is made again
    // on the next run of the script.
    if (!EfctParticleWorkCheckFlg(EfctParticlePartsWork(header), PARTICLE_WORK_END)) return EFCT_RET_CONT;
    return EfctInstFinish(&header->core);
}

int EfctPPInstWaitFlag(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    // Without both arguments there is no condition to wait for, and the instruction finishes at
    // once.
    if (!EfctInstHasArgs(header, 2)) return EfctInstFinish(&header->core);
    const u32 bits = EfctInstArg(header, 1).u_i;
    const bool any = EfctParticleWorkCheckFlg(EfctParticlePartsWork(header), bits) != 0;
    // The second argument chooses the sense of the wait. With bits 0x1 (emitting), a nonzero value
    // waits for emission to be on, and 0 waits for it to be off.
    const bool done = EfctInstArg(header, 2).i != 0 ? any : !any;
    return done ? EfctInstFinish(&header->core) : EFCT_RET_CONT;
}

int EfctPPInstStopPTimer(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    // Only the value 1 stops the timer; any other, such as 0 or 2, lets it run. With no argument
    // the flag stays unchanged.
    if (EfctInstHasArgs(header, 1))
        EfctParticleWorkSetFlg(EfctParticlePartsWork(header), PARTICLE_WORK_STOP_TIMER,
                               EfctInstArg(header, 1).i == 1 ? 1 : 0);
    return EfctInstFinish(&header->core);
}

int EfctPPInstMoveSetEmitterToCamera(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctParticleWork* w = EfctParticlePartsWork(header);
    if (EfctInstHasArgs(header, 1) && w && w->emitterWork) {
        // The flag is only ever set by this instruction; running it again replaces the rate, and a
        // rate of 0 still leaves the flag on.
        w->emitterWork->emitterFlg |= EMITTER_FLG_MOVE_TO_CAMERA;
        w->emitterWork->moveToCameraRate = EfctInstArg(header, 1).f;
    }
    return EfctInstFinish(&header->core);
}

int EfctPPInstSetBoneEmitterChara(EfctHeader* header) { return bind_emitter(header, EMITTER_TYPE_BONE); }

int EfctPPInstWaitHitGrpund(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctParticleWork* w = EfctParticlePartsWork(header);
    if (!w || !w->particleData || !w->particleTable) return EFCT_RET_CONT;
    // The instruction needs a work built for exactly one particle, which makes record 0 the one to
    // follow. Before its birth and after its death particleNum is not 1, and the script goes on
    // waiting.
    if (w->particleNum != 1 || w->particleData->pNumMax != 1) return EFCT_RET_CONT;
    EfctParticle* p = &w->particleTable[0];
    zuFVec probe = {p->vel.x * GROUND_PROBE_STEP, p->vel.y * GROUND_PROBE_STEP, p->vel.z * GROUND_PROBE_STEP,
                    p->vel.w * GROUND_PROBE_STEP};
    zuFVec from = p->pos;
    const int hit = gMapHitDetectByPoint(&from, &probe, gMapHitGetCallbackFunc(GROUND_HIT_FILTER));
    if (hit) {
        HitResult r;
        gMapHitGetResultNear(&r, 0);
        // On a hit the particle is put on the nearest hit point, and a child effect, if there is
        // one, is moved to the same place.
        p->pos = r.vecPoint;
        if (header->child) EfctBasicSetWorldPos(header->child, &r.vecPoint);
    }
    // The results are cleared on a hit and on a miss alike, but only after the nearest one has
    // been read.
    gMapHitResultClear();
    return hit ? EfctInstFinish(&header->core) : EFCT_RET_CONT;
}

int EfctPPInstFadeOut(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctParticleWork* w = EfctParticlePartsWork(header);
    // The fade is only started here and the instruction finishes at once; a script that must wait
    // for the work's end needs EfctPPInstWaitDead after it.
    if (EfctInstHasArgs(header, 1) && w) EfctParticleWorkSetFadeOut(w, EfctInstArg(header, 1).f);
    return EfctInstFinish(&header->core);
}

int EfctPPInstSetNullEmitterChara(EfctHeader* header) { return bind_emitter(header, EMITTER_TYPE_NULL); }

// Changes nothing, yet its table entry has to stay: without it EfctPPInstSetTargetPos would slip
// from 0x800A to 0x8009.
int EfctPPInstAttachTargetCharaNull(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    return EfctInstFinish(&header->core);
}

int EfctPPInstSetTargetPos(EfctHeader* header) {
    if (!header->core.currentTag) return EFCT_RET_END;
    EfctFrame* target = EfctParticleWorkGetTargetFrame(EfctParticlePartsWork(header));
    if (EfctInstHasArgs(header, 3) && target) {
        zuFVec at;
        EfctBasicGetWorldPos(header, &at);
        const zuFVec v = EfctInstArgVec(header, 1, 0.0f);
        // The arguments are an offset from the instance's present position, added without turning
        // it by the instance's rotation: an instance at (10, 5, 3) with arguments (1, 0, -2) puts
        // the target at (11, 5, 1). The position is read once, so later movement of the instance
        // is not taken up by this instruction.
        target->matrix.v[3] = {v.x + at.x, v.y + at.y, v.z + at.z, at.w};
        EfctFrameUpdateObjects(target);
    }
    return EfctInstFinish(&header->core);
}
