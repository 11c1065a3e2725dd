#include "src/game/slg/slg_talk_unite.h"

#include "src/game/g_flag.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite_attack.h"

namespace {

constexpr u_int FLAG_NO_TALK = 38;
constexpr int CHARA_FLAG_NO_UNITE_TALK = 1024;
constexpr int UNIT_SLOTS = 4;

constexpr U_TALK Row(int id) {
    if (id == 0) return {0, 0, 0};
    if (id == 5) return {4550, 152, 45};
    const int k = id <= 4 ? id - 1 : id - 2;
    return {static_cast<u_int>(4361 + 3 * k), static_cast<u_int>(id <= 4 ? 88 + id : 87 + id), 40 + id};
}

bool FlagSet(u_int flag) { return gFlagGetValue(flag) != 0; }

int Leading(int unit) { return SlgData_ConvertRealCharaID(SlgUnit_GetCharaID(unit, 0)); }

bool RowOpen(const E_TALK& row) { return gFlagGetValue(row.start_flag) == 1 && gFlagGetValue(row.check_flag) == 0; }

bool ValidUniteRow(int unite_id) { return unite_id >= 1 && unite_id < SLG_U_TALK_NUMS; }

}  // namespace

const E_TALK e_talk[SLG_E_TALK_NUMS] = {
    {27, 4673, 193, 1, 0x10000087, 11},
    {82, 6557, 821, 1, 0x1000009B, 55},
};

const U_TALK u_talk[SLG_U_TALK_NUMS] = {
    Row(0),  Row(1),  Row(2),  Row(3),  Row(4),  Row(5),  Row(6),  Row(7),  Row(8),  Row(9),  Row(10), Row(11),
    Row(12), Row(13), Row(14), Row(15), Row(16), Row(17), Row(18), Row(19), Row(20), Row(21), Row(22), Row(23),
    Row(24), Row(25), Row(26), Row(27), Row(28), Row(29), Row(30), Row(31), Row(32), Row(33), Row(34),
};

int SlgTalk_UniteEventCheck(int src_index, int dest_index) {
    if (FlagSet(FLAG_NO_TALK)) return 0;
    if (SlgData_CheckCharaFlag(SlgUnit_GetCharaID(src_index, 0), CHARA_FLAG_NO_UNITE_TALK) ||
        SlgData_CheckCharaFlag(SlgUnit_GetCharaID(dest_index, 0), CHARA_FLAG_NO_UNITE_TALK))
        return 0;
    for (int slot = 0; slot < UNIT_SLOTS; slot++) {
        int id = SlgUnite_GetUniteAttackID(src_index, slot);
        if (!ValidUniteRow(id) || id == SLG_UNITE_RIDE_HORSE || id == SLG_UNITE_RIDE_OWL) continue;
        if (!SlgUnite_CheckUsableUnitePoint(id) || FlagSet(u_talk[id].check_flag)) continue;
        for (int d = 0; d < UNIT_SLOTS; d++)
            if (SlgUnite_GetUniteAttackID(dest_index, d) == id) return static_cast<int>(u_talk[id].event_id);
    }
    return 0;
}

int SlgTalk_GetEvent2UniteID(int event_id) {
    for (int id = 1; id < SLG_U_TALK_NUMS; id++)
        if (static_cast<int>(u_talk[id].event_id) == event_id) return id;
    return -1;
}

int SlgTalk_CheckEventTalk(int unit_index) {
    for (const E_TALK& row : e_talk) {
        if (!RowOpen(row) || Leading(unit_index) != row.src_chara) continue;
        SLGGRID_POS p{};
        SlgUnit_GetPos(unit_index, &p);
        const SLGGRID_POS around[4] = {{p.v, static_cast<s8>(p.h - 1)},
                                       {p.v, static_cast<s8>(p.h + 1)},
                                       {static_cast<s8>(p.v - 1), p.h},
                                       {static_cast<s8>(p.v + 1), p.h}};
        for (const SLGGRID_POS& c : around) {
            int other = SlgUnit_GetUnitIndex(&c);
            if (SlgUnit_IsValidIndex(other) && Leading(other) == row.dest_chara) return static_cast<int>(row.event_id);
        }
    }
    return 0;
}

int SlgTalk_CheckEnableEventTalk(int src_index, int dest_index) {
    for (const E_TALK& row : e_talk)
        if (RowOpen(row) && Leading(src_index) == row.src_chara && Leading(dest_index) == row.dest_chara) return 1;
    return 0;
}

void SlgTalk_EndEventTalk(int, int dest_index, int event_id) {
    for (const E_TALK& row : e_talk) {
        if (static_cast<int>(row.event_id) != event_id) continue;
        if (row.join_chara == 0) return;
        SlgUnit_ChangeUnitType(dest_index, 0);
        SlgUnit_UnitCharaChangeQuick(dest_index, row.join_chara);
        SlgGameWork_AddTotalFriendNum(1);
        return;
    }
}

void SlgTalk_InitFukidashiUniteOK() {
    for (int id = 1; id < SLG_U_TALK_NUMS; id++) gFlagSetValue(static_cast<u_int>(u_talk[id].fukidashi_flag), 0);
}

void SlgTalk_SetFukidashiUniteOK(int unite_id) {
    if (ValidUniteRow(unite_id)) gFlagSetValue(static_cast<u_int>(u_talk[unite_id].fukidashi_flag), 1);
}

void SlgTalk_ClearFukidashiUniteOK(int unite_id) {
    if (ValidUniteRow(unite_id)) gFlagSetValue(static_cast<u_int>(u_talk[unite_id].fukidashi_flag), 0);
}

int SlgTalk_CheckFukidashiUniteOK(int unite_id) {
    return ValidUniteRow(unite_id) ? gFlagGetValue(static_cast<u_int>(u_talk[unite_id].fukidashi_flag)) : 0;
}
