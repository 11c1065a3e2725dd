// Screen parts of the card menus. Each part releases what it owns in its
// virtual destructor and leaves its own memory to whoever holds it (an
// NR::AutoPtr, which returns the block to the engine heap).
#pragma once

namespace GMc2 {

class DialogMenu {
public:
    virtual ~DialogMenu();
};

class SuspenddataDisplayMenu {
public:
    virtual ~SuspenddataDisplayMenu();
};

class KeyDescriptionMenu {
public:
    virtual ~KeyDescriptionMenu();
};

class BackgroundMovie {
public:
    virtual ~BackgroundMovie();
};

class SavedataListMenu {
public:
    virtual ~SavedataListMenu();
};

class TitleBarMenu {
public:
    virtual ~TitleBarMenu();
};

class BackgroundTextureMenu {
public:
    virtual ~BackgroundTextureMenu();
};

class BootTitleBarMenu {
public:
    virtual ~BootTitleBarMenu();
};

}  // namespace GMc2
