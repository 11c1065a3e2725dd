/*
 * Keeps the title bar window and the texts placed on it: title, key guide, a single help text, and
 * a help line put together from three or five pieces. The setters hold on to each text they
 * create, so a later call can move or rewrite it instead of adding another. Those pointers are
 * only good for the bar they were created on, so the record is emptied whenever the bar is deleted
 * or replaced. Without a bar the setters do nothing.
 */
#include "src/game/slg/menu/slg_menu_titlebar.h"

#include <initializer_list>

#include "src/game/g_font.h"
#include "src/game/g_message.h"

namespace {

// The pieces help0 to help4 run from left to right. The member line uses all five, with numbers in
// 1 and 3; the number and level lines use 0 to 2, with the value in 1.
struct TitlebarWork {
    MenuWindowData* menu_titlebar;
    MenuWindowDataStr* menu_titlebar_title;
    MenuWindowDataStr* menu_titlebar_key;
    MenuWindowDataStr* menu_titlebar_help;
    MenuWindowDataStr* menu_titlebar_help0;
    MenuWindowDataStr* menu_titlebar_help1;
    MenuWindowDataStr* menu_titlebar_help2;
    MenuWindowDataStr* menu_titlebar_help3;
    MenuWindowDataStr* menu_titlebar_help4;
};
TitlebarWork titlebar_work;

constexpr int TITLE_CX = 128, TEXT_Y = 42, KEY_X = 628, HELP_X = 32, HELP_Y = 16;
constexpr int FIGURE_W = 21;
constexpr int MEMBER_MSG_TYPE = 10, MEMBER_MSG0 = 22, MEMBER_MSG1 = 23, MEMBER_MSG2 = 24;

// Static storage is needed because the text part keeps a pointer to the letter, not just for the
// length of the call.
char skill_level_tex[7][2] = {" ", "E", "D", "C", "B", "A", "S"};

struct Colour {
    s16 r, g, b, a;
};
constexpr Colour TITLE_COL = {37, 28, 24, 128}, KEY_COL = {128, 128, 128, 128}, HELP_COL = {37, 28, 14, 128};

void Paint(MenuWindowDataStr* s, Colour c) {
    s->r = c.r;
    s->g = c.g;
    s->b = c.b;
    s->a = c.a;
}

int Width(int msg_data, int msg_id) { return gMessageGetWidth(msg_data, 0, msg_id, 0); }
int Figures(int n) { return 1 + n / 10; }

// Takes the pointer by reference and sets it to null, since the setters decide between rewriting
// and creating by testing it.
void Free(MenuWindowDataStr*& s) {
    if (!s) return;
    StrMenuWindowFree0(s);
    s = nullptr;
}

enum TextKind { TEXT_TITLE, TEXT_KEY, TEXT_HELP };

// One of the single texts: removed by id 0, rewritten in place, or added.
void SetText(MenuWindowDataStr*& s, TextKind kind, int msg_data, int msg_id) {
    TitlebarWork& w = titlebar_work;
    if (!w.menu_titlebar) return;
    if (msg_id == 0) {
        Free(s);
        return;
    }
    short x = HELP_X, y = HELP_Y;
    if (kind == TEXT_TITLE) {
        // Centres the title on x 128: a width of 100 starts it at 78.
        x = static_cast<short>(static_cast<int>(TITLE_CX - Width(msg_data, msg_id) / 2.0f));
        y = TEXT_Y;
    } else if (kind == TEXT_KEY) {
        x = KEY_X;
        y = TEXT_Y;
    }
    // The position is set again because the title's start depends on the new width. Colour and
    // alignment stay as they were given at creation.
    if (s) {
        s->msg_type = static_cast<s16>(msg_data);
        s->msg_id = static_cast<s16>(msg_id);
        s->rx = x;
        s->ry = y;
        return;
    }
    s = MenuWindowSetMessageID(w.menu_titlebar, msg_data, msg_id, x, y);
    switch (kind) {
        case TEXT_TITLE: Paint(s, TITLE_COL); break;
        case TEXT_KEY:
            Paint(s, KEY_COL);
            s->a_bk = 128;
            s->shadow = 1;
            // Makes x the right end of the text, so key guides of any length finish at the same
            // edge.
            s->right = 1;
            break;
        case TEXT_HELP: Paint(s, HELP_COL); break;
    }
}

MenuWindowDataStr* HelpText(int msg_data, int msg_id, int x) {
    MenuWindowDataStr* s = MenuWindowSetMessageID(titlebar_work.menu_titlebar, msg_data, msg_id, static_cast<short>(x), HELP_Y);
    Paint(s, HELP_COL);
    return s;
}

// With right at 1, x is where the number ends; with 0, it is where it starts. Callers work out x
// to match.
MenuWindowDataStr* HelpNumber(int nums, int x, int right) {
    MenuWindowDataStr* s =
        MenuWindowSetNumber(titlebar_work.menu_titlebar, nums, Figures(nums), static_cast<short>(x), HELP_Y);
    s->font_type = 0;
    s->right = static_cast<s8>(right);
    Paint(s, HELP_COL);
    return s;
}

// The alignment from creation is kept, so x must have the same meaning as it had then.
void SetNumber(MenuWindowDataStr* s, int nums, int x) {
    s->number = nums;
    s->figure = static_cast<s8>(Figures(nums));
    s->rx = static_cast<s16>(x);
}

void Move(MenuWindowDataStr* s, int x) { s->rx = static_cast<s16>(x); }

// The two texts of a three-piece help line, the second at x2.
void MoveTexts(int x2) {
    // Only positions change; the two messages stay as created. To show other wording,
    // SlgMenu_DeleteTitlebar_HelpMsg_Nums has to be called first.
    TitlebarWork& w = titlebar_work;
    if (w.menu_titlebar_help0) Move(w.menu_titlebar_help0, HELP_X);
    if (w.menu_titlebar_help2) Move(w.menu_titlebar_help2, x2);
}

}  // namespace

// Forgets the bar and its texts without freeing them, so it is for a start where nothing is held.
void SlgMenu_InitTitlebar() { titlebar_work = {}; }

MenuWindowData* SlgMenu_CreateTitlebar() {
    TitlebarWork& w = titlebar_work;
    MenuWindowData* tb = MenuWindowCreate(WINDOW_TYPE_TEXTURE, SLGMENU_TITLEBAR_TEX, 0, 0, 0, 0);
    MenuWindowSetTextureWH(tb);
    tb->x_start = tb->rx = 0;
    // Starts 128 above the top, from where it can slide down.
    tb->y_start = tb->ry = -128;
    tb->x_speed = tb->y_speed = 16;
    // Drops whatever was held without freeing it, so an earlier bar must be deleted first or still
    // be held by its owner. The text pointers must go too, as they belong to that bar.
    w = {};
    w.menu_titlebar = tb;
    return tb;
}

// Returns null so that the caller can clear its own pointer in the same statement.
MenuWindowData* SlgMenu_DeleteTitlebar() {
    MenuWindowFree(titlebar_work.menu_titlebar);
    titlebar_work = {};
    return nullptr;
}

MenuWindowData* SlgMenu_GetTitlebar() { return titlebar_work.menu_titlebar; }
MenuWindowDataStr* SlgMenu_GetTitlebar1() { return titlebar_work.menu_titlebar_help1; }

// Takes over a window created elsewhere and frees the one held before, so tb must not be that same
// window. The text pointers start empty when a bar was replaced.
MenuWindowData* SlgMenu_SetTitlebar(MenuWindowData* tb) {
    if (titlebar_work.menu_titlebar) SlgMenu_DeleteTitlebar();
    titlebar_work.menu_titlebar = tb;
    return tb;
}

void SlgMenu_SetTitlebar_TitleMsg(int msg_data, int msg_id) {
    SetText(titlebar_work.menu_titlebar_title, TEXT_TITLE, msg_data, msg_id);
}
void SlgMenu_SetTitlebar_KeyMsg(int msg_data, int msg_id) {
    SetText(titlebar_work.menu_titlebar_key, TEXT_KEY, msg_data, msg_id);
}
void SlgMenu_SetTitlebar_HelpMsg(int msg_data, int msg_id) {
    SetText(titlebar_work.menu_titlebar_help, TEXT_HELP, msg_data, msg_id);
}
void SlgMenu_SetTitlebar_HelpMsgL(int msg_data, int msg_id) { SlgMenu_SetTitlebar_HelpMsg(msg_data, msg_id); }

void SlgMenu_SetTitlebar_HelpMsg_MemberNums(int nums, int nums0) {
    TitlebarWork& w = titlebar_work;
    if (!w.menu_titlebar) return;
    // A total of 0 or one below the count is not shown; the line is removed instead.
    if (nums0 < nums || nums0 == 0) {
        SlgMenu_DeleteTitlebar_HelpMsg_Nums();
        return;
    }
    // x1 is both the end of the first number and the start of the second text, and x3 does the
    // same for the second pair. With texts 60 and 20 wide and the numbers 3 and 6, x1 is 32 + 60 +
    // 21 = 113 and x3 is 113 + 20 + 21 = 154.
    const int x1 = HELP_X + Width(MEMBER_MSG_TYPE, MEMBER_MSG0) + FIGURE_W * Figures(nums);
    const int x3 = x1 + Width(MEMBER_MSG_TYPE, MEMBER_MSG1) + FIGURE_W * Figures(nums0);
    // Five pieces can only come from this function, so they can be reused; a three-piece line
    // fails the test and is removed before building.
    if (w.menu_titlebar_help0 && w.menu_titlebar_help1 && w.menu_titlebar_help2 && w.menu_titlebar_help3 &&
        w.menu_titlebar_help4) {
        SetNumber(w.menu_titlebar_help1, nums, x1);
        Move(w.menu_titlebar_help2, x1);
        SetNumber(w.menu_titlebar_help3, nums0, x3);
        Move(w.menu_titlebar_help4, x3);
        return;
    }
    SlgMenu_DeleteTitlebar_HelpMsg_Nums();
    w.menu_titlebar_help0 = HelpText(MEMBER_MSG_TYPE, MEMBER_MSG0, HELP_X);
    w.menu_titlebar_help1 = HelpNumber(nums, x1, 1);
    w.menu_titlebar_help2 = HelpText(MEMBER_MSG_TYPE, MEMBER_MSG1, x1);
    w.menu_titlebar_help3 = HelpNumber(nums0, x3, 1);
    w.menu_titlebar_help4 = HelpText(MEMBER_MSG_TYPE, MEMBER_MSG2, x3);
}

void SlgMenu_SetTitlebar_HelpMsg_NumBetween(int msg_data0, int msg_id0, int nums, int msg_data1, int msg_id1) {
    TitlebarWork& w = titlebar_work;
    if (!w.menu_titlebar) return;
    // The number starts right after the first text: a text 100 wide and the number 5 give x1 = 132
    // and x2 = 153.
    const int x1 = HELP_X + Width(msg_data0, msg_id0);
    const int x2 = x1 + FIGURE_W * Figures(nums);
    // Takes an existing middle piece to be a number, so a level or member line must be deleted
    // before changing to this one.
    if (w.menu_titlebar_help1) {
        SetNumber(w.menu_titlebar_help1, nums, x1);
        MoveTexts(x2);
        return;
    }
    SlgMenu_DeleteTitlebar_HelpMsg_Nums();
    w.menu_titlebar_help0 = HelpText(msg_data0, msg_id0, HELP_X);
    w.menu_titlebar_help1 = HelpNumber(nums, x1, 0);
    w.menu_titlebar_help2 = HelpText(msg_data1, msg_id1, x2);
}

void SlgMenu_SetTitlebar_HelpMsg_LevelBetween(int msg_data0, int msg_id0, int level, int msg_data1, int msg_id1) {
    TitlebarWork& w = titlebar_work;
    if (!w.menu_titlebar) return;
    // The level comes from the game state: one outside the letters reads as
    // the blank.
    char* letter = skill_level_tex[level >= 0 && level < 7 ? level : 0];
    // Letters differ in width, unlike the fixed step used per figure, so the letter is measured in
    // font type 0, the same one it is drawn with.
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFontType(&gfw, 0);
    const int x1 = HELP_X + Width(msg_data0, msg_id0);
    const int x2 = x1 + GFontGetWide(&gfw, 0, "%s", letter);
    // Only the pointer to the letter is exchanged. As above, the middle piece must come from this
    // function and not from a number line.
    if (w.menu_titlebar_help1) {
        w.menu_titlebar_help1->str = letter;
        Move(w.menu_titlebar_help1, x1);
        MoveTexts(x2);
        return;
    }
    SlgMenu_DeleteTitlebar_HelpMsg_Nums();
    w.menu_titlebar_help0 = HelpText(msg_data0, msg_id0, HELP_X);
    w.menu_titlebar_help1 = MenuWindowSetStr(w.menu_titlebar, letter, static_cast<short>(x1), HELP_Y);
    w.menu_titlebar_help1->font_type = 0;
    Paint(w.menu_titlebar_help1, HELP_COL);
    w.menu_titlebar_help2 = HelpText(msg_data1, msg_id1, x2);
}

// Pieces that are not there are skipped, so it can be called at any time; the single help text is
// left alone.
void SlgMenu_DeleteTitlebar_HelpMsg_Nums() {
    TitlebarWork& w = titlebar_work;
    // Goes through the addresses of the fields, so that Free clears the record itself and not a
    // copy of the pointer.
    for (MenuWindowDataStr** s : {&w.menu_titlebar_help0, &w.menu_titlebar_help1, &w.menu_titlebar_help2,
                                  &w.menu_titlebar_help3, &w.menu_titlebar_help4})
        Free(*s);
}
