/*
 * Gives other code access to shared effect pointers, the enchant slots, a camera use count and a
 * unison level, all held in the control work. Each call fetches that work anew and uses it without
 * a test, so it must exist by then. Pointers are stored as given and nothing here frees an effect,
 * so its slot has to be emptied before the effect goes away.
 */
#include "src/game/efct/efct_global.h"

#include "src/game/efct/efct_control.h"

namespace {

EfctControlWork* work() { return EfctControlWorkGetWork(); }

}  // namespace

EfctHeader* EfctBasicControlWorkGetSwordImageWork() { return work()->swordImageWork; }
void EfctBasicControlWorkSetSwordImageWork(EfctHeader* w) { work()->swordImageWork = w; }
EfctHeader* EfctBasicControlWorkGetStatusEfctWork() { return work()->statusEfctWork; }
void EfctBasicControlWorkSetStatusEfctWork(EfctHeader* w) { work()->statusEfctWork = w; }
EfctHeader* EfctBasicControlWorkGetAuraEfctWork() { return work()->auraEfctWork; }
void EfctBasicControlWorkSetAuraEfctWork(EfctHeader* w) { work()->auraEfctWork = w; }
EfctHeader* EfctBasicControlWorkGetBashiMarkWork() { return work()->bashiMarkWork; }
void EfctBasicControlWorkSetBashiMarkWork(EfctHeader* w) { work()->bashiMarkWork = w; }
EfctHeader* EfctBasicControlWorkGetAddEfctWork() { return work()->addEfctWork; }
void EfctBasicControlWorkSetAddEfctWork(EfctHeader* w) { work()->addEfctWork = w; }
void* EfctBasicControlWorkGetCharaSpecificEfct() { return work()->charaSpecificEfctWork; }
void EfctBasicControlWorkSetCharaSpecificEfct(void* w) { work()->charaSpecificEfctWork = w; }
void* EfctBasicControlWorkGetCharaEffectWork() { return work()->charaEffectWork; }
void EfctBasicControlWorkSetCharaEffectWork(void* w) { work()->charaEffectWork = w; }

EfctHeader* EfctBasicControlWorkGetEnchantWork(int no) {
    if (no < 0 || no >= EFCT_ENCHANT_MAX) return nullptr;
    return work()->enchantWork[no];
}

void EfctBasicControlWorkSetEnchantWork(int no, EfctHeader* w) {
    if (no < 0 || no >= EFCT_ENCHANT_MAX) return;
    // enchantNums stays as it is, so storing here can make the count differ from the slots in use.
    work()->enchantWork[no] = w;
}

int EfctBasicControlWorkAddEnchantWork(EfctHeader* w) {
    EfctControlWork* cw = work();
    // The count sets the limit and the contents choose the slot: after three adds fill 0, 1 and 2
    // and slot 1 is cleared, the next add goes to 1. A null w would be counted while its slot
    // still looks empty.
    if (cw->enchantNums >= EFCT_ENCHANT_MAX) return -1;
    for (int no = 0; no < EFCT_ENCHANT_MAX; no++) {
        if (cw->enchantWork[no]) continue;
        cw->enchantWork[no] = w;
        cw->enchantNums++;
        return no;
    }
    // Every slot holds a work although fewer are counted (slots stored
    // without counting): there is no room.
    return -1;
}

void EfctBasicControlWorkClearEnchantWork(int no) {
    if (no < 0 || no >= EFCT_ENCHANT_MAX) return;
    EfctControlWork* cw = work();
    cw->enchantWork[no] = nullptr;
    // Callers clear only used slots; a clear too many must not wrap the count.
    if (cw->enchantNums > 0) cw->enchantNums--;
}

// Returns the count after the step, so the first user gets 1.
u32 EfctBasicControlWorkAddCameraEnableCount() { return ++work()->cameraEnableCount; }

u32 EfctBasicControlWorkDecCameraEnableCount() {
    EfctControlWork* cw = work();
    if (cw->cameraEnableCount > 0) cw->cameraEnableCount--;
    return cw->cameraEnableCount;
}

void EfctBasicControlWorkClearCameraEnableCount() { work()->cameraEnableCount = 0; }
u32 EfctBasicControlWorkGetCameraEnableCount() { return work()->cameraEnableCount; }

// Kept in a signed byte, so only levels from -128 to 127 come back unchanged.
void EfctBasicControlWorkSetUnisonLevel(int level) { work()->currentUnisonAttackLevel = static_cast<s8>(level); }
int EfctBasicControlWorkGetUnisonLevel() { return work()->currentUnisonAttackLevel; }
void EfctBasicControlWorkSetUnisonLevelByMagicID(int) {}
