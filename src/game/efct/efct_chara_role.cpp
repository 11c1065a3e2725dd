/*
 * Resolves a role code and a number to a character record of the magic control that owns an
 * effect, then uses that character to place, turn or attach the effect's frame. Reaction codes 3
 * to 6 first go through map_reaction, which rewrites them as a plain source or target code with a
 * new number, because the record tables and RoleOps know just plain codes. The general entry
 * points run plain_role before place, turn or bind, while the per-role forms call those helpers
 * directly with a fixed code. Towards the end the direction reverses: a character is bound to the
 * effect's frame, which may first take over the character's placement.
 */
#include "src/game/efct/efct_chara_role.h"

#include <cmath>

#include "platform/vu0/libvu0.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_chara_sub.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_frame.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_motion.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_grid.h"
#include "src/map3d/m3_sc.h"

namespace {

// Side and reaction arguments that map_reaction hands to EMCGetReactionCharaID.
constexpr int SIDE_SOURCE = 0;
constexpr int SIDE_TARGET = 1;
constexpr int REACTION_DAMAGE = 1;
constexpr int REACTION_RECOVER = 2;
// Range of null numbers folded by EfctBasicGetRealBladeNull, both ends included.
constexpr int BLADE_NULL_FIRST = 8;
constexpr int BLADE_NULL_LAST = 13;

// Battle side of each role code.
constexpr int btlCharaSide[12] = {0, 1, -1, 1, 1, 0, 0, -1, 0, 0, 0, 0};

// The cast is unchecked, so the header passed in has to be a magic control's own, not that of an
// ordinary effect; owner() makes that step.
EfctMagicControl* emc_of(EfctHeader* magicControl) { return reinterpret_cast<EfctMagicControl*>(magicControl); }

// A null table gives null instead of an offset from address zero. The index is not checked here;
// plain_record bounds it first.
EMCCharaControl* record(EMCCharaControl* table, int index) { return table ? &table[index] : nullptr; }

// The record of a plain role (source, target, effect model, extra) and number.
EMCCharaControl* plain_record(EfctMagicControl* emc, int role, int n) {
    // The lower bound is tested once for every role, since the cases below test just the upper
    // one. Numbers returned by the reaction lookup pass through here as well.
    if (n < 0) return nullptr;
    switch (role) {
    // charaControl holds the sources first, then the targets, then the extras, each block as long
    // as its maximum. With maxima of 2 sources and 5 targets, target 1 is entry 3 and extra 0 is
    // entry 7.
    case EFCT_CHARA_SOURCE: return n < emc->sourceMaxNums ? record(emc->charaControl, n) : nullptr;
    case EFCT_CHARA_TARGET:
        return n < emc->targetMaxNums ? record(emc->charaControl, emc->sourceMaxNums + n) : nullptr;
    // Effect models have a table of their own, so their number is used without an offset.
    case EFCT_CHARA_EMODEL: return n < emc->eModelMaxNums ? record(emc->eModelControl, n) : nullptr;
    case EFCT_CHARA_EXTRA:
        return n < emc->extraMaxNums ? record(emc->charaControl, emc->sourceMaxNums + emc->targetMaxNums + n)
                                     : nullptr;
    // Codes 3 to 6 end here too, so they must go through map_reaction before this call.
    default: return nullptr;
    }
}

// Codes 3 to 6 turned into a plain source or target role and number (by the
// reaction lookup); with `damageOnly` the healed roles are read as the
// damaged ones.
void map_reaction(EfctHeader* magicControl, int& role, int& n, bool damageOnly) {
    // Plain codes pass unchanged, so callers need not sort them out first, and mapping a role a
    // second time does nothing.
    if (role < EFCT_CHARA_DAMAGE_TARGET || role > EFCT_CHARA_RECOVER_SOURCE) return;
    // Relies on the order of the enum: 3 and 4 are target codes, 5 and 6 source codes. Renumbering
    // them would break this comparison.
    const bool target = role <= EFCT_CHARA_RECOVER_TARGET;
    // Code 6 (healed source) asks for the recover reaction normally, but for the damage reaction
    // when damageOnly is set.
    const bool damage = damageOnly || role == EFCT_CHARA_DAMAGE_TARGET || role == EFCT_CHARA_DAMAGE_SOURCE;
    // n goes in as the number within the reaction and comes out as the number that is used with
    // the plain role.
    n = EMCGetReactionCharaID(magicControl, target ? SIDE_TARGET : SIDE_SOURCE,
                              damage ? REACTION_DAMAGE : REACTION_RECOVER, n);
    role = target ? EFCT_CHARA_TARGET : EFCT_CHARA_SOURCE;
}

// Lets the reaction codes through as well as the plain ones: 0 to 7 pass, 8 and negative codes do
// not.
bool valid_role(EfctHeader* magicControl, int role) {
    return magicControl && role >= 0 && role < EFCT_CHARA_ROLE_NUMS;
}

// Role and number are copies here, so the mapping stays hidden from the caller; plain_role is the
// variant that hands the mapped pair back.
EMCCharaControl* chara_record(EfctHeader* magicControl, int role, int n, bool damageOnly = false) {
    if (!valid_role(magicControl, role)) return nullptr;
    map_reaction(magicControl, role, n, damageOnly);
    return plain_record(emc_of(magicControl), role, n);
}

// Null can mean a missing magic control, a bad role, a number out of range or a record whose
// subChara is null; callers cannot tell these apart.
SubCharacter* find(EfctHeader* magicControl, int role, int n, bool damageOnly) {
    EMCCharaControl* r = chara_record(magicControl, role, n, damageOnly);
    return r ? r->subChara : nullptr;
}

// A null header gives a null magic control, which valid_role refuses, so the lookups need no
// header check of their own.
EfctHeader* owner(EfctHeader* header) { return header ? header->magicControl : nullptr; }

}  // namespace

// Healed codes keep their own recover lookup here, unlike in EfctBasicGetDamageChara.
SubCharacter* EfctBasicGetChara(EfctHeader* header, int targetType, int charaNo) {
    return find(owner(header), targetType, charaNo, false);
}
// Takes the magic control itself, not an effect it owns, so there is no owner() step.
SubCharacter* EfctBasicGetDamageChara(EfctHeader* magicControl, int targetType, int charaNo) {
    return find(magicControl, targetType, charaNo, true);
}
SubCharacter* EfctBasicGetSourceChara(EfctHeader* header, int charaNo) {
    return EfctBasicGetChara(header, EFCT_CHARA_SOURCE, charaNo);
}
SubCharacter* EfctBasicGetTargetChara(EfctHeader* header, int charaNo) {
    return EfctBasicGetChara(header, EFCT_CHARA_TARGET, charaNo);
}
SubCharacter* EfctBasicGetEModelChara(EfctHeader* header, int charaNo) {
    return EfctBasicGetChara(header, EFCT_CHARA_EMODEL, charaNo);
}
SubCharacter* EfctBasicGetExtraChara(EfctHeader* header, int charaNo) {
    return EfctBasicGetChara(header, EFCT_CHARA_EXTRA, charaNo);
}

// When no character is found the result is 0 and dest is left untouched.
int EfctBasicGetCharaPos(EfctHeader* header, int charaSide, int charaNo, int posType, int nullNo, zuFVec* dest) {
    SubCharacter* sc = find(owner(header), charaSide, charaNo, true);
    return sc ? EfctSCGetPos(sc, posType, nullNo, dest) : 0;
}

// Expects the magic control, like EfctBasicGetDamageChara. The number comes back unchanged when it
// lies outside the blade range, when no character is found or when its chara_id is 0.
int EfctBasicGetRealBladeNull(EfctHeader* emc, int targetType, int charaNo, int nullNo) {
    if (nullNo < BLADE_NULL_FIRST || nullNo > BLADE_NULL_LAST) return nullNo;
    const SubCharacter* sc = find(emc, targetType, charaNo, true);
    if (!sc || sc->chara_id == 0) return nullNo;
    // Parity picks the blade: 8, 10 and 12 become 8, while 9, 11 and 13 become 9.
    return nullNo % 2 == 0 ? BLADE_NULL_FIRST : BLADE_NULL_FIRST + 1;
}

// Out-of-range codes give -1, the same answer as codes 2 and 7. The table also answers codes 8 to
// 11 with 0, although valid_role refuses them for a character lookup.
int EfctCharaSideToBtlCharaSide(int instSide) {
    return instSide >= 0 && instSide < 12 ? btlCharaSide[instSide] : -1;
}

namespace {

// Selects which RoleOps member is used. PLACE_POS needs no null or bone number, so its callers
// pass 0 for it.
enum Place { PLACE_POS, PLACE_NULL, PLACE_BONE };

// The magic control's getters and frame makers of one plain role.
struct RoleOps {
    // The tables below fill these members by position. Null and bone members of a kind share one
    // type, so swapping them would still compile; note that null comes before bone for positions
    // and matrices, but after it for frames.
    int (*pos)(EfctHeader*, int, zuFVec*);
    int (*nullPos)(EfctHeader*, int, int, zuFVec*);
    int (*bonePos)(EfctHeader*, int, int, zuFVec*);
    int (*nullMat)(EfctHeader*, int, int, zuMat*);
    int (*boneMat)(EfctHeader*, int, int, zuMat*);
    EfctFrame* (*frameBone)(EfctHeader*, int, int, int);
    EfctFrame* (*frameNull)(EfctHeader*, int, int, int);
    EfctFrame* (*framePos)(EfctHeader*, int, int);
};

constexpr RoleOps sourceOps = {EMCGetSourceCharaPos,     EMCGetSourceCharaNullPos,    EMCGetSourceCharaBonePos,
                               EMCGetSourceCharaNullMatrix, EMCGetSourceCharaBoneMatrix, EMCAttachFrameToSourceBone,
                               EMCAttachFrameToSourceNull,  EMCAttachFrameToSourcePos};
constexpr RoleOps targetOps = {EMCGetTargetCharaPos,     EMCGetTargetCharaNullPos,    EMCGetTargetCharaBonePos,
                               EMCGetTargetCharaNullMatrix, EMCGetTargetCharaBoneMatrix, EMCAttachFrameToTargetBone,
                               EMCAttachFrameToTargetNull,  EMCAttachFrameToTargetPos};
constexpr RoleOps eModelOps = {EMCGetEModelCharaPos,     EMCGetEModelCharaNullPos,    EMCGetEModelCharaBonePos,
                               EMCGetEModelCharaNullMatrix, EMCGetEModelCharaBoneMatrix, EMCAttachFrameToEModelBone,
                               EMCAttachFrameToEModelNull,  EMCAttachFrameToEModelPos};
constexpr RoleOps extraOps = {EMCGetExtraCharaPos,     EMCGetExtraCharaNullPos,    EMCGetExtraCharaBonePos,
                              EMCGetExtraCharaNullMatrix, EMCGetExtraCharaBoneMatrix, EMCAttachFrameToExtraBone,
                              EMCAttachFrameToExtraNull,  EMCAttachFrameToExtraPos};

// Null for anything but a plain role, which makes place, turn and bind return 0 on an unmapped
// reaction code.
const RoleOps* ops_of(int role) {
    switch (role) {
    case EFCT_CHARA_SOURCE: return &sourceOps;
    case EFCT_CHARA_TARGET: return &targetOps;
    case EFCT_CHARA_EMODEL: return &eModelOps;
    case EFCT_CHARA_EXTRA: return &extraOps;
    default: return nullptr;
    }
}

// The getters are asked through the magic control, while the position found is set on the effect
// itself.
int place(EfctHeader* header, int role, int n, Place kind, int no) {
    const RoleOps* ops = ops_of(role);
    EfctHeader* mc = owner(header);
    if (!mc || !ops) return 0;
    zuFVec p;
    // p has no value until a getter reports success, so it may be read only when found is nonzero.
    const int found = kind == PLACE_POS    ? ops->pos(mc, n, &p)
                      : kind == PLACE_NULL ? ops->nullPos(mc, n, no, &p)
                                           : ops->bonePos(mc, n, no, &p);
    if (found) EfctBasicSetLocalPos(header, &p);
    return 1;
}

// Rows 0 to 2 of m brought to length 1 (w 0).
zuMat unit_axes(const zuMat& m) {
    // Starting from a copy keeps row 3, the translation, as it was.
    zuMat r = m;
    for (int row = 0; row < 3; row++) {
        const float* v = m.m[row];
        const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        // A row of length 0 stays zero instead of causing a division by zero. A row (0, 3, 4) has
        // length 5 and becomes (0, 0.6, 0.8).
        const float inv = len > 0.0f ? 1.0f / len : 0.0f;
        r.v[row] = zuFVec{v[0] * inv, v[1] * inv, v[2] * inv, 0.0f};
    }
    return r;
}

int turn(EfctHeader* header, int role, int n, Place kind, int no) {
    const RoleOps* ops = ops_of(role);
    EfctHeader* mc = owner(header);
    if (!mc || !ops) return 0;
    // An effect without a frame has nothing to turn, yet the call counts as handled; 0 is kept for
    // a missing magic control or role.
    if (!header->frame) return 1;
    // Writes go straight into the effect's local matrix. Just rows 0 to 2 are replaced below, so
    // the effect keeps its position.
    zuMat& local = header->frame->matrix;
    // RoleOps has no orientation getter for the character itself, so its scene matrix is read
    // directly. A missing character leaves the frame as it is.
    if (kind == PLACE_POS) {
        const SubCharacter* sc = find(mc, role, n, false);
        if (!sc) return 1;
        const zuMat axes = unit_axes(sc->mat);
        for (int row = 0; row < 3; row++) local.v[row] = axes.v[row];
        return 1;
    }
    zuMat m;
    // These rows are copied as they come, so any scale in the null's or bone's matrix goes along,
    // unlike in the branch above.
    const int found = kind == PLACE_NULL ? ops->nullMat(mc, n, no, &m) : ops->boneMat(mc, n, no, &m);
    if (found)
        for (int row = 0; row < 3; row++) local.v[row] = m.v[row];
    return 1;
}

// Takes the effect's frame from its old parent, resets its offset if allowed, then hangs it under
// the character's frame. The order matters: the reset must precede the new link, so that the
// effect starts at the attachment point.
int bind(EfctHeader* header, int role, int n, Place kind, int no, int posOnly) {
    const RoleOps* ops = ops_of(role);
    EfctHeader* mc = owner(header);
    if (!mc || !ops) return 0;
    EfctFrame* charaFrame = kind == PLACE_POS    ? ops->framePos(mc, n, posOnly)
                            : kind == PLACE_NULL ? ops->frameNull(mc, n, no, posOnly)
                                                 : ops->frameBone(mc, n, no, posOnly);
    EfctFrame* frame = header->frame;
    if (!frame) return 1;
    if (frame->parent) EfctFrameRemoveChild(frame);
    // Without the keep-offset bit the effect sits exactly at the attachment point.
    if (!(header->core.flg & EFCT_FLG_KEEP_OFFSET)) EfctFrameSetIdentity(frame);
    // Without a character frame the effect stays parentless, since it has already left its former
    // parent.
    if (charaFrame) EfctFrameAddChild(charaFrame, frame);
    return 1;
}

// Distance factors of a grab: the character's radius and the given distance.
constexpr float GRAB_RADIUS_FACTOR = 10.0f * 0.05f;
// The factors come to 0.5 and 50: a radius of 20 and a diff of 2 give a distance of 10 + 100 =
// 110.
constexpr float GRAB_DIFF_FACTOR = 5.0f * 10.0f;

// Codes 3 to 6 as the plain role and number of the reaction lookup; false
// for no magic control or a code of 8 and up.
bool plain_role(EfctHeader* header, int& role, int& n) {
    // Both references are rewritten for the caller. True means the code was acceptable, not that
    // such a character exists; the getters find that out later.
    EfctHeader* mc = owner(header);
    if (!valid_role(mc, role)) return false;
    map_reaction(mc, role, n, false);
    return true;
}

// The mount of a character riding one, else the character.
SubCharacter* mount_of(SubCharacter* sc) {
    // Null stays null, so the result of find can be passed in directly.
    SubCharacter* mount = sc ? SlgAccess_GetRideOnChara(sc) : nullptr;
    return mount ? mount : sc;
}

// The draw of the whole tree follows the character's display (its mount's
// for a placement at its position).
void render_check(EfctHeader* header, int role, int n, bool mount) {
    EfctHeader* mc = owner(header);
    if (!mc) return;
    // Gets the caller's unmapped role and does its own lookup, in which healed codes are read as
    // damaged ones.
    SubCharacter* sc = find(mc, role, n, true);
    EfctBasicSetRenderCheckSC2AllChild(header, mount ? mount_of(sc) : sc, 0);
}

// The effect takes the character's placement, so that binding the character
// to it moves nothing.
void take_placement(EfctHeader* header, SubCharacter* sc) {
    // The caller must have checked that both the character and header->frame exist.
    const float s = sc->scale;
    const zuFVec scale = {s, s, s, 1.0f};
    // The scale is set on the effect with time 0 and is also built into the matrix below, which
    // replaces the frame's local matrix afterwards.
    EfctBasicScaleByTime(header, &scale, 0.0f);
    zuMat c = unit_axes(sc->mat);
    for (int row = 0; row < 3; row++)
        for (int e = 0; e < 4; e++) c.m[row][e] *= s;
    // The position is copied after the scaling loop, so it is not multiplied by s.
    c.v[3] = sc->mat.v[3];
    EfctFrame* frame = header->frame;
    // c is a world placement, but a parented frame stores a local one. Multiplying by the inverse
    // of the parent's world matrix cancels the parent, so that combining the two gives c again.
    if (EfctFrame* parent = frame->parent) {
        zuMat inv;
        sceVu0InversMatrix(inv.m, EfctFrameGetLTM(parent)->m);
        sceVu0MulMatrix(frame->matrix.m, inv.m, c.m);
    } else {
        frame->matrix = c;
        EfctFrameUpdateObjects(frame);
    }
    // The effect's stored rotation is brought in line with the orientation just put into the
    // matrix.
    header->currentRot = sc->rot;
}

// Reaction codes would be mapped by chara_record, though the callers here pass plain roles.
EfctFrame* chara_frame(EfctHeader* header, int role, int n) {
    EMCCharaControl* r = chara_record(owner(header), role, n);
    return r ? EMCAddCharaFrame(r) : nullptr;
}

}  // namespace

// plain_role rewrites this function's own copies of targetType and charaNo. The conditional
// operator evaluates it first, so place already sees the mapped pair; the functions below rely on
// the same order.
int EfctBasicSetPosForCharaPos(EfctHeader* header, int targetType, int charaNo) {
    return plain_role(header, targetType, charaNo) ? place(header, targetType, charaNo, PLACE_POS, 0) : 0;
}
int EfctBasicSetPosForCharaNullPos(EfctHeader* header, int targetType, int charaNo, int nullNo) {
    return plain_role(header, targetType, charaNo) ? place(header, targetType, charaNo, PLACE_NULL, nullNo) : 0;
}
int EfctBasicSetPosForCharaBonePos(EfctHeader* header, int targetType, int charaNo, int boneNo) {
    return plain_role(header, targetType, charaNo) ? place(header, targetType, charaNo, PLACE_BONE, boneNo) : 0;
}
int EfctBasicSetRotForCharaNullRot(EfctHeader* header, int targetType, int charaNo, int nullNo) {
    return plain_role(header, targetType, charaNo) ? turn(header, targetType, charaNo, PLACE_NULL, nullNo) : 0;
}
int EfctBasicSetRotForCharaBoneRot(EfctHeader* header, int targetType, int charaNo, int boneNo) {
    return plain_role(header, targetType, charaNo) ? turn(header, targetType, charaNo, PLACE_BONE, boneNo) : 0;
}
int EfctBasicSetRotForCharaPosRot(EfctHeader* header, int targetType, int charaNo) {
    return plain_role(header, targetType, charaNo) ? turn(header, targetType, charaNo, PLACE_POS, 0) : 0;
}
int EfctBasicAttachCharaBone(EfctHeader* header, int targetType, int charaNo, int boneNo, int posOnly) {
    // Has to run before plain_role, because it expects the role and number as the caller gave
    // them.
    render_check(header, targetType, charaNo, false);
    return plain_role(header, targetType, charaNo) ? bind(header, targetType, charaNo, PLACE_BONE, boneNo, posOnly) : 0;
}
int EfctBasicAttachCharaNull(EfctHeader* header, int targetType, int charaNo, int nullNo, int posOnly) {
    render_check(header, targetType, charaNo, false);
    // Also needs the unmapped role and number, so it stands before plain_role changes them in the
    // next statement.
    nullNo = EfctBasicGetRealBladeNull(owner(header), targetType, charaNo, nullNo);
    return plain_role(header, targetType, charaNo) ? bind(header, targetType, charaNo, PLACE_NULL, nullNo, posOnly) : 0;
}
int EfctBasicAttachCharaPos(EfctHeader* header, int targetType, int charaNo, int posOnly) {
    // Passing true lets the mount's display decide the drawing when the character rides one; the
    // bone and null forms follow the character itself.
    render_check(header, targetType, charaNo, true);
    return plain_role(header, targetType, charaNo) ? bind(header, targetType, charaNo, PLACE_POS, 0, posOnly) : 0;
}

// ---- per-role forms ----
EfctFrame* EfctBasicGetSourceCharaFrame(EfctHeader* header, int charaNo) { return chara_frame(header, EFCT_CHARA_SOURCE, charaNo); }
EfctFrame* EfctBasicGetTargetCharaFrame(EfctHeader* header, int charaNo) { return chara_frame(header, EFCT_CHARA_TARGET, charaNo); }
EfctFrame* EfctBasicGetEModelCharaFrame(EfctHeader* header, int charaNo) { return chara_frame(header, EFCT_CHARA_EMODEL, charaNo); }
EfctFrame* EfctBasicGetExtraCharaFrame(EfctHeader* header, int charaNo) { return chara_frame(header, EFCT_CHARA_EXTRA, charaNo); }
// The fixed codes from here on are plain already, so no reaction lookup is needed.
int EfctBasicSetPosForSourceCharaPos(EfctHeader* header, int charaNo) { return place(header, EFCT_CHARA_SOURCE, charaNo, PLACE_POS, 0); }
int EfctBasicSetPosForTargetCharaPos(EfctHeader* header, int charaNo) { return place(header, EFCT_CHARA_TARGET, charaNo, PLACE_POS, 0); }
int EfctBasicSetPosForEModelCharaPos(EfctHeader* header, int charaNo) { return place(header, EFCT_CHARA_EMODEL, charaNo, PLACE_POS, 0); }
int EfctBasicSetPosForExtraCharaPos(EfctHeader* header, int charaNo) { return place(header, EFCT_CHARA_EXTRA, charaNo, PLACE_POS, 0); }
int EfctBasicSetPosForSourceCharaNullPos(EfctHeader* header, int charaNo, int nullNo) { return place(header, EFCT_CHARA_SOURCE, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetPosForTargetCharaNullPos(EfctHeader* header, int charaNo, int nullNo) { return place(header, EFCT_CHARA_TARGET, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetPosForEModelCharaNullPos(EfctHeader* header, int charaNo, int nullNo) { return place(header, EFCT_CHARA_EMODEL, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetPosForExtraCharaNullPos(EfctHeader* header, int charaNo, int nullNo) { return place(header, EFCT_CHARA_EXTRA, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetPosForSourceCharaBonePos(EfctHeader* header, int charaNo, int boneNo) { return place(header, EFCT_CHARA_SOURCE, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetPosForTargetCharaBonePos(EfctHeader* header, int charaNo, int boneNo) { return place(header, EFCT_CHARA_TARGET, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetPosForEModelCharaBonePos(EfctHeader* header, int charaNo, int boneNo) { return place(header, EFCT_CHARA_EMODEL, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetPosForExtraCharaBonePos(EfctHeader* header, int charaNo, int boneNo) { return place(header, EFCT_CHARA_EXTRA, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetRotForSourceCharaNullRot(EfctHeader* header, int charaNo, int nullNo) { return turn(header, EFCT_CHARA_SOURCE, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetRotForTargetCharaNullRot(EfctHeader* header, int charaNo, int nullNo) { return turn(header, EFCT_CHARA_TARGET, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetRotForEModelCharaNullRot(EfctHeader* header, int charaNo, int nullNo) { return turn(header, EFCT_CHARA_EMODEL, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetRotForExtraCharaNullRot(EfctHeader* header, int charaNo, int nullNo) { return turn(header, EFCT_CHARA_EXTRA, charaNo, PLACE_NULL, nullNo); }
int EfctBasicSetRotForSourceCharaBoneRot(EfctHeader* header, int charaNo, int boneNo) { return turn(header, EFCT_CHARA_SOURCE, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetRotForTargetCharaBoneRot(EfctHeader* header, int charaNo, int boneNo) { return turn(header, EFCT_CHARA_TARGET, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetRotForEModelCharaBoneRot(EfctHeader* header, int charaNo, int boneNo) { return turn(header, EFCT_CHARA_EMODEL, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetRotForExtraCharaBoneRot(EfctHeader* header, int charaNo, int boneNo) { return turn(header, EFCT_CHARA_EXTRA, charaNo, PLACE_BONE, boneNo); }
int EfctBasicSetRotForSourceCharaPosRot(EfctHeader* header, int charaNo) { return turn(header, EFCT_CHARA_SOURCE, charaNo, PLACE_POS, 0); }
int EfctBasicSetRotForTargetCharaPosRot(EfctHeader* header, int charaNo) { return turn(header, EFCT_CHARA_TARGET, charaNo, PLACE_POS, 0); }
int EfctBasicSetRotForEModelCharaPosRot(EfctHeader* header, int charaNo) { return turn(header, EFCT_CHARA_EMODEL, charaNo, PLACE_POS, 0); }
int EfctBasicSetRotForExtraCharaPosRot(EfctHeader* header, int charaNo) { return turn(header, EFCT_CHARA_EXTRA, charaNo, PLACE_POS, 0); }
// Unlike the general attach functions, the per-role ones do not call render_check, so they set no
// display check for the effect's tree.
int EfctBasicAttachSourceCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly) { return bind(header, EFCT_CHARA_SOURCE, charaNo, PLACE_BONE, boneNo, posOnly); }
int EfctBasicAttachTargetCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly) { return bind(header, EFCT_CHARA_TARGET, charaNo, PLACE_BONE, boneNo, posOnly); }
int EfctBasicAttachEModelCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly) { return bind(header, EFCT_CHARA_EMODEL, charaNo, PLACE_BONE, boneNo, posOnly); }
int EfctBasicAttachExtraCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly) { return bind(header, EFCT_CHARA_EXTRA, charaNo, PLACE_BONE, boneNo, posOnly); }
// The null number is used as given: blade nulls 8 to 13 are not folded to 8 or 9 in these forms.
int EfctBasicAttachSourceCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly) { return bind(header, EFCT_CHARA_SOURCE, charaNo, PLACE_NULL, nullNo, posOnly); }
int EfctBasicAttachTargetCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly) { return bind(header, EFCT_CHARA_TARGET, charaNo, PLACE_NULL, nullNo, posOnly); }
int EfctBasicAttachEModelCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly) { return bind(header, EFCT_CHARA_EMODEL, charaNo, PLACE_NULL, nullNo, posOnly); }
int EfctBasicAttachExtraCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly) { return bind(header, EFCT_CHARA_EXTRA, charaNo, PLACE_NULL, nullNo, posOnly); }
int EfctBasicAttachSourceCharaPos(EfctHeader* header, int charaNo, int posOnly) { return bind(header, EFCT_CHARA_SOURCE, charaNo, PLACE_POS, 0, posOnly); }
int EfctBasicAttachTargetCharaPos(EfctHeader* header, int charaNo, int posOnly) { return bind(header, EFCT_CHARA_TARGET, charaNo, PLACE_POS, 0, posOnly); }
int EfctBasicAttachEModelCharaPos(EfctHeader* header, int charaNo, int posOnly) { return bind(header, EFCT_CHARA_EMODEL, charaNo, PLACE_POS, 0, posOnly); }
int EfctBasicAttachExtraCharaPos(EfctHeader* header, int charaNo, int posOnly) { return bind(header, EFCT_CHARA_EXTRA, charaNo, PLACE_POS, 0, posOnly); }

// ---- simple attachments ----

void EfctBasicAttachBone(EfctHeader* header, SubCharacter* sc, int skNo) {
    if (header && header->frame) EfctFrameAttachSkelton(header->frame, sc, skNo);
}

void EfctBasicAttachNull(EfctHeader* header, SubCharacter* sc, int nullID) {
    if (!header || !header->frame) return;
    // -3 asks for common bone 3, and the answer replaces nullID as the null to look up. 0 is not
    // negative and is taken as a null number directly.
    if (nullID < 0) nullID = EMCGetCommonBoneID(owner(header), -nullID);
    // Frames attach to skeleton nodes, so the null has to be turned into its node number first.
    EfctFrameAttachSkelton(header->frame, sc, EfctSCGetSkeltonNoByNullID(sc, nullID));
}

void EfctBasicAttachScMat(EfctHeader* header, SubCharacter* sc) {
    if (header && header->frame) EfctFrameAttachSCMat(header->frame, sc);
}

// Keeps the world placement, so the effect stays where it is when it is released. A frame without
// a parent is left alone.
void EfctBasicDetachBone(EfctHeader* header) {
    if (header && header->frame && header->frame->parent) EfctFrameRemoveChildKeepLTM(header->frame);
}

void EfctBasicAttachCameraRot(EfctHeader* header) {
    if (header && header->frame) EfctFrameAttachCameraRot(header->frame);
}

void EfctBasicMoveGridPos(EfctHeader* header, float time) {
    if (!header || !header->frame) return;
    // Row 3 of the world matrix is used, not the local position, so an effect under a parent is
    // located by where it really stands.
    const zuFVec world = EfctFrameGetLTM(header->frame)->v[3];
    SLGGRID_POS cell;
    // The world position is turned into a cell and the cell back into a world position, which
    // snaps it to the centre.
    SlgGrid_GetGridPos(&cell, &world);
    zuFVec centre;
    SlgGrid_GetCenterWorldPos(&centre, &cell);
    EfctBasicMoveByTime(header, &centre, time);
}

// ---- characters following the effect ----

void EfctBasicAttachCharaToSelf(EfctHeader* header, int side, int no, int setCharaMat) {
    // A null header also ends in a null character here, so the test below returns before header is
    // used.
    SubCharacter* sc = mount_of(find(owner(header), side, no, true));
    if (!sc || !header->frame) return;
    // Must come before the binding: once bound, the character follows the frame and would jump to
    // wherever the effect was.
    if (setCharaMat) take_placement(header, sc);
    header->checkSC = sc;
    // With this bit set, a later bind keeps the frame's local matrix instead of resetting it to
    // identity.
    header->core.flg |= EFCT_FLG_KEEP_OFFSET;
    EfctFrameAttachSCMatToMe(header->frame, sc);
}

void EfctBasicAttachRideCharaToSelf(EfctHeader* header, int side, int no, int setCharaMat) {
    SubCharacter* sc = find(owner(header), side, no, true);
    if (!sc || !header->frame) return;
    // The placement normally comes from the mount, but from the character itself when the
    // no-battle flag is set. In both cases the character, not its mount, is the one checked and
    // bound.
    if (setCharaMat) take_placement(header, EfctControlWorkCheckFlg(EFCT_CONTROL_NO_BATTLE_FLG) ? sc : mount_of(sc));
    header->checkSC = sc;
    header->core.flg |= EFCT_FLG_KEEP_OFFSET;
    EfctFrameAttachSlgRideSCMatToMe(header->frame, sc);
}

int EfctBasicAttachGrubAttach(EfctHeader* header, int targetType, int targetCharaNo, float diff, float, int posOnly) {
    zuFVec w = {0.0f, 0.0f, 0.0f, 1.0f};
    // Read before attaching, because bind may reset the frame and the side on which the effect
    // stood would be lost.
    EfctBasicGetWorldPos(header, &w);
    if (!EfctBasicAttachCharaPos(header, targetType, targetCharaNo, posOnly)) return 0;
    const SubCharacter* sc = mount_of(find(owner(header), targetType, targetCharaNo, true));
    // The effect is attached by now, so this still returns 1; it just gets no distance or turn.
    if (!sc) return 1;
    // Distance to keep from the character, or from its mount when it rides one.
    const float d = static_cast<float>(sc->radius) * GRAB_RADIUS_FACTOR + diff * GRAB_DIFF_FACTOR;
    const zuFVec rel = {w.x - sc->pos.x, w.y - sc->pos.y, w.z - sc->pos.z, 0.0f};
    // Into the character's frame: the inverse of a rotation is its transpose.
    const zuMat r = unit_axes(sc->mat);
    zuFVec v;
    // Each component is the dot product of rel with one unit axis. Since the axes have their scale
    // removed, the length of rel is kept.
    v.x = rel.x * r.m[0][0] + rel.y * r.m[0][1] + rel.z * r.m[0][2];
    v.y = rel.x * r.m[1][0] + rel.y * r.m[1][1] + rel.z * r.m[1][2];
    v.z = rel.x * r.m[2][0] + rel.y * r.m[2][1] + rel.z * r.m[2][2];
    const float len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
    // Stretches the direction to length d, height included: v = (4, 0, 0) with d = 110 gives k =
    // 27.5 and (110, 0, 0). An effect exactly at the character has no direction and ends up at
    // offset zero.
    const float k = len > 0.0f ? d / len : 0.0f;
    v = zuFVec{v.x * k, v.y * k, v.z * k, 1.0f};
    EfctBasicMoveByTime(header, &v, 0.0f);
    // The heading points along (-x, -z), back to the character's origin. It turns about the y axis
    // alone, so a difference in height causes no tilt.
    const zuFVec rot = {0.0f, std::atan2(-v.x, -v.z), 0.0f, 0.0f};
    EfctBasicRotateByTime(header, &rot, 0.0f);
    return 1;
}
