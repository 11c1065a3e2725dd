// Effect trees drawn at fixed points of the frame instead of with the other
// effects: each of the pre-shadow, pre-characters, after-sea and after-3D
// lists keeps its nodes in descending priority, equal priorities in the
// order they were added.
#pragma once

struct EfctHeader;

struct EfctPassRenderWork {
    EfctHeader* header;   // the effect tree
    EfctPassRenderWork* pre;
    EfctPassRenderWork* next;
    int priority;
};

struct EfctPassRenderList {
    EfctPassRenderWork* top_w;
    EfctPassRenderWork* bottom_w;
};

// A node (engine heap) inserted by priority; null when none can be made.
EfctPassRenderWork* EfctPassRenderAdd(EfctPassRenderList* list, EfctHeader* header, int priority);
// Unlinks and frees the first node of the header; nothing when there is none.
void EfctPassRenderDel(EfctPassRenderList* list, EfctHeader* header);
// Draws every node's tree from the head, between the default tests and the
// default draw environment.
void EfctPassRender(const EfctPassRenderList* list);
