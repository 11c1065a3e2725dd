/*
 * Keeps trees of transform nodes and works out their world matrices. Each node has a local matrix
 * and a cached world matrix, LTM. Changing the local one through the functions here marks the node
 * and its subtree dirty, and EfctFrameUpdate or the pass started by EfctFrameWorkUpdate later
 * recomputes what is marked, parents before children. The pass starts from the parentless nodes
 * held in the slot table of frameWork. A node can also follow a character or the camera, which
 * rewrites its local matrix before the recompute, or drive a character from its LTM afterwards.
 */
#include "src/game/efct/efct_frame.h"

#include <cmath>
#include <cstring>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/map3d/m3_sc.h"
#include "src/map3d/m3_view.h"
#include "zu/sys/zu_memory.h"

namespace {

EfctFrameWork frameWork;
int frameInitNums;   // frames initialised and not yet cleared

void unit(zuMat* m) { sceVu0UnitMatrix(m->m); }

// x, y and z divided by their length; w kept. A zero row stays as it is.
void normalize3(zuFVec* v) {
    const float len = std::sqrt(v->x * v->x + v->y * v->y + v->z * v->z);
    if (len <= 0.0f) return;
    const float r = 1.0f / len;
    v->x *= r;
    v->y *= r;
    v->z *= r;
}

void set_root(EfctFrame* frame, EfctFrame* root) {
    // Keeps every descendant's root valid when a subtree moves, so that no
    // frame points at a root that was freed.
    frame->root = root;
    for (EfctFrame* c = frame->child; c; c = c->next) set_root(c, root);
}

// The world matrix of skeleton node skNo with its axes normalised; 0 when
// the character has no such node.
int skeleton_axes(zuMat* out, SubCharacter* sc, int skNo) {
    if (!EfctSCGetSkeltonMat(out, sc, skNo)) return 0;
    for (int i = 0; i < 3; i++) normalize3(&out->v[i]);
    return 1;
}

void attach_skelton(EfctFrame* f) {
    zuMat m;
    // Without the node the frame keeps its last matrix and is not marked dirty.
    if (!skeleton_axes(&m, f->subChara, f->skNo)) return;
    f->matrix = m;
    EfctFrameUpdateObjects(f);
}

void attach_pos(EfctFrame* f) {
    f->matrix.v[3] = f->subChara->pos;
    f->matrix.v[3].w = 1.0f;
    EfctFrameUpdateObjects(f);
}

void attach_lumber_pos(EfctFrame* f) {
    zuMat m;
    if (!skeleton_axes(&m, f->subChara, 0)) return;
    // Node 0 gives the axes, x and z, while the character's position gives the height: a node at
    // (3, 9, 4) on a character at y 0 puts the frame at (3, 0, 4).
    m.v[3].y = f->subChara->pos.y;
    f->matrix = m;
    EfctFrameUpdateObjects(f);
}

void attach_camera_rot(EfctFrame* f) {
    const zuMat* r = CameraMatrixR();
    for (int i = 0; i < 3; i++) f->matrix.v[i] = r->v[i];
    EfctFrameUpdateObjects(f);
}

void attach_skelton_pos(EfctFrame* f) {
    zuFVec p;
    // A missing node puts the frame at the origin, whereas attach_skelton would keep the old
    // place.
    if (!EfctSCGetSkeltonPos(&p, f->subChara, f->skNo)) p = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    p.w = 1.0f;
    f->matrix.v[3] = p;
    EfctFrameUpdateObjects(f);
}

void attach_chara_mat(EfctFrame* f) {
    for (int i = 0; i < 3; i++) {
        f->matrix.v[i] = f->subChara->mat.v[i];
        normalize3(&f->matrix.v[i]);
    }
    f->matrix.v[3] = f->subChara->mat.v[3];
    EfctFrameUpdateObjects(f);
}

void attach_chara_to_me(EfctFrame* f) {
    SubCharacter* sc = f->subChara;
    zuMat m;
    for (int i = 0; i < 3; i++) {
        m.v[i] = f->LTM.v[i];
        // The frame's scale is divided out and the character's put in: a frame axis of length 3
        // with a character scale of 2 ends at length 2.
        normalize3(&m.v[i]);
        m.v[i].x *= sc->scale;
        m.v[i].y *= sc->scale;
        m.v[i].z *= sc->scale;
    }
    m.v[3] = zuFVec{0.0f, 0.0f, 0.0f, 1.0f};
    SCSetRotMat(sc, &m);
    SCSetPos(sc, &f->LTM.v[3]);
}

void attach_ride_chara_to_me(EfctFrame* f) {
    // The ride-on partner comes from the battle's access layer, not built
    // yet: the rider alone follows the frame.
    SCSetPos(f->subChara, &f->LTM.v[3]);
}

using AttachFunc = void (*)(EfctFrame*);
// Indexed by attachMode, so the entries must stay in the order of the mode constants.
const AttachFunc efctFrameUpdateAttachFuncTable[7] = {
    attach_skelton, attach_pos, attach_lumber_pos, attach_lumber_pos, attach_camera_rot, attach_skelton_pos, attach_chara_mat,
};
const AttachFunc efctFrameUpdateAttachToMeFuncTable[2] = {attach_chara_to_me, attach_ride_chara_to_me};

void attach_in(EfctFrame* f) {
    if (f->attachMode > EFCT_FRAME_ATTACH_CHARA_MAT) return;
    // The camera mode needs no character; for the other modes a null subChara means detached.
    if (!f->subChara && f->attachMode != EFCT_FRAME_ATTACH_CAMERA_ROT) return;
    efctFrameUpdateAttachFuncTable[f->attachMode](f);
}

void attach_out(EfctFrame* f) {
    if (!f->subChara) return;
    if (f->attachMode == EFCT_FRAME_ATTACH_CHARA_TO_ME || f->attachMode == EFCT_FRAME_ATTACH_RIDE_CHARA_TO_ME)
        efctFrameUpdateAttachToMeFuncTable[f->attachMode - EFCT_FRAME_ATTACH_CHARA_TO_ME](f);
}

// Reads the parent's LTM as it stands, so the parent must have been brought up to date first.
void compute_ltm(EfctFrame* f) {
    if (f->parent)
        sceVu0MulMatrix(f->LTM.m, f->parent->LTM.m, f->matrix.m);
    else
        f->LTM = f->matrix;
}

void update_descendants(EfctFrame* frame) {
    for (EfctFrame* c = frame->child; c; c = c->next) {
        if (c->dirtyFlg || c->groundFlg) {
            compute_ltm(c);
            EfctFrameDecDirtyCount(c, 1);
        }
        attach_out(c);
        // A clean child is still entered, since a frame further down may have been moved on its
        // own.
        update_descendants(c);
    }
}

void clear_tree(EfctFrame* frame) {
    while (EfctFrame* c = frame->child) {
        clear_tree(c);
        EfctFrameClear(c);
    }
    EfctFrameClear(frame);
}

void give_back_rotation(SubCharacter* sc) {
    if (!sc) return;
    SCSetRot(sc, &sc->rot);
    SCUpdateMatrix(sc);
}

void set_attach(EfctFrame* frame, SubCharacter* sc, int skNo, int mode) {
    frame->attachMode = static_cast<u8>(mode);
    frame->subChara = sc;
    frame->skNo = skNo;
}

}  // namespace

// ---- life ----

EfctFrame* EfctFrameCreate() {
    EfctFrame* f = static_cast<EfctFrame*>(EfctControlWorkAlloc(sizeof(EfctFrame), __func__));
    if (!f) return nullptr;
    EfctFrameInit(f);
    // Replaces the address EfctFrameInit stored, which lies in this function, with that of the
    // caller who asked for the frame.
    f->pc = __builtin_return_address(0);
    return f;
}

EfctFrame* EfctFrameInit(EfctFrame* frame) {
    if (!frame) return nullptr;
    // All links are wiped, so the frame must not be in a tree or hold a root slot at this point.
    std::memset(static_cast<void*>(frame), 0, sizeof(*frame));
    frame->pc = __builtin_return_address(0);
    frame->skNo = -1;
    frame->root = frame;
    unit(&frame->LTM);
    unit(&frame->matrix);
    EfctFrameWorkAddRootFrame(frame);
    frameInitNums++;
    return frame;
}

EfctFrame* EfctFrameClear(EfctFrame* frame) {
    if (!frame) return nullptr;
    if (frame->parent) {
        EfctFrameDeleteRelation(frame->parent, frame);
        EfctFrameRemoveMyChild(frame);
    } else {
        EfctFrameWorkDeleteRootFrame(frame);
    }
    // Only these two modes drive the character, so only they hand its own rotation back.
    if (frame->attachMode == EFCT_FRAME_ATTACH_CHARA_TO_ME || frame->attachMode == EFCT_FRAME_ATTACH_RIDE_CHARA_TO_ME)
        give_back_rotation(frame->subChara);
    frame->subChara = nullptr;
    frameInitNums--;
    return frame;
}

void EfctFrameDestroy(EfctFrame* frame) {
    if (!frame) return;
    EfctFrameClear(frame);
    EfctControlWorkFree(frame);
}

void EfctFrameDestroyAndRemoveChild(EfctFrame* frame) {
    if (!frame) return;
    // Once made a root, the frame is cleared by the root path, which enters its children in the
    // root table.
    if (frame->parent) EfctFrameRemoveChild(frame);
    EfctFrameDestroy(frame);
}

// Frees the subtree from the leaves up but keeps `frame` itself, which loses its root slot. Every
// descendant must come from EfctFrameCreate, since each is freed by EfctFrameDestroy.
void EfctFrameAllChildDestroy(EfctFrame* frame) {
    if (!frame) return;
    if (frame->list) EfctFrameWorkDeleteRootFrameTable(&frameWork, frame);
    while (EfctFrame* c = frame->child) {
        EfctFrameAllChildDestroy(c);
        EfctFrameDeleteRelation(frame, c);
        c->root = c;
        EfctFrameDestroy(c);
    }
}

int EfctFrameNumsGet() { return frameInitNums; }

// ---- tree ----

EfctFrame* EfctFrameGetParent(EfctFrame* frame) { return frame ? frame->parent : nullptr; }

EfctFrame* EfctFrameAddChild(EfctFrame* parent, EfctFrame* child) {
    // Only a frame given as its own parent is turned away. The child must not be an ancestor of
    // `parent` either, because set_root would then follow the loop without end.
    if (!parent || !child || parent == child) return child;
    if (child->parent) EfctFrameRemoveChild(child);
    // EfctFrameRemoveChild may just have given the child a slot. A frame both in the table and
    // under a parent would be visited twice in a pass.
    if (child->list) EfctFrameWorkDeleteRootFrameTable(&frameWork, child);
    child->next = parent->child;
    parent->child = child;
    child->parent = parent;
    set_root(child, parent->root);
    // The child takes on the parent's pending count, plus one of its own if it was clean. Under a
    // parent at 2 a clean child gets 3: two come off as the frames above are recomputed and one is
    // left for itself.
    EfctFrameAddDirtyCountMain(child, parent->dirtyCount);
    return child;
}

EfctFrame* EfctFrameSetParent(EfctFrame* child, EfctFrame* parent) { return EfctFrameAddChild(parent, child); }

EfctFrame* EfctFrameRemoveChild(EfctFrame* frame) {
    if (!frame || !frame->parent) return frame;
    EfctFrame* parent = frame->parent;
    EfctFrameDeleteRelation(parent, frame);
    // Takes off the share that belonged to the old parent's pending recomputes, the reverse of
    // EfctFrameAddChild.
    EfctFrameDecDirtyCountMain(frame, parent->dirtyCount);
    // Makes the frame dirty even if both were clean, because its LTM still includes the old
    // parent.
    EfctFrameAddDirtyCount(frame, 0);
    set_root(frame, frame);
    EfctFrameWorkAddToRootFrameTable(&frameWork, frame);
    return frame;
}

EfctFrame* EfctFrameRemoveChildKeepLTM(EfctFrame* frame) {
    if (!frame || !frame->parent) return frame;
    // Copied while the parent link is still there. With an unrotated parent at (10, 0, 0) and the
    // frame at local (2, 0, 0), the new local matrix holds (12, 0, 0), so the world place stays.
    const zuMat parentLTM = *EfctFrameGetLTM(frame->parent);
    EfctFrameRemoveChild(frame);
    sceVu0MulMatrix(frame->matrix.m, parentLTM.m, frame->matrix.m);
    return frame;
}

EfctFrame* EfctFrameRemoveMyChild(EfctFrame* frame) {
    if (!frame) return nullptr;
    EfctFrame* c = frame->child;
    while (c) {
        EfctFrame* n = c->next;
        EfctFrameDecDirtyCountMain(c, frame->dirtyCount);
        c->parent = nullptr;
        c->next = nullptr;
        set_root(c, c);
        c = n;
    }
    frame->child = nullptr;
    return frame;
}

EfctFrame* EfctFrameAddNext(EfctFrame* parent, EfctFrame* child) {
    // Puts child right after `parent` among its siblings.
    if (!parent || !child) return child;
    child->next = parent->next;
    parent->next = child;
    child->parent = parent->parent;
    return child;
}

// Finds the sibling just before `frame`, which unlinking from a singly linked list needs. Null
// means that the frame is first or not in the list; asking for null gives the last child.
EfctFrame* EfctFrameFindFrameBySibling(EfctFrame* parent, EfctFrame* frame) {
    if (!parent) return nullptr;
    for (EfctFrame* c = parent->child; c; c = c->next)
        if (c->next == frame) return c;
    return nullptr;
}

// Changes links only: dirty counts, root and the root table are left to the caller. A child that
// is not in the list comes back unchanged.
EfctFrame* EfctFrameDeleteRelation(EfctFrame* parent, EfctFrame* child) {
    if (!parent || !child) return child;
    if (parent->child == child) {
        parent->child = child->next;
    } else if (EfctFrame* before = EfctFrameFindFrameBySibling(parent, child)) {
        before->next = child->next;
    } else {
        return child;
    }
    child->parent = nullptr;
    child->next = nullptr;
    return child;
}

EfctFrame* EfctFrameDeleteAllRelation(EfctFrame* parent) {
    if (!parent) return nullptr;
    while (parent->child) EfctFrameDeleteRelation(parent, parent->child);
    return parent;
}

// Calls func on a frame after its whole subtree. A null result stops only the current sibling
// list, and the levels above go on. Otherwise the walk continues from the frame func returned,
// which must still be alive and linked.
EfctFrame* EfctFrameForAllChildren(EfctFrame* frame, EfctFrame* (*func)(EfctFrame*, void*), void* data) {
    if (!frame) return nullptr;
    EfctFrame* c = frame->child;
    while (c) {
        EfctFrameForAllChildren(c, func, data);
        EfctFrame* r = func(c, data);
        if (!r) break;
        c = r->next;
    }
    return frame;
}

// ---- matrices ----

zuMat* EfctFrameGetMatrix(EfctFrame* frame) { return frame ? &frame->matrix : nullptr; }

zuMat* EfctFrameGetLTM(EfctFrame* frame) {
    if (!frame) return nullptr;
    EfctFrameUpdate(frame);
    return &frame->LTM;
}

// Returns 1 if the LTM was recomputed. A clean frame does not look at its parent, because marking
// a parent dirty marks its whole subtree too.
int EfctFrameUpdate(EfctFrame* frame) {
    if (!frame) return 0;
    // Has to come before the dirty test, since following a character or the camera is what marks
    // the frame.
    attach_in(frame);
    if (frame->dirtyFlg || frame->groundFlg) {
        // Besides making the parent's LTM current, recomputing a dirty parent takes its share off
        // this frame's count.
        if (frame->parent) EfctFrameUpdate(frame->parent);
        compute_ltm(frame);
        EfctFrameDecDirtyCount(frame, 1);
        attach_out(frame);
        return 1;
    }
    // A clean frame still drives its character, which other code may have moved in the meantime.
    attach_out(frame);
    return 0;
}

void EfctFrameUpdateAllChild(EfctFrame* frame) {
    if (!frame) return;
    EfctFrameUpdate(frame);
    update_descendants(frame);
}

void EfctFrameUpdateObjects(EfctFrame* frame) { EfctFrameAddDirtyCount(frame, 0); }

void EfctFrameSetIdentity(EfctFrame* frame) {
    if (!frame) return;
    unit(&frame->matrix);
    EfctFrameUpdateObjects(frame);
}

void EfctFrameTranslate(EfctFrame* frame, const zuFVec* pos) {
    if (!frame || !pos) return;
    // Sets the position outright instead of adding to it, and ignores the w of pos.
    frame->matrix.v[3] = zuFVec{pos->x, pos->y, pos->z, 1.0f};
    EfctFrameUpdateObjects(frame);
}

void EfctFrameTranslateWorldPos(EfctFrame* frame, const zuFVec* pos) {
    if (!frame || !pos) return;
    zuFVec p{pos->x, pos->y, pos->z, 1.0f};
    if (frame->parent) {
        zuMat inv;
        // The world point is taken through the inverse of the parent's LTM as a row vector with w
        // 1. For an unrotated parent at (10, 0, 0), world x 12 gives 12 - 10 = 2 as local x.
        sceVu0InversMatrix(inv.m, EfctFrameGetLTM(frame->parent)->m);
        zuFVec q;
        q.x = p.x * inv.m[0][0] + p.y * inv.m[1][0] + p.z * inv.m[2][0] + inv.m[3][0];
        q.y = p.x * inv.m[0][1] + p.y * inv.m[1][1] + p.z * inv.m[2][1] + inv.m[3][1];
        q.z = p.x * inv.m[0][2] + p.y * inv.m[1][2] + p.z * inv.m[2][2] + inv.m[3][2];
        q.w = 1.0f;
        p = q;
    }
    EfctFrameTranslate(frame, &p);
}

const zuFVec* EfctFrameRotateXYZ(EfctFrame* frame, const zuFVec* rot) {
    if (!frame || !rot) return rot;
    zuMat m;
    unit(&m);
    sceVu0RotMatrixX(m.m, m.m, rot->x);
    sceVu0RotMatrixY(m.m, m.m, rot->y);
    sceVu0RotMatrixZ(m.m, m.m, rot->z);
    // The whole matrix is replaced, translation included, so a position has to be set after the
    // rotation.
    frame->matrix = m;
    EfctFrameUpdateObjects(frame);
    return rot;
}

// ---- attach ----

void EfctFrameAttachSkelton(EfctFrame* frame, SubCharacter* sc, int skNo) {
    if (!frame || !sc) return;
    set_attach(frame, sc, skNo, EFCT_FRAME_ATTACH_SKELTON);
    attach_in(frame);
}

void EfctFrameAttachSCPos(EfctFrame* frame, SubCharacter* sc) {
    if (!frame || !sc) return;
    set_attach(frame, sc, -1, EFCT_FRAME_ATTACH_POS);
    attach_in(frame);
}

void EfctFrameAttachSCLumberPos(EfctFrame* frame, SubCharacter* sc) {
    if (!frame || !sc) return;
    set_attach(frame, sc, -1, EFCT_FRAME_ATTACH_LUMBER_POS);
    frame->lumbarSkNo = 0;
    attach_in(frame);
}

void EfctFrameAttachCameraRot(EfctFrame* frame) {
    if (!frame) return;
    set_attach(frame, nullptr, -1, EFCT_FRAME_ATTACH_CAMERA_ROT);
    attach_in(frame);
}

void EfctFrameAttachSkeltonPos(EfctFrame* frame, SubCharacter* sc, int skNo) {
    if (!frame || !sc) return;
    set_attach(frame, sc, skNo, EFCT_FRAME_ATTACH_SKELTON_POS);
    attach_in(frame);
}

void EfctFrameAttachSCMat(EfctFrame* frame, SubCharacter* sc) {
    if (!frame || !sc) return;
    set_attach(frame, sc, -1, EFCT_FRAME_ATTACH_CHARA_MAT);
    attach_in(frame);
}

void EfctFrameAttachSCMatToMe(EfctFrame* frame, SubCharacter* sc) {
    if (!frame || !sc) return;
    // The character is not touched yet; it first moves when the next update reaches attach_out.
    set_attach(frame, sc, -1, EFCT_FRAME_ATTACH_CHARA_TO_ME);
}

void EfctFrameAttachSlgRideSCMatToMe(EfctFrame* frame, SubCharacter* sc) {
    if (!frame || !sc) return;
    set_attach(frame, sc, -1, EFCT_FRAME_ATTACH_RIDE_CHARA_TO_ME);
}

void EfctFrameDetachSCMatToMe(EfctFrame* frame) {
    if (!frame) return;
    give_back_rotation(frame->subChara);
    // The null character is what ends the attachment. attachMode stays, but a later EfctFrameClear
    // then has no character to turn back.
    frame->subChara = nullptr;
    frame->skNo = -1;
}

void EfctFrameDetachSlgRideSCMatToMe(EfctFrame* frame) { EfctFrameDetachSCMatToMe(frame); }

void EfctFrameDetachSkelton(EfctFrame* frame) {
    if (frame) frame->subChara = nullptr;
}

zuSkelton* EfctFrameGetSkelton(EfctFrame* frame) {
    if (!frame || !frame->subChara || frame->skNo < 1) return nullptr;
    return SCSkelton(frame->subChara, frame->skNo);
}

// ---- dirty counts ----

void EfctFrameAddDirtyCount(EfctFrame* frame, int count) {
    if (!frame) return;
    // dirtyCount is the number of pending recomputes on the way down to this frame, its own
    // included. On a clean chain of three, a call with 0 on the top gives 1, 2 and 3; a second
    // call before any update adds 0 to each.
    const int n = frame->dirtyFlg ? count : count + 1;
    frame->dirtyFlg = 1;
    frame->dirtyCount = static_cast<u16>(frame->dirtyCount + n);
    for (EfctFrame* c = frame->child; c; c = c->next) EfctFrameAddDirtyCountMain(c, n);
}

void EfctFrameAddDirtyCountMain(EfctFrame* child, int count) {
    if (!child) return;
    const int m = child->dirtyFlg ? count : count + 1;
    child->dirtyFlg = 1;
    child->dirtyCount = static_cast<u16>(child->dirtyCount + m);
    for (EfctFrame* c = child->child; c; c = c->next) EfctFrameAddDirtyCountMain(c, m);
}

void EfctFrameDecDirtyCount(EfctFrame* frame, int count) {
    // A clean frame recomputed only for groundFlg must not use up counts that its children hold
    // for their own moves.
    if (!frame || !frame->dirtyFlg) return;
    EfctFrameDecDirtyCountMain(frame, count);
}

void EfctFrameDecDirtyCountMain(EfctFrame* child, int count) {
    if (!child) return;
    // A count never goes below zero: a clean frame stays clean.
    child->dirtyCount = static_cast<u16>(child->dirtyCount > count ? child->dirtyCount - count : 0);
    if (child->dirtyCount == 0) child->dirtyFlg = 0;
    for (EfctFrame* c = child->child; c; c = c->next) EfctFrameDecDirtyCountMain(c, count);
}

// ---- frame work ----

EfctFrameWork* EfctFrameWorkCreate() {
    // Has to run before the first EfctFrameInit: until the free-slot hint is set no root gets a
    // slot, and a reset with live roots would leave them pointing at emptied slots.
    EfctFrameWorkInitRootFrameTable(&frameWork);
    return &frameWork;
}

void EfctFrameWorkDestroy() {
    EfctFrameWorkDestroyRootFrameTable(&frameWork);
    EfctFrameWorkInitRootFrameTable(&frameWork);
}

EfctFrameWork* EfctFrameWorkGetFrameWork() { return &frameWork; }

void EfctFrameWorkUpdate() { EfctFrameWorkUpdateRootFrameTable(&frameWork); }

int EfctFrameWorkAddRootFrame(EfctFrame* frame) {
    if (!frame) return -1;
    return EfctFrameWorkAddToRootFrameTable(&frameWork, frame);
}

int EfctFrameWorkDeleteRootFrame(EfctFrame* frame) {
    if (!frame) return -1;
    // A slot held by the frame is released first, so its children find at least that one free even
    // if the table was full.
    const int r = EfctFrameWorkDeleteRootFrameTable(&frameWork, frame);
    EfctFrame* c = frame->child;
    frame->child = nullptr;
    while (c) {
        EfctFrame* n = c->next;
        c->parent = nullptr;
        c->next = nullptr;
        set_root(c, c);
        EfctFrameWorkAddToRootFrameTable(&frameWork, c);
        c = n;
    }
    return r;
}

void EfctFrameWorkDecFrameNums() {
    if (frameWork.frameNums) frameWork.frameNums--;
}

void EfctFrameWorkInitRootFrameTable(EfctFrameWork* work) {
    std::memset(static_cast<void*>(work), 0, sizeof(*work));
    work->next = &work->rootFrameListTable[0];
}

void EfctFrameWorkDestroyRootFrameTable(EfctFrameWork* work) {
    // Frames live inside instance headers as often as on their own, so the
    // table clears each tree and leaves the memory to its owner.
    while (EfctFrameList* slot = work->top) {
        EfctFrame* f = slot->frame;
        clear_tree(f);
        // EfctFrameClear works on the shared table. This covers a slot still held afterwards,
        // since the loop ends only when top is null.
        if (f->list) EfctFrameWorkDeleteRootFrameTable(work, f);
    }
}

// slot->next is read after the update, so an update must not take its own root out of the table.
void EfctFrameWorkUpdateRootFrameTable(EfctFrameWork* work) {
    // The used list runs from the most recently added root to the first.
    for (EfctFrameList* slot = work->top; slot; slot = slot->next) EfctFrameUpdateAllChild(slot->frame);
}

int EfctFrameWorkAddToRootFrameTable(EfctFrameWork* work, EfctFrame* frame) {
    if (!work || !frame || frame->list) return -1;
    EfctFrameList* slot = EfctFrameWorkGetFreeList(work);
    if (!slot) return -1;
    slot->frame = frame;
    slot->prev = nullptr;
    slot->next = work->top;
    if (work->top) work->top->prev = slot;
    work->top = slot;
    frame->list = slot;
    work->frameNums++;
    work->rootFrameNums++;
    EfctFrameWorkSetNextList(work, slot);
    return work->rootFrameNums;
}

int EfctFrameWorkDeleteRootFrameTable(EfctFrameWork* work, EfctFrame* frame) {
    if (!work || !frame || !frame->list || work->rootFrameNums == 0) return -1;
    EfctFrameList* slot = frame->list;
    if (slot->prev) slot->prev->next = slot->next;
    if (slot->next) slot->next->prev = slot->prev;
    if (work->top == slot) work->top = slot->next;
    slot->next = slot->prev = nullptr;
    slot->frame = nullptr;
    // Keeps the hint on the lowest free slot. With slots 0 to 4 used it is 5; freeing 2 makes it
    // 2, and the next add takes 2 and moves the hint back to 5.
    if (!work->next || slot < work->next) work->next = slot;
    frame->list = nullptr;
    work->rootFrameNums--;
    return 1;
}

EfctFrameList* EfctFrameWorkGetFreeList(EfctFrameWork* work) {
    if (work->rootFrameNums >= EFCT_ROOT_FRAME_MAX || !work->next || work->next->frame) return nullptr;
    return work->next;
}

void EfctFrameWorkSetNextList(EfctFrameWork* work, EfctFrameList* slot) {
    // The hint moves to the next free slot, never past the table's end.
    EfctFrameList* end = work->rootFrameListTable + EFCT_ROOT_FRAME_MAX;
    // Starting at the slot just filled is enough, because the slots below the hint are all in use.
    for (EfctFrameList* s = slot; s < end; s++) {
        if (!s->frame) {
            work->next = s;
            return;
        }
    }
    work->next = nullptr;
}
