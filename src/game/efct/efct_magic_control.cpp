/*
 * Keeps the characters an effect works on, as source, target, effect-model and extra records, and
 * answers position, matrix and frame queries about them by character kind. Characters and their
 * reactions come first; EMC2ndInit then counts the reactions, makes the damage and recover tables
 * and hands characters to copied child effects, so later calls depend on that order. A table slot
 * gets its effect when the reaction starts, and the control's update drives it from then on.
 * Destruction runs in two parts: a staged pre-destroy empties the tables, then the destroy
 * releases records and whatever is left.
 */
#include "src/game/efct/efct_magic_control.h"

#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "src/game/efct/efct_chara_role.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_lsba.h"
#include "src/game/efct/efct_magic_control_epu.h"
#include "src/game/efct/efct_magic_control_internal.h"
#include "src/game/efct/efct_magic_control_slg_epu.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/efct/efct_unite_attack.h"
#include "src/game/efct/efct_unite_attack_epu.h"
#include "src/game/efct/efct_control.h"
#include "src/game/slg/slg_access.h"
#include "zu/sys/zu_memory.h"

using namespace emc_detail;

namespace {

// Header status bits a reaction effect gets: it destroys itself, in stages,
// when its script ends.
constexpr u32 REACTION_STATUS = EFCT_STATUS_AUTO_DESTROY | EFCT_STATUS_DESTROY_RECURSIVE;
// The point of a character's model space that counts as its damage point.
constexpr zuFVec btlDMGDiff = {0.0f, -50.0f, 12.5f, 0.0f};
// Scene-character id whose spells hit above its origin, and that offset.
constexpr u32 MAGIC_DAMAGE_HIGH_ID = 70;
constexpr zuFVec magicDamageHighDiff = {0.0f, -150.0f, 0.0f, 0.0f};

// Shared by the magic, damage and recover control types, which are all registered with its
// address, so a change in make_func_table reaches the three of them together.
EfctBasicFunc magicControlFunc;

// ---- characters ----

void init_record(EMCCharaControl* r) {
    std::memset(static_cast<void*>(r), 0, sizeof(*r));
    // Zero would count as a held sword image, because clear_record deletes when the id is 0 or
    // more; a merely zeroed record would release image 0 on behalf of someone else.
    r->swImID = -1;
}

// Null stands both for a count of zero and for a refused allocation. Callers answer it by setting
// their maximum to 0, so that the registration functions turn every character away instead of
// writing through a null table.
EMCCharaControl* alloc_records(int nums) {
    if (nums <= 0) return nullptr;
    auto* table = static_cast<EMCCharaControl*>(
        EfctControlWorkAlloc(static_cast<int>(sizeof(EMCCharaControl)) * nums, __func__));
    for (int i = 0; table && i < nums; i++) init_record(&table[i]);
    return table;
}

// The link is read before its node is freed, since the node holds it. Head and count are reset
// together so that EMCAddCharaFrame can start a new list on the same record.
void clear_frames(EMCCharaControl* r) {
    for (EMCCharaFrame* f = r->charaFrameTop; f;) {
        EMCCharaFrame* next = f->next;
        EfctFrameClear(&f->frame);
        EfctControlWorkFree(f);
        f = next;
    }
    r->charaFrameTop = nullptr;
    r->charFrameNums = 0;
}

// Releases what a registered character holds.
void clear_record(EMCCharaControl* r) {
    if (r->charaFrame) EfctFrameDestroyAndRemoveChild(r->charaFrame);
    // Each held item goes back to its empty value once released, so clearing a record twice, or
    // one that was never bound, finds nothing to do.
    r->charaFrame = nullptr;
    clear_frames(r);
    if (r->swImID >= 0) EfctControlWorkDelSwordImage(r->swImID);
    r->swImID = -1;
}

// Expects a freshly initialised record: the new frame overwrites charaFrame without releasing an
// old one. Effect models pass -1 as unitSide because they belong to neither side.
void bind(EMCCharaControl* r, SubCharacter* sc, int unitSide) {
    r->subChara = sc;
    r->unitSide = static_cast<s8>(unitSide);
    r->charaFrame = EfctFrameCreate();
}

// Removes the first record bound to sc among `nums` records, moving the
// following ones down whole; false when none is bound to it.
bool remove_record(EMCCharaControl* table, int nums, SubCharacter* sc) {
    int i = 0;
    while (i < nums && table[i].subChara != sc) i++;
    if (i == nums) return false;
    clear_record(&table[i]);
    // With records A B C D and B removed, i is 1: C moves to 1, D to 2, and record 3 is
    // initialised afresh. It must not go through clear_record, as the copied pointers would then
    // be released under D's new place. The characters behind the removed one change their numbers,
    // so numbers kept from before no longer fit.
    for (; i + 1 < nums; i++) table[i] = table[i + 1];
    // The last record moved down: its frames now belong to the one before.
    init_record(&table[nums - 1]);
    return true;
}

// ---- reactions ----

bool is_damage(u16 reaction) { return (reaction & EMC_DAMAGE) || reaction == EMC_STATUS_CHANGE; }
bool is_recover(u16 reaction) { return (reaction & EMC_RECOVER) != 0; }
// Compared as a whole value, while is_recover tests a bit, so a reaction with further bits set is
// no status change. A pure status change passes is_damage too, and such a character is numbered
// both among the damaged and among the status changes.
bool is_status(u16 reaction) { return reaction == EMC_STATUS_CHANGE; }

int count(EfctHeader* header, int side, bool (*test)(u16)) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return 0;
    int n = 0;
    for (int i = 0; i < side_nums(mc, side); i++)
        if (test(record(mc, side == SIDE_SOURCE ? SOURCE : TARGET, i)->reaction)) n++;
    return n;
}

// Turns reaction number n into a character number. The decrement stands behind the test, so it
// runs for matching characters alone: with characters 1 and 3 matching and n = 1, character 1
// lowers n to 0 and character 3 is returned. Too few matches give -1.
int lookup(EfctHeader* header, int side, bool (*test)(u16), int n) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || n < 0) return -1;
    for (int i = 0; i < side_nums(mc, side); i++)
        if (test(record(mc, side == SIDE_SOURCE ? SOURCE : TARGET, i)->reaction) && n-- == 0) return i;
    return -1;
}

// One reaction kind: its table, descriptions and counts.
struct Reaction {
    // Pointers to members let one set of functions serve both kinds; a caller picks DAMAGE or
    // RECOVER and the same code reads that kind's table, descriptions and counts from the control.
    EMCReactionEfctWork* EfctMagicControl::*table;
    // Entry 0 is for targets and entry 1 for sources. A source without a description of its own
    // falls back to entry 0, but a target never uses entry 1.
    EfctInitData* (EfctMagicControl::*desc)[2];
    u8 EfctMagicControl::*sourceNums;
    u8 EfctMagicControl::*targetNums;
    int reaction;
};
constexpr Reaction DAMAGE = {&EfctMagicControl::damageEffectWorkTable, &EfctMagicControl::damageEffectInitData,
                             &EfctMagicControl::sourceDamageNums, &EfctMagicControl::targetDamageNums, EMC_DAMAGE};
constexpr Reaction RECOVER = {&EfctMagicControl::recoverEffectWorkTable, &EfctMagicControl::recoverEffectInitData,
                              &EfctMagicControl::sourceRecoverNums, &EfctMagicControl::targetRecoverNums,
                              EMC_RECOVER};

// The table slot of reaction number n of a side, within the table's own
// split and size; null outside it.
EMCReactionEfctWork* slot_of(EfctMagicControl* mc, const Reaction& r, int side, int n) {
    // Source slots come first and target slots follow. With reactionSourceSlots 2 and
    // reactionSlots 5, source 1 is slot 1, target 1 is slot 3, and both source 2 and target 3 give
    // null. The source check matters on its own, as source 2 would otherwise land in the first
    // target's slot.
    EMCReactionEfctWork* table = mc->*r.table;
    if (!table || n < 0) return nullptr;
    int at;
    if (side == SIDE_SOURCE)
        at = n < mc->reactionSourceSlots ? n : -1;
    else if (side == SIDE_TARGET)
        at = mc->reactionSourceSlots + n;
    else
        return nullptr;
    return at >= 0 && at < mc->reactionSlots ? &table[at] : nullptr;
}

// Live effects in the slots the reaction counts cover, over both tables.
int live_reactions(EfctMagicControl* mc) {
    int live = 0;
    for (const Reaction* r : {&DAMAGE, &RECOVER}) {
        for (int n = 0; n < mc->*r->sourceNums; n++)
            if (EMCReactionEfctWork* s = slot_of(mc, *r, SIDE_SOURCE, n); s && s->efct) live++;
        for (int n = 0; n < mc->*r->targetNums; n++)
            if (EMCReactionEfctWork* s = slot_of(mc, *r, SIDE_TARGET, n); s && s->efct) live++;
    }
    return live;
}

// Stops the oldest running reaction effect once too many run.
void limit_reactions(EfctMagicControl* mc) {
    if (live_reactions(mc) < EMC_REACTION_EFCT_LIMIT) return;
    for (const Reaction* r : {&DAMAGE, &RECOVER}) {
        EMCReactionEfctWork* table = mc->*r->table;
        for (int i = 0; table && i < mc->reactionSlots; i++) {
            // Numbers are given in starting order across both tables, and reactionEfctNo is the
            // next one to stop. If it is 4, the effect whose slot carries 4 is stopped and the
            // value becomes 5. One call stops one effect at most.
            if (table[i].efct && table[i].no == mc->reactionEfctNo) {
                EfctBasicStop(table[i].efct);
                mc->reactionEfctNo++;
                return;
            }
        }
    }
}

// Number n counts the reacting characters of the side, not its registered ones, and must lie below
// the count EMC2ndInit took. The effect is made on the first call; while its slot stays filled,
// further calls make no second one. A missing table or a number out of range ends the call without
// effect.
void reaction_start(EfctHeader* header, const Reaction& r, int side, int n) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || !(mc->*r.table) || n < 0) return;
    const int limit = side == SIDE_TARGET ? mc->*r.targetNums : mc->*r.sourceNums;
    EMCReactionEfctWork* slot = n < limit ? slot_of(mc, r, side, n) : nullptr;
    if (!slot) return;
    if (!slot->efct) {
        EfctInitData* const* desc = mc->*r.desc;
        EfctInitData* d = side == SIDE_TARGET ? desc[0] : (desc[1] ? desc[1] : desc[0]);
        EfctHeader* efct = d ? EfctBasicForceCreateWithoutRegist(d) : nullptr;
        if (efct) {
            slot->efct = efct;
            efct->core.flg |= EFCT_FLG_BATTLE_MODE;
            if (EfctMagicControl* re = EfctMagicControlOf(efct)) re->slg_index = mc->slg_index;
            // The reaction number becomes a character number here: if of targets 0 to 2 just 0 and
            // 2 take damage, n = 1 gives character 2.
            const int who = EMCGetReactionCharaID(header, side, r.reaction, n);
            // The reacting character becomes a target of the new effect even when it is a source
            // of this one, so a reaction script can address it in the same way for both sides.
            const int at = EMCAddTargetChara(efct, chara(header, side == SIDE_TARGET ? TARGET : SOURCE, who));
            // The copy of the character starts with no reaction, so the kind is written into its
            // new record; without it the effect's own queries by damage or recover kind would find
            // nobody.
            if (EMCCharaControl* added = record(EfctMagicControlOf(efct), TARGET, at))
                added->reaction = static_cast<u16>(r.reaction);
            EMCAddSourceChara(efct, chara(header, SOURCE, 0));
            // The effect destroys itself when its script ends, so it is given the address of the
            // slot's pointer, and update_reactions counts on the slot being empty afterwards. The
            // table must therefore stay allocated while its effects live, which is why the
            // clearing functions destroy the effects before they free it.
            efct->headerP = &slot->efct;
            efct->core.statusFlg |= REACTION_STATUS;
            slot->no = mc->reactionEfctNums++;
            EfctBasicSetInstByNo(efct, 0);
        }
    }
    // Runs after the creation, so the new effect is counted as well.
    limit_reactions(mc);
}

// Answers 1 when the reaction is over: the slot is empty, the effect has its end flag, or its
// script flag is off. A number out of range also counts as over, so waiting on a reaction that was
// never started does not block. Without a table of this kind the answer is 0.
int reaction_end(EfctHeader* header, const Reaction& r, int side, int n) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || !(mc->*r.table)) return 0;
    const int limit = side == SIDE_TARGET ? mc->*r.targetNums : mc->*r.sourceNums;
    EMCReactionEfctWork* slot = n >= 0 && n < limit ? slot_of(mc, r, side, n) : nullptr;
    if (!slot || !slot->efct || (slot->efct->core.flg & EFCT_FLG_END)) return 1;
    return (slot->efct->core.flg & EFCT_FLG_INST) ? 0 : 1;
}

// One step of the staged destruction of a reaction table: the last counted
// target slot, then the last counted source slot. True once the table is gone.
bool clear_reactions(EfctMagicControl* mc, const Reaction& r, int atOnce) {
    EMCReactionEfctWork* table = mc->*r.table;
    if (!table) return true;
    u8& targets = mc->*r.targetNums;
    u8& sources = mc->*r.sourceNums;
    if (atOnce) {
        for (int side : {SIDE_TARGET, SIDE_SOURCE}) {
            // Takes all counted slots in this call and leaves the counts as they are; freeing the
            // table below is enough, since its null pointer stops later starts.
            for (int n = 0; n < (side == SIDE_TARGET ? targets : sources); n++) {
                EMCReactionEfctWork* s = slot_of(mc, r, side, n);
                if (s && s->efct) EfctBasicDestroy(s->efct, 1, 0);
                if (s) s->efct = nullptr;
            }
        }
    } else {
        // The counts themselves record the progress. With 2 targets and 1 source whose effects go
        // at once, the first call leaves 1 and 0 and returns false, the second reaches 0 and 0 and
        // frees the table. A non-zero result of the recursive destroy keeps the slot and its count
        // for the next call. Because the counts shrink, reaction_start can no longer refill a slot
        // already passed.
        for (int side : {SIDE_TARGET, SIDE_SOURCE}) {
            u8& nums = side == SIDE_TARGET ? targets : sources;
            if (nums == 0) continue;
            EMCReactionEfctWork* s = slot_of(mc, r, side, nums - 1);
            if (s && s->efct && EfctBasicDestroyRecursive(s->efct, 1, 0)) continue;
            if (s) s->efct = nullptr;
            nums--;
        }
        if (targets + sources > 0) return false;
    }
    EfctControlWorkFree(table);
    mc->*r.table = nullptr;
    return true;
}

void destroy_reactions(EfctMagicControl* mc, const Reaction& r) {
    EMCReactionEfctWork* table = mc->*r.table;
    if (!table) return;
    // Walks the full table size and not the reaction counts, which the staged clearing may have
    // lowered and which need not cover a slot filled through set_slot_efct. After a completed
    // clear_reactions the table is null and there is nothing left to do.
    for (int i = 0; i < mc->reactionSlots; i++)
        if (table[i].efct) EfctBasicDestroy(table[i].efct, 1, 0);
    EfctControlWorkFree(table);
    mc->*r.table = nullptr;
}

void update_reactions(EfctMagicControl* mc, const Reaction& r, float realTime) {
    for (int i = 0; i < mc->reactionSlots; i++) {
        // An update may end the effect, which empties its slot or the table.
        EMCReactionEfctWork* table = mc->*r.table;
        if (table && table[i].efct) EfctBasicUpdate(table[i].efct, realTime);
    }
}

// ---- the second initialisation ----

// Type id with the second numbering folded.
int folded_id(const EfctInitData* d) { return EfctControlWorkMapID(d->id); }

// The stored record of a reaction description, read through its first variant too.
s32 reaction_flg(const EfctInitData* d) {
    const void* data = d->initData.get();
    // With a non-zero version the init data is a table of pointers, of which entry 0 is read. A
    // description without data yields flags of 0, so take_reaction_desc files it as a target
    // reaction.
    if (d->version && data) data = static_cast<const EePtr32<void>*>(data)[0].get();
    return data ? static_cast<const EfctMagicControlInitData*>(data)->flg : 0;
}

// The first description found for an entry is kept and later ones of the same kind and side are
// ignored, so the order of the child table decides.
void take_reaction_desc(EfctInitData* (&desc)[2], EfctInitData* d) {
    const int at = (reaction_flg(d) & EMC_INIT_FLG_SOURCE_REACTION) ? 1 : 0;
    if (!desc[at]) desc[at] = d;
}

EMCReactionEfctWork* alloc_reaction_table(int nums) {
    return static_cast<EMCReactionEfctWork*>(
        EfctControlWorkCalloc(nums, static_cast<int>(sizeof(EMCReactionEfctWork)), __func__));
}

// The characters of one side a copy of a child gets: character i alone, or
// the first m of the side (a negative m: all registered).
void give_side(EfctMagicControl* mc, EfctHeader* copy, Side side, bool alone, int m, int i) {
    int (*add)(EfctHeader*, SubCharacter*) = side == SOURCE ? EMCAddSourceChara : EMCAddTargetChara;
    EfctHeader* h = &mc->header;
    if (alone) {
        add(copy, chara(h, side, i));
        return;
    }
    if (m < 0) m = side == SOURCE ? mc->sourceNums : mc->targetNums;
    // The result of add is not looked at: once the copy's own maximum is reached it returns -1 and
    // the remaining characters are left out.
    for (int j = 0; j < m; j++) add(copy, chara(h, side, j));
}

void give_copy(EfctMagicControl* mc, EfctHeader* copy, const EMCChildCopyInit& e, int i) {
    EMCAddChildSourceChara(mc, copy, &e, i);
    EMCAddChildTargetChara(mc, copy, &e, i);
}

// The by-target and by-source flags replace the stored count. With 4 targets registered, 3 of them
// damaged, targetNums -1 and the by-target and damage flags set, k goes from 4 to 3. For targets
// the damage and recover limits can both apply; for sources damage takes precedence over recover.
// The limits read the counts in the control, so those must be taken first.
int copy_count(const EfctMagicControl* mc, const EMCChildCopyInit& e) {
    auto at_most = [](int k, int limit) { return k < limit ? k : limit; };
    int k = e.nums;
    if (e.flg & EMC_CHILD_COPY_BY_TARGET) {
        k = e.targetNums < 0 ? mc->targetNums : e.targetNums;
        if (e.flg & EMC_CHILD_COPY_DAMAGE) k = at_most(k, mc->targetDamageNums);
        if (e.flg & EMC_CHILD_COPY_RECOVER) k = at_most(k, mc->targetRecoverNums);
    } else if (e.flg & EMC_CHILD_COPY_BY_SOURCE) {
        k = e.sourceNums < 0 ? mc->sourceNums : e.sourceNums;
        if (e.flg & EMC_CHILD_COPY_DAMAGE)
            k = at_most(k, mc->sourceDamageNums);
        else if (e.flg & EMC_CHILD_COPY_RECOVER)
            k = at_most(k, mc->sourceRecoverNums);
    }
    return k;
}

// Target n's own damage reaction: its number among the damaged targets (none
// when it takes no damage).
void target_damage_start(EfctHeader* header, int n) {
    // A target without damage yields -1 as its reaction number, which reaction_start drops. If
    // targets 0 and 2 take damage, character 2 starts reaction 1.
    EMCDamageEfctStart(header, SIDE_TARGET, EMCGetReactionNoOfChara(header, SIDE_TARGET, EMC_DAMAGE, n));
}

// The magic-control record a family member holds. The unite attack, the
// battle-map magic and the enemy variants keep it behind an offset of their
// own record, whose other words are reserved; every other member's record is
// the magic control's own.
EfctMagicControlInitData* own_record(EfctHeader* header) {
    void* d = header->currentInitData;
    if (!d) return nullptr;
    switch (header->core.id) {
    case EFCT_TYPE_UNITE_ATTACK: return static_cast<EfctUniteAttackInitData*>(d)->emcInitData.get();
    case EFCT_TYPE_SLG_MAGIC: return static_cast<EMCSlgInitData*>(d)->emcInitData.get();
    case EFCT_LSBA: return static_cast<EfctLSBAInitData*>(d)->emcInitData.get();
    case EFCT_BITA: return static_cast<EfctBITAInitData*>(d)->emcInitData.get();
    // A family type that wraps its record needs a case above; here its own first words would be
    // read as the fields of EfctMagicControlInitData.
    default: return static_cast<EfctMagicControlInitData*>(d);
    }
}

// The children of a description up to its table's end, at most childNums.
int child_nums(const EfctInitData* d) {
    const EePtr32<EfctInitData>* table = d ? d->childInitData.get() : nullptr;
    int n = 0;
    while (table && n < d->childNums && table[n]) n++;
    return n;
}

// ---- positions ----

// Bone and null numbers -k stand for the magic control's common bone k.
int common_bone(EfctHeader* header, int no) { return no < 0 ? EMCGetCommonBoneID(header, -no) : no; }

int chara_pos(EfctHeader* header, Side side, int n, zuFVec* pos) {
    SubCharacter* sc = chara(header, side, n);
    if (!sc || !pos) return 0;
    // A source or target may be riding: a non-zero return means pos has been filled with the
    // ride-on position. When it returns 0, and for models and extras, the character's own position
    // is used.
    if ((side == SOURCE || side == TARGET) && SlgAccess_GetRideOnPos(sc, pos)) return 1;
    *pos = sc->pos;
    return 1;
}

int bone_pos(EfctHeader* header, Side side, int n, int boneNo, zuFVec* pos) {
    SubCharacter* sc = chara(header, side, n);
    zuMat m;
    // A boneNo of -2 means commonBoneID[2], which is 1 from initialisation on. When a character or
    // its bone matrix is not found, the result is 0 and pos keeps its old value. The position is
    // row 3 of the matrix, where the translation lies.
    if (!sc || !pos || !EfctSCGetSkeltonMat(&m, sc, common_bone(header, boneNo))) return 0;
    *pos = m.v[3];
    return 1;
}

int bone_mat(EfctHeader* header, Side side, int n, int boneNo, zuMat* mat) {
    SubCharacter* sc = chara(header, side, n);
    return sc && mat ? EfctSCGetSkeltonMat(mat, sc, common_bone(header, boneNo)) : 0;
}

int null_pos(EfctHeader* header, Side side, int n, int nullNo, zuFVec* pos) {
    SubCharacter* sc = chara(header, side, n);
    return sc && pos ? EfctSCGetNullPos(pos, sc, common_bone(header, nullNo)) : 0;
}

int null_mat(EfctHeader* header, Side side, int n, int nullNo, zuMat* mat) {
    SubCharacter* sc = chara(header, side, n);
    return sc && mat ? EfctSCGetNullMat(mat, sc, common_bone(header, nullNo)) : 0;
}

// The character's matrix applied to a model-space offset as a point.
zuFVec model_point(const SubCharacter* sc, const zuFVec& d) {
    // Points are rows multiplied from the left, so row 3 is added in full and the offset's own w
    // plays no part. With an unrotated matrix at (10, 0, 20), the damage offset (0, -50, 12.5)
    // gives (10, -50, 32.5).
    const zuMat& m = sc->mat;
    zuFVec p;
    p.x = d.x * m.m[0][0] + d.y * m.m[1][0] + d.z * m.m[2][0] + m.m[3][0];
    p.y = d.x * m.m[0][1] + d.y * m.m[1][1] + d.z * m.m[2][1] + m.m[3][1];
    p.z = d.x * m.m[0][2] + d.y * m.m[1][2] + d.z * m.m[2][2] + m.m[3][2];
    p.w = d.x * m.m[0][3] + d.y * m.m[1][3] + d.z * m.m[2][3] + m.m[3][3];
    return p;
}

int dmg_pos(EfctHeader* header, Side side, int n, zuFVec* pos) {
    SubCharacter* sc = chara(header, side, n);
    if (!sc || !pos) return 0;
    *pos = model_point(sc, btlDMGDiff);
    return 1;
}

int magic_damage_pos(EfctHeader* header, Side side, int n, zuFVec* pos) {
    SubCharacter* sc = chara(header, side, n);
    if (!sc || !pos) return 0;
    if (side == SOURCE || side == TARGET) {
        // Even the zero offset goes through the matrix, so an ordinary source or target yields the
        // translation row of its matrix, while models and extras yield their pos field.
        const zuFVec zero = {0.0f, 0.0f, 0.0f, 0.0f};
        *pos = model_point(sc, sc->id == MAGIC_DAMAGE_HIGH_ID ? magicDamageHighDiff : zero);
    } else {
        *pos = sc->pos;
    }
    return 0;
}

// Running mean of positions; a mean of none is written nowhere.
struct Mean {
    zuFVec sum{};
    int n = 0;
    void add(const zuFVec& p) {
        sum.x += p.x;
        sum.y += p.y;
        sum.z += p.z;
        sum.w += p.w;
        n++;
    }
    int put(zuFVec* pos) const {
        if (n == 0 || !pos) return 0;
        const float inv = 1.0f / static_cast<float>(n);
        *pos = zuFVec{sum.x * inv, sum.y * inv, sum.z * inv, sum.w * inv};
        return 0;
    }
};

int center_pos(EfctHeader* header, Side side, int reactionType, zuFVec* pos) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return 0;
    // A reaction type of 0 leaves the test empty and takes the whole side. EMC_STATUS_CHANGE
    // shares is_damage, so its mean covers all damaged characters and not just the status changes.
    // Other values leave pos unwritten.
    bool (*test)(u16) = nullptr;
    if (reactionType == EMC_DAMAGE || reactionType == EMC_STATUS_CHANGE)
        test = is_damage;
    else if (reactionType == EMC_RECOVER)
        test = is_recover;
    else if (reactionType != 0)
        return 0;
    Mean mean;
    const int nums = side == SOURCE ? side_nums(mc, SIDE_SOURCE) : side_nums(mc, SIDE_TARGET);
    for (int i = 0; i < nums; i++) {
        zuFVec p;
        // The filter works on the record before a position is asked for, and a character without a
        // position adds neither to the sum nor to the divisor.
        if (test && !test(record(mc, side, i)->reaction)) continue;
        if (chara_pos(header, side, i, &p)) mean.add(p);
    }
    return mean.put(pos);
}

// The mean of the scene-character positions of every registered character
// of a side that has one.
int plain_center_pos(EfctHeader* header, Side side, zuFVec* pos) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return 0;
    int nums = 0;
    switch (side) {
    case SOURCE: nums = side_nums(mc, SIDE_SOURCE); break;
    case TARGET: nums = side_nums(mc, SIDE_TARGET); break;
    case EMODEL: nums = mc->eModelNums < mc->eModelMaxNums ? mc->eModelNums : mc->eModelMaxNums; break;
    case EXTRA: nums = mc->extraNums < mc->extraMaxNums ? mc->extraNums : mc->extraMaxNums; break;
    }
    Mean mean;
    // Reads the pos field itself, so a riding character counts at its own place, whereas
    // center_pos goes through chara_pos and takes the ride-on position first.
    for (int i = 0; i < nums; i++)
        if (SubCharacter* sc = chara(header, side, i)) mean.add(sc->pos);
    return mean.put(pos);
}

// ---- frames ----

enum FramePlace { AT_NULL, AT_BONE, AT_POS };

EfctFrame* attach_frame(EfctHeader* header, Side side, int n, FramePlace place, int no, int posOnly) {
    EMCCharaControl* r = record(EfctMagicControlOf(header), side, n);
    if (!r) return nullptr;
    // The record owns the frame, and clear_frames releases it on start, restart or removal, so the
    // caller must not free it or hold it past those. It is made before the character is checked: a
    // record without a character still returns a frame, which is attached to nothing.
    EfctFrame* frame = EMCAddCharaFrame(r);
    SubCharacter* sc = r->subChara;
    if (!sc || !frame) return frame;
    if (place == AT_POS) {
        // Follows the mount of a riding source or target, in line with the ride-on position that
        // chara_pos prefers.
        if (side == SOURCE || side == TARGET)
            if (SubCharacter* ride = SlgAccess_GetRideOnChara(sc)) sc = ride;
        if (posOnly)
            EfctFrameAttachSCPos(frame, sc);
        else
            EfctFrameAttachSCMat(frame, sc);
        return frame;
    }
    // Frames attach to skeleton numbers, so a null id is first turned into the skeleton number it
    // belongs to. A negative number is replaced by the common bone before that, and so may stand
    // for a null as well.
    no = common_bone(header, no);
    const int sk = place == AT_NULL ? EfctSCGetSkeltonNoByNullID(sc, no) : no;
    if (posOnly)
        EfctFrameAttachSkeltonPos(frame, sc, sk);
    else
        EfctFrameAttachSkelton(frame, sc, sk);
    return frame;
}

// ---- dispatch by character kind ----

struct Resolved {
    // Also the index into posFuncs. The number beside it can be -1, because resolve reports
    // success for a known kind even when the reaction lookup finds no such character.
    Side side;
    int n;
};

// Kinds 0 to 7, 10 and 11 as a side and plain number; false for the others.
bool resolve(EfctHeader* emc, int kind, int no, Resolved* out) {
    // Plain kinds pass the number on unchanged; reaction kinds read it as a place among the
    // reacting characters. With targets 0 and 2 damaged, the target-damage kind and number 1
    // become side TARGET, number 2.
    switch (kind) {
    case EFCT_INST_CHARA_SOURCE: *out = {SOURCE, no}; return true;
    case EFCT_INST_CHARA_TARGET: *out = {TARGET, no}; return true;
    case EFCT_INST_CHARA_EFCT_MODEL: *out = {EMODEL, no}; return true;
    case EFCT_INST_CHARA_EXTRA: *out = {EXTRA, no}; return true;
    case EFCT_INST_CHARA_TARGET_DAMAGE:
        *out = {TARGET, EMCGetReactionCharaID(emc, SIDE_TARGET, EMC_DAMAGE, no)};
        return true;
    case EFCT_INST_CHARA_TARGET_RECOVER:
        *out = {TARGET, EMCGetReactionCharaID(emc, SIDE_TARGET, EMC_RECOVER, no)};
        return true;
    case EFCT_INST_CHARA_SOURCE_DAMAGE:
        *out = {SOURCE, EMCGetReactionCharaID(emc, SIDE_SOURCE, EMC_DAMAGE, no)};
        return true;
    case EFCT_INST_CHARA_SOURCE_RECOVER:
        *out = {SOURCE, EMCGetReactionCharaID(emc, SIDE_SOURCE, EMC_RECOVER, no)};
        return true;
    case EFCT_INST_CHARA_TARGET_STATUS_CHANGE:
        *out = {TARGET, EMCGetReactionCharaID(emc, SIDE_TARGET, EMC_STATUS_CHANGE, no)};
        return true;
    case EFCT_INST_CHARA_SOURCE_STATUS_CHANGE:
        *out = {SOURCE, EMCGetReactionCharaID(emc, SIDE_SOURCE, EMC_STATUS_CHANGE, no)};
        return true;
    default: return false;
    }
}

// The unite attack's hit radius of a character of a side.
float hit_radius(EfctHeader* emc, Side side, int n) {
    return EfctUniteGetAtariRadius(emc, side == SOURCE ? SIDE_SOURCE : SIDE_TARGET, n);
}

EfctBasicFunc make_func_table() {
    EfctBasicFunc f = {};
    f.createFunc = EfctMagicControlCreate;
    f.updateFunc = EfctMagicControlUpdate;
    f.renderFunc = EfctMagicControlRender;
    f.preDestroyFunc = EfctMagicControlPreDestroy;
    f.destroyFunc = EfctMagicControlDestroy;
    f.startFunc = EfctMagicControlStart;
    f.stopFunc = EfctMagicControlStop;
    f.restartFunc = EfctMagicControlRestart;
    f.initDataUnserializeFunc = EfctMagicControlUnserialize;
    f.funcTable = EfctMagicControlGetEMCFuncTable();
    f.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS;
    return f;
}

}  // namespace

// The gate for the whole family: a null header or one of another type gives null, which the
// callers here take as nothing to do. The cast relies on the header lying at the very start of the
// control, and the control at the start of every variant's record.
EfctMagicControl* EfctMagicControlOf(EfctHeader* header) {
    return header && EfctCheckMagicControlType(header->core.id) ? reinterpret_cast<EfctMagicControl*>(header)
                                                                 : nullptr;
}

// ---- the type ----

EfctHeader* EfctMagicControlCreate(void* initData) {
    auto* work = static_cast<EfctMagicControl*>(EfctControlWorkAlloc(sizeof(EfctMagicControl), __func__));
    if (!work) return nullptr;
    EfctMagicControlInit(work, static_cast<EfctMagicControlInitData*>(initData));
    return &work->header;
}

void EfctMagicControlInit(EfctMagicControl* work, EfctMagicControlInitData* initData) {
    if (!work) return;
    // Wipes the whole control, so it must not run on one in use: the tables and records it points
    // to would be lost without being released.
    std::memset(static_cast<void*>(work), 0, sizeof(*work));
    work->ecdID = -1;
    work->slg_index = -1;
    if (initData) {
        // A negative stored count asks for the default maximum, while 0 is kept and means no
        // characters on that side.
        work->sourceMaxNums = static_cast<u8>(initData->sourceNums < 0 ? EMC_SOURCE_MAX_DEFAULT : initData->sourceNums);
        work->targetMaxNums = static_cast<u8>(initData->targetNums < 0 ? EMC_TARGET_MAX_DEFAULT : initData->targetNums);
        // A negative extra count is no extra.
        if ((initData->flg & EMC_INIT_FLG_EXTRA) && initData->extraNums > 0)
            work->extraMaxNums = static_cast<u8>(initData->extraNums);
        // Sources, targets and extras share one block that begins with the sources;
        // EMCDelSourceChara relies on this when it passes the block as the source table. Effect
        // models have a table of their own, made by EfctMagicControlSetEfctModelNums.
        work->charaControl = alloc_records(work->sourceMaxNums + work->targetMaxNums + work->extraMaxNums);
        // Records refused by the effects' budget: the control holds no characters.
        if (!work->charaControl) work->sourceMaxNums = work->targetMaxNums = work->extraMaxNums = 0;
    }
    for (u16& bone : work->commonBoneID) bone = 1;
    EfctHeaderInit(&work->header, nullptr, 1, 1, 0);
}

int EfctMagicControlUpdate(EfctHeader* header, float realTime) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return 0;
    // A target is reported once, because the hit check marks its record, so standing inside the
    // range does not restart its damage. The check comes before the reaction updates, and an
    // effect it starts gets its first update in the same call.
    if ((header->core.flg & EMC_FLG_HIT_CHECK) && mc->hitTargetEfct) {
        for (int i = 0; i < side_nums(mc, SIDE_TARGET); i++)
            if (EMCCylinderHitCheckChara(header, EFCT_INST_CHARA_TARGET, i)) target_damage_start(header, i);
    }
    update_reactions(mc, DAMAGE, realTime);
    update_reactions(mc, RECOVER, realTime);
    return 0;
}

int EfctMagicControlRender(EfctHeader*) { return 0; }

int EfctMagicControlPreDestroy(EfctHeader* header, int atOnce) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    // The result 0 means that slots are still being emptied and the call has to be repeated; 1
    // means the destroy may follow.
    return !mc || EfctMagicControlPreClear(mc, atOnce) ? 1 : 0;
}

EfctHeader* EfctMagicControlPreClear(EfctMagicControl* work, int atOnce) {
    // The recover table is not touched until the damage table is gone, so a staged destruction
    // takes them one after the other. With atOnce set both are finished in a single call.
    if (!clear_reactions(work, DAMAGE, atOnce)) return nullptr;
    if (!clear_reactions(work, RECOVER, atOnce)) return nullptr;
    return &work->header;
}

void EfctMagicControlClear(EfctMagicControl* mc) {
    if (!mc) return;
    // Uses the maximums and not the registered counts. Unused records were initialised too, so
    // clearing them does nothing.
    const int charas = mc->sourceMaxNums + mc->targetMaxNums + mc->extraMaxNums;
    for (int i = 0; mc->charaControl && i < charas; i++) clear_record(&mc->charaControl[i]);
    EfctControlWorkFree(mc->charaControl);
    mc->charaControl = nullptr;
    for (int i = 0; mc->eModelControl && i < mc->eModelMaxNums; i++) clear_record(&mc->eModelControl[i]);
    EfctControlWorkFree(mc->eModelControl);
    mc->eModelControl = nullptr;
    // Catches effects still in the slots when the control is destroyed without a finished
    // pre-destroy.
    destroy_reactions(mc, DAMAGE);
    destroy_reactions(mc, RECOVER);
}

int EfctMagicControlDestroy(EfctHeader* efct) {
    if (!efct) return 0;
    EfctMagicControlClear(EfctMagicControlOf(efct));
    EfctControlWorkFree(efct);
    return 1;
}

int EfctMagicControlStart(EfctHeader* efct) {
    EfctMagicControl* mc = EfctMagicControlOf(efct);
    if (!mc) return 0;
    // Drops the script-made frames of an earlier run, which would otherwise pile up with every
    // start. The characters and the frame that bind gave each record stay.
    for (int i = 0; i < side_nums(mc, SIDE_SOURCE); i++) clear_frames(record(mc, SOURCE, i));
    for (int i = 0; i < side_nums(mc, SIDE_TARGET); i++) clear_frames(record(mc, TARGET, i));
    for (int i = 0; i < mc->eModelNums && i < mc->eModelMaxNums; i++) clear_frames(record(mc, EMODEL, i));
    // Both go back to 0 together: reactionEfctNums numbers the next started effect and
    // reactionEfctNo names the next to be stopped, so resetting one alone would leave
    // limit_reactions looking for the wrong number.
    mc->reactionEfctNums = 0;
    mc->reactionEfctNo = 0;
    return 0;
}

int EfctMagicControlStop(EfctHeader*) { return 0; }

int EfctMagicControlRestart(EfctHeader* efct) {
    EfctMagicControl* mc = EfctMagicControlOf(efct);
    if (!mc) return 0;
    for (const Reaction* r : {&DAMAGE, &RECOVER})
        for (int i = 0; mc->*r->table && i < mc->reactionSlots; i++)
            if (EfctHeader* e = (mc->*r->table)[i].efct) EfctBasicRestartOnly(e);
    for (Side side : {SOURCE, TARGET}) {
        for (int i = 0; i < side_nums(mc, side == SOURCE ? SIDE_SOURCE : SIDE_TARGET); i++) {
            EMCCharaControl* r = record(mc, side, i);
            clear_frames(r);
            // Takes back the already-hit mark, so that the hit check and
            // EfctMagicControlDamageHitEfctTargetRest can strike the same targets in the new run.
            r->flg = 0;
        }
    }
    mc->reactionEfctNums = 0;
    mc->reactionEfctNo = 0;
    return 0;
}

void* EfctMagicControlUnserialize(void* initData, int allocFlg) {
    if (!initData) return nullptr;
    // The child-copy table and its records must lie, aligned, inside the
    // binary before anything is fixed or copied: offsets count from the
    // record, and are checked as addresses before they are followed. The
    // table's words, rewritten in place, are claimed written, so that no
    // other part of the binary shares them.
    auto* stored = static_cast<EfctMagicControlInitData*>(initData);
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EfctMagicControlInitData), "EfctMagicControlInitData")) return nullptr;
    // Until it is replaced by an address further down, this word is an offset from the record, and
    // 0 means that there is no child-copy table.
    const u32 tableOffset = stored->childCopyTable.addr;
    u32* storedTable = nullptr;
    u32 nums = 0;
    if (tableOffset) {

        // The limit is one below the largest u32, so that nums + 1, which makes room for the
        // closing zero, cannot wrap to 0.
        storedTable = EfctBasicUnserializeZeroTable(stored, tableOffset, ~0u - 1, &nums, "child-copy table");
        if (!storedTable) return nullptr;
        for (u32 i = 0; i < nums; i++)
            if (!EfctBasicUnserializeRecordAt(stored, storedTable[i], sizeof(EMCChildCopyInit), "EMCChildCopyInit"))
                return nullptr;
    }
    auto* record = static_cast<EfctMagicControlInitData*>(
        EfctBasicUnserializeBinaryFunc(stored, allocFlg, sizeof(*stored), "EfctMagicControlInitData"));
    if (!tableOffset) return record;
    // Not charged: the loader's copy of stored data, no instance's.
    auto* table = allocFlg ? static_cast<EePtr32<EMCChildCopyInit>*>(zuCalloc(static_cast<int>(nums + 1), 4))
                           : reinterpret_cast<EePtr32<EMCChildCopyInit>*>(storedTable);
    for (u32 i = 0; i < nums; i++) {
        // When nothing is allocated, table and storedTable are the same memory. The offset must be
        // turned into its entry before set overwrites that word with the address.
        void* entry = EfctBasicUnserializeRecordAt(stored, storedTable[i], sizeof(EMCChildCopyInit), "EMCChildCopyInit");
        table[i].set(EMCChildCopyInitUnserializeMain(entry, allocFlg));
    }
    // The zero entry is what the loops in EfctMagicControlInitDataDestroy and EMCCopyChildEfct
    // stop at, as no length is stored with the table.
    table[nums].addr = 0;
    record->childCopyTable.set(table);
    return record;
}

// For records unserialized with allocFlg set: there the record, the table and its entries are
// allocations of their own. Without it they lie inside the loaded binary and must not be freed one
// by one. The entries go first, since the table is the way to reach them.
void EfctMagicControlInitDataDestroy(EfctMagicControlInitData* initData) {
    if (!initData) return;
    if (EePtr32<EMCChildCopyInit>* table = initData->childCopyTable.get()) {
        // Not charged: the loader's copy of stored data, no instance's.
        for (EePtr32<EMCChildCopyInit>* e = table; *e; e++) zuFree(e->get());
        // Not charged: the loader's copy of stored data, no instance's.
        zuFree(table);
    }
    // Not charged: the loader's copy of stored data, no instance's.
    zuFree(initData);
}

int EfctMagicControlAttachECW() {
    magicControlFunc = make_func_table();
    EfctControlWorkSetFuncTable(EFCT_TYPE_MAGIC_CONTROL, &magicControlFunc);
    EfctControlWorkSetFuncTable(EFCT_TYPE_DAMAGE_CONTROL, &magicControlFunc);
    EfctControlWorkSetFuncTable(EFCT_TYPE_RECOVER_CONTROL, &magicControlFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_MAGIC_CONTROL, "mctrl");
    EfctControlWorkSetFilePrefix(EFCT_TYPE_DAMAGE_CONTROL, "dmg");
    EfctControlWorkSetFilePrefix(EFCT_TYPE_RECOVER_CONTROL, "rcv");
    return 1;
}

const EfctBasicFunc* EfctMagicControlGetBasicFunc() {
    // A caller may come before EfctMagicControlAttachECW has run; an empty createFunc tells that
    // the table is not filled yet.
    if (!magicControlFunc.createFunc) magicControlFunc = make_func_table();
    return &magicControlFunc;
}

void EfctMagicControlSetEfctModelNums(EfctHeader* header) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || !header->initData) return;
    int models = 0;
    EfctInitDataExecAllChild(
        header->initData,
        [](EfctInitData* d, void* data) {
            if (EfctControlWorkMapID(d->id) == EFCT_TYPE_EFCT_MODEL) (*static_cast<int*>(data))++;
            return d;
        },
        &models);
    // The walk counts the instance's own description too, which is no model.
    if (EfctControlWorkMapID(header->initData->id) == EFCT_TYPE_EFCT_MODEL) models--;
    EfctControlWorkFree(mc->eModelControl);
    // The maximum is stored in a u8, so 300 models are cut to 255; without the limit the cast
    // would leave 44. The count starts again at 0, and the models have to be registered anew with
    // EMCAddEModelChara.
    mc->eModelMaxNums = static_cast<u8>(models > 255 ? 255 : models);
    mc->eModelNums = 0;
    mc->eModelControl = alloc_records(mc->eModelMaxNums);
    if (!mc->eModelControl) mc->eModelMaxNums = 0;
}

// ---- characters ----

int EMCAddSourceChara(EfctHeader* header, SubCharacter* sc) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    // Numbers follow the order of registration from 0, and a side that is full answers -1 and
    // keeps its records. A header outside the family gets -1 too.
    if (!mc || mc->sourceNums >= mc->sourceMaxNums) return -1;
    bind(record(mc, SOURCE, mc->sourceNums), sc, SIDE_SOURCE);
    return mc->sourceNums++;
}

int EMCAddTargetChara(EfctHeader* header, SubCharacter* sc) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || mc->targetNums >= mc->targetMaxNums) return -1;
    bind(record(mc, TARGET, mc->targetNums), sc, SIDE_TARGET);
    return mc->targetNums++;
}

int EMCAddEModelChara(EfctHeader* header, SubCharacter* sc) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || mc->eModelNums >= mc->eModelMaxNums) return -1;
    // An effect model is on neither side, hence the -1.
    bind(record(mc, EMODEL, mc->eModelNums), sc, -1);
    return ++mc->eModelNums;
}

int EMCDelSourceChara(EfctHeader* header, SubCharacter* sc) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    const int nums = mc ? side_nums(mc, SIDE_SOURCE) : 0;
    // Removes one registration, the first of this character; the sources behind it move down by
    // one number.
    if (nums == 0 || !remove_record(mc->charaControl, nums, sc)) return -1;
    return --mc->sourceNums;
}

int EMCDelEModelChara(EfctHeader* header, SubCharacter* sc) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    int nums = mc && mc->eModelControl ? (mc->eModelNums < mc->eModelMaxNums ? mc->eModelNums : mc->eModelMaxNums) : 0;
    if (nums == 0 || !remove_record(mc->eModelControl, nums, sc)) return -1;
    // The same model may be registered more than once, and all its records go. For A B A the first
    // removal leaves B A, the loop takes the second A, and the count ends at 1.
    for (nums--; remove_record(mc->eModelControl, nums, sc);) nums--;
    mc->eModelNums = static_cast<u8>(nums);
    return nums;
}

int EMCCharaControlStartSwordImage(EMCCharaControl* charaControl) {
    if (!charaControl || !charaControl->subChara) return -1;
    // The image is added on the first start and its id kept, so later starts use the same one
    // until it is ended or the record is cleared.
    if (charaControl->swImID < 0)
        charaControl->swImID = static_cast<s8>(EfctControlWorkAddCharaSwordImage(charaControl->subChara));
    EfctControlWorkStartSwordImage(charaControl->swImID, EFCT_SWORD_IMAGE_DIRECT);
    return charaControl->swImID;
}

void EMCCharaControlEndSwordImage(EMCCharaControl* charaControl) {
    if (!charaControl || !charaControl->subChara || charaControl->swImID < 0) return;
    EfctControlWorkDelSwordImage(charaControl->swImID);
    charaControl->swImID = -1;
}

int EMCBtlCharaUnlock(EfctHeader*, int) { return 1; }
int EMCSetBtlMotion(EfctHeader*, int, int, int, int, int) { return 0; }
int EMCCheckAnimBtlMotion(EfctHeader*, int, int) { return 0; }

// The running-magic slots register no battle characters here: every
// character is registered by its scene character.
void EMCAddSourceBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetBtlCharaID(EfctHeader*, int) {}
void EMCAddTargetOrExtraBtlCharaID(EfctHeader*, int) {}
void EMCSetSourceBtlCharaID(EfctHeader*, int, int) {}
void EMCSetTargetBtlCharaID(EfctHeader*, int, int) {}

// The control keeps just the pointer and does not free it when it is cleared, so the data has to
// outlive its use here.
void EMCSetControlData(EfctHeader* header, EfctControlData* ecd) {
    if (EfctMagicControl* mc = EfctMagicControlOf(header)) mc->ecd = ecd;
}

// ---- the second initialisation ----

void EMC2ndInit(EfctHeader* header) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return;
    EfctMagicControlInitData* desc = own_record(header);
    // The characters' reactions must be set before this point. The copying below and the reaction
    // starts work from these stored counts, and a reaction changed afterwards does not alter them.
    mc->sourceRecoverNums = static_cast<u8>(EMCGetSourceRecoverCharaNums(header));
    mc->sourceDamageNums = static_cast<u8>(EMCGetSourceDamageCharaNums(header));
    mc->targetRecoverNums = static_cast<u8>(EMCGetTargetRecoverCharaNums(header));
    mc->targetDamageNums = static_cast<u8>(EMCGetTargetDamageCharaNums(header));
    EfctInitData* own = header->initData;
    const int c = child_nums(own);
    EePtr32<EfctInitData>* children = own ? own->childInitData.get() : nullptr;
    const int charas = mc->sourceNums + mc->targetNums;
    if (children && charas > 0) {
        for (int i = 0; i < c; i++) {
            EfctInitData* d = children[i].get();
            const int id = folded_id(d);
            if (id == EFCT_TYPE_DAMAGE_CONTROL) take_reaction_desc(mc->damageEffectInitData, d);
            if (id == EFCT_TYPE_RECOVER_CONTROL) take_reaction_desc(mc->recoverEffectInitData, d);
        }
        // Tables are made once, with the split of this moment.
        if (!mc->damageEffectWorkTable && !mc->recoverEffectWorkTable) {
            // With 2 sources and 3 targets the split is 2 and the size 5 for both tables, one
            // damage and one recover slot per character. The split is fixed now because slot_of
            // uses it to find target slots; moving it later would assign running effects to other
            // characters.
            mc->reactionSourceSlots = mc->sourceNums;
            mc->reactionSlots = static_cast<u8>(charas > 255 ? 255 : charas);
        }
        if (!mc->damageEffectWorkTable && (mc->damageEffectInitData[0] || mc->damageEffectInitData[1]))
            mc->damageEffectWorkTable = alloc_reaction_table(mc->reactionSlots);
        if (!mc->recoverEffectWorkTable && (mc->recoverEffectInitData[0] || mc->recoverEffectInitData[1]))
            mc->recoverEffectWorkTable = alloc_reaction_table(mc->reactionSlots);
    }
    // Comes after the counts, which copy_count uses to limit the number of copies.
    if (desc) EMCCopyChildEfct(mc, header, desc, children, c);
    if (header->core.id == EFCT_TYPE_UNITE_ATTACK) EfctUniteAttack2ndInit(header);
}

void EMCCopyChildEfct(EfctMagicControl* work, EfctHeader* header, EfctMagicControlInitData* emcInitData,
                      EePtr32<EfctInitData>* childInitDataTable, int childNums) {
    if (!work || !emcInitData || !(emcInitData->flg & EMC_INIT_FLG_CHILD_COPY)) return;
    EePtr32<EMCChildCopyInit>* table = emcInitData->childCopyTable.get();
    for (int i = 0; table && childInitDataTable && i < childNums && table[i]; i++) {
        const EMCChildCopyInit& e = *table[i].get();
        if (e.childNo >= childNums) continue;
        EfctInitData* desc = childInitDataTable[e.childNo].get();
        // The child made from this description already exists and serves as copy 0, so k copies
        // mean k - 1 new effects: for k = 3 the loop makes copies 1 and 2. An entry whose child is
        // not found, or is no magic control, is skipped. Even with k = 0 the existing child gets
        // its characters.
        EfctHeader* first = EfctBasicGetChildByInitData(header, desc);
        if (!EfctMagicControlOf(first)) continue;
        give_copy(work, first, e, 0);
        const int k = copy_count(work, e);
        for (int n = 1; n < k; n++) {
            EfctHeader* copy = EfctBasicCreate(desc);
            if (!copy) continue;
            give_copy(work, copy, e, n);
            EfctBasicAddChild(header, copy);
        }
    }
}

void EMCAddChildSourceChara(EfctMagicControl* work, EfctHeader* copy, const EMCChildCopyInit* copyInit, int copyNo) {
    if (work && copyInit)
        give_side(work, copy, SOURCE, copyInit->flg & EMC_CHILD_COPY_ONE_SOURCE, copyInit->sourceNums, copyNo);
}

void EMCAddChildTargetChara(EfctMagicControl* work, EfctHeader* copy, const EMCChildCopyInit* copyInit, int copyNo) {
    if (work && copyInit)
        give_side(work, copy, TARGET, copyInit->flg & EMC_CHILD_COPY_ONE_TARGET, copyInit->targetNums, copyNo);
}

// ---- reactions ----

int EMCGetSourceDamageCharaNums(EfctHeader* header) { return count(header, SIDE_SOURCE, is_damage); }
int EMCGetTargetDamageCharaNums(EfctHeader* header) { return count(header, SIDE_TARGET, is_damage); }
int EMCGetSourceRecoverCharaNums(EfctHeader* header) { return count(header, SIDE_SOURCE, is_recover); }
int EMCGetTargetRecoverCharaNums(EfctHeader* header) { return count(header, SIDE_TARGET, is_recover); }
int EMCGetSourceDamageCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_SOURCE, is_damage, n); }
int EMCGetTargetDamageCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_TARGET, is_damage, n); }
int EMCGetSourceRecoverCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_SOURCE, is_recover, n); }
int EMCGetTargetRecoverCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_TARGET, is_recover, n); }
int EMCGetSourceStatusChangeCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_SOURCE, is_status, n); }
int EMCGetTargetStatusChangeCharaNo(EfctHeader* header, int n) { return lookup(header, SIDE_TARGET, is_status, n); }
int EMCCheckDamage(EfctHeader*, int, int) { return 1; }

// A reaction other than these three passes the number through unchanged, so the caller then counts
// plain characters. Another side, or a number past the last match, gives -1.
int EMCGetReactionCharaID(EfctHeader* parent, int charaSide, int reaction, int no) {
    if (charaSide != SIDE_SOURCE && charaSide != SIDE_TARGET) return -1;
    switch (reaction) {
    case EMC_DAMAGE: return lookup(parent, charaSide, is_damage, no);
    case EMC_RECOVER: return lookup(parent, charaSide, is_recover, no);
    case EMC_STATUS_CHANGE: return lookup(parent, charaSide, is_status, no);
    default: return no;
    }
}

int EMCGetReactionNoOfChara(EfctHeader* header, int charaSide, int reaction, int charaNo) {
    if (charaNo < 0) return -1;
    for (int n = 0;; n++) {
        // The inverse of the lookup. Character numbers rise with n, so passing charaNo proves it
        // is absent: with characters 0 and 2 damaged and charaNo 1, n = 0 gives 0, n = 1 gives 2,
        // and the answer is -1.
        const int r = EMCGetReactionCharaID(header, charaSide, reaction, n);
        if (r < 0 || r > charaNo) return -1;
        if (r == charaNo) return n;
    }
}

void EMCDamageEfctStart(EfctHeader* header, int side, int no) { reaction_start(header, DAMAGE, side, no); }
void EMCRecoverEfctStart(EfctHeader* header, int side, int no) { reaction_start(header, RECOVER, side, no); }
int EMCCheckDamageEfctEnd(EfctHeader* header, int side, int no) { return reaction_end(header, DAMAGE, side, no); }
int EMCCheckRecoverEfctEnd(EfctHeader* header, int side, int no) { return reaction_end(header, RECOVER, side, no); }

namespace {

EfctHeader* slot_efct(EfctHeader* header, const Reaction& r, int side, int no) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    // Bounded by the table and not by the reaction counts, so a slot can be read here for which
    // reaction_start would refuse to make an effect.
    EMCReactionEfctWork* s = mc ? slot_of(mc, r, side, no) : nullptr;
    return s ? s->efct : nullptr;
}

int set_slot_efct(EfctHeader* header, const Reaction& r, int side, int no, EfctHeader* efct) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    EMCReactionEfctWork* s = mc ? slot_of(mc, r, side, no) : nullptr;
    if (!s) return -1;
    // An effect already in the slot is not destroyed, just replaced. The new one falls under the
    // control's care, as the clearing functions destroy what the slots hold.
    s->efct = efct;
    return 1;
}

}  // namespace

EfctHeader* EMCGetDamageEfct(EfctHeader* header, int side, int no) { return slot_efct(header, DAMAGE, side, no); }
EfctHeader* EMCGetRecoverEfct(EfctHeader* header, int side, int no) { return slot_efct(header, RECOVER, side, no); }
int EMCSetDamgeEfct(EfctHeader* header, int side, int no, EfctHeader* efct) {
    return set_slot_efct(header, DAMAGE, side, no, efct);
}
int EMCSetRecoverEfct(EfctHeader* header, int side, int no, EfctHeader* efct) {
    return set_slot_efct(header, RECOVER, side, no, efct);
}

void EfctMagicControlDamageHitEfctTargetRest(EfctHeader* header) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc) return;
    for (int i = 0; i < side_nums(mc, SIDE_TARGET); i++) {
        EMCCharaControl* r = record(mc, TARGET, i);
        // Bit 0 marks a target that has been hit, and EMCCylinderHitCheckChara sets the same bit,
        // so this call reaches just those the moving hit has missed. Targets without damage are
        // marked as well, though no effect starts for them.
        if (r->flg & 1) continue;
        target_damage_start(header, i);
        r->flg |= 1;
    }
}

// ---- positions and frames ----

int EfctSCGetPos(SubCharacter* sc, int posType, int no, zuFVec* dest) {
    if (!dest) return 0;
    switch (posType) {
    case EFCT_INST_CHARA_BONE: return sc ? EfctSCGetSkeltonPos(dest, sc, no) : 0;
    case EFCT_INST_CHARA_NULL: return sc ? EfctSCGetNullPos(dest, sc, no) : 0;
    case EFCT_INST_CHARA_POS:
        if (!sc) return 0;
        *dest = sc->pos;
        return 1;
    // An unknown position type writes the origin and still returns 0, while a null character
    // leaves dest as it was.
    default:
        *dest = zuFVec{0.0f, 0.0f, 0.0f, 0.0f};
        return 0;
    }
}

// Puts the new node at the head of the record's list. The returned frame lies inside the node,
// which stays in place when remove_record moves the records, so its address holds until
// clear_frames runs.
EfctFrame* EMCAddCharaFrame(EMCCharaControl* charaControl) {
    if (!charaControl) return nullptr;
    auto* f = static_cast<EMCCharaFrame*>(EfctControlWorkCalloc(1, sizeof(EMCCharaFrame), __func__));
    if (!f) return nullptr;
    EfctFrameInit(&f->frame);
    f->next = charaControl->charaFrameTop;
    charaControl->charaFrameTop = f;
    charaControl->charFrameNums++;
    return &f->frame;
}

int EMCGetCommonBoneID(EfctHeader* header, int no) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    // Numbers outside 0 to 3 give bone 0, so a bone number of -7 ends up there as well.
    return mc && no >= 0 && no < 4 ? mc->commonBoneID[no] : 0;
}

// Writes the same functions for each of the four sides, which differ just in the Side passed on.
// EMCGetSourceCharaPos, for one, has its body here, so a change in the macro changes all sides.
#define EMC_SIDE_FUNCS(Name, SIDE)                                                                              \
    int EMCGet##Name##CharaPos(EfctHeader* h, int n, zuFVec* pos) { return chara_pos(h, SIDE, n, pos); }        \
    int EMCGet##Name##CharaBonePos(EfctHeader* h, int n, int bone, zuFVec* pos) {                               \
        return bone_pos(h, SIDE, n, bone, pos);                                                                  \
    }                                                                                                            \
    int EMCGet##Name##CharaBoneMatrix(EfctHeader* h, int n, int bone, zuMat* mat) {                             \
        return bone_mat(h, SIDE, n, bone, mat);                                                                  \
    }                                                                                                            \
    int EMCGet##Name##CharaNullPos(EfctHeader* h, int n, int null, zuFVec* pos) {                               \
        return null_pos(h, SIDE, n, null, pos);                                                                  \
    }                                                                                                            \
    int EMCGet##Name##CharaNullMatrix(EfctHeader* h, int n, int null, zuMat* mat) {                             \
        return null_mat(h, SIDE, n, null, mat);                                                                  \
    }                                                                                                            \
    int EMCGet##Name##CharaDmgPos(EfctHeader* h, int n, zuFVec* pos) { return dmg_pos(h, SIDE, n, pos); }       \
    int EMCGet##Name##CharaMagicDamagePos(EfctHeader* h, int n, zuFVec* pos) {                                  \
        return magic_damage_pos(h, SIDE, n, pos);                                                                \
    }                                                                                                            \
    EfctFrame* EMCAttachFrameTo##Name##Null(EfctHeader* h, int n, int null, int posOnly) {                      \
        return attach_frame(h, SIDE, n, AT_NULL, null, posOnly);                                                 \
    }                                                                                                            \
    EfctFrame* EMCAttachFrameTo##Name##Bone(EfctHeader* h, int n, int bone, int posOnly) {                      \
        return attach_frame(h, SIDE, n, AT_BONE, bone, posOnly);                                                 \
    }                                                                                                            \
    EfctFrame* EMCAttachFrameTo##Name##Pos(EfctHeader* h, int n, int posOnly) {                                 \
        return attach_frame(h, SIDE, n, AT_POS, 0, posOnly);                                                     \
    }

EMC_SIDE_FUNCS(Source, SOURCE)
EMC_SIDE_FUNCS(Target, TARGET)
EMC_SIDE_FUNCS(EModel, EMODEL)
EMC_SIDE_FUNCS(Extra, EXTRA)
#undef EMC_SIDE_FUNCS

int EMCGetSourceCharaCenterPos(EfctHeader* header, int reactionType, zuFVec* pos) {
    return center_pos(header, SOURCE, reactionType, pos);
}
int EMCGetTargetCharaCenterPos(EfctHeader* header, int reactionType, zuFVec* pos) {
    return center_pos(header, TARGET, reactionType, pos);
}
int EMCGetEModelCharaCenterPos(EfctHeader* header, zuFVec* pos) { return plain_center_pos(header, EMODEL, pos); }
int EMCGetExtraCharaCenterPos(EfctHeader* header, zuFVec* pos) { return plain_center_pos(header, EXTRA, pos); }
// Takes every source that has a scene character, without looking at its reaction. The mean of the
// damaged alone comes from EMCGetCharaCenterPos with EFCT_INST_CHARA_SOURCE_DAMAGE; the target
// version below behaves alike.
int EMCGetSourceDamageCharaCenterPos(EfctHeader* header, zuFVec* pos) { return plain_center_pos(header, SOURCE, pos); }
int EMCGetTargetDamageCharaCenterPos(EfctHeader* header, zuFVec* pos) { return plain_center_pos(header, TARGET, pos); }

namespace {

// Ride-on kinds and kinds past the table find no character.
using PosFunc = int (*)(EfctHeader*, int, zuFVec*);
// Indexed by Resolved::side, so the order must follow the values of Side.
constexpr PosFunc posFuncs[4] = {EMCGetSourceCharaPos, EMCGetTargetCharaPos, EMCGetEModelCharaPos,
                                 EMCGetExtraCharaPos};

}  // namespace

int EMCGetCharaPos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos) {
    Resolved r;
    return resolve(emc, targetType, charaNo, &r) ? posFuncs[r.side](emc, r.n, pos) : 0;
}

SubCharacter* EMCGetKindSubChara(EfctHeader* emc, int targetType, int charaNo) {
    Resolved r;
    // Kinds above EFCT_INST_CHARA_EXTRA are refused even where resolve knows them.
    if (targetType > EFCT_INST_CHARA_EXTRA || !resolve(emc, targetType, charaNo, &r)) return nullptr;
    return chara(emc, r.side, r.n);
}

int EMCGetCharaNullPos(EfctHeader* emc, int targetType, int charaNo, int nullNo, zuFVec* pos) {
    Resolved r;
    if (!resolve(emc, targetType, charaNo, &r)) return 0;
    // The blade null is looked up with the caller's kind and number, not the resolved ones. Just
    // this position query does so; EMCGetCharaNullMat uses nullNo as given.
    return null_pos(emc, r.side, r.n, EfctBasicGetRealBladeNull(emc, targetType, charaNo, nullNo), pos);
}

int EMCGetCharaNullMat(EfctHeader* emc, int targetType, int charaNo, int nullNo, zuMat* mat) {
    Resolved r;
    return resolve(emc, targetType, charaNo, &r) ? null_mat(emc, r.side, r.n, nullNo, mat) : 0;
}

int EMCGetCharaBonePos(EfctHeader* emc, int targetType, int charaNo, int boneNo, zuFVec* pos) {
    Resolved r;
    return resolve(emc, targetType, charaNo, &r) ? bone_pos(emc, r.side, r.n, boneNo, pos) : 0;
}

int EMCGetCharaBoneMat(EfctHeader* emc, int targetType, int charaNo, int boneNo, zuMat* mat) {
    Resolved r;
    return resolve(emc, targetType, charaNo, &r) ? bone_mat(emc, r.side, r.n, boneNo, mat) : 0;
}

int EMCGetCharaDmgPos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos) {
    Resolved r;
    return resolve(emc, targetType, charaNo, &r) ? dmg_pos(emc, r.side, r.n, pos) : 0;
}

int EMCGetCharaMagicDamagePos(EfctHeader* emc, int targetType, int charaNo, zuFVec* pos) {
    Resolved r;
    if (targetType < 0 || targetType > EFCT_INST_CHARA_EXTRA || !resolve(emc, targetType, charaNo, &r)) return 0;
    return magic_damage_pos(emc, r.side, r.n, pos);
}

int EMCGetCharaCenterPos(EfctHeader* emc, int targetType, zuFVec* pos) {
    switch (targetType) {
    case EFCT_INST_CHARA_SOURCE: return center_pos(emc, SOURCE, 0, pos);
    case EFCT_INST_CHARA_TARGET: return center_pos(emc, TARGET, 0, pos);
    case EFCT_INST_CHARA_EFCT_MODEL: return plain_center_pos(emc, EMODEL, pos);
    case EFCT_INST_CHARA_TARGET_DAMAGE: return center_pos(emc, TARGET, EMC_DAMAGE, pos);
    case EFCT_INST_CHARA_TARGET_RECOVER: return center_pos(emc, TARGET, EMC_RECOVER, pos);
    case EFCT_INST_CHARA_SOURCE_DAMAGE: return center_pos(emc, SOURCE, EMC_DAMAGE, pos);
    case EFCT_INST_CHARA_SOURCE_RECOVER: return center_pos(emc, SOURCE, EMC_RECOVER, pos);
    case EFCT_INST_CHARA_EXTRA: return plain_center_pos(emc, EXTRA, pos);
    // The status-change kinds have no mean here, although resolve knows them; pos stays unwritten.
    default: return 0;
    }
}

int EMCCylinderHitCheckChara(EfctHeader* emc, int target, int no) {
    EfctMagicControl* mc = EfctMagicControlOf(emc);
    Resolved r;
    if (!mc || target < 0 || target > EFCT_INST_CHARA_EXTRA || !resolve(emc, target, no, &r)) return 0;
    EMCCharaControl* rec = record(mc, r.side, r.n);
    // A character already hit is not tested again until its mark is cleared, which makes each hit
    // a single event.
    if (!rec || !rec->subChara || (rec->flg & 1)) return 0;
    zuFVec p, q;
    if (!EfctBasicGetWorldPos(mc->hitTargetEfct, &p) || !EMCGetCharaPos(emc, target, no, &q)) return 0;
    const float dx = q.x - p.x, dz = q.z - p.z;
    const float reach = hit_radius(emc, r.side, r.n) + mc->hitTargetRange;
    // Height is left out, so the range is an upright cylinder. Squares are compared to spare the
    // root, and touching counts: a radius of 30 and a range of 20 reach 50, and with dx 30 and dz
    // 40 both sides are 2500, which is a hit.
    if (dx * dx + dz * dz > reach * reach) return 0;
    rec->flg |= 1;
    return 1;
}

// The running-magic slots hold no magic data of their own here.
void EfctBasicControlDetachAllMagicData(int, int) {}
