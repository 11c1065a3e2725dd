// The boot-time card check: both slots are searched for game saves and the
// suspend save, the room for both kinds is worked out, the player is warned
// when a card is missing or too full, and the title is told which kind of
// save is the most recent.
#include "src/game/g_message.h"
#include "src/game/g_title.h"
#include "src/game/mc/g_mc2_controller.h"
#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/mc/slg_mc_boot.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/nr/nr_autoptr.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_step.h"

namespace {

using GMc2::Menu;
using SlgMcBoot::SlgMcBootCardInfo;
using SlgMcBoot::SlgMcBootRecently;

constexpr u_int DATA_CARD = 20;
constexpr int DATA_KIND_DAR = 2;
constexpr int KEY_GUIDE_MSG_TYPE = 9, KEY_GUIDE_MSG_DAR = 60203;
constexpr int RESET_CAUSE_CARD = 1;
enum { TITLE_SELECT_NEW = 2, TITLE_SELECT_CONTINUE = 3, TITLE_SELECT_LOAD = 4 };

struct BootWork {
    GMc2::SaveLoadController* pSLC;
    GMc2::SuspendResumeController* pSRC;
    struct {
        NR::AutoPtr<GMc2::BootTitleBarMenu> apTitleBar;
        NR::AutoPtr<GMc2::DialogMenu> apDialog;
        NR::AutoPtr<GMc2::KeyDescriptionMenu> apKeyDescription;
    } Menu;
    int idxCheckNow;
    SlgMcBootCardInfo CardInfo[2];
    SlgMcBootRecently Recently;
};

// Never destroyed: a run that ends inside the step leaves its menus to the
// engine heap, which is gone by the time static objects are destroyed.
BootWork& s_Work = *new BootWork();

// One slot's search result into its card record; `saves` marks the kind
// the controller looks for.
template <class C>
void take_search(C& c, int32_t SlgMcBootCardInfo::*saves, SlgMcBoot::RecentlyType type) {
    SlgMcBootCardInfo& card = s_Work.CardInfo[s_Work.idxCheckNow];
    switch (c.GetLastErrorCode()) {
        case ZU_MC_OK: {
            card.is_exist_card = 1;
            card.*saves = c.GetSaveFileNum() != 0;
            if (card.*saves && c.GetMcTablePtr()) {
                const sceMcStDateTime& t = c.GetMcTablePtr()[c.GetMostRecentryIndex()]._Modify;
                SlgMcBootRecently& r = s_Work.Recently;
                // A save whose time the card does not know is still newer
                // than none.
                if (r.type == SlgMcBoot::RECENTLY_TYPE_NOTHING || r.SaveTime < t) {
                    r.type = type;
                    r.slot = s_Work.idxCheckNow;
                    r.SaveTime = t;
                }
            }
            card.free_size = c.m_CardInfo.info ? c.m_CardInfo.info->free : 0;
            break;
        }
        // A card whose contents cannot be read, unformatted or refused by
        // the host, is there and may hold either kind of save: the load and
        // save screens tell the player what cannot be done with it.
        case ZU_MC_UNFORMAT:
        case ZU_MC_NOPERMIT:
            card.is_exist_card = 1;
            card.*saves = 1;
            break;
        default:
            card.is_exist_card = 0;
            card.free_size = -1;
            break;
    }
}

// Steps `first` to `first` + 2 for one kind of save, for each slot in turn:
// check the card, search it, take the result; then on to the next step.
template <class C>
void check_slots(C& c, int first, int32_t SlgMcBootCardInfo::*saves, SlgMcBoot::RecentlyType type) {
    switch (StepValue() - first) {
        case 0:
            c.SetSlotNumber(s_Work.idxCheckNow);
            c.m_pFunc = &C::RequestCheckCard;
            StepNextValue();
            break;
        case 1:
            if (!c.IsStable()) break;
            c.RequestSearchFiles();
            // Not taken (the card layer is busy): asked again, rather than
            // take the cleared answer for a missing card.
            if (c.IsStable()) break;
            StepNextValue();
            break;
        default:
            if (!c.IsStable()) break;
            take_search(c, saves, type);
            if (++s_Work.idxCheckNow < 2) {
                StepSetValue(first);
                break;
            }
            s_Work.idxCheckNow = 0;
            StepNextValue();
            break;
    }
}

void _release() {
    SlgMcWaitCardIdle();
    auto& m = s_Work.Menu;
    m.apKeyDescription.Reset();
    m.apTitleBar.Reset();
    m.apDialog.Reset();
    NR::AutoPtr<GMc2::SaveLoadController>(s_Work.pSLC).Reset();
    NR::AutoPtr<GMc2::SuspendResumeController>(s_Work.pSRC).Reset();
    s_Work.pSLC = nullptr;
    s_Work.pSRC = nullptr;
    gMessageSetDarAddress(KEY_GUIDE_MSG_TYPE, 0);
    gDataFree(DATA_CARD);
    gSetIPF(2);
    SetResetDisableBy(RESET_CAUSE_CARD, 0);
    zuGraphicFadeoutTime(0.1f, 0, 0, 0, 0);
}

SlgMcBoot::CheckResult _check_result() {
    const int save_size = s_Work.pSLC->GetNeedSize();
    const int suspend_size = s_Work.pSRC->GetNeedSize();
    const SlgMcBoot::CheckResult r = SlgMcBoot::Verdict(s_Work.CardInfo, save_size, suspend_size);
    switch (s_Work.Recently.type) {
        case SlgMcBoot::RECENTLY_TYPE_SAVE: gGameTitleInitialSelection(TITLE_SELECT_LOAD); break;
        case SlgMcBoot::RECENTLY_TYPE_SUSPEND: gGameTitleInitialSelection(TITLE_SELECT_CONTINUE); break;
        default: gGameTitleInitialSelection(TITLE_SELECT_NEW); break;
    }
    return r;
}

}  // namespace

SlgMcBoot::CheckResult SlgMcBoot::Verdict(const SlgMcBootCardInfo (&cards)[2], int save_size, int suspend_size) {
    bool card_found = false, save_ok = false, save_exist = false, suspend_ok = false, suspend_exist = false;
    for (const SlgMcBootCardInfo& c : cards) {
        if (!c.is_exist_card) continue;
        card_found = true;
        if (c.is_exist_savefile) save_ok = save_exist = true;
        if (c.is_exist_suspendfile) suspend_ok = suspend_exist = true;
    }
    for (const SlgMcBootCardInfo& c : cards) {
        if (!c.is_exist_card) continue;
        int free = c.free_size;
        if (!suspend_exist && free >= suspend_size) {
            free -= suspend_size;
            suspend_ok = true;
        }
        if (!save_exist && free >= save_size) save_ok = true;
    }
    if (!card_found) return SlgMcBoot::NoCard;
    if (!suspend_ok) return save_ok ? SlgMcBoot::FewCapacitySuspend : SlgMcBoot::FewCapacityBoth;
    if (save_ok) return SlgMcBoot::OK;
    return suspend_exist ? SlgMcBoot::FewCapacitySave : SlgMcBoot::FewCapacityBoth;
}

int SlgMcStepBootMain() {
    StepLowerLevel();
    BootWork& w = s_Work;
    auto& m = w.Menu;
    switch (StepValue()) {
        case 0:
            gSetIPF(1);
            gDataLoad(DATA_KIND_DAR, 0, DATA_CARD);
            SetResetDisableBy(RESET_CAUSE_CARD, 1);
            w.pSLC = NR::ZuMallocNew<GMc2::SaveLoadController>();
            w.pSRC = NR::ZuMallocNew<GMc2::SuspendResumeController>();
            StepNextValue();
            break;
        case 1:
            if (gDataIsLoading()) break;
            gMessageSetDarAddress(KEY_GUIDE_MSG_TYPE, KEY_GUIDE_MSG_DAR);
            zuGraphicFadeinTime(0.5f);
            StepNextValue();
            break;
        case 2:
            w.idxCheckNow = 0;
            w.Recently = {};
            StepNextValue();
            break;
        case 3:
        case 4:
        case 5: check_slots(*w.pSLC, 3, &SlgMcBootCardInfo::is_exist_savefile, SlgMcBoot::RECENTLY_TYPE_SAVE); break;
        case 6:
        case 7:
        case 8:
            check_slots(*w.pSRC, 6, &SlgMcBootCardInfo::is_exist_suspendfile, SlgMcBoot::RECENTLY_TYPE_SUSPEND);
            break;
        case 9: {
            const SlgMcBoot::CheckResult r = _check_result();
            const int save_size = w.pSLC->GetNeedSize();
            const int suspend_size = w.pSRC->GetNeedSize();
            if (r == SlgMcBoot::OK) {
                StepSetValue(11);
                break;
            }
            if (r != SlgMcBoot::NoCard) {
                m.apTitleBar = NR::ZuMallocNew<GMc2::BootTitleBarMenu>(w.CardInfo[0].free_size, w.CardInfo[1].free_size);
                m.apTitleBar->SetDisplayFlag(true);
            }
            switch (r) {
                case SlgMcBoot::NoCard: m.apDialog = NR::ZuMallocNew<GMc2::BootNoCardMenu>(save_size, suspend_size); break;
                case SlgMcBoot::FewCapacityBoth:
                    m.apDialog = NR::ZuMallocNew<GMc2::BootFewCapacityMenu>(save_size, suspend_size);
                    break;
                case SlgMcBoot::FewCapacitySuspend:
                    m.apDialog = NR::ZuMallocNew<GMc2::BootFewSuspendDataCapacityMenu>(suspend_size);
                    break;
                default: m.apDialog = NR::ZuMallocNew<GMc2::BootFewGameDataCapacityMenu>(save_size); break;
            }
            m.apKeyDescription = NR::ZuMallocNew<GMc2::KeyDescriptionMenu>();
            m.apKeyDescription->SetDisplayFlag(true);
            StepNextValue();
            break;
        }
        case 10: {
            const Menu::ResultType r = m.apDialog->Update();
            if (r == Menu::typeRunning) break;
            if (r == Menu::typeEnter && m.apDialog->GetSelectedCursor() == 0) {
                StepNextValue();
                break;
            }
            m.apTitleBar.Reset();
            m.apDialog.Reset();
            m.apKeyDescription.Reset();
            StepSetValue(2);
            break;
        }
        case 11:
            _release();
            StepUpperLevel();
            return 2;
        default: break;
    }
    w.pSLC->Update();
    w.pSRC->Update();
    StepUpperLevel();
    return 0;
}
