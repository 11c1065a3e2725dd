/*
 * Plays the battle-grid part of a magic effect: the battle fills a list of grid cells and
 * characters, and script instructions then decide in which order they show their effect, damage or
 * recovery. Most starting instructions only record one of five initiation modes; EMCSlgUpdate then
 * advances that mode each frame through its step function. Steps that work on cells meet in
 * emcSlgGridStartGridEfctMain, which counts, starts and marks each cell. The running and finished
 * bits of emcSlgFlg are shared by both sides, so a waiting instruction can tell when its
 * initiation is over. Cells and the target centre must be added, and EMCSlg2ndInit must have found
 * the cell effect, before a script starts cells that should be visible.
 */
#include "src/game/efct/slg/efct_mc_slg.h"

#include <cmath>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/efct_mc_inst.h"
#include "src/game/efct/efct_script.h"
#include "src/game/efct/efct_slg_camera.h"
#include "src/game/efct/efct_tree.h"
#include "src/game/g_bezier.h"
#include "src/game/slg/slg_access.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/sys/g_dt.h"
#include "src/map3d/m3_sc.h"
#include "src/sys/s_main.h"
#include "zu/sys/zu_memory.h"

namespace {

// Values of a cell's targetType, and of the side argument of the reaction calls.
constexpr int SIDE_SOURCE = 0;
constexpr int SIDE_TARGET = 1;
// The battle grid's columns and rows.
constexpr int GRID_SIZE = 80;
// The growing circle ends this far beyond the farthest cell or character.
constexpr float CIRCLE_MARGIN = 100.0f;
// A circle of no duration is at its full size at once.
constexpr float CIRCLE_TIME_MIN = 0.0001f;
// Model of the source whose chase motion has no lag, and of the large bird.
constexpr u32 NO_LAG_MODEL_ID = 198;
// Like the id above, it is compared with the sub character's id, whereas
// inst_check_left_attack_chara tests chara_id.
constexpr u32 BIRD_MODEL_ID = 102;

// Kept in efctInitiationMode by begin() and dispatched on in EMCSlgUpdate.
enum Mode { BY_NO = 0, CELL_CIRCLE = 1, CHARA_CIRCLE = 2, RANDOM_EMPTY = 3, RING = 4 };
// Also the index into reactionNums and reactionMaxNums, so values must stay below
// EMC_REACTION_TYPE_NUMS.
enum ReactionType { REACT_NONE = 0, REACT_DAMAGE = 1, REACT_RECOVER = 2 };

// Registered by address in EMCSlgAttachECW, so it has to outlive that call.
EfctBasicFunc slgFunc;
// The shared magic control instructions come first; own instruction n sits at
// EFCT_MAGIC_CONTROL_INST_NUMS + n.
EfctFunc slgTable[EFCT_MAGIC_CONTROL_INST_NUMS + EMC_SLG_OWN_INST_NUMS];

// Per-frame limit on cell starts and on cell stops. A negative value means no limit. Zero, which
// is also the result without a description, keeps EMCSlgAddGrid from making cells at all.
s8 grid_nums(const EfctMagicControlSlg* w) {
    const EfctMagicControlInitData* d = w->initData ? w->initData->emcInitData.get() : nullptr;
    return d ? d->gridNums : 0;
}

// Whether one more cell may start (stop) in this frame.
bool may_init(const EfctMagicControlSlg* w) {
    // With a limit of 3 the first three starts of a frame pass and the fourth has to wait.
    // EMCSlgUpdate resets the counter before each step.
    const s8 g = grid_nums(w);
    return g < 0 || w->currentInitNums < g;
}
bool may_destroy(const EfctMagicControlSlg* w) {
    const s8 g = grid_nums(w);
    return g < 0 || w->currentDestroyNums < g;
}

// Numbers follow the order of adding while the list runs newest first, so walking in number order
// needs this search. The numbers stay dense: EMCSlgPreDestroy takes the head, which holds the
// highest one.
EMCGridControl* cell_by_no(EfctMagicControlSlg* w, int no) {
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        if (g->no == no) return g;
    return nullptr;
}

// h is the column and v the row. If a position was added twice, the cell added last is found,
// being nearer the head.
EMCGridControl* cell_at(EfctMagicControlSlg* w, int h, int v) {
    if (h < 0 || v < 0) return nullptr;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        if (g->grid_x == h && g->grid_y == v) return g;
    return nullptr;
}

// The world centre of a cell ((0, 0, 0) off the grid or without a battle grid).
zuFVec grid_centre(int h, int v) {
    zuFVec c = {0.0f, 0.0f, 0.0f, 1.0f};
    if (h < 0 || v < 0) return c;
    SLGGRID_POS p;
    p.v = static_cast<s8>(v);
    p.h = static_cast<s8>(h);
    SlgGrid_GetCenterWorldPos(&c, &p);
    return c;
}

zuFVec cell_centre(const EMCGridControl* g) { return grid_centre(g->grid_x, g->grid_y); }
// Both coordinates are -1 until a target centre is set, and distances are then measured from the
// world origin.
zuFVec target_centre(const EfctMagicControlSlg* w) { return grid_centre(w->target_grid_x, w->target_grid_y); }

// Height is ignored: points 3 apart in x and 4 in z are 5 apart whatever their y, so uneven ground
// does not delay a growing circle.
float flat_distance(const zuFVec& a, const zuFVec& b) {
    const float dx = a.x - b.x, dz = a.z - b.z;
    return std::sqrt(dx * dx + dz * dz);
}

// The callers free the cell right afterwards, so the effect's back pointer to g->efct is cut
// first; otherwise it could be left pointing into freed memory.
void destroy_cell_efct(EMCGridControl* g) {
    if (g->efct) {
        g->efct->headerP = nullptr;
        EfctBasicDestroy(g->efct, 1, 0);
    }
    g->efct = nullptr;
}

// Leaves an empty list and a zero count, so EMCSlgDestroy can call it again after an immediate
// pre-destroy. The next pointer is read before its cell is freed.
void destroy_all_cells(EfctMagicControlSlg* w) {
    for (EMCGridControl* g = w->gridControlTop; g;) {
        EMCGridControl* next = g->next;
        destroy_cell_efct(g);
        EfctControlWorkFree(g);
        g = next;
    }
    w->gridControlTop = nullptr;
    w->gridControlNums = 0;
}

// ---- cells ----

// Shows the cell's grid-cell effect, once.
void emcSlgGridSetEfct(EfctMagicControlSlg* w, EMCGridControl* g) {
    // The flag is set below only once an effect exists; emcSlgGridStartGridEfctMain sets it
    // afterwards for cells that got none.
    if (g->flg & EMC_GRID_STARTED) return;
    EfctHeader* h = &w->magicControl.header;
    // Done before looking for an effect, so the battle grid's cell changes status even when there
    // is no cell effect to show.
    SlgAccess_ChangeGridStatus(w->magicControl.slg_index, g->grid_x, g->grid_y);
    if (g->efct || !w->gridEfctInitData) return;
    EfctHeader* e = EfctBasicCreateMain(w->gridEfctInitData, h, 1);
    if (!e) return;
    g->flg |= EMC_GRID_STARTED;
    g->efct = e;
    // Links the effect back to the cell's pointer. update_cells reads a null efct on a stopped
    // cell as the effect being gone.
    e->headerP = &g->efct;
    struct Cells {
        short target;
    } cells = {static_cast<short>(g->no)};
    // Hands the cell's number to the headers of the new effect, with -1 as the source number. This
    // comes before the start calls so that scripts find the number in place. The callback captures
    // nothing, hence the data pointer.
    EfctBasicExecAllChild(
        e,
        [](EfctHeader* x, void* d) {
            x->sourceGridNo = -1;
            x->targetGridNo = static_cast<Cells*>(d)->target;
            return x;
        },
        &cells);
    const zuFVec c = cell_centre(g);
    EfctBasicSetWorldPos(e, &c);
    EfctBasicStart(e);
    EfctBasicStartInst(e);
    // gridEfctNums counts the effects shown and returns to 0 on restart; updateGridEfctNums goes
    // down again when update_cells stops an effect.
    w->gridEfctNums++;
    w->updateGridEfctNums++;
}

// The cell's action under the running reaction type: 1 when it showed something.
int EMCSlgStartOnGridEfct(EfctMagicControlSlg* w, EMCGridControl* g) {
    EfctHeader* h = &w->magicControl.header;
    // Counted before the outcome is known, so a cell that shows nothing still uses up part of the
    // frame's allowance.
    w->currentInitNums++;
    // False for an empty cell, whose targetNo is -1: such a cell can show its effect but starts no
    // reaction on a character.
    const bool target = g->targetNo >= 0 && g->targetType == SIDE_TARGET;
    switch (w->reactionType) {
    case REACT_RECOVER:
        emcSlgGridSetEfct(w, g);
        // EMCGetReactionNoOfChara turns the character's number into the reaction number that the
        // start call expects.
        if (target && (g->reaction & EMC_RECOVER))
            EMCRecoverEfctStart(h, SIDE_TARGET, EMCGetReactionNoOfChara(h, SIDE_TARGET, EMC_RECOVER, g->targetNo));
        return 1;
    case REACT_NONE:
        // Only cells without any reaction qualify. The caller marks a refused cell as started all
        // the same, so it is not tried again.
        if (g->reaction != 0) return 0;
        emcSlgGridSetEfct(w, g);
        return 1;
    case REACT_DAMAGE:
        // Taken only by cells with a status change; a plain damage cell in the same run falls
        // through and shows its effect as usual. The done flag matters because no effect will ever
        // bring this cell to the stopped state that inst_wait_all_grid_end looks for.
        if ((w->emcSlgFlg & EMC_SLG_DAMAGE_ONLY) && (g->reaction & EMC_STATUS_CHANGE)) {
            // The cell shows nothing in a damage-only run; a cell with damage
            // too still takes its damage, and either way it is finished.
            g->flg |= EMC_GRID_DONE;
            if (target && (g->reaction & EMC_DAMAGE))
                EMCDamageEfctStart(h, SIDE_TARGET, EMCGetReactionNoOfChara(h, SIDE_TARGET, EMC_DAMAGE, g->targetNo));
            return 0;
        }
        emcSlgGridSetEfct(w, g);
        if (target && (g->reaction & EMC_DAMAGE))
            EMCDamageEfctStart(h, SIDE_TARGET, EMCGetReactionNoOfChara(h, SIDE_TARGET, EMC_DAMAGE, g->targetNo));
        return 1;
    default: return 0;
    }
}

// Does no counting itself: it ends the run once the count has reached the maximum. With a maximum
// of 3 the third start finishes it, and with a maximum of 0 the first call does.
void count_reaction(EfctMagicControlSlg* w) {
    const int rt = w->reactionType;
    if (w->reactionNums[rt] >= w->reactionMaxNums[rt]) {
        w->emcSlgFlg |= EMC_SLG_FINISHED;
        w->emcSlgFlg &= ~EMC_SLG_RUNNING;
    }
}

// Starts a cell not yet started: 1 when it showed something.
int emcSlgGridStartGridEfctMain(EfctMagicControlSlg* w, EMCGridControl* g) {
    // Null is accepted because callers pass the result of cell_by_no or cell_at straight in, and a
    // ring position may have no cell.
    if (!g || (g->flg & EMC_GRID_STARTED)) return 0;
    // A cell of the other side is marked but not counted, since the maximum was taken from target
    // cells alone; counting it would end the run too early.
    if (g->targetType != w->targetType) {
        g->flg |= EMC_GRID_STARTED;
        w->currentGridNo = static_cast<short>(g->no);
        return 0;
    }
    w->currentGridNo = static_cast<short>(g->no);
    // Counted even if the cell then shows nothing, because the maximum includes such cells too. It
    // has to happen before count_reaction below, so that the last cell finishes the run in its own
    // frame.
    if (w->reactionType < EMC_REACTION_TYPE_NUMS) w->reactionNums[w->reactionType]++;
    const int shown = EMCSlgStartOnGridEfct(w, g);
    // Started whether or not it shows an effect: a cell without one (no
    // grid-cell child) would otherwise be counted and react again.
    g->flg |= EMC_GRID_STARTED;
    w->emcSlgFlg |= EMC_SLG_STARTED;
    count_reaction(w);
    return shown;
}

// Every cell's effect life: an effect whose script has ended is stopped
// and left to destroy itself; a cell whose effect is gone is marked so.
void update_cells(EfctMagicControlSlg* w, float realTime) {
    // Makes the limit on stops apply per update.
    w->currentDestroyNums = 0;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next) {
        if (g->efct) {
            // An effect beyond the frame's limit keeps its state and is tried again next update.
            // The stopped flag keeps the stop and the countdown of updateGridEfctNums from
            // happening twice.
            if (!(g->efct->core.flg & EFCT_FLG_INST) && !(g->flg & EMC_GRID_STOPPED) && may_destroy(w)) {
                w->currentDestroyNums++;
                g->flg |= EMC_GRID_STOPPED;
                EfctBasicStop(g->efct);
                g->efct->core.statusFlg |= EFCT_STATUS_AUTO_DESTROY | EFCT_STATUS_DESTROY_RECURSIVE;
                w->updateGridEfctNums--;
            }
            // The cells' effects are the instance's own: it updates them.
            if (g->efct) EfctBasicUpdate(g->efct, realTime);
        } else if (g->flg & EMC_GRID_STOPPED) {
            // Cells left over by a random-empty run arrive here as well: they were given the
            // stopped flag without ever having an effect.
            g->flg |= EMC_GRID_GONE;
        }
    }
}

// ---- initiations ----

void reset_counts(EfctMagicControlSlg* w) {
    // Clears counts and maxima of every reaction type, so maxima have to be counted after this
    // call.
    for (int i = 0; i < EMC_REACTION_TYPE_NUMS; i++) w->reactionNums[i] = w->reactionMaxNums[i] = 0;
}

// Adds to the maximum instead of setting it, so it relies on reset_counts having run first.
void count_target_cells(EfctMagicControlSlg* w) {
    if (w->reactionType >= EMC_REACTION_TYPE_NUMS) return;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        if (g->targetType == SIDE_TARGET) w->reactionMaxNums[w->reactionType]++;
}

// Common start of an initiation. The time argument is the interval between cells in the stepping
// modes and the growth time in the circle modes. Cell flags are left alone, so a cell started by
// an earlier initiation does not start again before a restart.
void begin(EfctMagicControlSlg* w, int mode, int reactionType, float time) {
    w->efctInitiationMode = static_cast<u8>(mode);
    w->reactionType = static_cast<u16>(reactionType);
    w->targetType = SIDE_TARGET;
    w->time = time;
    // From 0 the first positive frame time takes the timer below zero, so modes 0 and 3 act on
    // their first step; setup_ring overrides this.
    w->timer = 0.0f;
    w->emcSlgFlg &= ~(EMC_SLG_FINISHED | EMC_SLG_DAMAGE_ONLY);
    w->emcSlgFlg |= EMC_SLG_RUNNING;
    reset_counts(w);
}

// The growing circle's radius over time: 0 at 0, reach + margin at `time`.
void build_circle_key(EfctMagicControlSlg* w, float reach) {
    // Each circle set-up builds a new key, so the one from an earlier initiation is released
    // first.
    gKeyControlDestroy(w->efctInitKey);
    w->efctInitKey = gKeyControlCreate(2, 1);
    const float from = 0.0f;
    // With the farthest cell at 300 the circle ends at 400, so it passes that cell before the
    // duration is over. The margin also matters for step_chara_circle, which needs a distance
    // strictly below the radius.
    const float to = reach + CIRCLE_MARGIN;
    const float time = w->time > CIRCLE_TIME_MIN ? w->time : CIRCLE_TIME_MIN;
    gKeyControlSetGlide(w->efctInitKey, &from, &to, 1, time, 0, 0, 0, 0);
}

float circle_radius(EfctMagicControlSlg* w) {
    float r = 0.0f;
    // Without a key the radius stays 0. That still takes in a cell exactly at the centre, but no
    // character, as the two steps compare differently.
    if (w->efctInitKey) gKeyControlGetKeyValue(w->efctInitKey, &r, w->timer);
    return r;
}

// The damage-only flag goes on after begin(), which clears it.
void setup_by_no(EfctMagicControlSlg* w, int reactionType, float interval, bool damageOnly) {
    begin(w, BY_NO, reactionType, interval);
    w->currentGridNo = 0;
    count_target_cells(w);
    if (damageOnly) w->emcSlgFlg |= EMC_SLG_DAMAGE_ONLY;
}

// Needs begin() to have run, because it reads the reaction type and the duration. It measures the
// farthest target cell from the target centre and sizes the circle by it.
void EMCSlgGridEfctSetUpFromCenterInit(EfctMagicControlSlg* w) {
    w->targetType = SIDE_TARGET;
    reset_counts(w);
    count_target_cells(w);
    const zuFVec centre = target_centre(w);
    float reach = 0.0f;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next) {
        if (g->targetType != SIDE_TARGET) continue;
        const float d = flat_distance(cell_centre(g), centre);
        if (d > reach) reach = d;
    }
    build_circle_key(w, reach);
}

void setup_chara_circle(EfctMagicControlSlg* w, int reactionType, float time) {
    begin(w, CHARA_CIRCLE, reactionType, time);
    EfctHeader* h = &w->magicControl.header;
    // The circle is centred on the effect's own world position here, not on the target centre cell
    // that the cell circle uses.
    zuFVec at;
    EfctBasicGetWorldPos(h, &at);
    // One bit per target character; bits from an earlier run would make their characters count as
    // already reached.
    std::memset(w->reached, 0, sizeof(w->reached));
    const int bit = reactionType == REACT_RECOVER ? EMC_RECOVER : EMC_DAMAGE;
    float reach = 0.0f;
    for (int i = 0; i < w->magicControl.targetNums && i < EMC_SLG_REACHED_MAX; i++) {
        zuFVec p;
        // A character without a position can neither widen the circle nor be reached, so it is
        // left out of the maximum too.
        if (!EMCGetTargetCharaPos(h, i, &p)) continue;
        const float d = flat_distance(p, at);
        if (d > reach) reach = d;
        // Each character with the run's reaction is reached once.
        if (EMCGetReactionNoOfChara(h, SIDE_TARGET, bit, i) >= 0) w->reactionMaxNums[reactionType]++;
    }
    build_circle_key(w, reach);
    // With nobody to reach the run finishes during set-up, and a waiting instruction goes on in
    // the same call.
    if (w->reactionMaxNums[reactionType] == 0) count_reaction(w);
}

void setup_random_empty(EfctMagicControlSlg* w, int cells, float interval) {
    begin(w, RANDOM_EMPTY, REACT_NONE, interval);
    // Fitted to the eight-bit field: -5 becomes 0 and 300 becomes 255. With 0 the first step
    // closes the run.
    w->initializeGridEfctNums = static_cast<u8>(cells < 0 ? 0 : cells > 255 ? 255 : cells);
    w->currentGridNo = 0;
    // The target-cell count is what matters here. emcSlgGridStartGridEfctMain ends a run whose
    // maximum is reached, so with a maximum left at 0 the first cell shown would be the last.
    EMCSlgGridEfctSetUpFromCenterInit(w);
}

// Ring positions by battle facing (row−1, row+1, column−1, column+1).
constexpr s8 smallRingBase[4] = {0, 4, 6, 2};
// These index largeRing: facing 1 starts at entry 6, offset (2, 1), just past the unit's second
// row, and facing 3 at entry 3, offset (0, 2), just past its second column.
constexpr s8 largeRingBase[4] = {0, 6, 9, 3};
// (row, column) offsets of the ring cells around a unit's reference cell.
constexpr s8 smallRing[8][2] = {{-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}, {-1, -1}};
// The twelve cells around a two-by-two unit whose reference cell has its lowest row and column,
// hence offsets from -1 to 2.
constexpr s8 largeRing[12][2] = {{-1, 0}, {-1, 1}, {-1, 2}, {0, 2}, {1, 2}, {2, 2},
                                 {2, 1},  {2, 0},  {2, -1}, {1, -1}, {0, -1}, {-1, -1}};

void setup_ring(EfctMagicControlSlg* w, int sourceNo, int startOffset, int endOffset, float interval) {
    begin(w, RING, REACT_DAMAGE, interval);
    w->currentGridNo = 0;
    // The first position waits a full interval, unlike the other stepping modes.
    w->timer = interval;
    w->ringSteps = 0;
    SubCharacter* sc = sourceNo >= 0 && sourceNo < w->magicControl.sourceNums
                           ? w->magicControl.charaControl[sourceNo].subChara
                           : nullptr;
    if (!sc) {
        // No caster to walk around: nothing to start.
        w->emcSlgFlg |= EMC_SLG_FINISHED;
        w->emcSlgFlg &= ~EMC_SLG_RUNNING;
        return;
    }
    SLGGRID_POS centre = {-1, -1};
    SlgGrid_GetGridPos(&centre, &sc->pos);
    w->emcSlgFlg &= ~EMC_SLG_LARGE_SOURCE;
    // A large unit's ring is laid out from its reference cell, so the position derived from world
    // coordinates is replaced by the one SlgAccess_GetCharaGridPos gives.
    if (SlgData_GetSizeType(static_cast<int>(sc->chara_id)) == 1) {
        w->emcSlgFlg |= EMC_SLG_LARGE_SOURCE;
        SlgAccess_GetCharaGridPos(sc, &centre);
    }
    w->centerGridX = centre.h;
    w->centerGridY = centre.v;
    const bool large = w->emcSlgFlg & EMC_SLG_LARGE_SOURCE;
    const int N = large ? 12 : 8;
    const int facing = SlgAccess_GetCharaDir(sc);
    // A facing outside 0 to 3 falls back to ring position 0.
    const int base = facing >= 0 && facing < 4 ? (large ? largeRingBase : smallRingBase)[facing] : 0;
    // Offsets count from the position the caster faces. For a small unit with facing 2 the base is
    // 6, so offsets 3 and 7 give 9 and 13, reduced to 1 and 5. Negative sums are kept as they are;
    // step_ring wraps them when it looks up a cell.
    int cur = base + startOffset, tgt = base + endOffset;
    while (cur >= N) cur -= N;
    while (tgt >= N) tgt -= N;
    w->currentDir = static_cast<s8>(cur);
    w->targetDir = static_cast<s8>(tgt);
    // Both ends count: offsets 3 to 7 make five positions.
    w->reactionMaxNums[REACT_DAMAGE] = static_cast<short>(std::abs(endOffset - startOffset) + 1);
    // A start beyond the end walks the ring backwards.
    w->turnDir = startOffset > endOffset ? 1 : 0;
}

// Mode 0: one cell per interval, in cell-number order.
void step_by_no(EfctMagicControlSlg* w, float realTime) {
    // Once every number has been passed there is nothing left to start.
    if (w->currentGridNo >= w->gridControlNums) return;
    w->timer -= realTime;
    if (w->timer >= 0.0f) return;
    // Set to the full interval, dropping any overshoot. With an interval of 0.10 and frames of
    // 0.04, a cell starts in the first frame and the next one three frames later.
    w->timer = w->time;
    while (w->currentGridNo < w->gridControlNums && may_init(w)) {
        int n = w->currentGridNo;
        // Cells of the other side are skipped here without costing an interval. If only such cells
        // remain, the last one is passed on and emcSlgGridStartGridEfctMain turns it down.
        EMCGridControl* g = cell_by_no(w, n);
        while (g && g->targetType != w->targetType && n + 1 < w->gridControlNums) g = cell_by_no(w, ++n);
        const int shown = emcSlgGridStartGridEfctMain(w, g);
        w->currentGridNo = static_cast<short>(n + 1);
        // A cell that shows nothing does not use up the interval: the next number is tried in the
        // same frame until something shows, the run finishes or the frame's limit is reached.
        if (shown || (w->emcSlgFlg & EMC_SLG_FINISHED)) break;
    }
}

// Mode 1: every cell inside the growing circle.
int step_cell_circle(EfctMagicControlSlg* w, float realTime) {
    const int rt = w->reactionType;
    if (w->reactionNums[rt] >= w->reactionMaxNums[rt]) return 0;
    const float radius = circle_radius(w);
    const zuFVec centre = target_centre(w);
    int result = 0;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next) {
        if (g->flg & EMC_GRID_STARTED) continue;
        // A cell exactly on the radius counts as inside, so one at the centre starts while the
        // radius is still 0.
        if (flat_distance(cell_centre(g), centre) > radius) continue;
        emcSlgGridStartGridEfctMain(w, g);
        if (w->emcSlgFlg & EMC_SLG_FINISHED) {
            result = 1;
            break;
        }
        // Cells inside the circle that did not fit into this frame are picked up by the next step,
        // since they are still unstarted.
        if (!may_init(w)) break;
    }
    // Advanced after use, so the first step sees the radius at time 0.
    w->timer += realTime;
    return result;
}

// Mode 2: the first character inside the growing circle not reached yet,
// one a frame, each once.
void step_chara_circle(EfctMagicControlSlg* w, float realTime) {
    // Works on characters directly and starts no cell effects, so it keeps its own count in place
    // of emcSlgGridStartGridEfctMain.
    const int rt = w->reactionType;
    if (w->reactionNums[rt] >= w->reactionMaxNums[rt]) {
        count_reaction(w);
        return;
    }
    EfctHeader* h = &w->magicControl.header;
    const float radius = circle_radius(w);
    zuFVec at;
    EfctBasicGetWorldPos(h, &at);
    const int bit = rt == REACT_RECOVER ? EMC_RECOVER : EMC_DAMAGE;
    for (int i = 0; i < w->magicControl.targetNums && i < EMC_SLG_REACHED_MAX; i++) {
        // Bit i % 8 of byte i / 8: character 10 is bit 2 of byte 1.
        if (w->reached[i / 8] & (1u << (i % 8))) continue;
        const int n = EMCGetReactionNoOfChara(h, SIDE_TARGET, bit, i);
        zuFVec p;
        // Passes over characters without this run's reaction, without a position, or not yet
        // inside. They stay unmarked and are looked at again next frame.
        if (n < 0 || !EMCGetTargetCharaPos(h, i, &p) || !(flat_distance(p, at) < radius)) continue;
        w->reached[i / 8] |= static_cast<u8>(1u << (i % 8));
        if (rt == REACT_RECOVER)
            EMCRecoverEfctStart(h, SIDE_TARGET, n);
        else
            EMCDamageEfctStart(h, SIDE_TARGET, n);
        w->reactionNums[rt]++;
        w->emcSlgFlg |= EMC_SLG_STARTED;
        break;
    }
    // Called after the count has gone up, so the run ends in the frame that reaches the last
    // character.
    count_reaction(w);
    w->timer += realTime;
}

// True for an empty list; step_random_empty rules that case out beforehand.
bool all_drawn(EfctMagicControlSlg* w) {
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        if (!(g->flg & EMC_GRID_DRAWN)) return false;
    return true;
}

// Mode 3: empty cells drawn at random, one per interval.
void step_random_empty(EfctMagicControlSlg* w, float realTime) {
    // Also keeps Rand from being asked for a number out of zero cells.
    if (w->gridControlNums <= 0 || w->initializeGridEfctNums == 0) {
        w->initializeGridEfctNums = 0;
    } else if (w->currentGridNo < w->gridControlNums) {
        w->timer -= realTime;
        if (w->timer >= 0.0f) return;
        w->timer = w->time;
        // Draws until an empty, unstarted cell comes up or every cell has been drawn. Occupied
        // cells and repeats are drawn too and simply lead to another draw within the same frame.
        for (;;) {
            const int n = Rand(w->gridControlNums);
            w->currentGridNo = static_cast<short>(n);
            EMCGridControl* g = cell_by_no(w, n);
            // Set for occupied cells as well. Otherwise all_drawn could never become true on a
            // grid with characters, and the loop would not end once the empty cells ran out.
            if (g) g->flg |= EMC_GRID_DRAWN;
            if (all_drawn(w)) {
                w->initializeGridEfctNums = 0;
                break;
            }
            if (g && !g->sc && !(g->flg & EMC_GRID_STARTED)) {
                emcSlgGridStartGridEfctMain(w, g);
                // One of the requested cells is spent even if the start showed nothing.
                w->initializeGridEfctNums--;
                break;
            }
        }
    }
    // More cells are still wanted, so the run stays open until the next interval.
    if (w->initializeGridEfctNums != 0) return;
    // Unused cells are marked as started and stopped, so they cannot start later and do not hold
    // up inst_wait_all_grid_end, which would otherwise wait for effects that never appear.
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        if (!(g->flg & EMC_GRID_STARTED)) g->flg |= EMC_GRID_STARTED | EMC_GRID_STOPPED;
    w->emcSlgFlg |= EMC_SLG_FINISHED;
    w->emcSlgFlg &= ~EMC_SLG_RUNNING;
}

// Mode 4: the ring around a caster, one position per interval.
int step_ring(EfctMagicControlSlg* w, float realTime) {
    if (w->reactionNums[REACT_DAMAGE] >= w->reactionMaxNums[REACT_DAMAGE]) return 0;
    w->timer -= realTime;
    if (w->timer >= 0.0f) return 0;
    w->timer = w->time;
    const bool large = w->emcSlgFlg & EMC_SLG_LARGE_SOURCE;
    const int N = large ? 12 : 8;
    // Only this local copy is wrapped for the table lookup: -1 on a small ring becomes 7. The
    // stored position keeps counting without a wrap.
    int d = w->currentDir;
    while (d < 0) d += N;
    while (d >= N) d -= N;
    const s8* off = large ? largeRing[d] : smallRing[d];
    // Entries hold the row first, so the column offset is off[1]. A position off the grid or
    // without a cell starts nothing but still takes its turn.
    emcSlgGridStartGridEfctMain(w, cell_at(w, w->centerGridX + off[1], w->centerGridY + off[0]));
    // The ring ends after its count of positions: the stepped position is
    // never reduced, so it may pass the reduced last one without meeting it.
    w->ringSteps++;
    // For a small unit with facing 1 and offsets 3 to 6, the start is 7 and the end is 10 reduced
    // to 2. The walk goes 7, 8, 9, 10 and never equals 2, so the count of four ends it.
    if (w->currentDir == w->targetDir || w->ringSteps >= w->reactionMaxNums[REACT_DAMAGE]) {
        w->emcSlgFlg |= EMC_SLG_FINISHED;
        w->emcSlgFlg &= ~EMC_SLG_RUNNING;
        return 1;
    }
    w->currentDir = static_cast<s8>(w->currentDir + (w->turnDir ? -1 : 1));
    return 0;
}

// ---- instructions ----

int finish(EfctHeader* h) { return EfctInstFinish(&h->core); }

EfctTag op(const EfctHeader* h, int n) { return EfctMcInstArg(h, n); }

// A starting instruction: its set-up on first execution, then, with a
// nonzero wait operand, held until the initiation has finished.
template <typename Setup>
int starting(EfctHeader* h, int waitOperand, Setup setup) {
    EfctMagicControlSlg* w = EMCSlgOf(h);
    // On an effect of another type the instruction just ends instead of blocking the script.
    if (!w) return finish(h);
    // The wait flag doubles as the mark that set-up has been done: a held instruction is executed
    // again and must not restart its own initiation.
    if (!(h->core.flg & EFCT_FLG_WAIT)) {
        setup(w);
        h->core.flg |= EFCT_FLG_WAIT;
    }
    // Waiting with no initiation running ends: nothing would ever finish it.
    if (op(h, waitOperand).i && !(w->emcSlgFlg & EMC_SLG_FINISHED) && (w->emcSlgFlg & EMC_SLG_RUNNING))
        return EFCT_RET_CONT;
    // Cleared so that the next waiting instruction runs its own set-up. Without a wait operand
    // this is reached in the first call, and the initiation carries on under EMCSlgUpdate.
    h->core.flg &= ~EFCT_FLG_WAIT;
    return finish(h);
}

int start_all(EfctHeader* h, int reactionType) {
    if (EfctMagicControlSlg* w = EMCSlgOf(h)) {
        begin(w, BY_NO, reactionType, 0.0f);
        count_target_cells(w);
        // The cells are started right here, so no step function may take the run over as well.
        w->emcSlgFlg &= ~EMC_SLG_RUNNING;
        // Goes by number, as the list itself runs newest first. may_init is not asked, so the
        // per-frame limit does not hold these starts back.
        for (int n = 0; n < w->gridControlNums; n++) {
            EMCGridControl* g = cell_by_no(w, n);
            if (g && g->targetType == SIDE_TARGET) emcSlgGridStartGridEfctMain(w, g);
        }
        // Set even if there was no target cell, where count_reaction would never have been called.
        w->emcSlgFlg |= EMC_SLG_FINISHED;
        w->emcSlgFlg &= ~EMC_SLG_RUNNING;
    }
    return finish(h);
}

int inst_start_all_damage(EfctHeader* h) { return start_all(h, REACT_DAMAGE); }
int inst_start_all_recover(EfctHeader* h) { return start_all(h, REACT_RECOVER); }

int inst_by_no(EfctHeader* h, int reactionType, bool damageOnly) {
    // Operand 1 is the interval, in the same unit as realTime, which the step subtracts from it;
    // operand 2 asks for waiting.
    const float interval = op(h, 1).f;
    return starting(h, 2, [&](EfctMagicControlSlg* w) { setup_by_no(w, reactionType, interval, damageOnly); });
}
int inst_damage_by_no(EfctHeader* h) { return inst_by_no(h, REACT_DAMAGE, false); }
int inst_recover_by_no(EfctHeader* h) { return inst_by_no(h, REACT_RECOVER, false); }
int inst_damage_only_by_no(EfctHeader* h) { return inst_by_no(h, REACT_DAMAGE, true); }

int inst_cell_circle(EfctHeader* h, int reactionType) {
    const float time = op(h, 1).f;
    return starting(h, 2, [&](EfctMagicControlSlg* w) {
        // begin() has to come first: the set-up after it reads the reaction type and duration
        // stored here.
        begin(w, CELL_CIRCLE, reactionType, time);
        EMCSlgGridEfctSetUpFromCenterInit(w);
    });
}
int inst_damage_from_center(EfctHeader* h) { return inst_cell_circle(h, REACT_DAMAGE); }
int inst_recover_from_center(EfctHeader* h) { return inst_cell_circle(h, REACT_RECOVER); }

// Same operands as the cell circle, but characters are reached by their own positions and no cell
// effects are started.
int inst_chara_circle(EfctHeader* h, int reactionType) {
    const float time = op(h, 1).f;
    return starting(h, 2, [&](EfctMagicControlSlg* w) { setup_chara_circle(w, reactionType, time); });
}
int inst_damage_efct_from_center(EfctHeader* h) { return inst_chara_circle(h, REACT_DAMAGE); }
int inst_recover_efct_from_center(EfctHeader* h) { return inst_chara_circle(h, REACT_RECOVER); }

int inst_empty_grid(EfctHeader* h) {
    // Operand 1 is how many empty cells to use, operand 2 the interval and operand 3 the wait
    // switch.
    const int cells = op(h, 1).i;
    const float interval = op(h, 2).f;
    return starting(h, 3, [&](EfctMagicControlSlg* w) { setup_random_empty(w, cells, interval); });
}

int inst_around_source(EfctHeader* h) {
    const int source = op(h, 1).i, start = op(h, 2).i, end = op(h, 3).i;
    const float interval = op(h, 4).f;
    // Offsets beyond a ring's length name no further positions.
    auto clamp = [](int v) { return v < -127 ? -127 : v > 127 ? 127 : v; };
    // The clamp also bounds the sums in setup_ring: with a base of at most 9 they lie between -127
    // and 136, and the upper ones are reduced below the ring length, so the results fit the signed
    // eight-bit fields.
    return starting(h, 5, [&](EfctMagicControlSlg* w) { setup_ring(w, source, clamp(start), clamp(end), interval); });
}

// Its set-up is empty: it only waits for an initiation already running.
int inst_start_all_grid(EfctHeader* h) {
    return starting(h, 3, [](EfctMagicControlSlg*) {});
}

int inst_wait_all_grid_end(EfctHeader* h) {
    EfctMagicControlSlg* w = EMCSlgOf(h);
    if (w && w->gridEfctInitData) {
        // Source cells carry the done flag from set-up and never hold the script. A target cell
        // holds it until its effect is stopped or it is marked done, so cells not yet started are
        // waited for as well.
        for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
            if (!(g->flg & (EMC_GRID_DONE | EMC_GRID_STOPPED))) return EFCT_RET_CONT;
    }
    return finish(h);
}

int inst_normal_attack_no_damage(EfctHeader* h) {
    EMCSlgSetNoDamageNormalAttack(h);
    return finish(h);
}

int inst_set_source_chara_no(EfctHeader* h) {
    // Operand 1 is the chara_id to look for, operand 2 the source slot it should occupy.
    EMCSlgSetSourceCharaCotrolNo(h, op(h, 1).i, op(h, 2).i);
    return finish(h);
}

// Null when there is no source character; both callers then treat the model as having no special
// case.
SubCharacter* first_source(EfctHeader* h) {
    EfctMagicControl* mc = EfctMagicControlOf(h);
    return mc && mc->sourceNums > 0 && mc->charaControl ? mc->charaControl[0].subChara : nullptr;
}

int inst_check_left_attack_chara(EfctHeader* h) {
    if (SubCharacter* sc = first_source(h)) {
        const u32 id = sc->chara_id;
        if (id == 54 || id == 53 || id == 50 || id == 59) {
            // Operand 1 is a mask of the script's own flag bits, operand 2 chooses between setting
            // and clearing them. For other characters the bits stay as they were.
            if (op(h, 2).i)
                h->core.flg |= op(h, 1).u_i;
            else
                h->core.flg &= ~op(h, 1).u_i;
        }
    }
    return finish(h);
}

int inst_wait_goshawk_motion(EfctHeader* h) {
    EfctHeaderCore& c = h->core;
    // The first execution picks the wait and later ones add up time, so the frame of the first
    // call does not count towards it.
    if (!(c.flg & EFCT_FLG_WAIT)) {
        int level = op(h, 1).i;
        level = level < 0 ? 0 : level > 2 ? 2 : level;
        SubCharacter* sc = first_source(h);
        int frames = 0;
        // A missing source or the no-lag model leaves 0 frames, and the instruction then finishes
        // in its first call.
        if (sc && sc->id != NO_LAG_MODEL_ID) {
            static constexpr int birdFrames[3] = {15, 15, 15};
            static constexpr int otherFrames[3] = {11, 12, 15};
            // Level 1 gives 12 frames for an ordinary model and 15 for the bird. The level was
            // clamped to 0 to 2 to stay inside these arrays.
            frames = (sc->id == BIRD_MODEL_ID ? birdFrames : otherFrames)[level];
        }
        c.flg |= EFCT_FLG_WAIT;
        c.waitTime = frames ? gGetFtoT(frames) : 0.0f;
        c.waitTimer = 0.0f;
    } else {
        c.waitTimer += c.realTime;
    }
    if (c.waitTimer < c.waitTime) return EFCT_RET_CONT;
    c.flg &= ~EFCT_FLG_WAIT;
    return finish(h);
}

// Entry n is instruction 0xC000 + n.
constexpr EfctFunc ownTable[EMC_SLG_OWN_INST_NUMS] = {
    inst_start_all_damage,          // EFCT_MC_SLG_START_ALL_GRID_EFCT_DAMAGE
    inst_start_all_recover,         // EFCT_MC_SLG_START_ALL_GRID_EFCT_RECOVER
    inst_damage_by_no,              // EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_BY_NO
    inst_recover_by_no,             // EFCT_MC_SLG_START_GRID_EFCT_RECOVER_BY_NO
    inst_damage_from_center,        // EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_FROM_CENTER
    inst_recover_from_center,       // EFCT_MC_SLG_START_GRID_EFCT_RECOVER_FROM_CENTER
    inst_wait_all_grid_end,         // EFCT_MC_SLG_WAIT_ALL_GRID_EFCT_END
    inst_normal_attack_no_damage,   // EFCT_MC_SLG_NORMAL_ATTACK_NO_DAMAGE
    nullptr,                        // EFCT_MC_SLG_ADDITIONAL_DAMAGE_RECURSIVE
    nullptr,                        // EFCT_MC_SLG_ADDITIONAL_DAMAGE_CHANGE_EFCT
    inst_set_source_chara_no,       // EFCT_MC_SLG_SET_SOURCE_CAHRA_NO_BY_CHARA_ID
    inst_damage_efct_from_center,   // EFCT_MC_SLG_START_DAMAGE_EFCT_FROM_CENTER
    inst_recover_efct_from_center,  // EFCT_MC_SLG_START_RECOVER_EFCT_FROM_CENTER
    inst_empty_grid,                // EFCT_MC_SLG_START_EMPTY_GRID_EFCT
    inst_damage_only_by_no,         // EFCT_MC_SLG_START_GRID_EFCT_DAMAGE_ONLY_BY_NO
    inst_check_left_attack_chara,   // EFCT_MC_SLG_CHECK_REO_LEFT_ATTACK_CHARA
    inst_start_all_grid,            // EFCT_MC_SLG_START_ALL_GRID_EFCT
    inst_around_source,             // EFCT_MC_SLG_START_DAMAGE_EFCT_AROUND_SOURCE_CHARA
    inst_wait_goshawk_motion,       // EFCT_MC_SLG_WAIT_GOSHAWK_MOTION_DIFF_WAIT
    nullptr,                        // EFCT_MC_SLG_DUMMY
};

EMCGridControl* EMCSlgAddGrid(EfctMagicControlSlg* w, int h, int v) {
    // A cell off the battle grid is no cell of it.
    if (grid_nums(w) == 0 || h < 0 || h >= GRID_SIZE || v < 0 || v >= GRID_SIZE) return nullptr;
    auto* g = static_cast<EMCGridControl*>(EfctControlWorkCalloc(1, sizeof(EMCGridControl), __func__));
    if (!g) return nullptr;
    // The number is the count before adding, so cells are numbered from 0 without gaps.
    g->no = static_cast<u16>(w->gridControlNums++);
    g->grid_x = static_cast<u16>(h);
    g->grid_y = static_cast<u16>(v);
    // The zeroed memory would otherwise name character 0, which is a valid number.
    g->targetNo = -1;
    g->next = w->gridControlTop;
    w->gridControlTop = g;
    return g;
}

void set_reaction(EfctMagicControl* mc, int side, int no, int reaction) {
    if (no < 0 || !mc->charaControl) return;
    // Sources and targets share one array, with targets after the space reserved for sources: with
    // sourceMaxNums at 2, target 1 is entry 3. A negative number, from a character that was not
    // added, is turned away above.
    EMCCharaControl& r = mc->charaControl[side == SIDE_SOURCE ? no : mc->sourceMaxNums + no];
    r.reaction = static_cast<u16>(reaction);
}

}  // namespace

// ---- the type ----

EfctMagicControlSlg* EMCSlgOf(EfctHeader* header) {
    // The cast relies on the header lying at the very start of the instance. Null and effects of
    // other types give null, which callers take as nothing to do.
    return header && header->core.id == EFCT_TYPE_SLG_MAGIC ? reinterpret_cast<EfctMagicControlSlg*>(header) : nullptr;
}

int EMCSlgAttachECW() {
    // Starts from an empty record so that callbacks not assigned below stay null.
    slgFunc = EfctBasicFunc{};
    slgFunc.createFunc = EMCSlgCreate;
    slgFunc.updateFunc = EMCSlgUpdate;
    slgFunc.renderFunc = EMCSlgRender;
    slgFunc.preDestroyFunc = EMCSlgPreDestroy;
    slgFunc.destroyFunc = EMCSlgDestroy;
    slgFunc.startFunc = EMCSlgStart;
    slgFunc.stopFunc = EMCSlgStop;
    slgFunc.restartFunc = EMCSlgRestart;
    slgFunc.initDataUnserializeFunc = EMCSlgUnserialize;
    slgFunc.funcTable = EMCSlgGetFuncTable();
    slgFunc.funcTableNums = EFCT_MAGIC_CONTROL_INST_NUMS + EMC_SLG_OWN_INST_NUMS;
    EfctControlWorkSetFuncTable(EFCT_TYPE_SLG_MAGIC, &slgFunc);
    EfctControlWorkSetFilePrefix(EFCT_TYPE_SLG_MAGIC, "slg");
    return 1;
}

// Refills the shared static table on each call and returns the same address. Own entries without a
// function stay null.
const EfctFunc* EMCSlgGetFuncTable() {
    std::memcpy(slgTable, EfctMagicControlGetEMCFuncTable(), sizeof(EfctFunc) * EFCT_MAGIC_CONTROL_INST_NUMS);
    for (int i = 0; i < EMC_SLG_OWN_INST_NUMS; i++) slgTable[EFCT_MAGIC_CONTROL_INST_NUMS + i] = ownTable[i];
    return slgTable;
}

EfctHeader* EMCSlgCreate(void* initData) {
    auto* w = static_cast<EfctMagicControlSlg*>(EfctControlWorkCalloc(1, sizeof(EfctMagicControlSlg), __func__));
    if (!w) return nullptr;
    auto* desc = static_cast<EMCSlgInitData*>(initData);
    EfctMagicControlInit(&w->magicControl, desc ? desc->emcInitData.get() : nullptr);
    // The description is borrowed: EMCSlgDestroy does not free it, so it has to outlive the
    // instance.
    w->initData = desc;
    // Negative coordinates mean no cell, which zeroed memory could not express because (0, 0) is a
    // real one.
    w->target_grid_x = w->target_grid_y = -1;
    w->source_grid_x = w->source_grid_y = -1;
    // The family check reads the id: give it at once.
    w->magicControl.header.core.id = EFCT_TYPE_SLG_MAGIC;
    return &w->magicControl.header;
}

int EMCSlgUpdate(EfctHeader* header, float realTime) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 0;
    EfctMagicControlUpdate(header, realTime);
    // Comes before the running check, so cell effects go on being updated and stopped after their
    // initiation has finished.
    update_cells(w, realTime);
    if (!(w->emcSlgFlg & EMC_SLG_RUNNING)) return 0;
    // Gives the step below a fresh allowance of cell starts.
    w->currentInitNums = 0;
    switch (w->efctInitiationMode) {
    case BY_NO: step_by_no(w, realTime); return 0;
    case CELL_CIRCLE: return step_cell_circle(w, realTime);
    case CHARA_CIRCLE: step_chara_circle(w, realTime); return 0;
    case RANDOM_EMPTY: step_random_empty(w, realTime); return 0;
    case RING: return step_ring(w, realTime);
    default: return 0;
    }
}

int EMCSlgRender(EfctHeader*) { return 0; }

int EMCSlgPreDestroy(EfctHeader* header, int atOnce) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 1;
    if (atOnce) {
        destroy_all_cells(w);
    } else if (EMCGridControl* g = w->gridControlTop) {
        w->gridControlTop = g->next;
        w->gridControlNums--;
        destroy_cell_efct(g);
        EfctControlWorkFree(g);
    }
    return EfctMagicControlPreClear(&w->magicControl, atOnce) ? 1 : 0;
}

int EMCSlgDestroy(EfctHeader* header) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 0;
    EfctMagicControlClear(&w->magicControl);
    destroy_all_cells(w);
    gKeyControlDestroy(w->efctInitKey);
    w->efctInitKey = nullptr;
    // Goes last, as the header and the magic control are part of this block.
    EfctControlWorkFree(w);
    return 1;
}

int EMCSlgStart(EfctHeader*) { return 1; }
int EMCSlgStop(EfctHeader*) { return 1; }

int EMCSlgRestart(EfctHeader* header) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 0;
    w->gridEfctNums = 0;
    EfctMagicControlStart(header);
    // Drops any initiation under way along with its finished and damage-only state.
    w->emcSlgFlg = 0;
    for (EMCGridControl* g = w->gridControlTop; g; g = g->next)
        g->flg &= static_cast<u16>(~(EMC_GRID_STARTED | EMC_GRID_STOPPED | EMC_GRID_GONE));
    return 1;
}

void* EMCSlgUnserialize(void* in, int allocFlg) {
    if (!in) return nullptr;
    auto* stored = static_cast<EMCSlgInitData*>(in);
    // The record, then the magic control's description at its offset, both
    // inside the binary and aligned, before anything is rewritten.
    if (!EfctBasicUnserializeBinaryFunc(stored, 0, sizeof(EMCSlgInitData), "EMCSlgInitData")) return nullptr;
    // At this stage the field still holds an offset into the binary; it becomes a pointer only at
    // the end. It is read before the record is claimed for writing.
    const u32 offset = stored->emcInitData.addr;
    // Its offset is rewritten in place: the record, reserved words and all,
    // is claimed whole, written.
    if (!EfctBasicUnserializeClaim(stored, sizeof(EMCSlgInitData), 1, "EMCSlgInitData")) return nullptr;
    // Stays null when the offset is 0, meaning a record without a magic control description, which
    // is accepted.
    EfctMagicControlInitData* emc = nullptr;
    if (offset) {
        void* at =
            EfctBasicUnserializeRecordAt(stored, offset, sizeof(EfctMagicControlInitData), "EfctMagicControlInitData");
        if (!at) return nullptr;
        emc = static_cast<EfctMagicControlInitData*>(EfctMagicControlUnserialize(at, allocFlg));
        if (!emc) return nullptr;
    }
    auto* record =
        static_cast<EMCSlgInitData*>(EfctBasicUnserializeBinaryFunc(stored, allocFlg, sizeof(EMCSlgInitData), "EMCSlgInitData"));
    if (!record) {
        // The description was already built, so it is released here if it was allocated; otherwise
        // nothing would refer to it any more.
        if (allocFlg) EfctMagicControlInitDataDestroy(emc);
        return nullptr;
    }
    record->emcInitData.set(emc);
    return record;
}

void EMCSlgInitDataDestroy(EMCSlgInitData* initData) {
    if (!initData) return;
    // Released before the record, which holds the only pointer used to reach it here.
    EfctMagicControlInitDataDestroy(initData->emcInitData.get());
    // Not charged: the loader's copy of stored data, no instance's.
    zuFree(initData);
}

// ---- set-up by the battle ----

void EMCSlgAddGridAndTargetChara(EfctHeader* header, short grid_h, short grid_v, SubCharacter* sc, int reaction) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return;
    // Recovery wins over everything else: a reaction combining recovery and damage is stored as
    // recovery alone.
    if (reaction & EMC_RECOVER) reaction = EMC_RECOVER;
    // May be null for a position off the grid or when cells are disabled. The character is still
    // added below, so the character circle can reach it without a cell.
    EMCGridControl* g = EMCSlgAddGrid(w, grid_h, grid_v);
    int no = -1;
    if (sc) {
        no = EMCAddTargetChara(header, sc);
        set_reaction(&w->magicControl, SIDE_TARGET, no, reaction);
    }
    if (!g) return;
    g->sc = sc;
    g->targetType = SIDE_TARGET;
    g->reaction = reaction;
    g->targetNo = static_cast<short>(no);
}

void EMCSlgAddSourceChara(EfctHeader* header, SubCharacter* sc, int reaction) {
    if (!EMCSlgOf(header) || !sc) return;
    // No battle grid leaves the cell off it.
    SLGGRID_POS p = {-1, -1};
    SlgGrid_GetGridPos(&p, &sc->pos);
    EMCSlgAddGridAndSourceChara(header, p.h, p.v, sc, reaction);
}

void EMCSlgAddGridAndSourceChara(EfctHeader* header, short grid_h, short grid_v, SubCharacter* sc, int reaction) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return;
    const int no = EMCAddSourceChara(header, sc);
    set_reaction(&w->magicControl, SIDE_SOURCE, no, reaction);
    EMCGridControl* g = EMCSlgAddGrid(w, grid_h, grid_v);
    if (!g) return;
    g->sc = sc;
    g->targetType = SIDE_SOURCE;
    // A source cell shows no effect, so it counts as finished from the beginning and
    // inst_wait_all_grid_end passes over it.
    g->flg |= EMC_GRID_DONE;
    g->reaction = reaction;
    g->targetNo = static_cast<short>(no);
    // Reached only if the cell was made; with several sources the last one added is kept.
    w->source_grid_x = grid_h;
    w->source_grid_y = grid_v;
}

void EMCSlgSetTargetCenterGrid(EfctHeader* header, short grid_h, short grid_v) {
    if (EfctMagicControlSlg* w = EMCSlgOf(header)) {
        w->target_grid_x = grid_h;
        w->target_grid_y = grid_v;
    }
}

void EMCSlg2ndInit(EfctHeader* header) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return;
    EMC2ndInit(header);
    const EfctInitData* own = header->initData;
    const EePtr32<EfctInitData>* table = own ? own->childInitData.get() : nullptr;
    for (int i = 0; table && i < own->childNums && table[i]; i++) {
        EfctInitData* d = table[i].get();
        const int id = EfctControlWorkMapID(d->id);
        // The first child of one of these types becomes the effect every cell shows. If none is
        // found the pointer stays null, and cells then change their grid status and react without
        // an effect of their own.
        if (id == 63 || id == 64 || id == 65) {
            w->gridEfctInitData = d;
            break;
        }
    }
}

// ---- services ----

int EMCSlgGetGridPos(EfctHeader* header, int gridNo, zuFVec* pos) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    // On failure the caller's position is left untouched.
    EMCGridControl* g = w && pos ? cell_by_no(w, gridNo) : nullptr;
    if (!g) return 0;
    *pos = cell_centre(g);
    return 1;
}

int EMCSlgGetTargetCenterGridPos(EfctHeader* header, zuFVec* pos) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w || !pos || w->target_grid_x < 0 || w->target_grid_y < 0) return 0;
    *pos = target_centre(w);
    return 1;
}

int EMCSlgCheckAnimMotion(EfctHeader* header, int side, int id) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || !mc->charaControl || id < 0) return 0;
    SubCharacter* sc = nullptr;
    if (side == SIDE_SOURCE && id < mc->sourceMaxNums) sc = mc->charaControl[id].subChara;
    if (side == SIDE_TARGET && id < mc->targetMaxNums) sc = mc->charaControl[mc->sourceMaxNums + id].subChara;
    // A looping animation counts as not running, so a caller waiting for a motion to end is not
    // held by one that repeats.
    return sc && !IsSCLoopAnime(sc) && IsSCAnimeRunning(sc) ? 1 : 0;
}

void EMCSlgSetNoDamageNormalAttack(EfctHeader* header) {
    if (EMCSlgOf(header)) SlgAccess_SetNormalAttackNoDamage(EMCSlgOf(header)->magicControl.slg_index);
}

void EMCSlgSetTargetDamageNums(EfctHeader* header, int nums) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    // Passed on only while the effect has its battle mode flag set.
    if (mc && (header->core.flg & EFCT_FLG_BATTLE_MODE)) SlgAccess_SetTargetDamageNums(mc->slg_index, nums);
}

void EMCSlgSetSourceCharaCotrolNo(EfctHeader* header, int charaID, int charaCtrlNo) {
    EfctMagicControl* mc = EfctMagicControlOf(header);
    if (!mc || !mc->charaControl || charaCtrlNo < 0 || charaCtrlNo >= mc->sourceMaxNums) return;
    for (int i = 0; i < mc->sourceNums && i < mc->sourceMaxNums; i++) {
        SubCharacter* sc = mc->charaControl[i].subChara;
        if (!sc || static_cast<int>(sc->chara_id) != charaID) continue;
        // Whole entries are swapped, so the reaction moves along with its character. If the
        // character sits in slot 2 and slot 0 is wanted, the two trade places and first_source
        // then returns it. Only the first match is moved.
        if (i != charaCtrlNo) {
            const EMCCharaControl t = mc->charaControl[i];
            mc->charaControl[i] = mc->charaControl[charaCtrlNo];
            mc->charaControl[charaCtrlNo] = t;
        }
        return;
    }
}

int EMCSlgLookTargetCenterGrid(EfctHeader* header) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 0;
    // The stored position is passed as it is, which is -1 for both until EMCSlgSetTargetCenterGrid
    // has been called.
    EfctSlgCameraLockGrid(w->target_grid_x, w->target_grid_y);
    return 1;
}

int EMCSlgLookTargetCenterGridByTime(EfctHeader* header, float time) {
    EfctMagicControlSlg* w = EMCSlgOf(header);
    if (!w) return 0;
    EfctSlgCameraLockGridByTime(w->target_grid_x, w->target_grid_y, time);
    return 1;
}
