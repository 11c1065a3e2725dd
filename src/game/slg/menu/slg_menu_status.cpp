/*
 * Runs the status screen from one static work record: a header window and six pages that slide in
 * and out. Init2 creates the seven windows and fills the header and the current page, Open or the
 * per-frame step slides them in, and Quit frees them once they are out. A page is filled just
 * before it is turned to, so the others may hold old contents while they are out. The Remake
 * functions clear a window and rebuild it from the character's record. The comparison window works
 * apart from the screen: it sets current values against a snapshot in param_bk, which has to be
 * taken before its rows are built.
 */
#include "src/game/slg/menu/slg_menu_status.h"

#include <cstdlib>
#include <initializer_list>
#include <utility>

#include "src/game/g_message.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/menu/slg_menu_skill.h"
#include "src/game/slg/menu/slg_menu_unite.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_skill.h"
#include "src/game/sys/g_pad.h"

namespace {

// Not cleared between openings, which is how status_switch brings back the page last looked at.
SlgMenu_DispStatus_Data SlgMenu_DispStatus_Work;
// Snapshot for the comparison window, indexed by row as in CurrentValue. It does not record whose
// values it holds.
int param_bk[10];

constexpr int TEX_HEADER = 16421, TEX_HP = 16444, TEX_HP_BG = 16445, TEX_WEAPON = 16450, TEX_WEAPON_BG = 16451;
constexpr int TEX_SKILL = 16448, TEX_SKILL_BG = 16449, TEX_SKILL_CELL = 16847, TEX_UPDOWN = 16803;
constexpr int TEX_UP = 16805, TEX_DOWN = 16804, TEX_LEVEL = 16471, TEX_EXP = 16470;
constexpr int TEX_ARROW_L = 16455, TEX_ARROW_R = 16456;
// Indexed by attribute 1 to 5; entry 0 only fills the place, as the header draws nothing for it.
constexpr int element_tex[6] = {0, 16462, 16468, 16460, 16464, 16466};
// Indexed by skill level: 1 gives E and 6 gives S. Callers must keep the level within 0 to 6.
constexpr const char* skill_level_str[7] = {" ", "E", "D", "C", "B", "A", "S"};
constexpr u16 PAD_LEFT = 0x8000, PAD_RIGHT = 0x2000;
// Slots read from the record, whatever number of them the character may use.
constexpr int SKILL_SLOTS = 8;

short S(int v) { return static_cast<short>(v); }

MenuWindowDataStr* Num(MenuWindowData* w, int n, int x, int y, int figure = 3) {
    return MenuWindowSetNumber(w, n, figure, S(x), S(y));
}

void Arrows(MenuWindowData* w, int lx, int rx, int y) {
    MenuWindowSetTextureAuto(w, TEX_ARROW_L, S(lx), S(y));
    MenuWindowSetTextureAuto(w, TEX_ARROW_R, S(rx), S(y));
}

// Each Remake starts here and then adds its parts again, so pointers to parts of the previous
// filling must not be kept.
void Clear(MenuWindowData* w, int chara_id) {
    SlgMenu_SetCharaRGBA(chara_id, w);
    MenuWindowChildPartsFree(w);
}

// Message group for names, 4 for characters and 5 for the rest; weapon names are looked up with
// the same choice.
int NameKind(int chara_id) { return Slg_IsCharaID(chara_id) ? 4 : 5; }

// Above the base in the raised colour, below it in the lowered one.
void Compare(MenuWindowDataStr* s, int value, int base) {
    // Equal values keep the colour the number was created with.
    if (value > base) SlgMenu_SetStrUp(s);
    else if (value < base) SlgMenu_SetStrDown(s);
}

// Rows 0 to 7 are parameters 1 to 8, row 8 is total attack and row 9 total defense. Parameter 0
// has no row here.
int CurrentValue(int chara_id, int row) {
    if (row < 8) return SlgData_GetParam(chara_id, row + 1);
    return row == 8 ? SlgData_GetTotalAttack(chara_id) : SlgData_GetTotalDefense(chara_id);
}

void StoreBase(int chara_id) {
    for (int r = 0; r < 10; r++) param_bk[r] = CurrentValue(chara_id, r);
}

// Wraps in both directions: 7 gives 1, and -1 gives (-1 + 6) % 6 = 5. The second remainder is
// needed because C++ keeps the sign of a negative operand.
int Page(int p) { return ((p % MENU_STATUS_MAX) + MENU_STATUS_MAX) % MENU_STATUS_MAX; }

// Every page but the current one slides out; all of them 1 when arrived.
int SlidePages(SlgMenu_DispStatus_Data& d) {
    // Results are joined with &= and not &&, so one window still on its way does not keep the rest
    // from moving in the same frame.
    int done = 1;
    for (int k = 0; k < MENU_STATUS_MAX; k++) {
        MenuWindowData* w = d.menu_status[Page(d.status_switch + k)];
        done &= k == 0 ? MenuWindowMoveOpen(w) : MenuWindowMoveClose(w);
    }
    return done;
}

// Only the page on show is filled. The windows, chara_id, status_switch and unite_disp_flag must
// be set before this is called.
void Refill(SlgMenu_DispStatus_Data& d) {
    SlgMenu_DispStatus0Remake(d.menu_status0, d.chara_id);
    SlgMenu_DispStatusRemake(d.menu_status[d.status_switch], d.chara_id, d.status_switch, d.unite_disp_flag);
}

int OpenStep(SlgMenu_DispStatus_Data& d) {
    // The header moves into a local first, and SlidePages stands on the left of the &&, so both
    // advance on each call. The step goes to SELECT only when everything has arrived.
    const int header = MenuWindowMoveOpen(d.menu_status0);
    if (!(SlidePages(d) && header)) return 0;
    d.step = SLGMENU_DISPSTATUS_STEP_SELECT;
    return 1;
}

// Same joining as in SlidePages: header and pages all leave together, and the result is 1 only
// when the last of them is out.
int CloseAll(SlgMenu_DispStatus_Data& d) {
    int done = MenuWindowMoveClose(d.menu_status0);
    for (MenuWindowData* w : d.menu_status) done &= MenuWindowMoveClose(w);
    return done;
}

}  // namespace

int SlgMenu_DispStatus_Init(int chara_id) { return SlgMenu_DispStatus_Init2(chara_id, 0, 0, 0); }

int SlgMenu_DispStatus_Init2(int chara_id, int dx, int dy, int disp_flag) {
    SlgMenu_DispStatus_Data& d = SlgMenu_DispStatus_Work;
    d.return_id = -1;
    d.chara_id = d.chara_id_new = chara_id;
    // The page is carried over from the last opening and forced into 0 to 5, since it indexes
    // menu_status; -7 would become -1 and then 1.
    d.status_switch = std::abs(d.status_switch % MENU_STATUS_MAX);
    d.cursor_no = 0;
    // The new windows overwrite the stored pointers without freeing anything, so an earlier screen
    // must have gone through SlgMenu_DispStatus_Quit first.
    d.menu_status0 = SlgMenu_DispStatus0Init(dx, dy);
    d.menu_status[MENU_STATUS_HP] = SlgMenu_DispStatusHpInit(dx, dy);
    d.menu_status[MENU_STATUS_EQUIP] = SlgMenu_DispEquipInit(dx, dy, 0, SLG_EQUIP_DISP_STATUS);
    d.menu_status[MENU_STATUS_RUNE] = SlgMenu_DispRuneInit(dx, dy, 0, SLG_RUNE_DISP_STATUS);
    d.menu_status[MENU_STATUS_WEAPON] = SlgMenu_DispStatusWeaponInit(dx, dy);
    d.menu_status[MENU_STATUS_SKILL] = SlgMenu_DispSkillInit(dx, dy);
    d.menu_status[MENU_STATUS_UNITE] = SlgMenu_DispUnite_Init(dx, dy, 1);
    // Has to come before Refill, which hands the flag to the unite page if that is the page kept.
    d.unite_disp_flag = disp_flag;
    Refill(d);
    d.step = SLGMENU_DISPSTATUS_STEP_OPEN;
    return 1;
}

// For owners that wait for the opening themselves; SlgMenu_DispStatus takes the same step when it
// is called in the OPEN state.
int SlgMenu_DispStatus_Open() { return OpenStep(SlgMenu_DispStatus_Work); }

// Acts only in the OPEN and SELECT steps; after Close or Quit a call changes nothing. Input is not
// read until the windows have arrived.
int SlgMenu_DispStatus() {
    SlgMenu_DispStatus_Data& d = SlgMenu_DispStatus_Work;
    if (d.step == SLGMENU_DISPSTATUS_STEP_OPEN) {
        OpenStep(d);
        return 0;
    }
    if (d.step != SLGMENU_DISPSTATUS_STEP_SELECT) return 0;
    // A character asked for through SlgMenu_DispStatus_SetCharaID is taken over here, before the
    // page turn, so a page turned to in this frame is already filled for the new one.
    if (d.chara_id_new != d.chara_id) {
        d.chara_id = d.chara_id_new;
        Refill(d);
    }
    const u16 repeat = gPadRepeat(0);
    // Left adds 5, which is one step back among six pages: from page 0 it gives 5, and from page 3
    // it gives 8 % 6 = 2.
    for (const auto& [bit, turn] : {std::pair{PAD_LEFT, 5}, std::pair{PAD_RIGHT, 1}}) {
        if (!(repeat & bit)) continue;
        d.status_switch = Page(d.status_switch + turn);
        MenuWindowSECalllr();
        // The incoming page was last filled for some earlier state, so it is rebuilt before it
        // starts to slide in.
        SlgMenu_DispStatusRemake(d.menu_status[d.status_switch], d.chara_id, d.status_switch, d.unite_disp_flag);
    }
    // Runs on each SELECT frame, not just after a turn, so a slide goes on over several frames and
    // another turn may be made before it ends.
    SlidePages(d);
    return 0;
}

int SlgMenu_DispStatus_Remake(int chara_id) {
    SlgMenu_DispStatus_Data& d = SlgMenu_DispStatus_Work;
    // Both ids are set, otherwise the next frame would see a difference and go back to the older
    // request.
    d.chara_id = d.chara_id_new = chara_id;
    // The header pointer stands for the whole set: Init2 creates the windows together and Quit
    // clears them together. Without them only the ids are stored.
    if (d.menu_status0) Refill(d);
    return 1;
}

// Only a request: the windows change on the next SELECT frame. Until then
// SlgMenu_DispStatus_GetCharaID still returns the old id.
int SlgMenu_DispStatus_SetCharaID(int chara_id) { return SlgMenu_DispStatus_Work.chara_id_new = chara_id; }
int SlgMenu_DispStatus_GetCharaID() { return SlgMenu_DispStatus_Work.chara_id; }

// To be called each frame until it returns 1. The windows stay allocated, so
// SlgMenu_DispStatus_Open can bring them back without a new Init.
int SlgMenu_DispStatus_Close() {
    SlgMenu_DispStatus_Data& d = SlgMenu_DispStatus_Work;
    if (!CloseAll(d)) return 0;
    d.step = SLGMENU_DISPSTATUS_STEP_CLOSE;
    return 1;
}

int SlgMenu_DispStatus_Quit() {
    SlgMenu_DispStatus_Data& d = SlgMenu_DispStatus_Work;
    if (!CloseAll(d)) return 0;
    // Reached only when all windows are out. The pointers are set to null so that a later Remake
    // sees there is no screen.
    MenuWindowFree(d.menu_status0);
    d.menu_status0 = nullptr;
    for (MenuWindowData*& w : d.menu_status) {
        MenuWindowFree(w);
        w = nullptr;
    }
    d.step = SLGMENU_DISPSTATUS_STEP_END;
    return 1;
}

MenuWindowData* SlgMenu_DispStatus0Init(int dx, int dy) { return SlgMenu_CreateTexWindow(TEX_HEADER, dx + 400, dy + 96, false); }

void SlgMenu_DispStatus0Remake(MenuWindowData* wd, int chara_id) {
    if (!wd) return;
    Clear(wd, chara_id);
    // Stops after the clearing, so an id of 0 or less leaves an empty header.
    if (chara_id < 1) return;
    MenuWindowDataTex* face = MenuWindowSetFaceSlgFade(wd, chara_id, 0, 1, 3, 0, 0);
    face->r = face->g = face->b = 128;
    face->a = face->a_bk = 102;
    const int name_id = SlgData_GetCharaNameID(chara_id);
    const int kind = NameKind(chara_id);
    // The x position is 220 less the text width, so names end at the same place: one 80 wide
    // starts at 140.
    MenuWindowDataStr* name = MenuWindowSetMessageID(wd, kind, name_id, S(220 - gMessageGetWidth(kind, 3, name_id, 0)), 4);
    name->font_type = 3;
    MenuWindowSetTextureAuto(wd, TEX_LEVEL, 120, 27);
    Num(wd, SlgData_GetLevel(chara_id), 192, 26, 2);
    MenuWindowSetTextureAuto(wd, TEX_EXP, 120, 43);
    // Only the last three digits are shown to fit the three figures: 2345 reads 345.
    Num(wd, SlgData_GetExp(chara_id) % 1000, 192, 42);
    const int element = SlgData_GetHaveAttribute(chara_id);
    if (element >= 1 && element <= 5) MenuWindowSetTextureAuto(wd, element_tex[element], 192, 26);
}

MenuWindowData* SlgMenu_DispStatusHpInit(int dx, int dy, int) { return SlgMenu_CreateTexWindow(TEX_HP, dx + 400, dy + 160, false); }

void SlgMenu_DispStatusHpRemake(MenuWindowData* wd, int chara_id, int type) {
    if (!wd) return;
    Clear(wd, chara_id);
    MenuWindowSetTextureAuto(wd, TEX_HP_BG, 0, 0);
    if (chara_id >= 1) {
        Num(wd, SlgData_GetNowHpParam(chara_id), 152, 12);
        // The maximum is coloured against its base value; the current value beside it keeps the
        // plain colour.
        Compare(Num(wd, SlgData_GetParam(chara_id, 0), 216, 12), SlgData_GetParam(chara_id, 0), SlgData_GetParamBase(chara_id, 0));
        for (int lv = 0; lv < 4; lv++) {
            Num(wd, SlgData_GetMagicCount(chara_id, lv), 184, 36 + 24 * lv);
            Num(wd, SlgData_GetMagicCountMax(chara_id, lv), 216, 36 + 24 * lv);
        }
        // Parameters 1 to 4 fill the left column and 5 to 8 the right. Parameter 6 goes to x 216
        // and row (6 - 1) % 4 = 1, so y is 204.
        for (int p = 1; p <= 8; p++) {
            const int v = SlgData_GetParam(chara_id, p);
            Compare(Num(wd, v, p <= 4 ? 112 : 216, 180 + 24 * ((p - 1) % 4)), v, SlgData_GetParamBase(chara_id, p));
        }
        Num(wd, SlgData_GetTotalAttack(chara_id), 112, 132);
        Num(wd, SlgData_GetTotalDefense(chara_id), 216, 132);
        Num(wd, SlgData_GetMovePower(chara_id), 112, 156);
        Num(wd, SlgData_GetHeightMovePower(chara_id), 216, 156);
    }
    // Type 1 marks the window as a page of the status screen, where left and right turn pages;
    // other types get no arrows.
    if (type == 1) Arrows(wd, -8, 224, 116);
}

MenuWindowData* SlgMenu_DispStatusWeaponInit(int dx, int dy, int) {
    return SlgMenu_CreateTexWindow(TEX_WEAPON, dx + 400, dy + 160, false);
}

void SlgMenu_DispStatusWeaponRemake(MenuWindowData* wd, int chara_id, int type) {
    if (!wd) return;
    Clear(wd, chara_id);
    MenuWindowSetTextureAuto(wd, TEX_WEAPON_BG, 0, 0);
    // -1 stands for no weapon to show: the background is still drawn but the texts are left out.
    const int lv = chara_id >= 1 ? SlgData_GetWeaponLv(chara_id) : -1;
    if (lv >= 0) {
        const int kind = NameKind(chara_id);
        const int name_id = SlgData_GetWeaponName(chara_id, lv);
        // Centres the name on x 117: a width of 60 starts it at 87.
        MenuWindowSetMessageID(wd, kind, name_id, S(117 - gMessageGetWidth(kind, 0, name_id, 0) / 2), 9);
        // The stored level counts from 0, so 0 is shown as 1. Anything that is not a character
        // gets a fixed text instead of a number.
        if (Slg_IsCharaID(chara_id)) Num(wd, lv + 1, 216, 36);
        else MenuWindowSetMessageID(wd, 9, 50, 168, 36);
        Num(wd, SlgData_GetWeaponAttackNow(chara_id), 216, 60);
    }
    if (type == 1) Arrows(wd, -8, 224, 32);
}

MenuWindowData* SlgMenu_DispSkillInit(int dx, int dy, int, int) {
    return SlgMenu_CreateTexWindow(TEX_SKILL, dx + 344, dy + 160, false);
}

void SlgMenu_DispSkillRemake(MenuWindowData* wd, int chara_id, int, int type) {
    if (!wd) return;
    Clear(wd, chara_id);
    const int slots = SlgMenu_GetEquipSkillMax(chara_id);
    // The slot count can be lower than at the last filling, so the cursor is pulled back to the
    // last usable slot: row 5 with four slots becomes 3.
    if (wd->cursor_y >= slots) wd->cursor_y = static_cast<s8>(slots - 1);
    MenuWindowSetTextureAuto(wd, TEX_SKILL_BG, 0, 0);
    if (chara_id >= 1) {
        const bool chara = Slg_IsCharaID(chara_id);
        int filled = 0;
        for (int i = 0; i < SKILL_SLOTS; i++) {
            // A character's skill stays on the row of its slot. For others the rows are packed:
            // skills in slots 0 and 3 land on rows 0 and 1.
            const int k = chara ? i : filled;
            const int x = 11, y = 41 + 24 * k;
            MenuWindowDataCur* c = MenuWindowCreateCursor(wd, 0, static_cast<s8>(k), S(x - 2), S(y - 1),
                                                          S(MenuWindowGetTextureW(TEX_SKILL_CELL)),
                                                          S(MenuWindowGetTextureH(TEX_SKILL_CELL)));
            c->tex_type = 7;
            const int skill = SlgData_GetSkill(chara_id, i);
            if (skill > 0) {
                const int level =
                    type == 3 ? SlgData_GetSkillLevelNoEquipItem(chara_id, skill) : SlgData_GetSkillLevel(chara_id, skill);
                // Keeps the index within the letters; a skill at any other level gets neither name
                // nor letter.
                if (level < 1 || level > 6) continue;
                MenuWindowDataStr* name = MenuWindowSetMessageID(wd, 17, SlgSkill_GetNameID(skill), S(x), S(y));
                MenuWindowDataStr* letter = MenuWindowSetStr(wd, const_cast<char*>(skill_level_str[level]), S(x + 233), S(y));
                // Type 3 shows the level without equipment and greys names that may not be
                // equipped in this slot. Other types show the full level, coloured by how it
                // differs from the one without equipment.
                if (type == 3) {
                    if (!SlgData_CheckEquipSkill(chara_id, skill, i)) SlgMenu_SetStrGrey(name);
                } else {
                    Compare(letter, level, SlgData_GetSkillLevelNoEquipItem(chara_id, skill));
                }
                filled++;
            } else if (chara && i < slots) {
                // Usable slots without a skill carry a text of their own, grey unless type 3 is
                // choosing skills. Slots from the usable count on stay blank.
                MenuWindowDataStr* empty = MenuWindowSetMessageID(wd, 9, 18, S(x), S(y));
                if (type != 3) SlgMenu_SetStrGrey(empty);
                filled++;
            }
        }
    }
    if (type == 1) Arrows(wd, -8, 280, 116);
}

void SlgMenu_DispStatusRemake(MenuWindowData* wd, int chara_id, int sw, int unite_disp_flag) {
    switch (sw) {
    case MENU_STATUS_HP: SlgMenu_DispStatusHpRemake(wd, chara_id, 1); break;
    case MENU_STATUS_EQUIP: SlgMenu_DispEquipRemake(wd, chara_id, 1, SLG_EQUIP_DISP_STATUS); break;
    case MENU_STATUS_RUNE: SlgMenu_DispRuneRemake(wd, chara_id, 1, SLG_RUNE_DISP_STATUS); break;
    case MENU_STATUS_WEAPON: SlgMenu_DispStatusWeaponRemake(wd, chara_id, 1); break;
    case MENU_STATUS_SKILL: SlgMenu_DispSkillRemake(wd, chara_id, 0, 1); break;
    case MENU_STATUS_UNITE: SlgMenu_DispUnite_Remake(wd, chara_id, unite_disp_flag, 1); break;
    default: break;
    }
}

MenuWindowData* SlgMenu_DispStatusUpDownInit(int chara_id, int dx, int dy) {
    MenuWindowData* w = SlgMenu_CreateTexWindow(MenuWindowLangTexChange(TEX_UPDOWN), dx + 400, dy + 160, false);
    // The snapshot is taken along with the window, so later rows show what has changed since it
    // was created.
    StoreBase(chara_id);
    return w;
}

// Makes the present values the new reference, after which the differences start again from zero.
void SlgMenu_DispStatusUpDownSetBk(int chara_id) { StoreBase(chara_id); }

// The character must be the one the snapshot was taken for, or the rows would compare two
// characters.
void SlgMenu_DispStatusUpDownRemake(MenuWindowData* wd, int chara_id) {
    if (!wd) return;
    Clear(wd, chara_id);
    for (int r = 0; r < 10; r++) {
        const int y = 12 + 24 * r;
        Num(wd, param_bk[r], 140, y);
        // A stored 50 against a current 47 gives -3, drawn as 3 with the down arrow; an unchanged
        // row shows just the stored value.
        const int diff = CurrentValue(chara_id, r) - param_bk[r];
        if (diff == 0) continue;
        MenuWindowDataStr* s = Num(wd, std::abs(diff), 216, y);
        MenuWindowSetTextureAuto(wd, diff > 0 ? TEX_UP : TEX_DOWN, 156, S(y));
        if (diff > 0) SlgMenu_SetStrUp(s);
        else SlgMenu_SetStrDown(s);
    }
}

// A candidate the character may not hold is not previewed: the rows then
// show the position as it is. The kept item goes back without the wearing
// check (as it came, it may be one the check would refuse now), so the
// record is always left as found.
void SlgMenu_DispStatusUpDownItemRemake(MenuWindowData* wd, int chara_id, int equip_pos, int item_id) {
    // Read before the candidate is written, as this is the only copy of what the position held.
    const int kept = SlgData_GetEquipItem(chara_id, equip_pos);
    const bool preview = SlgData_CheckEquipItem(chara_id, equip_pos, item_id) > 0;
    // The rows are worked out from the live record, so the candidate must be in it while they are
    // built. Both writes hang on the same preview result and must stay paired.
    if (preview) SlgData_SetEquipItemNoEfct(chara_id, equip_pos, item_id);
    SlgMenu_DispStatusUpDownRemake(wd, chara_id);
    if (preview) SlgData_SetEquipItemForce(chara_id, equip_pos, kept);
}
