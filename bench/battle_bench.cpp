// BM_BattleAIThink: one computer unit's whole think (below).
// Host cost of one battle frame with 20 units standing on grid cells: each
// unit's character is a battle-model scene character (nine textured VU1
// quads) made through the character table and the battle model table,
// playing its looped neutral motion, with a shadow and its edge-filter id
// from the unit layer; per frame the unit update, then gDrawAll and the swap
// at the vertical blank. Argument: GS drawing on (1) or off (0).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "bench/bench_scene.h"
#include "bench/bench_start.h"
#include "platform/cdvd/cd_darfile.h"
#include "platform/ee/ee_addr.h"
#include "platform/gs/gs_draw.h"
#include "src/game/efct/efct_basic.h"
#include "src/game/efct/efct_control.h"
#include "src/game/efct/efct_loading_data.h"
#include "src/game/efct/slg/efct_mc_slg.h"
#include "src/game/g_draw.h"
#include "src/game/g_edge_filter.h"
#include "src/game/g_event_load.h"
#include "src/game/g_main.h"
#include "src/game/g_shadow.h"
#include "src/game/slg/slg_ai.h"
#include "src/game/slg/slg_ai_data.h"
#include "src/game/slg/slg_calc.h"
#include "src/game/slg/slg_chara.h"
#include "src/game/slg/slg_data.h"
#include "src/game/slg/slg_misc.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_game.h"
#include "src/game/slg/slg_gamework.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_main.h"
#include "src/game/slg/slg_turn.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_area.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "src/game/slg/slg_unit_motion.h"
#include "src/game/slg/sys/slg_model.h"
#include "src/game/sys/g_dataload.h"
#include "src/map3d/m3_view.h"
#include "src/sys/s_dar.h"
#include "src/sys/s_graph_fade.h"
#include "src/sys/s_main.h"
#include "src/sys/s_misc.h"
#include "src/sys/s_reset_func.h"
#include "src/sys/s_step.h"
#include "src/sys/s_task.h"
#include "tools/lib/ai_weight_builder.h"
#include "tools/lib/efct_builder.h"
#include "tools/lib/mapelem_builder.h"
#include "tools/lib/slgdata_builder.h"
#include "zu/graph/zu_graphic.h"

namespace {

constexpr int FRAMES = 30;
constexpr int UNITS = 20;
constexpr uint16_t MODEL_ENTRY = 61000, NEUTRAL_ENTRY = 61016;

// The battle tables and the units' model data as one archive in the engine
// heap: characters 0..19 have models 100..119, all of them the nine-quad
// model with a neutral motion.
void* BattleArchive() {
    std::vector<std::pair<int, mk::ModelRow>> rows;
    for (int m = 100; m < 100 + UNITS; m++) {
        mk::ModelRow r;
        r.entries.assign(112, 0);
        r.entries[0] = MODEL_ENTRY;
        r.entries[16] = NEUTRAL_ENTRY;
        rows.emplace_back(m, r);
    }
    std::vector<CdDarEntry> entries = {
        {SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
        {SLG_MODELDATA_ID, 0, mk::ModelTable(rows, SLG_MODEL_TABLE_NUM - 1, 112)},
        {MODEL_ENTRY, 0, BenchNineQuadModelBytes()},
        {NEUTRAL_ENTRY, 0, mk::SampleMotion(0.3f)},
    };
    std::vector<unsigned char> bytes;
    std::string error;
    if (!CdDarBuild(entries, 0, bytes, error)) return nullptr;
    void* dar = EeHeapMemalign(64, bytes.size());
    std::memcpy(dar, bytes.data(), bytes.size());
    if (DarAddSize(dar, static_cast<u_int>(bytes.size())) != 0) return nullptr;
    return dar;
}

// ---- the rune of BM_BattleFrameRune ----

constexpr int RUNE_TARGETS = 47;
constexpr uint32_t RUNE_ENTRY = 9000;

struct {
    void* dar = nullptr;
    EfctInitData* root = nullptr;
    EfctHeader* efct = nullptr;
    int units = 0;
    int frame = 0;
    int cells = 0;       // cell effects shown, over all casts
    int reactions = 0;   // casts whose every target's damage reaction started
} runeWork;

uint32_t RuneFloat(float v) {
    uint32_t w;
    std::memcpy(&w, &v, 4);
    return w;
}

// A new cast: the magic created from its data, the cells and their
// characters added as the battle does, started.
void RuneCast() {
    if (runeWork.efct) EfctBasicDestroy(runeWork.efct, 1, 0);
    runeWork.efct = EfctBasicCreate(runeWork.root);
    if (!runeWork.efct) return;
    for (int i = 0; i < RUNE_TARGETS; i++)
        EMCSlgAddGridAndTargetChara(runeWork.efct, static_cast<short>(i % 10), static_cast<short>(i / 10),
                                    SlgUnit_GetSCP(i % runeWork.units, 0), EMC_DAMAGE);
    EMCSlgAddSourceChara(runeWork.efct, SlgUnit_GetSCP(0, 0), 0);
    EMCSlgSetTargetCenterGrid(runeWork.efct, 5, 2);
    EMCSlg2ndInit(runeWork.efct);
    EfctBasicStart(runeWork.efct);
    EfctBasicStartInst(runeWork.efct);
}

bool RuneStart(int units) {
    if (units <= 0) return false;
    mk::EfctSlgMagicDesc d;
    d.gridNums = -1;
    d.cellLife = 0.3f;
    const std::vector<std::vector<uint32_t>> insts = {
        mk::EfctInst(0x800C, {RuneFloat(0.2f), RuneFloat(0.2f), RuneFloat(0.45f), RuneFloat(0.6f), RuneFloat(0.2f)}),
        mk::EfctInst(0x800B, {RuneFloat(0.3f), RuneFloat(0.2f)}),
        mk::EfctInst(0xC004, {RuneFloat(0.3f), 1}),
        mk::EfctInst(0xC006),
        mk::EfctInst(0x802B, {RuneFloat(0.1f)}),
        mk::EfctInst(EFCT_INST_END),
    };
    for (const auto& i : insts) d.script.insert(d.script.end(), i.begin(), i.end());
    const mk::Bytes binary = mk::EfctSlgMagicBinary(d);
    std::vector<unsigned char> bytes;
    std::string error;
    if (!CdDarBuild({{RUNE_ENTRY, 0, binary}}, 0, bytes, error)) return false;
    runeWork.dar = EeHeapMemalign(64, bytes.size());
    std::memcpy(runeWork.dar, bytes.data(), bytes.size());
    if (DarAddSize(runeWork.dar, static_cast<u_int>(bytes.size())) != 0) return false;
    auto* bin = static_cast<EfctBinaryHeader*>(DarDataAddress(RUNE_ENTRY));
    if (!bin || !EfctBinaryHeaderCheck(bin, DarDataSizeAt(bin))) return false;
    runeWork.root = EfctBinaryHeaderUnserialize(bin, static_cast<u32>(bin->binSize), 0);
    runeWork.units = units;
    runeWork.frame = 0;
    runeWork.cells = runeWork.reactions = 0;
    return runeWork.root != nullptr;
}

// Counts what the cast now ending showed.
void RuneTally() {
    if (EfctMagicControlSlg* w = EMCSlgOf(runeWork.efct)) {
        runeWork.cells += w->gridEfctNums;
        runeWork.reactions += w->reactionNums[EMC_DAMAGE] == RUNE_TARGETS;
    }
}

void RuneFrame() {
    if (runeWork.frame++ % FRAMES == 0) {
        RuneTally();
        RuneCast();
    }
    SlgUnit_Exec();
    EfctControlWorkUpdate();
}

void RuneEnd() {
    if (runeWork.efct) EfctBasicDestroy(runeWork.efct, 1, 0);
    runeWork.efct = nullptr;
    runeWork.root = nullptr;
    if (runeWork.dar) {
        DarDel(runeWork.dar);
        EeMemFree(runeWork.dar);
    }
    runeWork.dar = nullptr;
}

// One battle frame's host cost, with (rune) a battle-map magic on 47 targets
// running beside the units.
void BattleFrame(benchmark::State& state, bool rune) {
    if (!BenchStartDrawing(state)) return;
    CameraLookSwitch(1);
    SetCameraCenterXYZ(250, -600, -900);
    zuFVec look{250, 0, 250, 1};
    SetCameraLookCenter(&look);
    CallViewManagerVSync();
    gSetShadowMode(3);
    gEdgeFilterMode(G_EDGE_OWN_ID);
    gEdgeFilterSetIDStep(2);

    void* dar = BattleArchive();
    if (!dar) {
        state.SkipWithError("battle archive refused");
        return;
    }
    gSlgModelInit();
    SlgChara_Init();
    SlgUnit_Init();
    int units = 0;
    for (int i = 0; i < UNITS; i++) {
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, i % 2 ? 1 : 0);
        SubCharacter* scp = SlgChara_Create(i, nullptr);
        if (!w || !scp) break;
        w->unit_type = static_cast<s8>(i % 2);
        w->chara[0].chara_id = i;
        w->chara[0].scp = scp;
        w->chara[0].model_scale = 1.0f;
        w->chara[0].bDisp = 1;
        w->gpos = {static_cast<s8>(i / 5), static_cast<s8>(i % 5)};
        SCSetPosXYZ(scp, 100.0f * w->gpos.h + 50.0f, 0.0f, 500.0f - 100.0f * w->gpos.v - 50.0f);
        SCDisplaySwitch(scp, 1);
        SlgUnit_ChangeMotion(i, SLG_MOTION_NEUTRAL, 0);
        units++;
    }
    SlgUnit_MakeUnitMap(nullptr);
    SlgUnit_SetAlphaIDAll(-1, nullptr);
    SlgUnit_SetShadowColorAll(0);

    if (rune) {
        if (!RuneStart(units)) {
            state.SkipWithError("rune effect refused");
        } else {
            BenchDrawFrames(state, FRAMES, static_cast<size_t>(units), RuneFrame);
            RuneTally();
            const int casts = runeWork.frame / FRAMES;
            state.counters["rune_cells_per_cast"] = casts > 0 ? static_cast<double>(runeWork.cells) / casts : 0.0;
            state.counters["rune_casts_all_hit"] = runeWork.reactions;
        }
        RuneEnd();
    } else {
        BenchDrawFrames(state, FRAMES, static_cast<size_t>(units), SlgUnit_Exec);
    }

    for (int i = 0; i < units; i++) SlgChara_Delete(SlgUnit_GetSCP(i, 0));
    SlgUnit_Quit();
    SlgChara_Quit();
    gSlgModelQuit();
    SCExecDeleteAll();
    DarDel(dar);
    EeMemFree(dar);
    Tini();
    GsDrawSetEnabled(true);
}

void BM_BattleFrame(benchmark::State& state) { BattleFrame(state, false); }

// BM_BattleFrame with a rune cast over 47 targets (the 20 units' characters,
// some on two cells): a battle-map magic whose script sets a colour filter
// and the blur, starts every cell's grid-cell effect and damage reaction in a
// circle growing over 0.3 s, waits for the cells and ends; the cell effects
// live 0.3 s, the reactions 0.2 s. The magic is cast anew every 30 frames
// (one benchmark iteration). Goal: at most 1.5 × BM_BattleFrame in the same run.
void BM_BattleFrameRune(benchmark::State& state) { BattleFrame(state, true); }

// The battle step machine alone: 1,000 frames of SlgMain_Exec with 40 units
// in the turn queue and drawing off. The machine cycles through the steps
// between turns (events, win and lose checks, the next unit) and each unit's
// turn (booked at once until the unit turn exists), with the task list every
// frame; the counter is host time per battle frame.
void BM_BattleStepMachine(benchmark::State& state) {
    constexpr int STEP_FRAMES = 1000, QUEUED = 40;
    if (!BenchStartDrawing(state)) return;
    void* dar = BattleArchive();
    if (!dar) {
        state.SkipWithError("battle archive refused");
        return;
    }
    StepInit();
    // The booted game's pending changes are done with, as when its simulation
    // game mode starts.
    gGameModeChangeEnd();
    gEventEndSimulationChange();
    gEventResetWorldMapChange();
    SlgMain_Init();
    SlgMain_Init2();
    SlgGameWork_SetStageID(2000);
    // One frame of the game loop around the battle: the loader's turn, the
    // battle, the fades.
    auto frame = [] {
        gDataLoadExec();
        SlgMain_Exec();
        zuGraphicExecFading();
    };
    // Until the turns run, the files the battle asks for are read at once
    // (the disc job runs while the loader waits).
    for (int f = 0; f < 600 && SlgGame_GetMode() != 1; f++) {
        gDataWaitLoading();
        frame();
    }
    int queued = 0;
    for (int i = 0; i < QUEUED; i++) {
        const int type = i < 10 ? 0 : 1;
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
        if (!w) break;
        w->unit_type = static_cast<s8>(type);
        w->chara[0].chara_id = i % UNITS;
        SlgTurn_AddUnit(w->unit_index);
        queued++;
    }
    SlgTurn_Update(nullptr);   // the first turn, as the end of placement takes it
    if (SlgGame_GetMode() != 1 || queued != QUEUED || SlgTurn_GetSortTurnPrimNum() != QUEUED) {
        const std::string why = "the battle did not reach its turns: mode " + std::to_string(SlgGame_GetMode()) +
                                ", " + std::to_string(queued) + " units made, " +
                                std::to_string(SlgTurn_GetSortTurnPrimNum()) + " queued";
        state.SkipWithError(why.c_str());
    } else {
        for (auto _ : state) {
            for (int f = 0; f < STEP_FRAMES; f++) frame();
        }
        state.counters["per_frame"] = benchmark::Counter(
            static_cast<double>(state.iterations()) * STEP_FRAMES,
            benchmark::Counter::kIsRate | benchmark::Counter::kInvert, benchmark::Counter::kIs1000);
        state.counters["turns"] = SlgTurn_GetTotalTurn();
    }
    ResetFuncTini();   // takes the battle and the battle layer down from any step
    DarDel(dar);
    EeMemFree(dar);
    Tini();
    GsDrawSetEnabled(true);
}

// The attack formulas alone: SlgCalc_GetAttackResult for every ordered pair
// of 40 units (20 players, 20 enemies, the sample characters with their
// statuses) standing on distinct cells, stream 1 drawing as in battle. The
// counter is host time per exchange.
void BM_CalcAttackResult(benchmark::State& state) {
    constexpr int CALC_UNITS = 40;
    if (!BenchStartDrawing(state)) return;
    void* dar = BattleArchive();
    if (!dar) {
        state.SkipWithError("battle archive refused");
        return;
    }
    SlgChara_Init();
    SlgUnit_Init();
    int units = 0;
    for (int i = 0; i < CALC_UNITS; i++) {
        const int type = i < CALC_UNITS / 2 ? 0 : 1;
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, type);
        if (!w) break;
        w->unit_type = static_cast<s8>(type);
        w->chara[0].chara_id = i % UNITS;
        w->status = SlgData_GetStatusWork(i % UNITS);
        w->gpos = {static_cast<s8>(i / 8), static_cast<s8>(i % 8)};
        w->dir = static_cast<s8>(i % 4);
        SlgUnit_DataInit(w->unit_index);
        units++;
    }
    SlgUnit_MakeUnitMap(nullptr);
    SlgInitRand(1, 75);
    SlgMisc_CSrand(75);
    SlgAttackResultAll result;
    long long checksum = 0;
    for (auto _ : state) {
        for (int s = 0; s < units; s++)
            for (int t = 0; t < units; t++) {
                if (s == t) continue;
                SlgCalc_AttackWorkInit(t, -1);
                SlgCalc_GetAttackResult(result, s, t);
                checksum += result[0].target_total_damage + result[1].target_total_damage;
            }
        benchmark::DoNotOptimize(checksum);
    }
    const double pairs = static_cast<double>(units) * (units - 1);
    state.counters["per_call"] = benchmark::Counter(static_cast<double>(state.iterations()) * pairs,
                                                    benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["pairs"] = pairs;
    // The mean damage of an exchange (attack and counter), to show the
    // formulas run on real numbers.
    state.counters["damage"] = static_cast<double>(checksum) / (static_cast<double>(state.iterations()) * pairs);
    SlgUnit_Quit();
    SlgChara_Quit();
    DarDel(dar);
    EeMemFree(dar);
    Tini();
    GsDrawSetEnabled(true);
}

// One computer unit's whole think on a 32 x 32 grid (the sample terrain)
// with 40 units, 20 a side: every candidate of the move and attack agents
// scored by all their criteria (sample weight set 1), the dummies' cost maps
// built by their battle tasks, the attack re-check. Each iteration is one
// turn of the same unit, frame by frame (the unit layer and the battle task
// list run after each SlgAI_AIMain); "frames" is how many frames the think
// spreads over, "per_think" the host time of all of them.
void BM_BattleAIThink(benchmark::State& state) {
    constexpr int AI_UNITS = 40, GRID = 32;
    EeMemoryInit();
    zuInitHeap();
    DarInit();
    const std::vector<CdDarEntry> entries = {
        {SLG_CHARA_DATA_ID, 0, mk::CharaTable(mk::SampleCharaRecords())},
        {SLGGRID_AREA_DATA_ID, 0, mk::AreaData(mk::SampleAreaShapes())},
        {SLG_AI_WEIGHT_DATA_ID, 0, mk::AIWeightFile(mk::FullAIWeightCounts(), mk::SampleAIWeightSets())},
    };
    std::vector<unsigned char> bytes;
    std::string error;
    if (!CdDarBuild(entries, 0, bytes, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    void* dar = zuMalloc(static_cast<int>(bytes.size()));
    std::memcpy(dar, bytes.data(), bytes.size());
    DarAddSize(dar, static_cast<u_int>(bytes.size()));
    SlgChara_Init();
    SlgGrid_Init();
    const std::vector<uint8_t> grid = mk::SampleGridFile(GRID, GRID);
    MapGridInitMain(grid.data(), static_cast<u32>(grid.size()));
    SlgTask_Init();
    SlgUnit_Init();
    SlgAIData_Init();
    SlgAI_Init();
    for (int i = 0; i < AI_UNITS; i++) {
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(-1, i % 2);
        w->unit_type = static_cast<s8>(i % 2);
        w->chara[0].chara_id = i;
        w->move_work = SlgUnit_MoveWorkCreate();
        // Two loose crowds facing each other across the middle rows.
        const SLGGRID_POS p = {static_cast<s8>(i % 2 ? 18 + (i / 16) * 2 : 10 + (i / 16) * 2),
                               static_cast<s8>(2 + (i / 2 % 8) * 4)};
        SlgUnit_SetPos(w->unit_index, &p);
        SlgAIData_UnitCreate(w->unit_index, 1);
    }
    const int me = 1;   // an enemy in the front row
    long frames = 0, thinks = 0, attacks = 0;
    for (auto _ : state) {
        SLG_AI_RESULT_WORK result{};
        SlgUnit_MoveAreaDispSwitch(me, 1);
        int done = 0;
        for (int f = 0; f < 2000 && !done; f++) {
            done = SlgAI_AIMain(&result, me);
            SlgUnit_Exec();
            SlgTask_Exec();
            frames++;
        }
        SlgUnit_MoveAreaDispSwitch(me, 0);
        thinks++;
        for (int a = 0; a < result.action_num; a++) attacks += result.action[a] == SLG_AI_ACTION_ATTACK;
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames) / static_cast<double>(thinks));
    state.counters["attacks"] = benchmark::Counter(static_cast<double>(attacks) / static_cast<double>(thinks));
    SlgAI_Quit();
    SlgAIData_Quit();
    SlgUnit_Quit();
    SlgTask_Quit();
    SlgGrid_Quit();
    SlgChara_Quit();
    DarDel(dar);
    zuFree(dar);
    DarQuit();
}

}  // namespace

BENCHMARK(BM_BattleAIThink)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleStepMachine)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CalcAttackResult)->Arg(0)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BattleFrame)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BattleFrameRune)->Arg(1)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);
