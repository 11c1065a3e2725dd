/*
 * Plays a battle's voices, map loops, footsteps and music through the game sound layer and keeps
 * what is loaded or playing in one static work record. A voice request goes from unit to model to
 * sound record, whose type decides between transferred voice data and a loaded bank. Transfers and
 * loads are started by one call and polled by another, so callers wait for the end before playing.
 * Music changes pass through a chain of task functions that share one change record. SlgSound_Init
 * has to run first, because several empty slots are marked -1 rather than 0.
 */
#include "src/game/slg/slg_sound_data.h"

#include <cstring>
#include <initializer_list>

#include "src/game/g_event_load.h"
#include "src/game/g_main.h"
#include "src/game/g_sound.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_event.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound_data_table.h"
#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_catch.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/sys/slg_savedata.h"
#include "src/sound/sound_main.h"
#include "src/sys/s_dar.h"

namespace {

// Unit indices 0 to 78 are tried when the voice banks of a battle are loaded.
constexpr int UNIT_MAX = 79;
// Slots are indexed by the sound mode itself, so slot 0 exists but stays at -1.
constexpr int ENV_SE_MODES = 3;
constexpr int VOICE_PLAYER_MODEL = 174;   // its voices follow the player's chosen voice type
constexpr int VOICE_DAMAGE = 3;
constexpr int VOICE_DAMAGE_HEAVY = 4;
constexpr int VOICE_FOOT = 9;
constexpr int VOICE_VOLUME = 127;
constexpr int BGM_YUSEI = 1419;
// One channel carries the music that plays while the other is stood by for the next stream.
constexpr int BGM_CH_0 = 1;
constexpr int BGM_CH_1 = 2;
constexpr int MOVIE_EVENT_KEEP_MAP_SE = 157;
constexpr float MAP_SE_FADE_SEC = 0.5f;
constexpr float EXIT_BGM_FADE_SEC = 1.0f;

// Holds the running change for the task functions, and also the kind of music last accepted. The
// type outlives the task: it decides whether a later request may replace the music.
struct BGM_CHANGE_WORK {
    short be;
    short type;
    int bgm_id;
    // The channel of the old music; at_ch is the other of the two.
    short base_ch;
    short at_ch;
    float time;
};

struct LOCAL_SOUND_WORK {
    short mode;
    short is_suspend_mode;
    // Model whose voices each block holds; 0 marks a free block.
    int vo_model_id[SLG_SOUND_VOICE_TRANS_BLOCKS];
    int vo_trans_check[SLG_SOUND_VOICE_TRANS_BLOCKS];
    // Bank loaded in each block, 0 when free. vo_enemy_unit names the unit it was loaded for, or
    // -1 for a unite attack's bank.
    int vo_enemy_vabid[SLG_SOUND_ENEMY_BLOCKS];
    int vo_enemy_unit[SLG_SOUND_ENEMY_BLOCKS];
    // Loop last started in each mode, -1 when none; it keeps a repeated call from restarting the
    // loop.
    int env_se_id[ENV_SE_MODES];
    // Block lent to a unite attack, -1 when none is lent.
    int vo_unite_block;
    // Unit whose bank the unite attack pushed out, -1 when nothing has to be brought back.
    int replace_enemy_unit;
    SLGTASK* bgm_change_task;
    BGM_CHANGE_WORK bgm_change_work;
};

LOCAL_SOUND_WORK work;

void ClearWork() {
    std::memset(&work, 0, sizeof(work));
    // Zero will not do as the empty mark for these fields: it is a usable block and unit index,
    // and a map without a loop has id 0.
    for (int& id : work.env_se_id) id = -1;
    work.vo_unite_block = -1;
    work.replace_enemy_unit = -1;
    work.mode = SOUND_MODE_NONE;
}

// The file's records, or null with `nums` 0 when the entry is missing or its
// header would take a record past the entry's end or lay records over each
// other. Records are read in place, so the stride keeps them 4-byte aligned.
const unsigned char* Records(int* nums, int* stride) {
    *nums = 0;
    *stride = 0;
    const auto* base = static_cast<const unsigned char*>(DarDataAddress(SLG_SOUND_DATA_DAR_ID));
    if (!base) return nullptr;
    size_t size = DarDataSize(SLG_SOUND_DATA_DAR_ID);
    if (size < sizeof(SOUND_DATA_HEADER)) return nullptr;
    SOUND_DATA_HEADER h;
    std::memcpy(&h, base, sizeof(h));
    // A stride above 48 is accepted, so records may carry extra bytes at their end.
    if (h.data_size < static_cast<short>(sizeof(SOUND_DATA)) || h.data_size % 4 != 0 || h.data_nums < 0)
        return nullptr;
    // For example, 100 records of 48 bytes need 16 + 4800 = 4816 bytes. The factors are widened
    // before the multiplication.
    if (sizeof(h) + static_cast<size_t>(h.data_nums) * static_cast<size_t>(h.data_size) > size) return nullptr;
    *nums = h.data_nums;
    *stride = h.data_size;
    return base + sizeof(h);
}

int UnitModel(int unit) { return SlgData_GetModelIDNow(SlgUnit_GetCharaID(unit, 0)); }

// The unit's side picks the kind of record, so a model may have one record for each kind.
SOUND_DATA* UnitData(int unit) { return SlgSound_GetData(UnitModel(unit), IsVoiceEEModeUnit(unit)); }

bool ValidTransBlock(int block) { return block >= 0 && block < SLG_SOUND_VOICE_TRANS_BLOCKS; }

// Polls one block. A free block counts as done, so a wait ends at once when nothing was sent.
bool TransBlockDone(int block) {
    if (work.vo_model_id[block] == 0) return true;
    if (gSoundSEDataIsTransferring(block, work.vo_model_id[block])) return false;
    work.vo_trans_check[block] = 1;
    return true;
}

// Returns 1 whenever the record exists and the type is in range, even if its call number is 0 and
// nothing sounds.
int PlayVoice(const SOUND_DATA* data, int type) {
    if (!data || type < 0 || type >= SLG_SOUND_VOICE_MAX) return 0;
    int call_no = data->call_no[type];
    if (data->type == 1) {
        // Only bank voices fall back: without a heavy damage voice (4) the ordinary damage voice
        // (3) is played.
        if (type == VOICE_DAMAGE_HEAVY && call_no == 0) call_no = data->call_no[VOICE_DAMAGE];
        if (call_no != 0) gSoundSECall(call_no);
    } else if (call_no != 0) {
        gSoundSEDataCall(call_no, VOICE_VOLUME);
    }
    return 1;
}

// Blocks count from 0 here and from 1 in the sound layer, so block 0 loads into 1. The two fields
// must change together, since the restore after a unite attack relies on the recorded unit.
void LoadBank(int block, int vab_id, int unit) {
    gSoundDataLoadAt(block + 1, vab_id);
    work.vo_enemy_vabid[block] = vab_id;
    work.vo_enemy_unit[block] = unit;
}

bool ChannelPlays(int ch) { return gSoundStreamIsPlaying(ch) != 0; }

// The change task: stand the new stream by, fade the old one out, start the
// new one once the old has stopped.
int BgmChangePlay(void*) {
    BGM_CHANGE_WORK& b = work.bgm_change_work;
    if (ChannelPlays(b.base_ch)) return 0;
    // With id 0 no stream was stood by, and the change ends in silence.
    if (b.bgm_id != 0) gSoundStreamStart(b.at_ch);
    // The handle is dropped here so that later checks do not ask about a finished task.
    work.bgm_change_task = nullptr;
    return 1;
}

int BgmChangeWait(void*) {
    BGM_CHANGE_WORK& b = work.bgm_change_work;
    // The old music plays on until the new stream is ready, so a slow standby does not lengthen
    // the silence between them.
    if (!gSoundStreamIsReady(b.at_ch)) return 0;
    gSoundStreamFadeoutTime(b.base_ch, b.time);
    SlgTask_ChangeFuncMain(BgmChangePlay, "BgmChangePlay");
    return 0;
}

int BgmChangeInit(void*) {
    BGM_CHANGE_WORK& b = work.bgm_change_work;
    // Id 0 is a change to silence: there is no stream to wait for, so the chain goes straight to
    // the fade.
    if (b.bgm_id != 0) {
        gSoundStreamStandby(b.at_ch, b.bgm_id);
        SlgTask_ChangeFuncMain(BgmChangeWait, "BgmChangeWait");
    } else {
        gSoundStreamFadeoutTime(b.base_ch, b.time);
        SlgTask_ChangeFuncMain(BgmChangePlay, "BgmChangePlay");
    }
    return 0;
}

void KillChangeTask() {
    // Only a task that still runs is killed; the handle is cleared in either case.
    if (work.bgm_change_task && SlgTask_IsRunning(work.bgm_change_task)) SlgTask_KillTask(work.bgm_change_task);
    work.bgm_change_task = nullptr;
}

// Null when the current map has no row in the table; callers test for it.
const MAP_SOUND_DATA* CurrentMap() { return SlgSound_GetMapData(SlgGameWork_GetMapID()); }

// The loop of a sound mode on the current map; 0 when it has none (and, for
// the event mode, until the map's sound data is loaded).
int MapLoop(const MAP_SOUND_DATA* row, int mode) {
    if (mode == SOUND_MODE_EVENT) return gSoundDataIsLoadMapData() ? row->se_id : 0;
    if (mode == SOUND_MODE_BATTLE) return row->battle_se_id;
    return 0;
}

bool ValidMode(int mode) { return mode == SOUND_MODE_EVENT || mode == SOUND_MODE_BATTLE; }

}  // namespace

// Scans for the first record that matches model, voice variant and type. The result points into
// the loaded archive data, so it must not be kept past the unloading of that entry.
SOUND_DATA* SlgSound_GetData(int model_id, int is_eemode) {
    if (model_id < 0) return nullptr;
    int nums = 0, stride = 0;
    const unsigned char* records = Records(&nums, &stride);
    if (!records) return nullptr;
    // Every other model is looked up with variant 0, so its records must carry voice_type 0 to be
    // found.
    int voice_type = model_id == VOICE_PLAYER_MODEL ? SlgMcGetVellShuVoiceType() : 0;
    // The flag and the stored type run opposite ways: is_eemode 1 looks for type 0, and 0 looks
    // for type 1.
    int type = is_eemode ? 0 : 1;
    for (int i = 0; i < nums; i++) {
        auto* d = reinterpret_cast<SOUND_DATA*>(const_cast<unsigned char*>(records) + i * stride);
        if (d->model_id == model_id && d->voice_type == voice_type && d->type == type) return d;
    }
    return nullptr;
}

// Friends and NPCs use transferred voices; units of other types use voice banks.
int IsVoiceEEModeUnit(int unit_index) {
    int type = SlgUnit_GetUnitType(unit_index);
    return type == SLG_UNIT_TYPE_FRIEND || type == SLG_UNIT_TYPE_NPC ? 1 : 0;
}

void* SlgSound_GetVoiceDataAddress(int unit_index) {
    const SOUND_DATA* d = UnitData(unit_index);
    if (!d || d->dar_id == 0) return nullptr;
    // The sound client sends whole transfer blocks: a shorter entry has no voices.
    if (DarDataSize(static_cast<u_int>(d->dar_id)) < SD_TRANS_BLOCK_SIZE) return nullptr;
    return DarDataAddress(d->dar_id);
}

int SlgSound_GetVoiceCallNoRange(int model_id, u_short* dest_min, u_short* dest_max) {
    const SOUND_DATA* d = SlgSound_GetData(model_id, 1);
    // The destinations are left untouched on this path, so the caller must test the result before
    // reading them.
    if (!d || d->type != 0) return 0;
    *dest_min = d->call_no_min;
    *dest_max = d->call_no_max;
    return 1;
}

// ---- Main-memory voice blocks ---------------------------------------------------

void SlgSound_InitVoiceDataTrans() {
    // This also forgets a lent bank block, after which SlgSound_RestoreEnemyVoice has nothing to
    // restore.
    work.vo_unite_block = -1;
    for (int& m : work.vo_model_id) m = 0;
}

// Returns the block that holds the unit's voices, or -1 when it has none or the transfer got no
// block.
int SlgSound_StartVoiceDataTrans(int unit_index) {
    void* address = SlgSound_GetVoiceDataAddress(unit_index);
    if (!address) return -1;
    int model = UnitModel(unit_index);
    // Units of the same model share one block, so a second unit starts no new transfer.
    for (int b = 0; b < SLG_SOUND_VOICE_TRANS_BLOCKS; b++)
        if (work.vo_model_id[b] == model) return b;
    int block = gSoundSEDataTransfer(address, model);
    if (!ValidTransBlock(block)) return -1;
    // Recorded only after the transfer was accepted; the polling functions ask about this pair of
    // block and model.
    work.vo_model_id[block] = model;
    work.vo_trans_check[block] = 0;
    return block;
}

int SlgSound_CheckVoiceDataTrans(int unit_index, int block) {
    if (!IsVoiceEEModeUnit(unit_index) || !ValidTransBlock(block)) return -1;
    if (!SlgSound_GetVoiceDataAddress(unit_index)) return -1;
    // Compares against the unit's present model, so a block filled for another model gives -1, not
    // 0.
    return work.vo_model_id[block] == UnitModel(unit_index) ? 1 : -1;
}

int SlgSound_IsVoiceDataTransEnd() {
    // All blocks are polled even after a busy one, so that each finished block gets its mark.
    int done = 1;
    for (int b = 0; b < SLG_SOUND_VOICE_TRANS_BLOCKS; b++)
        if (!TransBlockDone(b)) done = 0;
    return done;
}

int SlgSound_IsVoiceDataTransEndOne(int block) {
    // A -1 from SlgSound_StartVoiceDataTrans can be passed in and counts as finished.
    if (!ValidTransBlock(block)) return 1;
    return TransBlockDone(block) ? 1 : 0;
}

// ---- Voice-bank blocks ----------------------------------------------------------

void SlgSound_InitEnemyVoiceDataTrans() {
    // Marks the blocks free without unloading anything; the next loads simply take them again.
    for (int& v : work.vo_enemy_vabid) v = 0;
}

// Gives -1 both when the bank is already in a block and when no block is free, so each bank takes
// one block however many units use it.
int GetEnemyBlankBlock(int vab_id) {
    for (int v : work.vo_enemy_vabid)
        if (v == vab_id) return -1;
    for (int b = 0; b < SLG_SOUND_ENEMY_BLOCKS; b++)
        if (work.vo_enemy_vabid[b] == 0) return b;
    return -1;
}

int SlgSound_StartEnemyVoiceDataTrans(int unit_index) {
    // Units with transferred voices need no bank and are turned away here.
    if (!SlgUnit_IsValidIndex(unit_index) || IsVoiceEEModeUnit(unit_index)) return 0;
    int vab_id = SlgSound_GetEnemyVoiceVabID(unit_index);
    if (vab_id < 0) return 0;
    int block = GetEnemyBlankBlock(vab_id);
    if (block < 0) return 0;
    LoadBank(block, vab_id, unit_index);
    return 1;
}

void SlgSound_StartEnemyVoiceDataTransAll() {
    // The map's event loop is stopped before the banks load; starting it again is up to the
    // caller.
    SlgSound_StopMapSE(SOUND_MODE_EVENT);
    // Lower unit indices go first. Once the 8 blocks are full, units with a further bank are
    // passed over.
    for (int u = 0; u < UNIT_MAX; u++)
        if (SlgUnit_IsValidIndex(u)) SlgSound_StartEnemyVoiceDataTrans(u);
}

int SlgSound_IsEnemyVoiceDataTransEnd() {
    for (int v : work.vo_enemy_vabid)
        if (v != 0 && gSoundDataIsLoadingID(v)) return 0;
    return 1;
}

int SlgSound_StartUniteVoiceDataTrans(int unite_id) {
    int vab_id = SlgSound_GetUniteVoiceVabID(unite_id);
    if (vab_id < 0) return 0;
    // Takes only a free block, so no unit loses its bank. When this returns 0, the forced variant
    // can still take an occupied block.
    for (int b = 0; b < SLG_SOUND_ENEMY_BLOCKS; b++) {
        if (work.vo_enemy_vabid[b] != 0) continue;
        LoadBank(b, vab_id, -1);
        work.replace_enemy_unit = -1;
        work.vo_unite_block = b;
        return 1;
    }
    return 0;
}

int SlgSound_ForceStartUniteVoiceDataTrans(int unite_id, const short* unit_table, int unit_nums) {
    int vab_id = SlgSound_GetUniteVoiceVabID(unite_id);
    if (vab_id < 0) return 0;
    // Marks the blocks whose banks belong to the listed units, so that they are spared. Comparing
    // banks rather than units also covers units that share a bank.
    bool marked[SLG_SOUND_ENEMY_BLOCKS] = {};
    for (int i = 0; unit_table && i < unit_nums; i++) {
        int bank = SlgSound_GetEnemyVoiceVabID(unit_table[i]);
        for (int b = 0; b < SLG_SOUND_ENEMY_BLOCKS; b++)
            if (bank >= 0 && work.vo_enemy_vabid[b] == bank) marked[b] = true;
    }
    // If every block is marked, block 0 is taken. With blocks 0 and 1 marked, the choice is block
    // 2, whether it is free or not.
    int block = 0;
    for (int b = 0; b < SLG_SOUND_ENEMY_BLOCKS; b++) {
        if (!marked[b]) {
            block = b;
            break;
        }
    }
    // Has to be read before LoadBank overwrites the block's unit with -1.
    work.replace_enemy_unit = work.vo_enemy_vabid[block] != 0 ? work.vo_enemy_unit[block] : -1;
    LoadBank(block, vab_id, -1);
    work.vo_unite_block = block;
    return 1;
}

int SlgSound_IsUniteVoiceDataTransEnd() {
    int b = work.vo_unite_block;
    // No lent block means nothing to wait for.
    if (b < 0 || b >= SLG_SOUND_ENEMY_BLOCKS) return 1;
    return gSoundDataIsLoadingID(work.vo_enemy_vabid[b]) ? 0 : 1;
}

int SlgSound_RestoreEnemyVoice() {
    int b = work.vo_unite_block;
    if (b < 0 || b >= SLG_SOUND_ENEMY_BLOCKS) return 0;
    // The block must be freed before the reload, otherwise a full set of blocks would leave no
    // room for the replaced bank.
    work.vo_enemy_vabid[b] = 0;
    work.vo_enemy_unit[b] = 0;
    // Goes through the normal start, so the bank may land in a lower free block and is skipped if
    // it is loaded already.
    if (work.replace_enemy_unit >= 0) SlgSound_StartEnemyVoiceDataTrans(work.replace_enemy_unit);
    work.replace_enemy_unit = -1;
    work.vo_unite_block = -1;
    return 1;
}

// ---- Voices ---------------------------------------------------------------------

int SlgSound_CallVoice(int unit_index, int type) { return PlayVoice(UnitData(unit_index), type); }

int SlgSound_CallVoiceByModelID(int model_id, int type, int ee_mode) {
    return PlayVoice(SlgSound_GetData(model_id, ee_mode), type);
}

// ---- Table look-ups -------------------------------------------------------------

const MAP_SOUND_DATA* SlgSound_GetMapData(int map_id) {
    for (const MAP_SOUND_DATA& row : map_data_table)
        if (row.map_id == map_id) return &row;
    return nullptr;
}

int SlgSound_GetEnemyVoiceVabID(int unit_index) {
    if (!SlgUnit_IsValidIndex(unit_index)) return -1;
    return SlgSound_GetEnemyVoiceVabIDByModelID(UnitModel(unit_index));
}

// Returns -1 for a model without a row; the callers start no load then.
int SlgSound_GetEnemyVoiceVabIDByModelID(int model_id) {
    for (const ENEMY_SOUND_DATA& row : enemy_data_table)
        if (row.model_id == model_id) return row.vab_id;
    return -1;
}

int SlgSound_GetUniteVoiceVabID(int unite_id) {
    for (const UNITE_SOUND_DATA& row : unite_data_table)
        if (row.unite_id == unite_id) return row.vab_id;
    return -1;
}

// ---- Map sounds -----------------------------------------------------------------

void SlgSound_LoadMapSoundData() {
    if (const MAP_SOUND_DATA* row = CurrentMap()) gSoundDataLoad(row->vab_id);
}

int SlgSound_IsLoadindMapSoundData() {
    const MAP_SOUND_DATA* row = CurrentMap();
    return row && gSoundDataIsLoadingID(row->vab_id) ? 1 : 0;
}

void SlgSound_CallMapSE(int mode) {
    const MAP_SOUND_DATA* row = CurrentMap();
    if (!row || !ValidMode(mode)) return;
    int id = MapLoop(row, mode);
    // Before the map data is loaded MapLoop gives 0, which would stop a running loop further down.
    if (mode == SOUND_MODE_EVENT && !gSoundDataIsLoadMapData()) return;
    // The same loop is already running, and calling it again would restart it.
    if (work.env_se_id[mode] == id) return;
    if (work.env_se_id[mode] >= 0) {
        gSoundSEStop(work.env_se_id[mode]);
        work.env_se_id[mode] = -1;
    }
    if (id >= 1) {
        gSoundSECall(id);
        work.env_se_id[mode] = id;
    }
}

void SlgSound_StopMapSE(int mode) {
    const MAP_SOUND_DATA* row = CurrentMap();
    if (!row || !ValidMode(mode)) return;
    if (mode == SOUND_MODE_EVENT && !gSoundDataIsLoadMapData()) return;
    int id = MapLoop(row, mode);
    if (id < 0) return;
    // Clearing the slot lets a later SlgSound_CallMapSE start the loop again.
    work.env_se_id[mode] = -1;
    gSoundSEStop(id);
}

void SlgSound_FadeOutMapSETime(int mode, float sec) {
    const MAP_SOUND_DATA* row = CurrentMap();
    if (!row || !ValidMode(mode)) return;
    // Read from the row and not through MapLoop, so the fade also works when the map data no
    // longer counts as loaded.
    int id = mode == SOUND_MODE_EVENT ? row->se_id : row->battle_se_id;
    // Only a loop that was started here and still holds its slot is faded.
    if (work.env_se_id[mode] != id || id < 1) return;
    work.env_se_id[mode] = -1;
    gSoundMapSEFadeOut(id, sec);
}

void SlgSound_FadeOutMapSE(int mode) { SlgSound_FadeOutMapSETime(mode, MAP_SE_FADE_SEC); }

int SlgSound_GetMapBGMID() {
    const MAP_SOUND_DATA* row = CurrentMap();
    // -1 means the map has no row, while 0 means a map without music.
    return row ? row->bgm_id : -1;
}

// ---- Battle music ---------------------------------------------------------------

SLGTASK* SlgSound_ChangeBGM(int type, int bgm_id, float sec) {
    BGM_CHANGE_WORK& b = work.bgm_change_work;
    // While a change runs only event music may break in; other requests are refused. The event
    // stops both channels so that neither the old nor the prepared stream remains.
    if (work.bgm_change_task && SlgTask_IsRunning(work.bgm_change_task)) {
        if (type != SBGM_TYPE_EVENT) return nullptr;
        gSoundStreamStop(BGM_CH_0);
        gSoundStreamStop(BGM_CH_1);
        KillChangeTask();
    }
    // After a suspend, the first request that gets here is replaced by the saved event or talk
    // music. The flag is used up even if the saved type is another one.
    if (work.is_suspend_mode) {
        const SlgSoundSaveData* saved = SlgSavedataGetSoundData();
        if (saved->bgm_type == SBGM_TYPE_EVENT || saved->bgm_type == SBGM_TYPE_TALK_EVENT) {
            bgm_id = saved->bgm_id;
            type = saved->bgm_type;
        }
        work.is_suspend_mode = 0;
    }
    switch (type) {
    case SBGM_TYPE_MAP:
        bgm_id = SlgStage_GetBGMID(SlgGameWork_GetStageID());
        break;
    case SBGM_TYPE_YUSEI:
        bgm_id = BGM_YUSEI;
        break;
    case SBGM_TYPE_ETC:
        if (bgm_id == -1) return nullptr;
        break;
    case SBGM_TYPE_EVENT:
    case SBGM_TYPE_TALK_EVENT:
        break;
    default:
        return nullptr;
    }
    // Event music holds against map, yusei and etc requests until SlgSound_StopBGM or
    // SlgSound_SetBGMMode changes the type.
    if (type <= SBGM_TYPE_ETC && b.type == SBGM_TYPE_EVENT) return nullptr;

    bool plays0 = ChannelPlays(BGM_CH_0), plays1 = ChannelPlays(BGM_CH_1);
    // A change needs a free channel for the new stream, so nothing is done while both still play.
    if (plays0 && plays1) return nullptr;
    // Talk music is recorded as etc, so that ordinary map music may replace it afterwards, unlike
    // event music.
    short recorded = static_cast<short>(type == SBGM_TYPE_TALK_EVENT ? SBGM_TYPE_ETC : type);
    if (!plays0 && !plays1) {
        // Nothing to fade: the new music starts now. A map without music of
        // its own (id 0 or below) starts nothing.
        if (bgm_id > 0) gSoundStreamPlay(BGM_CH_0, bgm_id);
        b.type = recorded;
        b.bgm_id = bgm_id;
        return nullptr;
    }
    short base = plays0 ? BGM_CH_0 : BGM_CH_1;
    // The wanted stream already plays. Nothing is recorded either, so the old type stays in force.
    if (gSoundStreamGetPlayStrNo(base) == bgm_id) return nullptr;
    b.type = recorded;
    b.bgm_id = bgm_id;
    b.base_ch = base;
    b.at_ch = static_cast<short>(base == BGM_CH_0 ? BGM_CH_1 : BGM_CH_0);
    b.time = sec;
    work.bgm_change_task = SlgTask_AddTaskMain(0, BgmChangeInit, nullptr, "BgmChangeInit");
    return work.bgm_change_task;
}

int SlgSound_IsBgmChanging() {
    return work.bgm_change_task && SlgTask_IsRunning(work.bgm_change_task) ? 1 : 0;
}

void SlgSound_StopBGM(int type, float sec) {
    BGM_CHANGE_WORK& b = work.bgm_change_work;
    // Event music can be stopped only by a caller that names the event type.
    if (type != SBGM_TYPE_EVENT && b.type == SBGM_TYPE_EVENT) return;
    // The task goes first; left alive, it would start its new stream once the old one had faded
    // out.
    KillChangeTask();
    for (int ch : {BGM_CH_0, BGM_CH_1})
        if (ChannelPlays(ch)) gSoundStreamFadeoutTime(ch, sec);
    // With the music stopped an event's music no longer holds.
    b.type = SBGM_TYPE_MAP;
}

// Fades only the channels that play this stream and leaves a running change and the recorded type
// alone.
void SlgSound_StopBGMByID(int bgm_id, float sec) {
    for (int ch : {BGM_CH_0, BGM_CH_1})
        if (ChannelPlays(ch) && gSoundStreamGetPlayStrNo(ch) == bgm_id) gSoundStreamFadeoutTime(ch, sec);
}

void SlgSound_SetBGMMode(int type) { work.bgm_change_work.type = static_cast<short>(type); }

void SlgSound_SetReserveBGM(int type, int bgm_id) {
    SlgSoundSaveData* saved = SlgSavedataGetSoundData();
    saved->bgm_id = bgm_id;
    saved->bgm_type = static_cast<u_char>(type);
}

void SlgSound_SetBGMSuspendMode(int onoff, int is_retry) {
    // On a retry the saved talk music is replaced by type 0, which the resume in
    // SlgSound_ChangeBGM ignores, so the requested music plays.
    if (is_retry && SlgSavedataGetSoundData()->bgm_type == SBGM_TYPE_TALK_EVENT) SlgSound_SetReserveBGM(0, 0);
    work.is_suspend_mode = static_cast<short>(onoff);
}

void SlgSound_ExitSimulation() {
    // Clears the event hold along with the rest; the stop below also kills a change task that
    // would otherwise read these zeros.
    std::memset(&work.bgm_change_work, 0, sizeof(work.bgm_change_work));
    // Before this one movie event the map loops play on and keep their slots; only the music
    // fades.
    if (gGameIsModeChange() == GMODE_MOVIEEVENT && gEventGetMovieEventID() == MOVIE_EVENT_KEEP_MAP_SE) {
        SlgSound_StopBGM(SBGM_TYPE_EVENT, EXIT_BGM_FADE_SEC);
        return;
    }
    for (int mode = SOUND_MODE_EVENT; mode < ENV_SE_MODES; mode++)
        if (work.env_se_id[mode] >= 1) gSoundMapSEFadeOut(work.env_se_id[mode], MAP_SE_FADE_SEC);
    for (int& id : work.env_se_id) id = -1;
    SlgSound_StopBGM(SBGM_TYPE_EVENT, EXIT_BGM_FADE_SEC);
}

// ---- Footsteps ------------------------------------------------------------------

int SlgSound_GetFootSEID(int unit_index) {
    int chara = SlgUnit_GetCharaID(unit_index, 0);
    // These characters sound by what they ride, not by their voice record; an unlisted ride type
    // gives 0, no footstep.
    if (Slg_IsCharaID(chara) || SlgData_CheckTypeFlag(chara, 256)) {
        switch (SlgRide_GetRideType(unit_index)) {
        case 0: return 124;
        case 1: return 123;
        case 2: return 122;
        default: return 0;
        }
    }
    const SOUND_DATA* d = UnitData(unit_index);
    return d ? d->call_no[VOICE_FOOT] : 0;
}

int SlgSound_IsFootSELoop(int unit_index) {
    int chara = SlgUnit_GetCharaID(unit_index, 0);
    if (Slg_IsCharaID(chara) || SlgData_CheckTypeFlag(chara, 256)) return 1;
    const SOUND_DATA* d = UnitData(unit_index);
    // A unit without a record counts as looping, which is harmless because its footstep id is 0.
    return !d || !d->foot_noloop ? 1 : 0;
}

void SlgSound_CallFootSE(int unit_index) {
    int id = SlgSound_GetFootSEID(unit_index);
    if (id != 0) gSoundSECall(id);
}

void SlgSound_CallAddFootSE(int unit_index, const SLGGRID_POS* gpos) {
    // Units in the air touch no ground and add no sound; the same goes for grid kinds not listed
    // below.
    if (SlgUnit_IsAirUnit(unit_index)) return;
    switch (SlgGrid_GetGridKind(gpos)) {
    case 2: gSoundSECall(128); break;
    case 4:
    case 5: gSoundSECall(126); break;
    case 6: gSoundSECall(127); break;
    default: break;
    }
}

void SlgSound_StopFootSE(int unit_index) {
    // The id is worked out afresh, so the unit's ride state must not change between start and
    // stop. A one-shot is left to run out.
    int id = SlgSound_GetFootSEID(unit_index);
    if (id != 0 && SlgSound_IsFootSELoop(unit_index)) gSoundSEStop(id);
}

// ---- Module life ----------------------------------------------------------------

void SlgSound_Init() {
    ClearWork();
    SlgEvent_ReserveSEWorkInit();
    SlgSound_SetReserveBGM(0, 0);
}

void SlgSound_Quit() {
    // Music and loops are stopped while the work still describes them; ClearWork comes last.
    gSoundStreamStop(BGM_CH_0);
    gSoundStreamStop(BGM_CH_1);
    SlgSound_StopMapSE(SOUND_MODE_EVENT);
    SlgSound_StopMapSE(SOUND_MODE_BATTLE);
    ClearWork();
}

void SlgSound_ReverveInit() {
    int map = SlgGameWork_GetMapID();
    // Map 344 gets the stronger setting, 60 against 40. Other maps reset the effect, so nothing
    // carries over from the previous battle.
    if (map == 344)
        gSoundSetReverve(4, 60);
    else if (map == 339 || map == 345 || (map >= 351 && map <= 360))
        gSoundSetReverve(4, 40);
    else
        gSoundResetReverve();
}

void SlgSound_ReverveQuit() { gSoundResetReverve(); }
