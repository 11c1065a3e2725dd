// Effect trees drawn at fixed points of the frame instead of with the other
// effects: each of the pre-shadow, pre-characters, after-sea and after-3D
// lists keeps its nodes in descending priority, equal priorities in the
// order they were added.
#pragma once

struct EfctHeader;

struct EfctSpecialRenderWork {
    EfctHeader* header;   // the effect tree
    EfctSpecialRenderWork* pre;
    EfctSpecialRenderWork* next;
    int priority;
};

struct EfctSpecialRenderList {
    EfctSpecialRenderWork* top_w;
    EfctSpecialRenderWork* bottom_w;
};

// A node (engine heap) inserted by priority; null when none can be made.
EfctSpecialRenderWork* EfctSpecialRenderAdd(EfctSpecialRenderList* list, EfctHeader* header, int priority);
// Unlinks and frees the first node of the header; nothing when there is none.
void EfctSpecialRenderDel(EfctSpecialRenderList* list, EfctHeader* header);
// Draws every node's tree from the head, between the default tests and the
// default draw environment.
void EfctSpecialRender(const EfctSpecialRenderList* list);
