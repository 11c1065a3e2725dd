/*
 * Keeps effect trees in doubly linked lists sorted by priority and draws them from the head. Each
 * node only points to its tree: deleting looks the node up by its header and frees the node, not
 * the tree.
 */
#include "src/game/efct/efct_special_render.h"

#include "src/game/efct/efct_basic_render.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_test.h"
#include "zu/sys/zu_memory.h"

namespace {

// Inserts before the first node of strictly lower priority: into 5, 3, 1 a new 3 goes between the
// old 3 and the 1. The node must arrive with null links, as zuCalloc leaves them, because the
// paths for an empty list and for the tail don't set them all.
void insert_work(EfctSpecialRenderList* list, EfctSpecialRenderWork* w) {
    if (!list->top_w) {
        list->top_w = list->bottom_w = w;
        return;
    }
    for (EfctSpecialRenderWork* n = list->top_w; n; n = n->next) {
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

void cut_work(EfctSpecialRenderList* list, EfctSpecialRenderWork* w) {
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

EfctSpecialRenderWork* EfctSpecialRenderAdd(EfctSpecialRenderList* list, EfctHeader* header, int priority) {
    auto* w = static_cast<EfctSpecialRenderWork*>(zuCalloc(1, sizeof(EfctSpecialRenderWork)));
    if (!w) return nullptr;
    w->header = header;
    w->priority = priority;
    insert_work(list, w);
    return w;
}

void EfctSpecialRenderDel(EfctSpecialRenderList* list, EfctHeader* header) {
    for (EfctSpecialRenderWork* n = list->top_w; n; n = n->next) {
        if (n->header != header) continue;
        cut_work(list, n);
        zuFree(n);
        // The walk has to stop here, since n is freed and its next link can no longer be read.
        return;
    }
}

void EfctSpecialRender(const EfctSpecialRenderList* list) {
    EfctControlWorkSetDefaultTest();
    for (EfctSpecialRenderWork* n = list->top_w; n; n = n->next) EfctBasicRenderByPriorityFromTop(n->header);
    EfctRestDrawEnv();
}
