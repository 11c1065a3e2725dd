/*
 * Keeps a packed list of short hit effects, each built from one of eight attached descriptions and
 * turned to the direction of the blow. EfctBashiMarkAttachECW registers the function table;
 * creating the work then attaches the descriptions and asks for the non-magic effect data, which
 * the update takes once ready. EfctBashiMarkWorkStartBashiMark adds a mark, and the update drops
 * it when its effect is no longer flagged as an instance. Destroying the work returns whatever it
 * still holds.
 */
#include "src/game/efct/efct_bashi_mark.h"

#include <cmath>

#include "src/game/efct/efct_bashi_mark_epu.h"
#include "src/game/efct/efct_basic_control_no_magic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_global.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_script.h"
#include "zu/sys/zu_memory.h"

// The order matters: entry i fills description i of the work, with the four normal kinds first and
// their critical forms four places later. Attaching and detaching both go through this table.
const int efctBashimarkDarIDTable[EFCT_BASHI_MARK_DATA_NUMS] = {32647, 32649, 32640, 32644,
                                                                41496, 41499, 41502, 41505};

namespace {

constexpr int BASHI_MARK_TYPE = 10;
// Effect data id of the marks' non-magic effect data.
constexpr int NORMAL_BASHI_EFCT_DATA_ID = 0;

// Entries are matched by position, so they must follow the member order of EfctBasicFunc.
const EfctBasicFunc bashiMarkFuncTable = {
    EfctBashiMarkWorkCreate,  EfctBashiMarkWorkUpdate,  EfctBashiMarkWorkRender,          nullptr,
    EfctBashiMarkWorkDestroy, EfctBashiMarkWorkStart,   EfctBashiMarkWorkStop,            EfctBashiMarkWorkRestart,
    EfctBashiMarkInitDataUnserialize, nullptr,          nullptr,                          nullptr,
    nullptr,                  0,
};

// Valid because header is the first member of the work, so both share one address.
EfctBashiMarkWork* bashi(EfctHeader* header) { return reinterpret_cast<EfctBashiMarkWork*>(header); }

zuFVec cross(const zuFVec& a, const zuFVec& b) {
    return zuFVec{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0.0f};
}

// A zero vector has no direction: it is left as it is rather than divided
// by zero, so the mark keeps an axis of length 0 instead of NaNs.
zuFVec normalised(const zuFVec& v) {
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    if (!(len > 0.0f)) return zuFVec{v.x, v.y, v.z, 0.0f};
    return zuFVec{v.x / len, v.y / len, v.z / len, 0.0f};
}

bool is_zero(const zuFVec& v) { return v.x == 0.0f && v.y == 0.0f && v.z == 0.0f; }

// Turns the mark's frame so the blow runs along x (kinds 0 and 1) or y
// (kinds 2 and 3) and places it at the hit point.
void orient(EfctFrame* frame, int index, const zuFVec& pos, const zuFVec& at, const zuFVec& damageVec) {
    // This is the axis square to both blow and facing. For a facing of (0, 0, 1) and a blow of
    // (-1, 0, 0) it is (0, 1, 0), and third becomes (0, 0, -1).
    zuFVec side = cross(damageVec, at);
    // Blow and facing are parallel, so their cross product gives no axis. Any vector square to the
    // blow will do: a blow of (0, 0, 2) gets (0, 2, 0).
    if (is_zero(side)) {
        const float dx = damageVec.x, dy = damageVec.y, dz = damageVec.z;
        if (dz != 0.0f) side = zuFVec{0.0f, dz, -dy, 0.0f};
        else if (dx != 0.0f) side = zuFVec{-dy, dx, 0.0f, 0.0f};
        else side = zuFVec{dy, 0.0f, 0.0f, 0.0f};
    }
    zuFVec third = cross(damageVec, side);
    side = normalised(side);
    third = normalised(third);
    const zuFVec dv = normalised(damageVec);
    // Critical forms share the layout of their normal kind: index 6 is treated as kind 2.
    const int kind = index % EFCT_BASHI_MARK_CRITICAL;
    if (kind >= 2) {
        frame->matrix.v[0] = third;
        frame->matrix.v[1] = dv;
    } else {
        frame->matrix.v[0] = dv;
        frame->matrix.v[1] = third;
    }
    frame->matrix.v[2] = side;
    EfctFrameTranslate(frame, &pos);
}

}  // namespace

void EfctBashiMarkAttachECW() {
    EfctControlWorkSetFuncTable(BASHI_MARK_TYPE, &bashiMarkFuncTable);
    EfctControlWorkSetFilePrefix(BASHI_MARK_TYPE, "bashi");
}

EfctHeader* EfctBashiMarkWorkCreate(void*) {
    // The zeroed memory gives an empty mark list and a taken flag of 0.
    auto* w = static_cast<EfctBashiMarkWork*>(EfctControlWorkCalloc(1, sizeof(EfctBashiMarkWork), __func__));
    if (!w) return nullptr;
    for (int i = 0; i < EFCT_BASHI_MARK_DATA_NUMS; i++)
        w->efctBashiMarkInitDataTable[i] = EfctLoadingDataHeaderAttachAllData(efctBashimarkDarIDTable[i]);
    EfctHeaderInit(&w->header, nullptr, 1, 1, 1);
    if (EfctControlWorkCheckFlg(EFCT_CONTROL_FORCE_CREATE)) w->header.core.flg |= 0x2;
    w->normalBashiEcdID = EfctBasicControlWorkStartEfctPrepare(NORMAL_BASHI_EFCT_DATA_ID);
    return &w->header;
}

int EfctBashiMarkWorkUpdate(EfctHeader* header, float) {
    if (!header) return 0;
    EfctBashiMarkWork* w = bashi(header);
    // Taking the ready data releases the slot to the other effects.
    if (w->normalBashiEcdID >= 0 && EfctBasicControlWorkCheckEfctPrepare(w->normalBashiEcdID)) {
        EfctBasicControlWorkGetEfctInitData(w->normalBashiEcdID);
        w->normalBashiEcdID = -1;
        w->normalBashiTaken = 1;
    }
    // A deleted mark's place takes the next one, which is looked at next frame.
    for (int i = 0; i < w->nums; i++) {
        EfctBashiMark* m = w->bashiMark[i];
        // This also removes a mark whose effect could not be created.
        if (m->bashiEfct && (m->bashiEfct->core.flg & EFCT_FLG_INST)) continue;
        EfctBashiMarkWorkDeleteBashiMark(w, i);
    }
    return 1;
}

int EfctBashiMarkWorkRender(EfctHeader*) { return 1; }

int EfctBashiMarkWorkDestroy(EfctHeader* header) {
    if (!header) return 0;
    EfctBashiMarkWork* w = bashi(header);
    for (int i = 0; i < w->nums; i++) EfctBashiMarkDestroy(w->bashiMark[i]);
    w->nums = 0;
    for (int i = 0; i < EFCT_BASHI_MARK_DATA_NUMS; i++) {
        EfctLoadingDataHeaderDetachAllData(efctBashimarkDarIDTable[i]);
        w->efctBashiMarkInitDataTable[i] = nullptr;
    }
    // A slot still held is given back unused; data taken are detached.
    const EfctControlData* ecd = EfctBasicControlWorkGetControlData(w->normalBashiEcdID);
    // The slot is compared with what was asked for, so one that now belongs to another effect is
    // not deleted.
    if (ecd && ecd->efctType == EFCT_CONTROL_DATA_NO_MAGIC && ecd->efctID == NORMAL_BASHI_EFCT_DATA_ID)
        EfctBasicControlWorkDelControlData(w->normalBashiEcdID);
    w->normalBashiEcdID = -1;
    if (w->normalBashiTaken) EfctBasicControlWorkEndEfct(NORMAL_BASHI_EFCT_DATA_ID);
    EfctControlWorkFree(w);
    return 1;
}

int EfctBashiMarkWorkStart(EfctHeader* header) {
    if (header) header->core.flg |= EFCT_FLG_VISIBLE | EFCT_FLG_START;
    return 1;
}

// The marks stay in the list; the update removes each one once its effect loses the instance flag.
int EfctBashiMarkWorkStop(EfctHeader* header) {
    if (!header) return 0;
    EfctBashiMarkWork* w = bashi(header);
    for (int i = 0; i < w->nums; i++)
        if (w->bashiMark[i]->bashiEfct) EfctBasicStop(w->bashiMark[i]->bashiEfct);
    return 1;
}

int EfctBashiMarkWorkRestart(EfctHeader*) { return 1; }

void* EfctBashiMarkInitDataUnserialize(void* initData, int allocFlg) {
    return initData ? EfctBashiMarkInitDataUnserializeMain(initData, allocFlg) : nullptr;
}

// Returns the new last index, or -1 when the list is full or memory runs out, with the list
// unchanged.
int EfctBashiMarkWorkAddBashiMark(EfctBashiMarkWork* work) {
    if (!work || work->nums >= EFCT_BASHI_MARK_MAX) return -1;
    auto* m = static_cast<EfctBashiMark*>(EfctControlWorkCalloc(1, sizeof(EfctBashiMark), __func__));
    if (!m) return -1;
    work->bashiMark[work->nums] = m;
    return work->nums++;
}

// Closes the gap, so the numbers of later marks change: deleting 1 of 0 to 4 turns 2, 3 and 4 into
// 1, 2 and 3. A number kept by a caller holds only until a lower mark is deleted.
void EfctBashiMarkWorkDeleteBashiMark(EfctBashiMarkWork* work, int no) {
    if (!work || no < 0 || no >= work->nums) return;
    EfctBashiMarkDestroy(work->bashiMark[no]);
    for (int i = no; i < work->nums - 1; i++) work->bashiMark[i] = work->bashiMark[i + 1];
    work->nums--;
    work->bashiMark[work->nums] = nullptr;
}

// Uses kind 0 only, so the description is 0, or 4 for a critical hit. The number is returned even
// if the effect could not be created.
int EfctBashiMarkWorkStartBashiMark(EfctBashiMarkWork* work, int siNo, int, const zuFVec* pos, const zuFVec* vec,
                                    int critical) {
    if (!work || !pos) return -1;
    const int no = EfctBashiMarkWorkAddBashiMark(work);
    if (no < 0) return -1;
    EfctBashiMark* m = work->bashiMark[no];
    // Without a weapon trail the blow runs across the facing, level.
    zuFVec damage{};
    const zuFVec up{0.0f, 1.0f, 0.0f, 0.0f};
    // A facing of (0, 0, 1) gives a blow along (-1, 0, 0); a facing straight up or down gives
    // zero.
    if (vec) damage = cross(*vec, up);
    EfctBashiMarkStart(work, m, 0, pos, vec, vec ? &damage : nullptr, critical);
    // Has to follow EfctBashiMarkStart, which resets the mark and sets siNo to -1.
    m->siNo = static_cast<s16>(siNo);
    return no;
}

void EfctBashiMarkStart(EfctBashiMarkWork* work, EfctBashiMark* mark, int kind, const zuFVec* pos, const zuFVec* at,
                        const zuFVec* damageVec, int critical) {
    if (!work || !mark || !pos || kind < 0 || kind >= EFCT_BASHI_MARK_CRITICAL) return;
    int index = kind;
    if (critical) {
        EfctControlWorkEnableEfctCamera(1);
        index += EFCT_BASHI_MARK_CRITICAL;
    }
    *mark = EfctBashiMark{};
    // Stored before the effect is created, so that EfctBashiMarkDestroy still switches the effect
    // camera off for a critical mark whose effect failed.
    mark->armsType = static_cast<s8>(index);
    mark->siNo = -1;
    mark->pos = zuFVec{pos->x, pos->y, pos->z, 1.0f};
    mark->bashiEfct = EfctBasicCreate(work->efctBashiMarkInitDataTable[index]);
    EfctHeader* e = mark->bashiEfct;
    if (!e) return;
    // A facing along y gives no blow direction: the mark then keeps its
    // frame as created and only moves to the hit point.
    if (e->frame && at && damageVec) {
        if (is_zero(*damageVec)) EfctFrameTranslate(e->frame, &mark->pos);
        else orient(e->frame, index, mark->pos, *at, *damageVec);
    }
    EfctBasicSetInstByNo(e, 0);
}

// Frees the mark but not its effect, which is only flagged to destroy itself. The caller must drop
// its pointer to the mark, as EfctBashiMarkWorkDeleteBashiMark does by closing the gap.
void EfctBashiMarkDestroy(EfctBashiMark* mark) {
    if (!mark) return;
    if (mark->bashiEfct) {
        mark->bashiEfct->core.flg &= ~EFCT_FLG_INST;
        mark->bashiEfct->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY;
    }
    if (mark->armsType >= EFCT_BASHI_MARK_CRITICAL) EfctControlWorkEnableEfctCamera(0);
    EfctControlWorkFree(mark);
}
