/*
 * Builds, lists and runs the force fields and deflectors that act on particles. Each kind
 * registers its functions in a row of a table, and creating, running, drawing, checking and
 * destroying all look that row up by the kind number. EfctForceFieldAttachECW clears the table, so
 * kinds have to be attached after it and before their data is loaded. A force-field work owns a
 * linked list of instances, which the force pass walks after zeroing the particles' forces. The
 * remaining functions load stored parameter keys and interpolate them over time.
 */
#include "src/game/efct/efct_force.h"

#include <bit>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_f_turbulence.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_noise.h"
#include "src/game/efct/efct_particle.h"
#include "src/game/g_draw.h"
#include "src/map3d/m3_view.h"
#include "zu/sys/zu_memory.h"

namespace {

// The registry: one row per force kind (0 to 21) and per deflector kind
// (256 to 262).
struct KindFuncs {
    // Null makes EfctForceFieldCreate refuse the kind.
    ff_construct_func construct;
    // May be null: the force pass then skips the kind.
    ff_particle_func particle;
    // May be null: EfctForceFieldFree then does the work.
    ff_destroy_func destroy;
    ff_render_func render;
    ff_serialize_func serialize;
    // Null makes stored records of the kind refused at load.
    ff_unserialize_func unserialize;
    // Gets the key array only; the init data is freed by the caller.
    ff_init_data_destroy_func initDataDestroy;
    ff_init_data_valid_check_func check;
};

struct ForceRegistry {
    KindFuncs force[FF_FORCE_NUMS];
    KindFuncs deflector[FF_DEFLECTOR_NUMS];
};
ForceRegistry registry;

// Stored kinds come from data: anything outside the two ranges has no row.
KindFuncs* row(int kind) {
    // Deflector numbers are shifted to start at 0: kind 256 is deflector row 0 and 262 is row 6,
    // while 22 to 255 give null.
    if (kind >= 0 && kind < FF_FORCE_NUMS) return &registry.force[kind];
    if (kind >= FF_DEFLECTOR_START_ID && kind < FF_DEFLECTOR_END)
        return &registry.deflector[kind - FF_DEFLECTOR_START_ID];
    return nullptr;
}

const EfctBasicFunc forceFieldFuncTable = {
    EfctForceFieldCreate,
    nullptr,
    nullptr,
    nullptr,
    EfctForceFieldDestroy,
    nullptr,
    nullptr,
    nullptr,
    EfctForceFieldInitDataUnserialize,
    nullptr,
    nullptr,
    nullptr,
    EfctForceFieldInitDataValidCheck,
    0,
};

constexpr int WORLD_BATCH = 96;
constexpr float DEG_TO_RAD = std::bit_cast<float>(0x3C8EFA34u);
// One step below 0x40490FDB, the float nearest to pi, so TWO_PI is slightly small too.
constexpr float PI = std::bit_cast<float>(0x40490FDAu);
constexpr float TWO_PI = 2.0f * PI;
// Beyond this many turns the wrap loops take fmodf first.
constexpr float WRAP_LOOP_LIMIT = 64.0f * TWO_PI;

// Counts fields in 4-byte steps from the start of a record: field 1 is the key's time and the
// values begin at field 2. Copying the bytes avoids any demand on the alignment of the stored
// keys.
float key_float(const void* keys, int recordBytes, int k, int field) {
    float v;
    std::memcpy(&v, static_cast<const u8*>(keys) + k * recordBytes + 4 * field, sizeof v);
    return v;
}

// Into -pi .. pi, as the frame rotation of a force wants it.
float wrap_signed(float a) {
    // Infinity would never leave the loops below, since taking a turn off it changes nothing.
    if (!std::isfinite(a)) return 0.0f;
    // Far out, a float's steps are larger than a turn, so plain subtraction could stand still:
    // near 1e9 they are 64 apart. Ordinary angles skip this: 450 degrees is 7.854 and one pass of
    // the loop gives 1.571.
    if (std::fabs(a) > WRAP_LOOP_LIMIT) a = std::fmod(a, TWO_PI);
    while (a < -PI) a += TWO_PI;
    while (a > PI) a -= TWO_PI;
    return a;
}

// Starts each pass from nothing, so no force carries over from the frame before.
void zero_forces(EfctParticle* p, int n) {
    for (int i = 0; i < n; i++) p[i].force = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
}

// Runs in list order, which EfctFFAdd arranges so that forces come before deflectors. Kinds
// without a row or a particle function are passed over.
void run_list(EfctForceFieldWork* ffWork, ForceFieldInputParticle* in, float t, float dt) {
    for (EfctForceFieldList* n = ffWork->pFFList; n; n = n->pNextFFList) {
        EfctForceField* ff = n->pForceField;
        if (!ff) continue;
        const KindFuncs* k = row(ff->kind);
        if (k && k->particle) k->particle(in, ff, t, dt);
    }
}

// Through the type table as every instance goes; directly while no table is
// registered, so a work never leaks its forces.
void destroy_ff(EfctForceField* ff) {
    if (EfctControlWorkGetFuncTable(FORCE_FIELD_TYPE))
        EfctBasicDestroy(&ff->header, 0, 0);
    else
        EfctForceFieldDestroy(&ff->header);
}

// What a force costs a record a frame: a turbulence sums up to
// EFCT_TURBULENCE_OCTAVES_MAX octaves (its keys may reach past their own
// largest count before their first time), another force one term.
u64 ff_terms(const EfctForceField* ff) { return ff->kind == FF_TURBULENCE ? EFCT_TURBULENCE_OCTAVES_MAX : 1; }

u64 list_terms(const EfctForceFieldWork* work) {
    u64 terms = 0;
    for (const EfctForceFieldList* n = work->pFFList; n; n = n->pNextFFList)
        if (n->pForceField) terms += ff_terms(n->pForceField);
    return terms;
}

// Detached first, so that the frame is never a child of two parents.
void hang_under(EfctFrame* frame, EfctFrame* parent) {
    if (EfctFrameGetParent(frame)) EfctFrameRemoveChild(frame);
    EfctFrameAddChild(parent, frame);
}

}  // namespace

// ---- registration ----

int EfctForceFieldRegistry(int kind, ff_construct_func construct, ff_particle_func particleFunc,
                           ff_destroy_func destroy, ff_render_func render) {
    // An unknown kind is ignored and the result is still 1, so the return value does not tell
    // whether a row was set.
    if (KindFuncs* k = row(kind)) {
        k->construct = construct;
        k->particle = particleFunc;
        k->destroy = destroy;
        k->render = render;
    }
    return 1;
}

int EfctForceFieldRegisterSerialize(int kind, ff_serialize_func func) {
    if (KindFuncs* k = row(kind)) k->serialize = func;
    return 1;
}

int EfctForceFieldRegisterUnserialize(int kind, ff_unserialize_func func) {
    if (KindFuncs* k = row(kind)) k->unserialize = func;
    return 1;
}

int EfctForceFieldRegisterInitDataDestroy(int kind, ff_init_data_destroy_func func) {
    if (KindFuncs* k = row(kind)) k->initDataDestroy = func;
    return 1;
}

int EfctForceFieldRegisterInitDataCheckInvalid(int kind, ff_init_data_valid_check_func func) {
    if (KindFuncs* k = row(kind)) k->check = func;
    return 1;
}

// Leaves the serialize and init-data-destroy functions unset; kinds that need them register these
// separately.
int EfctForceFieldRegisterKind(int kind, ff_construct_func construct, ff_particle_func particleFunc,
                               ff_destroy_func destroy, ff_render_func render, ff_unserialize_func unserialize,
                               ff_init_data_valid_check_func check) {
    EfctForceFieldRegistry(kind, construct, particleFunc, destroy, render);
    EfctForceFieldRegisterUnserialize(kind, unserialize);
    return EfctForceFieldRegisterInitDataCheckInvalid(kind, check);
}

int EfctForceFieldAttachECW() {
    std::memset(&registry, 0, sizeof registry);
    const int ok = EfctControlWorkSetFuncTable(FORCE_FIELD_TYPE, &forceFieldFuncTable) != nullptr;
    EfctControlWorkSetFilePrefix(FORCE_FIELD_TYPE, "ff00");
    return ok;
}

int EfctForceFieldEEditParamAttachECW() { return 1; }

void EfctForceFieldAttachKinds() {
    EfctFNormalAttach();
    EfctFTurbulenceAttach();
    EfctFAirResistAttach();
    EfctFRotaterAttach();
    EfctFRotater2Attach();
    EfctFTwistAttach();
    EfctFViewClipAttach();
    EfctFCameraAttach();
    EfctFFogClipAttach();
    EfctFSpiralAttach();
    EfctDSphereAttach();
    EfctDGroundAttach();
    EfctDSeaHeightAttach();
    EfctDNullPosAttach();
}

// ---- the force-field work ----

EfctForceFieldWork* EfctFFWorkInit(EfctFrame* frame) {
    auto* work = static_cast<EfctForceFieldWork*>(EfctControlWorkCalloc(1, sizeof(EfctForceFieldWork), __func__));
    if (!work) return nullptr;
    // The frame is borrowed: EfctFFWorkDestroy does not destroy it.
    work->frame = frame;
    return work;
}

EfctForceFieldWork* EfctFFWorkCreateFromData(EfctInitData** table, EfctFrame* frame, int particleNums) {
    if (!table) return nullptr;
    EfctForceFieldWork* work = EfctFFWorkInit(frame);
    // Has to be set before the forces are added, as it is a factor in the term limit. A count of 0
    // makes each product 0, so nothing is refused.
    if (work) work->particleNums = particleNums > 0 ? particleNums : 0;
    EfctFFWorkAdd(work, table);
    return work;
}

// Creates an instance for each node of a null-terminated table and puts it in the list. A node
// that fails is skipped and the rest still go in.
void EfctFFWorkAdd(EfctForceFieldWork* work, EfctInitData** table) {
    if (!work || !table) return;
    // The table holds 32-bit node addresses, as the stored data does.
    const auto* words = reinterpret_cast<const EePtr32<EfctInitData>*>(table);
    int refused = 0;
    for (int i = 0; words[i]; i++) {
        EfctInitData* node = words[i].get();
        // The first node of another type ends the table, whatever follows it.
        if (EfctControlWorkMapID(node->id) != FORCE_FIELD_TYPE) break;
        auto* ff = reinterpret_cast<EfctForceField*>(EfctBasicCreateWithoutRegist(node));
        if (!ff) continue;
        // Counts the work of a frame as particles times terms, with the new force included. 1000
        // particles, three plain forces in the list and one more make 1000 * (3 + 1) = 4000. The
        // 64-bit product keeps large counts from wrapping past the limit.
        const u64 terms = static_cast<u64>(work->particleNums) * (list_terms(work) + ff_terms(ff));
        if (terms > EFCT_FORCE_TERM_MAX) {
            refused++;
            destroy_ff(ff);
            continue;
        }
        if (!EfctFFAdd(work, ff)) {
            // No node holds the force yet, so it has to be destroyed here.
            destroy_ff(ff);
            continue;
        }
        // Only flagged forces hang under the work's frame and follow it; the others keep their own
        // placement.
        if (ff->initData && (ff->initData->flg & FF_FLG_EMITTER_CHILD) && work->frame)
            EfctFrameAddChild(work->frame, ff->header.frame);
    }
    if (refused)
        scePrintf("EfctFFWorkAdd: %d forces over %d particles pass the work's %llu terms, not added\n", refused,
                  work->particleNums, static_cast<unsigned long long>(EFCT_FORCE_TERM_MAX));
}

// On success the work owns ff; on null the caller still does.
EfctForceFieldList* EfctFFAdd(EfctForceFieldWork* work, EfctForceField* ff) {
    if (!work || !ff) return nullptr;
    auto* node = static_cast<EfctForceFieldList*>(EfctControlWorkCalloc(1, sizeof(EfctForceFieldList), __func__));
    if (!node) return nullptr;
    node->pForceField = ff;
    if (!work->pFFList) {
        work->pFFList = work->pFFLast = node;
    } else if (ff->kind < FF_DEFLECTOR_START_ID) {
        node->pNextFFList = work->pFFList;
        work->pFFList = node;
    } else {
        work->pFFLast->pNextFFList = node;
        work->pFFLast = node;
    }
    work->FFNums++;
    return node;
}

void EfctFFWorkDestroy(EfctForceFieldWork* work) {
    if (!work) return;
    EfctForceFieldList* n = work->pFFList;
    while (n) {
        // Read before the node is freed.
        EfctForceFieldList* next = n->pNextFFList;
        if (n->pForceField) destroy_ff(n->pForceField);
        EfctControlWorkFree(n);
        n = next;
    }
    EfctControlWorkFree(work);
}

void EfctFFWorkUpdate() {}

// ---- lookups and edits ----

int EfctFFWorkGetFFNoByName(EfctForceFieldWork* work, const char* name) {
    // Gives the number of the first match, or -1. Nodes without a force still count, which keeps
    // the number in step with the list walk of the other lookups.
    if (!work || !name || !work->pFFList || work->FFNums < 1) return -1;
    int no = 0;
    for (EfctForceFieldList* n = work->pFFList; n && no < work->FFNums; n = n->pNextFFList, no++)
        if (n->pForceField && std::strncmp(n->pForceField->dataName, name, sizeof n->pForceField->dataName) == 0)
            return no;
    return -1;
}

EfctForceField* EfctFFWorkGetFFByName(EfctForceFieldWork* work, const char* name) {
    const int no = EfctFFWorkGetFFNoByName(work, name);
    return no < 0 ? nullptr : EfctFFWorkGetFFFromWork(work, no);
}

EfctForceFieldList* EfctFFWorkGetFFListFromWorkNo(EfctForceFieldWork* work, int no) {
    if (!work || no < 0 || no > work->FFNums) return nullptr;
    EfctForceFieldList* n = work->pFFList;
    for (int i = 0; i < no && n && n->pNextFFList; i++) n = n->pNextFFList;
    return n;
}

EfctForceField* EfctFFWorkGetFFFromWork(EfctForceFieldWork* work, int no) {
    EfctForceFieldList* n = EfctFFWorkGetFFListFromWorkNo(work, no);
    return n ? n->pForceField : nullptr;
}

// Null when ff is not in this work, so EfctFFDelete cannot destroy an instance that belongs
// elsewhere.
EfctForceFieldList* EfctFFWorkGetFFListFromWorkPointer(EfctForceFieldWork* work, EfctForceField* ff) {
    if (!work) return nullptr;
    int i = 0;
    for (EfctForceFieldList* n = work->pFFList; n && i < work->FFNums; n = n->pNextFFList, i++)
        if (n->pForceField == ff) return n;
    return nullptr;
}

int EfctForceFieldWorkGetFFNums(EfctForceFieldWork* work, int* out) {
    if (!work) return 0;
    if (out) *out = work->FFNums;
    return work->FFNums;
}

void EfctFFWorkSetForceMatrix(EfctForceFieldWork* work, int no, zuMat* m) {
    EfctForceField* ff = EfctFFWorkGetFFFromWork(work, no);
    // Replaces the whole local matrix, including the rotation and position set at creation.
    if (!ff || !m) return;
    *EfctFrameGetMatrix(ff->header.frame) = *m;
    EfctFrameUpdateObjects(ff->header.frame);
}

EfctFrame* EfctFFWorkSetForceParentFrame(EfctForceFieldWork* work, int no, EfctFrame* parent) {
    EfctForceField* ff = EfctFFWorkGetFFFromWork(work, no);
    if (!ff) return nullptr;
    // A null parent changes nothing and just fetches the force's frame.
    if (parent) {
        hang_under(ff->header.frame, parent);
        EfctFrameUpdateObjects(parent);
    }
    return ff->header.frame;
}

void EfctFFWorkSetForcePos(EfctForceFieldWork* work, int no, zuFVec* pos) {
    EfctForceField* ff = EfctFFWorkGetFFFromWork(work, no);
    if (ff && pos) EfctFrameTranslate(ff->header.frame, pos);
}

// Moves each force under the parent, whether or not it carries the emitter-child flag.
EfctFrame* EfctForceFieldWorkSetAllFFParent(EfctForceFieldWork* work, EfctFrame* parent) {
    if (!work || !parent) return nullptr;
    for (EfctForceFieldList* n = work->pFFList; n; n = n->pNextFFList)
        if (n->pForceField) hang_under(n->pForceField->header.frame, parent);
    return parent;
}

// Unlinks the node, then destroys its force and frees the node, so pointers to either are invalid
// afterwards.
int EfctFFListDelete(EfctForceFieldWork* work, EfctForceFieldList* node) {
    if (!work || !node || !work->pFFList) return 0;
    if (work->pFFList == node) {
        work->pFFList = node->pNextFFList;
        // pFFLast has to follow the real end, because EfctFFAdd appends deflectors through it.
        if (!work->pFFList) work->pFFLast = nullptr;
    } else {
        EfctForceFieldList* prev = work->pFFList;
        while (prev->pNextFFList && prev->pNextFFList != node) prev = prev->pNextFFList;
        // The walk ended without finding the node: it is not in this list, so nothing is freed.
        if (prev->pNextFFList != node) return 0;
        prev->pNextFFList = node->pNextFFList;
        if (work->pFFLast == node) work->pFFLast = prev;
    }
    if (node->pForceField) destroy_ff(node->pForceField);
    EfctControlWorkFree(node);
    work->FFNums--;
    return 1;
}

int EfctFFDelete(EfctForceFieldWork* work, EfctForceField* ff) {
    return EfctFFListDelete(work, EfctFFWorkGetFFListFromWorkPointer(work, ff));
}

int EfctFFDeleteByNo(EfctForceFieldWork* work, int no) {
    if (!work) return 0;
    return EfctFFListDelete(work, EfctFFWorkGetFFListFromWorkNo(work, no));
}

void ForceFieldRender() {}

// A negative index draws each force in the list; otherwise just the one at that position.
void ForceFieldRenderByIndex(EfctForceFieldWork* work, int index) {
    if (!work) return;
    int i = 0;
    for (EfctForceFieldList* n = work->pFFList; n; n = n->pNextFFList, i++) {
        if (index >= 0 && i != index) continue;
        EfctForceField* ff = n->pForceField;
        const KindFuncs* k = ff ? row(ff->kind) : nullptr;
        if (k && k->render) k->render(ff);
    }
}

// ---- the force pass ----

void EfctForceGetParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt) {
    if (!ffWork || !work || !work->particleTable || !work->particleData) return;
    const int total = work->particleData->pNumMax;
    // Works through the table in pieces of 96: 200 particles run as 96, 96 and 8.
    for (int first = 0; first < total; first += WORLD_BATCH) {
        // Zero-filled, so invEmitterLTM stays null and EfctForceFrameTransform gives plain world
        // matrices.
        ForceFieldInputParticle in{};
        in.particle = work->particleTable + first;
        in.particleNum = total - first < WORLD_BATCH ? total - first : WORLD_BATCH;
        in.particleWork = work;
        zero_forces(in.particle, in.particleNum);
        run_list(ffWork, &in, work->totalTime, dt);
        // Both distances have to be above zero, or fadeAlpha is not written here.
        if (work->transparency_start > 0.0f && work->transparency_end > 0.0f)
            EfctForceTransparencyParticle(&in, nullptr, work->transparency_start, work->transparency_end);
    }
}

// The pass for particles held in the emitter's space, run as one batch. The inverse of the
// emitter's matrix goes along so that each force's frame can be brought into that space.
void EfctForceGetLocalParticles(EfctForceFieldWork* ffWork, EfctParticleWork* work, float dt) {
    if (!ffWork || !work || !work->particleTable || !work->particleData) return;
    ForceFieldInputParticle in{};
    in.particle = work->particleTable;
    in.particleNum = work->particleData->pNumMax;
    in.particleWork = work;
    zero_forces(in.particle, in.particleNum);
    zuMat emitterMat, inv;
    sceVu0UnitMatrix(emitterMat.m);
    EfctFrame* frame = work->emitterWork ? work->emitterWork->emitterFrame : nullptr;
    // A frame without a parent is read from its own matrix; without any frame the matrix stays the
    // identity.
    if (frame) emitterMat = EfctFrameGetParent(frame) ? *EfctFrameGetLTM(frame) : *EfctFrameGetMatrix(frame);
    sceVu0InversMatrix(inv.m, emitterMat.m);
    in.invEmitterLTM = &inv;
    run_list(ffWork, &in, work->totalTime, dt);
    if (work->transparency_start > 0.0f && work->transparency_end > 0.0f)
        EfctForceTransparencyParticle(&in, work->emitterWork ? &emitterMat : nullptr, work->transparency_start,
                                      work->transparency_end);
}

// Fades particles out as they come closer to the camera. With start 200 and end 100, depth 120
// gives (120 - 100) * 255 / 100 = 51, depth 99 gives 0 and depth 200 or more gives 255. The
// division runs only for end <= d < start, so its divisor is above zero. ltm carries local
// positions to world space and is null for world ones.
void EfctForceTransparencyParticle(ForceFieldInputParticle* input, zuMat* ltm, float start, float end) {
    if (!input || !input->particle) return;
    const zuMat cam = *CameraNowMatrix();
    EfctParticle* p = input->particle;
    const bool byDepth = gGetAutoAlphaBlendingMode() != 0 ||
                         (input->particleWork && (input->particleWork->flag & PARTICLE_WORK_TRANSPARENCY));
    for (int i = 0; i < input->particleNum; i++) {
        if (!byDepth) {
            // Written even without depth fading, so that no older fade value remains.
            p[i].fadeAlpha = 255;
            continue;
        }
        zuFVec pos = p[i].pos;
        pos.w = 1.0f;
        if (ltm) pos = EfctForceApplyPoint(*ltm, pos);
        const float d = EfctForceApplyPoint(cam, pos).z;
        if (d < end)
            p[i].fadeAlpha = 0;
        else if (d < start)
            p[i].fadeAlpha = static_cast<u8>(EfctFloatToInt((d - end) * 255.0f / (start - end)));
        else
            p[i].fadeAlpha = 255;
    }
}

// ---- the type-3 operations ----

EfctHeader* EfctForceFieldCreate(void* initData) {
    auto* d = static_cast<EfctForceFieldInitData*>(initData);
    if (!d) return nullptr;
    const KindFuncs* k = row(d->kind);
    if (!k || !k->construct) return nullptr;
    EfctForceField* ff = k->construct(d);
    if (!ff) return nullptr;
    EfctFrame* frame = EfctFrameCreate();
    if (!frame) {
        // Released by hand, because the kind that the destroy path looks up is only set further
        // down.
        EfctControlWorkFree(ff->work);
        EfctControlWorkFree(ff);
        return nullptr;
    }
    EfctHeaderInit(&ff->header, frame, 0, 0, 0);
    ff->header.core.id = FORCE_FIELD_TYPE;
    ff->kind = d->kind;
    ff->type = d->type;
    const zuFVec rot{wrap_signed(d->rot[0] * DEG_TO_RAD), wrap_signed(d->rot[1] * DEG_TO_RAD),
                     wrap_signed(d->rot[2] * DEG_TO_RAD), 0.0f};
    const zuFVec pos{d->pos[0], d->pos[1], d->pos[2], 1.0f};
    EfctFrameRotateXYZ(frame, &rot);
    EfctFrameTranslate(frame, &pos);
    EfctFrameUpdateObjects(frame);
    // Borrowed, not copied: sampling reads the keys through it, so the init data has to outlive
    // the instance.
    ff->initData = d;
    return &ff->header;
}

int EfctForceFieldDestroy(EfctHeader* header) {
    auto* ff = reinterpret_cast<EfctForceField*>(header);
    if (!ff) return 0;
    const KindFuncs* k = row(ff->kind);
    // A kind's own destroy replaces the common one entirely, so it has to release the frame, the
    // work and the instance as well.
    if (k && k->destroy)
        k->destroy(ff);
    else
        EfctForceFieldFree(ff);
    return 1;
}

// Makes a stored record usable, either as a new heap copy (allocFlg set) or in place. Null means
// the record was refused, and keys already copied are released.
void* EfctForceFieldInitDataUnserialize(void* initData, int allocFlg) {
    auto* stored = static_cast<EfctForceFieldInitData*>(initData);
    if (!stored) return nullptr;
    if (EeAddr(stored) % 4 || !EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctForceFieldInitData), "EfctForceFieldInitData"))
        return nullptr;
    const KindFuncs* k = row(stored->kind);
    if (!k || !k->unserialize) {
        scePrintf("EfctForceFieldInitDataUnserialize: force kind %d has no functions, record refused\n",
                  static_cast<int>(stored->kind));
        return nullptr;
    }
    // Compared again after the keys are read: a higher count means something inside was refused,
    // even if a pointer came back.
    const u32 refusals = EfctBasicUnserializeRefusals();
    // Offset 0 names no key array, whatever the count says.
    const u32 keyOffset = stored->paramKey.addr;
    const int keyNums = keyOffset ? stored->paramKeyNums : 0;
    // A record without keys is valid, so null counts as a failure only when keyNums is not 0.
    void* keys = keyNums ? k->unserialize(stored, keyOffset, keyNums, allocFlg) : nullptr;
    if (EfctBasicUnserializeRefusals() != refusals || (keyNums && !keys)) {
        // Not charged: the loader's copy of stored data, no instance's.
        if (allocFlg) zuFree(keys);
        return nullptr;
    }
    EfctForceFieldInitData* u = stored;
    if (allocFlg) {
        // Not charged: the loader's copy of stored data, no instance's.
        u = static_cast<EfctForceFieldInitData*>(zuCalloc(1, sizeof(EfctForceFieldInitData)));
        if (!u) {
            // Not charged: the loader's copy of stored data, no instance's.
            zuFree(keys);
            return nullptr;
        }
        u->kind = stored->kind;
        u->type = stored->type;
        u->flg = stored->flg;
        u->paramKeyNums = stored->paramKeyNums;
        std::memcpy(u->pos, stored->pos, sizeof u->pos);
        std::memcpy(u->rot, stored->rot, sizeof u->rot);
        u->pos[3] = 0.0f;
        u->rot[3] = 0.0f;
    } else {
        u->ipad = 0;
    }
    // The stored offset becomes an address. In place this overwrites the stored record, so it must
    // not go through here a second time.
    u->paramKey.addr = keys ? EeAddr(keys) : 0;
    // Becomes 0 when the offset was 0, so that sampling does not trust a count without an array.
    u->paramKeyNums = static_cast<u8>(keyNums);
    return u;
}

int EfctForceFieldInitDataValidCheck(void* initData) {
    auto* d = static_cast<EfctForceFieldInitData*>(initData);
    if (!d) return 0;
    const KindFuncs* k = row(d->kind);
    // A kind without a row or a check function gives the same 0 as a null record.
    if (!k || !k->check) return 0;
    return k->check(d->paramKey.get(), d->paramKeyNums);
}

EfctForceFieldInitData* EfctForceFieldInitDataSerialize(EfctForceFieldInitData* initData) {
    if (!initData) return nullptr;
    const KindFuncs* k = row(initData->kind);
    // Kinds registered through EfctForceFieldRegisterKind alone have no serialize function and
    // give null here.
    if (!k || !k->serialize) return nullptr;
    auto* b = static_cast<EfctForceFieldInitData*>(EfctControlWorkGetBuffer(sizeof(EfctForceFieldInitData)));
    if (!b) return nullptr;
    std::memset(b, 0, sizeof *b);
    b->kind = initData->kind;
    b->type = initData->type;
    b->flg = initData->flg;
    b->paramKeyNums = initData->paramKeyNums;
    std::memcpy(b->pos, initData->pos, sizeof b->pos);
    std::memcpy(b->rot, initData->rot, sizeof b->rot);
    void* keys = k->serialize(b, initData->paramKey.get(), initData->paramKeyNums);
    b->paramKey.addr = keys ? EeAddr(keys) : 0;
    return b;
}

// Meant for records loaded with allocFlg set; one converted in place lies inside the loaded data
// and is no heap block. The keys go first, as their address is read from the record.
void EfctForceFieldInitDataDestroy(EfctForceFieldInitData* initData) {
    if (!initData) return;
    const KindFuncs* k = row(initData->kind);
    if (!k || !k->initDataDestroy) return;
    k->initDataDestroy(initData->paramKey.get());
    // Not charged: the loader's copy of stored data, no instance's.
    zuFree(initData);
}

// ---- shared by the kinds ----

namespace {

// Each record read through the view of `values` floats, records stepped by
// the kind's own record size.
template <class View>
View key_view(const void* keys, int recordBytes, int k) {
    // recordBytes has to be at least the size of View, or the last record would be read past its
    // end.
    View v;
    std::memcpy(&v, static_cast<const u8*>(keys) + k * recordBytes, sizeof v);
    return v;
}

// Finds the segment that holds t and blends its two keys. With 10 at time 1 and 20 at time 3, t =
// 2 gives f = 0.5 and 15. Times past the last key hold its values, but times before the first are
// extended along the first segment: t = 0 gives f = -0.5 and 5.
template <class View>
int sample_keys(const void* keys, int keyNums, int recordBytes, float t, float* out) {
    constexpr int values = static_cast<int>(sizeof(View::f) / sizeof(float));
    auto time = [&](int k) { return key_view<View>(keys, recordBytes, k).time; };
    auto copy = [&](int k) {
        const View key = key_view<View>(keys, recordBytes, k);
        for (int v = 0; v < values; v++) out[v] = key.f[v];
    };
    const int n = keyNums;
    // Taken first because the segment search reads key 1, which a single-key array does not have.
    if (n == 1) {
        copy(0);
        return 1;
    }
    if (time(n - 1) <= t) {
        copy(n - 1);
        return 1;
    }
    // Without a matching segment (a time that is not a number) the last key
    // holds: there is no key after it to move toward.
    int i = n - 1;
    // A time exactly on a key belongs to the segment before it. With keys at 0, 1 and 2, t = 1
    // uses segment 0, so a holding key 0 still applies there.
    if (t <= time(1)) {
        i = 0;
    } else {
        for (int j = 1; j <= n - 2; j++)
            if (t <= time(j + 1)) {
                i = j;
                break;
            }
    }
    if (i == n - 1) {
        copy(n - 1);
        return 1;
    }
    // Keys other than "interpolate", and equal key times, hold.
    const float span = time(i + 1) - time(i);
    const View from = key_view<View>(keys, recordBytes, i);
    if (from.interType != 1 || !(span != 0.0f)) {
        copy(i);
        return 1;
    }
    const View to = key_view<View>(keys, recordBytes, i + 1);
    const float f = (t - time(i)) / span;
    for (int v = 0; v < values; v++) {
        const float a = from.f[v];
        const float b = to.f[v];
        out[v] = a + (b - a) * f;
    }
    return 1;
}

}  // namespace

// Picks the reader by the number of values per key. Gives 0 and leaves out untouched when there
// are no keys or values is not 1 to 4.
int EfctForceSampleKeys(const void* keys, int keyNums, int recordBytes, float t, int values, float* out) {
    if (!keys || keyNums < 1 || !out) return 0;
    switch (values) {
    case 1: return sample_keys<EfctInter1Float>(keys, keyNums, recordBytes, t, out);
    case 2: return sample_keys<EfctInter2Float>(keys, keyNums, recordBytes, t, out);
    case 3: return sample_keys<EfctInter3Float>(keys, keyNums, recordBytes, t, out);
    case 4: return sample_keys<EfctInter4Float>(keys, keyNums, recordBytes, t, out);
    default: return 0;
    }
}

int EfctForceFieldSample(const EfctForceField* ff, int recordBytes, float t, int values, float* out) {
    if (!ff || !ff->initData) return 0;
    return EfctForceSampleKeys(ff->initData->paramKey.get(), ff->initData->paramKeyNums, recordBytes, t, values, out);
}

void EfctForceFrameTransform(EfctForceField* ff, const ForceFieldInputParticle* input, zuMat* out) {
    const zuMat ltm = *EfctFrameGetLTM(ff->header.frame);
    // For local particles the result takes a point from the force's space through the world into
    // the emitter's space; otherwise it stops at the world.
    if (input && input->invEmitterLTM)
        sceVu0MulMatrix(out->m, input->invEmitterLTM->m, ltm.m);
    else
        *out = ltm;
}

void EfctForceFieldFree(EfctForceField* ff) {
    if (!ff) return;
    if (EfctFrame* frame = ff->header.frame) {
        // Unhooked before it is destroyed, so the parent keeps no link to a frame that is gone.
        if (EfctFrameGetParent(frame)) EfctFrameRemoveChild(frame);
        EfctFrameDestroy(frame);
    }
    // The init data is not released here, as the instance only borrows it.
    EfctControlWorkFree(ff->work);
    EfctControlWorkFree(ff);
}

// Zero-filled; EfctForceFieldCreate sets the header, frame, kind and init data afterwards.
EfctForceField* EfctForceFieldAlloc() {
    return static_cast<EfctForceField*>(EfctControlWorkCalloc(1, sizeof(EfctForceField), __func__));
}

// Sets up the noise again for each instance made this way.
EfctForceField* EfctForceFieldAllocRefillNoise() {
    EfctForceField* ff = EfctForceFieldAlloc();
    EfctNoiseInit(1000);
    return ff;
}

void* EfctForceKeysUnserialize(EfctForceFieldInitData* base, u32 offset, int keyNums, int allocFlg, int recordBytes) {
    void* keys = EfctBasicUnserializeKeyFunc(base, allocFlg, keyNums, static_cast<int>(offset), recordBytes);
    // A key time that is not a number matches no segment of the sampling.
    for (int k = 0; keys && k < keyNums; k++) {
        if (std::isfinite(key_float(keys, recordBytes, k, 1))) continue;
        scePrintf("EfctForceKeysUnserialize: key %d of force kind %d has no finite time, record refused\n", k,
                  static_cast<int>(base->kind));
        // Not charged: the loader's copy of stored data, no instance's.
        if (allocFlg) zuFree(keys);
        return nullptr;
    }
    return keys;
}

// Tells whether one value, counted from 0, stays within 0.001 of zero in all keys: 0.0005 passes,
// -0.002 does not. No keys count as small, and the negated test makes NaN count as not small.
int EfctForceKeysAllSmall(const void* keys, int keyNums, int recordBytes, int value) {
    if (!keys || keyNums < 1) return 1;
    for (int k = 0; k < keyNums; k++)
        if (!(std::fabs(key_float(keys, recordBytes, k, 2 + value)) < 0.001f)) return 0;
    return 1;
}


float EfctForceWrapAngle(float a) {
    // Brings an angle into 0 up to but not including TWO_PI: -1 becomes about 5.283. The order of
    // the loops matters: a tiny negative angle can round up to exactly TWO_PI in the first, and
    // the second then brings it to 0.
    if (!std::isfinite(a)) return 0.0f;
    if (std::fabs(a) > WRAP_LOOP_LIMIT) a = std::fmod(a, TWO_PI);
    while (a < 0.0f) a += TWO_PI;
    while (a >= TWO_PI) a -= TWO_PI;
    return a;
}
