/*
 * Runs the save list as a chain of process steps sharing one data block, which Create allocates
 * and Quit frees. While the player browses or answers a question, one child process at a time
 * reads a save or checks the card; its result goes into the file table shared with the slot menu,
 * and the panels are redrawn from that table. Deciding branches on the mode and on the selected
 * number's state: loading needs the whole file in the cache before it asks, saving asks only when
 * the number is not free. The list ends in Quit, which waits for the child before it reports to
 * the caller.
 */
#include "src/game/mc/g_mc_sl_menu_main.h"

#include <algorithm>
#include <cstring>

#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/mc/g_mc_process.h"
#include "src/game/mc/g_setting.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/sys/g_pad.h"
#include "src/nr/nr_allocator.h"
#include "src/nr/nr_helper.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/sys/zu_memory.h"

namespace GMc {

namespace {

constexpr int PANEL_NUM_ = 5;

// Print colours of the font layer: its yen-sign escape and a colour.
#define COLOR_RED_ "\x81\x8F" "ff0000"
#define COLOR_GREEN_ "\x81\x8F" "254c0e"
#define COLOR_PLAIN_ "\x81\x8F" "251c0e"
// Highest number the top panel may show, so that the last panel never passes the end: with 80
// numbers it is 75, and the panels then show 75 to 79.
constexpr int START_MAX_ = G_MC_FILE_NUM - PANEL_NUM_;

// Kind of background child whose outcome is awaited. The outcome message does not say which kind
// it was, so UpdateRequestState relies on this value to read it.
enum REQUEST_ { REQUEST_NONE = 0, REQUEST_CARD_CHECK = 1, REQUEST_FILE_LOAD = 2 };

struct SLMenuMainData_ {
    int called_pid;
    // Sent to the caller by Quit: 0 when the card or a read failed, 1 after a cancel or a finished
    // save, 2 once a save was loaded.
    int return_state;
    SLMenuData_* p_menu_data;
    int mc_file_no;
    // The child reads straight into this member, so the block must outlive any running child.
    GMcFileType_ mc_file;
    // Taken from the card information once in Init. The background card checks refresh mc_info but
    // leave this value alone.
    int mc_free;
    // Number whose whole image ap_load_cache holds, -1 for none. The table itself keeps only a
    // summary of each save, so a load needs this image.
    int cache_file_no;
    NR::AutoPtr<GMcFileType_> ap_load_cache;
    int start_no;
    int cursor;
    // Set when the table or the cursor changed; background then redraws once and clears it.
    bool state_is_changed;
    int current_request;
    int window_type;
};

typedef NR::ProcessHelper<SLMenuMainData_*> Helper_;

// Common opening of the steps. On null the step must do nothing further this frame and return
// idle(p).
SLMenuMainData_* enter(NRProcessType* p, NRProcessProcType step, Helper_** h) {
    return Process::StepEnter(p, step, h);
}
NRProcessStatType idle(NRProcessType* p) { return Process::StepIdle(p); }

// One fixed id for whichever child runs, read, check or save. Outcomes are matched by it, and Quit
// looks for it before it frees the data.
int child_id(Helper_* h) { return h->GetID() + 1; }
// Save number under the cursor: with start_no 10 and cursor 3 it is 13.
int selected(const SLMenuMainData_* d) { return d->start_no + d->cursor; }
FileData_& file(SLMenuMainData_* d, int no) { return d->p_menu_data->file_data[no]; }

bool is_save(const SLMenuMainData_* d) { return d->p_menu_data->mode == 0; }
Menu::MENU_TYPE menu_type(const SLMenuMainData_* d) { return SLMenuType(d->p_menu_data); }

// `saving_no_`: the number being saved, -1 for none.
void UpdatePanels(SLMenuMainData_* d, int saving_no_ = -1) {
    char buf[Menu::STR_MAX + 1];
    for (int i = 0; i < PANEL_NUM_; i++) {
        Menu::Panel* panel = Menu::Panel::Get(i);
        if (!panel) continue;
        panel->SetStr(SLMenuMainPanelText(buf, d->p_menu_data, d->start_no + i, d->mc_free, saving_no_));
        panel->SetActive(i == d->cursor);
        panel->SetLineType(i == d->cursor ? Menu::LINE_3 : Menu::LINE_2);
    }
}

// The bar covers the visible part of the list, each number being 0.0125 (1/80) of it: start_no 10
// gives 0.125 to 0.1875.
void UpdateScroll(SLMenuMainData_* d) {
    const float top = static_cast<float>(d->start_no) * 0.0125f;
    const float bottom = static_cast<float>(d->start_no + PANEL_NUM_) * 0.0125f;
    if (d->p_menu_data->ap_scroll && top >= 0.0f && bottom <= 1.0f && top <= bottom)
        d->p_menu_data->ap_scroll->SetRatio(top, bottom);
}

// The default drops the saving text from its panel, so redraws made during a save must pass the
// number again.
void rewrite(SLMenuMainData_* d, int saving_no_ = -1) {
    UpdatePanels(d, saving_no_);
    UpdateScroll(d);
}

// Picks the number to read next, or -1 when nothing is left to read. The selected number goes
// first so that a decision on it waits as little as possible.
int FindUnknownFileNo(SLMenuMainData_* d) {
    const int s = selected(d);
    const int state = file(d, s).state;
    // When loading, a selected save that is valid but not cached is read again, because only the
    // cache can supply its whole image.
    if (state == FILE_STATE_UNKNOWN || (!is_save(d) && state == FILE_STATE_VALID && s != d->cache_file_no)) return s;
    for (int i = 0; i < G_MC_FILE_NUM; i++) {
        // The search starts at the top panel and wraps round, so the visible numbers fill first:
        // from start_no 70 it goes 70 to 79, then 0 to 69.
        const int no = (d->start_no + i) % G_MC_FILE_NUM;
        if (file(d, no).state == FILE_STATE_UNKNOWN) return no;
    }
    return -1;
}

// Starts one child: a file read while there is something to read, otherwise a card check, which
// keeps a changed card noticed after the table is full. On false current_request is left as it
// was, so the caller can simply try again on a later frame.
bool SetUpdateRequest(Helper_* h, SLMenuMainData_* d, bool is_force_cardinfo_) {
    const int no = is_force_cardinfo_ ? -1 : FindUnknownFileNo(d);
    if (no >= 0) {
        if (!Process::Load::To(&d->mc_file, d->p_menu_data->port, child_id(h), h->GetPriority() + 1, no))
            return false;
        d->current_request = REQUEST_FILE_LOAD;
        d->mc_file_no = -1;
        return true;
    }
    if (!Process::Check::CardInfo(d->p_menu_data->port, child_id(h), h->GetPriority() + 1, &d->p_menu_data->mc_info))
        return false;
    d->current_request = REQUEST_CARD_CHECK;
    return true;
}

// A save read into mc_file as number n: its summary goes into the table, and
// the selected number is kept in the load cache.
void take_loaded(SLMenuMainData_* d, int n) {
    d->mc_file_no = n;
    FileData_& f = file(d, n);
    f.state = FILE_STATE_VALID;
    std::memcpy(&f.system_data, d->mc_file.data, sizeof(f.system_data));
    GMcHeadaerType_ header;
    std::memcpy(&header, d->mc_file.header, sizeof(header));
    f.is_2nd = header.is_2nd != 0;
    // The cursor may have moved on while the read ran. Such a save still fills its table entry,
    // but the cache keeps following the selection.
    if (!is_save(d) && n == selected(d)) {
        // The cache is allocated at the first need and overwritten afterwards.
        if (!d->ap_load_cache) d->ap_load_cache.Reset(NR::ZuMallocNew<GMcFileType_>());
        *d->ap_load_cache.Get() = d->mc_file;
        d->cache_file_no = n;
    }
}

// Takes in the outcome of the request noted in current_request. False means the list must close,
// with return_state already set to 0.
bool UpdateRequestState(SLMenuMainData_* d, int result_) {
    const int request = d->current_request;
    // Cleared before anything else, so that the next request can start whatever this outcome was.
    d->current_request = REQUEST_NONE;
    if (request == REQUEST_CARD_CHECK) {
        const zuMcInfo& info = d->p_menu_data->mc_info;
        // Only a formatted card of the MC2 type lets the list go on. The check has stored its
        // findings in mc_info, so result_ is not looked at here.
        if (info.type != ZU_MC_TYPE_MC2 || info.format != ZU_MC_FORMAT_YES) {
            d->return_state = 0;
            return false;
        }
        return true;
    }
    d->state_is_changed = true;
    const int n = Process::GetResultNo(result_);
    // The number indexes the file table, so it is checked before any use.
    if (n < 0 || n >= G_MC_FILE_NUM) {
        d->return_state = 0;
        return false;
    }
    // A broken, unreadable or absent file is a fact about that one number and browsing goes on;
    // any other error closes the list.
    switch (Process::GetResultError(result_)) {
        case ZU_MC_OK: take_loaded(d, n); break;
        case ZU_MC_FILEBROKEN: file(d, n).state = FILE_STATE_BROKEN; break;
        case ZU_MC_FATAL: file(d, n).state = FILE_STATE_FATAL; break;
        case ZU_MC_NOFILE: file(d, n).state = FILE_STATE_NONE; break;
        default: d->return_state = 0; return false;
    }
    return true;
}

// The child's outcome, if it came this frame.
bool child_outcome(Helper_* h, int* p_r) { return Process::StepMessage(h, G_MC_PROCESS_MESSAGE, child_id(h), p_r); }

// Background work of every browsing and dialog step: false when the list
// must close.
bool background(Helper_* h, SLMenuMainData_* d, int saving_no_ = -1) {
    int r;
    // No outcome this frame is not a failure; the step just carries on.
    if (child_outcome(h, &r) && !UpdateRequestState(d, r)) return false;
    if (d->state_is_changed) {
        rewrite(d, saving_no_);
        d->state_is_changed = false;
    }
    return true;
}

// A dialog of the list's kind: `sel` holds two choices (the cursor on the
// second) or is null for a notice.
void list_dialog(SLMenuMainData_* d, int lines, const char* text, const char* const* sel = nullptr) {
    // The old dialog is destroyed first. With the second Reset alone, the new one would be built
    // while the old one still existed.
    d->p_menu_data->ap_dialog.Reset();
    d->p_menu_data->ap_dialog.Reset(
        NR::ZuMallocNew<Menu::Dialog>(menu_type(d), sel ? lines + 3 : lines, sel ? 2 : 0, sel ? 1 : 0, text, sel));
}

// The slot's number, full width, as the card screens print it.
char* slot_number(char* buf, const SLMenuMainData_* d) { return SLMenuSlotTitle(buf, -1 - d->p_menu_data->port); }

// Declared ahead because the steps call one another in circles, such as Run to a dialog and back
// to Run.
NRProcessStatType Run(NRProcessType* p);
NRProcessStatType WaitSync(NRProcessType* p);
NRProcessStatType InitLoad(NRProcessType* p);
NRProcessStatType WaitLoad(NRProcessType* p);
NRProcessStatType InitLoadConfirmMenu(NRProcessType* p);
NRProcessStatType RunLoadConfirmMenu(NRProcessType* p);
NRProcessStatType InitLoadEndMenu(NRProcessType* p);
NRProcessStatType RunLoadEndMenu(NRProcessType* p);
NRProcessStatType InitLoadErrorMenu(NRProcessType* p);
NRProcessStatType RunLoadErrorMenu(NRProcessType* p);
NRProcessStatType InitSaveOverwriteMenu(NRProcessType* p);
NRProcessStatType InitSave(NRProcessType* p);
NRProcessStatType InitSaveErrorMenu(NRProcessType* p);
NRProcessStatType Quit(NRProcessType* p);

// Prepares the list with the most recent save under the cursor, draws it and goes on into Run in
// the same frame.
NRProcessStatType Init(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, Init, &h);
    if (!d) return idle(p);
    SLMenuData_* m = d->p_menu_data;
    d->mc_file_no = -1;
    d->window_type = -1;
    d->cache_file_no = -1;
    d->mc_free = m->mc_info.free;
    char slot[16], free_str[32], num[32], title[Menu::STR_MAX + 1];
    // The negative form asks for the slot number alone: port 0 is passed as -1 and port 1 as -2.
    // InitLoadEndMenu passes the plain port to get the title.
    SLMenuSlotTitle(slot, -1 - m->port);
    // The figure shown is 2 below the real free space and never negative: 100 is shown as 98, 1 as
    // 0. The colour below is chosen from the unreduced value.
    zulibc::sprintf(num, "%s%d", "    ", std::max(d->mc_free - 2, 0));
    gFontConvertAscii2Sjis(free_str, num);
    zulibc::sprintf(title, GMcMsgGet(G_MC_MSG_SL_MENU_TITLE_WITH_FREE), slot,
                    d->mc_free < Util::GetMcNeedSize() ? COLOR_RED_ : COLOR_GREEN_, free_str,
                    COLOR_PLAIN_);
    if (m->ap_title_bar) m->ap_title_bar->SetStr(title);
    m->ap_dialog.Reset();
    m->ap_scroll.Reset(NR::ZuMallocNew<Menu::ScrollBar>(0.0f, 1.0f));
    // The panels must exist before rewrite, which skips any it cannot get.
    Menu::Panel::Create();
    // A negative recent number counts as 0. The number is then put on the middle panel where the
    // list's ends allow it: 40 gives start_no 38 and cursor 2, 1 gives 0 and 1, 78 gives 75 and 3.
    const int r = std::max(m->recent_file_no, 0);
    if (r < 2) {
        d->start_no = 0;
        d->cursor = r;
    } else if (r < START_MAX_ + 2) {
        d->start_no = r - 2;
        d->cursor = 2;
    } else {
        d->start_no = START_MAX_;
        d->cursor = r - START_MAX_;
    }
    rewrite(d);
    d->state_is_changed = true;
    d->current_request = REQUEST_NONE;
    return Run(p);
}

// Moves the selection for one direction; dir must not be zero, since the last branch takes
// whatever is left. Up and down move by one and scroll at the edge panels, left and right move by
// five. At either end of the list the move wraps to the other end.
void move_cursor(SLMenuMainData_* d, u16 dir) {
    if (dir & 0x1000) {
        if (d->cursor > 0) d->cursor--;
        else if (d->start_no > 0) d->start_no--;
        else d->start_no = START_MAX_, d->cursor = PANEL_NUM_ - 1;
    } else if (dir & 0x4000) {
        if (d->cursor < PANEL_NUM_ - 1) d->cursor++;
        else if (d->start_no < START_MAX_) d->start_no++;
        else d->start_no = 0, d->cursor = 0;
    } else if (dir & 0x8000) {
        if (d->start_no >= PANEL_NUM_) d->start_no -= PANEL_NUM_;
        else if (d->start_no >= 1) d->cursor = std::max(d->start_no + d->cursor - PANEL_NUM_, 0), d->start_no = 0;
        else d->start_no = START_MAX_;
    } else {
        if (d->start_no < START_MAX_ - PANEL_NUM_) d->start_no += PANEL_NUM_;
        else if (d->start_no < START_MAX_)
            d->cursor = std::min(d->start_no + d->cursor - (START_MAX_ - PANEL_NUM_), PANEL_NUM_ - 1),
            d->start_no = START_MAX_;
        else d->start_no = 0;
    }
    gSoundSECall(7);
    d->state_is_changed = true;
}

// Decide on the selected save; the step to go on with.
NRProcessStatType GoNextFromMenu(NRProcessType* p, Helper_* h, SLMenuMainData_* d) {
    const int state = file(d, selected(d)).state;
    if (is_save(d) && state != FILE_STATE_UNKNOWN) {
        // Any save there is overwritten only after the question; a free
        // number is written at once when the card has room for it.
        if (state != FILE_STATE_NONE) return InitSaveOverwriteMenu(p);
        return Util::GetMcNeedSize() <= d->mc_free ? InitSave(p) : InitSaveErrorMenu(p);
    }
    switch (state) {
        // Nothing can be decided before the number is read, so WaitSync takes over and comes back
        // here with its state known.
        case FILE_STATE_UNKNOWN: NRProcessSetProc(p, WaitSync); return h->ProcessExit();
        case FILE_STATE_VALID:
            // The question may be asked only once the cache holds this very save; otherwise
            // InitLoad reads it first.
            return selected(d) == d->cache_file_no ? InitLoadConfirmMenu(p) : InitLoad(p);
        case FILE_STATE_NONE:
        case FILE_STATE_BROKEN:
        case FILE_STATE_FATAL: return InitLoadErrorMenu(p);
        default: zulibc::printf("Invalid file data state[%d]: %d\n", selected(d), state); return h->ProcessExit();
    }
}

// One frame of browsing. The child's outcome is taken in before the pad is read, so a decision
// sees the newest state. A new request starts only on a frame without a direction, cancel or
// decide.
NRProcessStatType Run(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, Run, &h);
    if (!d) return idle(p);
    if (!background(h, d)) return Quit(p);
    const u16 dir = gPadRepeat(0) & 0xF000;
    if (dir) {
        move_cursor(d, dir);
    } else if (gPadPushF(0, 1)) {
        gSoundSECall(14);
        d->return_state = 1;
        return Quit(p);
    } else if (gPadPushF(0, 0)) {
        gSoundSECall(13);
        return GoNextFromMenu(p, h, d);
    } else if (d->current_request == REQUEST_NONE) {
        SetUpdateRequest(h, d, false);
    }
    return h->ProcessExit();
}

// Holds the list, without reading the pad, until the selected number's state is known.
NRProcessStatType WaitSync(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, WaitSync, &h);
    if (!d) return idle(p);
    int r;
    if (child_outcome(h, &r)) {
        if (!UpdateRequestState(d, r)) {
            // Closing in save mode means the wanted save failed, which the slot menu is told here;
            // in load mode return_state alone is enough.
            if (is_save(d)) SaveLoadMenu::SetPrevState(1);
            return Quit(p);
        }
        if (d->state_is_changed) rewrite(d), d->state_is_changed = false;
        // The first outcome may belong to a request begun earlier for another number. The wait
        // then continues, and the next request puts the selected number first.
        if (file(d, selected(d)).state != FILE_STATE_UNKNOWN) return GoNextFromMenu(p, h, d);
    }
    if (d->current_request == REQUEST_NONE) SetUpdateRequest(h, d, false);
    return h->ProcessExit();
}

// Reads the selected save in full for the cache. WaitLoad is entered only once the child has
// started.
NRProcessStatType InitLoad(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitLoad, &h);
    if (!d) return idle(p);
    if (!Process::Load::To(&d->mc_file, d->p_menu_data->port, child_id(h), h->GetPriority() + 1, selected(d))) {
        // A background request still running: its outcome is taken in.
        if (!background(h, d)) return Quit(p);
        return h->ProcessExit();
    }
    // From here mc_file is being overwritten and stands for no number until take_loaded names it.
    d->mc_file_no = -1;
    NRProcessSetProc(p, WaitLoad);
    return h->ProcessExit();
}

NRProcessStatType WaitLoad(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, WaitLoad, &h);
    int r;
    if (!d || !child_outcome(h, &r)) return idle(p);
    d->current_request = REQUEST_NONE;
    const int n = Process::GetResultNo(r);
    switch (Process::GetResultError(r)) {
        case ZU_MC_OK: take_loaded(d, n); break;
        case ZU_MC_FILEBROKEN: file(d, n).state = FILE_STATE_BROKEN; break;
        // Unlike in a background read, a missing file closes the list too: this number was listed
        // as valid, so the card no longer matches the table.
        default: d->return_state = 0; return Quit(p);
    }
    rewrite(d);
    d->state_is_changed = false;
    // The error dialog picks its text from the state just stored, so the table must be updated
    // before this.
    return Process::GetResultError(r) == ZU_MC_OK ? InitLoadConfirmMenu(p) : InitLoadErrorMenu(p);
}

NRProcessStatType InitLoadConfirmMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitLoadConfirmMenu, &h);
    if (!d) return idle(p);
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU_SEL_YES),
                          GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU_SEL_NO)};
    list_dialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU), GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_CONFIRM_MENU),
                sel);
    NRProcessSetProc(p, RunLoadConfirmMenu);
    return h->ProcessExit();
}

// The chosen save goes into the card file buffer; its names are registered
// with the message layer and its window type is set aside while the list
// runs.
void SetupContinueData(SLMenuMainData_* d) {
    d->return_state = 2;
    // The copy is made from the cache and not from mc_file, because background reads go on into
    // mc_file while the question is open. It comes before the calls below, which deal with the
    // chosen save's settings and names.
    std::memcpy(GMcDataGet(), d->ap_load_cache.Get(), sizeof(GMcFileType_));
    d->window_type = GSettingGetWindowType();
    GSettingSetWindowType(0);
    GSystemdataSetPlayerName(GSystemdataGetPlayerName());
    GSystemdataSetHomebaseName(GSystemdataGetHomebaseName());
    GSystemdataSetMilitaryName(GSystemdataGetMilitaryName());
}

// A question of Yes and No over the list, one frame: held up and down move
// the cursor; cancel, or decide on No, takes the dialog down and goes back to
// browsing. True when Yes was decided.
bool RunQuestion(NRProcessType* p, Helper_* h, SLMenuMainData_* d) {
    Menu::Dialog* dialog = d->p_menu_data->ap_dialog.Get();
    const u16 press = gPadPress(0);
    if ((press & 0x1000) && dialog->GetCursor() == 1) {
        gSoundSECall(7);
        dialog->SetCursor(0);
    } else if ((press & 0x4000) && dialog->GetCursor() == 0) {
        gSoundSECall(7);
        dialog->SetCursor(1);
    }
    // Read after the cursor has moved, so a direction and decide in the same frame act on the new
    // choice.
    const bool yes = dialog->GetCursor() == 0;
    // Cancel is tested first and wins when both buttons are pushed together.
    if (gPadPushF(0, 1) || (gPadPushF(0, 0) && !yes)) {
        gSoundSECall(gPadPushF(0, 1) ? 14 : 13);
        d->p_menu_data->ap_dialog.Reset();
        NRProcessSetProc(p, Run);
        return false;
    }
    if (gPadPushF(0, 0)) return true;
    if (d->current_request == REQUEST_NONE) SetUpdateRequest(h, d, false);
    return false;
}

NRProcessStatType RunLoadConfirmMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, RunLoadConfirmMenu, &h);
    if (!d) return idle(p);
    if (!background(h, d)) return Quit(p);
    // On false there is nothing to do here: either the question stays open, or RunQuestion has
    // already set Run as the next step.
    if (RunQuestion(p, h, d)) {
        d->p_menu_data->ap_dialog.Reset();
        gSoundSECall(18);
        SetupContinueData(d);
        return InitLoadEndMenu(p);
    }
    return h->ProcessExit();
}

NRProcessStatType InitLoadEndMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitLoadEndMenu, &h);
    if (!d) return idle(p);
    SLMenuData_* m = d->p_menu_data;
    char title[128];
    if (m->ap_title_bar) m->ap_title_bar->SetStr(SLMenuSlotTitle(title, m->port));
    list_dialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_LOAD_END_MENU), GMcMsgGet(G_MC_MSG_SL_MENU_LOAD_END_MENU));
    rewrite(d);
    NRProcessSetProc(p, RunLoadEndMenu);
    return h->ProcessExit();
}

// The save is already in the card file buffer, so the card is no longer watched and return_state
// stays 2. Either button ends the list.
NRProcessStatType RunLoadEndMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, RunLoadEndMenu, &h);
    if (!d) return idle(p);
    if (!gPadPushF(0, 0) && !gPadPushF(0, 1)) return h->ProcessExit();
    d->p_menu_data->ap_dialog.Reset();
    return Quit(p);
}

NRProcessStatType InitLoadErrorMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitLoadErrorMenu, &h);
    if (!d) return idle(p);
    // Only a free number gets the no-data text; broken and unreadable ones share the other.
    const int msg = file(d, selected(d)).state == FILE_STATE_NONE ? G_MC_MSG_SL_MENU_LOAD_ERROR_MENU_NODATA
                                                                  : G_MC_MSG_SL_MENU_LOAD_ERROR_MENU_BROKEN;
    list_dialog(d, GMcMsgGetLines(msg), GMcMsgGet(msg));
    NRProcessSetProc(p, RunLoadErrorMenu);
    return h->ProcessExit();
}

// Keeps a notice up until either button is pushed, then returns to browsing. The background reads
// go on meanwhile and may close the list.
NRProcessStatType RunLoadErrorMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, RunLoadErrorMenu, &h);
    if (!d) return idle(p);
    if (!background(h, d)) return Quit(p);
    if (gPadPushF(0, 0) || gPadPushF(0, 1)) {
        d->p_menu_data->ap_dialog.Reset();
        NRProcessSetProc(p, Run);
    } else if (d->current_request == REQUEST_NONE) {
        SetUpdateRequest(h, d, false);
    }
    return h->ProcessExit();
}

// ---- Save mode ----

NRProcessStatType RunSaveOverwriteMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, RunSaveOverwriteMenu, &h);
    if (!d) return idle(p);
    if (!background(h, d)) return Quit(p);
    if (RunQuestion(p, h, d)) {
        gSoundSECall(13);
        // The question is not taken down here, since InitSave puts its own dialog in its place.
        return InitSave(p);
    }
    return h->ProcessExit();
}

// Asked for each number known not to be free, so broken and unreadable files are covered as well
// as valid saves.
NRProcessStatType InitSaveOverwriteMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitSaveOverwriteMenu, &h);
    if (!d) return idle(p);
    const char* sel[2] = {GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU_SEL_YES),
                          GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU_SEL_NO)};
    list_dialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU), GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_OVERWRITE_MENU),
                sel);
    NRProcessSetProc(p, RunSaveOverwriteMenu);
    return h->ProcessExit();
}

NRProcessStatType RunSaveEndMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, RunSaveEndMenu, &h);
    if (!d) return idle(p);
    if (!gPadPushF(0, 0) && !gPadPushF(0, 1)) return h->ProcessExit();
    d->p_menu_data->ap_dialog.Reset();
    // The same value as a cancel; is_saved in the shared menu data is what tells a finished save
    // apart.
    d->return_state = 1;
    return Quit(p);
}

// Waits for the writing child. The pad is not read during a save, so the selected number is still
// the one being written.
NRProcessStatType WaitSave(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, WaitSave, &h);
    int r;
    if (!d || !child_outcome(h, &r)) return idle(p);
    const int no = selected(d);
    const int code = Process::GetResultError(r);
    if (code == ZU_MC_OK) {
        // The number now holds the card file buffer's image.
        FileData_& f = file(d, no);
        const auto* image = static_cast<const GMcFileType_*>(GMcDataGet());
        f.state = FILE_STATE_VALID;
        // The entry is filled from the buffer that was written, which spares reading the file
        // back.
        std::memcpy(&f.system_data, image->data, sizeof(f.system_data));
        GMcHeadaerType_ header;
        std::memcpy(&header, image->header, sizeof(header));
        f.is_2nd = header.is_2nd != 0;
        d->p_menu_data->is_saved = true;
        rewrite(d);
        list_dialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_SAVE_END_MENU_OK), GMcMsgGet(G_MC_MSG_SL_MENU_SAVE_END_MENU_OK));
        NRProcessSetProc(p, RunSaveEndMenu);
        return h->ProcessExit();
    }
    if (code == ZU_MC_NOCARD || code == ZU_MC_NOUSE || code == ZU_MC_CHANGED) {
        // The card went: the slot menu examines it again and says the save
        // failed.
        SaveLoadMenu::SetPrevState(1);
        d->return_state = 0;
        return Quit(p);
    }
    // Other errors leave the number's state alone, and InitSaveErrorMenu then words its message by
    // that state.
    if (code == ZU_MC_FATAL) file(d, no).state = FILE_STATE_FATAL;
    rewrite(d);
    return InitSaveErrorMenu(p);
}

// Starts the write. While the child cannot be started, the step ends without moving on to
// WaitSave.
NRProcessStatType ExecSave(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, ExecSave, &h);
    if (!d) return idle(p);
    // A background request still running goes first: its outcome is taken
    // in. A card that went meanwhile fails the save.
    if (!background(h, d, selected(d))) {
        SaveLoadMenu::SetPrevState(1);
        return Quit(p);
    }
    if (Process::Save::Exec(d->p_menu_data->port, child_id(h), h->GetPriority() + 1, selected(d), true))
        NRProcessSetProc(p, WaitSave);
    return h->ProcessExit();
}

// The notice and the saving text are put up before ExecSave is called, so they are set up before
// the write starts.
NRProcessStatType InitSave(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitSave, &h);
    if (!d) return idle(p);
    char num[16], text[Menu::STR_MAX + 1];
    slot_number(num, d);
    zulibc::sprintf(text, GMcMsgGet(G_MC_MSG_SL_MENU_SAVE), num, num);
    list_dialog(d, GMcMsgGetLines(G_MC_MSG_SL_MENU_SAVE), text);
    rewrite(d, selected(d));
    return ExecSave(p);
}

// A save that failed, or a free number without room, by the number's state.
NRProcessStatType InitSaveErrorMenu(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, InitSaveErrorMenu, &h);
    if (!d) return idle(p);
    char num[16], ascii[16], need[32], text[Menu::STR_MAX + 1];
    slot_number(num, d);
    zulibc::sprintf(ascii, "%d", Util::GetMcNeedSize());
    gFontConvertAscii2Sjis(need, ascii);
    const int state = file(d, selected(d)).state;
    const int msg = state == FILE_STATE_UNKNOWN ? G_MC_MSG_SL_MENU_SAVE_FAILED2
                    : state == FILE_STATE_FATAL ? G_MC_MSG_SL_MENU_SAVE_ERROR_MENU_BROKEN
                                                : G_MC_MSG_SL_MENU_SAVE_ERROR_MENU_NOFREE;
    zulibc::sprintf(text, GMcMsgGet(msg), num, need);
    list_dialog(d, GMcMsgGetLines(msg), text);
    // Taken down as the load's notices are, the background reads going on.
    NRProcessSetProc(p, RunLoadErrorMenu);
    return h->ProcessExit();
}

// Stays here while a child still exists, because the child may be writing into mc_file inside the
// block freed below.
NRProcessStatType Quit(NRProcessType* p) {
    Helper_* h;
    SLMenuMainData_* d = enter(p, Quit, &h);
    if (!d || NRProcessFind(child_id(h))) return idle(p);
    if (d->window_type >= 0) GSettingSetWindowType(0);
    NRMessageUnionDataType w{};
    w.i = d->return_state;
    // Sent before the block is freed, as the receiver's id and the result are read from it.
    NRMessageSend(SL_MENU_MAIN_MESSAGE, d->called_pid, &w);
    // The block comes from the zu allocator, so it is destroyed by hand; this also frees the load
    // cache. The slot menu's data is only pointed to and stays.
    d->~SLMenuMainData_();
    zuFree(d);
    return h->ProcessExitAndDestroy();
}

// At most 16 characters of a stored 17-byte name field.
void copy_name(char* dst, const char* field) {
    std::memcpy(dst, field, G_SYSTEMDATA_NAME_SIZE - 1);
    // A name that fills its field may have no terminator of its own.
    dst[G_SYSTEMDATA_NAME_SIZE - 1] = '\0';
}

}  // namespace

// Builds the text from the table entry alone, without touching the card, and returns buf. The
// number being saved shows the saving text whatever its state.
char* SLMenuMainPanelText(char* buf, const SLMenuData_* d, int no, int mc_free, int saving_no) {
    const FileData_& f = d->file_data[no];
    char nn[8];
    zulibc::sprintf(nn, "%02d", no);
    // Leaves an empty string for a state the switch does not know.
    buf[0] = '\0';
    const bool save = d->mode == 0;
    if (no == saving_no) {
        zulibc::sprintf(buf, GMcMsgGet(G_MC_MSG_SL_MENU_INFO_SAVING), nn);
        return buf;
    }
    switch (f.state) {
        case FILE_STATE_UNKNOWN:
            // During a save the background reads stand still, so unread numbers get a different
            // text.
            zulibc::sprintf(buf, GMcMsgGet(saving_no >= 0 ? G_MC_MSG_SL_MENU_INFO_UNKNOWN2 : G_MC_MSG_SL_MENU_INFO_UNKNOWN),
                            nn);
            break;
        case FILE_STATE_NONE:
            zulibc::sprintf(buf,
                            GMcMsgGet(save && Util::GetMcNeedSize() > mc_free ? G_MC_MSG_SL_MENU_INFO_NOFREE
                                                                             : G_MC_MSG_SL_MENU_INFO_FREE),
                            nn);
            break;
        case FILE_STATE_BROKEN:
        case FILE_STATE_FATAL: zulibc::sprintf(buf, GMcMsgGet(G_MC_MSG_SL_MENU_INFO_BROKEN), nn); break;
        case FILE_STATE_VALID: {
            const GSystemData_& s = f.system_data;
            char name[G_SYSTEMDATA_NAME_SIZE], time[32], lv[8], point[MSG_STRING_MAX] = "";
            copy_name(name, s.name.player);
            Util::GTimerToStr(time, GMcUtilShownPlaytime(s.playtime, s.playtime_overflow));
            zulibc::sprintf(lv, "%02d", s.player_lv);
            // A point number outside 0 to 196 is treated as point 0, so a damaged value cannot
            // reach the message lookup.
            const int point_no = s.savepoint.point_no >= 0 && s.savepoint.point_no <= 196 ? s.savepoint.point_no : 0;
            // A save point without a name shows an empty line.
            if (const u16* code = gMessageGetCodeAddress(13, point_no)) gMessageGetStringFromCode(point, code);
            zulibc::sprintf(buf, GMcMsgGet(G_MC_MSG_SL_MENU_INFO_OK),
                            f.is_2nd ? COLOR_GREEN_ : COLOR_PLAIN_, nn, name, time, lv, point, "");
            break;
        }
        default: zulibc::printf("Invalid state %d\n", f.state); break;
    }
    return buf;
}

bool SaveLoadMenuMain::Create(int id_, int prio_, void* p_) {
    if (!p_ || NRProcessFind(id_)) return false;
    SLMenuMainData_* d = NR::ZuMallocNew<SLMenuMainData_>();
    // The process running now is the one that gets Quit's message.
    d->called_pid = NRMainGetRunningProcessID();
    d->return_state = 0;
    d->p_menu_data = static_cast<SLMenuData_*>(p_);
    NRProcessDataType_ data{};
    data.id = id_;
    data.priority = prio_;
    // Without a process no Quit would ever run, so the block is freed here; after success it
    // belongs to the steps.
    if (!NR::ProcessHelperCreate<SLMenuMainData_*>(&data, Init, d, 0, 0)) {
        d->~SLMenuMainData_();
        zuFree(d);
        return false;
    }
    return true;
}

}  // namespace GMc
