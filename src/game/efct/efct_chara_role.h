// Characters of the magic control that owns an effect, found by role and
// number, and the services that read their positions and attach points.
// Role codes: 0 source, 1 target, 2 effect-model character, 3 damaged
// target, 4 healed target, 5 damaged source, 6 healed source, 7 extra.
#pragma once
#include "zu/zu_vector.h"

struct EfctHeader;
struct SubCharacter;

enum {
    EFCT_CHARA_SOURCE = 0,
    EFCT_CHARA_TARGET = 1,
    EFCT_CHARA_EMODEL = 2,
    EFCT_CHARA_DAMAGE_TARGET = 3,
    EFCT_CHARA_RECOVER_TARGET = 4,
    EFCT_CHARA_DAMAGE_SOURCE = 5,
    EFCT_CHARA_RECOVER_SOURCE = 6,
    EFCT_CHARA_EXTRA = 7,
    EFCT_CHARA_ROLE_NUMS = 8,
};

SubCharacter* EfctBasicGetChara(EfctHeader* header, int targetType, int charaNo);
SubCharacter* EfctBasicGetSourceChara(EfctHeader* header, int charaNo);
SubCharacter* EfctBasicGetTargetChara(EfctHeader* header, int charaNo);
SubCharacter* EfctBasicGetEModelChara(EfctHeader* header, int charaNo);
SubCharacter* EfctBasicGetExtraChara(EfctHeader* header, int charaNo);
// The character's position by posType (0 skeleton node, 1 null, 2 its pos);
// healed roles are read as damaged ones. 1 when dest was written.
int EfctBasicGetCharaPos(EfctHeader* header, int charaSide, int charaNo, int posType, int nullNo, zuFVec* dest);
// Blade nulls 8 to 13 of a character with a model become 8 (even) or 9 (odd).
int EfctBasicGetRealBladeNull(EfctHeader* emc, int targetType, int charaNo, int nullNo);
// The battle side of a role: 0 acting, 1 target, -1 none.
int EfctCharaSideToBtlCharaSide(int instSide);
