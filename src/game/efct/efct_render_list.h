// Render-priority lists of the effect draw and the depth sort inside each
// level. Every visible top-level instance and every priority chain gets one
// node per update; the draw walks the levels from the highest and draws each
// level from the farthest node to the nearest in view space.
#pragma once
#include "src/nr/nr_tree.h"

struct EfctHeader;
struct EfctControlWork;

struct EfctRenderPriority {
    EfctHeader* efctHeader;
    int pri;                       // level
    EfctRenderPriority* prev;      // list of levels
    EfctRenderPriority* next;
    EfctRenderPriority* child;     // further nodes of the same level
};

constexpr int EFCT_RENDER_PRIORITY_MAX = 255;
// Entries of the sort tree kept on the stack of the draw.
constexpr int EFCT_ZSORT_ENTRY_MAX = 260;

// Empties the lists and the node pool; each update starts with it.
void EfctControlWorkClearRender();
void EfctControlWorkClearRenderForce();
// A node in the lists for the header; null while drawing is off or the pool
// is exhausted.
EfctRenderPriority* EfctControlWorkAddRender(EfctHeader* header);
// Takes the header's node out of the lists.
void EfctControlWorkDelRender(EfctHeader* header);

EfctRenderPriority* EfctControlWorkGetFreePriority(EfctControlWork* work);
void EfctRenderPrioritySetUp(EfctRenderPriority* node, EfctHeader* header);
void EfctControlWorkAddRenderList(EfctControlWork* work, EfctRenderPriority* node);
void EfctControlWorkAddSamePriorityLink(EfctRenderPriority* level, EfctRenderPriority* node);
void EfctControlWorkDelRenderList(EfctControlWork* work, EfctRenderPriority* node);
// The node when it was found in that level's chain, else null.
EfctRenderPriority* EfctControlWorkDelSamePriorityLink(EfctRenderPriority* level, EfctRenderPriority* node);
EfctRenderPriority* EfctControlWorkGetTopPriority();
EfctRenderPriority* EfctControlWorkGetNextPriority(EfctRenderPriority* node);
EfctRenderPriority* EfctControlWorkGetChildRenderPriority(EfctRenderPriority* node);
EfctHeader* EfctRenderPriorityGetEfctHeader(EfctRenderPriority* node);

// 1 when the view depth of a's header is not less than b's.
NRbool EfctBasicCompareViewZ(NRTreeDataType* a, NRTreeDataType* b);
// Draws the entry's header with its priority chain; 0 goes on.
NRbool EfctBasicRenderCB(NRTreeDataType* entry);
// Builds the control work's sort tree over one level, with `entries` as its
// nodes (room for every node of the level).
void EfctBasicControlMakeZSortTree(EfctControlWork* work, NRTreeNodeType* entries, EfctRenderPriority* level);
// Draws the sort tree from the largest view depth to the smallest.
void EfctBasicControlRenderZSortTree();
