/*
 * Builds trees of effect instances from description trees, links them, runs their start, stop,
 * restart and warp, and takes them apart again. Creation looks up the type's function table in the
 * control work, lets its createFunc make the header, fills in the common fields, and then hangs
 * the children under it, either the whole tree at once or one generation per call. Destruction
 * runs the other way, children before their parent, and unhooks a node from the lists that refer
 * to it before destroyFunc gets it. Create, start, stop and restart callbacks run between
 * EfctControlWorkHeapOpen and EfctControlWorkHeapClose, which must stay paired.
 */
#include "src/game/efct/efct_basic.h"

#include <algorithm>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_after3d_render.h"
#include "src/game/efct/efct_after_sea_render.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_pre_characters_render.h"
#include "src/game/efct/efct_pre_shadow_render.h"
#include "src/game/efct/efct_render_list.h"
#include "src/game/g_bezier.h"
#include "src/game/g_flag.h"
#include "src/game/g_option.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int EFCT_DAMAGE_CONTROL = 48;
constexpr int EFCT_RECOVER_CONTROL = 49;
constexpr int EFCT_NODE = 25;
constexpr int EFCT_NODE4 = 29;
// The game flag set while the punishing attack is to do no damage.
constexpr u_int FLAG_PUNISH_NO_DAMAGE = 2113;

using Creator = EfctHeader* (*)(EfctInitData*, EfctHeader*, int);

// The type data of a node: its own, or the first of its variants.
void* type_init_data(const EfctInitData* initData) {
    if (!initData->version) return initData->initData.get();
    // With a nonzero version the same pointer leads to a table of pointers instead of the type
    // data, and entry 0 is taken. A null table gives null type data, which create_type still hands
    // to createFunc.
    const EePtr32<void>* variants = static_cast<const EePtr32<void>*>(initData->initData.get());
    return variants ? variants[0].get() : nullptr;
}

// The node's children, at most childNums, up to the table's terminator.
int child_table_nums(const EfctInitData* initData) {
    const EePtr32<EfctInitData>* table = initData->childInitData.get();
    if (!table) return 0;
    int n = 0;
    while (n < initData->childNums && table[n]) n++;
    return n;
}

// The creator is a parameter so that whole-tree creation and creation by generation share this
// code: the first passes EfctBasicCreateMain, the second EfctBasicCreateOnlyMySelf. A child the
// creator refuses is skipped and its siblings are still made.
void create_children(EfctHeader* header, const EfctInitData* initData, EfctHeader* magicControl, int forceCreate,
                     Creator create) {
    const EePtr32<EfctInitData>* table = initData->childInitData.get();
    const int nums = child_table_nums(initData);
    if (nums == 0) return;
    const int id = EfctControlWorkMapID(initData->id);
    const u32* typeData = static_cast<const u32*>(header->currentInitData);
    // Applies only to mapped ids 25 to 29 whose type data has bit 0 set in its first word; other
    // nodes fall through to the loop that makes all children.
    if (id >= EFCT_NODE && id <= EFCT_NODE4 && typeData && (typeData[0] & 1)) {
        // A unison node makes one child, chosen by the unison level.
        if (EfctControlWorkCheckFlg(EFCT_CONTROL_FORCE_CREATE)) return;
        const int level = EfctControlWorkGetWork()->currentUnisonAttackLevel;
        // Level 3 takes entry 0, level 2 entry 1 and level 1 entry 2; level 0 or below also takes
        // entry 0. Level 4 would give -1, and the range test below then leaves the node without a
        // child.
        const int entry = level > 0 ? 3 - level : 0;
        if (entry < 0 || entry >= nums) return;
        if (EfctHeader* c = create(table[entry].get(), magicControl, forceCreate)) EfctBasicAddChildCore(header, c);
        return;
    }
    // Each child is linked at the head of the list, so the last table entry ends up first: after
    // three entries the list reads childNo 2, 1, 0.
    for (int i = 0; i < nums; i++)
        if (EfctHeader* c = create(table[i].get(), magicControl, forceCreate)) EfctBasicAddChildCore(header, c);
}

// Steps 4 to 7: the type's creation and the node's fields.
EfctHeader* create_type(const EfctBasicFunc* f, EfctInitData* initData, void* typeData, int id,
                        EfctHeader* magicControl, bool main) {
    // The header exists only once createFunc returns, so createFunc cannot rely on the id, name,
    // initData or magicControl set below.
    EfctHeader* h = f->createFunc(typeData);
    if (!h) return nullptr;
    h->core.id = static_cast<u16>(id);
    h->initData = initData;
    std::memcpy(h->name, initData->name, sizeof(h->name));
    // A name that fills all 32 bytes is cut to 31 characters so that it always ends.
    h->name[sizeof(h->name) - 1] = '\0';
    // The node counts its live instances in its own word, claimed written
    // with the node; each destruction gives its count back.
    initData->refCount++;
    // A magic control owns itself: replacing the parameter here makes h->magicControl point to h,
    // and EfctBasicCreateMain then passes that on to the whole subtree.
    if (EfctCheckMagicControlType(id)) {
        magicControl = h;
        EfctMagicControlSetEfctModelNums(h);
        // The no-battle flag holds the battle bit back only when main is set; a node made by
        // EfctBasicCreateOnlyMySelf gets the bit in simulation mode regardless.
        if (gOptionGetSimulationMode() && (!main || !EfctControlWorkCheckFlg(EFCT_CONTROL_NO_BATTLE_FLG)))
            h->core.flg |= EFCT_FLG_BATTLE_MODE;
    }
    h->magicControl = magicControl;
    // create_children reads this field to recognise a unison node, so it has to be set before any
    // children are made.
    h->currentInitData = typeData;
    h->currentInitDataNo = 0;
    if ((initData->flg & EFCT_INIT_FLG_GROUND) && h->frame) h->frame->groundFlg = 1;
    if ((initData->flg & EFCT_INIT_FLG_PUNISH_OFF) && EfctCheckPunishNoDamage()) h->core.statusFlg |= EFCT_STATUS_DISABLE;
    return h;
}

// Steps 1 to 7 of creating one node; main is set for the recursive worker.
EfctHeader* create_node(EfctInitData* initData, EfctHeader* magicControl, int forceCreate, bool main) {
    if (!initData) return nullptr;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(initData->id);
    if (!f) return nullptr;
    const int id = EfctControlWorkMapID(initData->id);
    // Either the argument or the global force flag lifts both refusals below: the one by type and
    // the one by the node's own flag.
    if (!forceCreate && !EfctControlWorkCheckFlg(EFCT_CONTROL_FORCE_CREATE)) {
        if (id == EFCT_DAMAGE_CONTROL || id == EFCT_RECOVER_CONTROL) return nullptr;
        if (initData->flg & EFCT_INIT_FLG_NO_CREATE) return nullptr;
    }
    void* typeData = type_init_data(initData);
    if (!f->createFunc) return nullptr;
    // Every block the creation takes, whichever module takes it, is charged
    // before it is taken: one that would pass the budget is not made.
    EfctControlWorkHeapOpen(initData->name);
    EfctHeader* h = create_type(f, initData, typeData, id, magicControl, main);
    // Closed before the result is looked at, so a refused creation leaves the heap accounting
    // balanced too.
    EfctControlWorkHeapClose();
    return h;
}

// Registration failure destroys the whole tree at once, so the caller gets either a registered
// tree or null and never has to clean up.
EfctHeader* create_registered(EfctInitData* initData, int forceCreate) {
    EfctHeader* h = EfctBasicCreateMain(initData, nullptr, forceCreate);
    if (!h) return nullptr;
    if (EfctControlWorkSetEfct(h) < 0) {
        EfctBasicDestroy(h, 1, 0);
        return nullptr;
    }
    return h;
}

}  // namespace

// Expects an id already mapped by EfctControlWorkMapID, as create_type passes it. The damage and
// recover controls, 48 and 49, count as magic controls.
int EfctCheckMagicControlType(int id) {
    switch (id) {
    case 8:
    case 11:
    case 14:
    case 15:
    case 35:
    case 37:
    case 45:
    case 47:
    case 48:
    case 49:
    case 54:
    case 58:
    case 59:
    case 62: return 1;
    default: return 0;
    }
}

int EfctCheckPunishNoDamage() { return gFlagGetValue(FLAG_PUNISH_NO_DAMAGE); }

EfctHeader* EfctHeaderInit(EfctHeader* header, EfctFrame* frame, int posKey, int rotKey, int scaleKey) {
    if (!header) return nullptr;
    // Drops whatever the header held without releasing it, so this must not run on a header that
    // still owns keys or a frame.
    std::memset(static_cast<void*>(header), 0, sizeof(*header));
    header->alpha = 1.0f;
    if (!frame) {
        EfctFrameInit(&header->frameBody);
        header->frame = &header->frameBody;
        // The bit tells EfctHeaderClear that frameBody is in use; a frame passed in carries no bit
        // and is left to its owner.
        header->core.statusFlg |= EFCT_STATUS_OWN_FRAME;
    } else {
        header->frame = frame;
    }
    if (posKey) header->posKey = gKeyControlCreate(4, 3);
    if (rotKey) header->rotKey = gKeyControlCreate(4, 3);
    if (scaleKey) header->scaleKey = gKeyControlCreate(4, 3);
    return header;
}

// Dropping the own-frame bit and nulling the key pointers means a second call releases nothing
// twice.
void EfctHeaderClear(EfctHeader* header) {
    if (!header) return;
    if (header->core.statusFlg & EFCT_STATUS_OWN_FRAME) {
        EfctFrameClear(&header->frameBody);
        header->core.statusFlg &= ~EFCT_STATUS_OWN_FRAME;
    }
    gKeyControlDestroy(header->posKey);
    gKeyControlDestroy(header->rotKey);
    gKeyControlDestroy(header->scaleKey);
    header->posKey = header->rotKey = header->scaleKey = nullptr;
}

// ---- creation ----

EfctHeader* EfctBasicCreate(EfctInitData* initData) { return create_registered(initData, 0); }
EfctHeader* EfctBasicForceCreate(EfctInitData* initData) { return create_registered(initData, 1); }
EfctHeader* EfctBasicCreateWithoutRegist(EfctInitData* initData) { return EfctBasicCreateMain(initData, nullptr, 0); }
EfctHeader* EfctBasicForceCreateWithoutRegist(EfctInitData* initData) { return EfctBasicCreateMain(initData, nullptr, 1); }

// Passes itself to create_children, so the tree is built depth first in one call. The children get
// h->magicControl rather than the parameter, because the node may have become the magic control
// itself. A refused child loses its own subtree only.
EfctHeader* EfctBasicCreateMain(EfctInitData* initData, EfctHeader* magicControl, int forceCreate) {
    EfctHeader* h = create_node(initData, magicControl, forceCreate, true);
    if (h) create_children(h, initData, h->magicControl, forceCreate, EfctBasicCreateMain);
    return h;
}

// Makes the node without its children and marks it pending, so that EfctBasicCreateRecursiveMain
// finds it on a later call.
EfctHeader* EfctBasicCreateOnlyMySelf(EfctInitData* initData, EfctHeader* magicControl, int forceCreate) {
    EfctHeader* h = create_node(initData, magicControl, forceCreate, false);
    if (h && child_table_nums(initData) > 0) h->core.statusFlg |= EFCT_STATUS_CHILD_PENDING;
    return h;
}

EfctHeader* EfctBasicCreateChild(EfctHeader* header, EfctHeader* magicControl, int forceCreate) {
    if (!header || !header->initData) return header;
    // Cleared before the children are made, so the node counts as expanded even if each of them is
    // refused. The new children carry their own pending bits.
    header->core.statusFlg &= ~EFCT_STATUS_CHILD_PENDING;
    create_children(header, header->initData, magicControl, forceCreate, EfctBasicCreateOnlyMySelf);
    return header;
}

// Goes through the children first and returns 0 as soon as one pending node has been expanded; 1
// means a full pass found nothing pending. This spreads the creation of a large tree over many
// calls.
int EfctBasicCreateRecursiveMain(EfctHeader* header, int forceCreate) {
    if (!header) return 1;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next)
        if (!EfctBasicCreateRecursiveMain(c, forceCreate)) return 0;
    if (header->core.statusFlg & EFCT_STATUS_CHILD_PENDING) {
        EfctBasicCreateChild(header, header->magicControl, forceCreate);
        return 0;
    }
    return 1;
}

// For a chain A, B, C the first call makes A, the second B, the third C, and the fourth finds
// nothing pending, registers A and returns 1. The caller must stop there, since another call would
// register the tree again. If A is refused, the slot stays null and the next call tries again.
int EfctBasicCreateRecursive(EfctHeader** slot, EfctInitData* initData) {
    if (!slot) return 0;
    if (!*slot) {
        if (initData) *slot = EfctBasicCreateOnlyMySelf(initData, nullptr, 0);
        return 0;
    }
    const int done = EfctBasicCreateRecursiveMain(*slot, 0);
    if (done) EfctControlWorkSetEfct(*slot);
    return done;
}

// ---- links ----

EfctHeader* EfctBasicAddChild(EfctHeader* header, EfctHeader* child) {
    if (!header || !child) return nullptr;
    // The child leaves the control work's own list before it gets a parent. create_children calls
    // the core directly because its nodes were never registered.
    EfctControlWorkDeleteEfct(child);
    return EfctBasicAddChildCore(header, child);
}

EfctHeader* EfctBasicAddChildCore(EfctHeader* header, EfctHeader* child) {
    if (!header || !child) return nullptr;
    header->core.childNums++;
    // One more than the head's number, as the head is the child added last; the first child gets
    // 0.
    child->core.childNo = header->child ? static_cast<u8>(header->child->core.childNo + 1) : 0;
    child->next = header->child;
    header->child = child;
    child->parent = header;
    return child;
}

EfctHeader* EfctBasicDecChild(EfctHeader* header, EfctHeader* child) {
    if (!header || !child) return nullptr;
    EfctHeader* before = nullptr;
    EfctHeader* c = header->child;
    while (c && c != child) {
        before = c;
        c = c->next;
    }
    // Not a child of this header: nothing has been changed yet.
    if (!c) return nullptr;
    // Those listed before it were added after it: their numbers close up.
    for (EfctHeader* b = header->child; b != child; b = b->next) b->core.childNo--;
    if (before)
        before->next = child->next;
    else
        header->child = child->next;
    child->parent = nullptr;
    child->next = nullptr;
    header->core.childNums--;
    return child;
}

EfctHeader* EfctBasicDetachTree(EfctHeader* header) {
    if (!header) return nullptr;
    if (header->parent) EfctBasicDecChild(header->parent, header);
    if (header->core.childNums) {
        header->core.childNums = 0;
        // The children live on as roots: they lose their parent but keep their next links to one
        // another.
        for (EfctHeader* c = header->child; c; c = c->next) c->parent = nullptr;
    }
    return nullptr;
}

EfctHeader* EfctBasicGetParent(EfctHeader* header) { return header ? header->parent : nullptr; }

// Position 0 is the newest child, not the one with childNo 0: among three children it has childNo
// 2. A disabled child also gives null, so null does not mean the end of the list.
EfctHeader* EfctBasicGetChildByNo(EfctHeader* header, int no) {
    if (!header || no < 0 || no >= header->core.childNums) return nullptr;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < no; i++) c = c->next;
    if (c && (c->core.statusFlg & EFCT_STATUS_DISABLE)) return nullptr;
    return c;
}

// Compares addresses, not contents. If several children share one description, the newest is
// found.
EfctHeader* EfctBasicGetChildByInitData(EfctHeader* header, EfctInitData* initData) {
    if (!header) return nullptr;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next)
        if (c->initData == initData) return c;
    return nullptr;
}

// The count includes the header itself; a root has 0.
int EfctBasicGetBrotherNums(EfctHeader* header) {
    return header && header->parent ? header->parent->core.childNums : 0;
}

// Counts from the next sibling, so 0 gives the one added just before this header. Siblings added
// later lie ahead of it in the list and cannot be reached from here.
EfctHeader* EfctBasicGetBrother(EfctHeader* header, int no) {
    if (!header) return nullptr;
    EfctHeader* b = header->next;
    for (int i = 0; b && i < no; i++) b = b->next;
    return b;
}

// ---- destruction ----

EfctHeader* EfctBasicDestroyMain(EfctHeader* header, int allChild, int initDataDestroy, int atOnce) {
    if (!header) return nullptr;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    if (!f) return nullptr;
    if (allChild && header->child && header->core.childNums) {
        if (EfctBasicDestroyAllChild(header, initDataDestroy, atOnce)) return header;
    }
    if (f->preDestroyFunc) {
        const int ok = f->preDestroyFunc(header, atOnce);
        // A zero answer postpones the destruction, with the node still fully linked; when
        // destroying at once the answer is ignored.
        if (!ok && !atOnce) return header;
    }
    EfctControlWorkDeleteEfct(header);
    if (!atOnce) EfctBasicDelPriorityLink(header);
    if (header->renderPriority) EfctControlWorkDelRender(header);
    EfctBasicDetachTree(header);
    EfctHeaderClear(header);
    EfctBasicClearCharaPreRender(header);
    EfctBasicClearCharaPostRender(header);
    // Each list clears the header's field for it.
    EfctPreShadowRenderDel(header);
    EfctPreCharactersRenderDel(header);
    EfctAfterSeaRenderDel(header);
    EfctAfter3DRenderDel(header);
    EfctBasicDelUpdateLink(header);
    EfctBasicClearAllSDCall(header);
    // Fetched before destroyFunc runs, because the header must not be touched after it.
    EfctInitData* initData = header->initData;
    EfctControlWorkHeapRoomBack();
    if (f->destroyFunc) f->destroyFunc(header);
    // The test keeps the count from wrapping below zero.
    if (initData && initData->refCount) initData->refCount--;
    return nullptr;
}

EfctHeader* EfctBasicDestroy(EfctHeader* header, int allChild, int initDataDestroy) {
    return EfctBasicDestroyMain(header, allChild, initDataDestroy, 1);
}

EfctHeader* EfctBasicDestroyRecursive(EfctHeader* header, int allChild, int initDataDestroy) {
    return EfctBasicDestroyMain(header, allChild, initDataDestroy, 0);
}

// Takes up to the given number of steps in one call. The loop ends once the result is null, so a
// header that is gone is not passed in again.
EfctHeader* EfctBasicDestroyRecursive2(EfctHeader* header, int allChild, int initDataDestroy, int times) {
    EfctHeader* r = header;
    for (int i = 0; r && i < times; i++) r = EfctBasicDestroyRecursive(header, allChild, initDataDestroy);
    return r;
}

EfctHeader* EfctBasicDestroyAllChild(EfctHeader* thisEfct, int initDataDestroy, int atOnce) {
    if (!thisEfct) return nullptr;
    EfctHeader* c = thisEfct->child;
    if (!c && !atOnce) return thisEfct;
    while (c) {
        // Grandchildren go first. In stepwise mode one destroyed descendant ends the call, and the
        // non-null result tells the caller to come back.
        if (c->child && c->core.childNums) {
            if (EfctBasicDestroyAllChild(c, initDataDestroy, atOnce) && !atOnce) return thisEfct;
        }
        // Destroying the child unlinks it and clears its next pointer, so the following sibling
        // has to be read first.
        EfctHeader* next = c->next;
        EfctBasicDestroyMain(c, 0, initDataDestroy, atOnce);
        if (!atOnce) return thisEfct;
        c = next;
    }
    thisEfct->core.childNums = 0;
    thisEfct->child = nullptr;
    return nullptr;
}

// ---- control ----

EfctHeader* EfctBasicStart(EfctHeader* header) {
    if (!header) return nullptr;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    if (!f) return nullptr;
    header->core.time = 0.0f;
    header->core.flg |= EFCT_FLG_START;
    header->core.statusFlg &= ~EFCT_STATUS_INST_CHOSEN;
    if (!f->startFunc) return nullptr;
    EfctControlWorkHeapOpen(header->name);
    f->startFunc(header);
    EfctControlWorkHeapClose();
    return header;
}

EfctHeader* EfctBasicStop(EfctHeader* header) { return EfctBasicStopMain(header); }

EfctHeader* EfctBasicStopMain(EfctHeader* header) {
    if (!header) return nullptr;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) EfctBasicStopMain(c);
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    // A type with its own stopFunc decides about its flags itself. Only without one are the three
    // running flags cleared here, and the result is then null.
    if (f && f->stopFunc) {
        EfctControlWorkHeapOpen(header->name);
        f->stopFunc(header);
        EfctControlWorkHeapClose();
        return header;
    }
    header->core.flg &= ~(EFCT_FLG_VISIBLE | EFCT_FLG_START | EFCT_FLG_INST);
    return nullptr;
}

EfctHeader* EfctBasicStopAllChild(EfctHeader* header) {
    if (!header) return nullptr;
    if (header->core.childNums) {
        header->core.statusFlg |= EFCT_STATUS_STOP_ALL_CHILD;
        // Disabled children come back as null and are not stopped. A header without children is
        // stopped itself instead.
        for (int i = 0; i < header->core.childNums; i++)
            if (EfctHeader* c = EfctBasicGetChildByNo(header, i)) EfctBasicStop(c);
    } else {
        EfctBasicStop(header);
    }
    return header;
}

// Restarts the children before their parent. The common fields are reset after restartFunc, so
// flags, velocity, step or time that it sets on the header do not survive.
EfctHeader* EfctBasicRestartMain(EfctHeader* header) {
    if (!header) return nullptr;
    const EfctBasicFunc* f = EfctControlWorkGetFuncTable(header->core.id);
    if (!f) return nullptr;
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) EfctBasicRestartMain(c);
    if (f->restartFunc) {
        EfctControlWorkHeapOpen(header->name);
        f->restartFunc(header);
        EfctControlWorkHeapClose();
    }
    header->vel = header->acc = header->currentRot = zuFVec{};
    header->core.flg &= EFCT_FLG_KEEP;
    // The own-frame bit has to survive, or EfctHeaderClear would later leave frameBody unreleased.
    // All other status bits go, including the disable and pending ones.
    header->core.statusFlg &= EFCT_STATUS_OWN_FRAME;
    header->core.step = 0;
    header->core.time = 0.0f;
    EfctBasicClearCharaPreRender(header);
    EfctBasicClearCharaPostRender(header);
    EfctPreCharactersRenderDel(header);
    EfctBasicClearAllSDCall(header);
    if (header->frame && header->frame->parent) EfctFrameRemoveChild(header->frame);
    return header;
}

EfctHeader* EfctBasicRestart(EfctHeader* header) {
    EfctHeader* h = EfctBasicRestartMain(header);
    // Only the root has its instruction started here; the children have just been reset.
    if (h) EfctBasicStartInst(h);
    return h;
}

EfctHeader* EfctBasicRestartOnly(EfctHeader* header) { return EfctBasicRestartMain(header); }

EfctHeader* EfctBasicPrepareWarpMain(EfctHeader* header) {
    if (!header) return nullptr;
    if (header->frame)
        header->tmpMat = *EfctFrameGetLTM(header->frame);
    else
        sceVu0UnitMatrix(header->tmpMat.m);
    return header;
}

EfctHeader* EfctBasicWarpMain(EfctHeader* header) {
    if (!header) return nullptr;
    if (header->frame) header->core.flg |= EFCT_FLG_WARP;
    return header;
}

// Covers the header and its direct children; deeper descendants keep the tmpMat they had.
EfctHeader* EfctBasicPrepareWarp(EfctHeader* header) {
    if (!header) return nullptr;
    EfctBasicPrepareWarpMain(header);
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) EfctBasicPrepareWarpMain(c);
    return header;
}

// Marks the same nodes that EfctBasicPrepareWarp saves, skipping those without a frame.
EfctHeader* EfctBasicWarp(EfctHeader* header) {
    if (!header) return nullptr;
    EfctBasicWarpMain(header);
    EfctHeader* c = header->child;
    for (int i = 0; c && i < header->core.childNums; i++, c = c->next) EfctBasicWarpMain(c);
    return header;
}

// ---- position ----

int EfctBasicSetLocalPos(EfctHeader* header, const zuFVec* pos) {
    if (!header || !pos || !header->frame) return 0;
    EfctFrameTranslate(header->frame, pos);
    return 1;
}

int EfctBasicSetWorldPos(EfctHeader* header, const zuFVec* pos) {
    if (!header || !pos || !header->frame) return 0;
    // Works on a copy so that the caller's vector stays as it was.
    zuFVec p = *pos;
    if (EfctFrame* parent = header->frame->parent) {
        // Only the parent's translation row is taken off: with the parent at x 10, a world x of 12
        // becomes a local x of 2.
        const zuFVec& t = EfctFrameGetLTM(parent)->v[3];
        p.x -= t.x;
        p.y -= t.y;
        p.z -= t.z;
    }
    EfctFrameTranslate(header->frame, &p);
    return 1;
}

int EfctBasicGetWorldPos(EfctHeader* header, zuFVec* pos) {
    if (!header || !pos || !header->frame) return 0;
    *pos = EfctFrameGetLTM(header->frame)->v[3];
    return 1;
}

int EfctBasicGetLocalPos(EfctHeader* header, zuFVec* pos) {
    if (!header || !pos || !header->frame) return 0;
    // The frame's own matrix is read directly below, so it is brought up to date first;
    // EfctBasicGetWorldPos goes through EfctFrameGetLTM instead.
    EfctFrameUpdate(header->frame);
    *pos = header->frame->matrix.v[3];
    return 1;
}


