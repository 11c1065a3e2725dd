/*
 * Registers two effect types and supplies the handlers of the first. The sail type allocates a
 * work record with up to two 2D texture controls; start and restart work out its offset angle and
 * mark whether an initial line is wanted, while update has nothing to do. The sail control borrows
 * the magic control's function table and replaces the create function, the inner table and its
 * count. Both attach functions register the address of a static table with the control work.
 */
#include "src/game/efct/efct_sail.h"

#include <cmath>

#include "src/game/efct/efct_2d_anim.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_sail_epu.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr float SAIL_PI = 3.14159265f;

const EfctBasicFunc sailFuncTable = {
    EfctSailCreate,  EfctSailUpdate, nullptr, nullptr, EfctSailDestroy, EfctSailStart, EfctSailStop,
    EfctSailRestart, EfctSailUnserialize, nullptr, nullptr, nullptr, nullptr, 0,
};

// Filled at attach time and registered by address, so it has to outlive the call.
EfctBasicFunc sailControlFunc;

// Valid because the header is the first member of EfctSailWork.
EfctSailWork* sail(EfctHeader* header) { return reinterpret_cast<EfctSailWork*>(header); }

// Brings an angle into -pi..pi. 270 degrees (4.712) becomes -1.571; fmod keeps the sign, so -270
// degrees becomes 1.571.
float wrap_pi(float a) {
    a = std::fmod(a, 2.0f * SAIL_PI);
    if (a > SAIL_PI) a -= 2.0f * SAIL_PI;
    if (a < -SAIL_PI) a += 2.0f * SAIL_PI;
    return a;
}

// The line set-up: what the first line would be made from; the line itself
// stays unmade.
void _efctSailLineCreate(EfctSailWork* w) {
    // The work comes zeroed from calloc, so the mark stays 0 if the work flag is set before the
    // first start.
    if (w->initData && (w->initData->flg & EFCT_SAIL_INITIAL_LINE) && !(w->flag & EFCT_SAIL_WORK_NO_INITIAL_LINE))
        w->makeInitialLine = 1;
    // A missing or non-finite angle counts as 0; a NaN would otherwise pass through wrap_pi into
    // every later heading.
    const float deg = w->initData && std::isfinite(w->initData->initAngle) ? w->initData->initAngle : 0.0f;
    w->offset_angle = wrap_pi(deg * SAIL_PI / 180.0f);
    w->lineID = -1;
}

}  // namespace

int EfctSailAttachECW() {
    EfctControlWorkSetFuncTable(EFCT_TYPE_SAIL, &sailFuncTable);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SAIL, "sa00");
    return 1;
}

EfctHeader* EfctSailCreate(void* initData) {
    if (!initData) return nullptr;
    auto* w = static_cast<EfctSailWork*>(EfctControlWorkCalloc(1, sizeof(EfctSailWork), __func__));
    if (!w) return nullptr;
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    w->initData = static_cast<EfctSailInitData*>(initData);
    // Both names are optional. A missing one leaves its control null, which destroy checks for.
    if (const char* name = w->initData->lineTexName.get()) w->lineTexCtrl2D = EfctCtrl2DObjCreate(name);
    if (const char* name = w->initData->splashTexName.get()) w->splashTexCtrl2D = EfctCtrl2DObjCreate(name);
    w->lineID = -1;
    return &w->header;
}

// No line is ever made (lineID stays -1): there is nothing to advance.
int EfctSailUpdate(EfctHeader*, float) { return 0; }

// Releases the texture controls before the work that holds their pointers; the init data is not
// freed here.
int EfctSailDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctSailWork* w = sail(header);
    w->lineID = -1;
    if (w->lineTexCtrl2D) EfctCtrl2DObjDestroy(w->lineTexCtrl2D);
    if (w->splashTexCtrl2D) EfctCtrl2DObjDestroy(w->splashTexCtrl2D);
    EfctControlWorkFree(w);
    return 1;
}

int EfctSailStart(EfctHeader* header) {
    if (!header) return 0;
    _efctSailLineCreate(sail(header));
    return 1;
}

int EfctSailRestart(EfctHeader* header) {
    if (header) _efctSailLineCreate(sail(header));
    return 0;
}

int EfctSailStop(EfctHeader* header) {
    if (header) sail(header)->lineID = -1;
    return 1;
}

void* EfctSailUnserialize(void* initData, int allocFlg) {
    return initData ? EfctSailInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

void EfctSailSetWorkFlag(EfctSailWork* work, int bits, int on) {
    if (!work) return;
    if (on)
        work->flag |= bits;
    else
        work->flag &= ~bits;
}

// Heading is measured from +z toward +x, so x 1 and z 0 give pi/2. The sum is wrapped again: 170
// degrees plus an offset of 30 gives -160.
float _efctSailGetAngle(EfctSailWork* work) {
    const zuMat* m = EfctFrameGetLTM(work->header.frame);
    return wrap_pi(std::atan2(m->v[1].x, m->v[1].z) + work->offset_angle);
}

int EfctSailControlAttachECW() {
    // Copied by value, so the changes below do not alter the magic control's own table.
    sailControlFunc = *EfctMagicControlGetBasicFunc();
    sailControlFunc.createFunc = EfctSailControlCreate;
    sailControlFunc.funcTable = EfctMagicControlGetEMCFuncTable();
    sailControlFunc.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS;
    EfctControlWorkSetFuncTable(EFCT_TYPE_SAIL_CONTROL, &sailControlFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SAIL_CONTROL, "saefct");
    return 1;
}

int EfctSailControlEEditParamAttachECW() { return 1; }

EfctHeader* EfctSailControlCreate(void* initData) {
    EfctHeader* h = EfctMagicControlCreate(initData);
    // The shared create function knows nothing of this type, so the id is set afterwards; a failed
    // create passes through as null.
    if (h) h->core.id = EFCT_TYPE_SAIL_CONTROL;
    return h;
}
