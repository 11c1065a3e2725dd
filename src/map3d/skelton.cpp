#include "src/map3d/skelton.h"

#include "zu/sys/zu_memory.h"

zuSkelton* GetSkeletons(int n, const s16* hrc) {
    if (n <= 0) return nullptr;
    // Parent tables come from model files: a parent must precede its child,
    // or the matrices would be built from a parent not yet updated (or from
    // outside the array).
    for (int i = 0; i < n; i++)
        if (hrc[i] >= i) return nullptr;
    zuSkelton* top = static_cast<zuSkelton*>(zuCalloc(n, static_cast<int>(sizeof(zuSkelton))));
    if (!top) return nullptr;
    for (int i = 0; i < n; i++) {
        top[i].next = i + 1 < n ? &top[i + 1] : nullptr;
        top[i].parent = hrc[i] < 0 ? nullptr : &top[hrc[i]];
    }
    return top;
}

zuSkelton* GetNthSkeleton(zuSkelton* top, int n) { return top + n; }

void FreeSkeltons(zuSkelton* top) {
    if (top) zuFree(top);
}

void InitSkeltons() {}
