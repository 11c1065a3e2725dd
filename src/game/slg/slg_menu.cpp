/*
 * Runs the battle menus as small step machines, one SLGMENU_WORK record per menu type, all held
 * with the help bar, decide window and skip icon in the static `menu`. SlgMenu_Init builds the
 * records and registers SlgMenu_Exec, which calls the step function of every running menu and then
 * updates the bars. A caller starts a menu with SlgMenu_DispStart, reads the result through the
 * SlgMenu_GetSelect family, and for menus that hold after a choice calls SlgMenu_EndLoop so they
 * slide away. Choosing an action can also re-sort the turn order as a preview, which set_precheck
 * later takes back.
 */
#include "src/game/slg/slg_menu.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "src/game/g_2d.h"

#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/g_sound.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_menu_info.h"
#include "src/game/slg/slg_p_turn.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_talk_unite.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_tutorial.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/slg/menu/slg_menu_item.h"
#include "src/game/slg/menu/slg_menu_select.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "zu/graph/zu_graphic.h"
#include "zu/sys/zu_memory.h"

// Declared outside the unnamed namespace because the definition has external linkage; a
// declaration inside it would name a different function.
void set_precheck(int onoff);
void SlgMenu_SetMenu(MenuWindowData* mwp, int sx, int sy, int ex, int ey, int sw, int sh, int ew, int eh, float time);

namespace {

constexpr int MENU_TASK_PRIORITY = 0x3000;
constexpr int MSG_BATTLE_MENU = 11;
constexpr int MSG_BATTLE_MENU_DAR = 51335;
// Command ids run from 1 to this number. Id 0 marks a list row without a command.
constexpr int COMMAND_NUM = 10;
constexpr int UNIT_MAX = 79;
// The change and ride flags both disable their command and drop its row from the list. The talk
// flag greys the row but leaves it in place.
constexpr int FLAG_NO_TALK = 38, FLAG_NO_CHANGE = 36, FLAG_NO_RIDE = 37, FLAG_UNITE_ANNOUNCED = 177;
constexpr u16 PAD_UP = 0x1000, PAD_DOWN = 0x4000;
constexpr float SLIDE_TIME = 0.2f;

// A strip of message lines on a sliding panel: the help bar and the decide
// window.
typedef struct _HELP_BAR {
    OBJECT2D_W* obj;
    // The help bar draws the first two slots and takes id 0 as no line. The decide window uses all
    // three and takes -1 as no line in the first and third.
    int message_id[3];
    // Read by the help bar, whose lines can come from different message types. The decide window
    // draws everything with MSG_BATTLE_MENU.
    int message_type[3];
    int disp_flag;
    int open_close;   // help bar: 0 open, 1 closed; decide window: 0 opening, 1 closing, 2 open, 3 closed
    // The two users count in opposite directions: the help bar is fully open at 0 and closed at
    // HELP_SLIDE, the decide window is closed at 0 and open at DECIDE_SLIDE.
    float timer;      // seconds of slide
} HELP_BAR;

typedef struct _SKIP_ICON {
    OBJECT2D_W* obj;  // null while no icon exists
    u8 step;          // 0 idle, 1 fading in or shown, 2 fading out
    u8 alpha;
    float timer;
} SKIP_ICON;

// The picture behind the stage command menu.
typedef struct _STAGE_BG {
    OBJECT2D_W* obj;
    float timer;
} STAGE_BG;

struct SlgMenuStatic {
    // Pointers into `block`, one per menu type. They are not freed one by one.
    SLGMENU_WORK* local_menu_work[SLG_MENU_TYPE_MAX];
    HELP_BAR help_bar;
    HELP_BAR decide_win;
    SKIP_ICON skip;
    STAGE_BG bg;
    GMessageData text;
    // Owns the memory of all menu records; SlgMenu_Quit frees it after the windows those records
    // point to.
    void* block;
    // Maps a row of the command list to its command id. Hidden commands leave no gap, and rows
    // past the end hold 0.
    short command_offset[COMMAND_NUM];
    // Nonzero while the turn order shows a preview of a chosen action, so that it is undone once
    // and not when nothing was previewed.
    int flg_precheck;
};
SlgMenuStatic menu;

// Labels and help lines (message type 11) of command ids 1..10; the
// Attack and Ride entries are rewritten for the unit each time the list is
// built.
int command_msg_table[COMMAND_NUM] = {1, 2, 4, 8, 3, 5, 11, 26, 10, 6};
// Indexed by command id minus 1, like the label table, so an id of 0 must be filtered out before
// the lookup.
int help_message_id[COMMAND_NUM] = {38, 39, 40, 41, 42, 43, 44, 45, 46, 47};
// Unit status bits that disable command ids 0..10, and game flags.
const u64 command_disable_status[11] = {0,        0xAE0000, 0,        0x1A60000, 0xA40000, 0x8A60000,
                                        0x8A60000, 0xA40000, 0xA40000, 0,         0};
const u16 command_disable_bflag[11] = {0, 0, 0, 0, 0, 0, FLAG_NO_TALK, FLAG_NO_CHANGE, FLAG_NO_RIDE, 0, 0};
// Characters whose attack is a support command: (character, label, help).
const int attack_relabel[][3] = {{31, 30, 51}, {33, 34, 55}, {34, 28, 49}, {37, 32, 53},
                                 {38, 33, 54}, {43, 29, 50}, {50, 31, 52}};
const int add_w[6] = {0, 30, 30, 30, 30, 30};

// Extra width for the wider labels of languages 1 to 5. It goes into the start position as well as
// the width, so a wider window starts further off the left edge. An unknown language adds nothing.
int AddW() {
    const int lang = gOptionGetLanguage();
    return lang >= 0 && lang < 6 ? add_w[lang] : 0;
}

void EndMenu(SLGMENU_WORK* m);

// ---------------------------------------------------------------------------
// The help bar, the decide window and the skip icon.

constexpr int MSG_RUNE_EXPLAIN = 7, MSG_MAGIC_EXPLAIN = 8, MSG_ITEM_EXPLAIN = 6;
// The drawing code multiplies by fixed factors that are the inverse of these times: 0.1 * 10 = 1,
// 0.05 * 20 = 1, and 0.2 * 640 = 128 for full alpha. Changing a time means changing its factor
// too.
constexpr float HELP_SLIDE = 0.1f, DECIDE_SLIDE = 0.05f, SKIP_FADE = 0.2f;
const OBJECT2D_TEXINFO help_bar_info = {16419, 0, 0, 640, 72};
const OBJECT2D_TEXINFO decide_win_info = {17244, 0, 0, 168, 92};
const OBJECT2D_TEXINFO skip_info = {17914, 0, 0, 96, 24};

// A panel drawn at the back of the Z range at screen position (x, y).
OBJECT2D_W* PanelCreate(const OBJECT2D_TEXINFO* info) {
    OBJECT2D_W* obj = gObject2d_SearchWork();
    // With no free work the panel is simply absent: the draw and free helpers accept null, so
    // callers need no error path.
    if (!obj) return nullptr;
    gObject2d_SetTexInfo(obj, info);
    gObject2d_SetDrawPosType(obj, 0);
    gObject2d_SetTextureBe(obj, 1);
    gObject2d_SetDispFlag(obj, 1);
    gObject2d_SetColRGBA(obj, 128, 128, 128, 128);
    gObject2d_SetPosXYZWH(obj, 0, 0, static_cast<int>(zuGraphicBufferZmax()), info->w, info->h);
    return obj;
}

// The position is set again on each draw because the panels slide. The setter takes position and
// size together, so the size is passed back from the texture info.
void PanelDraw(OBJECT2D_W* obj, int x, int y) {
    if (!obj) return;
    gObject2d_SetPosXYZWH(obj, x, y, static_cast<int>(zuGraphicBufferZmax()), obj->tinfo.w, obj->tinfo.h);
    gObject2d_Draw(obj);
}

// Does not clear the caller's pointer. Each caller resets the structure that held it afterwards,
// or the pointer would refer to a released work.
void PanelFree(OBJECT2D_W* obj) {
    if (obj) gObject2d_ClearWork(obj);
}

void HelpLine(int message_type, int line, int id) {
    HELP_BAR& h = menu.help_bar;
    // A line outside the three slots is dropped without a message, which protects the arrays from
    // a bad index passed through SlgMenu_SetHelpMessage.
    if (line < 0 || line > 2) return;
    h.message_type[line] = message_type;
    h.message_id[line] = id;
}

void help_init() {
    HELP_BAR& h = menu.help_bar;
    h = HELP_BAR{};
    h.obj = PanelCreate(&help_bar_info);
    // The reset above left type 0 in each slot, so the default type has to be put back before an
    // id is set.
    for (int& t : h.message_type) t = MSG_BATTLE_MENU;
    h.disp_flag = 0;
    // Full time together with the closed state puts the bar above the screen from the first frame,
    // with no closing slide.
    h.timer = HELP_SLIDE;
    h.open_close = 1;
}

void help_quit() {
    PanelFree(menu.help_bar.obj);
    menu.help_bar = HELP_BAR{};
}

void help_set(int disp_flag, int message_id) {
    if (message_id != -1) HelpLine(MSG_BATTLE_MENU, 0, message_id);
    menu.help_bar.open_close = disp_flag;
}

int help_draw(void*) {
    HELP_BAR& h = menu.help_bar;
    const float f = h.timer * 10.0f;
    PanelDraw(h.obj, 0, static_cast<int>(-(72.0f * f)));
    if (h.message_id[0])
        gMessageDrawDirect(&menu.text, h.message_type[0], h.message_id[0], 100, static_cast<int>(42.0f - 80.0f * f),
                           1.0f, 1.0f, 0, 1);
    if (h.message_id[1])
        gMessageDrawDirect(&menu.text, h.message_type[1], h.message_id[1], 40, static_cast<int>(16.0f - 80.0f * f),
                           1.0f, 1.0f, 0, 0);
    return 1;
}

void HelpOpen() {
    menu.help_bar.disp_flag = 1;
    menu.help_bar.open_close = 0;
}

// Help line 1 for the spell, item or unite attack the sub-menu chose.
void HelpSelectLines() {
    const SLG_TURN_PRIM* now = SlgTurn_GetCurrentTurn();
    // In this turn state the spell comes from the turn entry itself, so the sub-menu's selection
    // is not consulted.
    if (now && now->wait_type == 3) {
        HelpLine(MSG_BATTLE_MENU, 0, 4);
        HelpLine(MSG_MAGIC_EXPLAIN, 1, gSlgMagicGetExplainMsgID(now->magic_id));
        return;
    }
    const int command = SlgMenu_GetSelect(SLG_MENU_TYPE_COMMAND);
    // Drops 0 for nothing chosen and -1 for a cancel, and keeps the table index below in range.
    if (command < 1 || command > COMMAND_NUM) return;
    HelpLine(MSG_BATTLE_MENU, 0, command_msg_table[command - 1]);
    switch (command) {
    case SLG_MENUCOM_ITEM:
        HelpLine(MSG_ITEM_EXPLAIN, 1, SlgItem_GetItemExplainID(SlgMenu_GetSelectItem(SLG_MENU_TYPE_ITEM)));
        break;
    case SLG_MENUCOM_RUNE: HelpLine(MSG_MAGIC_EXPLAIN, 1, gSlgMagicGetExplainMsgID(SlgMenu_GetSelectMagic())); break;
    case SLG_MENUCOM_UNITE_ATTACK:
        HelpLine(MSG_MAGIC_EXPLAIN, 1,
                 gSlgMagicGetExplainMsgID(SlgUnite_GetMagicID(SlgMenu_GetSelectUnite(SLG_MENU_TYPE_UNITE))));
        break;
    default: break;
    }
}

// The help bar's step for the turn step; false when the bar is not drawn
// this frame.
bool HelpStep() {
    HELP_BAR& h = menu.help_bar;
    const int active = SlgPTurn_GetActiveUnit();
    const SLGMENU_WORK* stage = menu.local_menu_work[SLG_MENU_TYPE_STAGE_COMMAND];
    // With no player unit active and the stage menu released or not yet opened, the bar slides
    // shut. It is still drawn, so the slide can be seen.
    if ((active < 0 || SlgUnit_GetUnitType(active) != SLGUNIT_TYPE_PLAYER) && stage && stage->loop == 0) {
        h.open_close = 1;
        return true;
    }
    const int step = SlgPTurn_GetStep();
    const bool ai = SlgPTurn_IsAITurn() != 0;
    switch (step) {
    // These steps leave the bar to whatever the menus last set.
    case PTURN_STEP_NONE:
    case PTURN_STEP_STAGE_COMMAND: return true;
    // Steps in which the bar is closed whoever controls the unit; it stays drawn while it slides
    // out.
    case PTURN_STEP_UNIT_SELECT:
    case PTURN_STEP_MOVE:
    case PTURN_STEP_ATTACK:
    case PTURN_STEP_MAGIC:
    case PTURN_STEP_UNITE:
    case PTURN_STEP_TALK:
    case PTURN_STEP_LEVELUP:
        h.open_close = 1;
        h.disp_flag = 0;
        return true;
    case PTURN_STEP_UNIT_STATUS:
    case PTURN_STEP_DIR_SELECT:
    case PTURN_STEP_ATMOVE_SELECT:
    case PTURN_STEP_ATTACK_SELECT:
    case PTURN_STEP_MAGIC_SELECT:
    case PTURN_STEP_UNITE_SELECT:
    case PTURN_STEP_TALK_SELECT:
    case PTURN_STEP_CHANGE_CHARA_MENU:
    case PTURN_STEP_CHANGE_CHARA:
    case PTURN_STEP_RIDEON:
    case PTURN_STEP_COMMAND_SELECT:
    case PTURN_STEP_STATUS:
        // The bar is left undrawn for these steps on an AI turn. On a manual turn they go on to
        // the second switch, which picks the text.
        if (ai) return false;
        break;
    default:
        if (ai || SlgMenu_IsEnd(SLG_MENU_TYPE_STAGE_COMMAND) == 0) {
            HelpOpen();
            return true;
        }
        return false;
    }
    switch (step) {
    case PTURN_STEP_UNIT_STATUS:
        HelpLine(MSG_BATTLE_MENU, 0, 10);
        HelpLine(MSG_BATTLE_MENU, 1, 46);
        HelpOpen();
        break;
    case PTURN_STEP_DIR_SELECT:
        HelpLine(MSG_BATTLE_MENU, 0, 6);
        HelpLine(MSG_BATTLE_MENU, 1, 47);
        HelpOpen();
        break;
    case PTURN_STEP_ATMOVE_SELECT:
        HelpLine(MSG_BATTLE_MENU, 0, SlgPTurn_IsRemove() ? 79 : 1);
        HelpLine(MSG_BATTLE_MENU, 1, 38);
        HelpOpen();
        break;
    case PTURN_STEP_ATTACK_SELECT: HelpLine(MSG_BATTLE_MENU, 1, 39); break;
    case PTURN_STEP_MAGIC_SELECT:
    case PTURN_STEP_UNITE_SELECT:
        HelpSelectLines();
        HelpOpen();
        break;
    // The remaining steps, the command list among them, keep the lines already set by the running
    // menu.
    default: break;
    }
    return true;
}

void help_main() {
    HELP_BAR& h = menu.help_bar;
    // The timer moves before HelpStep runs, so a change of direction made there shows from the
    // next frame. It also moves in frames where the bar is not drawn. Any state other than 1
    // counts as opening.
    if (h.open_close == 1)
        h.timer = std::min(h.timer + gGetDT(), HELP_SLIDE);
    else
        h.timer = std::max(h.timer - gGetDT(), 0.0f);
    if (HelpStep()) gTaskAdd1(TID_2D, TLV_2D_3, help_draw, nullptr);
}

void decide_win_init() {
    HELP_BAR& d = menu.decide_win;
    d = HELP_BAR{};
    d.obj = PanelCreate(&decide_win_info);
    // State 3 with timer 0 is fully closed, which places the panel at x -168.
    d.open_close = 3;
}

void decide_win_quit() {
    PanelFree(menu.decide_win.obj);
    menu.decide_win = HELP_BAR{};
}

void DecideLines(int l0, int l1, int l2, int help1) {
    HELP_BAR& d = menu.decide_win;
    d.message_id[0] = l0;
    d.message_id[1] = l1;
    d.message_id[2] = l2;
    if (help1 >= 0) HelpLine(MSG_BATTLE_MENU, 1, help1);
}

// The chant lines of a spell: which depend on whether it needs chant turns.
void DecideChantLines(int magic, int chant_turns) {
    const bool instant = chant_turns == 0;
    DecideLines(gSlgMagicGetMagicType(magic) == 2 && instant ? 86 : 35, instant ? 72 : 36, 23, instant ? 74 : 75);
}

void decide_win_set(int menu_no, int open_close) {
    menu.decide_win.open_close = open_close;
    // A closing window keeps its old lines, so the text stays readable while the panel slides out.
    if (open_close != 0) return;
    switch (menu_no) {
    case SLG_MENU_TYPE_CHANT_START: {
        const int magic = SlgMenu_GetSelectMagic();
        const SLGMENU_WORK* command = menu.local_menu_work[SLG_MENU_TYPE_COMMAND];
        // The caster is taken from the command menu's record, because SlgMenu_DispStart leaves a
        // decide menu's own unit at -1.
        DecideChantLines(magic, SlgUnit_GetMagicChantTurn(command ? command->unit_index : -1, magic));
        break;
    }
    case SLG_MENU_TYPE_CHANT_END: DecideLines(35, 22, 83, 76); break;
    case SLG_MENU_TYPE_CHANT_CONTINUE: DecideLines(35, 37, 23, 76); break;
    case SLG_MENU_TYPE_MAGIC_END: DecideLines(35, 22, 84, 85); break;
    case SLG_MENU_TYPE_YESNO: {
        // The yes/no window also confirms spells. During magic selection it shows the chant lines
        // when a spell is pending, and otherwise falls through to the general question below.
        if (SlgPTurn_GetStep() == PTURN_STEP_MAGIC_SELECT) {
            const SLG_TURN_PRIM* now = SlgTurn_GetCurrentTurn();
            if (now && now->wait_type == 3) {
                // The pending spell is shown with zero chant turns, which selects the instant
                // wording.
                DecideChantLines(now->magic_id, 0);
                break;
            }
            if (SlgMenu_GetSelect(SLG_MENU_TYPE_COMMAND) == SLG_MENUCOM_RUNE) {
                const int magic = SlgMenu_GetSelectMagic();
                const SLGMENU_WORK* command = menu.local_menu_work[SLG_MENU_TYPE_COMMAND];
                DecideChantLines(magic, SlgUnit_GetMagicChantTurn(command ? command->unit_index : -1, magic));
                break;
            }
        }
        DecideLines(77, 22, 23, 78);
        break;
    }
    // Two lines without a third, which decide_win_draw spaces differently, and no change to the
    // help bar.
    case SLG_MENU_TYPE_AI_WAIT: DecideLines(77, 22, -1, -1); break;
    case SLG_MENU_TYPE_RETRY_YESNO: DecideLines(82, 22, 23, 78); break;
    default: break;
    }
}

int decide_win_draw(void*) {
    HELP_BAR& d = menu.decide_win;
    // The slide advances here and not in an update step, so the window moves only in frames where
    // its draw is queued. _slgMenu_Select relies on state 3 being reached here before it ends.
    if (d.open_close == 0) {
        d.timer += gGetDT();
        if (d.timer > DECIDE_SLIDE) {
            d.open_close = 2;
            d.timer = DECIDE_SLIDE;
        }
    } else if (d.open_close == 1) {
        d.timer -= gGetDT();
        if (d.timer < 0.0f) {
            d.open_close = 3;
            d.timer = 0.0f;
        }
    }
    // Runs from -168 when closed to 0 when open; at timer 0.025, half of the slide, x is -84.
    const int x = static_cast<int>(-168.0f + 168.0f * d.timer * 20.0f);
    PanelDraw(d.obj, x, 80);
    if (d.message_id[0] != -1) gMessageDrawDirect(&menu.text, MSG_BATTLE_MENU, d.message_id[0], x + 21, 87, 1.0f, 1.0f, 0, 0);
    // Without a third line the second goes to y 131, midway between the 119 and 143 used for a
    // pair.
    if (d.message_id[2] == -1) {
        gMessageDrawDirect(&menu.text, MSG_BATTLE_MENU, d.message_id[1], x + 21, 131, 1.0f, 1.0f, 0, 0);
    } else {
        gMessageDrawDirect(&menu.text, MSG_BATTLE_MENU, d.message_id[1], x + 21, 119, 1.0f, 1.0f, 0, 0);
        gMessageDrawDirect(&menu.text, MSG_BATTLE_MENU, d.message_id[2], x + 21, 143, 1.0f, 1.0f, 0, 0);
    }
    return 1;
}

int skip_draw(void*) {
    // Checked again because the draw is queued, and the icon may have been released between
    // queueing and drawing.
    if (menu.skip.obj) gObject2d_Draw(menu.skip.obj);
    return 1;
}

void skip_init() { menu.skip = SKIP_ICON{}; }

void skip_quit() {
    PanelFree(menu.skip.obj);
    menu.skip = SKIP_ICON{};
}

void SkipAlpha() {
    SKIP_ICON& s = menu.skip;
    // Needs an existing icon. The timer stays within 0 and 0.2, so alpha stays within 0 and 128
    // and fits the byte; 0.1 seconds gives 64.
    s.alpha = static_cast<u8>(s.timer * 640.0f);
    gObject2d_SetColRGBA(s.obj, 128, 128, 128, s.alpha);
}

void skip_main() {
    SKIP_ICON& s = menu.skip;
    if (s.step == 1) {
        s.timer = std::min(s.timer + gGetDT(), SKIP_FADE);
        SkipAlpha();
    } else if (s.step == 2) {
        s.timer -= gGetDT();
        if (s.timer <= 0.0f) {
            // The icon is released at the end of the fade, and the return keeps a draw from being
            // queued for it.
            skip_quit();
            return;
        }
        SkipAlpha();
    } else {
        return;
    }
    gTaskAdd1(TID_FRONT, TLV_FRONT_0, skip_draw, nullptr);
}

void EndMenu(SLGMENU_WORK* m) {
    // Hides the window but leaves `select` alone, because the owner reads the result after the
    // menu has ended. Step 0 makes the record ready for its next start.
    if (m->menu_work) m->menu_work->flag = 0;
    m->status = SLG_MENU_END;
    m->step = 0;
}

// ---------------------------------------------------------------------------
// Sub-menus, the stage command menu and the give-up window.

const int stage_command_msg_table[5] = {19, 20, 80, 21, 70};
// Parallel to the label table above: both are indexed by row, so a new stage command needs an
// entry in each.
const int help_stage_msg_table[5] = {61, 62, 81, 63, 71};
const int giveup_msg_table[2] = {25, 24};
// The stage command picture of languages 1..5.
const OBJECT2D_TEXINFO info_e = {18185, 0, 0, 392, 352};
const OBJECT2D_TEXINFO info_f = {18185, 0, 0, 392, 352};
const OBJECT2D_TEXINFO info_i = {18185, 0, 0, 392, 352};
const OBJECT2D_TEXINFO info_g = {18185, 0, 0, 392, 352};
const OBJECT2D_TEXINFO info_s = {18185, 0, 0, 392, 352};
const OBJECT2D_TEXINFO* const stage_bg_info[5] = {&info_e, &info_f, &info_i, &info_g, &info_s};
constexpr int PAD_FN_OK = 0, PAD_FN_CANCEL = 1, PAD_FN_PAUSE = 2;
// Arguments for SlgTurn_GetActionWaitTime, in the same numbering as the kinds CommandSelect picks
// for move, attack, talk and wait.
constexpr int WAIT_KIND_RUNE = 2, WAIT_KIND_ITEM = 3, WAIT_KIND_UNITE = 4;

void _slgMenu_CommandDispSwitch(SLGMENU_WORK* mwp, int on_off);

// No range check, unlike SlgMenu_GetWork, so it is for known menu types and valid between
// SlgMenu_Init and SlgMenu_Quit.
SLGMENU_WORK* Work(int menu_no) { return menu.local_menu_work[menu_no]; }

int LeadingChara(const SLGMENU_WORK* mwp) { return SlgUnit_GetCharaID(mwp->unit_index, 0); }

// Sorts the turn order as if the action had been taken, then marks the preview so that
// set_precheck(0) knows there is something to undo.
void Preview(int magic_id, int kind) {
    SlgTurn_GetAfterOrderPreCheckSort(magic_id, SlgTurn_GetActionWaitTime(kind));
    set_precheck(1);
}

// Steps: 0 set up, 1 open, 2 choose, 3 close, then release. A choice leaves the spell in `select`
// and its rune in `select_sub`. A cancel is stored as select 0 with select_sub -1, the pair
// SlgMenu_GetSelectMagic turns back into -1.
int _slgMenu_Rune(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    case 0:
        mwp->select_unit = -2;
        mwp->cursor_init = 1;
        mwp->loop = 1;
        mwp->select = mwp->select_sub = mwp->sub_step = 0;
        SlgMenu_SelectMagic_Init(LeadingChara(mwp));
        // A nonzero saved cursor comes from the last spell chosen, so reopening after backing out
        // of target selection returns to the same place.
        if (mwp->previous_cursor) SlgMenu_SetSelectMagic_GetRuneIDCursor(mwp->previous_cursor);
        mwp->step = 1;
        break;
    case 1:
        if (SlgMenu_SelectMagic_Open()) mwp->step = 2;
        break;
    case 2: {
        // The tutorial event holds the screen open without reading a choice.
        mwp->select = SlgTutorial_GetFirstEmblemEvent() ? 0 : SlgMenu_SelectMagic();
        const int magic = SlgMenu_SelectMagic_GetMagicID();
        // Without a spell under the cursor the rune itself is explained. Explanation id 1 becomes
        // 0, which the help bar treats as an empty line.
        if (magic > 0) {
            SlgMenu_SetHelpMessage(MSG_MAGIC_EXPLAIN, 1, gSlgMagicGetExplainMsgID(magic));
        } else {
            const int id = gSlgSphereGetExplainMsgID(SlgMenu_SelectMagic_GetRuneID());
            SlgMenu_SetHelpMessage(MSG_RUNE_EXPLAIN, 1, id == 1 ? 0 : id);
        }
        if (mwp->select == -1) {
            mwp->select_sub = -1;
            mwp->select = 0;
            mwp->previous_cursor = 0;
            // Leaving without a spell takes back any preview still applied to the turn order.
            set_precheck(0);
            mwp->step = 3;
        } else if (mwp->select > 0) {
            mwp->select_sub = SlgMenu_SelectMagic_GetRuneID();
            mwp->previous_cursor = SlgMenu_GetSelectMagic_GetRuneIDCursor();
            mwp->step = 3;
            Preview(mwp->select, WAIT_KIND_RUNE);
        }
        break;
    }
    case 3:
        if (SlgMenu_SelectMagic_Close()) mwp->step = 4;
        break;
    default:
        SlgMenu_SelectMagic_Quit();
        EndMenu(mwp);
        break;
    }
    return 0;
}

// One frame of an item screen's choice; true once the menu goes on to close.
bool ItemChoose(SLGMENU_WORK* mwp, int answer, int shown_item) {
    // Help is set before the answer is examined, so it follows the cursor in every frame of the
    // choice. The answer is -1 for a cancel, 0 for none yet, and otherwise an item id.
    SlgMenu_SetHelpMessage(MSG_ITEM_EXPLAIN, 1, SlgItem_GetItemExplainID(shown_item));
    mwp->select = answer;
    if (answer == -1) {
        set_precheck(0);
        return true;
    }
    if (answer <= 0) return false;
    if (!SlgItem_GetUseItemPointer(answer)) {
        mwp->select = 0;   // an item without a use record cannot be chosen
        return false;
    }
    Preview(0, WAIT_KIND_ITEM);
    return true;
}

// Two screens share this menu: steps 1 to 5 run the equipment list, steps 6 to 9 the other item
// list. Both end with the item id, or -1 for a cancel, in `select`.
int _slgMenu_Item(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    case 0: {
        mwp->cursor_init = 1;
        mwp->loop = 1;
        mwp->select = mwp->select_sub = mwp->sub_step = 0;
        const SLGMENU_WORK* command = Work(SLG_MENU_TYPE_COMMAND);
        // command->select is the raw row counted from 1, not the id that SlgMenu_GetSelect
        // returns. The two agree as long as no hidden command comes before Attack.
        if (LeadingChara(mwp) == 34 && command->select == SLG_MENUCOM_ATTACK) {
            SlgMenu_SelectItemFukuro_Init();
            mwp->step = 6;
        } else {
            SlgMenu_SelectEquipItem_Init(LeadingChara(mwp));
            mwp->step = 1;
        }
        break;
    }
    case 1:
        if (SlgMenu_SelectEquipItem_Open()) mwp->step = 2;
        break;
    case 2: {
        // During the tutorial event neither a choice nor a cancel is read, and the menu stays in
        // this step.
        if (SlgTutorial_GetFirstItemEvent()) {
            mwp->select = 0;
            break;
        }
        const int answer = SlgMenu_SelectEquipItem();
        // The list position is kept next to the item id, since the same item can sit in more than
        // one slot; SlgMenu_GetSelectItemPos returns it.
        mwp->select_sub = SlgMenu_SelectEquipItem_GetCursorNo();
        if (ItemChoose(mwp, answer, SlgMenu_SelectEquipItem_GetItemID())) mwp->step = 3;
        break;
    }
    case 3:
        if (SlgMenu_SelectEquipItem_Close()) mwp->step = 5;
        break;
    case 5:
        SlgMenu_SelectEquipItem_Quit();
        EndMenu(mwp);
        break;
    case 6:
        if (SlgMenu_SelectItemFukuro_Open()) mwp->step = 7;
        break;
    case 7:
        if (ItemChoose(mwp, SlgMenu_SelectItemFukuro(), SlgMenu_SelectItemFukuro_GetItemID())) mwp->step = 8;
        break;
    case 8:
        if (SlgMenu_SelectItemFukuro_Close()) mwp->step = 9;
        break;
    default:
        SlgMenu_SelectItemFukuro_Quit();
        EndMenu(mwp);
        break;
    }
    return 0;
}

int _slgMenu_Unite(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    case 0:
        mwp->select = 0;
        mwp->loop = 1;
        SlgMenu_SelectUnite_Init(mwp->unit_index);
        mwp->step = 1;
        break;
    case 1:
        if (SlgMenu_SelectUnite_Open()) mwp->step = 2;
        break;
    case 2:
        mwp->select = SlgMenu_SelectUnite();
        // Zero means the player is still browsing, so the explanation follows the cursor. Unlike
        // the rune menu, a cancel stays as -1 in `select`.
        if (mwp->select == 0) {
            SlgMenu_SetHelpMessage(MSG_MAGIC_EXPLAIN, 1,
                                   gSlgMagicGetExplainMsgID(SlgUnite_GetMagicID(SlgMenu_SelectUnite_GetUniteID())));
            break;
        }
        if (mwp->select == -1)
            set_precheck(0);
        else
            Preview(0, WAIT_KIND_UNITE);
        mwp->step = 3;
        break;
    case 3:
        if (SlgMenu_SelectUnite_Close()) mwp->step = 4;
        break;
    default:
        // The release can take several frames: it is called again each frame until it reports that
        // it is done.
        if (SlgMenu_SelectUnite_Quit()) EndMenu(mwp);
        break;
    }
    return 0;
}

// A display with nothing to choose, so `select` stays 0. It closes itself on either confirm or
// cancel and does not wait for SlgMenu_EndLoop.
int _slgMenu_Status(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    case 0:
        mwp->select = 0;
        mwp->loop = 1;
        mwp->sub_step = 0;
        SlgMenu_DispStatus_Init(LeadingChara(mwp));
        mwp->step = 2;
        break;
    case 2:
        if (SlgMenu_DispStatus_Open()) mwp->step = 3;
        break;
    case 3:
        SlgMenu_DispStatus();
        if (gPadPushF(0, PAD_FN_OK) || gPadPushF(0, PAD_FN_CANCEL)) {
            gSoundSECall(14);
            mwp->step = 4;
        }
        break;
    case 4:
        if (SlgMenu_DispStatus_Close()) mwp->step = 5;
        break;
    default:
        if (SlgMenu_DispStatus_Quit()) EndMenu(mwp);
        break;
    }
    return 0;
}

// The ride-on and member change screens, which stay until the owner ends
// the loop.
struct ChoiceScreen {
    int (*open)();
    int (*choose)();
    int (*close)();
    int (*quit)();
};

// Runs from step 1 on; the callers handle step 0 because each screen has its own setup call.
int ChoiceMenu(SLGMENU_WORK* mwp, const ChoiceScreen& screen) {
    switch (mwp->step) {
    case 1:
        if (screen.open()) mwp->step = 2;
        break;
    case 2:
        mwp->select = screen.choose();
        // After a successful change the old command row may no longer suit the unit, so the
        // command list is made to pick its starting row afresh.
        if (mwp->select > 0) Work(SLG_MENU_TYPE_COMMAND)->previous_cursor = 0;
        if (mwp->select != 0) mwp->step = 3;
        break;
    case 3:
        // The screen stays up after the choice until the owner calls SlgMenu_EndLoop.
        if (mwp->loop == 0) mwp->step = 4;
        break;
    case 4:
        if (screen.close()) mwp->step = 5;
        break;
    default:
        screen.quit();
        EndMenu(mwp);
        break;
    }
    return 0;
}

int _slgMenu_RideOn(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    if (mwp->step == 0) {
        mwp->select = 0;
        mwp->loop = 1;
        SlgMenu_SelectRideon_Init(mwp->unit_index);
        mwp->step = 1;
        return 0;
    }
    return ChoiceMenu(mwp, {SlgMenu_SelectRideon_Open, SlgMenu_SelectRideon, SlgMenu_SelectRideon_Close,
                            SlgMenu_SelectRideon_Quit});
}

int _slgMenu_CharaChange(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    if (mwp->step == 0) {
        mwp->select = 0;
        mwp->loop = 1;
        SlgMenu_SelectMember_Init();
        mwp->step = 1;
        return 0;
    }
    return ChoiceMenu(mwp, {SlgMenu_SelectMember_Open, SlgMenu_SelectMember, SlgMenu_SelectMember_Close,
                            SlgMenu_SelectMember_Quit});
}

// A cursor list of `rows` rows built in the menu's own window.
void ListRows(SLGMENU_WORK* mwp, int rows, const int* labels, int x, int y0, int dy, int w, int h, int lx, int ly) {
    MenuWindowData* win = mwp->menu_work;
    // The old rows are children of this window. Once they are freed the pointers in mw_sub are
    // stale, which is why the array is cleared straight after.
    MenuWindowChildWindowFree(win);
    std::memset(mwp->mw_sub, 0, sizeof mwp->mw_sub);
    win->cursor_x_num = 1;
    win->cursor_y_num = static_cast<s8>(rows);
    win->cursor_x_max = 1;
    win->cursor_y_max = static_cast<short>(rows);
    MenuWindowSetCursorOn(win, mwp->menu_no == SLG_MENU_TYPE_GIVEUP ? 2 : 1);
    for (int i = 0; i < rows && i < 12; i++) {
        // Rows are spaced by dy: the stage list with y0 72 and dy 24 puts row 2 at y 120.
        mwp->mw_sub[i] = MenuWindowCreateWindowCursor(win, 0, i, x, y0 + dy * i, w, h);
        MenuWindowSetMessageID(mwp->mw_sub[i], MSG_BATTLE_MENU, labels[i], lx, ly);
    }
}

void _slgMenu_StageCommandRemake(SLGMENU_WORK* mwp) {
    ListRows(mwp, 5, stage_command_msg_table, 0, 72, 24, 150 + AddW(), 24, 26, 1);
}

void _slgMenu_GiveUpRemake(SLGMENU_WORK* mwp) { ListRows(mwp, 2, giveup_msg_table, 8, 10, 21, 100, 21, 8, 10); }

// Command numbers start at 1 and rows at 0, hence the subtraction.
bool InfoSlidRow(int row) { return row == SLG_SMENUCOM_BREAK - 1 || row == SLG_SMENUCOM_OPTION - 1; }

// One call per frame both moves the fade and draws the picture. A positive dt fades in, a negative
// one fades out, and 0 holds the level while still drawing, without which the picture would
// vanish.
void StageBgFade(float dt) {
    STAGE_BG& bg = menu.bg;
    bg.timer = std::clamp(bg.timer + dt, 0.0f, SKIP_FADE);
    if (!bg.obj) return;
    gObject2d_SetColRGBA(bg.obj, 128, 128, 128, static_cast<int>(bg.timer * 640.0f));
    gObject2dDraw(6, bg.obj);
}

void StageCommandOpen(SLGMENU_WORK* mwp) {
    const int lang = gOptionGetLanguage();
    // Languages 1 to 5 select their own picture; any other value falls back to the first.
    const OBJECT2D_TEXINFO* info = stage_bg_info[lang >= 1 && lang <= 5 ? lang - 1 : 0];
    menu.bg = STAGE_BG{};
    if ((menu.bg.obj = PanelCreate(info))) {
        gObject2d_SetPosXYZWH(menu.bg.obj, 248, 96, static_cast<int>(zuGraphicBufferZmax()), info->w, info->h);
        // Starts fully transparent, because StageBgFade raises the alpha from timer 0.
        gObject2d_SetColRGBA(menu.bg.obj, 128, 128, 128, 0);
    }
    mwp->loop = 1;
    mwp->items_max = 5;
    mwp->select = 0;
    MenuWindowData* w = mwp->menu_work;
    SlgMenu_SetMenu(w, -(170 + AddW()), 0, -10, 0, 130 + AddW(), 0, 130 + AddW(), 0, SLIDE_TIME);
    // The row indexes the help table below, so a saved cursor is forced into its five entries.
    const int row = std::clamp(mwp->previous_cursor, 0, 4);
    w->cursor_x = 0;
    w->cursor_y = static_cast<s8>(row);
    _slgMenu_StageCommandRemake(mwp);
    help_set(0, 0);
    HelpOpen();
    SlgMenu_SetHelpMessage(MSG_BATTLE_MENU, 1, help_stage_msg_table[row]);
    // Starting on one of these rows means the last choice moved the turn info by -80, as
    // StageCommandSelect does, so it is brought back to 0 here.
    if (InfoSlidRow(row)) {
        SlgTurnInfo_SetMoveFlag(1, 0, 0, 0.1f);
        SlgTrunInfo_SetWinCursor(0);
    }
    mwp->step = 1;
}

void StageCommandSelect(SLGMENU_WORK* mwp) {
    StageBgFade(gGetDT());
    MenuWindowData* w = mwp->menu_work;
    mwp->select = MenuWindowSub(w);
    // The pause button closes the menu too, but not in a frame where a row was chosen.
    if (mwp->select == 0 && gPadPushF(0, PAD_FN_PAUSE)) mwp->select = -1;
    if (mwp->select == 0) {
        SlgMenu_SetHelpMessage(MSG_BATTLE_MENU, 1, help_stage_msg_table[std::clamp<int>(w->cursor_y, 0, 4)]);
        return;
    }
    mwp->step = 3;
    if (mwp->select > 0) {
        gSoundSECall(8);
        // `select` counts from 1 and the saved cursor from 0, so picking the third row stores 2
        // and reopens there.
        mwp->previous_cursor = mwp->select - 1;
    } else {
        // A negative result becomes the cancel command number, so the owner handles one set of
        // values.
        mwp->select = SLG_SMENUCOM_CANCEL;
        gSoundSECall(14);
        mwp->previous_cursor = 0;
    }
    help_set(1, -1);
    menu.help_bar.disp_flag = 0;
    if (mwp->select == SLG_SMENUCOM_BREAK || mwp->select == SLG_SMENUCOM_OPTION) {
        SlgTurnInfo_SetMoveFlag(1, 0, -80, 0.1f);
        SlgTrunInfo_SetWinCursor(1);
    } else {
        SlgTurnInfo_SetMoveFlag(0, 0, 0, 1.0f);
        SlgTrunInfo_SetWinCursor(0);
    }
}

int _slgMenu_StageCommand(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    case 0: StageCommandOpen(mwp); break;
    case 1:
        StageBgFade(gGetDT());
        if (MenuWindowMoveOpen(mwp->menu_work)) mwp->step = 2;
        break;
    case 2: StageCommandSelect(mwp); break;
    case 3:
        // Holds the picture at its current alpha while the owner acts on the choice.
        StageBgFade(0.0f);
        if (mwp->loop == 0) mwp->step = 4;
        break;
    case 4:
        StageBgFade(-gGetDT());
        if (MenuWindowMoveTarget(mwp->menu_work)) mwp->step = 5;
        break;
    default:
        // Released after the slide, since the closing step still draws it. The reset clears the
        // pointer, so SlgMenu_Quit does not free it twice.
        PanelFree(menu.bg.obj);
        menu.bg = STAGE_BG{};
        _slgMenu_CommandDispSwitch(mwp, 0);
        EndMenu(mwp);
        break;
    }
    return 0;
}

// Same life cycle as the stage command list, but the raw row number from 1 is left in `select`,
// and a cancel is not translated.
int _slgMenu_GiveUp(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    MenuWindowData* w = mwp->menu_work;
    switch (mwp->step) {
    case 0:
        mwp->select = 0;
        mwp->loop = 1;
        SlgMenu_SetMenu(w, -136, 82, 20, 82, 120, 62, 120, 62, SLIDE_TIME);
        w->cursor_x = 0;
        w->cursor_y = 0;
        _slgMenu_GiveUpRemake(mwp);
        mwp->step = 1;
        break;
    case 1:
        if (MenuWindowMoveOpen(w)) mwp->step = 2;
        break;
    case 2:
        mwp->select = MenuWindowSub(w);
        if (mwp->select != 0) mwp->step = 3;
        break;
    case 3:
        if (mwp->loop == 0) mwp->step = 4;
        break;
    case 4:
        if (MenuWindowMoveTarget(w)) mwp->step = 5;
        break;
    default:
        _slgMenu_CommandDispSwitch(mwp, 0);
        EndMenu(mwp);
        break;
    }
    return 0;
}

// The decide windows: the owner reads the pad and ends the loop.
int _slgMenu_Select(int menu_no) {
    SLGMENU_WORK* mwp = Work(menu_no);
    switch (mwp->step) {
    // All decide menus share one panel, so two running together would overwrite each other's lines
    // and advance the slide twice per frame.
    case 0:
        mwp->loop = 1;
        decide_win_set(menu_no, 0);
        mwp->step = 1;
        return 0;
    case 1:
        if (mwp->loop == 0) {
            decide_win_set(menu_no, 1);
            mwp->step = 2;
        }
        break;
    case 2:
        // The state turns to 3 in decide_win_draw, so this step has to keep queueing the draw
        // below or the wait would not end.
        if (menu.decide_win.open_close == 3) mwp->step = 3;
        break;
    default:
        // The same as EndMenu without its window part, because these menus show the shared panel
        // and not their own window.
        mwp->status = SLG_MENU_END;
        mwp->step = 0;
        return 0;
    }
    gTaskAdd1(TID_2D, TLV_2D_3, decide_win_draw, nullptr);
    return 0;
}

}  // namespace

// The definition lies outside the unnamed namespace, so it is declared here for the table that
// follows.
int _slgMenu_Command(int menu_no);

namespace {

// Indexed by menu type in SlgMenu_DispStart, so the order has to match the SLG_MENU_TYPE values.
// The decide windows share one function and tell themselves apart by menu number.
const SlgMenuFunc menu_func_table[SLG_MENU_TYPE_MAX] = {
    _slgMenu_Command,  _slgMenu_Rune,   _slgMenu_Item,        _slgMenu_Unite,        SlgMenu_TurnInfo,
    _slgMenu_Select,   _slgMenu_Select, _slgMenu_Select,      _slgMenu_Select,       _slgMenu_Select,
    _slgMenu_Select,   _slgMenu_RideOn, _slgMenu_CharaChange, _slgMenu_StageCommand, _slgMenu_Status,
    _slgMenu_GiveUp,   _slgMenu_Select,
};

bool UnitMoved() { return SlgPTurn_CheckUnitAction(0x1) != 0; }

// ---------------------------------------------------------------------------
// Command enabling.

bool TalkPossible(int u) {
    SLGGRID_POS up;
    SlgUnit_GetPos(u, &up);
    for (int i = 0; i < 12; i++) {
        const int p = SlgUnit_GetLoveUnit(u, i);
        // An empty slot is skipped and does not end the search, so later slots still count.
        if (p < 0) continue;
        if (SlgUnit_GetGridDist(u, p) != 1) continue;
        SLGGRID_POS pp;
        SlgUnit_GetPos(p, &pp);
        if (SlgUnit_CheckEnableTalk(u, p, &up, &pp)) return true;
    }
    // With no partner next to the unit, a talk event can still enable the command.
    return SlgTalk_CheckEventTalk(u) != 0;
}

// Used to refuse a member change, and a dismount from ride type 2, on a cell reserved for flying
// units.
bool OnFlyOnlyCell(int u) {
    SLGGRID_POS pos;
    SlgUnit_GetPos(u, &pos);
    return SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(&pos)) != 0;
}

bool ChangePossible(int u) {
    if (SlgPTurn_CheckUnitAction(0x40)) return false;
    if (!SlgChara_CheckFlag(SlgUnit_GetCharaID(u, 0), 0x80)) return false;
    if (SlgChara_GetBattleCharaNums() < 1) return false;
    return !OnFlyOnlyCell(u);
}

bool RidePossible(int u) {
    if (SlgUnit_GetUnitType(u) != SLGUNIT_TYPE_PLAYER) return false;
    if (SlgPTurn_CheckUnitAction(0x80)) return false;
    // For a mounted unit the command means getting off, so the tests for mounting below do not
    // apply.
    if (SlgUnit_IsRideOn(u)) return !(SlgRide_GetRideType(u) == 2 && OnFlyOnlyCell(u));
    if (SlgData_IsSupport(SlgUnit_GetCharaID(u, 0))) return false;
    return SlgRide_CheckAbleRideOnAll(u) != 0;
}

}  // namespace

// Returns 1 when the command may be chosen. It greys the rows, refuses a choice and steers the
// cursor past disabled rows, so all three agree.
int _slgMenu_CheckCommandUse(SLGMENU_WORK* mwp, int command) {
    if (command >= 11 || command < 0) return 0;
    const int u = mwp->unit_index;
    // The general blocks come first: status bits, then a game flag. A zero entry means that test
    // does not exist for the command.
    if (command_disable_status[command] && SlgUnit_CheckStatus(u, command_disable_status[command])) return 0;
    if (command_disable_bflag[command] && gFlagGetValue(command_disable_bflag[command])) return 0;
    switch (command) {
    case SLG_MENUCOM_MOVE: return UnitMoved() ? 0 : 1;
    case SLG_MENUCOM_ATTACK: return SlgUnit_IsInvalidAttackStatus(u) ? 0 : 1;
    case SLG_MENUCOM_RUNE:
        for (int i = 0; i < 3; i++)
            if (gSlgSphereGetInfo(SlgUnit_GetEquipSphere(u, i), 0x100)) return 1;
        return 0;
    case SLG_MENUCOM_ITEM:
        // One item in slots 2 to 9 whose use record has bit 2 is enough. Items without a use
        // record give null and are passed over.
        for (int i = 2; i <= 9; i++) {
            const SLG_ITEM_USE_DATA* use = SlgItem_GetUseItemPointer(SlgUnit_GetEquipItem(u, i));
            if (use && (use->use_info & 2)) return 1;
        }
        return 0;
    case SLG_MENUCOM_UNITE_ATTACK:
        for (int i = 0; i < 4; i++) {
            // A learned unite attack is enough to enable the row; points and member status are not
            // tested here, while AnnounceUnite does test them.
            const int id = SlgUnite_GetUniteAttackID(u, i);
            if (id >= 0 && SlgUnite_CheckLearnFlag(id)) return 1;
        }
        return 0;
    case SLG_MENUCOM_TALK: return TalkPossible(u) ? 1 : 0;
    case SLG_MENUCOM_CHANGE: return ChangePossible(u) ? 1 : 0;
    case SLG_MENUCOM_RIDEON: return RidePossible(u) ? 1 : 0;
    default: return 1;
    }
}

// Tells whether attacking from the present cell would have a target. CommandOpen uses it to place
// the cursor after a move.
int enemy_check(int unit_index) {
    const int c = SlgUnit_GetCharaID(unit_index, 0);
    if (c == 43) return 1;
    const int magic = SlgSupport_GetMagicID(unit_index);
    if (magic > 0) {
        // Distance from the unit to the furthest cell touched: the longest reach of one area plus
        // that of the other. With 3 and 1, a partner 4 cells away still counts.
        const int reach = SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, magic, 1)) +
                          SlgGrid_GetAreaDataMaxDist(SlgUnit_GetMagicArea(unit_index, magic, 0));
        for (int t = 0; t < UNIT_MAX; t++) {
            if (t == unit_index || !SlgUnit_GetAliveUnitWork(t)) continue;
            if (SlgUnit_IsPartner(unit_index, t) && SlgUnit_GetGridDist(unit_index, t) <= reach) return 1;
        }
        // A unit with a support spell is judged by partners alone, so no enemy search follows.
        return 0;
    }
    SLGGRID_POS pos;
    SlgUnit_GetPos(unit_index, &pos);
    SLGGRID_AREAINFO* area = SlgGrid_MakeAttackArea(&pos, SlgUnit_GetAttackArea(unit_index), 0,
                                                    SlgUnit_IsThrowWeapon(unit_index) ? 0 : 1, 0);
    int found = 0;
    // A null area leaves the answer at 0, and the loop stops at the first enemy or special object.
    for (int i = 0; area && i < area->pos_nums && !found; i++) {
        const int t = SlgUnit_GetUnitIndex(&area->pos[i]);
        if (t < 0) continue;
        const int type = SlgUnit_GetUnitType(t);
        found = type == SLGUNIT_TYPE_ENEMY || type == SLGUNIT_TYPE_SPOBJ;
    }
    // The area comes from SlgGrid_MakeAttackArea and is given back here whether or not a target
    // was found.
    if (area) SlgGrid_ResetAreaInfo(area);
    return found;
}

// Turning it on only records that a preview is showing; the caller has done the sorting. Turning
// it off restores the order: a unit that has moved keeps the order for a plain move, and one that
// has not gets the unmodified order back.
void set_precheck(int onoff) {
    if (onoff) {
        menu.flg_precheck = 1;
        return;
    }
    if (!menu.flg_precheck) return;
    menu.flg_precheck = 0;
    if (UnitMoved())
        SlgTurn_GetAfterOrderPreCheckSort(0, SlgTurn_GetActionWaitTime(0));
    else
        SlgTurn_GetAfterOrderSortReset();
}

void SlgMenu_SetMenu(MenuWindowData* mwp, int sx, int sy, int ex, int ey, int sw, int sh, int ew, int eh,
                     float time) {
    mwp->flag = 1;
    // Start, target and current position all begin at the same point, and the resting place goes
    // into x_end and y_end.
    mwp->x_start = mwp->x_target = mwp->rx = static_cast<float>(sx);
    mwp->y_start = mwp->y_target = mwp->ry = static_cast<float>(sy);
    mwp->x_end = static_cast<float>(ex);
    mwp->y_end = static_cast<float>(ey);
    mwp->w = static_cast<float>(sw);
    mwp->h = static_cast<float>(sh);
    mwp->w_end = static_cast<float>(ew);
    mwp->h_end = static_cast<float>(eh);
    // Speeds are the distance divided by time / 30, so `time` must not be 0. A slide from -170 to
    // -10 with time 0.2 gives 160 / (0.2 / 30) = 24000, and an axis that does not move gets 0.
    const float per = time * (1.0f / 30.0f);
    mwp->x_speed = std::abs(ex - sx) / per;
    mwp->y_speed = std::abs(ey - sy) / per;
    mwp->w_speed = std::abs(ew - sw) / per;
    mwp->h_speed = std::abs(eh - sh) / per;
}

namespace {

// A disabled row's label is grey.
void _slgMenu_CommandSetFontColor(MenuWindowData* row, int onoff) {
    MenuWindowDataStr* label = row ? row->str_window_top : nullptr;
    // An enabled row returns early and keeps the colour it was created with.
    if (!label || onoff) return;
    label->r = label->g = label->b = 64;
    label->a = 128;
}

void _slgMenu_CommandDispSwitch(SLGMENU_WORK* mwp, int on_off) {
    if (mwp->menu_work) mwp->menu_work->flag = static_cast<u_char>(on_off);
    // Each row is a window with its own flag, so hiding the parent's flag alone is not relied on.
    // Unused slots are null.
    for (MenuWindowData* row : mwp->mw_sub)
        if (row) row->flag = static_cast<u_char>(on_off);
}

// Gives 0 for a row outside the list, which callers treat as no command.
int RowCommand(int row) { return row >= 0 && row < COMMAND_NUM ? menu.command_offset[row] : 0; }

void _slgMenu_CommandRemake(SLGMENU_WORK* mwp) {
    MenuWindowData* w = mwp->menu_work;
    MenuWindowChildWindowFree(w);
    std::memset(mwp->mw_sub, 0, sizeof mwp->mw_sub);
    w->cursor_x_num = 1;
    w->cursor_y_num = static_cast<s8>(mwp->items_max);
    if (w->cursor_x_max == 0 && w->cursor_y_max == 0) {
        w->cursor_x_max = 1;
        w->cursor_y_max = static_cast<short>(mwp->items_max);
    }
    MenuWindowSetCursorOn(w, 1);
    const int u = mwp->unit_index;
    const int c = SlgUnit_GetCharaID(u, 0);
    // The tables are shared by all units, so the default is restored first; otherwise the label of
    // a previously shown character would remain. Character 31, for example, then gets label 30 and
    // help 51.
    command_msg_table[SLG_MENUCOM_ATTACK - 1] = 2;
    help_message_id[SLG_MENUCOM_ATTACK - 1] = 39;
    for (const auto& r : attack_relabel)
        if (r[0] == c) {
            command_msg_table[SLG_MENUCOM_ATTACK - 1] = r[1];
            help_message_id[SLG_MENUCOM_ATTACK - 1] = r[2];
        }
    const bool riding = SlgUnit_IsRideOn(u) != 0;
    command_msg_table[SLG_MENUCOM_RIDEON - 1] = riding ? 27 : 26;
    help_message_id[SLG_MENUCOM_RIDEON - 1] = riding ? 73 : 45;
    for (int i = 0; i < mwp->items_max; i++) {
        MenuWindowData* row = MenuWindowCreateWindowCursor(w, 0, i, 0, 72 + 24 * i, 150 + AddW(), 24);
        mwp->mw_sub[i] = row;
        MenuWindowDataStr* label =
            MenuWindowSetMessageID(row, MSG_BATTLE_MENU, command_msg_table[RowCommand(i) - 1], 26, 1);
        if (!_slgMenu_CheckCommandUse(mwp, RowCommand(i))) _slgMenu_CommandSetFontColor(row, 0);
        if (label) label->font_type = 0;
    }
}

void AnnounceUnite(int u) {
    // At most one announcement is made until SlgMenu_ClearUniteFlag clears the flag.
    if (gFlagGetValue(FLAG_UNITE_ANNOUNCED)) return;
    for (int slot = 0; slot < 4; slot++) {
        const int id = SlgUnite_GetUniteAttackID(u, slot);
        if (id < 0) continue;
        if (!SlgUnite_CheckUsableUnitePoint(id) || SlgUnite_CheckMemberStatus(id) != 1) continue;
        // Skips attacks that were already announced and those not yet learned, then goes on to the
        // unit's next slot.
        if (SlgTalk_CheckFukidashiUniteOK(id) || !SlgUnite_CheckLearnFlag(id)) continue;
        SlgTalk_SetFukidashiUniteOK(id);
        SlgFukidashi_SetSerifu(u, 0, id, 24);
        gFlagSetValue(FLAG_UNITE_ANNOUNCED, 1);
        return;
    }
}

void CommandOpen(SLGMENU_WORK* mwp) {
    mwp->loop = 1;
    mwp->cancel = 0;
    mwp->select = 0;
    mwp->items_max = COMMAND_NUM;
    int n = 0;
    for (int id = 1; id <= COMMAND_NUM; id++) {
        // Hidden commands close up the list: if id 7 is hidden, row 6 holds id 8 and items_max
        // becomes 9.
        if ((id == SLG_MENUCOM_CHANGE && gFlagGetValue(FLAG_NO_CHANGE)) ||
            (id == SLG_MENUCOM_RIDEON && gFlagGetValue(FLAG_NO_RIDE))) {
            mwp->items_max--;
            continue;
        }
        menu.command_offset[n++] = static_cast<short>(id);
    }
    for (; n < COMMAND_NUM; n++) menu.command_offset[n] = 0;
    MenuWindowData* w = mwp->menu_work;
    SlgMenu_SetMenu(w, -(160 + AddW()), 0, -10, 0, 130 + AddW(), 0, 130 + AddW(), 0, SLIDE_TIME);
    const int u = mwp->unit_index;
    const int last = mwp->items_max - 1;
    int row;
    // A saved row wins, limited to the current length. Row 0 cannot be told from no saved row and
    // takes the other branches: the last row for a blocking status, the first before moving, and
    // after moving row 1 with a target in reach or else the last.
    if (mwp->previous_cursor)
        row = mwp->previous_cursor < mwp->items_max ? mwp->previous_cursor : last;
    else if (SlgUnit_CheckStatus(u, 0xA80000))
        row = last;
    else if (!UnitMoved())
        row = 0;
    else
        row = enemy_check(u) ? 1 : last;
    w->cursor_x = 0;
    w->cursor_y = static_cast<s8>(row);
    _slgMenu_CommandRemake(mwp);
    if (SlgUnit_GetUnitType(u) == SLGUNIT_TYPE_PLAYER) {
        help_set(0, 0);
    }
    SlgFukidashi_CheckRecover(SlgUnit_GetUnitWork(u));
    // Limited to an opening without a saved row, so coming back from a sub-menu does not repeat
    // the speech bubble.
    if (UnitMoved() && mwp->previous_cursor == 0) {
        for (int slot = 0; slot < 4; slot++)
            if (SlgUnite_CheckUsableUniteAttack(u, slot)) {
                SlgFukidashi_SetSerifu(u, 0, 0, 25);
                break;
            }
    }
    AnnounceUnite(u);
    // Reopening the list means the earlier choice was dropped, so its turn order preview is taken
    // back.
    set_precheck(0);
    mwp->step = 1;
}

void CommandSelect(SLGMENU_WORK* mwp) {
    MenuWindowData* w = mwp->menu_work;
    mwp->select = MenuWindowSub(w);
    if (mwp->cancel) mwp->select = -1;
    // Besides a choice or a cancel, the owner can end the list through SlgMenu_EndLoop, which
    // arrives here with select still 0.
    if (mwp->select != 0 || mwp->loop == 0) {
        if (mwp->select > 0 && !_slgMenu_CheckCommandUse(mwp, RowCommand(mwp->select - 1))) {
            mwp->select = 0;   // a disabled command cannot be chosen
            return;
        }
        mwp->step = 3;
        if (mwp->select < 1) {
            gSoundSECall(14);
            if (UnitMoved() && !SlgPTurn_CheckUnitAction(0x10000)) {
                // The reset is called directly because set_precheck(0) would sort for a plain move
                // as long as the unit counts as moved.
                SlgTurn_GetAfterOrderSortReset();
                menu.flg_precheck = 0;
            }
            return;
        }
        gSoundSECall(8);
        const int row = mwp->select - 1;
        mwp->previous_cursor = row;
        const int command = RowCommand(row);
        // Stays -1 for the other commands. Rune, item and unite attack make their preview later,
        // in their own menus, when the exact action is known.
        int kind = -1;
        switch (command) {
        case SLG_MENUCOM_MOVE: kind = 0; break;
        case SLG_MENUCOM_ATTACK: kind = 1; break;
        case SLG_MENUCOM_TALK: kind = 5; break;
        case SLG_MENUCOM_WAIT: kind = 8; break;
        default: break;
        }
        if (kind >= 0) {
            SlgTurn_GetAfterOrderPreCheckSort(0, SlgTurn_GetActionWaitTime(kind));
            set_precheck(1);
        }
        if (SlgUnit_GetUnitType(mwp->unit_index) == SLGUNIT_TYPE_PLAYER) {
            help_set(0, command_msg_table[command - 1]);
        }
        return;
    }
    // Moving onto disabled rows with the d-pad passes over them.
    const u16 rep = gPadRepeat(0);
    const int dir = (rep & PAD_UP) ? -1 : (rep & PAD_DOWN) ? 1 : 0;
    if (!dir) return;
    // At most one pass over the list, so it ends even when every row is disabled. Adding items_max
    // keeps the sum from going negative: up from row 0 of 10 gives (0 - 1 + 10) % 10 = 9.
    for (int n = 0; n < mwp->items_max; n++) {
        if (_slgMenu_CheckCommandUse(mwp, RowCommand(w->cursor_y))) break;
        w->cursor_y = static_cast<s8>((w->cursor_y + dir + mwp->items_max) % mwp->items_max);
    }
}

}  // namespace

int _slgMenu_Command(int menu_no) {
    SLGMENU_WORK* mwp = menu.local_menu_work[menu_no];
    switch (mwp->step) {
    case 0: CommandOpen(mwp); break;
    case 1:
        if (MenuWindowMoveOpen(mwp->menu_work)) mwp->step = 2;
        break;
    case 2: CommandSelect(mwp); break;
    case 3:
        // The list remains open behind the sub-menus until the owner calls SlgMenu_EndLoop.
        if (mwp->loop == 0) mwp->step = 4;
        break;
    case 4:
        if (MenuWindowMoveTarget(mwp->menu_work)) mwp->step = 5;
        break;
    default:
        _slgMenu_CommandDispSwitch(mwp, 0);
        EndMenu(mwp);
        return 0;
    }
    // Reached in every step but the last, so the help line follows the cursor during the slides as
    // well.
    const int command = RowCommand(mwp->menu_work->cursor_y);
    if (command > 0) SlgMenu_SetHelpMessage(MSG_BATTLE_MENU, 1, help_message_id[command - 1]);
    return 0;
}

void SlgMenu_Init() {
    menu = SlgMenuStatic{};
    // Zeroed memory gives each record step 0, no choice and no saved cursor.
    menu.block = zuCalloc(SLG_MENU_TYPE_MAX, sizeof(SLGMENU_WORK));
    auto* records = static_cast<SLGMENU_WORK*>(menu.block);
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        SLGMENU_WORK* m = &records[i];
        menu.local_menu_work[i] = m;
        if (i == SLG_MENU_TYPE_COMMAND || i == SLG_MENU_TYPE_STAGE_COMMAND) {
            m->menu_work = MenuWindowCreateTextureCursorBase(2, 3, 0, 0);
        } else {
            m->menu_work = MenuWindowCreate(3, 1, 0, 0, 10, 10);
            // Plain windows start hidden; a menu that uses its window shows it through
            // SlgMenu_SetMenu.
            m->menu_work->flag = 0;
        }
        m->menu_no = i;
    }
    SlgMenu_TurnInfoInit(menu.local_menu_work[SLG_MENU_TYPE_TURNINFO]);
    gMessageSetDarAddress(MSG_BATTLE_MENU, MSG_BATTLE_MENU_DAR);
    SlgMenu_UnitInfoInit();
    SlgTask_AddTaskMain(MENU_TASK_PRIORITY, SlgMenu_Exec, nullptr, "SlgMenu_Exec");
    help_init();
    decide_win_init();
    SlgMenu_GridInit();
    menu.flg_precheck = 0;
    skip_init();
}

void SlgMenu_Quit() {
    gMessageSetDarAddress(MSG_BATTLE_MENU, -1);
    for (SLGMENU_WORK* m : menu.local_menu_work) {
        if (!m) continue;
        // The windows go first, because the pointers to them live in the block that is freed
        // further down.
        MenuWindowFree(m->menu_work);
        std::memset(m, 0, sizeof *m);
    }
    SlgMenu_UnitInfoQuit();
    SlgMenu_TurnInfoQuit();
    help_quit();
    decide_win_quit();
    SlgMenu_GridQuit();
    skip_quit();
    // The picture still exists if the stage command menu was stopped before its last step.
    PanelFree(menu.bg.obj);
    if (menu.block) zuFree(menu.block);
    // Clears the record pointers too, so SlgMenu_GetWork returns null from here on and the public
    // calls do nothing.
    menu = SlgMenuStatic{};
}

int SlgMenu_Exec(void*) {
    // Menus run before the help bar, so the text and open state they set are used in the same
    // frame.
    for (int i = 0; i < SLG_MENU_TYPE_MAX; i++) {
        SLGMENU_WORK* m = menu.local_menu_work[i];
        if (m && m->status == SLG_MENU_DO) m->func(i);
    }
    SlgMenu_UnitInfoMain();
    const int mode = SlgGame_GetMode();
    // Mode 1 updates the help bar and the grid display, mode 0 the grid display alone, and other
    // modes neither.
    if (mode == 1) {
        help_main();
        SlgMenu_GridMain();
    } else if (mode == 0) {
        SlgMenu_GridMain();
    }
    skip_main();
    return 0;
}

SLGMENU_WORK* SlgMenu_GetWork(int menu_no) {
    // Gives null for an unknown menu type, and for every type before SlgMenu_Init or after
    // SlgMenu_Quit.
    return menu_no >= 0 && menu_no < SLG_MENU_TYPE_MAX ? menu.local_menu_work[menu_no] : nullptr;
}

void SlgMenu_DispStart(int menu_no, int) {
    SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    // Starting a running menu is ignored, so its progress is not lost.
    if (!m || m->status == SLG_MENU_DO) return;
    m->loop = 1;
    m->status = SLG_MENU_DO;
    m->step = 0;
    // The saved cursor is deliberately not among the fields reset here: that is how a menu reopens
    // on its last row.
    m->select = 0;
    m->func = menu_func_table[menu_no];
    m->unit_index = -1;
}

void SlgMenu_DispStartWithUnitIndex(int menu_no, int unit_index) {
    SlgMenu_DispStart(menu_no);
    // Has to follow the start, which sets the unit to -1. Step 0 reads the unit at the next
    // SlgMenu_Exec, so setting it now is early enough.
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->unit_index = unit_index;
}

void SlgMenu_EndLoop(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->loop = 0;
}

int SlgMenu_IsEnd(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    // A missing record counts as ended, so a caller waiting on it does not wait forever.
    return !m || m->status == SLG_MENU_END || m->status == SLG_MENU_IDLE ? 1 : 0;
}

void SlgMenu_SetCancel(int menu_no) {
    // Read by the command list while it is choosing. Its opening step clears the flag, so a
    // request made before that step is lost.
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->cancel = 1;
}

int SlgMenu_GetSelect(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    if (!m) return 0;
    // The command list stores a row, which is translated to a command id here because hidden
    // commands shift the rows. Zero and negative results pass through.
    if (menu_no == SLG_MENU_TYPE_COMMAND && m->select > 0) return RowCommand(m->select - 1);
    return m->select;
}

namespace {
int MenuSelect(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    return m ? m->select : 0;
}
int MenuSelectSub(int menu_no) {
    const SLGMENU_WORK* m = SlgMenu_GetWork(menu_no);
    return m ? m->select_sub : 0;
}
}  // namespace

int SlgMenu_GetSelectRune() { return MenuSelectSub(SLG_MENU_TYPE_RUNE); }
int SlgMenu_GetSelectMagic() {
    // A select_sub of -1 is the rune menu's mark for a cancel; `select` itself is 0 then.
    return MenuSelectSub(SLG_MENU_TYPE_RUNE) == -1 ? -1 : MenuSelect(SLG_MENU_TYPE_RUNE);
}
int SlgMenu_GetSelectItem(int menu_no) { return MenuSelect(menu_no); }
int SlgMenu_GetSelectItemPos() { return MenuSelectSub(SLG_MENU_TYPE_ITEM); }
int SlgMenu_GetSelectUnite(int menu_no) { return MenuSelect(menu_no); }
int SlgMenu_GetSelectRideOnChara() { return MenuSelect(SLG_MENU_TYPE_RIDEON); }
int SlgMenu_GetSelectChangeChara() { return MenuSelect(SLG_MENU_TYPE_CHARACHANGE); }

void SlgMenu_InitCursorPosition(int menu_no) {
    if (SLGMENU_WORK* m = SlgMenu_GetWork(menu_no)) m->previous_cursor = 0;
    // The spell cursor is cleared along with the requested menu, so a new unit does not start on
    // the previous one's spell.
    if (SLGMENU_WORK* m = SlgMenu_GetWork(SLG_MENU_TYPE_RUNE)) m->previous_cursor = 0;
    set_precheck(0);
}

void SlgMenu_ClearUniteFlag() { gFlagSetValue(FLAG_UNITE_ANNOUNCED, 0); }

void SlgMenu_SetHelpMessage(int message_type, int type, int id) { HelpLine(message_type, type, id); }
// Keeps the text, so the lines are still visible while the bar slides away.
void SlgMenu_SetHelpCloseMessage() { menu.help_bar.open_close = 1; }
// The closed share of the slide, from 0 when open to 1 when closed.
float SlgMenu_GetHelpBarTime() { return menu.help_bar.timer * 10.0f; }

void SlgMenu_SetSkipIcon(int disp_flag) {
    SKIP_ICON& s = menu.skip;
    if (!disp_flag) {
        // With no icon there is nothing to fade, so the state is just reset. An existing icon
        // fades out and is released by skip_main.
        if (!s.obj)
            s = SKIP_ICON{};
        else
            s.step = 2;
        return;
    }
    // An icon that is still fading out is reused with its timer, so it brightens again from its
    // present alpha and does not jump back to 0.
    if (!s.obj) {
        if (!(s.obj = PanelCreate(&skip_info))) return;
        s.timer = 0.0f;
        s.alpha = 0;
    }
    gObject2d_SetPosXYZWH(s.obj, 16, 16, static_cast<int>(zuGraphicBufferZmax()), skip_info.w, skip_info.h);
    s.step = 1;
}
