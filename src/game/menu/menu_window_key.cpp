// Sound-effect sets of menu windows and the global sound-effect type.
#include "src/game/menu/menu_window.h"
#include "src/game/mc/g_savedata.h"
#include "src/game/slg/slg_data.h"
#include "src/game/sys/g_pad.h"

namespace {

constexpr int SE_SETS = 6;

const s32 menu_window_cursor_se_data[SE_SETS] = {2, 3, 4, 5, 6, 7};
const s32 menu_window_cursor_ok_data[SE_SETS] = {8, 9, 10, 11, 12, 13};
const s32 menu_window_cursor_cancel_data[SE_SETS] = {14, 14, 14, 14, 14, 14};
const s32 menu_window_cursor_error_data[SE_SETS] = {15, 15, 15, 15, 15, 15};

// Battle face crops by face size kind 1 to 4.
const s16 menu_face_slg[5][2] = {{128, 128}, {128, 64}, {104, 64}, {128, 32}, {128, 23}};

// Face crop origins: first u, v (every kind but 3), then u, v of kind 3. Row
// 0 is the blank face.
constexpr int FRIEND_FACES = 141;
constexpr int MONSTER_FACES = 215;
const s8 slg_menu_friend_face_xy[FRIEND_FACES][4] = {{0, 0, 0, 0}, {0, 32, 0, 45}};
const s8 slg_menu_monster_face_xy[MONSTER_FACES][4] = {{0, 0, 0, 0}};

// The direction whose repeat pulse lights each arrow texture.
struct BlinkArrow {
    int tex_id;
    u16 pad;
};
const BlinkArrow blink_arrows[] = {{16454, 0x4000}, {16455, 0x8000}, {16456, 0x2000}, {16457, 0x1000}};

struct MenuWindowKeyWork {
    s32 menu_window_se_type;
};

MenuWindowKeyWork menu_window_key_work;

}  // namespace

void MenuWindowSetSE(MenuWindowData* wd, int type) {
    if (!wd) return;
    if (type < 0 || type >= SE_SETS) type = 0;
    wd->se_cursor = menu_window_cursor_se_data[type];
    wd->se_ok = menu_window_cursor_ok_data[type];
    wd->se_cancel = menu_window_cursor_cancel_data[type];
    wd->se_error = menu_window_cursor_error_data[type];
}

// Every setter of the type stores 0: the game has one set of menu sounds.
void MenuWindowSETypeSet(int) { menu_window_key_work.menu_window_se_type = 0; }
void MenuWindowSETypeUp() { menu_window_key_work.menu_window_se_type = 0; }
void MenuWindowSETypeDown() { menu_window_key_work.menu_window_se_type = 0; }

int MenuWindowBlinkArrow(int tex_id) {
    for (const BlinkArrow& b : blink_arrows)
        if (b.tex_id == tex_id) return (gPadRepeat(0) & b.pad) ? 1 : 0;
    return 0;
}

int MenuGetFaceTableId(int chara_id) { return chara_id; }

// Ids outside the tables read the blank row.
OBJECT2D_TEXINFO MenuGetFaceSizeSlg(int chara_id, int face_size_type) {
    OBJECT2D_TEXINFO t = {};
    t.tex_id = static_cast<u32>(gCharaGetFaceTexID(chara_id, 0));
    const s8* row;
    if (Slg_IsCharaID(chara_id)) {
        row = chara_id >= 0 && chara_id < FRIEND_FACES ? slg_menu_friend_face_xy[chara_id] : slg_menu_friend_face_xy[0];
    } else {
        const int m = chara_id & 0xFFFF;
        row = m < MONSTER_FACES ? slg_menu_monster_face_xy[m] : slg_menu_monster_face_xy[0];
    }
    if (face_size_type < 0 || face_size_type > 4) face_size_type = 0;
    if (face_size_type != 0) {
        const int at = face_size_type == 3 ? 2 : 0;
        t.u = row[at];
        t.v = row[at + 1];
    }
    t.w = menu_face_slg[face_size_type][0];
    t.h = menu_face_slg[face_size_type][1];
    return t;
}
