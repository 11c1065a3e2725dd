// The battle-map magic: the magic-control effect a rune is shown with, given
// the cells of the rune's area, the characters on them and the casters. Its
// instructions start the cells in one of five orders; each started cell
// shows its grid-cell effect and starts its character's reaction.
#pragma once

#include "src/game/efct/efct_magic_control.h"
#include "src/game/efct/efct_magic_control_slg_epu.h"

struct EfctHeader;
struct EfctInitData;
struct SubCharacter;
struct gKeyControl;

// Bits of emcSlgFlg.
enum : u32 {
    EMC_SLG_RUNNING = 0x1,
    EMC_SLG_STARTED = 0x2,      // at least one cell started
    EMC_SLG_FINISHED = 0x4,
    EMC_SLG_DAMAGE_ONLY = 0x8,
    EMC_SLG_LARGE_SOURCE = 0x10,   // the ring has 12 cells
};

// Bits of a cell's flg.
enum : u16 {
    EMC_GRID_STARTED = 0x1,
    EMC_GRID_STOPPED = 0x2,
    EMC_GRID_GONE = 0x4,
    EMC_GRID_DONE = 0x8,        // finished without an effect
    EMC_GRID_DRAWN = 0x10,      // drawn by the random pick
};

// One cell of the rune's area; the list runs from the newest to cell 0.
struct EMCGridControl {
    EMCGridControl* next;
    SubCharacter* sc;      // the character standing on it, or null
    EfctHeader* efct;      // its grid-cell effect while one exists
    u16 no;
    u16 flg;
    int reaction;          // EfctReactionType bits of the character
    short targetType;      // 0 source cell, 1 target cell
    short targetNo;        // the character's number on its side, -1 for none
    u16 grid_x, grid_y;    // column (h) and row (v)
};

// Characters a growing circle of characters may reach.
constexpr int EMC_SLG_REACHED_MAX = 256;

struct EfctMagicControlSlg {
    EfctMagicControl magicControl;
    u32 emcSlgFlg;
    float timer;               // countdown to the next start, or the circle's time
    float time;                // interval between starts, or the circle's duration
    EMCSlgInitData* initData;
    EfctInitData* gridEfctInitData;
    EMCGridControl* gridControlTop;
    short gridControlNums;
    short gridEfctNums;
    short updateGridEfctNums;
    short currentGridNo;
    short reactionNums[EMC_REACTION_TYPE_NUMS];
    short reactionMaxNums[EMC_REACTION_TYPE_NUMS];
    u8 efctInitiationMode;
    u16 reactionType;          // 0 empty cells, 1 damage, 2 recovery
    u8 targetType;
    u8 currentInitNums;
    u8 currentDestroyNums;
    u8 initializeGridEfctNums;
    s8 currentDir;
    s8 targetDir;
    u8 turnDir;
    short centerGridX, centerGridY;
    gKeyControl* efctInitKey;  // radius of the growing circle over time
    short target_grid_x, target_grid_y;
    short source_grid_x, source_grid_y;
    // Ring positions visited so far (the ring ends after its count).
    u8 ringSteps;
    // Characters the growing circle of characters has reached, by target number.
    u8 reached[EMC_SLG_REACHED_MAX / 8];
};

constexpr int EMC_SLG_OWN_INST_NUMS = 20;

// The battle-map magic's own instructions, by id.
enum EfctMcSlgInst : u16 {
    EFCT_MC_SLG_START_ALL_GRID_EFCT_DAMAGE = 0xC000,
    EFCT_MC_SLG_START_ALL_GRID_EFCT_RECOVER = 0xC001,
    EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_BY_NO = 0xC002,
    EFCT_MC_SLG_START_GRID_EFCT_RECOVER_BY_NO = 0xC003,
    EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_FROM_CENTER = 0xC004,
    EFCT_MC_SLG_START_GRID_EFCT_RECOVER_FROM_CENTER = 0xC005,
    EFCT_MC_SLG_WAIT_ALL_GRID_EFCT_END = 0xC006,
    EFCT_MC_SLG_NORMAL_ATTACK_NO_DAMAGE = 0xC007,
    EFCT_MC_SLG_ADDITIONAL_DAMAGE_RECURSIVE = 0xC008,
    EFCT_MC_SLG_ADDITIONAL_DAMAGE_CHANGE_EFCT = 0xC009,
    EFCT_MC_SLG_SET_SOURCE_CAHRA_NO_BY_CHARA_ID = 0xC00A,
    EFCT_MC_SLG_START_DAMAGE_EFCT_FROM_CENTER = 0xC00B,
    EFCT_MC_SLG_START_RECOVER_EFCT_FROM_CENTER = 0xC00C,
    EFCT_MC_SLG_START_EMPTY_GRID_EFCT = 0xC00D,
    EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_ONLY_BY_NO = 0xC00E,
    EFCT_MC_SLG_CHECK_REO_LEFT_ATTACK_CHARA = 0xC00F,
    EFCT_MC_SLG_START_ALL_GRID_EFCT = 0xC010,
    EFCT_MC_SLG_START_DAMAGE_EFCT_AROUND_SOURCE_CHARA = 0xC011,
    EFCT_MC_SLG_WAIT_GOSHAWK_MOTION_DIFF_WAIT = 0xC012,
    EFCT_MC_SLG_DUMMY = 0xC013,
};

// ---- the type (id 62, "slg") ----
int EMCSlgAttachECW();
const EfctFunc* EMCSlgGetFuncTable();
EfctHeader* EMCSlgCreate(void* initData);
int EMCSlgUpdate(EfctHeader* header, float realTime);
int EMCSlgRender(EfctHeader* header);
int EMCSlgPreDestroy(EfctHeader* header, int atOnce);
int EMCSlgDestroy(EfctHeader* header);
int EMCSlgStart(EfctHeader* header);
int EMCSlgStop(EfctHeader* header);
int EMCSlgRestart(EfctHeader* header);
void* EMCSlgUnserialize(void* in, int allocFlg);
// Frees a heap copy made by the unserialize with allocFlg.
void EMCSlgInitDataDestroy(EMCSlgInitData* initData);
// The instance as battle-map magic, or null for any other type.
EfctMagicControlSlg* EMCSlgOf(EfctHeader* header);

// ---- set-up by the battle ----
// A cell of the area with the target standing on it (null: an empty cell).
void EMCSlgAddGridAndTargetChara(EfctHeader* header, short grid_h, short grid_v, SubCharacter* sc, int reaction);
// A caster and the cell under it, which never shows an effect.
void EMCSlgAddSourceChara(EfctHeader* header, SubCharacter* sc, int reaction);
void EMCSlgAddGridAndSourceChara(EfctHeader* header, short grid_h, short grid_v, SubCharacter* sc, int reaction);
void EMCSlgSetTargetCenterGrid(EfctHeader* header, short grid_h, short grid_v);
void EMCSlg2ndInit(EfctHeader* header);

// ---- services ----
void EMCSlgSetNoDamageNormalAttack(EfctHeader* header);
void EMCSlgSetTargetDamageNums(EfctHeader* header, int nums);
void EMCSlgSetSourceCharaCotrolNo(EfctHeader* header, int charaID, int charaCtrlNo);
