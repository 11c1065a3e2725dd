/*
 * Shows hint icons and spoken lines above units on the battle map. The static fw holds one record
 * per unit index, with a queue of icons and at most one line. SlgFukidashi_Control reacts to
 * cursor moves by running checks, which fill the records through slgFukidashi_AddIcon and
 * SlgFukidashi_SetSerifu. Lines are drawn by a 2D task that Control adds, icons by print_status, a
 * post-draw callback that SlgFukidashi_SetUp puts on a unit's model. SlgFukidashi_ControlInit
 * comes first; SlgFukidashi_ControlQuit releases the 2D objects the records own.
 */
#include "src/game/slg/slg_fukidashi_control.h"

#include <cstring>

#include "src/game/efct/efct_chara_sub.h"
#include "src/game/g_2d.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_camera.h"
#include "src/game/slg/slg_cursor.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_menu.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_radar.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_tex.h"
#include "zu/graph/zu_graphic.h"
#include "zu/scene/zu_scene.h"

namespace {

constexpr int UNIT_MAX = 79;
constexpr int MSG_BALOON = 19;
// Bit n of a record's type field stands for type n. LINE_MASK covers bits 11 to 28, the talk
// types, and ICON_MASK is its exact complement, so a line can be replaced without disturbing the
// icons.
constexpr u32 LINE_MASK = 0x1FFFF800u, ICON_MASK = 0xE00007FFu;
constexpr u64 STATUS_SILENT = 0xA00000;   // bits 21 and 23
constexpr float ICON_TIME = 1.5f, LINE_TIME = 2.0f;
constexpr int HEAD_NULL = 14;

const OBJECT2D_TEXINFO icon_info[10] = {
    {16906, 0, 0, 48, 48}, {16907, 0, 0, 48, 48}, {16908, 0, 0, 48, 48}, {16909, 0, 0, 48, 48},
    {16910, 0, 0, 48, 48}, {16911, 0, 0, 48, 48}, {16912, 0, 0, 48, 48}, {16913, 0, 0, 48, 48},
    {16914, 0, 0, 48, 48}, {17690, 0, 0, 48, 48},
};
const OBJECT2D_TEXINFO arrow_info[4] = {
    {16918, 0, 0, 16, 32}, {16924, 0, 0, 16, 32}, {16925, 0, 0, 16, 32}, {16926, 0, 0, 16, 32}};
// Indexed by icon type minus 1, giving an entry of arrow_info: icon type 7 reads use_arrow[6] and
// gets arrow 3.
const int use_arrow[10] = {0, 1, 2, 0, 2, 0, 3, 0, 0, 1};

struct DispWork {
    int limit_dist;
    float change_timer;
    // The cell SlgFukidashi_Control last reacted to. SlgFukidashi_DispSwitch sets it to {-1, -1},
    // so the next call counts as a cursor move.
    SLGGRID_POS cursor_gpos;
};

struct FukidashiStatic {
    BALOON_W baloon[UNIT_MAX];
    TOTAL_W total;
    DispWork d;
    int unit_status_disp;
    GMessageData text;
};
FukidashiStatic fw;

// The balloon data type each talk type 11..28 looks up.
int DataType(int talk_type) {
    static const int table[18] = {5, 0, 1, 2, 3, 4, 12, 6, 7, 8, 9, 12, 13, 10, 11, 12, 12, 14};
    // Type 11 reads entry 0 and gives 5, type 28 reads entry 17 and gives 14. The range test keeps
    // other values out of the table.
    return talk_type >= 11 && talk_type <= 28 ? table[talk_type - 11] : FUKIDASHI_TYPE_KAZURA;
}

bool ValidUnit(int u) { return u >= 0 && u < UNIT_MAX; }

OBJECT2D_W* NewObject(const OBJECT2D_TEXINFO* info) {
    // The search can come back empty, so a record's object pointers may be null even after
    // creation, and the drawing code tests them.
    OBJECT2D_W* o = gObject2d_SearchWork();
    if (!o) return nullptr;
    gObject2d_SetDrawPosType(o, 1);
    gObject2d_SetDispFlag(o, 1);
    gObject2d_SetTextureBe(o, 1);
    gObject2d_SetColRGBA(o, 128, 128, 128, 128);
    gObject2d_SetTexInfo(o, info);
    return o;
}

// Takes the pointer by reference to null the owner's copy; a null pointer is how the records show
// that an object has to be made anew.
void FreeObject(OBJECT2D_W*& o) {
    if (o) gObject2d_ClearWork(o);
    o = nullptr;
}

// The objects go first, since overwriting the record loses the only pointers to them.
void FreeRecord(BALOON_W& b) {
    FreeObject(b.icon);
    FreeObject(b.arrow);
    FreeObject(b.talk_waku);
    FreeObject(b.talk_arrow);
    b = BALOON_W{};
}

const OBJECT2D_TEXINFO* ArrowForPicture(int tex) {
    if (tex == 18036 || tex == 18039) return &arrow_info[1];
    if (tex == 18037 || tex == 18040) return &arrow_info[2];
    return &arrow_info[0];
}

// Screen pixels and depth of a unit's head point; false without one.
bool HeadPoint(SubCharacter* scp, int* sx, int* sy, int* z) {
    zuFVec pos = {};
    if (!scp || !EfctSCGetNullPos(&pos, scp, HEAD_NULL)) return false;
    const zuFVec head = {pos.x, pos.y, pos.z, 1.0f};
    const zuMat* m = zuGetWorldScreenMatrix();
    if (!m) return false;
    // Multiplies the point as a row vector, with matrix elements 12 to 15 as the translation. The
    // w result is needed for the divide below.
    zuFVec s{};
    const float* r = &m->m[0][0];
    for (int c = 0; c < 4; c++)
        (&s.x)[c] = head.x * r[c] + head.y * r[4 + c] + head.z * r[8 + c] + r[12 + c];
    // A w of zero skips the divide. The projected x and y are in sixteenths of a pixel and include
    // the drawing origin: 33600 is pixel 2100, and with an origin of 1792 the result is 308.
    const float q = s.w != 0.0f ? 1.0f / s.w : 1.0f;
    *sx = static_cast<int>(s.x * q) / 16 - zuGraphicDrawX0();
    *sy = static_cast<int>(s.y * q) / 16 - zuGraphicDrawY0();
    *z = static_cast<int>(s.z * q);
    return true;
}

// The cell of an area entry (offsets from the cursor when the area follows it).
SLGGRID_POS AreaCell(const SLGGRID_AREAINFO* a, int i) {
    SLGGRID_POS p = a->pos[i];
    // With the cursor at v 5, h 5, an entry of v 1, h -2 means the cell v 6, h 3.
    if (a->bFollowCursor) {
        const SLGGRID_POS* c = SlgCursor_GetPos();
        p.v = static_cast<s8>(p.v + c->v);
        p.h = static_cast<s8>(p.h + c->h);
    }
    return p;
}

bool SamePos(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

// A player unit may speak alone or to another player unit, and an NPC only the FISH line. The
// SUIKOMARE line is open to any unit type, because another unit's character delivers it.
bool UnitCanSpeak(int unit, int dest, int talk_type) {
    const int type = SlgUnit_GetUnitType(unit);
    bool ok = false;
    if (type == SLGUNIT_TYPE_PLAYER && (dest == -1 || SlgUnit_GetUnitType(dest) == SLGUNIT_TYPE_PLAYER)) ok = true;
    if (type == SLG_UNIT_TYPE_NPC && talk_type == BALOON_DISP_FISH) ok = true;
    if (talk_type == BALOON_DISP_SUIKOMARE) ok = true;
    if (!ok) return false;
    // The status test applies to whoever delivers the line, which for SUIKOMARE is the unit linked
    // to this one.
    const int tested = talk_type == BALOON_DISP_SUIKOMARE ? SlgUnit_GetSuikomiUnitIndex(unit) : unit;
    return !SlgUnit_CheckStatus(tested, STATUS_SILENT);
}

// The faces of a unite line after the speaker's: the members other than
// `self` in member order.
void UniteMembers(BALOON_W& b, int unite_id, int self) {
    // Slot 0 belongs to the speaker, so the count starts at 1, and at most three more faces fit.
    b.unite_member = 1;
    const int n = SlgUnite_GetJoinCharaNums(unite_id);
    for (int i = 0; i < n && b.unite_member < 4; i++) {
        const int c = SlgUnite_GetJoinCharaID(unite_id, i);
        if (c != self) b.unite_face_id[b.unite_member++] = c;
    }
}

void RideMembers(BALOON_W& b, int first, int self) {
    // Looks at three consecutive ride entries, 0 to 2 or 3 to 5 depending on first, and shows the
    // character in slot 0 of the unit found for each. An entry without a unit contributes face id
    // 0.
    b.unite_member = 1;
    for (int k = first; k < first + 3 && b.unite_member < 4; k++) {
        const int holder = SlgUnit_GetUnitIndexFromCharaIDAll(SlgRide_GetCharaID(k));
        const int c = holder >= 0 ? SlgUnit_GetCharaID(holder, 0) : 0;
        if (c != self) b.unite_face_id[b.unite_member++] = c;
    }
}

void ShowIcon(BALOON_W& b, int icon_type) {
    if (icon_type < 1 || icon_type > 10) return;
    if (b.icon) gObject2d_SetTexInfo(b.icon, &icon_info[icon_type - 1]);
    if (b.arrow) gObject2d_SetTexInfo(b.arrow, &arrow_info[use_arrow[icon_type - 1]]);
}

// Takes one icon out of a unit's queue and restarts the cycle at the front. A type the unit does
// not have is ignored, so callers can delete without asking first.
void DeleteIcon(BALOON_W& b, int icon_type) {
    if (icon_type < 1 || icon_type > 10 || !(b.type & (1u << icon_type))) return;
    int at = -1;
    for (int i = 1; i <= 5; i++)
        if (b.disp_icon[i] == icon_type) at = i;
    if (at < 0) return;
    b.type &= ~(1u << icon_type);
    // Closes the gap, because the first zero ends the cycle in print_status: 8, 3, 5 without the 3
    // becomes 8, 5, 0.
    for (int i = at; i < 5; i++) b.disp_icon[i] = b.disp_icon[i + 1];
    b.disp_icon[5] = 0;
    // The type field also holds the line bit, so the icon objects are kept while a line is still
    // showing.
    if (b.type == 0) {
        b.icon_step = 0;
        FreeObject(b.icon);
        FreeObject(b.arrow);
        return;
    }
    b.icon_step = 1;
    if (b.disp_icon[1]) ShowIcon(b, b.disp_icon[1]);
}

bool Living(int u) { return SlgUnit_GetAliveUnitWork(u) != nullptr; }

// Whether `enemy` could strike the cell `target` within its move and reach.
bool Reaches(int enemy, const SLGGRID_POS& target) {
    SLGGRID_POS ep;
    SlgUnit_GetPos(enemy, &ep);
    // A cheap upper bound that ignores terrain and units in the way: move power 4 and an attack
    // area reaching 2 cover any cell up to distance 6.
    const int reach = SlgUnit_GetMovePower(enemy) + SlgGrid_GetAreaDataMaxDist(SlgUnit_GetAttackArea(enemy));
    return SlgGrid_GetDist(&ep, &target) <= reach;
}

void CheckHima(int unit) {
    if (SlgUnit_CheckStatus(unit, STATUS_SILENT)) return;
    if (SlgUnit_GetLeavePoint(unit) > 2) SlgFukidashi_SetSerifu(unit, -1, 0, BALOON_DISP_HOUCHI);
}

// Gives the KAKOMARE line to a unit with no support unit, no player or NPC unit within its own
// move area, and at least three hostile units that could reach it.
void CheckKakomare(int unit) {
    if (SlgUnit_IsExistSupportUnit(unit)) return;
    SLGGRID_POS pos;
    SlgUnit_GetPos(unit, &pos);
    SLGGRID_AREAINFO* area = SlgGrid_MakeMoveArea(&pos, SlgUnit_GetMovePower(unit));
    for (int i = 0; area && i < area->pos_nums; i++) {
        const int o = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (o < 0 || o == unit) continue;
        const int t = SlgUnit_GetUnitType(o);
        if (t == SLGUNIT_TYPE_PLAYER || t == SLG_UNIT_TYPE_NPC) {
            // The area was made for this check, so it has to be released on this early way out as
            // well as after the loop.
            SlgGrid_ResetAreaInfo(area);
            return;
        }
    }
    if (area) SlgGrid_ResetAreaInfo(area);
    int count = 0;
    for (int e = 0; e < UNIT_MAX; e++) {
        if (e == unit || !Living(e)) continue;
        const int t = SlgUnit_GetUnitType(e);
        if (t == SLGUNIT_TYPE_PLAYER || t == SLG_UNIT_TYPE_NPC) continue;
        // The count rises only for units in reach, and the third one settles it, so the rest are
        // not examined.
        if (Reaches(e, pos) && ++count == 3) {
            SlgFukidashi_SetSerifu(unit, -1, 0, BALOON_DISP_KAKOMARE);
            return;
        }
    }
}

void CheckSuikomi(int unit) {
    if (SlgUnit_GetSuikomiUnitIndex(unit) != -1) SlgFukidashi_SetSerifu(unit, -1, 0, BALOON_DISP_SUIKOMARE);
}

bool CursorInMoveArea(int unit) {
    const SLGGRID_AREAINFO* move = SlgUnit_GetMoveAreaInfo(unit);
    // A unit without a move area passes, so the checks are not held back for it.
    return !move || SlgGrid_CheckAreaHit(move, SlgCursor_GetPos());
}

}  // namespace

void SlgFukidashi_ControlInit() {
    // Overwrites the records without releasing their objects, so any from an earlier use must
    // already have been freed. SlgFukidashi_DispSwitch has to follow, because the wipe leaves the
    // remembered cursor at cell 0, 0, where a real cursor could be.
    fw = FukidashiStatic{};
    SlgFukidashi_DispSwitch(0);
    gMessageSetDarAddress(MSG_BALOON, SLG_FUKIDASHI_MSG_ID);
}

void SlgFukidashi_ControlQuit() {
    for (BALOON_W& b : fw.baloon) FreeRecord(b);
    fw.total = TOTAL_W{};
    gMessageSetDarAddress(MSG_BALOON, -1);
}

void SlgFukidashi_SetUp(int unit_index) {
    // Only the model in slot 0 gets the callback. A unit without that model is passed over and
    // shows no icons through it.
    if (SubCharacter* scp = SlgUnit_GetSCP(unit_index, 0)) gSlgModelSetPostDrawFunc(scp, 0, print_status, nullptr, nullptr);
}

void SlgFukidashi_DispSwitch(int onoff) {
    fw.unit_status_disp = onoff;
    fw.d.limit_dist = 2;
    fw.d.change_timer = 0.0f;
    fw.d.cursor_gpos = {-1, -1};
}

const BALOON_W* SlgFukidashi_GetWork(int unit_index) { return ValidUnit(unit_index) ? &fw.baloon[unit_index] : nullptr; }

// Gives a unit a line, replacing the one it had, and returns 1, or returns 0 and leaves the record
// as it was. wait_frame delays the display, except for BALOON_DISP_UNITE_OK, where it carries the
// unite id and the line appears without delay.
int SlgFukidashi_SetSerifu(int unit_index, int dest_index, int wait_frame, int talk_type) {
    if (!ValidUnit(unit_index)) return 0;
    if (SlgRadar_GetDisplayFlag() == 1) return 0;
    if (!UnitCanSpeak(unit_index, dest_index, talk_type)) return 0;
    // A line needs its record: without one the unit stays silent.
    const SlgFukidashiInfo* info = nullptr;
    int speaker_chara = SlgUnit_GetCharaID(unit_index, 0);
    if (talk_type == BALOON_DISP_SUIKOMARE) {
        const int swallower = SlgUnit_GetSuikomiUnitIndex(unit_index);
        speaker_chara = SlgUnit_GetCharaID(swallower, 0);
        info = _SlgFukidashiData_GetInfo(swallower, -1, FUKIDASHI_TYPE_KAZURA);
    } else {
        info = _SlgFukidashiData_GetInfo(unit_index, dest_index, DataType(talk_type));
    }
    if (!info) return 0;
    const SlgFukidashiInfo line = *info;
    BALOON_W& b = fw.baloon[unit_index];
    // The objects are kept when one line replaces another; just their pictures change further
    // down.
    if (!b.talk_waku) {
        static const OBJECT2D_TEXINFO first_picture = {18038, 0, 0, 128, 64};
        b.talk_waku = NewObject(&first_picture);
        b.talk_arrow = NewObject(&arrow_info[0]);
    }
    b.unite_member = 1;
    b.unite_face_id[0] = speaker_chara;
    b.talk_id = line.msg_id;
    const int self = SlgUnit_GetCharaID(unit_index, 0);
    if (talk_type == BALOON_DISP_UNITE_OK) {
        b.unite_id = wait_frame;
        // The value was an id, not a delay; left in place it would hold the line back by that many
        // frames.
        wait_frame = 0;
        UniteMembers(b, b.unite_id, self);
    } else if (talk_type == BALOON_DISP_UNITE_START) {
        b.unite_id = -1;
        // Takes the first of four slots whose unite attack is usable. Ids 14 and 15 then draw
        // their faces from the ride entries instead of the member list.
        for (int slot = 0; slot < 4 && b.unite_id < 0; slot++)
            if (SlgUnite_CheckUsableUniteAttack(unit_index, slot)) b.unite_id = SlgUnite_GetUniteAttackID(unit_index, slot);
        if (b.unite_id == 14)
            RideMembers(b, 0, self);
        else if (b.unite_id == 15)
            RideMembers(b, 3, self);
        else
            UniteMembers(b, b.unite_id, self);
    }
    const TexHeader* tex = TexAddress(static_cast<u_int>(line.tex_id));
    // The picture's own size is kept for the layout in serifu_fukidashi_print, with 128 by 64
    // standing in when the texture is not found.
    b.unite_waku_w = static_cast<short>(tex ? TexW(tex) : 128);
    b.unite_waku_h = static_cast<short>(tex ? TexH(tex) : 64);
    const OBJECT2D_TEXINFO picture = {static_cast<u32>(line.tex_id), 0, 0, b.unite_waku_w, b.unite_waku_h};
    if (b.talk_waku) gObject2d_SetTexInfo(b.talk_waku, &picture);
    if (b.talk_arrow) gObject2d_SetTexInfo(b.talk_arrow, ArrowForPicture(line.tex_id));
    b.talk_icon = talk_type;
    // Clearing the whole line range first keeps a single line bit set, while the icon bits stay
    // untouched.
    b.type = (b.type & ~LINE_MASK) | (1u << talk_type);
    b.talk_w_timer = gGetFtoT(wait_frame);
    b.talk_timer = 0.0f;
    return 1;
}

void SlgFukidashi_ResetSerifu(int unit_index) {
    if (!ValidUnit(unit_index)) return;
    BALOON_W& b = fw.baloon[unit_index];
    // Without either object there is no line to take down, so the record is left alone.
    if (!b.talk_waku && !b.talk_arrow) return;
    b.type &= ~LINE_MASK;
    FreeObject(b.talk_waku);
    FreeObject(b.talk_arrow);
    b.talk_icon = 0;
}

void SlgFukidashi_AllResetSerifu() {
    for (int u = 0; u < UNIT_MAX; u++) SlgFukidashi_ResetSerifu(u);
}

// Ages and draws the lines. A line first runs down its delay, then shows for LINE_TIME, with both
// measured by gGetDT.
int serifu_fukidashi_print(void*) {
    const float rate = SlgCamera_GetCamera2DRateLarge();
    const float face = 40.0f * rate;
    const float drop = (1.0f - rate) * 15.0f;
    static const int face_start[4] = {16, -44, -70, -96};
    for (int u = 0; u < UNIT_MAX; u++) {
        BALOON_W& b = fw.baloon[u];
        if (!(b.type & LINE_MASK)) continue;
        if (b.talk_w_timer > 0.0f) {
            b.talk_w_timer -= gGetDT();
            continue;
        }
        // The time advances before the head point is looked up, so a line also expires on a unit
        // that currently has no head position to draw at.
        b.talk_timer += gGetDT();
        if (b.talk_timer >= LINE_TIME) {
            SlgFukidashi_ResetSerifu(u);
            continue;
        }
        int sx = 0, sy = 0, z = 0;
        if (!HeadPoint(SlgUnit_GetSCP(u, 0), &sx, &sy, &z)) continue;
        // Half the picture's height plus a gap of 24, scaled with the camera: a picture 64 high at
        // rate 1 is placed 56 pixels above the head point.
        const int top = static_cast<int>(sy - (b.unite_waku_h / 2 + 24) * rate);
        gMessageSetFontType(3);
        const int zmax = static_cast<int>(zuGraphicBufferZmax());
        if (b.talk_arrow) {
            gObject2d_SetPosXYZWH(b.talk_arrow, static_cast<int>(sx + 16 * rate), static_cast<int>(top + 40 * rate),
                                  zmax, 16, 32);
            gObject2d_SetZTestType(b.talk_arrow, 0);
            gObject2d_Draw(b.talk_arrow);
        }
        if (b.talk_waku) {
            gObject2d_SetPosXYZWH(b.talk_waku, sx, top, zmax, b.unite_waku_w, b.unite_waku_h);
            gObject2d_SetScaleXY(b.talk_waku, rate, rate);
            gObject2d_SetZTestType(b.talk_waku, 0);
            gObject2d_Draw(b.talk_waku);
        }
        gMessageDrawDirect(&fw.text, MSG_BALOON, b.talk_id, sx, static_cast<int>(top + drop), rate, rate, 0, 3);
        // A single face is drawn only for SUIKOMARE, where the speaker is not the unit under the
        // balloon. Otherwise faces appear from two members up.
        if (b.unite_member >= 2 || b.talk_icon == BALOON_DISP_SUIKOMARE) {
            const int n = b.unite_member < 1 ? 1 : (b.unite_member > 4 ? 4 : b.unite_member);
            const zuCVec col = {128, 128, 128, 128};
            // Faces stand 48 apart from a start that depends on their number. At rate 1, two faces
            // sit at -44 and 4 from the head point, four at -96, -48, 0 and 48.
            for (int k = 0; k < n; k++)
                MenuWindowDispFaceSlg(b.unite_face_id[k], 0, 0, static_cast<short>(sx + (face_start[n - 1] + 48 * k) * rate),
                                      static_cast<short>((top + drop) + (52 - b.unite_waku_h / 2) * rate), &col, face,
                                      face);
        }
    }
    return 1;
}

int SlgFukidashi_Control(void*) {
    const SLGGRID_POS cursor = *SlgCursor_GetPos();
    const int active = SlgPTurn_GetActiveUnit();
    const int step = SlgPTurn_GetStep();
    const bool player_moving = step == PTURN_STEP_ATMOVE_SELECT && active >= 0 &&
                               SlgUnit_GetUnitType(active) == SLGUNIT_TYPE_PLAYER;
    // The checks in here are tied to a cursor move, so a resting cursor neither restarts a line on
    // every call nor rebuilds the icons.
    if (!SamePos(cursor, fw.d.cursor_gpos)) {
        fw.d.cursor_gpos = cursor;
        if (player_moving) {
            // The old hints were worked out for the previous cell. They go even when the cursor
            // has left the move area, in which case nothing replaces them.
            for (int t : {8, 9, 6, 1, 2, 5, 3}) slgFukidashi_DeleteAllIcon(t);
            if (CursorInMoveArea(active)) {
                SLGUNIT_WORK* w = SlgUnit_GetUnitWork(active);
                SlgFukidashi_Checktokui(w, BALOON_CHECK_TOKUI_N);
                SlgFukidashi_CheckKaiwa(w);
                // Sends SlgFukidashi_CheckChance back to unit 0, because its results depend on the
                // cursor cell.
                fw.total.icon_calc_no = 0;
            }
        } else if (step == PTURN_STEP_UNIT_SELECT) {
            const int u = SlgUnit_GetUnitIndex(&cursor);
            if (u >= 0) {
                if (SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_PLAYER) {
                    // Both checks may apply. SlgFukidashi_SetSerifu replaces an earlier line, so
                    // the KAKOMARE one wins.
                    CheckHima(u);
                    CheckKakomare(u);
                } else {
                    CheckSuikomi(u);
                }
            }
        }
    }
    // Runs on every call, not just on a cursor move, because the scan handles two units at a time.
    if (player_moving && CursorInMoveArea(active)) SlgFukidashi_CheckChance(SlgUnit_GetUnitWork(active));
    gTaskAdd1(TID_2D, TLV_2D_7, serifu_fukidashi_print, nullptr);
    return 0;
}

// Gives a player unit its mount line once per kind of mount: character flag 4 guards the line for
// ride type 1, flag 8 the one for any other type. The flag is set even if SlgFukidashi_SetSerifu
// turned the line down.
void SlgFukidashi_CheckRide(SLGUNIT_WORK* unit_work) {
    if (!unit_work || unit_work->unit_type != SLGUNIT_TYPE_PLAYER) return;
    const int u = unit_work->unit_index;
    const int c = SlgUnit_GetCharaID(u, 0);
    if (SlgRide_GetRideType(u) == 1) {
        if (SlgData_CheckCharaFlag(c, 4)) return;
        SlgFukidashi_SetSerifu(u, -1, 0, BALOON_DISP_UMA);
        SlgData_SetCharaFlag(c, 4, 1);
    } else {
        if (SlgData_CheckCharaFlag(c, 8)) return;
        SlgFukidashi_SetSerifu(u, -1, 0, BALOON_DISP_TORI);
        SlgData_SetCharaFlag(c, 8, 1);
    }
}

// ---------------------------------------------------------------------------
// Hint icons.

void slgFukidashi_AddIcon(int unit_index, int icon_type) {
    if (!ValidUnit(unit_index) || icon_type < 1 || icon_type > 10) return;
    BALOON_W& b = fw.baloon[unit_index];
    const u32 bit = 1u << icon_type;
    // A type already queued is not added twice, so the checks may report the same unit repeatedly.
    if (b.type & bit) return;
    // An empty record gets its objects here and shows the icon for a full ICON_TIME. Later icons
    // share these objects and wait their turn.
    if (b.type == 0) {
        b.icon = NewObject(&icon_info[icon_type - 1]);
        b.arrow = NewObject(&arrow_info[use_arrow[icon_type - 1]]);
        b.timer = ICON_TIME;
        b.icon_step = 1;
        b.type |= bit;
        b.disp_icon[1] = icon_type;
        return;
    }
    b.type |= bit;
    // The queue uses slots 1 to 5; slot 0 stays unused, since an icon_step of 0 means nothing is
    // shown.
    for (int i = 1; i <= 5; i++)
        if (b.disp_icon[i] == 0) {
            b.disp_icon[i] = icon_type;
            return;
        }
}

void SlgFukidashi_DeleteSingleIcon(int unit_index, int icon_type) {
    if (ValidUnit(unit_index)) DeleteIcon(fw.baloon[unit_index], icon_type);
}

void slgFukidashi_DeleteAllIcon(int icon_type) {
    for (BALOON_W& b : fw.baloon) DeleteIcon(b, icon_type);
}

void SlgFukidashi_InitIconOdoroki() {
    SlgFukidashi_AllResetSerifu();
    for (int t : {10, 5, 8, 9, 3}) slgFukidashi_DeleteAllIcon(t);
}

void SlgFukidashi_AllClear() {
    for (BALOON_W& b : fw.baloon) FreeRecord(b);
    fw.total = TOTAL_W{};
}

// Draws a unit's current hint icon beside its head and moves the queue on. Without a head point it
// returns before the timer, so the cycle pauses.
void print_status(SubCharacter* scp, void*) {
    int unit = -1, slot = -1;
    if (!SlgUnit_GetUnitIndexFromSCP(scp, &unit, &slot) || !ValidUnit(unit)) return;
    int sx = 0, sy = 0, z = 0;
    if (!HeadPoint(scp, &sx, &sy, &z)) return;
    const float rate = SlgCamera_GetCamera2DRate();
    BALOON_W& b = fw.baloon[unit];
    if (!(b.type & ICON_MASK)) return;
    b.timer -= gGetDT();
    if (b.timer <= 0.0f) {
        b.timer = ICON_TIME;
        // With 8 and 3 queued, the unit shows 8, then 3, then nothing, for ICON_TIME each. The
        // blank comes from finding 0 in slot 3; from step 0 the next slot is 1, and the cycle
        // begins again.
        const int next = b.icon_step + 1 <= 5 ? b.disp_icon[b.icon_step + 1] : 0;
        if (next == 0) {
            b.icon_step = 0;
            return;
        }
        if (!b.icon) {
            std::memset(b.disp_icon, 0, sizeof b.disp_icon);
            b.icon_step = 0;
            return;
        }
        b.icon_step++;
        ShowIcon(b, next);
    }
    if (b.icon_step == 0 || !b.icon || !b.arrow) return;
    gObject2d_SetZTestType(b.arrow, 1);
    gObject2d_SetZTestType(b.icon, 0);
    // Offsets shrink with the camera rate: at 0.5 the icon lies 12 right and 24 above the head
    // point, the arrow 8 right and 8 above. Both use the head's own depth.
    gObject2d_SetPosXYZWH(b.icon, sx + static_cast<int>(24 * rate), sy - static_cast<int>(48 * rate), z, 48, 48);
    gObject2d_SetScaleXY(b.icon, rate, rate);
    gObject2d_SetPosXYZWH(b.arrow, sx + static_cast<int>(16 * rate),
                          sy - static_cast<int>(48 * rate) + static_cast<int>(32 * rate), z, 16, 32);
    gObject2dDraw(TLV_2D_0, b.arrow);
    gObject2dDraw(TLV_2D_0, b.icon);
}

// Marks whether a cell suits the unit: a result of 1 adds TOKUI, 2 adds NIGATE. The mode picks the
// terrain test, and a mode outside the three named ones counts as 1.
void SlgFukidashi_Checktokui(SLGUNIT_WORK* unit_work, int on_off) {
    if (!unit_work) return;
    const int u = unit_work->unit_index;
    const SLGGRID_POS* cursor = SlgCursor_GetPos();
    int suit = 1;
    if (on_off == BALOON_CHECK_TOKUI_N || on_off == BALOON_CHECK_TOKUI_F)
        suit = SlgUnit_GetGridAttributeType(u, cursor);
    else if (on_off == BALOON_CHECK_TOKUI_A)
        suit = SlgUnit_GetGridAttributeTypeIgnoreAir(u, cursor);
    // A neutral result changes nothing, so icons the unit already has stay.
    if (suit == 0) return;
    if (on_off == BALOON_CHECK_TOKUI_N) {
        // In this mode a cell held by another unit gets no hint. Old icons are not removed here,
        // as SlgFukidashi_Control has done that before the call.
        const int other = SlgUnit_GetUnitIndex(cursor);
        if (other >= 0 && other != u) return;
    } else {
        SlgFukidashi_DeleteSingleIcon(u, BALOON_DISP_TOKUI);
        SlgFukidashi_DeleteSingleIcon(u, BALOON_DISP_NIGATE);
    }
    if (suit == 1) slgFukidashi_AddIcon(u, BALOON_DISP_TOKUI);
    if (suit == 2) slgFukidashi_AddIcon(u, BALOON_DISP_NIGATE);
}

void SlgFukidashi_CheckRecover(SLGUNIT_WORK* unit_work) {
    slgFukidashi_DeleteAllIcon(BALOON_DISP_KAIFUKU);
    for (int u = 0; u < UNIT_MAX; u++) {
        // A null unit_work is allowed and simply excludes nobody.
        if ((unit_work && u == unit_work->unit_index) || !Living(u)) continue;
        if (SlgUnit_GetUnitType(u) != SLGUNIT_TYPE_PLAYER || SlgUnit_CheckStatus(u, 1ull << 29)) continue;
        // Exactly half counts, and the float product avoids rounding for odd maxima: of 25 hit
        // points, 12 gets the icon and 13 does not.
        if (static_cast<float>(SlgUnit_GetHP(u)) <= 0.5f * static_cast<float>(SlgUnit_GetMaxHP(u)))
            slgFukidashi_AddIcon(u, BALOON_DISP_KAIFUKU);
    }
}

// Marks the neighbours a unit could talk to from the cursor cell, judged as if it already stood
// there. The icon goes to the neighbour, not to the unit being moved.
void SlgFukidashi_CheckKaiwa(SLGUNIT_WORK* unit_work) {
    if (!unit_work || gFlagGetValue(38)) return;
    const int u = unit_work->unit_index;
    const SLGGRID_POS cursor = *SlgCursor_GetPos();
    const int on = SlgUnit_GetUnitIndex(&cursor);
    // The unit cannot stop on a cell someone else holds, so nothing is offered from there. The
    // mask includes both STATUS_SILENT bits along with others.
    if ((on >= 0 && on != u) || SlgUnit_CheckStatus(u, 0x8A60000)) return;
    static const int offs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    for (const auto& o : offs) {
        SLGGRID_POS p = {static_cast<s8>(cursor.v + o[0]), static_cast<s8>(cursor.h + o[1])};
        const int other = SlgUnit_GetUnitIndex(&p);
        if (other < 0 || other == u) continue;
        if (SlgUnit_CheckEnableTalk(u, other, &cursor, &p) == 1) slgFukidashi_AddIcon(other, BALOON_DISP_KAIWA);
    }
}

// Rates the enemies inside the unit's attack area by the expected result of a normal attack, after
// clearing the hints this check may have left before.
void SlgFukidashi_CheckAttackArea(SLGUNIT_WORK* unit_work) {
    if (!unit_work || unit_work->unit_type != SLGUNIT_TYPE_PLAYER) return;
    for (int t : {3, 2, 5}) slgFukidashi_DeleteAllIcon(t);
    const int u = unit_work->unit_index;
    const SLGGRID_AREAINFO* area = SlgUnit_GetAttackAreaInfo(u);
    for (int i = 0; area && i < area->pos_nums; i++) {
        const SLGGRID_POS cell = AreaCell(area, i);
        const int e = SlgUnit_GetUnitIndex(&cell);
        if (e < 0 || SlgUnit_GetUnitType(e) != SLGUNIT_TYPE_ENEMY) continue;
        const int dir = SlgUnit_GetCatchType(u, e);
        const int damage = SlgCalc_GetNormalAttackTotalDamageAverage(u, e, dir);
        // A kill needs average damage at least equal to the hit points: against 30, damage of 30
        // gives KOKOMADE, while 29 moves on to the counter test.
        if (SlgUnit_GetHP(e) - damage < 1)
            slgFukidashi_AddIcon(e, BALOON_DISP_KOKOMADE);
        else if (SlgCalc_GetAttackCounterProbability(u, e, dir, 0, nullptr, 0) > 0)
            slgFukidashi_AddIcon(e, BALOON_DISP_SHOUBU);
        else
            slgFukidashi_AddIcon(e, BALOON_DISP_MAZUI);
    }
}

// Previews the selected magic on the units in its effect area. Enemies get a damage hint, and
// player units caught in it are collected so that one can speak and the others show an icon.
void SlgFukidashi_CheckMagicArea(SLGUNIT_WORK* unit_work) {
    if (!unit_work || unit_work->unit_type != SLGUNIT_TYPE_PLAYER) return;
    SlgFukidashi_InitIconOdoroki();
    const int u = unit_work->unit_index;
    const int magic = SlgPTurn_GetExecMagicID();
    SLGGRID_AREAINFO* area = SlgGrid_MakeMagicEffectArea(u, magic);
    int friends[UNIT_MAX];
    int n = 0;
    for (int i = 0; area && i < area->pos_nums; i++) {
        const SLGGRID_POS cell = AreaCell(area, i);
        const int t = SlgUnit_GetUnitIndex(&cell);
        if (t < 0) continue;
        const int efct = SlgPTurn_GetMagicEfctType(t);
        const int type = SlgUnit_GetUnitType(t);
        // Effect type 10 is judged by attribute instead of damage, for unit types 0 to 2 that are
        // not airborne and have none of status bits 10 to 14.
        if (efct == 10) {
            if (type >= 0 && type <= 2 && !SlgUnit_CheckStatus(t, 0x7C00) && !SlgUnit_IsAirUnit(t)) {
                const int judge = SlgUnit_GetUnitAttributeType(t, gSlgMagicGetAttribure(magic));
                if (judge == 1) slgFukidashi_AddIcon(t, BALOON_DISP_TOKUI);
                if (judge == 2) slgFukidashi_AddIcon(t, BALOON_DISP_NIGATE);
            }
        } else if (type == SLGUNIT_TYPE_PLAYER && (efct == 2 || efct == 6 || efct == 9)) {
            if (n < UNIT_MAX) friends[n++] = t;
        } else if (type == SLGUNIT_TYPE_ENEMY && efct == 2) {
            const int damage = SlgCalc_GetMagicTotalDamageAverage(u, t, magic);
            slgFukidashi_AddIcon(t, SlgUnit_GetHP(t) - damage > 0 ? BALOON_DISP_MAZUI : BALOON_DISP_KOKOMADE);
        }
    }
    if (area) SlgGrid_ResetAreaInfo(area);
    // Also keeps the remainder below from dividing by zero.
    if (n == 0) return;
    int k = SlgMisc_CRand() % n;
    // The caster or a silenced unit passes the line to a neighbour in the list: the first entry to
    // the second, the last to the first, others one back. A lone entry gives -1, so nobody speaks.
    if (friends[k] == u || SlgUnit_CheckStatus(friends[k], STATUS_SILENT)) {
        if (k == 0)
            k = n > 1 ? 1 : -1;
        else if (k == n - 1)
            k = 0;
        else
            k = k - 1;
    }
    const int speaker = k >= 0 ? friends[k] : -1;
    // The speaker may still refuse (the caster itself, a silenced unit).
    if (speaker >= 0 && speaker != u) SlgFukidashi_SetSerifu(speaker, 0, 0, BALOON_DISP_MATE);
    // The chosen speaker gets no icon, unless it is the caster, who was not asked to speak. With
    // friends u, 7 and 9 and 7 chosen, u and 9 get the icon.
    for (int i = 0; i < n; i++)
        if (friends[i] != speaker || speaker == u) slgFukidashi_AddIcon(friends[i], BALOON_DISP_ODOROKI);
}

// Like the magic check, but only enemies hit by effect type 2 are rated; player units in the area
// neither speak nor get an icon.
void SlgFukidashi_CheckUniteArea(SLGUNIT_WORK* unit_work) {
    if (!unit_work || unit_work->unit_type != SLGUNIT_TYPE_PLAYER) return;
    SlgFukidashi_InitIconOdoroki();
    const int u = unit_work->unit_index;
    const int magic = SlgPTurn_GetExecMagicID();
    SLGGRID_AREAINFO* area = SlgGrid_MakeMagicEffectArea(u, magic);
    for (int i = 0; area && i < area->pos_nums; i++) {
        const SLGGRID_POS cell = AreaCell(area, i);
        const int t = SlgUnit_GetUnitIndex(&cell);
        if (t < 0 || SlgUnit_GetUnitType(t) != SLGUNIT_TYPE_ENEMY || SlgPTurn_GetMagicEfctType(t) != 2) continue;
        const int damage = SlgCalc_GetMagicTotalDamageAverage(u, t, magic);
        slgFukidashi_AddIcon(t, SlgUnit_GetHP(t) - damage > 0 ? BALOON_DISP_MAZUI : BALOON_DISP_KOKOMADE);
    }
    if (area) SlgGrid_ResetAreaInfo(area);
}

// Searches the unit's eight skill slots and returns 1 on the first match.
int unit_skill_check(int unit_index, int skill_name) {
    for (int i = 0; i < 8; i++)
        if (SlgUnit_GetSkill(unit_index, i) == skill_name) return 1;
    return 0;
}

int slgUnit_IsLongWeapon(int unit_index) {
    const int w = SlgChara_GetWeaponType(SlgUnit_GetCharaID(unit_index, 0));
    return w == 4 || w == 15 ? 1 : 0;
}

namespace {

bool CounterSkill(int me) { return unit_skill_check(me, 3) || unit_skill_check(me, 1); }

// Whether `enemy` could attack `target` from some cell it can move to.
bool EnemyReachesCell(int enemy, int me, const SLGGRID_POS& target) {
    SLGGRID_POS ep, mp;
    SlgUnit_GetPos(enemy, &ep);
    SlgUnit_GetPos(me, &mp);
    SLGGRID_AREAINFO* move = SlgGrid_MakeMoveArea(&ep, SlgUnit_GetMovePower(enemy));
    bool hit = false;
    for (int i = 0; move && i < move->pos_nums && !hit; i++) {
        const SLGGRID_POS c = move->pos[i];
        const int holder = SlgUnit_GetUnitIndex(&c);
        // An enemy cannot stop where a third unit stands. Its own cell is allowed, and so is the
        // cell of the moving unit, which would have left it.
        if (holder >= 0 && holder != enemy && holder != me) continue;
        // If the target is the cell the moving unit already stands on, that unit stays there, and
        // the enemy cannot use it.
        if (holder == me && SamePos(mp, target)) continue;
        SLGGRID_AREAINFO* atk =
            SlgGrid_MakeAttackArea(&c, SlgUnit_GetAttackArea(enemy), 0, SlgUnit_IsThrowWeapon(enemy) ? 0 : 1, 0);
        hit = atk && SlgGrid_CheckAreaHit(atk, &target);
        // A new attack area is made for every cell tried, so it is released before the next one.
        if (atk) SlgGrid_ResetAreaInfo(atk);
    }
    if (move) SlgGrid_ResetAreaInfo(move);
    return hit;
}

}  // namespace

// Rates enemies against the cursor cell, two unit indices per call, because the reach test builds
// an attack area for many cells. Starting from 0, 40 calls cover the 79 units.
void SlgFukidashi_CheckChance(SLGUNIT_WORK* unit_work) {
    if (!unit_work) return;
    const int me = unit_work->unit_index;
    const bool remove = SlgPTurn_IsRemove() != 0;
    SLGGRID_POS cursor = *SlgCursor_GetPos();
    int table[UNIT_MAX + 1];
    const int n = SlgUnit_GetAttackAreaUnit(me, &cursor, table, 0);
    const int from = fw.total.icon_calc_no;
    for (int e = from; e <= from + 1 && e < UNIT_MAX; e++) {
        if (!Living(e) || SlgUnit_GetUnitType(e) != SLGUNIT_TYPE_ENEMY) continue;
        bool attackable = false;
        for (int i = 0; i < n && i <= UNIT_MAX; i++) attackable = attackable || table[i] == e;
        if (attackable) {
            const int damage = SlgCalc_GetNormalAttackTotalDamageAverageWithPos(me, e, &cursor);
            // While removing, neither damage nor the counter chance is consulted; the unit's
            // skills alone decide between SHOUBU and CHANCE.
            if (SlgUnit_GetHP(e) - damage < 1 && !remove) {
                slgFukidashi_AddIcon(e, BALOON_DISP_KOKOMADE);
                continue;
            }
            if (!remove) {
                const int p = SlgCalc_GetAttackCounterProbability(me, e, -1, 0, &cursor, 0);
                slgFukidashi_AddIcon(e, p > 0 ? BALOON_DISP_SHOUBU : BALOON_DISP_MAZUI);
            } else {
                slgFukidashi_AddIcon(e, CounterSkill(me) ? BALOON_DISP_SHOUBU : BALOON_DISP_CHANCE);
            }
            continue;
        }
        // The distance bound comes first and spares distant enemies the costly search. What passes
        // both is an enemy out of the unit's attack reach that could itself strike the cursor
        // cell.
        if (!Reaches(e, cursor) || !EnemyReachesCell(e, me, cursor)) continue;
        const bool same_reach = (slgUnit_IsLongWeapon(me) != 0) == (slgUnit_IsLongWeapon(e) != 0);
        slgFukidashi_AddIcon(e, CounterSkill(me) && same_reach ? BALOON_DISP_SHOUBU : BALOON_DISP_CHANCE);
    }
    // Stops at 79, where the loop has nothing left to do, until a cursor move or
    // SlgFukidashi_GetExistTutorial sets the scan back to 0.
    fw.total.icon_calc_no = from + 2 > UNIT_MAX ? UNIT_MAX : from + 2;
}

void SlgFukidashi_GetTutorialUnitIndex(int* index_table, int* max, int limit) {
    int n = 0;
    // Stops at limit so the caller's table is not overrun; max then receives the number written.
    // Units that have only a line, and so no icon object, are left out.
    for (int u = 0; u < UNIT_MAX && n < limit; u++)
        if (fw.baloon[u].icon) index_table[n++] = u;
    if (max) *max = n;
}

// Restarts the chance hints and returns 1 if any unit then has something in its record, lines and
// other icons included. The two calls cover units 0 to 3, and later SlgFukidashi_CheckChance calls
// go on from 4.
int SlgFukidashi_GetExistTutorial() {
    for (int t : {6, 1, 2, 3}) slgFukidashi_DeleteAllIcon(t);
    fw.total.icon_calc_no = 0;
    const int active = SlgPTurn_GetActiveUnit();
    if (active < 0 || !CursorInMoveArea(active)) return 0;
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(active);
    SlgFukidashi_CheckChance(w);
    SlgFukidashi_CheckChance(w);
    for (const BALOON_W& b : fw.baloon)
        if (b.type) return 1;
    return 0;
}
