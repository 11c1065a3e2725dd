// Menu widgets of the card screens: title bar, dialog box with choices,
// looping movie background, plain background, the five save-list panels and
// the list's scroll bar. Each draws itself from a game task of list 2 that
// its constructor adds and its destructor removes; the owner only builds,
// updates and destroys it (through an NR::AutoPtr).
#pragma once
#include <array>
#include <vector>

#include "src/game/g_2d.h"
#include "src/game/g_font.h"
#include "src/nr/nr_allocator.h"

class MovieMpeg;

namespace GMc {
namespace Menu {

enum MENU_TYPE { SAVE = 0, LOAD = 1, BOOT = 2, INTERRUPT = 3, CONTINUE = 4, MENU_TYPE_TOTAL = 5 };
enum LINE_TYPE { LINE_2 = 0, LINE_3 = 1 };

// Texts are kept up to this many bytes (and a terminator).
constexpr int STR_MAX = 1024;

class TitleBar {
public:
    explicit TitleBar(MENU_TYPE type);
    ~TitleBar();
    const char* GetStr() const { return m_Data.str; }
    const char* SetStr(const char* p_str);
    static int Draw(void* p_data);

    struct DataType {
        MENU_TYPE type;
        GFontWork font[2];
        char str[STR_MAX + 1];
    } m_Data;
};

class Dialog {
public:
    Dialog(MENU_TYPE type_, int lines_, int sel_num_, int cursor_, const char* p_str_, const char* const* p_sel_str_);
    ~Dialog();
    int SetCursor(int cursor);
    const char* GetStr() const { return m_Data.str.data(); }
    const char* SetStr(const char* p_str);
    void SetPosition(int x, int y);
    void AddPosition(int dx, int dy);
    void SetFontType(int type);
    int GetCursor() const { return m_Data.cursor; }
    int GetSelectStrNum() const { return static_cast<int>(m_Data.sel_str.size()); }
    void SetDisplayFlag(bool flag) { m_Data.disp = flag; }
    void SetBlendRatio(float ratio) { m_Data.blend_ratio = ratio; }
    static int Draw(void* p_data);

    typedef std::array<char, STR_MAX + 1> Text;
    struct DataType {
        MENU_TYPE type;
        int disp;
        float blend_ratio;
        int lines;
        zuIVec pos_and_size;
        GFontWork font;
        Text str;
        int cursor;
        std::vector<GFontWork, NR::ZuMallocAllocator<GFontWork>> sel_font;
        std::vector<Text, NR::ZuMallocAllocator<Text>> sel_str;
    } m_Data;
};

class MovieBG {
public:
    explicit MovieBG(bool is_clear_movie_);
    ~MovieBG();
    static int Draw(void* p_data);

    MovieMpeg* p_movie;
    u32 file_id;
};

class PrimitiveBG {
public:
    PrimitiveBG(unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    ~PrimitiveBG();
    static int Draw(void* p_data);

    OBJECT2D_W* p_o2d;
};

class Panel {
public:
    static bool Create();
    static bool Destroy();
    static Panel* Get(int i);
    static int Draw(void* p_data);

    const char* GetStr() const { return str; }
    const char* SetStr(const char* p_str);
    int GetLineType() const { return line_type; }
    void SetLineType(int type) { line_type = type; }
    bool IsActive() const { return is_active != 0; }
    void SetActive(bool flag) { is_active = flag; }

    int line_type;
    int is_active;
    int no;
    char str[STR_MAX + 1];
    float timer;
};

class ScrollBar {
public:
    ScrollBar(float min_ratio_, float max_ratio_);
    ~ScrollBar();
    const float* GetRatio() const { return ratio; }
    void SetRatio(float min_ratio_, float max_ratio_);
    static int Draw(void* p_data);

    OBJECT2D_W* p_o2d[5];
    float ratio[2];
};

}  // namespace Menu
}  // namespace GMc
