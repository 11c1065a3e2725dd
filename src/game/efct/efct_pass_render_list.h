// Effect trees drawn at fixed points of the frame instead of with the other
// effects: each of the pre-shadow, pre-characters, after-sea and after-3D
// lists keeps its nodes in descending priority, equal priorities in the
// order they were added.
#pragma once

struct EfctHeader;

struct EfctPassRenderWork {
    EfctHeader* header;  // the effect tree
    EfctPassRenderWork* pre;
    EfctPassRenderWork* next;
    int priority;
};

struct EfctPassRenderList {
    EfctPassRenderWork* top_w;
    EfctPassRenderWork* bottom_w;
};

// A node (engine heap) inserted by priority; null when none can be made.
// The node is kept in the header's own field for the list (`slot`), so that
// the header's destruction finds every list it is in; no caller keeps it.
void* EfctPassRenderAdd(EfctPassRenderList* list, EfctHeader* header, int priority, void* EfctHeader::*slot);
// Unlinks and frees the header's node (its field) and clears the field;
// nothing when there is none.
void EfctPassRenderDel(EfctPassRenderList* list, EfctHeader* header, void* EfctHeader::*slot);
// Unlinks and frees every node, leaving the headers alone.
void EfctPassRenderClear(EfctPassRenderList* list);
// Draws every node's tree from the head, between the default tests and the
// default draw environment.
void EfctPassRender(const EfctPassRenderList* list);
