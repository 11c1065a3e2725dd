/*
 * Turns a character id into the trail data drawn with its weapon, and arrow or bow types into
 * archive entries. The tables stack in layers: ribbon and arrow set-ups feed the trail records,
 * small arrays point at those records, and a level record pairs each array with its length. Both
 * trail lookups go through level_data, which tries the characters' own rows first and the weapon
 * type second. The trail records are shared and handed out by non-const pointer, so a caller that
 * writes to one changes it for every character using it.
 */
#include "src/game/efct/slg/slg_sword_image_data.h"

#include "src/game/efct/efct_ostrale.h"
#include "src/game/slg/slg_data.h"

namespace {

// Shared by the four set-ups below, so changing it changes blades and arrows alike.
constexpr u32 BLADE_TEX = 0x6406;
constexpr float ARROW_SPIN = 90.0f;

// Ribbons of blades and arrows, plain and tinted.
EfctOstraleInitData bladeOstrale = {EFCT_OSTRALE_INIT_DAR_ID, 6, 4, 1, 0, {nullptr, BLADE_TEX},
                                    {255, 255, 255, 255},     {255, 255, 255, 255}, 255, 1, 0, {}};
// Differs from the plain blade only in its two colour groups; the tinted arrow relates to the
// plain arrow in the same way.
EfctOstraleInitData tintedBladeOstrale = {EFCT_OSTRALE_INIT_DAR_ID, 6, 4, 1, 0, {nullptr, BLADE_TEX},
                                          {255, 32, 255, 128},      {0, 0, 0, 128}, 255, 1, 0, {}};
EfctOstraleInitData arrowOstrale = {EFCT_OSTRALE_INIT_DAR_ID, 6, 2, 1, 0, {nullptr, BLADE_TEX},
                                    {128, 128, 128, 128},     {128, 128, 128, 128}, 128, 1, 0, {}};
EfctOstraleInitData tintedArrowOstrale = {EFCT_OSTRALE_INIT_DAR_ID, 6, 2, 1, 0, {nullptr, BLADE_TEX},
                                          {128, 32, 255, 128},      {0, 0, 0, 128}, 128, 1, 0, {}};

// Four of the five entries share arrowOstrale and differ only in the last number. The arrow
// records below pick their entry by index, so the order here has to match theirs.
EfctArrowWorkInitData arrowData[] = {
    {&arrowOstrale, ARROW_SPIN, 0},        // bows
    {&arrowOstrale, ARROW_SPIN, 1},        // thrown knives
    {&arrowOstrale, ARROW_SPIN, 2},        // monster knives
    {&arrowOstrale, ARROW_SPIN, 3},        // character 69's knife
    {&tintedArrowOstrale, ARROW_SPIN, 4},  // tinted monster arrows
};

const zuFVec zeroDiff = {0.0f, 0.0f, 0.0f, 1.0f};
// Offsets for the two ends of an arrow's trail, 10 units apart on Y; ribbons use zeroDiff at both
// ends.
const zuFVec arrowPeakDiff = {0.0f, -5.0f, 0.0f, 1.0f};
const zuFVec arrowRootDiff = {0.0f, 5.0f, 0.0f, 1.0f};

// The ends of a ribbon are given by the two point numbers alone, and no timing table goes with it.
constexpr EfctSwordImageData ribbon(EfctOstraleInitData* d, s16 peak, s16 root) {
    return {0, EFCT_SWORD_IMAGE_TYPE_OSTRALE, 0, peak, root, &zeroDiff, &zeroDiff, d, nullptr};
}
// The ends are fixed at points 8 and 9, the pair singleSword also uses, so arrow records differ
// only in the set-up passed in.
constexpr EfctSwordImageData arrow(EfctArrowWorkInitData* d) {
    return {0, EFCT_SWORD_IMAGE_TYPE_ARROW, 0, 8, 9, &arrowPeakDiff, &arrowRootDiff, d, efctArrowTimingTable};
}

EfctSwordImageData singleSword = ribbon(&bladeOstrale, 8, 9);
EfctSwordImageData secondSword = ribbon(&bladeOstrale, 10, 11);
// Runs between points 15 and 16 where the ordinary second sword uses 10 and 11.
EfctSwordImageData chara57Second = ribbon(&bladeOstrale, 15, 16);
EfctSwordImageData tintedSword = ribbon(&tintedBladeOstrale, 8, 9);
EfctSwordImageData bowArrow = arrow(&arrowData[0]);
EfctSwordImageData knife = arrow(&arrowData[1]);
EfctSwordImageData monsterKnife = arrow(&arrowData[2]);
EfctSwordImageData chara69Knife = arrow(&arrowData[3]);
EfctSwordImageData tintedArrow = arrow(&arrowData[4]);

EfctSwordImageData* const singleSwordTable[] = {&singleSword};
// The index is the arms number: entry 0 is the first weapon's trail, entry 1 the second's.
EfctSwordImageData* const doubleSwordTable[] = {&singleSword, &secondSword};
EfctSwordImageData* const chara57Table[] = {&singleSword, &chara57Second};
EfctSwordImageData* const tintedSwordTable[] = {&tintedSword};
EfctSwordImageData* const bowTable[] = {&bowArrow};
EfctSwordImageData* const knifeTable[] = {&knife};
EfctSwordImageData* const monsterKnifeTable[] = {&monsterKnife};
EfctSwordImageData* const chara69Table[] = {&chara69Knife};
EfctSwordImageData* const tintedArrowTable[] = {&tintedArrow};

// Takes the count from the array's own type, so adding a trail to a table needs no second edit.
// The u8 limits a table to 255 trails.
template <size_t N>
constexpr EfctSwordImageLevelData level(EfctSwordImageData* const (&table)[N]) {
    return {1, static_cast<u8>(N), table, 0, 0};
}

const EfctSwordImageLevelData singleSwordLevel = level(singleSwordTable);
const EfctSwordImageLevelData doubleSwordLevel = level(doubleSwordTable);
const EfctSwordImageLevelData chara57Level = level(chara57Table);
const EfctSwordImageLevelData tintedSwordLevel = level(tintedSwordTable);
const EfctSwordImageLevelData bowLevel = level(bowTable);
const EfctSwordImageLevelData knifeLevel = level(knifeTable);
const EfctSwordImageLevelData monsterKnifeLevel = level(monsterKnifeTable);
const EfctSwordImageLevelData chara69Level = level(chara69Table);
const EfctSwordImageLevelData tintedArrowLevel = level(tintedArrowTable);

// One special-case row; charaID is a search key for key_matches, not necessarily a full character
// id.
struct CharaSpSwdData {
    u32 charaID;
    const EfctSwordImageLevelData* swLvData;
};

// Searched before the weapon types; a key with the monster bit matches
// every monster of that kind.
const CharaSpSwdData charaSpSwdDataTable[] = {
    {0x1000002F, &monsterKnifeLevel}, {0x100000A4, &monsterKnifeLevel}, {0x45, &chara69Level},
    {0x1000000E, &tintedSwordLevel},  {0x100000BA, &tintedSwordLevel},  {0x100000CD, &tintedSwordLevel},
    {0x1000000F, &tintedArrowLevel},  {0x100000BB, &tintedArrowLevel},  {0x100000CE, &tintedArrowLevel},
    {0x39, &chara57Level},
};

// By weapon type.
const EfctSwordImageLevelData* const slg_sword_image_data_datable[SLG_SWORD_IMAGE_WEAPON_TYPE_NUMS] = {
    &singleSwordLevel, &doubleSwordLevel, &singleSwordLevel, &singleSwordLevel, &bowLevel,
    &knifeLevel,       &knifeLevel,       &singleSwordLevel, &singleSwordLevel, &singleSwordLevel,
    &singleSwordLevel, &singleSwordLevel, &singleSwordLevel, &singleSwordLevel, &singleSwordLevel,
    &bowLevel,         &singleSwordLevel,
};

const int arrowInitDataDarIDTable[EFCT_ARROW_TYPE_NUMS] = {8620, 8620, 43884, 44018, 8620};
const int bowInitDataDarIDTable[EFCT_ARROW_TYPE_NUMS] = {11690, 11668, 11668, 11668, 48920};

// A monster key compares the monster bit and the low 16 bits: key 0x1000002F accepts 0x1003002F
// too. Other keys need the whole id equal, so key 0x45 refuses 0x10000045.
bool key_matches(u32 key, u32 id) {
    if (key & SLG_SWORD_IMAGE_MONSTER_KEY)
        return (id & SLG_SWORD_IMAGE_MONSTER_KEY) && (id & 0xFFFFu) == (key & 0xFFFFu);
    return id == key;
}

// The first matching row wins. Character 0x39 gets chara57Level whatever its weapon type, while a
// character without a row and with weapon type 4 gets bowLevel.
const EfctSwordImageLevelData* level_data(int charaID) {
    for (const CharaSpSwdData& e : charaSpSwdDataTable)
        if (key_matches(e.charaID, static_cast<u32>(charaID))) return e.swLvData;
    // The tables know 0 to 16; a missing character's -1 is no weapon.
    const u32 weapon = static_cast<u32>(SlgData_GetWeaponType(charaID));
    return weapon < SLG_SWORD_IMAGE_WEAPON_TYPE_NUMS ? slg_sword_image_data_datable[weapon] : nullptr;
}

}  // namespace

EfctSwordImageData* SlgEfctSwordImageGetEfctSwordImageData(int charaID, int armsNo) {
    const EfctSwordImageLevelData* d = level_data(charaID);
    // The check for 0 has to precede the subtraction, which would otherwise wrap to 0xFFFFFFFF.
    if (!d || d->swordImageDataNums == 0) return nullptr;
    const u32 last = d->swordImageDataNums - 1u;
    // As unsigned, a negative number becomes huge and takes the last trail as well. For
    // doubleSwordLevel last is 1, so 0 gives singleSword, while 1, 5 and -1 give secondSword.
    const u32 arms = static_cast<u32>(armsNo);
    return d->swordImageTable[arms < last ? arms : last];
}

// Uses the same lookup as the getter above, so each number below this count picks its own table
// entry there.
int SlgSwordImageGetArmsNums(int charaID) {
    const EfctSwordImageLevelData* d = level_data(charaID);
    return d ? d->swordImageDataNums : 0;
}

// A negative type becomes a large unsigned value and fails the range test like a type of 5 or
// more; type 3 gives 44018.
int EfctSlgArrowGetArrowInitDataDarID(int type) {
    // Only the five arrow types have data.
    return static_cast<u32>(type) < EFCT_ARROW_TYPE_NUMS ? arrowInitDataDarIDTable[type] : 0;
}

// There is no "none" result here: type 4 gives 48920, while -1 or 9 falls back on entry 1, 11668.
int EfctSlgArrowGetBowInitDataDarID(int type) {
    return bowInitDataDarIDTable[static_cast<u32>(type) < EFCT_ARROW_TYPE_NUMS ? type : 1];
}
