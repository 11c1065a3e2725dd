/*
 * Builds one line of text for an event dialog, works out its pixel width and draws it in a frame.
 * The MenuDialogDisp calls only choose a kind number; the shared steps turn it into a message id,
 * join the message with a name or amount where there is one, and end in DispDialog_. The width is
 * added up from separate measurements of the parts, not from the finished line, so a change to the
 * text layout needs its padding changed too. DispDialogPre_ has to bind the dialog archive before
 * its messages are measured or read.
 */
#include "src/game/menu/menu_dialog.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>

#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/menu/menu_window.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_unite.h"
#include "zu/scene/zu_scene.h"

namespace {

// Lines are built in fixed buffers and cut at their ends: names, messages and
// amounts come from archives and the game state.
constexpr size_t LINE_MAX = 256;
constexpr size_t NAME_MAX = 512;
constexpr size_t COUNT_MAX = 32;

constexpr int BUTTON_W = 21;     // room of the button mark
constexpr int MARGIN_W = 7;      // gap between a count or amount and its text
constexpr int ITEM_PAD_W = 18;   // the spaces and full stop around an item name
constexpr int UNITE_PAD_W = 21;
constexpr int FONT_ITEM = 10;
constexpr int FONT_NAME = 0;
constexpr int MSG_BUTTON = 0;
constexpr int MSG_UNKNOWN = 29;   // a kind outside the tables
constexpr int MSG_TYPE_CHARA = 4;
constexpr int MSG_TYPE_ITEM = 6;
constexpr int MSG_TYPE_UNITE = 8;

// Message ids indexed by the dialog_type that the calls at the end of the file pass, so the order
// of entries must follow those numbers. The ids need not ascend: in party_msg kind 2 gives 8 and
// kind 3 gives 6.
constexpr int item_msg[] = {1, 2, 3, 18, 19, 26};
constexpr int party_msg[] = {4, 5, 8, 6, 7, 24, 25};
constexpr int potch_msg[] = {9, 10, 11, 12, 22, 27};
constexpr int common_msg[] = {13, 14, 15, 20, 21, 23, 28};
constexpr int unite_msg[] = {16, 17};

// These repeat the kind numbers passed by MenuDialogDispItemFull and MenuDialogDispPotchFull; both
// kinds leave the number out of the text.
enum { ITEM_FULL = 1 };
enum { POTCH_FULL = 3 };

template <size_t N>
int KindMsg(const int (&table)[N], int dialog_type) {
    // A kind outside the table, negative ones included, falls back to MSG_UNKNOWN: with unite_msg,
    // 1 gives 17 and 2 gives 29.
    return dialog_type >= 0 && static_cast<size_t>(dialog_type) < N ? table[dialog_type] : MSG_UNKNOWN;
}

// Appends pieces to a line, cut at the line's end.
void Append(char* line, size_t size, std::initializer_list<const char*> pieces) {
    // The line must already be a terminated string shorter than size; otherwise the room computed
    // below would wrap around.
    size_t len = std::strlen(line);
    for (const char* piece : pieces) {
        // One byte is kept for the terminator: a 256-byte line holding 250 characters takes at
        // most 5 more, and later pieces then add nothing.
        const size_t n = std::min(std::strlen(piece), size - 1 - len);
        std::memcpy(line + len, piece, n);
        len += n;
    }
    line[len] = 0;
}

// The text of a message, cut to `size` bytes; empty when the message is
// missing.
void MsgString(char* out, size_t size, int msg_type, int msg_id) {
    // Set first so that each early return leaves a terminated string Append can extend.
    out[0] = 0;
    int max = 0;
    const u16* codes = gMessageGetCodeRange(msg_type, msg_id, &max);
    if (!codes) return;
    // The decoder is given no size, so it writes to a buffer of its own and Append makes the cut
    // to the caller's size afterwards.
    char text[MSG_STRING_MAX];
    if (!gMessageGetStringFromCode(text, codes)) return;
    Append(out, size, {text});
}

// The screen size of the current scene; before any scene exists, the size
// every scene starts with.
constexpr int SCREEN_W = 640, SCREEN_H = 448;
int CentreX() { return (zu_scene_global_work.current ? zu_scene_global_work.current->width : SCREEN_W) / 2; }
int CentreY() { return (zu_scene_global_work.current ? zu_scene_global_work.current->height : SCREEN_H) / 2; }

int ItemForm(int item_id, int num, int dialog_type) {
    return DispItemDialog_(item_id, num, dialog_type, CentreX(), CentreY(), 1);
}
int PotchForm(s64 potch, int dialog_type) { return DispPotchDialog_(potch, dialog_type, CentreX(), CentreY(), 1); }
int UniteForm(int unite_id, int dialog_type) { return DispUniteDialog_(unite_id, dialog_type, CentreX(), CentreY(), 1); }

// "<name> <message>": a character or unite attack name before the kind's
// message.
int NamedDialog(int name_type, int name_id, int msg, int pad_w, int x, int y, int is_disp_button) {
    DispDialogPre_();
    // pad_w covers the space that Append puts between the two parts, which neither measurement
    // includes.
    const int width = gMessageGetWidth(name_type, FONT_NAME, name_id, 0) +
                      gMessageGetWidth(MENU_DIALOG_MSG_TYPE, FONT_NAME, msg, 0) + pad_w;
    char text[LINE_MAX];
    char part[LINE_MAX];
    MsgString(text, sizeof text, name_type, name_id);
    MsgString(part, sizeof part, MENU_DIALOG_MSG_TYPE, msg);
    Append(text, sizeof text, {" ", part});
    gFontConvertAscii2Sjis(text, text);
    return DispDialog_(text, width, x, y, is_disp_button);
}

}  // namespace

int DispDialogPre_() {
    gMessageSetDarAddress(MENU_DIALOG_MSG_TYPE, MENU_DIALOG_MSG_DAR_ID);
    return 1;
}

int DispDialog_(const char* str, int width, int x, int y, int is_disp_button) {
    if (!str) return 0;
    // The button mark widens the whole plate and the text stays at its left. For width 200 and x
    // 320 with the mark, w is 221, left is 210, the frame runs from 194 over 253 pixels and the
    // mark sits at 410, right after the text.
    const int w = is_disp_button ? width + BUTTON_W : width;
    const int left = x - w / 2;
    const zuCVec frame = {128, 128, 128, 128};
    // The frame leaves 16 pixels on each side; starting 26 above y with a height of 53 puts y in
    // its middle.
    MenuWindowDispFrame(1, 1, static_cast<short>(left - 16), static_cast<short>(y - 26), 0, static_cast<short>(w + 32),
                        53, &frame);
    const zuCVec* col = GFontGetColorRGBfromType(0);
    // Text and mark are both drawn between this call and MFontPrintCodeEnd, so a return added in
    // between would leave the pair open.
    MFontPrintCodeStart();
    // The text is an argument of %s, so a percent sign in it is printed and not read as a format.
    MenuWindowDispMessage(FONT_ITEM, static_cast<short>(left), static_cast<short>(y - 10), 0, col, "%s", str);
    if (is_disp_button)
        MenuWindowDispMessageID(FONT_ITEM, static_cast<short>(left + w - BUTTON_W), static_cast<short>(y - 10), 0, 0, col,
                                MENU_DIALOG_MSG_TYPE, MSG_BUTTON, 1);
    MFontPrintCodeEnd();
    return 1;
}

int DispItemDialog_(int item_id, int num, int dialog_type, int x, int y, int is_disp_button) {
    if (!SlgItem_GetItemPointer(item_id)) return 0;
    DispDialogPre_();
    const int msg = KindMsg(item_msg, dialog_type);
    const int name_id = SlgItem_GetItemNameID(item_id);
    int width = gMessageGetWidth(MSG_TYPE_ITEM, FONT_ITEM, name_id, 0) +
                gMessageGetWidth(MENU_DIALOG_MSG_TYPE, FONT_ITEM, msg, 0);
    char text[LINE_MAX];
    char name[NAME_MAX];
    // The message comes first here, unlike in the character and unite forms: the line reads
    // message, item name, count, full stop.
    MsgString(text, sizeof text, MENU_DIALOG_MSG_TYPE, msg);
    MsgString(name, sizeof name, MSG_TYPE_ITEM, name_id);
    // A single item shows no count, and neither does the full dialog. For num 3 the name gets "
    // x3" appended.
    if (num != 1 && dialog_type != ITEM_FULL) {
        char count[COUNT_MAX];
        std::snprintf(count, sizeof count, "%d", num);
        GFontWork gfw;
        GFontWorkInit(&gfw, 0, 0);
        GFontSetFontType(&gfw, FONT_ITEM);
        // Measured without the leading space of the appended piece; MARGIN_W makes up for it.
        width += GFontGetWide(&gfw, 0, "x%s", count) + MARGIN_W;
        Append(name, sizeof name, {" x", count});
    }
    width += ITEM_PAD_W;
    Append(text, sizeof text, {" ", name, ". "});
    gFontConvertAscii2Sjis(text, text);
    return DispDialog_(text, width, x, y, is_disp_button);
}

int DispPartyDialog_(int chara_id, int dialog_type) {
    // A character without a name has no record to speak of (negative: no
    // such character at all).
    const int name_id = SlgData_GetCharaNameID(chara_id);
    if (name_id <= 0) return 0;
    return NamedDialog(MSG_TYPE_CHARA, name_id, KindMsg(party_msg, dialog_type), MARGIN_W, CentreX(), CentreY(), 1);
}

int DispPotchDialog_(s64 potch, int dialog_type, int x, int y, int is_disp_button) {
    DispDialogPre_();
    const int msg = KindMsg(potch_msg, dialog_type);
    char text[LINE_MAX];
    // Stays empty for the full kind, so that measuring and Append still get a valid string.
    text[0] = 0;
    if (dialog_type != POTCH_FULL) std::snprintf(text, sizeof text, "%ld ", static_cast<long>(potch));
    GFontWork gfw;
    GFontWorkInit(&gfw, 0, 0);
    GFontSetFontType(&gfw, FONT_ITEM);
    // Taken while text holds only the amount; once the message is appended it would be counted
    // twice.
    const int width = GFontGetWide(&gfw, 0, "%s", text) + MARGIN_W +
                      gMessageGetWidth(MENU_DIALOG_MSG_TYPE, FONT_NAME, msg, 0);
    char part[LINE_MAX];
    MsgString(part, sizeof part, MENU_DIALOG_MSG_TYPE, msg);
    Append(text, sizeof text, {part});
    gFontConvertAscii2Sjis(text, text);
    return DispDialog_(text, width, x, y, is_disp_button);
}

int DispCommonDialog_(int dialog_type, int is_disp_button) {
    DispDialogPre_();
    const int msg = KindMsg(common_msg, dialog_type);
    const int width = gMessageGetWidth(MENU_DIALOG_MSG_TYPE, FONT_NAME, msg, 0);
    char text[LINE_MAX];
    MsgString(text, sizeof text, MENU_DIALOG_MSG_TYPE, msg);
    gFontConvertAscii2Sjis(text, text);
    return DispDialog_(text, width, CentreX(), CentreY(), is_disp_button);
}

int DispUniteDialog_(int unite_id, int dialog_type, int x, int y, int is_disp_button) {
    const int name_id = SlgUnite_GetNameMsgID(unite_id);
    // Only -1 means no name; id 0 is accepted, unlike in DispPartyDialog_.
    if (name_id == -1) return 0;
    return NamedDialog(MSG_TYPE_UNITE, name_id, KindMsg(unite_msg, dialog_type), UNITE_PAD_W, x, y, is_disp_button);
}

// The last number is the kind, an index into item_msg: 0 here selects message 1, and 4 in
// MenuDialogDispClearRankItemGet selects 19.
int MenuDialogDispItemGet(int item_id, int num) { return ItemForm(item_id, num, 0); }
int MenuDialogDispItemFull(int item_id, int num) { return ItemForm(item_id, num, 1); }
int MenuDialogDispItemLost(int item_id, int num) { return ItemForm(item_id, num, 2); }
int MenuDialogDispItemReturn(int item_id, int num) { return ItemForm(item_id, num, 3); }
int MenuDialogDispClearRankItemGet(int item_id, int num) { return ItemForm(item_id, num, 4); }
int MenuDialogDispItemSteel(int item_id, int num) { return ItemForm(item_id, num, 5); }
// The Ex forms use the same kind numbers as the centred ones above, so a renumbering has to change
// both sets.
int MenuDialogDispItemGetEx(int item_id, int num, int x, int y, int b) { return DispItemDialog_(item_id, num, 0, x, y, b); }
int MenuDialogDispItemFullEx(int item_id, int num, int x, int y, int b) { return DispItemDialog_(item_id, num, 1, x, y, b); }
int MenuDialogDispItemLostEx(int item_id, int num, int x, int y, int b) { return DispItemDialog_(item_id, num, 2, x, y, b); }
int MenuDialogDispItemReturnEx(int item_id, int num, int x, int y, int b) {
    return DispItemDialog_(item_id, num, 3, x, y, b);
}
int MenuDialogDispClearRankItemGetEx(int item_id, int num, int x, int y, int b) {
    return DispItemDialog_(item_id, num, 4, x, y, b);
}
int MenuDialogDispItemSteelEx(int item_id, int num, int x, int y, int b) { return DispItemDialog_(item_id, num, 5, x, y, b); }

int MenuDialogDispPartyIn(int chara_id) { return DispPartyDialog_(chara_id, 0); }
int MenuDialogDispPartyOut(int chara_id) { return DispPartyDialog_(chara_id, 1); }
int MenuDialogDispNakamaIn(int chara_id) { return DispPartyDialog_(chara_id, 2); }
int MenuDialogDispTogetherIn(int chara_id) { return DispPartyDialog_(chara_id, 3); }
int MenuDialogDispTogetherOut(int chara_id) { return DispPartyDialog_(chara_id, 4); }
int MenuDialogDispNakamaDead(int chara_id) { return DispPartyDialog_(chara_id, 5); }
int MenuDialogDispNakamaRetire(int chara_id) { return DispPartyDialog_(chara_id, 6); }

int MenuDialogDispPotchGet(s64 potch) { return PotchForm(potch, 0); }
int MenuDialogDispPotchLost(s64 potch) { return PotchForm(potch, 1); }
int MenuDialogDispPotchPay(s64 potch) { return PotchForm(potch, 2); }
int MenuDialogDispPotchFull(s64 potch) { return PotchForm(potch, 3); }
// Skill points share the money path: kind 4 picks message 22 and the value is printed like an
// amount.
int MenuDialogDispSkillPointGet(s64 skill_point) { return PotchForm(skill_point, 4); }
int MenuDialogDispPotchSteal(s64 potch) { return PotchForm(potch, 5); }
int MenuDialogDispPotchGetEx(s64 potch, int x, int y, int b) { return DispPotchDialog_(potch, 0, x, y, b); }
int MenuDialogDispPotchLostEx(s64 potch, int x, int y, int b) { return DispPotchDialog_(potch, 1, x, y, b); }
int MenuDialogDispPotchPayEx(s64 potch, int x, int y, int b) { return DispPotchDialog_(potch, 2, x, y, b); }
int MenuDialogDispPotchFullEx(s64 potch, int x, int y, int b) { return DispPotchDialog_(potch, 3, x, y, b); }
int MenuDialogDispSkillPointGetEx(s64 skill_point, int x, int y, int b) { return DispPotchDialog_(skill_point, 4, x, y, b); }
int MenuDialogDispPotchStealEx(s64 potch, int x, int y, int b) { return DispPotchDialog_(potch, 5, x, y, b); }

// The first number indexes common_msg: kind 0 gives 13, kind 3 gives 20.
int MenuDialogDispRecoverAll() { return DispCommonDialog_(0, 1); }
int MenuDialogDispDoorLock() { return DispCommonDialog_(1, 1); }
int MenuDialogDispDoorClose() { return DispCommonDialog_(2, 1); }
int MenuDialogDispLoveLevelUp() { return DispCommonDialog_(3, 1); }
int MenuDialogDispQuestLevelUp() { return DispCommonDialog_(4, 1); }
int MenuDialogDispZavLevelUp() { return DispCommonDialog_(5, 1); }
int MenuDialogDispDungeonEscape() { return DispCommonDialog_(6, 1); }

// Kind 0 gives message 16 and kind 1 gives 17; an attack without a name id draws nothing and
// returns 0.
int MenuDialogDispUniteLearn(int unite_id) { return UniteForm(unite_id, 0); }
int MenuDialogDispUniteLevelUP(int unite_id) { return UniteForm(unite_id, 1); }
int MenuDialogDispUniteLearnEx(int unite_id, int x, int y, int b) { return DispUniteDialog_(unite_id, 0, x, y, b); }
int MenuDialogDispUniteLevelUPEx(int unite_id, int x, int y, int b) { return DispUniteDialog_(unite_id, 1, x, y, b); }
