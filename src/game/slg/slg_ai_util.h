// AI utilities: who is friend or enemy of whom, nearest distances, pooled
// lists of cells and unit indices, a magic's effect areas as the AI sees
// them, and the defence range of the opposing side.
#pragma once
#include "src/game/slg/slg_grid.h"

enum { SLG_AI_UTIL_SEARCH_ENEMY = 0, SLG_AI_UTIL_SEARCH_FRIEND = 1, SLG_AI_UTIL_SEARCH_BOTH = 2 };
enum { SLG_AI_MTYPE_NORMAL = 0, SLG_AI_MTYPE_DIR = 1, SLG_AI_MTYPE_ATRGRID = 2, SLG_AI_MTYPE_SAME_NATTACK = 3 };
enum { SLGAIUTIL_DIST_NEAR_ENEMY = 0 };
enum { SLGAIUTIL_GRIDLIST_NUM = 12, SLGAIUTIL_INDEXLIST_NUM = 5, SLGAIUTIL_GRIDLIST_POS_MAX = 256 };
// Unit indices the AI scans.
enum { SLG_AI_UNIT_SCAN_NUM = 52 };
// Units dead, removed or swallowed: left out of every scan.
constexpr unsigned long long SLG_AI_STATUS_GONE = 0xA0040000ull;

struct SLGAIUTIL_GRIDLIST {
    int be;   // 1 while in use
    int pos_nums;
    SLGGRID_POS pos[SLGAIUTIL_GRIDLIST_POS_MAX];
};
struct SLGAIUTIL_INDEXLIST {
    int be;
    int nums;
    int index[SLG_AI_UNIT_SCAN_NUM];
};
struct SLGAIUTIL_DISTLIST {
    int min_dist;
    int dist[SLG_AI_UNIT_SCAN_NUM];
};
struct SLGAIUTIL_WORK {
    SLGAIUTIL_GRIDLIST gwork[SLGAIUTIL_GRIDLIST_NUM];
    SLGAIUTIL_INDEXLIST iwork[SLGAIUTIL_INDEXLIST_NUM];
    SLGAIUTIL_DISTLIST dwork[1];
};

void SlgAIUtil_Init();
void SlgAIUtil_Quit();
int SlgAIUtil_CheckRelation(int source_index, int target_index);
int SlgAIUtil_IsFriendRelation(int source_index, int target_index);
// 1 for a unit a scan counts: it exists, is alive and is neither a special
// object nor an AI dummy.
int SlgAIUtil_IsScanUnit(int unit_index);
int SlgAIUtil_CalcNearEnemyDist(int unit_index, const SLGGRID_POS* pos, int* target_index);
int SlgAIUtil_CalcNearFriendDist(int unit_index, const SLGGRID_POS* pos, int* target_index);
// Lists come from fixed pools; with the pool exhausted the result is null
// and the caller goes on as with an empty list.
SLGAIUTIL_GRIDLIST* SlgAIUtil_SetGridList(int unit_index, const SLGGRID_AREAINFO* move_area, int dist, int type);
SLGAIUTIL_GRIDLIST* SlgAIUtil_CopyGridList(const SLGGRID_AREAINFO* move_area);
SLGAIUTIL_GRIDLIST* SlgAIUtil_ThinGridList(int unit_index, const SLGAIUTIL_GRIDLIST* grid_list);
void SlgAIUtil_ResetGridList(SLGAIUTIL_GRIDLIST* grid_list);
SLGAIUTIL_INDEXLIST* SlgAIUtil_MakeIndexListFromArea(const SLGGRID_AREAINFO* area, const SLGGRID_POS* gpos);
void SlgAIUtil_ResetIndexList(SLGAIUTIL_INDEXLIST* index_list);
int SlgAIUtil_MagicEfctAreaType(int magic_id);
int SlgAIUtil_MagicEfctAreaPosNum(int unit_index, int magic_id);
int SlgAIUtil_MakeMagicEfctArea(int unit_index, int magic_id, int area_type, SLGGRID_AREAINFO** magic_area);
void SlgAIUtil_ResetMagicEfctArea(int area_type, int num, SLGGRID_AREAINFO** magic_area);
void SlgAIUtil_MakeNearEnemyDistList(int unit_index);
int SlgAIUtil_GetNearEnemyDist(int unit_index);
int SlgAIUtil_GetMinNearEnemyDist();
int SlgAIUtil_GetNearCheckTarget(int unit_index, int result);
int SlgAIUtil_GetTotalDefenseMax(int source_index, int* target_index);
int SlgAIUtil_GetTotalDefenseMin(int source_index, int* target_index);
