/*
 * Holds callbacks in one linked list per level and runs a group's lists in level order, oldest
 * entry first. The nodes come from a fixed pool: adding takes one from the free list, and
 * deleting, finishing or discarding puts it back. While gTaskExec runs, a busy flag makes add,
 * delete and check return GTASK_BUSY, so the lists cannot change under the walk. gTaskInit has to
 * run first, since the free list is empty until then.
 */
#include "src/game/sys/g_task.h"

#include <cstring>


namespace {

struct _LIST {
    int (*func)(void*);
    void* data;
    _LIST* next;
    int type;
};

struct Work {
    _LIST list[GTASK_NODE_MAX];
    _LIST* func[TLV_MAX];  // head of each level's list
    _LIST* free;
    int busy;
};

Work d;

// The last entry is an end mark, so the size of a group is the next entry minus its own. TID_2D
// has 18 - 8 = 10 levels, and its level 3 is list 11.
const short id_table[TID_MAX + 1] = {TLV_BG_TOP, TLV_3D_TOP, TLV_2D_TOP, TLV_FRONT_TOP, TLV_MAX};

// Absolute list index of a group's level, or -1 when either is out of range
// (refused like any other failure: by the result alone, nothing printed).
int level_index(int task_id, int level) {
    if (task_id >= 0 && task_id < TID_MAX && level >= 0 && level < id_table[task_id + 1] - id_table[task_id])
        return id_table[task_id] + level;
    return -1;
}

_LIST* find(int index, int (*func)(void*), void* data) {
    for (_LIST* p = d.func[index]; p; p = p->next)
        if (p->func == func && p->data == data) return p;
    return nullptr;
}

int add(int task_id, int level, int (*func)(void*), void* data, int type) {
    if (d.busy) return GTASK_BUSY;
    int index = level_index(task_id, level);
    // The same function with the same data is refused twice on a level, whatever its type; with
    // different data it may be added again.
    if (index < 0 || find(index, func, data) || !d.free) return GTASK_ADD_FAILED;
    _LIST* node = d.free;
    d.free = node->next;
    *node = _LIST{func, data, nullptr, type};
    _LIST** link = &d.func[index];
    while (*link) link = &(*link)->next;
    *link = node;
    return GTASK_NOERROR;
}

void release(_LIST* node) {
    node->next = d.free;
    d.free = node;
}

bool valid_group(int task_id) { return task_id >= 0 && task_id < TID_MAX; }

}  // namespace

void gTaskInit() {
    std::memset(&d, 0, sizeof d);
    // Releasing from the end leaves the first node at the head of the free list.
    for (int i = GTASK_NODE_MAX - 1; i >= 0; i--) release(&d.list[i]);
}

void gTaskQuit() { gTaskInit(); }

int gTaskAdd1(int task_id, int level, int (*func)(void*), void* data) {
    return add(task_id, level, func, data, GTASK_TYPE_ONCE);
}

int gTaskAdd(int task_id, int level, int (*func)(void*), void* data) {
    return add(task_id, level, func, data, GTASK_TYPE_STAY);
}

int gTaskDel(int task_id, int level, int (*func)(void*), void* data) {
    if (d.busy) return GTASK_BUSY;
    int index = level_index(task_id, level);
    if (index < 0) return GTASK_DEL_NOT_FOUND;
    for (_LIST** link = &d.func[index]; *link; link = &(*link)->next) {
        _LIST* node = *link;
        if (node->func != func || node->data != data) continue;
        *link = node->next;
        release(node);
        return GTASK_NOERROR;
    }
    return GTASK_DEL_NOT_FOUND;
}

int gTaskCheck(int task_id, int level, int (*func)(void*), void* data) {
    if (d.busy) return GTASK_BUSY;
    int index = level_index(task_id, level);
    if (index < 0) return GTASK_CHK_NOT_FOUND;
    return find(index, func, data) ? GTASK_CHK_FOUND : GTASK_CHK_NOT_FOUND;
}

void gTaskExec(int task_id) {
    if (d.busy || !valid_group(task_id)) return;
    d.busy = 1;
    for (int index = id_table[task_id]; index < id_table[task_id + 1]; index++) {
        _LIST** link = &d.func[index];
        while (*link) {
            _LIST* node = *link;
            // The node is still linked during the call, and a nonzero result ends a staying task.
            // A once-only task is removed whatever it returns.
            int done = node->func(node->data);
            if (node->type == GTASK_TYPE_STAY && done == 0) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            // link stays where it is after a removal, because it already leads to the following
            // node.
            release(node);
        }
    }
    d.busy = 0;
}

// Drops the group's once-only tasks without calling them, and keeps the staying ones.
void gTaskDiscard(int task_id) {
    if (d.busy || !valid_group(task_id)) return;
    for (int index = id_table[task_id]; index < id_table[task_id + 1]; index++) {
        _LIST** link = &d.func[index];
        while (*link) {
            _LIST* node = *link;
            if (node->type == GTASK_TYPE_STAY) {
                link = &node->next;
                continue;
            }
            *link = node->next;
            release(node);
        }
    }
}

void gTestTask() {}
