/*
 * Builds the dialogs of the card screens and turns pad input into results. Each ready-made dialog
 * is a DialogMenu whose constructor chooses the message, line count, choices and first cursor
 * position; where the text contains numbers, SetStr then puts in the filled version. The owner
 * calls Update once a frame until it returns something other than typeRunning. Sounds mark the
 * life of a notice: an outcome is announced on construction, and the close sound, where asked for,
 * comes from the destructor.
 */
#include "src/game/mc/g_mc2_menu.h"

// The suspend display owns nothing yet.

#include <initializer_list>

#include "src/game/g_sound.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "zu/libc/zu_sprintf.h"

namespace GMc2 {

namespace {

constexpr int TASK_LIST = 2;
enum { SE_CURSOR = 7, SE_CLOSE = 10, SE_DECIDE = 13, SE_CANCEL = 14, SE_ERROR = 17, SE_DONE = 18 };
constexpr auto SAVE = GMc::Menu::SAVE;

// Message `id` with its "%s" fields filled by the numbers, each printed
// with "%d" first.
const char* message(char (&out)[1024], int id, std::initializer_list<int> numbers) {
    // Room for three numbers, so a list may hold no more. The longest int, -2147483648, takes 12
    // bytes with its end mark. Fields without a number print as empty text, and arguments the
    // message has no field for are ignored.
    char n[3][16] = {};
    int i = 0;
    for (int v : numbers) zulibc::sprintf(n[i++], "%d", v);
    zulibc::sprintf(out, GMcMsgGet(id), n[0], n[1], n[2]);
    return out;
}

// Message `id`, a line break, then the no-card message for the slot.
const char* with_no_card(char (&out)[1024], int id, int slot) {
    // The second message needs a buffer of its own, since out is being written while it is read.
    char card[1024];
    zulibc::sprintf(out, "%s\n%s", GMcMsgGet(id), message(card, G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD, {slot}));
    return out;
}

// The extra lines make room for what follows the message: a dialog with two choices asks for 3, so
// a message of 2 lines gets 5.
int lines(int id, int extra = 0) { return GMcMsgGetLines(id) + extra; }

}  // namespace

// Priority -1 selects the default of 5. The display flag starts at 0, so a registered callback
// draws nothing until the flag is set.
Menu::Menu(bool draw_callback, int priority)
    : m_Result(typeRunning), m_bDrawCallback(draw_callback), m_bDisplay(0),
      m_DrawPriority(priority == -1 ? 5 : priority) {
    if (m_bDrawCallback) gTaskAdd(TASK_LIST, m_DrawPriority, DrawCallback, this);
}

Menu::~Menu() {
    // The same list, priority, function and pointer as in the constructor identify the task, so
    // m_DrawPriority must not change in between. Without the removal the list would go on calling
    // a destroyed menu.
    if (m_bDrawCallback) gTaskDel(TASK_LIST, m_DrawPriority, DrawCallback, this);
}

int Menu::DrawCallback(void* data) {
    auto* self = static_cast<Menu*>(data);
    if (self->m_bDisplay) self->Draw();
    return 0;
}

// No draw task is registered for a dialog, as the base gets false. The cursor is held twice, here
// in m_idxSelected and in the base Dialog, and the two must agree.
DialogMenu::DialogMenu(GMc::Menu::MENU_TYPE type_, int lines_, int sel_num_, int cursor_, const char* p_str_,
                       const char* const* p_sel_str_, bool close_se)
    : Menu(false, -1), GMc::Menu::Dialog(type_, lines_, sel_num_, cursor_, p_str_, p_sel_str_),
      m_bCloseSE(close_se), m_idxSelected(cursor_), m_maxSelect(sel_num_) {
    SetFontType(9);
}

DialogMenu::~DialogMenu() {
    // Sounds whenever the dialog is destroyed, whether it was confirmed, cancelled or taken away
    // by its owner.
    if (m_bCloseSE) gSoundSECall(SE_CLOSE);
}

void DialogMenu::SetSelectedCursor(int idx) {
    // Update tests m_idxSelected while the Dialog has its own cursor, so both are set together.
    m_idxSelected = idx;
    SetCursor(idx);
}

Menu::ResultType DialogMenu::Update() {
    u16 push = gPadPush(0);
    // The cursor stops at either end instead of wrapping. A move returns at once, so a confirm or
    // cancel press in the same frame is not looked at.
    if ((push & 0x1000) && m_idxSelected > 0) {
        SetCursor(--m_idxSelected);
        gSoundSECall(SE_CURSOR);
        return typeRunning;
    }
    // With no choices m_maxSelect is 0 and the limit is -1, so a notice's cursor at 0 never moves.
    if ((push & 0x4000) && m_idxSelected < m_maxSelect - 1) {
        SetCursor(++m_idxSelected);
        gSoundSECall(SE_CURSOR);
        return typeRunning;
    }
    // Enter means only that the button was pressed: typeEnter comes back for "No" as well, and the
    // caller has to look at the selected index. Notices have no choices and make no sound here.
    if (gPadPushF(0, 0)) {
        if (GetSelectStrNum() > 0) gSoundSECall(SE_DECIDE);
        return typeEnter;
    }
    if (gPadPushF(0, 1)) {
        if (GetSelectStrNum() > 0) gSoundSECall(SE_CANCEL);
        return typeCancel;
    }
    return typeRunning;
}

const char* PORT_MENU_STR_() {
    static const char* s;
    // Assigned on each call and not as the static's initialiser, which would hold on to the first
    // text looked up.
    s = GMcMsgGet(G_MC_MSG_SL_MENU_PORT_MENU);
    return s;
}

namespace {

// Fills the caller's array and returns it. The callers pass static arrays, so the pointer stays
// valid after they return, and each call looks the texts up again.
const char* const* fill_pair(const char* (&s)[2], int first, int second) {
    s[0] = GMcMsgGet(first);
    s[1] = GMcMsgGet(second);
    return s;
}

}  // namespace

const char* const* PORT_MENU_SEL_STR_() {
    static const char* s[2];
    return fill_pair(s, G_MC_MSG_SL_MENU_PORT_MENU_SEL_1, G_MC_MSG_SL_MENU_PORT_MENU_SEL_2);
}

// Index 0 is yes and index 1 is no; the starting cursors of the dialogs below rely on this order.
const char* const* COMMON_MESSAGE_YES_NO() {
    static const char* s[2];
    return fill_pair(s, G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU_SEL_YES, G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU_SEL_NO);
}

const char* const* LOAD_CONFIRM_MENU_SEL_STR_() {
    static const char* s[2];
    return fill_pair(s, G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU_SEL_YES, G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU_SEL_NO);
}

// ---- The ready-made dialogs ---------------------------------------------------------

namespace {

// A yes/no question built from message `id`.
#define GMC2_YES_NO_(id, cursor) \
    DialogMenu(SAVE, lines(id, 3), 2, cursor, GMcMsgGet(id), COMMON_MESSAGE_YES_NO(), false)
// A notice without choices.
#define GMC2_NOTICE_(id, close) DialogMenu(SAVE, lines(id), 0, 0, GMcMsgGet(id), nullptr, close)

}  // namespace

PortSelectMenu::PortSelectMenu()
    : DialogMenu(SAVE, lines(G_MC_MSG_SL_MENU_PORT_MENU, 3), 2, 0, PORT_MENU_STR_(), PORT_MENU_SEL_STR_(), false) {}
// Starting at cursor 1 means that a confirm press without moving answers no.
OverwriteMenu::OverwriteMenu() : GMC2_YES_NO_(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU, 1) {}
// The base is built with the raw message, "%s" included; the text with the slot number replaces it
// here.
FormatConfirmMenu::FormatConfirmMenu(int slot) : GMC2_YES_NO_(G_MC_MSG_SL_MENU_FORMAT_MENU, 1) {
    char t[1024];
    SetStr(message(t, G_MC_MSG_SL_MENU_FORMAT_MENU, {slot}));
}
// Starts on yes, unlike the overwrite and format questions.
InheritConfirmMeun::InheritConfirmMeun() : GMC2_YES_NO_(SLG_MC_MSG_INHERIT_MENU_SEARCH_SAVEDATA, 0) {}
LoadConfirmMenu::LoadConfirmMenu()
    : DialogMenu(SAVE, lines(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU, 3), 2, 0, GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU),
                 LOAD_CONFIRM_MENU_SEL_STR_(), false) {}

namespace {

// A progress notice or a card notice for one slot; the slot fills every
// "%s" field of the message.
void slot_text(DialogMenu* d, int id, int slot) {
    // The slot is given twice for messages that name it in two places; one with a single field
    // ignores the second.
    char t[1024];
    d->SetStr(message(t, id, {slot, slot}));
}

}  // namespace

// Progress notices pass false for the close sound, so they vanish silently when the operation ends
// and the outcome's notice can make its own sound.
WritingNowMenu::WritingNowMenu(int slot) : GMC2_NOTICE_(G_MC_MSG_SL_MENU_SAVE, false) {
    slot_text(this, G_MC_MSG_SL_MENU_SAVE, slot);
}
AccessNowMenu::AccessNowMenu(int slot) : GMC2_NOTICE_(SLG_MC_MSG_SUSPEND_MENU_ACCESS_NOW, false) {
    slot_text(this, SLG_MC_MSG_SUSPEND_MENU_ACCESS_NOW, slot);
}
UpdateNowMenu::UpdateNowMenu(int slot) : GMC2_NOTICE_(SLG_MC_MSG_SUSPEND_MENU_UPDATE_SAVE_DATA, false) {
    slot_text(this, SLG_MC_MSG_SUSPEND_MENU_UPDATE_SAVE_DATA, slot);
}
FormatNowMenu::FormatNowMenu(int slot) : GMC2_NOTICE_(G_MC_MSG_SL_MENU_FORMAT, false) {
    slot_text(this, G_MC_MSG_SL_MENU_FORMAT, slot);
}
// Two sounds belong to this notice: the done sound as it is built and the close sound as it is
// destroyed.
FinishWriteMenu::FinishWriteMenu() : GMC2_NOTICE_(G_MC_MSG_SL_MENU_SAVE_END_MENU_OK, true) { gSoundSECall(SE_DONE); }
FinishLoadMenu::FinishLoadMenu() : GMC2_NOTICE_(G_MC_MSG_SL_MENU_LOAD_END_MENU, true) { gSoundSECall(SE_DONE); }
FinishUpdateMenu::FinishUpdateMenu() : GMC2_NOTICE_(SLG_MC_MSG_SUSPEND_MENU_UPDATE_OK, true) { gSoundSECall(SE_DONE); }
ClearNoSaveDataMenu::ClearNoSaveDataMenu() : GMC2_YES_NO_(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU, 1) {}
SuspendOverwriteMenu::SuspendOverwriteMenu() : GMC2_YES_NO_(SLG_MC_MSG_SUSPEND_MENU_EXIST_VALID_DATA, 1) {}
// Starts on yes, while the question about overwriting an existing suspend save starts on no.
SuspendConfirmMenu::SuspendConfirmMenu() : GMC2_YES_NO_(SLG_MC_MSG_SUSPEND_MENU_WRITE_SUSPEND_DATA, 0) {}

// Defines the constructor of an error notice for one slot: the slot number goes into the text, the
// error sound plays at once and the close sound follows on destruction.
#define GMC2_SLOT_NOTICE_(name, id)                          \
    name::name(int slot) : GMC2_NOTICE_(id, true) {          \
        slot_text(this, id, slot);                           \
        gSoundSECall(SE_ERROR);                              \
    }
GMC2_SLOT_NOTICE_(NoCardMenu, G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD)
GMC2_SLOT_NOTICE_(CannotAccessMenu, SLG_MC_MSG_SL_MENU_CANNOT_ACCESS)
GMC2_SLOT_NOTICE_(NoSuspendFileMenu, SLG_MC_MSG_NOT_FOUND_SUSPEND_DATA)
GMC2_SLOT_NOTICE_(CannotUseSuspendFileMenu, SLG_MC_MSG_CANNOT_USE_SUSPEND_DATA)
GMC2_SLOT_NOTICE_(UnformatMenu, G_MC_MSG_SL_MENU_NOCARD_MENU_UNFORMAT)
#undef GMC2_SLOT_NOTICE_

NoFileMenu::NoFileMenu() : GMC2_NOTICE_(G_MC_MSG_SL_MENU_LOAD_ERROR_MENU_NODATA, true) { gSoundSECall(SE_ERROR); }
BrokenFileMenu::BrokenFileMenu() : GMC2_NOTICE_(G_MC_MSG_SL_MENU_LOAD_ERROR_MENU_BROKEN, true) {
    gSoundSECall(SE_ERROR);
}
FailSaveRemainMenu::FailSaveRemainMenu(int slot, int required_size)
    : GMC2_NOTICE_(G_MC_MSG_SL_MENU_SAVE_ERROR_MENU_NOFREE, true) {
    char t[1024];
    // The order is fixed by the message: its first field takes the slot, its second the size.
    SetStr(message(t, G_MC_MSG_SL_MENU_SAVE_ERROR_MENU_NOFREE, {slot, required_size}));
    gSoundSECall(SE_ERROR);
}

// The text joins two messages, so the base gets none and SetStr supplies it before the constructor
// ends. The height is the sum of both: messages of 1 and 2 lines give 3.
#define GMC2_FAIL_NO_CARD_(name, id)                                                                     \
    name::name(int slot)                                                                                 \
        : DialogMenu(SAVE, lines(id, lines(G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD)), 0, 0, nullptr, nullptr, \
                     true) {                                                                             \
        char t[1024];                                                                                    \
        SetStr(with_no_card(t, id, slot));                                                               \
        gSoundSECall(SE_ERROR);                                                                          \
    }
GMC2_FAIL_NO_CARD_(FailSaveNoCardMenu, G_MC_MSG_SL_MENU_SAVE_FAILED)
GMC2_FAIL_NO_CARD_(FailFormatNoCardMenu, G_MC_MSG_SL_MENU_FORMAT_FAILED)
GMC2_FAIL_NO_CARD_(FailUpdateNoCardMenu, SLG_MC_MSG_SUSPEND_MENU_UPDATE_FAILED)
#undef GMC2_FAIL_NO_CARD_

namespace {

// A boot question with the sizes in KB, the total first when there are two.
void boot_text(DialogMenu* d, int id, std::initializer_list<int> sizes) {
    char t[1024];
    d->SetStr(message(t, id, sizes));
    gSoundSECall(SE_ERROR);
}

}  // namespace

BootNoCardMenu::BootNoCardMenu(int save_size, int suspend_size) : GMC2_YES_NO_(SLG_MC_MSG_BOOT_MENU_NO_CARD, 1) {
    AddPosition(0, 10);
    // Sizes of 300 and 100 fill the fields as 400, 300 and 100.
    boot_text(this, SLG_MC_MSG_BOOT_MENU_NO_CARD, {save_size + suspend_size, save_size, suspend_size});
}
BootFewCapacityMenu::BootFewCapacityMenu(int save_size, int suspend_size)
    : GMC2_YES_NO_(SLG_MC_MSG_BOOT_MENU_NO_FREE, 1) {
    boot_text(this, SLG_MC_MSG_BOOT_MENU_NO_FREE, {save_size + suspend_size, save_size, suspend_size});
}
BootFewGameDataCapacityMenu::BootFewGameDataCapacityMenu(int save_size)
    : GMC2_YES_NO_(SLG_MC_MSG_BOOT_MENU_FEW_GAME_DATA, 1) {
    // With a single size there is no total, so the first field is the save size itself.
    boot_text(this, SLG_MC_MSG_BOOT_MENU_FEW_GAME_DATA, {save_size});
}
BootFewSuspendDataCapacityMenu::BootFewSuspendDataCapacityMenu(int suspend_size)
    : GMC2_YES_NO_(SLG_MC_MSG_BOOT_MENU_FEW_SUSPEND_DATA, 1) {
    boot_text(this, SLG_MC_MSG_BOOT_MENU_FEW_SUSPEND_DATA, {suspend_size});
}

// The timer holds the notice back for 1.5 units of gGetDT before it appears and can be closed.
ClearAnnounseMenu::ClearAnnounseMenu() : GMC2_NOTICE_(G_MC_MSG_SL_MENU_SAVE_CLEAR_DATA, true), m_fTimer(1.5f) {
    SetPosition(48, 272);
}

Menu::ResultType ClearAnnounseMenu::Update() {
    // The pad is not read during the delay, so an early press cannot dismiss a notice nobody has
    // seen. The call that brings the timer to zero or below still returns typeRunning; display and
    // input begin with the next one.
    if (m_fTimer > 0.0f) {
        m_fTimer -= gGetDT();
        return typeRunning;
    }
    GMc::Menu::Dialog::SetDisplayFlag(true);
    return DialogMenu::Update();
}

#undef GMC2_YES_NO_
#undef GMC2_NOTICE_

}  // namespace GMc2
