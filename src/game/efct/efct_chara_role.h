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
// The scene character of the magic control's record found by the damage
// lookup (the healed roles read as the damaged ones); null when none.
SubCharacter* EfctBasicGetDamageChara(EfctHeader* magicControl, int targetType, int charaNo);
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

struct EfctFrame;

// New character frames of one role's character, or null.
EfctFrame* EfctBasicGetSourceCharaFrame(EfctHeader* header, int charaNo);
EfctFrame* EfctBasicGetTargetCharaFrame(EfctHeader* header, int charaNo);
EfctFrame* EfctBasicGetEModelCharaFrame(EfctHeader* header, int charaNo);
EfctFrame* EfctBasicGetExtraCharaFrame(EfctHeader* header, int charaNo);

// Placement at a character: 1 placed or attempted (the position stays when
// the character is missing), 0 without magic control or for codes 8 and up.
int EfctBasicSetPosForCharaPos(EfctHeader* header, int targetType, int charaNo);
int EfctBasicSetPosForCharaNullPos(EfctHeader* header, int targetType, int charaNo, int nullNo);
int EfctBasicSetPosForCharaBonePos(EfctHeader* header, int targetType, int charaNo, int boneNo);
// Rows 0 to 2 of the frame's local matrix from a null's or node's matrix, or
// the character's orientation without its scale; the frame is not marked.
int EfctBasicSetRotForCharaNullRot(EfctHeader* header, int targetType, int charaNo, int nullNo);
int EfctBasicSetRotForCharaBoneRot(EfctHeader* header, int targetType, int charaNo, int boneNo);
int EfctBasicSetRotForCharaPosRot(EfctHeader* header, int targetType, int charaNo);
// The instance's frame moved under a new frame bound to the character; with
// flg 0x400000 it keeps its local offset.
int EfctBasicAttachCharaBone(EfctHeader* header, int targetType, int charaNo, int boneNo, int posOnly);
int EfctBasicAttachCharaNull(EfctHeader* header, int targetType, int charaNo, int nullNo, int posOnly);
int EfctBasicAttachCharaPos(EfctHeader* header, int targetType, int charaNo, int posOnly);
// Per-role forms of the above.
int EfctBasicSetPosForSourceCharaPos(EfctHeader* header, int charaNo);
int EfctBasicSetPosForTargetCharaPos(EfctHeader* header, int charaNo);
int EfctBasicSetPosForEModelCharaPos(EfctHeader* header, int charaNo);
int EfctBasicSetPosForExtraCharaPos(EfctHeader* header, int charaNo);
int EfctBasicSetPosForSourceCharaNullPos(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetPosForTargetCharaNullPos(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetPosForEModelCharaNullPos(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetPosForExtraCharaNullPos(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetPosForSourceCharaBonePos(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetPosForTargetCharaBonePos(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetPosForEModelCharaBonePos(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetPosForExtraCharaBonePos(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetRotForSourceCharaNullRot(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetRotForTargetCharaNullRot(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetRotForEModelCharaNullRot(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetRotForExtraCharaNullRot(EfctHeader* header, int charaNo, int nullNo);
int EfctBasicSetRotForSourceCharaBoneRot(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetRotForTargetCharaBoneRot(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetRotForEModelCharaBoneRot(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetRotForExtraCharaBoneRot(EfctHeader* header, int charaNo, int boneNo);
int EfctBasicSetRotForSourceCharaPosRot(EfctHeader* header, int charaNo);
int EfctBasicSetRotForTargetCharaPosRot(EfctHeader* header, int charaNo);
int EfctBasicSetRotForEModelCharaPosRot(EfctHeader* header, int charaNo);
int EfctBasicSetRotForExtraCharaPosRot(EfctHeader* header, int charaNo);
int EfctBasicAttachSourceCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
int EfctBasicAttachTargetCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
int EfctBasicAttachEModelCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
int EfctBasicAttachExtraCharaBone(EfctHeader* header, int charaNo, int boneNo, int posOnly);
int EfctBasicAttachSourceCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
int EfctBasicAttachTargetCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
int EfctBasicAttachEModelCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
int EfctBasicAttachExtraCharaNull(EfctHeader* header, int charaNo, int nullNo, int posOnly);
int EfctBasicAttachSourceCharaPos(EfctHeader* header, int charaNo, int posOnly);
int EfctBasicAttachTargetCharaPos(EfctHeader* header, int charaNo, int posOnly);
int EfctBasicAttachEModelCharaPos(EfctHeader* header, int charaNo, int posOnly);
int EfctBasicAttachExtraCharaPos(EfctHeader* header, int charaNo, int posOnly);

// Simple attachments of the instance's frame.
void EfctBasicAttachBone(EfctHeader* header, SubCharacter* sc, int skNo);
// A negative nullID -n: the common bone n of the header's magic control.
void EfctBasicAttachNull(EfctHeader* header, SubCharacter* sc, int nullID);
void EfctBasicAttachScMat(EfctHeader* header, SubCharacter* sc);
void EfctBasicDetachBone(EfctHeader* header);
void EfctBasicAttachCameraRot(EfctHeader* header);
// Moves the instance to the centre of its battle grid cell over time.
void EfctBasicMoveGridPos(EfctHeader* header, float time);

// The character (its mount when it rides one) follows the instance; with
// setCharaMat the instance first takes the character's placement.
void EfctBasicAttachCharaToSelf(EfctHeader* header, int side, int no, int setCharaMat);
// The same for a rider, bound with the battle's ride-on binding.
void EfctBasicAttachRideCharaToSelf(EfctHeader* header, int side, int no, int setCharaMat);
// Attaches at the character's position, then stands at a distance from it
// (radius and diff) on the side where the instance was, facing it.
int EfctBasicAttachGrubAttach(EfctHeader* header, int targetType, int targetCharaNo, float diff, float rotY,
                              int posOnly);
