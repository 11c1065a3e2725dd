#include "src/nr/nr_tree.h"

namespace {

// Left while the new node sorts before the node met, else right, so equal
// keys go right and keep their insertion order.
void InsertRecursive_(NRTreeNodeType* p_node, NRTreeCompareProcType compare, NRTreeNodeType** pp_pos) {
    while (*pp_pos) {
        NRTreeNodeType* p_pos = *pp_pos;
        pp_pos = compare(&p_node->data, &p_pos->data) ? &p_pos->p_l : &p_pos->p_r;
    }
    *pp_pos = p_node;
}

NRbool EachRecursive_(NRTreeNodeType* p_node, NRTreeEachProcType proc) {
    if (!p_node) return 0;
    if (EachRecursive_(p_node->p_l, proc)) return 1;
    if (proc(&p_node->data)) return 1;
    return EachRecursive_(p_node->p_r, proc);
}

}  // namespace

NRTreeType NRTreeCreate(NRTreeCompareProcType compare) {
    NRTreeType tree;
    tree.Insert = NRTreeType_Insert_;
    tree.Each = NRTreeType_Each_;
    tree.p_root = nullptr;
    tree.p_compare = compare;
    return tree;
}

NRTreeNodeType* NRTreeType_Insert_(NRTreeType* p_tree, NRTreeNodeType* p_node) {
    p_node->p_l = nullptr;
    p_node->p_r = nullptr;
    InsertRecursive_(p_node, p_tree->p_compare, &p_tree->p_root);
    return p_node;
}

NRbool NRTreeType_Each_(NRTreeType* p_tree, NRTreeEachProcType proc) {
    return EachRecursive_(p_tree->p_root, proc);
}
