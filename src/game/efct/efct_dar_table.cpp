/*
 * Turns game-side values such as enchant types, sizes and status bits into archive entry numbers
 * through constant tables. Most keyed lookups go through one bounds-checked helper that returns a
 * fallback for keys outside the table, so callers need no range check of their own. The balloon
 * lookups also read the simulation mode option, which is the only outside state used here. Nothing
 * is loaded: callers receive a number, or in one case a file name.
 */
#include "src/game/efct/efct_dar_table.h"

#include "src/game/g_option.h"
#include "src/game/slg/slg_unit_area.h"

namespace {

// Takes the array by reference, so the count comes from its type and a plain pointer does not
// compile.
template <class T, int N>
constexpr int count_of(const T (&)[N]) {
    return N;
}

// Entry `i` of `table`, or `fallback` for an index outside it.
template <class T, int N>
T entry_or(const T (&table)[N], long long i, T fallback) {
    // The index is widened to long long so that int and u_int keys both keep their value: -1 stays
    // negative and 0xFFFFFFFF stays huge, and both get the fallback.
    return i >= 0 && i < N ? table[i] : fallback;
}

// Indexed by enchant type. It has 22 entries while the named types end at 20, so index 21 is valid
// but has no name.
const s32 efctEnchantDataHeaderID[] = {
    0,     14960, 14960, 28752, 28756, 28754, 14847, 57578, 57574, 57576, 14960,
    14960, 61860, 61860, 61860, 0,     0,     16254, 61860, 61858, 61856, 14960,
};
static_assert(sizeof(efctEnchantDataHeaderID) / sizeof(s32) == 22);

// Rows are foot types and columns are sizes. Type 0 holds zeros, which mean no data.
const EfctBtlFootDarIDData btlFootData[] = {{{0, 0, 0}}, {{26603, 26603, 26603}}};
const s32 efctCharEffectWarpEfctDarIDTable[] = {16054, 0, 0, 0, 0};
const s32 balloonTexID[] = {12923, 12925, 12924};
const s32 slgBalloonTexID[] = {16525, 16564, 16565};
const s32 efctCharEffectMonsterDeadEfctDarIDTable[] = {56000, 33315, 33317};
const char* const efctCharEffectMonsterDeadEfctDarNameTable[] = {
    "works/conv/dar/efct_pp01_m_death.dar",
    "works/conv/dar/efct_pp01_m_death_1.dar",
    "works/conv/dar/efct_pp01_m_death_2.dar",
};
const s8 enchantIDTable[] = {0, 2, 2, 6, 6, 3, 3, 4, 4, 5, 5};
constexpr int SWORD_IMAGE_LEVELS = 3;
// A flat table of five attributes with three levels each, indexed by attribute * 3 + level:
// attribute 3 at level 1 is entry 10, 26375. A new attribute needs a full row here and a higher
// limit in the lookup.
const s32 efctSwordImageAtrAnimeDarIDTable[] = {
    26216, 26217, 26265,   // attribute 0, levels 0 to 2
    26380, 26394, 26395,   //
    26377, 26378, 26379,   //
    26266, 26375, 26376,   //
    26396, 26397, 26398,   // attribute 4
};
const s32 addEfctInitDataDarIDTable[] = {16301, 16306, 16299, 16303, 16308, 0};
// Types 2 to 4 are inside the table and give 0; only types outside it fall back to the arrow's
// entry.
const s32 efctArrowBowEfctInitDataDarID[] = {22038, 32671, 0, 0, 0};
const s32 efctBashimarkDarIDTable[] = {32647, 32649, 32640, 32644, 41496, 41499, 41502, 41505};

constexpr u64 bit(int n) { return u64{1} << n; }
// Searched by value, not by position, so the gap at bit 31 is harmless: that bit finds no entry
// and gives 0. Bits listed with 0 also have no icon.
const slgStatusEfctIconData slgStatusIconDataTable[] = {
    {bit(0), 11661},  {bit(1), 11681},  {bit(2), 6835},   {bit(3), 7801},   {bit(4), 0},      {bit(5), 8254},
    {bit(6), 8287},   {bit(7), 6837},   {bit(8), 0},      {bit(9), 0},      {bit(10), 3704},  {bit(11), 3719},
    {bit(12), 4231},  {bit(13), 3717},  {bit(14), 3677},  {bit(15), 14104}, {bit(16), 0},     {bit(17), 0},
    {bit(18), 0},     {bit(19), 10895}, {bit(20), 58968}, {bit(21), 58965}, {bit(22), 11109}, {bit(23), 58967},
    {bit(24), 11499}, {bit(25), 0},     {bit(26), 0},     {bit(27), 11497}, {bit(28), 0},     {bit(29), 0},
    {bit(30), 0},     {bit(32), 4235},  {bit(33), 4924},
};
static_assert(sizeof(slgStatusIconDataTable) / sizeof(slgStatusIconDataTable[0]) == 33);

bool slg_mode() { return gOptionGetSimulationMode() != 0; }

}  // namespace

int EfctStatusEfctDataDarIDGet() { return 4266; }
int EfctEnchantDataGetHeaderIdNums() { return count_of(efctEnchantDataHeaderID); }
int EfctStatusEfctGetMagicNoEffectDataDarID() { return 16059; }
int EfctStatusEfctGetAutoRecoverDataDarID() { return 25106; }
int EfctStatusEfctGetDrainDataDarID() { return 27285; }
int EfctCharaEffectNinjaAvoidGetEfctDarID() { return 17203; }
int EfctArrowGetArrowInitDataDarID() { return 32582; }
int EfctBucketGetDarID() { return 142; }
int EfctGetSlgCommonEfctDataTableDarID() { return 14102; }
int EfctGetSlgDefectionEfct() { return 48176; }
int EfctGetSystemGalreDarID() { return 42885; }

// The callers keep to the count; a number outside it names no data.
int EfctEnchantDataGetHeaderId(int no) { return entry_or(efctEnchantDataHeaderID, no, 0); }

int EfctFootEfctGetDarID(u_int type, u_int size) {
    // Both keys are unsigned, so a negative value from a caller arrives as a huge one and is
    // refused here.
    if (type >= static_cast<u_int>(count_of(btlFootData)) || size >= 3) return 0;
    return btlFootData[type].darIDBySize[size];
}

int EfctCharaEffectWarpGetEfctDarID(u_int warpType) { return entry_or(efctCharEffectWarpEfctDarIDTable, warpType, 0); }

int EfctBalloonGetModelID() { return slg_mode() ? 141 : 996; }

int EfctBalloonGetTexID(int no) {
    // The range is checked before the mode is read, so an unknown number gives 12923 in either
    // mode.
    if (no < 0 || no >= count_of(balloonTexID)) return balloonTexID[0];
    return slg_mode() ? slgBalloonTexID[no] : balloonTexID[no];
}

int EfctCharaEffectMonsterDeadGetEfctDarID(int size) {
    // Unknown sizes fall back to the first entry, 56000, rather than to 0.
    return entry_or(efctCharEffectMonsterDeadEfctDarIDTable, size, efctCharEffectMonsterDeadEfctDarIDTable[0]);
}

const char* EfctCharaEffectMOnsterDeadGetEfctDarName(int kind) {
    return entry_or(efctCharEffectMonsterDeadEfctDarNameTable, kind, efctCharEffectMonsterDeadEfctDarNameTable[0]);
}

// The fallback is written as s8{0} because the helper deduces one type from both the table and the
// fallback; a plain 0 would not compile.
int EfctEnchantGetEnchatIDByFSphere(int sphereNo) { return entry_or(enchantIDTable, sphereNo, s8{0}); }

// A level outside 0 to 2 would name another attribute's entry: no data.
int EfctSwordImageGetAtributeAnimeDarID(int atr, int level) {
    // The cast makes a negative attribute fail the same single test as one above 4.
    if (static_cast<u_int>(atr) >= 5 || level < 0 || level >= SWORD_IMAGE_LEVELS) return 0;
    return efctSwordImageAtrAnimeDarIDTable[atr * SWORD_IMAGE_LEVELS + level];
}

int EfctAddEffectGetInitDataDarID(int atr) { return entry_or(addEfctInitDataDarIDTable, atr, 0); }

int EfctArrowGetBowInitDataDarID(int type) {
    return entry_or(efctArrowBowEfctInitDataDarID, type, efctArrowBowEfctInitDataDarID[EFCT_ARROW_TYPE_ARROW]);
}

int EfctBashiGetBashiMarkInitDataDarID(int armsType) {
    return entry_or(efctBashimarkDarIDTable, armsType, efctBashimarkDarIDTable[EFCT_BASHI_MARK_NORMAL]);
}

int EfctGetSlgStatusEfctIcon(u64 statusFlg) {
    for (const slgStatusEfctIconData& d : slgStatusIconDataTable)
        if (d.statusFlg == statusFlg) return d.darID;
    return 0;
}

// Every size other than the big one, unknown values included, gives 38062.
int EfctGetSlgDeadEfct(int slgCharaSize) { return slgCharaSize == SLG_UNIT_SIZE_BIG ? 38069 : 38062; }
