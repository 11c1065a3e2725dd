/*
 * Runs two menus as step machines on NR processes: the slot menu for saving or loading, and the
 * boot warning about room for a save. A step sets itself as the process's current step on entry,
 * then returns for this frame, picks the next step with NRProcessSetProc, or calls the next step
 * directly to go on within the same frame. Card work runs in a child process under one shared id,
 * whose message moves a waiting step on. The usual path is slot choice, card check, directory
 * listing and file list, with notices and questions branching off and returning to the slot
 * choice. Menu data lives on the heap until the last step frees it, while the announcement state
 * and the result are file-level variables.
 */
#include "src/game/mc/g_mc_sl_menu.h"

#include <cstring>

#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/mc/g_mc_process.h"
#include "src/game/mc/g_mc_sl_menu_main.h"
#include "src/game/mc/g_mc_step.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/nr/nr_allocator.h"
#include "src/nr/nr_helper.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_misc.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/sys/zu_memory.h"

namespace GMc {

namespace {

typedef NR::ProcessHelper<SLMenuData_*> Helper_;

// Card checks, listing, formatting and the file list all use this one id. Their create functions
// fail while a process with it exists, so one child runs at a time and a step whose create failed
// has to try again on a later frame.
constexpr int CHILD_ID_ = SL_MENU_PROCESS_ID + 1;
constexpr int CHILD_PRIORITY_ = SL_MENU_PROCESS_PRIORITY + 1;
constexpr u_int MENU_DATA_FILE_ = 17;
constexpr u_int SAVE_POINT_MSG_ENTRY_ = 55644;
constexpr int CLEAR_SAVE_POINT_ = 196;   // where a cleared game is saved

// Why the card is being checked: 1 after a failed save, 2 after a format, 0 otherwise. It outlives
// a single step: InitCardCheck uses it to keep the current dialog, and InitNocardMenu uses it to
// choose the failure line.
int State_ = 0;
// Kept outside SLMenuData_ so the caller can still read it after QuitWait has freed the data.
// Create does not clear it; the steps that call Quit set it first, so until then it holds the
// previous run's value.
int Result_ = 0;

// Must come first in a step. It makes the step current even when it was called directly from
// another one, so a step that finds the process paused, or that returns early, is entered again on
// the next frame.
SLMenuData_* enter(NRProcessType* p, NRProcessProcType step, Helper_** h) { return Process::StepEnter(p, step, h); }
NRProcessStatType idle(NRProcessType* p) { return Process::StepIdle(p); }
bool child_message(Helper_* h, int type, int* p_data) { return Process::StepMessage(h, type, CHILD_ID_, p_data); }

// The bar is built on first use and afterwards only gets new text, so it stays up while dialogs
// are replaced.
void set_title(SLMenuData_* d, const char* text) {
    if (!d->ap_title_bar) d->ap_title_bar.Reset(NR::ZuMallocNew<Menu::TitleBar>(SLMenuType(d)));
    d->ap_title_bar->SetStr(text);
}

void set_slot_title(SLMenuData_* d) {
    char buf[128];
    set_title(d, SLMenuSlotTitle(buf, d->port));
}

// The slot's number put into a message's slot fields (a message with two
// shows it twice), after `prefix`; `sel` holds the two choices of a
// question (null for a notice), whose cursor starts on the second.
void slot_dialog(SLMenuData_* d, const char* prefix, int msg, const char* const* sel = nullptr) {
    char num[16], text[Menu::STR_MAX + 1];
    // The negative form asks for the bare number: port 0 passes -1 and gives slot 1, port 1 passes
    // -2 and gives slot 2.
    SLMenuSlotTitle(num, -1 - d->port);
    zulibc::sprintf(text, "%s", prefix);
    const size_t n = std::strlen(text);
    // The number is passed twice for messages with two slot fields; with a single field the spare
    // argument is ignored.
    zulibc::sprintf(text + n, GMcMsgGet(msg), num, num);
    // A prefix counts as one line, so callers must pass either an empty string or one line ending
    // in a newline.
    const int lines = GMcMsgGetLines(msg) + (prefix[0] ? 1 : 0);
    if (sel)
        SLMenuDialog(d, lines + 3, 2, 1, text, sel);
    else
        SLMenuDialog(d, lines, 0, 0, text, nullptr);
}

// Up and down on a question of two choices.
void move_choice(SLMenuData_* d, bool sound) {
    const u16 push = gPadPush(0);
    const int cursor = d->ap_dialog->GetCursor();
    // The first choice wins if both directions are pressed. A press towards the choice already
    // selected leaves the cursor alone and makes no sound.
    const int to = (push & 0x1000) ? 0 : (push & 0x4000) ? 1 : cursor;
    if (to == cursor) return;
    if (sound) gSoundSECall(7);
    d->ap_dialog->SetCursor(to);
}

// The card data buffer holds a cleared game.
bool is_clear_data() { return GSystemdataGetSavepoint()->point_no == CLEAR_SAVE_POINT_; }

// Ends the step entry's framework run: the root ends every process.
void end_step_run() {
    NRMessageUnionDataType w{};
    w.i = 1;
    NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
}

// Which notice a card record calls for; -1 for a usable card.
int nocard_mode_of(const zuMcInfo& info) {
    // The card type is tested before the format, so the format field only matters for a PS2 card.
    // A formatted PS2 card gives -1, an unformatted one 2, a card of another type 1 whatever its
    // format says.
    if (info.type == ZU_MC_TYPE_NONE) return NOCARD_NOCARD_MODE_;
    if (info.type != ZU_MC_TYPE_MC2) return NOCARD_NOPS2_MODE_;
    if (info.format == ZU_MC_FORMAT_YES) return -1;
    if (info.format == ZU_MC_FORMAT_NO) return NOCARD_UNFORMAT_MODE_;
    // A card whose format is neither known state cannot be used.
    return NOCARD_NOPS2_MODE_;
}

// The steps call each other in cycles, for example from the card check to a notice and back, so
// they are declared ahead of their definitions.
NRProcessStatType WaitLoad(NRProcessType* p);
NRProcessStatType InitPortMenu(NRProcessType* p);
NRProcessStatType RunPortMenu(NRProcessType* p);
NRProcessStatType InitCardCheck(NRProcessType* p);
NRProcessStatType WaitCardCheckInfo(NRProcessType* p);
NRProcessStatType ExecCardCheckList(NRProcessType* p);
NRProcessStatType WaitCardCheckList(NRProcessType* p);
NRProcessStatType InitNocardMenu(NRProcessType* p);
NRProcessStatType RunNocardMenu(NRProcessType* p);
NRProcessStatType InitMainMenu(NRProcessType* p);
NRProcessStatType RunMainMenu(NRProcessType* p);
NRProcessStatType Quit(NRProcessType* p);
NRProcessStatType InitClearMenu(NRProcessType* p);
NRProcessStatType InitClearNotSavedMenu(NRProcessType* p);
NRProcessStatType InitFormatMenu(NRProcessType* p);

NRProcessStatType Init(NRProcessType* p) {
    Helper_* h;
    if (!enter(p, Init, &h)) return idle(p);
    // Held for as long as the menu lives; QuitWait makes the matching call with 0, so a new way
    // out of the menu has to pass through it.
    SetResetDisableBy(1, 1);
    gSetIPF(1);
    gDataLoad(2, 0, MENU_DATA_FILE_);
    gDataLoadSyncSet(0);
    // Replaces the step that enter has just set, so the next frame runs WaitLoad and not the load
    // request again.
    NRProcessSetProc(p, WaitLoad);
    return h->ProcessExit();
}

NRProcessStatType WaitLoad(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, WaitLoad, &h);
    // Nothing is built until the load has finished; the message table and backgrounds are set up
    // just once, on the frame this test first passes.
    if (!d || gDataIsLoading()) return idle(p);
    gMessageSetDataAddress(13, DarDataAddress(SAVE_POINT_MSG_ENTRY_));
    const bool clear = d->mode == 0 && is_clear_data();
    // Loading and saving a cleared game get the movie background; an ordinary save gets the
    // primitive one. QuitWait resets both pointers, whichever was filled.
    if (d->mode == 1 || clear)
        d->ap_movie_bg.Reset(NR::ZuMallocNew<Menu::MovieBG>(true));
    else
        d->ap_prim_bg.Reset(NR::ZuMallocNew<Menu::PrimitiveBG>(0, 0, 0, 64));
    zuGraphicFadeinTime(0.3f);
    return clear ? InitClearMenu(p) : InitPortMenu(p);
}

NRProcessStatType InitPortMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitPortMenu, &h);
    // A notice or the format question can be left while its card check still runs. Waiting for
    // that child here keeps it from blocking the check that follows the slot choice.
    if (!d || NRProcessFind(CHILD_ID_)) return idle(p);
    State_ = 0;
    if (!d->ap_title_bar) set_title(d, "");
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_SL_MENU_PORT_MENU_SEL_1), GMcMsgGet(G_MC_MSG_SL_MENU_PORT_MENU_SEL_2)};
    // The cursor starts on the slot chosen last, since port 0 is the first choice and port 1 the
    // second.
    SLMenuDialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_PORT_MENU) + 3, 2, d->port, GMcMsgGet(G_MC_MSG_SL_MENU_PORT_MENU),
                 sel);
    NRProcessSetProc(p, RunPortMenu);
    return h->ProcessExit();
}

NRProcessStatType RunPortMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, RunPortMenu, &h);
    if (!d) return idle(p);
    const u16 push = gPadPush(0);
    // The port moves together with the cursor, so confirming needs no lookup. A direction that
    // changes the slot takes precedence over a button pressed on the same frame.
    if ((push & 0x1000) && d->port != 0) {
        gSoundSECall(7);
        d->port = 0;
        d->ap_dialog->SetCursor(0);
    } else if ((push & 0x4000) && d->port != 1) {
        gSoundSECall(7);
        d->port = 1;
        d->ap_dialog->SetCursor(1);
    } else if (gPadPushF(0, 0)) {
        gSoundSECall(13);
        return InitCardCheck(p);
    } else if (gPadPushF(0, 1)) {
        // A cleared game is not left unsaved without a question. (Only a
        // save has one in the buffer.)
        if (d->mode == 0 && !d->is_saved && is_clear_data()) return InitClearNotSavedMenu(p);
        gSoundSECall(14);
        Result_ = 0;
        return Quit(p);
    }
    return h->ProcessExit();
}

NRProcessStatType InitCardCheck(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitCardCheck, &h);
    if (!d) return idle(p);
    set_slot_title(d);
    // After a failed save or a format the dialog already on screen stays until the card has
    // answered, so the checking message does not flash in between.
    if (State_ != 1 && State_ != 2) slot_dialog(d, "", G_MC_MSG_SL_MENU_PORT_CHECK);
    // When the child cannot be created yet, this step stays current and tries again next frame.
    // The child writes its record straight into mc_info, which therefore has to outlive it.
    if (!Process::Check::CardInfo(d->port, CHILD_ID_, CHILD_PRIORITY_, &d->mc_info)) return h->ProcessExit();
    NRProcessSetProc(p, WaitCardCheckInfo);
    return h->ProcessExit();
}

NRProcessStatType WaitCardCheckInfo(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, WaitCardCheckInfo, &h);
    int r;
    if (!d || !child_message(h, G_MC_PROCESS_MESSAGE, &r)) return idle(p);
    // The message only signals that the check is over; the decision comes from the record in
    // mc_info, not from the result word.
    const int mode = nocard_mode_of(d->mc_info);
    // Only saving offers to format. In load mode an unformatted card gets the plain notice below.
    if (mode == NOCARD_UNFORMAT_MODE_ && d->mode == 0) return InitFormatMenu(p);
    if (mode >= 0) {
        d->nocard_mode = mode;
        return InitNocardMenu(p);
    }
    // The card is usable, so there is no failure left to announce.
    State_ = 0;
    d->card_check_list_no = -1;
    // Numbers start as unused and WaitCardCheckList marks those it finds, so saves from a card
    // examined earlier do not linger in the table.
    for (FileData_& f : d->file_data) f.state = FILE_STATE_NONE;
    return ExecCardCheckList(p);
}

NRProcessStatType ExecCardCheckList(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, ExecCardCheckList, &h);
    if (!d) return idle(p);
    // On failure the step is left as it is, so the listing is requested again next frame.
    if (Process::Find::All::Exec(d->port, CHILD_ID_, CHILD_PRIORITY_)) NRProcessSetProc(p, WaitCardCheckList);
    return h->ProcessExit();
}

NRProcessStatType WaitCardCheckList(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, WaitCardCheckList, &h);
    int r;
    if (!d || !child_message(h, G_MC_PROCESS_MESSAGE, &r)) return idle(p);
    // The card may have changed between the check and the listing, for example by being pulled
    // out. Checking it again leads to the right notice.
    if (Process::GetResultError(r) != ZU_MC_OK) return InitCardCheck(p);
    d->recent_file_no = -1;
    for (int i = 0; i < Process::Find::All::ResultNum(); i++) {
        const sceMcTblGetDir* e = Process::Find::All::Result(i);
        const int no = Util::GetFileNoFromPath(e->EntryName);
        // Keeps directories whose number is out of range from indexing outside file_data.
        if (no < G_MC_FILENO_MIN || no > G_MC_FILENO_MAX) continue;
        d->file_data[no].state = FILE_STATE_UNKNOWN;
        d->file_data[no].modify_time = e->_Modify;
        // Finds the number with the latest modification time. The first valid entry is taken
        // because the number is still -1; on equal times the entry listed first stays.
        if (d->recent_file_no < 0 || d->file_data[d->recent_file_no].modify_time < e->_Modify)
            d->recent_file_no = no;
    }
    // The entries point into the listing's own table, so this comes after the loop has copied what
    // it needs.
    Process::Find::All::FreeResult();
    d->first_free_file_no = -1;
    // Stops at the lowest number without a directory: with 0, 1 and 3 in use it gives 2. If every
    // number is taken the value stays -1.
    for (int i = 0; i < G_MC_FILE_NUM && d->first_free_file_no < 0; i++)
        if (d->file_data[i].state == FILE_STATE_NONE) d->first_free_file_no = i;
    return InitMainMenu(p);
}

NRProcessStatType InitNocardMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitNocardMenu, &h);
    if (!d) return idle(p);
    set_slot_title(d);
    // Indexed by nocard_mode, so the order must follow NOCARD_MODE_.
    static const int MSG_[3] = {G_MC_MSG_SL_MENU_NOCARD_MENU_NOCARD, G_MC_MSG_SL_MENU_NOCARD_MENU_NOPS2,
                                G_MC_MSG_SL_MENU_NOCARD_MENU_UNFORMAT};
    char prefix[128] = "";
    if (State_ == 1) zulibc::sprintf(prefix, "%s\n", GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_FAILED));
    if (State_ == 2) zulibc::sprintf(prefix, "%s\n", GMcMsgGet(G_MC_MSG_SL_MENU_FORMAT_FAILED));
    slot_dialog(d, prefix, MSG_[d->nocard_mode]);
    // The failure line is shown once; a later notice, after the card was exchanged, appears
    // without it.
    State_ = 0;
    NRProcessSetProc(p, RunNocardMenu);
    return h->ProcessExit();
}

NRProcessStatType RunNocardMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, RunNocardMenu, &h);
    if (!d) return idle(p);
    int r;
    if (child_message(h, G_MC_PROCESS_MESSAGE, &r)) {
        // Only the card type counts: exchanging one unformatted card for a
        // formatted one waits for a button.
        const int type = d->mc_info.type;
        // Compared with the notice on screen: with "no card" (0) showing, inserting a PS2 card
        // gives 2 and starts a full check, while an empty slot gives 0 again and the notice stays.
        const int mode = type == ZU_MC_TYPE_MC2    ? NOCARD_UNFORMAT_MODE_
                         : type == ZU_MC_TYPE_NONE ? NOCARD_NOCARD_MODE_
                                                   : NOCARD_NOPS2_MODE_;
        if (mode != d->nocard_mode) {
            zulibc::printf("mode changed: current mode = %d, new mode = %d\n", d->nocard_mode, mode);
            return InitCardCheck(p);
        }
    }
    // Called every frame to keep watching the card. It returns false while the previous check is
    // still running, so ignoring the result simply means a new check starts once the old one has
    // ended.
    Process::Check::CardInfo(d->port, CHILD_ID_, CHILD_PRIORITY_, &d->mc_info);
    if (gPadPushF(0, 0) || gPadPushF(0, 1)) return InitPortMenu(p);
    return h->ProcessExit();
}

// ---- Save mode: the cleared game, the format ----

NRProcessStatType RunClearMenu(NRProcessType* p) {
    Helper_* h;
    if (!enter(p, RunClearMenu, &h)) return idle(p);
    if (gPadPushF(0, 0) || gPadPushF(0, 1)) return InitPortMenu(p);
    return h->ProcessExit();
}

NRProcessStatType InitClearMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitClearMenu, &h);
    if (!d) return idle(p);
    set_title(d, "");
    SLMenuDialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_SAVE_CLEAR_DATA), 0, 0, GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_CLEAR_DATA),
                 nullptr);
    NRProcessSetProc(p, RunClearMenu);
    return h->ProcessExit();
}

NRProcessStatType RunClearNotSavedMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, RunClearNotSavedMenu, &h);
    if (!d) return idle(p);
    move_choice(d, false);
    // Only confirming the first choice leaves without saving. Confirming the second, where the
    // cursor starts, or cancelling goes back to the slot choice.
    if (gPadPushF(0, 0) && d->ap_dialog->GetCursor() == 0) {
        Result_ = 0;
        return Quit(p);
    }
    if (gPadPushF(0, 0) || gPadPushF(0, 1)) return InitPortMenu(p);
    return h->ProcessExit();
}

NRProcessStatType InitClearNotSavedMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitClearNotSavedMenu, &h);
    if (!d) return idle(p);
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU_SEL_YES),
                          GMcMsgGet(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU_SEL_NO)};
    SLMenuDialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU) + 3, 2, 1,
                 GMcMsgGet(G_MC_MSG_SL_MENU_CLEAR_DATA_NOT_SAVED_MENU), sel);
    NRProcessSetProc(p, RunClearNotSavedMenu);
    return h->ProcessExit();
}

NRProcessStatType WaitFormat(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, WaitFormat, &h);
    int r;
    if (!d || !child_message(h, G_MC_PROCESS_MESSAGE, &r)) return idle(p);
    // Whatever the format answered, the card is examined again and says.
    State_ = 2;
    // With State_ at 2 the formatting dialog stays up during this check. A card that is now
    // formatted goes on to the listing.
    return InitCardCheck(p);
}

NRProcessStatType ExecFormat(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, ExecFormat, &h);
    if (!d) return idle(p);
    // The question's last card check may still run: one child at a time.
    if (Process::Format::Exec(d->port, CHILD_ID_, CHILD_PRIORITY_)) NRProcessSetProc(p, WaitFormat);
    return h->ProcessExit();
}

NRProcessStatType InitFormat(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitFormat, &h);
    if (!d) return idle(p);
    slot_dialog(d, "", G_MC_MSG_SL_MENU_FORMAT);
    // Kept apart from ExecFormat so the dialog is built once, however many frames the format has
    // to wait for the child id.
    return ExecFormat(p);
}

NRProcessStatType RunFormatMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, RunFormatMenu, &h);
    if (!d) return idle(p);
    int r;
    // The card is watched as the notices watch it: one that is no longer an
    // unformatted PS2 card is examined again.
    if (child_message(h, G_MC_PROCESS_MESSAGE, &r) && nocard_mode_of(d->mc_info) != NOCARD_UNFORMAT_MODE_)
        return InitCardCheck(p);
    Process::Check::CardInfo(d->port, CHILD_ID_, CHILD_PRIORITY_, &d->mc_info);
    move_choice(d, true);
    // Read after move_choice, so a direction and confirm pressed on the same frame act on the new
    // choice.
    d->format_menu_cursor = d->ap_dialog->GetCursor();
    if (gPadPushF(0, 0) && d->format_menu_cursor == 0) {
        gSoundSECall(13);
        return InitFormat(p);
    }
    if (gPadPushF(0, 0) || gPadPushF(0, 1)) {
        gSoundSECall(gPadPushF(0, 1) ? 14 : 13);
        return InitPortMenu(p);
    }
    return h->ProcessExit();
}

NRProcessStatType InitFormatMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitFormatMenu, &h);
    if (!d) return idle(p);
    set_slot_title(d);
    d->format_menu_cursor = 1;
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_SL_MENU_FORMAT_MENU_SEL_YES), GMcMsgGet(G_MC_MSG_SL_MENU_FORMAT_MENU_SEL_NO)};
    slot_dialog(d, "", G_MC_MSG_SL_MENU_FORMAT_MENU, sel);
    NRProcessSetProc(p, RunFormatMenu);
    return h->ProcessExit();
}

NRProcessStatType InitMainMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, InitMainMenu, &h);
    if (!d) return idle(p);
    // The file list gets the same data block, including the table filled above. Ownership stays
    // here: QuitWait frees it.
    if (SaveLoadMenuMain::Create(CHILD_ID_, CHILD_PRIORITY_, d)) NRProcessSetProc(p, RunMainMenu);
    return h->ProcessExit();
}

NRProcessStatType RunMainMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, RunMainMenu, &h);
    int r;
    if (!d || !child_message(h, SL_MENU_MAIN_MESSAGE, &r)) return idle(p);
    // 0 examines the card again, 1 returns to the slot choice, and 2 ends the menu with result 1,
    // a save loaded. Any other value is logged and the step goes on waiting.
    switch (r) {
        case 0: return InitCardCheck(p);
        case 1: return InitPortMenu(p);
        case 2: Result_ = 1; return Quit(p);
        default: zulibc::printf("Invalid result No %d.\n", r); break;
    }
    return h->ProcessExit();
}

NRProcessStatType QuitWait(NRProcessType* p) {
    Helper_* h;
    SLMenuData_* d = enter(p, QuitWait, &h);
    // Panels and backgrounds are removed only after the fade-out has ended, so they do not vanish
    // in view.
    if (!d || !zuGraphicIsFadeoutEnd()) return idle(p);
    Menu::Panel::Destroy();
    d->ap_scroll.Reset();
    d->ap_prim_bg.Reset();
    d->ap_movie_bg.Reset();
    d->ap_dialog.Reset();
    d->ap_title_bar.Reset();
    // The block came from ZuMallocNew, so it takes an explicit destructor call and then zuFree.
    // Nothing may use d after this, and the process ends in this same step.
    d->~SLMenuData_();
    zuFree(d);
    gDataFree(MENU_DATA_FILE_);
    SetResetDisableBy(1, 0);
    // Only a menu started by the step entry ends the whole framework run; otherwise the other
    // processes carry on.
    if (GMcStepIsRunning()) {
        gSetIPF(2);
        end_step_run();
    }
    return h->ProcessExitAndDestroy();
}

// Set Result_ before calling this. The fade starts here and QuitWait does the freeing.
NRProcessStatType Quit(NRProcessType* p) {
    Helper_* h;
    if (!enter(p, Quit, &h)) return idle(p);
    zuGraphicFadeoutTime(0.3f, 0, 0, 0, 0);
    NRProcessSetProc(p, QuitWait);
    return h->ProcessExit();
}

// ---- Boot warning ----

typedef NR::ProcessHelper<BootMenuData_*> BootHelper_;

constexpr int BOOT_CHOICE_YES_ = 0;

BootMenuData_* boot_enter(NRProcessType* p, NRProcessProcType step, BootHelper_** h) {
    return Process::StepEnter(p, step, h);
}

NRProcessStatType BootCheck(NRProcessType* p);
NRProcessStatType BootWaitCheck(NRProcessType* p);
NRProcessStatType BootRun(NRProcessType* p);
NRProcessStatType BootQuit(NRProcessType* p);

NRProcessStatType BootInit(NRProcessType* p) {
    BootHelper_* h;
    if (!boot_enter(p, BootInit, &h)) return idle(p);
    SetResetDisableBy(1, 1);
    return BootCheck(p);
}

NRProcessStatType BootCheck(NRProcessType* p) {
    BootHelper_* h;
    if (!boot_enter(p, BootCheck, &h)) return idle(p);
    // Checks both slots at once, and is tried again next frame if the child could not be created.
    if (Process::Check::SavePossibility(CHILD_ID_, CHILD_PRIORITY_)) NRProcessSetProc(p, BootWaitCheck);
    return h->ProcessExit();
}

NRProcessStatType BootWaitCheck(NRProcessType* p) {
    BootHelper_* h;
    BootMenuData_* d = boot_enter(p, BootWaitCheck, &h);
    int r;
    if (!d || !Process::StepMessage(h, G_MC_PROCESS_MESSAGE, CHILD_ID_, &r)) return idle(p);
    d->result = r;
    const int code = Process::GetResultError(r);
    // An unformatted card passes without a warning, just like one with enough room.
    if (code == ZU_MC_OK || code == ZU_MC_UNFORMAT) return BootQuit(p);
    char need[16];
    zulibc::sprintf(need, "%d", Util::GetMcNeedSize());
    // An unusable card is treated as no card. That message takes only the needed size; the other
    // takes the slot first and then the size.
    const bool no_card = code == ZU_MC_NOCARD || code == ZU_MC_NOUSE;
    const int msg = no_card ? G_MC_MSG_BOOT_MENU_NO_CARD : G_MC_MSG_BOOT_MENU_NO_FREE;
    if (no_card) {
        zulibc::sprintf(d->warn_str, GMcMsgGet(msg), need);
    } else {
        // Both slots: full-width "1" and "2" with a middle dot between.
        const int no = Process::GetResultNo(r);
        const char* slot = no == 0 ? "1" : no == 1 ? "2" : "\x82\x50\x81\x45\x82\x51";
        zulibc::sprintf(d->warn_str, GMcMsgGet(msg), slot, need);
    }
    if (!d->ap_title_bar) d->ap_title_bar.Reset(NR::ZuMallocNew<Menu::TitleBar>(Menu::BOOT));
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_BOOT_MENU_SEL_YES), GMcMsgGet(G_MC_MSG_BOOT_MENU_SEL_NO)};
    // Emptied first so the old dialog is gone before the new one is built; the argument of the
    // next Reset is evaluated before that call can release anything.
    d->ap_dialog.Reset();
    d->ap_dialog.Reset(NR::ZuMallocNew<Menu::Dialog>(Menu::BOOT, GMcMsgGetLines(msg) + 3, 2, 1, d->warn_str, sel));
    NRProcessSetProc(p, BootRun);
    return h->ProcessExit();
}

NRProcessStatType BootRun(NRProcessType* p) {
    BootHelper_* h;
    BootMenuData_* d = boot_enter(p, BootRun, &h);
    if (!d) return idle(p);
    const u16 push = gPadPush(0);
    if (push & 0x1000) {
        d->ap_dialog->SetCursor(0);
    } else if (push & 0x4000) {
        d->ap_dialog->SetCursor(1);
    } else if (gPadPushF(0, 0)) {
        // Yes ends the warning. No removes the dialog and checks the cards again, so the player
        // can exchange one and carry on.
        if (d->ap_dialog->GetCursor() == BOOT_CHOICE_YES_) return BootQuit(p);
        d->ap_dialog.Reset();
        return BootCheck(p);
    }
    return h->ProcessExit();
}

NRProcessStatType BootQuit(NRProcessType* p) {
    BootHelper_* h;
    BootMenuData_* d = boot_enter(p, BootQuit, &h);
    if (!d) return idle(p);
    d->ap_dialog.Reset();
    d->ap_title_bar.Reset();
    // Frees the block allocated by BootMenu::Create, in the same way as QuitWait; d is not to be
    // used afterwards.
    d->~BootMenuData_();
    zuFree(d);
    SetResetDisableBy(1, 0);
    if (GMcStepIsRunning()) end_step_run();
    return h->ProcessExitAndDestroy();
}

}  // namespace

Menu::MENU_TYPE SLMenuType(const SLMenuData_* d) { return d->mode == 0 ? Menu::SAVE : Menu::LOAD; }

void SLMenuDialog(SLMenuData_* d, int lines, int sel_num, int cursor, const char* text, const char* const* sel) {
    d->ap_scroll.Reset();
    Menu::Panel::Destroy();
    // Released before the new dialog is allocated, so the two never exist together.
    d->ap_dialog.Reset();
    d->ap_dialog.Reset(NR::ZuMallocNew<Menu::Dialog>(SLMenuType(d), lines, sel_num, cursor, text, sel));
}

// A negative port gives the slot number alone.
char* SLMenuSlotTitle(char* buf, int port) {
    char ascii[8];
    // Two ways of counting: -1 and -2 give slots 1 and 2 directly, while ports 0 and 1 are raised
    // by one.
    const int slot = port < 0 ? -port : port + 1;
    zulibc::sprintf(ascii, "%d", slot);
    if (port < 0) return gFontConvertAscii2Sjis(buf, ascii);
    char num[16];
    gFontConvertAscii2Sjis(num, ascii);
    zulibc::sprintf(buf, GMcMsgGet(G_MC_MSG_SL_MENU_TITLE_WITHOUT_FREE), num);
    return buf;
}

bool SaveLoadMenu::Create(int mode_) {
    // The boot warning runs under the same process id, so this also refuses while that is open.
    if ((mode_ != 0 && mode_ != 1) || NRProcessFind(SL_MENU_PROCESS_ID)) return false;
    SLMenuData_* d = NR::ZuMallocNew<SLMenuData_>();
    d->mode = mode_;
    d->port = 0;
    d->nocard_mode = NOCARD_NOPS2_MODE_;
    d->format_menu_cursor = 1;
    d->is_saved = false;
    d->recent_file_no = -1;
    d->first_free_file_no = -1;
    NRProcessDataType_ data{};
    data.id = SL_MENU_PROCESS_ID;
    data.priority = SL_MENU_PROCESS_PRIORITY;
    // On success the process owns d and its last step frees it. On failure no step will ever run,
    // so it is released here.
    if (!NR::ProcessHelperCreate<SLMenuData_*>(&data, Init, d, 0, 0)) {
        d->~SLMenuData_();
        zuFree(d);
        return false;
    }
    // Drops an announcement left over from an earlier run. SetPrevState therefore has to be called
    // after Create to have an effect.
    State_ = 0;
    return true;
}

void SaveLoadMenu::SetPrevState(int state_) { State_ = state_; }
int SaveLoadMenu::GetResult() { return Result_; }

bool BootMenu::Create() {
    // Shares its id with the save and load menu, so only one of the two can be open.
    if (NRProcessFind(SL_MENU_PROCESS_ID)) return false;
    BootMenuData_* d = NR::ZuMallocNew<BootMenuData_>();
    d->result = 0;
    d->warn_str[0] = 0;
    NRProcessDataType_ data{};
    data.id = SL_MENU_PROCESS_ID;
    data.priority = SL_MENU_PROCESS_PRIORITY;
    // The same ownership rule as in SaveLoadMenu::Create: BootQuit frees the data once the process
    // exists, this branch if it does not.
    if (!NR::ProcessHelperCreate<BootMenuData_*>(&data, BootInit, d, 0, 0)) {
        d->~BootMenuData_();
        zuFree(d);
        return false;
    }
    return true;
}

}  // namespace GMc
