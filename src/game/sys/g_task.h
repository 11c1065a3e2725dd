// Game task lists: draw work registered on numbered levels of four groups and
// run by the frame draw, level by level.
#pragma once

// These values index id_table in g_task.cpp, so their order must match the table.
enum {
    TID_BG = 0,
    TID_3D = 1,
    TID_2D = 2,
    TID_FRONT = 3,
    TID_MAX = 4,
};

enum {
    TLV_BG_0 = 0,
};
// Levels count from 0 inside their group. A new level also needs the later TOP values moved up.
enum {
    TLV_3D_0 = 0,
    TLV_3D_EFCT = 1,
    TLV_3D_EFCT_FILTER_0 = 2,
    TLV_3D_EFCT_FILTER_1 = 3,
    TLV_3D_GRID = 4,
    TLV_3D_DIR_ARROW = 5,
    TLV_3D_CURSOR = 6,
};
enum {
    TLV_2D_EFCT_FILTER_0 = 0,
    TLV_2D_EFCT_FILTER_1 = 1,
    TLV_2D_0 = 2,
    TLV_2D_1 = 3,
    TLV_2D_2 = 4,
    TLV_2D_3 = 5,
    // Shares level 5 with TLV_2D_3, so tasks on the two run in the order they were added.
    TLV_2D_WINDOW = 5,
    TLV_2D_4 = 6,
    TLV_2D_5 = 7,
    TLV_2D_6 = 8,
    TLV_2D_7 = 9,
};
enum {
    TLV_FRONT_0 = 0,
};
enum {
    TLV_BG_TOP = 0,
    TLV_3D_TOP = 1,
    TLV_2D_TOP = 8,
    TLV_FRONT_TOP = 18,
    TLV_MAX = 19,
};

enum {
    GTASK_TYPE_ONCE = 0,
    GTASK_TYPE_STAY = 1,
};

// The codes overlap: a successful check gives 0 like GTASK_NOERROR, and 1 stands for each kind of
// failure.
enum {
    GTASK_NOERROR = 0,
    GTASK_ERROR = 1,
    GTASK_ADD_FAILED = 1,
    GTASK_DEL_NOT_FOUND = 1,
    GTASK_CHK_NOT_FOUND = 1,
    GTASK_BUSY = 2,
    GTASK_CHK_FOUND = 0,
};

// One pool serves all groups together.
constexpr int GTASK_NODE_MAX = 128;

void gTaskInit();
void gTaskQuit();
int gTaskAdd1(int task_id, int level, int (*func)(void*), void* data);
int gTaskAdd(int task_id, int level, int (*func)(void*), void* data);
int gTaskDel(int task_id, int level, int (*func)(void*), void* data);
int gTaskCheck(int task_id, int level, int (*func)(void*), void* data);
void gTaskExec(int task_id);
void gTaskDiscard(int task_id);
void gTestTask();
