#include "src/game/efct/efct_chara_role.h"

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_magic_control.h"
#include "src/map3d/m3_sc.h"

namespace {

constexpr int SIDE_SOURCE = 0;
constexpr int SIDE_TARGET = 1;
constexpr int REACTION_DAMAGE = 1;
constexpr int REACTION_RECOVER = 2;
constexpr int BLADE_NULL_FIRST = 8;
constexpr int BLADE_NULL_LAST = 13;

// Battle side of each role code.
constexpr int btlCharaSide[12] = {0, 1, -1, 1, 1, 0, 0, -1, 0, 0, 0, 0};

EfctMagicControl* emc_of(EfctHeader* magicControl) { return reinterpret_cast<EfctMagicControl*>(magicControl); }

SubCharacter* record(const EMCCharaControl* table, int index) {
    return table ? table[index].subChara : nullptr;
}

// A plain role (source, target, effect model, extra) and number.
SubCharacter* plain_chara(EfctMagicControl* emc, int role, int n) {
    if (n < 0) return nullptr;
    switch (role) {
    case EFCT_CHARA_SOURCE: return n < emc->sourceMaxNums ? record(emc->charaControl, n) : nullptr;
    case EFCT_CHARA_TARGET:
        return n < emc->targetMaxNums ? record(emc->charaControl, emc->sourceMaxNums + n) : nullptr;
    case EFCT_CHARA_EMODEL: return n < emc->eModelMaxNums ? record(emc->eModelControl, n) : nullptr;
    case EFCT_CHARA_EXTRA:
        return n < emc->extraMaxNums ? record(emc->charaControl, emc->sourceMaxNums + emc->targetMaxNums + n)
                                     : nullptr;
    default: return nullptr;
    }
}

// Codes 3 to 6 turned into a plain source or target number; with
// `damageOnly` the healed roles are read as the damaged ones.
SubCharacter* find(EfctHeader* magicControl, int role, int n, bool damageOnly) {
    if (!magicControl || role < 0 || role >= EFCT_CHARA_ROLE_NUMS) return nullptr;
    EfctMagicControl* emc = emc_of(magicControl);
    if (role >= EFCT_CHARA_DAMAGE_TARGET && role <= EFCT_CHARA_RECOVER_SOURCE) {
        const bool target = role <= EFCT_CHARA_RECOVER_TARGET;
        const bool damage = damageOnly || role == EFCT_CHARA_DAMAGE_TARGET || role == EFCT_CHARA_DAMAGE_SOURCE;
        n = EMCGetReactionCharaID(magicControl, target ? SIDE_TARGET : SIDE_SOURCE,
                                  damage ? REACTION_DAMAGE : REACTION_RECOVER, n);
        role = target ? EFCT_CHARA_TARGET : EFCT_CHARA_SOURCE;
    }
    return plain_chara(emc, role, n);
}

EfctHeader* owner(EfctHeader* header) { return header ? header->magicControl : nullptr; }

}  // namespace

SubCharacter* EfctBasicGetChara(EfctHeader* header, int targetType, int charaNo) {
    return find(owner(header), targetType, charaNo, false);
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

int EfctBasicGetCharaPos(EfctHeader* header, int charaSide, int charaNo, int posType, int nullNo, zuFVec* dest) {
    SubCharacter* sc = find(owner(header), charaSide, charaNo, true);
    return sc ? EfctSCGetPos(sc, posType, nullNo, dest) : 0;
}

int EfctBasicGetRealBladeNull(EfctHeader* emc, int targetType, int charaNo, int nullNo) {
    if (nullNo < BLADE_NULL_FIRST || nullNo > BLADE_NULL_LAST) return nullNo;
    const SubCharacter* sc = find(emc, targetType, charaNo, true);
    if (!sc || sc->chara_id == 0) return nullNo;
    return nullNo % 2 == 0 ? BLADE_NULL_FIRST : BLADE_NULL_FIRST + 1;
}

int EfctCharaSideToBtlCharaSide(int instSide) {
    return instSide >= 0 && instSide < 12 ? btlCharaSide[instSide] : -1;
}
