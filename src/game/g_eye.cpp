/*
 * Keeps one work for each registered character and, once per update, eases its head turn, steps
 * its blink, swaps its eye textures and follows the equipment keys of its animation. SCAddEyeAnime
 * takes a work from the shared table; the setters find it again by the character pointer and do
 * nothing when there is none. Equipment changes reach the model's draw flags at once, while blink
 * and direction changes wait for gEyeAnimeExec. The head bone is turned by an animation hook,
 * which reads the values that gEyeAnimeExec has eased.
 */
#include "src/game/g_eye.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/ee/ee_printf.h"
#include "src/game/sys/g_dt.h"
#include "src/game/sys/g_pad.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_main.h"
#include "zu/vu0/zu_vu0.h"
#include "zu/vu0/zu_vu0quaternion.h"

// A work is free when its scp is null, and clearing it to zero frees it. The head hook holds a
// pointer into this table, so works must not be moved.
EYE_W eye_work[EYE_WORK_MAX];

namespace {
// One past the last work taken since the works were cleared: a frame steps
// the works before it, not every free one of the table.
int eye_work_end;
}  // namespace

// One row per blink type, one column per step: vsyncs spent open, half closed, closed and half
// closed again. EYE_BLINK_NORMAL takes 240 + 4 + 4 + 4 = 252. A zero in the first column stops the
// timer.
const u16 blink_timer[EYE_BLINK_MAX][4] = {
    {0, 0, 0, 0},     {240, 4, 4, 4}, {240, 4, 4, 4}, {180, 3, 3, 3}, {300, 6, 6, 6},
    {0, 0, 0, 0},     {0, 0, 0, 0},   {1, 4, 4, 4},   {1, 4, 4, 4},   {1, 4, 4, 4},
};

// Rows are directions or expressions, columns the eye states open, half and closed. Each value is
// a slot of EYE_TEX::eye_tex.
const u8 eye_dir_l[EYE_DIR_MAX][3] = {
    {0, 2, 3},  {4, 2, 3},  {5, 2, 3},  {2, 2, 3},  {6, 2, 3},  {7, 2, 3},  {8, 2, 3},
    {9, 2, 3},  {10, 2, 3}, {11, 2, 3}, {12, 2, 3}, {13, 2, 3}, {14, 2, 3}, {15, 15, 16},
};

// Differs from the left table only in the open column of the first three rows: looking left gives
// slot 4 to the left eye and slot 5 to the right one.
const u8 eye_dir_r[EYE_DIR_MAX][3] = {
    {1, 2, 3},  {5, 2, 3},  {4, 2, 3},  {2, 2, 3},  {6, 2, 3},  {7, 2, 3},  {8, 2, 3},
    {9, 2, 3},  {10, 2, 3}, {11, 2, 3}, {12, 2, 3}, {13, 2, 3}, {14, 2, 3}, {15, 15, 16},
};

// Masks by EQ_ value, applied by ApplyMask. 0xC027 for EQ_MOUNT has bits 0, 1, 2, 5, 14 and 15
// set: lens, head, T0, T0L, saya and the groups the record does not name.
const u16 equip_lv1[EQ_MAX] = {0x8003, 0x0003, 0xC027, 0xC123, 0xC807, 0xC903,
                               0xC803, 0xC103, 0xC003, 0xC927, 0xC227, 0xC427};
const u16 equip_lv2[EQ_MAX] = {0x8003, 0x0003, 0xC04B, 0xC243, 0xD00B, 0xD203,
                               0xD003, 0xC203, 0xC003, 0xD24B, 0xC24B, 0xC44B};
const u16 equip_lv3[EQ_MAX] = {0x8003, 0x0003, 0xC093, 0xC483, 0xE013, 0xE403,
                               0xE003, 0xC403, 0xC003, 0xE493, 0xC293, 0xC493};
const u16* const equip_table[EQ_WP_MAX] = {equip_lv1, equip_lv2, equip_lv3};

namespace {

constexpr float PI = 3.14159265f;
constexpr float HEAD_EASE = 0.25f;
constexpr float HEAD_REST = 0.01f;
constexpr float HEAD_PITCH_MAX = 0.408407f;  // 0.13 pi
constexpr float HEAD_YAW_LIMIT = 3.0f * PI / 4.0f;

// Animation functions of the model's function records that carry
// equipment keys.
constexpr int FUNC_TAKE = 8;
constexpr int FUNC_THROW = 9;
constexpr int FUNC_PULL = 10;
constexpr int FUNC_PULL_L = 11;
constexpr int FUNC_MOUNT = 14;

// The first work of scp among the first n.
EYE_W* WorkOf(const SubCharacter* scp, int n) {
    for (int i = 0; i < n; i++)
        if (eye_work[i].scp == scp) return &eye_work[i];
    return nullptr;
}

// The work of a character, none for null: every work in use lies below
// eye_work_end, and the setters look theirs up on every call.
EYE_W* FindWork(const SubCharacter* scp) { return scp ? WorkOf(scp, eye_work_end) : nullptr; }

bool ModelOf(SubCharacter* scp, void** model, ModelWork** mw) {
    if (!(scp->status & SCB_WITH_MODEL)) return false;
    *model = SCModelAdr(scp);
    *mw = SCModelWorkAdr(scp);
    return *model && *mw;
}

// The head bone, or -1 when the record names none or a bone the skeleton
// does not have.
int HeadBone(const EYE_W* w) {
    int sk = w->eye_tex->head_sk;
    zuAnime3d* ap = SCAnime3d(w->scp);
    if (sk < 0 || !ap || sk >= ap->sk_num) return -1;
    return sk;
}

void ApplyMask(EYE_W* w, u16 mask) {
    // Cleared before the model check, so applying any equipment ends a disable, even without a
    // model. SCSetAutoEquipChangeDisable therefore has to be called after SCSetEquipment or
    // SCSetWeaponLevel, not before.
    w->flag &= ~DISABLE_AUTO_EQUIP_CHANGE;
    void* model;
    ModelWork* mw;
    if (!ModelOf(w->scp, &model, &mw)) return;
    const EYE_TEX* et = w->eye_tex;
    const int n = ModelNGroups(model);
    // Every group but the shield's takes the EQG_ALL bit, then each group the
    // record names its own bit (a group named twice, the later name's):
    // the record's groups are walked once, not once per group of the model.
    const int all = (mask >> EQG_ALL) & 1;
    for (int g = 0; g < n; g++)
        if (g != et->shield_group) ModelWorkSetGroupDrawFlag(mw, g, all);
    for (int i = 0; i < EQG_MAX; i++) {
        const int g = et->group[i];
        if (g >= 0 && g < n && g != et->shield_group) ModelWorkSetGroupDrawFlag(mw, g, (mask >> i) & 1);
    }
}

void ApplyEquipment(EYE_W* w) { ApplyMask(w, equip_table[w->weapon_level][w->equip]); }

// Returns 1 after writing rot combined with the head turn to out, and 0 with out untouched for
// other bones, a head at rest or a work that is no longer this animation's.
int head_matrix_update(zuMat* out, zuAnime3d* ap, const zuMat* rot, int n) {
    const EYE_W* w = static_cast<const EYE_W*>(ap->hook2_data);
    // A work freed and taken by another character no longer drives this one.
    if (!w || !w->scp || SCAnime3d(w->scp) != ap) return 0;
    if (w->head_mode == HEAD_CTRL_NONE || n != HeadBone(w)) return 0;
    if (w->head_x == 0.0f && w->head_z == 0.0f) return 0;
    // The rotation lies between straight down and (head_x, -1, head_z) at unit length. With head_x
    // 0.2 and head_z 0 the tilt is atan(0.2), about 11 degrees. The 1 under the root keeps the
    // divisor above zero.
    float l = std::sqrt(w->head_x * w->head_x + 1.0f + w->head_z * w->head_z);
    zuFVec v{w->head_x / l, -1.0f / l, w->head_z / l, 0.0f};
    const zuFVec down{0.0f, -1.0f, 0.0f, 0.0f};
    zuQuat q;
    zuVu0QuatFromVector(&q, &v, &down);
    zuMat r;
    zuVu0QuatToMat(&r, &q);
    zuVu0MulMatrix(out, rot, &r);
    return 1;
}

// head_x and head_z are kept, so a new mode eases on from the current turn. HEAD_CTRL_NONE removes
// the hook and drops the turn at once; HEAD_CTRL_RELEASE is the smooth way out.
void SetHeadMode(EYE_W* w, int mode) {
    w->head_mode = static_cast<s16>(mode);
    w->head_step = 0;
    if (mode == HEAD_CTRL_NONE)
        SCSetAnime3dHook2(w->scp, nullptr, nullptr);
    else
        SCSetAnime3dHook2(w->scp, head_matrix_update, w);
}

void BonePosition(SubCharacter* scp, int sk, zuFVec* out) {
    const zuMat* m = SCSkeltonMat(scp, sk);
    zuFVec t{m->v[3].x, m->v[3].y, m->v[3].z, 1.0f};
    zuVu0ApplyMatrixXYZ1(out, &scp->mat, &t);
}

void LookAt(EYE_W* w, int sk, float* tx, float* tz) {
    zuFVec p;
    BonePosition(w->scp, sk, &p);
    const float dx = p.x - w->dest.x, dy = p.y - w->dest.y, dz = p.z - w->dest.z;
    float a = std::atan2(dy, std::sqrt(dx * dx + dz * dz));
    const zuFMatrix& m = w->scp->mat.m;
    float b = std::atan2(dx, dz) - std::atan2(m[2][0], m[2][2]);
    // Wraps the yaw into -pi to pi by counting in turns: 1.5 pi is 0.75 of a turn, becomes -0.25
    // and so -pi / 2. The limits below rely on this range.
    float t = b / (2.0f * PI);
    t -= std::floor(t);
    if (t > 0.5f) t -= 1.0f;
    b = t * 2.0f * PI;
    // D points from the target to the head, so a target straight ahead is at
    // +-pi: these bounds keep the turn within 45 degrees either side.
    if (b < 0.0f && b > -HEAD_YAW_LIMIT) b = -HEAD_YAW_LIMIT;
    // Straight ahead gives sin(pi) = 0, and a target at pi / 2 is held at 3 pi / 4, a sine of
    // 0.707. Directly behind, b is near 0 and its sign decides which side the head turns to.
    if (b >= 0.0f && b < HEAD_YAW_LIMIT) b = HEAD_YAW_LIMIT;
    if (a > HEAD_PITCH_MAX) a = HEAD_PITCH_MAX;
    if (a < -HEAD_PITCH_MAX) a = -HEAD_PITCH_MAX;
    *tx = std::sin(a);
    *tz = std::sin(b);
}

// Each mode picks a target turn in tx and tz, and the end of the function eases the head towards
// it. Without a usable head bone nothing advances and the mode stays.
void head_move(EYE_W* w) {
    const int sk = HeadBone(w);
    if (sk < 0) return;
    float tx = 0.0f, tz = 0.0f;
    const float dt = gGetDT();
    switch (w->head_mode) {
        case HEAD_CTRL_NONE:
            return;
        // Holds the head still for Rand(15) sixtieths of a second, by aiming at the current turn,
        // then becomes HEAD_CTRL_SEARCH_SCP and aims in the same update.
        case HEAD_CTRL_SEARCH_SCP2:
            if (w->head_step == 0) {
                w->head_timer = static_cast<float>(Rand(15)) / 60.0f;
                w->head_step = 1;
            }
            if (w->head_timer > 0.0f) {
                w->head_timer -= dt;
                tx = w->head_x;
                tz = w->head_z;
                break;
            }
            w->head_mode = HEAD_CTRL_SEARCH_SCP;
            w->head_step = 0;
            [[fallthrough]];
        case HEAD_CTRL_SEARCH_SCP: {
            SubCharacter* t = w->scp_dest;
            // The target is tested at every update because only its pointer is kept. When it has
            // gone, the head is released rather than left turned.
            if (!t || !IsSCValid(t)) {
                w->scp_dest = nullptr;
                w->head_mode = HEAD_CTRL_RELEASE;
                goto release;
            }
            const EYE_W* tw = FindWork(t);
            const int tsk = tw ? HeadBone(tw) : -1;
            if (tsk >= 0)
                BonePosition(t, tsk, &w->dest);
            else
                SCGetTopSkeletonPos(t, &w->dest);
            LookAt(w, sk, &tx, &tz);
            break;
        }
        case HEAD_CTRL_SEARCH:
            LookAt(w, sk, &tx, &tz);
            break;
        case HEAD_CTRL_COMMAND: {
            w->head_timer += dt;
            switch (w->head_type) {
                case HEAD_MOVE_YES:
                case HEAD_MOVE_YES_LOOP: {
                    // Half a period of the sine is 0.6, so the plain type nods once and the loop
                    // type twice before falling back to HEAD_MOVE_NONE. The shake below has a full
                    // period of 0.6, one swing to each side.
                    const float end = w->head_type == HEAD_MOVE_YES ? 0.6f : 1.2f;
                    if (w->head_timer >= end)
                        w->head_type = HEAD_MOVE_NONE;
                    else
                        tx = -std::fabs(0.2f * std::sin(5.0f * PI / 3.0f * w->head_timer));
                    break;
                }
                case HEAD_MOVE_NO:
                case HEAD_MOVE_NO_LOOP: {
                    const float end = w->head_type == HEAD_MOVE_NO ? 0.6f : 1.2f;
                    if (w->head_timer >= end)
                        w->head_type = HEAD_MOVE_NONE;
                    else
                        tz = -0.4f * std::sin(10.0f * PI / 3.0f * w->head_timer);
                    break;
                }
                case HEAD_MOVE_UP:
                    tx = 0.2f;
                    break;
                case HEAD_MOVE_DOWN:
                    tx = -0.2f;
                    break;
                default:
                    w->head_mode = HEAD_CTRL_RELEASE;
                    goto release;
            }
            break;
        }
        case HEAD_CTRL_TEST: {
            const float d = gPadRStickDir(1);
            const float p = gPadRStickPower(1);
            tx = std::cos(d) * p * 0.3f;
            tz = std::sin(d) * p * 0.6f;
            break;
        }
        default:
        release:
            // tx and tz are still 0 here, so each update leaves three quarters of the turn: 0.4
            // needs 13 of them to get under 0.01. Only then is the hook removed.
            if (std::fabs(w->head_x) < HEAD_REST && std::fabs(w->head_z) < HEAD_REST) {
                SetHeadMode(w, HEAD_CTRL_NONE);
                return;
            }
            break;
    }
    w->head_x = HEAD_EASE * tx + (1.0f - HEAD_EASE) * w->head_x;
    w->head_z = HEAD_EASE * tz + (1.0f - HEAD_EASE) * w->head_z;
}

// Advances at most one step per call and derives e->tex from the result, so it has to run before
// eye_textures.
void blink(EYE_CONTROL* e) {
    const u16* len = blink_timer[e->type];
    if (len[0] != 0) {
        e->timer = static_cast<u16>(e->timer + gGetIPF());
        if (e->timer >= len[e->step]) {
            // The excess is carried over: with EYE_BLINK_NORMAL, 239 plus 2 vsyncs gives 241, and
            // step 1 starts at 1.
            e->timer = static_cast<u16>(e->timer - len[e->step]);
            if (++e->step > 3) {
                e->step = 0;
                // A single blink ends as EYE_BLINK_OPEN. Other types start the next open phase
                // with a random lead, so characters do not keep blinking together; a lead of 15
                // leaves 225 of 240 vsyncs.
                if (e->type == EYE_BLINK_ONCE)
                    e->type = EYE_BLINK_OPEN;
                else
                    e->timer = static_cast<u16>(e->timer + Rand(20));
            }
        }
    }
    static const u8 state_of_step[4] = {0, 1, 2, 1};
    if (e->type == EYE_BLINK_OPEN)
        e->tex = 0;
    else if (e->type == EYE_BLINK_CLOSE)
        e->tex = 2;
    else
        e->tex = state_of_step[e->step];
}

void eye_textures(EYE_W* w) {
    if (w->eye.type == EYE_BLINK_NONE) return;
    const u16* t = w->eye_tex->eye_tex;
    SCSetTexFake(w->scp, t[EYE_TEX_OPEN_L], t[eye_dir_l[w->eye.dir][w->eye.tex]]);
    SCSetTexFake(w->scp, t[EYE_TEX_OPEN_R], t[eye_dir_r[w->eye.dir][w->eye.tex]]);
}

int EquipOfFunction(int func, u16 flag) {
    switch (func) {
        case FUNC_MOUNT:
            return EQ_MOUNT;
        case FUNC_TAKE:
            return (flag & EYE_FLAG_BOW) ? EQ_TAKE_ARROW : EQ_TAKE;
        case FUNC_THROW:
            return EQ_THROW;
        case FUNC_PULL:
            return EQ_PULL;
        case FUNC_PULL_L:
            return EQ_PULL_L;
        default:
            return -1;  // 5 and 6: heel keys, read only to clear them
    }
}

// A trigger key on a function record's bone changes the equipment. When several fire in one
// update, the last in record order wins.
void auto_equip(EYE_W* w, void* model) {
    zuAnime3d* ap = SCAnime3d(w->scp);
    const FuncData* fd = ModelFuncDatas(model);
    for (int i = 0, n = ModelNFuncDatas(model); i < n; i++) {
        const int f = fd[i].func_id;
        if (f != 5 && f != 6 && (f < FUNC_TAKE || f > FUNC_PULL_L) && f != FUNC_MOUNT) continue;
        if (!zuAnime3dIsKey2(ap, fd[i].skeleton_no, ANIME_KEY_TRIGGER2)) continue;
        const int eq = EquipOfFunction(f, w->eye_tex->flag);
        if (eq < 0 || (w->flag & DISABLE_AUTO_EQUIP_CHANGE)) continue;
        w->equip = static_cast<s16>(eq);
        ApplyEquipment(w);
    }
}

}  // namespace

void gEyeAnimeInit() {
    std::memset(eye_work, 0, sizeof eye_work);
    eye_work_end = 0;
}
void gEyeAnimeQuit() { gEyeAnimeInit(); }

void gEyeAnimeExec() {
    for (int i = 0; i < eye_work_end; i++) {
        EYE_W& w = eye_work[i];
        if (!w.scp) continue;
        void* model;
        ModelWork* mw;
        // Validity is tested first because ModelOf reads through the character. A work whose
        // character or model has gone is only cleared, which frees it for SCAddEyeAnime.
        if (!IsSCValid(w.scp) || !ModelOf(w.scp, &model, &mw)) {
            std::memset(&w, 0, sizeof w);
            continue;
        }
        head_move(&w);
        blink(&w.eye);
        eye_textures(&w);
        auto_equip(&w, model);
    }
}

// Registers a character or, if it already has a work, resets that work to the defaults, so no
// character holds two. eye_tex is kept as a pointer and must outlive the work. When the table is
// full nothing is added, and later setters are ignored.
void SCAddEyeAnime(SubCharacter* scp, EYE_TEX* eye_tex) {
    if (!scp || !eye_tex || !SCModelAdr(scp)) return;
    // The record is an entry of the model's data; a shorter entry would be
    // read past its end.
    const u_int size = DarDataSizeAt(eye_tex);
    if (size < sizeof(EYE_TEX)) {
        scePrintf("SCAddEyeAnime: eye record of %u bytes refused\n", size);
        return;
    }
    EYE_W* w = FindWork(scp);
    if (!w) w = WorkOf(nullptr, EYE_WORK_MAX);  // the first free work
    if (!w) return;
    // FindWork searches only below this mark, so it must cover the new work. Freeing works does
    // not lower it; gEyeAnimeInit does.
    eye_work_end = std::max(eye_work_end, static_cast<int>(w - eye_work) + 1);
    std::memset(w, 0, sizeof *w);
    w->scp = scp;
    w->eye_tex = eye_tex;
    w->eye.type = EYE_BLINK_NORMAL;
    w->eye.dir = EYE_DIR_NORMAL;
    w->weapon_level = EQ_WP1;
    w->equip = EQ_NORMAL;
    ApplyEquipment(w);
    SetHeadMode(w, HEAD_CTRL_NONE);
}

// Takes back the hook and the texture replacements before the work is cleared. The groups' draw
// flags keep their last setting.
void SCDeleteEyeAnime(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    if (!w) return;
    SCSetAnime3dHook2(scp, nullptr, nullptr);
    SCResetTexFake(scp);
    std::memset(w, 0, sizeof *w);
}

// Asking for the type already running is ignored, so a call on every frame does not restart it. A
// finished EYE_BLINK_ONCE has become EYE_BLINK_OPEN and can be asked for again.
void SCSetEyeBlink(SubCharacter* scp, int type) {
    EYE_W* w = FindWork(scp);
    if (!w || type < 0 || type >= EYE_BLINK_MAX || w->eye.type == type) return;
    w->eye.type = static_cast<u8>(type);
    w->eye.timer = 0;
    w->eye.step = 0;
}

void SCSetEyeDirection(SubCharacter* scp, int dir) {
    EYE_W* w = FindWork(scp);
    if (w && dir >= 0 && dir < EYE_DIR_MAX) w->eye.dir = static_cast<u8>(dir);
}

void SCSetWeaponLevel(SubCharacter* scp, int level) {
    EYE_W* w = FindWork(scp);
    if (!w || level < 0 || level >= EQ_WP_MAX) return;
    w->weapon_level = static_cast<s16>(level);
    ApplyEquipment(w);
}

int SCGetWeaponLevel(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    return w ? w->weapon_level : 0;
}

void SCSetEquipment(SubCharacter* scp, int equip) {
    EYE_W* w = FindWork(scp);
    if (!w || equip < 0 || equip >= EQ_MAX) return;
    w->equip = static_cast<s16>(equip);
    ApplyEquipment(w);
}

int SCGetEquipment(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    return w ? w->equip : 0;
}

void SCSetAutoEquipChangeDisable(SubCharacter* scp) {
    if (EYE_W* w = FindWork(scp)) w->flag |= DISABLE_AUTO_EQUIP_CHANGE;
}

// Sets the draw flag at once and stores nothing in the work. ApplyMask leaves this group out, so
// the choice outlasts equipment changes.
void SCSetShieldDisp(SubCharacter* scp, int onoff) {
    EYE_W* w = FindWork(scp);
    void* model;
    ModelWork* mw;
    if (!w || !ModelOf(scp, &model, &mw)) return;
    const int g = w->eye_tex->shield_group;
    if (g >= 0 && g < ModelNGroups(model)) ModelWorkSetGroupDrawFlag(mw, g, onoff ? 1 : 0);
}

void SCSetHeadControlMode(SubCharacter* scp, int mode) {
    if (EYE_W* w = FindWork(scp)) SetHeadMode(w, mode);
}

int SCGetHeadControlMode(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    return w ? w->head_mode : 0;
}

// The motion is a function of head_timer, which the delayed search also uses, so it has to start
// from 0 here.
void SCSetHeadMoveType(SubCharacter* scp, int type) {
    EYE_W* w = FindWork(scp);
    if (!w) return;
    SetHeadMode(w, HEAD_CTRL_COMMAND);
    w->head_type = static_cast<s16>(type);
    w->head_timer = 0.0f;
}

int SCGetHeadMoveType(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    return w && w->head_mode == HEAD_CTRL_COMMAND ? w->head_type : 0;
}

void SCSetHeadSearchPos(SubCharacter* scp, zuFVec* dest) {
    EYE_W* w = FindWork(scp);
    if (!w || !dest) return;
    w->dest = *dest;
    SetHeadMode(w, HEAD_CTRL_SEARCH);
}

void SCSetHeadSearchSubCharacter(SubCharacter* scp, SubCharacter* scp_dest) {
    EYE_W* w = FindWork(scp);
    if (!w || !scp_dest) return;
    w->scp_dest = scp_dest;
    SetHeadMode(w, HEAD_CTRL_SEARCH_SCP);
}

void SCSetHeadSearchSubCharacter2(SubCharacter* scp, SubCharacter* scp_dest) {
    EYE_W* w = FindWork(scp);
    if (!w || !scp_dest) return;
    w->scp_dest = scp_dest;
    SetHeadMode(w, HEAD_CTRL_SEARCH_SCP2);
}

// Returns the record's own value, which HeadBone would still check against the skeleton; it can
// name a bone that does not exist.
int SCGetHeadSkeletonID(SubCharacter* scp) {
    EYE_W* w = FindWork(scp);
    return w ? w->eye_tex->head_sk : -1;
}
