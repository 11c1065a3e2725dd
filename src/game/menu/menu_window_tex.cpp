/*
 * Keeps one menu texture file in a fixed memory slot and turns layout, frame and cursor kinds into
 * texture numbers, sizes and layout data. MenuWindowTexInit sizes the slot from the current
 * language and loads the file; a later language change goes through MenuWindowTexChange, which
 * reloads into that same slot without resizing it. The lookups depend on the textures being
 * present and fall back to zero or null when they are not. All state sits in one static record,
 * including the two results handed out by address, so a second call to the same getter overwrites
 * the first answer.
 */
#include "src/game/menu/menu_window_tex.h"

#include <cstring>

#include "src/game/g_option.h"
#include "src/game/menu/menu_window.h"
#include "src/game/sys/g_dataload.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_data.h"
#include "src/sys/s_memory.h"
#include "src/sys/s_tex.h"
#include "zu/libc/zu_libc.h"
#include "zu/libc/zu_missing.h"

namespace {

constexpr int LANG_COLUMNS = 6;
constexpr int FRAME_KINDS = 15;
constexpr int FRAME_PIECES = 9;
constexpr int CURSOR_KINDS = 15;
constexpr int LAYOUT_DATA_MIN = 16 + 144;   // the header and one part record

struct MenuWindowTexWork {
    // Doubles as the loaded flag: 0 means that no file is held, which is what MenuWindowTexFree
    // tests.
    u_int menu_system_file;
    int slot_size;       // bytes of memory slot 14, fixed at init
    int nataly_no;
    OBJECT2D_TEXINFO tbl_info;
    OBJECT2D_TEXINFO cursor_info;
};

MenuWindowTexWork menu_window_tex_work;

const u_int slg_menu_system_table[2] = {MENU_SYSTEM_FILE_JAPANESE, MENU_SYSTEM_FILE_ENGLISH};

// Column 0 is the key and the Japanese number, column 1 the English one. Columns 2 to 5 are left
// out of the rows and so are zero, and the {0} row ends the search.
const int tex_change_table[][LANG_COLUMNS] = {
    {16443, 18195}, {16445, 18197}, {16447, 18202}, {16451, 18204}, {16449, 18203}, {16802, 18194},
    {16803, 18201}, {16680, 18168}, {16682, 18169}, {16849, 18188}, {16471, 18186}, {16470, 18183},
    {18024, 18196}, {18023, 18191}, {15993, 18158}, {16001, 18159}, {17652, 18160}, {17660, 18161},
    {17662, 18162}, {17663, 18163}, {16795, 18189}, {16798, 18190}, {0},
};

const char* const LANG_NAMES[LANG_COLUMNS] = {"Japanese", "English", "French", "Italian", "German", "Spanish"};

// Indexed by layout kind. Entry 0 is a placeholder, since MenuWindowCtrl2DData refuses kind 0.
const u_int window_ctrl2d_0[WINDOW_TEX_MAX] = {
    0,     61823, 61820, 37692, 37829, 38082, 38083, 38084, 47420, 47421, 47422, 48861, 47423, 48220,
    48221, 48222, 48224, 48326, 48228, 53226, 53225, 61821, 61822, 40907, 40908, 55933, 40909, 56273,
    59949, 59950, 59944, 59945, 59946, 59947, 59948, 61830, 14952, 14953, 14954, 14955, 15182, 14957,
    16165, 16167, 15180, 16145, 16146, 16147, 16148, 16149, 16150, 14958, 14959, 15158, 15179, 17882,
    17883, 17884, 22099, 22100, 22101, 23541, 23941, 24488, 17762, 34442, 24506, 24512, 26179, 26180,
    30732, 30733, 30824, 33008, 33010, 33016, 34836, 34837, 34838, 42405, 44521, 45067, 45300, 45301,
    53966, 53967, 53968, 53969, 53970, 53971, 53975, 53973, 53974, 53977, 53978, 58551, 11661, 6835,
    6837,  7801,  3704,  11681, 14104, 8287,  8254,  58968, 11499, 58965, 11109, 10895, 58967, 11497,
};

// Rows 8 to 14 are not written out and so hold zeros. A zero first piece marks a kind without a
// frame; zeros later in a row are absent pieces.
const int window_tex_frame_slgmenu0[FRAME_KINDS][FRAME_PIECES] = {
    {},
    {16201, 16209, 16208, 16210, 16202, 16203, 16205, 16204, 16206},
    {16413, 0, 0, 0, 0, 16414, 0, 0, 0},
    {16411, 0, 0, 0, 0, 16412, 0, 0, 0},
    {16440},
    {16441},
    {16109},
    {17651},
};

const int cursor_tex_42[CURSOR_KINDS] = {0, 16437, 16686, 16687, 16792, 16793, 16846, 16847};

const int window_title_tex[10] = {12737, 13777, 13778, 13779, 13780, 13781, 13782, 13783, 13784, 13785};
const int window_help_tex[10] = {12735, 13759, 13760, 13761, 13762, 13763, 13764, 13765, 13766, 13767};
const int window_pccha_tex[10] = {13428, 13768, 13769, 13770, 13771, 13772, 13773, 13774, 13775, 13776};

// The option layer reports six languages but there are menu files for two:
// every language but Japanese reads the English file.
u_int system_file_of(int lang) { return slg_menu_system_table[lang == 0 ? 0 : 1]; }

// Zero and negative numbers mean "no texture" and are filtered out before the cast to unsigned
// would turn them into large ids.
const TexHeader* tex_of(int texno) { return texno > 0 ? TexAddress(static_cast<u_int>(texno)) : nullptr; }

}  // namespace

// ---- texture set ----

int menu_system_file_size() { return DataSize(static_cast<int>(system_file_of(gOptionGetLanguage()))); }

// The slot size has to be stored before the load, because MenuWindowTexLoad compares the file
// against it.
void MenuWindowTexInit() {
    MenuWindowTexWork& w = menu_window_tex_work;
    w.menu_system_file = 0;
    w.slot_size = menu_system_file_size();
    MemoryAlloc(MEMORY_MENUSYSTEM, w.slot_size);
    MenuWindowTexLoad();
}

// The file is given up before the slot that holds its bytes is released; the other order would
// leave a loaded file pointing into freed memory.
void MenuWindowTexQuit() {
    MenuWindowTexFree();
    gDataFreeExecSync();
    MemoryFree(MEMORY_MENUSYSTEM);
}

// A file the slot cannot hold (a language switched to a larger file after
// the slot was sized), or one the disc lacks, is not loaded: the menus then
// draw without their textures.
void MenuWindowTexLoad() {
    MenuWindowTexWork& w = menu_window_tex_work;
    const int lang = gOptionGetLanguage();
    // Set before the size check, so the number follows the language even when the file is then
    // refused.
    MenuWindowSetNatalyNo(lang);
    const int size = DataSize(static_cast<int>(system_file_of(lang)));
    if (size <= 0 || size > w.slot_size) {
        zulibc::printf("MenuWindowTexLoad: menu file %u of %d bytes does not fit the slot of %d\n", system_file_of(lang), size,
                       w.slot_size);
        return;
    }
    // Recorded only once the file is accepted. After a refusal that follows MenuWindowTexFree the
    // field stays 0, and the next free has nothing to do.
    w.menu_system_file = system_file_of(lang);
    gDataLoadAt(2, 3, w.menu_system_file, MemoryAddress(MEMORY_MENUSYSTEM));
}

// Clearing the field makes a repeated call harmless.
void MenuWindowTexFree() {
    MenuWindowTexWork& w = menu_window_tex_work;
    if (!w.menu_system_file) return;
    gDataFree(w.menu_system_file);
    w.menu_system_file = 0;
}

// The old file must go first: both use the same slot, and the load overwrites the only record of
// which file to free.
void MenuWindowTexChange() {
    MenuWindowTexFree();
    MenuWindowTexLoad();
}

void MenuWindowTexResetPre() {
    MenuWindowTexFree();
    MenuWindowTexLoad();
}

void MenuWindowTexResetEnd() {}

// Maps a Japanese picture number to that of the current language. 16443 stays 16443 in language 0,
// becomes 18195 in language 1 and gives 0 in languages 2 to 5. A number without a row comes back
// unchanged.
int MenuWindowLangTexChange(int tex_id) {
    for (const int* row : tex_change_table) {
        // Without this stop a tex_id of 0 would match the end row and be reported as a missing
        // picture.
        if (row[0] == 0) break;
        if (row[0] != tex_id) continue;
        const int lang = gOptionGetLanguage();
        // A language outside the six columns reads the English one, which is filled in every row,
        // so LANG_NAMES below is not indexed out of range.
        const int variant = row[lang >= 0 && lang < LANG_COLUMNS ? lang : 1];
        // The table gives only Japanese and English pictures: the other
        // languages draw none, and the run says so once.
        if (variant == 0) zuMissing("menu pictures in %s", LANG_NAMES[lang]);
        return variant;
    }
    return tex_id;
}

int MenuWindowGetTextureW(int texno) {
    const TexHeader* hp = tex_of(texno);
    return hp ? TexW(hp) : 0;
}

int MenuWindowGetTextureH(int texno) {
    const TexHeader* hp = tex_of(texno);
    return hp ? TexH(hp) : 0;
}

// ---- constant tables (accessors of the window records) ----

const u_int* MenuWindowGetCtrl2DTbl() { return window_ctrl2d_0; }

// The result points at nine entries. Callers must expect zeros among them: kind 2 has only pieces
// 0 and 5.
const int* MenuWindowGetFrameTbl(int tex_type) {
    if (tex_type < 0 || tex_type >= FRAME_KINDS || window_tex_frame_slgmenu0[tex_type][0] == 0) return nullptr;
    return window_tex_frame_slgmenu0[tex_type];
}

int MenuWindowCursorGetTexID(int tex_type) {
    return tex_type >= 0 && tex_type < CURSOR_KINDS ? cursor_tex_42[tex_type] : 0;
}

// Layout kinds come from window records that menus fill in; a kind outside the
// table, an absent entry or one too short for a part record gives no data.
const void* MenuWindowCtrl2DData(int tex_type) {
    if (tex_type <= 0 || tex_type >= WINDOW_TEX_MAX) return nullptr;
    const void* data = DarDataAddress(window_ctrl2d_0[tex_type]);
    // The size test is what lets readers such as MenuWindowGetTbl use fixed offsets into the first
    // part record.
    if (!data || DarDataSizeAt(data) < static_cast<u_int>(LAYOUT_DATA_MIN)) return nullptr;
    return data;
}

// Does not return null: a kind without layout data gives a record of zeros.
OBJECT2D_TEXINFO* MenuWindowGetTbl(int tex_type) {
    OBJECT2D_TEXINFO& t = menu_window_tex_work.tbl_info;
    t = {};
    const void* data = MenuWindowCtrl2DData(tex_type);
    if (!data) return &t;
    s16 tex;
    // Byte 22 lies 6 bytes into the part record that follows the 16-byte header. Copying it out
    // makes no demand on the alignment of the data.
    std::memcpy(&tex, static_cast<const u8*>(data) + 22, sizeof tex);
    t.tex_id = static_cast<u32>(tex);
    // A texture not loaded yet gives an empty rectangle.
    t.w = static_cast<s16>(MenuWindowGetTextureW(tex));
    t.h = static_cast<s16>(MenuWindowGetTextureH(tex));
    return &t;
}

// Uses a record apart from that of MenuWindowGetTbl, so one result of each can be held at the same
// time. A kind without a cursor gives number 0 and an empty size.
OBJECT2D_TEXINFO* MenuWindowCursorGetTbl(int tex_type) {
    OBJECT2D_TEXINFO& t = menu_window_tex_work.cursor_info;
    const int tex = MenuWindowCursorGetTexID(tex_type);
    t.tex_id = static_cast<u32>(tex);
    t.u = t.v = 0;
    if (tex == 0) {
        t.w = t.h = 0;
    } else if (const TexHeader* hp = tex_of(tex)) {
        t.w = static_cast<s16>(TexW(hp));
        t.h = static_cast<s16>(TexH(hp));
    }
    return &t;
}

int MenuWindowGetTitleTex() { return window_title_tex[0]; }
int MenuWindowGetHelpTex() { return window_help_tex[0]; }
int MenuWindowGetPcchaTex() { return window_pccha_tex[0]; }
int MenuWindowGetNatalyNo() { return menu_window_tex_work.nataly_no; }
void MenuWindowSetNatalyNo(int no) { menu_window_tex_work.nataly_no = no; }
