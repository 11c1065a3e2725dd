/*
 * Runs an effect type built on top of a magic control, adding an event scene that the effect's
 * script can start and wait for. The script only raises a request bit in unitAttackFlg; the update
 * copies the event system's status into the same flags, then starts or ends the scene and sets the
 * end bit that the waiting instruction polls. Registration has to come first, since it supplies
 * the handlers and the combined instruction table. Creation zeroes the work, and destruction ends
 * a scene still marked as started. Separate helpers pass characters on to child magic controls and
 * aim the camera at the participants.
 */
#include "src/game/efct/efct_unite_attack.h"

#include <cmath>
#include <cstdint>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_camera.h"
#include "src/game/efct/efct_basic_event.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/efct/efct_control.h"
#include "src/game/g_event.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_dar.h"
#include "zu/sys/zu_memory.h"

namespace {

// Slot 0 stands for a missing or out-of-range type, so types 1 to 40 index the hook tables
// directly and need 41 slots.
constexpr int TYPE_SLOTS = EFCT_UNITE_TYPE_MAX + 1;
constexpr int OWN_NUMS = EFCT_UATTACK_INST_END - EFCT_INST_VARIANT_BASE;
constexpr int CAMERA_POINT_MAX = 32;

// No unite type has hooks of its own; the tables are where they go.
const EfctUniteCreateHook createHook[TYPE_SLOTS] = {};
const EfctUniteUpdateHook updateHook[TYPE_SLOTS] = {};
const EfctUniteWorkHook renderHook[TYPE_SLOTS] = {};
const EfctUniteWorkHook destroyHook[TYPE_SLOTS] = {};
const EfctUniteWorkHook startHook[TYPE_SLOTS] = {};
const EfctUniteWorkHook stopHook[TYPE_SLOTS] = {};
const EfctUniteWorkHook secondInitHook[TYPE_SLOTS] = {};

// This record and the table below are handed over by address, so they need static storage.
EfctBasicFunc uniteFunc;
EfctFunc uniteTable[EFCT_MAGIC_CONTROL_INST_NUMS + OWN_NUMS];

// One direction is shared by all attacks; until a camera call finds a usable one it points along
// +z.
struct {
    // The camera's last flat direction, kept for sources on the look point.
    zuFVec lastDir{0.0f, 0.0f, 1.0f, 0.0f};
} uniteWork;

// The cast holds only while magicControl is the first member of the work and the header the first
// of the magic control. The id test turns a null header or another effect type into null, which
// the callers treat as nothing to do.
EfctUniteAttackWork* unite_of(EfctHeader* header) {
    return header && header->core.id == EFCT_TYPE_UNITE_ATTACK ? reinterpret_cast<EfctUniteAttackWork*>(header)
                                                               : nullptr;
}

int unite_type(const EfctUniteAttackWork* w) {
    const int t = w->initData ? w->initData->uniteAttackType : 0;
    return t >= EFCT_UNITE_TYPE_MIN && t <= EFCT_UNITE_TYPE_MAX ? t : 0;
}

template <typename Hook>
Hook hook(const Hook (&table)[TYPE_SLOTS], const EfctUniteAttackWork* w) {
    return table[unite_type(w)];
}

// absent is the answer for a type whose slot holds no hook.
int call_work_hook(const EfctUniteWorkHook (&table)[TYPE_SLOTS], EfctUniteAttackWork* w, int absent) {
    EfctUniteWorkHook h = hook(table, w);
    return h ? h(w) : absent;
}

// The scene a unite type plays: its stored 532-byte record at the archive
// entry of its type, while that entry is loaded with the effect's data; none
// when the entry is absent, short or of an unknown kind.
const EfctEventDriveData* stored_event_drive(int uniteType) {
    if (uniteType < EFCT_UNITE_TYPE_MIN) return nullptr;
    // Type 3, for example, reads entry 61963.
    const u_int entry = EFCT_UNITE_EVENT_DRIVE_DAR_ID + static_cast<u_int>(uniteType);
    const void* data = DarDataAddress(entry);
    // Size and 4-byte alignment are tested before the record is read through the struct; eventType
    // is looked at only afterwards.
    if (!data || DarDataSize(entry) < sizeof(EfctEventDriveData) || (reinterpret_cast<uintptr_t>(data) & 3))
        return nullptr;
    const auto* drive = static_cast<const EfctEventDriveData*>(data);
    return drive->eventType <= EFCT_EVENT_TYPE_FLAG ? drive : nullptr;
}

// Whether a scene can start: one of kind 0 once its script is handed to the
// event system; one of kind 1 runs from game flags and has nothing to hand
// over (its prepare answers 0), so it starts as it is.
bool event_ready(const EfctEventDriveData* drive) {
    return drive && (EfctBasicEventPrepare(drive) || drive->eventType == EFCT_EVENT_TYPE_FLAG);
}

// The handshake that a unite type without an update hook of its own gets: a
// script's request prepares and starts the scene its type names (a create
// hook's, else the stored one); once the event system no longer reports it
// running, the scene is ended and the script's wait released. A type that
// names no scene is released the frame after its request rather than held
// for ever.
void default_event_handshake(EfctUniteAttackWork* w) {
    if (w->unitAttackFlg & EFCT_UATTACK_FLG_START_REQ) {
        // The end bit of an earlier scene goes together with the request; otherwise a second wait
        // would pass on the old result.
        w->unitAttackFlg &= ~(EFCT_UATTACK_FLG_START_REQ | EFCT_UATTACK_FLG_EVENT_END);
        // A scene already named is kept, so the archive is searched only while none is known.
        if (!w->eventDrive) w->eventDrive = stored_event_drive(unite_type(w));
        if (event_ready(w->eventDrive)) {
            EfctBasicEventStart(w->eventDrive);
            w->eventStarted = 1;
        }
        // The run bit was taken before this start. Going on to the test below in the same call
        // would find it clear and end the new scene at once.
        return;
    }
    const EfctEventDriveData* drive = w->eventDrive;
    // Status 2 also clears the run bit, so it counts as over here. A fresh work has neither bit,
    // so its first update without a request sets the end bit and ends no scene.
    if (!(w->unitAttackFlg & EFCT_UATTACK_FLG_EVENT_END) && !(w->unitAttackFlg & EFCT_UATTACK_FLG_EVENT_RUN)) {
        // eventStarted keeps the end call paired with a start; a request that found no scene only
        // releases the script.
        if (w->eventStarted) EfctBasicEventEnd(drive);
        w->eventStarted = 0;
        w->unitAttackFlg |= EFCT_UATTACK_FLG_EVENT_END;
    }
}

int inst_start_event(EfctHeader* h) {
    if (EfctUniteAttackWork* w = unite_of(h)) w->unitAttackFlg |= EFCT_UATTACK_FLG_START_REQ;
    EfctInstFinish(&h->core);
    return EFCT_RET_CONT;
}

int inst_wait_event_end(EfctHeader* h) {
    EfctUniteAttackWork* w = unite_of(h);
    // Both bits matter. After a second request the flags may read 0xC, the old end with the new
    // request, and the script must hold. The handshake clears both, and only the later 0x8 alone
    // lets it pass.
    if (w && (!(w->unitAttackFlg & EFCT_UATTACK_FLG_EVENT_END) || (w->unitAttackFlg & EFCT_UATTACK_FLG_START_REQ)))
        return EFCT_RET_CONT;
    return EfctInstFinish(&h->core);
}

int inst_add_chara_2_child(EfctHeader* h) {
    // With fewer than two arguments the instruction is finished without effect, so the script
    // cannot hang on it.
    if (!EfctInstHasArgs(h, 2)) return EfctInstFinish(&h->core);
    EfctUniteAttackAddBtlCharaIDToChildMC(h, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i);
    return EfctInstFinish(&h->core);
}

// Slots follow the order of the EFCT_UATTACK_ instruction numbers, the two dummies having no
// handler. A new instruction must be added at the same place in both.
constexpr EfctFunc euaOnlyFuncTable[OWN_NUMS] = {nullptr, inst_start_event, inst_wait_event_end,
                                                 inst_add_chara_2_child, nullptr};

SubCharacter* source_sc(EfctMagicControl* mc, int n) {
    // Sources fill the front of charaControl and targets begin at sourceMaxNums. An index at or
    // past that limit would therefore land on a target, which is why it is tested besides
    // sourceNums.
    if (!mc->charaControl || n < 0 || n >= mc->sourceNums || n >= mc->sourceMaxNums) return nullptr;
    return mc->charaControl[n].subChara;
}

SubCharacter* target_sc(EfctMagicControl* mc, int n) {
    if (!mc->charaControl || n < 0 || n >= mc->targetNums || n >= mc->targetMaxNums) return nullptr;
    // With sourceMaxNums 4, target 1 is entry 5, however many sources are really present.
    return mc->charaControl[mc->sourceMaxNums + n].subChara;
}

struct Points {
    zuFVec p[CAMERA_POINT_MAX];
    int n = 0;
    void add(const zuFVec& a, const zuFVec& b) {
        // Each participant adds two points, so there is room for 16. A pair that does not fit is
        // dropped whole, and its owner then has no part in the view fit.
        if (n + 2 > CAMERA_POINT_MAX) return;
        p[n++] = a;
        p[n++] = b;
    }
};

}  // namespace

int EfctUniteAttackAttachECW() {
    // Clearing first leaves every handler not assigned below null.
    uniteFunc = EfctBasicFunc{};
    uniteFunc.createFunc = EfctUniteAttackCreate;
    uniteFunc.updateFunc = EfctUniteAttackUpdate;
    uniteFunc.renderFunc = EfctUniteAttackRender;
    uniteFunc.preDestroyFunc = EfctUniteAttackPreDestroy;
    uniteFunc.destroyFunc = EfctUniteAttackDestroy;
    uniteFunc.startFunc = EfctUniteAttackStart;
    uniteFunc.stopFunc = EfctUniteAttackStop;
    uniteFunc.restartFunc = EfctUniteAttackRestart;
    uniteFunc.initDataUnserializeFunc = EfctUniteAttackUnserialize;
    uniteFunc.funcTable = EfctUniteAttackGetFuncTable();
    // This count has to match the length of uniteTable.
    uniteFunc.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS + OWN_NUMS;
    EfctControlWorkSetFuncTable(EFCT_TYPE_UNITE_ATTACK, &uniteFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_UNITE_ATTACK, "unit");
    return 1;
}

const EfctFunc* EfctUniteAttackGetFuncTable() {
    // The magic control's handlers keep their indices and the own ones follow, so own instruction
    // i sits at EFCT_MAGIC_CONTROL_INST_NUMS + i. Each call refills the same static array.
    std::memcpy(uniteTable, EfctMagicControlGetEMCFuncTable(), sizeof(EfctFunc) * EFCT_MAGIC_CONTROL_INST_NUMS);
    for (int i = 0; i < OWN_NUMS; i++) uniteTable[EFCT_MAGIC_CONTROL_INST_NUMS + i] = euaOnlyFuncTable[i];
    return uniteTable;
}

EfctHeader* EfctUniteAttackCreate(void* initData) {
    auto* desc = static_cast<EfctUniteAttackInitData*>(initData);
    if (!desc || desc->uniteAttackType < EFCT_UNITE_TYPE_MIN || desc->uniteAttackType > EFCT_UNITE_TYPE_MAX)
        return nullptr;
    auto* w = static_cast<EfctUniteAttackWork*>(EfctControlWorkAlloc(sizeof(EfctUniteAttackWork), __func__));
    if (!w) return nullptr;
    // Must come before the magic control's init, whose values it would wipe. The zeros also give
    // the handshake its start: no flags, no scene, nothing started.
    std::memset(static_cast<void*>(w), 0, sizeof(*w));
    EfctMagicControlInit(&w->magicControl, desc->emcInitData.get());
    // The hook lookup takes the type from initData, so this has to be set before the first hook
    // call. The pointer is kept, so the description must outlive the work.
    w->initData = desc;
    // The family check reads the id: give it before any hook runs.
    w->magicControl.header.core.id = EFCT_TYPE_UNITE_ATTACK;
    if (EfctUniteCreateHook h = hook(createHook, w)) w->work = h(w, desc);
    return &w->magicControl.header;
}

int EfctUniteAttackUpdate(EfctHeader* header, float realTime) {
    EfctUniteAttackWork* w = unite_of(header);
    if (!w) return 0;
    EfctMagicControlUpdate(header, realTime);
    // The run and status-2 bits exclude each other. A status other than 0, 1 or 2 leaves both as
    // they were.
    switch (gEventGetEventStatus()) {
    case 0: w->unitAttackFlg &= ~(EFCT_UATTACK_FLG_EVENT_RUN | EFCT_UATTACK_FLG_EVENT_STATUS2); break;
    case 1:
        w->unitAttackFlg |= EFCT_UATTACK_FLG_EVENT_RUN;
        w->unitAttackFlg &= ~EFCT_UATTACK_FLG_EVENT_STATUS2;
        break;
    case 2:
        w->unitAttackFlg |= EFCT_UATTACK_FLG_EVENT_STATUS2;
        w->unitAttackFlg &= ~EFCT_UATTACK_FLG_EVENT_RUN;
        break;
    default: break;
    }
    // A type's own update hook replaces the handshake entirely; it must then answer the request
    // bit and set the end bit itself, or a waiting script stays held.
    if (EfctUniteUpdateHook h = hook(updateHook, w)) return h(w, realTime);
    default_event_handshake(w);
    return 0;
}

int EfctUniteAttackRender(EfctHeader* header) {
    EfctUniteAttackWork* w = unite_of(header);
    return w ? call_work_hook(renderHook, w, 0) : 0;
}

int EfctUniteAttackPreDestroy(EfctHeader* header, int atOnce) { return EfctMagicControlPreDestroy(header, atOnce); }

int EfctUniteAttackDestroy(EfctHeader* header) {
    EfctUniteAttackWork* w = unite_of(header);
    if (!w) return 0;
    // The hook runs while the work is still whole; the magic control is cleared after it and the
    // memory freed last.
    call_work_hook(destroyHook, w, 0);
    // A scene still running when the attack goes is handed back.
    if (w->eventStarted) EfctBasicEventEnd(w->eventDrive);
    EfctMagicControlClear(&w->magicControl);
    EfctControlWorkFree(w);
    return 1;
}

int EfctUniteAttackStart(EfctHeader* header) {
    if (EfctUniteAttackWork* w = unite_of(header)) call_work_hook(startHook, w, 0);
    return 1;
}

int EfctUniteAttackStop(EfctHeader* header) {
    if (EfctUniteAttackWork* w = unite_of(header)) call_work_hook(stopHook, w, 0);
    return 1;
}

int EfctUniteAttackRestart(EfctHeader* header) {
    EfctMagicControlStart(header);
    return 1;
}

void* EfctUniteAttackUnserialize(void* in, int allocFlg) {
    if (!in) return nullptr;
    auto* stored = static_cast<EfctUniteAttackInitData*>(in);
    // The record, then the magic control's description at its offset, both
    // inside the binary and aligned, before anything is rewritten.
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctUniteAttackInitData), "EfctUniteAttackInitData")) return nullptr;
    // Read only after the record has passed the check, and before the field is overwritten at the
    // end.
    const u32 offset = stored->emcInitData.addr;
    // Its offset is rewritten in place: the record is claimed whole, written.
    if (!EfctBasicUnserializeClaim(stored, sizeof(EfctUniteAttackInitData), 1, "EfctUniteAttackInitData")) return nullptr;
    EfctMagicControlInitData* emc = nullptr;
    // Offset 0 means there is no magic control description, and emc stays null.
    if (offset) {
        void* at = EfctBasicUnserializeRecordAt(stored, offset, sizeof(EfctMagicControlInitData), "EfctMagicControlInitData");
        if (!at) return nullptr;
        emc = static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(at, allocFlg));
        if (!emc) return nullptr;
    }
    auto* record = static_cast<EfctUniteAttackInitData*>(
        EfctBasicUnserializeBinaryFunc(stored, allocFlg, sizeof(EfctUniteAttackInitData), "EfctUniteAttackInitData"));
    if (!record) {
        // With allocFlg the description was made for this call and nobody else holds it yet, so it
        // is destroyed here. Without it nothing is given back.
        if (allocFlg) EfctMagicControlInitDataDestroy(emc);
        return nullptr;
    }
    // From here on the field refers to the description itself instead of holding its offset in the
    // binary.
    record->emcInitData.set(emc);
    return record;
}

void EfctUniteAttack2ndInit(EfctHeader* header) {
    EfctUniteAttackWork* w = unite_of(header);
    if (!w) return;
    EfctMagicControl* mc = &w->magicControl;
    auto save = [w](int slot, SubCharacter* sc) {
        // Slots beyond the 16 are dropped, and an absent character leaves its slot untouched.
        if (slot < EFCT_UNITE_CHARA_PARAM_NUMS && sc) w->charaParam[slot] = {sc->pos, sc->rot};
    };
    for (int i = 0; i < mc->sourceNums; i++) save(i, source_sc(mc, i));
    // Targets follow the sources actually present, unlike in charaControl: with 3 sources, target
    // 1 is saved in slot 4.
    for (int j = 0; j < mc->targetNums; j++) save(mc->sourceNums + j, target_sc(mc, j));
    call_work_hook(secondInitHook, w, 0);
}

void EfctUniteAttackAddBtlCharaIDToChildMC(EfctHeader* thisEfct, int startNo, int endNo) {
    EfctMagicControl* mc = EfctMagicControlOf(thisEfct);
    if (!mc || startNo < 0) return;
    for (int i = startNo; i <= endNo; i++) {
        EfctHeader* child = EfctBasicGetChildByNo(thisEfct, i);
        // The first number without a child ends the loop, while a child that is no magic control
        // is passed over and still uses up its number.
        if (!child) break;
        if (!EfctMagicControlOf(child)) continue;
        EMCAddSourceChara(child, source_sc(mc, 0));
        // For startNo 3, child 3 gets source 1 as its target and child 5 gets source 3. When there
        // is no such source, null is passed on.
        const int t = i - startNo + 1;
        EMCAddTargetChara(child, t < mc->sourceMaxNums ? source_sc(mc, t) : nullptr);
    }
}

void EfctUniteAttackTargetDamageCamera(EfctHeader* work, const int* sourceCharaNoTable, int sourceNums, float theata,
                                       float r, float height, const zuFVec* cam_offset, const zuFVec* at_offset) {
    EfctMagicControl* mc = EfctMagicControlOf(work);
    // Nothing to frame without sources, or without a table naming any.
    if (!mc || mc->sourceNums == 0 || !sourceCharaNoTable || sourceNums <= 0) return;
    zuFVec centre{}, look{};
    // These starting values also act as limits: low never ends above -60. Heights of -170 and -150
    // give -170 and -150, but a single height of -20 gives low -60 and high -20.
    float low = -60.0f, high = -10000.0f;
    Points pts;
    for (int i = 0; i < sourceNums; i++) {
        SubCharacter* sc = source_sc(mc, sourceCharaNoTable[i]);
        if (!sc) continue;
        zuFVec t{}, m{};
        SCGetTopSkeletonPos(sc, &t);
        EfctSCGetNullPos(&m, sc, 14);
        pts.add(t, m);
        centre.x += t.x + m.x, centre.y += t.y + m.y, centre.z += t.z + m.z;
        look.x += t.x, look.y += t.y, look.z += t.z;
        low = std::fmin(low, t.y), high = std::fmax(high, t.y);
    }
    // Two points go into the sum for a source, hence the factor 2: three sources give 1/6.
    const float half = 1.0f / (2.0f * static_cast<float>(sourceNums));
    centre.x *= half, centre.y *= half, centre.z *= half;
    for (int j = 0; j < mc->targetNums; j++) {
        SubCharacter* sc = target_sc(mc, j);
        if (!sc) continue;
        zuFVec t{}, m{};
        SCGetTopSkeletonPos(sc, &t);
        EfctSCGetNullPos(&m, sc, 14);
        pts.add(t, m);
        look.x += t.x, look.y += t.y, look.z += t.z;
        low = std::fmin(low, std::fmin(t.y, m.y)), high = std::fmax(high, std::fmax(t.y, m.y));
    }
    const float count = static_cast<float>(mc->targetNums + sourceNums);
    look.x /= count, look.y /= count, look.z /= count;
    // The midpoint of the extremes replaces the averaged height, so a crowd at one level does not
    // outweigh a single participant far above or below it.
    look.y = (low + high) * 0.5f;
    look.w = 1.0f;

    // The line from the participants' look point to the sources' centre,
    // flat; a centre on the look point keeps the last direction found.
    zuFVec v{centre.x - look.x, 0.0f, centre.z - look.z, 0.0f};
    const float len = std::sqrt(v.x * v.x + v.z * v.z);
    // Guards the division: with the centre practically on the look point there is no direction to
    // normalise.
    if (len > 1e-6f) {
        v.x /= len, v.z /= len;
        uniteWork.lastDir = v;
    } else {
        v = uniteWork.lastDir;
    }
    float rot[4][4];
    float ident[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    sceVu0RotMatrixY(rot, ident, theata);
    // Turns the flat direction about the vertical axis by theata; an angle of 0 leaves it
    // unchanged.
    const zuFVec d{v.x * rot[0][0] + v.z * rot[2][0], 0.0f, v.x * rot[0][2] + v.z * rot[2][2], 0.0f};
    const float s = centre.z < look.z ? r : -r;
    zuFVec camera{centre.x + d.x * s, height, centre.z + d.z * s, 1.0f};
    // Both offsets are optional and are added after placement, so cam_offset's y comes on top of
    // height.
    if (cam_offset) camera.x += cam_offset->x, camera.y += cam_offset->y, camera.z += cam_offset->z;
    if (at_offset) look.x += at_offset->x, look.y += at_offset->y, look.z += at_offset->z;
    EfctBasicCameraMoveCamera(&camera, 0.0f);
    EfctBasicCameraMoveLookAt(&look, 0.0f);
    // The fit works on a copy of the position already set, using the gathered points. Its result
    // then replaces the camera position, while the look point stays as set above.
    zuFVec fitted = camera;
    EfctBasicCameraViewInCulcCameraPos(&fitted, pts.p, pts.n);
    EfctBasicCameraMoveCamera(&fitted, 0.0f);
}

// Answers 0 for every side and unit, so adding it leaves a range as it is.
float EfctUniteGetAtariRadius(EfctHeader*, int, int) { return 0.0f; }
