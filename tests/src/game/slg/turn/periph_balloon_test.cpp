// Speech balloons and hint icons: the balloon file's look-up (picture
// substitution, partner and bond lines, damaged files), who may speak, the
// line's wait and showing time at both frame rates, and the icon list and
// its cycle over a unit's head.
#include <gtest/gtest.h>

#include "src/game/slg/slg_fukidashi_control.h"
#include "src/game/slg/slg_fukidashi_data.h"
#include "src/game/sys/g_dt.h"
#include "tests/src/game/slg/turn/turn_fakes.h"
#include "tools/lib/balloon_builder.h"
#include "zu/scene/zu_scene.h"

namespace {
// While this is -1, the two look-up wrappers below return 0, as if no character were drawn. A test
// sets a unit number here to give that unit a head position.
int head_unit = -1;   // the unit whose scene character is drawn
zuMat screen_matrix;
}  // namespace

extern "C" {
// With the linker's --wrap option, calls to a wrapped function land in its __wrap_ version, and
// the __real_ name still reaches the function's own body.
int __real__Z22SlgFukidashi_SetSerifuiiii(int unit, int dest, int wait, int talk_type);
int __real__Z21SlgData_GetModelIDNowi(int chara);
int __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* dest, SubCharacter* sc, int no);
int __real__Z27SlgUnit_GetUnitIndexFromSCPP12SubCharacterPiS1_(SubCharacter* sc, int* unit, int* slot);
zuMat* __real__Z22zuGetWorldScreenMatrixv();
// Characters speak with the model of their own number. Outside these tests
// every call goes to the system's own function.
int __wrap__Z21SlgData_GetModelIDNowi(int chara) {
    return tf.periphery ? chara : __real__Z21SlgData_GetModelIDNowi(chara);
}
int __wrap__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(zuFVec* dest, SubCharacter* sc, int no) {
    if (!tf.periphery) return __real__Z16EfctSCGetNullPosP6zuFVecP12SubCharacteri(dest, sc, no);
    *dest = zuFVec{16.0f * 2000, 16.0f * 2000, 100.0f, 1.0f};
    return head_unit >= 0 ? 1 : 0;
}
int __wrap__Z27SlgUnit_GetUnitIndexFromSCPP12SubCharacterPiS1_(SubCharacter* sc, int* unit, int* slot) {
    if (!tf.periphery) return __real__Z27SlgUnit_GetUnitIndexFromSCPP12SubCharacterPiS1_(sc, unit, slot);
    *unit = head_unit;
    *slot = 0;
    return head_unit >= 0 ? 1 : 0;
}
zuMat* __wrap__Z22zuGetWorldScreenMatrixv() {
    if (!tf.periphery) return __real__Z22zuGetWorldScreenMatrixv();
    // The matrix is rebuilt as the identity on each call, so nothing written through the returned
    // pointer carries over. A point with w = 1 passes through it unchanged.
    screen_matrix = zuMat{};
    for (int i = 0; i < 4; i++) screen_matrix.m[i][i] = 1.0f;
    return &screen_matrix;
}
}  // extern "C"

namespace {

// Gives each test the sample balloon file, running balloon control and three speakers. The model
// wrapper returns the character number itself, so the player reads model 1's lines, and the enemy
// and friend_ read model 2's.
class Balloons : public TurnField {
protected:
    void SetUp() override {
        TurnField::SetUp();
        tf.periphery = true;
        gInitRefreshRate();
        SetFile(mk::BalloonFile(mk::SampleBalloons()));
        SlgFukidashi_ControlInit();
        tf.chara[player] = 1;
        tf.chara[enemy] = 2;
        friend_ = AddUnit(SLGUNIT_TYPE_PLAYER, P(4, 4));
        tf.chara[friend_] = 2;
        head_unit = -1;
    }
    void TearDown() override {
        SlgFukidashi_ControlQuit();
        DarFixtureRelease(file_);
        TurnField::TearDown();
    }
    // Releases the file set before, so the fixture holds one balloon file at a time. A failed
    // ASSERT leaves only this helper; the calling test goes on.
    void SetFile(const std::vector<uint8_t>& bytes) {
        DarFixtureRelease(file_);
        file_ = DarFixtureAdd({{SLG_FUKIDASHI_DATA_ID, 0, bytes}});
        ASSERT_NE(file_, nullptr);
    }
    int Say(int unit, int dest, int wait, int type) { return __real__Z22SlgFukidashi_SetSerifuiiii(unit, dest, wait, type); }
    // The work's type word holds line bits and icon bits together. This mask keeps bits 11 to 28:
    // a line of type 21 stays as 0x200000, while icon 7's bit, 0x80, is dropped.
    u32 Line(int unit) { return SlgFukidashi_GetWork(unit)->type & 0x1FFFF800u; }
    void* file_ = nullptr;
    int friend_ = -1;
};

TEST_F(Balloons, LookupSubstitutesPicturesAndPrefersPartnerLinesItsBondAllows) {
    // Model 1's type-1 default is stored as 16877 and read as 18034, twice.
    for (int pass = 0; pass < 2; pass++) {
        // The arguments are line type, speaker's model, partner's model and bond level.
        const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(1, 1, 0, 0);
        ASSERT_NE(i, nullptr);
        // The second pass must not substitute further: 18034 is itself left alone by the table, so
        // a repeated look-up gives the same picture.
        EXPECT_EQ(i->tex_id, 18034);
        EXPECT_EQ(i->msg_id, 101);
    }
    // Model 1's line of type 4 toward model 2 needs bond level 3.
    struct Case {
        // Message 150 is the partner line and 104 the default. Level 2 is one short of the bond, 3
        // just reaches it and 9 exceeds it; partner 5 gets the default even at level 9.
        int partner, level, msg;
    } cases[] = {{2, 2, 104}, {2, 3, 150}, {2, 9, 150}, {5, 9, 104}, {0, 0, 104}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.partner * 10 + c.level);
        const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(4, 1, c.partner, c.level);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->msg_id, c.msg);
    }
    EXPECT_EQ(slgFukidashiData_SearchModel(4, 7, 0, 0), nullptr);   // a model without a list
}

TEST_F(Balloons, ChangedPictureIdsAreSubstitutedAndTheirNeighboursKept) {
    // The shifts differ by group: 16877 moves by 1157, 16878 to 16880 by 1160, and 17686 to 17688
    // by 349. The ids on both sides of each group must come back unchanged, and so must a negative
    // id.
    const int cases[][2] = {{16876, 16876}, {16877, 18034}, {16878, 18038}, {16879, 18039}, {16880, 18040},
                            {16881, 16881}, {17000, 17000}, {17685, 17685}, {17686, 18035}, {17687, 18036},
                            {17688, 18037}, {17689, 17689}, {18034, 18034}, {-2, -2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c[0]);
        SetFile(mk::BalloonFile({{1, {{static_cast<s16>(c[0]), 5, 0, 0, 0}}}}));
        const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(0, 1, 0, 0);
        ASSERT_NE(i, nullptr);
        EXPECT_EQ(i->tex_id, c[1]);
    }
}

TEST_F(Balloons, DamagedFilesAreReadOnlyInsideTheirEntry) {
    std::vector<uint8_t> good = mk::BalloonFile({{1, {{18034, 5, 0, 0, 0}}}});
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The offset of 8 equals the length of these bytes, so neither an index end nor a list
    // follows.
    cases.push_back({"index without end", {1, 0, 0, 0, 8, 0, 0, 0}});
    std::vector<uint8_t> past = good;
    past[4] = 0xF0;   // the list offset past the entry
    cases.push_back({"offset past the end", past});
    std::vector<uint8_t> open_list = good;
    open_list.resize(open_list.size() - 10);   // the list's end record cut off
    cases.push_back({"list without end", open_list});
    std::vector<uint8_t> negative = good;
    // Byte 7 is the top byte of the little-endian offset in bytes 4 to 7. Setting its high bit
    // makes the signed value negative, which a comparison with the entry's size alone would let
    // through.
    negative[7] = 0x80;
    cases.push_back({"negative offset", negative});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        SetFile(c.bytes);
        const SlgFukidashiInfo* i = slgFukidashiData_SearchModel(0, 1, 0, 0);
        // The comparison goes through std::string because == on two char pointers compares
        // addresses.
        if (std::string(c.what) == "list without end") {
            ASSERT_NE(i, nullptr);   // the record inside the entry still counts
            EXPECT_EQ(i->msg_id, 5);
        } else {
            EXPECT_EQ(i, nullptr);
        }
    }
}

TEST_F(Balloons, WhoMaySpeak) {
    const int npc = AddUnit(SLG_UNIT_TYPE_NPC, P(6, 6));
    tf.chara[npc] = 1;
    struct Case {
        const char* what;
        int unit, dest, type, status, said;
    } cases[] = {
        {"player to nobody", player, -1, 18, 0, 1},
        {"player to a friend", player, friend_, 13, 0, 1},
        {"player to an enemy", player, enemy, 13, 0, 0},
        {"enemy", enemy, -1, 13, 0, 0},
        {"npc, other line", npc, -1, 21, 0, 0},
        {"npc, special remark", npc, -1, 28, 0, 1},
        {"status 21", player, -1, 18, 1 << 21, 0},
        {"status 23", player, -1, 18, 1 << 23, 0},
        {"no record for the model", player, -1, 18, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        tf.status[c.unit] = c.status;
        tf.chara[player] = std::string(c.what) == "no record for the model" ? 9 : 1;
        // Without this reset, a line from an earlier case would still be set when a later one is
        // refused, and the check that Line is 0 would fail.
        SlgFukidashi_ResetSerifu(c.unit);
        EXPECT_EQ(Say(c.unit, c.dest, 0, c.type), c.said);
        EXPECT_EQ(Line(c.unit) != 0, c.said != 0);
        tf.status[c.unit] = 0;
    }
    tf.chara[player] = 1;
    // A line replaces the one before: one line bit, the new type.
    ASSERT_EQ(Say(player, -1, 0, 18), 1);
    ASSERT_EQ(Say(player, -1, 0, 21), 1);
    EXPECT_EQ(Line(player), 1u << 21);
}

TEST_F(Balloons, ALineWaitsItsFramesAtTheFrameRateThenShowsTwoSeconds) {
    // (frames a game frame lasts, frames until the line shows, until it ends)
    struct Case {
        // The wait is counted in frames, 30 at either rate, so the line shows on frame 31. The
        // showing time is counted in seconds: 120 frames of 1/59.94 s and 60 of 2/59.94 s both
        // last about 2.002 s.
        int ipf, shown, ended;
    } cases[] = {{1, 31, 31 + 120}, {2, 31, 31 + 60}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ipf);
        gSetIPF(c.ipf);
        gSetDT(c.ipf / 59.94f + 2e-7f);
        ASSERT_EQ(Say(player, -1, 30, 18), 1);
        int shown = -1, ended = -1;
        // If the line never shows or never ends within 400 frames, its result stays -1 and the
        // checks below fail.
        for (int f = 1; f <= 400 && ended < 0; f++) {
            serifu_fukidashi_print(nullptr);
            const BALOON_W* b = SlgFukidashi_GetWork(player);
            if (shown < 0 && b->talk_timer > 0.0f) shown = f;
            if (!Line(player)) ended = f;
        }
        EXPECT_NEAR(shown, c.shown, 1);
        EXPECT_NEAR(ended, c.ended, 1);
        EXPECT_EQ(SlgFukidashi_GetWork(player)->talk_waku, nullptr);
    }
}

TEST_F(Balloons, ASixthIconSetsItsBitOnlyAndIconsCycleThenPause) {
    for (int t : {1, 2, 3, 5, 6, 7}) slgFukidashi_AddIcon(enemy, t);
    const BALOON_W* b = SlgFukidashi_GetWork(enemy);
    EXPECT_EQ(b->type, (1u << 1) | (1u << 2) | (1u << 3) | (1u << 5) | (1u << 6) | (1u << 7));
    // Slots 1 to 5 hold the listed icons. The sixth one added, 7, finds no slot and leaves only
    // its bit in type.
    EXPECT_EQ(std::vector<int>(b->disp_icon + 1, b->disp_icon + 6), (Ints{1, 2, 3, 5, 6}));
    SlgFukidashi_DeleteSingleIcon(enemy, 7);   // not listed: nothing changes
    EXPECT_TRUE(b->type & (1u << 7));
    // Deleting 5 and 6 frees two slots, but 7 does not move into them. It is still unlisted, so
    // its own delete leaves its bit set.
    for (int t : {5, 6, 7}) SlgFukidashi_DeleteSingleIcon(enemy, t);
    EXPECT_EQ(std::vector<int>(b->disp_icon + 1, b->disp_icon + 6), (Ints{1, 2, 3, 0, 0}));
    EXPECT_TRUE(b->type & (1u << 7));

    // Each listed icon shows 1.5 s (45 game frames), then 1.5 s of nothing.
    head_unit = enemy;
    std::vector<int> shown;
    // Five stretches of 45 frames cover the three icons, the pause and the first icon again.
    for (int f = 0; f < 45 * 5; f++) {
        print_status(reinterpret_cast<SubCharacter*>(&screen_matrix), nullptr);   // only its unit is asked
        // An icon_step of 0 is the pause, recorded as 0; other values index disp_icon.
        shown.push_back(b->icon_step ? b->disp_icon[b->icon_step] : 0);
    }
    const Ints expected_at = {1, 2, 3, 0, 1};
    for (int k = 0; k < 5; k++) {
        SCOPED_TRACE(k);
        // The samples sit just inside each stretch, so a change one frame early or late does not
        // matter. For k = 1 they are frames 46 and 88 of 45 to 89.
        EXPECT_EQ(shown[45 * k + 1], expected_at[k]);
        EXPECT_EQ(shown[45 * k + 43], expected_at[k]);
    }
    // This also clears icon 7's bit, which the single delete left standing.
    SlgFukidashi_AllClear();
    EXPECT_EQ(b->type, 0u);
}

}  // namespace
