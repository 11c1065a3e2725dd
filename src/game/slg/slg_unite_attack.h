// Unite attacks: combination attacks of two to four player characters in a
// formation, cast as one magic with every member as a caster. The unite data
// file (archive entry 52812) describes each: its magic, members, how its boot
// cell and direction are found, its formations and the unite points it needs.
// Unites 14 and 15 are the ride-on unite attacks of the two ride types. See
// docs/unite-attacks.md.
#pragma once
#include "zu/zu_types.h"

struct SLGGRID_POS;
struct SLGTASK;

constexpr u_int SLG_UNITE_DATA_DAR_ID = 52812;
constexpr int SLG_UNITE_ID_MAX = 34;        // the game's unite ids are 1..34
constexpr int SLG_UNITE_MEMBER_MAX = 4;
constexpr int SLG_UNITE_RIDE_HORSE = 14;    // the ride-on unite of ride type 1
constexpr int SLG_UNITE_RIDE_OWL = 15;      // and of ride type 2
constexpr int SLG_UNITE_POINT_MAX = 100;

struct SLG_UNITE_INFO_HEADER {
    short version;
    short data_nums;   // records, record 0 included
    short data_size;   // bytes per record, at least sizeof(SLG_UNITE_INFO_MAIN)
    short spad;
    int ipad[2];
};
static_assert(sizeof(SLG_UNITE_INFO_HEADER) == 16);

struct SLG_UNITE_INFO_MAIN {
    short unite_id;
    short magic_id;
    int chara_id[SLG_UNITE_MEMBER_MAX];   // 0: empty slot
    short unite_type;      // boot position type 0..5
    short formation;       // area type of the other members around the base unit; -1 none
    int fix_chara_id;      // always the base unit; 0 none
    short fix_formation;   // used instead of formation when not -1
    short formation_sub;   // read by the use-area builder
    signed char turn;      // unite points every member needs
    signed char cpad[3];
};
static_assert(sizeof(SLG_UNITE_INFO_MAIN) == 36);

void SlgUnite_Init();
void SlgUnite_Quit();

// Record accessors: the stated "missing" value without a record.
SLG_UNITE_INFO_MAIN* SlgUnite_GetInfo(int unite_id);
int SlgUnite_GetMagicID(int unite_id);
int SlgUnite_GetActionTurn(int unite_id);
int SlgUnite_GetBootPosType(int unite_id);
int SlgUnite_GetFormationType(int unite_id);
int SlgUnite_GetSubFormationType(int unite_id);
int SlgUnite_GetFixFormationType(int unite_id);
int SlgUnite_GetJoinCharaID(int unite_id, int no);
// The unit holding member `no`, -1 for an empty slot.
int SlgUnite_GetJoinUnitIndex(int unite_id, int no);
int SlgUnite_GetJoinCharaNums(int unite_id);
// The unit of the character that is always the base unit, -1 when none.
int SlgUnite_GetFixBaseUnit(int unite_id);
// The effect area type of the unite's magic, -1 without a record.
int SlgUnite_GetAttackEffectArea(int unite_id);
int SlgUnite_GetNameMsgID(int unite_id);
int SlgUnite_MagicID2UniteID(int magic_id);
int SlgUnite_IsBootDirSelect(int unite_id);
// 1 for the unites that carry the kin character's part (1, 13 and 26).
int SlgUnite_IsJoinZav(int unite_id);
int SlgUnite_IsUseAreaHeightCheck(int unite_id);

// Which unite attacks a unit has.
int SlgUnite_GetUniteAttackIDByCharaID(int chara_id, int no);
int SlgUnite_GetUniteAttackID(int unit_index, int no);
int SlgUnite_GetUniteAttackIDNotRideOn(int unit_index, int no);

// Usability.
int SlgUnite_CheckMemberAllMain(int unite_id, int check_ride);
int SlgUnite_CheckMemberAll(int unite_id);
int SlgUnite_CheckMemberAllNoCheckRide(int unite_id);
int SlgUnite_CheckMemberStatus(int unite_id);
int SlgUnite_CheckUsableUnitePoint(int unite_id);
int SlgUnite_CheckLearnFlag(int unite_id);
void SlgUnite_SetLearnFlag(int unite_id, int onoff);
int SlgUnite_CheckUsableUniteAttack(int unit_index, int no);

// Position and direction.
void SlgUnite_GetBasePos(SLGGRID_POS* dest_pos, int* dest_dir, int unite_id);
void SlgUnite_GetAttackAreaBasePos(SLGGRID_POS* dest_pos, int unite_id, int dir);
int SlgUnite_GetBaseUnit(int unite_id, int dir);
// Its forced boot direction, -1 none.
int SlgUnite_GetForceBootDir(int unite_id);
int SlgUnite_GetInitBootDir(int unit_index, int unite_id);
int SlgUnite_GetInitUnitDir(int unite_id, int unit_index, const SLGGRID_POS* base_gpos, int boot_dir);

// Starting and points.
SLGTASK* SlgUnite_Start(int unit_index, int unite_id, const SLGGRID_POS* base_gpos, int dir);
void SlgUnite_UpdateUnitePoint(int unit_index);
void SlgUnite_ResetUnitePoint(int unite_id);
void SlgUnite_SetUnitePointMax(int unite_id);
