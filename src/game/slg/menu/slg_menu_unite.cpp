/*
 * Draws unite attack entries and runs the battle's choice among them. An entry window carries its
 * unite id in frame_num, so it can be redrawn from the window alone; the battle list and the
 * status page both build on that and differ in the type argument. SlgMenu_SelectUnite is called
 * once per frame and moves through opening, choosing and, on the help button, loading, showing and
 * releasing a formation picture before the list takes input again. That picture lives in a single
 * shared buffer whose calls must keep their order: allocate, load, wait, add the texture, then
 * delete the texture and free the buffer. A choice or a cancel is reported by the step function
 * and again by SlgMenu_SelectUnite_Quit once the list has slid out.
 */
#include "src/game/slg/menu/slg_menu_unite.h"

#include "src/game/g_message.h"
#include "src/game/g_message_subtitle.h"
#include "src/game/menu/menu_window_tex.h"
#include "src/game/slg/menu/slg_menu_data.h"
#include "src/game/slg/menu/slg_menu_rune.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unite_attack.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_data.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_tex.h"
#include "zu/sys/zu_memory.h"

// Indexed by unite id. Entry 0 has no picture, and the last entry shares the file and texture of
// entry 1.
const SlgUniteFormationTex unite_formation_tex_data[SLG_UNITE_FORMATION_MAX] = {
    {0, 0},         {268, 16836}, {269, 17953}, {270, 17964}, {271, 17975}, {272, 17980}, {273, 17981}, {274, 17982},
    {275, 17983},   {276, 17984}, {277, 17985}, {278, 17954}, {279, 17955}, {280, 17956}, {281, 17957}, {282, 17958},
    {283, 17959},   {284, 17960}, {285, 17961}, {286, 17962}, {287, 17963}, {288, 17965}, {289, 17966}, {290, 17967},
    {291, 17968},   {292, 17969}, {293, 17970}, {294, 17971}, {295, 17972}, {296, 17973}, {297, 17974}, {298, 17976},
    {299, 17977},   {300, 17978}, {301, 17979}, {268, 16836},
};

namespace {

SlgMenu_SelectUnite_Data SlgMenu_SelectUnite_Work;

// The picture buffer, the unite id whose picture it holds, and what of it
// has been done (so a reset frees only that).
void* slg_form_adr;
// Kept apart from the menu's selection because SlgForm_FreeTex takes no argument, as a reset
// function, and must still know which data file to give back.
int Slg_form_id;
bool slg_form_loading, slg_form_tex_added;

constexpr int UNITE_RIDE_A = 14, UNITE_RIDE_B = 15;
constexpr int UNIT_MAX = 79;
constexpr int TEX_BIG = 16684, TEX_SMALL = 16685, TEX_PAGE_BIG = 16815, TEX_PAGE_SMALL = 16816, TEX_POINTER = 16687;
constexpr int TEX_FORMATION = 16837, TEX_ARROW_L = 16455, TEX_ARROW_R = 16456;
// Two columns by two rows; members 2 and 3 use the second row, which is why three or more members
// take the big texture.
constexpr int face_xy[SLG_UNITE_ENTRY_MAX][2] = {{16, 32}, {144, 32}, {16, 64}, {144, 64}};
constexpr int KEY_HELP = 4, SUBTITLE_MAGIC = 8, MSG_UNITE_NAME = 8;
constexpr short DIM_ALPHA = 48;

bool OnMap(int unit) { return unit >= 0 && unit < UNIT_MAX; }

const SlgUniteFormationTex* Formation(int unite_id) {
    return unite_id >= 0 && unite_id < SLG_UNITE_FORMATION_MAX ? &unite_formation_tex_data[unite_id] : nullptr;
}

// Must pick the same texture as SlgMenu_DispUniteInit, since the callers add this height to place
// the next entry below.
int EntryHeight(int unite_id, bool page) {
    const bool big = SlgUnite_GetJoinCharaNums(unite_id) >= 3;
    return MenuWindowGetTextureH(page ? (big ? TEX_PAGE_BIG : TEX_PAGE_SMALL) : (big ? TEX_BIG : TEX_SMALL));
}

void Arrows(MenuWindowData* w) {
    MenuWindowSetTextureAuto(w, TEX_ARROW_L, -8, 36);
    MenuWindowSetTextureAuto(w, TEX_ARROW_R, 264, 36);
}

MenuWindowData* EntryWindow(MenuWindowData* wd, int tex, int y, int ctr) {
    MenuWindowData* e = MenuWindowCreateCursorWindow(wd, WINDOW_TYPE_TEXTURE, tex, 0, static_cast<s8>(ctr), 0,
                                                     static_cast<s16>(y), static_cast<s16>(MenuWindowGetTextureW(tex)),
                                                     static_cast<s16>(MenuWindowGetTextureH(tex)));
    e->disp_on = 1;
    return e;
}

// A text 100 wide around centre 144 starts at 144 - 50 = 94.
MenuWindowDataStr* Centred(MenuWindowData* w, int kind, int msg_id, int centre) {
    return MenuWindowSetMessageID(w, kind, msg_id, static_cast<short>(centre - gMessageGetWidth(kind, 0, msg_id, 0) / 2), 9);
}

void RemoveKeyHelp(SlgMenu_SelectUnite_Data& d) {
    StrMenuWindowFree0(d.menu_help_str);
    d.menu_help_str = nullptr;
}

// Entries are filled from 0 without gaps, so the first null pointer ends the count.
int EntryCount(const SlgMenu_SelectUnite_Data& d) {
    int n = 0;
    while (n < SLG_UNITE_ENTRY_MAX && d.menu_item_sub[n]) n++;
    return n;
}

// Gives 0 while choosing, -1 on cancel and the unite id on an accepted entry. An unusable entry,
// or OK in an empty list, sounds the error and leaves the choice open.
int Select(SlgMenu_SelectUnite_Data& d) {
    MenuWindowData* list = d.menu_item;
    const int result = MenuWindowSub(list);
    const int n = EntryCount(d);
    // Redrawn every frame so that the pointer texture follows the cursor and unusable entries stay
    // dark.
    for (int i = 0; i < n; i++) SlgMenu_DispUniteRemake(d.menu_item_sub[i], d.chara_id, i == list->cursor_y, i, !d.usable[i], 0);
    const int row = list->cursor_y;
    const bool entry = row >= 0 && row < n;
    d.cursor_no = static_cast<short>(row);
    // Kept up to date before any input is judged, because the help steps and
    // SlgMenu_SelectUnite_GetUniteID read it without a confirmed choice; 0 when the cursor is on
    // no entry.
    d.select_unite_id = entry ? d.unite_id[row] : 0;
    if (result < 0) {
        MenuWindowSECallCancel(list);
        d.return_id = -1;
        return -1;
    }
    if (result == 0) {
        // Nothing to explain in an empty list.
        if (gPadPushF(0, KEY_HELP) && entry) {
            // The key help goes away for the explanation; OpenStep puts it back, since the help
            // steps end in the OPEN step.
            RemoveKeyHelp(d);
            MenuWindowSECallOK(list);
            d.step = SLGMENU_SELECTUNITE_STEP_FORM_LOAD_INIT;
        }
        return 0;
    }
    d.return_id = d.select_unite_id;
    if (!entry || !d.usable[row]) {
        MenuWindowSECallError(list);
        return 0;
    }
    MenuWindowSECallOK(list);
    return d.select_unite_id;
}

int OpenStep(SlgMenu_SelectUnite_Data& d) {
    if (!MenuWindowMoveOpen(d.menu_item)) return 0;
    // The null test keeps a second help text from being created when one is still there.
    if (!d.menu_help_str) d.menu_help_str = SlgMenu_SetKeyHelpStr(d.menu_item);
    d.step = SLGMENU_SELECTUNITE_STEP_SELECT;
    return 1;
}

}  // namespace

int SlgMenu_UniteGetJoinCharaID(int unite_id, int no) {
    if (unite_id != UNITE_RIDE_A && unite_id != UNITE_RIDE_B) return SlgUnite_GetJoinCharaID(unite_id, no);
    if (no < 0 || no > 2) return 0;
    // The first ride-on attack uses ride types 0 to 2 and the second 3 to 5: member 1 of attack 15
    // asks for type 4. The mount leads to its unit, and that unit's character 0 is the member.
    const int mount = SlgRide_GetCharaID(unite_id == UNITE_RIDE_A ? no : no + 3);
    const int unit = mount > 0 ? SlgUnit_GetUnitIndexFromCharaIDAll(mount) : -1;
    return OnMap(unit) ? SlgUnit_GetCharaID(unit, 0) : 0;
}

MenuWindowData* SlgMenu_DispUniteInit(MenuWindowData* wd, int chara_id, int cursor_flag, int unite_id, int, int y, int ctr,
                                      int dark, int type) {
    // A negative id makes the window with a fixed message that stands for an empty page. Its
    // frame_num is not set here, so it must not be given to SlgMenu_DispUniteRemake, which takes
    // that field for a unite id.
    if (unite_id < 0) {
        MenuWindowData* e = EntryWindow(wd, TEX_PAGE_SMALL, y, ctr);
        Centred(e, 9, 17, type == 0 ? 144 : 136);
        if (type == 1) Arrows(e);
        return e;
    }
    const bool big = SlgUnite_GetJoinCharaNums(unite_id) >= 3;
    const int tex = type == 0 ? (big ? TEX_BIG : TEX_SMALL) : (big ? TEX_PAGE_BIG : TEX_PAGE_SMALL);
    MenuWindowData* e = EntryWindow(wd, tex, y, ctr);
    // Stored before the redraw below, which reads the unite id from here.
    e->frame_num = unite_id;
    SlgMenu_DispUniteRemake(e, chara_id, cursor_flag, ctr, dark, type);
    MenuWindowSetSE(wd, 1);
    return e;
}

// Type 0 is the layout of the battle list; other types centre the name 8 further left and move the
// faces by the same 8. The parts are freed and made again on each call, so any pointer to an old
// name or face is stale afterwards.
void SlgMenu_DispUniteRemake(MenuWindowData* wd, int chara_id, int cursor_flag, int ctr, int dark, int type) {
    if (!wd) return;
    SlgMenu_SetCharaRGBA(chara_id, wd);
    MenuWindowChildPartsFree(wd);
    const int unite_id = wd->frame_num;
    MenuWindowDataStr* name = Centred(wd, MSG_UNITE_NAME, SlgUnite_GetNameMsgID(unite_id), type == 0 ? 144 : 136);
    if (dark) SlgMenu_SetStrGrey(name);
    const int members = SlgUnite_GetJoinCharaNums(unite_id);
    for (int k = 0; k < members && k < SLG_UNITE_ENTRY_MAX; k++) {
        const int member = SlgMenu_UniteGetJoinCharaID(unite_id, k);
        MenuWindowDataTex* face = MenuWindowSetFaceSlg2(wd, member, 0, 3, static_cast<short>(face_xy[k][0] - (type == 0 ? 0 : 8)),
                                                        static_cast<short>(face_xy[k][1]));
        // In a dark entry only the members without a unit in range are dimmed, so the faces show
        // who is lacking. The backup alpha is set along with the alpha.
        if (face && dark && !OnMap(SlgUnit_GetUnitIndexFromCharaIDAll(member))) {
            face->r = face->g = face->b = 128;
            face->a = face->a_bk = DIM_ALPHA;
        }
    }
    if (cursor_flag) MenuWindowSetTextureAuto(wd, TEX_POINTER, 16, 8);
    // Arrows hang on entry 0 alone, giving a page one pair however many attacks it lists.
    if (ctr == 0 && type == 1) Arrows(wd);
}

MenuWindowData* SlgMenu_DispUnite_Init(int dx, int dy, int) {
    MenuWindowData* w = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, static_cast<s16>(dx + 360), static_cast<s16>(dy + 160), 0, 0);
    // Start and current x are 640 while y already has its final value, so the page moves sideways
    // only.
    w->x_start = w->rx = 640;
    w->y_start = w->ry = static_cast<float>(dy + 160);
    return w;
}

// disp_flag 0 leaves out attacks that fail the member check, 1 lists them dark, and other values
// list them like the rest. Value 3 also looks the attacks up by character instead of by unit.
void SlgMenu_DispUnite_Remake(MenuWindowData* wd, int chara_id, int disp_flag, int type) {
    if (!wd) return;
    MenuWindowChildFree(wd);
    int listed = 0, y = 0;
    if (chara_id >= 1) {
        const int unit = SlgUnit_GetUnitIndexFromCharaIDAll(chara_id);
        for (int no = 0; no < SLG_UNITE_ENTRY_MAX; no++) {
            const int unite_id =
                disp_flag == 3 ? SlgUnite_GetUniteAttackIDByCharaID(chara_id, no) : SlgUnite_GetUniteAttackID(unit, no);
            if (unite_id <= 0 || !SlgUnite_CheckLearnFlag(unite_id)) continue;
            const bool all = SlgUnite_CheckMemberAll(unite_id) != 0;
            if (disp_flag == 0 && !all) continue;
            // listed counts the entries shown, not the slots tried: if slot 0 is skipped, slot 1
            // becomes entry 0 and receives the arrows.
            SlgMenu_DispUniteInit(wd, chara_id, 0, unite_id, 0, y, listed++, disp_flag == 1 && !all, type);
            y += EntryHeight(unite_id, true);
        }
    }
    // Reached for a character id below 1 as well, so the page always holds at least one window.
    if (listed == 0) SlgMenu_SetCharaRGBA(chara_id, SlgMenu_DispUniteInit(wd, chara_id, 0, -1, 0, 0, 0, 0, type));
}

MenuWindowData* SlgCamp_UniteFormationInit(int dx, int dy) { return SlgMenu_CreateTexWindow(TEX_FORMATION, dx, dy + 72, true); }

void SlgCamp_UniteFormationRemake(MenuWindowData* wd, int unite_id) {
    if (!wd) return;
    MenuWindowChildPartsFree(wd);
    const SlgUniteFormationTex* f = Formation(unite_id);
    if (f && f->tex_id) MenuWindowSetTextureAuto(wd, f->tex_id, 0, 0);
}

// The largest picture file of the table, so that one buffer can take any of them.
int slg_form_file_size() {
    int size = 0;
    for (const SlgUniteFormationTex& f : unite_formation_tex_data)
        if (f.data_id && DataSize(f.data_id) > size) size = DataSize(f.data_id);
    return size;
}

void SlgForm_InitMalloc() {
    // An existing buffer is kept, which makes a repeated call harmless; the 16 bytes avoid a
    // request for nothing when no size is known.
    if (!slg_form_adr) slg_form_adr = zuMalloc(slg_form_file_size() > 0 ? slg_form_file_size() : 16);
}

// The load is only started here. The id is noted even when nothing is loaded, and the loading flag
// stays false in that case, so the later calls skip their work.
void SlgForm_LoadTex(int slg_form_id) {
    Slg_form_id = slg_form_id;
    const SlgUniteFormationTex* f = Formation(slg_form_id);
    if (!f || !f->data_id || !slg_form_adr) return;
    slg_form_loading = gDataLoadAt(1, 3, static_cast<u_int>(f->data_id), slg_form_adr) != 0;
}

// To be called once gDataIsLoading has ended, because TexAdd reads the buffer. The flags keep a
// texture from being added twice or from a load that did not start.
void SlgForm_SetTex(int form_id) {
    const SlgUniteFormationTex* f = Formation(form_id);
    if (!f || !f->data_id || !slg_form_loading || slg_form_tex_added) return;
    slg_form_tex_added = TexAdd(slg_form_adr) == 0;
}

void SlgForm_FreeTex() {
    // The texture is deleted before its data is given back. Clearing both flags afterwards makes a
    // second call do nothing.
    if (slg_form_tex_added) TexDel(slg_form_adr);
    if (slg_form_loading) {
        if (const SlgUniteFormationTex* f = Formation(Slg_form_id)) gDataFree(static_cast<u_int>(f->data_id));
    }
    slg_form_tex_added = slg_form_loading = false;
}

void SlgForm_FreeMalloc() {
    if (!slg_form_adr) return;
    // Comes before zuFree, while the memory that the data was loaded into still exists.
    gDataFreeExecSync();
    zuFree(slg_form_adr);
    slg_form_adr = nullptr;
}

int SlgMenu_SelectUnite_Init(int unit_index) {
    SlgMenu_SelectUnite_Data& d = SlgMenu_SelectUnite_Work;
    d = {};
    d.unit_index = unit_index;
    d.chara_id = SlgUnit_GetCharaID(unit_index, 0);
    MenuWindowData* list = MenuWindowCreate(WINDOW_TYPE_NORMAL, 0, 0, 96, 0, 0);
    // Starts 320 left of its place and slides in along x; y is already final.
    list->x_start = list->rx = -320;
    list->y_start = list->ry = 96;
    d.menu_item = list;
    int n = 0, y = 0;
    for (int slot = 0; slot < SLG_UNITE_ENTRY_MAX; slot++) {
        const int unite_id = SlgUnite_GetUniteAttackID(unit_index, slot);
        // Skipped slots leave no gap. If slot 0 is not learned and slot 1 is, entry 0 holds the
        // attack of slot 1, which is why usability is asked with slot and stored with n.
        if (unite_id == 0 || !SlgUnite_CheckLearnFlag(unite_id)) continue;
        d.unite_id[n] = unite_id;
        d.usable[n] = SlgUnite_CheckUsableUniteAttack(unit_index, slot) != 0;
        d.menu_item_sub[n] = SlgMenu_DispUniteInit(list, d.chara_id, n == 0, unite_id, 0, y, n, !d.usable[n], 0);
        y += EntryHeight(unite_id, false);
        n++;
    }
    // Stands for a cancel until a choice replaces it.
    d.return_id = -1;
    list->cursor_x_num = 1;
    list->cursor_x_max = 1;
    list->cursor_y_num = static_cast<s8>(n);
    list->cursor_y_max = static_cast<s16>(n);
    MenuWindowSetCursorOn(list, WINCUR_TEX_WINDOW);
    d.step = SLGMENU_SELECTUNITE_STEP_OPEN;
    return 1;
}

// Optional beside SlgMenu_SelectUnite, which does the same opening itself; in any later step it
// just answers 1.
int SlgMenu_SelectUnite_Open() {
    SlgMenu_SelectUnite_Data& d = SlgMenu_SelectUnite_Work;
    return d.step == SLGMENU_SELECTUNITE_STEP_OPEN ? OpenStep(d) : 1;
}

int SlgMenu_SelectUnite() {
    SlgMenu_SelectUnite_Data& d = SlgMenu_SelectUnite_Work;
    switch (d.step) {
    case SLGMENU_SELECTUNITE_STEP_OPEN:
        OpenStep(d);
        return 0;
    case SLGMENU_SELECTUNITE_STEP_SELECT:
        return Select(d);
    case SLGMENU_SELECTUNITE_STEP_FORM_LOAD_INIT:
        SlgMenu_SetHelpMessageFlag(1);
        SlgForm_InitMalloc();
        // Each release function is attached next to the call that takes the resource, so a reset
        // in the middle of the help steps can free it.
        ResetFuncAttach(SlgForm_FreeMalloc);
        SlgForm_LoadTex(d.select_unite_id);
        ResetFuncAttach(SlgForm_FreeTex);
        d.step = SLGMENU_SELECTUNITE_STEP_FORM_LOAD;
        return 0;
    case SLGMENU_SELECTUNITE_STEP_FORM_LOAD:
        if (gDataIsLoading()) return 0;
        // The texture is added before the window that shows it is made.
        SlgForm_SetTex(d.select_unite_id);
        d.menu_unite_formation = SlgCamp_UniteFormationInit(0, 0);
        SlgCamp_UniteFormationRemake(d.menu_unite_formation, d.select_unite_id);
        d.step = SLGMENU_SELECTUNITE_STEP_FORM_OPEN;
        return 0;
    case SLGMENU_SELECTUNITE_STEP_FORM_OPEN:
        if (!MenuWindowMoveOpen(d.menu_unite_formation)) return 0;
        gMessageSubtitleSetDataType(SUBTITLE_MAGIC);
        gMessageSubtitleInit(0, SlgUnite_GetNameMsgID(d.select_unite_id),
                             gSlgMagicGetLongExplainMsgID(SlgUnite_GetMagicID(d.select_unite_id)), 0);
        d.step = SLGMENU_SELECTUNITE_STEP_FORM_SELECT;
        return 0;
    case SLGMENU_SELECTUNITE_STEP_FORM_SELECT:
        if (!SlgMenu_SubtitleStep()) return 0;
        d.step = SLGMENU_SELECTUNITE_STEP_FORM_CLOSE;
        return 0;
    case SLGMENU_SELECTUNITE_STEP_FORM_CLOSE:
        // The picture has to be out before its texture is deleted below. Each release function is
        // detached before it is run by hand, so a later reset does not run it again, and the
        // texture goes before the buffer.
        if (!MenuWindowMoveClose(d.menu_unite_formation)) return 0;
        SlgMenu_SetHelpMessageFlag(0);
        ResetFuncDetach(SlgForm_FreeTex);
        SlgForm_FreeTex();
        ResetFuncDetach(SlgForm_FreeMalloc);
        SlgForm_FreeMalloc();
        MenuWindowFree(d.menu_unite_formation);
        d.menu_unite_formation = nullptr;
        d.step = SLGMENU_SELECTUNITE_STEP_OPEN;
        return 0;
    default:
        return 0;
    }
}

int SlgMenu_SelectUnite_GetUniteID() { return SlgMenu_SelectUnite_Work.select_unite_id; }

int SlgMenu_SelectUnite_Close() {
    SlgMenu_SelectUnite_Data& d = SlgMenu_SelectUnite_Work;
    if (!MenuWindowMoveClose(d.menu_item)) return 0;
    RemoveKeyHelp(d);
    return 1;
}

// Call it every frame until it gives something other than 0. The entries were made under the list,
// so their pointers are cleared along with it.
int SlgMenu_SelectUnite_Quit() {
    SlgMenu_SelectUnite_Data& d = SlgMenu_SelectUnite_Work;
    if (!SlgMenu_SelectUnite_Close()) return 0;
    MenuWindowFree(d.menu_item);
    d.menu_item = nullptr;
    for (MenuWindowData*& e : d.menu_item_sub) e = nullptr;
    return d.return_id;
}
