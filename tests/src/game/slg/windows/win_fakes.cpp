/*
 * Stands in for the game functions that the slg windows call, using the linker's wrap option: a
 * call to a wrapped function lands in the __wrap_ function carrying its mangled name. Tests write
 * their inputs into the shared record wf, the window code reads them through these functions, and
 * whatever it draws, plays or sets is written back to wf for the checks. WinTest renews wf before
 * each test, and Draw empties the drawing lists before running the draw tasks. The names must
 * match the mangled signatures exactly, since extern "C" leaves the compiler nothing to compare
 * them with.
 */
#include "tests/src/game/slg/windows/win_fakes.h"

#include <utility>

#include "src/game/g_2d.h"
#include "src/game/g_message.h"
#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/sys/g_task.h"

// Holds both the inputs and the recordings. Sounds, balloons, strip calls and dialogs pile up over
// the frames of a test until the test clears them itself.
WinFake wf;

void WinTest::SetUp() {
    MenuTest::SetUp();
    // Comes after the base set-up, so anything that set-up recorded through the fakes is dropped
    // and the test starts from the defaults.
    wf = WinFake{};
    slgtaskfake::Reset();
}

void WinTest::TearDown() { MenuTest::TearDown(); }

// Runs the 3D task list before the 2D one, so the recorded objects stand in that order. Without
// the clearing, objects of earlier frames would be counted again.
void WinTest::Draw() {
    wf.objects.clear();
    wf.faces.clear();
    wf.texts.clear();
    wf.msgs.clear();
    gTaskExec(TID_3D);
    gTaskExec(TID_2D);
}

// Returns copies in drawing order, which stay usable after the next Draw.
std::vector<Obj> WinTest::Drawn(int tex) const {
    std::vector<Obj> r;
    for (const Obj& o : wf.objects)
        if (o.tex == tex) r.push_back(o);
    return r;
}

// The pointer leads into wf.texts and is good only until the next Draw empties that list. Where
// several texts share a position, the first one printed is returned.
const Str* WinTest::TextAt(int x, int y) const {
    for (const Str& t : wf.texts)
        if (t.x == x && t.y == y) return &t;
    return nullptr;
}

namespace {
// Uses find because operator[] cannot be used on a const map and would add an entry for each key
// asked for. A missing key gives the default d.
int At(const std::map<int, int>& m, int k, int d = 0) {
    auto it = m.find(k);
    return it == m.end() ? d : it->second;
}
// Returns the slot itself when it lies within the queue, else -1. With three entries, 2 gives 2
// and 3 gives -1.
int Prim(int t) { return t >= 0 && t < static_cast<int>(wf.queue.size()) ? t : -1; }
}  // namespace

extern "C" {
int __wrap__Z26SlgTurn_GetSortTurnPrimNumv() { return static_cast<int>(wf.queue.size()); }
// The entry is filled in from wf.queue at each call, so a test can change the queue between frames
// and the next call sees it. The wait type is keyed by the unit, not by its slot.
SLG_TURN_PRIM* __wrap__Z15SlgTurn_GetTurni(int t) {
    if (Prim(t) < 0) return nullptr;
    SLG_TURN_PRIM* p = &wf.prim[t];
    p->unit_index = static_cast<short>(wf.queue[t]);
    p->wait_type = static_cast<char>(At(wf.wait_type, wf.queue[t]));
    return p;
}
// Unless a test sets wf.chara, a unit's character is its index plus one: unit 5 is character 6. A
// negative unit gives -1.
int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int) { return unit < 0 ? -1 : At(wf.chara, unit, unit + 1); }
int __wrap__Z19SlgUnit_GetUnitTypei(int unit) { return At(wf.type, unit); }
int __wrap__Z26SlgData_ConvertRealCharaIDi(int id) { return id; }
int __wrap__Z24SlgData_GetHaveAttributei(int chara) { return At(wf.attr, chara); }
// Each character gets its own texture id, so a face drawn as an object can be told apart:
// character 5 has 20005.
int __wrap__Z20SlgData_GetFaceTexIDii(int chara, int) { return 20000 + chara; }
int __wrap__Z25SlgUnit_GetBattleUnitNumsv() { return wf.battle_units; }
SLGGRID_POS* __wrap__Z16SlgCursor_GetPosv() {
    static SLGGRID_POS p{};
    return &p;
}
// The position is ignored; the unit under the cursor is whatever the test put in cursor_unit.
int __wrap__Z20SlgUnit_GetUnitIndexPK11SLGGRID_POS(const SLGGRID_POS*) { return wf.cursor_unit; }
int __wrap__Z15SlgGame_GetModev() { return wf.mode; }
u16 __wrap__Z10gPadRepeati(int) { return wf.repeat; }
u16 __wrap__Z9gPadPressi(int) { return wf.press; }
// Tests list the pressed functions in wf.push, and they stay pressed on every frame until the test
// clears the set.
int __wrap__Z9gPadPushFii(int, int f) { return wf.push.count(f) ? 1 : 0; }
void __wrap__Z12gSoundSECalli(int se) { wf.se.push_back(se); }
float __wrap__Z22SlgMenu_GetHelpBarTimev() { return wf.help_bar; }
void __wrap__Z21MenuWindowDispFaceSlgissssPK6zuCVecff(int chara, short, short, short x, short y, const zuCVec*,
                                                        float, float) {
    wf.faces.push_back({chara, x, y});
}
int __wrap__Z27SlgTurn_GetCurrentUnitIndexv() { return wf.current; }
int __wrap__Z13SlgAI_IsSpObji(int) { return 0; }
int __wrap__Z20gEventGetEventStatusv() { return wf.event; }
int __wrap__Z18SlgUnit_IsShipUniti(int) { return 0; }
int __wrap__Z18SlgUnit_IsLRodUniti(int) { return 0; }
int __wrap__Z16SlgPTurn_GetStepv() { return wf.step; }
// The default is -1 because 0 is a valid unit index.
int __wrap__Z27SlgUnit_GetSuikomiUnitIndexi(int unit) { return At(wf.swallowed_by, unit, -1); }
int __wrap__Z17SlgPTurn_IsAITurnv() { return wf.ai_turn; }
int __wrap__Z20SlgOption_GetAISpeedv() { return wf.ai_speed; }
// Answers for the one bit 0x40000 and only while wf.chanting is set; other masks give 0.
int __wrap__Z24SlgPTurn_CheckUnitActioni(int mask) { return (mask & 0x40000) && wf.chanting ? 1 : 0; }
int __wrap__Z30SlgCalc_GetMagicHitProbabilityiiii(int, int, int, int) { return wf.hit; }
int __wrap__Z34SlgCalc_GetMagicTotalDamageAverageiii(int, int, int) { return wf.damage; }
int __wrap__Z39SlgCalc_GetMagicAddStatusProbabilityAlliiii(int, int, int, int) { return wf.status_per; }
// The acting unit as source gets the attack's rate and any other source the counter's, so one
// function can serve both columns of the forecast.
int __wrap__Z31SlgCalc_GetAttackHitProbabilityiii(int source, int, int) {
    return source == wf.current ? wf.hit : wf.counter_hit;
}
int __wrap__Z41SlgCalc_GetNormalAttackTotalDamageAverageiii(int, int, int) { return wf.damage; }
int __wrap__Z35SlgCalc_GetAttackCounterProbabilityiiiiPK11SLGGRID_POSS1_(int, int, int, int, const SLGGRID_POS*,
                                                                         const SLGGRID_POS*) {
    return wf.counter_per;
}
int __wrap__Z40SlgCalc_GetAttackAddStatusProbabilityAlliii(int, int, int) { return wf.status_per; }
int __wrap__Z42SlgCalc_GetCounterAttackTotalDamageAverageiii(int, int, int) { return wf.counter_damage; }
int __wrap__Z20SlgUnit_GetCatchTypeii(int, int) { return 0; }
// Only the area number counts. The unit and the last argument are ignored, so a test opens or
// closes a whole kind of reach at once.
int __wrap__Z20SlgUnit_IsUnitInAreaiii(int, int area, int) { return wf.areas.count(area) ? 1 : 0; }
int __wrap__Z23SlgPTurn_GetExecMagicIDv() { return wf.magic; }
int __wrap__Z25SlgPTurn_GetMagicEfctTypei(int) { return wf.magic_efct; }
int __wrap__Z31gSlgMagicIsMagicTargetAttributei(int) { return wf.target_attr; }
int __wrap__Z24SlgGrid_GetGridAttributePK11SLGGRID_POS(const SLGGRID_POS* p) {
    // With no cells listed, the whole grid has the one attribute cell_attr. Otherwise the key is
    // row * 256 + column, as in the tests: row 2, column 3 is 515.
    if (wf.attr_cells.empty()) return wf.cell_attr;
    return wf.attr_cells.count(p->v * 256 + p->h) ? 1 : 0;
}
int __wrap__Z27SlgGrid_CheckCursorMoveOnlyPK11SLGGRID_POS(const SLGGRID_POS*) { return wf.cursor_only; }
int __wrap__Z19SlgGrid_GetGridKindPK11SLGGRID_POS(const SLGGRID_POS*) { return wf.cell_kind; }
int __wrap__Z17SlgGrid_GetHeightPK11SLGGRID_POS(const SLGGRID_POS*) { return wf.cell_height; }
int __wrap__Z21SlgData_GetNowHpParami(int chara) { return At(wf.hp, chara); }
// The parameter number is ignored, so any parameter asked for here reads as the maximum HP.
int __wrap__Z16SlgData_GetParamii(int chara, int) { return At(wf.max_hp, chara); }
int __wrap__Z16SlgData_GetLeveli(int chara) { return At(wf.lv, chara); }
// Gives the level back as its count, so a printed figure tells which level it was read for.
int __wrap__Z21SlgData_GetMagicCountii(int, int level) { return level; }
int __wrap__Z14SlgData_GetExpi(int chara) { return At(wf.exp, chara); }
int __wrap__Z22SlgData_GetCharaNameIDi(int chara) { return 100 + chara; }
int __wrap__Z19SlgUnit_CheckStatusim(int unit, u64 mask) { return (At(wf.status, unit) & mask) ? 1 : 0; }
void __wrap__Z14gObject2d_DrawP10OBJECT2D_W(OBJECT2D_W* o) {
    // Objects switched off are not recorded, so tests find hidden ones missing. The alpha is taken
    // from the first vertex and stands for the whole object.
    if (!gObject2d_DispOnFlag(o)) return;
    wf.objects.push_back({static_cast<int>(o->tinfo.tex_id), o->pos.x, o->pos.y, o->vinfo[0].col.w, o->scale_x});
}
int __wrap__Z18gMessageDrawDirectP12GMessageDataiiiiffii(GMessageData*, int type, int id, int x, int y, float,
                                                         float, int, int align) {
    wf.msgs.push_back({type, id, x, y, align});
    return 0;
}
void __wrap__Z27MenuWindowDispMessageSimpleissccPK6zuCVecPKc(int, short x, short y, char, char right, const zuCVec*,
                                                              const char* s) {
    // No colour is recorded here, so the alpha of such a text keeps its default; only SlgWin_Print
    // below stores one.
    wf.texts.push_back({x, y, right, s});
}
}

extern "C" {
// HP is entry 0 of wf.param, the same map that supplies the base parameters. The unit is ignored,
// so every unit has the same figures.
int __wrap__Z13SlgUnit_GetHPi(int) { return At(wf.param, 0); }
int __wrap__Z18SlgUnit_GetUpParamii(int, int p) { return At(wf.rise, p); }
int __wrap__Z16SlgUnit_GetLeveli(int) { return wf.level; }
int __wrap__Z18SlgUnit_GetUpLeveli(int) { return wf.up_level; }
int __wrap__Z20SlgUnit_GetParamBaseii(int, int p) { return At(wf.param, p); }
int __wrap__Z22SlgFukidashi_SetSerifuiiii(int unit, int, int, int) {
    wf.balloons.push_back(unit);
    return 1;
}
void __wrap__Z12SlgWin_PrintiiiiPK6zuCVecPKc(int, int x, int y, int right, const zuCVec* c, const char* s) {
    wf.texts.push_back({x, y, right, s, c->w});
}
SubCharacter* __wrap__Z14SlgUnit_GetSCPii(int, int) { return nullptr; }
}

extern "C" {
int __wrap__Z21SlgClearRank_CalcRankv() { return wf.rank; }
int __wrap__Z24SlgClearRank_GetRankItemi(int) { return wf.rank_item; }
int __wrap__Z20SlgClearRank_CheckSpv() { return wf.sp_pass; }
int __wrap__Z26SlgClearRank_GetSpRankItemv() { return wf.sp_item; }
int __wrap__Z19SlgItem_IsSRankItemi(int item) { return item == wf.s_rank_item ? 1 : 0; }
int __wrap__Z19SlgItem_AddItemSackii(int item, int) {
    wf.sack.push_back(item);
    return 1;
}
int __wrap__Z25SlgGameWork_GetStagePotchv() { return wf.potch; }
// The mask keeps the index within 0 to 3; a rank of 5 would read entry 1.
int __wrap__Z29SlgGameWork_GetStageBasePotchi(int r) { return wf.base_potch[r & 3]; }
int __wrap__Z30SlgGameWork_GetStageSkillPointv() { return wf.skill; }
int __wrap__Z34SlgGameWork_GetStageBaseSkillPointi(int r) { return wf.base_skill[r & 3]; }
int __wrap__Z33SlgGameWork_GetStageItemStackNumsv() { return static_cast<int>(wf.found.size()); }
// at() throws on an index outside the list, so a wrong index fails the test instead of reading
// past the end.
int __wrap__Z26SlgGameWork_GetStageItemIDi(int i) { return wf.found.at(i).first; }
int __wrap__Z28SlgGameWork_GetStageItemNumsi(int i) { return wf.found.at(i).second; }
void __wrap__Z31gEventDialogAddClearRankItemGetii(int item, int) {
    wf.dialogs.push_back(item);
    // Each new dialog restarts the count. gEventDialogExec then returns 1 for three calls and 0
    // from the fourth on.
    wf.dialog_frames = 3;
}
int __wrap__Z16gEventDialogExecv() { return wf.dialog_frames-- > 0 ? 1 : 0; }
int __wrap__Z9gDataLoadiij(int, int, u_int file) {
    wf.loads.push_back(static_cast<int>(file));
    return 0;
}
// Loads count as finished at once, so code that waits for its files goes on without extra frames.
int __wrap__Z14gDataIsLoadingv() { return 0; }
int __wrap__Z9gDataFreej(u_int file) {
    wf.frees.push_back(static_cast<int>(file));
    return 0;
}
void __wrap__Z13gFlagSetValuejh(u_int id, u_char v) { wf.flags[static_cast<int>(id)] = v; }
// A flag that was never set reads 0. Values pass through an unsigned char, so they hold 0 to 255.
u_char __wrap__Z13gFlagGetValuej(u_int id) { return static_cast<u_char>(At(wf.flags, static_cast<int>(id))); }
int __wrap__Z20SlgGameWork_GetMapIDv() { return wf.map_id; }
int __wrap__Z22SlgGameWork_GetStageIDv() { return 2000; }
void __wrap__Z25SlgCamera_SetNoUpdateModei(int) {}
void __wrap__Z31SlgCamera_StageIntroductionInitv() {}
void __wrap__Z28SlgGame_SupprtItemDispSwitchi(int) {}
void __wrap__Z26SlgUnit_SetCostMapMakeModei(int) {}
void __wrap__Z18gEventCameraSelecti(int) {}
// Setting a camera restarts the count used by gEventCameraExecTime, which reports the end on the
// first call after camera_frames: with 2, the calls give 0, 0, 1.
void __wrap__Z15gEventCameraSetPKvi(const void*, int) { wf.camera_calls = 0; }
int __wrap__Z20gEventCameraExecTimef(float) { return ++wf.camera_calls > wf.camera_frames ? 1 : 0; }
void __wrap__Z17gEventCameraResetv() {}
void* __wrap__Z27gMapSceneGetEventCameraDatav() { return nullptr; }
void __wrap__Z16zuGraphicFadeoutiiiii(int, int, int, int, int) { wf.fade_out++; }
// The fade has no length of its own; it is over when the test sets fade_done.
int __wrap__Z21zuGraphicIsFadeoutEndv() { return wf.fade_done; }
void __wrap__Z19zuGraphicFadeinTimef(float) {}
void __wrap__Z15SlgGame_SetModei(int m) { wf.game_mode = m; }
int __wrap__Z29SlgStage_GetWinConditionMsgIDi(int) { return 7; }
int __wrap__Z30SlgStage_GetLoseConditionMsgIDi(int) { return 8; }
int __wrap__Z26gMessageDrawDirectSetColorP12GMessageDataiiiiffiiPK6zuCVec(GMessageData*, int type, int id, int x,
                                                                           int y, float, float, int, int align,
                                                                           const zuCVec*) {
    // Recorded like a plain message; the colour is dropped.
    wf.msgs.push_back({type, id, x, y, align});
    return 0;
}
}

extern "C" {
// Queued objects are recorded as drawn at once, with their level as sx.
int __wrap__Z13gObject2dDrawiP10OBJECT2D_W(int level, OBJECT2D_W* o) {
    // The level takes the place of the scale, so sx of an object drawn this way must not be read
    // as a size.
    if (gObject2d_DispOnFlag(o))
        wf.objects.push_back({static_cast<int>(o->tinfo.tex_id), o->pos.x, o->pos.y, o->vinfo[0].col.w,
                              static_cast<float>(level)});
    return 0;
}
}

extern "C" {
// The linker binds the __real_ names to the game's own functions. The four wrappers below note the
// call in wf.strip and then pass it on, so the turn strip still behaves as usual.
void __real__Z20SlgTurnInfo_SetAlphaiii(int, int, int);
void __real__Z23SlgTurnInfo_SetMoveFlagiiif(int, int, int, float);
void __real__Z24SlgTrunInfo_SetWinCursori(int);
void __real__Z27SlgTrunInfo_SetWindowSwitchi(int);
int __wrap__Z31gEventSubtitleGetDrawPageNumberv() { return wf.page; }
void __wrap__Z20SlgTurnInfo_SetAlphaiii(int f, int x, int y) {
    wf.strip.push_back("alpha " + std::to_string(f) + " " + std::to_string(x) + " " + std::to_string(y));
    __real__Z20SlgTurnInfo_SetAlphaiii(f, x, y);
}
void __wrap__Z23SlgTurnInfo_SetMoveFlagiiif(int f, int x, int y, float t) {
    // The duration t is passed on but left out of the note, so comparisons of wf.strip do not
    // cover it.
    wf.strip.push_back("move " + std::to_string(f) + " " + std::to_string(x) + " " + std::to_string(y));
    __real__Z23SlgTurnInfo_SetMoveFlagiiif(f, x, y, t);
}
void __wrap__Z24SlgTrunInfo_SetWinCursori(int n) {
    wf.strip.push_back("cursor " + std::to_string(n));
    __real__Z24SlgTrunInfo_SetWinCursori(n);
}
void __wrap__Z27SlgTrunInfo_SetWindowSwitchi(int n) {
    wf.strip.push_back("switch " + std::to_string(n));
    __real__Z27SlgTrunInfo_SetWindowSwitchi(n);
}
void __wrap__Z20SlgCursor_LockSwitchi(int n) { wf.cursor_lock = n; }
// Stored as row, then column.
void __wrap__Z16SlgCursor_SetPosPK11SLGGRID_POS(const SLGGRID_POS* p) { wf.cursor_set.emplace_back(p->v, p->h); }
int __wrap__Z16SlgGrid_GetNumsVv() { return wf.grid_v; }
int __wrap__Z16SlgGrid_GetNumsHv() { return wf.grid_h; }
// Cells lie 10 units apart, columns along x and rows along z: row 2, column 3 is at (30, 0, 20).
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* d, const SLGGRID_POS* p) {
    *d = {p->h * 10.0f, 0.0f, p->v * 10.0f, 1.0f};
}
float __wrap__Z25SlgCamera_GetCamera2DRatev() { return 1.0f; }
// Writes at most limit entries and leaves their number in max. With twelve units and a limit of
// 10, the last two are left out.
void __wrap__Z33SlgFukidashi_GetTutorialUnitIndexPiS_i(int* table, int* max, int limit) {
    *max = 0;
    for (int u : wf.balloon_units)
        if (*max < limit) table[(*max)++] = u;
}
int __wrap__Z29SlgFukidashi_GetExistTutorialv() { return wf.exist_tutorial; }
// Hands out the test's answer once and puts 0 back, so a choice set before one call is not seen
// again by the next.
int __wrap__Z13MenuWindowSubP15_MenuWindowData(MenuWindowData*) { return std::exchange(wf.sub, 0); }
}
