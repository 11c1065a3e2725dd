// Character changes, mounting and dismounting, and the slot fades: what each
// start and end leaves in the unit record, the slots, the ride-on pairs and
// the scene characters, with the neighbours recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "src/game/slg/slg_grid.h"
#include "src/game/slg/slg_task.h"
#include "src/game/slg/slg_status.h"
#include "src/game/slg/slg_unit.h"
#include "src/game/slg/slg_unit_change.h"
#include "src/game/slg/slg_unit_create.h"
#include "src/game/slg/slg_unit_data.h"
#include "src/game/slg/slg_unit_move.h"
#include "zu/sys/zu_memory.h"

namespace {

// Runs the real change, mount and fade code while its neighbours are replaced by the __wrap_
// functions below, which the linker puts in place of the named functions. Most replacements add
// one line of text to cf.log in call order, and some also keep just enough state in cf or the unit
// record for the code to carry on. A test builds a unit with Unit(), which empties the log, calls
// a start and its matching end, steps the fades between them where they matter, then compares log,
// slots and scene characters. The fixture gives each test a fresh cf and checks that every memory
// block is returned.
struct ChangeFakes {
    std::vector<std::string> log;
    std::map<int, SLGUNIT_STATUS*> status;   // battle character -> its status record
    std::map<int, int> level, attribute, group;
    std::set<int> fail_create;
    std::map<const SubCharacter*, int> anime_frame, equipment;
    bool saddle = false;
    zuFVec saddle_pos = {0, 0, 0, 1};
    int next_efct = 0;
};
// Shared by the fakes and the tests. SetUp replaces it whole, so the status records it points to
// have to be freed by TearDown first.
ChangeFakes cf;

// Formats up to six numbers with %g, so whole values print without decimals and a float such as
// 0.3f prints as "0.3". Expected log strings have to be written in that form. Arguments the format
// does not use are ignored.
std::string F(const char* fmt, double a, double b = 0, double c = 0, double d = 0, double e = 0, double f = 0) {
    char buf[160];
    std::snprintf(buf, sizeof buf, fmt, a, b, c, d, e, f);
    return buf;
}
// Gives -1 for a null character, so a call made without one still leaves a readable log line.
int Id(const SubCharacter* sc) { return sc ? static_cast<int>(sc->id) : -1; }
// Makes a zeroed record the first time a character is asked for and returns the same pointer from
// then on. Tests rely on that identity when they compare w->status with cf.status[NEW]. The
// records belong to cf and are freed in TearDown.
SLGUNIT_STATUS* StatusOf(int chara) {
    if (!cf.status.count(chara)) {
        auto* st = static_cast<SLGUNIT_STATUS*>(zuMalloc(sizeof(SLGUNIT_STATUS)));
        std::memset(static_cast<void*>(st), 0, sizeof *st);
        st->suikomi_index = -1;
        cf.status[chara] = st;
    }
    return cf.status[chara];
}

}  // namespace

extern "C" {
// The suffix is the mangled name of SlgUnit_CharaCreate(int, int, int); if the real signature
// changes, this name has to follow or the fake no longer takes its place. A missing slot or a
// character in fail_create returns 0 with the slot and the log untouched.
int __wrap__Z19SlgUnit_CharaCreateiii(int unit, int chara, int slot) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, slot);
    if (!c || cf.fail_create.count(chara)) return 0;
    auto* sc = static_cast<SubCharacter*>(zuMalloc(sizeof(SubCharacter)));
    std::memset(static_cast<void*>(sc), 0, sizeof *sc);
    sc->id = static_cast<u32>(chara);
    // The zeroed character would be hidden and fully transparent. Starting it shown and opaque
    // means that a hidden or transparent character in a test was made so by the code under test.
    SCDisplaySwitch(sc, 1);
    SCSetAlpha(sc, 1.0f);
    c->chara_id = chara;
    c->scp = sc;
    c->bDisp = 1;
    // Written to the slot record only, while the scene character's own scale stays 0. A scale of
    // 1.5 on the scene character therefore shows that the code under test copied it over.
    c->model_scale = 1.5f;
    // Only slot 0 decides the unit's status record. A replacement created in slot 2 leaves
    // w->status on the old character until the change code moves it.
    if (slot == 0) SlgUnit_GetUnitWork(unit)->status = StatusOf(chara);
    cf.log.push_back(F("create %g %g", chara, slot));
    return 1;
}
// Returns 1 even when there is nothing to delete, and logs only when a scene character existed, so
// clearing an empty slot leaves no trace in the log.
int __wrap__Z19SlgUnit_CharaDeleteii(int unit, int slot) {
    SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(unit, slot);
    if (!c) return 1;
    if (c->scp) {
        cf.log.push_back(F("delete %g %g", c->chara_id, slot));
        // Both maps are keyed by address. Without the erase, a later character allocated at the
        // same address would inherit this one's frame and equipment.
        cf.anime_frame.erase(c->scp);
        cf.equipment.erase(c->scp);
        zuFree(c->scp);
        if (slot == 0) SlgUnit_GetUnitWork(unit)->status_efct_id = -1;
    }
    // Clears the whole slot, including chara_id, scp and bAlpha, so a fade that was running on the
    // slot ends with it.
    std::memset(static_cast<void*>(c), 0, sizeof *c);
    return 1;
}
// Records the request without moving anything, so scene positions read later do not come from this
// call.
void __wrap__Z23SlgUnit_MoveSetWorldPosiPK6zuFVecfj(int unit, const zuFVec* p, float time, u32 flag) {
    cf.log.push_back(F("warp %g %g %g %g %g %g", unit, p->x, p->y, p->z, time, flag));
}
// Hands out 0, 1, 2 and so on within a test. "efct 3 -> 0" reads as effect 3 started and given
// index 0, and the later "efct 0 ..." lines refer to that index.
int __wrap__Z25SlgBtlCommonEfctStartEfcti(int id) {
    cf.log.push_back(F("efct %g -> %g", id, cf.next_efct));
    return cf.next_efct++;
}
void __wrap__Z27SlgBtlCommonEfctSetWorldPosiPK6zuFVec(int i, const zuFVec* p) {
    cf.log.push_back(F("efct %g at %g %g %g", i, p->x, p->y, p->z));
}
void __wrap__Z30SlgBtlCommonEfctSetSourceCharaiP12SubCharacter(int i, SubCharacter* sc) {
    cf.log.push_back(F("efct %g from %g", i, Id(sc)));
}
void __wrap__Z30SlgBtlCommonEfctSetTargetCharaiP12SubCharacter(int i, SubCharacter* sc) {
    cf.log.push_back(F("efct %g to %g", i, Id(sc)));
}
void __wrap__Z21SlgRide_SetRideOnFlagiii(int b, int s, int onoff) { cf.log.push_back(F("ride %g %g %g", b, s, onoff)); }
// The constant 7 differs from the 6 that Unit() stores in status_efct_id, so finding 7 afterwards
// shows that the marks were added anew.
s8 __wrap__Z20SlgStatusEfctWorkAddP12SubCharacter(SubCharacter* sc) {
    cf.log.push_back(F("marks add %g", Id(sc)));
    return 7;
}
void __wrap__Z23SlgStatusEfctWorkDeletea(s8 id) { cf.log.push_back(F("marks delete %g", id)); }
void __wrap__Z22SlgStatus_InitEfctWorki(int u) { cf.log.push_back(F("marks init %g", u)); }
void __wrap__Z30SlgUnit_UpdateGridStatusByUniti(int u) { cf.log.push_back(F("grid status %g", u)); }
void __wrap__Z16SlgUnit_DataIniti(int u) { cf.log.push_back(F("data init %g", u)); }
// Returns the same record that creating the character in slot 0 would attach, so pointers from
// both routes compare equal.
SLGUNIT_STATUS* __wrap__Z21SlgData_GetStatusWorki(int chara) { return StatusOf(chara); }
// Reading a character nobody has set gives 0, because the map inserts a zero. Tests that check
// copied values therefore use numbers other than 0.
int __wrap__Z16SlgData_GetLeveli(int c) { return cf.level[c]; }
int __wrap__Z24SlgData_GetHaveAttributei(int c) { return cf.attribute[c]; }
int __wrap__Z21SlgData_GetGroupIndexi(int c) { return cf.group[c]; }
// Writes to the map that SlgData_GetLevel reads, so a level copied from one character to another
// can be checked in cf.level. Attribute and group work the same way.
int __wrap__Z18SlgData_SetPreDataii(int c, int v) { return cf.level[c] = v; }
int __wrap__Z24SlgData_SetHaveAttributeii(int c, int v) { return cf.attribute[c] = v; }
int __wrap__Z21SlgData_SetGroupIndexii(int c, int v) { return cf.group[c] = v; }
int __wrap__Z27SlgData_JoinInPartyInBattleii(int a, int b) {
    cf.log.push_back(F("party %g %g", a, b));
    return 1;
}
void __wrap__Z17SlgUnit_ModelLockii(int, int) {}
// Keeps the motion in the slot record as well as the log, since a quick change reads motion_type
// back to carry it over. The last argument is not logged.
void __wrap__Z28SlgUnit_ChangeMotionForCharaiiiii(int u, int slot, int motion, int frame, int) {
    if (SLGUNIT_CHARAWORK* c = SlgUnit_GetCharaWork(u, slot)) c->motion_type = static_cast<s16>(motion);
    cf.log.push_back(F("motion %g %g %g %g", u, slot, motion, frame));
}
void __wrap__Z14SlgUnit_SetPosiPK11SLGGRID_POS(int u, const SLGGRID_POS* p) {
    cf.log.push_back(F("pos %g %g %g", u, p->v, p->h));
}
// Columns run along +x and rows along -z in cells of 100 units. Row 3, column 4 gives x = 100 * 4
// + 50 = 450 and z = -100 * 3 - 50 = -350.
void __wrap__Z25SlgGrid_GetCenterWorldPosP6zuFVecPK11SLGGRID_POS(zuFVec* d, const SLGGRID_POS* p) {
    *d = {100.0f * p->h + 50.0f, -50.0f, -100.0f * p->v - 50.0f, 1.0f};
}
void __wrap__Z22SlgUnit_SetShadowColorii(int u, int ev) { cf.log.push_back(F("shadow colour %g %g", u, ev)); }
void __wrap__Z22gSetShadowDrawFlagSCIDP12SubCharacterii(SubCharacter* sc, int, int flag) {
    cf.log.push_back(F("shadow %g %g", Id(sc), flag));
}
// Changes the bits in the unit's status record when there is one, and logs in either case. The
// mask is printed with std::to_string because it has 64 bits and %g keeps only six digits.
void __wrap__Z17SlgUnit_SetStatusimi(int u, u64 bits, int onoff) {
    SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
    if (w && w->status) w->status->status = onoff ? (w->status->status | bits) : (w->status->status & ~bits);
    cf.log.push_back("status " + std::to_string(u) + " " + std::to_string(bits) + " " + std::to_string(onoff));
}
void __wrap__Z20SlgAIData_UnitDeletei(int u) { cf.log.push_back(F("ai delete %g", u)); }
void __wrap__Z18SlgFukidashi_SetUpi(int u) { cf.log.push_back(F("balloon %g", u)); }
SLGTASK* __wrap__Z22SlgSupport_RneGridEfctii(int u, int) {
    cf.log.push_back(F("runes on %g", u));
    return nullptr;
}
void __wrap__Z32SlgSupport_RneGridEfctAllDispOffi(int u) { cf.log.push_back(F("runes off %g", u)); }
void __wrap__Z8SCUpdateP12SubCharacter(SubCharacter*) {}
void __wrap__Z15SCSetAnimeFrameP12SubCharacteri(SubCharacter* sc, int f) { cf.anime_frame[sc] = f; }
int __wrap__Z15SCNowAnimeFrameP12SubCharacter(SubCharacter* sc) { return cf.anime_frame[sc]; }
void __wrap__Z14SCSetEquipmentP12SubCharacteri(SubCharacter* sc, int e) { cf.equipment[sc] = e; }
// Succeeds only when the test has set cf.saddle and null 27 is asked for. Only row 3 of the
// matrix, the translation, is filled in, so rotation and scale read as zero.
int __wrap__Z16EfctSCGetNullMatP5zuMatP12SubCharacteri(zuMat* m, SubCharacter*, int null_id) {
    if (!cf.saddle || null_id != 27) return 0;
    std::memset(static_cast<void*>(m), 0, sizeof *m);
    m->v[3] = cf.saddle_pos;
    return 1;
}
int __wrap__Z19SlgUnit_GetUnitSizei(int) { return 0; }
int __wrap__Z26SlgData_ConvertRealCharaIDi(int c) { return c; }
}

namespace {

// Three different ids, so a log line tells which of the characters a call was about.
constexpr int RIDER = 3, MOUNT = 77, NEW = 5;
// The centre of the cell Unit() uses, equal to what the grid fake returns for row 3, column 4. A
// position taken from the unit and one taken from its cell therefore agree.
const zuFVec HOME = {450.0f, -50.0f, -350.0f, 1.0f};

// A null character counts as not shown, so an EXPECT_FALSE on it also holds when the slot is
// empty.
bool Shown(const SubCharacter* sc) { return sc && (sc->status & SCB_DISPLAY) != 0; }

class Change : public testing::Test {
protected:
    void SetUp() override {
        cf = ChangeFakes{};
        // Counted before the grid and unit modules start, so their own allocations have to be
        // released too for the check in TearDown to hold.
        blocks = zuMemBlockCount();
        SlgGrid_Init();
        SlgUnit_Init();
    }
    void TearDown() override {
        for (int u = 0; u < SLGUNIT_MAX; u++) {
            SLGUNIT_WORK* w = SlgUnit_GetUnitWork(u);
            if (!w) continue;
            w->bRideOn = 0;
            // The scene characters were allocated by the create fake, so they are deleted through
            // its partner while the unit records still exist.
            for (int s = 0; s < SLGUNIT_CHARA_SLOT; s++) SlgUnit_CharaDelete(u, s);
        }
        SlgUnit_Quit();
        SlgGrid_Quit();
        // Freed after SlgUnit_Quit, because the unit records point at these until then.
        for (auto& [id, st] : cf.status) zuFree(st);
        // Catches anything a change left behind, such as a character still sitting in slot 2 or a
        // move work that was never released.
        EXPECT_EQ(zuMemBlockCount(), blocks);
    }
    // A unit at row 3, column 4 facing east, riding `mount` when above 0.
    SLGUNIT_WORK* Unit(int index, int type, int chara, int mount = 0) {
        // A mount is created after the position is set, so it stays at the origin until the code
        // under test places it. The log is cleared last, which keeps these setup calls out of the
        // tests' expectations.
        SLGUNIT_WORK* w = _slgunit_get_blank_unitwork(index, type);
        w->unit_type = static_cast<s8>(type);
        w->gpos = {3, 4};
        w->dir = SLG_DIR_EAST;
        w->status_efct_id = 6;
        SlgUnit_CharaCreate(index, chara, 0);
        SlgUnit_SetWorldPos(index, 0, &HOME);
        if (mount > 0) {
            SlgUnit_CharaCreate(index, mount, 1);
            w->bRideOn = 1;
        }
        cf.log.clear();
        return w;
    }
    // Matches whole entries only; "ride 3 77" would not find "ride 3 77 1".
    static bool Logged(const std::string& s) { return std::count(cf.log.begin(), cf.log.end(), s) > 0; }
    // Where `s` stands in the log, -1 when absent.
    static long At(const std::string& s) {
        auto it = std::find(cf.log.begin(), cf.log.end(), s);
        return it == cf.log.end() ? -1 : it - cf.log.begin();
    }
    // Runs the fades of every slot for `seconds` in frames of `dt`.
    static void Fade(SLGUNIT_WORK* w, float seconds, float dt = 1.0f / 30.0f) {
        // The margin of 1e-4 keeps rounding in the running sum from adding a frame: 0.3 s at 1/30
        // s gives 9 steps, and 1 s gives 30.
        for (float t = 0.0f; t < seconds - 1e-4f; t += dt)
            for (SLGUNIT_CHARAWORK& c : w->chara)
                if (c.bAlpha) _slgunit_alphaanime_exec(&c, dt);
    }
    int blocks = 0;
};

TEST_F(Change, FadesEndExactlyAtTheirTarget) {
    struct Case {
        float base, at, time;
        int frames_at_most;   // frames of 1/30 s the fade lasts
        bool shown_first_step, shown_at_end;
    };
    const Case cases[] = {
        {0.0f, 1.0f, 0.3f, 9, true, true},     // in: visible from its first step
        {1.0f, 0.0f, 0.3f, 9, true, false},    // out: hidden once it ends
        {0.2f, 0.7f, 1.0f, 30, true, true},
        {1.0f, 0.0f, 0.0f, 0, false, false},   // no time: at once
        {0.5f, 0.5f, 2.0f, 0, false, true},    // nothing to fade: at once
    };
    SLGUNIT_WORK* w = Unit(0, SLGUNIT_TYPE_PLAYER, RIDER);
    SLGUNIT_CHARAWORK* c = &w->chara[0];
    for (const Case& k : cases) {
        SCOPED_TRACE(F("%g -> %g over %g", k.base, k.at, k.time));
        // Puts the character in a state that is neither end of any case: hidden, alpha 0.25, no
        // fade. A correct value afterwards has to come from the call and not from the previous
        // case.
        SCDisplaySwitch(c->scp, 0);
        SCSetAlpha(c->scp, 0.25f);
        c->bAlpha = 0;
        _slgunit_alphaanime_set(c, k.base, k.at, k.time);
        // These cases have to be finished when the set call returns, with no step run, so the
        // target alpha is already on the scene character.
        if (k.frames_at_most == 0) {
            EXPECT_EQ(c->bAlpha, SLGUNIT_ALPHA_NONE);
            EXPECT_EQ(c->scp->alpha, k.at);
            continue;
        }
        EXPECT_EQ(c->bAlpha, k.base < k.at ? SLGUNIT_ALPHA_UP : SLGUNIT_ALPHA_DOWN);
        _slgunit_alphaanime_exec(c, 1.0f / 30.0f);
        EXPECT_EQ(Shown(c->scp), k.shown_first_step);
        // The first step was taken above, so this loop brings the total to frames_at_most. For 0.3
        // s that is 1 + 8 = 9 steps, and the fade has to be still running before each of the last
        // eight.
        for (int f = 1; f < k.frames_at_most; f++) {
            EXPECT_NE(c->bAlpha, SLGUNIT_ALPHA_NONE) << "ended early, at frame " << f;
            _slgunit_alphaanime_exec(c, 1.0f / 30.0f);
        }
        // At the fade's time the target shows; the fade itself ends then or,
        // through rounding, one frame later, and always exactly on target.
        EXPECT_NEAR(c->alpha, k.at, SLGUNIT_ALPHA_EPSILON);
        EXPECT_EQ(Shown(c->scp), k.shown_at_end);
        if (k.base == 0.0f && k.at == 1.0f) {
            EXPECT_EQ(c->bAlpha, SLGUNIT_ALPHA_NONE) << "a fade in ends on time";
        }
        // Allows the one extra frame that rounding may need. After it the comparisons are exact,
        // with no epsilon.
        if (c->bAlpha) _slgunit_alphaanime_exec(c, 1.0f / 30.0f);
        EXPECT_EQ(c->bAlpha, SLGUNIT_ALPHA_NONE);
        EXPECT_EQ(c->alpha, k.at);
        EXPECT_EQ(c->scp->alpha, k.at);
        EXPECT_EQ(Shown(c->scp), k.shown_at_end);
    }
}

TEST_F(Change, SlotFadesShowTheRuneMarksWithTheMainCharacter) {
    Unit(0, SLGUNIT_TYPE_PLAYER, RIDER, MOUNT);
    // Three fades but two log lines: slot 0 going out hides the marks and coming in shows them,
    // while the mount in slot 1 leaves them alone. The third call also replaces the unfinished
    // fade out of slot 0, which is why it reads as UP afterwards.
    SlgUnit_SetAlphaAnime(0, 0, 1.0f, 0.0f, 0.5f);
    SlgUnit_SetAlphaAnime(0, 1, 0.0f, 1.0f, 0.5f);
    SlgUnit_SetAlphaAnime(0, 0, 0.0f, 1.0f, 0.5f);
    EXPECT_EQ(cf.log, (std::vector<std::string>{"runes off 0", "runes on 0"}));
    EXPECT_EQ(SlgUnit_IsAlphaAnime(0, 0), SLGUNIT_ALPHA_UP);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(0, 1), SLGUNIT_ALPHA_UP);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(0, 2), SLGUNIT_ALPHA_NONE);
    // No unit or no such slot: nothing.
    cf.log.clear();
    // Index 1 is in range but holds no unit, while -1 and SLGUNIT_MAX lie outside the table. The
    // calls after the loop try the other half, a real unit with a slot that does not exist.
    for (int u : {-1, 1, SLGUNIT_MAX})
        for (int s : {-1, 0, 3}) {
            SlgUnit_SetAlphaAnime(u, s, 0.0f, 1.0f, 0.3f);
            EXPECT_EQ(SlgUnit_IsAlphaAnime(u, s), 0);
        }
    SlgUnit_SetAlphaAnime(0, 3, 0.0f, 1.0f, 0.3f);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(0, 3), 0);
    EXPECT_TRUE(cf.log.empty());
}

TEST_F(Change, TheRiderSitsOnTheSaddleWhenTheMountHasOne) {
    SLGUNIT_WORK* w = Unit(0, SLGUNIT_TYPE_PLAYER, RIDER, MOUNT);
    zuFVec at;
    // With no saddle null the answer falls back to the unit's own place. The call also moves the
    // mount, which Unit() left at the origin.
    _slgunit_get_ridepos(w, &at);
    EXPECT_EQ(at.x, HOME.x);
    EXPECT_EQ(at.z, HOME.z);
    EXPECT_EQ(w->chara[1].scp->pos.x, HOME.x) << "the mount stands at the unit's place";
    cf.saddle = true;
    cf.saddle_pos = {460.0f, -120.0f, -340.0f, 1.0f};
    _slgunit_get_ridepos(w, &at);
    EXPECT_EQ(at.y, -120.0f);
    EXPECT_EQ(at.x, 460.0f);
}

TEST_F(Change, MountAndDismountWithFades) {
    SLGUNIT_WORK* w = Unit(2, SLGUNIT_TYPE_PLAYER, RIDER);
    // The start creates the mount in slot 1, pairs it and begins the fades, but bRideOn stays 0
    // until SlgUnit_RideEnd. Code that reads bRideOn between the two calls still sees a unit on
    // foot.
    SlgUnit_RideStart(2, MOUNT, 1);
    ASSERT_EQ(w->chara[1].chara_id, MOUNT);
    EXPECT_EQ(w->chara[1].scp->pos.x, HOME.x);
    EXPECT_EQ(w->chara[1].scp->alpha, 0.0f) << "the mount appears transparent";
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_TRUE(Logged("ride 3 77 1"));
    EXPECT_TRUE(Logged("motion 2 1 16 0"));
    // Nine frames of 1/30 s, just enough to finish a fade of 0.3 s.
    Fade(w, 0.3f);
    EXPECT_FALSE(Shown(w->chara[0].scp)) << "the rider has faded out";

    cf.log.clear();
    SlgUnit_RideEnd(2, 1);
    EXPECT_EQ(w->bRideOn, 1);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(2, 0), SLGUNIT_ALPHA_UP);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(2, 1), SLGUNIT_ALPHA_UP);
    Fade(w, 0.3f);
    EXPECT_EQ(w->chara[0].scp->alpha, 1.0f);
    EXPECT_EQ(w->chara[1].scp->alpha, 1.0f);
    EXPECT_TRUE(Shown(w->chara[0].scp) && Shown(w->chara[1].scp));
    // The pair casts one shadow: the rider's is switched off and the mount's on. Dismounting below
    // gives it back to the rider.
    for (const char* s : {"shadow 3 0", "shadow 77 1", "motion 2 0 16 0", "pos 2 3 4", "grid status 2"})
        EXPECT_TRUE(Logged(s)) << s;

    cf.log.clear();
    // A dismount clears bRideOn at the start, the reverse of mounting. The mount itself stays in
    // slot 1 to fade out and is deleted only by the end call.
    SlgUnit_RideStart(2, 0, 0);
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_TRUE(Logged("ride 3 77 0"));
    Fade(w, 0.3f);
    EXPECT_FALSE(Shown(w->chara[0].scp));
    EXPECT_FALSE(Shown(w->chara[1].scp));
    SlgUnit_RideEnd(2, 0);
    EXPECT_EQ(w->chara[1].scp, nullptr) << "the mount is gone";
    EXPECT_TRUE(Logged("delete 77 1"));
    EXPECT_TRUE(Logged("shadow 3 1"));
    Fade(w, 0.3f);
    EXPECT_TRUE(Shown(w->chara[0].scp));
    EXPECT_EQ(w->chara[0].scp->alpha, 1.0f);
}

TEST_F(Change, QuickRidesNeedNoFades) {
    SLGUNIT_WORK* w = Unit(2, SLGUNIT_TYPE_PLAYER, RIDER);
    SlgUnit_RideQuick(2, MOUNT, 1);
    EXPECT_EQ(w->bRideOn, 1);
    EXPECT_EQ(w->chara[1].chara_id, MOUNT);
    // The whole log is compared, so an extra, missing or reordered call fails here, unlike the
    // checks with Logged().
    EXPECT_EQ(cf.log, (std::vector<std::string>{"create 77 1", "motion 2 1 16 0", "ride 3 77 1", "shadow 3 0",
                                                "shadow 77 1", "motion 2 0 16 0", "pos 2 3 4", "grid status 2"}));
    EXPECT_EQ(SlgUnit_IsAlphaAnime(2, 0) + SlgUnit_IsAlphaAnime(2, 1), 0);
    cf.log.clear();
    SlgUnit_RideQuick(2, 0, 0);
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_EQ(w->chara[1].scp, nullptr);
    // The mount's shadow is switched off before its deletion, because that call takes the scene
    // character which the deletion frees.
    EXPECT_EQ(cf.log, (std::vector<std::string>{"ride 3 77 0", "shadow 3 1", "shadow 77 0", "delete 77 1",
                                                "motion 2 0 16 0", "pos 2 3 4", "grid status 2"}));
    // A mount that cannot be made leaves the unit on foot.
    cf.log.clear();
    // With the creation refused, quick ride, start and end all have to leave slot 1 and bRideOn
    // alone. The end call is included because it follows a start that achieved nothing.
    cf.fail_create.insert(MOUNT);
    SlgUnit_RideQuick(2, MOUNT, 1);
    SlgUnit_RideStart(2, MOUNT, 1);
    SlgUnit_RideEnd(2, 1);
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_TRUE(cf.log.empty());
}

TEST_F(Change, AMemberChangeOfARiderEndsOnFoot) {
    SLGUNIT_WORK* w = Unit(1, SLGUNIT_TYPE_PLAYER, RIDER, MOUNT);
    cf.saddle = true;
    cf.saddle_pos = {450.0f, -130.0f, -350.0f, 1.0f};
    SlgUnit_UnitChangeStart(1, NEW);
    EXPECT_EQ(w->change_chara_id, NEW);
    // The effect plays at the unit's place, y = -50, while the warp begins from the saddle at y =
    // -130. The warp logged by the end call goes back to -50, so the rider comes down to the
    // ground.
    EXPECT_EQ(cf.log, (std::vector<std::string>{"runes off 1", "efct 3 -> 0", "efct 0 at 450 -50 -350", "ride 3 77 0",
                                                "warp 1 450 -130 -350 0.3 1"}));
    EXPECT_EQ(SlgUnit_IsAlphaAnime(1, 1), SLGUNIT_ALPHA_DOWN);
    EXPECT_EQ(unit_local_work->change_efct_index, 0);

    cf.log.clear();
    SlgUnit_UnitChangeEnd(1);
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_EQ(w->chara[1].scp, nullptr);
    EXPECT_EQ(w->chara[0].chara_id, NEW);
    // The new character was built in slot 2 and moved to slot 0. Slot 2 has to be emptied
    // afterwards, or two slots would own the same scene character.
    EXPECT_EQ(w->chara[2].scp, nullptr);
    EXPECT_EQ(w->chara[2].chara_id, 0);
    EXPECT_EQ(w->status, cf.status[NEW]);
    EXPECT_EQ(w->status_efct_id, 7);
    // The new character is created before the old one is deleted, which is what lets a failed
    // creation leave the unit unchanged. Other calls may stand between these entries; only their
    // relative order is checked.
    const std::vector<std::string> order = {"create 5 2",       "delete 77 1",  "delete 3 0",   "data init 1",
                                            "pos 1 3 4",        "marks add 5",  "marks init 1", "grid status 1",
                                            "warp 1 450 -50 -350 0.3 2",        "motion 1 0 4 0", "balloon 1",
                                            "runes on 1"};
    long last = -1;
    for (const std::string& s : order) {
        const long at = At(s);
        // An absent entry gives -1, which can never exceed last, so this check covers presence as
        // well as order.
        EXPECT_GT(at, last) << s;
        last = at;
    }
    EXPECT_TRUE(w->chara[0].bChangeNeutral) << "back to neutral after the entry motion";
}

TEST_F(Change, AQuickChangeKeepsTheMountAndPairsItAnew) {
    SLGUNIT_WORK* w = Unit(1, SLGUNIT_TYPE_PLAYER, RIDER, MOUNT);
    // Values for the new character to take over. The motion reaches it as "motion 1 2 21 0", still
    // in slot 2 and from frame 0, and the frame is then set to 14 separately.
    w->chara[0].motion_type = 21;
    cf.anime_frame[w->chara[0].scp] = 14;
    SlgUnit_UnitCharaChangeQuick(1, NEW);
    EXPECT_EQ(w->bRideOn, 1);
    EXPECT_EQ(w->chara[1].chara_id, MOUNT);
    EXPECT_EQ(w->chara[0].chara_id, NEW);
    EXPECT_EQ(w->chara[2].scp, nullptr);
    EXPECT_EQ(cf.anime_frame[w->chara[0].scp], 14) << "the new character goes on from the same frame";
    EXPECT_EQ(cf.equipment[w->chara[0].scp], 5);
    EXPECT_TRUE(Shown(w->chara[0].scp));
    EXPECT_EQ(w->status, cf.status[NEW]);
    // The ride pair is recorded by character id, so the old pair is dissolved and a new one made
    // even though the mount never leaves slot 1.
    EXPECT_LT(At("ride 3 77 0"), At("ride 5 77 1"));
    EXPECT_LT(At("party 3 5"), At("delete 3 0"));
    for (const char* s : {"motion 1 2 21 0", "pos 1 3 4", "marks add 5", "marks init 1", "grid status 1", "balloon 1"})
        EXPECT_TRUE(Logged(s)) << s;
    EXPECT_FALSE(Logged("data init 1")) << "the parameters stay";
    EXPECT_FALSE(Logged("delete 77 1"));
}

TEST_F(Change, AFishmanKeepsLevelAttributeAndGroup) {
    SLGUNIT_WORK* w = Unit(4, SLGUNIT_TYPE_PLAYER, RIDER, MOUNT);
    // Three different values, none of them 0, so a swapped or skipped copy shows up in the checks
    // after the end call.
    cf.level[RIDER] = 23;
    cf.attribute[RIDER] = 4;
    cf.group[RIDER] = 9;
    w->status->status = SLG_STATUS_CHANT;
    SlgUnit_UnitChangeFishmanStart(4, NEW);
    EXPECT_EQ(w->status->status & SLG_STATUS_CHANT, 0u);
    ASSERT_EQ(w->chara[2].chara_id, NEW);
    // The new character waits hidden in slot 2 while the effect runs from the old one to it; the
    // end call moves it to slot 0 and shows it.
    EXPECT_FALSE(Shown(w->chara[2].scp));
    EXPECT_TRUE(w->chara[2].bChangeMotionForce);
    EXPECT_EQ(w->chara[2].scp->pos.x, 450.0f) << "at the centre of the unit's cell";
    EXPECT_EQ(w->chara[2].scp->pos.z, -350.0f);
    for (const char* s : {"motion 4 2 16 0", "efct 18 -> 0", "efct 0 from 3", "efct 0 to 5", "ride 3 77 0"})
        EXPECT_TRUE(Logged(s)) << s;
    EXPECT_EQ(SlgUnit_IsAlphaAnime(4, 1), SLGUNIT_ALPHA_DOWN);

    SlgUnit_UnitChangeFishmanEnd(4);
    EXPECT_EQ(cf.level[NEW], 23);
    EXPECT_EQ(cf.attribute[NEW], 4);
    EXPECT_EQ(cf.group[NEW], 9);
    EXPECT_EQ(w->chara[0].chara_id, NEW);
    EXPECT_TRUE(Shown(w->chara[0].scp));
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_EQ(w->chara[1].scp, nullptr);
    EXPECT_EQ(w->status_efct_id, 7);
    for (const char* s : {"data init 4", "pos 4 3 4", "grid status 4", "balloon 4"}) EXPECT_TRUE(Logged(s)) << s;
}

TEST_F(Change, ADeadRiderBecomesAMapObjectOnTheField) {
    const SLGGRID_POS cell = {3, 4};
    SLGUNIT_WORK* w = Unit(13, SLGUNIT_TYPE_ENEMY, RIDER, MOUNT);
    // Given to the unit so that the end call has something to release. The block count in TearDown
    // confirms that it was freed and not merely set to null.
    w->move_work = SlgUnit_MoveWorkCreate();
    w->status->status = SLG_STATUS_DEAD;
    cf.attribute[RIDER] = 2;
    constexpr int OBJECT = 161;
    SlgUnit_UnitDeadChangeStart(13, OBJECT);
    EXPECT_EQ(w->unit_type, SLGUNIT_TYPE_SPOBJ);
    ASSERT_EQ(w->chara[2].chara_id, OBJECT);
    EXPECT_EQ(w->chara[2].scp->scale, 1.5f) << "the object keeps its model scale";
    EXPECT_EQ(w->chara[2].scp->pos.x, HOME.x);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(13, 2), SLGUNIT_ALPHA_UP);
    EXPECT_EQ(SlgUnit_IsAlphaAnime(13, 1), SLGUNIT_ALPHA_DOWN);
    EXPECT_TRUE(Logged("ride 3 77 0"));
    EXPECT_TRUE(Logged("shadow colour 13 1"));
    // The reverse of a member change, where the unit data is initialised after the new character
    // has been created.
    EXPECT_LT(At("data init 13"), At("create 161 2"));
    Fade(w, 1.0f);
    // Thirty frames make one second of a fade lasting two, so alpha is 1 / 2 = 0.5. The tolerance
    // covers the rounding of thirty additions.
    EXPECT_NEAR(w->chara[2].scp->alpha, 0.5f, 1e-4f) << "the object fades in over two seconds";

    SlgUnit_UnitDeadChangeEnd(13);
    EXPECT_EQ(w->move_work, nullptr);
    EXPECT_EQ(w->bRideOn, 0);
    EXPECT_EQ(w->chara[1].scp, nullptr);
    EXPECT_EQ(w->chara[0].chara_id, OBJECT);
    EXPECT_EQ(cf.attribute[OBJECT], 2);
    EXPECT_EQ(w->unit_type, SLGUNIT_TYPE_SPOBJ);
    EXPECT_EQ(SlgUnit_GetSpecialObjType(13), SUNIT_SPOBJ_MAP);
    EXPECT_NE(w->status->status & SLG_STATUS_DEAD_CHANGED, 0u);
    // The object has to be found through its cell as well as by index, so the end call must leave
    // it registered on the grid at row 3, column 4.
    EXPECT_EQ(SlgUnit_GetUnitIndex(&cell), 13);
    EXPECT_EQ(SlgGrid_GetGridKind(&cell), 10);
    EXPECT_TRUE(Logged("ai delete 13"));
    EXPECT_TRUE(Logged("motion 13 0 16 0"));
}

TEST_F(Change, CallsOnAMissingUnitOrChangeDoNothing) {
    // No unit has been made yet, so index 0 is a valid index with an empty record; the other two
    // lie outside the table.
    for (int u : {-1, 0, SLGUNIT_MAX}) {
        SlgUnit_UnitChangeStart(u, NEW);
        SlgUnit_UnitChangeEnd(u);
        SlgUnit_UnitCharaChangeQuick(u, NEW);
        SlgUnit_UnitChangeFishmanStart(u, NEW);
        SlgUnit_UnitChangeFishmanEnd(u);
        SlgUnit_UnitDeadChangeStart(u, NEW);
        SlgUnit_UnitDeadChangeEnd(u);
        SlgUnit_RideStart(u, MOUNT, 1);
        SlgUnit_RideEnd(u, 1);
        SlgUnit_RideQuick(u, MOUNT, 1);
    }
    EXPECT_TRUE(cf.log.empty());
    // Ends without their start, and a new character that cannot be made,
    // leave the unit as it was.
    SLGUNIT_WORK* w = Unit(1, SLGUNIT_TYPE_PLAYER, RIDER);
    SlgUnit_UnitChangeFishmanEnd(1);
    SlgUnit_UnitDeadChangeEnd(1);
    cf.fail_create.insert(NEW);
    // Set by hand in place of SlgUnit_UnitChangeStart, so that the end call has a character to
    // create and meets the refusal.
    w->change_chara_id = NEW;
    SlgUnit_UnitChangeEnd(1);
    SlgUnit_UnitCharaChangeQuick(1, NEW);
    EXPECT_EQ(w->chara[0].chara_id, RIDER);
    EXPECT_EQ(w->status, cf.status[RIDER]);
    EXPECT_TRUE(cf.log.empty());
}

}  // namespace
