// Binary tree over caller-owned nodes: insertion by a compare function and
// in-order traversal. The process pass sorts with it and the effect drawing
// sorts by depth with it; both rely on equal keys keeping insertion order.
#pragma once
#include "src/nr/nr_types.h"

typedef NRSingleDataUnionType_ NRTreeDataType;

struct NRTreeNodeType_ {
    NRTreeNodeType_* p_l;
    NRTreeNodeType_* p_r;
    NRTreeDataType data;
};
typedef NRTreeNodeType_ NRTreeNodeType;

// True when the left data word sorts before the right one.
typedef NRbool (*NRTreeCompareProcType)(NRTreeDataType* p_l, NRTreeDataType* p_r);
// Called on each node in order; nonzero stops the walk.
typedef NRbool (*NRTreeEachProcType)(NRTreeDataType* p_data);

struct NRTreeType_ {
    NRTreeNodeType_* (*Insert)(NRTreeType_* p_tree, NRTreeNodeType_* p_node);
    NRbool (*Each)(NRTreeType_* p_tree, NRTreeEachProcType proc);
    NRTreeNodeType_* p_root;
    NRTreeCompareProcType p_compare;
};
typedef NRTreeType_ NRTreeType;

NRTreeType NRTreeCreate(NRTreeCompareProcType compare);
NRTreeNodeType* NRTreeType_Insert_(NRTreeType* p_tree, NRTreeNodeType* p_node);
NRbool NRTreeType_Each_(NRTreeType* p_tree, NRTreeEachProcType proc);
