// The balloon data file: per speaking model, the balloon picture and line
// of each kind of remark, optionally per partner and bond level.
#pragma once
#include "zu/zu_types.h"

constexpr int SLG_FUKIDASHI_DATA_ID = 14974;   // balloon data (archive entry)
constexpr int SLG_FUKIDASHI_MSG_ID = 14975;    // the lines (message type 19)

enum {
    FUKIDASHI_TYPE_KAKOMARE = 0,
    FUKIDASHI_TYPE_KABAU = 1,
    FUKIDASHI_TYPE_ENGO = 2,
    FUKIDASHI_TYPE_KABAWARE = 3,
    FUKIDASHI_TYPE_OREI = 4,
    FUKIDASHI_TYPE_MATEYO = 5,
    FUKIDASHI_TYPE_HIMADA = 6,
    FUKIDASHI_TYPE_TORI = 7,
    FUKIDASHI_TYPE_UMA = 8,
    FUKIDASHI_TYPE_KIRETA = 9,
    FUKIDASHI_TYPE_KYOURYOKU1 = 10,
    FUKIDASHI_TYPE_KYOURYOKU2 = 11,
    FUKIDASHI_TYPE_KAZURA = 12,
    FUKIDASHI_TYPE_LEVELUP = 13,
    FUKIDASHI_TYPE_ZAV1_DEKINAI = 14,
    FUKIDASHI_TYPE_DEAD = 15,
    FUKIDASHI_TYPE_RETIRE = 16,
    FUKIDASHI_TYPE_KOUTAI_OUT = 17,
    FUKIDASHI_TYPE_KOUTAI_IN = 18,
    FUKIDASHI_TYPE_KOUTAI_NG = 19,
    FUKIDASHI_TYPE_MAX = 20,
};

// File layout (little-endian): an index of {model id s32, offset s32} entries
// ended by model id 0; each offset (from the start of the entry) leads to a
// list of records ended by tex_id -1.
struct SLG_FUKIDASHI_DATA {
    s16 tex_id;
    s16 msg_id;
    s16 type;
    s16 love_model_id;   // 0: any partner
    s16 love_point;      // 0: no bond condition
};
static_assert(sizeof(SLG_FUKIDASHI_DATA) == 10);

struct SlgFukidashiInfo {
    short tex_id;
    short msg_id;
};

// The record of balloon data type `type` for character `chara_id` speaking to
// `love_chara` at bond level `love_point`; null when the file holds none.
SlgFukidashiInfo* SlgFukidashiData_GetInfo(int type, int chara_id, int love_chara, int love_point);
// The same for a speaking unit toward `dest_index` (-1 for nobody).
SlgFukidashiInfo* _SlgFukidashiData_GetInfo(int unit_index, int dest_index, int type);
// The search itself, by the models of the speaker and the partner. Index
// and lists are read only inside the loaded entry.
SlgFukidashiInfo* slgFukidashiData_SearchModel(int type, int model, int partner_model, int love_point);
