// Top menu of the earlier product's save and load screens: the slot choice,
// the card check with its notices for a missing, unusable or unformatted
// card (saving offers to format an unformatted one), the hand-over of a
// usable card to the save file list, and in save mode the cleared game's
// announcement and the question on leaving it unsaved; and the boot warning
// about a card without room for a save.
#pragma once
#include "platform/mc/libmc.h"
#include "src/game/mc/g_savedata.h"
#include "src/game/slg/mc/g_mc_file.h"
#include "src/game/slg/mc/g_mc_menu.h"
#include "src/nr/nr_autoptr.h"
#include "zu/mc/zu_mc.h"

namespace GMc {

constexpr int SL_MENU_PROCESS_ID = 0x100140;
constexpr int SL_MENU_PROCESS_PRIORITY = 0x100000;
// What the file list sends the slot menu when it ends.
constexpr int SL_MENU_MAIN_MESSAGE = 0x10081;

// States of a save number in the file table.
enum FILE_STATE_ {
    FILE_STATE_UNKNOWN = 0,   // a directory exists, not read yet
    FILE_STATE_VALID = 1,
    FILE_STATE_NONE = 2,
    FILE_STATE_BROKEN = 3,
    FILE_STATE_FATAL = 4,
};

enum NOCARD_MODE_ {
    NOCARD_NOCARD_MODE_ = 0,
    NOCARD_NOPS2_MODE_ = 1,
    NOCARD_UNFORMAT_MODE_ = 2,
};

struct FileData_ {
    int state;
    sceMcStDateTime modify_time;
    GSystemData_ system_data;
    bool is_2nd;
};

struct SLMenuData_ {
    NR::AutoPtr<Menu::TitleBar> ap_title_bar;
    NR::AutoPtr<Menu::Dialog> ap_dialog;
    NR::AutoPtr<Menu::MovieBG> ap_movie_bg;
    NR::AutoPtr<Menu::PrimitiveBG> ap_prim_bg;
    NR::AutoPtr<Menu::ScrollBar> ap_scroll;
    int mode;   // 0 save, 1 load
    int port;
    zuMcInfo mc_info;
    int card_check_list_no;
    int nocard_mode;
    int format_menu_cursor;
    bool is_saved;
    int recent_file_no;
    int first_free_file_no;
    FileData_ file_data[G_MC_FILE_NUM];
};

namespace SaveLoadMenu {
// Mode 0 saves the card file buffer, mode 1 loads into it. False when the
// menu runs already or for another mode.
bool Create(int mode_);
// What the next card check announces: 1 a save failed, 2 a format ran.
void SetPrevState(int state_);
// 0 cancelled, 1 a save was loaded.
int GetResult();
}  // namespace SaveLoadMenu

// The boot warning: too little room for a save on either card, or no card.
struct BootMenuData_ {
    int result;   // the room check's last answer
    NR::AutoPtr<Menu::TitleBar> ap_title_bar;
    NR::AutoPtr<Menu::Dialog> ap_dialog;
    char warn_str[2049];
};

namespace BootMenu {
// Checks both slots for room for a save; when there is none, asks whether
// to begin anyway ("No" checks again). False when process 0x100140 exists
// or on allocation failure.
bool Create();
}  // namespace BootMenu

// The kind of the menus' title bar and dialogs: SAVE or LOAD by the mode.
Menu::MENU_TYPE SLMenuType(const SLMenuData_* d);
// Builds the menus' dialog in `d`, replacing the previous one; the list
// panels and scroll bar go with it.
void SLMenuDialog(SLMenuData_* d, int lines, int sel_num, int cursor, const char* text, const char* const* sel);
// "MEMORY CARD slot N" of the chosen slot into `buf` (at least 128 bytes).
char* SLMenuSlotTitle(char* buf, int port);

}  // namespace GMc
