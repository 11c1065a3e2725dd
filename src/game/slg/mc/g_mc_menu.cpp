/*
 * Draws the card screens' widgets from stored state: setters only change fields, and the static
 * Draw functions read them whenever the task list runs. Positions are mostly offsets from the
 * screen centre, in pixels for frames and objects and in sixteenths for text. Backgrounds register
 * with number 3, title and scroll bars with 4, panels with 5 and dialogs with 6, and removal has
 * to repeat the same number, function and pointer. The panels differ from the other widgets in
 * sharing one heap block, made and released through static calls.
 */
#include "src/game/slg/mc/g_mc_menu.h"

#include <cmath>
#include <cstring>

#include "src/game/menu/menu_window.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_task.h"
#include "src/gl/gl4zu.h"
#include "src/movie/movie_mpeg.h"
#include "src/sys/s_reset_func.h"
#include "zu/scene/zu_scene.h"
#include "zu/sys/zu_memory.h"

namespace GMc {
namespace Menu {

namespace {

constexpr int TASK_LIST = 2;
// Font positions are GS coordinates in sixteenths of a pixel with the
// screen centre at 0x8000.
constexpr int FONT_CENTRE = 0x8000;

// Read from the current scene on each call. Widgets that store the result in their constructor
// keep the size of that moment.
int screen_w() { return zu_scene_global_work.current->width; }
int screen_h() { return zu_scene_global_work.current->height; }

// Takes pixel offsets from the centre: dx of -340 becomes 0x8000 - 5440 = 27328.
void font_at(GFontWork* f, int dx, int dy) { GFontWorkInit(f, FONT_CENTRE + dx * 16, FONT_CENTRE + dy * 16); }

// Copies at most `max` bytes of `src` and always terminates.
void copy_bounded(char* dst, const char* src, size_t max) {
    // `dst` needs max + 1 bytes, hence the STR_MAX + 1 buffers. A null `src` gives an empty
    // string.
    size_t n = src ? strnlen(src, max) : 0;
    if (n) std::memcpy(dst, src, n);
    dst[n] = '\0';
}

// Has entries for the first three menu types only; the title bar falls back to entry 0 for the
// others.
const char* const TITLE_TYPE_STR_[3] = {"\x82\x72\x82\x60\x82\x75\x82\x64\x81\x46", "\x81\x40\x81\x40\x81\x40",
                                        "\x82\x62\x82\x67\x82\x64\x82\x62\x82\x6A\x81\x46"};
const OBJECT2D_TEXINFO CUR_TEXINFO_ = {12756, 0, 0, 48, 32};

// Takes an untextured rectangle from the shared object pool, or gives null when none can be had.
// The caller owns it and gives it back with gObject2d_ClearWork.
OBJECT2D_W* plain_object(int r, int g, int b, int a, int x, int y, int w, int h) {
    OBJECT2D_W* o = gObject2d_SearchWork();
    if (!o) return nullptr;
    gObject2d_SetPosXYZWH(o, x, y, 0, static_cast<float>(w), static_cast<float>(h));
    gObject2d_SetColRGBA(o, r, g, b, a);
    gObject2d_SetTextureBe(o, 0);
    gObject2d_SetDispFlag(o, 1);
    return o;
}

// Null while the panels do not exist; Create, Destroy, Get and Draw all depend on that.
Panel* s_panels_ = nullptr;

// A soft reset frees the engine heap: the panels go first, so that no task
// or pointer outlives their block.
void panels_reset() { Panel::Destroy(); }

}  // namespace

// ---- Title bar -----------------------------------------------------------------

TitleBar::TitleBar(MENU_TYPE type) : m_Data{} {
    m_Data.type = type;
    // Counts bytes, not characters. Each byte moves the second text 10.5 pixels: the 10-byte SAVE
    // label puts it at -330 + 105 = -225, just behind the label.
    int n = static_cast<int>(std::strlen(TITLE_TYPE_STR_[type < 3 ? type : 0]));
    font_at(&m_Data.font[0], -340, -207);
    font_at(&m_Data.font[1], -330 + 21 * n / 2, -207);
    gTaskAdd(TASK_LIST, 4, Draw, this);
}

// The task holds a bare pointer to this object, so it must be gone before the object is.
TitleBar::~TitleBar() { gTaskDel(TASK_LIST, 4, Draw, this); }

const char* TitleBar::SetStr(const char* p_str) {
    copy_bounded(m_Data.str, p_str, STR_MAX);
    return m_Data.str;
}

int TitleBar::Draw(void* p_data) {
    auto* self = static_cast<TitleBar*>(p_data);
    MenuWindowDispTitleBar(0, 0);
    // Text goes through "%s" so that a percent sign in it is printed, not read as a format.
    GFontPrint(&self->m_Data.font[0], "%s", TITLE_TYPE_STR_[self->m_Data.type < 3 ? self->m_Data.type : 0]);
    GFontPrint(&self->m_Data.font[1], "%s", self->m_Data.str);
    return 0;
}

// ---- Dialog box ----------------------------------------------------------------

Dialog::Dialog(MENU_TYPE type_, int lines_, int sel_num_, int cursor_, const char* p_str_,
               const char* const* p_sel_str_)
    : m_Data{} {
    m_Data.type = type_;
    m_Data.disp = 1;
    m_Data.blend_ratio = 1.0f;
    m_Data.lines = lines_;
    SetStr(p_str_);
    m_Data.cursor = 0;
    int n = sel_num_ > 0 ? sel_num_ : 0;
    m_Data.sel_font.resize(n);
    m_Data.sel_str.resize(n);
    // A null array or a null entry gives an empty choice that can still be selected.
    for (int i = 0; i < n; i++) copy_bounded(m_Data.sel_str[i].data(), p_sel_str_ ? p_sel_str_[i] : nullptr, STR_MAX);
    // b is the box centre's offset from the screen centre. With 4 lines and a type other than
    // BOOT, b is -26 and h is 128, so the top is at -90 and the text starts at -26 - 48 = -74, 16
    // pixels inside the frame.
    int b = type_ == BOOT ? 24 : -26;
    int h = lines_ * 24 + 32;
    m_Data.pos_and_size = {screen_w() / 2 - 272, screen_h() / 2 + b - h / 2, 544, h};
    // Has to follow the resize of sel_str, whose size SetCursor uses as the number of choices.
    if (n > 0) SetCursor(cursor_);
    font_at(&m_Data.font, -256, b - 12 * lines_);
    // The choices take the last n of the box's lines, so `lines_` must count them as well as the
    // message. With 4 lines and 2 choices they stand at b and b + 24.
    for (int i = 0; i < n; i++) font_at(&m_Data.sel_font[i], -256, b + 12 * lines_ - 24 * n + 24 * i);
    GFontSetFontType(&m_Data.font, 9);
    // Comes last, when everything that Draw reads has been set.
    gTaskAdd(TASK_LIST, 6, Draw, this);
}

Dialog::~Dialog() { gTaskDel(TASK_LIST, 6, Draw, this); }

// Wraps at both ends: with 3 choices, -1 selects 2 and 3 selects 0. The early return also keeps n
// = 0 away from the loop and the remainder.
int Dialog::SetCursor(int cursor) {
    int n = GetSelectStrNum();
    if (n <= 1) return m_Data.cursor = 0;
    while (cursor < 0) cursor += n;
    return m_Data.cursor = cursor % n;
}

const char* Dialog::SetStr(const char* p_str) {
    copy_bounded(m_Data.str.data(), p_str, STR_MAX);
    return m_Data.str.data();
}

// Shifts each font by the distance the box moves, so the text keeps its place inside. Fonts count
// sixteenths of a pixel, so 10 pixels add 160.
void Dialog::SetPosition(int x, int y) {
    int dx = (x - m_Data.pos_and_size.x) * 16, dy = (y - m_Data.pos_and_size.y) * 16;
    auto move = [&](GFontWork& f) { GFontSetPosition(&f, f.pos.x + dx, f.pos.y + dy, f.pos.z); };
    move(m_Data.font);
    for (GFontWork& f : m_Data.sel_font) move(f);
    m_Data.pos_and_size.x = x;
    m_Data.pos_and_size.y = y;
}

void Dialog::AddPosition(int dx, int dy) { SetPosition(m_Data.pos_and_size.x + dx, m_Data.pos_and_size.y + dy); }

// Affects the message only; the choices have fonts of their own.
void Dialog::SetFontType(int type) { GFontSetFontType(&m_Data.font, type); }

int Dialog::Draw(void* p_data) {
    DataType& d = static_cast<Dialog*>(p_data)->m_Data;
    if (!d.disp) return 0;
    // The ratio becomes the alpha of frame and cursor, 0.5 giving 64. It is not clamped, so
    // callers must keep it from 0 to below 2, where the byte would wrap.
    zuCVec col = {128, 128, 128, static_cast<u_char>(static_cast<unsigned>(d.blend_ratio * 128.0f))};
    const zuIVec& r = d.pos_and_size;
    MenuWindowDispFrame(1, 1, static_cast<short>(r.x), static_cast<short>(r.y), 0, static_cast<short>(r.z),
                        static_cast<short>(r.w), &col);
    int n = static_cast<int>(d.sel_str.size());
    // r.y + r.w / 2 is the box centre, since r.w holds the height. From there the sum repeats the
    // constructor's placing of the choices, less one pixel; change both together.
    if (n > 0)
        MenuWindowDispCursor(0, static_cast<short>(screen_w() / 2 - 258),
                             static_cast<short>(r.y + r.w / 2 + 12 * d.lines - 24 * n + 24 * d.cursor - 1), 0, 516,
                             26, &col);
    GFontPrint(&d.font, "%s", d.str.data());
    for (int i = 0; i < n; i++) GFontPrint(&d.sel_font[i], "%s", d.sel_str[i].data());
    return 0;
}

// ---- Movie background ------------------------------------------------------------

MovieBG::MovieBG(bool is_clear_movie_) : p_movie(nullptr), file_id(is_clear_movie_ ? 19 : 18) {
    // The constructor waits for the load to end, because the player is then created from the file
    // by its id.
    gDataLoad(1, 0, file_id);
    gDataLoadSyncSet(0);
    gDataWaitLoading();
    p_movie = NR::ZuMallocNew<MovieMpeg>();
    p_movie->CreateByFileID(file_id, false);
    gTaskAdd(TASK_LIST, 3, Draw, this);
}

MovieBG::~MovieBG() {
    // Undone in reverse: the task uses the player, and the player was created from the file.
    gTaskDel(TASK_LIST, 3, Draw, this);
    // The player came from the zu heap, so it is destroyed by hand and released with zuFree;
    // `delete` would hand the block to a different allocator.
    p_movie->~MovieMpeg();
    zuFree(p_movie);
    gDataFree(file_id);
}

int MovieBG::Draw(void* p_data) {
    auto* self = static_cast<MovieBG*>(p_data);
    if (self->p_movie->Play()) {
        // Ended: start again, so the background loops.
        self->p_movie->Reset();
        self->p_movie->Play();
    }
    // Lets the movie cover the screen whatever the depth buffer holds.
    glDepthFunc(GL_ALWAYS);
    self->p_movie->Draw(0, 0, screen_w(), screen_h(), 1.0f);
    return 0;
}

// ---- Plain background --------------------------------------------------------------

PrimitiveBG::PrimitiveBG(unsigned char r, unsigned char g, unsigned char b, unsigned char a)
    : p_o2d(plain_object(r, g, b, a, 0, 0, screen_w(), screen_h())) {
    gTaskAdd(TASK_LIST, 3, Draw, this);
}

PrimitiveBG::~PrimitiveBG() {
    gTaskDel(TASK_LIST, 3, Draw, this);
    gObject2d_ClearWork(p_o2d);
}

int PrimitiveBG::Draw(void* p_data) {
    auto* self = static_cast<PrimitiveBG*>(p_data);
    // Null when the pool had no object to give; the screen then has no background.
    if (self->p_o2d) gObject2d_Draw(self->p_o2d);
    return 0;
}

// ---- Panels ---------------------------------------------------------------------

bool Panel::Create() {
    if (s_panels_) return true;
    // Zeroed memory is the starting state: two-line, inactive, empty text and timer 0. No
    // constructor runs, so Panel must stay a plain type.
    s_panels_ = static_cast<Panel*>(zuCalloc(5, sizeof(Panel)));
    for (int i = 0; i < 5; i++) s_panels_[i].no = i;
    gTaskAdd(TASK_LIST, 5, Draw, nullptr);
    ResetFuncAttach(panels_reset);
    return true;
}

// Task and reset hook go before the block they lead to. Later calls find null and return at once,
// and Create may follow again.
bool Panel::Destroy() {
    if (!s_panels_) return true;
    gTaskDel(TASK_LIST, 5, Draw, nullptr);
    ResetFuncDetach(panels_reset);
    zuFree(s_panels_);
    s_panels_ = nullptr;
    return true;
}

// The pointer is good only until Destroy, which a soft reset also triggers.
Panel* Panel::Get(int i) { return s_panels_ && i >= 0 && i <= 4 ? &s_panels_[i] : nullptr; }

const char* Panel::SetStr(const char* p_str) {
    copy_bounded(str, p_str, STR_MAX);
    return str;
}

int Panel::Draw(void*) {
    if (!s_panels_) return 0;
    const int w = screen_w(), h = screen_h();
    const zuCVec col = {128, 128, 128, 128};
    // Top of the current panel relative to the centre. Each step is the panel height plus a
    // 4-pixel gap: five two-line panels start at -156, -90, -24, 42 and 108.
    int y = -156;
    for (int i = 0; i < 5; i++) {
        Panel& p = s_panels_[i];
        int d = p.is_active ? -8 : 0;
        int ph = p.line_type == LINE_3 ? 84 : 62;
        MenuWindowDispFrame(1, 1, static_cast<short>(w / 2 + d - 300), static_cast<short>(h / 2 + y), 0, 576,
                            static_cast<short>(ph), &col);
        GFontWork font;
        font_at(&font, d - 284, y + 8);
        font.flag = 0;
        GFontSetFontType(&font, 9);
        GFontPrint(&font, "%s", p.str);
        if (p.is_active) {
            float t = p.timer;
            // The subtraction keeps what is left of t after whole halves, so theta runs from 0 to
            // pi and the sine does not swing negative. At t = 0.75 the rest is 0.25, theta is pi/2
            // and the pointer is at its furthest, 4 right and 2 down.
            float theta = 6.2831855f * (t - std::floor(2.0f * t) / 2.0f);
            // The object is borrowed for this one draw and returned below. If none is free the
            // pointer is skipped, but the timer still advances.
            OBJECT2D_W* o = gObject2d_SearchWork();
            if (o) {
                gObject2d_SetTexInfo(o, &CUR_TEXINFO_);
                gObject2d_SetColRGBA(o, 128, 128, 128, 128);
                gObject2d_SetPosXY(o, w / 2 + static_cast<int>(4.0f * std::sin(theta)) + d - 312,
                                   h / 2 + static_cast<int>(2.0f * std::sin(theta)) + y - 8);
                gObject2d_SetDispFlag(o, 1);
                gObject2d_Draw(o);
                gObject2d_ClearWork(o);
            }
            p.timer += gGetDT();
        }
        y += p.line_type == LINE_3 ? 88 : 66;
    }
    return 0;
}

// ---- Scroll bar -----------------------------------------------------------------

ScrollBar::ScrollBar(float min_ratio_, float max_ratio_) : p_o2d{}, ratio{} {
    const int w = screen_w(), h = screen_h();
    p_o2d[0] = plain_object(204, 204, 204, 128, w / 2 + 280, h / 2 - 160, 16, 360);
    // Sits 4 pixels inside the sides and 8 inside the ends of the piece before it; the thumb fits
    // 1 pixel inside this one.
    p_o2d[1] = plain_object(0, 0, 0, 128, w / 2 + 284, h / 2 - 152, 8, 344);
    SetRatio(min_ratio_, max_ratio_);
    p_o2d[2] = plain_object(204, 204, 204, 128, w / 2 + 285, h / 2 - 151, 6, 342);
    gTaskAdd(TASK_LIST, 4, Draw, this);
}

ScrollBar::~ScrollBar() {
    gTaskDel(TASK_LIST, 4, Draw, this);
    for (OBJECT2D_W* o : p_o2d) gObject2d_ClearWork(o);
}

// Clamps both ends to 0..1 and raises the second to the first if it is lower, so Draw never scales
// by a negative amount: (0.6, 0.2) is kept as (0.6, 0.6).
void ScrollBar::SetRatio(float min_ratio_, float max_ratio_) {
    ratio[0] = std::fmin(std::fmax(min_ratio_, 0.0f), 1.0f);
    ratio[1] = std::fmax(std::fmin(std::fmax(max_ratio_, 0.0f), 1.0f), ratio[0]);
}

int ScrollBar::Draw(void* p_data) {
    auto* self = static_cast<ScrollBar*>(p_data);
    for (int i = 0; i < 2; i++)
        if (self->p_o2d[i]) gObject2d_Draw(self->p_o2d[i]);
    OBJECT2D_W* thumb = self->p_o2d[2];
    if (!thumb) return 0;
    // The thumb was made 342 pixels high, the full range. Ratios 0.25 and 0.75 scale it to 171
    // pixels and put its top at 85 - 151 = -66 from the centre.
    gObject2d_SetScaleXY(thumb, 1.0f, self->ratio[1] - self->ratio[0]);
    gObject2d_SetPosXY(thumb, thumb->pos.x,
                       screen_h() / 2 + static_cast<int>(self->ratio[0] * 342.0f) - 151);
    gObject2d_Draw(thumb);
    return 0;
}

}  // namespace Menu
}  // namespace GMc
