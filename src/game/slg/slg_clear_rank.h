// Clear rank: the rank (S best to C) a won stage is given from five battle
// statistics against the stage's base values, capped by lost friends and
// escorted units; the reward items and money multipliers of the ranks; the
// stage's one special check. Rules in docs/battle-conditions.md.
#pragma once

enum {
    SLG_CLEAR_RANK_S = 0,
    SLG_CLEAR_RANK_A = 1,
    SLG_CLEAR_RANK_B = 2,
    SLG_CLEAR_RANK_C = 3,
    SLG_CLEAR_RANK_MAX = 4,
};

enum {
    SLG_CLEAR_RANK_CHECK_TURN = 0,
    SLG_CLEAR_RANK_CHECK_FRIEND_DAMAGE = 1,
    SLG_CLEAR_RANK_CHECK_GOOD_ATR = 2,
    SLG_CLEAR_RANK_CHECK_DAMAGE_EFFICIENT = 3,
    SLG_CLEAR_RANK_CHECK_TOTAL_EXP = 4,
    SLG_CLEAR_RANK_CHECK_MAX = 5,
};

enum {
    SLG_CLEAR_RANK_CHECK_PARAM_NUM = 0,
    SLG_CLEAR_RANK_CHECK_PARAM_UNIT_NUM = 1,
    SLG_CLEAR_RANK_CHECK_PARAM_TURN = 2,
    SLG_CLEAR_RANK_CHECK_PARAM_DAMAGE = 3,
    SLG_CLEAR_RANK_CHECK_PARAM_EXP = 4,
};

constexpr int SLG_CLEAR_RANK_SP_CHECK_MAX = 11;

struct _SLG_CLEAR_RANK_WORK {
    int base[SLG_CLEAR_RANK_CHECK_MAX];
    int s_item_id;
    int sp_type;
    int sp_param;
    int sp_item_id;
};
typedef _SLG_CLEAR_RANK_WORK SLG_CLEAR_RANK_WORK;

void SlgClearRank_Init();
void SlgClearRank_SetCheckRankBase(int base, int check);
int SlgClearRank_GetCheckRankBase(int check);
void SlgClearRank_SetRankItem(int item_id);
void SlgClearRank_SetSpRankData(int type, int param, int item_id);
void SlgClearRank_SetSpRankType(int type);
void SlgClearRank_SetSpRankParam(int param);
void SlgClearRank_SetSpRankItem(int item_id);
// The statistic a check reads.
int SlgClearRank_GetPoint(int check);
// The rank of one check, 0..3.
int SlgClearRank_CalcRankOne(int check);
int SlgClearRank_CalcRankOneVUDEGame();
int SlgClearRank_CalcRankOneSEDAGame();
int SlgClearRank_GetRankCapByDeadFriendNum();
int SlgClearRank_GetRankCapByDeadNpcNum();
// The stage's clear rank, 0..3.
int SlgClearRank_CalcRank();
int SlgClearRank_GetRankItem(int rank);
int SlgClearRank_CheckSp();
int SlgClearRank_GetSpRankItem();
float SlgClearRank_GetBonusPointRate(int rank);
int SlgClearRank_GetSRankItem();
int SlgClearRank_GetSpRankType();
int SlgClearRank_GetSpRankParam();
int SlgClearRank_GetCheckRankRate(int check, int rank);
void SlgClearRank_SetCheckRankRate(int rate, int check, int rank);
int SlgClearRank_GetRankPoint(int rank);
void SlgClearRank_SetRankPoint(int point, int rank);
int SlgClearRank_GetCheckRankBorder(int rank);
void SlgClearRank_SetCheckRankBorder(int point, int rank);
const char* SlgClearRank_GetTypeStr(int type);
const char* SlgClearRank_GetTypeStrNoPrefix(int type);
const char* SlgClearRank_GetExplainStr(int type);
int SlgClearRank_GetCheckParamType(int check);
int SlgClearRank_GetSpCheckParamType(int type);
// The campaign's overall rank from the stages cleared per rank, 0..3.
int SlgClearRank_CalcTotalRank();
void SlgClearRank_DebugPrint();
