/*
 * Runs an effect node that shows a scene character. Creation loads the model and motions, makes
 * the character and hooks blending around its drawing; the update places it, moves its alpha and
 * decides what follows a finished motion. Script instructions start motions directly or queue
 * them, and the motion flag ties both to the update: it goes up on a start and down when the queue
 * has run dry. The unserialize functions turn stored offsets into usable references before a
 * record is used. The EfctModelData functions offer the same loading and playing without a node.
 */
#include "src/game/efct/efct_model.h"

#include <cstddef>
#include <cstdio>
#include <cstring>

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_data_list.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_bezier.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/map3d/anime.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_model_draw.h"
#include "zu/sys/zu_memory.h"

namespace {

// Size in bytes, terminator included, that callers' file name buffers must have; snprintf cuts
// longer names short.
constexpr int MODEL_FILE_MAX = 128;
// Scene characters beyond these counts are refused: the type's own and the
// particle renderer's, which leaves room for the type.
constexpr int MODEL_SC_MAX = 96;
constexpr int MODEL_DATA_SC_MAX = 80;
constexpr s16 MODEL_ALPHA_ID = 129;
// Marks a character that keeps its own alpha_id. The cast gives it the type of edgeID, so the
// comparison works whether char is signed or not.
constexpr char MODEL_EDGE_OWN = static_cast<char>(255);
// An alpha this close to 1 is drawn opaque.
constexpr float MODEL_ALPHA_OPAQUE = 254.0f / 255.0f;

EfctModelWork* model(EfctHeader* header) { return reinterpret_cast<EfctModelWork*>(header); }

// Tests initData but returns currentInitData, so a null result can mean a missing header, or a
// node with no description.
EfctModelInitData* init_data_of(EfctHeader* header) {
    return header && header->initData ? static_cast<EfctModelInitData*>(header->currentInitData) : nullptr;
}

void efctModelUpdateSubCharacter(SubCharacter* scp) { SCUpdate(scp); }

// Animation on, played once, no cluster, the character's own skeleton.
void play_switches(SubCharacter* scp) {
    SCAnimeSwitch(scp, 1);
    SCLoopAnimeSwitch(scp, 0);
    SCSetClusterAnime(scp, nullptr, 0);
    SCSetSkeltonPatch(scp, scp);
}

// Motions of a description, loaded by name until the first empty entry.
u8 load_motions(const EfctModelInitData* d, void** table) {
    const auto* entries = d->motionDataTable.get();
    if (!entries) return 0;
    u8 nums = 0;
    for (int i = 0; i < EFCT_MODEL_MOTION_MAX; i++) {
        const EfctModelMotionData* m = entries[i].get();
        if (!m || !m->motionName) break;
        table[i] = EfctBasicControlWorkLoadMotionData(m->motionName.get());
        nums++;
    }
    return nums;
}

// Walks the entries with the same stop rule as load_motions, so that each load is matched by one
// delete. The description must therefore name the same motions as it did at loading.
void release_motions(const EfctModelInitData* d, void** table) {
    const auto* entries = d->motionDataTable.get();
    if (!entries) return;
    for (int i = 0; i < EFCT_MODEL_MOTION_MAX; i++) {
        const EfctModelMotionData* m = entries[i].get();
        if (!m || !m->motionName) break;
        EfctBasicControlWorkDeleteMotionData(table[i], m->motionName.get());
    }
}

// "works/conv/chara/FOLDER/NAME" + ext, FOLDER the name before its first '-'.
char* chara_file(const char* name, char* file, const char* ext) {
    const char* hyphen = name ? std::strchr(name, '-') : nullptr;
    if (!hyphen) return nullptr;
    std::snprintf(file, MODEL_FILE_MAX, "works/conv/chara/%.*s/%s%s", static_cast<int>(hyphen - name), name, name,
                  ext);
    return file;
}

int efctModelInstStartMotion(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 1)) return EfctInstFinish(&header->core);
    // Arguments are read before EfctInstFinish, which moves the script on to the next instruction;
    // read afterwards they would no longer be this instruction's.
    const int no = EfctInstArg(header, 1).i;
    EfctInstFinish(&header->core);
    EfctModelStartMotion(model(header), no, 1, 0, 0);
    return EFCT_RET_END;
}

// EfctModelUpdate lowers the flag, by way of EfctModelStartNextMotion, once the last pass is over
// and nothing is queued. A motion that repeats for good with an empty queue keeps the script
// waiting here.
int efctModelInstWaitMotionEnd(EfctHeader* header) {
    if (header->core.flg & EFCT_MODEL_FLG_MOTION) return EFCT_RET_CONT;
    EfctInstFinish(&header->core);
    return EFCT_RET_END;
}

int efctModelInstSetAlpha(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 2)) return EfctInstFinish(&header->core);
    const float alpha = EfctInstArg(header, 1).f;
    const float time = EfctInstArg(header, 2).f;
    EfctInstFinish(&header->core);
    EfctModelSetAlpha(model(header), alpha, time);
    return EFCT_RET_END;
}

int efctModelInstSetNextMotion(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 3)) return EfctInstFinish(&header->core);
    EfctModelWork* w = model(header);
    const int no = EfctInstArg(header, 1).i;
    const int jointFrame = EfctInstArg(header, 2).i;
    const int loop = EfctInstArg(header, 3).i;
    // Only a full queue is worth waiting for: a motion that does not exist
    // never will, so it is skipped.
    if (static_cast<u32>(no) < w->motionNums && !EfctModelSetNextMotion(w, no, jointFrame, loop))
        return EFCT_RET_CONT;
    EfctInstFinish(&header->core);
    return EFCT_RET_END;
}

int efctModelInstSetMotionSpeed(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 1)) return EfctInstFinish(&header->core);
    const float rate = EfctInstArg(header, 1).f;
    EfctInstFinish(&header->core);
    EfctModelSetMotionSpeed(model(header), rate);
    return EFCT_RET_END;
}

int efctModelInstSkip(EfctHeader* header) {
    EfctInstFinish(&header->core);
    return EFCT_RET_END;
}

// A script's instruction number picks its entry by position, so new ones belong at the end; the
// count in modelFuncTable follows from the array's size.
const EfctFunc efctModelFuncTable[] = {
    efctModelInstStartMotion,    efctModelInstWaitMotionEnd, efctModelInstSetAlpha,
    efctModelInstSetNextMotion,  efctModelInstSetMotionSpeed, efctModelInstSkip,
};

const EfctBasicFunc modelFuncTable = {
    EfctModelCreate,      EfctModelUpdate,    EfctModelRender, nullptr, EfctModelDestroy, nullptr, nullptr,
    EfctModelRestart,     EfctModelUnserialize, efctModelFuncTable, nullptr, nullptr, nullptr,
    static_cast<int>(sizeof(efctModelFuncTable) / sizeof(efctModelFuncTable[0])),
};

EfctHeader* force_update_one(EfctHeader* node, void*) {
    if (node->core.id == EFCT_TYPE_EFCT_MODEL) {
        EfctModelWork* w = model(node);
        if (w->scp) {
            // A time of 0 refreshes position, visibility and alpha without moving the fade
            // forward; the character and its matrices are then brought up to date from that
            // placement.
            EfctModelUpdate(node, 0.0f);
            SCUpdate(w->scp);
            SCAnimeMatrixUpdate(w->scp);
        }
    }
    return nullptr;
}

}  // namespace

int EfctModelAttachECW() {
    EfctControlWorkSetFuncTable(EFCT_TYPE_EFCT_MODEL, &modelFuncTable);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_EFCT_MODEL, "efm0");
    return 1;
}

int EfctModelEEditParamAttachECW() { return 1; }

EfctHeader* EfctModelCreate(void* initData) {
    auto* w = static_cast<EfctModelWork*>(EfctControlWorkCalloc(1, sizeof(EfctModelWork), __func__));
    // Without init data the caller gets the zeroed block as it is, with no header set up, no
    // character and no motions.
    if (!w || !initData) return w ? &w->header : nullptr;
    auto* d = static_cast<EfctModelInitData*>(initData);
    w->initData = d;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    if (d->modelName) {
        w->modelData = EfctBasicControlWorkLoadModelData(d->modelName.get(), &w->modelID);
        // The character is optional: at the scene limit, or when the description asks for none,
        // the node still exists with scp null, and the later functions test for that.
        if (SCGetCharaTotal() < MODEL_SC_MAX && d->createChara) {
            w->scp = gSlgModelCreate(w->modelID, 0, efctModelUpdateSubCharacter);
            if (w->scp) {
                if (!(d->flg & 1)) w->scp->alpha_id = MODEL_ALPHA_ID;
                SCShadowSwitch(w->scp, 1);
                // Hidden until the first EfctModelUpdate, which gives it a position before showing
                // it.
                SCDisplaySwitch(w->scp, 0);
            }
        }
    }
    w->motionNums = load_motions(d, w->animBinTable);
    w->alphaKeyControl = gKeyControlCreate(3, 1);
    // The block starts zeroed, which would mean fully transparent.
    w->alpha = 1.0f;
    if (w->scp) {
        w->preRenderList = EfctSetCharaPreRender(w->scp, EfctModelPreRender, &w->header, 0);
        w->postRenderList = EfctSetCharaPostRender(w->scp, EfctModelPostRender, &w->header, 0);
    }
    return &w->header;
}

int EfctModelUpdate(EfctHeader* header, float realTime) {
    EfctModelWork* w = model(header);
    // With no character nothing below runs, so a fade does not advance either.
    if (!w || !w->scp) return 0;
    zuFVec pos;
    EfctBasicGetWorldPos(header, &pos);
    SCSetPos(w->scp, &pos);
    SCSetRotMat(w->scp, EfctFrameGetLTM(header->frame));
    SCDisplaySwitch(w->scp, (header->core.flg & EFCT_FLG_VISIBLE) ? 1 : 0);
    if ((header->core.flg & EFCT_MODEL_FLG_MOTION) && !IsSCAnimeRunning(w->scp)) {
        // Loop counts are extra passes: 2 gives three in all, as two finished passes each use one
        // up and restart, and the third finds 0 and goes on. While the count is positive a queued
        // motion has to wait; a negative count gives way to the queue at the end of the current
        // pass.
        if (w->loopNums > 0) {
            w->loopNums--;
            EfctModelRestartMotion(w);
        } else if (w->loopNums < 0 && w->nextMotionNums == 0) {
            // Repeats for good: held at -1 so the count never wraps round.
            w->loopNums = -1;
            EfctModelRestartMotion(w);
        } else {
            EfctModelStartNextMotion(w);
        }
    }
    if (header->core.flg & EFCT_MODEL_FLG_ALPHA) {
        // The value is taken before the key moves on, so this frame shows the alpha from before
        // realTime is added.
        gKeyControlGetCurrentKeyValue(w->alphaKeyControl, &w->alpha);
        if (!gKeyControlUpdate(w->alphaKeyControl, realTime)) header->core.flg &= ~EFCT_MODEL_FLG_ALPHA;
    }
    // The threshold is about 0.9961, so 0.998 becomes exactly 1 while 0.99 stays as it is.
    if (w->alpha > MODEL_ALPHA_OPAQUE) w->alpha = 1.0f;
    SCSetAlpha(w->scp, w->alpha);
    return 0;
}

// Nothing is drawn here: the scene character is drawn by the scene, between the pre and post
// render hooks set at creation.
int EfctModelRender(EfctHeader*) { return 1; }

int EfctModelDestroy(EfctHeader* header) {
    EfctModelWork* w = model(header);
    if (!w) return 0;
    // Without init data just the work block is freed, since the names needed to release the model
    // and motions come from the description.
    if (const EfctModelInitData* d = init_data_of(header)) {
        EfctClearCharaPreRender(w->preRenderList);
        EfctClearCharaPostRender(w->postRenderList);
        // Must come before the character is deleted and scp cleared, because the removal
        // identifies the character by that pointer. The motions are released later still, once no
        // character can be playing them.
        EfctModelDelFromEMC(header);
        if (d->createChara && w->scp) gSlgModelDelete(w->scp);
        w->scp = nullptr;
        if (d->modelName) EfctBasicControlWorkDeleteModelData(d->modelName.get());
        release_motions(d, w->animBinTable);
        gKeyControlDestroy(w->alphaKeyControl);
    }
    EfctControlWorkFree(w);
    return 1;
}

// Empties the queue and drops the remaining passes but leaves the motion flag up: a motion in
// progress finishes its pass, and the next update then finds nothing to start and lowers the flag.
int EfctModelRestart(EfctHeader* header) {
    EfctModelWork* w = model(header);
    w->loopNums = 0;
    w->nextMotionNums = 0;
    return 1;
}

EfctModelMotionData** EfctModelMotionDataTableUnserialize(u32 tableOffset, void* base, int allocFlg) {
    if (!tableOffset || !base) return nullptr;
    // The table must end with its 0 inside the binary. Its words and each
    // motion record's name word are rewritten in place, the rest of a motion
    // record read: all are claimed before anything is fixed, so that a table
    // lying over the tree's nodes or another record is refused whole.
    u32 words = 0;
    u32* entries = EfctBasicUnserializeZeroTable(base, tableOffset, 0x7FFFFFFE, &words, "motion table");
    if (!entries) return nullptr;
    const int nums = static_cast<int>(words);
    for (int i = 0; i < nums; i++) {
        const auto* m = static_cast<const EfctModelMotionData*>(
            EfctBasicUnserializeRecordAt(base, entries[i], sizeof(EfctModelMotionData), "EfctModelMotionData"));
        // The third argument asks for write access just for records with a name, as the name word
        // is what gets rewritten.
        if (!m || !EfctBasicUnserializeClaim(m, sizeof(EfctModelMotionData), m->motionName.addr != 0, "EfctModelMotionData"))
            return nullptr;
    }
    auto* stored = reinterpret_cast<EePtr32<EfctModelMotionData>*>(entries);
    EePtr32<EfctModelMotionData>* table = stored;
    if (allocFlg) {
        // Not charged: the loader's copy of stored data, no instance's.
        table = static_cast<EePtr32<EfctModelMotionData>*>(zuCalloc(nums + 1, sizeof(*table)));
        if (!table) return nullptr;
    }
    for (int i = 0; i < nums; i++) {
        // When fixing in place, table and stored are the same memory, so the offset is resolved
        // here before set overwrites it on the next line. A record that fails leaves an empty
        // entry, at which load_motions stops.
        void* m = EfctBasicUnserializeRecordAt(base, stored[i].addr, sizeof(EfctModelMotionData), "EfctModelMotionData");
        table[i].set(m ? EfctModelMotionDataUnserializeMain(m, allocFlg) : nullptr);
    }
    table[nums].addr = 0;
    return reinterpret_cast<EfctModelMotionData**>(table);
}

void* EfctModelUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    // The record's name and table fields are rewritten in place: it is
    // claimed whole, written.
    if (!EfctBasicUnserializeBinaryFunc(initData, 0, sizeof(EfctModelInitData), "EfctModelInitData") ||
        !EfctBasicUnserializeClaim(initData, sizeof(EfctModelInitData), 1, "EfctModelInitData"))
        return nullptr;
    // Saved first because EfctModelInitDataUnserializeMain may rewrite this field, and the table
    // function needs the stored offset, counted from the start of the record.
    const u32 tableOffset = static_cast<const EfctModelInitData*>(initData)->motionDataTable.addr;
    EfctModelInitData* d = EfctModelInitDataUnserializeMain(initData, allocFlg);
    if (!d) return nullptr;
    auto* table = reinterpret_cast<EePtr32<EfctModelMotionData>*>(
        EfctModelMotionDataTableUnserialize(tableOffset, initData, allocFlg));
    // A refused table is stored as null and the record is still returned: such a model loads
    // without motions.
    d->motionDataTable.set(table);
    return d;
}

// Selects the blend for this character's drawing, with mode 0 standing in when there is no
// description; EfctModelPostRender puts the setting back so that later drawing is not affected.
int EfctModelPreRender(EfctHeader* work) {
    const EfctModelWork* w = model(work);
    ModelEnvSetALPHA(EfctGetAlphaBlendTag(w->initData ? w->initData->blendMode : 0));
    return 1;
}

int EfctModelPostRender(EfctHeader*) {
    ModelEnvResetALPHA();
    return 1;
}

int EfctModelStartMotion(EfctModelWork* work, int no, int restart, int loop, int jointFrame) {
    // The unsigned cast covers both ends of the range: -1 becomes 0xFFFFFFFF and fails the same
    // test as a number that is too large.
    if (static_cast<u32>(no) >= work->motionNums || !work->scp) return 0;
    work->motionNo = static_cast<u8>(no);
    work->motionJointFrame = static_cast<u16>(jointFrame);
    work->header.core.flg |= EFCT_MODEL_FLG_MOTION;
    SCJointAnime(work->scp, work->animBinTable[no], restart, jointFrame);
    play_switches(work->scp);
    // Clamped to fit a signed char: 200 is kept as 127, and -5 as -1, since negative values all
    // mean repeat. Unclamped, 200 would turn negative and repeat for good.
    work->loopNums = static_cast<signed char>(loop < -1 ? -1 : (loop > 127 ? 127 : loop));
    if (work->motionStartFrame) SCSetAnimeFrame(work->scp, work->motionStartFrame);
    return 1;
}

// Plays the current motion again from the table, leaving loopNums to the caller, which has already
// counted the pass.
void EfctModelRestartMotion(EfctModelWork* work) {
    if (!work->scp || work->motionNo >= work->motionNums) return;
    SCSetAnime(work->scp, work->animBinTable[work->motionNo], 1);
    play_switches(work->scp);
    if (work->motionStartFrame) SCSetAnimeFrame(work->scp, work->motionStartFrame);
}

int EfctModelSetNextMotion(EfctModelWork* work, int no, int jointFrame, int loop) {
    if (static_cast<u32>(no) >= work->motionNums || work->nextMotionNums >= EFCT_MODEL_NEXT_MOTION_MAX) return 0;
    // The arrays are parallel: index n of each describes one queued motion, with index 0 the next
    // to play.
    const int n = work->nextMotionNums++;
    work->nextMotionNo[n] = static_cast<u8>(no);
    work->nextMotionJointFrame[n] = static_cast<u16>(jointFrame);
    // The array is unsigned, so -1 is stored as 255; EfctModelStartNextMotion casts it back to
    // signed char to recover the -1.
    work->nextLoopNums[n] = static_cast<u8>(static_cast<signed char>(loop < -1 ? -1 : (loop > 127 ? 127 : loop)));
    return 1;
}

// Takes the head of the queue, or ends playback when it is empty. The values are copied out first,
// because the shift below overwrites slot 0.
void EfctModelStartNextMotion(EfctModelWork* work) {
    if (work->nextMotionNums == 0) {
        work->header.core.flg &= ~EFCT_MODEL_FLG_MOTION;
        return;
    }
    const int no = work->nextMotionNo[0];
    const int loop = static_cast<signed char>(work->nextLoopNums[0]);
    const int jointFrame = work->nextMotionJointFrame[0];
    // Lowered before the moves, so it counts the entries still to shift: with three queued, two
    // move down. The frame array holds u16 values and needs its byte count scaled.
    work->nextMotionNums--;
    std::memmove(work->nextMotionNo, work->nextMotionNo + 1, work->nextMotionNums);
    std::memmove(work->nextLoopNums, work->nextLoopNums + 1, work->nextMotionNums);
    std::memmove(work->nextMotionJointFrame, work->nextMotionJointFrame + 1,
                 work->nextMotionNums * sizeof(work->nextMotionJointFrame[0]));
    // The restart argument is 0 here, where the script's start instruction passes 1. If the start
    // is refused the flag must go down, or the wait instruction would hold the script.
    if (!EfctModelStartMotion(work, no, 0, loop, jointFrame)) work->header.core.flg &= ~EFCT_MODEL_FLG_MOTION;
}

void EfctModelSetAlpha(EfctModelWork* work, float alpha, float time) {
    if (work->alphaKeyControl && time > 0.0f) {
        // The controller has room for three keys; the fade uses two.
        gKeyControlSetKeyNum(work->alphaKeyControl, 2);
        // The glide runs from the present alpha to the new one, so a call in the middle of a fade
        // carries on from where it stands.
        gKeyControlSetGlide(work->alphaKeyControl, &work->alpha, &alpha, 1, time, G_TAN_STEP, G_TAN_FAST, G_TAN_SLOW,
                            G_TAN_STEP);
        work->header.core.flg |= EFCT_MODEL_FLG_ALPHA;
    } else {
        work->alpha = alpha;
        // Ends a fade still in progress, which would otherwise overwrite the new alpha at the next
        // update.
        work->header.core.flg &= ~EFCT_MODEL_FLG_ALPHA;
    }
}

void EfctModelSetMotionSpeed(EfctModelWork* work, float rate) {
    if (work->scp) SCSetAnimeSpeed(work->scp, rate);
}

int EfctModelEntryToEMC(EfctHeader* header, EfctHeader* emc) {
    EfctModelWork* w = model(header);
    return w && w->scp ? EMCAddEModelChara(emc, w->scp) : -1;
}

// Returns -1 when there is no character or the node belongs to no magic control.
int EfctModelDelFromEMC(EfctHeader* header) {
    EfctModelWork* w = model(header);
    return w && w->scp && header->magicControl ? EMCDelEModelChara(header->magicControl, w->scp) : -1;
}

void EfctModelForceUpdate(EfctHeader* header) {
    if (!header) return;
    force_update_one(header, nullptr);
    // The walk can meet nodes of other types; force_update_one passes over them by their id.
    EfctBasicExecAllChild(header, force_update_one, nullptr);
}

char* EfctModelGetModelDataFileFullPassName(const char* name, char* file) {
    std::snprintf(file, MODEL_FILE_MAX, "works/conv/dar/%s.dar", name ? name : "");
    return file;
}

char* EfctModelGetMotionDataFileFullPassName(const char* motionName, char* file) {
    return chara_file(motionName, file, ".bin2");
}

char* EfctModelGetClusterDataFileFullPassName(const char* clusterName, char* file) {
    return chara_file(clusterName, file, ".clani");
}

void EfctModelDataInit(EfctModelData* work, EfctModelInitData* initData) {
    std::memset(static_cast<void*>(work), 0, sizeof(*work));
    if (!initData) return;
    work->createChara = initData->createChara;
    // Flag bit 0 means the character keeps its own alpha_id, the same test EfctModelCreate makes;
    // it is recorded here because characters are created later, without the description at hand.
    work->edgeID = initData->createChara && (initData->flg & 1) ? MODEL_EDGE_OWN : 0;
    if (initData->modelName)
        work->modelData = EfctBasicControlWorkLoadModelData(initData->modelName.get(), &work->modelID);
    work->motionNums = load_motions(initData, work->animBinTable);
}

SubCharacter* EfctModelDataCreateSubCharacter(EfctModelData* work) {
    // Without its model no character can show it.
    if (!work->modelData || SCGetCharaTotal() >= MODEL_DATA_SC_MAX || !work->createChara) return nullptr;
    SubCharacter* scp = gSlgModelCreate(work->modelID, 0, efctModelUpdateSubCharacter);
    if (scp && work->edgeID != MODEL_EDGE_OWN) scp->alpha_id = MODEL_ALPHA_ID;
    return scp;
}

void EfctModelDataDeleteChara(EfctModelData* work, SubCharacter* scp) {
    if (work->createChara && scp) gSlgModelDelete(scp);
}

// Undoes the loads of EfctModelDataInit and needs the same description. Characters are not
// touched: they go through EfctModelDataDeleteChara.
void EfctModelDataClear(EfctModelData* work, EfctModelInitData* initData) {
    if (!initData) return;
    if (initData->modelName) EfctBasicControlWorkDeleteModelData(initData->modelName.get());
    release_motions(initData, work->animBinTable);
}

int EfctModelDataStartMotion(SubCharacter* sc, EfctModelData* work, int no, int) {
    if (!sc || static_cast<u32>(no) >= work->motionNums) return 0;
    work->motionNo = static_cast<u8>(no);
    // Taken before SCSetAnime changes the state: a stopped character gets 1 as the restart
    // argument, a running one 0, and the caller learns which it was.
    const int stopped = IsSCAnimeRunning(sc) ? 0 : 1;
    SCSetAnime(sc, work->animBinTable[no], stopped);
    play_switches(sc);
    return stopped;
}

int EfctModelDataGetAnimFrame(EfctModelData* work, int no) {
    // A motion whose data did not load still has a number, so its entry is tested as well; both
    // cases give 0 frames.
    if (static_cast<u32>(no) >= work->motionNums || !work->animBinTable[no]) return 0;
    return zuGetAnime3dFrames(work->animBinTable[no]);
}
