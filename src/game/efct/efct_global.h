// Effects that exist once for the whole game, kept in slots of the control
// work so that other code can find them, the rune-enchant slots, the count of
// users of the effect camera and the level of the current unison attack.
#pragma once
#include "zu/zu_types.h"

struct EfctHeader;

constexpr int EFCT_ENCHANT_MAX = 12;

EfctHeader* EfctBasicControlWorkGetSwordImageWork();
void EfctBasicControlWorkSetSwordImageWork(EfctHeader* work);
EfctHeader* EfctBasicControlWorkGetStatusEfctWork();
void EfctBasicControlWorkSetStatusEfctWork(EfctHeader* work);
EfctHeader* EfctBasicControlWorkGetAuraEfctWork();
void EfctBasicControlWorkSetAuraEfctWork(EfctHeader* work);
EfctHeader* EfctBasicControlWorkGetBashiMarkWork();
void EfctBasicControlWorkSetBashiMarkWork(EfctHeader* work);
EfctHeader* EfctBasicControlWorkGetAddEfctWork();
void EfctBasicControlWorkSetAddEfctWork(EfctHeader* work);
void* EfctBasicControlWorkGetCharaSpecificEfct();
void EfctBasicControlWorkSetCharaSpecificEfct(void* work);
void* EfctBasicControlWorkGetCharaEffectWork();
void EfctBasicControlWorkSetCharaEffectWork(void* work);

// Slot `no`; null for 12 or more.
EfctHeader* EfctBasicControlWorkGetEnchantWork(int no);
// Stores into slot `no` (12 or more: nothing) without counting.
void EfctBasicControlWorkSetEnchantWork(int no, EfctHeader* work);
// Slot 0 when empty, else the lowest empty slot from 1; counted. The slot
// number, or -1 when 12 are counted.
int EfctBasicControlWorkAddEnchantWork(EfctHeader* work);
// Empties slot `no` and counts one less (never below 0).
void EfctBasicControlWorkClearEnchantWork(int no);

// The count of users of the effect camera; it never goes below 0.
u32 EfctBasicControlWorkAddCameraEnableCount();
u32 EfctBasicControlWorkDecCameraEnableCount();
void EfctBasicControlWorkClearCameraEnableCount();
u32 EfctBasicControlWorkGetCameraEnableCount();

// The level of the current unison attack, 0 when none.
void EfctBasicControlWorkSetUnisonLevel(int level);
int EfctBasicControlWorkGetUnisonLevel();
// What level a magic id gives is not settled: nothing is done.
void EfctBasicControlWorkSetUnisonLevelByMagicID(int magicID);
