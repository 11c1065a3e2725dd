// The suspend and resume step: the single suspend save of a battle. Suspend
// captures the screen and writes the live suspend image; resume reads it,
// refuses a broken or already resumed one, shows its summary, restores the
// game and rewrites the card copy marked as resumed. After a resume the
// captured screen is laid over the battle and fades out.
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "src/game/g_draw.h"
#include "src/game/g_event_map.h"
#include "src/game/g_exec.h"
#include "src/game/g_message.h"
#include "src/game/g_rcpk.h"
#include "src/game/g_sound.h"
#include "src/game/mc/g_mc2_controller.h"
#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/mc/g_mc2_suspend.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_setting.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_task.h"
#include "src/nr/nr_autoptr.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_step.h"
#include "src/sys/s_tex_tmp.h"
#include "src/sys/s_updater.h"

namespace {

using GMc2::Menu;
using Controller = GMc2::SuspendResumeController;

// One number for the whole stay: step 0 loads the archive into it and _release frees it.
enum : u_int { DATA_CARD = 20 };
enum { DATA_KIND_DAR = 2 };
enum { MSG_SLOT_CHAPTER = 13 };
enum : int { MSG_DAR_CHAPTER = 11470 };
constexpr int RESET_CAUSE_CARD = 1;
constexpr int SE_FORMATTED = 18;
constexpr int MODE_RESUME = 0;   // else suspend
// The main function returns one of these on its last frame and 0 on the frames before.
constexpr int RET_LEFT = 1, RET_DONE = 2;
constexpr float FADE_TIME = 0.3f;
constexpr float OVERLAP_TIME = 3.0f;
constexpr int PIC_W = SLG_MC_SUSPEND_IMAGE_WIDTH, PIC_H = SLG_MC_SUSPEND_IMAGE_HEIGHT;
constexpr u_short ATTR_RESUMED_DIR = 0x0008;
// The PlayStation 2 scratchpad RAM, 0x4000 bytes or 16 KB, in which both draw packets are built.
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;

struct SuspendResumeWork {
    Controller* pController;
    // Starts as RET_LEFT and becomes RET_DONE only in steps 13 and 17, after the card work has
    // succeeded.
    int return_status;
    struct {
        // A plain pointer, unlike its neighbours, so _release has to delete it and clear it by
        // hand.
        GMc2::BackgroundMenu* pBG;
        NR::AutoPtr<GMc2::DialogMenu> apDialog;
        NR::AutoPtr<GMc2::SuspenddataDisplayMenu> apSuspendDisplay;
        NR::AutoPtr<GMc2::KeyDescriptionMenu> apKeyDescription;
    } Menu;
    // Zero means that there is no captured picture.
    unsigned int main_mem_tex;
    float overlap_remain_time;
    bool had_suspend_dir;   // a suspend directory was on the card before the write
    bool dialog_removed;    // step 14's first frame is over
    bool format_started;
};

// Never destroyed: menus left in it go with the engine heap.
SuspendResumeWork& s_Work = *new SuspendResumeWork();

// Needs a dialog in apDialog. The callers read 0 as still open, 1 as yes and anything else as no.
int answer() { return SlgMcDialogAnswer(*s_Work.Menu.apDialog); }

// Keeps watching the card while a menu waits for the player. A new search starts only when the
// last one is over, and a failure comes back as an error code for dispatch_error.
void poll() {
    if (s_Work.pController->IsStable()) s_Work.pController->RequestSearchFiles();
}

// Takes ownership of the dialog and waits in step 32, which leads back to the port choice. The
// error code is cleared first, or dispatch_error would act on the same error again.
void notice(GMc2::DialogMenu* d) {
    s_Work.pController->ClearLastErrorCode();
    s_Work.Menu.apDialog = d;
    StepSetValue(32);
}

// Brings the live suspend image up to date before handing it to the controller. Step 14 calls it a
// second time because the load has filled m_SaveData with the card's copy. With no icon in the
// archive, the icon data is left alone.
void prepare_write() {
    Controller& c = *s_Work.pController;
    SlgMcSetCurrentStatus(0);
    c.SetSaveData(*SlgMcSuspendDataGet());
    if (const void* icon = DarDataAddress(SLG_MC_ICON_ARCHIVE_NO)) c.SetIconData(*static_cast<const SlgMcIcon*>(icon));
}

// Turns a card error into a step change, once a frame after the controller's update. The same
// error leads to different notices depending on what was going on, so the step is read again here,
// after the switch in the main function. Codes without a case, such as ZU_MC_FILEBROKEN, stay set
// for the steps to read.
void dispatch_error() {
    Controller& c = *s_Work.pController;
    const int step = StepValue();
    const bool formatting = step == 25 || step == 26;
    const int slot = c.GetSlotNumber() + 1;
    switch (c.GetLastErrorCode()) {
        case ZU_MC_NOPERMIT: notice(NR::ZuMallocNew<GMc2::CannotAccessMenu>(slot)); break;
        case ZU_MC_NOFILE: StepSetValue(20); break;
        case ZU_MC_FILEEXIST:
        case ZU_MC_FATAL: StepSetValue(formatting ? 29 : 31); break;
        case ZU_MC_NOFREE: StepSetValue(27); break;
        case ZU_MC_UNFORMAT:
            // Steps 3 and 4 have no chosen card to judge yet, step 22 reads this code itself, and
            // step 24 goes on polling a card already known to be unformatted. Elsewhere the card
            // is checked once more before a format is offered.
            if (step == 3 || step == 4 || step == 22 || step == 24 || formatting) break;
            c.RequestCheckUnformatedCard();
            StepSetValue(22);
            break;
        case ZU_MC_CHANGED:
        case ZU_MC_NOUSE: StepSetValue(31); break;
        case ZU_MC_NOCARD:
            // A card pulled during the write (12, 13) is a failed save, during the resume mark
            // (17) a failed update, and during a format a failed format. Otherwise it is just a
            // missing card.
            StepSetValue(step == 12 || step == 13 ? 28 : step == 17 ? 30 : formatting ? 29 : 19);
            break;
        default: break;
    }
}

}  // namespace

// Both buffers hold PIC_W * PIC_H pixels. Red is taken from the lowest byte and the top byte is
// ignored. The weights add up to 255, so white gives 255 * 255 / 256 = 254 and the result always
// fits a byte.
void _translate_CT32_to_monochrome(unsigned char* dst, unsigned int* src) {
    for (int i = 0; i < PIC_W * PIC_H; i++) {
        const unsigned int p = src[i];
        dst[i] = static_cast<unsigned char>(((p & 0xFF) * 76 + (p >> 8 & 0xFF) * 150 + (p >> 16 & 0xFF) * 29) / 256);
    }
}

constexpr u_long CAPTURE_TEX1 = 0x60, CAPTURE_ALPHA = 0x44, CAPTURE_TEST = 0x30003;

// Draws the display page, shrunk to the picture size, into a temporary texture and has that stored
// in main memory. Each early return leaves main_mem_tex at the 0 set in step 0, which
// _capture_screnn_shot_end turns into a black picture.
int _capture_screen_shot_start(void*) {
    const u_int tex = TexTmpAlloc(PIC_W, PIC_H, TEX_TMP_MODE_OWNER, 0);
    if (!tex) return 0;
    if (TexTmpLock(tex) != 0) {
        TexTmpFree(tex);
        return 0;
    }
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    const rcRect src = {0, 0, 640, 448}, dst = {0, 0, PIC_W, PIC_H};
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, tex, 0);
    // Whatever the 2D layers left: bilinear and no mipmaps, no blending,
    // alpha and depth tests that always pass.
    gRcPkBeginAD(&pk);
    sceVif1PkAddGsAD(&pk, GS_TEX1_1, CAPTURE_TEX1);
    sceVif1PkAddGsAD(&pk, GS_ALPHA_1, CAPTURE_ALPHA);
    sceVif1PkAddGsAD(&pk, GS_TEST_1, CAPTURE_TEST);
    gRcPkEndAD(&pk);
    gRcPkTexDrawRectNoBlend(&pk, &dst, RC_TEX_DISP_PAGE, &src, 1.0f, 0);
    GMc2::Mc2PkPopZMasked(&pk);
    SprPkExec();
    s_Work.main_mem_tex = gGraphicTexAlloc(PIC_W, PIC_H, 0);
    if (s_Work.main_mem_tex) gGraphicTexStoreImageByTask(tex, s_Work.main_mem_tex);
    TexTmpUnlock(tex);
    TexTmpFree(tex);
    return 0;
}

// Second half of the capture, called from step 2. It fills the picture of the live suspend image
// and gives the main memory texture back.
void _capture_screnn_shot_end() {
    u_char* image = SlgMcSuspendDataGet()->image;
    const TexHeader* hp = s_Work.main_mem_tex ? TexAddress(s_Work.main_mem_tex) : nullptr;
    // The pixels start tex_offset bytes after the header, and an offset of 0 counts as no picture.
    if (hp && hp->tex_offset) {
        _translate_CT32_to_monochrome(
            image, reinterpret_cast<unsigned int*>(const_cast<u_char*>(reinterpret_cast<const u_char*>(hp)) + hp->tex_offset));
    } else {
        // No capture: a black picture rather than whatever the image held.
        std::memset(image, 0, sizeof(SlgMcSuspendDataGet()->image));
    }
    if (s_Work.main_mem_tex) gGraphicTexFree(s_Work.main_mem_tex);
    s_Work.main_mem_tex = 0;
}

// Task callback: 0 after a drawn frame, 1 when the overlay is over. Both ways of ending clear the
// resume wait, so a failed texture allocation cannot leave it set.
int _callback_draw_overlap(void* image) {
    float blend = 1.0f;
    // Time runs only in mode 1; until then the picture stays at full strength. With 1.5 of the 3
    // seconds left, blend is 0.5.
    if (SlgGame_GetMode() == 1) {
        s_Work.overlap_remain_time -= gGetDT();
        if (s_Work.overlap_remain_time <= 0.0f) {
            SlgGame_SetResumeWait(0);
            return 1;
        }
        blend = s_Work.overlap_remain_time / OVERLAP_TIME;
    }
    const u_int tex = TexTmpAlloc(PIC_W, PIC_H, TEX_TMP_MODE_OWNER, 0);
    if (!tex || TexTmpLock(tex) != 0) {
        if (tex) TexTmpFree(tex);
        SlgGame_SetResumeWait(0);
        return 1;
    }
    GMc2::Mc2SepiaPicture(tex, static_cast<const u_char*>(image));
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    const rcRect src = {0, 0, PIC_W, PIC_H}, dst = {0, 0, 640, 448};
    gRcPkTexDrawRect(&pk, &dst, tex, &src, blend, 0);
    SprPkExec();
    TexTmpUnlock(tex);
    TexTmpFree(tex);
    return 0;
}

// The task gets a pointer into the live suspend image and reads it on each draw, so that picture
// has to stay unchanged until the overlay ends.
void _regist_overlap(float sec) {
    s_Work.overlap_remain_time = sec;
    gTaskAdd(2, 9, _callback_draw_overlap, SlgMcSuspendDataGet()->image);
}

// Undoes step 0. The card has to be idle before the menus and the controller are destroyed.
void _release(int mode) {
    SlgMcWaitCardIdle();
    auto& m = s_Work.Menu;
    m.apKeyDescription.Reset();
    m.apSuspendDisplay.Reset();
    m.apDialog.Reset();
    // The temporary AutoPtr takes over the plain pointer and deletes the object; the pointer is
    // then cleared. For the controller this matters on the next entry, where the main function
    // tests it for null.
    NR::AutoPtr<GMc2::BackgroundMenu>(m.pBG).Reset();
    m.pBG = nullptr;
    NR::AutoPtr<Controller>(s_Work.pController).Reset();
    s_Work.pController = nullptr;
    gDataFree(DATA_CARD);
    gSetIPF(2);
    // Only a finished resume gets the overlay; a suspend or a cancelled resume does not.
    if (s_Work.return_status == RET_DONE && mode == MODE_RESUME) _regist_overlap(OVERLAP_TIME);
    gDraw2DStart();
    gDraw3DStart();
    gExecStart();
    gSoundMute(0);
    SetResetDisableBy(RESET_CAUSE_CARD, 0);
    gMessageSetDarAddress(MSG_SLOT_CHAPTER, 0);
}

// Called once a frame with the same mode until it returns non-zero. The step number lives one step
// level down, so each way out has to pass StepUpperLevel. A step starts a request and a later one
// waits for IsStable; errors are not handled in the steps but moved on by dispatch_error at the
// end.
int SlgMcStepSuspendResumeMain(int mode) {
    StepLowerLevel();
    SuspendResumeWork& w = s_Work;
    auto& m = w.Menu;
    // Null on the first frame, since step 0 creates the controller after this line. Slots count
    // from 0 and are shown from 1.
    Controller* c = w.pController;
    const int slot = c ? c->GetSlotNumber() + 1 : 1;
    const bool resume = mode == MODE_RESUME;
    switch (StepValue()) {
        case 0:
            gSetIPF(1);
            gDataLoad(DATA_KIND_DAR, 0, DATA_CARD);
            SetResetDisableBy(RESET_CAUSE_CARD, 1);
            gSoundMute(1);
            gExecPause();
            gDraw2DPause();
            w.pController = NR::ZuMallocNew<Controller>();
            w.return_status = RET_LEFT;
            w.main_mem_tex = 0;
            w.format_started = false;
            m.pBG = NR::ZuMallocNew<GMc2::BackgroundMenu>();
            m.pBG->SetDisplayFlag(true);
            StepSetValue(1);
            break;
        case 1:
            if (!resume) UpdaterRegister(2, _capture_screen_shot_start, nullptr);
            StepSetValue(2);
            break;
        case 2:
            if (gDataIsLoading()) break;
            // The picture must be in the live image before prepare_write passes that image on.
            if (!resume) _capture_screnn_shot_end();
            zuGraphicFadeinTime(FADE_TIME);
            gMessageSetDarAddress(MSG_SLOT_CHAPTER, MSG_DAR_CHAPTER);
            gEventMapSetNameData();
            prepare_write();
            StepSetValue(3);
            [[fallthrough]];
        case 3:
            // Declining the summary in step 15 comes back here after step 14 has already restored
            // the save, so the settings are initialised again.
            if (resume) SlgSettingInit();
            if (!c->IsStable()) break;
            c->ClearLastErrorCode();
            m.apDialog = NR::ZuMallocNew<GMc2::PortSelectMenu>();
            m.apDialog->SetSelectedCursor(c->GetSlotNumber());
            // This step is entered again after each notice or refusal, and the key description is
            // kept from the first time.
            if (!m.apKeyDescription) {
                m.apKeyDescription = NR::ZuMallocNew<GMc2::KeyDescriptionMenu>();
                m.apKeyDescription->SetDisplayFlag(true);
            }
            StepSetValue(4);
            break;
        case 4: {
            const Menu::ResultType r = m.apDialog->Update();
            if (r == Menu::typeEnter) {
                c->SetSlotNumber(m.apDialog->GetSelectedCursor());
                // The check is left in m_pFunc for the controller instead of being called here;
                // step 5 waits for its answer.
                c->m_pFunc = &Controller::RequestCheckCard;
                m.apDialog.Reset();
                StepSetValue(5);
            } else if (r == Menu::typeCancel) {
                w.return_status = RET_LEFT;
                StepSetValue(34);
            }
            break;
        }
        case 5:
            if (c->IsStable() && c->GetLastErrorCode() == 1) StepSetValue(7);
            break;
        case 7:
            // Step 5 left a 1 in the error code, and step 8 must not take that for the answer to
            // the new search.
            c->ClearLastErrorCode();
            c->RequestSearchFiles();
            // A search the card layer did not take is asked again.
            if (c->IsStable()) break;
            m.apDialog = NR::ZuMallocNew<GMc2::AccessNowMenu>(slot);
            StepSetValue(8);
            break;
        case 8:
            if (!c->IsStable() || c->GetLastErrorCode() != 1) break;
            w.had_suspend_dir = c->GetSaveFileNum() != 0;
            // A suspend loads the existing file too, because step 14 asks about overwriting only
            // when that file is valid.
            if (w.had_suspend_dir) {
                c->RequestLoadFile();
                // Not taken: the search's answer stands and the load is asked
                // for again next frame.
                if (c->IsStable()) {
                    c->m_LastResultErrorCode = ZU_MC_OK;
                    break;
                }
                w.dialog_removed = false;
                StepSetValue(14);
            } else if (resume) {
                notice(NR::ZuMallocNew<GMc2::NoSuspendFileMenu>(slot));
            } else {
                m.apDialog = NR::ZuMallocNew<GMc2::SuspendConfirmMenu>();
                StepSetValue(10);
            }
            break;
        case 9:
        case 10:
            switch (answer()) {
                case 0: poll(); break;
                case 1:
                    // Overwriting a valid save takes two yes answers, in step 9 and then in step
                    // 10. Without one, step 10 is asked alone. A no goes back to the port choice.
                    if (StepValue() == 9) {
                        m.apDialog = NR::ZuMallocNew<GMc2::SuspendConfirmMenu>();
                        StepSetValue(10);
                    } else {
                        m.apDialog.Reset();
                        StepSetValue(11);
                    }
                    break;
                default:
                    m.apDialog.Reset();
                    m.apSuspendDisplay.Reset();
                    StepSetValue(3);
                    break;
            }
            break;
        case 11:
            if (!c->IsStable()) break;
            c->RequestWriteFile();
            // A write the card layer did not take is asked again.
            if (c->IsStable()) break;
            m.apDialog = NR::ZuMallocNew<GMc2::WritingNowMenu>(slot);
            // If the directory was there before, the listing already has it. A new one needs the
            // search of step 12, or step 13 would find no entry to mark.
            StepSetValue(w.had_suspend_dir ? 13 : 12);
            break;
        case 12:
            if (!c->IsStable()) break;
            c->ClearLastErrorCode();
            c->RequestSearchFiles();
            if (c->IsStable()) break;
            StepSetValue(13);
            break;
        case 13:
            if (!c->IsStable() || c->GetLastErrorCode() != 1) break;
            // The mark goes on the suspend directory only when the listing
            // holds it.
            if (c->GetSaveFileNum() > 0) c->RequestChangeAttribute_OR(ATTR_RESUMED_DIR);
            m.apDialog = NR::ZuMallocNew<GMc2::FinishWriteMenu>();
            w.return_status = RET_DONE;
            StepSetValue(33);
            break;
        case 14: {
            if (!c->IsStable()) break;
            if (!w.dialog_removed) {
                m.apDialog.Reset();
                w.dialog_removed = true;
                break;
            }
            // A file that fails either test is refused on resume. On suspend it is treated like an
            // empty slot: the data is prepared again and only the plain confirmation is asked.
            const bool valid = c->GetLastErrorCode() != ZU_MC_FILEBROKEN && SlgMcIsValidSuspendData(&c->m_SaveData);
            if (!valid) {
                c->ClearLastErrorCode();
                if (resume) {
                    StepSetValue(21);
                } else {
                    prepare_write();
                    m.apDialog = NR::ZuMallocNew<GMc2::SuspendConfirmMenu>();
                    StepSetValue(10);
                }
            } else if (resume) {
                // The summary and the later overlay both read the live image, so the loaded save
                // is copied there first.
                std::memcpy(SlgMcSuspendDataGet(), &c->m_SaveData, sizeof(SlgMcSuspendFileType));
                SlgMcRestoreStatus();
                SlgSettingUpdate();
                m.apSuspendDisplay = NR::ZuMallocNew<GMc2::SuspenddataDisplayMenu>(SlgMcSuspendDataGet());
                if (c->GetMcTablePtr()) m.apSuspendDisplay->SetModifiedTime(c->GetMcTablePtr()[0]._Modify);
                m.apSuspendDisplay->SetDisplayFlag(true);
                StepSetValue(15);
            } else {
                prepare_write();
                m.apDialog = NR::ZuMallocNew<GMc2::SuspendOverwriteMenu>();
                StepSetValue(9);
            }
            break;
        }
        case 15:
            switch (m.apSuspendDisplay->Update()) {
                case Menu::typeRunning: poll(); break;
                case Menu::typeEnter: StepSetValue(16); break;
                default:
                    m.apSuspendDisplay.Reset();
                    StepSetValue(3);
                    break;
            }
            break;
        case 16:
            if (!c->IsStable()) break;
            // Set on the controller's copy only; the live image was copied in step 14 and does not
            // get the mark from here.
            c->m_SaveData.savedata.system.is_reloaded = 1;
            c->RequestWriteFile();
            // Until the rewrite is taken the save is still resumable: it is
            // asked again, and success is shown only for a finished write.
            if (c->IsStable()) break;
            m.apDialog = NR::ZuMallocNew<GMc2::UpdateNowMenu>(slot);
            StepSetValue(17);
            break;
        case 17:
            if (!c->IsStable() || c->GetLastErrorCode() != 1) break;
            m.apSuspendDisplay->ResetPanelInfo();
            m.apDialog = NR::ZuMallocNew<GMc2::FinishUpdateMenu>();
            w.return_status = RET_DONE;
            StepSetValue(33);
            break;
        case 19:
        case 31: notice(NR::ZuMallocNew<GMc2::NoCardMenu>(slot)); break;
        case 20: notice(NR::ZuMallocNew<GMc2::NoSuspendFileMenu>(slot)); break;
        case 21: notice(NR::ZuMallocNew<GMc2::CannotUseSuspendFileMenu>(slot)); break;
        // Result of the check that dispatch_error asked for. Only a second ZU_MC_UNFORMAT leads on
        // to step 23; any other answer returns to the port choice.
        case 22: {
            if (!c->IsStable()) break;
            const int code = c->GetLastErrorCode();
            c->ClearLastErrorCode();
            StepSetValue(code == ZU_MC_UNFORMAT ? 23 : 3);
            break;
        }
        case 23:
            c->ClearLastErrorCode();
            // Formatting is offered only for a suspend; a resume just gets a notice.
            if (resume) {
                notice(NR::ZuMallocNew<GMc2::UnformatMenu>(slot));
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
                    // A search from poll may still be running, in which case the format may not be
                    // taken. WaitFormat in m_pFunc shows that it was.
                    w.format_started = c->m_pFunc == &Controller::WaitFormat;
                    StepSetValue(25);
                    break;
                default: StepSetValue(3); break;
            }
            break;
        case 25:
            if (!c->IsStable()) break;
            // One format is enough: ask again only when the first was not taken.
            if (!w.format_started) c->RequestFormat();
            StepSetValue(26);
            break;
        case 26:
            if (!c->IsStable()) break;
            // Same card check as after the port choice, so a suspend carries on with the formatted
            // card without asking for the port again.
            c->m_pFunc = &Controller::RequestCheckCard;
            m.apDialog.Reset();
            gSoundSECall(SE_FORMATTED);
            StepSetValue(5);
            break;
        case 27: notice(NR::ZuMallocNew<GMc2::FailSaveRemainMenu>(slot, c->GetNeedSize())); break;
        case 28: notice(NR::ZuMallocNew<GMc2::FailSaveNoCardMenu>(slot)); break;
        case 29: notice(NR::ZuMallocNew<GMc2::FailFormatNoCardMenu>(slot)); break;
        case 30:
            m.apSuspendDisplay.Reset();
            notice(NR::ZuMallocNew<GMc2::FailUpdateNoCardMenu>(slot));
            break;
        case 32:
            if (m.apSuspendDisplay) m.apSuspendDisplay->ResetDialog();
            if (m.apDialog->Update() == Menu::typeRunning) break;
            m.apSuspendDisplay.Reset();
            StepSetValue(3);
            break;
        case 33:
            if (m.apDialog->Update() == Menu::typeRunning) break;
            StepSetValue(34);
            break;
        case 34:
            // Only a cancelled resume fades out, and step 35 holds the release until the screen is
            // dark.
            if (resume && w.return_status == RET_LEFT) zuGraphicFadeoutTime(FADE_TIME, 0, 0, 0, 0);
            StepSetValue(35);
            break;
        case 35: {
            if (resume && w.return_status == RET_LEFT && !zuGraphicIsFadeoutEnd()) break;
            // The controller is gone after this, so the step returns here and skips the update
            // below. The step goes back to 0 while still on the lower level, ready for the next
            // entry.
            _release(mode);
            StepSetValue(0);
            const int ret = w.return_status;
            StepUpperLevel();
            return ret;
        }
        default: break;
    }
    // Tests the member and not c, which is still null on the frame that creates the controller.
    if (w.pController) {
        w.pController->Update();
        dispatch_error();
    }
    StepUpperLevel();
    return 0;
}
