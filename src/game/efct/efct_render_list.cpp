/*
 * Keeps the effects to be drawn in a doubly linked list of levels, highest priority first, with
 * further nodes of equal priority chained through child. Nodes come from a fixed pool that is
 * taken back as a whole by resetting its counter, so EfctControlWorkClearRender has to come before
 * a new round of adds. For drawing, one level at a time is put into a tree ordered by view depth,
 * which is then walked to render each header. The list head, node counter and tree all live in the
 * shared control work.
 */
#include "src/game/efct/efct_render_list.h"

#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_spad.h"
#include "zu/scene/zu_scene.h"

namespace {

// Clearing the lists leaves these nodes as they were; each is zeroed when it is next handed out.
EfctRenderPriority pool[EFCT_RENDER_PRIORITY_MAX];

void clear_node(EfctRenderPriority* node) { std::memset(static_cast<void*>(node), 0, sizeof(*node)); }

// Takes a level head out of the list of levels; its first further node,
// when it has one, heads the level in its place.
void unlink_level(EfctControlWork* work, EfctRenderPriority* level) {
    EfctRenderPriority* replacement = level->child;
    if (replacement) {
        replacement->prev = level->prev;
        replacement->next = level->next;
    }
    // With levels 5, 3 and 1, removing the head of 3 joins 5 and 1 to its child if it has one, and
    // otherwise to each other.
    EfctRenderPriority* after = replacement ? replacement : level->next;
    if (level->prev)
        level->prev->next = after;
    else
        work->renderPriorityTop = after;
    if (level->next) level->next->prev = replacement ? replacement : level->prev;
}

}  // namespace

void EfctControlWorkClearRender() {
    EfctControlWork* work = EfctControlWorkGetWork();
    work->renderPriorityTop = nullptr;
    work->zRenderPriorityTop = nullptr;
    work->renderPriorityNums = 0;
}

void EfctControlWorkClearRenderForce() {}

// Hands out nodes in pool order. Removing a node from the lists does not give its place back, so a
// slot is spent until the next clear.
EfctRenderPriority* EfctControlWorkGetFreePriority(EfctControlWork* work) {
    if (work->renderPriorityNums >= EFCT_RENDER_PRIORITY_MAX) return nullptr;
    EfctRenderPriority* node = &pool[work->renderPriorityNums++];
    // The list code relies on null links in a new node, for instance to find the end of a child
    // chain.
    clear_node(node);
    return node;
}

void EfctRenderPrioritySetUp(EfctRenderPriority* node, EfctHeader* header) {
    node->efctHeader = header;
    // The level must be final before the node enters the list, since its place is chosen at that
    // moment and not updated later.
    node->pri = 0;
}

EfctRenderPriority* EfctControlWorkAddRender(EfctHeader* header) {
    EfctControlWork* work = EfctControlWorkGetWork();
    if (!(work->flg & EFCT_CONTROL_RENDER)) return nullptr;
    EfctRenderPriority* node = EfctControlWorkGetFreePriority(work);
    if (!node) return nullptr;
    EfctRenderPrioritySetUp(node, header);
    EfctControlWorkAddRenderList(work, node);
    return node;
}

// Appends at the end, so nodes of one level keep the order in which they were added.
void EfctControlWorkAddSamePriorityLink(EfctRenderPriority* level, EfctRenderPriority* node) {
    EfctRenderPriority* last = level;
    while (last->child) last = last->child;
    last->child = node;
}

void EfctControlWorkAddRenderList(EfctControlWork* work, EfctRenderPriority* node) {
    EfctRenderPriority* level = work->renderPriorityTop;
    // Handles an empty list and a new highest level, which leaves the loop below with a first
    // level whose priority is at least the node's.
    if (!level || node->pri > level->pri) {
        node->next = level;
        node->prev = nullptr;
        if (level) level->prev = node;
        work->renderPriorityTop = node;
        return;
    }
    for (;;) {
        if (level->pri == node->pri) {
            EfctControlWorkAddSamePriorityLink(level, node);
            return;
        }
        // With levels 5 and 1, a node of 3 passes 5 and is linked in just before 1.
        if (level->pri < node->pri) {
            node->prev = level->prev;
            node->next = level;
            level->prev->next = node;   // not the first level: its level is higher
            level->prev = node;
            return;
        }
        if (!level->next) {
            level->next = node;
            node->prev = level;
            return;
        }
        level = level->next;
    }
}

// Compares children only, so the caller has to test the level head itself first.
EfctRenderPriority* EfctControlWorkDelSamePriorityLink(EfctRenderPriority* level, EfctRenderPriority* node) {
    for (EfctRenderPriority* n = level; n->child; n = n->child) {
        if (n->child == node) {
            // Mending this one link is enough, because chained nodes do not use prev and next.
            n->child = node->child;
            return node;
        }
    }
    return nullptr;
}

void EfctControlWorkDelRenderList(EfctControlWork* work, EfctRenderPriority* node) {
    for (EfctRenderPriority* level = work->renderPriorityTop; level; level = level->next) {
        if (level == node) {
            unlink_level(work, level);
            // Zeroing comes after unlinking, which still reads the node's links, and the return
            // follows because level->next is now gone.
            clear_node(node);
            return;
        }
        if (EfctControlWorkDelSamePriorityLink(level, node)) {
            clear_node(node);
            return;
        }
    }
}

void EfctControlWorkDelRender(EfctHeader* header) {
    if (!header || !header->renderPriority) return;
    // A node kept from an earlier frame may have gone to another header
    // since the pool was taken back; that header keeps it.
    if (header->renderPriority->efctHeader == header)
        EfctControlWorkDelRenderList(EfctControlWorkGetWork(), header->renderPriority);
    header->renderPriority = nullptr;
}

EfctRenderPriority* EfctControlWorkGetTopPriority() { return EfctControlWorkGetWork()->renderPriorityTop; }
EfctRenderPriority* EfctControlWorkGetNextPriority(EfctRenderPriority* node) { return node->next; }
EfctRenderPriority* EfctControlWorkGetChildRenderPriority(EfctRenderPriority* node) { return node->child; }
EfctHeader* EfctRenderPriorityGetEfctHeader(EfctRenderPriority* node) { return node->efctHeader; }

NRbool EfctBasicCompareViewZ(NRTreeDataType* a, NRTreeDataType* b) {
    const EfctHeader* ha = static_cast<const EfctHeader*>(a->p);
    const EfctHeader* hb = static_cast<const EfctHeader*>(b->p);
    // Equal depths also give 1.
    return ha->cameraZ >= hb->cameraZ ? 1 : 0;
}

NRbool EfctBasicRenderCB(NRTreeDataType* entry) {
    EfctBasicRenderByPriority(static_cast<EfctHeader*>(entry->p));
    return 0;
}

// The tree links the caller's entries directly, so they have to stay alive until the tree has been
// drawn.
void EfctBasicControlMakeZSortTree(EfctControlWork* work, NRTreeNodeType* entries, EfctRenderPriority* level) {
    zuMat* view = static_cast<zuMat*>(EfctPushSPad(sizeof(zuMat)));
    zuFVec* pos = static_cast<zuFVec*>(EfctPushSPad(sizeof(zuFVec)));
    void* spare = EfctPushSPad(sizeof(zuFVec));
    // A full scratchpad stack falls back to the draw's own stack; only the
    // blocks given are popped.
    const int pushed = (view != nullptr) + (pos != nullptr) + (spare != nullptr);
    zuMat viewLocal;
    zuFVec posLocal;
    if (!view) view = &viewLocal;
    if (!pos) pos = &posLocal;
    *view = *zuGetWorldViewMatrix();
    work->zSortTree = NRTreeCreate(EfctBasicCompareViewZ);
    int n = 0;
    // The limit protects the entries array; the pool's 255 nodes stay below its 260.
    for (EfctRenderPriority* node = level; node && n < EFCT_ZSORT_ENTRY_MAX; node = node->child) {
        NRTreeNodeType* entry = &entries[n++];
        std::memset(static_cast<void*>(entry), 0, sizeof(*entry));
        EfctHeader* h = node->efctHeader;
        entry->data.p = h;
        // Headers with this flag all get depth 0 and are sorted among the others at that value.
        if (h->core.flg & EFCT_FLG_NO_ZSORT) {
            h->cameraZ = 0.0f;
        } else {
            EfctBasicGetWorldPos(h, pos);
            const zuFMatrix& m = view->m;
            // The z part of the point multiplied as a row vector by the view matrix. With no
            // rotation and a z shift of 10, a point at z 5 gets depth 15.
            h->cameraZ = pos->x * m[0][2] + pos->y * m[1][2] + pos->z * m[2][2] + m[3][2];
        }
        work->zSortTree.Insert(&work->zSortTree, entry);
    }
    // Pops as many blocks as were obtained, so blocks pushed by callers stay on the stack.
    for (int i = 0; i < pushed; i++) EfctPopSPad();
}

void EfctBasicControlRenderZSortTree() {
    NRTreeType* tree = &EfctControlWorkGetWork()->zSortTree;
    tree->Each(tree, EfctBasicRenderCB);
}
