// Most-recently-used order of the texture caches: an intrusive doubly linked
// list through the link fields Prev and Next of the cache's own nodes, which
// carry the texture number `no` (0 never matches).
#pragma once
#include "zu/zu_types.h"

template <class Node, Node* Node::*Prev, Node* Node::*Next>
struct TexList {
    Node* head;
    Node* tail;

    void Unlink(Node* n) {
        (n->*Prev ? (n->*Prev)->*Next : head) = n->*Next;
        (n->*Next ? (n->*Next)->*Prev : tail) = n->*Prev;
        n->*Prev = n->*Next = nullptr;
    }
    void PushHead(Node* n) {
        n->*Prev = nullptr;
        n->*Next = head;
        (head ? head->*Prev : tail) = n;
        head = n;
    }
    void PushTail(Node* n) {
        n->*Next = nullptr;
        n->*Prev = tail;
        (tail ? tail->*Next : head) = n;
        tail = n;
    }
    Node* Find(u_int no) const {
        if (no == 0) return nullptr;
        for (Node* n = head; n; n = n->*Next)
            if (n->no == no) return n;
        return nullptr;
    }
    // Lookup by number: the hit becomes the most recently used entry.
    Node* SearchNode(u_int no) {
        Node* n = Find(no);
        if (n && n != head) {
            Unlink(n);
            PushHead(n);
        }
        return n;
    }
};
