/*
 * Holds the whole game state in one static image, s_Work, laid out like the suspend file, and
 * hands out pointers to its parts. Other modules read and write through those pointers, so their
 * changes are in the image at once. SlgMcSetCurrentStatus copies the timer, place and flag values
 * into the image before it is written out, and SlgMcRestoreStatus puts the time and names back
 * after a load. A restored game that stands at the clear chapter is turned into a new one that
 * inherits part of the old.
 */
#include "src/game/slg/sys/slg_savedata.h"

#include <string.h>

#include "src/game/g_flag.h"
#include "src/game/g_subtitle.h"
#include "src/game/g_timer.h"
#include "src/game/slg/menu/slg_menu_equip.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_item.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_wmap_data_sub.h"
#include "src/game/slg_wmap/slg_wmap_sub.h"
#include "zu/sys/zu_memory.h"

namespace {

// The live image: the game state is kept in place in the suspend file's
// layout, so a save or suspend writes it out as it stands.
SlgMcSuspendFileType s_Work;

const char DEFAULT_PLAYER_NAME[] = "Tolmar";
const char DEFAULT_HOMEBASE_NAME[] = "The ship of RUDA";
const char DEFAULT_MILITARY_NAME[] = "Daro";

// Flags a cleared game keeps when it restarts.
const u_int inherit_flag_list[] = {
    162, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105, 106, 107, 108,
    111, 112, 113, 114, 115, 116, 117, 6656, 6659, 6662, 6665, 6668, 6671, 6674,
};
constexpr int INHERIT_FLAG_NUM = sizeof inherit_flag_list / sizeof inherit_flag_list[0];
static_assert(INHERIT_FLAG_NUM == 30);

constexpr int RESTART_CHARA_ID_END = 143;   // ids 0..142 are asked
constexpr int RESTART_ITEM_ID_END = 297;    // ids 0..296 are asked
constexpr int CHARA_FLAG_IN_PARTY = 0x1;
constexpr int CHARA_FLAG_DEAD = 0x200;
// Either of the two bits, 0x80 or 0x100, is enough for an item to be lost.
constexpr u_int ITEM_TRAIT_LOST_ON_RESTART = 0x180;

// Clearing the field and copying at most its size less one leaves a terminator even when the text
// is too long.
void set_default_name(char* dest, const char* text) {
    memset(dest, 0, SLG_INHERIT_NAME_SIZE);
    memcpy(dest, text, strnlen(text, SLG_INHERIT_NAME_SIZE - 1));
}

// A loaded record may fill a name field without its terminator: the message
// layer gets each name bounded to 16 bytes, and the record stays as loaded.
void pass_names_to_messages() {
    const SlgInheritData* in = &s_Work.savedata.inherit;
    // The last byte is zeroed here and no copy below reaches it. Each copy overwrites all the
    // other bytes, so nothing of the previous name is left behind.
    char name[SLG_INHERIT_NAME_SIZE] = {};
    memcpy(name, in->name.player, SLG_INHERIT_NAME_SIZE - 1);
    gMessageSetNamePlayer(name, 0);
    memcpy(name, in->name.homebase, SLG_INHERIT_NAME_SIZE - 1);
    gMessageSetNameBaseShip(name, 0);
    memcpy(name, in->name.military, SLG_INHERIT_NAME_SIZE - 1);
    gMessageSetNamePlayerForces(name, 0);
}

void restart_cleared_game() {
    SlgMcSuspendFileType* copy = static_cast<SlgMcSuspendFileType*>(zuMalloc(sizeof(SlgMcSuspendFileType)));
    u_char kept_flags[INHERIT_FLAG_NUM];
    // Read before gFlagInit below resets the flags; they are written back after the new-game
    // set-up.
    for (int i = 0; i < INHERIT_FLAG_NUM; i++) kept_flags[i] = gFlagGetValue(inherit_flag_list[i]);

    // Has to run before the copy is taken, so that what it changes in the image is carried over,
    // and while the old party flags are still in place. Characters who are dead or outside the
    // party are passed over.
    for (int id = 0; id < RESTART_CHARA_ID_END; id++)
        if (SlgData_CheckCharaFlag(id, CHARA_FLAG_IN_PARTY) && !SlgData_CheckCharaFlag(id, CHARA_FLAG_DEAD))
            SlgMenu_EquipAllRemove(id);

    // The inits below write over the live image, so everything inherited is taken from this copy,
    // which is freed at the end.
    memcpy(copy, &s_Work, sizeof s_Work);

    gFlagInit();
    // Also sets the default names and hands them to the message layer; the inherited names come
    // back into the image further down.
    SlgSavedataInit();
    SlgGameWork_Init();
    SlgGameWork_DataInit();
    SlgMain_NewGameInit();
    SlgWmap_DataInit();
    gFlagSetValue(GFLAG_CHAPTER, 1);
    // Must follow the inits, which would otherwise undo the kept values.
    for (int i = 0; i < INHERIT_FLAG_NUM; i++) gFlagSetValue(inherit_flag_list[i], kept_flags[i]);
    // SlgMcSetCurrentStatus reads this flag to mark the file header as is_2nd.
    gFlagSetValue(GFLAG_GAME_CLEARED, 1);

    SlgSavedataType* now = &s_Work.savedata;
    const SlgSavedataType* old = &copy->savedata;
    // These parts are taken over whole and replace what the inits put there; parts not copied here
    // keep their new-game state.
    now->system = old->system;
    now->inherit = old->inherit;
    now->option = old->option;
    now->item_obj = old->item_obj;
    now->item_sack = old->item_sack;
    // Counts one more round in 15 bits: 4 becomes 5, and 32767 + 1 wraps to 0.
    now->system.round_time = static_cast<u_short>((old->system.round_time + 1) & 0x7FFF);
    for (int i = 0; i < SLG_CHARA_DATA_MAX; i++) {
        SCharaData* c = &now->chara.chara_work[i];
        const SCharaData* o = &old->chara.chara_work[i];
        // Only these three arrays of a character are inherited; the rest of the record stays as
        // the new game set it.
        memcpy(c->love, o->love, sizeof c->love);
        memcpy(c->love_level, o->love_level, sizeof c->love_level);
        memcpy(c->skill_level, o->skill_level, sizeof c->skill_level);
    }
    memcpy(now->hunter.histry_flag, old->hunter.histry_flag, sizeof now->hunter.histry_flag);

    // Comes after the old item data is back in the image, since it takes items out of the
    // inherited stock.
    for (int id = 0; id < RESTART_ITEM_ID_END; id++) {
        int num = SlgItem_GetItemNum(id);
        if (num == 0) continue;
        const SLG_ITEM_DATA* item = SlgItem_GetItemPointer(id);
        // Subtracts the full number held, so none of a lost item should stay.
        if (item && (item->trait_info & ITEM_TRAIT_LOST_ON_RESTART)) SlgItem_SubItemSack(id, num);
    }
    zuFree(copy);
}

}  // namespace

// Views the same image through the save file's type, so that type must match the front of the
// suspend layout. A change to either layout has to keep them in step.
SlgMcFileType* SlgMcDataGet() { return reinterpret_cast<SlgMcFileType*>(&s_Work); }
SlgMcSuspendFileType* SlgMcSuspendDataGet() { return &s_Work; }

// These getters point into the savedata part of the static image. The pointers stay good for the
// whole run, and a write through them changes what the next save contains.
SlgSystemData* SlgSavedataGetSystem() { return &s_Work.savedata.system; }
SlgInheritData* SlgSavedataGetInherit() { return &s_Work.savedata.inherit; }
SlgWorldmapSaveData* SlgSavedataGetWorldmap() { return &s_Work.savedata.world; }
SlgHunterQuestSaveData* SlgSavedataGetHunterQuest() { return &s_Work.savedata.hunter; }
SlgShopSaveData* SlgSavedataGetShop() { return &s_Work.savedata.shop; }
SLGOPTION_DATA* SlgSavedataGetOption() { return &s_Work.savedata.option; }
SlgCharaData* SlgSavedataGetChara() { return &s_Work.savedata.chara; }
SlgGameWorkData* SlgSavedataGetGameWork() { return &s_Work.savedata.gamework; }
SlgItemObjectData* SlgSavedataGetItemObject() { return &s_Work.savedata.item_obj; }
SlgItemSackData* SlgSavedataGetItemSack() { return &s_Work.savedata.item_sack; }
GFlagData* SlgSavedataGetGameFlagData() { return &s_Work.savedata.flag; }

// The parts from here on lie in the suspend block, apart from savedata.
SlgMonsterData* SlgSavedataGetMonster() { return &s_Work.suspend.monster; }
SlgGridSaveData* SlgSavedataGetGrid() { return &s_Work.suspend.grid; }
SlgUnitSaveData* SlgSavedataGetUnit() { return &s_Work.suspend.unit; }
SlgAIData* SlgSavedataGetAI() { return &s_Work.suspend.ai; }
SlgTurnSaveData* SlgSavedataGetTurn() { return &s_Work.suspend.turn; }
SlgGameWorkSuspendData* SlgSavedataGetGameWorkSuspendData() { return &s_Work.suspend.gamework_suspend; }
SlgCameraSaveData* SlgSavedataGetCamera() { return &s_Work.suspend.camera; }
SlgCursorSaveData* SlgSavedataGetCursor() { return &s_Work.suspend.cursor; }
SlgPTurnSaveData* SlgSavedataGetPTurn() { return &s_Work.suspend.pturn; }
SlgAISpObjData* SlgSavedataGetAISpObjData() { return &s_Work.suspend.spobj; }
SlgSoundSaveData* SlgSavedataGetSoundData() { return &s_Work.suspend.sound; }

// A second set of character, item and flag data, held apart from the live set in savedata; writing
// to one does not change the other.
SlgCharaData* SlgSavedataGetCharaBackup() { return &s_Work.suspend.backup.chara; }
SlgGameWorkStartData* SlgSavedataGetGameWorkStartData() { return &s_Work.suspend.backup.gamework; }
SlgItemObjectData* SlgSavedataGetItemObjectStartData() { return &s_Work.suspend.backup.item_obj; }
SlgItemSackData* SlgSavedataGetItemSackStartData() { return &s_Work.suspend.backup.item_sack; }
GFlagData* SlgSavedataGetGameFlagStartData() { return &s_Work.suspend.backup.flag; }

void SlgSavedataInit() {
    // Only system and inherit are cleared here; the other parts are left as they are.
    memset(&s_Work.savedata.system, 0, sizeof s_Work.savedata.system);
    memset(&s_Work.savedata.inherit, 0, sizeof s_Work.savedata.inherit);
    SlgSavedataSetDefaultNames(&s_Work.savedata.inherit);
    // Needed after the names change, as the message layer is given them by call.
    pass_names_to_messages();
}

void SlgSavedataSetDefaultNames(SlgInheritData* in) {
    set_default_name(in->name.player, DEFAULT_PLAYER_NAME);
    set_default_name(in->name.homebase, DEFAULT_HOMEBASE_NAME);
    set_default_name(in->name.military, DEFAULT_MILITARY_NAME);
}

void SlgMcSetCurrentStatus(int is_worldmap) {
    SlgSystemData* sys = &s_Work.savedata.system;
    // The level is that of character 1 when the flag is set, else of character 85.
    sys->player_level = static_cast<s16>(SlgData_GetLevel(gFlagGetValue(GFLAG_LEVEL_OF_HERO) ? 1 : 85));
    sys->playtime = *gGameTimerGetTruePlaytime();
    sys->playtime_overflow = static_cast<s16>(gGameTimerIsOverflow());
    // One field serves both cases: a place name id on the world map, a map id elsewhere.
    sys->map_name_message_id = static_cast<u_short>(is_worldmap ? SlgWmap_GetPlaceNameID(SlgWmap_GetPlaceID())
                                                                : SlgGameWork_GetMapID());
    sys->chapter_flag = gFlagGetValue(GFLAG_CHAPTER);
    // Makes SlgMcIsValidSuspendData accept the data written from this image.
    sys->is_reloaded = 0;
    s_Work.header.is_2nd = gFlagGetValue(GFLAG_GAME_CLEARED) ? 1 : 0;
}

int SlgMcRestoreStatus() {
    const SlgSystemData* sys = &s_Work.savedata.system;
    *gGameTimerGetTruePlaytime() = sys->playtime;
    // The time goes back to the timer before a possible restart, and the restart keeps the system
    // part that holds it.
    gGameTimerSetOverflow(sys->playtime_overflow);
    int restarted = 0;
    // Expects the loaded data to be in the image already. The answer is 1 when the game was
    // restarted, so the caller can tell it from a plain restore.
    if (gFlagGetValue(GFLAG_CHAPTER) == SLG_MC_CLEAR_CHAPTER_NUMBER) {
        restart_cleared_game();
        restarted = 1;
    }
    // Needed after a restart too: SlgSavedataInit has passed the default names on, and the
    // inherited ones were put back only afterwards.
    pass_names_to_messages();
    return restarted;
}

// Judges the file passed in, not the live image.
int SlgMcIsValidSuspendData(const SlgMcSuspendFileType* file) { return file->savedata.system.is_reloaded ? 0 : 1; }

// These point at the stored fields, which may be full to the last byte without a terminator after
// a load; read at most SLG_INHERIT_NAME_SIZE bytes.
char* SlgMcGetVellPlayerName() { return s_Work.savedata.inherit.name.player; }
char* SlgMcGetVellHomebaseName() { return s_Work.savedata.inherit.name.homebase; }
char* SlgMcGetVellMilitaryName() { return s_Work.savedata.inherit.name.military; }

int SlgMcGetVellCharaFellowshipFlag(int id) {
    // An id outside the list gives 0, the same as a listed character whose flag is 0.
    if (id < 0 || id >= SLG_VELL_CHARA_MAX) return 0;
    return s_Work.savedata.inherit.star108[id].is_membership;
}

int SlgMcGetVellCharaDeadState(int id) {
    // Here too 0 may mean an id out of range as well as a stored state of 0.
    if (id < 0 || id >= SLG_VELL_CHARA_MAX) return 0;
    return s_Work.savedata.inherit.star108[id].dead_state;
}

int SlgMcGetVellShuVoiceType() { return s_Work.savedata.inherit.voice_type; }
