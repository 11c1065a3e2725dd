// The battle's weapon-trail data: the trails of a character by its own
// record (a few characters and monster kinds) or else by its weapon type,
// and the archive entries of the arrows' and bows' effect data.
#pragma once
#include "src/game/efct/efct_sword_image.h"

constexpr u32 SLG_SWORD_IMAGE_MONSTER_KEY = 0x10000000;
constexpr int SLG_SWORD_IMAGE_WEAPON_TYPE_NUMS = 17;

// Trail armsNo of the character; a weapon number at or beyond its trail
// count takes the last trail. Null without data.
EfctSwordImageData* SlgEfctSwordImageGetEfctSwordImageData(int charaID, int armsNo);
// The character's trail count; 0 without data.
int SlgSwordImageGetArmsNums(int charaID);

// Arrow effect data of arrow types 0 to 4; 0 (none) for any other type.
int EfctSlgArrowGetArrowInitDataDarID(int type);
// Bow effect data of bow types 0 to 4; any other type takes type 1's.
int EfctSlgArrowGetBowInitDataDarID(int type);
