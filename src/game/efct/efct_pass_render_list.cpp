/*
 * Keeps effects in a doubly linked list sorted by priority, highest first, and draws them in that
 * order. EfctPassRenderAdd stores each new node in the header field chosen by slot, and
 * EfctPassRenderDel must be given the same slot to find it again. EfctPassRenderClear frees the
 * nodes without resetting those fields, so they must not be used for a removal afterwards.
 */
#include "src/game/efct/efct_pass_render_list.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_test.h"
#include "zu/sys/zu_memory.h"

namespace {

void _insertWork(EfctPassRenderList* list, EfctPassRenderWork* w) {
    if (!list->top_w) {
        list->top_w = list->bottom_w = w;
        return;
    }
    for (EfctPassRenderWork* n = list->top_w; n; n = n->next) {
        // Equal priorities are passed over, so effects of the same priority draw in the order they
        // were added.
        if (n->priority >= w->priority) continue;
        w->next = n;
        w->pre = n->pre;
        if (n->pre)
            n->pre->next = w;
        else
            list->top_w = w;
        n->pre = w;
        return;
    }
    w->pre = list->bottom_w;
    list->bottom_w->next = w;
    list->bottom_w = w;
}

void _cutWork(EfctPassRenderList* list, EfctPassRenderWork* w) {
    if (w->pre)
        w->pre->next = w->next;
    else
        list->top_w = w->next;
    if (w->next)
        w->next->pre = w->pre;
    else
        list->bottom_w = w->pre;
}

}  // namespace

void* EfctPassRenderAdd(EfctPassRenderList* list, EfctHeader* header, int priority, void* EfctHeader::*slot) {
    auto* w = static_cast<EfctPassRenderWork*>(EfctControlWorkCalloc(1, sizeof(EfctPassRenderWork), __func__));
    // Written before the null check, so after a failed allocation EfctPassRenderDel finds null and
    // returns.
    header->*slot = w;
    if (!w) return nullptr;
    w->header = header;
    w->priority = priority;
    _insertWork(list, w);
    return w;
}

void EfctPassRenderDel(EfctPassRenderList* list, EfctHeader* header, void* EfctHeader::*slot) {
    auto* n = static_cast<EfctPassRenderWork*>(header->*slot);
    header->*slot = nullptr;
    if (!n) return;
    _cutWork(list, n);
    EfctControlWorkFree(n);
}

void EfctPassRenderClear(EfctPassRenderList* list) {
    while (EfctPassRenderWork* n = list->top_w) {
        _cutWork(list, n);
        EfctControlWorkFree(n);
    }
}

void EfctPassRender(const EfctPassRenderList* list) {
    EfctControlWorkSetDefaultTest();
    for (EfctPassRenderWork* n = list->top_w; n; n = n->next) EfctBasicRenderByPriorityFromTop(n->header);
    EfctRestDrawEnv();
}
