/*
 * Picks the sound number of a swing, an impact or extra damage from fixed tables and plays it now
 * or after a wait. Impact requests first turn the attack result into either a fixed sound or a
 * sound kind of the weapon, and the latter goes on through SlgAttack_SECall. Delayed sounds are
 * handed to a battle task as a pointer to the table entry, so the tables must stay in static
 * storage. A sound number of 0 means silence throughout.
 */
#include "src/game/slg/slg_attack_se.h"

#include "src/game/g_sound.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_dt.h"

namespace {

// One weapon sound type per row; call_no is indexed by sound kind, and 0 leaves that kind silent.
struct SE_TABLE {
    u_char type;
    u_short call_no[SLG_ATTACK_SE_KIND_NUM];
};

struct BASHI_SE_TABLE {
    char attack_result;
    char bashi_type;   // the weapon's sound kind; -1 none
    u_short call_no;   // a fixed sound when nonzero
};

struct ADD_DAMAGE_SE_TABLE {
    short bashi_type;
    u_short call_no;
};

constexpr int kTaskPriority = 12288;
constexpr u_short kRideSE = 2200;
constexpr int kMonsterSwingFlag = 256;

const SE_TABLE se_table[SLG_ATTACK_SE_WEAPON_TYPE_NUM] = {
    {0, {0, 0, 0, 0}},      {1, {40, 41, 42, 0}},   {2, {40, 41, 42, 0}},    {3, {43, 44, 45, 0}},
    {4, {43, 44, 45, 0}},   {5, {85, 86, 87, 0}},   {6, {43, 44, 45, 0}},    {7, {46, 47, 48, 0}},
    {8, {46, 47, 48, 0}},   {9, {49, 50, 51, 0}},   {10, {49, 50, 51, 0}},   {11, {52, 53, 54, 0}},
    {12, {52, 53, 54, 0}},  {13, {55, 56, 57, 0}},  {14, {55, 56, 57, 0}},   {15, {58, 59, 60, 0}},
    {16, {58, 59, 60, 0}},  {17, {61, 62, 63, 0}},  {18, {64, 65, 66, 0}},   {19, {64, 65, 66, 0}},
    {20, {67, 68, 69, 104}}, {21, {0, 0, 0, 0}},    {22, {73, 74, 75, 105}}, {23, {76, 77, 78, 106}},
    {24, {79, 80, 81, 0}},  {25, {91, 92, 93, 0}},  {26, {94, 95, 96, 0}},   {27, {82, 83, 84, 0}},
    {28, {88, 89, 90, 0}},  {29, {73, 0, 0, 0}},
};

// Results 1, 2 and 13 take the weapon's own impact of kind 1, 2 or 3, while 3, 4, 5, 8 and 9 have
// one sound for all weapons. A result with no row, such as 12, is silent just like a row of {-1,
// 0}.
const BASHI_SE_TABLE bashi_se_table[] = {
    {0, -1, 0},  {1, 1, 0},   {2, 2, 0},   {3, -1, 114}, {4, -1, 100}, {5, -1, 101}, {6, -1, 0},  {7, -1, 0},
    {8, -1, 102}, {9, -1, 103}, {10, -1, 0}, {11, -1, 0},  {13, 3, 0},   {15, -1, 0},  {16, -1, 0},
};
static_assert(sizeof(bashi_se_table) / sizeof(bashi_se_table[0]) == 15);

const ADD_DAMAGE_SE_TABLE add_damage_se_table[] = {{20, 107}};

// Returning 1 ends the task, so the sound plays once.
int se_call_taskfunc(void* data) {
    gSoundSECall(*static_cast<const u_short*>(data));
    return 1;
}

}  // namespace

void se_call_main(const u_short* call_no, int wait_frame) {
    if (!call_no) return;
    if (wait_frame <= 0) {
        gSoundSECall(*call_no);
        return;
    }
    SlgTask_AddTaskMain_WaitTime(kTaskPriority, se_call_taskfunc, const_cast<u_short*>(call_no), "se_call_taskfunc",
                                 gGetFtoT(wait_frame));
}

void SlgAttack_SECall(int unit_index, int se_weapon_type, int se_kind, int wait_frame) {
    const int chara = SlgUnit_GetCharaID(unit_index, 0);
    const int model = SlgData_GetModelIDNow(chara);
    // Played at once, whatever the kind or wait_frame, and even when the checks below then end the
    // call.
    if (model == 101 || (model >= 208 && model <= 211)) gSoundSECall(kRideSE);
    // A swing by a non-character needs the type flag; its impacts do not.
    if (se_kind == 0 && !Slg_IsCharaID(chara) && !SlgData_CheckTypeFlag(chara, kMonsterSwingFlag)) return;
    if (se_weapon_type < 0 || se_weapon_type >= SLG_ATTACK_SE_WEAPON_TYPE_NUM) return;
    if (se_kind < 0 || se_kind >= SLG_ATTACK_SE_KIND_NUM) return;
    for (const SE_TABLE& row : se_table) {
        if (row.type != se_weapon_type) continue;
        // The address of the table entry is passed, not a local copy, because a delayed task reads
        // it later.
        if (row.call_no[se_kind] != 0) se_call_main(&row.call_no[se_kind], wait_frame);
        return;
    }
}

void SlgAttack_SECallTypeBashi(int unit_index, int se_weapon_type, int attack_result, int wait_frame) {
    if (se_weapon_type < 0 || se_weapon_type >= SLG_ATTACK_SE_WEAPON_TYPE_NUM) return;
    for (const BASHI_SE_TABLE& row : bashi_se_table) {
        if (row.attack_result != attack_result) continue;
        // The fixed sound wins over the weapon kind. Result 13 with weapon type 20 asks for kind 3
        // and plays 104; with weapon type 1 that entry is 0 and nothing is heard.
        if (row.call_no != 0)
            se_call_main(&row.call_no, wait_frame);
        else if (row.bashi_type != -1)
            SlgAttack_SECall(unit_index, se_weapon_type, row.bashi_type, wait_frame);
        return;
    }
}

void SlgAttack_SECallTypeAddDamage(int bashi_type, int wait_frame) {
    for (const ADD_DAMAGE_SE_TABLE& row : add_damage_se_table)
        if (row.bashi_type == bashi_type && row.call_no != 0) se_call_main(&row.call_no, wait_frame);
}
