// Rune sphere table: the spheres a character carries in its three sphere
// slots, with their slot and weapon rules and the magics they grant.
#pragma once
#include <cstddef>

#include "zu/zu_types.h"

constexpr u_int SLG_SPHERE_DATA_ID = 52598;
constexpr u_int SLG_SPHERE_MSG_ID = 52599;   // message table 7
constexpr int SLG_SPHERE_NUM = 60;            // sphere ids 0..59

enum { SLG_SPHERE_ST_TARGET = 0, SLG_SPHERE_ST_PARAM = 1 };
enum {
    SLG_SPHERE_MAGIC_LV1 = 0,
    SLG_SPHERE_MAGIC_LV2 = 1,
    SLG_SPHERE_MAGIC_LV3 = 2,
    SLG_SPHERE_MAGIC_LV4 = 3,
};

struct _SLG_SPHERE_DATA {
    u16 name_id;
    u16 explain_id;
    u32 potch;
    u32 info;           // slot, weapon and removal bits
    u8 status[3][2];    // {target, param}
    u8 magic_no[4];     // magic granted per sphere magic level
    s8 wp_type;         // weapon type needed, 0 = any
    s8 cpad;
};
static_assert(sizeof(_SLG_SPHERE_DATA) == 24);
static_assert(offsetof(_SLG_SPHERE_DATA, status) == 12);
static_assert(offsetof(_SLG_SPHERE_DATA, magic_no) == 18);
static_assert(offsetof(_SLG_SPHERE_DATA, wp_type) == 22);

void gSlgSphereInit();
void gSlgSphereQuit();
// The record of sphere ids 0..59, or null.
_SLG_SPHERE_DATA* gSlgSphereGetData(int sphere_id);
int gSlgSphereGetNameMsgID(int sphere_id);
int gSlgSphereGetExplainMsgID(int sphere_id);
int gSlgSphereGetPotch(int sphere_id);
// The sphere's `info` AND `mask`; 0 without a record.
int gSlgSphereGetInfo(int sphere_id, int mask);
int gSlgSphereGetStatus(int sphere_id, int no, int type);
int gSlgSphereGetMagicID(int sphere_id, int no);
// The weapon type a sphere is made for; 0 without a record.
int gSlgSphereGetWeaponType(int sphere_id);

// Fixed lists by sphere id.
int gSlgSphereIsDebugSphere(int sphere_id);
int gSlgSphereIsMonsterSphere(int sphere_id);
int gSlgSphereIsSupportCommandSphere(int sphere_id);
int gSlgSphereIsItemSphere(int sphere_id);
int gSlgSphereIsRideonSphere(int sphere_id);
int gSlgSphereIsUmaRideonSphere(int sphere_id);
int gSlgSphereIsOwlRideonSphere(int sphere_id);
