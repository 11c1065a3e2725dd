// Menu textures: the menu system file loaded by language into memory slot 14,
// the language variants of texture numbers, texture sizes, and the constant
// tables that map layout, frame and cursor kinds to textures.
#pragma once
#include "zu/zu_types.h"

// Data ids of the menu system file by language (Japanese, English).
constexpr u_int MENU_SYSTEM_FILE_JAPANESE = 302;
constexpr u_int MENU_SYSTEM_FILE_ENGLISH = 303;

void MenuWindowTexInit();
void MenuWindowTexQuit();
void MenuWindowTexLoad();
void MenuWindowTexFree();
int menu_system_file_size();
void MenuWindowTexChange();
void MenuWindowTexResetPre();
void MenuWindowTexResetEnd();
int MenuWindowLangTexChange(int tex_id);
int MenuWindowGetTextureW(int texno);
int MenuWindowGetTextureH(int texno);
