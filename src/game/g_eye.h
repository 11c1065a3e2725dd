// Eyes, head and equipment of scene characters: blinking and expressions by
// swapping eye textures, head look-at, nods and shakes through a hook on the
// head bone, and the model part groups of the current equipment.
#pragma once
#include "src/map3d/m3_sc.h"

// Slots of EYE_TEX::eye_tex. The two open slots are also the textures that eye_textures replaces,
// so they must be the ones the model is drawn with.
enum {
    EYE_TEX_OPEN_L = 0,
    EYE_TEX_OPEN = 0,
    EYE_TEX_OPEN_R = 1,
    EYE_TEX_HALF = 2,
    EYE_TEX_CLOSE = 3,
    EYE_TEX_DIR_L = 4,
    EYE_TEX_DIR_R = 5,
    EYE_TEX_GLAD = 6,
    EYE_TEX_ANGRY = 7,
    EYE_TEX_SAD = 8,
    EYE_TEX_SARCASTIC = 9,
    EYE_TEX_DISCOMFORT = 10,
    EYE_TEX_SURPRISE = 11,
    EYE_TEX_SATISFACTION = 12,
    EYE_TEX_FEAR = 13,
    EYE_TEX_PAIN = 14,
    EYE_TEX_RESOLUTION = 15,
    EYE_TEX_RESOLUTION_CLOSE = 16,
    EYE_TEX_MAX = 32,
};

enum { CLUSTER_MOUTH, CLUSTER_L_ICHI, CLUSTER_L_GU, CLUSTER_L_PA, CLUSTER_R_GU, CLUSTER_R_PA, CLUSTER_MAX };

// Equipment mask bits: bit i shows group[i] of the record; EQG_ALL every
// other group of the model.
enum {
    EQG_LENS,
    EQG_HEAD,
    EQG_T0,
    EQG_T1,
    EQG_T2,
    EQG_T0L,
    EQG_T1L,
    EQG_T2L,
    EQG_W0,
    EQG_W1,
    EQG_W2,
    EQG_W0L,
    EQG_W1L,
    EQG_W2L,
    EQG_SAYA,
    EQG_MAX,
    // Equal to EQG_MAX on purpose of the layout: bit 15 is the one mask bit left over after the 15
    // groups, and it is no index into group.
    EQG_ALL = 15,
};

// Tested in EYE_TEX::flag: with it the take key leads to EQ_TAKE_ARROW instead of EQ_TAKE.
enum : u16 { EYE_FLAG_BOW = 1 };

// The face and equipment record of a character model, used in place.
struct EYE_TEX {
    u16 eye_tex[EYE_TEX_MAX];
    u16 lens_tex;
    // Model group numbers in EQG_ order. Negative numbers, and those past the model's group count,
    // are skipped when a mask is applied.
    s16 group[EQG_MAX];
    s16 cluster[CLUSTER_MAX];
    s16 head_sk;
    s16 lens_limitx;
    s16 lens_limity_up;
    s16 lens_limity_down;
    u16 flag;
    s16 shield_group;
};
// The record is read straight from the model's data, so its size and offsets are a stored format
// and fields cannot be moved or widened.
static_assert(sizeof(EYE_TEX) == 120);
static_assert(offsetof(EYE_TEX, lens_tex) == 64);
static_assert(offsetof(EYE_TEX, group) == 66);
static_assert(offsetof(EYE_TEX, cluster) == 96);
static_assert(offsetof(EYE_TEX, head_sk) == 108);
static_assert(offsetof(EYE_TEX, flag) == 116);
static_assert(offsetof(EYE_TEX, shield_group) == 118);

// Row numbers of blink_timer. EYE_BLINK_NONE stops the texture swapping and leaves the last
// textures in place, while EYE_BLINK_OPEN keeps setting the open texture of the current direction.
enum {
    EYE_BLINK_NONE,
    EYE_BLINK_TEST,
    EYE_BLINK_NORMAL,
    EYE_BLINK_FAST,
    EYE_BLINK_SLOW,
    EYE_BLINK_OPEN,
    EYE_BLINK_CLOSE,
    EYE_BLINK_ONCE,
    EYE_BLINK_WINK_L,
    EYE_BLINK_WINK_R,
    EYE_BLINK_MAX,
};

enum {
    EYE_DIR_NORMAL,
    EYE_DIR_LEFT,
    EYE_DIR_RIGHT,
    EYE_DIR_HALF,
    EYE_DIR_GLAD,
    EYE_DIR_ANGRY,
    EYE_DIR_SAD,
    EYE_DIR_SARCASTIC,
    EYE_DIR_DISCOMFORT,
    EYE_DIR_SURPRISE,
    EYE_DIR_SATISFACTION,
    EYE_DIR_FEAR,
    EYE_DIR_PAIN,
    EYE_DIR_RESOLUTION,
    EYE_DIR_MAX,
};

enum { EQ_WP1, EQ_WP2, EQ_WP3, EQ_WP_MAX };

// Column numbers of the equip_lv tables, each with one or two names. A new state needs an entry in
// all three tables.
enum {
    EQ_NORMAL = 0,
    EQ_CV_NO_WEAPON = 0,
    EQ_BATH = 1,
    EQ_CV_BATH = 1,
    EQ_MOUNT = 2,
    EQ_CV_NORMAL = 2,
    EQ_PULL = 3,
    EQ_CV_TAKE_WEAPON_R = 3,
    EQ_PULL_L = 4,
    EQ_CV_TAKE_WEAPON_L = 4,
    EQ_TAKE = 5,
    EQ_CV_TAKE_WEAPON_LR = 5,
    EQ_THROW = 6,
    EQ_CV_THROW_WEAPON_R = 6,
    EQ_THROW_L = 7,
    EQ_CV_THROW_WEAPON_L = 7,
    EQ_THROW_W = 8,
    EQ_CV_THROW_WEAPON_LR = 8,
    EQ_TAKE_ARROW = 9,
    EQ_CV_TAKE_ARROW = 9,
    EQ_ITEM1 = 10,
    EQ_CV_TAKE_ITEM1 = 10,
    EQ_ITEM2 = 11,
    EQ_CV_TAKE_ITEM2 = 11,
    EQ_MAX = 12,
};

// HEAD_CTRL_NONE has to stay 0, the value of a cleared work and the answer for a character without
// one. HEAD_CTRL_COMMAND passes through HEAD_CTRL_RELEASE to HEAD_CTRL_NONE by itself once its
// motion ends.
enum {
    HEAD_CTRL_NONE,
    HEAD_CTRL_RELEASE,
    HEAD_CTRL_SEARCH,
    HEAD_CTRL_SEARCH_SCP,
    HEAD_CTRL_SEARCH_SCP2,
    HEAD_CTRL_COMMAND,
    HEAD_CTRL_TEST,
};

enum {
    HEAD_MOVE_NONE,
    HEAD_MOVE_YES,
    HEAD_MOVE_NO,
    HEAD_MOVE_YES_LOOP,
    HEAD_MOVE_NO_LOOP,
    HEAD_MOVE_UP,
    HEAD_MOVE_DOWN,
};

enum : s16 { DISABLE_AUTO_EQUIP_CHANGE = 1 };

enum { EYE_WORK_MAX = 80 };

struct EYE_CONTROL {
    u16 timer;  // vsyncs in the current blink step
    u8 type;    // blink type
    u8 step;    // blink step 0..3
    u8 tex;     // 0 open, 1 half closed, 2 closed
    u8 dir;     // direction or expression
};

// All zero is a valid free work, and works are cleared with memset, so members must stay plain
// data.
struct EYE_W {
    zuFVec dest;
    EYE_CONTROL eye;
    SubCharacter* scp;       // null: free
    SubCharacter* scp_dest;
    EYE_TEX* eye_tex;
    // Sideways parts of a vector whose downward part is 1, so they act as tangents of the tilt.
    // Only eased values are stored here, not the targets.
    float head_x;
    float head_z;
    // Counts down the wait of HEAD_CTRL_SEARCH_SCP2, but counts up through the motion in
    // HEAD_CTRL_COMMAND.
    float head_timer;
    s16 weapon_level;
    s16 equip;
    s16 head_mode;
    s16 head_type;
    // 0 until HEAD_CTRL_SEARCH_SCP2 has drawn its random wait, then 1.
    s16 head_step;
    s16 flag;
};

extern EYE_W eye_work[EYE_WORK_MAX];
extern const u16 blink_timer[EYE_BLINK_MAX][4];
extern const u8 eye_dir_l[EYE_DIR_MAX][3];
extern const u8 eye_dir_r[EYE_DIR_MAX][3];
extern const u16 equip_lv1[EQ_MAX];
extern const u16 equip_lv2[EQ_MAX];
extern const u16 equip_lv3[EQ_MAX];
extern const u16* const equip_table[EQ_WP_MAX];

void gEyeAnimeInit();
void gEyeAnimeQuit();
void gEyeAnimeExec();

void SCAddEyeAnime(SubCharacter* scp, EYE_TEX* eye_tex);
void SCDeleteEyeAnime(SubCharacter* scp);
void SCSetEyeBlink(SubCharacter* scp, int type);
void SCSetEyeDirection(SubCharacter* scp, int dir);
void SCSetWeaponLevel(SubCharacter* scp, int level);
int SCGetWeaponLevel(SubCharacter* scp);
void SCSetEquipment(SubCharacter* scp, int equip);
int SCGetEquipment(SubCharacter* scp);
void SCSetAutoEquipChangeDisable(SubCharacter* scp);
void SCSetShieldDisp(SubCharacter* scp, int onoff);
void SCSetHeadControlMode(SubCharacter* scp, int mode);
int SCGetHeadControlMode(SubCharacter* scp);
void SCSetHeadMoveType(SubCharacter* scp, int type);
int SCGetHeadMoveType(SubCharacter* scp);
void SCSetHeadSearchPos(SubCharacter* scp, zuFVec* dest);
void SCSetHeadSearchSubCharacter(SubCharacter* scp, SubCharacter* scp_dest);
void SCSetHeadSearchSubCharacter2(SubCharacter* scp, SubCharacter* scp_dest);
int SCGetHeadSkeletonID(SubCharacter* scp);
