// Effect control work: the effect system's per-frame updates. Only what the
// game update asks of it is here so far.
#pragma once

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
