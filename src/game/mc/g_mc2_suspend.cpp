/*
 * Shows a suspended game before it is resumed: its picture in sepia, then a note plate with its
 * details and a yes/no question. Update runs through the stages in order, counting the blur down,
 * waiting for the plate delay, building the panel and then passing on the dialog's answer. Draw
 * works beside it, rebuilding the picture on each pass and reading the blur count that Update
 * lowers. Mc2SepiaPicture and Mc2PkPopZMasked do the picture's rendering and can be called without
 * the menu.
 */
#include "src/game/mc/g_mc2_suspend.h"

#include <algorithm>
#include <cstring>

#include "platform/gs/gs_regs.h"
#include "platform/pkt/libpkt.h"
#include "src/game/g_rcfilter.h"
#include "src/game/g_rcpk.h"
#include "src/game/mc/g_mc2_savelist.h"
#include "src/game/mc/g_mc_msg.h"
#include "src/game/slg/mc/g_mc_util.h"
#include "src/game/slg/slg_calendar.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_graphics.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_sprpk.h"
#include "src/sys/s_tex_tmp.h"
#include "zu/libc/zu_sprintf.h"

namespace GMc2 {

namespace {

constexpr int PIC_W = 320, PIC_H = 224;
constexpr int PSMT8H = 27;
constexpr u_short PAD_SQUARE = 0x80;
constexpr int MSG_TYPE_CHAPTER = 13, MSG_TYPE_PLACE = 15;
constexpr u_long CONVERT_ALPHA_REG = 0x44;
constexpr u_int CONVERT_COLOR_MASK = 0xFF000000u;
u_long128* const SPR_TOP = reinterpret_cast<u_long128*>(0x70000000);
constexpr int SPR_SIZE = 0x4000;

// Fields of the file image read here, at their offsets from its start.
template <class T>
T field(const SlgMcSuspendFileType* f, size_t offset) {
    // Copying the bytes allows a read at any offset, whatever the alignment. The compiler checks
    // neither type nor offset, so both have to match the file's layout.
    T v;
    std::memcpy(&v, reinterpret_cast<const u_char*>(f) + offset, sizeof v);
    return v;
}
constexpr size_t OFS_PLAYTIME = 32, OFS_LEVEL = 40, OFS_MAP_NAME = 62, OFS_CHAPTER = 64;
constexpr size_t OFS_DAY = 258, OFS_MONTH = 259, OFS_WEEKDAY = 260;

void to_sepia(u_int* clut, void* data) { SuspenddataDisplayMenu::CallbackFunc_AlphaToSepia(clut, data); }

}  // namespace

// The pointer is kept and not freed here, so the file data has to outlive the menu. Null is
// accepted: the question still appears, without a picture or save details.
SuspenddataDisplayMenu::SuspenddataDisplayMenu(SlgMcSuspendFileType* file_data_ptr)
    : Menu(true, 3), m_idxSelected(0), m_numBlur(BLUR_START), m_fCounter(PLATE_DELAY), m_ModifiedTime(),
      m_pSaveData(file_data_ptr), m_apDialog(), m_Note(0, 300) {}

SuspenddataDisplayMenu::~SuspenddataDisplayMenu() { m_apDialog.Reset(); }

void SuspenddataDisplayMenu::ShowPanel(bool show) {
    m_Note.SetDisplayFlag(show);
    if (m_apDialog) m_apDialog->SetDisplayFlag(show);
}

Menu::ResultType SuspenddataDisplayMenu::Update() {
    // While the blur count lasts, the plate delay and the dialog wait; the delay is set afresh
    // when the count reaches 0.
    if (m_numBlur >= 1) {
        if (--m_numBlur == 0) m_fCounter = PLATE_DELAY;
        return typeRunning;
    }
    if (m_fCounter > 0.0f) {
        m_fCounter -= gGetDT();
        if (m_fCounter <= 0.0f) {
            m_fCounter = 0.0f;
            SetPanelInfo();
            // The panel is built hidden. The next update runs the dialog and shows both, unless
            // the square button is held.
            ShowPanel(false);
        }
        return typeRunning;
    }
    // No dialog at this stage means the question was already answered or ResetDialog removed it,
    // and that counts as a cancel.
    if (!m_apDialog) return typeCancel;
    const ResultType r = m_apDialog->Update();
    m_idxSelected = m_apDialog->GetSelectedCursor();
    if (r == typeRunning) {
        // Holding square hides the plate and the dialog so that the whole picture can be seen;
        // letting go brings them back.
        ShowPanel(!(gPadPress(0) & PAD_SQUARE));
        return typeRunning;
    }
    // Choosing the first entry is the one way to get typeEnter; the second entry and the cancel
    // button both give typeCancel.
    const ResultType answer = r == typeEnter && m_idxSelected == 0 ? typeEnter : typeCancel;
    m_apDialog.Reset();
    return answer;
}

void SuspenddataDisplayMenu::SetPanelInfo() {
    const int id = SLG_MC_MSG_SUSPEND_MENU_RESUME_CONFIRM;
    m_apDialog.Reset(NR::ZuMallocNew<DialogMenu>(GMc::Menu::SAVE, GMcMsgGetLines(id) + 3, 2, 0, GMcMsgGet(id),
                                                 COMMON_MESSAGE_YES_NO(), false));
    m_Note.SetPosition(0, 300);
    m_Note.SetDisplayStyle(NotePlateMenu::dsAll);
    m_Note.SetDisplayFlag(true);
    m_Note.SetPlateSizeFlag(true);
    m_Note.SetCalendarFlag(true);
    // The dialog is already built at this point, so the question can be answered even without file
    // data.
    if (!m_pSaveData) return;
    const SlgMcSuspendFileType* f = m_pSaveData;
    m_Note.SetCalendar(field<s8>(f, OFS_MONTH), field<s8>(f, OFS_DAY), field<s8>(f, OFS_WEEKDAY));
    const u_int sec = field<u_int>(f, OFS_PLAYTIME);
    char line[MSG_STRING_MAX];
    zulibc::sprintf(line, "\x81\x40\x81\x40\x81\x40\x82\x6B\x82\x96%02d %03d\x81\x46%02d\x81\x46%02d",
                    static_cast<int>(field<s16>(f, OFS_LEVEL)), static_cast<int>(sec / 3600),
                    static_cast<int>(sec / 60 % 60), static_cast<int>(sec % 60));
    m_Note.SetMessageLine(0, line);
    Mc2DiscMessage(line, MSG_TYPE_PLACE, field<s16>(f, OFS_MAP_NAME));
    m_Note.SetMessageLine(1, line);
    Mc2DiscMessage(line, MSG_TYPE_CHAPTER, field<s16>(f, OFS_CHAPTER));
    m_Note.SetMessageLine(2, line);
    // The time is read once, here, so m_ModifiedTime has to be set before the plate delay runs
    // out.
    GMc::Util::DateTimeToStr(line, m_ModifiedTime);
    m_Note.SetMessageLine(3, line);
}

void SuspenddataDisplayMenu::ResetPanelInfo() { m_Note.SetDisplayFlag(false); }

void SuspenddataDisplayMenu::ResetDialog() { m_apDialog.Reset(); }

// Fills a colour table that turns brightness into sepia by raising red and lowering blue by 30.
// Entry 100 becomes red 130, green 100, blue 70; entry 240 stops at red 255 and entry 10 at blue
// 0. The top byte, 0x80, is full opacity on this hardware.
void SuspenddataDisplayMenu::CallbackFunc_AlphaToSepia(void* clut_table_ptr, void*) {
    u_int* clut = static_cast<u_int*>(clut_table_ptr);
    for (int i = 0; i < RC_CLUT_NUM; i++) {
        const u_int r = static_cast<u_int>(std::min(i + 30, 255));
        const u_int b = static_cast<u_int>(std::max(i - 30, 0));
        clut[i] = r | static_cast<u_int>(i) << 8 | b << 16 | 0x80u << 24;
    }
}

void Mc2SepiaPicture(u_int tex, const u_char* image) {
    // The picture goes into the texture's alpha bytes and comes out in
    // colour through the sepia table.
    sceVif1Packet pk;
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    const u_short tbp = static_cast<u_short>(TexRegTEX0(tex) & 0x3FFF);
    // Eight bits per pixel make 320 * 224 / 16 = 4480 blocks of 16 bytes. The image is sent by
    // reference, so it has to stay in place until the transfer is done.
    sceVif1PkRefLoadImage(&pk, tbp, PSMT8H, PIC_W / 64, reinterpret_cast<const u_long128*>(image),
                          PIC_W * PIC_H / 16, 0, 0, PIC_W, PIC_H);
    gRcPkPush(&pk);
    gRcPkChangeTarget(&pk, tex, 0);
    // Runs the upload and the change of target before the conversion, which works on the texture
    // now set as target. The old target is restored afterwards, in a packet of its own.
    SprPkExec();
    gRcConvertColorFromAlpha(to_sepia, nullptr, CONVERT_ALPHA_REG, CONVERT_COLOR_MASK);
    SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
    Mc2PkPopZMasked(&pk);
    SprPkExec();
}

// Adds to a packet the caller has already opened and still has to run.
void Mc2PkPopZMasked(sceVif1Packet* pk) {
    gRcPkPop(pk);
    // The pop (and a colour conversion before it) leaves Z writes on. The
    // card screens draw over a frozen frame kept in the Z buffer's memory:
    // any Z written there tears that picture, so the rest of the pass draws
    // with Z masked.
    gRcPkBeginAD(pk);
    sceVif1PkAddGsAD(pk, GS_ZBUF_1, gGraphicGetZBufferMask(1));
    gRcPkEndAD(pk);
}

void SuspenddataDisplayMenu::Draw() {
    const u_int tex = TexTmpAlloc(PIC_W, PIC_H, TEX_TMP_MODE_OWNER, 0);
    if (!tex) return;
    // A texture that cannot be locked is given back at once, and this pass draws nothing.
    if (TexTmpLock(tex) != 0) {
        TexTmpFree(tex);
        return;
    }
    // The plate's calendar turns at half the frame rate on this screen.
    static bool s_toggle = false;
    s_toggle = !s_toggle;
    if (s_toggle) SlgCalendar_Update();
    if (m_pSaveData) {
        Mc2SepiaPicture(tex, m_pSaveData->image);
        sceVif1Packet pk;
        // The blur builds its own packets: made before this one is opened.
        const rcRect src = {0, 0, PIC_W, PIC_H}, dst = {0, 0, 640, 448};
        u_int blur = 0;
        // The blurred copy is a second temporary texture, released below after its packet has run.
        // Without one, the plain sepia picture is drawn.
        if (m_numBlur > 0) blur = gRcMakeBlurTexture(PIC_W, PIC_H, 0, m_numBlur, &src, tex);
        SprPkInit(1, 1, &pk, SPR_TOP, SPR_SIZE, nullptr, SPR_SIZE);
        gRcPkTexDrawRectNoBlend(&pk, &dst, blur ? blur : tex, &src, 1.0f, 1);
        SprPkExec();
        if (blur) {
            TexTmpUnlock(blur);
            TexTmpFree(blur);
        }
    }
    // The texture is held for a single pass, which is why the sepia picture is made anew each
    // time.
    TexTmpUnlock(tex);
    TexTmpFree(tex);
}

}  // namespace GMc2
