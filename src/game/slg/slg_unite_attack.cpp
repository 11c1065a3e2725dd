/*
 * Decides which unite attacks a unit has, whether one can be cast now, and from which cell and in
 * which direction it starts. SlgUnite_GetInfo reads the records in place from the archive entry
 * and the rest builds on it: a unit and a list position give a unite id, the usability checks test
 * learning, members, status, points and formation, and SlgUnite_Start turns the id and direction
 * into a rune task. Points grow through SlgUnite_UpdateUnitePoint and go back to 0 through
 * SlgUnite_ResetUnitePoint. The two ride unites keep theirs per ride character instead of per
 * unit.
 */
#include "src/game/slg/slg_unite_attack.h"

#include <algorithm>
#include <cstring>

#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_rune.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/sys/s_dar.h"

namespace {

// Valid unit indices are 0 to 78; IsUnit also turns away the -1 of a failed look-up.
constexpr int UNIT_MAX = 79;
// Inclusive: a record with boot position type 5 is still accepted.
constexpr int BOOT_TYPE_MAX = 5;
constexpr int LEARN_FLAG_BITS = 64;
constexpr int UNITE_RUNE_ID = 55;
constexpr int UNITE_TASK_PRIORITY = 12288;
// Mask of status bits; a member with a bit of it set keeps the whole attack from being used.
constexpr u64 STATUS_BLOCKS_UNITE = 0x8A60000;
// Largest allowed difference between the highest and lowest member cell: heights 1 and 3 pass, 1
// and 4 do not.
constexpr int HEIGHT_SPAN_MAX = 2;
constexpr int RIDE_CHARA_NUMS = 3;   // ride characters 0..2 are horses, 3..5 owls

// A member's cell, known only when its character stands on the field.
struct Member {
    int slot;
    int unit;
    SLGGRID_POS pos;
};

bool IsUnit(int unit) { return unit >= 0 && unit < UNIT_MAX; }

// Packs the members that resolve to a unit into `out`, which needs room for SLG_UNITE_MEMBER_MAX
// entries. Empty slots leave no gap, so an index into `out` is not a member slot; `slot` keeps
// that number.
int Members(int unite_id, Member* out) {
    int n = 0;
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
        int unit = SlgUnite_GetJoinUnitIndex(unite_id, no);
        if (!IsUnit(unit)) continue;
        out[n].slot = no;
        out[n].unit = unit;
        SlgUnit_GetPos(unit, &out[n].pos);
        n++;
    }
    return n;
}

// The member cell that no other dominates from below and right (top-left),
// or with `bottom_right` from above and left; -1 when no member stands.
int Corner(const Member* m, int n, bool bottom_right) {
    // A later member replaces the choice only when it is at least as far out on both axes, so ties
    // go to the later one. With cells (3,5) and (5,3) neither beats the other and the first in
    // slot order stays.
    int best = -1;
    int v = bottom_right ? -1 : 80, h = bottom_right ? -1 : 80;
    for (int i = 0; i < n; i++) {
        bool takes = bottom_right ? (m[i].pos.v >= v && m[i].pos.h >= h) : (m[i].pos.v <= v && m[i].pos.h <= h);
        if (!takes) continue;
        v = m[i].pos.v;
        h = m[i].pos.h;
        best = i;
    }
    return best;
}

// A remainder of exactly half rounds down: sum 10 over 4 gives 2, while sum 11 leaves remainder 3,
// above 2, and gives 3. `n` must not be 0.
int RoundedAverage(int sum, int n) { return sum / n + (sum % n > n / 2 ? 1 : 0); }

// The slot under which the unit has this unite (its own list), -1 none.
int UnitSlotOf(int unit, int unite_id) {
    // The position found here is also the index under which the unit's points for this unite are
    // stored, so reading and writing points must both go through it.
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++)
        if (SlgUnite_GetUniteAttackIDNotRideOn(unit, no) == unite_id) return no;
    return -1;
}

// Anything but the horse unite yields the owl range, so callers test IsRideUnite first.
int RideCharaFirst(int unite_id) { return unite_id == SLG_UNITE_RIDE_HORSE ? 0 : RIDE_CHARA_NUMS; }

bool IsRideUnite(int unite_id) { return unite_id == SLG_UNITE_RIDE_HORSE || unite_id == SLG_UNITE_RIDE_OWL; }

// The usability and point functions find members through this look-up, while the formation and
// cell functions use SlgUnite_GetJoinUnitIndex, which asks a different unit function. Keep the two
// apart when changing either side.
int MemberUnitOnField(int unite_id, int no) {
    int chara = SlgUnite_GetJoinCharaID(unite_id, no);
    return chara ? SlgUnit_GetUnitIndexFromCharaID(chara, 0) : -1;
}

// The base candidates of the formation searches: the fixed base unit, else
// every member's unit. Each comes with the member slot it stands for.
int BaseCandidates(int unite_id, const Member* m, int n, Member* out) {
    // A fixed base unit is the sole candidate and stands for slot 0, which LayFormation then
    // counts as found from the start. Otherwise `out` receives up to SLG_UNITE_MEMBER_MAX entries.
    int fixed = SlgUnite_GetFixBaseUnit(unite_id);
    if (IsUnit(fixed)) {
        out[0].slot = 0;
        out[0].unit = fixed;
        SlgUnit_GetPos(fixed, &out[0].pos);
        return 1;
    }
    std::copy(m, m + n, out);
    return n;
}

// Outcome of one trial: whether the needed member slots were found, and the height difference
// between the cells of those that were.
struct Fit {
    bool all_marked;
    int height_span;
};

// Lays the formation `area_type` turned to `dir` at the candidate's cell and
// marks the member slots found there (the candidate's own slot always).
Fit LayFormation(int unite_id, const Member& cand, int area_type, int dir) {
    int n = SlgUnite_GetJoinCharaNums(unite_id);
    bool marked[SLG_UNITE_MEMBER_MAX] = {};
    marked[cand.slot] = true;
    int lo = SlgGrid_GetHeight(&cand.pos), hi = lo;
    int count = 0;
    // The offsets come already turned to `dir`, so adding them to the candidate's cell is enough.
    // Without area data only the candidate's slot is marked.
    const SLGGRID_POS* cells = SlgGrid_GetRotateAreaData(area_type, &count, dir);
    for (int i = 0; cells && i < count; i++) {
        SLGGRID_POS p{static_cast<s8>(cand.pos.v + cells[i].v), static_cast<s8>(cand.pos.h + cells[i].h)};
        int unit = SlgUnit_GetUnitIndex(&p);
        if (!IsUnit(unit)) continue;
        for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
            // A cell marks at most one slot, the first unmarked one that resolves to the unit
            // standing there. Units outside the unite are passed over and do not affect the height
            // span.
            if (marked[no] || SlgUnite_GetJoinUnitIndex(unite_id, no) != unit) continue;
            marked[no] = true;
            int height = SlgGrid_GetHeight(&p);
            lo = std::min(lo, height);
            hi = std::max(hi, height);
            break;
        }
    }
    Fit fit{true, hi - lo};
    // Looks at the first `n` slots, where `n` is the number of filled ones, so a record has to
    // fill its member slots from 0 without gaps.
    for (int no = 0; no < n && no < SLG_UNITE_MEMBER_MAX; no++)
        if (!marked[no]) fit.all_marked = false;
    return fit;
}

}  // namespace

namespace {

// A field of the unite's record, `missing` without one.
template <class T>
int Field(int unite_id, T SLG_UNITE_INFO_MAIN::*field, int missing) {
    // The pointer to member lets one function serve fields of different widths; the value is
    // widened to int, which keeps a stored -1 as -1.
    const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(unite_id);
    return u ? u->*field : missing;
}

}  // namespace

void SlgUnite_Init() {}
void SlgUnite_Quit() {}

// ---- Records ----------------------------------------------------------------------

SLG_UNITE_INFO_MAIN* SlgUnite_GetInfo(int unite_id) {
    // The pointer returned leads into the loaded archive data, so nothing is copied and the caller
    // must not free it. Id 0 is refused although record 0 counts in data_nums.
    auto* base = static_cast<unsigned char*>(DarDataAddress(SLG_UNITE_DATA_DAR_ID));
    if (!base || unite_id < 1) return nullptr;
    size_t size = DarDataSize(SLG_UNITE_DATA_DAR_ID);
    if (size < sizeof(SLG_UNITE_INFO_HEADER)) return nullptr;
    SLG_UNITE_INFO_HEADER h;
    std::memcpy(&h, base, sizeof(h));
    // Records are read in place: each must lie inside the entry, aligned.
    if (unite_id >= h.data_nums || h.data_size < static_cast<short>(sizeof(SLG_UNITE_INFO_MAIN)) ||
        h.data_size % 4 != 0)
        return nullptr;
    // The stride is the file's own record size, which may exceed the struct. With 36-byte records,
    // unite 2 starts at 16 + 2 * 36 = 88.
    size_t offset = sizeof(h) + static_cast<size_t>(unite_id) * static_cast<size_t>(h.data_size);
    if (offset + sizeof(SLG_UNITE_INFO_MAIN) > size) return nullptr;
    auto* info = reinterpret_cast<SLG_UNITE_INFO_MAIN*>(base + offset);
    // Later switches on the boot position type rely on 0 to 5, so a record outside that range
    // counts as absent.
    if (info->unite_type < 0 || info->unite_type > BOOT_TYPE_MAX) return nullptr;
    return info;
}

int SlgUnite_GetMagicID(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::magic_id, -1); }

int SlgUnite_GetActionTurn(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::turn, -1); }

int SlgUnite_GetBootPosType(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::unite_type, 0); }

int SlgUnite_GetFormationType(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::formation, -1); }

int SlgUnite_GetSubFormationType(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::formation_sub, -1); }

int SlgUnite_GetFixFormationType(int unite_id) { return Field(unite_id, &SLG_UNITE_INFO_MAIN::fix_formation, -1); }

int SlgUnite_GetJoinCharaID(int unite_id, int no) {
    const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(unite_id);
    if (!u || no < 0 || no >= SLG_UNITE_MEMBER_MAX) return 0;
    return u->chara_id[no];
}

int SlgUnite_GetJoinUnitIndex(int unite_id, int no) {
    int chara = SlgUnite_GetJoinCharaID(unite_id, no);
    // An empty slot holds character 0, which is answered here with -1 before any unit is looked
    // up.
    return chara ? SlgUnit_GetUnitIndexFromCharaIDAll(chara) : -1;
}

int SlgUnite_GetJoinCharaNums(int unite_id) {
    int n = 0;
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++)
        if (SlgUnite_GetJoinCharaID(unite_id, no)) n++;
    return n;
}

int SlgUnite_GetFixBaseUnit(int unite_id) {
    const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(unite_id);
    if (!u || u->fix_chara_id == 0) return -1;
    return SlgUnit_GetUnitIndexFromCharaIDAll(u->fix_chara_id);
}

int SlgUnite_GetAttackEffectArea(int unite_id) {
    const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(unite_id);
    return u ? SlgUnit_GetMagicArea(-1, u->magic_id, 1) : -1;
}

int SlgUnite_GetNameMsgID(int unite_id) {
    const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(unite_id);
    return u ? gSlgMagicGetNameMsgID(u->magic_id) : -1;
}

int SlgUnite_MagicID2UniteID(int magic_id) {
    // Takes the lowest id whose record carries the magic and answers with the id stored in that
    // record; 0 means no unite uses it.
    for (int id = 1; id <= SLG_UNITE_ID_MAX; id++) {
        const SLG_UNITE_INFO_MAIN* u = SlgUnite_GetInfo(id);
        if (u && u->magic_id == magic_id) return u->unite_id;
    }
    return 0;
}

int SlgUnite_IsBootDirSelect(int unite_id) {
    int type = SlgUnite_GetBootPosType(unite_id);
    // Types 0 and 5 leave the player no choice, and a missing record reads as type 0.
    return type >= 1 && type <= 4 ? 1 : 0;
}

int SlgUnite_IsJoinZav(int unite_id) { return unite_id == 1 || unite_id == 13 || unite_id == 26 ? 1 : 0; }

int SlgUnite_IsUseAreaHeightCheck(int unite_id) { return unite_id == 1 || unite_id == 2 || unite_id == 4 ? 1 : 0; }

// ---- A unit's unite attacks -----------------------------------------------------

int SlgUnite_GetUniteAttackIDByCharaID(int chara_id, int no) {
    if (chara_id == 0 || no < 0) return 0;
    // `no` counts the unites that list the character, in rising id order. For a character in
    // unites 3, 7 and 9, no 1 gives 7 and no 3 gives 0. Points are stored by this number, so
    // changing the member lists shifts which points belong to which unite.
    int count = 0;
    for (int id = 1; id <= SLG_UNITE_ID_MAX; id++) {
        for (int slot = 0; slot < SLG_UNITE_MEMBER_MAX; slot++) {
            if (SlgUnite_GetJoinCharaID(id, slot) != chara_id) continue;
            if (count == no) return id;
            count++;
        }
    }
    return 0;
}

int SlgUnite_GetUniteAttackIDNotRideOn(int unit_index, int no) {
    int chara = SlgUnit_GetCharaID(unit_index, 0);
    if (!Slg_IsCharaID(chara)) return 0;
    return SlgUnite_GetUniteAttackIDByCharaID(chara, no);
}

int SlgUnite_GetUniteAttackID(int unit_index, int no) {
    if (!Slg_IsCharaID(SlgUnit_GetCharaID(unit_index, 0))) return 0;
    // While mounted, the unit's own list is replaced by the single ride unite at position 0; the
    // other positions are empty until it dismounts.
    switch (SlgRide_GetRideType(unit_index)) {
    case 1: return no == 0 ? SLG_UNITE_RIDE_HORSE : 0;
    case 2: return no == 0 ? SLG_UNITE_RIDE_OWL : 0;
    default: return SlgUnite_GetUniteAttackIDNotRideOn(unit_index, no);
    }
}

// ---- Usability ------------------------------------------------------------------

int SlgUnite_CheckMemberAllMain(int unite_id, int check_ride) {
    if (!SlgUnite_GetInfo(unite_id)) return 0;
    int n = SlgUnite_GetJoinCharaNums(unite_id);
    // Ride unites are not checked member by member: it is enough that as many units ride that type
    // as the record has members.
    if (unite_id == SLG_UNITE_RIDE_HORSE) return SlgRide_GetRideUnitNums(1, 0) >= n ? 1 : 0;
    if (unite_id == SLG_UNITE_RIDE_OWL) return SlgRide_GetRideUnitNums(2, 0) >= n ? 1 : 0;
    for (int no = 0; no < n; no++) {
        if (!SlgUnite_GetJoinCharaID(unite_id, no)) continue;
        int unit = MemberUnitOnField(unite_id, no);
        if (!IsUnit(unit) || SlgUnit_GetUnitType(unit) != 0) return 0;
        // Being mounted bars a member from casting, but the point functions pass 0 here, so points
        // still count while it rides.
        if (check_ride && SlgUnit_IsRideOn(unit)) return 0;
    }
    return 1;
}

int SlgUnite_CheckMemberAll(int unite_id) { return SlgUnite_CheckMemberAllMain(unite_id, 1); }

int SlgUnite_CheckMemberAllNoCheckRide(int unite_id) { return SlgUnite_CheckMemberAllMain(unite_id, 0); }

int SlgUnite_CheckMemberStatus(int unite_id) {
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
        int unit = MemberUnitOnField(unite_id, no);
        // Members without a unit are skipped, so a result of 1 does not prove they are present;
        // SlgUnite_CheckMemberAll covers that.
        if (IsUnit(unit) && SlgUnit_CheckStatus(unit, STATUS_BLOCKS_UNITE)) return 0;
    }
    return 1;
}

int SlgUnite_CheckUsableUnitePoint(int unite_id) {
    if (unite_id < 1 || unite_id > SLG_UNITE_ID_MAX) return 0;
    // This also fails when there is no record, so the -1 SlgUnite_GetActionTurn gives for a
    // missing one never serves as the needed amount.
    if (!SlgUnite_CheckMemberAllNoCheckRide(unite_id)) return 0;
    int needed = SlgUnite_GetActionTurn(unite_id);
    if (IsRideUnite(unite_id)) {
        int first = RideCharaFirst(unite_id);
        // All three characters of the ride type need the points, whichever of them are being
        // ridden. Theirs are kept in the character data under index 0.
        for (int i = first; i < first + RIDE_CHARA_NUMS; i++)
            if (SlgData_GetUnitePoint(SlgRide_GetCharaID(i), 0) < needed) return 0;
        return 1;
    }
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
        if (!SlgUnite_GetJoinCharaID(unite_id, no)) continue;
        int unit = MemberUnitOnField(unite_id, no);
        int slot = UnitSlotOf(unit, unite_id);
        // Each member holds its own count under its own list position; a member whose list lacks
        // the unite counts as having 0.
        int points = slot >= 0 ? SlgUnit_GetUnitePoint(unit, slot) : 0;
        if (points < needed) return 0;
    }
    return 1;
}

int SlgUnite_CheckLearnFlag(int unite_id) {
    if (IsRideUnite(unite_id)) {
        // Ride unites have no learn bit of their own: flag 1 has to be set on characters 77 to 79
        // for the horse unite, or 81 to 83 for the owl one.
        int first = unite_id == SLG_UNITE_RIDE_HORSE ? 77 : 81;
        for (int c = first; c < first + 3; c++)
            if (!SlgData_CheckCharaFlag(c, 1)) return 0;
        return 1;
    }
    if (unite_id < 0 || unite_id >= LEARN_FLAG_BITS) return 0;
    return (*SlgGameWork_GetUniteLearnFlagPointer() >> unite_id) & 1 ? 1 : 0;
}

void SlgUnite_SetLearnFlag(int unite_id, int onoff) {
    if (unite_id < 0 || unite_id >= LEARN_FLAG_BITS) return;
    // One bit per unite id in a 64-bit word. The shifted 1 must be a u64 because ids reach 34,
    // beyond a 32-bit int.
    u64* flags = SlgGameWork_GetUniteLearnFlagPointer();
    if (onoff)
        *flags |= u64{1} << unite_id;
    else
        *flags &= ~(u64{1} << unite_id);
}

int SlgUnite_CheckUsableUniteAttack(int unit_index, int no) {
    int u = SlgUnite_GetUniteAttackID(unit_index, no);
    if (u == 0) return 0;
    // The record-based tests come first and the formation search, which tries up to four bases in
    // four directions, runs only when they pass.
    if (!SlgUnite_CheckLearnFlag(u) || !SlgUnite_CheckMemberAll(u) || !SlgUnite_CheckMemberStatus(u) ||
        !SlgUnite_CheckUsableUnitePoint(u))
        return 0;
    int f = SlgUnite_GetFixFormationType(u);
    // The fixed formation takes precedence, and without either one the attack cannot be cast.
    if (f == -1) f = SlgUnite_GetFormationType(u);
    if (f == -1) return 0;
    Member m[SLG_UNITE_MEMBER_MAX], cand[SLG_UNITE_MEMBER_MAX];
    int n = Members(u, m);
    int cands = BaseCandidates(u, m, n, cand);
    int forced = SlgUnite_GetForceBootDir(u);
    for (int j = 0; j < cands; j++) {
        for (int d = 0; d < 4; d++) {
            Fit fit = LayFormation(u, cand[j], f, d);
            // The owl unite is exempt from the height limit.
            if (!fit.all_marked || (u != SLG_UNITE_RIDE_OWL && fit.height_span > HEIGHT_SPAN_MAX)) continue;
            // One fitting layout is enough. When the direction is forced, its effect area must
            // also contain at least one cell, since the player could not turn the attack
            // elsewhere.
            if (forced == -1 || SlgUnit_GetUniteEffectAreaGridNums(unit_index, u, forced) > 0) return 1;
        }
    }
    return 0;
}

// ---- Cells and directions -------------------------------------------------------

void SlgUnite_GetBasePos(SLGGRID_POS* dest_pos, int* dest_dir, int unite_id) {
    // Both outputs keep the caller's values on this exit, so callers set them beforehand.
    if (unite_id == 0 || !dest_pos || !dest_dir) return;
    Member m[SLG_UNITE_MEMBER_MAX];
    int n = Members(unite_id, m);
    // Without a member on the field there is no cell to give: the caller
    // keeps its own (the unit's cell when it starts the attack).
    if (n == 0) return;
    *dest_pos = m[Corner(m, n, false)].pos;
    int type = SlgUnite_GetBootPosType(unite_id);
    if (type == 1 || type == 2) {
        // The first neighbouring pair in slot order that differs decides the direction, v before
        // h. Cells (4,2) and (4,3) share v and differ in h, giving 0 for type 1 and 2 for type 2.
        // If all share one cell the direction stays as passed in.
        for (int i = 0; i + 1 < n; i++) {
            if (m[i].pos.v != m[i + 1].pos.v) {
                *dest_dir = type == 1 ? 2 : 0;
                break;
            }
            if (m[i].pos.h != m[i + 1].pos.h) {
                *dest_dir = type == 1 ? 0 : 2;
                break;
            }
        }
    } else if (type == 3) {
        // Type 3 uses the middle of the group and has no direction of its own. The average may
        // fall on a cell where no member stands.
        int sv = 0, sh = 0;
        for (int i = 0; i < n; i++) {
            sv += m[i].pos.v;
            sh += m[i].pos.h;
        }
        dest_pos->v = static_cast<s8>(RoundedAverage(sv, n));
        dest_pos->h = static_cast<s8>(RoundedAverage(sh, n));
        *dest_dir = -1;
    } else if (type == 4 && n >= 2) {
        // Takes v from the first member and h from the second: (2,7) and (5,3) give cell (2,3) and
        // direction 0, because 2 is below 5.
        dest_pos->v = m[0].pos.v;
        dest_pos->h = m[1].pos.h;
        *dest_dir = m[0].pos.v < m[1].pos.v ? 0 : 1;
    }
    // Applied last so that a forced direction overrides what the type worked out.
    int forced = SlgUnite_GetForceBootDir(unite_id);
    if (forced != -1) *dest_dir = forced;
}

void SlgUnite_GetAttackAreaBasePos(SLGGRID_POS* dest_pos, int unite_id, int dir) {
    if (!dest_pos) return;
    Member m[SLG_UNITE_MEMBER_MAX];
    int n = Members(unite_id, m);
    if (n == 0) return;
    *dest_pos = m[Corner(m, n, false)].pos;
    // Other types keep the top-left member's cell, as does type 4 when a second member is lacking.
    if (SlgUnite_GetBootPosType(unite_id) != 4 || n < 2) return;
    const SLGGRID_POS p0 = m[0].pos, p1 = m[1].pos;
    // Builds one of the two free corners of the rectangle spanned by the pair. For (2,7) and
    // (5,3), directions 0 and 2 give (2,3), and directions 1 and 3 give (5,7). Any other direction
    // keeps the top-left member's cell.
    switch (dir) {
    case 0: {   // v of the smaller v (p1 on a tie), h of the other
        bool first = p0.v < p1.v;
        *dest_pos = {first ? p0.v : p1.v, first ? p1.h : p0.h};
        break;
    }
    case 1: {   // v of the larger v (p0 on a tie)
        bool first = p0.v >= p1.v;
        *dest_pos = {first ? p0.v : p1.v, first ? p1.h : p0.h};
        break;
    }
    case 2: {   // h of the smaller h (p1 on a tie), v of the other
        bool first = p0.h < p1.h;
        *dest_pos = {first ? p1.v : p0.v, first ? p0.h : p1.h};
        break;
    }
    case 3: {   // h of the larger h (p0 on a tie)
        bool first = p0.h >= p1.h;
        *dest_pos = {first ? p1.v : p0.v, first ? p0.h : p1.h};
        break;
    }
    default: break;
    }
}

int SlgUnite_GetBaseUnit(int unite_id, int dir) {
    int fixed = SlgUnite_GetFixBaseUnit(unite_id);
    if (IsUnit(fixed)) return fixed;
    Member m[SLG_UNITE_MEMBER_MAX];
    int n = Members(unite_id, m);
    // Type 2 takes the far corner in directions 1 and 3; otherwise the top-left member is the
    // base.
    bool bottom_right = SlgUnite_GetBootPosType(unite_id) == 2 && (dir == 1 || dir == 3);
    int i = Corner(m, n, bottom_right);
    return i < 0 ? -1 : m[i].unit;
}

int SlgUnite_GetForceBootDir(int unite_id) {
    if (unite_id == 10 || unite_id == 28) return 0;
    int f = SlgUnite_GetFixFormationType(unite_id);
    if (f == -1) return -1;
    Member m[SLG_UNITE_MEMBER_MAX], cand[SLG_UNITE_MEMBER_MAX];
    int n = Members(unite_id, m);
    int cands = BaseCandidates(unite_id, m, n, cand);
    int last = -1, fits = 0;
    for (int j = 0; j < cands; j++) {
        for (int d = 0; d < 4; d++) {
            if (!LayFormation(unite_id, cand[j], f, d).all_marked) continue;
            last = d;
            fits++;
        }
    }
    // A direction is forced only when exactly one layout fits. No fit, or two and more, leaves it
    // open with -1. Heights are not looked at here.
    return fits >= 2 ? -1 : last;
}

int SlgUnite_GetInitBootDir(int unit_index, int unite_id) {
    if (!SlgUnite_IsBootDirSelect(unite_id)) return -1;
    int forced = SlgUnite_GetForceBootDir(unite_id);
    if (forced != -1) return forced;
    SLGGRID_POS base{};
    SlgUnit_GetPos(unit_index, &base);
    int d = -1;
    SlgUnite_GetBasePos(&base, &d, unite_id);
    // Type 3 ends here unless a direction was forced above, since its base position carries none.
    if (d == -1) return -1;
    int area_type = SlgUnite_GetAttackEffectArea(unite_id);
    int rev = SlgMisc_GetReverseDir(d);
    int targets[2] = {};
    const int dirs[2] = {d, rev};
    for (int i = 0; i < 2; i++) {
        // Tries the found direction and its reverse and counts the targets in each effect area.
        // Each area is handed back before the next is made, also when counting fails.
        SLGGRID_AREAINFO* area = SlgGrid_MakeUniteAttackEffectArea(unit_index, unite_id, &base, area_type, dirs[i], 1);
        int all = 0;
        int ok = area ? SlgGrid_GetAreaUnitNums(area, unit_index, &all, &targets[i]) : 0;
        if (area) SlgGrid_ResetAreaInfo(area);
        if (!ok) return -1;
    }
    // The reverse wins only with more targets; a tie keeps the direction the formation gave.
    return targets[1] > targets[0] ? rev : d;
}

int SlgUnite_GetInitUnitDir(int unite_id, int unit_index, const SLGGRID_POS* base_gpos, int boot_dir) {
    switch (unite_id) {
    case 15: case 16: case 18: case 23: case 24: case 26: return boot_dir;
    default: break;
    }
    int dir = boot_dir;
    int type = SlgUnite_GetBootPosType(unite_id);
    // In types 3 and 4 the members stand around the base cell, so each turns towards it instead of
    // sharing the boot direction.
    if ((type == 3 || type == 4) && base_gpos) {
        SLGGRID_POS own{};
        SlgUnit_GetPos(unit_index, &own);
        dir = SlgGrid_GetPosDir(&own, base_gpos);
    }
    // Unite 28 faces the opposite way, whichever rule set the direction.
    return unite_id == 28 ? SlgMisc_GetReverseDir(dir) : dir;
}

// ---- Start and points -----------------------------------------------------------

SLGTASK* SlgUnite_Start(int unit_index, int unite_id, const SLGGRID_POS* base_gpos, int dir) {
    // The caster's own cell is the fallback for each case below that finds no better one.
    SLGGRID_POS cell{};
    SlgUnit_GetPos(unit_index, &cell);
    switch (SlgUnite_GetBootPosType(unite_id)) {
    case 3: {
        // The caller has already chosen `dir`, so only the cell is taken from SlgUnite_GetBasePos.
        int ignored = -1;
        SlgUnite_GetBasePos(&cell, &ignored, unite_id);
        break;
    }
    case 4:
        SlgUnite_GetAttackAreaBasePos(&cell, unite_id, dir);
        break;
    case 5:
        if (base_gpos) cell = *base_gpos;
        break;
    default: {
        int base = SlgUnite_GetBaseUnit(unite_id, dir);
        if (IsUnit(base)) SlgUnit_GetPos(base, &cell);
        break;
    }
    }
    SLG_RUNE_WORK* work = SlgRune_SetStartInfo(UNITE_RUNE_ID, SlgUnite_GetMagicID(unite_id), unit_index, &cell, dir);
    // Without rune work there is nothing for the task to run on, so no task is added.
    if (!work) return nullptr;
    return SlgTask_AddTaskMain(UNITE_TASK_PRIORITY, SlgRune_TaskStart, work, "SlgRune_TaskStart");
}

void SlgUnite_UpdateUnitePoint(int unit_index) {
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
        int u = SlgUnite_GetUniteAttackIDNotRideOn(unit_index, no);
        if (u == 0 || !SlgUnite_CheckMemberAllNoCheckRide(u)) continue;
        // Adds one point per call while the members are all out, and stops at 100: 99 becomes 100
        // and stays there.
        SlgUnit_SetUnitePoint(unit_index, no,
                              std::min(SlgUnit_GetUnitePoint(unit_index, no) + 1, SLG_UNITE_POINT_MAX));
    }
    int ride = SlgRide_GetRideType(unit_index);
    if (ride != 1 && ride != 2) return;
    int u = ride == 1 ? SLG_UNITE_RIDE_HORSE : SLG_UNITE_RIDE_OWL;
    if (!SlgUnite_CheckMemberAllNoCheckRide(u)) return;
    // The ride point goes to the unit's second character, in the same place
    // SlgUnite_CheckUsableUnitePoint reads it from.
    int partner = SlgUnit_GetCharaID(unit_index, 1);
    SlgData_SetUnitePoint(partner, 0, std::min(SlgData_GetUnitePoint(partner, 0) + 1, SLG_UNITE_POINT_MAX));
}

void SlgUnite_ResetUnitePoint(int unite_id) {
    if (IsRideUnite(unite_id)) {
        int first = RideCharaFirst(unite_id);
        for (int i = first; i < first + RIDE_CHARA_NUMS; i++) SlgData_SetUnitePoint(SlgRide_GetCharaID(i), 0, 0);
    } else {
        for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
            int unit = MemberUnitOnField(unite_id, no);
            // Only this unite's slot is cleared; points the members hold for other unites remain.
            int slot = IsUnit(unit) ? UnitSlotOf(unit, unite_id) : -1;
            if (slot >= 0) SlgUnit_SetUnitePoint(unit, slot, 0);
        }
    }
    SlgTalk_ClearFukidashiUniteOK(unite_id);
}

void SlgUnite_SetUnitePointMax(int unite_id) {
    if (IsRideUnite(unite_id)) return;
    // "Max" is the amount the unite needs, not the cap of 100. It is written to the character
    // data, so a member needs no unit to receive it.
    int turn = SlgUnite_GetActionTurn(unite_id);
    for (int no = 0; no < SLG_UNITE_MEMBER_MAX; no++) {
        int chara = SlgUnite_GetJoinCharaID(unite_id, no);
        if (!chara) continue;
        for (int k = 0; k < SLG_UNITE_MEMBER_MAX; k++) {
            if (SlgUnite_GetUniteAttackIDByCharaID(chara, k) != unite_id) continue;
            SlgData_SetUnitePoint(chara, k, turn);
            break;
        }
    }
}
