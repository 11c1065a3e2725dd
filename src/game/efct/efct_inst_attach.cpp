/*
 * Carries out the effect instructions that tie an instance or its children to characters and
 * frames, make characters look, hook effects into character rendering and set the depth-test bits.
 * Each handler reads its operands from index 1 with EfctInstArg, does its work and returns the
 * result of EfctInstFinish, even when there was nothing to do. Where a handler works on selected
 * children, operand 1 is the selection and the others move up by one. Most handlers are thin
 * wrappers that pick a kind or a callback for a shared helper.
 */
#include "src/game/efct/efct_inst_attach.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_control_data.h"
#include "src/game/efct/efct_inst_flow.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_tree.h"

namespace {

// TO_POS means the character itself instead of one of its nodes. Whether its position or its whole
// matrix is followed depends on posOnly, so EfctBasicInstAttachCharaMat is TO_POS with posOnly 0.
enum Attach { TO_BONE, TO_NULL, TO_POS };

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

// Magic-control flg bits that let the battle characters look.
constexpr u32 EMC_FLG_BATTLE = 0x2;
constexpr u32 EMC_FLG_LOOK = 0x800;

// follow: 0 the whole matrix of the node or character, 1 its position only.
void attach(EfctHeader* target, Attach kind, int role, int no, int node, int posOnly) {
    switch (kind) {
    case TO_BONE: EfctBasicAttachCharaBone(target, role, no, node, posOnly); break;
    case TO_NULL: EfctBasicAttachCharaNull(target, role, no, node, posOnly); break;
    case TO_POS: EfctBasicAttachCharaPos(target, role, no, posOnly); break;
    }
}

// Operands: role, charaNo and, for a bone or null, its number.
int attach_self(EfctHeader* h, Attach kind, int posOnly) {
    // Operand 3 is read only for a bone or null; a character attach has no such operand, and
    // attach ignores the 0 passed in its place.
    attach(h, kind, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i, kind == TO_POS ? 0 : EfctInstArg(h, 3).i, posOnly);
    return finish(h);
}

// Each selected child with its own header, so its own magic control finds
// the character.
int attach_children(EfctHeader* h, Attach kind, int posOnly) {
    // Operand 1 holds the child selection, so role, number and node sit one place higher than in
    // attach_self.
    const int role = EfctInstArg(h, 2).i;
    const int no = EfctInstArg(h, 3).i;
    const int node = kind == TO_POS ? 0 : EfctInstArg(h, 4).i;
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { attach(c, kind, role, no, node, posOnly); });
    return finish(h);
}

int chara_render(EfctHeader* h, void (*set)(EfctHeader*, SubCharacter*)) {
    set(h, EfctBasicGetChara(h, EfctInstArg(h, 1).i, EfctInstArg(h, 2).i));
    return finish(h);
}

// The character is found through the instance; each selected child is hooked on it.
int child_chara_render(EfctHeader* h, void (*set)(EfctHeader*, SubCharacter*)) {
    // Looked up once, so every selected child is given the same character, unlike attach_children,
    // where the lookup is left to each child.
    SubCharacter* sc = EfctBasicGetChara(h, EfctInstArg(h, 2).i, EfctInstArg(h, 3).i);
    EfctInstEachChild(h, EfctInstArg(h, 1).i, [&](EfctHeader* c) { set(c, sc); });
    return finish(h);
}

int look(EfctHeader* h, void (*one)(EfctHeader*, int, int), void (*all)(EfctHeader*, int)) {
    EfctHeader* emc = h->magicControl;
    // Either bit is enough here, while look_all_targets insists on the battle bit. With no magic
    // control, or neither bit set, the instruction just finishes.
    if (emc && (emc->core.flg & (EMC_FLG_BATTLE | EMC_FLG_LOOK))) {
        const int role = EfctInstArg(h, 1).i;
        const int no = EfctInstArg(h, 2).i;
        // A negative number stands for every character of the role: role 1 with number -1 calls
        // all(emc, 1).
        if (no >= 0)
            one(emc, role, no);
        else
            all(emc, role);
    }
    return finish(h);
}

int look_all_targets(EfctHeader* h, void (*f)(EfctControlData*)) {
    EfctHeader* emc = h->magicControl;
    // The cast relies on the header being at the very start of EfctMagicControl.
    if (emc && (emc->core.flg & EMC_FLG_BATTLE)) f(reinterpret_cast<EfctMagicControl*>(emc)->ecd);
    return finish(h);
}

}  // namespace

int EfctBasicInstAttachCharaBone(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_BONE, 0); }
int EfctBasicInstAttachCharaBonePos(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_BONE, 1); }
int EfctBasicInstAttachCharaNull(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_NULL, 0); }
int EfctBasicInstAttachCharaNullPos(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_NULL, 1); }
int EfctBasicInstAttachCharaPos(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_POS, 1); }
int EfctBasicInstAttachCharaMat(EfctHeader* thisEfct) { return attach_self(thisEfct, TO_POS, 0); }
int EfctBasicInstAttachChildCharaBone(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_BONE, 0); }
int EfctBasicInstAttachChildCharaBonePos(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_BONE, 1); }
int EfctBasicInstAttachChildCharaNull(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_NULL, 0); }
int EfctBasicInstAttachChildCharaNullPos(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_NULL, 1); }
int EfctBasicInstAttachChildCharaPos(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_POS, 1); }
int EfctBasicInstAttachChildCharaMat(EfctHeader* thisEfct) { return attach_children(thisEfct, TO_POS, 0); }

int EfctBasicInstDetachCharaBone(EfctHeader* thisEfct) {
    EfctBasicDetachBone(thisEfct);
    return finish(thisEfct);
}

int EfctBasicInstDetachChildCharaBone(EfctHeader* thisEfct) {
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, EfctBasicDetachBone);
    return finish(thisEfct);
}

int EfctBasicInstChildFrameSetParent(EfctHeader* thisEfct) {
    EfctFrame* p = thisEfct->frame;
    const int reset = EfctInstArg(thisEfct, 2).i;
    if (!p) return finish(thisEfct);
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) {
        EfctFrame* f = c->frame;
        // A child may share the instance's own frame, and a frame cannot be its own parent.
        if (!f || f == p) return;
        // Done before the parent test, so a child already under p is reset too. Without the reset
        // the local matrix is kept and now counts from p: local (2, 0, 0) under an unrotated p at
        // (10, 0, 0) lands at world (12, 0, 0).
        if (reset) EfctFrameSetIdentity(f);
        // Linking it again would move the child to the front of p's list and mark it dirty for
        // nothing.
        if (f->parent == p) return;
        if (f->parent) EfctFrameRemoveChild(f);
        EfctFrameAddChild(p, f);
    });
    return finish(thisEfct);
}

int EfctBasicInstChildFrameRemoveParent(EfctHeader* thisEfct) {
    // Nonzero keeps the child's place in the world. With 0 only the local matrix is kept, so a
    // child at local (2, 0, 0) under an unrotated parent at (10, 0, 0) jumps from x 12 to x 2.
    const int keep = EfctInstArg(thisEfct, 2).i;
    EfctInstEachChild(thisEfct, EfctInstArg(thisEfct, 1).i, [&](EfctHeader* c) {
        if (!c->frame) return;
        if (keep)
            EfctFrameRemoveChildKeepLTM(c->frame);
        else
            EfctFrameRemoveChild(c->frame);
    });
    return finish(thisEfct);
}

int EfctBasicInstLookChara(EfctHeader* thisEfct) { return look(thisEfct, EMCLookStart, EMCLookStartAll); }
int EfctBasicInstLookCharaEnd(EfctHeader* thisEfct) { return look(thisEfct, EMCLookEnd, EMCLookEndAll); }
int EfctBasicInstLookAllTarget(EfctHeader* thisEfct) {
    return look_all_targets(thisEfct, EfctControlDataAllTargetLookStart);
}
int EfctBasicInstLookAllTargetEnd(EfctHeader* thisEfct) {
    return look_all_targets(thisEfct, EfctControlDataAllTargetLookEnd);
}

int EfctBasicInstSetCharaPreRender(EfctHeader* thisEfct) {
    return chara_render(thisEfct, EfctBasicSetSelfToCharaPreRender);
}
int EfctBasicInstSetCharaPostRender(EfctHeader* thisEfct) {
    return chara_render(thisEfct, EfctBasicSetSelfToCharaPostRender);
}
int EfctBasicInstChildSetCharaPreRender(EfctHeader* thisEfct) {
    return child_chara_render(thisEfct, EfctBasicSetSelfToCharaPreRender);
}
int EfctBasicInstChildSetCharaPostRender(EfctHeader* thisEfct) {
    return child_chara_render(thisEfct, EfctBasicSetSelfToCharaPostRender);
}

int EfctBasicInstSetDepthTestModeFlg(EfctHeader* thisEfct) {
    const int which = EfctInstArg(thisEfct, 1).i;
    const int on = EfctInstArg(thisEfct, 2).i;
    // A nonzero `which` selects bit 1, zero selects bit 2. Setting one bit clears the other, so
    // both are never left on by a set: a flag of 2 with which 1 and on 1 becomes (2 | 1) & ~2 = 1.
    // Clearing touches the selected bit alone.
    u8& t = thisEfct->core.testFlg;
    if (which && on)
        t = static_cast<u8>((t | 1) & ~2);
    else if (which)
        t &= static_cast<u8>(~1);
    else if (on)
        t = static_cast<u8>((t | 2) & ~1);
    else
        t &= static_cast<u8>(~2);
    return finish(thisEfct);
}

int EfctBasicInstAllSetDepthTestModeFlg(EfctHeader* thisEfct) {
    const int which = EfctInstArg(thisEfct, 1).i;
    const int on = EfctInstArg(thisEfct, 2).i;
    // Follows the same rule as EfctBasicInstSetDepthTestModeFlg: the opposite bit is cleared only
    // when the selected one is turned on, so switching a bit off leaves the other as each child
    // had it.
    if (which) {
        EfctBasicSetAllChildTestFlg(thisEfct, 1, on);
        if (on) EfctBasicSetAllChildTestFlg(thisEfct, 2, 0);
    } else {
        if (on) EfctBasicSetAllChildTestFlg(thisEfct, 1, 0);
        EfctBasicSetAllChildTestFlg(thisEfct, 2, on);
    }
    return finish(thisEfct);
}
