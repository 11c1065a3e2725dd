// Card screen parts without a dialog: backgrounds, the title bar and its
// boot variant, the key guide, the save list's scroll bar and the note plate
// that shows one save. None takes input; each draws itself while shown.
#pragma once
#include "src/game/mc/g_mc2_menu.h"
#include "src/movie/movie_mpeg.h"

namespace GMc2 {

// Texts of the parts: bounded like the widgets' texts.
typedef char PartText[GMc::Menu::STR_MAX + 1];

// Darkens the whole screen to half black over half a second.
class BackgroundMenu : public Menu {
public:
    BackgroundMenu();
    void Draw() override;

    float m_fCounter;
};

// One texture stretched over the whole screen, once it is loaded.
class BackgroundTextureMenu : public Menu {
public:
    explicit BackgroundTextureMenu(unsigned int tex_id);
    void Draw() override;

    unsigned int m_idTexture;
    float m_fCounter;
};

// A looping movie behind the card screens; its owner loads the movie.
class BackgroundMovie : public Menu, public MovieMpeg {
public:
    BackgroundMovie();
    ResultType Update() override;
    void Draw() override;
    using MovieMpeg::Draw;
};

// The picture behind the save after a cleared game.
class ClearBGMenu : public Menu {
public:
    ClearBGMenu();
    void Draw() override;
};

class TitleBarMenu : public Menu {
public:
    TitleBarMenu();
    TitleBarMenu(int disp_slot_number, int remain_size, int mode);
    void ResetTitleBarUpper(int disp_slot_number, int remain_size);
    void Draw() override;

    PartText m_strTitle;
    PartText m_strMode;
    int m_X, m_Y;
};

// The title bar of the boot-time check: both slots' free sizes.
class BootTitleBarMenu : public TitleBarMenu {
public:
    BootTitleBarMenu(int slot1_free_block, int slot2_free_block);
};

// The key guide: message 4 of message type 9, right-aligned.
class KeyDescriptionMenu : public Menu {
public:
    KeyDescriptionMenu();
    void Draw() override;
};

class ScrollBar : public Menu {
public:
    ScrollBar(int x, int y);
    void SetButtonPosition(int pos, int max);
    void Draw() override;

    int m_X, m_Y;
    int m_Offset;
};

class NotePlateMenu : public Menu {
public:
    enum DisplayStyle { dsCenter = 0, dsAll = 1, dsHalf = 2 };

    NotePlateMenu(int x, int y);
    void SetPosition(int x, int y) { m_X = x, m_Y = y; }
    void SetPlateSizeFlag(bool large) { m_bLarge = large; }
    void SetDisplayStyle(DisplayStyle style) { m_DisplayStyle = style; }
    void SetMessageLine(int line, const char* str);
    void SetCalendarFlag(bool display) { m_bDisplayCalendar = display; }
    void SetCalendar(int month, int date, int day_type) { m_Month = month, m_Date = date, m_DayType = day_type; }
    void SetClearDataMode(bool flag) { m_bClearData = flag; }
    void Draw() override;

    int m_X, m_Y;
    float m_timeCounter;
    int m_bClearData;
    int m_bLarge;
    DisplayStyle m_DisplayStyle;
    int m_bDisplayCalendar;
    int m_Month, m_Date, m_DayType;
    unsigned int m_PlateColor;
    PartText m_strMessageLine[4];
};

// Horizontal scale of a text `width` pixels wide that must fit `limit`
// pixels at `base` scale: `base`, or squeezed to base × limit / width once
// it is wider than the limit.
float Mc2TextScale(int width, int limit, float base);

}  // namespace GMc2
