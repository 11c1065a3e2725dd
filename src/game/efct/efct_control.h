// Effect control work: the effect system's per-frame updates. Only what the
// game update asks of it is here so far.
#pragma once
#include "zu/zu_vector.h"

// Before the game's main step.
void EfctControlWorkEarlyUpdate();
// After it, also while the world is paused.
void EfctControlWorkUpdate();

// Creation and destruction with the frame draw, and drawing all effects.
void EfctControlWorkCreate();
void EfctControlWorkDestroy();
void EfctControlWorkRender();
// Starts the effects bound to a motion of a character (none yet).
void EfctControlWorkStartSlgCharaSpecificEfct(int index, int motion);

struct EfctHeader;

// The operations of an effect type; entry 6 stops an instance.
struct EfctBasicFunc {
    int (*func[16])(EfctHeader*);
};
constexpr int EFCT_BASIC_FUNC_STOP = 6;

// The operation table of effect type id; null outside the registry.
const EfctBasicFunc* EfctControlWorkGetFuncTable(int id);

struct SubCharacter;
// Character-specific effect slots of scene characters (none yet: -1).
int EfctControlWorkAddSlgCharaSpecificEfct(SubCharacter* scp);
void EfctControlWorkSlgCharaSpecificEfctDelEfct(int index);
// Starts special effect `id` of a slot; 1 once it has ended (nothing runs yet: 1).
void EfctControlWorkStartCharaSPEfctByDirectID(int index, int id);
int EfctControlWorkCheckCharaSPEfctEndByDirectID(int index, int id);

// The weapon-trail (sword image) effect work; null when none exists.
EfctHeader* EfctBasicControlWorkGetSwordImageWork();

// Weapon trails of scene characters, by the slot a character is registered
// in. Attack types: 0 normal attack, 1 counter, 2 direct.
enum EfctSwordImageAType {
    EFCT_SWORD_IMAGE_DUMMY = -1,
    EFCT_SWORD_IMAGE_NORMAL_ATTACK = 0,
    EFCT_SWORD_IMAGE_COUNTER = 1,
    EFCT_SWORD_IMAGE_DIRECT = 2,
};
void EfctControlWorkInitSwordImage();
// The character's slot, or -1.
int EfctControlWorkAddCharaSwordImage(void* scp);
int EfctControlWorkStartSwordImage(int no, EfctSwordImageAType attackType);
int EfctControlWorkStartArrow(int no, zuFVec* targetPos, EfctSwordImageAType attackType, float time);
int EfctControlWorkFadeOutSwordImage(int no);
int EfctControlWorkDelSwordImage(int no);
int EfctControlWorkDestroySwordImage();
