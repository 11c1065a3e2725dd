// Screen parts of the card menus. Each part releases what it owns in its
// virtual destructor and leaves its own memory to whoever holds it (an
// NR::AutoPtr, which returns the block to the engine heap).
#pragma once
#include "src/game/slg/mc/g_mc_menu.h"

namespace GMc2 {

// The base of every card screen part. A part built with a draw callback
// draws itself (Draw) from game task list 2 while its display flag is set.
class Menu {
public:
    enum ResultType { typeRunning = 0, typeEnter = 1, typeCancel = 2, typeFinish = 3 };

    Menu(bool draw_callback, int priority);
    virtual ~Menu();
    virtual bool Init() { return true; }
    virtual ResultType Update() { return typeRunning; }
    virtual void Draw() {}
    void SetDisplayFlag(bool flag) { m_bDisplay = flag; }
    bool GetDisplayFlag() const { return m_bDisplay != 0; }
    static int DrawCallback(void* data);

    ResultType m_Result;
    int m_bDrawCallback;
    int m_bDisplay;
    int m_DrawPriority;
};

// A message box with optional choices, answered with the pad: up and down
// move the cursor (without wrapping), decide and cancel end it.
class DialogMenu : public Menu, public GMc::Menu::Dialog {
public:
    DialogMenu(GMc::Menu::MENU_TYPE type_, int lines_, int sel_num_, int cursor_, const char* p_str_,
               const char* const* p_sel_str_, bool close_se);
    ~DialogMenu() override;
    ResultType Update() override;
    void Draw() override {}
    int GetSelectedCursor() const { return m_idxSelected; }
    void SetSelectedCursor(int idx);
    void SetDisplayFlag(bool flag) { GMc::Menu::Dialog::SetDisplayFlag(flag); }

    int m_bCloseSE;
    int m_idxSelected;
    int m_maxSelect;
};

// Choice texts from the card messages; each call refills its static array.
const char* PORT_MENU_STR_();
const char* const* PORT_MENU_SEL_STR_();
const char* const* COMMON_MESSAGE_YES_NO();
const char* const* LOAD_CONFIRM_MENU_SEL_STR_();

#define GMC2_DIALOG_(name, ...)      \
    class name : public DialogMenu { \
    public:                          \
        name(__VA_ARGS__);           \
    };

GMC2_DIALOG_(PortSelectMenu)
GMC2_DIALOG_(OverwriteMenu)
GMC2_DIALOG_(FormatConfirmMenu, int disp_slot_number)
GMC2_DIALOG_(InheritConfirmMeun)
GMC2_DIALOG_(LoadConfirmMenu)
GMC2_DIALOG_(WritingNowMenu, int disp_slot_number)
GMC2_DIALOG_(AccessNowMenu, int disp_slot_number)
GMC2_DIALOG_(UpdateNowMenu, int disp_slot_number)
GMC2_DIALOG_(FormatNowMenu, int disp_slot_number)
GMC2_DIALOG_(FinishWriteMenu)
GMC2_DIALOG_(FinishLoadMenu)
GMC2_DIALOG_(FinishUpdateMenu)
GMC2_DIALOG_(ClearNoSaveDataMenu)
GMC2_DIALOG_(SuspendOverwriteMenu)
GMC2_DIALOG_(SuspendConfirmMenu)
GMC2_DIALOG_(NoCardMenu, int disp_slot_number)
GMC2_DIALOG_(CannotAccessMenu, int disp_slot_number)
GMC2_DIALOG_(NoFileMenu)
GMC2_DIALOG_(NoSuspendFileMenu, int disp_slot_number)
GMC2_DIALOG_(CannotUseSuspendFileMenu, int disp_slot_number)
GMC2_DIALOG_(UnformatMenu, int disp_slot_number)
GMC2_DIALOG_(BrokenFileMenu)
GMC2_DIALOG_(FailSaveRemainMenu, int disp_slot_number, int required_size)
GMC2_DIALOG_(FailSaveNoCardMenu, int disp_slot_number)
GMC2_DIALOG_(FailFormatNoCardMenu, int disp_slot_number)
GMC2_DIALOG_(FailUpdateNoCardMenu, int disp_slot_number)
GMC2_DIALOG_(BootNoCardMenu, int save_size, int suspend_size)
GMC2_DIALOG_(BootFewCapacityMenu, int save_size, int suspend_size)
GMC2_DIALOG_(BootFewGameDataCapacityMenu, int save_size)
GMC2_DIALOG_(BootFewSuspendDataCapacityMenu, int suspend_size)
#undef GMC2_DIALOG_

// The notice after a cleared game: deaf to the pad for its first seconds.
class ClearAnnounseMenu : public DialogMenu {
public:
    ClearAnnounseMenu();
    ResultType Update() override;

    float m_fTimer;
};

}  // namespace GMc2
