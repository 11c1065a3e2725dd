/*
 * Runs the result screen as a chain of numbered steps on the shared record rs. SlgResultInit works
 * out the rank, sums and reward items and creates the panels. SlgResultMain then adds the frame
 * time to a timer, lets the current step set alphas, scale and count_flag, and queues drawfunc,
 * which only reads them. SlgResultQuit frees the panels and the data file and clears the record;
 * it has to run before another Init, which would wipe the panel pointers.
 */
#include "src/game/slg/slg_result.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "src/game/g_event_dialog.h"
#include "src/game/g_flag.h"
#include "src/game/g_font.h"
#include "src/game/g_message.h"
#include "src/game/g_option.h"
#include "src/game/slg/slg_clear_rank.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_menu_win_sub.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/game/sys/g_task.h"
#include "src/sys/s_reset_func.h"

namespace {

constexpr int MSG_CAPTION = 11, MSG_ITEM = 6;
constexpr int FLAG_S_RANK_ITEM = 162;
constexpr int COUNT_SUMS = 1, COUNT_ITEMS = 2;

const int read_dar_file[6] = {309, 310, 311, 312, 313, 314};
const int tex_file_rank0[6] = {17728, 18164, 18164, 18164, 18164, 18164};
const int tex_file_trophy[6] = {17726, 18165, 18165, 18165, 18165, 18165};
// Indexed by the rank, 0 to 3; the numbers do not run in rank order.
const int rank_mark[4] = {17732, 17729, 17730, 17731};

// obj and alpha run in parallel: 0 is the rank panel, 1 the rank mark, 2 the item panel. scale
// applies to the mark only, and an item of 0 means no reward.
struct RESULT_W {
    OBJECT2D_W* obj[3];
    s64 pochi;
    s64 skill;
    int step;
    float timer;
    float scale;
    int rank_item;
    int sp_item;
    u8 alpha[3];
    u8 count_flag;
};

struct ResultStatic {
    RESULT_W result;
    int loaded_file;   // the data file queued by step 0, -1 when none
    GMessageData text;
};
ResultStatic rs;

// Language index into the six-entry tables.
int Lang() {
    const int l = gOptionGetLanguage();
    // A language outside the tables falls back to entry 1.
    return l >= 0 && l < 6 ? l : 1;
}

OBJECT2D_W* Panel(int tex, int w, int h, int x, int y, int pos_type) {
    const OBJECT2D_TEXINFO t = {static_cast<u32>(tex), 0, 0, static_cast<s16>(w), static_cast<s16>(h)};
    OBJECT2D_W* o = SlgWin_ObjCreate(&t, x, y, pos_type, 1, 0);
    if (o) gObject2d_SetPosXYZWH(o, x, y, 0, w, h);
    return o;
}

void slg_data_init() {
    RESULT_W& r = rs.result;
    int rank = SlgClearRank_CalcRank();
    // The rank indexes the four marks, so it is held to 0 to 3 before any use.
    rank = rank < 0 ? 0 : rank > 3 ? 3 : rank;
    r.obj[0] = Panel(tex_file_rank0[Lang()], 432, 328, 104, 60, 0);
    r.obj[1] = Panel(rank_mark[rank], 80, 80, 440, 116, 1);
    r.obj[2] = Panel(tex_file_trophy[Lang()], 432, 328, 104, 60, 0);
    // Widened before the addition, so the sum is made in 64 bits.
    r.pochi = static_cast<s64>(SlgGameWork_GetStagePotch()) + SlgGameWork_GetStageBasePotch(rank);
    r.skill = static_cast<s64>(SlgGameWork_GetStageSkillPoint()) + SlgGameWork_GetStageBaseSkillPoint(rank);
    r.rank_item = SlgClearRank_GetRankItem(rank);
    r.sp_item = SlgClearRank_CheckSp() ? SlgClearRank_GetSpRankItem() : 0;
    // The flag is set while the screen is built, before step 8 hands the item over.
    if (r.rank_item && SlgItem_IsSRankItem(r.rank_item)) gFlagSetValue(FLAG_S_RANK_ITEM, 1);
}

void Caption(int id, int y, const zuCVec* col) {
    gMessageDrawDirectSetColor(&rs.text, MSG_CAPTION, id, 456, y, 1.0f, 1.0f, 0, 4, col);
}

void Print(int font, int x, int y, int right, const zuCVec* col, const char* fmt, long long v) {
    char text[24];
    // The longest 64-bit number takes 20 characters with its sign, so 24 bytes hold it and the end
    // mark.
    std::snprintf(text, sizeof text, fmt, v);
    SlgWin_Print(font, x, y, right, col, text);
}

int drawfunc(void*) {
    RESULT_W& r = rs.result;
    const zuCVec* rgb = GFontGetColorRGBfromType(0);
    // Captions and sums take the rank panel's alpha and so fade out with it in step 5, before step
    // 6 clears their flag.
    const zuCVec col = {rgb->x, rgb->y, rgb->z, r.alpha[0]};
    for (int i = 0; i < 3; i++) {
        if (!r.obj[i]) continue;
        gObject2d_SetColRGBA(r.obj[i], 128, 128, 128, r.alpha[i]);
        if (i == 1) gObject2d_SetScaleXY(r.obj[i], r.scale, r.scale);
        gObject2d_Draw(r.obj[i]);
    }
    if (r.count_flag & COUNT_SUMS) {
        Caption(56, 249, &col);
        Caption(57, 321, &col);
        Print(0, 393, 249, 1, &col, "%lld", r.pochi);
        Print(0, 372, 321, 1, &col, "%lld", r.skill);
    }
    if (r.count_flag & COUNT_ITEMS) {
        // The item list has a fixed alpha: it appears and vanishes at once with its flag instead
        // of fading with the panel.
        const zuCVec white = {128, 128, 128, 128};
        const int n = SlgGameWork_GetStageItemStackNums();
        for (int i = 0; i < n; i++) {
            gMessageSetFontType(3);
            gMessageDrawDirect(&rs.text, MSG_ITEM, SlgItem_GetItemNameID(SlgGameWork_GetStageItemID(i)), 184,
                               129 + 24 * i, 1.0f, 1.0f, 0, 0);
            // Font type 3 is for the item name only; it goes back to 0 before anything else is
            // drawn.
            gMessageSetFontType(0);
            Print(3, 456, 132 + 24 * i, 1, &white, "%lld", SlgGameWork_GetStageItemNums(i));
            SlgWin_Print(3, 408, 132 + 24 * i, 0, &white, "X");
        }
    }
    return 1;
}

void Next() {
    // The timer restarts with each step, so every fade and wait counts from its own beginning.
    rs.result.step++;
    rs.result.timer = 0.0f;
}

// Full strength is 128, not 255: half way through a fade both functions give 64.
u8 Up(float t) { return static_cast<u8>(static_cast<int>(128.0f * t)); }
u8 Down(float t) { return static_cast<u8>(128 - static_cast<int>(128.0f * t)); }

// A reward dialog and its item, or the step after next when there is none.
void Reward(int item) {
    if (!item) {
        // Also passes the step that waits for the dialog: 8 goes to 10, and 10 to 12.
        rs.result.step += 2;
        rs.result.timer = 0.0f;
        return;
    }
    gEventDialogAddClearRankItemGet(item, 1);
    // The item enters the sack when the dialog is queued; the following step only waits for the
    // dialog to end.
    SlgItem_AddItemSack(item, 1);
    Next();
}

}  // namespace

void SlgResultInit() {
    std::memset(static_cast<void*>(&rs), 0, sizeof rs);
    // The cleared value 0 would count as a loaded file in SlgResultQuit.
    rs.loaded_file = -1;
    slg_data_init();
    ResetFuncAttach(SlgResultQuit);
}

int SlgResultMain() {
    RESULT_W& r = rs.result;
    r.timer += gGetDT();
    // t stops at 1 however long a frame takes, so fades end exactly on their last value; the timer
    // itself runs on for the longer wait in step 4.
    const float t = r.timer < 1.0f ? r.timer : 1.0f;
    switch (r.step) {
    case 0:
        rs.loaded_file = read_dar_file[Lang()];
        gDataLoad(2, 0, static_cast<u_int>(rs.loaded_file));
        r.step = 1;
        break;
    case 1:
        if (!gDataIsLoading()) {
            r.step = 2;
            // Drops the time spent loading, which would otherwise shorten or skip the first fade.
            r.timer = 0.0f;
        }
        break;
    case 2:
        r.alpha[0] = Up(t);
        if (r.timer >= 1.0f) Next();
        break;
    case 3: {
        const int a = static_cast<int>(128.0f * t);
        r.alpha[1] = static_cast<u8>(a < 128 ? a : 128);
        // The mark starts at 1.5, shrinks to 0.5 at two thirds of the second (cosine of pi) and
        // settles at 1.0.
        r.scale = 1.0f + 0.5f * std::cos(1.5f * 3.14159265f * t);
        if (r.timer >= 1.0f) {
            Next();
            r.count_flag |= COUNT_SUMS;
        }
        break;
    }
    case 4:
        if (r.timer >= 3.0f || gPadPushF(0, 0)) Next();
        break;
    case 5:
        r.alpha[0] = r.alpha[1] = Down(t);
        if (r.timer >= 1.0f) Next();
        break;
    case 6:
        r.alpha[2] = Up(t);
        if (r.timer >= 1.0f) {
            Next();
            // The sums go and the items come in one assignment, so no frame shows both.
            r.count_flag = static_cast<u8>((r.count_flag & ~COUNT_SUMS) | COUNT_ITEMS);
        }
        break;
    case 7:
        if (r.timer >= 1.0f) Next();
        break;
    case 8: Reward(r.rank_item); break;
    case 10: Reward(r.sp_item); break;
    case 9:
    case 11:
        // The step holds as long as the dialog call returns 1.
        if (gEventDialogExec() != 1) Next();
        break;
    case 12:
        // This wait has no time limit, unlike step 4.
        if (gPadPushF(0, 0)) {
            Next();
            r.count_flag &= static_cast<u8>(~COUNT_ITEMS);
        }
        break;
    case 13:
        r.alpha[2] = Down(t);
        if (r.timer >= 1.0f) Next();
        break;
    // Past step 13 nothing more is queued for drawing, and further calls keep returning 1.
    default: return 1;
    }
    gTaskAdd1(TID_2D, TLV_2D_7, drawfunc, nullptr);
    return 0;
}

void SlgResultQuit() {
    for (OBJECT2D_W*& o : rs.result.obj) SlgWin_ObjFree(&o);
    // Only a file that step 0 queued is freed: a reset before it loads nothing.
    if (rs.loaded_file >= 0) gDataFree(static_cast<u_int>(rs.loaded_file));
    std::memset(static_cast<void*>(&rs), 0, sizeof rs);
    // Set again after the clearing, so that a second call frees no file.
    rs.loaded_file = -1;
    ResetFuncDetach(SlgResultQuit);
}
