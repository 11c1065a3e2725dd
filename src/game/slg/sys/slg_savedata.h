// The persistent game state: one static image laid out exactly as the suspend
// file on the memory card (header, game-state block, battle suspend data,
// screen image). Its first 54,960 bytes are exactly a normal save file. Every
// subsystem reads and writes the game state in place through the accessors
// below; the card layer writes and reads the images whole.
//
// All of it is a stored format: fixed-width fields, little-endian, every size
// and offset checked at compile time. The element records of the battle and
// the world map appear here only as sized containers: their fields belong to
// the modules that read them.
#pragma once
#include "platform/ee/ee_addr.h"
#include "src/game/g_flag.h"
#include "src/game/g_timer.h"
#include "src/game/slg/mc/g_mc_file.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "zu/zu_types.h"
#include "zu/zu_vector.h"

constexpr int SLG_MC_SAVE_FILE_MAX = 52;
constexpr int SLG_MC_SUSPEND_FILE_NO = 99;
constexpr int SLG_MC_CLEAR_CHAPTER_NUMBER = 25;
constexpr int SLG_MC_SUSPEND_IMAGE_WIDTH = 320;
constexpr int SLG_MC_SUSPEND_IMAGE_HEIGHT = 224;
constexpr int SLG_CHARA_DATA_MAX = 89;
constexpr int SLG_VELL_CHARA_MAX = 109;
constexpr int SLG_INHERIT_NAME_SIZE = 17;   // 16 bytes of text and a zero

// ---- System and inherited records ---------------------------------------------

struct SlgSystemSoundData {
    s16 type;
    s16 se_volume;
    s16 bgm_volume;
    s16 voice_volume;
};

struct SlgSystemData {
    GTimerData playtime;
    s16 player_level;
    s16 playtime_overflow;
    char player_name[17];
    u_char pad0;
    u_short map_name_message_id;
    u_short chapter_flag;
    u_short is_reloaded : 1;   // this suspend save has been resumed once
    u_short round_time : 15;   // restarts of a cleared game, modulo 32,768
    SlgSystemSoundData sound;
    u_char is_enable_pad_actuator;
    s8 screen_adjust[2];
    u_char pad1;
    s16 message_speed;
    s16 grid_type;
    s16 unit_shadow;
    s16 pad2;
};
static_assert(sizeof(SlgSystemData) == 56);
static_assert(offsetof(SlgSystemData, player_level) == 8);
static_assert(offsetof(SlgSystemData, playtime_overflow) == 10);
static_assert(offsetof(SlgSystemData, player_name) == 12);
static_assert(offsetof(SlgSystemData, map_name_message_id) == 30);
static_assert(offsetof(SlgSystemData, chapter_flag) == 32);
static_assert(offsetof(SlgSystemData, sound) == 36);
static_assert(offsetof(SlgSystemData, is_enable_pad_actuator) == 44);
static_assert(offsetof(SlgSystemData, screen_adjust) == 45);
static_assert(offsetof(SlgSystemData, message_speed) == 48);
static_assert(offsetof(SlgSystemData, grid_type) == 50);
static_assert(offsetof(SlgSystemData, unit_shadow) == 52);

// One character of the earlier product's 109.
struct SlgVELL108DataType_ {
    u_char dead_state : 4;
    u_char is_membership : 1;
    u_char unused : 3;
};
static_assert(sizeof(SlgVELL108DataType_) == 1);

struct SlgInheritDataFromVell_ {
    struct {
        char player[SLG_INHERIT_NAME_SIZE];
        char homebase[SLG_INHERIT_NAME_SIZE];
        char military[SLG_INHERIT_NAME_SIZE];
    } name;
    SlgVELL108DataType_ star108[SLG_VELL_CHARA_MAX];
    int voice_type;
};
typedef SlgInheritDataFromVell_ SlgInheritData;
static_assert(sizeof(SlgInheritData) == 164);
static_assert(offsetof(SlgInheritData, name.homebase) == 17);
static_assert(offsetof(SlgInheritData, name.military) == 34);
static_assert(offsetof(SlgInheritData, star108) == 51);
static_assert(offsetof(SlgInheritData, voice_type) == 160);

// ---- Containers of the battle ------------------------------------------------

struct SLGOPTION_DATA {
    u_int op_data00;
};

// One character's saved record (written to the card unchanged).
struct SCharaData {
    u32 exp;                   // 0..49,999; level = exp / 1000 + 1
    u8 wp_lv;
    u8 model_type;
    s16 equip_defense;
    u16 hp;
    u16 base_param[9];         // from level growth alone
    u16 param[9];              // with equipment and spheres, at most 999
    u16 equip[10];
    u8 sphere[3];
    u8 max_magic_count[4];
    u8 magic_count[4];
    u8 pad0[3];
    u32 flags;
    s16 dead_type;
    u8 pad1[2];
    s32 dead_stage;
    s16 dead_map;
    u16 talk_event_flag;
    u8 love[12];
    u8 love_level[12];
    u8 unite_attack_point[4];
    u8 leave_point;
    u8 pad2[3];
    u8 skill[8];
    u8 skill_level[40];
    SLGUNIT_STATUS unit_status;
    s32 ride_chara_id;
    u8 pad3[4];
};
static_assert(sizeof(SCharaData) == 392);
static_assert(offsetof(SCharaData, flags) == 80);
static_assert(offsetof(SCharaData, dead_stage) == 88);
static_assert(offsetof(SCharaData, love) == 96);
static_assert(offsetof(SCharaData, love_level) == 108);
static_assert(offsetof(SCharaData, skill) == 128);
static_assert(offsetof(SCharaData, skill_level) == 136);
static_assert(offsetof(SCharaData, unit_status) == 176);
static_assert(offsetof(SCharaData, ride_chara_id) == 384);

struct SlgCharaData {
    SCharaData chara_work[SLG_CHARA_DATA_MAX];
};
static_assert(sizeof(SlgCharaData) == 34888);

// The battle's campaign totals.
struct SLG_GAMEDATA {
    s64 skill_point;
    s64 potch;                  // money
    u_char pad[4];
    u64 unite_learn_flag;       // one bit per unite attack learned
    int total_rank_num[4];      // stages cleared with clear rank 0..3
};
static_assert(sizeof(SLG_GAMEDATA) == 48);
static_assert(offsetof(SLG_GAMEDATA, unite_learn_flag) == 24);
static_assert(offsetof(SLG_GAMEDATA, total_rank_num) == 32);

constexpr int SLG_GAMEWORK_SETUP_MAX = 12;
constexpr int SLG_GAMEWORK_GET_ITEM_MAX = 10;

// The campaign totals and the party prepared for the next battle.
struct SlgGameWorkData {
    SLG_GAMEDATA game_data;
    struct {
        int chara_id[3];        // main character (0: empty slot), its rider, a third kept as is
    } SetUp[SLG_GAMEWORK_SETUP_MAX];
};
static_assert(sizeof(SlgGameWorkData) == 192);
static_assert(offsetof(SlgGameWorkData, SetUp) == 48);

// The running battle's record.
struct SlgGameWorkSuspendData {
    int stage_id;
    int map_id;
    u_int status;               // battle-field status bits
    s8 status_param[5];         // a parameter per status bit 0..4
    s64 stage_skill_point;      // earned in this stage, 0..99,999,999
    s64 stage_potch;
    int create_group_flag;      // bit g: stage unit group g created
    short get_item_kind_nums;
    struct {
        short get_item_id;
        short get_item_nums;
    } GetItem[SLG_GAMEWORK_GET_ITEM_MAX];
    int total_enemy_damage;
    int total_friend_damage;
    int total_recover;
    int total_exp;
    int good_atr_turn;
    int total_friend_num;
    int total_enemy_num;
    int total_attack_num;
    int total_enemy_level;
};
static_assert(sizeof(SlgGameWorkSuspendData) == 128);
static_assert(offsetof(SlgGameWorkSuspendData, status_param) == 12);
static_assert(offsetof(SlgGameWorkSuspendData, stage_skill_point) == 24);
static_assert(offsetof(SlgGameWorkSuspendData, create_group_flag) == 40);
static_assert(offsetof(SlgGameWorkSuspendData, GetItem) == 46);
static_assert(offsetof(SlgGameWorkSuspendData, total_enemy_damage) == 88);
static_assert(offsetof(SlgGameWorkSuspendData, total_enemy_level) == 120);

// The snapshot taken when placement ends, which retry and defeat restore.
struct SlgGameWorkStartData {
    s64 skill_point;
    s64 potch;
    u64 unite_learn_flag;
};
static_assert(sizeof(SlgGameWorkStartData) == 24);

// One object of the item pool: a stack of the item sack, the sack's head, its
// end marker or a free object (id 0). Links are pool indices.
struct SlgItemObject {
    u16 id;
    u8 num;
    u8 pad;
    s16 next_idx;
    s16 before_idx;
};
static_assert(sizeof(SlgItemObject) == 8);
// Equipment of slots 2-9 kept while a fixed set is worn.
struct SlgItemBackupData {
    s32 chara_id;
    s16 item_id[8];
};
static_assert(sizeof(SlgItemBackupData) == 20);
struct SlgItemObjectData {
    SlgItemObject obj[577];
    SlgItemBackupData backup_item[2];
};
static_assert(sizeof(SlgItemObjectData) == 4656);
static_assert(offsetof(SlgItemObjectData, backup_item) == 4616);

struct SlgItemSackData {
    s16 num;
    s16 top_idx;
    s16 now_idx;
    s16 end_idx;
};
static_assert(sizeof(SlgItemSackData) == 8);

// One live monster's work record (written to the card with the suspend data).
struct SMonsterData_ {
    u32 exp;                      // 0..49,999; level = exp / 1000 + 1
    s16 equip_defense;
    u16 hp;
    u16 base_param[9];            // from level growth alone
    u16 param[9];                 // with equipment and spheres, at most 999
    u16 equip[10];
    u8 sphere[3];
    u8 have_attribute;
    u8 max_magic_count[4];
    u8 magic_count[4];
    u32 flags;
    u16 kill_count;
    u16 skill[10];                // slots 0..7 used
    u8 skill_level[40];           // level of the skill in slot i at index i
    s8 sp_attack_count[6];        // uses left, -1 unlimited
    u8 wp_lv;
    u8 item_steal_flag;           // bit n: steal item n taken
    u8 pad0[2];
    s32 group_index;
    s32 ride_chara_id;
    s16 item_id[6];               // drop items 0..3, steal items 4..5
    s8 item_nums[6];
    s8 item_probability[6];
    SLGUNIT_STATUS unit_status;
};
typedef SMonsterData_ SMonsterData;
static_assert(sizeof(SMonsterData) == 392);
static_assert(offsetof(SMonsterData, sphere) == 64);
static_assert(offsetof(SMonsterData, flags) == 76);
static_assert(offsetof(SMonsterData, skill) == 82);
static_assert(offsetof(SMonsterData, skill_level) == 102);
static_assert(offsetof(SMonsterData, sp_attack_count) == 142);
static_assert(offsetof(SMonsterData, wp_lv) == 148);
static_assert(offsetof(SMonsterData, group_index) == 152);
static_assert(offsetof(SMonsterData, item_id) == 160);
static_assert(offsetof(SMonsterData, item_nums) == 172);
static_assert(offsetof(SMonsterData, unit_status) == 184);
struct SlgMonsterData {
    SMonsterData monster_work[26];
};
static_assert(sizeof(SlgMonsterData) == 10192);

struct SlgGridSaveData {
    u_char data[25600];   // 80 x 80 cells
};

// One unit record of the suspend data (record i for unit index i).
struct _SLGUNIT_SAVEDATA {
    s16 unit_index;           // -1 no unit
    SLGGRID_POS chant_gpos;   // the chant's target cell
    s32 chara_id[3];          // battle characters of slots 0..2
    SLGGRID_POS gpos;
    s8 dir;                   // 0..3
    s8 unit_type;             // 0..4
    s16 chant_rune_id;
    s16 chant_magic_id;
};
typedef _SLGUNIT_SAVEDATA SLGUNIT_SAVEDATA;
static_assert(sizeof(SLGUNIT_SAVEDATA) == 24);
static_assert(offsetof(SLGUNIT_SAVEDATA, chant_gpos) == 2);
static_assert(offsetof(SLGUNIT_SAVEDATA, chara_id) == 4);
static_assert(offsetof(SLGUNIT_SAVEDATA, gpos) == 16);
static_assert(offsetof(SLGUNIT_SAVEDATA, dir) == 18);
static_assert(offsetof(SLGUNIT_SAVEDATA, unit_type) == 19);
static_assert(offsetof(SLGUNIT_SAVEDATA, chant_rune_id) == 20);
static_assert(offsetof(SLGUNIT_SAVEDATA, chant_magic_id) == 22);
struct _SlgUnitSaveData {
    SLGUNIT_SAVEDATA unit_data[52];
};
typedef _SlgUnitSaveData SlgUnitSaveData;
static_assert(sizeof(SlgUnitSaveData) == 1248);

// One unit's AI settings: group, weight-set numbers and their change
// conditions, the four instruction slots and the directive in force.
struct SLG_AI_DATA_UNIT_WORK {
    int used;                              // 1 while the record belongs to a unit
    int unit_index;
    int group_id;                          // AI group 0-3
    u_int flag;                            // directive flags
    int ai_data_no_now;                    // weight set now loaded
    int inst_exec_no;                      // instruction slot last executed (0-3)
    int area;                              // size of a move-area directive
    int attack_area;                       // size of an attack-area directive
    int target_index;                      // directive target by unit index
    int target_chara_id;                   // directive target by character
    SLGGRID_POS dest_pos;                  // move destination, centre of a move area
    SLGGRID_POS attack_pos;                // centre of an attack-area directive
    char inst_weight, inst_rand_weight;    // weights of the instruction in force
    char auto_inst_weight;                 // weight of the automatic directive
    char pad0;
    int ai_data_no;                        // default weight set
    int ai_data_sub[4];                    // alternative weight sets
    int ai_data_sub_change_type[4];        // their state condition kinds, 0 never
    int ai_data_sub_change_param[4][2];
    int inst_type[4];
    int inst_param[4][2];
    int inst_auto_start_type[4];
    int inst_auto_start_param[4][2];
    int inst_auto_reset_type[4];
    int inst_auto_reset_param[4][2];
    char inst_weight_data[4], inst_rand_weight_data[4];
    char inst_exec_flg[4];                 // 1 once the slot has run its course
    char inst_id[4];                       // slots with equal instructions share an id; -1 unassigned
};
static_assert(sizeof(SLG_AI_DATA_UNIT_WORK) == 276);
static_assert(offsetof(SLG_AI_DATA_UNIT_WORK, dest_pos) == 40);
static_assert(offsetof(SLG_AI_DATA_UNIT_WORK, ai_data_no) == 48);
static_assert(offsetof(SLG_AI_DATA_UNIT_WORK, inst_weight_data) == 260);
struct SlgAIData {
    SLG_AI_DATA_UNIT_WORK ai_unit_work[52];
};
static_assert(sizeof(SlgAIData) == 14352);

// One entry of the turn queue.
struct SLG_TURN_PRIM {
    short unit_index;           // 0..78, -1 free
    short unit_index_pair;      // partner of a two-unit chant, -1 none
    char wait_type;             // 0 normal, 1 chanting, 2 chant partner, 3 chant completes now
    char resistance;
    short magic_id;
    short chant_turn_base;      // chant length in chant turns
    float turn;                 // battle-clock time to this entry's next turn
    float speed;
    float chant_speed;
    float wait_time;            // wait still to work off
    float chant_turn;           // time until the chant completes
    float chant_turn_calc;      // the full chant time at the current speeds
    short turn_num;             // turns this unit has taken
    short s_pad;
};
static_assert(sizeof(SLG_TURN_PRIM) == 40);
static_assert(offsetof(SLG_TURN_PRIM, turn) == 12);
static_assert(offsetof(SLG_TURN_PRIM, turn_num) == 36);
struct SlgTurnSaveData {
    SLG_TURN_PRIM prim[47];
    SLG_TURN_PRIM sp_prim[10];
    SLG_TURN_PRIM current_prim;
    float turn;
    int turn_num;
};
static_assert(sizeof(SlgTurnSaveData) == 2328);
static_assert(offsetof(SlgTurnSaveData, sp_prim) == 1880);
static_assert(offsetof(SlgTurnSaveData, current_prim) == 2280);
static_assert(offsetof(SlgTurnSaveData, turn) == 2320);
static_assert(offsetof(SlgTurnSaveData, turn_num) == 2324);

struct SlgCameraSaveData {
    u_char mode;
    u_char old_mode;
    SLGGRID_POS gpos_cursor;
    float pitch;
    float yaw;
    u_char pad[4];
    zuFVec g_at_pos;
};
static_assert(sizeof(SlgCameraSaveData) == 32);
static_assert(offsetof(SlgCameraSaveData, gpos_cursor) == 2);
static_assert(offsetof(SlgCameraSaveData, pitch) == 4);
static_assert(offsetof(SlgCameraSaveData, yaw) == 8);
static_assert(offsetof(SlgCameraSaveData, g_at_pos) == 16);

struct SlgCursorSaveData {
    SLGGRID_POS pos;
};
static_assert(sizeof(SlgCursorSaveData) == 2);

struct SlgPTurnSaveData {
    u_int status;
};

// Special stage objects: the ship table and the attribute floor.
struct SlgAIShipUnitWork {
    int unit_index;     // the ship unit, -1 free
    int gpos_no;        // present point on its route
    int disp_on;        // 1 while on the map and shown
    SLGGRID_POS gpos;   // the ship's cell
    u_char pad[2];
};
static_assert(sizeof(SlgAIShipUnitWork) == 16);
struct SlgAIShipWork {
    int ship_num;                     // ships registered so far (at most 4; never lowered)
    SlgAIShipUnitWork s_unit[4];
};
static_assert(sizeof(SlgAIShipWork) == 68);
struct SLGTASK;
struct SlgAIAtrWork {
    int now_atr;                      // attribute the floor cells have now (0-5)
    int next_atr;                     // attribute being applied this turn
    int fade_in_step, fade_out_step;
    float fade_in_time, fade_out_time;
    // Only meaningful during the floor's turn; written as 0 into the save.
    EePtr32<SLGTASK> fade_in_task, fade_out_task;
    EePtr32<SLGGRID_AREAINFO> atr_area;
};
static_assert(sizeof(SlgAIAtrWork) == 36);
static_assert(offsetof(SlgAIAtrWork, fade_in_task) == 24);
struct SlgAISpObjData {
    SlgAIShipWork s_work;
    SlgAIAtrWork a_work;
};
static_assert(sizeof(SlgAISpObjData) == 104);
static_assert(offsetof(SlgAISpObjData, a_work) == 68);

struct SlgSoundSaveData {
    int bgm_id;
    u_char bgm_type;
    u_char is_suspend;
    u_char cpad[2];
    u_int ipad[2];
};
static_assert(sizeof(SlgSoundSaveData) == 16);
static_assert(offsetof(SlgSoundSaveData, ipad) == 8);

// ---- The game-state block --------------------------------------------------------

struct SlgSavedataType {
    SlgSystemData system;
    SlgInheritData inherit;
    SlgWorldmapSaveData world;
    SlgHunterQuestSaveData hunter;
    SlgShopSaveData shop;
    SLGOPTION_DATA option;
    u_char pad0[4];
    SlgCharaData chara;
    SlgGameWorkData gamework;
    SlgItemObjectData item_obj;
    SlgItemSackData item_sack;
    GFlagData flag;
    u_char pad1[4];
};
static_assert(sizeof(SlgSavedataType) == 54928);
static_assert(offsetof(SlgSavedataType, inherit) == 56);
static_assert(offsetof(SlgSavedataType, world) == 220);
static_assert(offsetof(SlgSavedataType, hunter) == 708);
static_assert(offsetof(SlgSavedataType, shop) == 4016);
static_assert(offsetof(SlgSavedataType, option) == 8880);
static_assert(offsetof(SlgSavedataType, chara) == 8888);
static_assert(offsetof(SlgSavedataType, gamework) == 43776);
static_assert(offsetof(SlgSavedataType, item_obj) == 43968);
static_assert(offsetof(SlgSavedataType, item_sack) == 48624);
static_assert(offsetof(SlgSavedataType, flag) == 48632);

// Copies taken when a battle begins, for a retry.
struct SlgSuspendBackupData {
    SlgCharaData chara;
    SlgGameWorkStartData gamework;
    SlgItemObjectData item_obj;
    SlgItemSackData item_sack;
    GFlagData flag;
    u_char pad[4];
};
static_assert(sizeof(SlgSuspendBackupData) == 45872);
static_assert(offsetof(SlgSuspendBackupData, gamework) == 34888);
static_assert(offsetof(SlgSuspendBackupData, item_obj) == 34912);
static_assert(offsetof(SlgSuspendBackupData, item_sack) == 39568);
static_assert(offsetof(SlgSuspendBackupData, flag) == 39576);

struct SlgSuspendData {
    SlgMonsterData monster;
    SlgGridSaveData grid;
    SlgUnitSaveData unit;
    SlgAIData ai;
    SlgTurnSaveData turn;
    SlgGameWorkSuspendData gamework_suspend;
    u_char pad0[8];
    SlgCameraSaveData camera;
    SlgCursorSaveData cursor;
    u_char pad1[2];
    SlgPTurnSaveData pturn;
    SlgAISpObjData spobj;
    SlgSoundSaveData sound;
    SlgSuspendBackupData backup;
};
static_assert(sizeof(SlgSuspendData) == 99888);
static_assert(offsetof(SlgSuspendData, grid) == 10192);
static_assert(offsetof(SlgSuspendData, unit) == 35792);
static_assert(offsetof(SlgSuspendData, ai) == 37040);
static_assert(offsetof(SlgSuspendData, turn) == 51392);
static_assert(offsetof(SlgSuspendData, gamework_suspend) == 53720);
static_assert(offsetof(SlgSuspendData, camera) == 53856);
static_assert(offsetof(SlgSuspendData, cursor) == 53888);
static_assert(offsetof(SlgSuspendData, pturn) == 53892);
static_assert(offsetof(SlgSuspendData, spobj) == 53896);
static_assert(offsetof(SlgSuspendData, sound) == 54000);
static_assert(offsetof(SlgSuspendData, backup) == 54016);
static_assert(offsetof(SlgSuspendData, backup) + offsetof(SlgSuspendBackupData, flag) == 93592);

// A normal save file.
struct SlgMcFileType {
    GMcHeadaerType_ header;
    SlgSavedataType savedata;
};
typedef SlgMcFileType SlgMcCurrentFileType;
static_assert(sizeof(SlgMcFileType) == 54960);
static_assert(offsetof(SlgMcFileType, savedata) == 32);
static_assert(offsetof(SlgMcFileType, savedata) + offsetof(SlgSavedataType, flag) == 48664);

// The suspend file, and the live image of the game state.
struct SlgMcSuspendFileType {
    GMcHeadaerType_ header;
    SlgSavedataType savedata;
    SlgSuspendData suspend;
    u_char image[SLG_MC_SUSPEND_IMAGE_WIDTH * SLG_MC_SUSPEND_IMAGE_HEIGHT];
};
static_assert(sizeof(SlgMcSuspendFileType) == 226528);
static_assert(offsetof(SlgMcSuspendFileType, savedata) == 32);
static_assert(offsetof(SlgMcSuspendFileType, suspend) == 54960);
static_assert(offsetof(SlgMcSuspendFileType, image) == 154848);

// ---- Accessors: addresses inside the live image ---------------------------------

SlgMcFileType* SlgMcDataGet();
SlgMcSuspendFileType* SlgMcSuspendDataGet();

SlgSystemData* SlgSavedataGetSystem();
SlgInheritData* SlgSavedataGetInherit();
SlgWorldmapSaveData* SlgSavedataGetWorldmap();
SlgHunterQuestSaveData* SlgSavedataGetHunterQuest();
SlgShopSaveData* SlgSavedataGetShop();
SLGOPTION_DATA* SlgSavedataGetOption();
SlgCharaData* SlgSavedataGetChara();
SlgGameWorkData* SlgSavedataGetGameWork();
SlgItemObjectData* SlgSavedataGetItemObject();
SlgItemSackData* SlgSavedataGetItemSack();
GFlagData* SlgSavedataGetGameFlagData();

SlgMonsterData* SlgSavedataGetMonster();
SlgGridSaveData* SlgSavedataGetGrid();
SlgUnitSaveData* SlgSavedataGetUnit();
SlgAIData* SlgSavedataGetAI();
SlgTurnSaveData* SlgSavedataGetTurn();
SlgGameWorkSuspendData* SlgSavedataGetGameWorkSuspendData();
SlgCameraSaveData* SlgSavedataGetCamera();
SlgCursorSaveData* SlgSavedataGetCursor();
SlgPTurnSaveData* SlgSavedataGetPTurn();
SlgAISpObjData* SlgSavedataGetAISpObjData();
SlgSoundSaveData* SlgSavedataGetSoundData();

SlgCharaData* SlgSavedataGetCharaBackup();
SlgGameWorkStartData* SlgSavedataGetGameWorkStartData();
SlgItemObjectData* SlgSavedataGetItemObjectStartData();
SlgItemSackData* SlgSavedataGetItemSackStartData();
GFlagData* SlgSavedataGetGameFlagStartData();

// ---- Operations -------------------------------------------------------------------

// New-game defaults of the system and inherited records.
void SlgSavedataInit();
// Gives the hero, the home base and the army the names a new game starts with.
void SlgSavedataSetDefaultNames(SlgInheritData* in);
// Fills the status fields before a save or suspend.
void SlgMcSetCurrentStatus(int is_worldmap);
// After a load or resume: restores the play timer; a cleared game restarts
// as a new game keeping what carries over. 1 when it restarted, else 0.
int SlgMcRestoreStatus();
// 1 when the suspend image has not been resumed yet.
int SlgMcIsValidSuspendData(const SlgMcSuspendFileType* file);

// The record taken over from the earlier product's save. Ids outside 0..108
// answer 0.
char* SlgMcGetVellPlayerName();
char* SlgMcGetVellHomebaseName();
char* SlgMcGetVellMilitaryName();
int SlgMcGetVellCharaFellowshipFlag(int id);
int SlgMcGetVellCharaDeadState(int id);
int SlgMcGetVellShuVoiceType();
