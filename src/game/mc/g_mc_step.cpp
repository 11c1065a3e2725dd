/*
 * Runs a card menu as a step called once a frame. The first call starts the process framework and
 * creates the menu, later calls run the framework until it ends, and the result is then made for
 * the menu's type. StepLowerLevel and StepUpperLevel bracket this, so the step counter used is the
 * one below the owner's.
 */
#include "src/game/mc/g_mc_step.h"

#include "src/game/g_draw.h"
#include "src/game/g_exec.h"
#include "src/game/mc/g_mc_sl_menu.h"
#include "src/game/slg/mc/g_mc_menu.h"
#include "src/nr/nr_main.h"
#include "src/nr/nr_message.h"
#include "src/sys/s_step.h"

namespace {

int s_mc_mode = 0;
// MENU_TYPE_TOTAL means that no entry is executing; StepMain sets the type on entry and resets it
// before returning.
int RunningMenu_ = GMc::Menu::MENU_TYPE_TOTAL;

// Whether the running step's menu could not be made.
bool MenuRefused_ = false;

bool CreateMenu(int type_) {
    if (type_ == GMc::Menu::BOOT) return GMc::BootMenu::Create();
    if (type_ == GMc::Menu::SAVE) {
        gExecPause();
        gDraw3DPause();
    }
    return GMc::SaveLoadMenu::Create(type_ == GMc::Menu::LOAD ? 1 : 0);
}

int StepMain(int type_) {
    int result = G_MC_STEP_LOAD_MENU_RESULT_RUNNING;
    StepLowerLevel();
    RunningMenu_ = type_;
    if (StepValue() == 0) {
        NRMainInit();
        MenuRefused_ = !CreateMenu(type_);
        if (MenuRefused_) {
            // Without a menu nothing would end the framework's run.
            NRMessageUnionDataType w{};
            w.i = 1;
            NRMessageSend(NR_MESSAGE_DESTROY, NR_ROOT_PROCESS_ID, &w);
        }
        StepNextValue();
    } else if (!NRMain()) {
        switch (type_) {
        case GMc::Menu::LOAD:
            // Shifts the menu's result past RUNNING: 0 becomes CANCELED and 1 COMPLETED.
            result = MenuRefused_ ? G_MC_STEP_LOAD_MENU_RESULT_CANCELED : GMc::SaveLoadMenu::GetResult() + 1;
            break;
        case GMc::Menu::SAVE:
            // Also reached when the menu was refused, since CreateMenu pauses before it tries.
            gExecStart();
            gDraw3DStart();
            result = 1;
            break;
        default:
            result = 1;
            break;
        }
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
int GMcStepSaveMenuMain() { return StepMain(GMc::Menu::SAVE); }
int GMcStepBootMenuMain() { return StepMain(GMc::Menu::BOOT); }
