// The card steps on host cards: the text and menu system for their screens,
// two card slots (slot 0 a formatted card, slot 1 empty), a scripted pad,
// and the neighbours the steps call recorded through the linker. A frame
// runs the step, the screens' draw tasks and the card layer.
#pragma once
#include <string>
#include <vector>

#include "src/game/slg/sys/slg_savedata.h"
#include "tests/support/menu_harness.h"
#include "tools/lib/save_builder.h"

struct StepFakes {
    u16 push = 0;                 // direction bits pushed (and repeated) this frame
    bool decide = false, cancel = false;
    int chapter = 0;              // game flag 2048
    int restore_answer = 0;       // SlgMcRestoreStatus
    int restores = 0;
    int set_current = 0;          // SlgMcSetCurrentStatus calls
    std::vector<int> sounds;
    std::vector<int> messages;    // card texts the screens took (GMcMsgGet ids)
    std::vector<int> selections;  // gGameTitleInitialSelection
    std::vector<int> ipf_calls;
    int reset_disabled = 0;
    int fadeouts = 0;             // zuGraphicFadeoutTime calls
    u_int clut[256] = {};         // the last colour table of gRcConvertColorFromAlpha
    SlgMcFileType* live = nullptr;   // SlgMcDataGet
    // The card layer does not take the next searches, loads or writes the
    // controller asks for, as when it is busy.
    int refuse_search = 0, refuse_load = 0, refuse_write = 0;
};
extern StepFakes fakes;

class CardStepTest : public MenuTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // One frame of the step with the pad given for that frame only; its
    // result.
    using Step = int (*)();
    int Frame(Step step, u16 push = 0, bool decide = false, bool cancel = false);
    // Frames until the step's own counter reaches `value` (true) or the step
    // ends or `limit` frames pass (false).
    bool RunTo(Step step, int value, int limit = 600);
    // Frames until the step returns nonzero; its result (0 past the limit).
    int RunOut(Step step, int limit = 600);
    // The step's own counter (one level below the caller's).
    static int StepNow();
    // Whether a screen took card text `message` (a GMcMsgGet id).
    static bool Shown(int message);
    // Writes a save straight into a card slot's directory.
    void PutSave(int slot, const mk::SaveOptions& save);
    std::string Host(int slot, const std::string& rel) const { return card_[slot] + "/" + rel; }
    // The host's account may not open the directory of the card in `slot`;
    // the card layer forgets the card, as at the start of a run.
    void DenyCardDirectory(int slot);

    std::vector<int> steps_;   // every step value the step passed through, in order
    int last_result_ = 0;

private:
    std::string tmp_, card_[2];
    void* scene_ = nullptr;
};

// The steps as the camp and the title call them (the title's without the
// movie).
int SaveStep();
int LoadStep();
int TitleLoadStep();
int ClearSaveStep();
