#include "src/game/slg/mc/g_mc_menu.h"

// The widgets own nothing yet.
GMc::Menu::TitleBar::~TitleBar() = default;
GMc::Menu::Dialog::~Dialog() = default;
GMc::Menu::MovieBG::~MovieBG() = default;
GMc::Menu::PrimitiveBG::~PrimitiveBG() = default;
GMc::Menu::ScrollBar::~ScrollBar() = default;
