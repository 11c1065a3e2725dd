/*
 * Runs the type 52 effect nodes, where the kind number in a node's data selects a function from
 * one table per operation. EfctProgramPartsAttachECW registers the entry points; the life-cycle
 * ones cast the header to its work, check the kind and call the table's function if there is one.
 * State lives in the work shared by all kinds: create or start sets it up, update mostly advances
 * it from value keys read at script time, and stop or destroy undoes it. Four script instructions
 * act on the same work or on the effects and character it points to.
 */
#include "src/game/efct/efct_program_parts.h"

#include <cmath>

#include "src/game/efct/efct_camera_quake.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_e_null.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_inter.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/efct/slg/slg_chara_efct_data.h"
#include "src/game/g_flag.h"
#include "src/game/g_map_water.h"
#include "src/game/g_tex_scroll.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int PROGRAM_PARTS_TYPE = 52;
// Kind 3: the character whose trail follows game flag 2053.
constexpr int SWORD_FLAG_CHARA_ID = 51;
constexpr u_int SWORD_FLAG_ID = 2053;
constexpr float WATER_DROP_RAISE = 12.5f;
constexpr float WATER_DROP_PROBE = 25.0f;
// Scales the last keyed value of a water drop by 10 * 0.05 = 0.5, so a key value of 4 gives a
// power of 2.
constexpr float WATER_DROP_POWER = 10.0f * 0.05f;
constexpr int TEX_SCROLL_IDS[2] = {14337, 14338};
constexpr float SMOKE_LIFE = 1.5f;
constexpr float FOG_DISTANCE_SCALE = 50.0f;
constexpr int FOG_POWER_MAX = 255;

// Texture substitution of kind 23: texture, substitute, by texfake_type.
constexpr u32 tex_fake_table[][2] = {{3777, 3759}};

// Valid because header is the first member of the work; moving that member would break this cast.
EfctProgramPartsWork* parts(EfctHeader* header) { return reinterpret_cast<EfctProgramPartsWork*>(header); }

// Script time comes from the header's core and is the time base of the value keys; the realTime
// argument of the updates is a separate step length.
float script_time(const EfctProgramPartsWork* w) { return w->header.core.time; }

// The magic-control character named by target and chara_no (kinds 7 and 8).
SubCharacter* chosen_chara(EfctProgramPartsWork* w) {
    return EfctBasicGetDamageChara(w->header.magicControl, w->initData->target, w->initData->chara_no);
}

// A node without a magic control has no source character, so callers must handle null.
SubCharacter* first_source(EfctProgramPartsWork* w) {
    return w->header.magicControl ? EfctBasicGetSourceChara(&w->header, 0) : nullptr;
}

template <class F>
void each_child(EfctProgramPartsWork* w, F f) {
    // Only direct children are visited. The next link is read after f returns, so f must not free
    // or unlink the child.
    for (EfctHeader* c = w->header.child; c; c = c->next) f(c);
}

// The move comes first, so a restarted child runs instruction 0 from its new place; without
// restart the child only follows the position.
void move_and_restart(EfctHeader* c, const zuFVec& p, bool restart) {
    EfctBasicMoveByTime(c, &p, 0.0f);
    if (restart) EfctBasicSetInstByNo(c, 0);
}

struct KindFuncs {
    EfctProgramPartsFunc create;
    EfctProgramPartsUpdateFunc update;
    EfctProgramPartsFunc render;
    EfctProgramPartsFunc destroy;
    EfctProgramPartsFunc start;
    EfctProgramPartsFunc stop;
    EfctProgramPartsFunc restart;
};

}  // namespace

// The kinds' tables, by operation. Kind 24, the transformation cross-fade,
// belongs to the battle's character effects.
static const EfctProgramPartsFunc _pPartsCreateFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    EfctLbsaCreateFunc, nullptr, nullptr, EfctSwordImageCreateFunc, EfctLbscTexFakeCreateFunc,
    EfctLbsbDeadCreateFunc, EfctLbscDeadTexFakeCreateFunc, nullptr, nullptr, nullptr, EfctLbsaTexFakeCreateFunc,
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, SlgChangeFishManEfctCreate,
};
// Entries are placed by kind number, so index 12 is the texture scroll. Inserting one in the
// middle would shift the later kinds onto the wrong functions.
static const EfctProgramPartsUpdateFunc _pPartsUpdateFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    EfctLbsaUpdateFunc, EfctPosYUpdateFunc, nullptr, nullptr, EfctLbscTexFakeUpdateFunc, EfctLbsbDeadUpdateFunc,
    EfctLbscDeadTexFakeUpdateFunc, EfctModelScaleUpdateFunc, nullptr, nullptr, EfctLbsaTexFakeUpdateFunc, nullptr,
    EfctTexScrollUpdateFunc, EfctRandomSmokeUpdateFunc, nullptr, EfctWeatherChangeUpdateFunc,
    EfctFogFadeUpdateFunc, EfctFogChangeUpdateFunc, EfctSplashUpdateFunc, EfctSplashFinishUpdateFunc, nullptr,
    nullptr, nullptr, nullptr, SlgChangeFishManEfctUpdate,
};
// Every entry is null, so EfctProgramPartsRender does nothing but return 1.
static const EfctProgramPartsFunc _pPartsRenderFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {};
// Kinds 2, 7, 8, 9 and 14 use their stop function here as well, so it can run twice on one node,
// once for stop and once for destroy, and has to cope with that.
static const EfctProgramPartsFunc _pPartsDestroyFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    EfctLbsaDestroyFunc, nullptr, EfctWaveChangeStopFunc, EfctSwordImageDestroyFunc, EfctLbscTexFakeDestroyFunc,
    EfctLbsbDeadDestroyFunc, EfctLbscDeadTexFakeDestroyFunc, EfctModelScaleStopFunc, EfctModelGroupStopFunc,
    EfctCameraQuakeStopFunc, EfctLbsaTexFakeDestroyFunc, nullptr, nullptr, EfctRandomSmokeDestroyFunc,
    EfctLbscSetUpStopFunc, EfctWeatherChangeDestroyFunc, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, EfctTexFakeDestroyFunc, SlgChangeFishManEfctDestroy,
};
// The splash, smoke and character kinds set their per-run state here, so start has to come before
// their first update.
static const EfctProgramPartsFunc _pPartsStartFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    EfctLbsaStartFunc, nullptr, EfctWaveChangeStartFunc, EfctSwordImageStartFunc, EfctLbscTexFakeStartFunc,
    EfctLbsbDeadStartFunc, EfctLbscDeadTexFakeStartFunc, EfctModelScaleStartFunc, EfctModelGroupStartFunc,
    nullptr, EfctLbsaTexFakeStartFunc, EfctWaterDropStartFunc, nullptr, EfctRandomSmokeStartFunc,
    EfctLbscSetUpStartFunc, EfctWeatherChangeStartFunc, nullptr, nullptr, EfctSplashStartFunc,
    EfctSplashFinishStartFunc, EfctSeaMeshSetStartFunc, EfctSECallStartFunc, Efct3DSECallStartFunc,
    EfctTexFakeStartFunc, SlgChangeFishManEfctStart,
};
// Lists 24 entries for 25 kinds; the last one is null by zero initialisation, so kind 24 does
// nothing on stop. Kind 23 shares its function with the destroy table.
static const EfctProgramPartsFunc _pPartsStopFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    EfctLbsaStopFunc, nullptr, EfctWaveChangeStopFunc, EfctSwordImageStopFunc, nullptr, EfctLbsbDeadStopFunc,
    EfctLbscDeadTexFakeStopFunc, EfctModelScaleStopFunc, EfctModelGroupStopFunc, EfctCameraQuakeStopFunc,
    nullptr, nullptr, nullptr, nullptr, EfctLbscSetUpStopFunc, nullptr, nullptr, nullptr, nullptr, nullptr,
    nullptr, nullptr, nullptr, EfctTexFakeDestroyFunc,
};
// Only kind 6 acts on a restart, by running its stop function; the entries left out are null.
static const EfctProgramPartsFunc _pPartsRestartFunc[EFCT_PROGRAM_PARTS_KIND_NUMS] = {
    nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, EfctLbscDeadTexFakeStopFunc,
};

namespace {

// The kind of a work, or -1 for one no table holds.
int kind_of(const EfctProgramPartsWork* w) {
    if (!w || !w->initData) return -1;
    const int kind = w->initData->kind;
    // Only the upper bound is tested, so a negative kind is returned as it is. Callers check kind
    // >= 0 before they index a table.
    return kind < EFCT_PROGRAM_PARTS_KIND_NUMS ? kind : -1;
}

// A kind without a function counts as success: the result is 1 either way, and the function's own
// return value is dropped.
int call(EfctHeader* header, const EfctProgramPartsFunc* table) {
    EfctProgramPartsWork* w = parts(header);
    const int kind = kind_of(w);
    if (kind >= 0 && table[kind]) table[kind](w);
    return 1;
}

// Passes the two arguments to both ball effects, leaving out those not present. Arguments are
// numbered from 1 and copied out before EfctInstFinish; with too few, the instruction finishes
// without changing anything.
int EfctInstProgramPartsSetLbscEmit(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 2)) return EfctInstFinish(&header->core);
    const int null = EfctInstArg(header, 1).i;
    const int skip = EfctInstArg(header, 2).i;
    EfctInstFinish(&header->core);
    for (EfctHeader* orb : parts(header)->ballHeader)
        if (orb) EfctNullEmitterSetSkipNullNo(orb, null, skip);
    return EFCT_RET_END;
}

// Writes the same step_time field that kind 19 uses for the time of its last splash.
int EfctInstProgramPartsSetLbscStepTime(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 1)) return EfctInstFinish(&header->core);
    parts(header)->step_time = EfctInstArg(header, 1).f;
    EfctInstFinish(&header->core);
    return EFCT_RET_END;
}

// Acts on the character held in scp, so it has no effect until a start function has found one, or
// after a stop that clears it.
int EfctInstProgramPartsSetModelGroup(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 2)) return EfctInstFinish(&header->core);
    const int group = EfctInstArg(header, 1).i;
    const int flag = EfctInstArg(header, 2).i;
    EfctInstFinish(&header->core);
    if (SubCharacter* scp = parts(header)->scp) SCSetGroupDrawFlag(scp, group, flag);
    return EFCT_RET_END;
}

// The step is handed on without the work, so it is not tied to the node whose script ran the
// instruction.
int EfctInstProgramPartsSetLbscTexFakeStep(EfctHeader* header) {
    if (!EfctInstHasArgs(header, 1)) return EfctInstFinish(&header->core);
    const int step = EfctInstArg(header, 1).i;
    EfctInstFinish(&header->core);
    EfctLbscDeadTexFakeSetStep(step);
    return EFCT_RET_END;
}

// The order is the instruction numbering of this type's own instructions, so new entries belong at
// the end.
const EfctFunc programPartsFuncTable[] = {
    EfctInstProgramPartsSetLbscEmit,
    EfctInstProgramPartsSetLbscStepTime,
    EfctInstProgramPartsSetModelGroup,
    EfctInstProgramPartsSetLbscTexFakeStep,
};

// The instruction table and its count start empty here; EfctProgramPartsAttachECW fills them in
// before it registers the structure.
EfctBasicFunc programPartsFunc = {
    EfctProgramPartsCreate,  EfctProgramPartsUpdate, EfctProgramPartsRender, nullptr,
    EfctProgramPartsDestroy, EfctProgramPartsStart,  EfctProgramPartsStop,   EfctProgramPartsRestart,
    EfctProgramPartsUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

}  // namespace

// Picks entry k - 1 of the four key sets, so k = 3 reads valueKey3. k must be 1 to 4, since it is
// not checked, and the work must have its data.
float EfctProgramPartsValue(const EfctProgramPartsWork* w, int k, float t) {
    const EfctProgramPartsInitData* d = w->initData;
    const EfctFloatKey* keys[4] = {d->valueKey.get(), d->valueKey2.get(), d->valueKey3.get(), d->valueKey4.get()};
    const int nums[4] = {d->valueKeyNums, d->valueKey2Nums, d->valueKey3Nums, d->valueKey4Nums};
    float v = 0.0f;
    // Both the pointer and the count are tested, so a kind may ask for a key set its data leaves
    // empty and get 0.
    if (keys[k - 1] && nums[k - 1] > 0) EfctFloatKeyGetValue(keys[k - 1], nums[k - 1], t, &v);
    return v;
}

const EfctFunc* EfctProgramPartsGetFuncTable() { return programPartsFuncTable; }

int EfctProgramPartsAttachECW() {
    // The table and count must be in place before the structure is registered under type 52.
    programPartsFunc.funcTable = EfctProgramPartsGetFuncTable();
    programPartsFunc.funcTableNums = static_cast<int>(sizeof(programPartsFuncTable) / sizeof(programPartsFuncTable[0]));
    EfctControlWorkSetFuncTable(PROGRAM_PARTS_TYPE, &programPartsFunc);
    EfctControlWorkSetFilePrefix(PROGRAM_PARTS_TYPE, "pg00");
    return 1;
}

int EfctProgramPartsEEditParamAttachECW() { return 1; }

EfctHeader* EfctProgramPartsCreate(void* initData) {
    // The work starts zeroed, which gives null pointers and be_clone 0. Zero is not the "none"
    // value of swordID, so kind 3 sets that to -1 in its create function.
    auto* w = static_cast<EfctProgramPartsWork*>(EfctControlWorkCalloc(1, sizeof(EfctProgramPartsWork), __func__));
    // Returns null when memory runs out. Without data the zeroed work is returned, and kind_of
    // then gives -1 for it.
    if (!w || !initData) return w ? &w->header : nullptr;
    EfctHeaderInit(&w->header, nullptr, 0, 0, 0);
    w->initData = static_cast<EfctProgramPartsInitData*>(initData);
    // Runs last, since a create function needs the header and initData in place.
    call(&w->header, _pPartsCreateFunc);
    return &w->header;
}

// Does the same lookup as call(), written out because update functions also take the elapsed time.
int EfctProgramPartsUpdate(EfctHeader* header, float realTime) {
    EfctProgramPartsWork* w = parts(header);
    const int kind = kind_of(w);
    if (kind >= 0 && _pPartsUpdateFunc[kind]) _pPartsUpdateFunc[kind](w, realTime);
    return 1;
}

int EfctProgramPartsRender(EfctHeader* header) { return call(header, _pPartsRenderFunc); }

int EfctProgramPartsDestroy(EfctHeader* header) {
    if (!header) return 0;
    // The kind's cleanup reads the work, so it has to run before the memory is freed.
    call(header, _pPartsDestroyFunc);
    EfctControlWorkFree(header);
    return 1;
}

int EfctProgramPartsStart(EfctHeader* header) { return call(header, _pPartsStartFunc); }
int EfctProgramPartsStop(EfctHeader* header) { return call(header, _pPartsStopFunc); }
int EfctProgramPartsRestart(EfctHeader* header) { return call(header, _pPartsRestartFunc); }

void* EfctProgramPartsUnserialize(void* initData, int allocFlg) {
    return initData ? EfctProgramPartsInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// ---- kind 1: position y ----

int EfctPosYUpdateFunc(EfctProgramPartsWork* w, float) {
    // The whole position is read first so that x and z are written back unchanged and only y
    // follows value key 1.
    zuFVec p;
    EfctBasicGetWorldPos(&w->header, &p);
    p.y = EfctProgramPartsValue(w, 1, script_time(w));
    EfctBasicSetWorldPos(&w->header, &p);
    return 1;
}

// ---- kind 2: wave change (no visible effect) ----

int EfctWaveChangeStartFunc(EfctProgramPartsWork* w) {
    if (w->stat == 0) w->stat = 1;
    return 1;
}

int EfctWaveChangeStopFunc(EfctProgramPartsWork* w) {
    w->stat = 0;
    return 1;
}

// ---- kind 3: weapon trail ----

int EfctSwordImageCreateFunc(EfctProgramPartsWork* w) {
    w->stat = 0;
    // -1 means no trail is held. Destroy tests for it, so a zero left here would delete trail 0.
    w->swordID = -1;
    return 1;
}

int EfctSwordImageDestroyFunc(EfctProgramPartsWork* w) {
    if (w->swordID != -1) EfctControlWorkDelSwordImage(w->swordID);
    w->swordID = -1;
    w->stat = 0;
    return 1;
}

int EfctSwordImageStartFunc(EfctProgramPartsWork* w) {
    SubCharacter* sc = first_source(w);
    if (!sc) return 1;
    if (sc->id == SWORD_FLAG_CHARA_ID) {
        const bool flagSet = gFlagGetValue(SWORD_FLAG_ID) != 0;
        const bool variant = (w->initData->flg & 1) != 0;
        // Bit 0 of the data's flg must match the state of the game flag. With the flag set and the
        // bit clear, this node stays idle and only a node with the bit set starts a trail.
        if (variant != flagSet) return 1;
    }
    // The trail is added once and kept after a stop, so a later start reuses the same ID. If
    // adding fails, stat is left as it was and the next start tries again.
    if (w->swordID == -1) {
        w->swordID = EfctControlWorkAddCharaSwordImage(sc);
        if (w->swordID == -1) return 1;
    }
    EfctControlWorkStartSwordImage(w->swordID, static_cast<EfctSwordImageAType>(2));
    w->stat = 1;
    return 1;
}

int EfctSwordImageStopFunc(EfctProgramPartsWork* w) {
    // stat is 1 only between start and stop, so a second stop does not fade the trail again. The
    // ID is kept, because destroy still has to delete it.
    if (w->stat == 1 && w->swordID != -1) {
        EfctControlWorkFadeOutSwordImage(w->swordID);
        w->stat = 0;
    }
    return 1;
}

// ---- kind 7: character scale ----

int EfctModelScaleStartFunc(EfctProgramPartsWork* w) {
    w->scp = chosen_chara(w);
    return 1;
}

int EfctModelScaleUpdateFunc(EfctProgramPartsWork* w, float) {
    // The scale is set anew on every update, so it overrides other changes while scp is held.
    if (w->scp) SCSetScale(w->scp, EfctProgramPartsValue(w, 1, script_time(w)));
    return 1;
}

int EfctModelScaleStopFunc(EfctProgramPartsWork* w) {
    // The scale goes back to 1, whatever it was before the start. Clearing scp keeps later updates
    // from scaling again and makes a second call do nothing.
    if (w->scp) SCSetScale(w->scp, 1.0f);
    w->scp = nullptr;
    return 1;
}

// ---- kind 8: model group ----

int EfctModelGroupStartFunc(EfctProgramPartsWork* w) {
    w->scp = chosen_chara(w);
    // The character stays in scp so that the stop function, or the model-group instruction, acts
    // on the same one.
    if (w->scp) SCSetGroupDrawFlag(w->scp, w->initData->group_no, w->initData->onoff);
    return 1;
}

// The opposite of the flag given at start, whatever the group showed before.
int EfctModelGroupStopFunc(EfctProgramPartsWork* w) {
    if (w->scp) SCSetGroupDrawFlag(w->scp, w->initData->group_no, w->initData->onoff ? 0 : 1);
    return 1;
}

// ---- kind 9: camera-quake stop ----

int EfctCameraQuakeStopFunc(EfctProgramPartsWork* w) {
    // The amplitudes are zeroed only when the occupation check passes for this node; otherwise the
    // quake is left running.
    if (EfctBasicCheckCameraQuakeOccupation(&w->header)) {
        EfctCameraQuakeSetVerticalQuakeAmp(0.0f, 0.0f);
        EfctCameraQuakeSetHorizontalQuakeAmp(0.0f, 0.0f);
    }
    return 1;
}

// ---- kind 11: water drop ----

int EfctWaterDropStartFunc(EfctProgramPartsWork* w) {
    zuFVec p;
    EfctBasicGetWorldPos(&w->header, &p);
    // With y pointing down, this lifts the point. For a node at y = 100 the point is 87.5, and
    // adding the probe's 25 ends at 112.5, as far below the node as the start is above it.
    p.y -= WATER_DROP_RAISE;
    zuFVec probe{0.0f, WATER_DROP_PROBE, 0.0f, 0.0f};
    const int water = gMapWaterCheckWaterByPoint(&p.x, &probe.x);
    // A negative result means no water was found, and the drop is left out.
    if (water < 0) return 1;
    const EfctProgramPartsInitData* d = w->initData;
    // A start happens at a single moment, so the power is taken from the last key and not from the
    // current script time.
    const float last = EfctFloatKeyGetLastTime(d->valueKey.get(), d->valueKeyNums);
    gMapWaterDropByPosition(water, &p.x, EfctProgramPartsValue(w, 1, last) * WATER_DROP_POWER);
    return 1;
}

// ---- kind 12: texture scroll ----

int EfctTexScrollUpdateFunc(EfctProgramPartsWork* w, float) {
    const float t = script_time(w);
    for (int i = 0; i < 2; i++) {
        const int handle = gTexScrollGetHandleFromTexID(TEX_SCROLL_IDS[i], 0);
        // Each texture has its own key set: 14337 takes its speed from key 1 and 14338 from key 2.
        // A texture without a scroll handle is skipped and looked up again on the next update.
        if (handle >= 0) gTexScrollSetSpeed(handle, EfctProgramPartsValue(w, i + 1, t));
    }
    return 1;
}

// ---- kind 13: random smoke ----

namespace {

// A view of one smoke size. Its pointers lead into the work, so smoke_emit and smoke_age can serve
// both sizes and still change the work's own timers and counts.
struct SmokeGroup {
    EfctProgramPartsSmkEfctWork* slots;
    float* timer;
    int* nums;
    int max;
    float randTime;
    int intervalKey;
};

// Small and large smoke share keys 1 and 2 for the area but read their intervals from keys 3 and
// 4.
SmokeGroup small_group(EfctProgramPartsWork* w) {
    return {w->sSmkEfctWork, &w->sSmkTimer, &w->sSmkNum, w->initData->s_max, w->initData->sRandTime, 3};
}
SmokeGroup large_group(EfctProgramPartsWork* w) {
    return {w->lSmkEfctWork, &w->lSmkTimer, &w->lSmkNum, w->initData->l_max, w->initData->lRandTime, 4};
}

void smoke_emit(EfctProgramPartsWork* w, const SmokeGroup& g, float t) {
    // The timer is the script time that must be passed before the next puff. The second test keeps
    // the number shown at or below the data's limit; a limit above 3 is still held to the three
    // slots.
    if (!(*g.timer < t) || *g.nums >= g.max) return;
    for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) {
        EfctProgramPartsSmkEfctWork& s = g.slots[i];
        // A slot is free when it is not shown and has a clone. If none is found the timer stays as
        // it is, so the next update tries again.
        if (s.state != 0 || !s.smkHeader) continue;
        zuFVec p;
        EfctBasicGetWorldPos(&w->header, &p);
        const float width = EfctProgramPartsValue(w, 1, t);
        const float depth = EfctProgramPartsValue(w, 2, t);
        // Centres the random offset on the node: with a width of 10, a random value of 7 moves the
        // puff by 7 - 5 = 2.
        p.x += RandF(width) - width / 2.0f;
        p.z += RandF(depth) - depth / 2.0f;
        move_and_restart(s.smkHeader, p, true);
        s.state = 1;
        (*g.nums)++;
        *g.timer = EfctProgramPartsValue(w, g.intervalKey, t) + RandF(g.randTime) + t;
        // At most one puff per group appears in an update. Its next time is counted from now: at t
        // = 3, an interval of 0.5 and a random 0.2 give 3.7.
        return;
    }
}

void smoke_age(const SmokeGroup& g, float realTime) {
    for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) {
        EfctProgramPartsSmkEfctWork& s = g.slots[i];
        if (s.state != 1) continue;
        // Age is counted in real time, apart from the script time used for emission.
        s.timer += realTime;
        // The limit itself still counts as alive: with steps of 0.5 the age reaches 1.5 on the
        // third step and the puff stops on the fourth.
        if (s.timer > SMOKE_LIFE) {
            EfctBasicStop(s.smkHeader);
            s.state = 0;
            s.timer = 0.0f;
            (*g.nums)--;
        }
    }
}

}  // namespace

int EfctRandomSmokeStartFunc(EfctProgramPartsWork* w) {
    // The first puff is delayed too: the interval key at time 0 plus a random part gives the
    // script time it waits for.
    w->sSmkTimer = EfctProgramPartsValue(w, 3, 0.0f) + RandF(w->initData->sRandTime);
    w->lSmkTimer = EfctProgramPartsValue(w, 4, 0.0f) + RandF(w->initData->lRandTime);
    w->sSmkNum = w->lSmkNum = 0;
    // The clones outlive a stop, so a later start only marks their slots free and does not create
    // them again.
    if (w->be_clone) {
        for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) w->sSmkEfctWork[i].state = w->lSmkEfctWork[i].state = 0;
        return 1;
    }
    EfctProgramPartsSmkEfctWork* groups[2] = {w->sSmkEfctWork, w->lSmkEfctWork};
    for (EfctProgramPartsSmkEfctWork* g : groups) {
        for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) g[i] = EfctProgramPartsSmkEfctWork{};
    }
    EfctHeader* child = w->header.child;
    // The first child is the pattern for small smoke and the second for large. Each is cloned
    // three times from its data; a missing child leaves null headers, which smoke_emit skips.
    for (int c = 0; c < 2 && child; c++, child = child->next) {
        for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) groups[c][i].smkHeader = EfctBasicCreate(child->initData);
    }
    w->be_clone = 1;
    return 1;
}

int EfctRandomSmokeUpdateFunc(EfctProgramPartsWork* w, float realTime) {
    const float t = script_time(w);
    const SmokeGroup groups[2] = {small_group(w), large_group(w)};
    // Emission runs before ageing, so a new puff is aged in the same update, and a slot freed by
    // ageing is first reused in the next one.
    for (const SmokeGroup& g : groups) smoke_emit(w, g, t);
    for (const SmokeGroup& g : groups) smoke_age(g, realTime);
    return 1;
}

int EfctRandomSmokeDestroyFunc(EfctProgramPartsWork* w) {
    // Without clones there is nothing to free. The flag is cleared at the end, so a second destroy
    // does nothing and a new start would create them again.
    if (!w->be_clone) return 1;
    for (int i = 0; i < EFCT_PROGRAM_PARTS_SMOKE_MAX; i++) {
        EfctProgramPartsSmkEfctWork* pair[2] = {&w->sSmkEfctWork[i], &w->lSmkEfctWork[i]};
        for (EfctProgramPartsSmkEfctWork* s : pair) {
            if (s->smkHeader) EfctBasicDestroy(s->smkHeader, 1, 0);
            s->smkHeader = nullptr;
        }
    }
    w->be_clone = 0;
    return 1;
}

// ---- kind 15: weather change (nothing) ----

int EfctWeatherChangeUpdateFunc(EfctProgramPartsWork*, float) { return 1; }
int EfctWeatherChangeDestroyFunc(EfctProgramPartsWork*) { return 1; }
int EfctWeatherChangeStartFunc(EfctProgramPartsWork*) { return 1; }

// ---- kinds 16 and 17: fog ----

int EfctFogFadeUpdateFunc(EfctProgramPartsWork* w, float) {
    const float alpha = EfctProgramPartsValue(w, 1, script_time(w));
    // The keyed alpha is handed to the direct children on each update.
    each_child(w, [alpha](EfctHeader* c) { EfctBasicSetFadeAlpha(c, alpha); });
    return 1;
}

int EfctFogChangeUpdateFunc(EfctProgramPartsWork* w, float) {
    const float t = script_time(w);
    const float power = EfctProgramPartsValue(w, 1, t);
    // The fog unit takes a power of 0 to 255; a keyed power that is no number is 0.
    zuSetFogPower(!(power > 0.0f) ? 0 : (power >= FOG_POWER_MAX ? FOG_POWER_MAX : static_cast<int>(power)));
    // Key 3 is passed first and key 2 second, both times 50: values of 4 and 20 give 200 and 1000.
    zuSetFogNearFar(EfctProgramPartsValue(w, 3, t) * FOG_DISTANCE_SCALE, EfctProgramPartsValue(w, 2, t) * FOG_DISTANCE_SCALE);
    return 1;
}

// ---- kinds 18 and 19: splashes (y points down: larger y is under water) ----

int EfctSplashStartFunc(EfctProgramPartsWork* w) {
    w->flg = 0;
    return 1;
}

int EfctSplashUpdateFunc(EfctProgramPartsWork* w, float) {
    zuFVec p;
    EfctBasicGetWorldPos(&w->header, &p);
    const float h = EfctProgramPartsValue(w, 1, script_time(w));
    if (p.y > h) {
        // Where the node's x axis through p meets the surface; an axis lying
        // in the surface meets it nowhere, and the splash stays over p.
        const zuFVec axis = EfctFrameGetLTM(w->header.frame)->v[0];
        zuFVec at{p.x, h, p.z, p.w};
        if (axis.y != 0.0f) {
            // The number of axis lengths from p to the surface. For p = (10, 30), h = 20 and an
            // axis of x 1, y 2, s is -10 / 2 = -5 and the splash lands at x = 5.
            const float s = (h - p.y) / axis.y;
            at.x = p.x + axis.x * s;
            at.z = p.z + axis.z * s;
        }
        // Taken before flg is set, so the children restart only on the update that enters the
        // water; while the node stays under, they are just moved along.
        const bool entering = w->flg == 0;
        each_child(w, [&](EfctHeader* c) { move_and_restart(c, at, entering); });
        w->flg = 1;
    } else if (w->flg == 1) {
        // Reached once per exit from the water, because flg is cleared right after.
        each_child(w, [](EfctHeader* c) { EfctBasicStop(c); });
        w->flg = 0;
    }
    return 1;
}

int EfctSplashFinishStartFunc(EfctProgramPartsWork* w) {
    w->flg = 0;
    // Puts the last splash one full interval in the past, so the first exit is not held back: with
    // a time of 2, t = 0 gives 0 - -2 = 2, which is not below 2.
    w->step_time = -w->initData->time;
    return 1;
}

int EfctSplashFinishUpdateFunc(EfctProgramPartsWork* w, float) {
    zuFVec p;
    EfctBasicGetWorldPos(&w->header, &p);
    const float t = script_time(w);
    const float h = EfctProgramPartsValue(w, 1, t);
    if (p.y > h) {
        // Only remembers that the node is under water; the splash is played when it comes out
        // again.
        w->flg = 1;
    } else if (w->flg == 1) {
        // The splash is placed on the surface straight over or under the node, with no use of its
        // axis.
        const zuFVec at{p.x, h, p.z, p.w};
        each_child(w, [&](EfctHeader* c) { move_and_restart(c, at, true); });
        w->step_time = t;
        w->flg = 0;
    }
    // Forgets a dive during the interval after a splash. With a time of 1 and a splash at t = 3, a
    // node that dives and comes out before t = 4 makes no second splash.
    if (t - w->step_time < w->initData->time) w->flg = 0;
    return 1;
}

// ---- kinds 20 to 22: sea mesh and sound calls (no visible effect) ----

int EfctSeaMeshSetStartFunc(EfctProgramPartsWork*) { return 1; }
int EfctSECallStartFunc(EfctProgramPartsWork*) { return 1; }
int Efct3DSECallStartFunc(EfctProgramPartsWork*) { return 1; }

// ---- kind 23: texture substitution ----

int EfctTexFakeStartFunc(EfctProgramPartsWork* w) {
    w->scp = first_source(w);
    const u32 type = w->initData->texfake_type;
    // The type is unsigned and checked against the table, which has one row, so only type 0
    // substitutes a texture. Any other type leaves the character as it is.
    if (w->scp && type < sizeof(tex_fake_table) / sizeof(tex_fake_table[0]))
        SCSetTexFake(w->scp, tex_fake_table[type][0], tex_fake_table[type][1]);
    return 1;
}

int EfctTexFakeDestroyFunc(EfctProgramPartsWork* w) {
    // Serves both stop and destroy; clearing scp makes the second of the two calls do nothing.
    if (w->scp) SCResetTexFake(w->scp);
    w->scp = nullptr;
    return 1;
}
