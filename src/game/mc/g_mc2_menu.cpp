#include "src/game/mc/g_mc2_menu.h"

// The parts own nothing yet.
GMc2::DialogMenu::~DialogMenu() = default;
GMc2::SuspenddataDisplayMenu::~SuspenddataDisplayMenu() = default;
GMc2::KeyDescriptionMenu::~KeyDescriptionMenu() = default;
GMc2::BackgroundMovie::~BackgroundMovie() = default;
GMc2::SavedataListMenu::~SavedataListMenu() = default;
GMc2::TitleBarMenu::~TitleBarMenu() = default;
GMc2::BackgroundTextureMenu::~BackgroundTextureMenu() = default;
GMc2::BootTitleBarMenu::~BootTitleBarMenu() = default;
