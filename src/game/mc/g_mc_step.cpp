#include "src/game/mc/g_mc_step.h"

#include "src/game/mc/g_mc_sl_menu.h"
#include "src/game/slg/mc/g_mc_menu.h"
#include "src/nr/nr_main.h"
#include "src/sys/s_step.h"

namespace {

int s_mc_mode = 0;
int RunningMenu_ = GMc::Menu::MENU_TYPE_TOTAL;

int StepMain(int type_) {
    int result = G_MC_STEP_LOAD_MENU_RESULT_RUNNING;
    StepLowerLevel();
    RunningMenu_ = type_;
    if (StepValue() == 0) {
        NRMainInit();
        GMc::SaveLoadMenu::Create(type_ == GMc::Menu::LOAD ? 1 : 0);
        StepNextValue();
    } else if (!NRMain()) {
        result = GMc::SaveLoadMenu::GetResult() + 1;
    }
    RunningMenu_ = GMc::Menu::MENU_TYPE_TOTAL;
    StepUpperLevel();
    return result;
}

}  // namespace

bool GMcStepIsRunning() { return RunningMenu_ != GMc::Menu::MENU_TYPE_TOTAL; }
void GMcStepSetMode(int mode) { s_mc_mode = mode; }
int GMcStepGetMode() { return s_mc_mode; }

int GMcStepLoadMenuMain() { return StepMain(GMc::Menu::LOAD); }
