// The save and load step: port choice, the card's save list, the load or
// the write of one slot, and a notice for every card failure.
#include <algorithm>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/g_flag.h"
#include "src/game/g_message.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc2_controller.h"
#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_savelist.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "src/nr/nr_autoptr.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_step.h"
#include "zu/sys/zu_memory.h"

namespace {

using GMc2::Menu;
using List = GMc2::SavedataListMenu;

enum : u_int { DATA_CARD = 20, DATA_MOVIE = 21, DATA_CLEAR = 23 };
enum { DATA_KIND_MOVIE = 1, DATA_KIND_DAR = 2 };
enum { MSG_SLOT_CHAPTER = 13, MSG_SLOT_PLACE = 15 };
enum : int { MSG_DAR_CHAPTER = 11470, MSG_DAR_PLACE = 54159 };
constexpr int CLEAR_CHAPTER = 25;
constexpr int RESET_CAUSE_CARD = 1;
constexpr int SE_FORMATTED = 18;
constexpr int LOAD_WAIT_FRAMES = 30;

enum { MODE_LOAD = 0, MODE_SAVE = 1, MODE_CLEAR_SAVE = 2 };
enum { RET_LEFT = 1, RET_DONE = 2, RET_RESTART = 3 };

struct SaveLoadWork {
    GMc2::SaveLoadController* pController;
    bool is_loaded_movie_data;
    bool is_clear_mode;
    int ret_status;
    int wait_count;
    // The slot whose file the controller's image holds after a chosen load;
    // -1 after any background read of the list.
    int data_slot;
    // The format asked for at the question was taken by the card layer.
    bool format_started;
    // The free space the title bar shows, and whether the chosen save makes
    // a new file (which takes that much more of the card).
    int free_kb;
    bool new_file;
    struct {
        GMc2::BackgroundMenu* pBG;
        GMc2::ClearBGMenu* pClearBG;
        NR::AutoPtr<GMc2::BackgroundMovie> apMovieBG;
        NR::AutoPtr<GMc2::DialogMenu> apDialog;
        NR::AutoPtr<GMc2::SavedataListMenu> apSavedataList;
        NR::AutoPtr<GMc2::TitleBarMenu> apTitleBar;
        NR::AutoPtr<GMc2::KeyDescriptionMenu> apKeyDescription;
    } Menu;
};

// Never destroyed: a run that ends inside the step leaves its menus to the
// engine heap, which is gone by the time static objects are destroyed.
SaveLoadWork& s_Work = *new SaveLoadWork();

int answer() { return SlgMcDialogAnswer(*s_Work.Menu.apDialog); }

// While a dialog waits for the player, a card pulled out is noticed by the
// next search's result.
void poll() {
    if (s_Work.pController->IsStable()) s_Work.pController->RequestSearchFiles();
}

void refused(int slot, int code) { scePrintf("Card: save %02d cannot be loaded (code %d)\n", slot, code); }

// Reads the next save of the list in the background.
void list_loading() {
    GMc2::SaveLoadController& c = *s_Work.pController;
    List& list = *s_Work.Menu.apSavedataList;
    if (!list.IsRemainLoadRequest()) {
        poll();
        return;
    }
    if (!c.IsStable()) return;
    const int slot = list.FinishLoadOne();
    if (slot >= 0) {
        // Only a file that passed its check shows its record.
        if (c.GetLastErrorCode() == 1) {
            list.SetDispData(slot, c.m_SaveData);
        } else {
            refused(slot, c.GetLastErrorCode());
            list.SetFileStatus(slot, List::csFileBroken);
        }
        list.UpdatePanel();
    }
    if (list.IsRemainLoadRequest()) {
        const int next = list.GetNextLoadTarget();
        if (next < 0) return;
        c.m_idSaveFile = next;
        s_Work.data_slot = -1;
        c.RequestLoadFile();
        // A read the card layer did not take is no read in flight: the slot
        // stays queued behind the placeholder and is asked for again.
        if (c.IsStable()) {
            list.CancelLoad();
            return;
        }
        list.SetFileStatus(next, List::csNowLoading);
    }
}

void _release() {
    SlgMcWaitCardIdle();
    auto& m = s_Work.Menu;
    m.apKeyDescription.Reset();
    m.apMovieBG.Reset();
    m.apTitleBar.Reset();
    m.apDialog.Reset();
    m.apSavedataList.Reset();
    NR::AutoPtr<GMc2::ClearBGMenu>(m.pClearBG).Reset();
    m.pClearBG = nullptr;
    NR::AutoPtr<GMc2::SaveLoadController>(s_Work.pController).Reset();
    s_Work.pController = nullptr;
    if (s_Work.is_loaded_movie_data) gDataFree(DATA_MOVIE);
    if (s_Work.is_clear_mode) gDataFree(DATA_CLEAR);
    gDataFree(DATA_CARD);
    gSoundMute(0);
    SetResetDisableBy(RESET_CAUSE_CARD, 0);
    gMessageSetDarAddress(MSG_SLOT_CHAPTER, 0);
}

// A notice of a card failure: the code is taken and the notice shown.
void notice(GMc2::DialogMenu* dialog) {
    s_Work.pController->ClearLastErrorCode();
    s_Work.Menu.apDialog = dialog;
    StepSetValue(31);
}

// Card codes that end the current screen, after the step has run.
void dispatch_error() {
    GMc2::SaveLoadController& c = *s_Work.pController;
    const int step = StepValue();
    const bool formatting = step == 25 || step == 26;
    switch (c.GetLastErrorCode()) {
        case ZU_MC_NOPERMIT: notice(NR::ZuMallocNew<GMc2::CannotAccessMenu>(c.GetSlotNumber() + 1)); break;
        case ZU_MC_FILEEXIST:
        case ZU_MC_FATAL: StepSetValue(formatting ? 29 : 30); break;
        case ZU_MC_NOFREE: StepSetValue(27); break;
        case ZU_MC_UNFORMAT:
            if (step == 2 || step == 3 || step == 22 || step == 24 || formatting) break;
            c.RequestCheckUnformatedCard();
            StepSetValue(22);
            break;
        case ZU_MC_CHANGED:
        case ZU_MC_NOUSE: StepSetValue(30); break;
        case ZU_MC_NOCARD: StepSetValue(step == 12 ? 28 : formatting ? 29 : 19); break;
        default: break;
    }
}

}  // namespace

int SlgMcStepSaveLoadMain(int mode, int use_movie, int fadeout) {
    StepLowerLevel();
    SaveLoadWork& w = s_Work;
    auto& m = w.Menu;
    GMc2::SaveLoadController* c = w.pController;
    const int slot = c ? c->GetSlotNumber() + 1 : 1;
    switch (StepValue()) {
        case 0:
            gDataLoad(DATA_KIND_DAR, 0, DATA_CARD);
            w.is_loaded_movie_data = use_movie != 0;
            if (use_movie) gDataLoad(DATA_KIND_MOVIE, 0, DATA_MOVIE);
            w.is_clear_mode = gFlagGetValue(GFLAG_CHAPTER) == CLEAR_CHAPTER;
            if (w.is_clear_mode) gDataLoad(DATA_KIND_DAR, 0, DATA_CLEAR);
            SetResetDisableBy(RESET_CAUSE_CARD, 1);
            gSoundMute(1);
            w.pController = NR::ZuMallocNew<GMc2::SaveLoadController>();
            w.ret_status = RET_LEFT;
            w.wait_count = 0;
            w.data_slot = -1;
            w.format_started = false;
            w.new_file = false;
            m.pBG = nullptr;
            m.pClearBG = nullptr;
            StepSetValue(1);
            break;
        case 1: {
            if (gDataIsLoading()) break;
            zuGraphicFadeinTime(w.is_clear_mode ? 1.5f : 0.3f);
            gMessageSetDarAddress(MSG_SLOT_CHAPTER, MSG_DAR_CHAPTER);
            gMessageSetDarAddress(MSG_SLOT_PLACE, MSG_DAR_PLACE);
            if (use_movie) {
                m.apMovieBG = NR::ZuMallocNew<GMc2::BackgroundMovie>();
                m.apMovieBG->CreateByFileID(DATA_MOVIE, false);
                m.apMovieBG->SetDisplayFlag(true);
            }
            // A disc without the icon model saves an empty one.
            if (const void* icon = DarDataAddress(SLG_MC_ICON_ARCHIVE_NO))
                c->SetIconData(*static_cast<const SlgMcIcon*>(icon));
            if (w.is_clear_mode) {
                m.apDialog = NR::ZuMallocNew<GMc2::ClearAnnounseMenu>();
                m.pClearBG = NR::ZuMallocNew<GMc2::ClearBGMenu>();
                m.pClearBG->SetDisplayFlag(true);
                StepSetValue(31);
                break;
            }
            StepSetValue(2);
        }
            [[fallthrough]];
        case 2:
            if (!c->IsStable()) break;
            c->ClearLastErrorCode();
            m.apDialog = NR::ZuMallocNew<GMc2::PortSelectMenu>();
            m.apDialog->SetSelectedCursor(c->GetSlotNumber());
            m.apTitleBar.Reset();
            if (use_movie) {
                m.apKeyDescription = NR::ZuMallocNew<GMc2::KeyDescriptionMenu>();
                m.apKeyDescription->SetDisplayFlag(true);
            }
            StepSetValue(3);
            break;
        case 3: {
            const Menu::ResultType r = m.apDialog->Update();
            if (r == Menu::typeEnter) {
                c->SetSlotNumber(m.apDialog->GetSelectedCursor());
                c->m_pFunc = &GMc2::SaveLoadController::RequestCheckCard;
                m.apDialog.Reset();
                StepSetValue(4);
            } else if (r == Menu::typeCancel) {
                if (w.is_clear_mode) {
                    m.apDialog = NR::ZuMallocNew<GMc2::ClearNoSaveDataMenu>();
                    StepSetValue(18);
                } else {
                    w.ret_status = RET_LEFT;
                    m.apDialog.Reset();
                    StepSetValue(33);
                }
            }
            break;
        }
        case 4:
            if (c->IsStable() && c->GetLastErrorCode() == 1) StepSetValue(6);
            break;
        case 6:
            c->RequestSearchFiles();
            // A search the card layer did not take is asked again.
            if (c->IsStable()) break;
            StepSetValue(7);
            break;
        case 7: {
            if (!c->IsStable() || c->GetLastErrorCode() != 1) break;
            m.apSavedataList = NR::ZuMallocNew<List>(mode != MODE_LOAD, 0);
            m.apSavedataList->SetMcTable(c->GetMcTablePtr(), c->GetSaveFileNum(), c->GetMostRecentryIndex());
            m.apSavedataList->SetDisplayFlag(true);
            m.apSavedataList->UpdateScroll();
            w.free_kb = c->m_CardInfo.info ? c->m_CardInfo.info->free : 0;
            m.apTitleBar = NR::ZuMallocNew<GMc2::TitleBarMenu>(slot, w.free_kb, mode);
            m.apTitleBar->SetDisplayFlag(true);
            StepSetValue(9);
            break;
        }
        case 8: {
            if (!c->IsStable()) break;
            List& list = *m.apSavedataList;
            const int chosen = list.GetSelected();
            const List::CheckStatus status = list.GetFileStatus(chosen);
            if (mode == MODE_LOAD) {
                if (status == List::csNoData || status == List::csFileBroken) {
                    list.CancelLoad();
                    StepSetValue(9);
                    break;
                }
                c->m_idSaveFile = chosen;
                w.data_slot = chosen;
                c->RequestLoadFile();
                // Not taken: asked again next frame, before anything of the
                // background read is given up.
                if (c->IsStable()) break;
                list.CancelLoad();
                if (status != List::csLoaded) list.SetFileStatus(chosen, List::csNowLoading);
                StepSetValue(13);
            } else {
                list.CancelLoad();
                c->m_idSaveFile = chosen;
                w.new_file = status == List::csNoData;
                if (status == List::csNoData) {
                    StepSetValue(11);
                } else {
                    m.apDialog = NR::ZuMallocNew<GMc2::OverwriteMenu>();
                    StepSetValue(10);
                }
            }
            break;
        }
        case 9: {
            const Menu::ResultType r = m.apSavedataList->Update();
            list_loading();
            if (r == Menu::typeEnter) {
                StepSetValue(8);
            } else if (r != Menu::typeRunning) {
                StepSetValue(17);
            }
            break;
        }
        case 10:
            switch (answer()) {
                case 0: poll(); break;
                case 1:
                    m.apDialog.Reset();
                    StepSetValue(11);
                    break;
                default:
                    m.apDialog.Reset();
                    StepSetValue(9);
                    break;
            }
            break;
        case 11:
            if (!c->IsStable()) break;
            SlgMcSetCurrentStatus(1);
            c->SetSaveData(*SlgMcDataGet());
            c->RequestWriteFile();
            // A write the card layer did not take is asked again, so that
            // the notice of success can only follow a finished write.
            if (c->IsStable()) break;
            m.apDialog = NR::ZuMallocNew<GMc2::WritingNowMenu>(slot);
            StepSetValue(12);
            break;
        case 12: {
            if (!c->IsStable() || c->GetLastErrorCode() != 1) break;
            List& list = *m.apSavedataList;
            const int id = c->m_idSaveFile;
            list.SetDispData(id, c->m_SaveData);
            list.SetFileStatus(id, List::csLoaded);
            list.SetModifiedTime(id, c->GetModifiedTime());
            list.UpdatePanel();
            // The card's free space was read before the write; a new file
            // took its size from it.
            if (w.new_file) {
                w.free_kb = std::max(0, w.free_kb - c->GetNeedSize());
                m.apTitleBar->ResetTitleBarUpper(slot, w.free_kb);
            }
            scePrintf("Card: save %02d written\n", id);
            m.apDialog = NR::ZuMallocNew<GMc2::FinishWriteMenu>();
            w.ret_status = RET_DONE;
            StepSetValue(32);
            break;
        }
        case 13: {
            if (!c->IsStable()) break;
            List& list = *m.apSavedataList;
            const int id = c->m_idSaveFile;
            if (c->GetLastErrorCode() == 1) {
                list.SetDispData(id, c->m_SaveData);
                list.SetFileStatus(id, List::csLoaded);
                list.UpdatePanel();
                m.apDialog = NR::ZuMallocNew<GMc2::LoadConfirmMenu>();
                StepSetValue(14);
            } else {
                refused(id, c->GetLastErrorCode());
                c->ClearLastErrorCode();
                list.SetFileStatus(id, List::csFileBroken);
                list.UpdatePanel();
                m.apDialog = NR::ZuMallocNew<GMc2::BrokenFileMenu>();
                StepSetValue(31);
            }
            break;
        }
        case 14:
            if (c->IsStable()) StepSetValue(15);
            break;
        case 15:
            switch (answer()) {
                case 0: poll(); break;
                case 1:
                    m.apDialog.Reset();
                    // Only the chosen slot's checked file goes over the game.
                    if (w.data_slot != c->m_idSaveFile) {
                        m.apDialog = NR::ZuMallocNew<GMc2::BrokenFileMenu>();
                        StepSetValue(31);
                        break;
                    }
                    std::memcpy(SlgMcDataGet(), &c->m_SaveData, sizeof(SlgMcFileType));
                    w.wait_count = 0;
                    StepSetValue(16);
                    break;
                default:
                    m.apDialog.Reset();
                    StepSetValue(9);
                    break;
            }
            break;
        case 16:
            if (++w.wait_count < LOAD_WAIT_FRAMES) break;
            w.ret_status = SlgMcRestoreStatus() ? RET_RESTART : RET_DONE;
            scePrintf("Card: save %02d loaded\n", c->m_idSaveFile);
            m.apDialog = NR::ZuMallocNew<GMc2::FinishLoadMenu>();
            StepSetValue(32);
            break;
        case 17:
            if (!c->IsStable()) break;
            m.apSavedataList.Reset();
            m.apTitleBar.Reset();
            StepSetValue(2);
            break;
        case 18:
            switch (answer()) {
                case 0: break;
                case 1:
                    m.apDialog.Reset();
                    w.ret_status = RET_LEFT;
                    StepSetValue(33);
                    break;
                default: StepSetValue(2); break;
            }
            break;
        case 19:
        case 30: notice(NR::ZuMallocNew<GMc2::NoCardMenu>(slot)); break;
        case 22: {
            if (!c->IsStable()) break;
            const int code = c->GetLastErrorCode();
            c->ClearLastErrorCode();
            StepSetValue(code == ZU_MC_UNFORMAT ? 23 : 2);
            break;
        }
        case 23:
            c->ClearLastErrorCode();
            if (mode == MODE_LOAD) {
                m.apDialog = NR::ZuMallocNew<GMc2::UnformatMenu>(slot);
                StepSetValue(31);
            } else {
                m.apDialog = NR::ZuMallocNew<GMc2::FormatConfirmMenu>(slot);
                StepSetValue(24);
            }
            break;
        case 24:
            switch (answer()) {
                case 0: poll(); break;
                case 1:
                    m.apDialog = NR::ZuMallocNew<GMc2::FormatNowMenu>(slot);
                    c->RequestFormat();
                    // Refused while the last search still runs.
                    w.format_started = c->m_pFunc == &GMc2::SaveLoadController::WaitFormat;
                    StepSetValue(25);
                    break;
                default:
                    c->ClearLastErrorCode();
                    StepSetValue(2);
                    break;
            }
            break;
        case 25:
            if (!c->IsStable()) break;
            // One format is enough: ask again only when the first request
            // was not taken.
            if (!w.format_started) c->RequestFormat();
            StepSetValue(26);
            break;
        case 26:
            if (!c->IsStable()) break;
            c->m_pFunc = &GMc2::SaveLoadController::RequestCheckCard;
            m.apDialog.Reset();
            gSoundSECall(SE_FORMATTED);
            StepSetValue(4);
            break;
        case 27: notice(NR::ZuMallocNew<GMc2::FailSaveRemainMenu>(slot, c->GetNeedSize())); break;
        case 28: notice(NR::ZuMallocNew<GMc2::FailSaveNoCardMenu>(slot)); break;
        case 29: notice(NR::ZuMallocNew<GMc2::FailFormatNoCardMenu>(slot)); break;
        case 31:
            if (m.apDialog->Update() == Menu::typeRunning) break;
            m.apDialog.Reset();
            StepSetValue(17);
            break;
        case 32:
            if (m.apDialog->Update() == Menu::typeRunning) break;
            m.apDialog.Reset();
            StepSetValue(33);
            break;
        case 33:
            if (fadeout) zuGraphicFadeoutTime(0.3f, 0, 0, 0, 0);
            StepSetValue(34);
            break;
        case 34: {
            if (fadeout && !zuGraphicIsFadeoutEnd()) break;
            _release();
            const int ret = w.ret_status;
            StepUpperLevel();
            return ret;
        }
        default: break;
    }
    if (w.pController) {
        GMc2::SaveLoadController& ctl = *w.pController;
        const bool reading = ctl.m_pFunc == &GMc2::SaveLoadController::WaitLoadFile;
        ctl.Update();
        // A save the card will not let us read (its data file a directory,
        // or unreadable) is that slot's fault, not the card's: it is shown
        // as broken like a damaged one, and the other saves stay in reach.
        if (reading && ctl.GetLastErrorCode() == ZU_MC_NOPERMIT) ctl.m_LastResultErrorCode = ZU_MC_FILEBROKEN;
        dispatch_error();
    }
    if (use_movie && m.apMovieBG) m.apMovieBG->Update();
    StepUpperLevel();
    return 0;
}
