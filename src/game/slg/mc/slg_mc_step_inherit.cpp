// The data transfer at a new game: asks whether to take data over from a
// save of the earlier product, runs that product's load screens and copies
// the names, the voice setting and the characters' states of the chosen save
// into the transfer record of this game's save data.
#include <cstring>

#include "src/game/g_subtitle.h"
#include "src/game/mc/g_chara.h"
#include "src/game/mc/g_mc2_menu.h"
#include "src/game/mc/g_mc2_screen.h"
#include "src/game/mc/g_mc_data.h"
#include "src/game/mc/g_mc_step.h"
#include "src/game/mc/g_setting.h"
#include "src/game/mc/g_systemdata.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/mc/slg_mc_step.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/nr/nr_autoptr.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "zu/libc/zu_sprintf.h"
#include "zu/mc/zu_mc.h"

namespace {

constexpr u_int INHERIT_DATA_FILE_ = 22;
constexpr float FADE_TIME_ = 0.3f;
constexpr float QUESTION_DELAY_ = 0.8f;

enum STEP_ {
    STEP_SEARCH,
    STEP_SEARCH_WAIT,
    STEP_LOAD,
    STEP_WAIT_LOAD,
    STEP_QUESTION_DELAY,
    STEP_QUESTION,
    STEP_CLOSE_QUESTION,
    STEP_LOAD_MENU,
    STEP_BACK_OUT,
    STEP_END,
};

struct Menu {
    NR::AutoPtr<GMc2::DialogMenu> apDialog;
    NR::AutoPtr<GMc2::BackgroundTextureMenu> apBG;
    NR::AutoPtr<GMc2::KeyDescriptionMenu> apKeyDescription;
    float counter;
    int search_port;
    char search_pattern[32];   // the card library reads it until the listing ends
    zuMcResult search_result;
} s_menu;

// Whether any earlier save lies on a card: without one there is nothing to
// offer, and the new game goes on as if the player had said No. 1 found, 0
// none, -1 still searching.
int search_earlier_saves() {
    if (StepValue() == STEP_SEARCH) {
        if (zuMcBusy()) return -1;
        zulibc::sprintf(s_menu.search_pattern, "%s??", GMc::Util::GetPrefixVell());
        s_menu.search_result = {};
        if (!zuMcGetDir(s_menu.search_pattern, zuPadSlot{static_cast<short>(s_menu.search_port), 0}, &s_menu.search_result, 0))
            return -1;
        StepSetValue(STEP_SEARCH_WAIT);
        return -1;
    }
    if (zuMcBusy()) return -1;
    const int code = zuMcGetResult(&s_menu.search_result);
    if (code == 0) return -1;
    const int n = code == ZU_MC_OK ? zuMcGetResultNumber(&s_menu.search_result) : 0;
    zuMcFreeResult(&s_menu.search_result);
    if (n > 0 || ++s_menu.search_port > 1) {
        s_menu.search_port = 0;
        return n > 0 ? 1 : 0;
    }
    StepSetValue(STEP_SEARCH);
    return -1;
}

constexpr unsigned int INHERIT_BG_TEXTURE_ = 17938;

// The background picture is made once and hidden while the earlier load
// screens run.
void show_background(bool on) {
    if (!s_menu.apBG) s_menu.apBG.Reset(NR::ZuMallocNew<GMc2::BackgroundTextureMenu>(INHERIT_BG_TEXTURE_));
    s_menu.apBG->SetDisplayFlag(on);
}

void release_work() {
    s_menu.apKeyDescription.Reset();
    s_menu.apDialog.Reset();
    s_menu.apBG.Reset();
    GMcDataFree();
}

// A soft reset while the step runs leaves the heap as it found it.
void reset_func() {
    release_work();
    ResetFuncDetach(reset_func);
}

void _release() {
    release_work();
    ResetFuncDetach(reset_func);
    gDataFree(INHERIT_DATA_FILE_);
}

// Stored names are 17-byte fields: the terminator is set, so a name of 16 or
// more characters ends inside its field.
void copy_name(char* dst, const char* src) {
    std::memcpy(dst, src, SLG_INHERIT_NAME_SIZE);
    dst[SLG_INHERIT_NAME_SIZE - 1] = '\0';
}

}  // namespace

void _inherit_save_data() {
    SlgInheritData* r = SlgSavedataGetInherit();
    const GSystemdataNameData_* name = GSystemdataGetName();
    copy_name(r->name.player, name->player);
    copy_name(r->name.homebase, name->homebase);
    copy_name(r->name.military, name->military);
    r->voice_type = GSettingGetSoundPlayerVoiceType();
    gMessageSetNamePlayer(SlgMcGetVellPlayerName(), 0);
    gMessageSetNameBaseShip(SlgMcGetVellHomebaseName(), 0);
    gMessageSetNamePlayerForces(SlgMcGetVellMilitaryName(), 0);
    for (int i = 0; i < SLG_VELL_CHARA_MAX; i++) {
        r->star108[i].dead_state = static_cast<u_char>(gCharaGetDeadState(i) & 0xF);
        r->star108[i].is_membership = static_cast<u_char>(gCharaCheckFlagsNo(i, 3));
    }
}

int SlgMcStepInheritMain() {
    int result = 0;
    StepLowerLevel();
    switch (StepValue()) {
        case STEP_SEARCH:
        case STEP_SEARCH_WAIT:
            switch (search_earlier_saves()) {
                case 0: result = 2; break;
                case 1: StepSetValue(STEP_LOAD); break;
                default: break;
            }
            break;
        case STEP_LOAD:
            gDataLoad(2, 0, INHERIT_DATA_FILE_);
            ResetFuncAttach(reset_func);
            StepNextValue();
            break;
        case STEP_WAIT_LOAD:
            if (gDataIsLoading()) break;
            zuGraphicFadeinTime(FADE_TIME_);
            show_background(true);
            s_menu.counter = QUESTION_DELAY_;
            StepNextValue();
            [[fallthrough]];
        case STEP_QUESTION_DELAY:
            s_menu.counter -= gGetDT();
            if (s_menu.counter > 0.0f) break;
            s_menu.counter = 0.0f;
            s_menu.apDialog.Reset(NR::ZuMallocNew<GMc2::InheritConfirmMeun>());
            s_menu.apKeyDescription.Reset(NR::ZuMallocNew<GMc2::KeyDescriptionMenu>());
            s_menu.apKeyDescription->SetDisplayFlag(true);
            StepNextValue();
            break;
        case STEP_QUESTION:
            switch (s_menu.apDialog->Update()) {
                case GMc2::Menu::typeEnter:
                    if (s_menu.apDialog->GetSelectedCursor() != 0) {
                        StepSetValue(STEP_END);
                        break;
                    }
                    zuGraphicFadeoutTime(FADE_TIME_, 0, 0, 0, 0);
                    StepNextValue();
                    break;
                case GMc2::Menu::typeCancel:
                    zuGraphicFadeoutTime(FADE_TIME_, 0, 0, 0, 0);
                    StepSetValue(STEP_BACK_OUT);
                    break;
                default: break;
            }
            break;
        case STEP_CLOSE_QUESTION:
            if (!zuGraphicIsFadeEnd()) break;
            s_menu.apDialog.Reset();
            show_background(false);
            StepNextValue();
            break;
        case STEP_LOAD_MENU:
            switch (GMcStepLoadMenuMain()) {
                case G_MC_STEP_LOAD_MENU_RESULT_CANCELED:
                    show_background(true);
                    zuGraphicFadeinTime(FADE_TIME_);
                    s_menu.counter = QUESTION_DELAY_;
                    StepSetValue(STEP_QUESTION_DELAY);
                    break;
                case G_MC_STEP_LOAD_MENU_RESULT_COMPLETED:
                case G_MC_STEP_LOAD_MENU_RESULT_COMPLETED + 1:
                    _inherit_save_data();
                    StepSetValue(STEP_END);
                    break;
                default: break;
            }
            break;
        case STEP_BACK_OUT:
        case STEP_END:
            // After No there is no fade-out: a screen still shown ends at once.
            if (!zuGraphicIsFadeEnd()) break;
            _release();
            result = StepValue() == STEP_BACK_OUT ? 1 : 2;
            break;
    }
    StepUpperLevel();
    return result;
}
