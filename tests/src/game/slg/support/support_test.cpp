// Support commands on a scripted field: the command table, rune sensing with
// and without a find, the hidden-item markers, and the steal attack's
// dialogs. Neighbours answer through the linker and log what they were asked.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "src/game/slg/slg_stage_data.h"
#include "src/game/slg/slg_support_command.h"
#include "src/game/slg/slg_task.h"

namespace {

// Runs the support commands as tasks on a scripted stage and compares the log of what they asked
// of their neighbours. The wrapped functions answer from the item list and a few globals that a
// test sets beforehand, and many append a line, so the expected vectors fix the order of effects,
// rewards, voices and dialogs. The fixture resets those globals before starting the task list and
// the support code. Its Run helper then executes the list frame by frame until the command ends.
struct Item {
    STAGE_ITEM_DATA data;
    STAGE_ITEM_KIND kind;
    bool taken;
};

std::vector<Item> items;
std::vector<std::string> log;
std::map<int, int> unit_chara;
SLGGRID_POS unit_pos;
// The frame counters drop by one per query, not per frame. A value of 3 answers busy three times
// and idle from then on.
int motion_frames = 0, dialog_frames = 0, effect_frames = 0, efct_next = 0, mode = 1;
int steal_result = -1;
u_int steal_potch = 0;

void Log(const std::string& s) { log.push_back(s); }
std::string N(int v) { return std::to_string(v); }

}  // namespace

extern "C" {
void __wrap__Z12gSoundSECalli(int no) { Log("se " + N(no)); }
// Every unit stands on the same cell, so a test moves the acting unit by changing unit_pos.
void __wrap__Z14SlgUnit_GetPosiP11SLGGRID_POS(int, SLGGRID_POS* p) { *p = unit_pos; }
void* __wrap__Z14SlgUnit_GetSCPii(int, int) { return nullptr; }
int __wrap__Z15SlgGame_GetModev() { return mode; }
int __wrap__Z16SlgUnit_IsMotionii(int, int) { return motion_frames-- > 0 ? 1 : 0; }
int __wrap__Z16gEventDialogExecv() { return dialog_frames-- > 0 ? 1 : 0; }
int __wrap__Z18SlgSound_CallVoiceii(int unit, int type) {
    Log("voice " + N(unit) + " " + N(type));
    return 1;
}
void __wrap__Z18SlgUnit_AddTurnExpii(int unit, int exp) { Log("exp " + N(unit) + " " + N(exp)); }
int __wrap__Z18SlgUnit_GetCharaIDii(int unit, int) { return unit_chara.count(unit) ? unit_chara[unit] : -1; }
STAGE_ITEM_DATA* __wrap__Z20SlgStage_GetItemDataii(int, int no) {
    return no >= 0 && no < static_cast<int>(items.size()) ? &items[no].data : nullptr;
}
// The kind is found by the address of the item data, so pointers handed out earlier are good only
// until the vector grows. Tests add their items before starting a command.
const STAGE_ITEM_KIND* __wrap__Z20SlgStage_GetItemKindPK16_STAGE_ITEM_DATAi(const STAGE_ITEM_DATA* d, int) {
    for (Item& i : items)
        if (&i.data == d) return &i.kind;
    return nullptr;
}
int __wrap__Z20SlgStage_GetItemNumsi(int) { return static_cast<int>(items.size()); }
void __wrap__Z20SlgStage_SetItemFlagiii(int, int no, int onoff) {
    items[no].taken = onoff != 0;
    Log("taken " + N(no));
}
int __wrap__Z22SlgStage_CheckItemFlagii(int, int no) { return items[no].taken ? 1 : 0; }
SLGTASK* __wrap__Z21SlgAttack_StartForNoaiii(int s, int t, int ok) {
    Log("steal attack " + N(s) + " " + N(t) + " " + N(ok));
    return nullptr;
}
// Skill 31 has value 1 and other skills 0, which with the base of 2 gives the marker range of 3.
int __wrap__Z21SlgUnit_GetSkillParamiii(int, int skill, int) { return skill == 31 ? 1 : 0; }
int __wrap__Z22SlgCalc_GetStealResultiii(int, int, int) {
    Log("steal roll");
    return steal_result;
}
u_int __wrap__Z27SlgCalc_GetStealPotchResultii(int, int) {
    Log("potch roll");
    return steal_potch;
}
// The item number is 300 plus the slot, so a steal result of 1 leads to item 301.
int __wrap__Z22SlgData_GetStealItemIDii(int, int no) { return 300 + no; }
int __wrap__Z24SlgData_GetStealItemNumsii(int, int) { return 2; }
int __wrap__Z24SlgData_SetStealItemFlagiii(int chara, int no, int) {
    Log("stolen " + N(chara) + " " + N(no));
    return 1;
}
// Opening a dialog makes it busy for two queries, so the command has to wait for it before it goes
// on.
int __wrap__Z22gEventDialogAddItemGetii(int id, int n) {
    Log("dialog item " + N(id) + " " + N(n));
    dialog_frames = 2;
    return 1;
}
void __wrap__Z22gEventDialogStealPotchi(int p) {
    Log("dialog potch " + N(p));
    dialog_frames = 2;
}
void __wrap__Z25gEventDialogAddCItemSteelii(int id, int n) {
    Log("dialog steal " + N(id) + " " + N(n));
    dialog_frames = 2;
}
// The sense is the reverse of the motion and dialog queries: 0 while the effect still runs, 1 once
// it has ended.
int __wrap__Z24SlgBtlCommonEfctCheckEndi(int) { return effect_frames-- > 0 ? 0 : 1; }
void __wrap__Z24SlgBtlCommonEfctStopEfcti(int i) { Log("stop " + N(i)); }
// Handles count up from 0 and are logged with the effect number, so a later "stop 1" can be
// matched to the effect that got handle 1.
int __wrap__Z25SlgBtlCommonEfctStartEfcti(int id) {
    Log("efct " + N(id) + " as " + N(efct_next));
    return efct_next++;
}
void __wrap__Z26SlgBtlCommonEfctSetGridPosiii(int, int, int) {}
int __wrap__Z24SlgGameWork_AddStageItemii(int id, int n) {
    Log("gain " + N(id) + " " + N(n));
    return 1;
}
void __wrap__Z25SlgGameWork_AddStagePotchi(int p) { Log("gain potch " + N(p)); }
// The target depends on the direction alone: facing 1 finds unit 11, facing 2 unit 12.
int __wrap__Z27SlgUnit_GetUnitIndexWithDirPK11SLGGRID_POSi(const SLGGRID_POS*, int dir) { return 10 + dir; }
int __wrap__Z28SlgCalc_GetSupportCommandExpii(int, int ok) { return ok ? 20 : 10; }
int __wrap__Z28SlgSound_IsVoiceDataTransEndv() { return 1; }
int __wrap__Z28SlgSound_StartVoiceDataTransi(int unit) {
    Log("voice data " + N(unit));
    return 0;
}
}

namespace {

class Support : public testing::Test {
protected:
    void SetUp() override {
        items.clear();
        log.clear();
        unit_chara = {{0, 43}, {1, 50}, {2, 37}, {3, 31}, {4, 99}};
        unit_pos = {5, 5};
        motion_frames = dialog_frames = effect_frames = efct_next = 0;
        mode = 1;
        steal_result = -1;
        steal_potch = 0;
        SlgTask_Init();
        SlgSupport_Init();
    }
    void TearDown() override {
        SlgSupport_Quit();
        SlgTask_Quit();
    }
    // The item number is 200 plus the index the item will get, since the size is read before the
    // push. The second item added is 201, with a count of 1.
    static void AddItem(int v, int h, int treasure = 0) {
        Item i{};
        i.data.item_kind_nums = 1;
        i.data.gpos = {static_cast<s8>(v), static_cast<s8>(h)};
        i.data.treasure_flag = static_cast<u8>(treasure);
        i.kind = {static_cast<s16>(200 + items.size()), 1};
        items.push_back(i);
    }
    // Frames until the task ends (the count), -1 at the cap.
    static int Run(SLGTASK* task, int cap = 50) {
        for (int f = 1; f <= cap; f++) {
            SlgTask_Exec();
            if (!SlgTask_IsRunning(task)) return f;
        }
        return -1;
    }
};

TEST_F(Support, TheCommandTable) {
    struct Case {
        // Unit 2 has a magic number but neither function nor task, and unit 4's character is not
        // in the table at all. Units 1 and 3 have commands that finish in one frame.
        int unit, magic;
        bool func, task;
    } cases[] = {{0, 0, true, true}, {1, 0, true, true}, {2, 98, false, false}, {3, 97, true, true}, {4, 0, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(SlgSupport_GetMagicID(c.unit), c.magic) << c.unit;
        EXPECT_EQ(SlgSupport_GetExecFunc(c.unit) != nullptr, c.func) << c.unit;
        SLGTASK* task = SlgSupport_Start(c.unit);
        EXPECT_EQ(task != nullptr, c.task) << c.unit;
        if (task && c.unit != 0) {
            EXPECT_EQ(Run(task), 1) << "ends at once";
        }
        // Unit 0's sensing was not run to its end, so it is killed here to keep it out of the next
        // cases.
        if (task) SlgTask_KillTask(task);
    }
}

TEST_F(Support, SensingAnEmptyCellCostsTheTurnWithTheFailureAndHalfTheExperience) {
    // The first item lies one cell away, so being close is not enough: sensing takes the unit's
    // own cell.
    AddItem(5, 6);
    AddItem(5, 5, 1);   // a treasure box on the cell is not sensed
    motion_frames = 3;
    SLGTASK* task = SlgSupport_Start(0);
    EXPECT_GT(Run(task), 0);
    // Experience is 10 here against 20 for a find, and voice 8 replaces voice 7.
    EXPECT_EQ(log, (std::vector<std::string>{"se 160", "voice data 0", "exp 0 10", "voice 0 8"}));
    EXPECT_FALSE(items[0].taken);
}

TEST_F(Support, SensingAFindDigsItUpAndShowsTheDialog) {
    AddItem(5, 7);
    AddItem(5, 5);
    // The two markers take handles 0 and 1. That is why the find stops effect 1, the marker of
    // item 1, and the digging effect gets handle 2.
    SlgSupport_RneGridEfct(0, 0);   // both marked
    log.clear();
    effect_frames = 3;
    SLGTASK* task = SlgSupport_Start(0);
    EXPECT_GT(Run(task), 0);
    // The marker goes before the sound and motion, and the item is gained only after its dialog.
    // Item 201 is 200 plus index 1.
    EXPECT_EQ(log, (std::vector<std::string>{"taken 1", "stop 1", "se 160", "voice data 0", "efct 0 as 2",
                                             "exp 0 20", "voice 0 7", "dialog item 201 1", "gain 201 1"}));
    EXPECT_TRUE(items[1].taken);
}

TEST_F(Support, MarkersWithinRangeForTheFirstTenItems) {
    for (int i = 0; i < 12; i++) AddItem(5, 5);   // range: skill 1 + 2 = 3
    items[3].data.gpos = {5, 9};                  // distance 4
    items[4].taken = true;
    items[5].data.treasure_flag = 1;
    SLGTASK* voice = SlgSupport_RneGridEfct(0, 1);
    ASSERT_NE(voice, nullptr);
    int markers = 0, se = 0;
    // The comma joins both counts into the loop body. Markers are matched by the prefix "efct 1",
    // since their handles differ.
    for (const std::string& s : log) markers += s.rfind("efct 1", 0) == 0, se += s == "se 158";
    // Ten items are looked at, and items 3, 4 and 5 drop out, which leaves 7. Items 10 and 11 lie
    // in range but past the limit of ten.
    EXPECT_EQ(markers, 7) << "items 0-9 less the far, the taken and the boxed one";
    EXPECT_EQ(se, 1);
    EXPECT_GT(Run(voice), 0);
    EXPECT_EQ(log.back(), "voice 0 6");

    log.clear();
    EXPECT_EQ(SlgSupport_RneGridEfct(0, 1), nullptr) << "nothing new";
    EXPECT_TRUE(log.empty());
    // From here the items at 5, 5 are more than 3 away and item 3 at 5, 9 is one away: seven stops
    // and one start make the 8 lines, with no sound line.
    unit_pos = {6, 9};
    SlgSupport_RneGridEfct(0, 0);
    EXPECT_EQ(log.size(), 8u) << "seven markers out of range, the far one now shown";

    log.clear();
    SlgSupport_RneGridEfctAllDispOff(1);
    EXPECT_TRUE(log.empty()) << "only the sensing character";
    SlgSupport_RneGridEfctAllDispOff(0);
    // Handles 0 to 6 went to the first seven markers, so the far item's marker has 7.
    EXPECT_EQ(log, (std::vector<std::string>{"stop 7"}));
    mode = 0;
    EXPECT_EQ(SlgSupport_RneGridEfct(0, 1), nullptr);
    // The one line is the earlier "stop 7"; in mode 0 nothing is added.
    EXPECT_EQ(log.size(), 1u);
}

TEST_F(Support, StealShowsTheItemThenTheMoney) {
    // Unit 1 faces direction 1, so the target is unit 11. Its character number 0x10000005 appears
    // in the log as 268435461.
    unit_chara[11] = 0x10000005;
    steal_result = 1;
    steal_potch = 500;
    SLGTASK* task = SlgSupport_NoaStart(1, 1);
    EXPECT_GT(Run(task), 0);
    // Rolls, the stolen flag and experience are settled before the attack starts. The gains follow
    // the attack, with the money dialog after the item's.
    EXPECT_EQ(log, (std::vector<std::string>{"steal roll", "potch roll", "stolen 268435461 1", "exp 1 20",
                                             "steal attack 1 11 1", "gain 301 2", "dialog steal 301 2",
                                             "dialog potch 500", "gain potch 500"}));
}

TEST_F(Support, AStealWithNothingToTakeStillPlaysTheAttack) {
    // Neither roll gives anything, so the attack is told 0, experience is 10 and no dialog opens
    // to wait for.
    SLGTASK* task = SlgSupport_NoaStart(1, 2);
    EXPECT_EQ(Run(task), 2);
    EXPECT_EQ(log, (std::vector<std::string>{"steal roll", "potch roll", "exp 1 10", "steal attack 1 12 0"}));

    log.clear();
    // Money alone counts as success: the attack gets 1 and experience is 20, but no "stolen" line
    // or item dialog appears.
    steal_potch = 30;
    task = SlgSupport_NoaStart(1, 0);
    EXPECT_GT(Run(task), 0);
    EXPECT_EQ(log, (std::vector<std::string>{"steal roll", "potch roll", "exp 1 20", "steal attack 1 10 1",
                                             "dialog potch 30", "gain potch 30"}));
}

}  // namespace
