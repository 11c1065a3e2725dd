/*
 * Plays one cast of a magic on the battle grid, from choosing targets to freeing its data.
 * SlgRune_SetStartInfo claims a slot in a shared pool and works out the results in advance.
 * SlgRune_TaskStart then turns the casters, requests data and hands over to the step functions,
 * which build the effect, wait for its release bit, settle moves and statuses, and clear the slot.
 * The reaction functions take a slot index and a character, find that character's entry and use up
 * its stored hits or statuses. The usability checks near the end need no slot.
 */
#include "src/game/slg/slg_rune.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/efct/slg/slg_efct.h"
#include "src/game/g_event_dialog.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_attack.h"
#include "src/game/slg/slg_chant.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid_area.h"
#include "src/game/slg/slg_grid_area_make.h"
#include "src/game/slg/slg_grid_attr.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_number.h"
#include "src/game/slg/slg_rideon.h"
#include "src/game/slg/slg_sound.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unite.h"
#include "src/game/slg/sys/slg_magic.h"
#include "src/game/slg/sys/slg_sphere.h"
#include "src/game/sys/g_dataload.h"
#include "src/game/sys/g_dt.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

constexpr int MAGIC_TYPE_ITEM_LIKE = 1;   // recovery runes and items: anyone may be aimed at
constexpr int MAGIC_TYPE_UNITE = 3;
constexpr int MAGIC_TYPE_SCOM = 4;
constexpr int MAGIC_FLAG_BLAST_OFF = 16;
constexpr int MAGIC_FLAG_GO_THROUGH = 32;
// With this flag a cast keeps the direction it was given. Without it the slot stores -1, and the
// casters turn towards the base cell instead.
constexpr int MAGIC_FLAG_DIR = 64;
// Without this flag SlgRune_CheckTargetGrid refuses cells whose kind is for flying units, except
// during the attribute scan, which returns before that test.
constexpr int MAGIC_FLAG_FLY_CELL = 512;
constexpr int UNITE_STEAL = 20;
constexpr int UNITE_VOICE_BANK = 29;
constexpr int MAGIC_SWALLOW = 131;   // hits by attribute scan only the caster's partners

constexpr u64 ST_CHANT = 0x20000;
constexpr u64 ST_SWALLOWED = 0x40000;
constexpr u64 ST_WATER_SPECIAL = 0x4000000;
constexpr u64 ST_LASA_SPECIAL = 0x4000000000ull;
constexpr u64 ST_DEAD = 0x20000000;
// Combines 0x80000000 with the bit of ST_DEAD, 0x20000000.
constexpr u64 ST_OUT = 0xA0000000;
// Includes ST_CHANT (0x20000) and ST_SWALLOWED (0x40000) among its five bits, so changing either
// of those constants means changing this mask too.
constexpr u64 ST_NO_GO_THROUGH = 0xAE0000;

constexpr int MOTION_DAMAGE = 21;
constexpr int MOTION_RECOVER = 39;
constexpr int MOTION_NEUTRAL_BACK = 16;

// The data ids follow the magic ids; the header entries are per-magic values
// of which only the first and the last are known: the others are laid
// evenly between them (see docs/battle-magic.md).
constexpr bool NoEffectRow(int m) { return m == 0 || (m >= 36 && m <= 50) || m == 92; }
// A row without an effect keeps data_id and edh_id at 0, which the load steps read as nothing to
// load, and it uses up no data id: magic 35 gets 808 and magic 51 gets 809. The edh_id division
// truncates, so magic 2 gets 58097 + 2083 / 219 = 58106, while magic 220 lands exactly on 60180.
constexpr std::array<SLG_RUNE_EFCTDATA, SLG_RUNE_EFCTDATA_NUM> MakeEfctData() {
    std::array<SLG_RUNE_EFCTDATA, SLG_RUNE_EFCTDATA_NUM> t{};
    int data_id = 774;
    for (int m = 0; m < SLG_RUNE_EFCTDATA_NUM; m++) {
        t[m].magic_id = m;
        if (NoEffectRow(m)) continue;
        t[m].data_id = data_id++;
        t[m].edh_id = 58097 + (m - 1) * (60180 - 58097) / 219;
    }
    return t;
}
}  // namespace

// A const at namespace scope has internal linkage unless it is declared extern, so the keyword
// lets other source files link to the table.
extern const std::array<SLG_RUNE_EFCTDATA, SLG_RUNE_EFCTDATA_NUM> efct_data = MakeEfctData();

namespace {

// static_assert needs a constexpr object, and efct_data is merely const, so the same function is
// evaluated once more for the checks below.
constexpr auto kEfctData = MakeEfctData();
// These pin the gap of rows 36 to 50: the data ids must run on from 808 to 809 across it. A change
// to NoEffectRow that shifts the numbering stops the build here.
static_assert(kEfctData[1].data_id == 774 && kEfctData[35].data_id == 808 && kEfctData[51].data_id == 809);
static_assert(kEfctData[93].data_id == 850 && kEfctData[220].data_id == 977);
static_assert(kEfctData[1].edh_id == 58097 && kEfctData[220].edh_id == 60180);

// Model id of a unit's character and the monster it turns into.
constexpr int fishman_id_table[4][2] = {{275, 162}, {282, 163}, {283, 164}, {285, 165}};
// Support-command magics and their number of voice variants.
constexpr int scom_voice_table[4][2] = {{97, 1}, {98, 2}, {99, 2}, {100, 1}};
// Combined with the monster id from fishman_id_table before it goes to
// SlgUnit_UnitChangeFishmanStart.
constexpr int MONSTER_BIT = 1 << 28;

// The static object is the one pool that the whole module shares. It starts zeroed, so the slots
// read as free even before SlgRune_Init, and its address stays the same for the life of the
// program.
SLG_RUNE_LOCAL_WORK* local_work() {
    static SLG_RUNE_LOCAL_WORK w;
    return &w;
}

// Gives 0 for a unit without a character. That matches no row of fishman_id_table and no case of
// the voice wait switch, so callers need no test of their own.
int ModelOf(int unit) {
    const int chara = SlgUnit_GetCharaID(unit, 0);
    return chara > 0 ? SlgData_GetModelIDNow(chara) : 0;
}

bool SameCell(const SLGGRID_POS& a, const SLGGRID_POS& b) { return a.v == b.v && a.h == b.h; }

// The result is not checked against the grid here. Both callers pass it to SlgGrid_CheckUse before
// they use it as a destination.
SLGGRID_POS Neighbour(const SLGGRID_POS& p, int dir) {
    SLGGRID_POS n;
    SlgGrid_GetDirOffsetPos(&n, &p, dir);
    return n;
}

// Select types 3 and 21 want partners and the others want non-partners, unless the magic is
// item-like. For a partner with magic type 2, select 3 gives true and select 2 gives false.
bool Accepts(int select, int magic_type, bool partner) {
    return magic_type == MAGIC_TYPE_ITEM_LIKE || (select == 3 || select == 21 ? partner : !partner);
}

// ---- Start information -----------------------------------------------------------------------

void AddTargetEntry(SLG_RUNE_WORK* w, int magic, int source, int unit, int flag) {
    // Past the 47 entries a magic has nothing to record a unit in: the
    // attribute scan alone can reach every unit of the battle.
    if (w->target_nums >= SLG_RUNE_TARGET_MAX) return;
    // Stays -1 unless this is a repeated pick with a usable first entry. The search stops at the
    // first match, so a third pick of a unit gathers into the same entry as the second.
    int earlier = -1;
    if (flag & SLG_RUNE_TFLAG_REPEAT)
        for (int i = 0; i < w->target_nums; i++)
            if (w->target_index[i] == unit && w->target_result[i].unit_index == unit) {
                earlier = i;
                break;
            }
    // A repeated pick of a unit whose first pick failed has nothing to gather into.
    if (earlier < 0) flag &= ~SLG_RUNE_TFLAG_REPEAT;
    const int n = w->target_nums;
    SlgMagicResult* fresh = &w->target_result[n];
    std::memset(fresh, 0, sizeof *fresh);
    w->target_index[n] = static_cast<short>(unit);
    // Index of the cell that SlgRune_AddTarget has just appended, so the cell must be stored
    // before this function runs. step_load_wait later uses it to match entries to cells.
    w->target_posno[n] = w->gpos_nums - 1;
    SlgMagicResult* r = earlier >= 0 ? &w->target_result[earlier] : fresh;
    SlgCalc_GetMagicResult_Target(r, magic, source, unit, flag);
    // Just one caster is flagged: the first in the list whose character passes the trauma check
    // against this target.
    if (r->is_trauma) {
        for (int s = 0; s < w->source_nums; s++)
            if (SlgData_CheckZavTrauma(SlgUnit_GetCharaID(w->source_index[s], 0), SlgUnit_GetCharaID(unit, 0))) {
                SlgUnit_SetTurnFlag(w->source_index[s], 0x100, 1);
                break;
            }
    }
    // A repeat still gets its own entry so that the effect sees one target per pick, but the
    // calculated result stays in the earlier entry. The new one carries the unit, the reaction and
    // the air flag. Its move_flag stays 0, so the unit is not moved twice.
    if (earlier >= 0) {
        fresh->unit_index = static_cast<short>(unit);
        if (r->damage_count > 0) fresh->result = r->result;
        if (r->is_invalid_air) fresh->is_invalid_air = 1;
    }
    w->target_nums++;
}

// Draws cells with replacement, so the same cell or unit can come up several times. With
// units_only the pool holds occupied cells alone, and an empty pool leaves the magic without
// targets.
void PickRandom(SLG_RUNE_WORK* w, int magic, const SLGGRID_POS* cells, int count, int picks, bool units_only) {
    SLGGRID_POS pool[SLGGRID_AREA_POS_MAX];
    int n = 0;
    for (int i = 0; i < count; i++)
        if (!units_only || SlgUnit_GetUnitIndex(&cells[i]) >= 0) pool[n++] = cells[i];
    if (n == 0) return;
    short picked[SLGUNIT_MAX] = {};
    for (int k = 0; k < picks; k++) {
        const SLGGRID_POS& p = pool[SlgRand(1, n)];
        const int unit = SlgUnit_GetUnitIndex(&p);
        int flag = SLG_RUNE_TFLAG_RANDOM;
        if (unit >= 0 && unit < SLGUNIT_MAX) {
            // The mark is set at the first draw even if SlgRune_AddTarget then refuses the unit,
            // so REPEAT means drawn before, not recorded before. AddTargetEntry drops the flag
            // again when it finds no earlier entry.
            if (picked[unit]) flag |= SLG_RUNE_TFLAG_REPEAT;
            picked[unit] = 1;
        }
        SlgRune_AddTarget(w, magic, w->unit_index, &p, flag);
    }
}

// The slot owns the array that SlgRune_SetStartInfo allocated. Resetting the pointer and the count
// makes a second call do nothing.
void FreeCells(SLG_RUNE_WORK* w) {
    if (w->gpos) zuFree(w->gpos);
    w->gpos = nullptr;
    w->gpos_nums = 0;
}

bool AnyOf(const short* list, int n, int unit) {
    for (int i = 0; i < n; i++)
        if (list[i] == unit) return true;
    return false;
}

// ---- The rune task ---------------------------------------------------------------------------

int step_load_wait(void* data);
int step_start(void* data);
int step_steal_start(void* data);
int step_steal_wait(void* data);
int step_rune_wait(void* data);
int step_efct_wait(void* data);
int step_destroy(void* data);

bool IsUnite(const SLG_RUNE_WORK* w) { return w->magic_type == MAGIC_TYPE_UNITE; }
// Asks the unit's present status at each call instead of remembering an answer. SlgRune_TaskStart
// uses it to pick the source of the chant tasks and step_load_wait to decide whether to wait for
// them, so the status has to be the same at both points.
bool ChantsAcrossTurns(const SLG_RUNE_WORK* w) { return SlgUnit_CheckStatus(w->unit_index, ST_CHANT) != 0; }

// The released bit, or the 120 s cap; 1 when the wait is over.
bool ReleasedOrTimedOut(SLG_RUNE_WORK* w) {
    const bool released = w->efct_header && (w->efct_header->core.flg & SLG_RUNE_EFCT_FLG_RELEASE);
    // Without an effect nothing could ever set the release bit, so the wait ends at once instead
    // of running to the cap.
    if (!w->efct_header || released || w->force_timer >= SLG_RUNE_FORCE_TIME) {
        w->force_timer = 0.0f;
        return true;
    }
    w->force_timer += gGetDT();
    return false;
}

// Waits for voices, effect data and chants, then builds the effect and hands it the cells, targets
// and casters. Returning 0 without changing the step runs it again from the top, so anything
// placed before the last early return has to bear being repeated.
int step_load_wait(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (!SlgSound_IsVoiceDataTransEnd()) return 0;
    if (IsUnite(w) && !SlgSound_IsUniteVoiceDataTransEnd()) return 0;
    // sync_code means something only when SlgRune_TaskStart requested a load, which load_flag
    // records.
    if (w->load_flag && gDataLoadSync(w->sync_code)) return 0;
    // A chant carried over from an earlier turn is looping, so its loop flag is cleared and the
    // cast goes on. A chant started for this cast is waited for instead.
    if (ChantsAcrossTurns(w)) {
        for (SLGTASK* t : w->chant_task) SlgTask_SetLoopFlag(t, 0);
    } else {
        for (SLGTASK* t : w->chant_task)
            if (SlgTask_IsWait(t)) return 0;
    }
    if (w->efct_data && w->efct_data->edh_id) {
        // Creating the effect can take several calls, so the header data is attached just the
        // first time. ReleaseWork uses the same pointer to decide whether there is something to
        // detach.
        if (!w->efct_init_data) w->efct_init_data = EfctLoadingDataHeaderAttachAllData(w->efct_data->edh_id);
        if (w->efct_init_data) {
            if (!EfctBasicCreateRecursive(&w->efct_header, w->efct_init_data)) return 0;
            // Passes on the slot index, the same number that the reaction functions take as
            // work_index.
            if (w->efct_header && w->efct_header->core.id == 62)
                SlgAccess_SetSlgIndex(w->efct_header, 0x10000, w->index);
        }
    }
    int area_n = 0;
    if (w->efct_header &&
        SlgGrid_GetAreaDataTopAddress(SlgUnit_GetMagicArea(w->unit_index, w->magic_id, 1), &area_n)) {
        // Walks cells and target entries side by side. The entry index never moves back, which
        // works because entries are added in cell order and target_posno therefore never
        // decreases. With three cells and target_posno {0, 2}, cell 0 gets entry 0, cell 1 is
        // reported empty and cell 2 gets entry 1.
        int e = 0;
        for (int i = 0; i < w->gpos_nums; i++) {
            SubCharacter* sc = nullptr;
            int reaction = 0;
            bool any = false;
            while (e < w->target_nums && w->target_posno[e] == i) {
                const SlgMagicResult& r = w->target_result[e];
                // A target marked is_invalid_air is passed without its character, though its cell
                // and reaction still reach the effect.
                sc = r.is_invalid_air ? nullptr : SlgUnit_GetSCP(w->target_index[e], 0);
                reaction = r.result;
                any = true;
                EMCSlgAddGridAndTargetChara(w->efct_header, w->gpos[i].h, w->gpos[i].v, sc, reaction);
                e++;
            }
            // Cells without a target entry are reported as well, so the effect covers the full
            // list of cells and not just the units that were hit.
            if (!any) EMCSlgAddGridAndTargetChara(w->efct_header, w->gpos[i].h, w->gpos[i].v, nullptr, 0);
        }
    }
    w->scp = SlgUnit_GetSCP(w->unit_index, 0);
    if (w->efct_header) {
        zuFVec pos;
        SlgGrid_GetCenterWorldPos(&pos, &w->base_gpos);
        pos.y -= 2.5f;
        EfctBasicSetLocalPos(w->efct_header, &pos);
        for (int s = 0; s < w->source_nums; s++)
            EMCSlgAddSourceChara(w->efct_header, SlgUnit_GetSCP(w->source_index[s], 0), w->source_result[s].result);
        EMCSlgSetTargetCenterGrid(w->efct_header, w->base_gpos.h, w->base_gpos.v);
        EMCSlg2ndInit(w->efct_header);
    }
    int last_wait = 0;
    if ((w->magic_type == 1 || w->magic_type == 5) && gSlgSphereIsSupportCommandSphere(w->rune_id)) {
        SlgSound_CallVoice(w->source_index[0], 6 + SlgRand(1, 2));
    } else if (w->magic_type == MAGIC_TYPE_SCOM) {
        for (const auto& row : scom_voice_table)
            if (row[0] == w->magic_id) SlgSound_CallVoice(w->source_index[0], 6 + SlgRand(1, row[1]));
    } else {
        // Each caster gets a voice task delayed by the frames of its own model. last_wait ends up
        // with the delay of the final caster in the list.
        for (int s = 0; s < w->source_nums; s++) {
            last_wait = SlgRune_GetMgcVoiceWaitFrame(w->source_index[s]);
            SLGTASK* t = SlgTask_AddTaskMain_WaitTime(SLG_RUNE_VOICE_TASK_PRI, _slgrune_call_mgcvoice, nullptr,
                                                      "_slgrune_call_mgcvoice", gGetFtoT(last_wait));
            SlgTask_SetUnitIndex(t, w->source_index[s]);
        }
    }
    // Holding back the next step by the same time as that voice task lets the effect and the voice
    // begin together. For model 100 this is 32 frames, converted by gGetFtoT.
    if (last_wait > 0) SlgTask_SetWaitTime(gGetFtoT(last_wait));
    else SlgTask_SetContinue(1);
    SlgTask_ChangeFuncMain(step_start, "step_start");
    return 0;
}

int step_start(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (w->efct_header) {
        EfctBasicStart(w->efct_header);
        EfctBasicStartInst(w->efct_header);
    }
    SlgRuneStartEfcts();
    // Zero or more tells step_rune_wait that the release has not been seen yet. A negative value
    // here would make it skip the wait.
    w->force_timer = 0.0f;
    if (IsUnite(w) && w->unite_id == UNITE_STEAL) {
        w->steal_counter = 0;
        SlgTask_ChangeFuncMain(step_steal_start, "step_steal_start");
    } else {
        SlgTask_ChangeFuncMain(step_rune_wait, "step_rune_wait");
    }
    return 0;
}

// Hands out stolen items one at a time. Each success shows a dialog and goes to step_steal_wait,
// which comes back here for the next target. Once no target is left, the cast joins the normal
// path at step_rune_wait.
int step_steal_start(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (!ReleasedOrTimedOut(w)) return 0;
    for (int i = w->steal_counter; i < w->target_nums; i++) {
        const int unit = w->target_index[i];
        const int slot = SlgCalc_GetStealResult(-1, unit, 1);
        if (slot < 0) continue;
        const int chara = SlgUnit_GetCharaID(unit, 0);
        SlgData_SetStealItemFlag(chara, slot, 1);
        const int item = SlgData_GetStealItemID(chara, slot), nums = SlgData_GetStealItemNums(chara, slot);
        SlgGameWork_AddStageItem(item, nums);
        gEventDialogAddItemGet(item, nums);
        // The search resumes after this target. If target 1 of 4 gave an item, the counter becomes
        // 2 and the next pass looks at targets 2 and 3, so nobody is robbed twice.
        w->steal_counter = static_cast<short>(i + 1);
        SlgTask_ChangeFuncMain(step_steal_wait, "step_steal_wait");
        return 0;
    }
    w->steal_counter = static_cast<short>(w->target_nums);
    SlgTask_SetWaitTime(0.2f);
    SlgTask_ChangeFuncMain(step_rune_wait, "step_rune_wait");
    return 0;
}

int step_steal_wait(void*) {
    // A nonzero result means the item dialog is still open.
    if (gEventDialogExec()) return 0;
    SlgTask_ChangeFuncMain(step_steal_start, "step_steal_start");
    return 0;
}

// Covers statuses that no earlier SlgRune_ChangeStatus call has applied. That function empties the
// status lists it has used, so what was already applied during the effect is not applied again.
void ApplyPendingStatus(SLG_RUNE_WORK* w, int unit, const SlgMagicResult& r) {
    if (SlgRune_IsChangeStatusByResultWork(&r)) SlgRune_ChangeStatus(w->index, SlgUnit_GetSCP(unit, 0));
}

// The turning point of the cast: after the release and the end of the unit movements, the lasting
// results are written to the grid, the battle state and the units, in one pass.
int step_rune_wait(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    // A negative timer means the release was already seen. Without that mark, a cast that ended by
    // the time limit would start another 120 s wait while its units are still moving.
    if (w->force_timer >= 0.0f && !ReleasedOrTimedOut(w)) return 0;
    // Released: from here the timer only marks that the release was seen.
    w->force_timer = -1.0f;
    // The movements have to end first, because the code below puts these units on their final
    // cells.
    for (int s = 0; s < w->source_nums; s++)
        if (w->source_result[s].move_flag && !SlgUnit_MoveEnd(w->source_index[s])) return 0;
    for (int i = 0; i < w->target_nums; i++)
        if (w->target_result[i].move_flag && !SlgUnit_MoveEnd(w->target_index[i])) return 0;
    // Starts step_efct_wait with a fresh limit; the -1 set above must not carry over into it.
    w->force_timer = 0.0f;
    // Zero turns means the magic leaves the attributes of its cells alone.
    if (const int turns = gSlgMagicGetAttributeChangeTurn(w->magic_id)) {
        const int atr = gSlgMagicGetAttributeChange(w->magic_id);
        for (int i = 0; i < w->gpos_nums; i++) SlgGrid_ChangeGridAttribute(&w->gpos[i], atr, turns);
    }
    // Fades the uninvolved units back in, the counterpart of the fade-out in SlgRune_TaskStart.
    if (IsUnite(w)) SlgRune_OtherUnitDisp(w, 1);
    // These statuses belong to the battle as a whole and not to a unit. The index is held to the
    // table size, and empty entries are skipped.
    const SlgMagicResult& g = w->game_result;
    for (int k = 0; k < g.status_on_nums && k < SLG_MAGIC_STATUS_MAX; k++) {
        if (!g.status_on[k]) continue;
        SlgGameWork_SetStatus(static_cast<int>(g.status_on[k]), 1);
        SlgGameWork_SetStatusParam(static_cast<int>(g.status_on[k]), g.status_on_time[k]);
    }
    for (int s = 0; s < w->source_nums; s++) {
        const int u = w->source_index[s];
        SlgUnit_SwitchRideOnPosAdjust(u, 1);
        const SLGUNIT_WORK* uw = SlgUnit_GetUnitWork(u);
        // In a unite attack the joined casters turn back to dir_bak, while the unit that started
        // it keeps its current direction. A normal caster keeps its direction too.
        if (uw) SlgUnit_ChangeDirForBattle(u, IsUnite(w) && u != w->unit_index ? uw->dir_bak : uw->dir);
        ApplyPendingStatus(w, u, w->source_result[s]);
    }
    for (int i = 0; i < w->target_nums; i++) {
        SlgUnit_SwitchRideOnPosAdjust(w->target_index[i], 1);
        ApplyPendingStatus(w, w->target_index[i], w->target_result[i]);
    }
    // The grid status is updated right after each change of position, so the occupied cells follow
    // the unit. Casters are placed before targets.
    for (int s = 0; s < w->source_nums; s++)
        if (w->source_result[s].move_flag) {
            SlgUnit_SetPos(w->source_index[s], &w->source_result[s].move_gpos);
            SlgUnit_UpdateGridStatusByUnit(w->source_index[s]);
        }
    for (int i = 0; i < w->target_nums; i++)
        if (w->target_result[i].move_flag) {
            SlgUnit_SetPos(w->target_index[i], &w->target_result[i].move_gpos);
            SlgUnit_UpdateGridStatusByUnit(w->target_index[i]);
        }
    SlgRuneEndEfcts();
    SlgTask_WaitCancel();
    SlgTask_ChangeFuncMain(step_efct_wait, "step_efct_wait");
    return 0;
}

// Waits until the effect is no longer active, with the same time limit as the release wait, so an
// effect that never ends cannot hold up the battle for good.
int step_efct_wait(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (w->efct_header && (w->efct_header->core.flg & SLG_RUNE_EFCT_FLG_ACTIVE) &&
        w->force_timer < SLG_RUNE_FORCE_TIME) {
        w->force_timer += gGetDT();
        return 0;
    }
    w->force_timer = 0.0f;
    // Begins bringing back the enemy voices. step_destroy waits for that transfer before the slot
    // goes away.
    if (IsUnite(w)) SlgSound_RestoreEnemyVoice();
    SlgTask_ChangeFuncMain(step_destroy, "step_destroy");
    return 0;
}

// at_once is for SlgRune_Quit, which destroys the effect on the spot. step_destroy has already
// taken it apart over several calls and passes false.
void ReleaseWork(SLG_RUNE_WORK* w, bool at_once) {
    if (w->efct_header && at_once) EfctBasicDestroy(w->efct_header, 1, 0);
    w->efct_header = nullptr;
    if (w->efct_init_data && w->efct_data) EfctLoadingDataHeaderDetachAllData(w->efct_data->edh_id);
    if (w->load_flag && w->efct_data) gDataFree(static_cast<u_int>(w->efct_data->data_id));
    FreeCells(w);
    // Has to come last: it wipes the pointers and flags that the lines above need, and by clearing
    // the be field it also returns the slot to the pool.
    std::memset(w, 0, sizeof *w);
}

int step_destroy(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (IsUnite(w) && !SlgSound_IsEnemyVoiceDataTransEnd()) return 0;
    if (w->efct_header) {
        // The destroy call gives back the header while work is left, so this step repeats until it
        // returns null. Magic 188 gets a second call in the same pass.
        w->efct_header = EfctBasicDestroyRecursive(w->efct_header, 1, 0);
        if (w->efct_header && w->magic_id == 188) w->efct_header = EfctBasicDestroyRecursive(w->efct_header, 1, 0);
        if (w->efct_header) return 0;
    }
    ReleaseWork(w, false);
    return 1;
}

// ---- Reactions -------------------------------------------------------------------------------

SLG_RUNE_WORK* Work(int work_index) { return SlgRune_GetWork(work_index); }

// Without the null test, a null scp would match a unit for which SlgUnit_GetSCP also gives null.
bool IsChara(int unit, SubCharacter* scp) { return scp && SlgUnit_GetSCP(unit, 0) == scp; }

// The first target entry (then caster) of that character passing `want`.
template <class F>
SlgMagicResult* FindEntry(SLG_RUNE_WORK* w, SubCharacter* scp, bool targets, bool sources, F want, int* unit) {
    // The unit is written only on a match, so a caller's -1 survives a failed search. The
    // condition is tested per entry, so a unit with several entries is found at the first one that
    // still qualifies, not simply at its first one.
    for (int i = 0; targets && i < w->target_nums; i++)
        if (IsChara(w->target_index[i], scp) && want(w->target_result[i])) {
            *unit = w->target_index[i];
            return &w->target_result[i];
        }
    for (int s = 0; sources && s < w->source_nums; s++)
        if (IsChara(w->source_index[s], scp) && want(w->source_result[s])) {
            *unit = w->source_index[s];
            return &w->source_result[s];
        }
    return nullptr;
}

// Voice work and results are parallel arrays, so the position of r in its array picks the voice
// entry. r must be a pointer into this slot, not a copy; a result outside both arrays, such as
// game_result, gives null.
SLG_RUNE_VOICE* VoiceOf(SLG_RUNE_WORK* w, const SlgMagicResult* r) {
    if (r >= w->target_result && r < w->target_result + SLG_RUNE_TARGET_MAX)
        return &w->tvoice_work[r - w->target_result];
    if (r >= w->source_result && r < w->source_result + SLG_RUNE_SOURCE_MAX)
        return &w->svoice_work[r - w->source_result];
    return nullptr;
}

// The voice entry holds no unit, so the unit travels as the task's unit index, where
// _slgrune_callvoice reads it.
void AddVoiceTask(SLG_RUNE_VOICE* v, int unit) {
    SLGTASK* t = SlgTask_AddTaskMain(SLG_RUNE_VOICE_TASK_PRI, _slgrune_callvoice, v, "_slgrune_callvoice");
    SlgTask_SetUnitIndex(t, unit);
}

// Takes the next hit of an entry: its value, 0 when none is left.
int NextHit(SlgMagicResult* r) {
    // Hits are taken from the end of the table: with damage_count 3 the calls return entries 2, 1
    // and 0, and then 0 for none left. A count beyond the table reads entry 0.
    if (r->damage_count <= 0) return 0;
    r->damage_count--;
    return r->damage_table[r->damage_count < SLG_MAGIC_DAMAGE_TABLE_MAX ? r->damage_count : 0];
}

}  // namespace

// ---- Module life -------------------------------------------------------------------------------

void SlgRune_Init() { std::memset(local_work(), 0, sizeof(SLG_RUNE_LOCAL_WORK)); }

// Effects and data are released before the pool is zeroed, because the slots hold the only
// pointers by which this module can find them.
void SlgRune_Quit() {
    for (SLG_RUNE_WORK& w : local_work()->work)
        if (w.be) ReleaseWork(&w, true);
    SlgRune_Init();
}

// A slot counts as running from SlgRune_SetStartInfo until ReleaseWork, so also before its task
// has made a first step.
int SlgRune_IsTaskRunning() {
    for (const SLG_RUNE_WORK& w : local_work()->work)
        if (w.be) return 1;
    return 0;
}

SLG_RUNE_WORK* SlgRune_GetWork(int work_index) {
    // A free slot gives null just like an index out of range. The reaction functions rely on this
    // to do nothing once a cast is over.
    if (work_index < 0 || work_index >= SLG_RUNE_WORK_MAX) return nullptr;
    SLG_RUNE_WORK* w = &local_work()->work[work_index];
    return w->be ? w : nullptr;
}

// ---- Start information -------------------------------------------------------------------------

SLG_RUNE_WORK* SlgRune_SetStartInfo(int rune_id, int magic_id, int unit_index, const SLGGRID_POS* base_gpos,
                                    int dir) {
    // Takes the first free slot, or returns null if none is free, and fills it in an order that
    // matters. Casters come first, then cells and targets, then the caster results, which need the
    // first target, then movement, and last the experience, which reads both result lists.
    SLG_RUNE_WORK* w = nullptr;
    for (int i = 0; i < SLG_RUNE_WORK_MAX && !w; i++)
        if (!local_work()->work[i].be) w = &local_work()->work[i];
    if (!w) return nullptr;
    std::memset(w, 0, sizeof *w);
    w->be = 1;
    w->index = static_cast<char>(w - local_work()->work);
    const int area_type = SlgUnit_GetMagicArea(unit_index, magic_id, 1);
    const int select = gSlgMagicGetSelectType(magic_id);
    const bool through = gSlgMagicIsThrough(magic_id) != 0;
    w->magic_id = static_cast<short>(magic_id);
    w->rune_id = static_cast<short>(rune_id);
    w->unit_index = unit_index;
    if (base_gpos) w->base_gpos = *base_gpos;
    w->magic_type = static_cast<char>(gSlgMagicGetMagicType(magic_id));
    // An id outside the table leaves null. The load and effect steps test for it and run the cast
    // without an effect.
    w->efct_data = magic_id >= 0 && magic_id < SLG_RUNE_EFCTDATA_NUM ? &efct_data[magic_id] : nullptr;
    // The -1 also makes SlgRune_GetBlastOffPos derive the push direction from the positions of the
    // caster and the base cell.
    w->dir = static_cast<char>(gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_DIR) ? dir : -1);
    if (IsUnite(w)) {
        w->unite_id = static_cast<short>(SlgUnite_MagicID2UniteID(magic_id));
        // The clamp keeps the number of joined units within the source arrays of the slot.
        w->source_nums = std::clamp(SlgUnite_GetJoinCharaNums(w->unite_id), 0, SLG_RUNE_SOURCE_MAX);
        for (int s = 0; s < w->source_nums; s++)
            w->source_index[s] = static_cast<short>(SlgUnite_GetJoinUnitIndex(w->unite_id, s));
    } else {
        w->source_nums = 1;
        w->source_index[0] = static_cast<short>(unit_index);
    }
    for (short& c : w->source_crune) c = static_cast<short>(rune_id);

    int count = 0;
    SLGGRID_POS* cells = SlgGrid_GetReverseAreaDataInfoCheck(area_type, &count, unit_index, magic_id, w->dir, base_gpos);
    if (!cells) count = 0;
    int atr_cells = 0;
    for (int k = 0; k < 2; k++) {
        w->target_atr[k] = static_cast<char>(gSlgMagicGetTargetAttribute(magic_id, k));
        if (w->target_atr[k]) atr_cells += SlgGrid_GetGridAttributeNums(w->target_atr[k]);
    }
    // An upper bound, since each SlgRune_AddTarget call appends at most one cell. A select 25
    // magic with 12 area cells and no target attribute gets 12 + 10 = 22 places and fills at most
    // 10. With both attributes set, their cells are counted separately, because the scan may add a
    // cell once for each.
    const int room = count + atr_cells + (select == 24 ? 8 : select == 25 ? 10 : 0);
    if (room > 0) w->gpos = static_cast<SLGGRID_POS*>(zuCalloc(room, sizeof(SLGGRID_POS)));
    // Cells are appended only while the array has room for them.
    if (select == 24) {
        PickRandom(w, magic_id, cells, count, 8, true);
    } else if (select == 25) {
        PickRandom(w, magic_id, cells, count, 10, false);
    } else {
        for (int i = 0; i < count; i++) {
            SlgRune_AddTarget(w, magic_id, unit_index, &cells[i], i == 0 ? SLG_RUNE_TFLAG_FIRST : 0);
            // A magic that does not pass through stops at the first occupied cell, even if that
            // unit was refused as a target. With a unit on cell 2 of the area, cells 0 to 2 are
            // tried and the rest are left out.
            if (!through && SlgUnit_GetUnitIndex(&cells[i]) >= 0) break;
        }
    }
    // Besides the area, this looks at the whole grid for occupied cells with one of the target
    // attributes. Attribute 0 matches nothing. If a unit was already hit through the area,
    // SlgRune_AddTarget records the cell but not a second entry.
    if (atr_cells > 0) {
        for (int v = 0; v < SlgGrid_GetNumsV(); v++)
            for (int h = 0; h < SlgGrid_GetNumsH(); h++) {
                const SLGGRID_POS p = {static_cast<s8>(v), static_cast<s8>(h)};
                if (SlgUnit_GetUnitIndex(&p) < 0) continue;
                const int a = SlgGrid_GetGridAttribute(&p);
                for (int k = 0; k < 2; k++)
                    if (a && a == w->target_atr[k]) SlgRune_AddTarget(w, magic_id, unit_index, &p, SLG_RUNE_TFLAG_ATTRIBUTE);
            }
    }
    const int first_target = w->target_nums > 0 ? w->target_index[0] : -1;
    for (int s = 0; s < w->source_nums; s++)
        SlgCalc_GetMagicResult_Source(&w->source_result[s], magic_id, w->source_index[s], first_target);
    // Passing through a target wins over pushing it away when a magic has both flags.
    if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_GO_THROUGH))
        SlgRune_GetGoThroughPos(w, magic_id, unit_index, base_gpos);
    else if (gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_BLAST_OFF))
        SlgRune_GetBlastOffPos(w, magic_id, unit_index, base_gpos, w->dir);
    SlgCalc_GetMagicResult_Game(&w->game_result, magic_id);
    SlgCalc_GetMagicExp(rune_id, magic_id, w->source_result, w->source_nums, w->target_result, w->target_nums);
    for (int s = 0; s < w->source_nums; s++) SlgUnit_AddTurnExp(w->source_result[s].unit_index, w->source_result[s].exp);
    // The rotated area is a temporary belonging to this function, and it can go now because the
    // slot holds its own copy of the cells it needs.
    if (cells) SlgGrid_DestroyRotateAreaData(cells);
    return w;
}

void SlgRune_AddTarget(SLG_RUNE_WORK* w, int magic_id, int source_index, const SLGGRID_POS* gpos, int target_flag) {
    // The cell is stored before the unit is judged, so the effect also covers cells that are empty
    // or whose unit is no valid target.
    if (!w || !gpos) return;
    const int unit = SlgUnit_GetUnitIndex(gpos);
    bool skip_unit_test = false;
    // In the attribute scan this magic drops empty cells and non-partners before the cell is
    // stored. The partners that remain skip SlgRune_CheckTargetChara.
    if (magic_id == MAGIC_SWALLOW && (target_flag & SLG_RUNE_TFLAG_ATTRIBUTE)) {
        if (unit < 0 || !SlgUnit_IsPartner(source_index, unit)) return;
        skip_unit_test = true;
    }
    if (!SlgRune_CheckTargetGrid(magic_id, gpos, target_flag)) return;
    if (!w->gpos) return;
    w->gpos[w->gpos_nums++] = *gpos;
    if (unit < 0) return;
    const int select = gSlgMagicGetSelectType(magic_id);
    // A unit normally gets one entry however many of its cells are hit. The random types 24 and 25
    // are exempt, because hitting the same unit again is part of their draw.
    if (select != 24 && select != 25 && AnyOf(w->target_index, w->target_nums, unit)) return;
    if (!skip_unit_test && !SlgRune_CheckTargetChara(magic_id, source_index, unit, gpos)) return;
    AddTargetEntry(w, magic_id, source_index, unit, target_flag);
}

int SlgRune_CheckTargetGrid(int magic_id, const SLGGRID_POS* gpos, int target_flag) {
    if (!gpos) return 0;
    // Cells with a ship, or out of reach for the cursor, are refused before the flag is looked at,
    // so this applies to the attribute scan too.
    if (SlgAI_GetShipUnitIndex(gpos) != -1 || !SlgGrid_CheckCursorMove(gpos)) return 0;
    if (target_flag & SLG_RUNE_TFLAG_ATTRIBUTE) return 1;
    if (!gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_FLY_CELL) && SlgGrid_IsFlyUnitOnly(SlgGrid_GetGridKind(gpos)))
        return 0;
    const int select = gSlgMagicGetSelectType(magic_id);
    // Select types 20 to 23 work just on cells that have the magic's own attribute.
    if (select >= 20 && select <= 23 && SlgGrid_GetGridAttribute(gpos) != gSlgMagicGetAttribure(magic_id)) return 0;
    return 1;
}

int SlgRune_CheckTargetChara(int magic_id, int source_index, int target_index, const SLGGRID_POS* target_gpos) {
    const int type = gSlgMagicGetMagicType(magic_id);
    const bool partner = SlgUnit_IsPartner(source_index, target_index) != 0;
    const int select = gSlgMagicGetSelectType(magic_id);
    const bool same_atr = target_gpos && SlgGrid_GetGridAttribute(target_gpos) == gSlgMagicGetAttribure(magic_id);
    // A select type not listed here, such as 1 or 23, accepts no unit, although its cells can
    // still be recorded for the effect.
    switch (select) {
    case 2:
    case 3: return Accepts(select, type, partner);
    case 4: return 1;
    case 14: return target_index == source_index;
    case 15: return partner && target_index != source_index;
    case 20:
    case 21: return same_atr && Accepts(select, type, partner);
    case 22: return same_atr;
    case 24:
    case 25: return type == MAGIC_TYPE_ITEM_LIKE;
    default: return 0;
    }
}

// ---- Movement ----------------------------------------------------------------------------------

int SlgRune_GetUseMagicAfterPos(int unit_index, int magic_id, const SLGGRID_POS* source_gpos,
                                const SLGGRID_POS* target_gpos, SLGGRID_POS* after_gpos) {
    if (!source_gpos || !target_gpos || !after_gpos) return 0;
    *after_gpos = *source_gpos;
    // after_gpos already holds the start cell, so every refusal from here on leaves the caster
    // where it is.
    if (!gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_GO_THROUGH)) return 0;
    const int d = SlgGrid_GetPosDir(source_gpos, target_gpos);
    // The landing cell lies one step beyond the target in the same direction: a caster at h 5
    // aiming at h 6 would land at h 7. Both steps must be passable, and the landing cell usable
    // and empty.
    const SLGGRID_POS land = Neighbour(*target_gpos, d);
    const int jump = SlgUnit_GetJumpPower(unit_index);
    if (SlgUnit_GetMoveCostOneGrid(unit_index, source_gpos, d, jump, 0) < 0) return 0;
    if (SlgUnit_GetMoveCostOneGrid(unit_index, target_gpos, d, jump, 0) < 0) return 0;
    if (!SlgGrid_CheckUse(&land) || SlgUnit_GetUnitIndex(&land) >= 0) return 0;
    *after_gpos = land;
    return 1;
}

int SlgRune_GetGoThroughPos(SLG_RUNE_WORK* w, int magic_id, int unit_index, const SLGGRID_POS* magic_gpos) {
    if (!w || !magic_gpos) return 0;
    const int on_cell = SlgUnit_GetUnitIndex(magic_gpos);
    if (on_cell >= 0 && SlgUnit_GetSpecialObjType(on_cell) == 4) return 0;
    if (SlgUnit_CheckStatus(unit_index, ST_NO_GO_THROUGH)) return 0;
    SLGGRID_POS from, after;
    SlgUnit_GetPos(unit_index, &from);
    if (!SlgRune_GetUseMagicAfterPos(unit_index, magic_id, &from, magic_gpos, &after)) return 0;
    // Only the first caster is moved. The position is just noted here; the unit gets there through
    // SlgRune_StartSpecialMove and step_rune_wait.
    w->source_result[0].move_gpos = after;
    w->source_result[0].move_flag = 1;
    return 1;
}

int SlgRune_GetBlastOffPos(SLG_RUNE_WORK* w, int, int unit_index, const SLGGRID_POS* base_gpos, int dir) {
    if (!w) return 0;
    int d = dir;
    if (d == -1 && base_gpos) {
        SLGGRID_POS from;
        SlgUnit_GetPos(unit_index, &from);
        d = SlgGrid_GetPosDir(&from, base_gpos);
    }
    if (d < 0 || d > 3) return 0;
    const int jump = SlgUnit_GetJumpPower(unit_index);
    // Runs from the last target to the first so that units further along are decided before those
    // behind them. If A stands before B and B can move on, A may take the cell B leaves; if B is
    // stuck, A stays as well. This relies on the nearer unit coming earlier in the list.
    for (int i = w->target_nums - 1; i >= 0; i--) {
        const int u = w->target_index[i];
        // Units of any size other than 0 are never pushed.
        if (SlgUnit_GetUnitSize(u) != 0) continue;
        SLGGRID_POS at;
        SlgUnit_GetPos(u, &at);
        if (SlgUnit_GetMoveCostOneGrid(u, &at, d, jump, 0) < 0) continue;
        const SLGGRID_POS next = Neighbour(at, d);
        if (!SlgGrid_CheckUse(&next)) continue;
        const int other = SlgUnit_GetUnitIndex(&next);
        bool free_cell = other < 0;
        // Looks only at later entries, whose moves are already decided. An occupied cell counts as
        // free when its unit is itself a target that is about to be pushed away.
        for (int j = i + 1; !free_cell && j < w->target_nums; j++)
            if (w->target_index[j] == other && w->target_result[j].move_flag) free_cell = true;
        if (!free_cell) continue;
        w->target_result[i].move_gpos = next;
        w->target_result[i].move_flag = 1;
    }
    return 1;
}

// ---- The task's first step and other services ----------------------------------------------

int SlgRune_TaskStart(void* data) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    if (!w || !w->be) return 1;
    for (int s = 0; s < w->source_nums; s++) {
        const int u = w->source_index[s];
        if (IsUnite(w)) SlgUnit_BackUpPos(u);
        if (gSlgMagicCheckFlag(w->magic_id, MAGIC_FLAG_DIR)) {
            // In a unite attack each unit asks for its own direction. A result of -1 leaves it
            // facing as it was.
            const int d = IsUnite(w) ? SlgUnite_GetInitUnitDir(w->unite_id, u, &w->base_gpos, w->dir) : w->dir;
            if (d != -1) SlgUnit_ChangeDirForBattle(u, d);
        } else {
            SLGGRID_POS at;
            SlgUnit_GetPos(u, &at);
            // A caster aiming at its own cell has no direction to turn to and keeps its facing.
            if (!SameCell(at, w->base_gpos)) SlgUnit_ChangeDirGridPosForBattle(u, &w->base_gpos);
        }
    }
    if (w->efct_data && w->efct_data->data_id) {
        gDataLoad(2, 0, static_cast<u_int>(w->efct_data->data_id));
        w->sync_code = gDataLoadSyncSet(0);
        // Tells step_load_wait that there is a load to wait for, and ReleaseWork that there is
        // data to free.
        w->load_flag = 1;
    }
    const bool across = ChantsAcrossTurns(w);
    // Comes after the load request because a new chant is given its sync_code. A caster chanting
    // across turns already has a chant task, which is taken over instead of starting another.
    for (int s = 0; s < w->source_nums; s++)
        w->chant_task[s] = across ? SlgUnit_GetChantTask(w->source_index[s])
                                  : SlgChant_Start(w->source_index[s], w->source_crune[s], w->magic_id, w->sync_code);
    SlgSound_InitVoiceDataTrans();
    // These unite attacks use a voice set of their own in place of the casters' voices. If the
    // normal start is refused, the forced one is called with the target list.
    if (IsUnite(w) && (SlgUnite_IsBootDirSelect(w->unite_id) || w->unite_id == UNITE_VOICE_BANK)) {
        if (!SlgSound_StartUniteVoiceDataTrans(w->unite_id))
            SlgSound_ForceStartUniteVoiceDataTrans(w->unite_id, w->target_index, w->target_nums);
    } else {
        for (int s = 0; s < w->source_nums; s++) SlgSound_StartVoiceDataTrans(w->source_index[s]);
    }
    if (IsUnite(w)) SlgRune_OtherUnitDisp(w, 0);
    SlgTask_ChangeFuncMain(step_load_wait, "step_load_wait");
    return 0;
}

int SlgRune_CheckMagicEfctFlg(void* data, u32 flg) {
    auto* w = static_cast<SLG_RUNE_WORK*>(data);
    // A cast without an effect also answers 0, so the caller cannot tell it apart from flags that
    // are not set.
    if (!w || !w->efct_header) return 0;
    return static_cast<int>(w->efct_header->core.flg & flg);
}

int SlgRune_GetMgcVoiceWaitFrame(int unit_index) {
    switch (ModelOf(unit_index)) {
    case 100: return 32;
    case 98:
    case 110: return 10;
    case 225: return 15;
    case 123:
    case 238:
    case 242: return 5;
    default: return 0;
    }
}

void SlgRune_OtherUnitDisp(SLG_RUNE_WORK* w, int onoff) {
    if (!w) return;
    const float from = onoff ? 0.0f : 1.0f, to = onoff ? 1.0f : 0.0f;
    for (int u = 0; u < SLGUNIT_MAX; u++) {
        if (!SlgUnit_IsValidIndex(u) || SlgUnit_GetUnitType(u) == 3) continue;
        // Units that are out or swallowed are left alone, since the fade back to full alpha would
        // bring them into view.
        if (SlgUnit_CheckStatus(u, ST_OUT) || SlgUnit_CheckStatus(u, ST_SWALLOWED)) continue;
        // Casters and targets stay visible while the rest of the units fade.
        if (AnyOf(w->source_index, w->source_nums, u) || AnyOf(w->target_index, w->target_nums, u)) continue;
        SlgUnit_SetAlphaAnime(u, 0, from, to, 1.0f);
        SlgUnit_SetAlphaAnime(u, 1, from, to, 1.0f);
        SlgChant_SetEfctAlpha(SlgUnit_GetChantTask(u), to, 1.0f);
    }
}

// ---- Reactions ---------------------------------------------------------------------------------

void SlgRune_StartDamage(int work_index, SubCharacter* scp) {
    // Handles one hit per call and looks for the first entry of the character that still has hits
    // left. Number, motion and voice come with each hit; death, the total and the attacker are
    // recorded after the last one.
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, true, true, [](const SlgMagicResult& e) { return e.damage_count >= 1; },
                                  &unit);
    int slot = 0;
    if (!r || !SlgUnit_GetUnitIndexFromSCP(scp, &unit, &slot)) return;
    const bool first = r->damage_counter == 0;
    const int value = NextHit(r);
    // The flag is 1 for a hit that belongs to a series. A single hit gets 0, since it is the first
    // and none remain; the last of three hits still gets 1, because it is not the first.
    SlgNumber_Start(unit, value, r->damage_count > 0 || !first ? 1 : 0, 0);
    if (!r->is_invalid_magic) {
        SlgUnit_ChangeMotion(unit, MOTION_DAMAGE, 5);
        SlgUnit_ReserveChangeNeutralMotion(unit, 0);
        SLG_RUNE_VOICE* v = VoiceOf(w, r);
        // The voice data is requested at the first hit, and later hits of the same entry reuse its
        // block.
        if (first) v->block_no = SlgSound_StartVoiceDataTrans(unit);
        v->force_flag = 0;
        v->voice_type = static_cast<short>(3 + Rand(2));
        AddVoiceTask(v, unit);
    }
    r->damage_counter++;
    if (r->damage_count > 0) return;
    if (r->target_dead) SlgUnit_SetStatus(unit, ST_DEAD, 1);
    // After a series, the total is shown as an extra number. A single hit has already shown its
    // full value.
    if (r->damage_counter >= 2) SlgNumber_Start(unit, r->damage, 0, 20);
    SlgUnit_SetTurnAttackedUnit(unit, w->source_index[0]);
}

int _slgrune_callvoice(void* data) {
    auto* v = static_cast<SLG_RUNE_VOICE*>(data);
    const int unit = SlgTask_GetUnitIndex();
    // Only blocks 0 to 4 are waited for; with another number the voice is called straight away. A
    // transfer that is no longer known, reported as -1, ends the task without a voice.
    if (v && v->block_no >= 0 && v->block_no <= 4) {
        if (SlgSound_CheckVoiceDataTrans(unit, v->block_no) == -1) return 1;
        if (!SlgSound_IsVoiceDataTransEndOne(v->block_no)) return 0;
    }
    if (v) SlgSound_CallVoice(unit, v->voice_type);
    return 1;
}

int _slgrune_call_mgcvoice(void*) {
    SlgSound_CallVoice(SlgTask_GetUnitIndex(), 5);
    return 1;
}

void SlgRune_StartRecover(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, true, false, [](const SlgMagicResult&) { return true; }, &unit);
    if (!r) return;
    if (r->is_change_fishman) SlgRune_StartChangeFishman(work_index, scp);
    else SlgUnit_ChangeMotion(unit, MOTION_RECOVER, 8);
}

void SlgRune_EndRecover(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, true, false, [](const SlgMagicResult&) { return true; }, &unit);
    if (!r) return;
    if (r->is_change_fishman) {
        SlgRune_EndChangeFishman(work_index, scp);
        // The transformation uses up the hit without showing a recovery number.
        if (r->damage_count > 0) r->damage_count--;
        return;
    }
    if (r->damage_count <= 0) return;
    // HP is read before SlgNumber_Start and again after the motion change, so the difference is
    // what the unit gained in between.
    const int before = SlgUnit_GetHP(unit);
    SlgNumber_Start(unit, NextHit(r), 2, 0);
    SlgUnit_ChangeMotion(unit, MOTION_NEUTRAL_BACK, 8);
    if (AnyOf(w->source_index, w->source_nums, unit)) return;
    // Healing at least half of the maximum HP makes the target speak to the first caster. The
    // division truncates, so with a maximum of 101 a gain of 50 is enough. Casters healing
    // themselves have returned above.
    if (SlgUnit_GetHP(unit) - before >= SlgUnit_GetMaxHP(unit) / 2) {
        SlgFukidashi_SetSerifu(unit, w->source_index[0], static_cast<int>(gGetTtoF(1.0f)), 16);
        SlgUnit_SetTurnFlag(unit, 8, 1);
    }
}

void SlgRune_SetTargetDamageNums(int work_index, int nums) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    // The count comes from effect data: keep it to the hit table.
    nums = std::clamp(nums, 1, SLG_MAGIC_DAMAGE_TABLE_MAX);
    for (int i = 0; i < w->target_nums; i++) {
        SlgMagicResult& r = w->target_result[i];
        // Call this before the first hit is taken: it resets the count of each target and spreads
        // the full damage over the table again.
        r.damage_count = static_cast<short>(nums);
        SlgCalc_DamageValueRelocate(r.damage, nums, r.damage_table);
    }
}

int SlgRune_IsChangeStatusByResultWork(const SlgMagicResult* r) {
    return r && (r->status_on_nums > 0 || r->status_off || r->is_lasa_level);
}

void SlgRune_ChangeStatus(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, true, true,
                                  [](const SlgMagicResult& e) { return SlgRune_IsChangeStatusByResultWork(&e); },
                                  &unit);
    if (!r) return;
    const int caster = w->source_index[0];
    for (int k = 0; k < r->status_on_nums && k < SLG_MAGIC_STATUS_MAX; k++) {
        const u64 m = r->status_on[k];
        // Swallowing links the caster and the target through its own call instead of setting a
        // plain status bit.
        if (m & ST_SWALLOWED) {
            SlgUnit_SuikomiSet(caster, unit);
        } else if (m & (1ull << 26)) {
            // Bit 26 is ST_WATER_SPECIAL. Its present parameter is read first and written back
            // after the status is set, so the duration in the result is not used for it.
            const s8 keep = static_cast<s8>(SlgUnit_GetStatusParam(unit, m));
            SlgUnit_SetStatus(unit, m, 1);
            SlgUnit_SetStatusParam(unit, m, keep);
        } else {
            SlgUnit_SetStatus(unit, m, 1);
            SlgUnit_SetStatusParam(unit, m, r->status_on_time[k]);
        }
    }
    if (r->status_off) SlgUnit_SetStatus(unit, r->status_off, 0);
    // Emptied so that a later call, such as the one after the release, does not apply the same
    // statuses again.
    r->status_on_nums = 0;
    r->status_off = 0;
    if (r->is_water_recover) SlgUnit_SetStatus(unit, ST_WATER_SPECIAL, 0);
    if (r->is_lasa_level) {
        SlgUnit_SetLasaLevel(unit, r->is_lasa_level);
        SlgUnit_SetStatus(unit, ST_LASA_SPECIAL, 0);
    }
    SlgUnit_SetTurnAttackedUnit(unit, caster);
}

int SlgRune_IsChangeStatus(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return 0;
    int unit = -1;
    // Uses the same condition as SlgRune_ChangeStatus, so 1 means that call would find an entry to
    // apply.
    return FindEntry(w, scp, true, true,
                     [](const SlgMagicResult& e) { return SlgRune_IsChangeStatusByResultWork(&e); }, &unit) != nullptr;
}

namespace {
SlgMagicResult* MovingEntry(SLG_RUNE_WORK* w, SubCharacter* scp, int* unit) {
    auto moving = [](const SlgMagicResult& e) { return e.move_flag != 0; };
    // The first caster is tried before the targets, the reverse of FindEntry. The other casters
    // are left out, since SlgRune_GetGoThroughPos gives a move to the first one alone.
    if (w->source_nums > 0 && IsChara(w->source_index[0], scp) && moving(w->source_result[0])) {
        *unit = w->source_index[0];
        return &w->source_result[0];
    }
    return FindEntry(w, scp, true, false, moving, unit);
}
}  // namespace

void SlgRune_StartSpecialMove(int work_index, SubCharacter* scp, float time) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = MovingEntry(w, scp, &unit);
    if (!r) return;
    zuFVec at;
    SlgGrid_GetCenterWorldPos(&at, &r->move_gpos);
    // Moves just the world position over the given time. The grid cell changes later, in
    // step_rune_wait, once SlgUnit_MoveEnd reports the end.
    SlgUnit_MoveSetWorldPosByTime(unit, &at, time);
}

int SlgRune_CheckEnableSpecialMove(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    int unit = -1;
    return w && MovingEntry(w, scp, &unit) ? 1 : 0;
}

void SlgRune_StartNormalAttack(int work_index, SubCharacter* scp, int attack_count) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, false, true, [](const SlgMagicResult&) { return true; }, &unit);
    if (!r) return;
    const int target = w->target_nums > 0 ? w->target_index[0] : -1;
    // The value comes from the caster's own entry, not the target's, and each attack uses up one
    // of its hits.
    const int value = NextHit(r);
    w->attack_task =
        SlgAttack_StartForMagic(unit, target, w->magic_id, attack_count, value, r->add_damage, r->is_invalid_magic);
    if (target >= 0) w->tvoice_work[0].block_no = SlgSound_StartVoiceDataTrans(target);
}

int SlgRune_IsEndNormalAttack(int work_index, SubCharacter*) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w || !w->attack_task) return 1;
    if (SlgTask_IsRunning(w->attack_task)) return 0;
    w->attack_task = nullptr;
    // Death is set here only when the target has no hits left. Otherwise SlgRune_StartDamage sets
    // it with the last one.
    if (w->target_nums > 0 && w->target_result[0].target_dead && w->target_result[0].damage_count <= 0)
        SlgUnit_SetStatus(w->target_index[0], ST_DEAD, 1);
    return 1;
}

void SlgRune_CallVoiceForSource(int work_index, SubCharacter* scp, int voice_type) {
    SLG_RUNE_WORK* w = Work(work_index);
    // For these unite attacks SlgRune_TaskStart loads the unite voices, so calls for a single
    // caster's voice are ignored.
    if (!w || (IsUnite(w) && SlgUnite_IsBootDirSelect(w->unite_id))) return;
    int unit = -1;
    SlgMagicResult* r = FindEntry(w, scp, false, true, [](const SlgMagicResult&) { return true; }, &unit);
    if (!r) return;
    SLG_RUNE_VOICE* v = VoiceOf(w, r);
    v->block_no = SlgSound_StartVoiceDataTrans(unit);
    v->force_flag = 1;
    v->voice_type = static_cast<short>(voice_type);
    AddVoiceTask(v, unit);
}

int SlgRune_IsPossibleChangeFishman(int target_index) {
    const int model = ModelOf(target_index);
    for (const auto& row : fishman_id_table)
        if (row[0] == model) return 1;
    return 0;
}

void SlgRune_StartChangeFishman(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    if (!FindEntry(w, scp, true, false, [](const SlgMagicResult& e) { return e.is_change_fishman != 0; }, &unit))
        return;
    const int model = ModelOf(unit);
    // The random row is a fallback for a model that is not in the table. A matching row replaces
    // it, so model 283 becomes 164 with the monster bit added.
    int kind = fishman_id_table[Rand(4) & 3][1];
    for (const auto& row : fishman_id_table)
        if (row[0] == model) kind = row[1];
    SlgUnit_UnitChangeFishmanStart(unit, kind | MONSTER_BIT);
}

void SlgRune_EndChangeFishman(int work_index, SubCharacter* scp) {
    SLG_RUNE_WORK* w = Work(work_index);
    if (!w) return;
    int unit = -1;
    if (FindEntry(w, scp, true, false, [](const SlgMagicResult& e) { return e.is_change_fishman != 0; }, &unit))
        SlgUnit_UnitChangeFishmanEnd(unit);
}

// ---- Usability ---------------------------------------------------------------------------------

int SlgRune_CheckUsableRune(int unit_index, int sphere_id) {
    // A sphere without info bit 8 is usable only if it is a debug sphere. The others depend on the
    // ride type: 1 needs bit 64, 2 needs bit 128, and any other type accepts all but the ride-on
    // spheres.
    if (!gSlgSphereGetInfo(sphere_id, 8)) return gSlgSphereIsDebugSphere(sphere_id);
    switch (SlgRide_GetRideType(unit_index)) {
    case 1: return gSlgSphereGetInfo(sphere_id, 64) ? 1 : 0;
    case 2: return gSlgSphereGetInfo(sphere_id, 128) ? 1 : 0;
    default: return gSlgSphereIsRideonSphere(sphere_id) ? 0 : 1;
    }
}

int SlgRune_CheckUsableMagicStatus(int sphere_id, int magic_id, int unit_index) {
    const int type = gSlgMagicGetMagicType(magic_id);
    // Types 4 and 5 depend on status alone and return before the magic count is looked at. Types
    // 1, 2 and 6 are tested with one more status bit, 0x1000000, and need a use left at the
    // magic's level.
    if (type == 4 || type == 5) return SlgUnit_CheckStatus(unit_index, 0xA40000) ? 0 : 1;
    if ((type == 1 || type == 2 || type == 6) && SlgUnit_CheckStatus(unit_index, 0x1A40000)) return 0;
    const int level = SlgUnit_GetMagicLevel(unit_index, sphere_id, magic_id);
    if (SlgUnit_GetMagicCount(unit_index, sphere_id, level) < 1) return 0;
    // The caster can hold one swallowed unit at a time. The lines below refuse 162 and 163 while a
    // certain status is set, and ask for level 2 for magic 189 and level 3 for 190.
    if (magic_id == 152 && SlgUnit_GetSuikomiUnitIndex(unit_index) != -1) return 0;
    if (magic_id == 162 && SlgUnit_CheckStatus(unit_index, 0x400000000ull)) return 0;
    if (magic_id == 163 && SlgUnit_CheckStatus(unit_index, 0x800000000ull)) return 0;
    if (magic_id == 189 && SlgUnit_GetLasaLevel(unit_index) < 2) return 0;
    if (magic_id == 190 && SlgUnit_GetLasaLevel(unit_index) < 3) return 0;
    return 1;
}

int SlgRune_CheckUsableMagic(int sphere_id, int magic_id, int unit_index, const SLGGRID_POS* base_gpos, int dir) {
    if (!SlgRune_CheckUsableRune(unit_index, sphere_id)) return 0;
    if (!SlgRune_CheckUsableMagicStatus(sphere_id, magic_id, unit_index)) return 0;
    const int type = gSlgMagicGetMagicType(magic_id);
    SLGGRID_POS at;
    SlgUnit_GetPos(unit_index, &at);
    if (type != 5 && SlgGameWork_CheckStatus(16) && SlgGrid_GetGridAttribute(&at) == 5) return 0;
    // Without a base cell the question is just whether the unit can use the magic at all, so the
    // tests of the aim are skipped.
    if (!base_gpos) return 1;
    if (gSlgMagicGetTargetAttribute(magic_id, 0) || gSlgMagicGetTargetAttribute(magic_id, 1)) return 1;
    const int on_cell = SlgUnit_GetUnitIndex(base_gpos);
    if (magic_id == 181 && (on_cell < 0 || SlgUnit_GetUnitType(on_cell) != 1 || !SlgRune_IsPossibleChangeFishman(on_cell)))
        return 0;
    if (magic_id == 152 && (on_cell < 0 || SlgUnit_CheckStatus(on_cell, 0x100))) return 0;
    const bool directional = gSlgMagicCheckFlag(magic_id, MAGIC_FLAG_DIR) != 0;
    // Area 0 is where the magic may be aimed and area 1, used below, is what it hits. A
    // directional magic skips the aiming test, since its direction decides the cells.
    if (!directional && !SlgGrid_CheckAreaHitByAreaType(base_gpos, &at, SlgUnit_GetMagicArea(unit_index, magic_id, 0), -1))
        return 0;
    if (type == 1) return 1;
    const int select = gSlgMagicGetSelectType(magic_id);
    if (select == 1) return 1;
    int count = 0;
    SLGGRID_POS* cells = SlgGrid_GetReverseAreaDataInfoCheck(SlgUnit_GetMagicArea(unit_index, magic_id, 1), &count,
                                                             unit_index, magic_id, directional ? dir : -1, base_gpos);
    int ok = 0;
    // One valid target is enough, so the loop stops there. Select 23 asks for a cell with the
    // right attribute and needs no unit on it.
    for (int i = 0; cells && i < count && !ok; i++) {
        const int u = SlgUnit_GetUnitIndex(&cells[i]);
        switch (select) {
        case 2:
        case 3:
        case 4:
        case 15:
        case 20:
        case 21:
        case 22: ok = u >= 0 && SlgRune_CheckTargetChara(magic_id, unit_index, u, &cells[i]); break;
        case 23: ok = SlgGrid_GetGridAttribute(&cells[i]) == gSlgMagicGetAttribure(magic_id); break;
        default: break;
        }
    }
    // A magic for the caster alone is valid only when aimed at the caster's own cell, whatever the
    // area contains.
    if (select == 14) ok = on_cell == unit_index;
    if (cells) SlgGrid_DestroyRotateAreaData(cells);
    return ok;
}

int SlgRune_GetMagicInitDir(int unit_index, int magic_id) {
    SLGGRID_POS at;
    SlgUnit_GetPos(unit_index, &at);
    // Tries the four directions and prefers the one that hits the most non-partners. If none hits
    // any, the one with the most cells is taken, and -1 remains if no direction gives a cell.
    int best_units = 0, best_units_dir = -1, best_cells = 0, best_cells_dir = -1;
    for (int d = 0; d < 4; d++) {
        SLGGRID_AREAINFO* area = SlgGrid_MakeMagicEffectRotateArea_ForDisp(unit_index, magic_id, d, &at);
        if (!area) continue;
        int units = 0;
        for (int i = 0; i < area->pos_nums; i++) {
            const int u = SlgUnit_GetUnitIndex(&area->pos[i]);
            if (u >= 0 && !SlgUnit_IsPartner(unit_index, u)) units++;
        }
        // On a tie the later direction wins: counts of 1, 2, 2 and 0 give direction 2. The test
        // for more than 0 keeps -1 when nobody would be hit, so the fallback applies.
        if (units > 0 && units >= best_units) {
            best_units = units;
            best_units_dir = d;
        }
        if (area->pos_nums > 0 && area->pos_nums >= best_cells) {
            best_cells = area->pos_nums;
            best_cells_dir = d;
        }
        SlgGrid_ResetAreaInfo(area);
    }
    return best_units_dir >= 0 ? best_units_dir : best_cells_dir;
}
