/*
 * Lets effects hang their own render functions before and after the drawing of a character. The
 * first hook on a character creates a work that holds a pre list, a post list and the character's
 * own draw functions, and one of the two dispatchers below takes the place of such a function.
 * When drawing calls a dispatcher, it runs the hooks of its list and then the character's own
 * function. Removing the last hook puts the own functions back and frees the work.
 */
#include "src/game/efct/efct_chara_render.h"

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_model_draw.h"
#include "zu/sys/zu_memory.h"

namespace {

// Head of the chain of all works, which lets a handle be looked up without knowing its character.
EfctBasicCharaRenderWork* workList;

EfctBasicCharaRenderWork* render_work(SubCharacter* scp) {
    return static_cast<EfctBasicCharaRenderWork*>(scp->efct_work);
}

// Only scp and next are filled in, so the lists, flags and saved functions rely on the allocation
// being zeroed.
EfctBasicCharaRenderWork* get_or_make(SubCharacter* scp) {
    if (EfctBasicCharaRenderWork* w = render_work(scp)) return w;
    auto* w = static_cast<EfctBasicCharaRenderWork*>(
        EfctControlWorkCalloc(1, sizeof(EfctBasicCharaRenderWork), __func__));
    if (!w) return nullptr;
    w->scp = scp;
    w->next = workList;
    workList = w;
    scp->efct_work = w;
    return w;
}

// Walks the links rather than the works, so the head needs no special case. The character's
// pointer is cleared too, or the next hook would pick up freed memory.
void free_work(EfctBasicCharaRenderWork* w) {
    for (EfctBasicCharaRenderWork** p = &workList; *p; p = &(*p)->next) {
        if (*p == w) {
            *p = w->next;
            break;
        }
    }
    w->scp->efct_work = nullptr;
    EfctControlWorkFree(w);
}

// A list of the work: the pre list or the post list.
using ListOf = EfctBasicCharaRenderList* EfctBasicCharaRenderWork::*;

void* set_hook(SubCharacter* scp, int (*func)(EfctHeader*), EfctHeader* renderWork, int modelDrawPost, ListOf list,
               SCFunc hookCaller) {
    if (!scp) return nullptr;
    EfctBasicCharaRenderWork* w = get_or_make(scp);
    if (!w) return nullptr;
    auto* node = static_cast<EfctBasicCharaRenderList*>(
        EfctControlWorkCalloc(1, sizeof(EfctBasicCharaRenderList), __func__));
    if (!node) {
        // A work just made for this hook would be left empty, so it goes again; one with other
        // hooks stays.
        if (!w->preRenderList && !w->postRenderList) free_work(w);
        return nullptr;
    }
    // Saves the character's own functions, but not the dispatchers. Without the test a second hook
    // would save the dispatcher as the own function, and it would then call itself without end.
    if (scp->pre_draw_function != EfctBasicCharaPreRender) w->preSetPreFunc = scp->pre_draw_function;
    if (scp->post_draw_function != EfctBasicCharaPostRender) w->preSetPostFunc = scp->post_draw_function;
    // The flag belongs to the work, so one hook asking for it affects both lists until the work is
    // freed.
    if (modelDrawPost) w->flg |= 1;
    if (hookCaller == EfctBasicCharaPreRender)
        SCSetPreDrawFunction(scp, hookCaller);
    else
        SCSetPostDrawFunction(scp, hookCaller);
    node->scp = scp;
    node->work = renderWork;
    node->func = func;
    // New hooks go to the front, so the latest one runs first.
    node->next = w->*list;
    w->*list = node;
    return node;
}

// The handle is found in the live works' lists before anything is read
// through it: a handle already removed is ignored.
void clear_hook(void* handle, ListOf list, ListOf other) {
    if (!handle) return;
    for (EfctBasicCharaRenderWork* w = workList; w; w = w->next) {
        for (EfctBasicCharaRenderList** p = &(w->*list); *p; p = &(*p)->next) {
            if (*p != handle) continue;
            EfctBasicCharaRenderList* node = *p;
            *p = node->next;
            EfctControlWorkFree(node);
            // While other hooks remain in this list, its dispatcher has to stay in place.
            if (w->*list) return;
            SubCharacter* scp = w->scp;
            if (list == &EfctBasicCharaRenderWork::preRenderList)
                SCSetPreDrawFunction(scp, w->preSetPreFunc);
            else
                SCSetPostDrawFunction(scp, w->preSetPostFunc);
            // With both lists empty nothing needs the work any more, so the other own function is
            // restored as well before the work is freed.
            if (!(w->*other)) {
                if (list == &EfctBasicCharaRenderWork::preRenderList)
                    SCSetPostDrawFunction(scp, w->preSetPostFunc);
                else
                    SCSetPreDrawFunction(scp, w->preSetPreFunc);
                free_work(w);
            }
            return;
        }
    }
}

void call_hooks(SubCharacter* scp, ListOf list, SCFunc EfctBasicCharaRenderWork::*own) {
    if (!scp) return;
    EfctBasicCharaRenderWork* w = render_work(scp);
    if (!w) return;
    // Kept in a local so that closing and reopening the model drawing stay paired even if a hook
    // changes the flag.
    const bool closeModel = (w->flg & 1) != 0;
    if (closeModel) ModelDrawPost();
    for (EfctBasicCharaRenderList* n = w->*list; n;) {
        // Read before the call, so the step to the next hook doesn't depend on this node
        // afterwards.
        EfctBasicCharaRenderList* next = n->next;
        if (n->func) n->func(n->work);
        n = next;
    }
    // Hooks may change the drawing state, so it is restored before the character's own function
    // runs.
    EfctRestDrawEnv();
    if (SCFunc f = w->*own) f(scp);
    if (closeModel) ModelDrawPre();
}

}  // namespace

// Returns the handle for EfctClearCharaPreRender, or null without a character or memory.
void* EfctSetCharaPreRender(SubCharacter* scp, int (*renderFunc)(EfctHeader*), EfctHeader* renderWork,
                            int modelDrawPost) {
    return set_hook(scp, renderFunc, renderWork, modelDrawPost, &EfctBasicCharaRenderWork::preRenderList,
                    EfctBasicCharaPreRender);
}

void* EfctSetCharaPostRender(SubCharacter* scp, int (*renderFunc)(EfctHeader*), EfctHeader* renderWork,
                             int modelDrawPost) {
    return set_hook(scp, renderFunc, renderWork, modelDrawPost, &EfctBasicCharaRenderWork::postRenderList,
                    EfctBasicCharaPostRender);
}

void EfctClearCharaPreRender(void* work) {
    clear_hook(work, &EfctBasicCharaRenderWork::preRenderList, &EfctBasicCharaRenderWork::postRenderList);
}

// Searches the post lists only; a handle from EfctSetCharaPreRender is not found here and nothing
// happens.
void EfctClearCharaPostRender(void* work) {
    clear_hook(work, &EfctBasicCharaRenderWork::postRenderList, &EfctBasicCharaRenderWork::preRenderList);
}

void EfctBasicCharaPreRender(SubCharacter* scp) {
    call_hooks(scp, &EfctBasicCharaRenderWork::preRenderList, &EfctBasicCharaRenderWork::preSetPreFunc);
}

void EfctBasicCharaPostRender(SubCharacter* scp) {
    call_hooks(scp, &EfctBasicCharaRenderWork::postRenderList, &EfctBasicCharaRenderWork::preSetPostFunc);
}

int EfctBasicCharaRenderWorkNums() {
    int n = 0;
    for (EfctBasicCharaRenderWork* w = workList; w; w = w->next) n++;
    return n;
}

// Only forgets the chain: it frees no work and leaves the characters' efct_work pointers as they
// are.
void EfctBasicCharaRenderInit() { workList = nullptr; }
