/*
 * Replaces the game-work, turn and world-map functions that the tested stage code calls with small
 * versions working on the one global sfake. The linker's wrap option sends calls of a symbol to
 * the name with __wrap_ before it, so each name here must match the mangled name of the replaced
 * function exactly, and extern "C" keeps it from being mangled again. The party functions read and
 * write the slots, while the turn and statistics getters just return what a test has put in.
 */
#include "tests/src/game/slg/data/spine_fakes.h"

// Shared by all tests of the program, so whatever one leaves behind stays until a test assigns a
// fresh SpineFake.
SpineFake sfake;

namespace {
bool SlotOk(int i) { return i >= 0 && i < 12; }
}  // namespace

extern "C" {

// The party table: found or first empty; a forced member overwrites the
// first unforced slot of a full table.
int __wrap__Z26SlgGameWork_AddUnitCharaIDii(int chara, int forced) {
    // The three searches run in order, each only while no slot is found. A character already in
    // the party thus gets its old slot again and never a second one.
    int slot = -1;
    for (int i = 0; i < 12 && slot < 0; i++)
        if (sfake.party[i].chara == chara) slot = i;
    for (int i = 0; i < 12 && slot < 0; i++)
        if (sfake.party[i].chara == 0) slot = i;
    for (int i = 0; i < 12 && slot < 0 && forced; i++)
        if (!(sfake.party[i].flags & 1)) slot = i;
    if (slot < 0) return -1;
    sfake.party[slot].chara = chara;
    if (forced) sfake.party[slot].flags |= 1;
    return slot;
}
void __wrap__Z26SlgGameWork_SetUnitCharaIDiii(int i, int type, int chara) {
    if (SlotOk(i) && type == 1) sfake.party[i].mount = chara;
    if (SlotOk(i) && type == 0) sfake.party[i].chara = chara;
}
int __wrap__Z26SlgGameWork_GetUnitCharaIDii(int i, int type) {
    // A slot left out reads as empty through this call, while its character stays in sfake, where
    // a test can still look at it.
    if (!SlotOk(i) || (sfake.party[i].flags & 4)) return 0;
    return type == 0 ? sfake.party[i].chara : type == 1 ? sfake.party[i].mount : 0;
}
void __wrap__Z22SlgGameWork_SetUnitPosiPK11SLGGRID_POS(int i, const SLGGRID_POS* p) {
    if (!SlotOk(i)) return;
    sfake.party[i].pos = *p;
    sfake.party[i].flags |= 2;
}
void __wrap__Z22SlgGameWork_SetUnitDirii(int i, int dir) {
    if (SlotOk(i)) sfake.party[i].dir = dir;
}
void __wrap__Z30SlgGameWork_SetupDataStageInitv() {
    // Clears the flags only, so the characters a test has put into the party stay.
    for (auto& s : sfake.party) s.flags = 0;
}
void __wrap__Z21SlgSetUp_SetCharaFlagiji(int i, u_int flag, int onoff) {
    if (!SlotOk(i)) return;
    sfake.party[i].flags = onoff ? (sfake.party[i].flags | flag) : (sfake.party[i].flags & ~unsigned(flag));
}
int __wrap__Z32SlgGameWork_CheckGroupCreateFlagi(int g) { return sfake.created_groups.count(g) ? 1 : 0; }
int __wrap__Z20SlgTurn_GetTotalTurnv() { return sfake.total_turn; }
int __wrap__Z27SlgTurn_GetCurrentUnitIndexv() { return sfake.current_unit; }
// Asks count first because reading a missing key with [] would add it to the map.
int __wrap__Z22SlgTurn_GetUnitTurnNumi(int u) { return sfake.unit_turns.count(u) ? sfake.unit_turns[u] : 0; }
int __wrap__Z15SlgWmap_GetWeekv() { return sfake.week; }
int __wrap__Z32SlgGameWork_GetTotalFriendDamagev() { return sfake.friend_damage; }
int __wrap__Z31SlgGameWork_GetTotalEnemyDamagev() { return sfake.enemy_damage; }
int __wrap__Z23SlgGameWork_GetTotalExpv() { return sfake.exp; }
int __wrap__Z26SlgGameWork_GetGoodAtrTurnv() { return sfake.good_atr; }
int __wrap__Z29SlgGameWork_GetTotalFriendNumv() { return sfake.friend_num; }
int __wrap__Z28SlgGameWork_GetTotalEnemyNumv() { return sfake.enemy_num; }
int __wrap__Z29SlgGameWork_GetTotalAttackNumv() { return sfake.attack_num; }
int __wrap__Z27SlgGameWork_GetClearRankNumi(int r) { return r >= 0 && r < 4 ? sfake.clear_rank_num[r] : 0; }

}  // extern "C"
