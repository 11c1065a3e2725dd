/*
 * Places particles on a list of battle-grid cells held in the emitter's work. EfctGridEmitterInit
 * creates the work, EfctGridEmitterAddGrid fills the list, and until a cell is there
 * EfctGridEmitterFunc gives no births. For each birth it reads the lift and the cap from the keys,
 * picks a random cell, draws a point on its surface and scales the cell's normal into a velocity.
 * The per-cell counts and fullGridNums run on from birth to birth, so EfctGridEEmitterUpdate has
 * to clear them for full cells to open again.
 */
#include "src/game/efct/efct_e_grid.h"

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_e_donuts.h"
#include "src/game/efct/efct_control.h"
#include "src/game/slg/slg_grid.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"
#include "zu/vu0/zu_vu0.h"

namespace {

typedef EfctGridEmitterGridData* (*GridDataFunc)(EfctGridEmitterGridData* cell, void* arg);

EfctGridEmitterGridData* createGridData(short grid_x, short grid_y) {
    // Only the coordinates are set below; the links, nums and full count on the allocation being
    // zeroed.
    auto* d = static_cast<EfctGridEmitterGridData*>(
        EfctControlWorkCalloc(1, sizeof(EfctGridEmitterGridData), __func__));
    if (!d) return nullptr;
    d->grid_x = static_cast<u16>(grid_x);
    d->grid_y = static_cast<u16>(grid_y);
    return d;
}

// The new cell goes in at the head, so nth(w, 0) is the latest one. Duplicates are not looked for:
// a cell listed twice has two nodes, each with its own count and its own chance of being picked.
EfctGridEmitterGridData* addGridData(EfctGridEmitterWork* w, short grid_x, short grid_y) {
    EfctGridEmitterGridData* d = createGridData(grid_x, grid_y);
    if (!d) return nullptr;
    d->next = w->top;
    if (w->top) w->top->prev = d;
    w->top = d;
    w->gridNums++;
    return d;
}

void deleteAllGirdData(EfctGridEmitterWork* w) {
    for (EfctGridEmitterGridData* d = w->top; d;) {
        // The link has to be read before the node is freed.
        EfctGridEmitterGridData* next = d->next;
        EfctControlWorkFree(d);
        d = next;
    }
    w->gridNums = 0;
}

void execAllGridData(EfctGridEmitterGridData* first, GridDataFunc f, void* arg) {
    for (EfctGridEmitterGridData* d = first; d; d = d->next)
        if (!f(d, arg)) return;
}

EfctGridEmitterGridData* gridDataClearNums(EfctGridEmitterGridData* d, void*) {
    d->nums = 0;
    d->full = 0;
    return d;
}

bool getGridPos(zuFVec* out, char grid_x, char grid_y, int k) {
    const SLGGRID_POS pos = {static_cast<s8>(grid_x), static_cast<s8>(grid_y)};
    zuFVec table[4];
    if (!SlgGrid_MakeSquarePosTable(table, &pos)) return false;
    *out = table[k];
    return true;
}

EfctGridEmitterGridData* nth(EfctGridEmitterWork* w, int j) {
    EfctGridEmitterGridData* d = w->top;
    while (d && j-- > 0) d = d->next;
    return d;
}

int efctGridEmitterFuncMain(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel, short maxNums,
                            float y) {
    auto* w = static_cast<EfctGridEmitterWork*>(param->emitterWork->work);
    if (!w || w->gridNums == 0 || !w->top) return 0;
    EfctGridEmitterGridData* cell = nullptr;
    if (maxNums > 0) {
        if (w->fullGridNums >= w->gridNums) return 0;
        // The test above leaves at least one open cell for the random retry to find; that holds
        // only while fullGridNums matches the number of full flags.
        do cell = nth(w, Rand(w->gridNums));
        while (!cell || cell->full);
        // The pick is counted before the placement, so a try that fails later uses up the cap too.
        // With maxNums 2 the third pick takes nums to 3 and marks the cell full.
        if (++cell->nums > maxNums) {
            cell->full = 1;
            w->fullGridNums++;
        }
    } else {
        cell = nth(w, Rand(w->gridNums));
        if (!cell) return 0;
    }
    float u[2];
    EfctEmitterWorkGetRndReal(param->emitterWork, u, 2, 65535);
    const char gx = static_cast<char>(cell->grid_x), gy = static_cast<char>(cell->grid_y);
    zuFVec c[3];
    // Corner 0 with edges to 1 and 2, or corner 3 with edges to 2 and 1. The swapped order keeps
    // the normal on the same side: on a parallelogram with 0 opposite 3 both cross products are
    // equal.
    static const int first[3] = {0, 1, 2}, second[3] = {3, 2, 1};
    const int* order = Rand(2) != 0 ? first : second;
    for (int i = 0; i < 3; i++)
        if (!getGridPos(&c[i], gx, gy, order[i])) return 0;
    const zuFVec e1 = {c[1].x - c[0].x, c[1].y - c[0].y, c[1].z - c[0].z, 0.0f};
    const zuFVec e2 = {c[2].x - c[0].x, c[2].y - c[0].y, c[2].z - c[0].z, 0.0f};
    const zuFVec n = EfctEmitterNormalize(
        {e1.y * e2.z - e1.z * e2.y, e1.z * e2.x - e1.x * e2.z, e1.x * e2.y - e1.y * e2.x, 0.0f});
    *particleVel = n;
    *particlePos = {c[0].x + u[0] * e1.x + u[1] * e2.x + n.x * y, c[0].y + u[0] * e1.y + u[1] * e2.y + n.y * y,
                    c[0].z + u[0] * e1.z + u[1] * e2.z + n.z * y, 1.0f};
    return 1;
}

typedef int (*GridPlaceFunc)(EfctEmitterFuncParam*, zuFVec*, zuFVec*, short, float);
// By birth type: only surface births have a placement on a cell.
const GridPlaceFunc efctGridEmitterFuncTable[1] = {efctGridEmitterFuncMain};

}  // namespace

void* EfctGridEmitterInit(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctGridEmitterWork*>(EfctControlWorkCalloc(1, sizeof(EfctGridEmitterWork), __func__));
    if (!w) return nullptr;
    emitterWork->work = w;
    return w;
}

void EfctGridEmitterDestroy(EfctEmitterWork* emitterWork) {
    auto* w = static_cast<EfctGridEmitterWork*>(emitterWork->work);
    if (!w) return;
    deleteAllGirdData(w);
    EfctControlWorkFree(w);
    emitterWork->work = nullptr;
}

void EfctGridEmitterRestart(EfctEmitterWork*) {}

EfctGridEmitterGridData* EfctGridEmitterAddGrid(EfctEmitterWork* emitterWork, short grid_x, short grid_y) {
    if (!emitterWork || !emitterWork->work || emitterWork->emitterType != EMITTER_TYPE_GRID) return nullptr;
    auto* w = static_cast<EfctGridEmitterWork*>(emitterWork->work);
    // The count is 16 bits wide.
    if (w->gridNums == 0xFFFF) return nullptr;
    return addGridData(w, grid_x, grid_y);
}

void EfctGridEEmitterUpdate(EfctEmitterWork* emitterWork, float) {
    auto* w = emitterWork ? static_cast<EfctGridEmitterWork*>(emitterWork->work) : nullptr;
    if (!w || !w->top) return;
    execAllGridData(w->top, gridDataClearNums, nullptr);
    w->fullGridNums = 0;
}

// Uses the last key before time; the keys must rise in time and keyNums must be at least 1. Only y
// is interpolated, maxNums is held: with y 2 at time 0 and y 6 at time 10, time 5 gives 2 + 4 * 5
// / 10 = 4. Past the last key its values stay.
short efctGridEmitterGetParam(const EfctGridEmitterKey* keys, int keyNums, float* y, short* maxNums, float time) {
    int i = 0;
    if (keyNums > 1)
        while (i < keyNums - 1 && keys[i + 1].time < time) i++;
    *y = keys[i].y;
    if (keys[i].interType != 0 && i < keyNums - 1) {
        const float span = keys[i + 1].time - keys[i].time;
        if (span > 0.0f) *y = keys[i].y + (keys[i + 1].y - keys[i].y) * (time - keys[i].time) / span;
    }
    *maxNums = keys[i].maxNums;
    return *maxNums;
}

int EfctGridEmitterFunc(EfctEmitterFuncParam* param, zuFVec* particlePos, zuFVec* particleVel) {
    EfctEmitterWork* ew = param->emitterWork;
    if (!ew) return 0;
    zuMat inv;
    const zuMat* ltm = EfctFrameGetLTM(ew->emitterFrame);
    // Cells are placed in world space, so local particles need the inverse of the emitter frame's
    // matrix; without a matrix they stay as they are.
    if (ltm) sceVu0InversMatrix(inv.m, ltm->m);
    else sceVu0UnitMatrix(inv.m);
    if (ew->initData->emitterBirthType != EMITTER_BIRTH_SURFACE) return 0;
    const GridPlaceFunc place = efctGridEmitterFuncTable[0];
    float y = 0.0f;
    short maxNums = 0;
    efctGridEmitterGetParam(static_cast<const EfctGridEmitterKey*>(ew->initData->paramKey.get()),
                            ew->initData->paramKeyNums, &y, &maxNums, param->time);
    const int ret = place(param, particlePos, particleVel, maxNums, y);
    // The speed is drawn for every try, born or not.
    const float s = EfctEmitterShapeSpeed(param, false);
    if (!ret) return 0;
    *particleVel = {particleVel->x * s, particleVel->y * s, particleVel->z * s, particleVel->w * s};
    if (param->pType == 1) {
        zuVu0ApplyMatrixXYZ1(particlePos, &inv, particlePos);
        zuVu0ApplyMatrixXYZ0(particleVel, &inv, particleVel);
    }
    return ret;
}
