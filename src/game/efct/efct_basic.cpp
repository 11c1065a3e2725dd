#include "src/game/efct/efct_basic.h"

// Filled in with the effect runtime: until then no instance exists and these
// change nothing.
EfctHeader* EfctBasicCreate(EfctInitData*) { return nullptr; }
void EfctBasicDestroy(EfctHeader*, int, int) {}
int EfctBasicStart(EfctHeader*) { return 0; }
int EfctBasicStartInst(EfctHeader* header) { return header ? 0 : 1; }
void EfctBasicStop(EfctHeader*) {}
int EfctBasicSetLocalPos(EfctHeader*, const zuFVec* pos) { return pos ? 1 : 0; }
int EfctBasicGetWorldPos(EfctHeader*, zuFVec* pos) {
    if (!pos) return 0;
    *pos = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    return 1;
}
void EfctBasicRotateByTime(EfctHeader*, const zuFVec*, float) {}
void EfctBasicSetFadeAlpha(EfctHeader*, float) {}
void EfctBasicSetTransparency(EfctHeader*, float, float, int) {}
void EfctClearCharaPreRender(EfctHeader*) {}
void EfctClearCharaPostRender(EfctHeader*) {}

namespace {

int exec_tree(EfctHeader* h, int (*func)(EfctHeader*, void*), void* data, int depth) {
    // Trees are shallow; a deeper chain is a broken link.
    if (!h || depth > 64) return 1;
    if (!func(h, data)) return 0;
    for (EfctHeader* c = h->child; c; c = c->next)
        if (!exec_tree(c, func, data, depth + 1)) return 0;
    return 1;
}

}  // namespace

int EfctBasicExecAllChild(EfctHeader* header, int (*func)(EfctHeader*, void*), void* data) {
    return exec_tree(header, func, data, 0);
}

EfctHeader* EfctBasicGetChildByNo(EfctHeader* header, int no) {
    if (!header || no < 0 || no >= header->core.childNums) return nullptr;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < no; i++) c = c->next;
    return c;
}

int EfctCheckParticleParts(const EfctHeader* header) {
    if (!header) return 0;
    switch (header->core.id) {
    case 2:
    case 20:
    case 21:
    case 22:
    case 23: return 1;
    default: return 0;
    }
}

// Filled in with the effect runtime.
int EfctBasicCreateRecursive(EfctHeader** header, EfctInitData*) {
    if (header) *header = nullptr;
    return 1;
}
EfctHeader* EfctBasicDestroyRecursive(EfctHeader*, int, int) { return nullptr; }
void EfctBasicSetFadeAlphaAnime(EfctHeader*, float, float) {}
